// The city screen: the composed screen, its frame loop (sliders, blueprints, slots, the garrison
// strip and the leave button) and what an arrival visit leaves behind.
#include "venues/city/city_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board_text.h"
#include "a_lib/a_pic.h"
#include "board/board_text.h"
#include "board/turn/board_chat.h"
#include "board/map/board_map.h"
#include "board/turn/board_screen.h"
#include "board/game_state.h"
#include "board/map/map_draw.h"
#include "board/map/map_view.h"
#include "board/cards/method_flow.h"
#include "board/screens/screens.h"
#include "board/turn/walk.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"
#include "netplay/net_game.h"
#include "venues/city/city_visit.h"
#include "board/map/board_portraits.h"

// Shows one city and, on an arrival visit, lets the master build, demolish, set soldiers and
// manage the garrison. RunCityScreen opens the screen, then loops: input handlers change the
// shared CityScreenVisit, Recompose redraws this surface when the change shows, and DrawFrameLoop
// puts the surface on the screen with buttons, marks and cards over it. Leaving, running out of
// time or losing the link all end in the same closing steps, which finish an arrival visit, free
// the pictures and restore the board view.
A_SURFACE CityScreenSurface;

namespace {

constexpr int32_t kScreenW = 800, kScreenH = 457;
constexpr int kSoundPress = 0, kSoundBlueprint = 74, kSoundBuild = 30, kSoundDemolish = 31, kSoundWarning = 48;
// Lines of "msg\hx6v.msg".
constexpr int kAskBuild = 6, kAskDemolish = 7, kAskReplace = 8;
// Frames of "interface\cityinterface".
constexpr int kFrameBack = 0, kFrameLeave = 1, kFrameShow = 3, kFrameHide = 5, kFrameType = 7, kFrameBar = 14,
              kFrameNameTop = 58, kFrameSlotPanel = 59, kFramePanelClosed = 60, kFramePanelOpen = 61,
              kFrameStrip = 62, kFrameKnob = 65, kFramePlate = 66, kFrameNoSlot = 67;
// Frames of "interface\digital".
constexpr int kDigit = 22, kSlash = 34;
constexpr int32_t kNameColour = 0x7F2D;

// Loaded by OpenCityScreen and freed by CloseCityScreen. In buildings, frame 0 marks the selected
// slot and each kind k has three frames: 3k+1 for a slot, 3k+2 for the blueprint panel and the
// cursor, 3k+3 for a hovered blueprint.
struct CityScreenPictures {
  PictureSet ui, buildings, name;
};
CityScreenPictures Pics;
// The panel background at (78, 108) without its figures, kept so that DrawSliders can redraw the
// numbers without composing the whole screen.
A_SURFACE PanelKeep;
HoverTip Tip;
ButtonRecord LeaveButton, ShowButton, HideButton;

CityVisit& V() { return CityScreenVisit; }

const PictureSet* Digits() { return &BoardDigital; }

// A missing frame counts as width 0 here, and PutFrame skips it, so a gap in a picture set does
// not stop the drawing.
int32_t FrameWidth(const PictureSet* set, int32_t frame) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  return f ? f->width : 0;
}

void PutFrame(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  if (const A_PIC_FRAME* f = SetFrame(set, frame)) f->draw_frame(&CityScreenSurface, x, y);
}

// Digits are 8 pixels apart. Right steps by -8, so a number grows leftwards from x; Left grows
// rightwards.
void Right(int32_t value, int32_t x, int32_t y) { DrawSpriteNumber(&CityScreenSurface, Digits(), value, x, y, kDigit, -8, 0); }
void Left(int32_t value, int32_t x, int32_t y, int sign = 0) {
  DrawSpriteNumberFromLeft(&CityScreenSurface, Digits(), value, x, y, kDigit, 8, sign);
}

// Clamped to 0..BUILDING_SLOTS, so loops up to this count stay inside the city's buildings array.
int SlotCount() {
  const int n = CitySiteRecords[V().city].slotCount;
  return n < 0 ? 0 : n > BUILDING_SLOTS ? BUILDING_SLOTS : n;
}
int32_t SlotX(int i) { return 574 + 58 * i; }
// Ten blueprints to a row: j = 23 stands in column 3 of row 2, at x 336 and y 111.
int32_t BlueprintX(int j) { return 243 + 31 * (j % 10); }
int32_t BlueprintY(int j) { return 21 + 45 * (j / 10); }
// Slot 1 covers x 632 to 682. The press and click tests below repeat these numbers, so change them
// together.
bool InSlotBox(int i) { return MouseInRect(SlotX(i), 22, SlotX(i) + 50, 96); }
bool InBlueprint(int j) {
  // Frame 2 is the panel picture of kind 0, and its size serves for all kinds; 29 x 43 is used if
  // it is missing.
  const A_PIC_FRAME* f = SetFrame(&Pics.buildings, 2);
  const int32_t w = f ? f->width : 29, h = f ? f->height : 43;
  return MouseInRect(BlueprintX(j), BlueprintY(j), BlueprintX(j) + w - 1, BlueprintY(j) + h - 1);
}
int32_t SliderWidth() { return FrameWidth(&Pics.ui, kFrameBar); }

// Null when the visitor is no master, so callers test the pointer before reading slots.
int32_t* Blueprints() { return IsMasterIndex(V().visitor) ? MasterRecords[V().visitor].blueprints : nullptr; }

// The figures and sliders of the left panel, over the kept panel background.
void DrawSliders() {
  CityVisit& v = V();
  // The clean background goes down first, or new figures would be drawn over the old ones.
  CityScreenSurface.blit(78, 108, &PanelKeep, 0, 0, PanelKeep.width, PanelKeep.height);
  const int c = v.city;
  // A city without an owner shows no revenue or toll.
  if (v.owner != -1) {
    Right(Cities.GetRevenue(c), 134, 111);
    Left(Cities.GetRevenueBonus(c), 145, 111, 1);
    Right(Cities.GetToll(c), 134, 133);
    Left(Cities.GetTollBonus(c), 145, 133, 1);
  }
  Right(Cities.GetDefence(c), 134, 155);
  Right(v.garrisonSoldiers, 124, 179);
  PutFrame(Digits(), kSlash, 135, 179);
  Left(v.cap, 144, 179);
  // The value returned is the bar's drawn length, which places the knob at its end. This bar shows
  // soldiers against the cap, the one below the cap against the capacity.
  const int32_t soldierBar = DrawValueBar(&CityScreenSurface, &Pics.ui, kFrameBar, 84, 193, v.garrisonSoldiers, v.cap);
  PutFrame(&Pics.ui, kFrameKnob, 84 + soldierBar, 196);
  Right(v.cap, 124, 207);
  PutFrame(Digits(), kSlash, 135, 207);
  Left(v.capacity, 144, 207);
  const int32_t capBar = DrawValueBar(&CityScreenSurface, &Pics.ui, kFrameBar, 84, 221, v.cap, v.capacity);
  PutFrame(&Pics.ui, kFrameKnob, 84 + capBar, 224);
}

void DrawBlueprintPanel() {
  if (!V().blueprintPanelShown) {
    PutFrame(&Pics.ui, kFramePanelClosed, 532, 10);
    return;
  }
  PutFrame(&Pics.ui, kFramePanelOpen, 207, 10);
  if (const int32_t* b = Blueprints())
    for (int j = 0; j < BLUEPRINT_SLOTS; ++j)
      if (IsBuildingIndex(b[j])) PutFrame(&Pics.buildings, 3 * b[j] + 2, BlueprintX(j), BlueprintY(j));
}

// Marks the previewed area and cities; returns the building kind shown (-1: the city alone).
int32_t ApplyPreview() {
  const CityVisit& v = V();
  int32_t kind = v.selectedBuilding;
  // A blueprint held over a slot takes precedence over the selected building, so the player sees
  // the area before building.
  if (v.heldBlueprint != -1 && v.hoveredSlot != -1) kind = v.heldBlueprint;
  // Must run before the loop, which turns PreviewCityMarks into map highlights.
  PreviewBuildingArea(v.city, kind, v.owner);
  // Objects that are not marked cities are set to 0, which also clears highlights left by the
  // previous preview.
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
    const int c = ObjectCityTable[i].city;
    MethodPickHighlight[i] = MapObjects[i].kind == kObjCity && IsCityIndex(c) && PreviewCityMarks[c] ? 1 : 0;
  }
  return kind;
}

// The footprint goes down first, so the area marks and the cities stand on it.
void DrawFootprint(int32_t kind) {
  for (const FootprintTile& t : PreviewFootprint(V().city, kind)) {
    const IsoPoint p = CellScreenPosition(t.cell);
    PutFrame(&Pics.ui, t.frame, p.x, p.y);
  }
}

int32_t ScreenHover(HoverTip* tip) {
  const CityVisit& v = V();
  // No cards while a blueprint is in hand.
  if (v.heldBlueprint != -1) return 0;
  for (int i = 0; i < SlotCount(); ++i) {
    if (!InSlotBox(i) || !IsBuildingIndex(CityRecords[v.city].buildings[i])) continue;
    // Building slots are numbered from 100 and blueprint slots from 0; DrawFrameLoop tells them
    // apart by that limit, so blueprint slots must stay below 100.
    tip->item = 100 + i;
    tip->cardX = 332 + 58 * i;
    tip->cardY = 79;
    return 1;
  }
  if (v.blueprintPanelShown && v.hoveredBlueprint != -1) {
    const int j = v.hoveredBlueprintSlot;
    tip->item = j;
    tip->cardX = 273 + 31 * (j % 10);
    tip->cardY = 37 + 45 * (j / 10);
    return 1;
  }
  return 0;
}

void AskLine(int line, const char* a1, const char* a2 = nullptr) { BuildMessageFromLine("msg\\hx6v.msg", line, a1, a2); }

const char* BuildingName(int32_t kind, char out[16]) {
  // At most 8 bytes are read, so a name that fills its field without a closing zero still ends
  // properly in out. An invalid kind gives an empty name.
  std::snprintf(out, 16, "%.8s", IsBuildingIndex(kind) ? BuildingRecords[kind].name : "");
  return out;
}

int Ask(int line, const char* a1, const char* a2 = nullptr) {
  AskLine(line, a1, a2);
  // Draws the current screen first, so the question stands over an up-to-date picture.
  RedrawCityScreenForPopup();
  return AskYesNoAt(267, 174, 1, 0);
}

void Warn(int line) {
  AskLine(line, nullptr);
  RedrawCityScreenForPopup();
  ShowMessagePopupOver();
  SoundManager.PlaySoundEffect(kSoundWarning, 1);
}

void Recompose() {
  DrawCityScreen();
  FullRedraw = 1;
}

void OnSlotClick(int i) {
  CityVisit& v = V();
  char a[16], b[16];
  switch (BuildActionAt(v, i)) {
    case SlotAction::BuildFree:
      if (Ask(kAskBuild, BuildingName(v.heldBlueprint, a))) {
        SoundManager.PlaySoundEffect(kSoundBuild, 1);
        BuildHeldBlueprint(v, i);
        DrawBoardPanel();
      }
      break;
    case SlotAction::Replace:
      // Both names are used in one call, so each needs its own buffer.
      if (Ask(kAskReplace, BuildingName(CityRecords[v.city].buildings[i], a), BuildingName(v.heldBlueprint, b))) {
        SoundManager.PlaySoundEffect(kSoundBuild, 1);
        BuildHeldBlueprint(v, i);
        DrawBoardPanel();
      }
      break;
    case SlotAction::None:
      break;
  }
  // Also done after a "no", which clears the popup from the screen.
  Recompose();
}

void OnRightRelease() {
  CityVisit& v = V();
  // With a blueprint in hand the right button only puts it back; demolishing needs an empty hand.
  if (v.heldBlueprint != -1) {
    ReturnBlueprint(v);
    Recompose();
    return;
  }
  // Ignored while a slider is being dragged.
  if (v.slider != -1) return;
  for (int i = 0; i < SlotCount(); ++i) {
    if (!InSlotBox(i) || !MayDemolish(v, i)) continue;
    char a[16];
    if (Ask(kAskDemolish, BuildingName(CityRecords[v.city].buildings[i], a))) {
      SoundManager.PlaySoundEffect(kSoundDemolish, 1);
      DemolishSlot(v, i);
    }
    Recompose();
    return;
  }
}

void OpenGarrison() {
  RunCityGeneralList();
  // The party is packed once the general list closes and before the portraits and panel are
  // redrawn from it.
  if (IsMasterIndex(V().visitor)) Masters.PackParty(V().visitor);
  RefreshGeneralPortraits();
  DrawBoardPanel();
  Recompose();
  // Set again after the general list, in case that screen used a hover callback of its own.
  UiUtility.hoverCallback = ScreenHover;
  UiUtility.ResetHoverTip(&Tip, 100);
}

// Left button held: one action per press, or the slider following the pointer.
void OnLeftHeld() {
  CityVisit& v = V();
  if (v.slider != -1) {
    // The bar starts at x 84. With a bar 96 wide and a cap of 200, a pointer at x 132 is 48 along,
    // which is about 100 soldiers.
    const int32_t x = InputState.CursorX - 84;
    if (v.slider == 0) SetSoldierSlider(v, UiUtility.ScaleClamped(x, SliderWidth(), v.cap));
    else SetCapSlider(v, UiUtility.ScaleClamped(x, SliderWidth(), v.capacity));
    DrawSliders();
    DrawBoardPanel();
    FullRedraw = 1;
    return;
  }
  // A press that was already taken does nothing more until EndPress. The slider branch stands
  // above this test because it must run on each frame of the drag.
  if (InputState.Pressing) return;
  const bool empty = v.heldBlueprint == -1;
  if (empty && ButtonPressed(&Pics.ui, &LeaveButton)) {
    SoundManager.PlaySoundEffect(kSoundPress, 1);
    return;
  }
  // Without an arrival the visitor can only select slots and leave; sliders, blueprints and the
  // garrison are passed over.
  if (!v.arrival) {
    for (int i = 0; i < SlotCount(); ++i)
      if (PressRect(SlotX(i), 22, SlotX(i) + 50, 96)) SoundManager.PlaySoundEffect(kSoundBlueprint, 1);
    return;
  }
  if (empty) {
    // The two buttons share one role, and the one that is showing is tested.
    ButtonRecord* panelButton = v.blueprintPanelShown ? &HideButton : &ShowButton;
    if (ButtonPressed(&Pics.ui, panelButton) || PressRect(434, 396, 787, 444)) {
      SoundManager.PlaySoundEffect(kSoundPress, 1);
      return;
    }
    if (PressRect(84, 192, 179, 204, SoldierSliderEnabled(v))) {
      v.slider = 0;
      // With v.slider set, this second call enters the slider branch at once, so the value jumps
      // to the pointer on the first press.
      OnLeftHeld();
      return;
    }
    if (PressRect(84, 220, 179, 232)) {
      v.slider = 1;
      OnLeftHeld();
      return;
    }
  }
  if (MayTakeBlueprint(v)) {
    for (int j = 0; j < BLUEPRINT_SLOTS; ++j) {
      if (!InBlueprint(j) || !PressRect(BlueprintX(j), BlueprintY(j), BlueprintX(j) + 28, BlueprintY(j) + 42)) continue;
      if (TakeBlueprint(v, j)) {
        SoundManager.PlaySoundEffect(kSoundBlueprint, 1);
        Recompose();
      }
      // Returns even when nothing was taken, so that a press on a blueprint is not tried on the
      // slots as well.
      return;
    }
  }
  // This only registers the press and plays the sound; OnLeftRelease acts on the slot if the
  // button is released there.
  for (int i = 0; i < SlotCount(); ++i)
    if (PressRect(SlotX(i), 22, SlotX(i) + 50, 96)) SoundManager.PlaySoundEffect(kSoundBlueprint, 1);
}

// Left button released: 1 when the visit ends.
int OnLeftRelease() {
  CityVisit& v = V();
  // Read before the slider is cleared, because letting go of a slider must not count as a click on
  // what lies under the pointer.
  const int wasSliding = v.slider != -1;
  v.slider = -1;
  int leave = 0;
  if (!wasSliding && InputState.Pressing) {
    if (v.heldBlueprint == -1 && ButtonClicked(&Pics.ui, &LeaveButton)) {
      // A warning is a line number of the message file. Nonzero shows it and the visit goes on; 0
      // lets the visitor leave.
      const int warning = LeaveWarning(v);
      if (warning) Warn(warning);
      else leave = 1;
    } else if (v.arrival && v.heldBlueprint == -1 && ButtonClicked(&Pics.ui, v.blueprintPanelShown ? &HideButton : &ShowButton)) {
      v.blueprintPanelShown = !v.blueprintPanelShown;
      Recompose();
    } else if (v.arrival && v.heldBlueprint == -1 && RectClicked(434, 396, 787, 444)) {
      // Ends the press first, so that the general list does not start with this click still
      // pending.
      EndPress();
      OpenGarrison();
    } else {
      for (int i = 0; i < SlotCount(); ++i) {
        if (!RectClicked(SlotX(i), 22, SlotX(i) + 50, 96)) continue;
        // With a blueprint in hand the click builds or replaces, otherwise it selects the slot.
        if (v.heldBlueprint != -1) OnSlotClick(i);
        else if (SelectSlot(v, i)) Recompose();
        break;
      }
    }
  }
  // Dragging redraws only the left panel, so the rest of the screen catches up here.
  if (wasSliding) Recompose();
  EndPress();
  return leave;
}

void OnHover() {
  CityVisit& v = V();
  // Worked out afresh on each frame; both stay -1 unless the panel is open on an arrival visit and
  // the hand is empty.
  v.hoveredBlueprint = v.hoveredBlueprintSlot = -1;
  if (v.arrival && v.blueprintPanelShown && v.heldBlueprint == -1)
    if (const int32_t* b = Blueprints())
      for (int j = 0; j < BLUEPRINT_SLOTS; ++j)
        if (IsBuildingIndex(b[j]) && InBlueprint(j)) {
          v.hoveredBlueprint = b[j];
          v.hoveredBlueprintSlot = j;
        }
  if (v.heldBlueprint == -1) return;
  int32_t hovered = -1;
  for (int i = 0; i < SlotCount(); ++i)
    if (InSlotBox(i)) hovered = i;
  // The area preview depends on the hovered slot, so the screen is composed again when the pointer
  // enters or leaves one, not on each frame.
  if (hovered != v.hoveredSlot) {
    v.hoveredSlot = hovered;
    Recompose();
  }
}

void DrawFrameLoop() {
  const CityVisit& v = V();
  // The board's frame and bottom panel around the screen, then the screen over its top.
  DrawBoardChrome(0);
  // The surface is drawn before the marks, buttons and cards, which change without a recompose and
  // would otherwise be covered.
  RedrawSurface(&CityScreenSurface, 0, 0);
  // Two pixels left of and above the slot at SlotX and 22, so the mark surrounds the picture.
  if (v.selectedSlot >= 0) RedrawFrame(&Pics.buildings, 0, 572 + 58 * v.selectedSlot, 20);
  if (v.hoveredBlueprint != -1)
    DrawFrameMarked(&Pics.buildings, 3 * v.hoveredBlueprint + 3, BlueprintX(v.hoveredBlueprintSlot),
                    BlueprintY(v.hoveredBlueprintSlot));
  // Passed as the buttons' enabled state: with a blueprint in hand neither leaving nor the panel
  // switch is offered, as in the click tests.
  const int empty = v.heldBlueprint == -1;
  DrawButton(&Pics.ui, &LeaveButton, empty);
  if (v.blueprintPanelShown) DrawButton(&Pics.ui, &HideButton, v.arrival && empty);
  else DrawButton(&Pics.ui, &ShowButton, v.arrival && empty);
  if (Tip.state == 2) {
    // The building is read from the slot now, not when the tip began, so the card follows a change
    // in that slot.
    if (Tip.item >= 100) DrawBuildingCard(CityRecords[v.city].buildings[Tip.item - 100], Tip.cardX, Tip.cardY);
    else if (v.hoveredBlueprint != -1) DrawBuildingCard(v.hoveredBlueprint, Tip.cardX, Tip.cardY);
  }
  if (NetGameFlag && v.arrival) DrawDecisionTimer(CurrentMaster == OwnMaster);
}

}  // namespace

void DrawCityScreen() {
  CityVisit& v = V();
  A_SURFACE& s = CityScreenSurface;
  s.fill_rect(0, 0, kScreenW, kScreenH, 0);
  PutFrame(&Pics.ui, kFrameBack, 0, 0);
  // ApplyPreview runs first as the argument: it sets the highlights that the map drawing below
  // needs and gives the kind for the footprint.
  DrawFootprint(ApplyPreview());
  CityAreaPictureSet = &Pics.ui;
  DrawCityAreaMap(&s, v.city);
  PutFrame(&Pics.ui, kFramePlate, 17, 11);
  PutFrame(&Pics.name, 0, 18, 12);
  PutFrame(&Pics.ui, kFrameType + std::max(0, std::min(2, CitySiteRecords[v.city].cityType)), 159, 12);
  // Taken after the background and map but before the figures; later, the numbers would become
  // part of the kept background.
  PanelKeep.blit(0, 0, &s, 78, 108, PanelKeep.width, PanelKeep.height);
  const int c = v.city;
  const int32_t level = Cities.UpdateCityLevel(c);
  Left(level, 84, 45);
  // The slash follows the level's digits: level 7 puts it at x 92 and the 4 at 100, level 10 moves
  // them to 100 and 108.
  PutFrame(Digits(), kSlash, 84 + 8 * (level >= 10 ? 2 : 1), 45);
  Left(4, 84 + 8 * (level >= 10 ? 3 : 2), 45);
  Right(Cities.GetDevelopment(c), 134, 68);
  Right(Cities.GetDevelopmentGrowth(c), 134, 89);
  Left(Cities.GetDevelopmentBonus(c), 145, 89, 1);
  DrawSliders();
  PutFrame(&Pics.ui, kFrameSlotPanel, 562, 10);
  Writer.SetFont(&GameFont(FONT_MING12));
  char name[16];
  for (int i = 0; i < BUILDING_SLOTS; ++i) {
    // Places beyond the city's own slot count get the "no slot" picture, so the row keeps its full
    // width.
    if (i >= SlotCount()) {
      PutFrame(&Pics.ui, kFrameNoSlot, SlotX(i), 22);
      continue;
    }
    const int32_t k = CityRecords[c].buildings[i];
    if (!IsBuildingIndex(k)) continue;
    PutFrame(&Pics.buildings, 3 * k + 1, SlotX(i), 22);
    BuildingName(k, name);  // before its length is read: arguments are evaluated in no set order
    // A name over 4 bytes starts 6 pixels further left to stay centred: in slot 0, 4 bytes start
    // at 581 and 6 bytes at 575.
    Writer.DrawShadowTextOn(name, 581 + 58 * i - (std::strlen(name) > 4 ? 6 : 0), 102, 0x7FFF, 0x0842, &s);
  }
  DrawBlueprintPanel();
  PutFrame(&Pics.ui, kFrameStrip, 428, 390);
  for (int j = 0; j < GARRISON_SLOTS; ++j) {
    const int32_t g = CityRecords[c].garrison[j];
    if (!IsGeneralIndex(g)) continue;
    Writer.DrawShadowTextOn(GeneralNameText(g).text, 443 + 71 * j, 425, kNameColour, 0x0842, &s);
  }
  PutFrame(&Pics.ui, kFrameNameTop, 761, 7);
}

// Draws the strip straight to the screen and leaves CityScreenSurface as it was, so DrawCityScreen
// must run before new names appear there. The positions match those in DrawCityScreen.
void RedrawCityGarrisonStrip() {
  RedrawFrame(&Pics.ui, kFrameStrip, 428, 390);
  Writer.SetFont(&GameFont(FONT_MING12));
  for (int j = 0; j < GARRISON_SLOTS; ++j) {
    const int32_t g = CityRecords[V().city].garrison[j];
    if (!IsGeneralIndex(g)) continue;
    Writer.RedrawShadowText(GeneralNameText(g).text, 443 + 71 * j, 425, kNameColour, 0x0842);
  }
}

void RedrawCityScreenForPopup() {
  FullRedraw = 1;
  DrawFrameLoop();
  PresentFrame(&CursorPictures, CursorFrame);
  // Set a second time because the popup will cover this frame, and the next one must be drawn in
  // full again.
  FullRedraw = 1;
}

namespace {

// The board camera as it was before the visit, handed from OpenCityScreen to CloseCityScreen.
struct SavedView {
  int32_t cell, x, y;
};

// Entry steps 1 and 6: buttons, surfaces, pictures, the board view centred on the city, composed.
SavedView OpenCityScreen(int city) {
  LeaveButton = MakeButton(767, 13, kFrameLeave, 1, 2, 100);
  ShowButton = MakeButton(542, 96, kFrameShow, 1, 2, 100);
  HideButton = MakeButton(217, 96, kFrameHide, 1, 2, 100);
  CreateSurface(&CityScreenSurface, kScreenW, kScreenH);
  CreateSurface(&PanelKeep, 130, 126);
  LoadPictureSet(&Pics.ui, "interface\\cityinterface", -1, 0);
  LoadPictureSet(&Pics.buildings, "city\\building", -1, 0);
  char nameSet[40];
  // Map 7 gives "city\cityname007". Just this city's name is loaded, which is why it is drawn as
  // frame 0.
  std::snprintf(nameSet, sizeof nameSet, "city\\cityname%.3d", GameState.map);
  LoadPictureSet(&Pics.name, nameSet, city, 1);
  // Must be saved before the two lines below overwrite the camera position.
  const SavedView saved{BoardMap.cameraCell, BoardMap.cameraScreenX, BoardMap.cameraScreenY};
  BoardMap.cameraScreenX = 384;
  BoardMap.cameraScreenY = 272;
  // Comes after the new screen position and before DrawCityScreen, whose map and footprint are
  // placed by the camera.
  CenterViewOnCell(CitySiteRecords[city].cell);
  DrawCityScreen();
  return saved;
}

// Leaving steps 1 and 6: surfaces and pictures freed, marks cleared, the board view as it was.
void CloseCityScreen(const SavedView& saved) {
  FreeSurface(&CityScreenSurface);
  FreeSurface(&PanelKeep);
  FreePictureSet(&Pics.ui);
  FreePictureSet(&Pics.buildings);
  FreePictureSet(&Pics.name);
  ClearBuildingPreview();
  // These highlights are shared with the board map and would otherwise still show there.
  for (int32_t& h : MethodPickHighlight) h = 0;
  // The position goes back before centring, in the same order as on opening.
  BoardMap.cameraScreenX = saved.x;
  BoardMap.cameraScreenY = saved.y;
  CenterViewOnCell(saved.cell);
  FullRedraw = 1;
}

}  // namespace

void ShowCityScreenOnce(int city) {
  if (!IsCityIndex(city) || BoardMap.width <= 0) return;
  // Arrival 0: one frame is shown and the screen closed, with no input loop, no finishing step and
  // no message.
  BeginCityVisit(V(), city, 0, CurrentMaster);
  const SavedView saved = OpenCityScreen(city);
  RedrawCityScreenForPopup();
  CloseCityScreen(saved);
}

void RunCityScreen(int city, int arrival) {
  // Nothing has been opened yet, so an invalid city or an unloaded map can return without cleaning
  // up.
  if (!IsCityIndex(city) || BoardMap.width <= 0) return;
  CityVisit& v = V();
  BeginCityVisit(v, city, arrival, CurrentMaster);
  const SavedView saved = OpenCityScreen(city);
  // Without its pictures the screen could never be left: the loader has said which file is
  // missing, and the visit ends as if left at once.
  const bool usable = SetFrame(&Pics.ui, kFrameBack) && SetFrame(&Pics.ui, kFrameLeave);

  UiUtility.hoverCallback = ScreenHover;
  UiUtility.ResetHoverTip(&Tip, 100);
  // The countdown runs only for arrival visits in a net game, and is switched off again after
  // closing.
  const bool timed = NetGameFlag && arrival;
  if (timed) StartDecisionTimer(1, 24, 346);
  FullRedraw = 1;
  // Drops input from before the screen opened, so that an old click does not act here.
  ResetInput();
  CursorVisible = 1;
  while (usable) {
    PollInput();
    if (NetGameFlag && CheckNetLink()) break;
    if (IsDecisionTimeUp()) break;
    // Runs before the button handlers, so the hovered slot and blueprint match the pointer when a
    // click is handled.
    OnHover();
    if (InputState.LeftButton == 1) OnLeftHeld();
    else if (InputState.LeftButton == 2 && OnLeftRelease()) break;
    if (InputState.RightButton == 2 && v.arrival) OnRightRelease();
    UiUtility.UpdateHoverTip(&Tip);
    DrawFrameLoop();
    // The blueprint in hand replaces the cursor picture.
    if (v.heldBlueprint != -1) PresentFrame(&Pics.buildings, 3 * v.heldBlueprint + 2);
    else PresentFrame(&CursorPictures, CursorFrame);
    UpdateNetChat();
  }
  // The loop can also end with a button still down, through the timer or the link, so the press is
  // closed here too.
  EndPress();
  UiUtility.hoverCallback = nullptr;
  // Time up, a lost link or the leave button: the blueprint in hand goes back, the city is packed,
  // kept or given up, and the other machines are told.
  if (v.arrival) {
    // Finishing comes before sending, so that the other machines get the final state of the city.
    FinishCityVisit(v);
    SendCityVisitResult(v.visitor, city);
  }
  CloseCityScreen(saved);
  if (timed) DecisionTimerActive = 0;
  ResetInput();
}
