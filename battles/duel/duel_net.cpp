// The duel's network group: see duel_net.h.
#include "battles/duel/duel_net.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_util.h"
#include "battles/duel/duel_rules.h"
#include "battles/duel/special_attacks.h"
#include "battles/screens/battle_results.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

// Shared by the message handlers, which write what arrives, and the functions the fight calls to
// send and collect. `watched` is set for fighters and watchers alike, `active` only on a machine
// that fights; the handlers rely on that difference.
DuelNetState DuelNet;

namespace {

// The upper limit for damage, card values and HP alike in the checks below.
constexpr int32_t kDamageMax = 9999;

// The test for 0 or more keeps a seat number of -1 from matching a side that has no seat.
int SideOfSeat(int32_t seat) {
  for (int s = 0; s < 2; ++s)
    if (DuelNet.seat[s] >= 0 && DuelNet.seat[s] == seat) return s;
  return -1;
}

// A card's value is a draw below 30 plus a quarter of its user's intelligence (with or without his
// weapon) plus 1; the computer's is a draw below 30 plus 14.
int32_t CardValueMost(int32_t user) {
  constexpr int32_t kComputerMost = 29 + 14;
  if (!IsGeneralIndex(user)) return kComputerMost;
  // Takes the higher of both readings, because this machine does not check which one the sender
  // used. An intelligence of 100 allows 29 + 25 + 1 = 55; up to 55 the computer's 43 is the limit.
  const int32_t wits = std::max(Generals.GetIntelligence(user, 0), Generals.GetIntelligence(user, 1));
  return std::max(kComputerMost, 29 + wits / 4 + 1);
}

// Returns nothing, so a handler can count, report and leave in one return statement.
void Refuse(const char* why, int32_t type, int32_t seat, int32_t size) {
  DuelNet.dropped += 1;
  DropNetMessage(why, type, seat, size);
}

}  // namespace

// The payload is two words: the sender's side and the seat the message is meant for.
int CheckDuelReady(const char* p, int32_t size) {
  if (size != 8) return 0;
  return InRange(PayloadWord(p, 0), 0, 1) && IsSeatIndex(PayloadWord(p, 4)) ? 1 : 0;
}

// These ranges protect later indexing: `round` picks the slot in DuelNet.rounds, `cardUser` a
// place in the pool and `specialId` an entry of the special attack table. ApplyDuelRound does not
// test them again.
int CheckDuelRound(const char* p, int32_t size) {
  if (size != static_cast<int32_t>(sizeof(DuelRoundState))) return 0;
  DuelRoundState r;
  std::memcpy(&r, p, sizeof r);
  for (int s = 0; s < 2; ++s) {
    if (!InRange(r.normalDamage[s], 0, kDamageMax) || !InRange(r.specialDamage[s], 0, kDamageMax)) return 0;
    if (!InRange(r.strikeAnim[s], 0, 1) || !InRange(r.specialId[s], -1, kSpecialAttackCount - 1)) return 0;
  }
  if (!InRange(r.round, 0, kDuelRoundSlots - 1)) return 0;
  if (!InRange(r.card, -1, kDuelCards - 1) || !InRange(r.cardUser, -1, PARTY_SLOTS - 1)) return 0;
  if ((r.card < 0) != (r.cardUser < 0) || !InRange(r.cardValue, 0, kDamageMax)) return 0;
  return 1;
}

int CheckDuelWatch(const char* p, int32_t size) {
  if (size != 8) return 0;
  return InRange(PayloadWord(p, 0), 0, kDamageMax) && InRange(PayloadWord(p, 4), 0, kDamageMax) ? 1 : 0;
}

// Tells apart what is refused and what is merely ignored. A sender who is not the opposing
// fighter, a wrong side or a repeat is refused and counted; traffic relayed to a watcher or meant
// for another seat is dropped without a count.
void ApplyDuelReady(int32_t seat, const char* p, int32_t size) {
  const int side = SideOfSeat(seat);
  if (!DuelNet.watched || side < 0 || side == DuelNet.localSide)
    return Refuse("401 from a seat that fights no duel here", MSG_DUEL_READY, seat, size);
  if (!DuelNet.active) return;  // a watcher sees the fighters' traffic relayed: not for him
  if (PayloadWord(p, 0) != side) return Refuse("401 names another side than its sender's", MSG_DUEL_READY, seat, size);
  if (PayloadWord(p, 4) != OwnSeat) return;  // meant for another machine
  if (DuelNet.ready[side]) return Refuse("a second 401 of one side", MSG_DUEL_READY, seat, size);
  DuelNet.ready[side] = 1;
}

void ApplyDuelRound(int32_t seat, const char* p, int32_t size) {
  const int side = SideOfSeat(seat);
  if (!DuelNet.watched || side < 0 || side == DuelNet.localSide)
    return Refuse("407 from a seat that fights no duel here", MSG_DUEL_ROUND, seat, size);
  if (!DuelNet.active) return;  // relayed to a watcher: not for him
  DuelRoundState r;
  std::memcpy(&r, p, sizeof r);
  // Only the deciding seat's numbers are used; the other machine's record carries its card play.
  if (seat != DuelNet.decidingSeat)
    for (int s = 0; s < 2; ++s) r.normalDamage[s] = r.strikeAnim[s] = r.specialDamage[s] = 0, r.specialId[s] = -1;
  // A card play names a card the side still holds (both machines play the same cards in order).
  if (r.card >= 0) {
    bool held = false;
    for (int32_t c : DuelSide[side].warCards) held = held || c == r.card;
    if (!held) return Refuse("407 plays a card its side does not hold", MSG_DUEL_ROUND, seat, size);
    if (r.cardValue > CardValueMost(DuelSide[side].pool[r.cardUser]))
      return Refuse("407 gives a card a value past what its user draws", MSG_DUEL_ROUND, seat, size);
  }
  // One record a round: a second before the first was taken would replace it.
  if (DuelNet.rounds[r.round].arrived) return Refuse("a second 407 of one round", MSG_DUEL_ROUND, seat, size);
  // Set here, after the checks, whatever the sender put in the field; TakeDuelRound hands out only
  // records marked this way.
  r.arrived = 1;
  DuelNet.rounds[r.round] = r;
}

// Unlike the two handlers above, this one does not need `active`, so watchers take the HP too. The
// sender is matched through the masters of both sides, not through DuelNet.seat.
void ApplyDuelWatch(int32_t seat, const char* p, int32_t size) {
  bool fromFighter = false;
  for (const DuelSideRecord& d : DuelSide)
    if (IsMasterIndex(d.master) && SeatDecidingFor(d.master) == seat) fromFighter = true;
  if (!DuelNet.watched || !fromFighter)
    return Refuse("420 from a seat that decides neither side of a running duel", MSG_DUEL_WATCH, seat, size);
  WatchHp[0] = PayloadWord(p, 0);
  WatchHp[1] = PayloadWord(p, 4);
  WatchPanelChanged = 1;
  ++DuelNet.watchUpdates;
}

namespace {

// The window for the one expected result, together with the other fighter's result while it waits
// for CompareDuelResult.
struct DuelResultWait : BattleResultWindow {
  bool peerIn = false;
  DuelResultMessage peer;
};
DuelResultWait ResultWait;

// The generals a duel may change: both sides' pools and fighters as this machine holds them.
bool TookPart(int32_t g) {
  for (const DuelSideRecord& d : DuelSide) {
    if (d.fighter == g) return true;
    for (int32_t p : d.pool)
      if (p == g) return true;
  }
  return false;
}

}  // namespace

void OpenDuelResult(int32_t runner, int32_t standIn, BattleMeeting meeting, bool foughtHere) {
  // The full reset clears `peerIn` and `peer` from an earlier duel; the assignment after it fills
  // only the base part.
  ResultWait = DuelResultWait{};
  static_cast<BattleResultWindow&>(ResultWait) = {true, false, foughtHere, runner, standIn, meeting};
}

void CloseDuelResult() { ResultWait = DuelResultWait{}; }

// `why` always receives an answer: null when the result may be taken, otherwise the reason for
// refusing it.
bool DuelResultMayComeFrom(int32_t seat, const char** why) {
  *why = BattleResultRefusal(ResultWait, seat, "duel");
  return *why == nullptr;
}

bool DuelResultFoughtHere() { return ResultWait.foughtHere; }

// A machine that fought the duel itself keeps its own records and only stores the message. Any
// other machine adopts the sides, HP and weapons from it. Both paths post the result value.
void TakeDuelResult(int32_t seat, const DuelResultMessage& m) {
  ResultWait.taken = true;
  if (ResultWait.foughtHere) {
    // Fought here too: kept aside for the comparison once this machine's fight ended.
    ResultWait.peerIn = true;
    ResultWait.peer = m;
    PostNetResultValue(MSG_DUEL_RESULT, m.result, &NetChoice);
    return;
  }
  // The sides come before the loop, because TookPart decides from DuelSide whose HP and weapon are
  // adopted.
  TakeDuelSides(m.sides);
  int32_t outside = 0;
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    if (TookPart(g)) {
      GeneralRecords[g].hp = m.hp[g];
      GeneralRecords[g].weapon = m.weapon[g];
    } else if (GeneralRecords[g].hp != m.hp[g] || GeneralRecords[g].weapon != m.weapon[g]) {
      ++outside;
    }
  }
  if (outside)
    a_log("[net] duel result from seat %d differs from this machine for %d generals outside the duel: not applied", seat,
          outside);
  PostNetResultValue(MSG_DUEL_RESULT, m.result, &NetChoice);
}

// Call this only after the local fight has ended, as it compares the final records. It does
// nothing if no result has come in, and it changes no general: differences are only logged.
// Clearing `peerIn` at the end keeps one message from being compared twice.
void CompareDuelResult(int32_t result) {
  if (!ResultWait.peerIn) return;
  const DuelResultMessage& m = ResultWait.peer;
  if (m.result != result) LogBattleDesync("duel", "the result", result, m.result);
  int32_t differ = 0, first = -1;
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (GeneralRecords[g].hp != m.hp[g] || GeneralRecords[g].weapon != m.weapon[g]) {
      if (first < 0) first = g;
      ++differ;
    }
  if (differ)
    a_log("[net] desync: the other fighter's duel result differs from this machine's in %d generals' HP or weapon "
          "(the first %d); this machine's kept",
          differ, first);
  ResultWait.peerIn = false;
}

void RegisterDuelMessages() {
  // The sizes given here must agree with those the check functions test.
  RegisterNetMessage(BattleMessageEntry(MSG_DUEL_READY, 8, CheckDuelReady, ApplyDuelReady));
  RegisterNetMessage(BattleMessageEntry(MSG_DUEL_ROUND, sizeof(DuelRoundState), CheckDuelRound, ApplyDuelRound));
  RegisterNetMessage(BattleMessageEntry(MSG_DUEL_WATCH, 8, CheckDuelWatch, ApplyDuelWatch));
}

// A fighting seat that is the server comes first, otherwise the lowest fighting seat in use. With
// seats 2 and 5 fighting, 5 decides if it is the server; if neither is, 2 does. The result is -1
// when no fighting seat is in use.
int32_t FindDecidingSeat() {
  for (int i = 0; i < NET_SEATS; ++i)
    if (NetSeats[i].inUse && NetSeats[i].isServer && (i == DuelNet.seat[0] || i == DuelNet.seat[1])) return i;
  for (int i = 0; i < NET_SEATS; ++i)
    if (NetSeats[i].inUse && (i == DuelNet.seat[0] || i == DuelNet.seat[1])) return i;
  return -1;
}

namespace {
void FindDuelSeats(const DuelSideRecord (&sides)[2]) {
  DuelNet.seat[0] = DuelNet.seat[1] = -1;
  for (int i = 0; i < NET_SEATS; ++i) {
    if (!NetSeats[i].inUse) continue;
    const int32_t m = NetSeats[i].master;
    for (int s = 0; s < 2; ++s) {
      // A side is matched to a seat through the owner of the first general in its pool. A side for
      // which no seat is found stays at -1, and AllSidesReady does not wait for it.
      const int32_t g = sides[s].pool[0];
      if (IsGeneralIndex(g) && IsMasterIndex(m) && GeneralRecords[g].owner == m) {
        DuelNet.seat[s] = i;
        break;
      }
    }
  }
  // Must come last, since FindDecidingSeat reads the two seats just filled in.
  DuelNet.decidingSeat = FindDecidingSeat();
}
}  // namespace

void AssignDuelSeats(const DuelSideRecord (&sides)[2]) {
  FindDuelSeats(sides);
  if (DuelNet.decidingSeat < 0) {
    a_log("[duel] no seat fights this network duel: the game ends");
    GameOverFlag = 1;
  }
}

// Has to run before messages of this duel are handled: until `watched` is set they are refused.
// Only a fighting machine ends the game when no deciding seat is found; a watcher just records the
// seats.
void BeginDuelNet(const DuelSideRecord (&sides)[2], int localSide, bool fighting) {
  DuelNet.active = fighting;
  DuelNet.watched = true;
  DuelNet.localSide = localSide;
  DuelNet.ready[0] = DuelNet.ready[1] = 0;
  DuelNet.watchUpdates = 0;
  // Clears the `arrived` marks too, so a record left from an earlier duel cannot pass for one of
  // this duel's rounds.
  std::memset(DuelNet.rounds, 0, sizeof DuelNet.rounds);
  // A watcher knows the fighting seats too, to tell their relayed traffic from a stranger's.
  if (fighting) AssignDuelSeats(sides);
  else FindDuelSeats(sides);
}

void EndDuelNet() {
  DuelNet.active = false;
  DuelNet.watched = false;
  DuelNet.ready[0] = DuelNet.ready[1] = 0;
}

// Marks the own side locally first, because AllSidesReady checks both sides and the own message
// does not set that mark. The words sent are the ones ApplyDuelReady compares: the sender's side
// and the opponent's seat.
void SendRoundReady() {
  if (DuelNet.localSide < 0) return;
  DuelNet.ready[DuelNet.localSide] = 1;
  if (!DuelNet.active) return;
  const int32_t words[2] = {DuelNet.localSide, DuelNet.seat[1 - DuelNet.localSide]};
  SendNetMessage(MSG_DUEL_READY, words, sizeof words);
}

// True at once on a machine that does not fight, so nothing there waits for a message.
bool AllSidesReady() {
  if (!DuelNet.active) return true;
  for (int s = 0; s < 2; ++s)
    if (DuelNet.seat[s] >= 0 && !DuelNet.ready[s]) return false;
  return true;
}

// Works on a copy so the caller's record stays as it was; the padding is zeroed so that no
// leftover bytes are sent.
void SendDuelRound(const DuelRoundState& r) {
  DuelRoundState out = r;
  out.arrived = 1;
  std::memset(out.padding, 0, sizeof out.padding);
  SendNetMessage(MSG_DUEL_ROUND, &out, sizeof out);
}

// Hands out each record once. Clearing `arrived` also frees the slot, and `out` is left untouched
// when nothing has come.
bool TakeDuelRound(int32_t round, DuelRoundState* out) {
  if (round < 0 || round >= kDuelRoundSlots || !DuelNet.rounds[round].arrived) return false;
  *out = DuelNet.rounds[round];
  DuelNet.rounds[round].arrived = 0;
  return true;
}

void SendWatchHp(int32_t hp0, int32_t hp1) {
  // HP below 0 is sent as 0, because CheckDuelWatch rejects negative numbers and the watchers
  // would miss the update.
  const int32_t words[2] = {hp0 < 0 ? 0 : hp0, hp1 < 0 ? 0 : hp1};
  SendNetMessage(MSG_DUEL_WATCH, words, sizeof words);
}
