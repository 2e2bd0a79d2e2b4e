// The horse race's flow: the set-up (with the server's table and seeds in a network game), the
// twenty betting turns, the race, places and payout, and the stakes handed back to the gathering.
// Every wait for another machine is bounded and ends the same way on every machine.
#include "venues/minigames/horse_race.h"

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/records.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"
#include "venues/minigames/horse_race_net.h"
#include "venues/minigames/horse_race_screens.h"

int32_t HorseRacesRun = 0;

namespace {

constexpr uint32_t kResendMs = 200;          // pace of the server's repeated 303 and 308
constexpr uint32_t kTableWaitMs = 3000;      // set-up: 303 and the clients' ready marks
constexpr uint32_t kPlayReadyWaitMs = 3000;  // after a computer's turn
constexpr uint32_t kPositionsWaitMs = 2000;  // the race's end: 308 and the ready marks
constexpr int32_t kPassType = 306;

// Network waits follow the wall clock, also on the headless backend's virtual clock.
uint32_t NetNow() { return static_cast<uint32_t>(plat::real_ms()); }

bool Networked() { return NetGameFlag != 0; }
bool IsServer() { return Networked() && IsNetServer.load(); }
bool IsClient() { return Networked() && !IsNetServer.load(); }

// The link check of every loop: once it ends the game the race stops where it is.
bool LinkHolds(HorseRaceState& r) {
  if (Networked() && (CheckNetLink() || HorseNet.linkLost)) r.linkLost = 1;
  return !r.linkLost;
}

// One pass of a waiting loop: input and queued messages, the link check, a short pause.
bool WaitStep(HorseRaceState& r) {
  PollInput();
  if (!LinkHolds(r)) return false;
  plat::sleep_ms(1);
  return true;
}

bool IsMasterSeat(const RaceSeat& s) { return s.participant >= 0 && s.participant < RACE_HOUSE_FIRST; }
bool OnAutomaticPlay(const RaceSeat& s) {
  return IsMasterSeat(s) && MasterRecords[s.participant].controller == CONTROL_AUTO;
}

// A player who dropped is played by the computer from then on.
void UpdateSeatKinds(HorseRaceState& r) {
  for (RaceSeat& s : r.seats)
    if (IsMasterSeat(s) && s.kind != RACE_COMPUTER && MasterRecords[s.participant].controller == CONTROL_COMPUTER)
      s.kind = RACE_COMPUTER;
}

// ---- Ready marks (server) -----------------------------------------------------------------------

void ClearRemoteReady(const HorseRaceState& r) {
  for (const RaceSeat& s : r.seats)
    if (s.kind == RACE_REMOTE && IsMasterSeat(s)) HorseReady[s.participant] = 0;
}

void MarkReadyExceptRemote(const HorseRaceState& r) {
  for (int32_t& m : HorseReady) m = 1;
  ClearRemoteReady(r);
}

bool AllReady() {
  for (int32_t m : HorseReady)
    if (!m) return false;
  return true;
}

// Waits until every master is ready or `limit` passed, calling `resend` at once and then every
// 200 ms; then the remote humans' marks are cleared for the next wait.
template <typename Resend>
void AwaitReady(HorseRaceState& r, uint32_t limit, Resend resend) {
  const uint32_t start = NetNow();
  uint32_t sent = start;
  resend();
  while (!AllReady() && NetNow() - start <= limit && WaitStep(r)) {
    if (NetNow() - sent >= kResendMs) {
      resend();
      sent = NetNow();
    }
  }
  ClearRemoteReady(r);
}

// ---- Set-up --------------------------------------------------------------------------------------

// Step 4 of the set-up: the horse table (and in a network game the seeds) on this machine.
void ShareHorseTable(HorseRaceState& r) {
  if (!Networked()) {
    LoadHorseData();
    return;
  }
  if (IsServer()) {
    MarkReadyExceptRemote(r);
    uint32_t seeds[HORSE_COUNT];
    DrawRaceSeeds(seeds);
    for (int h = 0; h < HORSE_COUNT; ++h) HorseNet.seeds[h] = seeds[h];
    LoadHorseData();
    AwaitReady(r, kTableWaitMs, [&seeds] { SendHorseTable(seeds); });
    return;
  }
  const uint32_t start = NetNow();
  while (!HorseNet.tableCame && NetNow() - start <= kTableWaitMs && WaitStep(r)) {
  }
  // A 303 after the wait would change the ratings in the middle of the race.
  HorseNet.tableClosed = 1;
  if (HorseNet.tableCame) SendHorseReady(OwnMaster);
  else a_log("[horse] no horse table from the server: this machine races on its own table");
}

// ---- Betting --------------------------------------------------------------------------------------

// Whether a queued play may speak for the seat: a human's own machine, the server for a computer.
bool SenderMaySpeakFor(const RaceSeat& s, int32_t sender) {
  if (!IsSeatIndex(sender)) return false;
  if (s.kind == RACE_COMPUTER) return NetSeats[sender].isServer != 0;
  return s.kind == RACE_REMOTE && NetSeats[sender].master == s.participant;
}

// Waits for another machine's play of this turn. false when the wait ended without one (the link
// check ended the game, the seat passed to this machine, or the wait ran out): the betting loop
// then looks at the seat again.
bool AwaitRemotePlay(HorseRaceState& r, int32_t seat, RacePlay* play) {
  const uint32_t start = NetNow();
  for (;;) {
    HorseNetPlay p;
    while (TakeHorseNetPlay(r.turn + 1, &p)) {
      if (!SenderMaySpeakFor(r.seats[seat], p.sender)) {
        DropNetMessage("not the machine of the race seat whose play it is", p.type, p.sender, p.type == kPassType ? 4 : 12);
        continue;
      }
      play->horse = p.type == kPassType ? -1 : p.horse;
      play->card = p.type == kPassType ? -1 : p.card;
      play->slot = -1;
      return true;
    }
    if (!WaitStep(r)) return false;
    UpdateSeatKinds(r);
    const RaceSeat& s = r.seats[seat];
    if (s.kind == RACE_COMPUTER && IsServer()) return false;
    if (NetNow() - start > RemoteWaitLimitMs()) {
      // The machine that decides is taken for gone, as in every remote wait.
      const int32_t saved = CurrentMaster;
      if (IsMasterSeat(s)) CurrentMaster = s.participant;
      if (!GiveUpRemoteWait(kPassType)) r.linkLost = 1;
      CurrentMaster = saved;
      return false;
    }
    if (!r.silent) DrawBettingFrame(r);
  }
}

// ---- The race ---------------------------------------------------------------------------------------

void TakeServerPositions(HorseRaceState& r) {
  for (int h = 0; h < HORSE_COUNT; ++h) r.position[h] = HorseNet.positions[h];
  r.over = 1;
}

// Step 4's exchange at the end of a network race: the server's positions decide.
void AgreeOnPositions(HorseRaceState& r) {
  if (IsServer()) {
    MarkReadyExceptRemote(r);
    const int32_t* positions = r.position;
    AwaitReady(r, kPositionsWaitMs, [positions] { SendHorsePositions(positions); });
    return;
  }
  const uint32_t start = NetNow();
  while (!HorseNet.positionsCame && NetNow() - start <= kPositionsWaitMs && WaitStep(r)) {
  }
  if (HorseNet.positionsCame) TakeServerPositions(r);
  SendHorseReady(OwnMaster);
}

}  // namespace

void RunRaceBetting(HorseRaceState& r) {
  r.phase = RACE_PHASE_BETTING;
  while (r.turn < RACE_BET_TURNS && LinkHolds(r)) {
    UpdateSeatKinds(r);
    const int32_t seat = RaceTurnSeat(r, r.turn);
    const int32_t kind = r.seats[seat].kind;
    const bool mine = kind == RACE_LOCAL || (kind == RACE_COMPUTER && (!Networked() || IsServer()));
    RacePlay play;
    if (mine) {
      // A ready mark left from an earlier human turn must not answer for this one.
      if (kind == RACE_COMPUTER && IsServer()) ClearRemoteReady(r);
      play = kind == RACE_LOCAL && !r.silent && !OnAutomaticPlay(r.seats[seat]) ? HumanBetTurn(r, seat)
                                                                                : ChooseRacePlayAi(r, seat);
    } else if (!AwaitRemotePlay(r, seat, &play)) {
      continue;
    }
    ApplyRacePlay(r, seat, play);
    if (Networked()) {
      if (mine) SendHorsePlay(r.lastPlay, r.turn);
      else if (IsClient()) SendHorseReady(OwnMaster);
    }
    if (!r.silent) ShowRacePlay(r, seat, r.lastPlay);
    if (mine && kind == RACE_COMPUTER && IsServer()) AwaitReady(r, kPlayReadyWaitMs, [] {});
  }
}

void RunHorseRaceRun(HorseRaceState& r) {
  uint32_t seeds[HORSE_COUNT];
  if (Networked()) {
    for (int h = 0; h < HORSE_COUNT; ++h) seeds[h] = HorseNet.seeds[h];
  } else {
    DrawRaceSeeds(seeds);
  }
  for (int h = 0; h < HORSE_COUNT; ++h) r.seed[h] = seeds[h];
  StartRaceRun(r);
  if (r.silent) {
    // Resolved at once: the race's own clock runs on to the line.
    AdvanceRace(r, UINT32_MAX - 1);
  } else {
    ShowRaceCountdown(r);
    const uint32_t start = GameClock();
    while (!r.over) {
      PollInput();
      if (!LinkHolds(r)) return;
      if (HorseNet.positionsCame && IsClient()) {
        TakeServerPositions(r);
        break;
      }
      AdvanceRace(r, GameClock() - start);
      RaceFieldFrame(r);
    }
  }
  if (Networked()) AgreeOnPositions(r);
  if (r.linkLost) return;
  PlaceHorses(r);
  PayRaceWinnings(r);
}

// ---- The whole race -----------------------------------------------------------------------------------

void RunHorseRace(int32_t visitor, int32_t participants[RACE_SEATS], int32_t stakes[RACE_SEATS],
                  const int32_t kinds[RACE_SEATS]) {
  (void)visitor;  // the gathering's seat 0 is the visitor: he plays the first turn
  HorseRaceState& r = HorseRace;
  BeginHorseNet();
  int32_t race[RACE_SEATS];
  // A player on automatic play is the computer's alone; in a network game his own machine plays
  // him as at the controls, since the others see a player there and wait for his machine's plays.
  for (int g = 0; g < RACE_SEATS; ++g)
    race[g] = kinds[g] == CONTROL_AUTO ? (Networked() ? RACE_LOCAL : RACE_COMPUTER) : kinds[g];
  SeatHorseRace(r, participants, stakes, race);
  r.silent = ShowBattles ? 0 : 1;
  if (PopupDelay == 0) PopupDelay = 600;
  ShareHorseTable(r);
  DealHorseRace(r);
  LoadHorseItems();
  if (!r.silent) OpenHorseRaceScreens(r);
  RunRaceBetting(r);
  if (!r.linkLost) RunHorseRaceRun(r);
  if (!r.silent && !r.linkLost) {
    r.phase = RACE_PHASE_PRIZE;
    ShowRacePrize(r);
    r.phase = RACE_PHASE_SETTLEMENT;
    ShowRaceSettlement(r);
  }
  r.phase = RACE_PHASE_END;
  for (int g = 0; g < RACE_SEATS; ++g)
    for (const RaceSeat& s : r.seats)
      if (s.participant == participants[g]) stakes[g] = s.stake;
  SaveHorseRatings();
  if (!r.silent) FreeHorseRaceScreens();
  ResetHorseNet();
  ++HorseRacesRun;
}
