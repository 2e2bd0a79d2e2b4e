// The information screens' general page (with weapon equipping and the general detail window) and
// city page: sortable scrolling lists of one master's, or every master's, generals and cities.
#include <cstdio>
#include <cstring>
#include <memory>

#include "a_lib/a_pic.h"
#include "board/game_state.h"
#include "board/screens/info_page_common.h"
#include "board/screens/info_screens.h"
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

constexpr int kSoundPress = 0, kSoundGeneralRow = 73, kSoundWeapon = 77;
// Colours are 15-bit with five bits a channel: 0x7FE0 is red 31, green 31, blue 0, which makes
// yellow, and 0x4210 is 16 in each channel.
constexpr int32_t kWhite = 0x7FFF, kBlack = 0, kGrey = 0x4210, kYellow = 0x7FE0;
// The list's place on the screen and its row height. Rows are drawn in the list surface's own
// coordinates, while hit tests use screen coordinates, so the two must move together: a weapon
// icon drawn at (293, top + 7) is tested at (293 + 42, 183 + 7) = (335, 190) for the first row.
constexpr int32_t kListX = 42, kListY = 183, kRowH = 38;
constexpr int32_t kDigitBase = 22, kDigitStep = -9;
// Left edges of the sort buttons. The index into these tables is what sortButton holds.
constexpr int32_t kCitySortX[12] = {42, 111, 166, 209, 252, 316, 366, 431, 473, 539, 567, 633};
constexpr int32_t kGeneralSortX[12] = {42, 128, 220, 264, 327, 371, 455, 499, 543, 586, 630, 675};

// What a list page holds while it runs.
struct ListPage {
  int general = 0;  // 1 the general page
  PictureSet page, digital, pictures;  // pictures: weapons (general page) or buildings (city page)
  A_SURFACE list;
  // Sized for the longer of the two record tables, so the same buffer holds either kind of list in
  // its sorted order.
  int32_t ids[GENERAL_COUNT > CITY_COUNT ? GENERAL_COUNT : CITY_COUNT];
  int32_t count = 0;
  // The index of the chosen sort button, not the sort key itself; SortKeyOf turns it into the key.
  int32_t sortButton = 0;
  ScrollBarState bar;
  int32_t dragging = 0;
  int32_t keyHeld = 0;
  // Rows that fit on the surface at once. SetUpBar copies this into the bar, so it has to be set
  // before the list is built.
  int32_t rows = 0;
  int32_t thumbFrame = 0;
  // hand.weapon is negative while no weapon is being carried.
  WeaponHand hand;
  HoverTip tip;
  int32_t hoverKind = 0;  // general page: 1 store weapon, 2 row weapon, 3 row skill; city page: 1 building
  // hoverA is a store slot or a visible row counted from the top, not an index into ids; hoverB is
  // the building slot on the city page.
  int32_t hoverA = -1, hoverB = -1;
};
// The hover callbacks receive nothing but the tip, so they find their page through this pointer.
// OpenListPage sets it and CloseListPage clears it.
ListPage* PageNow = nullptr;

// City keys are the button numbers themselves, while the general page looks its key up in
// kGeneralSortKeys. Compare keys through this function, never by the raw button number.
int32_t SortKeyOf(const ListPage& p) { return p.general ? kGeneralSortKeys[p.sortButton] : p.sortButton; }

// Starts the bar again at the first row. It reads count, rows and general, so those must be right
// before the call. The arrow places and frame repeat those of the up and down buttons made in
// OpenListPage; change them in both places.
void SetUpBar(ListPage& p) {
  ScrollBarState& b = p.bar;
  b = ScrollBarState{};
  b.barX = b.arrowX = 746;
  b.trackTop = 173;
  b.trackBottom = p.general ? 459 : 497;
  b.thumbY = b.trackTop;
  b.itemCount = p.count;
  b.visibleCount = p.rows;
  b.firstVisible = 0;
  b.step = 1;
  b.repeatDelay = 300;
  b.repeatInterval = 50;
  b.arrowKeysEnabled = 1;
  const int32_t bottom = p.general ? 474 : 511;
  b.trackBox[0] = 746;
  b.trackBox[1] = 173;
  b.trackBox[2] = 760;
  b.trackBox[3] = bottom;
  b.upArrowY = 160;
  b.downArrowY = p.general ? 473 : 511;
  b.arrowFrame = p.general ? 55 : 52;
}

// Fills ids first and sets the bar afterwards, because the bar takes its item count from the
// result. The list therefore jumps back to its top on each rebuild, and the caller must follow
// with DrawRows to show the new content.
void BuildList(ListPage& p) {
  const int32_t m = InfoScreenState.shownMaster;
  p.count = p.general ? BuildGeneralListFor(m, SortKeyOf(p), p.ids) : BuildCityListFor(m, SortKeyOf(p), p.ids);
  SetUpBar(p);
}

const char* MasterName(int32_t m) { return IsMasterIndex(m) ? MasterRecords[m].name : ""; }

// A general's place is either one of two special values or a city index, so the special values are
// tested before the city table is read. Anything else gives an empty name.
const char* PlaceName(int32_t place) {
  if (place == PLACE_PARTY) return StrIni(38);
  if (place == PLACE_RESERVE) return StrIni(39);
  return IsCityIndex(place) ? CityRecords[place].name : "";
}

// The negative step runs the digits leftwards from x, which lines up the right edges of a column.
// Maximum HP uses the from-left call with a step of +9 instead, so that it starts just after the
// separator.
void Number(ListPage& p, int32_t value, int32_t x, int32_t y) {
  DrawSpriteNumber(&p.list, &p.digital, value, x, y, kDigitBase, kDigitStep, 0);
}

void Text(ListPage& p, const char* text, int32_t x, int32_t y) { Writer.DrawShadowTextOn(text, x, y, kWhite, kBlack, &p.list); }

// Draws one city at the given top edge, in surface coordinates. Text sits 12 pixels and digits 14
// pixels below that edge, so both kinds share a line.
void DrawCityRow(ListPage& p, int32_t c, int32_t top) {
  const int32_t ty = top + 12, ny = top + 14;
  const CityRecord& city = CityRecords[c];
  Text(p, MasterName(city.owner), 11, ty);
  Text(p, city.name, 77, ty);
  // Brings the level down to start at 0 and clamps it to 0..3, so the text number stays within
  // 16..19. A returned level of 3 gives text 18, 0 gives 16 and 6 gives 19.
  const int32_t level = Cities.UpdateCityLevel(c) - 1;
  Text(p, StrIni(16 + (level < 0 ? 0 : level > 3 ? 3 : level)), 131, ty);
  Text(p, StrIni(57 + CitySiteRecords[c].cityType), 181, ty);
  Number(p, Cities.GetDevelopment(c), 258, ny);
  Number(p, Cities.GetRevenue(c) + Cities.GetRevenueBonus(c), 310, ny);
  Number(p, Cities.GetToll(c) + Cities.GetTollBonus(c), 371, ny);
  Number(p, Cities.GetDefence(c), 413, ny);
  // The first garrison slot supplies the name shown; an empty or out-of-range slot leaves the
  // column blank.
  const int32_t first = city.garrison[0];
  Text(p, first >= 0 && first < GENERAL_COUNT ? GeneralRecords[first].name : "", 438, ty);
  Number(p, Cities.CountGarrison(c), 507, ny);
  Number(p, Cities.GetCitySoldiers(c), 572, ny);
  // The city's own slot count limits the loop as well as the array size. An empty slot is skipped
  // but keeps its 35 pixels, so CityPageHover can find a building from its slot number alone.
  for (int j = 0; j < BUILDING_SLOTS && j < CitySiteRecords[c].slotCount; ++j) {
    const int32_t b = city.buildings[j];
    if (b >= 0 && b < BUILDING_COUNT) DrawFrameOn(&p.list, &p.pictures, b, 598 + 35 * j, top + 7);
  }
}

void DrawGeneralRow(ListPage& p, int32_t g, int32_t top) {
  const int32_t ty = top + 12, ny = top + 14;
  const GeneralRecord& r = GeneralRecords[g];
  Text(p, MasterName(r.owner), 20, ty);
  Text(p, r.name, 106, ty);
  Number(p, r.level, 198, ny);
  Text(p, PlaceName(r.place), 235, ty);
  // Weapons have two frames each. The odd one is used in rows, in the store and under the cursor,
  // the even one in the detail window: weapon 5 is frame 11 here and frame 10 there.
  if (r.weapon >= 0 && r.weapon < WEAPON_COUNT) DrawFrameOn(&p.list, &p.pictures, 2 * r.weapon + 1, 293, top + 7);
  Number(p, Generals.GetHp(g, 1), 353, ny);
  // This frame separates current from maximum HP; it lies outside the ten digit frames, which
  // start at kDigitBase.
  DrawFrameOn(&p.list, &p.digital, 34, 364, ny);
  DrawSpriteNumberFromLeft(&p.list, &p.digital, Generals.GetMaxHp(g, 1), 374, ny, kDigitBase, 9, 0);
  Number(p, Generals.GetForce(g, 1), 437, ny);
  Number(p, Generals.GetIntelligence(g, 1), 482, ny);
  const int32_t skillX[3] = {525, 570, 612};
  for (int k = 0; k < 3; ++k) Number(p, Generals.GetTroopSkill(g, k, 1), skillX[k], ny);
  const int32_t skill = r.specialSkill;
  if (skill >= 0 && skill < SKILL_COUNT) {
    // The record can hold a skill while GetSpecialSkill answers -1. The name is then still shown,
    // but in grey, so the two sources must not be merged.
    if (Generals.GetSpecialSkill(g) == -1) Writer.DrawTextOn(SkillRecords[skill].name, 653, ty, kGrey, &p.list);
    else Text(p, SkillRecords[skill].name, 653, ty);
  }
}

// Repaints the whole list surface from the scroll position. The surface keeps its content between
// frames, so this has to be called after a change to ids, to the order, to the scroll position or
// to a shown weapon.
void DrawRows(ListPage& p) {
  // The negative offset puts page pixel (42, 183) at the surface's corner, so the background lines
  // up with the page and wipes the old rows.
  DrawFrameOn(&p.list, &p.page, 0, -kListX, -kListY);
  Writer.SetFont(&GameFont(FONT_YKAI13));
  for (int r = 0; r < p.rows; ++r) {
    const int32_t i = p.bar.firstVisible + r;
    // The first row past the end gets a closing frame and the loop stops there. With 5 items and 8
    // rows, that frame is drawn at y = 38 * 5 = 190; a list that fills the page gets none.
    if (i >= p.count) {
      DrawFrameOn(&p.list, &p.page, p.general ? 61 : 57, 0, kRowH * r);
      break;
    }
    DrawFrameOn(&p.list, &p.page, p.general ? 60 : 51, 0, kRowH * r);
    if (p.general) DrawGeneralRow(p, p.ids[i], kRowH * r);
    else DrawCityRow(p, p.ids[i], kRowH * r);
  }
  MarkSurfaceDirty(&p.list, kListX, kListY);
}

// Decides whether weapons can be moved on this page. A shown value that is not a master, as when
// everyone's generals are listed, fails the first test, which also protects the table read at the
// end.
bool CanEquip() {
  const int32_t m = InfoScreenState.shownMaster;
  // Only the master whose turn it is, and only on the machine that plays him.
  return IsMasterIndex(m) && m == CurrentMaster && MasterRecords[m].controller == CONTROL_LOCAL;
}

// Hover callback of the general page: finds what lies under the cursor, fills the tip and records
// the kind and position for DrawListHover. The store is tried before the rows. While the thumb is
// dragged or a weapon is carried it answers 0, so no card gets in the way.
int32_t GeneralPageHover(HoverTip* tip) {
  ListPage* p = PageNow;
  if (!p || p->dragging || p->hand.weapon >= 0 || !IsMasterIndex(CurrentMaster)) return 0;
  p->hoverKind = 0;
  const int32_t m = InfoScreenState.shownMaster;
  if (IsMasterIndex(m) && m == CurrentMaster) {
    for (int i = 0; i < WEAPON_SLOTS; ++i) {
      const int32_t w = MasterRecords[m].weapons[i];
      // Frame 1 serves as the hit shape for whichever weapon is in the slot, so slots react over
      // the same area.
      if (w >= 0 && MouseInFrame(&p->pictures, 1, 307 + 26 * i, 510)) {
        p->hoverKind = 1;
        p->hoverA = i;
        tip->item = w;
        tip->cardX = 323 + 26 * i;
        tip->cardY = 433;
        return 1;
      }
    }
  }
  for (int j = 0; j < p->rows && p->bar.firstVisible + j < p->count; ++j) {
    const int32_t g = p->ids[p->bar.firstVisible + j];
    const int32_t w = GeneralRecords[g].weapon;
    if (w >= 0 && MouseInFrame(&p->pictures, 1, 335, 190 + kRowH * j)) {
      p->hoverKind = 2;
      p->hoverA = j;
      tip->item = w;
      tip->cardX = 370;
      tip->cardY = 210 + kRowH * j;
      return 1;
    }
    const int32_t skill = GeneralRecords[g].specialSkill;
    // The skill name is drawn at x 653 + 42 = 695 and y 183 + 12 = 195 in the first row; the
    // rectangle leaves some room around that.
    if (skill >= 0 && MouseInRect(685, 191 + kRowH * j, 724, 212 + kRowH * j)) {
      p->hoverKind = 3;
      p->hoverA = j;
      // Skills are moved up by 1000 to share the item field with weapons: skill 7 becomes 1007.
      // DrawListHover takes the 1000 off again.
      tip->item = 1000 + skill;
      tip->cardX = 516;
      tip->cardY = 197 + kRowH * j;
      return 1;
    }
  }
  return 0;
}

// Hover callback of the city page. It walks the same visible rows and slots as DrawCityRow, with x
// 640 being the drawn 598 plus the list's 42, and leaves row and slot in hoverA and hoverB for the
// highlight.
int32_t CityPageHover(HoverTip* tip) {
  ListPage* p = PageNow;
  if (!p) return 0;
  for (int i = 0; i < p->rows && p->bar.firstVisible + i < p->count; ++i) {
    const int32_t c = p->ids[p->bar.firstVisible + i];
    for (int j = 0; j < BUILDING_SLOTS && j < CitySiteRecords[c].slotCount; ++j) {
      const int32_t b = CityRecords[c].buildings[j];
      if (b >= 0 && b < BUILDING_COUNT && MouseInFrame(&p->pictures, 0, 640 + 35 * j, 190 + kRowH * i)) {
        p->hoverA = i;
        p->hoverB = j;
        tip->item = b;
        tip->cardX = 382 + 35 * j;
        tip->cardY = 196 + kRowH * i;
        return 1;
      }
    }
  }
  return 0;
}

// Installs the callback that belongs to this page and restarts the tip. It must run again after a
// nested screen, since RunGeneralDetail, for one, puts its own callback in this place.
void ResetTip(ListPage& p, int32_t delay) {
  UiUtility.hoverCallback = p.general ? GeneralPageHover : CityPageHover;
  UiUtility.ResetHoverTip(&p.tip, delay);
}

// ---- General detail window ----

constexpr int32_t kDetailX = 181, kDetailY = 161;

// Paints one general onto the window's inner surface. That surface sits 25 pixels right of and 41
// below the window's corner, hence the background's negative offset, and the coordinates here
// count from the inner corner.
void DrawGeneralDetail(A_SURFACE* s, const ListPage& p, int32_t g) {
  DrawFrameOn(s, &p.page, 78, -25, -41);
  const GeneralRecord& r = GeneralRecords[g];
  A_PIC_FRAME portrait;
  // The portrait is loaded for this one drawing and freed at once. If it cannot be loaded, the
  // rest of the window is still drawn.
  if (LoadPicture(&portrait, "interface\\general", 4 * r.portrait)) {
    portrait.draw_frame(s, 13, 9);
    FreePicture(&portrait);
  }
  Writer.SetFont(&GameFont(FONT_YKAI13));
  Writer.DrawShadowTextOn(r.name, 33, 138, kWhite, kBlack, s);
  Writer.DrawShadowTextOn(PlaceName(r.place), 166, 16, 0x7F2D, kBlack, s);
  if (r.specialSkill >= 0 && r.specialSkill < SKILL_COUNT) {
    if (Generals.GetSpecialSkill(g) == -1) Writer.DrawTextOn(SkillRecords[r.specialSkill].name, 296, 16, kGrey, s);
    else Writer.DrawShadowTextOn(SkillRecords[r.specialSkill].name, 296, 16, kWhite, kBlack, s);
  }
  if (r.weapon >= 0 && r.weapon < WEAPON_COUNT) {
    DrawFrameOn(s, &p.pictures, 2 * r.weapon, 306, 81);
    Writer.DrawShadowTextOn(WeaponRecords[r.weapon].name, 306, 133, kWhite, kBlack, s);
  }
  auto number = [&](int32_t v, int32_t x, int32_t y) { DrawSpriteNumber(s, &p.digital, v, x, y, kDigitBase, kDigitStep, 0); };
  number(r.level, 209, 54);
  // The bar sets the general's experience against what his present level asks for.
  DrawValueBar(s, &p.page, 53, 151, 68, Generals.GetExperience(g), GeneralTable::ExperienceToLevel(r.level));
  const int32_t hp = Generals.GetHp(g, 1), maxHp = Generals.GetMaxHp(g, 1);
  number(hp, 198, 80);
  DrawSpriteNumberFromLeft(s, &p.digital, maxHp, 219, 80, kDigitBase, 9, 0);
  DrawValueBar(s, &p.page, 54, 151, 94, hp, maxHp);
  number(Generals.GetForce(g, 1), 163, 110);
  number(Generals.GetIntelligence(g, 1), 220, 110);
  // The three troop skills stand 57 pixels apart, at x 163, 220 and 277.
  for (int k = 0; k < 3; ++k) number(Generals.GetTroopSkill(g, k, 1), 163 + 57 * k, 136);
}

// What the detail window's hover callback and its loop tell each other: the loop sets the general,
// the callback sets the kind.
struct DetailHover {
  int32_t kind = 0;  // 1 skill, 2 weapon
  int32_t general = -1;
};
DetailHover DetailHoverNow;
// The list page whose pictures the callback tests against; null while no detail window is open.
const ListPage* DetailPage = nullptr;

int32_t GeneralDetailHover(HoverTip* tip) {
  const int32_t g = DetailHoverNow.general;
  // Cleared before the tests, so a kind from an earlier call cannot outlive the cursor leaving it.
  DetailHoverNow.kind = 0;
  if (g < 0 || !DetailPage) return 0;
  const GeneralRecord& r = GeneralRecords[g];
  const int32_t W = kDetailX, H = kDetailY;
  // The skill name is drawn at (296, 16) on the inner surface, which is (W + 321, H + 57) on the
  // screen; this rectangle surrounds it.
  if (r.specialSkill >= 0 && MouseInRect(W + 318, H + 53, W + 395, H + 75)) {
    DetailHoverNow.kind = 1;
    tip->item = 1000 + r.specialSkill;
    tip->cardX = W + 357;
    tip->cardY = H + 60;
    return 1;
  }
  // The icon's (306, 81) on the inner surface plus the inset of (25, 41) gives the offsets tested
  // here.
  if (r.weapon >= 0 && MouseInFrame(&DetailPage->pictures, 0, W + 331, H + 122)) {
    DetailHoverNow.kind = 2;
    tip->item = r.weapon;
    tip->cardX = W + 365;
    tip->cardY = H + 60;
    return 1;
  }
  return 0;
}

// Runs the detail window as a loop of its own inside the list page's click handling. index is a
// position in p.ids and must lie below p.count. The scroll bar steps through that same sorted list
// one general at a time, without moving the list page's own bar.
void RunGeneralDetail(ListPage& p, int32_t index) {
  const int32_t W = kDetailX, H = kDetailY;
  ScreenCopy.set_clip(nullptr);
  // Keeps a copy of the screen as it was. Each frame paints it back tinted, so the window stands
  // over a still picture of the list.
  ScreenCopy.blit(0, 0, &BackSurface, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  A_SURFACE s;
  CreateSurface(&s, 362, 160);
  ButtonRecord ok = MakeButton(W + 170, H + 227, 51, 1, 2, 100);
  ScrollBarState bar{};
  bar.barX = bar.arrowX = W + 395;
  bar.trackTop = H + 54;
  bar.trackBottom = H + 179;
  bar.itemCount = p.count;
  bar.visibleCount = 1;
  bar.firstVisible = index;
  bar.step = 1;
  bar.repeatDelay = 300;
  bar.repeatInterval = 50;
  bar.arrowKeysEnabled = 1;
  bar.trackBox[0] = W + 395;
  bar.trackBox[1] = H + 54;
  bar.trackBox[2] = W + 409;
  bar.trackBox[3] = H + 194;
  bar.upArrowY = H + 41;
  bar.downArrowY = H + 193;
  bar.arrowFrame = 55;
  // The window may open in the middle of the list, so the thumb is placed from firstVisible before
  // the first frame.
  UiUtility.ScrollThumbFromFirst(&bar);
  int32_t dragging = 0, keyHeld = 0;
  DetailPage = &p;
  DetailHoverNow.general = p.ids[index];
  DrawGeneralDetail(&s, p, DetailHoverNow.general);
  HoverTip tip;
  UiUtility.hoverCallback = GeneralDetailHover;
  UiUtility.ResetHoverTip(&tip, 100);
  StartInfoPage();
  bool done = false;
  while (!done) {
    // This ends just the detail window; RunListPage makes its own network checks once control is
    // back there.
    if (InfoPollEnds()) break;
    const int32_t before = bar.firstVisible;
    UiUtility.ScrollByMouse(&p.page, &dragging, 59, &bar);
    if (!InputState.Pressing) UiUtility.ScrollByKeys(&keyHeld, &bar);
    // The inner surface is repainted when the bar has moved to another general, and the range test
    // guards the read from ids.
    if (bar.firstVisible != before && bar.firstVisible >= 0 && bar.firstVisible < p.count) {
      DetailHoverNow.general = p.ids[bar.firstVisible];
      DrawGeneralDetail(&s, p, DetailHoverNow.general);
      MarkSurfaceDirty(&s, W + 25, H + 41);
    }
    UiUtility.UpdateHoverTip(&tip);
    if (InputState.LeftButton == 1 && !dragging) {
      if (ButtonPressed(&p.page, &ok)) SoundManager.PlaySoundEffect(kSoundPress, 1);
    } else if (InputState.LeftButton == 2) {
      // The window closes on the release, not on the press. A release also ends a thumb drag,
      // whether or not it was over the button.
      if (ButtonClicked(&p.page, &ok)) done = true;
      dragging = 0;
      EndPress();
    }
    RedrawSurfaceTinted(&ScreenCopy, 0, 0, 0);
    RedrawFrame(&p.page, 78, W, H);
    RedrawSurface(&s, W + 25, H + 41);
    if (dragging) DrawFrameMarked(&p.page, 59, bar.barX, bar.thumbY);
    else RedrawFrame(&p.page, 59, bar.barX, bar.thumbY);
    if (HoverShows(tip)) {
      const GeneralRecord& r = GeneralRecords[DetailHoverNow.general];
      if (DetailHoverNow.kind == 1) {
        // The highlighted name is written straight to the screen over the white or grey one, so
        // its area is marked for the presenter first.
        AddDirtyRect(W + 321, H + 57, W + 370, H + 82);
        Writer.SetFont(&GameFont(FONT_YKAI13));
        Writer.RedrawText(SkillRecords[r.specialSkill].name, W + 321, H + 57, kYellow);
        DrawSkillCard(tip.item - 1000, tip.cardX, tip.cardY);
      } else if (DetailHoverNow.kind == 2) {
        DrawWeaponCard(tip.item, tip.cardX, tip.cardY, &p.pictures);
      }
    }
    DrawButton(&p.page, &ok, 1);
    DrawInfoCountdown();
    PresentFrame(&CursorPictures, CursorFrame);
    if (InfoNetworkEnds()) done = true;
  }
  EndPress();
  FreeSurface(&s);
  // The callback is still installed at this point. With the page pointer null and the general back
  // at -1 it answers 0 until ClickListPage puts the list's own callback back.
  DetailPage = nullptr;
  DetailHoverNow = DetailHover{};
  FullRedraw = 1;
}

// ---- The page loop both lists share ----

void DrawStore(ListPage& p) {
  const int32_t m = InfoScreenState.shownMaster;
  for (int i = 0; i < WEAPON_SLOTS; ++i) {
    const int32_t w = MasterRecords[m].weapons[i];
    // Slot i is drawn at x 307 + 26 * i, so slot 3 is at 385. GeneralPageHover and
    // PlaceUnderCursor test the same places.
    if (w >= 0 && w < WEAPON_COUNT) RedrawFrame(&p.pictures, 2 * w + 1, 307 + 26 * i, 510);
  }
}

// The place under the cursor for weapon equipping (kind 0: none).
WeaponPlace PlaceUnderCursor(ListPage& p) {
  // Empty slots count as places too, unlike in the hover test, because a carried weapon can be put
  // down there.
  for (int i = 0; i < WEAPON_SLOTS; ++i)
    if (MouseInFrame(&p.pictures, 1, 307 + 26 * i, 510)) return WeaponPlace{1, i};
  // For a row the place carries the general's number from ids, not the row, so it stays right
  // whatever the sorting or scrolling.
  for (int j = 0; j < p.rows && p.bar.firstVisible + j < p.count; ++j)
    if (MouseInFrame(&p.pictures, 1, 335, 190 + kRowH * j)) return WeaponPlace{2, p.ids[p.bar.firstVisible + j]};
  return WeaponPlace{};
}

// The page's buttons: OK, the information tabs, the twelve sort keys, the playing masters and
// the two scroll arrows.
struct ListControls {
  int pageNumber = 0;
  ButtonRecord ok{};
  InfoTabs tabs{};
  ButtonRecord sorts[12]{};
  ButtonRecord masters[5]{};
  int nButtons = 0;
  // These two are just for drawing; PressListPage does not test them, as scrolling goes through
  // the bar.
  ButtonRecord up{}, down{};
};

// Sets the page up in a fixed order: the page kind first, since nearly everything else is chosen
// by it, then pictures, surface and row count, then the list, which needs the row count for its
// bar. PageNow is set before the hover callback that reads it is installed.
void OpenListPage(ListPage& p, ListControls& c, int general) {
  p.general = general;
  c.pageNumber = general ? INFO_GENERAL : INFO_CITY;
  LoadPictureSet(&p.page, general ? "interface\\infogeneral" : "interface\\infocity", -1, 0);
  LoadPictureSet(&p.digital, "interface\\digital", -1, 0);
  LoadPictureSet(&p.pictures, general ? "interface\\weapon" : "interface\\infobuilding", -1, 0);
  CreateSurface(&p.list, general ? 701 : 702, general ? 303 : 342);
  // Nine city rows of 38 pixels fill the 342-pixel surface. The general page shows one row fewer,
  // and the weapon store lies below its list at y 510.
  p.rows = general ? 8 : 9;
  p.thumbFrame = general ? 59 : 56;
  c.ok = MakeButton(351, general ? 557 : 550, 1, 1, 2, 100);
  c.tabs = MakeInfoTabs();
  // Three frames belong to each sort button. Button 4 starts at frame 15 + 12 = 27, and its third
  // frame, 29, is the one DrawListPage shows while that key is active.
  for (int i = 0; i < 12; ++i) c.sorts[i] = MakeButton(general ? kGeneralSortX[i] : kCitySortX[i], 160, 15 + 3 * i, 1, 2, 100);
  CollectPlayingMasters(1);
  c.nButtons = InfoScreenState.buttonCount;
  for (int i = 0; i < c.nButtons; ++i) {
    const int32_t m = InfoScreenState.buttons[i];
    // A negative entry stands for no single master, so it has a fixed frame instead of one worked
    // out from a master.
    const int32_t frame = m < 0 ? (general ? 76 : 72) : general ? MasterSetFrame(m, 62, 2, 80) : MasterSetFrame(m, 58, 2, 75);
    c.masters[i] = general ? MakeButton(38 + 80 * i, 123, frame, 1, 2, 100) : MakeButton(39 + 80 * i, 124, frame, 1, 2, 100);
  }
  c.up = MakeButton(746, 160, general ? 55 : 52, 1, 2, 100);
  c.down = MakeButton(746, general ? 473 : 511, general ? 57 : 54, 1, 2, 100);
  BuildList(p);
  DrawRows(p);
  PageNow = &p;
  ResetTip(p, general ? 50 : 100);
}

// The left button going down: a weapon taken or put (the general page, the local master's turn),
// else the pressed look of a button or a row.
void PressListPage(ListPage& p, ListControls& c, bool equip) {
  // Acts when the press starts and not while it is held; otherwise a weapon would be taken and put
  // back on alternate frames.
  if (equip && !InputState.Pressing) {
    const WeaponPlace place = PlaceUnderCursor(p);
    if (place.kind != 0 && WeaponActOn(&p.hand, CurrentMaster, place)) {
      SoundManager.PlaySoundEffect(kSoundWeapon, 1);
      // While a weapon is carried, DrawListPage draws it at the cursor's position in place of the
      // cursor.
      CursorVisible = p.hand.weapon < 0;
      DrawRows(p);
      FullRedraw = 1;
    }
    // The whole screen becomes the pressed area even if no weapon moved, so this press belongs to
    // the weapon place and not to the row beneath it.
    if (place.kind != 0) PressRect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
  }
  // With a weapon in hand, buttons and rows do not react.
  if (p.hand.weapon >= 0) return;
  bool pressed = ButtonPressed(&p.page, &c.ok) || PressInfoTab(&p.page, &c.tabs, c.pageNumber);
  // The loops stop at the first button that takes the press, so one press starts one button.
  for (int i = 0; i < 12 && !pressed; ++i) pressed = ButtonPressed(&p.page, &c.sorts[i]);
  for (int i = 0; i < c.nButtons && !pressed; ++i) pressed = ButtonPressed(&p.page, &c.masters[i]);
  if (pressed) {
    SoundManager.PlaySoundEffect(kSoundPress, 1);
    return;
  }
  for (int j = 0; j < p.rows && p.bar.firstVisible + j < p.count; ++j)
    if (PressFrame(&p.page, p.general ? 60 : 51, kListX, kListY + kRowH * j)) {
      SoundManager.PlaySoundEffect(p.general ? kSoundGeneralRow : kSoundPress, 1);
      break;
    }
}

// The left button let go: OK or a tab ends the page (-1 or the tab), a sort key or a master
// rebuilds the list, a row opens its general's detail or its city. -2 while the page stays.
int ClickListPage(ListPage& p, ListControls& c, bool equip) {
  int next = -2;
  // Letting go after a thumb drag, or with a weapon still in hand, must not count as a click; such
  // a release just falls through to the clean-up at the end.
  if (p.hand.weapon < 0 && !p.dragging) {
    const int tab = ClickedInfoTab(&p.page, &c.tabs, c.pageNumber);
    if (ButtonClicked(&p.page, &c.ok)) next = -1;
    else if (tab >= 0) next = tab;
    // Clicking the key already in use changes nothing and keeps the scroll position, while another
    // key rebuilds the list from its top.
    for (int i = 0; i < 12 && next == -2; ++i)
      if (ButtonClicked(&p.page, &c.sorts[i]) && SortKeyOf(p) != (p.general ? kGeneralSortKeys[i] : i)) {
        p.sortButton = i;
        BuildList(p);
        DrawRows(p);
        FullRedraw = 1;
      }
    for (int i = 0; i < c.nButtons && next == -2; ++i)
      if (ButtonClicked(&p.page, &c.masters[i]) && InfoScreenState.buttons[i] != InfoScreenState.shownMaster) {
        InfoScreenState.shownMaster = InfoScreenState.buttons[i];
        BuildList(p);
        DrawRows(p);
        FullRedraw = 1;
      }
    for (int j = 0; j < p.rows && next == -2 && p.bar.firstVisible + j < p.count; ++j) {
      if (!FrameClicked(&p.page, p.general ? 60 : 51, kListX, kListY + kRowH * j)) continue;
      // Not when the press was a weapon move in that row.
      if (equip && MouseInFrame(&p.pictures, 1, 335, 190 + kRowH * j)) break;
      // Turns the visible row into a list position: row 3 with firstVisible at 10 is entry 13.
      const int32_t index = p.bar.firstVisible + j;
      // The press is ended before the nested screen starts, so that it does not carry over into
      // that screen's own loop.
      EndPress();
      if (p.general) {
        RunGeneralDetail(p, index);
        DrawRows(p);
      } else {
        RunCityScreen(p.ids[index], 0);
      }
      ResetTip(p, 100);
      StartInfoPage();
      break;
    }
  }
  p.dragging = 0;
  EndPress();
  return next;
}

// The hover card of the row or store item under the cursor.
void DrawListHover(ListPage& p) {
  if (!HoverShows(p.tip)) return;
  if (!p.general) {
    // The highlight lies two pixels outside the icon on its top and left: 638 and 188 against the
    // 640 and 190 of the hit test.
    DrawFrameMarked(&p.page, 74, 638 + 35 * p.hoverB, 188 + kRowH * p.hoverA);
    DrawBuildingCard(p.tip.item, p.tip.cardX, p.tip.cardY);
  } else if (p.hoverKind == 1) {
    DrawFrameMarked(&p.page, 79, 305 + 26 * p.hoverA, 508);
    DrawWeaponCard(p.tip.item, p.tip.cardX, p.tip.cardY, &p.pictures);
  } else if (p.hoverKind == 2) {
    DrawFrameMarked(&p.page, 79, 333, 188 + kRowH * p.hoverA);
    DrawWeaponCard(p.tip.item, p.tip.cardX, p.tip.cardY, &p.pictures);
  } else if (p.hoverKind == 3) {
    const int32_t skill = p.tip.item - 1000;
    AddDirtyRect(695, 195 + kRowH * p.hoverA, 760, 212 + kRowH * p.hoverA);
    Writer.SetFont(&GameFont(FONT_YKAI13));
    Writer.RedrawText(SkillRecords[skill].name, 695, 195 + kRowH * p.hoverA, kYellow);
    DrawSkillCard(skill, p.tip.cardX, p.tip.cardY);
  }
}

// Paints a frame from back to front: page, list, thumb, buttons, hover card, then the carried
// weapon, and last the countdown. Later items cover earlier ones, so the order matters.
void DrawListPage(ListPage& p, ListControls& c, bool equip) {
  RedrawFrame(&p.page, 0, 0, 0);
  RedrawSurface(&p.list, kListX, kListY);
  if (p.dragging) DrawFrameMarked(&p.page, p.thumbFrame, p.bar.barX, p.bar.thumbY);
  else RedrawFrame(&p.page, p.thumbFrame, p.bar.barX, p.bar.thumbY);
  if (UiUtility.CanScrollUp(&p.bar)) DrawButton(&p.page, &c.up, 1);
  if (UiUtility.CanScrollDown(&p.bar)) DrawButton(&p.page, &c.down, 1);
  // Which masters have buttons changes with the game: each button's own look is drawn under its
  // hover and pressed looks, and the shown master's stays marked.
  for (int i = 0; i < c.nButtons; ++i) {
    const bool shown = InfoScreenState.buttons[i] == InfoScreenState.shownMaster;
    RedrawFrame(&p.page, c.masters[i].frame + (shown ? 1 : 0), c.masters[i].x, c.masters[i].y);
  }
  // DrawButton reports a change of its hover look, and the loop stops there for this frame. The
  // plain looks drawn just above keep the remaining buttons visible.
  for (int i = 0; i < c.nButtons; ++i)
    if (DrawButton(&p.page, &c.masters[i], 1)) break;
  if (!(p.general && (p.hand.weapon >= 0 || p.dragging))) DrawInfoTabs(&p.page, &c.tabs, c.pageNumber);
  for (int i = 0; i < 12; ++i)
    if (i != p.sortButton && DrawButton(&p.page, &c.sorts[i], 1)) break;
  DrawButton(&p.page, &c.ok, 1);
  // The active key was left out of the loop above and gets its lit frame here.
  RedrawFrame(&p.page, 17 + 3 * p.sortButton, c.sorts[p.sortButton].x, 160);
  if (equip) DrawStore(p);
  DrawListHover(p);
  if (p.hand.weapon >= 0) DrawFrameMarked(&p.pictures, 2 * p.hand.weapon + 1, InputState.CursorX, InputState.CursorY);
  DrawInfoCountdown();
  PresentFrame(&CursorPictures, CursorFrame);
}

// A weapon still in hand goes back, and the page's pictures are let go.
void CloseListPage(ListPage& p) {
  // A carried weapon is handed back even if equipping is no longer allowed by now. This has to
  // come before the page goes, since ids and count are passed along.
  if (p.general && IsMasterIndex(InfoScreenState.shownMaster) && (p.hand.weapon >= 0 || CanEquip()))
    WeaponLeave(&p.hand, InfoScreenState.shownMaster, p.ids, p.count);
  CursorVisible = 1;
  // The callback is removed before the pictures it tests against are freed.
  UiUtility.hoverCallback = nullptr;
  PageNow = nullptr;
  FreeSurface(&p.list);
  FreePictureSet(&p.pictures);
  FreePictureSet(&p.digital);
  FreePictureSet(&p.page);
}

// The general or city list page until OK, a tab, the end of the time or of the network game.
int RunListPage(int general) {
  auto page = std::make_unique<ListPage>();
  ListPage& p = *page;
  ListControls c;
  OpenListPage(p, c, general);
  // -2 means stay, -1 leaves the information screens, and 0 or more is the number of the page to
  // open next.
  int next = -2;
  StartInfoPage();
  while (next == -2) {
    if (InfoPollEnds()) {
      next = -1;
      break;
    }
    const bool equip = general && CanEquip();
    const int32_t before = p.bar.firstVisible;
    // The mouse cannot scroll while a weapon is carried, since its presses then mean putting it
    // down. The keys still can, which lets a weapon reach a general further down the list.
    if (p.hand.weapon < 0) UiUtility.ScrollByMouse(&p.page, &p.dragging, p.thumbFrame, &p.bar);
    if (!InputState.Pressing) UiUtility.ScrollByKeys(&p.keyHeld, &p.bar);
    if (p.bar.firstVisible != before) DrawRows(p);
    UiUtility.UpdateHoverTip(&p.tip);
    if (InputState.LeftButton == 1 && !p.dragging)
      PressListPage(p, c, equip);
    else if (InputState.LeftButton == 2)
      next = ClickListPage(p, c, equip);
    // Letting the right button go returns the carried weapon without putting it on anyone.
    if (InputState.RightButton == 2 && p.hand.weapon >= 0 && WeaponReturn(&p.hand, CurrentMaster)) {
      SoundManager.PlaySoundEffect(kSoundWeapon, 1);
      CursorVisible = 1;
      DrawRows(p);
      FullRedraw = 1;
    }
    DrawListPage(p, c, equip);
    // Running out of time does not override a page the player has just chosen.
    if (next == -2 && InfoNetworkEnds()) next = -1;
  }
  CloseListPage(p);
  return next;
}

}  // namespace

// Both pages share one loop. The result is a page number for RunInfoScreens, or -1 to leave.
int RunGeneralPage() { return RunListPage(1); }
int RunCityPage() { return RunListPage(0); }
