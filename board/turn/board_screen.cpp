// The board screen: its frame and panel, the seats' heads, the buttons, and the local player's
// mouse and keys while his turn waits for the roll.
#include "board/turn/board_screen.h"

#include <cstdio>
#include <cstring>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/turn/board_chat.h"
#include "board/board_globals.h"
#include "board/turn/board_loop.h"
#include "board/map/board_map.h"
#include "board/map/map_draw.h"
#include "board/map/map_pick.h"
#include "board/map/map_view.h"
#include "board/turn/dice.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/screens/info_screens.h"
#include "board/screens/mission.h"
#include "venues/city/city_screen.h"
#include "board/state_dump.h"
#include "board/screens/system_menu.h"
#include "board/turn/walk.h"
#include "board/rules/walk_rules.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "platform/input.h"
#include "board/events/cheat_console.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "board/map/board_portraits.h"

// Runs the board's input and drawing once per frame. BoardInput turns mouse and keys into hover
// slots, screens or a new TurnPhase; DrawBoardScreen and DrawBoardHover then show the result, and
// BoardLoop acts on the phase: 2 walks the piece, 4 plays the chosen card. The panel is painted
// into its own surface by DrawBoardPanel and copied to the screen with the chrome, so a changed
// number shows once the panel is painted again. InitBoardScreen has to place the buttons before
// input or drawing uses them.
BoardButtons BoardButtonSet;
int32_t HoveredCardSlot = -1;
int32_t HoveredPartySlot = -1;
int32_t HoveredSeat = -1;
// 0 shows the master's methods, another value his warMethods. A card can be clicked only while
// group 0 is shown.
int32_t CardGroupShown = 0;
int32_t HighlightedCell = -1;
// 0 while the cursor is off the map, 1 while the wait runs from HoverTimerStart, 2 once it has
// lasted longer than kHoverShowMs. Moving from cell to cell does not restart the wait.
int32_t HoverTimerState = 0;
uint32_t HoverTimerStart = 0;
// 0 for no box, 1 for a city, 2 for a venue. PrepareNameBox sets it and DrawBoardHover puts it
// back to 0 after drawing, so a box lasts one drawing unless it is prepared again.
int32_t NameBoxKind = 0;

namespace {

// Screen geometry of the board.
constexpr int32_t kViewLeft = 3, kViewTop = 3, kViewRight = 797, kViewBottom = 456;
// Screen y of the panel surface. A y inside the panel plus 458 gives the screen y: the cards
// painted at 104 lie at 562, which is kCardY, and the portraits painted at 2 lie at 460. Move both
// together.
constexpr int32_t kPanelY = 458;
constexpr int32_t kSeatY = 474;
constexpr int32_t kCardY = 562, kCardBottom = 595;
constexpr int32_t kFrameEmptyParty = 57, kFrameCardBarEnd = 52, kFrameDate = 47;
constexpr int32_t kFrameSystemMenu = 48, kFrameMission = 62;
// Frame 65 of the panel's frames holds the labels of a seat's five numbers (fame, cities, party,
// soldiers, cash); our choice of frame, drawn once per living master under his numbers.
constexpr int32_t kFrameSeatLabels = 65, kFrameExtraMasters = 66;
constexpr uint32_t kHoverShowMs = 1000;

int32_t SeatX(int seat) { return -19 + 99 * seat; }
// The panel surface is copied to x 0, so this x serves both for painting on the panel and for hit
// tests on the screen. Slot 3 starts at 415 + 105 = 520.
int32_t CardX(int slot) { return 415 + 35 * slot; }
int32_t PartyX(int slot) { return 404 + 56 * slot; }

const PictureSet* Frames() { return &BoardPictures[PIC_MAINFRAME]; }
const PictureSet* Digits() { return &BoardPictures[PIC_DIGITAL]; }
const PictureSet* Cards() { return &BoardPictures[PIC_METHOD]; }

// The dice button is the current seat's button, and what the player sees of it is the head: the
// head's still frame is its box (frame 7 of the frame set is also a flag, no shape to click).
ButtonRecord DiceButton(int seat) {
  // Works on a copy, so the seat's stored button keeps its own frame. The seat must hold a master,
  // since SeatTable[seat] is used as an index; Click and Press test SeatIsCurrent first.
  ButtonRecord b = BoardButtonSet.seats[seat];
  // The same choice as in SeatHeadFrame, so the clickable shape is the head that is drawn.
  b.frame = Masters.HasDoubleDice(SeatTable[seat]) ? 8 : 24;
  return b;
}
const PictureSet* DiceButtonPictures(int seat) { return &HeadPictures[SeatTable[seat]]; }
// Tests only that the seat number is in range and the seat is occupied; it is the current seat
// because the callers pass GameState.turnSeat.
bool SeatIsCurrent(int seat) { return seat >= 0 && seat < kSeatCount && SeatTable[seat] >= 0; }

bool IsLocalHuman(int master) {
  return master >= 0 && master < MASTER_COUNT && MasterRecords[master].controller == CONTROL_LOCAL;
}

// -1 for an empty seat or a number out of range. An eliminated master is still returned here;
// SeatInPlay is the test that leaves him out.
int SeatMaster(int seat) { return seat >= 0 && seat < kSeatCount ? SeatTable[seat] : -1; }
bool SeatInPlay(int seat) {
  const int m = SeatMaster(seat);
  return m >= 0 && !MasterRecords[m].eliminated;
}

// The local master's cards of the group shown, up to the first empty slot.
int CardCount(const MasterRecord& m, int group) {
  // An index outside the group's range ends the list just as an empty slot does, so slots below
  // the count can index records and pictures. Slots holding 4, 9, -1, 7 count as 2: the card
  // behind the gap is not reached.
  const int32_t* cards = group == 0 ? m.methods : m.warMethods;
  const int limit = group == 0 ? METHOD_COUNT : WAR_METHOD_COUNT;
  int n = 0;
  while (n < METHOD_SLOTS && cards[n] >= 0 && cards[n] < limit) ++n;
  return n;
}
int32_t CardAt(const MasterRecord& m, int group, int slot) { return group == 0 ? m.methods[slot] : m.warMethods[slot]; }

// The player at this machine, who need not be the master to move; the panel keeps showing his
// party and cards during other turns. Callers must handle null.
const MasterRecord* Local() { return LocalMaster >= 0 && LocalMaster < MASTER_COUNT ? &MasterRecords[LocalMaster] : nullptr; }

// A party general's two portrait frames, loaded now if needed; null when there are none.
const PictureSet* PartyPortrait(int32_t general) {
  if (general < 0 || general >= GENERAL_COUNT) return nullptr;
  LoadGeneralPortrait(general);
  // Callers draw frame 0 at rest and frame 1 under the cursor, so a set without exactly two frames
  // counts as no portrait. The pointer leads into the shared table and is not the caller's to
  // free.
  return GeneralPortraits[general].count == 2 ? &GeneralPortraits[general] : nullptr;
}

void PressSound() { SoundManager.PlaySoundEffect(0, 0); }

// A message popup with line n of a message file and no arguments.
void ShowMessageLine(const char* file, int n) {
  char line[MESSAGE_TEXT_SIZE];
  TextReader.FetchMessage(line, sizeof line, file, n);
  BuildMessageLine(&PopupMessage, line);
  PopupStyle = MessageStyle;
  ShowMessagePopup(0, 1);
}

// The name box of a picked city ("owner  city", or the city alone) or venue.
void PrepareNameBox() {
  // Only fills PopupMessage and NameBoxKind; DrawBoardHover does the drawing later in the frame. A
  // city takes precedence over a venue, and with neither picked both are left as they were.
  char text[MESSAGE_TEXT_SIZE] = {};
  const int city = MethodUseState.targetCity;
  const int venue = MethodUseState.targetVenue;
  if (city >= 0 && city < CITY_COUNT) {
    // One byte longer than the record's field and zeroed, so a name that fills the whole field
    // still ends in a terminator.
    char name[sizeof CityRecords[0].name + 1] = {};
    std::memcpy(name, CityRecords[city].name, strnlen(CityRecords[city].name, sizeof CityRecords[0].name));
    const int owner = CityRecords[city].owner;
    if (owner >= 0 && owner < MASTER_COUNT) {
      char ownerName[17] = {};
      std::memcpy(ownerName, MasterRecords[owner].name, strnlen(MasterRecords[owner].name, 16));
      std::snprintf(text, sizeof text, "%s  %s", ownerName, name);
    } else {
      std::snprintf(text, sizeof text, "%s", name);
    }
    NameBoxKind = 1;
  } else if (venue >= 0 && venue + 2 < STR_INI_COUNT) {
    // Venue names start at entry 2 of the table: venue 0 reads StrIniTable[2]. The test above
    // keeps venue + 2 inside the table.
    a_copy_cut(text, STR_INI_SIZE, StrIniTable[venue + 2]);
    NameBoxKind = 2;
  } else {
    return;
  }
  char cut[MESSAGE_TEXT_SIZE];
  a_copy_cut(cut, sizeof cut, text);
  BuildMessageLine(&PopupMessage, cut);
  PopupStyle = MessageStyle;
}

void ClearHighlights() {
  // HoverBoardCell comes here on each frame the cursor is off a road, so the walk over the whole
  // object table is skipped when no cell is highlighted.
  if (HighlightedCell != -1) ClearObjectHighlights();
  HighlightedCell = -1;
}

void Keyboard() {
  // Read once before the loop: with two arrows held, both scroll calls are given the cell the
  // camera had at the start of the frame.
  const int32_t camera = BoardMap.cameraCell;
  struct Arrow {
    int key, direction;
  };
  // Directions count clockwise in steps of two: 0 up, 2 right, 4 down, 6 left.
  for (Arrow a : {Arrow{plat::key::Left, 6}, Arrow{plat::key::Right, 2}, Arrow{plat::key::Up, 0},
                  Arrow{plat::key::Down, 4}})
    if (plat::key_down(a.key) && ScrollViewByKey(camera, a.direction)) FullRedraw = 1;
  if (plat::key_down(plat::key::Home) && CurrentMaster >= 0 &&
      BoardMap.cameraCell != MasterRecords[CurrentMaster].cell) {
    CenterViewOnCell(MasterRecords[CurrentMaster].cell);
    FullRedraw = 1;
  }
  if (!NetGameFlag && plat::key_down(plat::key::Control) && plat::key_down(plat::key::Alt) &&
      plat::key_down(plat::key::Shift) && plat::key_down(plat::key::F1)) {
    RunCheatConsole();
    FullRedraw = 1;
  }
}

void Roll() {
  // Reached from a click on the head and from the decision timer running out. The view goes to the
  // piece before the dice are thrown, and phase 2 is set last, which makes BoardLoop run the walk
  // in the same frame.
  CenterViewOnCell(MasterRecords[CurrentMaster].cell);
  FullRedraw = 1;
  RunDiceRoll();
  TurnPhase = 2;
}

// The release of a press: what was clicked. False when the game ended.
bool Click(bool local) {
  const PictureSet* f = Frames();
  const int seat = GameState.turnSeat;
  if (local) {
    // The tests form one chain, so a release triggers at most one of the dice, the buttons and the
    // cards. The empty record is never tested, because SeatIsCurrent guards its use.
    const ButtonRecord dice = SeatIsCurrent(seat) ? DiceButton(seat) : ButtonRecord{};
    if (SeatIsCurrent(seat) && ButtonClicked(DiceButtonPictures(seat), &dice)) {
      Roll();
    } else if (ButtonClicked(f, &BoardButtonSet.mission)) {
      ShowMission();
    } else if (ButtonClicked(f, &BoardButtonSet.systemMenu)) {
      RunSystemMenu(0);
      // The system menu can end the game; BoardInput then returns at once and the loop breaks
      // before drawing.
      if (GameOverFlag) return false;
      DumpGameState("after the system menu");  // headless runs compare what a save holds
    } else if (ButtonClicked(f, &BoardButtonSet.cardGroups[0]) || ButtonClicked(f, &BoardButtonSet.cardGroups[1])) {
      SlideCardStrip();
    } else if (CardGroupShown == 0 && !MasterRecords[CurrentMaster].cardsBarred) {
      const MasterRecord& m = MasterRecords[CurrentMaster];
      const int n = CardCount(m, 0);
      for (int slot = 0; slot < n; ++slot) {
        if (!RectClicked(CardX(slot), kCardY, CardX(slot) + 35, kCardBottom)) continue;
        const int32_t card = m.methods[slot];
        // Only cards of type 0 are played from here; for the others a message appears and the
        // phase stays 0.
        if (MethodRecords[card].cardType != 0) {
          ShowMessageLine("msg\\method.msg", 0);
        } else {
          // Card, slot and phase go together: BoardLoop sees phase 4 later in this frame and calls
          // UseMethod.
          MethodUseState.card = card;
          SelectedMethodSlot = slot;
          TurnPhase = 4;
        }
        break;
      }
    }
  }
  for (int s = 0; s < kSeatCount; ++s) {
    // Each seat's box is 88 wide with a step of 99: seat 2 spans x 205 to 293. Empty and
    // eliminated seats open nothing.
    if (!SeatInPlay(s) || !RectClicked(7 + 99 * s, kSeatY, 95 + 99 * s, 591)) continue;
    RunInfoScreens(SeatTable[s]);
    FullRedraw = 1;
    break;
  }
  return true;
}

// A press starting: the first item under the cursor takes it.
void Press(bool local, bool doubleClick) {
  const PictureSet* f = Frames();
  const int seat = GameState.turnSeat;
  if (local) {
    const ButtonRecord dice = SeatIsCurrent(seat) ? DiceButton(seat) : ButtonRecord{};
    // The || chain stops at the first item that accepts, so the later ones are not offered the
    // same press.
    bool taken = (SeatIsCurrent(seat) && ButtonPressed(DiceButtonPictures(seat), &dice)) ||
                 ButtonPressed(f, &BoardButtonSet.systemMenu) || ButtonPressed(f, &BoardButtonSet.mission) ||
                 ButtonPressed(f, &BoardButtonSet.cardGroups[0]) || ButtonPressed(f, &BoardButtonSet.cardGroups[1]);
    if (!taken && CardGroupShown == 0) {
      const int n = CardCount(MasterRecords[CurrentMaster], 0);
      for (int slot = 0; slot < n && !taken; ++slot)
        taken = PressRect(CardX(slot), kCardY, CardX(slot) + 35, kCardBottom);
    }
    if (taken) PressSound();
    for (int s = 0; s < kSeatCount; ++s)
      if (SeatInPlay(s) && PressRect(7 + 99 * s, kSeatY, 95 + 99 * s, 591)) {
        PressSound();
        break;
      }
  }
  // The system menu and mission buttons lie inside the view's rectangle, so without the Pressing
  // test a press on them could also pick the map object behind.
  if (!InputState.Pressing && MouseInRect(kViewLeft, kViewTop, kViewRight, kViewBottom)) {
    PickMapObjectAtCursor(InputState.CursorX, InputState.CursorY);
    // BoardInput handles the local player's double click itself, so this concerns one made during
    // another master's turn: the city is picked but gets no name box.
    if (MethodUseState.targetCity >= 0 && doubleClick) return;
    PrepareNameBox();
  }
}

}  // namespace

// ---- Set-up -------------------------------------------------------------------------------------

void InitBoardScreen() {
  // Frame 7 is a starting value; DiceButton puts the head's frame into its copy before the hit
  // tests here.
  for (int s = 0; s < kSeatCount; ++s) InitButton(&BoardButtonSet.seats[s], SeatX(s), kSeatY, 7, 4, 2, 100);
  InitButton(&BoardButtonSet.systemMenu, 749, 5, kFrameSystemMenu, 5, 3, 100);
  InitButton(&BoardButtonSet.mission, 696, 5, kFrameMission, 5, 2, 100);
  InitButton(&BoardButtonSet.cardGroups[0], 773, 562, 53, 1, 2, 100);
  InitButton(&BoardButtonSet.cardGroups[1], 773, 579, 55, 1, 2, 100);
  CardGroupShown = 0;
  ResetBoardHover();
}

// Resets the cell number but not the marks in ObjectCityTable; those are cleared by
// ClearObjectHighlights.
void ResetBoardHover() {
  HoveredCardSlot = HoveredPartySlot = HoveredSeat = -1;
  HighlightedCell = -1;
  HoverTimerState = 0;
  HoverTimerStart = 0;
  NameBoxKind = 0;
}

// -1 means no head is drawn. With turnSeat 2, seats 0 and 1 have moved and get 23, while seat 3 is
// still to come and gets 19.
int32_t SeatHeadFrame(int seat) {
  if (!SeatInPlay(seat)) return -1;
  const int current = GameState.turnSeat;
  if (seat == current) return Masters.HasDoubleDice(SeatTable[seat]) ? 8 : 24;
  return seat > current ? 19 : 23;
}

// ---- Drawing ------------------------------------------------------------------------------------

int32_t MasterFrame(int master, int kind) {
  // Masters 0 to 6 share runs of frames, one run per kind, and the plates step by 3 per master:
  // base 26 gives master 2 frame 32. From master 7 on each has five frames of his own, so master 8
  // starts at 71. Bad arguments give -1.
  if (master < 0 || master >= MASTER_COUNT || kind < 0 || kind > kSeatPlateOut) return -1;
  if (master >= 7) return kFrameExtraMasters + 5 * (master - 7) + kind;
  static const int32_t kBase[] = {5, 12, 19, 26, 28};
  return kind >= kSeatPlate ? kBase[kind] + 3 * master : kBase[kind] + master;
}

void DrawBoardPanel() {
  A_SURFACE* panel = &PanelSurface;
  if (!panel->rows) return;
  panel->set_clip(nullptr);
  panel->fill_rect(0, 0, panel->width, panel->height, 0);
  // A frame the set does not have is skipped, so callers need not test for it.
  auto put = [&](const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
    if (const A_PIC_FRAME* p = SetFrame(set, frame)) p->draw_frame(panel, x, y);
  };
  put(Frames(), 4, 0, 0);
  for (int s = 0; s < kSeatCount; ++s) {
    const int m = SeatMaster(s);
    if (m < 0) continue;
    const int32_t x = 48 + 99 * s;
    if (!Masters.IsEliminated(m)) {
      put(Frames(), kFrameSeatLabels, x - 41, 0);
      put(Frames(), MasterFrame(m, m == CurrentMaster ? kFlagCurrent : kFlagWaiting), x - 42, 15);
      put(Frames(), MasterFrame(m, kSeatPlate), x - 39, 111);
      DrawSpriteNumber(panel, Digits(), Masters.GetFame(m), x, 27, 10, -8, 0);
      DrawSpriteNumber(panel, Digits(), Masters.CountCities(m), x + 38, 27, 10, -8, 0);
      DrawSpriteNumber(panel, Digits(), Masters.CountParty(m), x, 47, 10, -8, 0);
      DrawSpriteNumber(panel, Digits(), Masters.GetSoldiers(m), x + 34, 67, 10, -8, 0);
      DrawSpriteNumber(panel, Digits(), Masters.GetCash(m), x + 34, 87, 10, -8, 0);
    } else {
      put(Frames(), MasterFrame(m, kFlagOut), x - 42, -5);
      put(Frames(), MasterFrame(m, kSeatPlateOut), x - 39, 111);
    }
  }
  const MasterRecord* local = Local();
  if (!local) return;
  for (int slot = 0; slot < PARTY_SLOTS; ++slot) {
    const int32_t g = local->party[slot];
    const PictureSet* portrait = PartyPortrait(g);
    if (portrait)
      put(portrait, 0, PartyX(slot), 2);
    else
      put(Frames(), kFrameEmptyParty, PartyX(slot), 2);
  }
  const int n = CardCount(*local, CardGroupShown);
  for (int slot = 0; slot < n; ++slot) {
    const int32_t card = CardAt(*local, CardGroupShown, slot);
    // Each card has two neighbouring frames, the odd one at rest and the even one under the cursor
    // (see DrawBoardHover). Card 5 uses 11 and 10 in group 0, and 91 and 90 in the other group.
    const A_PIC_FRAME* p = SetFrame(Cards(), CardGroupShown == 0 ? card * 2 + 1 : card * 2 + 81);
    if (!p) continue;
    if (local->cardsBarred)
      p->draw_frame_tint(panel, CardX(slot), 104, 0);
    else
      p->draw_frame(panel, CardX(slot), 104);
  }
  // Closes the strip right behind the last card; with no cards it sits at the place of slot 0.
  put(Frames(), kFrameCardBarEnd, CardX(n), 104);
}

void DrawBoardChrome(int asButtons, int32_t (*headFrame)(int seat)) {
  const PictureSet* f = Frames();
  if (headFrame) BackSurface.set_clip(nullptr);
  RedrawFrame(f, 0, 0, 0);
  RedrawFrame(f, 1, 0, 7);
  RedrawFrame(f, 2, 793, 7);
  RedrawFrame(f, 3, 0, 449);
  // Has to come before the heads, which start at y 474 and so lie over the panel at 458.
  if (PanelSurface.rows) RedrawSurface(&PanelSurface, 0, kPanelY);
  RedrawFrame(f, kFrameDate, 519, 15);
  RedrawSpriteNumber(Digits(), GameDate.year, 561, 20, 0, -12, 0);
  RedrawSpriteNumber(Digits(), GameDate.month, 602, 20, 0, -12, 0);
  RedrawSpriteNumber(Digits(), GameDate.day, 643, 20, 0, -12, 0);
  // Outside the local player's turn the same two pictures are drawn as plain frames. Their
  // positions repeat those in InitBoardScreen, so change both together.
  if (asButtons && IsLocalHuman(CurrentMaster)) {
    DrawButton(f, &BoardButtonSet.systemMenu, 1);
    DrawButton(f, &BoardButtonSet.mission, 1);
  } else {
    RedrawFrame(f, kFrameSystemMenu, 749, 5);
    RedrawFrame(f, kFrameMission, 696, 5);
  }
  if (asButtons) {
    DrawButton(f, &BoardButtonSet.cardGroups[0], 1);
    DrawButton(f, &BoardButtonSet.cardGroups[1], 1);
  }
  for (int s = 0; s < kSeatCount; ++s) {
    const int m = SeatTable[s];
    const int32_t head = headFrame ? headFrame(s) : SeatHeadFrame(s);
    if (m < 0 || m >= MASTER_COUNT || head < 0) continue;
    if (headFrame)
      DrawFrameMarked(&HeadPictures[m], head, SeatX(s), kSeatY);
    else
      RedrawFrame(&HeadPictures[m], head, SeatX(s), kSeatY);
  }
}

void DrawBoardScreen() {
  // In phase 2, and in phase 4 with no target pick running, no map is drawn here and only the
  // chrome is renewed.
  if (TurnPhase == 4 && MethodPickMode != -1)
    DrawBoardMapTargets(BoardMap.cameraCell);
  else if (TurnPhase == 0)
    DrawBoardMap(BoardMap.cameraCell);
  DrawBoardChrome(1);
}

void DrawBoardHover() {
  const MasterRecord* local = Local();
  // One thing is shown per frame, in this order: card, party general, seat, name box. A prepared
  // name box therefore waits while something else is hovered.
  if (HoveredCardSlot >= 0 && local) {
    const int32_t card = CardAt(*local, CardGroupShown, HoveredCardSlot);
    DrawFrameMarked(Cards(), CardGroupShown == 0 ? card * 2 : card * 2 + 80, CardX(HoveredCardSlot), kCardY);
    DrawMethodCard(CardGroupShown, card, 170 + 35 * HoveredCardSlot, 523);
  } else if (HoveredPartySlot >= 0 && local) {
    const int32_t g = local->party[HoveredPartySlot];
    if (const PictureSet* portrait = PartyPortrait(g)) DrawFrameMarked(portrait, 1, PartyX(HoveredPartySlot), 460);
    DrawGeneralCard(g, 237 + 56 * HoveredPartySlot, 375);
  } else if (HoveredSeat >= 0) {
    DrawFrameMarked(&BoardPictures[PIC_POPWIN], 10, 47 + 99 * HoveredSeat, 480);
    char name[17] = {};
    for (const NetSeat& seat : NetSeats)
      if (seat.inUse && seat.master == SeatTable[HoveredSeat]) std::memcpy(name, seat.name, strnlen(seat.name, 16));
    Writer.SetFont(&GameFont(FONT_FIX16));
    Writer.DrawTextMarked(name, 87 + 99 * HoveredSeat, 496, 0x7FFF);
  } else if (NameBoxKind != 0) {
    DrawMessageBox();
    // The pick is dropped together with its box, so the next press starts without an old target.
    NameBoxKind = 0;
    MethodUseState.targetCity = MethodUseState.targetVenue = -1;
  }
}

// ---- Input --------------------------------------------------------------------------------------

void BoardInput() {
  // Cleared before any return below, so a frame that leaves early shows no slot from the frame
  // before.
  HoveredCardSlot = HoveredPartySlot = HoveredSeat = -1;
  const bool local = IsLocalHuman(CurrentMaster);
  if (TurnPhase == 0 && CurrentMaster >= 0) {
    if (local) HoverBoardCell();
    // Comes before the mouse, so a click in the same frame is ignored once the time is up. The
    // flag is cleared after the roll, or it would still stand at the next decision.
    if (IsDecisionTimeUp()) {
      Roll();
      DecisionTimeUp = 0;
      return;
    }
    // Tested ahead of LeftButton, so a double click is not also handled as a press. Away from a
    // city it does nothing more.
    if (InputState.DoubleClick && local) {
      PickMapObjectAtCursor(InputState.CursorX, InputState.CursorY);
      const int city = MethodUseState.targetCity;
      if (city >= 0) {
        RunCityScreen(city, 0);
        FullRedraw = 1;
        MethodUseState.targetCity = MethodUseState.targetVenue = MethodUseState.targetCell = -1;
      }
    } else if (InputState.LeftButton == 1) {
      Press(local, InputState.DoubleClick != 0);
    } else if (InputState.LeftButton != 2) {
      if (local) Keyboard();
    } else {
      const bool goesOn = Click(local);
      // Follows Click, which still needs to know what was pressed, and runs even when the game has
      // ended.
      EndPress();
      if (!goesOn) return;
    }
  }
  // The phase is tested again because Roll may have just set it to 2. In phase 4 the hover slots
  // are still worked out.
  if (TurnPhase == 2 || !local) return;
  const MasterRecord& m = MasterRecords[CurrentMaster];
  const int n = CardCount(m, CardGroupShown);
  for (int slot = 0; slot < n && HoveredCardSlot < 0; ++slot)
    if (MouseInRect(CardX(slot), kCardY, CardX(slot) + 35, kCardBottom)) HoveredCardSlot = slot;
  for (int slot = 0; slot < PARTY_SLOTS && HoveredPartySlot < 0; ++slot) {
    const int32_t g = m.party[slot];
    const PictureSet* portrait = PartyPortrait(g);
    // A slot without a portrait cannot be hovered, so DrawBoardHover gets a valid general for its
    // card.
    if (portrait && MouseInFrame(portrait, 0, PartyX(slot), 460)) HoveredPartySlot = slot;
  }
  if (NetGameFlag)
    for (int s = 0; s < kSeatCount && HoveredSeat < 0; ++s) {
      const int sm = SeatMaster(s);
      if (sm >= 0 && MasterRecords[sm].controller == CONTROL_REMOTE &&
          MouseInRect(7 + 99 * s, kSeatY, 95 + 99 * s, 591))
        HoveredSeat = s;
    }
}

void HoverBoardCell() {
  if (!CursorVisible || !MouseInRect(kViewLeft, kViewTop, kViewRight, kViewBottom) || !MapCells) {
    ClearHighlights();
    HoverTimerState = 0;
    return;
  }
  const int32_t cell = ScreenToCell(InputState.CursorX, InputState.CursorY);
  if (cell < 0 || !BoardCellInMap(cell)) {
    ClearHighlights();
    HoverTimerState = 0;
    return;
  }
  if (!IsRoadCell(cell)) {
    ClearHighlights();
  } else if (cell != HighlightedCell) {
    HighlightedCell = cell;
    // The mask and shift need a map width that is a power of two. With width 64 and shift 6, cell
    // 200 is column 8, row 3.
    const int32_t col = cell & (BoardMap.width - 1), row = cell >> BoardMap.widthShift;
    for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
      const MapObjectRecord& o = MapObjects[i];
      const int32_t dc = (o.cell & (BoardMap.width - 1)) - col, dr = (o.cell >> BoardMap.widthShift) - row;
      // Marks cities and venues up to 4 columns right and 4 rows down of the cell, never the cell
      // itself. From column 8, row 3, an object at column 10, row 5 is marked; one at column 7 is
      // not.
      const bool near = (o.kind == kObjCity || o.kind == kObjVenue) && o.cell > cell && dc >= 0 && dc <= 4 &&
                        dr >= 0 && dr <= 4;
      // Entry i belongs to map object i. Writing 0 as well as 1 removes the marks of the
      // previously highlighted cell.
      ObjectCityTable[i].highlight = near ? 1 : 0;
    }
  }
  if (HoverTimerState == 0) {
    HoverTimerState = 1;
    HoverTimerStart = GameClock();
  } else if (HoverTimerState == 1 && GameClock() - HoverTimerStart > kHoverShowMs) {
    HoverTimerState = 2;
  }
}
