// The horse race's screens: the betting table (seats, horse rows, the local player's hand and the
// pass button, speech bubbles), the race field with its countdown, and the prize and settlement
// pages. They draw the race model (horse_race.h) and decide nothing but the local human's play.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_pic.h"
#include "board/map/board_pictures.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/screens/screens.h"
#include "board/turn/board_screen.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "platform/window.h"
#include "venues/minigames/horse_race.h"
#include "venues/minigames/horse_race_screens.h"
#include "venues/minigames/race_hand.h"

namespace {

// Draws each stage of the race from the model and the one shared Screens object, which holds the
// pictures, the current speech and the animation clocks. OpenHorseRaceScreens must come first and
// needs the seats filled in; until then, and after FreeHorseRaceScreens, the display calls return
// at once. Each page runs its own loop of polling, drawing and presenting until its time is up, a
// choice is made or the link is lost. The betting turn hands its choice back as a RacePlay and
// leaves its effects to the rules.
constexpr const char* kTalkFile = "talk\\racefieldtalk.txt";
constexpr int32_t kTimerRow = 6;
constexpr int32_t kMusic = 90;

// Frames of "horseInterface\colorFrame" (content/art/horse_art.cpp draws them).
constexpr int32_t kMarker = 0, kSmallFace = 4, kPlaceMark = 14, kNoPlace = 18, kMoneyPlate = 19, kHousePlate = 20,
                  kRowGlow = 23, kSlotGlow = 24;
// "horseInterface\round": 0-4 the round display, 5 the hand bar, 6-8 the pass button.
constexpr int32_t kHandBar = 5, kPassButton = 6;
// "horseInterface\prize" and "horseInterface\boss".
constexpr int32_t kPrizeTop = 12, kPrizeBottom = 13, kOkButton = 14, kSettlePage = 16;
constexpr int32_t kBubbleLeft = 15, kBubbleRight = 16, kBubbleUp = 17;
// "interface\digital": table digits, the point, and the green/red gain digits with their signs.
constexpr int32_t kDigit = 22, kPoint = 47, kGainDigit = 48;
constexpr int32_t kGreyed = 40;  // smallitem: a card that cannot be afforded, a cancelled action

// Seat places after rotation (seat 0, the local player, at the bottom).
constexpr int32_t kBox[4][2] = {{116, 460}, {703, 218}, {300, 24}, {2, 214}};
constexpr int32_t kMoney[4][2] = {{224, 538}, {700, 365}, {404, 96}, {2, 365}};
constexpr int32_t kNamePlate[4][2] = {{226, 508}, {710, 348}, {412, 66}, {16, 344}};
constexpr int32_t kBubble[4][2] = {{160, 306}, {480, 240}, {342, 172}, {108, 272}};
constexpr int32_t kBubbleText[4][2] = {{200, 330}, {520, 270}, {380, 210}, {140, 310}};
constexpr int32_t kBubbleFrame[4] = {kBubbleLeft, kBubbleRight, kBubbleUp, kBubbleLeft};
constexpr int32_t kSettleBubbleX[4] = {260, 368, 248, 360};
constexpr int32_t kRoundX = 130, kRoundY = 36;
constexpr int32_t kPassX = 460, kPassY = 550, kHandBarX = 330, kHandBarY = 466;
// Slot j is drawn at x = 365 + 36 * j, so slot 2 is at 437. RaceHandSlotAt decides which slot the
// cursor is on, so its areas have to agree with these numbers.
constexpr int32_t kSlotX = 365, kSlotY = 504, kSlotPitch = 36;
// Horse h has its betting row at y = 170 + 65 * h. The hit test RaceHorseRowAt has to agree with
// it, or a card would drop on another row than the one that glows.
constexpr int32_t kRowY = 170, kRowPitch = 65;
// The race: the view, the race card's rows and the revealed cards.
constexpr int32_t kViewW = 712, kViewH = 262, kViewX = 64, kViewY = 18;
constexpr int32_t kCardRowY = 318, kCardRowPitch = 60;

// The order must match kSetNames, because OpenHorseRaceScreens loads set k from name k.
enum Set { BACK, TRACK, HORSE, COUNT, SMALL, ITEM, COLOUR, ROUND, PRIZE, BOSS, SET_COUNT };
constexpr const char* kSetNames[SET_COUNT] = {
    "horseInterface\\background", "horseInterface\\background2", "horseInterface\\horse",
    "horseInterface\\countDown",  "horseInterface\\smallitem",   "horseInterface\\item",
    "horseInterface\\colorFrame", "horseInterface\\round",       "horseInterface\\prize",
    "horseInterface\\boss"};

struct Speech {
  int32_t seat = -1;  // -1 none
  // Nonzero places the bubble for the settlement page instead of the betting table.
  int32_t settlement = 0;
  char text[TEXT_LINE_MAX] = {};
};

struct Screens {
  // Guards every entry point, so the model may call them in a race without screens.
  int32_t open = 0;
  PictureSet sets[SET_COUNT];
  PictureSet portraits[4];  // a master's four looks from "interface\general"; empty for the house
  int32_t looks[4] = {};
  A_SURFACE view;
  int32_t marker = -1;  // the seat the turn marker shows, -1 the model's turn
  Speech speech;
  // The race field's clocks.
  uint32_t runSound = 0, runStep = 0;
  int32_t runCounter = 0;
  std::vector<std::string> kept;  // frames kept of this race (LR_RACE_FRAMES)
};
Screens S;

const PictureSet* Set(int32_t k) { return &S.sets[k]; }

int32_t Participant(const HorseRaceState& r, int32_t seat) { return r.seats[seat].participant; }
// Participant numbers from RACE_HOUSE_FIRST on are house players. They take faces and plates from
// the race's own picture sets and have no master record.
bool IsHouse(int32_t participant) { return participant >= RACE_HOUSE_FIRST; }

int32_t PortraitOf(int32_t master) {
  // Both steps, master to general and general to portrait, are checked before indexing; a failure
  // falls back to portrait 0.
  if (!IsMasterIndex(master)) return 0;
  const int32_t g = MasterRecords[master].ownGeneral;
  return IsGeneralIndex(g) ? GeneralRecords[g].portrait : 0;
}

int32_t MarkerSeat(const HorseRaceState& r) {
  // While a play is being shown, the marker is pinned to the seat that made it, whatever the
  // model's turn counter says. After the last betting turn no seat is marked.
  if (S.marker >= 0) return S.marker;
  return r.turn < RACE_BET_TURNS ? RaceTurnSeat(r, r.turn) : -1;
}

// The seat's face in one of its four looks at (x, y).
void RedrawFace(const HorseRaceState& r, int32_t seat, int32_t look, int32_t x, int32_t y) {
  const int32_t p = Participant(r, seat);
  // House faces lie four to a participant in one set: the second house player with look 2 uses
  // frame 4 * 1 + 2 = 6. A master's set holds just his own four, so the look is the frame.
  if (IsHouse(p)) RedrawFrame(Set(BOSS), 4 * (p - RACE_HOUSE_FIRST) + look, x, y);
  else RedrawFrame(&S.portraits[seat], look, x, y);
}

void RedrawSmallFace(int32_t participant, int32_t x, int32_t y) {
  // Small faces exist for participants 0 to 9; others are left out.
  if (participant >= 0 && participant <= 9) RedrawFrame(Set(COLOUR), kSmallFace + participant, x, y);
}

// The seats: faces, the turn marker, name plates and money plates.
void RedrawSeats(const HorseRaceState& r) {
  const int32_t marked = MarkerSeat(r);
  for (int32_t s = 0; s < RACE_SEATS; ++s) {
    // Seat 1's box reaches past the right edge; its face stays whole on the screen.
    const int32_t x = std::min(kBox[s][0] + 6, SCREEN_WIDTH - 98), y = kBox[s][1] + 4;
    RedrawFace(r, s, S.looks[s], x, y);
    if (s == marked) RedrawFrame(Set(COLOUR), kMarker + s, kBox[s][0], kBox[s][1]);
    const int32_t p = Participant(r, s);
    // House players and masters have their plates in different sets; a participant who is neither
    // gets none.
    if (IsHouse(p)) RedrawFrame(Set(COLOUR), kHousePlate + p - RACE_HOUSE_FIRST, kNamePlate[s][0], kNamePlate[s][1]);
    else if (IsMasterIndex(p))
      RedrawFrame(&BoardPictures[PIC_MAINFRAME], MasterFrame(p, kSeatPlate), kNamePlate[s][0], kNamePlate[s][1]);
    const int32_t mx = kMoney[s][0], my = kMoney[s][1];
    RedrawFrame(Set(COLOUR), kMoneyPlate, mx, my);
    RedrawSpriteNumber(&BoardDigital, r.seats[s].stake, mx + 84, my + 8, kDigit, -8, 0);
    RedrawSpriteNumber(&BoardDigital, r.moneyShown[s], mx + 84, my + 30, kDigit, -8, 0);
  }
}

void RedrawCard(int32_t card, bool grey, int32_t x, int32_t y) {
  // The grey version of a card lies kGreyed frames further on, so card 11 greyed is frame 51. An
  // empty slot, -1, draws nothing.
  if (IsRaceCard(card)) RedrawFrame(Set(SMALL), card + (grey ? kGreyed : 0), x, y);
}

// The horses' rows: bettors with their faces, odds, last places and the cards played.
void RedrawRows(const HorseRaceState& r) {
  for (int32_t h = 0; h < HORSE_COUNT; ++h) {
    const int32_t y = kRowY + kRowPitch * h;
    const HorseRecord& horse = HorseTable[h];
    int32_t cell = 0;
    for (int32_t s = 0; s < RACE_SEATS; ++s) {
      if (horse.bets[s] <= 0) continue;
      // Bettors fill a grid two wide. Only seats with a bet take a cell, so there are no gaps: the
      // fourth bettor, cell 3, goes to x 273 and y + 31.
      const int32_t cx = 212 + 61 * (cell % 2), cy = y + 5 + 26 * (cell / 2);
      RedrawSmallFace(Participant(r, s), cx + 2, cy + 2);
      RedrawSpriteNumber(&BoardDigital, horse.bets[s], cx + 48, cy + 5, kDigit, -8, 0);
      ++cell;
    }
    // Clamped at zero as in the payout. The rating is in tenths and is drawn as two numbers around
    // the point: 25 becomes 2, the point, then 5.
    const int32_t rating = std::max(0, horse.rating);
    RedrawSpriteNumber(&BoardDigital, rating % 10, 376, y + 23, kDigit, -8, 0);
    RedrawFrame(&BoardDigital, kPoint, 368, y + 23);
    RedrawSpriteNumber(&BoardDigital, rating / 10, 360, y + 23, kDigit, -8, 0);
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t place = horse.places[k];
      // Places run from the latest race to the oldest; a value outside 1 to 4 shows the blank
      // mark.
      RedrawFrame(Set(COLOUR), place >= 1 && place <= 4 ? kPlaceMark + place - 1 : kNoPlace, 398 + 22 * k, y + 20);
    }
    // The count is capped at the row's size so that the loop stays inside the action array.
    for (int32_t a = 0; a < std::min(r.actionCount[h], HORSE_ACTION_SLOTS); ++a) {
      int32_t ax = 0, ay = 0;
      RaceActionCorner(h, a, &ax, &ay);
      RedrawCard(r.actions[h][a].card, !r.actions[h][a].active, ax, ay);
    }
  }
}

void RedrawBubble(const HorseRaceState& r) {
  const Speech& sp = S.speech;
  if (sp.seat < 0) return;
  A_FONT* font = &GameFont(FONT_POP16);
  if (sp.settlement) {
    // All settlement bubbles share one frame and one height, and only x depends on the seat.
    const int32_t x = kSettleBubbleX[sp.seat];
    RedrawFrame(Set(BOSS), kBubbleUp, x, 90);
    Writer.RedrawWrappedTextInFont(sp.text, x + 40, 120, 16, 18, 0x1CE7, font);
    return;
  }
  (void)r;
  RedrawFrame(Set(BOSS), kBubbleFrame[sp.seat], kBubble[sp.seat][0], kBubble[sp.seat][1]);
  Writer.RedrawWrappedTextInFont(sp.text, kBubbleText[sp.seat][0], kBubbleText[sp.seat][1], 16, 18, 0x1CE7, font);
}

// The information panel of a card: name, price, description.
void RedrawInfo(int32_t card, int32_t x, int32_t y) {
  if (!IsRaceCard(card)) return;
  // Keeps the panel, 240 by 104, on the screen when the card under the cursor is near an edge.
  x = std::clamp(x, 0, SCREEN_WIDTH - 240);
  y = std::clamp(y, 0, SCREEN_HEIGHT - 104);
  const HorseItemRecord& item = HorseItems[card];
  char name[sizeof item.name + 1], text[sizeof item.description + 1];
  // The precision stops the read at the end of the field, so a name that fills it without a
  // terminating zero is still copied correctly. The description gets the same treatment.
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof item.name), item.name);
  std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof item.description), item.description);
  RedrawFrame(Set(ITEM), 0, x, y);
  // Frame 0 is the panel itself, so card pictures start at 1.
  RedrawFrame(Set(ITEM), 1 + card, x + 10, y + 10);
  Writer.RedrawShadowWrappedTextInFont(name, x + 68, y + 14, 24, 18, 0x7FDA, 0x0842, &GameFont(FONT_POP16));
  RedrawSpriteNumberFromLeft(&BoardDigital, RaceCardPrice(card), x + 166, y + 38, kDigit, 8, 0);
  Writer.RedrawWrappedTextInFont(text, x + 12, y + 66, 36, 15, 0x7FFF, &GameFont(FONT_POP12));
}

struct TableInput {
  // Null outside the local player's turn; the table then shows the model's hand and reacts to no
  // slot.
  const RaceHand* hand = nullptr;  // the local player's hand during his turn
  ButtonRecord* pass = nullptr;
  int32_t seat = -1;
};

// The card under the cursor for the information panel (a hand card or a played one), and where
// the panel goes.
int32_t HoveredCard(const HorseRaceState& r, const TableInput& in, int32_t* px, int32_t* py) {
  const int32_t x = InputState.CursorX, y = InputState.CursorY;
  // Hand cards are skipped while one is being carried; cards already played can still be inspected
  // then. The panel position is written only when a card is found.
  if (in.hand && in.hand->carried < 0) {
    const int32_t j = RaceHandSlotAt(x, y);
    if (j >= 0 && in.hand->slots[j] >= 0) {
      *px = kSlotX + kSlotPitch * j - 104;
      *py = kHandBarY - 108;
      return in.hand->slots[j];
    }
  }
  for (int32_t h = 0; h < HORSE_COUNT; ++h) {
    // The same capped count as in RedrawRows, so only cards that are drawn can be found.
    const int32_t a = RaceActionAt(h, std::min(r.actionCount[h], HORSE_ACTION_SLOTS), x, y);
    if (a < 0) continue;
    int32_t ax = 0, ay = 0;
    RaceActionCorner(h, a, &ax, &ay);
    *px = ax - 104;
    *py = ay + 36;
    return r.actions[h][a].card;
  }
  return -1;
}

// What the betting table shows apart from the cursor, the carried card and the pass button: the
// whole table is redrawn only when it changes.
struct TableLook {
  int32_t turn, marker, speech, settlement, info, infoX, infoY, glowRow, glowSlot, carried;
  int32_t slots[RACE_HAND_SLOTS], looks[RACE_SEATS], stakes[RACE_SEATS];
  // Compares all fields, arrays included. Anything new on the table that can change within a turn
  // needs a field here, or its change will not trigger a full redraw.
  bool operator==(const TableLook&) const = default;
};
TableLook LastTable;

// One frame of the betting table.
void DrawTable(const HorseRaceState& r, const TableInput& in) {
  TableLook look{};
  look.turn = r.turn;
  look.marker = MarkerSeat(r);
  look.speech = S.speech.seat;
  look.settlement = S.speech.settlement;
  // No information panel opens while a speech bubble is up.
  look.info = S.speech.seat < 0 ? HoveredCard(r, in, &look.infoX, &look.infoY) : -1;
  look.glowRow = look.glowSlot = -1;
  look.carried = in.hand ? in.hand->carried : -1;
  const int32_t x = InputState.CursorX, y = InputState.CursorY;
  if (in.hand && in.hand->carried >= 0) {
    const int32_t row = RaceHorseRowAt(x, y);
    // A row glows only if the rules would accept the carried card there, so the glow tells the
    // player where a release will count.
    if (row >= 0 && CanPlayRaceCard(r, in.hand->carried, row)) look.glowRow = row;
  } else if (in.hand) {
    const int32_t j = RaceHandSlotAt(x, y);
    if (j >= 0 && in.hand->slots[j] >= 0) look.glowSlot = j;
  }
  // During the turn the player rearranges a working copy, and that copy is shown; otherwise seat
  // 0's hand comes from the model.
  for (int32_t j = 0; j < RACE_HAND_SLOTS; ++j) look.slots[j] = in.hand ? in.hand->slots[j] : r.hand[0][j];
  for (int32_t s = 0; s < RACE_SEATS; ++s) {
    look.looks[s] = S.looks[s];
    look.stakes[s] = r.seats[s].stake;
  }
  // Must be set before the drawing below starts, so that this frame is already drawn in full.
  if (!(look == LastTable)) FullRedraw = 1;
  LastTable = look;

  RedrawFrame(Set(BACK), 0, 0, 0);
  RedrawSeats(r);
  RedrawRows(r);
  // There are four turns to a round. Turn 9 shows frame 2, and the cap keeps frame 4 up once the
  // turns have run past the last round.
  RedrawFrame(Set(ROUND), std::clamp(r.turn / 4, 0, 4), kRoundX, kRoundY);
  // Seat 0 is the local player only if there is one; a table without one shows no hand.
  if (r.seats[0].kind == RACE_LOCAL) {
    RedrawFrame(Set(ROUND), kHandBar, kHandBarX, kHandBarY);
    // Cards that the current stake does not cover are greyed.
    for (int32_t j = 0; j < RACE_HAND_SLOTS; ++j)
      RedrawCard(look.slots[j], !CanPickUpRaceCard(r, 0, look.slots[j]), kSlotX + kSlotPitch * j, kSlotY);
  }
  if (look.glowRow >= 0) RedrawFrame(Set(COLOUR), kRowGlow, 102, kRowY + kRowPitch * look.glowRow);
  if (look.glowSlot >= 0) RedrawFrame(Set(COLOUR), kSlotGlow, kSlotX + kSlotPitch * look.glowSlot - 2, kSlotY - 2);
  RedrawBubble(r);
  if (look.info >= 0) RedrawInfo(look.info, look.infoX, look.infoY);
  if (in.pass) DrawButton(Set(ROUND), in.pass, 1);
  // Drawn after the table so that it lies over everything on it, and shifted by 16 to sit around
  // the cursor.
  if (look.carried >= 0) DrawFrameMarked(Set(SMALL), look.carried, x - 16, y - 16);
  if (NetGameFlag && in.hand) DrawDecisionTimer(1);
  PresentFrame(&CursorPictures, CursorFrame);
}

// A talk line of the seat under `key` into the speech, its look onto the seat's face.
void Say(const HorseRaceState& r, int32_t seat, const char* key, int32_t settlement) {
  const int32_t p = Participant(r, seat);
  // One line is picked at random from as many as this participant has for the key.
  const int32_t n = RaceTalkLineNumber(p, RandomBelow(static_cast<uint32_t>(RaceTalkLineCount(p))));
  char line[TEXT_LINE_MAX];
  TextReader.GetTalkLine(line, sizeof line, kTalkFile, 0, key, n);
  const char* text = line;
  // The split returns the face to show and sets text to the part to be spoken. That still points
  // into the local buffer, so it is copied into the speech next.
  S.looks[seat] = SplitRaceTalkLine(line, &text);
  std::snprintf(S.speech.text, sizeof S.speech.text, "%s", text);
  S.speech.seat = seat;
  S.speech.settlement = settlement;
}

void EndSpeech() {
  // The face goes back to look 0 before the seat is cleared, since the seat is the index.
  if (S.speech.seat >= 0) S.looks[S.speech.seat] = 0;
  S.speech.seat = -1;
}

// Headless runs: LR_RACE_FRAMES names a folder that keeps one frame of each screen of every shown
// race ("race<N>_<screen>.tga"), so a self-play run shows what its races looked like.
void KeepRaceFrame(const char* screen) {
  // The variable is read once per process. Each screen name is saved once per race, because
  // opening the screens clears the list.
  static const char* folder = std::getenv("LR_RACE_FRAMES");
  if (!folder || !*folder) return;
  for (const std::string& kept : S.kept)
    if (kept == screen) return;
  S.kept.emplace_back(screen);
  plat::save_window_image(std::string(folder) + "/race" + std::to_string(HorseRacesRun + 1) + "_" + screen + ".tga");
}

// Polls, and in a network game checks the link; 1 when the game ended.
int PollRace(HorseRaceState& r) {
  PollInput();
  // linkLost is only set here, not cleared, so once the link is gone each later page ends on its
  // first poll.
  if (NetGameFlag && CheckNetLink()) r.linkLost = 1;
  return r.linkLost;
}

// ---- The race field ---------------------------------------------------------------------------

// The race card changes at each tick; the horses move every frame, so the view is marked each time.
int32_t LastRaceTicks = -1;

void DrawRaceView(const HorseRaceState& r, int32_t running) {
  if (r.ticks != LastRaceTicks) FullRedraw = 1;
  LastRaceTicks = r.ticks;
  AddDirtyRect(kViewX, kViewY, kViewX + kViewW, kViewY + kViewH);
  RedrawFrame(Set(TRACK), 0, 0, 0);
  // The track is drawn a second time into the off-screen view, shifted by the view's corner so
  // that it lines up with the track on the screen. Horses are drawn over it there and the result
  // is copied in one go, so they are cut off at the view's edges.
  if (const A_PIC_FRAME* track = SetFrame(Set(TRACK), 0)) track->draw_frame(&S.view, -kViewX, -kViewY);
  const uint32_t now = GameClock();
  // The gallop moves on by one frame when more than 10 ms have passed, however often the view is
  // drawn.
  if (running && now - S.runStep > 10) {
    ++S.runCounter;
    S.runStep = now;
  }
  for (int32_t h = 0; h < HORSE_COUNT; ++h) {
    // Eight frames to a horse, with each horse three frames ahead of the one before so they do not
    // gallop in step. At counter 7, horse 1 shows (7 + 3) % 8 = 2, which is frame 10. Standing
    // horses use their first frame.
    const int32_t frame = 8 * h + (running ? (S.runCounter + 3 * h) % 8 : 0);
    // Before the race has set its positions the horses stand at the start.
    const int32_t position = r.position[h] > 0 && r.position[h] <= RACE_START_POSITION ? r.position[h] : RACE_START_POSITION;
    if (const A_PIC_FRAME* f = SetFrame(Set(HORSE), frame)) f->draw_frame(&S.view, position - kViewX, 70 + 40 * h);
  }
  RedrawSurface(&S.view, kViewX, kViewY);
  // The race card: the cards revealed so far with their players' faces, and the bets.
  for (int32_t h = 0; h < HORSE_COUNT; ++h) {
    const int32_t y = kCardRowY + kCardRowPitch * h;
    // RaceTick handles slot k and leaves ticks at k + 1, so a card appears here once its tick has
    // come. With ticks at 3, slots 0 to 2 are shown, the newest furthest left.
    const int32_t shown = std::min({r.ticks, HORSE_ACTION_SLOTS, r.actionCount[h]});
    for (int32_t t = 0; t < shown; ++t) {
      const RaceAction& a = r.actions[h][t];
      const int32_t x = 462 - 36 * t;
      RedrawCard(a.card, !a.active, x, y + 11);
      if (IsRaceSeatIndex(a.seat)) RedrawSmallFace(Participant(r, a.seat), x + 16, y + 29);
    }
    for (int32_t s = 0; s < RACE_SEATS; ++s) {
      // Unlike the betting table, each seat has a fixed column here, even with no bet.
      const int32_t bx = 540 + 58 * s;
      RedrawSmallFace(Participant(r, s), bx + 2, y + 17);
      RedrawSpriteNumber(&BoardDigital, HorseTable[h].bets[s], bx + 44, y + 20, kDigit, -8, 0);
    }
  }
}

// A seat's gain in green with its plus, a loss in the table digits with the minus.
void RedrawSigned(int32_t value, int32_t x, int32_t y) {
  // Zero is drawn without a sign.
  if (value == 0) RedrawSpriteNumber(&BoardDigital, 0, x, y, kDigit, -8, 0);
  else if (value > 0) RedrawSpriteNumberFromLeft(&BoardDigital, value, x, y, kGainDigit, 10, 1);
  else RedrawSpriteNumberFromLeft(&BoardDigital, value, x, y + 1, kDigit, 9, 1);
}

}  // namespace

// ---- The model's calls --------------------------------------------------------------------------

void OpenHorseRaceScreens(HorseRaceState& r) {
  // Releases the pictures of a race that is still open, so they are not loaded over.
  FreeHorseRaceScreens();
  for (int32_t k = 0; k < SET_COUNT; ++k) LoadPictureSet(&S.sets[k], kSetNames[k], -1, 0);
  for (int32_t s = 0; s < RACE_SEATS; ++s) {
    S.looks[s] = 0;
    const int32_t p = Participant(r, s);
    // A portrait number stands for four consecutive frames, so portrait 5 loads frames 20 to 23.
    if (!IsHouse(p)) LoadPictureSet(&S.portraits[s], "interface\\general", 4 * PortraitOf(p), 4);
  }
  CreateSurface(&S.view, kViewW, kViewH);
  S.marker = -1;
  S.speech = Speech{};
  LastTable = TableLook{};
  // No real turn is -1, so the first table differs from the last one and is drawn in full.
  // LastRaceTicks does the same for the race view.
  LastTable.turn = -1;
  LastRaceTicks = -1;
  S.kept.clear();
  S.open = 1;
  PlayMusicTrack(kMusic, 1);
  CursorVisible = 1;
  ResetInput();
}

void FreeHorseRaceScreens() {
  // Makes a second call harmless. The open call relies on this when nothing is loaded yet.
  if (!S.open) return;
  SoundManager.StopWave("snd\\run.wav");
  for (PictureSet& set : S.sets)
    if (set.frames) FreePictureSet(&set);
  for (PictureSet& set : S.portraits)
    if (set.frames) FreePictureSet(&set);
  FreeSurface(&S.view);
  S.open = 0;
  FullRedraw = 1;
}

RacePlay HumanBetTurn(HorseRaceState& r, int32_t seat) {
  // A default play means a pass. It is returned when the player passes, when his time runs out and
  // when the link is lost.
  RacePlay play;
  if (!S.open || !IsRaceSeatIndex(seat)) return play;
  RaceHand hand;
  // The player works on this copy, and r.hand changes only at WriteBack.
  hand.Start(r.hand[seat]);
  ButtonRecord pass = MakeButton(kPassX, kPassY, kPassButton, 5, 2, 100);
  TableInput in{&hand, &pass, seat};
  if (NetGameFlag) StartDecisionTimer(kTimerRow, 5, 5);
  ResetInput();
  while (true) {
    if (PollRace(r)) break;
    const int32_t x = InputState.CursorX, y = InputState.CursorY;
    if (InputState.RightButton == 2) {
      if (hand.PutBack() == RaceHandEvent::Returned) SoundManager.PlaySoundEffect(0, 1);
    }
    // True only at the start of a press, so holding the button does not act again each frame.
    if (InputState.LeftButton == 1 && !InputState.Pressing) {
      // A press acts at once: it picks a card up or puts the carried one down.
      if (hand.carried < 0 && RacePassButtonAt(x, y)) PressRect(kPassX, kPassY, kPassX + 89, kPassY + 33);
      else PressRect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
      const int32_t j = RaceHandSlotAt(x, y);
      if (j >= 0) {
        // The card to be paid for is the carried one, or the one in the slot if nothing is
        // carried. PressSlot gets the answer and may report TooDear.
        const int32_t card = hand.carried < 0 ? hand.slots[j] : hand.carried;
        const RaceHandEvent e = hand.PressSlot(j, CanPickUpRaceCard(r, seat, card));
        if (e == RaceHandEvent::TooDear) SoundManager.PlaySoundEffect(48, 1);
        else if (e != RaceHandEvent::Nothing) SoundManager.PlaySoundEffect(73, 1);
      }
    } else if (InputState.LeftButton == 2) {
      // Asked before EndPress, which closes the press that this test is about.
      const bool onPass = RectClicked(kPassX, kPassY, kPassX + 89, kPassY + 33);
      EndPress();
      if (hand.carried >= 0) {
        const int32_t row = RaceHorseRowAt(x, y);
        // The row test comes first, so the rules are not asked about a release beside the rows. A
        // release that is not played leaves the turn running.
        if (hand.ReleaseOnHorse(row, row >= 0 && CanPlayRaceCard(r, hand.carried, row)) == RaceHandEvent::Played) {
          play.horse = hand.playHorse;
          play.slot = hand.playSlot;
          // The played card is still in its slot at this point; ApplyRacePlay empties the slot
          // later.
          play.card = hand.slots[hand.playSlot];
          break;
        }
      } else if (onPass && hand.ReleaseOnPass() == RaceHandEvent::Passed) {
        SoundManager.PlaySoundEffect(0, 1);
        break;
      }
    }
    // The time limit exists only in network games; a local player may think as long as he likes.
    if (NetGameFlag && IsDecisionTimeUp()) break;
    DrawTable(r, in);
    if (hand.carried >= 0 && RaceHorseRowAt(x, y) >= 0) KeepRaceFrame("drag");
  }
  // Reached from every way out of the loop. The slot in the play refers to this arrangement, so
  // the model's hand must have it before the play is applied.
  hand.WriteBack(r.hand[seat]);
  if (NetGameFlag) DecisionTimerActive = 0;
  ResetInput();
  return play;
}

void DrawBettingFrame(HorseRaceState& r) {
  if (!S.open) return;
  DrawTable(r, TableInput{});
}

void ShowRacePlay(HorseRaceState& r, int32_t seat, const RacePlay& play) {
  if (!S.open || !IsRaceSeatIndex(seat)) return;
  // Stays in use for a play without a horse.
  const char* key = "Pass";
  if (play.horse >= 0 && IsRaceChip(play.card)) {
    key = "Chips";
    SoundManager.PlayWave("snd\\h00.wav", 0);
  } else if (play.horse >= 0 && IsRaceItem(play.card)) {
    key = IsBadRaceItem(play.card) ? "Bad" : "Good";
    // Cards up to 5, which change ratings, have one sound and the remaining items another.
    SoundManager.PlayWave(play.card <= 5 ? "snd\\h01.wav" : "snd\\h02.wav", 0);
  }
  Say(r, seat, key, 0);
  S.marker = seat;
  const uint32_t start = GameClock();
  int32_t kept = 0;
  // Unsigned subtraction gives the right elapsed time even if the clock wraps round.
  while (GameClock() - start <= static_cast<uint32_t>(PopupDelay)) {
    if (PollRace(r)) break;
    DrawTable(r, TableInput{});
    if (!kept && (r.turn == 10 || r.turn == RACE_BET_TURNS)) KeepRaceFrame(r.turn == 10 ? "table" : "table_end");
    kept = 1;
  }
  // Takes the bubble down and gives the turn marker back to the model, also when the link was
  // lost.
  EndSpeech();
  S.marker = -1;
}

void ShowRaceCountdown(HorseRaceState& r) {
  if (!S.open) return;
  SoundManager.PlayWave("snd\\count.wav", 0);
  const uint32_t start = GameClock();
  ResetInput();
  int32_t shown = -1;
  // Starts at frame 0 and then follows the clock, so a slow machine skips pictures and does not
  // lengthen the countdown. Frame 6 ends it.
  for (int32_t frame = 0; frame < 6; frame = RaceCountdownFrame(GameClock() - start)) {
    if (PollRace(r)) break;
    if (frame != shown) FullRedraw = 1;
    shown = frame;
    DrawRaceView(r, 0);
    // Frame 5 is placed 100 pixels further left than the others.
    RedrawFrame(Set(COUNT), frame, frame == 5 ? 204 : 304, 96);
    PresentFrame(&CursorPictures, CursorFrame);
    if (frame == 3) KeepRaceFrame("countdown");
  }
  // Both clocks start with the first running sound, so RaceFieldFrame waits a full four seconds
  // before it repeats it.
  S.runSound = GameClock();
  S.runStep = S.runSound;
  SoundManager.PlayWave("snd\\run.wav", 0);
}

void RaceFieldFrame(HorseRaceState& r) {
  if (!S.open) return;  // the race's own loop polls and checks the link
  // The running sound is started again every four seconds for as long as the race lasts.
  if (GameClock() - S.runSound >= 4000) {
    S.runSound = GameClock();
    SoundManager.PlayWave("snd\\run.wav", 0);
  }
  DrawRaceView(r, 1);
  PresentFrame(&CursorPictures, CursorFrame);
  if (r.ticks == 4) KeepRaceFrame("field");
}

void ShowRacePrize(HorseRaceState& r) {
  if (!S.open) return;
  SoundManager.StopWave("snd\\run.wav");
  PlayMusicTrack(kMusic, 1);
  ButtonRecord ok = MakeButton(363, 252, kOkButton, 3, 2, 100);
  const uint32_t start = GameClock();
  ResetInput();
  FullRedraw = 1;
  // The page closes by itself after RACE_PAGE_MS, so nobody has to press OK.
  while (GameClock() - start < RACE_PAGE_MS) {
    if (PollRace(r)) break;
    // The OK button only shortens the page: nothing depends on when it closes.
    if (InputState.LeftButton == 1 && !InputState.Pressing) ButtonPressed(Set(PRIZE), &ok);
    if (InputState.LeftButton == 2) {
      const bool done = ButtonClicked(Set(PRIZE), &ok);
      EndPress();
      if (done) break;
    }
    DrawRaceView(r, 0);
    RedrawFrame(Set(PRIZE), kPrizeTop, 175, 18);
    RedrawFrame(Set(PRIZE), kPrizeBottom, 175, 154);
    for (int32_t k = 0; k < HORSE_COUNT; ++k) {
      // k is the place and h the horse that took it. Columns are 108 apart, so second place is at
      // x 305, and horses are numbered from 1 for the player. A place not yet filled, -1, is
      // skipped.
      const int32_t h = r.finishOrder[k];
      if (h < 0 || h >= HORSE_COUNT) continue;
      const int32_t x = 197 + 108 * k;
      RedrawFrame(Set(PRIZE), h, x, 82);
      RedrawSpriteNumber(&BoardDigital, h + 1, x + 46, 166, kGainDigit, -10, 0);
    }
    if (r.finishOrder[0] >= 0 && r.finishOrder[0] < HORSE_COUNT) {
      // The winner's rating is shown in the same form as in the betting rows: 25 reads as 2.5.
      const int32_t rating = std::max(0, HorseTable[r.finishOrder[0]].rating);
      RedrawSpriteNumber(&BoardDigital, rating % 10, 436, 222, kDigit, -8, 0);
      RedrawFrame(&BoardDigital, kPoint, 428, 222);
      RedrawSpriteNumber(&BoardDigital, rating / 10, 420, 222, kDigit, -8, 0);
    }
    DrawButton(Set(PRIZE), &ok, 1);
    PresentFrame(&CursorPictures, CursorFrame);
    if (GameClock() - start > RACE_PAGE_MS / 2) KeepRaceFrame("prize");
  }
  ResetInput();
}

void ShowRaceSettlement(HorseRaceState& r) {
  if (!S.open) return;
  const uint32_t start = GameClock();
  int32_t shown = -1;
  while (true) {
    if (PollRace(r)) break;
    const int32_t step = RaceSettlementStep(GameClock() - start, PopupDelay);
    if (step >= 4) break;
    // The speaker changes only when the clock reaches a new step. The old bubble is closed first
    // so that its face returns to normal, and steps 0 to 3 are the seats.
    if (step != shown) {
      FullRedraw = 1;
      EndSpeech();
      // The line depends on the winnings alone, so a seat that won less than it spent still gets
      // the winning line.
      if (step >= 0) Say(r, step, r.winnings[step] > 0 ? "Win" : "Lose", 1);
      shown = step;
    }
    DrawRaceView(r, 0);
    RedrawFrame(Set(PRIZE), kSettlePage, 175, 18);
    for (int32_t s = 0; s < RACE_SEATS; ++s) {
      // The net result of the race, counting chips, item prices and winnings. A start of 5000 with
      // a 500 chip, a 200 item and 1250 won ends at 5550 and shows 550.
      const int32_t x = 199 + 106 * s, change = r.seats[s].stake - r.startStake[s];
      // The speaking seat keeps the face from its talk line; the others show look 1 for a gain, 3
      // for a loss and 0 for no change.
      const int32_t look = s == S.speech.seat ? S.looks[s] : change > 0 ? 1 : change < 0 ? 3 : 0;
      RedrawFace(r, s, look, x, 62);
      RedrawSigned(change, x + 10, 198);
    }
    RedrawBubble(r);
    PresentFrame(&CursorPictures, CursorFrame);
    if (step == 1) KeepRaceFrame("settlement");
  }
  // The last speaker's bubble is still open when the loop ends, so it is closed here.
  EndSpeech();
}
