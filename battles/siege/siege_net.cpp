#include "battles/siege/siege_net.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "battles/screens/battle_results.h"
#include "battles/siege/siege_cards.h"
#include "battles/siege/siege_choice.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_formulas.h"
#include "battles/siege/siege_run.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/text_fields.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"

namespace siege {

int32_t SiegeSideSeat[2] = {-1, -1};
int32_t SiegeRoundMaster = -1;
int32_t SiegePeerSide = -1;
SiegeRoundState SiegeRoundTable[kSiegeRoundSlots] = {};
int32_t SiegeChargeSlot[3] = {0, 0, 0};
uint8_t SiegeReady[2] = {0, 0};
void (*SiegeRoundObserver)(const SiegeModel& model) = nullptr;
std::function<void(bool panel)> SiegeWaitFrame;

namespace {

constexpr int32_t kChargeSize = 12, kReadySize = 8, kCountsSize = 8;
constexpr int32_t kMaxMarchSpeed = 4;

// The last round whose record the exchange took (-1 before the first).
int32_t LastRoundTaken = -1;

int32_t Word(const char* p, int32_t offset) {
  int32_t v;
  std::memcpy(&v, p + offset, 4);
  return v;
}

// The side a seat plays in the open lock-step siege, -1 none.
int32_t SideOfSeat(int32_t seat) {
  if (!IsSeatIndex(seat)) return -1;
  for (int32_t s = 0; s < 2; ++s)
    if (SiegeSideSeat[s] == seat) return s;
  return -1;
}

// The round values and charges come only from the other side's seat while the exchange is open.
bool FromTheOtherSide(int32_t type, int32_t seat) {
  if (SiegeLockStep && SiegePeerSide != -1 && LocalSiegeSide >= 0 && SideOfSeat(seat) == 1 - LocalSiegeSide)
    return true;
  // The server passes the two players' exchange on to every machine: one that plays no side of the
  // siege leaves it alone. Anything else is dropped.
  const int32_t master = IsSeatIndex(seat) ? NetSeats[seat].master : -1;
  const bool player = IsMasterIndex(master) && (master == SiegeSetup.sides[0].master || master == SiegeSetup.sides[1].master);
  if (player && LocalSiegeSide < 0) return false;
  DropNetMessage("not the other side of an open lock-step siege", type, seat, 0);
  return false;
}

// ---- Checks (no game state) and appliers (UI thread) -----------------------------------------------

int CheckRound(const char* p, int32_t size) {
  if (size != static_cast<int32_t>(sizeof(SiegeRoundState))) return 0;
  SiegeRoundState r;
  std::memcpy(&r, p, sizeof r);
  // A round outside the table has no record to go to.
  if (!InRange(r.round, 0, kSiegeRoundSlots - 1) || !IsGeneralOrNone(r.cardUser) ||
      !InRange(r.card, -1, WAR_METHOD_COUNT - 1) || r.cardValue < 0 || r.arrived != 1)
    return 0;
  // The march speed is 1-4 (0 in the peer's short form); a fire target is a block of the field.
  if (!InRange(r.marchSpeed, 0, kMaxMarchSpeed) || !InRange(r.fireTarget0, 0, kCells - 1) ||
      !InRange(r.fireTarget1, 0, kCells - 1))
    return 0;
  return 1;
}

void ApplyRound(int32_t seat, const char* p, int32_t size) {
  if (!FromTheOtherSide(MSG_SIEGE_ROUND, seat)) return;
  SiegeRoundState r;
  std::memcpy(&r, p, sizeof r);
  // One record a round, for a round still to come here.
  if (r.round <= LastRoundTaken) return DropNetMessage("a round record of a round already played", MSG_SIEGE_ROUND, seat, size);
  if (SiegeRoundTable[r.round].arrived)
    return DropNetMessage("a second record of one round", MSG_SIEGE_ROUND, seat, size);
  // The card user must stand in the sender's side.
  const SiegeSide& side = SiegeSetup.sides[SideOfSeat(seat)];
  if (r.cardUser != -1) {
    bool own = false;
    for (int32_t g : side.pool) own = own || g == r.cardUser;
    if (!own) return DropNetMessage("a card user of another side", MSG_SIEGE_ROUND, seat, size);
  }
  // The round master's values are read only from the round master.
  if (SideOfSeat(seat) == SiegeRoundMaster) {
    const bool sane = r.marchSpeed >= 0 && r.wallBonus >= 0 && r.breachWall >= 0 && r.engineDamage >= 0 &&
                      r.breachDamage >= 0 && r.pool[0] >= 0 && r.pool[1] >= 0 && r.fire[0] >= 0 && r.fire[1] >= 0 &&
                      r.fireTarget0 >= 0 && r.fireTarget1 >= 0;
    if (!sane) return DropNetMessage("negative round values", MSG_SIEGE_ROUND, seat, size);
    if (r.marchSpeed < 1) return DropNetMessage("a round master's march speed of 0", MSG_SIEGE_ROUND, seat, size);
  } else if (r.marchSpeed != 0 || r.wallBonus != 0 || r.breachWall != 0 || r.engineDamage != 0 ||
             r.breachDamage != 0 || r.pool[0] != 0 || r.pool[1] != 0 || r.fire[0] != 0 || r.fire[1] != 0 ||
             r.fireTarget0 != 0 || r.fireTarget1 != 0) {
    return DropNetMessage("round values from the side that is not the round master", MSG_SIEGE_ROUND, seat, size);
  }
  SiegeRoundTable[r.round] = r;
  SiegeRoundTable[r.round].arrived = 1;
}

int CheckCharge(const char* p, int32_t size) {
  if (size != kChargeSize) return 0;
  // A target beyond the field counts as no target when it is used; the kills are never negative.
  return Word(p, 0) >= 0 && Word(p, 4) >= -1 && static_cast<uint8_t>(p[8]) == 1 ? 1 : 0;
}

void ApplyCharge(int32_t seat, const char* p, int32_t size) {
  if (!FromTheOtherSide(MSG_SIEGE_CHARGE, seat)) return;
  // One charge is answered before the next is drawn: a second one before the first was taken lies.
  if (SiegeChargeSlot[2] & 0xFF) return DropNetMessage("a second charge record before the first was taken", MSG_SIEGE_CHARGE, seat, size);
  SiegeChargeSlot[0] = Word(p, 0);
  SiegeChargeSlot[1] = Word(p, 4);
  SiegeChargeSlot[2] = 1;
}

int CheckReady(const char* p, int32_t size) {
  return size == kReadySize && InRange(Word(p, 0), 0, 1) && IsSeatIndex(Word(p, 4)) ? 1 : 0;
}

void ApplyReady(int32_t seat, const char* p, int32_t size) {
  const int32_t side = Word(p, 0);
  // A machine says only that its own side is ready. The other machine can be a moment ahead: its
  // word is kept until this machine's opening asks for it (the tear-down clears it).
  if (!IsSeatIndex(seat) || NetSeats[seat].master != SiegeSetup.sides[side].master)
    return DropNetMessage("ready for a side it does not play", MSG_SIEGE_READY, seat, size);
  if (Word(p, 4) != OwnSeat) return;
  if (SiegeReady[side]) return DropNetMessage("a second ready of one side", MSG_SIEGE_READY, seat, size);
  SiegeReady[side] = 1;
}

int CheckCounts(const char* p, int32_t size) {
  return size == kCountsSize && Word(p, 0) >= 0 && Word(p, 4) >= 0 ? 1 : 0;
}

void ApplyCounts(int32_t seat, const char* p, int32_t size) {
  // From a machine whose player plays a side of the siege.
  const int32_t master = IsSeatIndex(seat) ? NetSeats[seat].master : -1;
  if (!IsMasterIndex(master) || (master != SiegeSetup.sides[0].master && master != SiegeSetup.sides[1].master))
    return DropNetMessage("counts from a machine outside the siege", MSG_SIEGE_COUNTS, seat, size);
  SiegeWatch[0] = Word(p, 0);
  SiegeWatch[1] = Word(p, 4);
  WatchPanelChanged = 1;
}

NetMessageEntry Entry(int32_t type, int32_t size, int (*check)(const char*, int32_t),
                      void (*apply)(int32_t, const char*, int32_t)) {
  NetMessageEntry e{};
  e.type = type;
  e.minSize = e.maxSize = size;
  e.check = check;
  e.apply = apply;
  e.relay = 1;
  return e;
}

// The first pool general's owner names the side's master (a side without a pool general has no seat).
int32_t SeatPlaying(int32_t side) {
  const int32_t g = SiegeSetup.sides[side].pool[0];
  if (!IsGeneralIndex(g)) return -1;
  const int32_t owner = GeneralRecords[g].owner;
  for (int32_t k = 0; k < NET_SEATS; ++k)
    if (NetSeats[k].inUse && NetSeats[k].master == owner) return k;
  return -1;
}

// ---- The exchanges ---------------------------------------------------------------------------------

// The round whose record a wait of kind 3 looks for.
int32_t WaitingRound = -1;
// The siege the exchange plays (its computer flags follow a drop).
SiegeModel* Attached = nullptr;

bool Exchanging() { return SiegeLockStep && SiegePeerSide != -1 && NetGameFlag; }

void ExchangeRound(SiegeModel& m) {
  if (!Exchanging() || !InRange(m.round, 0, kSiegeRoundSlots - 1)) return;
  const bool master = LocalSiegeSide == SiegeRoundMaster;
  SiegeRoundState out{};
  out.round = m.round;
  if (LocalSiegeSide >= 0) {
    const SiegeCardSide& own = m.cardSide[LocalSiegeSide];
    out.cardUser = own.card >= 0 ? own.user : -1;
    out.card = own.card >= 0 ? own.card : -1;
    out.cardValue = own.card >= 0 ? std::max(own.value, 0) : 0;
  } else {
    out.cardUser = out.card = -1;
  }
  if (master) {
    out.marchSpeed = m.marchSpeed;
    out.wallBonus = m.wallBonus;
    out.breachWall = m.breachWall;
    out.engineDamage = m.engineDamage;
    out.breachDamage = m.breachDamage;
    for (int s = 0; s < 2; ++s) {
      out.pool[s] = m.pool[s];
      out.fire[s] = m.fire[s];
    }
    out.fireTarget0 = m.fireTargetIndex[0];
    out.fireTarget1 = m.fireTargetIndex[1];
  }
  out.arrived = 1;
  SendNetMessage(MSG_SIEGE_ROUND, &out, static_cast<int32_t>(sizeof out));
  WaitingRound = m.round;
  WaitSiegeRoundChoice(kWaitRound);
  TakeArrivedSiegeRound(m);
}

}  // namespace

void TakeArrivedSiegeRound(SiegeModel& m) {
  if (!InRange(m.round, 0, kSiegeRoundSlots - 1) || LocalSiegeSide < 0 || LocalSiegeSide > 1) return;
  const bool master = LocalSiegeSide == SiegeRoundMaster;
  SiegeRoundState& in = SiegeRoundTable[m.round];
  if (!in.arrived) return;  // the peer dropped: this machine's own values stand
  in.arrived = 0;
  LastRoundTaken = m.round;
  // Both machines start the round from the same state: a value no honest machine gives in it is a
  // lie, and the record is not used (this machine's own values stand, as when the peer dropped).
  if (const char* why = SiegeRoundOutOfReach(m, 1 - LocalSiegeSide, !master, in)) {
    DropNetMessage(why, MSG_SIEGE_ROUND, SiegeSideSeat[1 - LocalSiegeSide], static_cast<int32_t>(sizeof in));
    return;
  }
  // The other side's card: one it holds, played by a general of its pool, else none.
  SiegeCardSide& other = m.cardSide[1 - LocalSiegeSide];
  bool user = false;
  for (int32_t g : other.pool) user = user || (g == in.cardUser && g >= 0);
  if (in.card != -1 && other.Usable(in.card) && user) {
    other.card = in.card;
    other.user = in.cardUser;
    other.value = in.cardValue;
  } else {
    other.card = other.user = -1;
    other.value = -1;
  }
  if (master) return;
  m.marchSpeed = in.marchSpeed;
  m.wallBonus = in.wallBonus;
  m.breachWall = in.breachWall;
  m.engineDamage = in.engineDamage;
  m.breachDamage = in.breachDamage;
  for (int s = 0; s < 2; ++s) {
    m.pool[s] = in.pool[s];
    m.fire[s] = in.fire[s];
  }
  m.fireTargetIndex[0] = in.fireTarget0;
  m.fireTargetIndex[1] = in.fireTarget1;
}

namespace {

void ExchangeCharge(SiegeModel& m) {
  if (!Exchanging()) return;
  if (LocalSiegeSide == SiegeRoundMaster) {
    const int32_t out[3] = {m.chargeKills, m.chargeTargetIndex, 1};
    SendNetMessage(MSG_SIEGE_CHARGE, out, kChargeSize);
    WaitSiegeRoundChoice(kWaitCharge);
    SiegeChargeSlot[2] = 0;
    return;
  }
  WaitSiegeRoundChoice(kWaitCharge);
  if (!(SiegeChargeSlot[2] & 0xFF)) return;
  // The kills follow from the charging general and the state (this machine drew them the same way).
  if (SiegeChargeSlot[0] > m.chargeKills) {
    DropNetMessage("charge kills past the charging general's", MSG_SIEGE_CHARGE, SiegeSideSeat[SiegeRoundMaster],
                   kChargeSize);
    SiegeChargeSlot[2] = 0;
    const int32_t ack[3] = {0, 0, 1};
    SendNetMessage(MSG_SIEGE_CHARGE, ack, kChargeSize);
    return;
  }
  m.chargeKills = SiegeChargeSlot[0];
  m.chargeTargetIndex = SiegeChargeSlot[1];
  SiegeChargeSlot[2] = 0;
  const int32_t ack[3] = {0, 0, 1};
  SendNetMessage(MSG_SIEGE_CHARGE, ack, kChargeSize);
}

// The counts for the watchers, from the machine of the first side a player plays.
void SendCounts(const SiegeModel& m) {
  if (!NetGameFlag) return;
  for (int32_t s = 0; s < 2; ++s) {
    if (SiegeSideComputer[s]) continue;
    const int32_t controller = SiegeSetup.sides[s].controller;
    if (controller == CONTROL_LOCAL || controller == CONTROL_AUTO) {
      const int32_t counts[2] = {m.soldiers[0], m.soldiers[1]};
      SendNetMessage(MSG_SIEGE_COUNTS, counts, kCountsSize);
    }
    return;
  }
}

// The other machine has not answered within the layer's limit: as the layer's waits decide it, the
// server drops that player (his master passes to the computer on every machine); a client whose
// other side is the server takes the server for lost.
void GiveUpOnPeer() {
  const int32_t seat = SiegePeerSide >= 0 ? SiegeSideSeat[SiegePeerSide] : -1;
  a_log("[siege] no answer from seat %d in %u s\n", seat, RemoteWaitLimitMs() / 1000);
  if (IsNetServer.load() && IsSeatIndex(seat)) {
    ApplyPlayerLeft(seat, 1);
  } else if (IsSeatIndex(seat) && NetSeats[seat].isServer) {
    GiveUpRemoteWait(MSG_SIEGE_ROUND);
  } else {
    // Neither this machine nor the peer is the server: the server's link check decides; this
    // machine goes on waiting for its word.
    return;
  }
}

}  // namespace

void RegisterSiegeMessages() {
  RegisterNetMessage(Entry(MSG_SIEGE_ROUND, static_cast<int32_t>(sizeof(SiegeRoundState)), CheckRound, ApplyRound));
  RegisterNetMessage(Entry(MSG_SIEGE_CHARGE, kChargeSize, CheckCharge, ApplyCharge));
  RegisterNetMessage(Entry(MSG_SIEGE_READY, kReadySize, CheckReady, ApplyReady));
  RegisterNetMessage(Entry(MSG_SIEGE_COUNTS, kCountsSize, CheckCounts, ApplyCounts));
}

void SetUpSiegeNetRoles() {
  SiegeRoundMaster = -1;
  SiegePeerSide = -1;
  SiegeSideSeat[0] = SiegeSideSeat[1] = -1;
  for (SiegeRoundState& r : SiegeRoundTable) r.arrived = 0;
  SiegeChargeSlot[2] = 0;
  LastRoundTaken = -1;
  if (!SiegeLockStep || !NetGameFlag) return;
  for (int32_t s = 0; s < 2; ++s) SiegeSideSeat[s] = SeatPlaying(s);
  if (SiegeSideSeat[0] == SiegeSideSeat[1]) SiegeSideSeat[1] = -1;
  for (int32_t k = 0; k < NET_SEATS && SiegeRoundMaster == -1; ++k)
    if (NetSeats[k].inUse && NetSeats[k].isServer && SideOfSeat(k) != -1) SiegeRoundMaster = SideOfSeat(k);
  for (int32_t k = 0; k < NET_SEATS && SiegeRoundMaster == -1; ++k)
    if (NetSeats[k].inUse && SideOfSeat(k) != -1) SiegeRoundMaster = SideOfSeat(k);
  if (LocalSiegeSide >= 0 && SiegeSideSeat[1 - LocalSiegeSide] != -1 && SiegeSideSeat[1 - LocalSiegeSide] != OwnSeat)
    SiegePeerSide = 1 - LocalSiegeSide;
  a_log("[siege] lock step: seats %d %d, round master side %d, peer side %d\n", SiegeSideSeat[0], SiegeSideSeat[1],
        SiegeRoundMaster, SiegePeerSide);
}

void RunSiegeOpening() {
  if (!Exchanging() || LocalSiegeSide < 0) return;
  SiegeReady[LocalSiegeSide] = 1;
  const int32_t words[2] = {LocalSiegeSide, SiegeSideSeat[1 - LocalSiegeSide]};
  SendNetMessage2(MSG_SIEGE_READY, &words[0], 4, &words[1], 4);
  WaitSiegeRoundChoice(kWaitReady);
}

void MarkSiegeSidesDropped() {
  if (!NetGameFlag) return;
  for (int32_t s = 0; s < 2; ++s) {
    const int32_t m = SiegeSetup.sides[s].master;
    if (!IsMasterIndex(m) || MasterRecords[m].controller != CONTROL_COMPUTER || SiegeSideComputer[s]) continue;
    SiegeSideComputer[s] = 1;
    if (Attached) Attached->computer[s] = true;
    SiegeSideSeat[s] = -1;
    SiegePeerSide = -1;
    SiegeRoundMaster = LocalSiegeSide;
    a_log("[siege] side %d passed to the computer: this machine finishes the siege\n", s);
  }
}

void WaitSiegeRoundChoice(int32_t kind) {
  if (!Exchanging()) return;
  uint32_t start = static_cast<uint32_t>(plat::real_ms());
  for (;;) {
    // While the chat line takes keys only the mouse is polled, as in the board's waits.
    if (TextEntryActive())
      PollMouse();
    else
      PollInput();
    if (CheckNetLink()) return;
    MarkSiegeSidesDropped();
    if (SiegePeerSide == -1) {
      if (kind == kWaitReady) SiegeReady[0] = SiegeReady[1] = 0;
      return;
    }
    if (kind == kWaitReady && SiegeReady[0] && SiegeReady[1]) {
      SiegeReady[0] = SiegeReady[1] = 0;
      return;
    }
    if (kind == kWaitCharge && (SiegeChargeSlot[2] & 0xFF)) return;
    if (kind == kWaitRound && InRange(WaitingRound, 0, kSiegeRoundSlots - 1) && SiegeRoundTable[WaitingRound].arrived)
      return;
    if (static_cast<uint32_t>(plat::real_ms()) - start > RemoteWaitLimitMs()) {
      GiveUpOnPeer();
      start = static_cast<uint32_t>(plat::real_ms());
    }
    if (SiegeWaitFrame)
      SiegeWaitFrame(kind != kWaitReady);
    else
      plat::sleep_ms(1);
  }
}

void AttachSiegeNet(SiegeModel& model) {
  Attached = nullptr;
  if (!NetGameFlag) return;
  Attached = &model;
  model.roundChoices = [](SiegeModel& m) {
    MarkSiegeSidesDropped();
    SendCounts(m);
    ExchangeRound(m);
    if (SiegeRoundObserver) SiegeRoundObserver(m);
  };
  model.chargeChoice = [](SiegeModel& m) { ExchangeCharge(m); };
}

void EndSiegeNet() {
  SiegeReady[0] = SiegeReady[1] = 0;
  Attached = nullptr;
}

namespace {

struct SiegeResultWait : BattleResultWindow {
  bool peerIn = false;
  int32_t peerResult = 0, peerDefence = 0;
  SiegeSetupRecord peer{};
};
SiegeResultWait ResultWait;
}  // namespace

void OpenSiegeResult(int32_t runner, int32_t standIn, BattleMeeting meeting, bool foughtHere) {
  ResultWait = SiegeResultWait{};
  static_cast<BattleResultWindow&>(ResultWait) = {true, false, foughtHere, runner, standIn, meeting};
}

void AwaitSiegeResultFrom(int32_t runner) {
  ResultWait.runner = runner;
  ResultWait.standIn = -1;
}

void CloseSiegeResult() { ResultWait = SiegeResultWait{}; }

bool SiegeResultMayComeFrom(int32_t seat, const char** why) {
  *why = BattleResultRefusal(ResultWait, seat, "siege");
  return *why == nullptr;
}

bool SiegeResultFoughtHere() { return ResultWait.foughtHere; }

void TakeSiegeResult(int32_t result, int32_t defence, const SiegeSetupRecord& r) {
  ResultWait.taken = true;  // one result a siege
  if (ResultWait.foughtHere) {
    ResultWait.peerIn = true;
    ResultWait.peerResult = result;
    ResultWait.peerDefence = defence;
    ResultWait.peer = r;
  } else {
    TakeSiegeSetup(r);
    NetOutcome[0] = defence;
  }
  PostNetResultValue(MSG_SIEGE_RESULT, result, &NetChoice);
}

void CompareSiegeResult(int32_t result, int32_t defence) {
  if (!ResultWait.peerIn) return;
  const SiegeResultWait& w = ResultWait;
  if (w.peerResult != result) LogBattleDesync("siege", "the result", result, w.peerResult);
  if (w.peerDefence != defence) LogBattleDesync("siege", "the wall", defence, w.peerDefence);
  for (int s = 0; s < 2; ++s) {
    const SiegeSide &got = w.peer.sides[s], &own = SiegeSetup.sides[s];
    if (got.soldiers != own.soldiers) LogBattleDesync("siege", s ? "the owner's soldiers" : "the attacker's soldiers",
                                                      own.soldiers, got.soldiers);
    if (std::memcmp(got.gains, own.gains, sizeof own.gains) || std::memcmp(got.warCards, own.warCards, sizeof own.warCards) ||
        std::memcmp(got.laneTraps, own.laneTraps, sizeof own.laneTraps))
      a_log("[net] desync: the other fighter's siege result differs from this machine's in side %d's gains, cards or "
            "traps (this machine's kept)",
            s);
  }
  ResultWait.peerIn = false;
}

// ---- The set-up screens' records -------------------------------------------------------------------

namespace {

enum class SetupScreen { None, Attacker, OwnerAnswer, OwnerSetup };
struct SetupWindow {
  SetupScreen screen = SetupScreen::None;
  int32_t masters[2] = {-1, -1};
  int32_t city = -1;
};
SetupWindow Setup;

// The lane traps of a side are traps its master holds for that side of a siege, each as often as he
// holds it.
bool TrapsHeld(const SiegeSide& s, int32_t side) {
  if (!IsMasterIndex(s.master)) return s.laneTraps[0] == -1 && s.laneTraps[1] == -1 && s.laneTraps[2] == -1;
  for (int k = 0; k < BATTLE_LANES; ++k) {
    const int32_t t = s.laneTraps[k];
    if (t == -1) continue;
    if (!IsTrapIndex(t) || !(TrapRecords[t].siegeSide & (1 << side))) return false;
    const auto laid = std::count(std::begin(s.laneTraps), std::end(s.laneTraps), t);
    const auto held = std::count(std::begin(MasterRecords[s.master].traps), std::end(MasterRecords[s.master].traps), t);
    if (laid > held) return false;
  }
  return true;
}

bool LanesDistinct(const SiegeSide& s) {
  for (int k = 0; k < BATTLE_LANES; ++k)
    for (int j = k + 1; j < BATTLE_LANES; ++j)
      if (s.lanes[k] != -1 && s.lanes[k] == s.lanes[j]) return false;
  return true;
}

}  // namespace

void AwaitSiegeSetup(int32_t screen, int32_t attacker, int32_t city) {
  if (screen < kSetupAttacker || screen > kSetupOwnerScreen) {
    Setup = SetupWindow{};
    return;
  }
  constexpr SetupScreen kScreens[] = {SetupScreen::Attacker, SetupScreen::OwnerAnswer, SetupScreen::OwnerSetup};
  Setup.screen = kScreens[screen];
  Setup.masters[0] = attacker;
  Setup.masters[1] = IsCityIndex(city) ? CityRecords[city].owner : -1;
  Setup.city = city;
}

bool SiegeSetupMayComeFrom(int32_t seat, const SiegeSetupRecord& r, const char** why) {
  if (Setup.screen == SetupScreen::None) {
    *why = "a siege record while no siege screen waits for one";
    return false;
  }
  const int32_t side = Setup.screen == SetupScreen::Attacker ? 0 : 1;
  if (seat < 0 || seat != SeatDecidingFor(Setup.masters[side])) {
    *why = "a siege record from a seat that does not decide the open screen";
    return false;
  }
  if (r.sides[0].master != Setup.masters[0] || r.sides[1].master != Setup.masters[1]) {
    *why = "a siege record of other masters than the battle's";
    return false;
  }
  const SiegeSide& s = r.sides[side];
  const int32_t has = side == 0 ? (IsMasterIndex(s.master) ? Masters.GetSoldiers(s.master) : 0)
                                : (IsCityIndex(Setup.city) ? Cities.GetCitySoldiers(Setup.city) : 0);
  if (s.soldiers > has) {
    *why = "a siege record committing more soldiers than the side has";
    return false;
  }
  if (!LanesDistinct(s)) {
    *why = "a siege record with one general on two lanes";
    return false;
  }
  if (!TrapsHeld(s, side)) {
    *why = "a siege record laying traps its master does not hold";
    return false;
  }
  return true;
}

int32_t SiegeSetupSide() {
  if (Setup.screen == SetupScreen::None) return -1;
  return Setup.screen == SetupScreen::Attacker ? 0 : 1;
}

void NoteSiegeSetupTaken(const SiegeSetupRecord& r) {
  switch (Setup.screen) {
    case SetupScreen::Attacker:
      Setup.screen = SetupScreen::None;  // the entry awaits the owner's answer once the screen closed
      break;
    case SetupScreen::OwnerAnswer:
      // He meets the attack (his screen follows) or gives up (nothing follows).
      Setup.screen = r.sides[1].soldiers != 0 ? SetupScreen::OwnerSetup : SetupScreen::None;
      break;
    case SetupScreen::OwnerSetup:
      // A screen left without a side ready asks him again.
      Setup.screen = IsSiegeSideReady(1) ? SetupScreen::None : SetupScreen::OwnerAnswer;
      break;
    case SetupScreen::None:
      break;
  }
}

// ---- The round values within reach ----------------------------------------------------------------

namespace {

// Jitter (d): d and a tenth of a draw below d up and down.
bool WithinJitter(int64_t v, int32_t d) {
  if (d <= 0) return v == 0;
  const int32_t spread = (d - 1) / 10;
  return v >= d - spread && v <= d + spread;
}

}  // namespace

const char* SiegeRoundOutOfReach(const SiegeModel& m, int32_t side, bool fromMaster, const SiegeRoundState& r) {
  if (side < 0 || side > 1) return "a round record of no side";
  if (r.card != -1) {
    // The card's value by its own rule (0 for a card whose value nothing reads).
    const int32_t most = m.cardSide[side].Usable(r.card) ? SiegeCardValueBound(m, side, r.card, r.cardUser) : 0;
    if (r.cardValue > most) return "a card value past the card's own";
  } else if (r.cardValue != 0) {
    return "a card value without a card";
  }
  if (!fromMaster) return nullptr;
  // The round master's values: each formula's jitter around what this state gives.
  const SiegeDraw none = [](uint32_t) { return 0; };
  SiegeRoundInput in = m.RoundInput();
  int32_t breach = 0, fire[2] = {0, 0};
  const int32_t attackerPool = AttackerLossPool(in, none);
  const bool standing = in.wallStanding;
  in.wallStanding = false;
  const int32_t defenderPool = DefenderLossPool(in, none, &breach);
  in.wallStanding = standing;
  ComputeTrapFireLosses(in, none, fire);
  const int32_t spread = defenderPool > 0 ? (defenderPool - 1) / 10 : 0;
  const bool defenderOk = standing ? r.pool[1] >= (defenderPool - spread) / 5 && r.pool[1] <= (defenderPool + spread) / 5
                                   : WithinJitter(r.pool[1], defenderPool);
  if (!WithinJitter(r.pool[0], attackerPool) || !defenderOk) return "a loss pool past the round's";
  if (!WithinJitter(r.breachWall, breach) || !WithinJitter(r.engineDamage, ComputeSiegeEngineDamage(in, none)) ||
      !WithinJitter(r.breachDamage, ComputeBreachWallDamage(in, none)))
    return "wall damage past the round's";
  if (r.wallBonus != ComputeWallTrapBonus(in)) return "a wall bonus other than the round's";
  if (!WithinJitter(r.fire[0], fire[0]) || !WithinJitter(r.fire[1], fire[1])) return "fire losses past the round's";
  const auto below = [](int32_t v, size_t n) { return v >= 0 && (n == 0 ? v == 0 : static_cast<size_t>(v) < n); };
  if (!below(r.fireTarget0, m.field[1].size()) || !below(r.fireTarget1, m.field[0].size()))
    return "a fire target past the field";
  if (!InRange(r.marchSpeed, 1, kMaxMarchSpeed)) return "a march speed past 1-4";
  return nullptr;
}

}  // namespace siege
