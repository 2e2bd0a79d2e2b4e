// The garrison screen and the hotel's party screen: one list screen with two layouts. The list
// shows six cells (three a row) and scrolls a row at a time; a general in hand follows the pointer
// until he is put down in a slot, sent to the reserve or taken back with the right button.
#include "venues/city/general_list_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "a_lib/a_pic.h"
#include "board/board_text.h"
#include "board/turn/board_chat.h"
#include "board/turn/board_screen.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/screens/screens.h"
#include "board/turn/walk.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"
#include "netplay/net_game.h"
#include "venues/city/city_screen.h"
#include "venues/city/city_visit.h"
#include "venues/city/general_drag.h"

namespace {

// Runs a modal screen on which generals are picked from a scrolling list and moved between places.
// Open fills the shared state S and paints the visible cells onto S.list, which is painted again
// only after a scroll, a sort or a move. Each frame then polls input, lets ListInput pass presses
// to the drag rules in general_drag, draws the pieces and presents them. The two loops differ in
// layout, buttons and the places offered. Both put a held general back before Close frees the
// surface and pictures.
constexpr int kSoundPress = 0, kSoundMove = 73;
constexpr int32_t kNameColour = 0x7F2D, kShadow = 0x0842, kGrey = 0x4210, kWhite = 0x7FFF, kHighlight = 0x7FE0;
constexpr int kCells = 6;

// Where one of the two screens puts its pieces.
struct ListLayout {
  const char* set;
  int32_t listY;          // the list surface's top (its left is 14)
  int32_t cellFrame;      // -1: the cell frame by place (garrison: 2 party, 3 reserve, 4 here)
  int32_t arrowUp, arrowUpY, arrowDown, arrowDownY, thumb, trackTop, trackBottom;
  int32_t heldFrame;
  bool garrison;
};
constexpr ListLayout kGarrisonLayout{"interface\\citygenlist", 38, -1, 27, 39, 29, 328, 31, 54, 314, 35, true};
constexpr ListLayout kPartyLayout{"interface\\hotelright", 90, 7, 31, 91, 33, 380, 35, 104, 380, 36, false};

// A hover field of -1 means nothing is pointed at. dragging and keyHeld carry the scroll bar's
// mouse and key state from frame to frame.
struct ListScreen {
  const ListLayout* layout = nullptr;
  PictureSet pics;
  A_SURFACE list;
  ScrollBarState bar;
  GeneralDrag drag;
  HoverTip tip;
  int32_t dragging = 0, keyHeld = 0;
  int32_t hoverGeneral = -1, hoverCell = -1, hoverSlot = -1;
};
// One instance serves both screens, so they cannot be open at the same time. Its layout is null
// until Open sets it, and most helpers here read through it.
ListScreen S;

int32_t CellX(int k) { return 14 + 252 * (k % 3); }
// Cells are numbered along the rows: cell 4 is column 1 of row 1, which puts it at x 266 and, in
// the garrison layout, y 191.
int32_t CellY(int k) { return S.layout->listY + 153 * (k / 3); }
// Slots count from 1, so the first one lies at x 460.
int32_t PartySlotX(int slot) { return 404 + 56 * slot; }
int32_t GarrisonX(int j) { return 434 + 71 * j; }

bool InPartySlot(int slot) { return MouseInRect(PartySlotX(slot), 460, PartySlotX(slot) + 47, 519); }
bool InGarrisonSlot(int j) { return MouseInRect(GarrisonX(j), 396, GarrisonX(j) + 69, 444); }
bool InCell(int k) { return MouseInRect(CellX(k), CellY(k), CellX(k) + 249, CellY(k) + 150); }

// Gives -1 for a cell past the end of the list: with firstVisible 3 and 7 generals, cell 3 shows
// entry 6 and cell 4 is empty.
int32_t VisibleGeneral(int k) {
  const int i = S.bar.firstVisible + k;
  return i >= 0 && i < S.drag.count ? S.drag.list[i] : -1;
}

const char* PlaceText(int32_t g, char out[32]) {
  const int32_t place = GeneralRecords[g].place;
  if (place == PLACE_PARTY) std::snprintf(out, 32, "%s", StrIni(38));
  else if (place == PLACE_RESERVE) std::snprintf(out, 32, "%s", StrIni(39));
  else if (IsCityIndex(place)) std::snprintf(out, 32, "%s", CityNameText(place).text);
  else out[0] = 0;
  return out;
}

void Put(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  if (const A_PIC_FRAME* f = SetFrame(set, frame)) f->draw_frame(&S.list, x, y);
}

// With right set, x is the number's right edge: drawing starts 8 pixels before it and steps by -8.
// Otherwise x is the left edge.
void Number(int32_t v, int32_t x, int32_t y, bool right) {
  if (right) DrawSpriteNumber(&S.list, &BoardDigital, v, x - 8, y, 22, -8, 0);
  else DrawSpriteNumberFromLeft(&S.list, &BoardDigital, v, x, y, 22, 8, 0);
}

void DrawCell(int32_t g, int32_t x, int32_t y) {
  const GeneralRecord& r = GeneralRecords[g];
  const int place = DragPlaceOf(S.drag, g);
  // The max turns a place of -1 into 0, so such a general gets the party frame and not frame 1.
  Put(&S.pics, S.layout->cellFrame >= 0 ? S.layout->cellFrame : 2 + std::max(place, 0), x, y);
  if (ScreenPortraitLoaded[g]) Put(&ScreenPortraits[g], 0, x + 10, y + 41);
  Writer.SetFont(&GameFont(FONT_MING12));
  char text[32];
  Writer.DrawShadowTextOn(GeneralNameText(g).text, x + 12, y + 11, kNameColour, kShadow, &S.list);
  Writer.DrawShadowTextOn(PlaceText(g, text), x + 97, y + 11, kNameColour, kShadow, &S.list);
  if (IsSkillIndex(r.specialSkill)) {
    // The precision stops reading after 8 bytes, so a name that fills its field needs no
    // terminator.
    std::snprintf(text, sizeof text, "%.8s", SkillRecords[r.specialSkill].name);
    // A skill the general has not yet reached the level for is shown in grey.
    if (r.level < r.skillLevel) Writer.DrawTextOn(text, x + 187, y + 11, kGrey, &S.list);
    else Writer.DrawShadowTextOn(text, x + 187, y + 11, kWhite, kShadow, &S.list);
  }
  if (S.layout->garrison) {
    Number(r.level, x + 162, y + 42, false);
    const int32_t next = GeneralTable::ExperienceToLevel(r.level);
    DrawValueBar(&S.list, &S.pics, 25, x + 105, y + 57, std::abs(Generals.GetExperience(g)), next);
  }
  if (S.layout->garrison)
    DrawValueBar(&S.list, &S.pics, 26, x + 105, y + 83, Generals.GetHp(g, 1), Generals.GetMaxHp(g, 1));
  // The maximum grows rightward from 173 and the current value leftward from 152, so the gap
  // between them stays put whatever the number of digits.
  Number(Generals.GetMaxHp(g, 1), x + 173, y + 68, false);
  Number(Generals.GetHp(g, 1), x + 152, y + 68, true);
  Number(Generals.GetForce(g, 1), x + 117, y + 98, true);
  Number(Generals.GetIntelligence(g, 1), x + 174, y + 98, true);
  for (int t = 0; t < 3; ++t) Number(Generals.GetTroopSkill(g, t, 1), x + 117 + 57 * t, y + 124, true);
}

void DrawList() {
  // Filling with the colour key leaves the empty cells transparent, so what lies behind the list
  // shows through.
  S.list.fill_rect(0, 0, S.list.width, S.list.height, SURFACE_COLOUR_KEY);
  for (int k = 0; k < kCells; ++k) {
    const int32_t g = VisibleGeneral(k);
    // Positions here are relative to the surface; the screen offset (14 and listY) is added when
    // DrawCommon paints it, and CellX and CellY have to keep the same spacing.
    if (g >= 0) DrawCell(g, 252 * (k % 3), 153 * (k / 3));
  }
  FullRedraw = 1;
}

void SetUpBar() {
  const ListLayout& l = *S.layout;
  S.bar =
      MakeListScrollBar({770, l.trackTop, l.trackBottom, l.arrowUpY, l.arrowDownY, l.arrowUp}, S.drag.count, kCells, 3);
}

void Open(const ListLayout& layout, const DragRules& rules, int32_t sortIndex) {
  S.layout = &layout;
  // Comes first, since the portraits, the scroll bar and the cells are all made from the list it
  // fills. It also empties the hand.
  ListDragCandidates(S.drag, rules, CurrentMaster, sortIndex);
  LoadPortraitList(S.drag.list);
  LoadPictureSet(&S.pics, layout.set, -1, 0);
  // Three cells 250 wide at a spacing of 252 need 2 x 252 + 250 = 754, and two rows 151 high at
  // 153 need 304.
  CreateSurface(&S.list, 754, 304);
  SetUpBar();
  DrawList();
  S.dragging = S.keyHeld = 0;
  S.hoverGeneral = S.hoverCell = S.hoverSlot = -1;
  UiUtility.ResetHoverTip(&S.tip, 100);
  FullRedraw = 1;
  ResetInput();
}

void Close() {
  FreeSurface(&S.list);
  FreePictureSet(&S.pics);
  FreePortraitList();
  // ListHover reads S, so it must not stay registered once this screen's state is torn down.
  UiUtility.hoverCallback = nullptr;
  FullRedraw = 1;
}

void Moved(bool partyChanged) {
  SoundManager.PlaySoundEffect(kSoundMove, 1);
  if (partyChanged) DrawBoardPanel();
  DrawList();
  // The garrison screen paints the city screen's surface behind the list, so that surface is
  // composed again to show the changed garrison.
  if (S.layout->garrison) DrawCityScreen();
}

// A press on a party slot, a garrison slot, the reserve button or a list cell; 1 when handled.
int PressPlaces() {
  // Starts at 1 because the drag rules refuse party slot 0.
  for (int slot = 1; slot < PARTY_SLOTS; ++slot)
    if (InPartySlot(slot) && PressRect(PartySlotX(slot), 460, PartySlotX(slot) + 47, 519)) {
      if (PressPartySlot(S.drag, slot)) Moved(true);
      // The press counts as handled even when the rules refused the move, so it does not reach the
      // screen's buttons as well.
      return 1;
    }
  if (S.layout->garrison) {
    for (int j = 0; j < GARRISON_SLOTS; ++j)
      if (InGarrisonSlot(j) && PressRect(GarrisonX(j), 396, GarrisonX(j) + 69, 444)) {
        // The board panel needs no redraw here: a follower put down in the garrison already left
        // it when he was taken up.
        if (PressGarrisonSlot(S.drag, j)) Moved(false);
        return 1;
      }
    if (S.drag.held != -1 && PressFrame(&S.pics, 45, 309, 348)) {
      if (PressReserve(S.drag)) Moved(false);
      return 1;
    }
  }
  if (S.drag.held == -1)
    for (int k = 0; k < kCells; ++k)
      if (const int32_t g = VisibleGeneral(k);
          g >= 0 && g < GENERAL_COUNT && InCell(k) && PressRect(CellX(k), CellY(k), CellX(k) + 249, CellY(k) + 150)) {
        // Taking a general up from the list empties his party slot if he stood in one, and only
        // then does the board panel change.
        const bool party = GeneralRecords[g].place == PLACE_PARTY;
        if (PressListGeneral(S.drag, g)) Moved(party);
        return 1;
      }
  return 0;
}

void Hover() {
  // Recomputed from nothing each frame, and left at -1 while a general is in hand, so no portrait
  // lights up during a move.
  S.hoverGeneral = S.hoverCell = S.hoverSlot = -1;
  if (S.drag.held != -1) return;
  for (int k = 0; k < kCells; ++k)
    if (VisibleGeneral(k) >= 0 && InCell(k)) {
      S.hoverCell = k;
      S.hoverGeneral = VisibleGeneral(k);
    }
  if (IsMasterIndex(S.drag.master))
    for (int slot = 1; slot < PARTY_SLOTS; ++slot)
      if (InPartySlot(slot) && IsGeneralIndex(MasterRecords[S.drag.master].party[slot])) {
        S.hoverSlot = slot;
        S.hoverGeneral = MasterRecords[S.drag.master].party[slot];
      }
  if (S.layout->garrison && IsCityIndex(S.drag.rules.city))
    for (int j = 0; j < GARRISON_SLOTS; ++j)
      if (InGarrisonSlot(j) && IsGeneralIndex(CityRecords[S.drag.rules.city].garrison[j]))
        S.hoverGeneral = CityRecords[S.drag.rules.city].garrison[j];
  if (S.hoverGeneral < 0) return;
  // The pointed general may also be on show elsewhere. His list cell and his party slot are looked
  // up here so that both portraits light up; a garrison slot only sets hoverGeneral and depends on
  // this search.
  if (S.hoverCell < 0)
    for (int k = 0; k < kCells; ++k)
      if (VisibleGeneral(k) == S.hoverGeneral) S.hoverCell = k;
  if (S.hoverSlot < 0 && IsMasterIndex(S.drag.master))
    for (int slot = 1; slot < PARTY_SLOTS; ++slot)
      if (MasterRecords[S.drag.master].party[slot] == S.hoverGeneral) S.hoverSlot = slot;
}

// Answers 1 only over the skill name of a filled cell whose general has a skill.
int32_t ListHover(HoverTip* tip) {
  if (S.drag.held != -1) return 0;
  for (int k = 0; k < kCells; ++k) {
    const int32_t g = VisibleGeneral(k);
    if (g < 0 || !IsSkillIndex(GeneralRecords[g].specialSkill)) continue;
    if (!MouseInRect(CellX(k) + 178, CellY(k) + 8, CellX(k) + 226, CellY(k) + 29)) continue;
    // Holds the general, not the skill; DrawCommon looks the skill up from him.
    tip->item = g;
    tip->cardX = (S.layout->garrison ? 36 : 30) + 252 * (k % 3);
    // For cell 4 the card lies at 288, 216 in the garrison layout and at 282, 261 in the party
    // layout.
    tip->cardY = (S.layout->garrison ? 63 : 56) + 153 * (k / 3) + (S.layout->garrison ? 0 : 52);
    tip->anchorX = CellX(k);
    tip->anchorY = CellY(k);
    return 1;
  }
  return 0;
}

void DrawCommon() {
  RedrawSurface(&S.list, 14, S.layout->listY);
  RedrawFrame(&S.pics, S.layout->thumb, 770, S.bar.thumbY);
  if (S.dragging) MarkFrameDirty(&S.pics, S.layout->thumb, 770, S.bar.thumbY);
  // While a general is in hand or the thumb is dragged, the arrows are drawn as unavailable,
  // matching ListInput, which does not scroll with a full hand.
  const int empty = S.drag.held == -1 && !S.dragging;
  ButtonRecord up = MakeButton(770, S.layout->arrowUpY, S.layout->arrowUp, 1, 2, 100);
  ButtonRecord down = MakeButton(770, S.layout->arrowDownY, S.layout->arrowDown, 1, 2, 100);
  DrawButton(&S.pics, &up, UiUtility.CanScrollUp(&S.bar) && empty);
  DrawButton(&S.pics, &down, UiUtility.CanScrollDown(&S.bar) && empty);
  // hoverCell is only set together with a valid hoverGeneral, so testing the cell also protects
  // the portrait index.
  if (S.hoverCell >= 0 && ScreenPortraitLoaded[S.hoverGeneral])
    DrawFrameMarked(&ScreenPortraits[S.hoverGeneral], 1, CellX(S.hoverCell) + 10, CellY(S.hoverCell) + 41);
  if (S.hoverSlot >= 0 && ScreenPortraitLoaded[S.hoverGeneral])
    DrawFrameMarked(&ScreenPortraits[S.hoverGeneral], 1, PartySlotX(S.hoverSlot), 460);
  if (S.tip.state == 2 && IsGeneralIndex(S.tip.item)) {
    char name[16];
    std::snprintf(name, sizeof name, "%.8s", SkillRecords[GeneralRecords[S.tip.item].specialSkill].name);
    Writer.SetFont(&GameFont(FONT_MING12));
    // The offsets 187 and 11 are those DrawCell uses for the skill name, so the highlighted text
    // covers it exactly.
    Writer.DrawTextMarked(name, S.tip.anchorX + 187, S.tip.anchorY + 11, kHighlight);
    DrawSkillCard(GeneralRecords[S.tip.item].specialSkill, S.tip.cardX, S.tip.cardY);
  }
  if (NetGameFlag) DrawDecisionTimer(CurrentMaster == OwnMaster);
}

void PresentWithHeld() {
  if (S.drag.held == -1) {
    CursorVisible = 1;
    PresentFrame(&CursorPictures, CursorFrame);
    return;
  }
  // The general in hand replaces the cursor: his card with his name follows the pointer.
  const int32_t x = InputState.CursorX, y = InputState.CursorY;
  DrawFrameMarked(&S.pics, S.layout->heldFrame, x, y);
  Writer.SetFont(&GameFont(FONT_MING12));
  Writer.DrawShadowText(GeneralNameText(S.drag.held).text, x + 12, y + 8, kNameColour, kShadow, 0);
  // The name is drawn without marking, so its area, 108 by 16 pixels, is added by hand.
  AddDirtyRect(x + 12, y + 8, x + 120, y + 24);
  CursorVisible = 0;
  PresentFrame(&CursorPictures, CursorFrame);
}

// The frame's input common to both screens: scrolling, presses on the places, the right button.
// Returns 1 when a press was taken by the places (the screen's buttons are not looked at then).
int ListInput() {
  int taken = 0;
  // Scrolling is tried before the places: it sets dragging when the thumb is caught, which keeps
  // the same press from reaching PressPlaces.
  if (S.drag.held == -1 && UiUtility.ScrollByMouse(&S.pics, &S.dragging, S.layout->thumb, &S.bar)) DrawList();
  if (InputState.LeftButton == 1 && !S.dragging && !InputState.Pressing) taken = PressPlaces();
  if (InputState.LeftButton != 1) S.dragging = 0;
  // The general may go back to the party, so the board panel is redrawn without asking where he
  // came from.
  if (InputState.RightButton == 2 && ReturnHeldGeneral(S.drag)) Moved(true);
  if (S.drag.held == -1 && !InputState.Pressing && UiUtility.ScrollByKeys(&S.keyHeld, &S.bar)) DrawList();
  // Runs after all the moves and scrolls, since they change which general lies under the pointer.
  Hover();
  UiUtility.UpdateHoverTip(&S.tip);
  return taken;
}

}  // namespace

void RunCityGeneralList() {
  CityVisit& v = CityScreenVisit;
  // Opens with the visit's own sort button, which is written back on every change, so the order
  // survives closing and reopening the screen within a visit.
  Open(kGarrisonLayout, GarrisonRules(v.city), v.sortIndex);
  UiUtility.hoverCallback = ListHover;
  ButtonRecord leave = MakeButton(657, 343, 0, 1, 2, 100);
  ButtonRecord sorts[8];
  for (int k = 0; k < 8; ++k) sorts[k] = MakeButton(209 + 71 * k, 21, 5, 1, 1, 100);
  for (;;) {
    PollInput();
    if (NetGameFlag && CheckNetLink()) break;
    const int taken = ListInput();
    const int empty = S.drag.held == -1 && !S.dragging;
    // A press only gives the sound; the action follows on the release, in the branch for state 2.
    if (InputState.LeftButton == 1 && !taken && empty && !InputState.Pressing) {
      if (ButtonPressed(&S.pics, &leave)) SoundManager.PlaySoundEffect(kSoundPress, 1);
      for (int k = 0; k < 8; ++k)
        if (PressRect(209 + 71 * k, 21, 209 + 71 * k + 66, 36)) SoundManager.PlaySoundEffect(kSoundMove, 1);
    } else if (InputState.LeftButton == 2) {
      if (empty && ButtonClicked(&S.pics, &leave)) {
        // Needed here because the break skips the EndPress below.
        EndPress();
        break;
      }
      for (int k = 0; k < 8; ++k)
        if (empty && RectClicked(209 + 71 * k, 21, 209 + 71 * k + 66, 36) && SortDragList(S.drag, k)) {
          v.sortIndex = k;
          v.sortKey = S.drag.rules.sortKeys[k];
          DrawList();
        }
      EndPress();
    }
    if (IsDecisionTimeUp()) {
      // Puts the general back at once; the call after the loop then finds the hand empty and does
      // nothing.
      ReturnHeldGeneral(S.drag);
      break;
    }
    DrawBoardChrome(0);
    RedrawSurfaceTinted(&CityScreenSurface, 0, 0, 0);
    RedrawFrame(&S.pics, 32, 8, 7);
    // Painted after the darkened city surface, so the stationed generals stand out bright above
    // it.
    RedrawCityGarrisonStrip();
    RedrawFrame(&S.pics, 33, 428, 390);
    RedrawFrame(&S.pics, 34, 197 + 71 * S.drag.sortIndex, 10);
    DrawCommon();
    if (S.drag.held != -1) {
      // The reserve button exists only while a general is in hand, the same condition under which
      // PressPlaces accepts it.
      RedrawFrame(&S.pics, 45, 309, 348);
      if (MouseInRect(309, 348, 309 + 120, 348 + 30)) DrawFrameMarked(&S.pics, 46, 309, 348);
    }
    DrawButton(&S.pics, &leave, empty);
    PresentWithHeld();
  }
  // A lost link or the end leaves nobody in hand.
  ReturnHeldGeneral(S.drag);
  // The garrison may still have gaps at this point; FinishCityVisit packs it when the visit ends.
  Close();
}

// Returns -1 for leaving, time up or a lost link, 0 for the menu button and 1 for hiring. *leave
// is set to 1 only when time runs out and is otherwise untouched, so the caller must initialise
// it; it may be null.
int RunPartyScreen(int hired, int* leave) {
  Open(kPartyLayout, PartyRules(), 0);
  UiUtility.hoverCallback = ListHover;
  ButtonRecord leaveButton = MakeButton(675, 399, 1, 1, 2, 100);
  ButtonRecord menu = MakeButton(525, 399, 5, 1, 2, 100);
  ButtonRecord hire = MakeButton(424, 399, 3, 1, 2, 100);
  // -2 stands for no choice yet and keeps the loop running, so it is never returned.
  int result = -2;
  while (result == -2) {
    PollInput();
    if (NetGameFlag && CheckNetLink()) {
      result = -1;
      break;
    }
    const int taken = ListInput();
    const int empty = S.drag.held == -1 && !S.dragging;
    if (InputState.LeftButton == 1 && !taken && empty && !InputState.Pressing) {
      if (ButtonPressed(&S.pics, &leaveButton) || ButtonPressed(&S.pics, &menu) || ButtonPressed(&S.pics, &hire, !hired))
        SoundManager.PlaySoundEffect(kSoundPress, 1);
      for (int k = 0; k < 7; ++k)
        if (PressFrame(&S.pics, 8 + 3 * k, 271 + 71 * k, 65)) SoundManager.PlaySoundEffect(kSoundPress, 1);
    } else if (InputState.LeftButton == 2) {
      if (empty && ButtonClicked(&S.pics, &leaveButton)) result = -1;
      else if (empty && ButtonClicked(&S.pics, &menu)) result = 0;
      else if (empty && !hired && ButtonClicked(&S.pics, &hire)) result = 1;
      for (int k = 0; k < 7; ++k)
        if (empty && FrameClicked(&S.pics, 8 + 3 * k, 271 + 71 * k, 65) && SortDragList(S.drag, k)) DrawList();
      EndPress();
    }
    if (IsDecisionTimeUp()) {
      if (leave) *leave = 1;
      result = -1;
      break;
    }
    DrawBoardChrome(0);
    RedrawFrame(&S.pics, 0, 0, 0);
    // Each sort button owns three frames from 8 + 3k on: button 2 shows frame 14 normally and 16
    // while it is the current order.
    for (int k = 0; k < 7; ++k) RedrawFrame(&S.pics, k == S.drag.sortIndex ? 10 + 3 * k : 8 + 3 * k, 271 + 71 * k, 65);
    DrawCommon();
    DrawButton(&S.pics, &leaveButton, empty);
    DrawButton(&S.pics, &menu, empty);
    DrawButton(&S.pics, &hire, empty && !hired);
    PresentWithHeld();
  }
  // A general still in hand goes back to where he came from (or the reserve).
  ReturnHeldGeneral(S.drag);
  // Packing has to wait until the held general is back, because it can shift the followers and
  // originIndex would then point at another slot.
  if (IsMasterIndex(CurrentMaster)) Masters.PackParty(CurrentMaster);
  Close();
  return result;
}
