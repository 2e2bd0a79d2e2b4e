// The dice roll, its network message and replay, and the rolling head and dice animations.
#include "board/turn/dice.h"

#include <cstring>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_draw.h"
#include "board/map/map_view.h"
#include "board/rules/rules.h"
#include "board/turn/board_screen.h"
#include "board/turn/walk.h"
#include "board/rules/walk_rules.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {

// The highest count two dice can show; the candidate table has one entry more, so a count is its
// own index.
constexpr int kMaxSteps = 12;

bool TwoDice() { return CurrentMaster >= 0 && CurrentMaster < MASTER_COUNT && Masters.HasDoubleDice(CurrentMaster); }

// A cell off the map, or a board without CellStates, reads as plain, so callers may pass a
// predicted cell unchecked.
int32_t KindOf(int32_t cell) { return BoardCellInMap(cell) && CellStates ? CellStates[cell].kind : kCellPlain; }

// Steps 5 to 8 of the roll: the quiet walk, the steps, the event flag, the passed cities and the
// development change the walker's passing days give them.
void PlanWalk(int k, const DiceCandidate& c) {
  const MasterRecord& r = MasterRecords[CurrentMaster];
  WalkQuietly(r.cell, r.facing, k);
  StepsLeft = k;
  // Restored from the candidate's own copy, because evaluating later counts overwrites the
  // globals. A candidate that lands on a warp cell or is not allowed carries zeros here, so its
  // walk starts with no passed cities.
  PassedEventCellFlag = c.eventSquare;
  for (int i = 0; i < CITY_COUNT; ++i) {
    CitySiteRecord& s = CitySiteRecords[i];
    s.passed = c.passed[i];
    s.passPending = 0;
    s.passApplied = 0;
  }
  // The passed marks stay set even without a development change, since the walk also needs them
  // for the passing toll.
  if (r.passGainDays == 0 && r.passLossDays == 0) return;
  for (int i = 0; i < CITY_COUNT; ++i) {
    CitySiteRecord& s = CitySiteRecords[i];
    if (!s.passed) continue;
    // A tenth of the development, capped: 32000 gives 3200, 80000 gives 5000. The amount is fixed
    // now and applied when the piece reaches the city; gain days win if both kinds are running.
    int32_t change = Cities.GetDevelopment(i) / 10;
    if (change > 5000) change = 5000;
    s.passChange = r.passGainDays == 0 ? -change : change;
    s.passPending = 1;
  }
}

// With i running from 24 to 27, the roller shows 24 to 27 with one die or 8 to 11 with two, and
// the other seats show 12 to 15.
int32_t RollingHeadFrame(int seat, int32_t i) {
  const int m = SeatTable[seat];
  if (m < 0 || m >= MASTER_COUNT || MasterRecords[m].eliminated) return -1;
  if (seat == GameState.turnSeat) return TwoDice() ? i - 16 : i;
  return i - 12;
}

// DrawBoardChrome takes a plain function pointer that receives just the seat, so the animation
// frame reaches the callback through this variable.
int32_t HeadFrameNow = 24;
int32_t HeadWhileRolling(int seat) { return RollingHeadFrame(seat, HeadFrameNow); }
int32_t HeadWhileDice(int seat) {
  const int m = SeatTable[seat];
  if (m < 0 || m >= MASTER_COUNT || MasterRecords[m].eliminated) return -1;
  return seat == GameState.turnSeat ? 11 : 15;
}

void DrawRollFrame(int32_t (*heads)(int)) {
  DrawBoardMap(BoardMap.cameraCell);
  DrawBoardChrome(0, heads);
  UpdateNetChat();
}

}  // namespace

// The current master counts too, so a walk that would end on his own cell finds it taken.
// Eliminated masters block nothing.
int SeatMasterAtCell(int32_t cell) {
  for (int32_t m : SeatTable) {
    if (m < 0 || m >= MASTER_COUNT || MasterRecords[m].eliminated) continue;
    if (MasterRecords[m].cell == cell) return m;
  }
  return -1;
}

void EvaluateDiceCandidate(int k, DiceCandidate* out) {
  std::memset(out, 0, sizeof *out);
  const int m = CurrentMaster;
  const MasterRecord& r = MasterRecords[m];
  const int32_t c = PredictWalk(r.cell, r.facing, k);
  if (CellWarpId(c) == -1) {
    out->allowed = SeatMasterAtCell(c) == -1;
    if (out->allowed) {
      const int32_t kind = KindOf(c);
      // Landing on kind 11 or 12 is not passing it: with the flag cleared, the walk collects no
      // pass bonus there.
      out->eventSquare = PassedEventCellFlag && kind != 11 && kind != 12;
      for (int i = 0; i < CITY_COUNT; ++i) out->passed[i] = CitySiteRecords[i].passed;
    }
  } else {
    // A warp cell sends the piece on to its partner, so the partner must be free.
    const int32_t partner = FindWarpPartner(c);
    out->allowed = SeatMasterAtCell(partner >= 0 ? partner : c) == -1;
  }
  if (!out->allowed) return;
  // Unowned cities, the roller's own and other cells keep weight 2. Another master's city weighs 4
  // on the host or for a computer roller; otherwise 4 if a computer owns it and 1 if not.
  out->weight = 2;
  const int32_t kind = KindOf(c);
  if (kind >= kCellCityBase && kind - kCellCityBase < CITY_COUNT) {
    const int32_t owner = CityRecords[kind - kCellCityBase].owner;
    if (owner >= 0 && owner < MASTER_COUNT && owner != m) {
      if (HostFlag || r.controller == CONTROL_COMPUTER) out->weight = 4;
      else out->weight = MasterRecords[owner].controller == CONTROL_COMPUTER ? 4 : 1;
    }
  }
}

int DrawStepCount(const DiceCandidate* candidates, int n, int network) {
  int allowed = 0;
  int32_t total = 0;
  for (int k = 1; k <= n; ++k) {
    if (!candidates[k].allowed) continue;
    ++allowed;
    total += candidates[k].weight;
  }
  if (allowed == 0 || (network && total <= 0)) {
    // Every landing cell is taken: an ordinary draw rather than a draw that never ends.
    a_log("[RollDice] no step count is free; plain draw\n");
    return n == 12 ? RandomBelow(11) + 2 : RandomBelow(6) + 1;
  }
  if (network) {
    // With weights 2, 4 and 1 for counts 1, 2 and 3 the total is 7: picks 0-1 give 1, picks 2-5
    // give 2, and pick 6 gives 3.
    const int32_t pick = RandomBelow(static_cast<uint32_t>(total));
    int32_t running = 0;
    for (int k = 1; k <= n; ++k) {
      if (!candidates[k].allowed) continue;
      running += candidates[k].weight;
      if (running > pick) return k;
    }
  }
  // Ends because at least one count is allowed. Allowed counts are equally likely, so with two
  // dice a 2 comes up as often as a 7.
  for (;;) {
    const int k = RandomBelow(static_cast<uint32_t>(n)) + 1;
    if (candidates[k].allowed) return k;
  }
}

void RollDice() {
  const int m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT) return;
  const bool two = TwoDice();
  const int n = two ? 12 : 6;
  static DiceCandidate candidates[kMaxSteps + 1];
  for (int k = 1; k <= n; ++k) {
    EvaluateDiceCandidate(k, &candidates[k]);
    if (!NetGameFlag) candidates[k].weight = candidates[k].allowed;
  }
  if (two) {
    // Two dice cannot show 1; if it were drawn, the face loop below would never end.
    candidates[1].allowed = 0;
    candidates[1].weight = 0;
  }
  const int k = DrawStepCount(candidates, n, NetGameFlag);
  if (two) {
    // Faces are zero-based, hence the + 2: for k = 7, faces 2 and 3 fit and show as 3 and 4.
    do {
      DieFace1 = RandomBelow(6);
      DieFace2 = RandomBelow(6);
    } while (DieFace1 + DieFace2 + 2 != k);
  } else {
    DieFace1 = k - 1;
  }
  PlanWalk(k, candidates[k]);
  if (NetGameFlag) {
    const DiceRollMessage message{DieFace1, DieFace2, k};
    SendNetMessage(kDiceMessage, &message, sizeof message);
  }
}

void ReplayDiceRoll() {
  // Cleared before the checks, so a refused roll is used up as well.
  RemoteActionKind = -1;
  const int m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT) return;
  // The network layer checked the message; a count no die can show is refused here as well.
  const int n = TwoDice() ? 12 : 6;
  if (StepsLeft < 1 || StepsLeft > n) {
    a_log("[ReplayDiceRoll] steps %d refused\n", StepsLeft);
    StepsLeft = 0;
    return;
  }
  CenterViewOnCell(MasterRecords[m].cell);
  FullRedraw = 1;
  // Plans from the received count without drawing again; the faces shown later are the ones
  // already in DieFace1 and DieFace2.
  PlanWalkForSteps(StepsLeft);
  AnimateRollingHead();
  SoundManager.PlaySoundEffect(2, 1);
  ShowDiceRoll();
  FullRedraw = 1;
  ClearDirtyRects();
  TurnPhase = 2;
}

void PlanWalkForSteps(int k) {
  if (CurrentMaster < 0 || CurrentMaster >= MASTER_COUNT) return;
  DiceCandidate c;
  EvaluateDiceCandidate(k, &c);
  PlanWalk(k, c);
}

int RunDiceRoll() {
  // The result is settled, and sent in a network game, before the animations start; they merely
  // display it.
  RollDice();
  AnimateRollingHead();
  SoundManager.PlaySoundEffect(2, 1);
  ShowDiceRoll();
  FullRedraw = 1;
  ClearDirtyRects();
  return 0;
}

void AnimateRollingHead() {
  FullRedraw = 1;
  CursorVisible = 0;
  ResetInput();
  for (int32_t i = 24; i <= 27; ++i) {
    HeadFrameNow = i;
    const uint32_t start = GameClock();
    do {
      PollInput();
      DrawRollFrame(HeadWhileRolling);
      // Presenting inside a do loop shows the frame at least once, however slow the drawing is.
      PresentFrame(&CursorPictures, CursorFrame);
    } while (GameClock() - start <= 160);
  }
}

void ShowDiceRoll() {
  PictureSet dice;
  LoadPictureSet(&dice, "interface\\dice", -1, 0);
  FullRedraw = 1;
  CursorVisible = 0;
  ResetInput();
  const bool two = TwoDice();
  auto frame = [&](int32_t f, int32_t g) {
    PollInput();
    DrawRollFrame(HeadWhileDice);
    DrawFrameMarked(&dice, f, 0, 0);
    if (two) DrawFrameMarked(&dice, g, 0, 0);
    PresentFrame(&CursorPictures, CursorFrame);
  };
  // The tumbling pictures are 0 to 6 for the first die and 13 to 19 for the second.
  for (int32_t f = 0; f <= 6; ++f) {
    const uint32_t start = GameClock();
    do frame(f, f + 13);
    while (GameClock() - start <= 80);
  }
  const uint32_t start = GameClock();
  // The resting faces follow each tumbling run: 7 to 12 and 20 to 25. Faces 2 and 3 draw pictures
  // 9 and 23; with one die the second number is ignored.
  do frame(DieFace1 + 7, DieFace2 + 20);
  while (GameClock() - start <= 300);
  if (dice.frames) FreePictureSet(&dice);
}
