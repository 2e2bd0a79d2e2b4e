// Message group 5 and the lock-step exchange: see field_war_net.h.
#include "battles/field/field_war_net.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "battles/field/field_war_run.h"
#include "battles/screens/battle_results.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "board/turn/board_chat.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"

FieldWarExchange FieldExchange;

// ---- The field war under way here ------------------------------------------------------------------

namespace {

struct FieldWarWindow {
  bool open = false;
  int32_t masters[2] = {-1, -1};
  int32_t setupFrom = -1;  // the master whose screen's record is awaited
  // The owner's screens come in turns: his answer, then (when he meets the attack) his choice,
  // then his answer again when he left it without a leader. One record a screen.
  enum class Screen { None, Attacker, OwnerAnswer, OwnerSetup } screen = Screen::None;
  bool resultOpen = false;
  bool resultTaken = false;
  bool foughtHere = false;
  BattleMeeting meeting;
  bool peerIn = false;
  int32_t peerResult = 0;
  FieldWarSetupRecord peer{};
};
FieldWarWindow Window;

// The record names this battle's two masters, each on his side.
bool SameMasters(const FieldWarSetupRecord& r) {
  return r.sides[0].master == Window.masters[0] && r.sides[1].master == Window.masters[1];
}

// The seat of the machine that plays a side's master as a human: his own seat while he holds one
// (also on automatic play); -1 for a computer master or one whose player left.
int32_t HumanSeatOf(int side) {
  const int32_t m = FieldWarSetup.sides[side].master;
  const int32_t seat = SeatDecidingFor(m);
  return seat >= 0 && seat < NET_SEATS && NetSeats[seat].inUse && NetSeats[seat].master == m ? seat : -1;
}

}  // namespace

void OpenFieldWar(int32_t attacker, int32_t owner) {
  Window = FieldWarWindow{};
  Window.open = true;
  Window.masters[0] = attacker;
  Window.masters[1] = owner;
}

void CloseFieldWar() { Window = FieldWarWindow{}; }

bool FieldWarUnderWay() { return Window.open; }

void AwaitFieldWarSetupFrom(int32_t master) {
  Window.setupFrom = master;
  using S = FieldWarWindow::Screen;
  Window.screen = master < 0 ? S::None : master == Window.masters[0] ? S::Attacker : S::OwnerAnswer;
}

void AwaitFieldWarOwnersScreen() {
  if (Window.setupFrom >= 0) Window.screen = FieldWarWindow::Screen::OwnerSetup;
}

int32_t FieldWarSetupSide() {
  if (Window.screen == FieldWarWindow::Screen::None) return -1;
  return Window.screen == FieldWarWindow::Screen::Attacker ? 0 : 1;
}

bool FieldWarSetupMayComeFrom(int32_t seat, const FieldWarSetupRecord& r, const char** why) {
  if (!Window.open || Window.setupFrom < 0 || Window.screen == FieldWarWindow::Screen::None) {
    *why = "a field-war record while no field-war screen waits for one";
    return false;
  }
  if (seat < 0 || seat != SeatDecidingFor(Window.setupFrom)) {
    *why = "a field-war record from a seat that does not decide the open screen";
    return false;
  }
  if (!SameMasters(r)) {
    *why = "a field-war record of other masters than the battle's";
    return false;
  }
  // A screen decides one side's leader and where he stands; the soldiers each side commits are set
  // by the entry (the other side's words are not taken).
  const int side = FieldWarSetupSide();
  if (r.sides[side].soldiers != FieldWarSetup.sides[side].soldiers) {
    *why = "a field-war record committing other soldiers than the entry's";
    return false;
  }
  return true;
}

void NoteFieldWarSetupTaken(const FieldWarSetupRecord& r) {
  using S = FieldWarWindow::Screen;
  const bool leader = IsGeneralIndex(r.sides[1].leader);
  switch (Window.screen) {
    case S::Attacker: Window.screen = S::None; break;
    case S::OwnerAnswer: Window.screen = leader ? S::OwnerSetup : S::None; break;
    case S::OwnerSetup: Window.screen = leader ? S::None : S::OwnerAnswer; break;
    case S::None: break;
  }
}

FieldWarRunner FindFieldWarRunner() {
  FieldWarRunner r;
  r.seats[0] = HumanSeatOf(0);
  r.seats[1] = HumanSeatOf(1);
  if (r.seats[0] < 0 && r.seats[1] < 0) {
    for (int s = 0; s < NET_SEATS; ++s)
      if (NetSeats[s].inUse && NetSeats[s].isServer) r.seat = s;
  } else if (r.seats[0] >= 0 && r.seats[1] >= 0 && r.seats[0] != r.seats[1]) {
    r.lockStep = FieldWarLockStep;
    r.seat = r.seats[0];
  } else {
    r.seat = r.seats[0] >= 0 ? r.seats[0] : r.seats[1];
  }
  return r;
}

void OpenFieldWarResult(BattleMeeting meeting, bool foughtHere) {
  Window.resultOpen = true;
  Window.resultTaken = false;
  Window.meeting = meeting;
  Window.foughtHere = foughtHere;
  Window.peerIn = false;
}

void CloseFieldWarResult() {
  Window.resultOpen = false;
  Window.resultTaken = false;
  Window.foughtHere = false;
  Window.peerIn = false;
}

bool FieldWarResultMayComeFrom(int32_t seat, const FieldWarSetupRecord& r, const char** why) {
  if (!Window.open || !Window.resultOpen) {
    *why = "a field-war result while no battle's result is awaited";
    return false;
  }
  if (Window.resultTaken) {
    *why = "a second field-war result for one battle";
    return false;
  }
  const int32_t runner = FindFieldWarRunner().seat;
  if (runner == OwnSeat) {
    *why = "a field-war result on the machine that tells it";
    return false;
  }
  if (seat < 0 || seat != runner) {
    *why = "a field-war result from a seat that does not run the battle";
    return false;
  }
  if (!SameMasters(r)) {
    *why = "a field-war result of other masters than the battle's";
    return false;
  }
  if (!SeatReachedMeeting(Window.meeting, seat)) {
    *why = "a field-war result before its sender began the battle";
    return false;
  }
  return true;
}

bool FieldWarResultFoughtHere() { return Window.foughtHere; }

void TakeFieldWarResult(int32_t seat, int32_t result, const FieldWarSetupRecord& r) {
  Window.resultTaken = true;
  if (Window.foughtHere) {
    Window.peerIn = true;
    Window.peerResult = result;
    Window.peer = r;
  } else {
    TakeFieldWarSetup(r);
  }
  PostNetResultValue(MSG_FIELD_WAR_RESULT, result, &NetChoice, seat);
}

void CompareFieldWarResult(int32_t result) {
  if (!Window.peerIn) return;
  if (Window.peerResult != result) LogBattleDesync("field-war", "the result", result, Window.peerResult);
  for (int s = 0; s < 2; ++s) {
    const FieldWarSide &got = Window.peer.sides[s], &own = FieldWarSetup.sides[s];
    if (got.soldiers != own.soldiers)
      LogBattleDesync("field-war", s ? "the owner's soldiers" : "the attacker's soldiers", own.soldiers, got.soldiers);
    if (std::memcmp(got.warCards, own.warCards, sizeof own.warCards))
      a_log("[net] desync: the other fighter's field-war result differs from this machine's in side %d's cards "
            "(this machine's kept)",
            s);
  }
  Window.peerIn = false;
}

void SendFieldWarWatch(const FieldWarModel& m) {
  if (!NetGameFlag) return;
  for (const FieldWarSide& s : FieldWarSetup.sides) {
    if (s.controller == CONTROL_COMPUTER) continue;
    // The first side a human plays tells; this machine's own player also while on automatic play.
    if (s.controller != CONTROL_LOCAL && s.controller != CONTROL_AUTO) return;
    const int32_t counts[2] = {std::clamp(m.SideSoldiers(0), 0, 1000), std::clamp(m.SideSoldiers(1), 0, 1000)};
    SendNetMessage(MSG_FIELD_WATCH, counts, sizeof counts);
    return;
  }
}

void ResetFieldWarExchange() { FieldExchange = FieldWarExchange{}; }

int FieldWarOwnSide() {
  for (int s = 0; s < 2; ++s)
    // This machine's own player, also while he is on automatic play (his orders then come from
    // the computer here and travel like his own).
    if (FieldWarSetup.sides[s].controller == CONTROL_LOCAL || FieldWarSetup.sides[s].controller == CONTROL_AUTO)
      return s;
  return -1;
}

namespace {

bool IsCardOrNone(int32_t c) { return InRange(c, -1, WAR_METHOD_COUNT - 1); }

// The seat that speaks for a side of the running battle.
bool SpeaksFor(int32_t seat, int side) {
  return side >= 0 && side <= 1 && seat == SeatDecidingFor(FieldWarSetup.sides[side].master);
}

bool RecordSideDropped(int side) {
  const int32_t m = FieldWarSetup.sides[side].master;
  return FieldWarSetup.sides[side].controller == CONTROL_COMPUTER ||
         (IsMasterIndex(m) && MasterRecords[m].controller == CONTROL_COMPUTER);
}

// Whether a side's step message fits the model: no new card, the pending one again, or a card of
// its list taken out (the list then packed without it) by a pool general who may play it.
bool OrdersFit(const FieldWarModel& m, int pos, int32_t card, int32_t user, const int32_t* orders) {
  const int32_t* list = m.cards[pos];
  const auto same = [&](const int32_t* a) { return std::equal(a, a + FIELD_CARDS, orders); };
  if (card < 0 || (card == m.orderCard[pos] && user == m.orderUser[pos])) return same(list);
  if (m.orderCard[pos] >= 0) return false;  // one order at a time
  int32_t rest[FIELD_CARDS];
  int n = 0, found = 0;
  for (int i = 0; i < FIELD_CARDS; ++i) {
    if (!found && list[i] == card) {
      found = 1;
      continue;
    }
    rest[n++] = list[i];
  }
  while (n < FIELD_CARDS) rest[n++] = -1;
  if (!found || !same(rest)) return false;
  const bool inPool = std::find(std::begin(m.pool[pos]), std::end(m.pool[pos]), user) != std::end(m.pool[pos]);
  return inPool && user != m.generals[pos].general && (!m.CanUse || m.CanUse(user, card));
}

void WriteWords(char* out, const int32_t* words, int n) { std::memcpy(out, words, sizeof(int32_t) * static_cast<size_t>(n)); }

}  // namespace

FieldWarNetLink::FieldWarNetLink(FieldWarModel& m, int ownSide) : m_(m), own_(ownSide) {}

FieldWarNetLink::~FieldWarNetLink() { ResetFieldWarExchange(); }

bool FieldWarNetLink::WaitFor(FieldWarModel* m, int32_t type, int mode, const std::function<bool()>& done) {
  // Real time, as every wait for another machine measures it.
  uint64_t start = plat::real_ms();
  for (;;) {
    if (mode == 0 && drawFrame) {
      drawFrame();
    } else {
      PumpNetMessages();
      plat::sleep_ms(2);
    }
    if (NetGameFlag && CheckNetLink()) return false;
    if (m) MarkSidesDropped(*m);
    if (done()) return true;
    // Past the layer's longest wait the machine waited on counts as gone, as in every other wait:
    // the server hands its master to the computer (then the step completes without it) or a
    // client takes the server for lost.
    if (plat::real_ms() - start > RemoteWaitLimitMs()) {
      if (!GiveUpRemoteWait(type)) return false;
      start = plat::real_ms();
    }
  }
}

void FieldWarNetLink::MarkSidesDropped(FieldWarModel& m) {
  if (!NetGameFlag) return;
  for (int s = 0; s < 2; ++s) {
    FieldWarSide& r = FieldWarSetup.sides[s];
    if (r.controller == CONTROL_COMPUTER || !IsMasterIndex(r.master)) continue;
    if (MasterRecords[r.master].controller != CONTROL_COMPUTER) continue;
    r.controller = CONTROL_COMPUTER;
    m.controller[m.PositionOf(s)] = CONTROL_COMPUTER;
    a_log("[fieldwar] side %d passed to the computer at step %d\n", s, FieldExchange.stepCounter);
  }
}

bool FieldWarNetLink::Permutations(int32_t troop[2][FIELD_SLOTS], int32_t mine[2][FIELD_SLOTS]) {
  const auto drawHere = [&] {
    FieldWarModel::DrawPermutations([](uint32_t n) { return RandomBelow(n); }, troop, mine);
  };
  if (own_ == 0) {
    drawHere();
    int32_t words[4 * FIELD_SLOTS];
    for (int s = 0; s < 2; ++s) {
      std::copy(troop[s], troop[s] + FIELD_SLOTS, words + FIELD_SLOTS * s);
      std::copy(mine[s], mine[s] + FIELD_SLOTS, words + 2 * FIELD_SLOTS + FIELD_SLOTS * s);
    }
    SendNetMessage(MSG_FIELD_PERMUTATIONS, words, static_cast<int32_t>(sizeof words));
    return true;
  }
  FieldWarExchange& x = FieldExchange;
  const bool ok = WaitFor(nullptr, MSG_FIELD_PERMUTATIONS, -1, [&] { return x.permsIn || RecordSideDropped(0); });
  if (!ok) return false;
  if (!x.permsIn) {
    drawHere();  // the attacker's machine left before it sent them: this one draws
    return true;
  }
  for (int s = 0; s < 2; ++s) {
    std::copy(x.perms + FIELD_SLOTS * s, x.perms + FIELD_SLOTS * (s + 1), troop[s]);
    std::copy(x.perms + 2 * FIELD_SLOTS + FIELD_SLOTS * s, x.perms + 2 * FIELD_SLOTS + FIELD_SLOTS * (s + 1), mine[s]);
  }
  return true;
}

bool FieldWarNetLink::CompleteStep(FieldWarModel& m) {
  FieldStepEntry& e = FieldExchange.Entry(FieldExchange.stepCounter);
  const int other = 1 - own_;
  const int pos = m.PositionOf(other);
  const bool computer = m.controller[pos] == CONTROL_COMPUTER;
  if (!e.flag[own_] || (!e.flag[other] && !computer)) return false;
  if (e.flag[other] && !computer) {
    if (OrdersFit(m, pos, e.card[other], e.user[other], e.orders[other])) {
      std::copy(e.orders[other], e.orders[other] + FIELD_CARDS, m.cards[pos]);
      m.orderCard[pos] = e.card[other];
      m.orderUser[pos] = e.card[other] >= 0 ? e.user[other] : -1;
    } else {
      DropNetMessage("field-war orders that do not fit the side's cards", MSG_FIELD_STEP,
                     SeatDecidingFor(FieldWarSetup.sides[other].master), FIELD_STEP_SIZE);
    }
  }
  e = FieldStepEntry{};
  ++FieldExchange.stepCounter;
  return true;
}

bool FieldWarNetLink::Exchange(FieldWarModel& m, int mode) {
  const int pos = m.PositionOf(own_);
  int32_t words[4 + FIELD_CARDS] = {FieldExchange.stepCounter, own_, m.orderCard[pos], m.orderUser[pos]};
  std::copy(m.cards[pos], m.cards[pos] + FIELD_CARDS, words + 4);
  FieldExchange.Entry(FieldExchange.stepCounter).flag[own_] = 1;
  if (m.controller[m.PositionOf(1 - own_)] != CONTROL_COMPUTER)
    SendNetMessage(MSG_FIELD_STEP, words, static_cast<int32_t>(sizeof words));
  return WaitFor(&m, MSG_FIELD_STEP, mode, [&] { return CompleteStep(m); });
}

bool FieldWarNetLink::StepSync(FieldWarModel& m) {
  if (!Exchange(m, -1)) return false;
  // A card is chosen between steps, so every order reaches both machines here, at its step's start.
  for (int p = 0; p < 2; ++p)
    if (m.orderCard[p] >= 0)
      a_log("[fieldwar] step %zu: side %d plays card %d by general %d\n", stepHashes.size(), m.SideAt(p),
            m.orderCard[p], m.orderUser[p]);
  stepHashes.push_back(m.StateHash());
  return true;
}

bool FieldWarNetLink::SyncDrawing(FieldWarModel& m, int mode) {
  const bool ok = Exchange(m, mode);
  plat::sleep_ms(2);
  return ok;
}

bool FieldWarNetLink::Share(FieldWarModel& m, int actingPosition, int type, std::vector<int32_t>& values,
                            const std::function<void(std::vector<int32_t>&)>& draw) {
  const int side = m.SideAt(actingPosition);
  if (side == own_ || m.controller[actingPosition] == CONTROL_COMPUTER) {
    draw(values);
    // Sent when this machine's side acts and the other machine still plays.
    if (side != own_ || m.controller[m.PositionOf(1 - own_)] == CONTROL_COMPUTER) return true;
    if (type == MSG_FIELD_SHARED) {
      for (int32_t v : values) SendNetMessage(MSG_FIELD_SHARED, &v, 4);
      return true;
    }
    char buffer[4 + FIELD_LAYOUT_BYTES] = {};
    const int counted = type == MSG_FIELD_SHUFFLE ? 0 : 1;  // 520 and 525 lead with their count
    if (counted) WriteWords(buffer, values.data(), 1);
    WriteWords(buffer + 4 * counted, values.data() + counted, static_cast<int>(values.size()) - counted);
    SendNetMessage(type, buffer, 4 * counted + FIELD_LAYOUT_BYTES);
    return true;
  }
  // The acting side's machine draws: take its numbers in arrival order.
  const int wanted = type == MSG_FIELD_SHARED ? static_cast<int>(values.size()) : 1;
  std::vector<int32_t> got;
  bool local = false;
  const bool ok = WaitFor(&m, type, -1, [&] {
    std::deque<FieldWarExchange::Shared>& queue = FieldExchange.shared;
    while (!queue.empty() && static_cast<int>(got.size()) < (type == MSG_FIELD_SHARED ? wanted : 1)) {
      FieldWarExchange::Shared s = std::move(queue.front());
      queue.pop_front();
      if (s.type != type || !SpeaksFor(s.seat, side)) {
        DropNetMessage("a shared field-war number out of turn", s.type, s.seat, 0);
        continue;
      }
      if (type == MSG_FIELD_SHARED) got.push_back(s.values.empty() ? -1 : s.values[0]);
      else got = std::move(s.values);
      if (type != MSG_FIELD_SHARED) break;
    }
    if (type == MSG_FIELD_SHARED ? static_cast<int>(got.size()) >= wanted : !got.empty()) return true;
    // The acting side passed to the computer: this machine draws from here on.
    local = m.controller[actingPosition] == CONTROL_COMPUTER;
    return local;
  });
  if (!ok) return false;
  if (local) {
    draw(values);
    return true;
  }
  for (size_t i = 0; i < values.size() && i < got.size(); ++i) values[i] = got[i];
  return true;
}

// ---- Messages ------------------------------------------------------------------------------------

namespace {

NetMessageEntry Entry(int32_t type, int32_t min, int32_t max, int (*check)(const char*, int32_t),
                      void (*apply)(int32_t, const char*, int32_t)) {
  NetMessageEntry e{};
  e.type = type;
  e.minSize = min;
  e.maxSize = max;
  e.check = check;
  e.apply = apply;
  e.relay = 1;
  return e;
}

// Every message of the group belongs to the field war under way here: outside one it is dropped.
bool UnderWay(int32_t type, int32_t seat, int32_t size) {
  if (FieldWarUnderWay()) return true;
  DropNetMessage("a field-war message while no field war is under way", type, seat, size);
  return false;
}

int CheckChat(const char* p, int32_t size) { return size >= 1 && size <= 64 && IsTerminated(p, size); }
// Every player of the game may talk in the battle, fighter or watcher.
void ApplyChat(int32_t seat, const char* p, int32_t size) {
  if (!UnderWay(MSG_FIELD_CHAT, seat, size)) return;
  if (!IsSeatIndex(seat) || !NetSeats[seat].inUse) {
    DropNetMessage("battle chat from a seat that is not in the game", MSG_FIELD_CHAT, seat, size);
    return;
  }
  AddReceivedChatLine(seat, p, static_cast<size_t>(size));
  a_log("[fieldwar] chat seat %d: %s\n", seat, p);  // checked: terminated inside the payload
}

int CheckNothing(const char*, int32_t size) { return size == 0; }
void ApplyArrived(int32_t seat, const char*, int32_t size) {
  if (!UnderWay(MSG_FIELD_ARRIVED, seat, size)) return;
  if (!(SpeaksFor(seat, 0) || SpeaksFor(seat, 1))) {
    DropNetMessage("a field-war arrival from a seat that plays neither side", MSG_FIELD_ARRIVED, seat, size);
    return;
  }
  PostNetResult(MSG_FIELD_ARRIVED);
}

int CheckSetupCopy(const char* p, int32_t size) {
  FieldWarSetupRecord r;
  return DecodeFieldWarSetup(p, size, &r) ? 1 : 0;
}
void ApplySetupCopy(int32_t seat, const char* p, int32_t size) {
  FieldWarSetupRecord r;
  if (!UnderWay(MSG_FIELD_SETUP_COPY, seat, size)) return;
  if (!DecodeFieldWarSetup(p, size, &r) || !SidesBelongToMasters(r) || !SameMasters(r) ||
      !(SpeaksFor(seat, 0) || SpeaksFor(seat, 1))) {
    DropNetMessage("a field-war record from a seat that plays neither side", MSG_FIELD_SETUP_COPY, seat, size);
    return;
  }
  TakeFieldWarSetup(r);
  PostNetResult(MSG_FIELD_SETUP_COPY);
}

bool IsPermutationOf(const char* p, int n) {
  std::vector<int> seen(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    const int32_t v = PayloadWord(p, 4 * i);
    if (v < 0 || v >= n || seen[static_cast<size_t>(v)]) return false;
    seen[static_cast<size_t>(v)] = 1;
  }
  return true;
}

int CheckPermutations(const char* p, int32_t size) {
  if (size != 4 * 4 * FIELD_SLOTS) return 0;
  for (int k = 0; k < 4; ++k)
    if (!IsPermutationOf(p + 4 * FIELD_SLOTS * k, FIELD_SLOTS)) return 0;
  return 1;
}
// This machine plays a side of the battle in the record (the others keep nothing of it).
bool Fighting() { return FieldWarOwnSide() >= 0; }
// The two fighting machines' traffic reaches every machine: one that fights neither side lets a
// fighter's message pass by without a word (anything else is dropped and logged).
bool PassingBy(int32_t seat) { return !Fighting() && (SpeaksFor(seat, 0) || SpeaksFor(seat, 1)); }

void ApplyPermutations(int32_t seat, const char* p, int32_t size) {
  FieldWarExchange& x = FieldExchange;
  if (!UnderWay(MSG_FIELD_PERMUTATIONS, seat, size)) return;
  if (PassingBy(seat)) return;
  if (!Fighting() || !SpeaksFor(seat, 0) || x.permsIn || FieldWarOwnSide() == 0) {
    DropNetMessage("field-war permutations nobody waits for", MSG_FIELD_PERMUTATIONS, seat, size);
    return;
  }
  for (int i = 0; i < 4 * FIELD_SLOTS; ++i) x.perms[i] = PayloadWord(p, 4 * i);
  x.permsIn = true;
}

// A step of the other side, stored when its step lies in the table's window (and once).
bool TakeStep(int32_t step, int side, int32_t card, int32_t user, const int32_t* orders) {
  FieldWarExchange& x = FieldExchange;
  if (side == FieldWarOwnSide()) return false;
  const int64_t ahead = static_cast<int64_t>(step) - x.stepCounter;
  if (ahead < 0 || ahead >= FIELD_STEP_ENTRIES) return false;
  FieldStepEntry& e = x.Entry(step);
  if (e.flag[side]) return false;
  e.card[side] = card;
  e.user[side] = user;
  std::copy(orders, orders + FIELD_CARDS, e.orders[side]);
  e.flag[side] = 1;  // last, once the data is in
  return true;
}

int CheckStep(const char* p, int32_t size) {
  if (size != FIELD_STEP_SIZE) return 0;
  if (!InRange(PayloadWord(p, 4), 0, 1) || !IsCardOrNone(PayloadWord(p, 8)) || !IsGeneralOrNone(PayloadWord(p, 12)))
    return 0;
  for (int i = 0; i < FIELD_CARDS; ++i)
    if (!IsCardOrNone(PayloadWord(p, 16 + 4 * i))) return 0;
  return 1;
}
void ApplyStep(int32_t seat, const char* p, int32_t size) {
  const int side = PayloadWord(p, 4);
  int32_t orders[FIELD_CARDS];
  for (int i = 0; i < FIELD_CARDS; ++i) orders[i] = PayloadWord(p, 16 + 4 * i);
  if (!UnderWay(MSG_FIELD_STEP, seat, size)) return;
  if (PassingBy(seat)) return;
  if (!Fighting() || !SpeaksFor(seat, side) || !TakeStep(PayloadWord(p, 0), side, PayloadWord(p, 8), PayloadWord(p, 12), orders))
    DropNetMessage("a field-war step out of its window or from another seat", MSG_FIELD_STEP, seat, size);
}

// Shared numbers: queued for the wait that takes them (which checks the acting side's seat).
template <int32_t Type, int Words, int Skip>
void ApplyShared(int32_t seat, const char* p, int32_t size) {
  if (!UnderWay(Type, seat, size)) return;
  if (PassingBy(seat)) return;
  if (!Fighting() || !(SpeaksFor(seat, 0) || SpeaksFor(seat, 1)) || seat == OwnSeat) {
    DropNetMessage("a shared field-war number from a seat that plays neither side", Type, seat, size);
    return;
  }
  std::vector<int32_t> values;
  for (int i = 0; i < Words; ++i) values.push_back(PayloadWord(p, 4 * i));
  (void)Skip;
  FieldExchange.shared.push_back({Type, seat, std::move(values)});
}
int CheckOneWord(const char*, int32_t size) { return size == 4; }
int CheckLayout(const char*, int32_t size) { return size == FIELD_LAYOUT_BYTES; }
int CheckCountAndLayout(const char*, int32_t size) { return size == 4 + FIELD_LAYOUT_BYTES; }

int CheckWatch(const char* p, int32_t size) {
  return size == 8 && InRange(PayloadWord(p, 0), 0, 1000) && InRange(PayloadWord(p, 4), 0, 1000);
}
void ApplyWatch(int32_t seat, const char* p, int32_t size) {
  if (!UnderWay(MSG_FIELD_WATCH, seat, size)) return;
  if (!(SpeaksFor(seat, 0) || SpeaksFor(seat, 1))) {
    DropNetMessage("field-war soldier counts from a seat that plays neither side", MSG_FIELD_WATCH, seat, size);
    return;
  }
  const int32_t counts[2] = {PayloadWord(p, 0), PayloadWord(p, 4)};
  if (counts[0] == FieldWarWatch[0] && counts[1] == FieldWarWatch[1]) return;
  FieldWarWatch[0] = counts[0];
  FieldWarWatch[1] = counts[1];
  WatchPanelChanged = 1;
  if (!Fighting()) a_log("[fieldwar] watched counts %d %d", counts[0], counts[1]);
}

}  // namespace

void RegisterFieldWarMessages() {
  RegisterNetMessage(Entry(MSG_FIELD_CHAT, 1, 64, CheckChat, ApplyChat));
  RegisterNetMessage(Entry(MSG_FIELD_ARRIVED, 0, 0, CheckNothing, ApplyArrived));
  RegisterNetMessage(Entry(MSG_FIELD_SETUP_COPY, FIELD_WAR_SETUP_SIZE, FIELD_WAR_SETUP_SIZE, CheckSetupCopy, ApplySetupCopy));
  RegisterNetMessage(Entry(MSG_FIELD_PERMUTATIONS, 4 * 4 * FIELD_SLOTS, 4 * 4 * FIELD_SLOTS, CheckPermutations,
                           ApplyPermutations));
  RegisterNetMessage(Entry(MSG_FIELD_STEP, FIELD_STEP_SIZE, FIELD_STEP_SIZE, CheckStep, ApplyStep));
  RegisterNetMessage(Entry(MSG_FIELD_SHARED, 4, 4, CheckOneWord, ApplyShared<MSG_FIELD_SHARED, 1, 0>));
  RegisterNetMessage(Entry(MSG_FIELD_SHUFFLE, FIELD_LAYOUT_BYTES, FIELD_LAYOUT_BYTES, CheckLayout,
                           ApplyShared<MSG_FIELD_SHUFFLE, 3 * FIELD_TROOPS, 0>));
  RegisterNetMessage(Entry(MSG_FIELD_MINES_CLEARED, 4 + FIELD_LAYOUT_BYTES, 4 + FIELD_LAYOUT_BYTES, CheckCountAndLayout,
                           ApplyShared<MSG_FIELD_MINES_CLEARED, 1 + FIELD_SLOTS, 1>));
  RegisterNetMessage(Entry(MSG_FIELD_DAMAGE_ORDER, 4 + FIELD_LAYOUT_BYTES, 4 + FIELD_LAYOUT_BYTES, CheckCountAndLayout,
                           ApplyShared<MSG_FIELD_DAMAGE_ORDER, 1 + FIELD_TROOPS, 1>));
  RegisterNetMessage(Entry(MSG_FIELD_WATCH, 8, 8, CheckWatch, ApplyWatch));
}
