// The dice gamble's rules over four seats, the game resolved without a screen (on one machine, or
// in a network game with the rolls of the machine that draws them), and message group 2.
#include "venues/minigames/dice_gamble.h"

#include <cstring>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"
#include "venues/minigames/dice_net.h"

DiceRollSource ScriptedDiceRolls = nullptr;
DiceTable LastDiceGame;
DiceNetState DiceNet;

namespace {

int32_t Games = 0;

// A game cannot last this many rolls unless the dice are broken (each roll ends it with a
// chance of at least 1 in 9): then the stakes stand as they are.
constexpr int32_t kMostRolls = 2000;

int32_t W(const char* p, int32_t at) { return PayloadWord(p, at); }

}  // namespace

// ---- Rules ------------------------------------------------------------------------------------------

void BeginDiceTable(DiceTable& t, int32_t first, const int32_t participants[kDiceSeats],
                    const int32_t stakes[kDiceSeats], const int32_t kinds[kDiceSeats]) {
  t = DiceTable{};
  for (int s = 0; s < kDiceSeats; ++s) {
    t.participant[s] = participants[s];
    t.stake[s] = stakes[s];
    // A player on automatic play is played by his own machine in a network game, as at the
    // controls: the others see a player there and wait for his machine's rolls.
    t.kind[s] = NetGameFlag && kinds[s] == CONTROL_AUTO ? CONTROL_LOCAL : kinds[s];
  }
  t.roller = t.lastRoller = (first >= 0 && first < kDiceSeats) ? first : 0;
}

void PayDiceAntes(DiceTable& t) {
  for (int s = 0; s < kDiceSeats; ++s) {
    t.stake[s] -= kDiceAnte;
    t.pot += kDiceAnte;
  }
}

int IsDiceSeatOut(const DiceTable& t, int32_t seat) { return t.mood[seat & 3] == kMoodOut; }

int CountDiceSeatsOut(const DiceTable& t) {
  int n = 0;
  for (int s = 0; s < kDiceSeats; ++s) n += IsDiceSeatOut(t, s);
  return n;
}

int32_t NextDiceSeat(const DiceTable& t, int32_t seat) {
  for (int i = 1; i <= kDiceSeats; ++i) {
    const int32_t s = (seat + i) % kDiceSeats;
    if (!IsDiceSeatOut(t, s)) return s;
  }
  return seat;
}

DiceOutcome OutcomeOfSum(int32_t sum) {
  switch (sum) {
    case 7: return DiceOutcome::Pay7;
    case 8: return DiceOutcome::Take8;
    case 9: return DiceOutcome::Grab9;
    case 10: return DiceOutcome::Out10;
    default: return DiceOutcome::Nothing;
  }
}

DiceOutcome ApplyDiceRoll(DiceTable& t, int32_t sum) {
  const int32_t r = t.roller;
  t.lastRoller = r;
  t.lastSum = sum;
  ++t.rolls;
  const DiceOutcome o = OutcomeOfSum(sum);
  switch (o) {
    case DiceOutcome::Pay7:
      t.stake[r] -= kDiceStep;
      t.pot += kDiceStep;
      if (t.stake[r] <= 0) t.mood[r] = kMoodOut;
      break;
    case DiceOutcome::Take8:
      t.stake[r] += kDiceStep;
      t.pot -= kDiceStep;
      if (t.pot <= 0) t.ended = 1;
      break;
    case DiceOutcome::Grab9:
      t.stake[r] += t.pot;
      t.pot = 0;
      t.ended = 1;
      break;
    case DiceOutcome::Out10:
      t.mood[r] = kMoodOut;
      break;
    case DiceOutcome::Nothing:
      break;
  }
  if (t.ended) return o;
  t.roller = NextDiceSeat(t, r);
  if (CountDiceSeatsOut(t) >= 3) {
    // The one seat left takes the pot, even an empty one.
    t.lastWinner = t.roller;
    t.stake[t.roller] += t.pot;
    t.pot = 0;
    t.ended = 1;
  } else if (t.rolls >= kMostRolls) {
    a_log("[dice] %d rolls without an end: the stakes stand", t.rolls);
    t.ended = 1;
  }
  return o;
}

DiceOutcome ApplyDiceFaces(DiceTable& t, int32_t dieA, int32_t dieB) {
  if (t.rolls < 64) t.faces[t.rolls] = dieA * 16 + dieB;
  return ApplyDiceRoll(t, DiceSum(dieA, dieB));
}

void DrawDiceRoll(int32_t* dieA, int32_t* dieB) {
  if (ScriptedDiceRolls) {
    ScriptedDiceRolls(dieA, dieB);
    return;
  }
  *dieA = RandomBelow(6);
  *dieB = RandomBelow(6) + 6;
}

int32_t DicePortrait(int32_t participant) {
  switch (participant) {
    case 4: return 5;
    case 5: return 6;
    case 6: return 4;
    default: return participant;
  }
}

void ResolveDiceGamble(DiceTable& t) {
  for (int16_t& m : t.mood) m = kMoodNormal;
  PayDiceAntes(t);
  while (!t.ended) {
    int32_t a = 0, b = 0;
    DrawDiceRoll(&a, &b);
    ApplyDiceFaces(t, a, b);
  }
}

int32_t DiceGameCount() { return Games; }

// ---- Who draws, in a network game ---------------------------------------------------------------

int32_t DiceRollingSeat(const DiceTable& t) {
  auto plays = [&](int32_t s) {
    if (!NetSeatInUse(s)) return false;
    for (int i = 0; i < kDiceSeats; ++i)
      if (t.participant[i] == NetSeats[s].master && t.participant[i] < kDiceHouseFirst) return true;
    return false;
  };
  int32_t server = -1;
  for (int s = 0; s < NET_SEATS; ++s)
    if (NetSeatInUse(s) && NetSeats[s].isServer) server = s;
  if (server >= 0 && plays(server)) return server;
  for (int s = 0; s < NET_SEATS; ++s)
    if (plays(s)) return s;
  // Nobody seated plays: the server draws for the computers, as it decides for them elsewhere.
  return server;
}

void RefreshDiceSeatKinds(DiceTable& t) {
  for (int s = 0; s < kDiceSeats; ++s) {
    const int32_t m = t.participant[s];
    if ((t.kind[s] == CONTROL_LOCAL || t.kind[s] == CONTROL_REMOTE) && IsMasterIndex(m) &&
        MasterRecords[m].controller == CONTROL_COMPUTER)
      t.kind[s] = CONTROL_COMPUTER;  // the player dropped: the computer rolls for him from now on
  }
}

int DrawsRollOf(const DiceTable& t, int32_t seat) {
  if (!NetGameFlag) return 1;
  const int32_t k = t.kind[seat & 3];
  if (k == CONTROL_LOCAL) return 1;
  if (k == CONTROL_REMOTE) return 0;
  return DiceRollingSeat(t) == OwnSeat;
}

void GiveUpDiceWait(const DiceTable& t, int32_t seat) {
  if (!IsNetServer.load()) {
    GiveUpRemoteWait(kDiceRollMessage);  // the server counts as lost; the link check elects another
    return;
  }
  // The machine that should have rolled leaves the game; its master's rolls pass to the computer.
  const int32_t m = t.participant[seat & 3];
  int32_t drop = -1;
  for (int s = 0; s < NET_SEATS; ++s)
    if (s != OwnSeat && NetSeatInUse(s) && NetSeats[s].master == m && t.kind[seat & 3] == CONTROL_REMOTE) drop = s;
  if (drop < 0) drop = DiceRollingSeat(t);
  if (drop >= 0 && drop != OwnSeat) {
    a_log("[dice] seat %d sent no roll in %u s: it leaves the game", drop, RemoteWaitLimitMs() / 1000);
    ApplyPlayerLeft(drop, 1);
  }
}

DiceRollWait::DiceRollWait() : start(static_cast<uint32_t>(plat::real_ms())) {}

int DiceLinkLost() {
  // Under the tests' network seam no link runs: nothing is lost.
  return NetGameFlag && !NetRecorder && CheckNetLink();
}

int32_t DiceRollSender(const DiceTable& t, int32_t seat) {
  const int32_t k = t.kind[seat & 3];
  if (k == CONTROL_LOCAL) return OwnSeat;
  if (k == CONTROL_REMOTE) return SeatDecidingFor(t.participant[seat & 3]);
  return DiceRollingSeat(t);
}

int DiceRollWait::Poll(DiceTable& t, int32_t seat, int32_t* dieA, int32_t* dieB) {
  if (DiceLinkLost()) return -1;
  RefreshDiceSeatKinds(t);
  // Only the machine that draws this seat's roll speaks for it; this machine's own draw is never
  // taken from the queue.
  if (!DrawsRollOf(t, seat) && TakeDiceRoll(dieA, dieB, DiceRollSender(t, seat))) return 1;
  if (DrawsRollOf(t, seat)) {
    DrawDiceRoll(dieA, dieB);
    SendDiceRoll(*dieA, *dieB);
    return 1;
  }
  if (static_cast<uint32_t>(plat::real_ms()) - start > RemoteWaitLimitMs()) {
    GiveUpDiceWait(t, seat);
    start = static_cast<uint32_t>(plat::real_ms());
  }
  return 0;
}

namespace {

// The game without a screen in a network game: every roll comes from the machine that draws it.
int ResolveDiceGambleNet(DiceTable& t) {
  for (int16_t& m : t.mood) m = kMoodNormal;
  PayDiceAntes(t);
  while (!t.ended) {
    int32_t a = 0, b = 0;
    DiceRollWait wait;
    int got = 0;
    while ((got = wait.Poll(t, t.roller, &a, &b)) == 0) {
      PollInput();
      plat::sleep_ms(1);
    }
    if (got < 0) return 0;
    ApplyDiceFaces(t, a, b);
  }
  return 1;
}

}  // namespace

void OpenDiceGamblePlays() { OpenNetMiniGame(kDiceRollMessage / 100); }

void CloseDiceGamblePlays() { CloseNetMiniGame(kDiceRollMessage / 100); }

void RunDiceGamble(int32_t first, int32_t* participants, int32_t* stakes, int32_t* kinds) {
  DiceTable t;
  BeginDiceTable(t, first, participants, stakes, kinds);
  ++Games;
  if (NetGameFlag) {
    // From here only the machines that roll for a seat of this table (and the server, which rolls
    // for a player who drops) may send the game's rolls and presses.
    uint32_t rollers = 0;
    for (int s = 0; s < kDiceSeats; ++s) {
      const int32_t seat = DiceRollSender(t, s);
      if (IsSeatIndex(seat)) rollers |= 1u << seat;
    }
    NarrowNetMiniGame(kDiceRollMessage / 100, rollers);
  }
  int finished = 1;
  if (ShowBattles)
    finished = PlayDiceGambleOnScreen(t);
  else if (NetGameFlag)
    finished = ResolveDiceGambleNet(t);
  else
    ResolveDiceGamble(t);
  if (NetGameFlag) {
    ClearDiceNet();
    CloseDiceGamblePlays();
  }
  LastDiceGame = t;
  // A network game that ended during the gamble hands the stakes back as they came.
  if (finished)
    for (int s = 0; s < kDiceSeats; ++s) stakes[s] = t.stake[s];
}

// ---- Message group 2 ------------------------------------------------------------------------------

void ClearDiceNet() { DiceNet = DiceNetState{}; }

int TakeDiceRoll(int32_t* dieA, int32_t* dieB, int32_t fromSeat) {
  PumpNetMessages();
  while (fromSeat >= 0 && DiceNet.rollCount > 0 && DiceNet.rolls[DiceNet.rollHead][2] != fromSeat) {
    DropNetMessage("a roll from a seat that does not roll now", kDiceRollMessage, DiceNet.rolls[DiceNet.rollHead][2], 9);
    DiceNet.rollHead = (DiceNet.rollHead + 1) % 64;
    --DiceNet.rollCount;
  }
  if (DiceNet.rollCount == 0) return 0;
  *dieA = DiceNet.rolls[DiceNet.rollHead][0];
  *dieB = DiceNet.rolls[DiceNet.rollHead][1];
  DiceNet.rollHead = (DiceNet.rollHead + 1) % 64;
  --DiceNet.rollCount;
  return 1;
}

void SendDiceRoll(int32_t dieA, int32_t dieB) {
  if (!NetGameFlag) return;
  const uint8_t one = 1;
  SendNetMessage3(kDiceRollMessage, &dieA, 4, &dieB, 4, &one, 1);
}

void SendDiceStart() {
  if (!NetGameFlag) return;
  const uint8_t one = 1;
  SendNetMessage(kDiceStartMessage, &one, 1);
}

void SendDiceReady() {
  if (!NetGameFlag) return;
  ++DiceNet.readyCount[OwnSeat & 3];
  const int32_t seat = OwnSeat;
  SendNetMessage(kDiceReadyMessage, &seat, 4);
}

namespace {

int CheckRoll(const char* p, int32_t) {
  return InRange(W(p, 0), 0, 5) && InRange(W(p, 4), 6, 11) && static_cast<uint8_t>(p[8]) == 1;
}
void ApplyRoll(int32_t seat, const char* p, int32_t) {
  if (DiceNet.rollCount >= 64) {
    a_log("[dice] more than 64 rolls waiting: roll dropped");
    return;
  }
  const int32_t at = (DiceNet.rollHead + DiceNet.rollCount) % 64;
  DiceNet.rolls[at][0] = W(p, 0);
  DiceNet.rolls[at][1] = W(p, 4);
  DiceNet.rolls[at][2] = seat;
  ++DiceNet.rollCount;
}

int CheckStart(const char* p, int32_t) { return static_cast<uint8_t>(p[0]) == 1; }
void ApplyStart(int32_t, const char*, int32_t) { ++DiceNet.starts; }

int CheckReady(const char* p, int32_t) { return IsSeatIndex(W(p, 0)); }
void ApplyReady(int32_t, const char* p, int32_t) { ++DiceNet.readyCount[W(p, 0)]; }

NetMessageEntry Entry(int32_t type, int32_t size, int (*check)(const char*, int32_t),
                      void (*apply)(int32_t, const char*, int32_t), int32_t senderSeatAt = -1,
                      NetDecision decision = kAnyMoment) {
  NetMessageEntry e{};
  e.decision = decision;
  e.type = type;
  e.minSize = e.maxSize = size;
  e.check = check;
  e.apply = apply;
  e.relay = 1;
  e.senderSeatAt = senderSeatAt;
  return e;
}

}  // namespace

void RegisterDiceMessages() {
  // Rolls and presses are taken only while a gamble runs, from the machines that roll in it.
  RegisterNetMessage(Entry(kDiceRollMessage, 9, CheckRoll, ApplyRoll, -1, kMiniGamePlay));
  RegisterNetMessage(Entry(kDiceStartMessage, 1, CheckStart, ApplyStart, -1, kMiniGamePlay));
  // A machine marks only its own seat ready.
  RegisterNetMessage(Entry(kDiceReadyMessage, 4, CheckReady, ApplyReady, 0));
}
