// The information screens' page loop, the parts every page shares, the map page and the master
// page.
#include <cstdio>
#include <cstring>

#include "a_lib/a_pic.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/turn/board_screen.h"
#include "board/game_state.h"
#include "board/screens/info_page_common.h"
#include "board/screens/info_screens.h"
#include "board/map/map_overview.h"
#include "board/screens/screens.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "venues/city/city_screen.h"

namespace {

constexpr int kSoundPress = 0;
constexpr int32_t kWhite = 0x7FFF;

// ---- Map page ----

constexpr int32_t kOverviewX = 38, kOverviewY = 133;

// What lies under the cursor on the map page. The callback writes it, and the page loop reads it
// for the name panel, the highlight and the click.
struct MapHover {
  int32_t kind = 0;  // 0 none, 1 city, 2 venue
  int32_t item = -1; // city, or venue kind
  // The cell's position inside the overview; add kOverviewX and kOverviewY for the screen.
  int32_t px = 0, py = 0;
  // Frame of the overview set that highlights the item.
  int32_t mark = 0;
};
MapHover MapPageHoverNow;

// Hover callback of the map page. It turns the cursor into a board cell by undoing the slanted
// projection, then looks up what stands there. The shared hover record is emptied first and filled
// again when something is found, so a miss leaves kind 0.
int32_t MapPageHover(HoverTip* tip) {
  MapPageHoverNow = MapHover{};
  // The callback needs the loaded map tables, and the steps must be positive because the step is a
  // divisor below.
  if (!MapCells || !CellStates || !MapViewX || !MapViewY || MapViewStepX <= 0 || MapViewStepY <= 0) return 0;
  const int32_t SX = MapViewStepX, SY = MapViewStepY;
  const int32_t c = (InputState.CursorX - SX / 2 - kOverviewX - MapViewOriginX) / 2;
  const int32_t dy = InputState.CursorY - kOverviewY - MapViewOriginY;
  // Adding 1024 steps before the division and taking 1024 off afterwards makes it round down for
  // small negative values. With SY = 10 and c + dy = -5, a plain division gives column 0; this
  // gives 10235 / 10 - 1024 = -1, which the range test rejects.
  const int32_t column = (1024 * SY + c + dy) / SY - 1024;
  const int32_t row = (1024 * SY - c + dy) / SY - 1024;
  if (column < 0 || column >= BoardMap.width || row < 0 || row >= BoardMap.height) return 0;
  const int32_t cell = column + row * BoardMap.width;
  // Cells that carry a road have no hover; the rest are told apart by kind: city numbers from
  // kCellCityBase up, venue kinds from 0, and negative for nothing.
  if (MapCells[cell].roadCode != -1) return 0;
  const int32_t kind = CellStates[cell].kind;
  MapHover h;
  if (kind >= kCellCityBase) {
    const int32_t city = kind - kCellCityBase;
    if (!IsCityIndex(city)) return 0;
    // The marker goes to the city's own cell, whichever of its cells the cursor is on.
    const int32_t site = CitySiteRecords[city].cell;
    if (!BoardCellInMap(site)) return 0;
    const int32_t owner = CityRecords[city].owner;
    // Owners 0 to 6 have twelve frames each from 44 on, so owner 3 starts at 80. Cities without an
    // owner start at 128, higher owner numbers at 140.
    const int32_t base = owner < 0 ? 128 : owner > 6 ? 140 : 44 + 12 * owner;
    // For example owner 2, cityKind 2 and one slot give 68 + 1 * 3 + 1 + 5 = frame 77.
    h = MapHover{1, city, MapViewX[site], MapViewY[site],
                 base + (CitySiteRecords[city].cityKind / 2) * 3 + CitySiteRecords[city].slotCount + 5};
  } else if (kind >= 0) {
    // The venue object may stand on a neighbouring cell, so this one and those to the right, below
    // and diagonally are tried. On a board 40 wide, cell 85 leads to 85, 86, 125 and 126.
    const int32_t around[4] = {cell, cell + 1, cell + BoardMap.width, cell + BoardMap.width + 1};
    for (int32_t a : around) {
      if (!BoardCellInMap(a)) continue;
      for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i)
        if (MapObjects[i].kind == kObjVenue && MapObjects[i].cell == a) {
          h = MapHover{2, kind, MapViewX[a], MapViewY[a], 158};
          break;
        }
      // The break above leaves just the object loop; this one ends the search over the cells.
      if (h.kind) break;
    }
    if (!h.kind) return 0;
  } else {
    return 0;
  }
  MapPageHoverNow = h;
  // Kind and number share one item value, so a city and a venue with the same number still differ:
  // city 12 is 1012, venue 3 is 2003.
  tip->item = h.kind * 1000 + h.item;
  tip->cardX = h.px;
  tip->cardY = h.py;
  return 1;
}

// ---- Master page ----

struct MasterPageData {
  PictureSet page, hinttrap, query, digital;
  A_SURFACE surface;
  int32_t hoverKind = 0;  // 1 trap, 2 blueprint
  // A slot in the traps or in the blueprints, depending on hoverKind; it places the highlight.
  int32_t hoverSlot = -1;
};
// Lets the hover callback reach the page's pictures and hover fields; null while the page is
// closed.
MasterPageData* MasterPageNow = nullptr;

// In a network game another master's traps and blueprints are kept from view; in a local game
// nothing is hidden.
bool HiddenFromUs(int32_t master) { return NetGameFlag && master != OwnMaster; }

// Paints the shown master's figures, traps and blueprints onto the inner surface, which the page
// places at (254, 186). The loop shows that surface each frame, but this runs just on opening and
// when another master is chosen.
void DrawMasterPage(MasterPageData& d, int32_t m) {
  DrawFrameOn(&d.surface, &d.page, 0, -254, -186);
  int32_t citySoldiers = 0, cityGenerals = 0, revenue = 0;
  // City soldiers, garrisoned generals and revenue are summed afresh over the existing cities this
  // master owns.
  for (int c = 0; c < CITY_COUNT; ++c) {
    if (!CityRecords[c].exists || CityRecords[c].owner != m) continue;
    citySoldiers += Cities.GetCitySoldiers(c);
    cityGenerals += Cities.CountGarrison(c);
    revenue += Cities.GetRevenue(c) + Cities.GetRevenueBonus(c);
  }
  // The first index is the column on the screen and the second the row, so values[1][2], the
  // generals in cities, is drawn at (294, 83). Fame enters the table as four times its value plus
  // 500: 50 is shown as 700.
  const int32_t values[3][3] = {
      {Masters.GetCash(m), Masters.GetSoldiers(m), Masters.CountReserveGenerals(m)},
      {Masters.GetDeposit(m), citySoldiers, cityGenerals},
      {revenue, Masters.GetFame(m) * 4 + 500, Masters.CountCities(m)},
  };
  const int32_t xs[3] = {135, 294, 454}, ys[3] = {10, 46, 83};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) DrawSpriteNumber(&d.surface, &d.digital, values[col][row], xs[col], ys[row], 10, -8, 0);
  const MasterRecord& r = MasterRecords[m];
  const bool hidden = HiddenFromUs(m);
  for (int j = 0; j < TRAP_SLOTS; ++j) {
    // When hidden, empty slots get the same picture as filled ones, so their number does not show
    // either. Otherwise trap 3 is frame 4 + 6 = 10.
    if (hidden) DrawFrameOn(&d.surface, &d.query, 0, 38 + 42 * j, 123);
    else if (r.traps[j] >= 0 && r.traps[j] < TRAP_COUNT) DrawFrameOn(&d.surface, &d.hinttrap, 4 + 2 * r.traps[j], 38 + 42 * j, 123);
  }
  for (int j = 0; j < BLUEPRINT_SLOTS; ++j) {
    // Ten blueprints to a row: slot 13 is at x 38 + 42 * 3 = 164 and y 196 + 56 = 252.
    const int32_t x = 38 + 42 * (j % 10), y = 196 + 56 * (j / 10);
    if (hidden) DrawFrameOn(&d.surface, &d.query, 0, x, y);
    else if (r.blueprints[j] >= 0 && r.blueprints[j] < BUILDING_COUNT) DrawFrameOn(&d.surface, &d.page, 43 + r.blueprints[j], x, y);
  }
}

// Hover callback of the master page. It answers 0 for a master whose slots are hidden, so the card
// cannot reveal what the picture conceals. The positions tested are the drawn ones plus the
// surface's (254, 186).
int32_t MasterPageHover(HoverTip* tip) {
  MasterPageData* d = MasterPageNow;
  const int32_t m = InfoScreenState.shownMaster;
  if (!d || !IsMasterIndex(m) || HiddenFromUs(m)) return 0;
  const MasterRecord& r = MasterRecords[m];
  d->hoverKind = 0;
  for (int j = 0; j < TRAP_SLOTS; ++j)
    if (r.traps[j] >= 0 && MouseInFrame(&d->hinttrap, 4, 292 + 42 * j, 309)) {
      d->hoverKind = 1;
      d->hoverSlot = j;
      tip->item = r.traps[j];
      tip->cardX = 143 + 42 * j;
      tip->cardY = 228;
      return 1;
    }
  for (int j = 0; j < BLUEPRINT_SLOTS; ++j)
    if (r.blueprints[j] >= 0 && MouseInFrame(&d->page, 43, 292 + 42 * (j % 10), 382 + 56 * (j / 10))) {
      d->hoverKind = 2;
      d->hoverSlot = j;
      // The 1000 keeps building numbers apart from trap numbers in the tip; the page loop
      // subtracts it before drawing the card.
      tip->item = 1000 + r.blueprints[j];
      tip->cardX = 163 + 42 * (j % 10);
      tip->cardY = 423 + 56 * (j / 10);
      return 1;
    }
  return 0;
}

// Picks the portrait of the master's own general, with portrait 0 if there is none in range, and
// the face that fits his present luck.
int32_t MasterPortraitFrame(int32_t m) {
  const int32_t own = MasterRecords[m].ownGeneral;
  const int32_t portrait = own >= 0 && own < GENERAL_COUNT ? GeneralRecords[own].portrait : 0;
  return LuckPortraitFrame(portrait, LuckFace(Masters.GetLuck(m)));
}

}  // namespace

// ---- Shared parts ----------------------------------------------------------------------------------

InfoTabs MakeInfoTabs() {
  InfoTabs t;
  // k is also the page number, so the tab found by ClickedInfoTab can be used directly as the next
  // page. Tab 2, for example, is at x 599 with first frame 10.
  for (int k = 0; k < 4; ++k) t.tabs[k] = MakeButton(447 + 76 * k, 53, 4 + 3 * k, 1, 2, 100);
  return t;
}

int PressInfoTab(const PictureSet* set, InfoTabs* t, int page) {
  for (int k = 0; k < 4; ++k)
    if (k != page && ButtonPressed(set, &t->tabs[k])) {
      SoundManager.PlaySoundEffect(kSoundPress, 1);
      return 1;
    }
  return 0;
}

// Here -1 means that no tab was clicked, whereas a page result of -1 means leaving, so callers
// test for 0 or more before using it.
int ClickedInfoTab(const PictureSet* set, InfoTabs* t, int page) {
  for (int k = 0; k < 4; ++k)
    if (k != page && ButtonClicked(set, &t->tabs[k])) return k;
  return -1;
}

void DrawInfoTabs(const PictureSet* set, InfoTabs* t, int page) {
  // The page's own tab is lit on its background.
  for (int k = 0; k < 4; ++k)
    if (k != page && DrawButton(set, &t->tabs[k], 1)) break;
}

// Called when a page opens and again after a nested screen, so that input left from the click that
// led here does not act on the new page.
void StartInfoPage() {
  FullRedraw = 1;
  CursorFrame = 0;
  CursorVisible = 1;
  ResetInput();
}

int InfoPollEnds() {
  // The input is polled in local games too; just the link check depends on the network flag.
  PollInput();
  return NetGameFlag && CheckNetLink();
}
int InfoNetworkEnds() { return NetGameFlag && IsDecisionTimeUp(); }
void DrawInfoCountdown() {
  if (NetGameFlag) DrawDecisionTimer(CurrentMaster == OwnMaster);
}

void DrawFrameOn(A_SURFACE* surface, const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  // A frame missing from the set is skipped without drawing.
  if (const A_PIC_FRAME* f = SetFrame(set, frame)) f->draw_frame(surface, x, y);
}

// ---- Page loop ---------------------------------------------------------------------------------------

void RunInfoScreens(int master) {
  // The shown master lives in shared state, so a choice made on one page carries over to the next.
  InfoScreenState.shownMaster = master;
  int page = INFO_MASTER;
  // Each page runs until it is left and returns the number of the one to open next, so pages
  // follow one another without nesting. A number not listed ends the loop.
  while (page != -1) {
    switch (page) {
      case INFO_MAP: page = RunMapPage(); break;
      case INFO_MASTER: page = RunMasterPage(); break;
      case INFO_GENERAL: page = RunGeneralPage(); break;
      case INFO_CITY: page = RunCityPage(); break;
      default: page = -1; break;
    }
  }
  if (NetGameFlag) {
    // The others wait at the barrier until this machine's weapon changes have reached them.
    unsigned char payload[kInfoWeaponsPayload];
    BuildInfoWeaponsMessage(payload);
    // The payload goes out in three consecutive parts of 4, 40 and 700 bytes, 744 together; the
    // offsets here must match the layout BuildInfoWeaponsMessage fills in.
    SendNetMessage3(109, payload, 4, payload + 4, 40, payload + 44, 700);
    SyncBarrier(14, -1);
  }
  FullRedraw = 1;
}

// ---- Map page ----------------------------------------------------------------------------------------

int RunMapPage() {
  PictureSet page, overview, icons;
  ButtonRecord ok = MakeButton(640, 536, 1, 1, 2, 100);
  InfoTabs tabs = MakeInfoTabs();
  // If the map data cannot be loaded the page still runs, but without the overview picture and
  // without hover.
  const int loaded = LoadMapViewData(GameState.map);
  LoadPictureSet(&page, "interface\\infomap", -1, 0);
  char name[32];
  std::snprintf(name, sizeof name, "interface\\mapview%02d", MapViewStyle);
  LoadPictureSet(&overview, name, -1, 0);
  // In this picture group the building frames begin at 43, as DrawMasterPage also shows. Loading
  // from there lets a building number be the frame index.
  LoadPictureSet(&icons, "interface\\infomaster", 43, 47);
  A_SURFACE surface;
  const A_PIC_FRAME* back = SetFrame(&overview, 0);
  // Without a background picture a surface of one pixel is made, so the calls below still have a
  // surface to work on.
  CreateSurface(&surface, back ? back->width : 1, back ? back->height : 1);
  if (loaded) DrawMapOverview(&surface, &overview);
  int32_t legend[11];
  BuildMapLegend(legend);
  CollectPlayingMasters(0);
  int32_t byCell[5];
  const int nMasters = InfoScreenState.buttonCount;
  for (int i = 0; i < nMasters; ++i) byCell[i] = InfoScreenState.buttons[i];
  // Orders the masters by cell number on a copy, leaving the button order alone. Masters on higher
  // cells are drawn later and so cover those on lower ones.
  for (int i = 0; i < nMasters; ++i)
    for (int j = i + 1; j < nMasters; ++j)
      if (MasterRecords[byCell[j]].cell < MasterRecords[byCell[i]].cell) std::swap(byCell[i], byCell[j]);
  HoverTip tip;
  UiUtility.hoverCallback = loaded ? MapPageHover : nullptr;
  UiUtility.ResetHoverTip(&tip, 10);
  ButtonRecord cityButton{};
  int next = -2;
  StartInfoPage();
  while (next == -2) {
    if (InfoPollEnds()) {
      next = -1;
      break;
    }
    UiUtility.UpdateHoverTip(&tip);
    // The hover record alone is not enough: the tip must also be showing before the city can be
    // pressed or clicked.
    const bool cityShown = HoverShows(tip) && MapPageHoverNow.kind == 1;
    if (cityShown)
      cityButton = MakeButton(kOverviewX + MapPageHoverNow.px, kOverviewY + MapPageHoverNow.py, MapPageHoverNow.mark, 1, 2, 100);
    if (InputState.LeftButton == 1) {
      if (ButtonPressed(&page, &ok)) SoundManager.PlaySoundEffect(kSoundPress, 1);
      else if (!PressInfoTab(&page, &tabs, INFO_MAP) && cityShown) ButtonPressed(&overview, &cityButton);
    } else if (InputState.LeftButton == 2) {
      const int tab = ClickedInfoTab(&page, &tabs, INFO_MAP);
      if (ButtonClicked(&page, &ok)) {
        next = -1;
      } else if (tab >= 0) {
        next = tab;
      } else if (cityShown && ButtonClicked(&overview, &cityButton)) {
        // The city number is taken out of the hover record before the nested screen runs, as that
        // record belongs to the callback and may change.
        const int32_t city = MapPageHoverNow.item;
        EndPress();
        RunCityScreen(city, 0);
        // The callback and the tip are set up again after the city screen, as they were on entry.
        UiUtility.hoverCallback = MapPageHover;
        UiUtility.ResetHoverTip(&tip, 10);
        StartInfoPage();
      }
      EndPress();
    }
    RedrawFrame(&page, 0, 0, 0);
    RedrawSurface(&surface, kOverviewX, kOverviewY);
    if (HoverShows(tip)) {
      const MapHover& h = MapPageHoverNow;
      AddDirtyRect(628, 430, 755, 506);
      Writer.SetFont(&GameFont(FONT_POP16));
      if (h.kind == 2) {
        Writer.RedrawText(StrIni(2 + h.item), 660, 435, kWhite);
      } else {
        Writer.RedrawText(CityRecords[h.item].name, 667, 435, kWhite);
        const int32_t slots = CitySiteRecords[h.item].slotCount;
        for (int j = 0; j < BUILDING_SLOTS && j < slots; ++j) {
          const int32_t b = CityRecords[h.item].buildings[j];
          if (b >= 0 && b < BUILDING_COUNT) RedrawFrame(&icons, b, 629 + 42 * j, 465);
        }
        DrawButton(&overview, &cityButton, 1);
      }
      // Map styles other than 0 need the mark two pixels further right and one further down.
      const int32_t shift = MapViewStyle != 0;
      DrawFrameMarked(&overview, h.mark, kOverviewX + h.px + 2 * shift, kOverviewY + h.py + shift);
    }
    // Masters are drawn after the highlight and so stay visible on top of it. The pointer test
    // covers a map that did not load.
    for (int i = 0; i < nMasters && MapViewX; ++i) {
      const int32_t m = byCell[i];
      const int32_t cell = MasterRecords[m].cell;
      if (BoardCellInMap(cell))
        RedrawFrame(&overview, MasterSetFrame(m, 37, 1, 159), kOverviewX + MapViewX[cell], kOverviewY + MapViewY[cell]);
    }
    // The legend ends at the first negative entry or after eleven; entry 2 is at y 141 + 48 = 189.
    for (int k = 0; k < 11 && legend[k] >= 0; ++k) RedrawFrame(&page, 15 + legend[k], 644, 141 + 24 * k);
    DrawInfoTabs(&page, &tabs, INFO_MAP);
    DrawButton(&page, &ok, 1);
    DrawInfoCountdown();
    PresentFrame(&CursorPictures, CursorFrame);
    if (next == -2 && InfoNetworkEnds()) next = -1;
  }
  // The callback goes first, because it reads the map tables released at the end.
  UiUtility.hoverCallback = nullptr;
  FreeSurface(&surface);
  FreePictureSet(&icons);
  FreePictureSet(&overview);
  FreePictureSet(&page);
  FreeMapViewData();
  return next;
}

// ---- Master page -------------------------------------------------------------------------------------

int RunMasterPage() {
  // Here -1 means the master whose turn it is. Other values that name no master fall back further
  // down to the first button's master, or to 0 when there are no buttons.
  if (InfoScreenState.shownMaster == -1) InfoScreenState.shownMaster = CurrentMaster;
  ButtonRecord ok = MakeButton(351, 550, 1, 1, 2, 100);
  InfoTabs tabs = MakeInfoTabs();
  MasterPageData d;
  LoadPictureSet(&d.page, "interface\\infomaster", -1, 0);
  LoadPictureSet(&d.hinttrap, "interface\\hinttrap", -1, 0);
  LoadPictureSet(&d.query, "interface\\query", -1, 0);
  LoadPictureSet(&d.digital, "interface\\digital", -1, 0);
  CreateSurface(&d.surface, 465, 298);
  CollectPlayingMasters(0);
  ButtonRecord masters[5];
  const int nButtons = InfoScreenState.buttonCount;
  for (int i = 0; i < nButtons; ++i)
    masters[i] = MakeButton(44 + 80 * i, 123, MasterSetFrame(InfoScreenState.buttons[i], 27, 2, 96), 3, 2, 100);
  int32_t shown = InfoScreenState.shownMaster;
  if (!IsMasterIndex(shown)) shown = nButtons > 0 ? InfoScreenState.buttons[0] : 0;
  // Written back so that MasterPageHover, which reads the shared state, and the pages opened next
  // agree with what is shown here.
  InfoScreenState.shownMaster = shown;
  A_PIC_FRAME portrait;
  // The result is kept because the portrait may be drawn and freed only if it was really loaded.
  int portraitLoaded = LoadPicture(&portrait, "interface\\general", MasterPortraitFrame(shown));
  DrawMasterPage(d, shown);
  MasterPageNow = &d;
  HoverTip tip;
  UiUtility.hoverCallback = MasterPageHover;
  UiUtility.ResetHoverTip(&tip, 100);
  int next = -2;
  StartInfoPage();
  while (next == -2) {
    if (InfoPollEnds()) {
      next = -1;
      break;
    }
    UiUtility.UpdateHoverTip(&tip);
    if (InputState.LeftButton == 1) {
      bool pressed = ButtonPressed(&d.page, &ok) || PressInfoTab(&d.page, &tabs, INFO_MASTER);
      for (int i = 0; i < nButtons && !pressed; ++i) pressed = ButtonPressed(&d.page, &masters[i]);
      if (pressed) SoundManager.PlaySoundEffect(kSoundPress, 1);
    } else if (InputState.LeftButton == 2) {
      const int tab = ClickedInfoTab(&d.page, &tabs, INFO_MASTER);
      if (ButtonClicked(&d.page, &ok)) next = -1;
      else if (tab >= 0) next = tab;
      for (int i = 0; i < nButtons && next == -2; ++i)
        if (ButtonClicked(&d.page, &masters[i]) && InfoScreenState.buttons[i] != shown) {
          shown = InfoScreenState.shownMaster = InfoScreenState.buttons[i];
          // The same picture object is used again, so the old portrait is freed before the new one
          // is loaded into it.
          if (portraitLoaded) FreePicture(&portrait);
          portraitLoaded = LoadPicture(&portrait, "interface\\general", MasterPortraitFrame(shown));
          DrawMasterPage(d, shown);
          FullRedraw = 1;
        }
      EndPress();
    }
    RedrawFrame(&d.page, 0, 0, 0);
    RedrawSurface(&d.surface, 254, 186);
    if (portraitLoaded) RedrawFrameObject(&portrait, 120, 202);
    RedrawFrame(&BoardPictures[PIC_MAINFRAME], MasterFrame(shown, kSeatPlate), 123, 328);
    RedrawFrame(&d.page, MasterSetFrame(shown, 20, 1, 91), 72, 205);
    RedrawFrame(&d.page, 15 + LuckFace(Masters.GetLuck(shown)), 112, 367);
    for (int i = 0; i < nButtons; ++i) {
      DrawButton(&d.page, &masters[i], 1);
      // The shown master's marked frame is drawn over his button, so it wins over the hover look.
      if (InfoScreenState.buttons[i] == shown) RedrawFrame(&d.page, masters[i].frame + 1, masters[i].x, masters[i].y);
    }
    DrawInfoTabs(&d.page, &tabs, INFO_MASTER);
    DrawButton(&d.page, &ok, 1);
    if (HoverShows(tip)) {
      if (d.hoverKind == 2) {
        const int j = d.hoverSlot;
        // The highlight starts two pixels above and to the left of the icon: 290 and 380 against
        // the 292 and 382 of the hit test.
        DrawFrameMarked(&d.page, 90, 290 + 42 * (j % 10), 380 + 56 * (j / 10));
        DrawBuildingCard(tip.item - 1000, tip.cardX, tip.cardY);
      } else if (d.hoverKind == 1) {
        DrawFrameMarked(&d.page, 90, 290 + 42 * d.hoverSlot, 307);
        DrawTrapCard(tip.item, tip.cardX, tip.cardY, &d.hinttrap);
      }
    }
    DrawInfoCountdown();
    PresentFrame(&CursorPictures, CursorFrame);
    if (next == -2 && InfoNetworkEnds()) next = -1;
  }
  UiUtility.hoverCallback = nullptr;
  // Cleared together with the callback, before the page data it points to is released.
  MasterPageNow = nullptr;
  if (portraitLoaded) FreePicture(&portrait);
  FreeSurface(&d.surface);
  FreePictureSet(&d.digital);
  FreePictureSet(&d.query);
  FreePictureSet(&d.hinttrap);
  FreePictureSet(&d.page);
  return next;
}
