#include "battles/siege/siege_net.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "battles/screens/battle_results.h"
#include "battles/siege/siege_cards.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_run.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/text_fields.h"
#include "foundation/input_poll.h"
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
  return 1;
}

void ApplyRound(int32_t seat, const char* p, int32_t size) {
  if (!FromTheOtherSide(MSG_SIEGE_ROUND, seat)) return;
  SiegeRoundState r;
  std::memcpy(&r, p, sizeof r);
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
  }
  SiegeRoundTable[r.round] = r;
  SiegeRoundTable[r.round].arrived = 1;
}

int CheckCharge(const char* p, int32_t size) {
  if (size != kChargeSize) return 0;
  // A target beyond the field counts as no target when it is used; the kills are never negative.
  return Word(p, 0) >= 0 && Word(p, 4) >= -1 && static_cast<uint8_t>(p[8]) == 1 ? 1 : 0;
}

void ApplyCharge(int32_t seat, const char* p, int32_t) {
  if (!FromTheOtherSide(MSG_SIEGE_CHARGE, seat)) return;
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
  if (Word(p, 4) == OwnSeat) SiegeReady[side] = 1;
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
  SiegeRoundState& in = SiegeRoundTable[m.round];
  if (!in.arrived) return;  // the peer dropped: this machine's own values stand
  in.arrived = 0;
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
int32_t OpenSiegeRunner = -1, OpenSiegeStandIn = -1;
bool SiegeResultIsOpen = false;

bool Seated(int32_t master) {
  for (const NetSeat& s : NetSeats)
    if (s.inUse && s.master == master) return true;
  return false;
}
}  // namespace

void OpenSiegeResult(int32_t runner, int32_t standIn) {
  OpenSiegeRunner = runner;
  OpenSiegeStandIn = standIn;
  SiegeResultIsOpen = true;
}

void CloseSiegeResult() {
  SiegeResultIsOpen = false;
  OpenSiegeRunner = OpenSiegeStandIn = -1;
}

bool SiegeResultMayComeFrom(int32_t seat) {
  if (!SiegeResultIsOpen || seat < 0 || !IsMasterIndex(OpenSiegeRunner)) return false;
  if (SeatDecidingFor(OpenSiegeRunner) == seat) return true;
  return IsMasterIndex(OpenSiegeStandIn) && !Seated(OpenSiegeRunner) && SeatDecidingFor(OpenSiegeStandIn) == seat;
}

}  // namespace siege
