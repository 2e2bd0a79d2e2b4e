// The battle records, their wire forms and the checks every received record passes before it
// replaces ours.
#include "battles/battle_records.h"

#include "battles/duel/duel_net.h"
#include "battles/field/field_war_net.h"
#include "battles/siege/siege_net.h"

#include <cstdio>
#include <cstring>

#include "a_lib/a_util.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

// The three records start zeroed, so before their first battle the index fields hold 0, not the -1
// that means none. The senders below encode them as they stand, and the Take functions write
// received values into them.
SiegeSetupRecord SiegeSetup = {};
FieldWarSetupRecord FieldWarSetup = {};
DuelSideRecord DuelSide[2] = {};

namespace {

// ---- Writing and reading payloads ------------------------------------------------------------------

class Writer {
 public:
  // Appends the value's bytes as they lie in memory, so the wire form is the memory layout. This
  // holds for types without pointers or padding, and a new field in a record changes the message
  // too. Returning the writer lets the calls chain in wire order.
  template <typename T>
  Writer& put(const T& v) {
    const char* p = reinterpret_cast<const char*>(&v);
    bytes_.insert(bytes_.end(), p, p + sizeof v);
    return *this;
  }
  // Moves the buffer out, so this must be the last call on a writer.
  std::vector<char> take() { return std::move(bytes_); }

 private:
  std::vector<char> bytes_;
};

// Copies instead of casting the pointer, because a payload need not be aligned for T. There is no
// bounds check here: callers compare the size first.
template <typename T>
T Read(const char* p, int32_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

// ---- Range checks ------------------------------------------------------------------------------------

bool In(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
// Both bounds are inclusive, which is why callers pass a count minus one as the upper bound.
bool AllIn(const int32_t* v, int n, int32_t lo, int32_t hi) {
  for (int i = 0; i < n; ++i)
    if (!In(v[i], lo, hi)) return false;
  return true;
}
bool IsResult(int32_t r) { return In(r, BATTLE_ATTACKER_WON, BATTLE_DRAW); }
bool IsGeneralOrNone(int32_t g) { return In(g, -1, GENERAL_COUNT - 1); }
// The largest value a gain counter or a soldier word can reach (the master's soldier field).
constexpr int32_t kMaxCount = 999999;

// The words every side has. Controller words are not read from a received record, so any value
// passes here: they are replaced by ours.
bool CommonOk(int32_t master, const int32_t (&cards)[METHOD_SLOTS], const int32_t (&pool)[PARTY_SLOTS],
              const int32_t (&gains)[PARTY_SLOTS]) {
  // -1 passes for the master, the cards and the pool because it means none, whereas gains are
  // counters and start at 0.
  return In(master, -1, MASTER_COUNT - 1) && AllIn(cards, METHOD_SLOTS, -1, WAR_METHOD_COUNT - 1) &&
         AllIn(pool, PARTY_SLOTS, -1, GENERAL_COUNT - 1) && AllIn(gains, PARTY_SLOTS, 0, kMaxCount);
}

bool SideOk(const SiegeSide& s) {
  return CommonOk(s.master, s.warCards, s.pool, s.gains) && AllIn(s.lanes, BATTLE_LANES, -1, GENERAL_COUNT - 1) &&
         AllIn(s.laneTraps, BATTLE_LANES, -1, TRAP_COUNT - 1) && In(s.soldiers, 0, kMaxCount);
}
bool SideOk(const FieldWarSide& s) {
  return CommonOk(s.master, s.warCards, s.pool, s.gains) && IsGeneralOrNone(s.leader) && In(s.onField, 0, 1) &&
         In(s.soldiers, 0, kMaxCount);
}
// No soldier word is tested here, since a duel side has none; the contested city may be -1.
bool SideOk(const DuelSideRecord& s) {
  return CommonOk(s.master, s.warCards, s.pool, s.gains) && IsGeneralOrNone(s.fighter) && In(s.city, -1, CITY_COUNT - 1);
}

// The type of the sides selects the SideOk overload. Duel sides travel as a bare array, so
// DecodeDuelResult calls SideOk on each of them itself.
template <typename Record>
bool RecordOk(const Record& r) {
  return SideOk(r.sides[0]) && SideOk(r.sides[1]);
}

// A general named by a side is that side's master's own; a master who plays no party (his city
// defends itself) names the generals stationed in his cities, whoever's they are (in an account game
// without a computer member the stage's cities keep their masters, and their generals nobody).
bool Belongs(int32_t general, int32_t master) {
  // An empty slot fits any side, even one whose master is -1.
  if (general == -1) return true;
  // Both indexes are tested before the table lookups below, because the range checks let a master
  // of -1 through.
  if (!IsGeneralIndex(general) || !IsMasterIndex(master)) return false;
  const GeneralRecord& g = GeneralRecords[general];
  if (g.owner == master) return true;
  // This exception holds only for a master who is not in play. The general's place must be a city
  // before it can index CityRecords.
  return !MasterRecords[master].inPlay && IsCityIndex(g.place) && CityRecords[g.place].owner == master;
}
bool AllBelong(const int32_t* list, int n, int32_t master) {
  for (int i = 0; i < n; ++i)
    if (!Belongs(list[i], master)) return false;
  return true;
}

}  // namespace

// ---- Encoding ------------------------------------------------------------------------------------------

std::vector<char> EncodeDuelResult(const DuelResultMessage& m) {
  // The order fixes the offsets that DecodeDuelResult reads: the result at 0, the sides at 4, HP
  // at 4 + 2 * 112 = 228 and the weapons at 928. Changing one means changing the other.
  return Writer().put(m.result).put(m.sides).put(m.hp).put(m.weapon).take();
}
std::vector<char> EncodeFieldWarResult(int32_t result, const FieldWarSetupRecord& r) {
  return Writer().put(result).put(r).take();
}
std::vector<char> EncodeFieldWarSetup(const FieldWarSetupRecord& r) { return Writer().put(r).take(); }
std::vector<char> EncodeSiegeResult(int32_t result, int32_t defence, const SiegeSetupRecord& r) {
  // Two words precede the record, so it starts at byte 8 and the whole message is 8 + 264 = 272
  // bytes.
  return Writer().put(result).put(defence).put(r).take();
}
std::vector<char> EncodeSiegeSetup(const SiegeSetupRecord& r) { return Writer().put(r).take(); }

// ---- Decoding ------------------------------------------------------------------------------------------

bool DecodeDuelResult(const char* p, int32_t size, DuelResultMessage* out) {
  // The exact size is required before anything is read, because the fixed offsets below rely on
  // it.
  if (!p || size != DUEL_RESULT_SIZE) return false;
  DuelResultMessage m;
  m.result = Read<int32_t>(p, 0);
  std::memcpy(m.sides, p + 4, sizeof m.sides);
  // 1,628 bytes less the first 228 leave 1,400 for two equal lists, so HP takes 700 bytes and the
  // weapons begin at 928.
  std::memcpy(m.hp, p + 228, sizeof m.hp);
  std::memcpy(m.weapon, p + 928, sizeof m.weapon);
  if (!IsResult(m.result) || !SideOk(m.sides[0]) || !SideOk(m.sides[1])) return false;
  // HP words are stored negated; either sign reads as the same value, bounded by the field.
  if (!AllIn(m.hp, GENERAL_COUNT, -200, 200) || !AllIn(m.weapon, GENERAL_COUNT, -1, WEAPON_COUNT - 1)) return false;
  *out = m;
  return true;
}

bool DecodeFieldWarSetup(const char* p, int32_t size, FieldWarSetupRecord* out) {
  if (!p || size != FIELD_WAR_SETUP_SIZE) return false;
  const auto r = Read<FieldWarSetupRecord>(p, 0);
  if (!RecordOk(r)) return false;
  *out = r;
  return true;
}

bool DecodeFieldWarResult(const char* p, int32_t size, int32_t* result, FieldWarSetupRecord* out) {
  // The tests run from left to right, so the result word is read only once the pointer and the
  // size have passed.
  if (!p || size != FIELD_WAR_RESULT_SIZE || !IsResult(Read<int32_t>(p, 0))) return false;
  FieldWarSetupRecord r;
  // Skipping the result word leaves 236 - 4 = 232 bytes, just what the set-up decoder demands. It
  // fills a local record, so a bad one leaves both outputs unwritten.
  if (!DecodeFieldWarSetup(p + 4, size - 4, &r)) return false;
  *result = Read<int32_t>(p, 0);
  *out = r;
  return true;
}

bool DecodeSiegeSetup(const char* p, int32_t size, SiegeSetupRecord* out) {
  if (!p || size != SIEGE_SETUP_SIZE) return false;
  const auto r = Read<SiegeSetupRecord>(p, 0);
  if (!RecordOk(r)) return false;
  *out = r;
  return true;
}

bool DecodeSiegeResult(const char* p, int32_t size, int32_t* result, int32_t* defence, SiegeSetupRecord* out) {
  // The defence word gets the same upper limit as a soldier word, 999999, and may not be negative.
  if (!p || size != SIEGE_RESULT_SIZE || !IsResult(Read<int32_t>(p, 0)) || !In(Read<int32_t>(p, 4), 0, kMaxCount))
    return false;
  SiegeSetupRecord r;
  if (!DecodeSiegeSetup(p + 8, size - 8, &r)) return false;
  *result = Read<int32_t>(p, 0);
  *defence = Read<int32_t>(p, 4);
  *out = r;
  return true;
}

// ---- Checks against the running game -----------------------------------------------------------------------

bool SidesBelongToMasters(const SiegeSetupRecord& r) {
  // Only generals are tied to a master here. Traps and cards have no owner to look up, so for
  // results they are compared with our record in SameBattle.
  for (const SiegeSide& s : r.sides)
    if (!AllBelong(s.lanes, BATTLE_LANES, s.master) || !AllBelong(s.pool, PARTY_SLOTS, s.master)) return false;
  return true;
}
bool SidesBelongToMasters(const FieldWarSetupRecord& r) {
  for (const FieldWarSide& s : r.sides)
    if (!Belongs(s.leader, s.master) || !AllBelong(s.pool, PARTY_SLOTS, s.master)) return false;
  return true;
}
bool SidesBelongToMasters(const DuelSideRecord (&r)[2]) {
  for (const DuelSideRecord& s : r)
    if (!Belongs(s.fighter, s.master) || !AllBelong(s.pool, PARTY_SLOTS, s.master)) return false;
  return true;
}

// ---- The battle a result speaks of -----------------------------------------------------------------------

namespace {

// Compares slot by slot, so the same generals in another order count as different. The bytes can
// be compared directly because int32 arrays have no padding.
template <size_t N>
bool SameList(const int32_t (&a)[N], const int32_t (&b)[N]) {
  return std::memcmp(a, b, sizeof a) == 0;
}
// Each card left is one the side held (a battle only plays cards, and may pack the list after).
bool CardsLeftFrom(const int32_t (&left)[METHOD_SLOTS], const int32_t (&held)[METHOD_SLOTS]) {
  // Marks the held slots already matched, so each held card accounts for one card left. With 4 and
  // 7 held, a single 7 left passes, but a second 7 finds no free slot and the list is refused.
  bool used[METHOD_SLOTS] = {};
  for (int32_t c : left) {
    // Empty slots are skipped wherever they stand, so neither gaps nor packing affect the answer.
    if (c < 0) continue;
    int k = 0;
    while (k < METHOD_SLOTS && (used[k] || held[k] != c)) ++k;
    if (k == METHOD_SLOTS) return false;
    used[k] = true;
  }
  return true;
}
bool InList(int32_t g, const int32_t (&list)[PARTY_SLOTS]) {
  for (int32_t x : list)
    if (x == g) return true;
  return false;
}

}  // namespace

// A siege card or trap may vanish but not move: each slot must be -1 or equal to ours. Soldiers
// may stay level or fall. Gains are not compared, since the engine writes them, nor are controller
// words, which differ between machines.
bool SameBattle(const SiegeSetupRecord& got, const SiegeSetupRecord& own) {
  for (int s = 0; s < 2; ++s) {
    const SiegeSide &g = got.sides[s], &o = own.sides[s];
    if (g.master != o.master || !SameList(g.lanes, o.lanes) || !SameList(g.pool, o.pool)) return false;
    for (int l = 0; l < BATTLE_LANES; ++l)
      if (g.laneTraps[l] != -1 && g.laneTraps[l] != o.laneTraps[l]) return false;
    for (int k = 0; k < METHOD_SLOTS; ++k)
      if (g.warCards[k] != -1 && g.warCards[k] != o.warCards[k]) return false;
    if (g.soldiers > o.soldiers) return false;
  }
  return true;
}
// The leader and his place on or off the field must match exactly. Cards go through CardsLeftFrom,
// because their list may be packed after the battle.
bool SameBattle(const FieldWarSetupRecord& got, const FieldWarSetupRecord& own) {
  for (int s = 0; s < 2; ++s) {
    const FieldWarSide &g = got.sides[s], &o = own.sides[s];
    if (g.master != o.master || g.leader != o.leader || g.onField != o.onField || !SameList(g.pool, o.pool)) return false;
    if (!CardsLeftFrom(g.warCards, o.warCards) || g.soldiers > o.soldiers) return false;
  }
  return true;
}
bool SameBattle(const DuelSideRecord (&got)[2], const DuelSideRecord (&own)[2]) {
  for (int s = 0; s < 2; ++s) {
    const DuelSideRecord &g = got[s], &o = own[s];
    if (g.master != o.master || g.city != o.city || !SameList(g.pool, o.pool)) return false;
    // The fighter may differ from ours at the end of a duel: none, the same one, or another
    // general from our own pool for that side is accepted.
    if (g.fighter != -1 && g.fighter != o.fighter && !InList(g.fighter, o.pool)) return false;
    if (!CardsLeftFrom(g.warCards, o.warCards)) return false;
  }
  return true;
}

// Takes a snapshot of the pass counter, which is compared later. An invalid point gives the
// default meeting with point -1, which SeatReachedMeeting refuses for every seat.
BattleMeeting NoteBattleMeeting(int32_t point) {
  BattleMeeting m;
  if (point < 0 || point >= SYNC_POINTS) return m;
  m.point = point;
  m.pass = PassCounter[point];
  return m;
}

bool SeatReachedMeeting(const BattleMeeting& m, int32_t seat) {
  // Both values index SyncAck below, so they are tested first. For a meeting noted at pass 4, a
  // counter of 5 is enough by itself; while it is still 4, that seat's own acknowledgement
  // decides.
  if (m.point < 0 || m.point >= SYNC_POINTS || seat < 0 || seat >= NET_SEATS) return false;
  // Passed here (every seat had come), or that seat announced this very meeting.
  return PassCounter[m.point] > m.pass || (PassCounter[m.point] == m.pass && SyncAck[m.point][seat]);
}

const char* BattleResultRefusal(const BattleResultWindow& w, int32_t seat, const char* battle) {
  // The returned text lives in this one buffer, so it lasts until the next refusal overwrites it,
  // and the function must not run on two threads at once. Texts longer than 127 characters are
  // cut.
  static char why[128];
  const auto seated = [](int32_t master) {
    for (const NetSeat& s : NetSeats)
      if (s.inUse && s.master == master) return true;
    return false;
  };
  // Each reason is also the format string for the final text, so it must hold exactly one %s, for
  // the battle's name.
  const char* reason = nullptr;
  // The window's own state is tested first, so a late or repeated result gets that reason
  // whichever seat sent it.
  if (!w.open || !IsMasterIndex(w.runner)) {
    reason = "a %s result while none is awaited";
  } else if (w.taken) {
    reason = "a second %s result for one battle";
  } else {
    // Requiring a seat of 0 or more keeps a negative seat from matching whatever the lookup
    // returns.
    const bool runner = seat >= 0 && SeatDecidingFor(w.runner) == seat;
    const bool standIn = seat >= 0 && IsMasterIndex(w.standIn) && !seated(w.runner) && SeatDecidingFor(w.standIn) == seat;
    if (!runner && !standIn) reason = "a %s result from a seat that does not run the battle";
    else if (!SeatReachedMeeting(w.meeting, seat)) reason = "a %s result before its sender began the battle";
  }
  if (!reason) return nullptr;
  std::snprintf(why, sizeof why, reason, battle);
  return why;
}

void LogBattleDesync(const char* battle, const char* what, int32_t own, int32_t got) {
  a_log("[net] desync: the other fighter's %s result has %s %d where this machine's has %d (this machine's kept)",
        battle, what, got, own);
}

// ---- Committing ----------------------------------------------------------------------------------------------

void TakeSiegeSetup(const SiegeSetupRecord& r) {
  // Our controller words are saved first because the assignment overwrites the whole record,
  // including the sender's view of who plays each side.
  const int32_t own[2] = {SiegeSetup.sides[0].controller, SiegeSetup.sides[1].controller};
  SiegeSetup = r;
  for (int i = 0; i < 2; ++i) SiegeSetup.sides[i].controller = own[i];
}
void TakeFieldWarSetup(const FieldWarSetupRecord& r) {
  const int32_t own[2] = {FieldWarSetup.sides[0].controller, FieldWarSetup.sides[1].controller};
  FieldWarSetup = r;
  for (int i = 0; i < 2; ++i) FieldWarSetup.sides[i].controller = own[i];
}
// Replaces one side and leaves the other as it is, so a sender cannot alter the side it does not
// decide. A side other than 0 or 1 changes nothing.
void TakeSiegeSide(const SiegeSetupRecord& r, int32_t side) {
  if (side < 0 || side > 1) return;
  const int32_t own = SiegeSetup.sides[side].controller;
  SiegeSetup.sides[side] = r.sides[side];
  SiegeSetup.sides[side].controller = own;
}
void TakeFieldWarSide(const FieldWarSetupRecord& r, int32_t side) {
  if (side < 0 || side > 1) return;
  const int32_t own = FieldWarSetup.sides[side].controller;
  FieldWarSetup.sides[side] = r.sides[side];
  FieldWarSetup.sides[side].controller = own;
}
void TakeDuelSides(const DuelSideRecord (&r)[2]) {
  for (int i = 0; i < 2; ++i) {
    // Each side's word is saved just before that side is overwritten, so one variable is enough.
    const int32_t own = DuelSide[i].controller;
    DuelSide[i] = r[i];
    DuelSide[i].controller = own;
  }
}

// ---- Sending -------------------------------------------------------------------------------------------------

namespace {
// The network-game test stands here, so the record and result senders can be called in a local
// game too.
void Send(int32_t type, const std::vector<char>& payload) {
  if (!NetGameFlag) return;
  SendNetMessage(type, payload.data(), static_cast<int32_t>(payload.size()));
}
}  // namespace

void SendSiegeSetup() { Send(MSG_SIEGE_SETUP, EncodeSiegeSetup(SiegeSetup)); }
void SendFieldWarSetup() { Send(MSG_FIELD_WAR_SETUP, EncodeFieldWarSetup(FieldWarSetup)); }
// The payload is the bare general index, 4 bytes, with -1 for no choice.
void SendDuelPick(int32_t fighter) {
  if (NetGameFlag) SendNetMessage(MSG_BATTLE_PICK, &fighter, 4);
}
// Sends SiegeSetup as it is at this moment, so the survivors and gains must be in the record
// before the call.
void SendSiegeResult(int32_t result, int32_t defence) {
  Send(MSG_SIEGE_RESULT, EncodeSiegeResult(result, defence, SiegeSetup));
}
void SendFieldWarResult(int32_t result) { Send(MSG_FIELD_WAR_RESULT, EncodeFieldWarResult(result, FieldWarSetup)); }
void SendDuelResult(int32_t result) {
  DuelResultMessage m;
  m.result = result;
  std::memcpy(m.sides, DuelSide, sizeof m.sides);
  // Takes HP and weapons from the live tables for every general, not only the fighters. The duel's
  // effects must therefore be written there before this is called.
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    m.hp[g] = GeneralRecords[g].hp;
    m.weapon[g] = GeneralRecords[g].weapon;
  }
  Send(MSG_DUEL_RESULT, EncodeDuelResult(m));
}

// ---- The message table's entries ---------------------------------------------------------------------------
// The receive thread runs the static checks (size and ranges, on a copy); the UI thread then decodes
// again into a staging copy, checks it against the running game and only then commits it. The
// result word goes with the result into the mailbox of its type, so a wait takes only its own.

namespace {

// The decoded copy is thrown away: only the yes or no counts, and no shared record is touched on
// the receive thread.
int CheckDuel(const char* p, int32_t size) {
  DuelResultMessage m;
  return DecodeDuelResult(p, size, &m);
}
int CheckFieldResult(const char* p, int32_t size) {
  int32_t r;
  FieldWarSetupRecord f;
  return DecodeFieldWarResult(p, size, &r, &f);
}
int CheckFieldSetup(const char* p, int32_t size) {
  FieldWarSetupRecord f;
  return DecodeFieldWarSetup(p, size, &f);
}
int CheckSiegeResultMessage(const char* p, int32_t size) {
  int32_t r, d;
  SiegeSetupRecord s;
  return DecodeSiegeResult(p, size, &r, &d, &s);
}
int CheckSiegeSetupMessage(const char* p, int32_t size) {
  SiegeSetupRecord s;
  return DecodeSiegeSetup(p, size, &s);
}

void Refused(int32_t type, int32_t seat) {
  a_log("[net] battle record %d from seat %d names a general of another master: dropped", type, seat);
}

// The order matters: the sender is judged before the contents, the contents are compared with our
// duel next, and only then is the result taken. Each failed step returns with the shared records
// unchanged.
void ApplyDuel(int32_t seat, const char* p, int32_t size) {
  DuelResultMessage m;
  if (!DecodeDuelResult(p, size, &m)) return;
  // Only the machine that runs the duel tells its result, once, after it began the duel.
  const char* why = "";
  // The check fills in the reason, which goes on to the drop call.
  if (!DuelResultMayComeFrom(seat, &why)) return DropNetMessage(why, MSG_DUEL_RESULT, seat, size);
  if (!SidesBelongToMasters(m.sides)) return Refused(MSG_DUEL_RESULT, seat);
  // Nothing is written on a machine that fought the duel too: there it is only compared.
  if (!DuelResultFoughtHere() && !SameBattle(m.sides, DuelSide))
    return DropNetMessage("a duel result that names other masters or generals than the duel's", MSG_DUEL_RESULT, seat,
                          size);
  TakeDuelResult(seat, m);
}
void ApplyFieldResult(int32_t seat, const char* p, int32_t size) {
  int32_t result;
  FieldWarSetupRecord r;
  if (!DecodeFieldWarResult(p, size, &result, &r)) return;
  // Only the machine that runs the battle tells its result, once, after it began the battle.
  const char* why = "";
  // The record is passed along as well as the seat, unlike in the duel and siege results, so this
  // check can depend on its contents.
  if (!FieldWarResultMayComeFrom(seat, r, &why)) return DropNetMessage(why, MSG_FIELD_WAR_RESULT, seat, size);
  if (!SidesBelongToMasters(r)) return Refused(MSG_FIELD_WAR_RESULT, seat);
  // A machine that fought the battle skips this comparison, since its own record may already hold
  // the outcome instead of the committed forces.
  if (!FieldWarResultFoughtHere() && !SameBattle(r, FieldWarSetup))
    return DropNetMessage("a field-war result that names other generals than the battle's", MSG_FIELD_WAR_RESULT, seat,
                          size);
  TakeFieldWarResult(seat, result, r);
}
void ApplyFieldSetup(int32_t seat, const char* p, int32_t size) {
  FieldWarSetupRecord r;
  if (!DecodeFieldWarSetup(p, size, &r)) return;
  // Each screen's record comes only from the seat that decides that screen.
  const char* why = "";
  if (!FieldWarSetupMayComeFrom(seat, r, &why)) return DropNetMessage(why, MSG_FIELD_WAR_SETUP, seat, size);
  if (!SidesBelongToMasters(r)) return Refused(MSG_FIELD_WAR_SETUP, seat);
  // The message carries both sides, but only the one the current screen decides is copied.
  TakeFieldWarSide(r, FieldWarSetupSide());
  // This gets our merged record, not the received one, so it must follow the copy above.
  NoteFieldWarSetupTaken(FieldWarSetup);
  // Posted last, so a wait that this ends finds the record already in place.
  PostNetResult(MSG_FIELD_WAR_SETUP);
}
void ApplySiegeResult(int32_t seat, const char* p, int32_t size) {
  int32_t result, defence;
  SiegeSetupRecord r;
  if (!DecodeSiegeResult(p, size, &result, &defence, &r)) return;
  // Only the machine that runs the siege tells its result, once, after it began the siege.
  const char* why = "";
  if (!siege::SiegeResultMayComeFrom(seat, &why)) return DropNetMessage(why, MSG_SIEGE_RESULT, seat, size);
  // Ownership is tested even where the siege was fought here too; only the comparison with our
  // record is skipped there.
  if (!SidesBelongToMasters(r)) return Refused(MSG_SIEGE_RESULT, seat);
  if (!siege::SiegeResultFoughtHere() && !SameBattle(r, SiegeSetup))
    return DropNetMessage("a siege result that names other masters or generals than the siege's", MSG_SIEGE_RESULT,
                          seat, size);
  siege::TakeSiegeResult(result, defence, r);
}
void ApplySiegeSetup(int32_t seat, const char* p, int32_t size) {
  SiegeSetupRecord r;
  if (!DecodeSiegeSetup(p, size, &r)) return;
  // Each screen's record comes once, from the seat that decides it, and speaks only for its side.
  const char* why = "";
  if (!siege::SiegeSetupMayComeFrom(seat, r, &why)) return DropNetMessage(why, MSG_SIEGE_SETUP, seat, size);
  if (!SidesBelongToMasters(r)) return Refused(MSG_SIEGE_SETUP, seat);
  // Even a record that passed every check changes one side only; our own copy of the other side
  // stays.
  TakeSiegeSide(r, siege::SiegeSetupSide());
  siege::NoteSiegeSetupTaken(SiegeSetup);
  PostNetResult(MSG_SIEGE_SETUP);
}

// Equal minimum and maximum sizes make the length fixed. Fields not set here stay zero.
NetMessageEntry Record(int32_t type, int32_t size, int (*check)(const char*, int32_t),
                       void (*apply)(int32_t, const char*, int32_t)) {
  NetMessageEntry e{};
  e.type = type;
  e.minSize = e.maxSize = size;
  e.check = check;
  e.apply = apply;
  e.relay = 1;
  return e;
}

}  // namespace

// Gives the other battle files the same kind of entry, since Record itself is visible only in this
// file.
NetMessageEntry BattleMessageEntry(int32_t type, int32_t size, int (*check)(const char*, int32_t),
                                   void (*apply)(int32_t, const char*, int32_t)) {
  return Record(type, size, check, apply);
}

// Each size here must match the one its decoder demands, or the check would refuse every message
// of that type. The round and step messages are left to the duel, field-war and siege registrars.
void RegisterBattleMessages() {
  RegisterDuelMessages();
  RegisterNetMessage(Record(MSG_DUEL_RESULT, DUEL_RESULT_SIZE, CheckDuel, ApplyDuel));
  RegisterNetMessage(Record(MSG_FIELD_WAR_RESULT, FIELD_WAR_RESULT_SIZE, CheckFieldResult, ApplyFieldResult));
  RegisterNetMessage(Record(MSG_FIELD_WAR_SETUP, FIELD_WAR_SETUP_SIZE, CheckFieldSetup, ApplyFieldSetup));
  RegisterNetMessage(Record(MSG_SIEGE_RESULT, SIEGE_RESULT_SIZE, CheckSiegeResultMessage, ApplySiegeResult));
  RegisterNetMessage(Record(MSG_SIEGE_SETUP, SIEGE_SETUP_SIZE, CheckSiegeSetupMessage, ApplySiegeSetup));
  RegisterFieldWarMessages();
  siege::RegisterSiegeMessages();
}
