// The one checked entry of the game-message layer, driven in process: every message type built
// here with good and hostile payloads, the header rules, the seat binding on the server, the echo
// rule, the barrier counters, the packs, the decision speed, the seat order and the start items.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "battles/battle_records.h"
#include "battles/duel/duel_net.h"
#include "battles/field/field_war_net.h"
#include "battles/siege/siege_net.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "A_NET/a_net_pure_tcp_server.h"
#include "netplay/b_net.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "board/turn/board_chat.h"
#include "board/turn/board_loop.h"
#include "board/rules/day_step.h"
#include "board/turn/walk.h"
#include "board/events/normal_events.h"
#include "board/events/personal_events.h"
#include "platform/platform.h"
#include "netplay/net_fixture.h"
#include "board/map_fixture.h"
#include "support/test_support.h"
#include "board/turn/battle_entries.h"
#include "board/map/board_portraits.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/venue_visit.h"

namespace {

using Bytes = std::vector<char>;

template <typename T>
void PutAt(Bytes& b, size_t offset, const T& v) {
  if (b.size() < offset + sizeof v) b.resize(offset + sizeof v);
  std::memcpy(b.data() + offset, &v, sizeof v);
}

Bytes Words(std::initializer_list<int32_t> words) {
  Bytes b;
  size_t at = 0;
  for (int32_t w : words) {
    PutAt(b, at, w);
    at += 4;
  }
  return b;
}

// A whole message: header (with a length that may lie) and payload.
// A normal event's record (message 701).
Bytes EventRecord(int32_t kind, int32_t eventClass, bool terminated) {
  NormalEventRecord r{};
  std::memset(r.text, terminated ? 0 : 'a', sizeof r.text);
  r.kind = kind;
  r.eventClass = eventClass;
  Bytes b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

Bytes Packet(int32_t type, int32_t seat, const Bytes& payload, int64_t lengthDelta = 0) {
  NetPacketHeader h{};
  h.type = type;
  h.seat = seat;
  h.length = static_cast<uint32_t>(static_cast<int64_t>(payload.size()) + lengthDelta);
  Bytes b(sizeof h + payload.size());
  std::memcpy(b.data(), &h, sizeof h);
  std::copy(payload.begin(), payload.end(), b.begin() + static_cast<std::ptrdiff_t>(sizeof h));
  return b;
}

MasterRecord GoodMaster() {
  MasterRecord m{};
  m.defined = 1;
  m.ownGeneral = 3;
  m.cell = 10;
  for (int32_t& v : m.party) v = -1;
  m.party[0] = 3;
  for (int32_t& v : m.blueprints) v = -1;
  for (int32_t& v : m.methods) v = -1;
  for (int32_t& v : m.warMethods) v = -1;
  for (int32_t& v : m.traps) v = -1;
  for (int32_t& v : m.weapons) v = -1;
  m.traps[0] = 4;
  m.cash = -5000;
  return m;
}

CityRecord GoodCity() {
  CityRecord c{};
  c.exists = 1;
  c.owner = 2;
  c.level = 1;
  for (int32_t& v : c.buildings) v = -1;
  for (int32_t& v : c.garrison) v = -1;
  c.garrison[0] = 7;
  return c;
}

Bytes Raw(const void* p, size_t n) { return Bytes(static_cast<const char*>(p), static_cast<const char*>(p) + n); }

Bytes CityVisit(std::function<void(MasterRecord&, int32_t&, CityRecord&, int32_t*)> edit = nullptr) {
  MasterRecord m = GoodMaster();
  int32_t city = 3;
  CityRecord c = GoodCity();
  int32_t places[GENERAL_COUNT];
  for (int32_t& p : places) p = -2;
  if (edit) edit(m, city, c, places);
  Bytes b = Raw(&m, sizeof m);
  PutAt(b, 424, city);
  PutAt(b, 428, c);
  for (int g = 0; g < GENERAL_COUNT; ++g) PutAt(b, 508 + 4 * g, places[g]);
  return b;
}

Bytes AllMasters(std::function<void(MasterRecord*)> edit = nullptr) {
  MasterRecord ms[MASTER_COUNT];
  for (MasterRecord& m : ms) m = GoodMaster();
  if (edit) edit(ms);
  return Raw(ms, sizeof ms);
}

Bytes WeaponsMessage(int32_t master, int32_t slotWeapon, int32_t generalWeapon) {
  Bytes b = Words({master});
  for (int i = 0; i < WEAPON_SLOTS; ++i) PutAt(b, 4 + 4 * i, i == 0 ? slotWeapon : -1);
  for (int g = 0; g < GENERAL_COUNT; ++g) PutAt(b, 44 + 4 * g, g == 9 ? generalWeapon : -1);
  return b;
}

Bytes Chat(const std::string& text, size_t size, bool terminate = true) {
  Bytes b(size, 'a');
  std::memcpy(b.data(), text.data(), std::min(text.size(), size));
  if (terminate && text.size() < size) b[text.size()] = 0;
  return b;
}

Bytes DropState(std::function<void(PlayerDropState&)> edit = nullptr) {
  auto d = std::make_unique<PlayerDropState>();
  std::memset(d.get(), 0, sizeof *d);
  d->seat = 2;
  for (int s = 0; s < NET_SEATS; ++s) {
    d->seats[s].inUse = s < 3;
    d->seats[s].master = s;
    d->seats[s].speedChoice = 4;
    std::snprintf(d->seats[s].name, sizeof d->seats[s].name, "P%d", s);
  }
  for (MasterRecord& m : d->masters) m = GoodMaster();
  if (edit) edit(*d);
  return Raw(d.get(), sizeof *d);
}

Bytes Packs(void (*build)(char*), int32_t size, std::function<void(Bytes&)> edit = nullptr) {
  Bytes b(size);
  build(b.data());
  if (edit) edit(b);
  return b;
}

// Everything an applier may write, copied whole so that a test can tell whether anything changed.
struct Snapshot {
  Bytes masters, cities, generals, seats, acks, arrived, chat;
  int32_t dice[3], action, answer, choice, outcome[4], useMap, speed, methodSlot;
  MethodUseRecord method;
  int results[8];
  static Snapshot Take() {
    Snapshot s;
    s.masters = Raw(MasterRecords, sizeof MasterRecords);
    s.cities = Raw(CityRecords, sizeof CityRecords);
    s.generals = Raw(GeneralRecords, sizeof GeneralRecords);
    s.seats = Raw(NetSeats, sizeof NetSeats);
    s.acks = Raw(SyncAck, sizeof SyncAck);
    s.arrived = Raw(RemoteAckArrived, sizeof RemoteAckArrived);
    const ChatLogRecord log = CopyChatLog();
    s.chat = Raw(&log, sizeof log);
    s.dice[0] = DieFace1;
    s.dice[1] = DieFace2;
    s.dice[2] = StepsLeft;
    s.action = RemoteActionKind.load();
    s.answer = NetAnswer;
    s.choice = NetChoice;
    std::memcpy(s.outcome, NetOutcome, sizeof s.outcome);
    s.useMap = UseMap;
    s.speed = DecisionSpeed;
    s.methodSlot = SelectedMethodSlot;
    s.method = MethodUseState;
    const int32_t types[8] = {102, 104, 105, 110, 111, 112, 170, 903};
    for (int i = 0; i < 8; ++i) s.results[i] = NetResultWaiting(types[i]);
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return masters == o.masters && cities == o.cities && generals == o.generals && seats == o.seats && acks == o.acks &&
           arrived == o.arrived && chat == o.chat && std::memcmp(dice, o.dice, sizeof dice) == 0 &&
           action == o.action && answer == o.answer && choice == o.choice &&
           std::memcmp(outcome, o.outcome, sizeof outcome) == 0 && useMap == o.useMap && speed == o.speed &&
           methodSlot == o.methodSlot && std::memcmp(&method, &o.method, sizeof method) == 0 &&
           std::memcmp(results, o.results, sizeof results) == 0;
  }
};

class NetMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    lrtest::StartThreeSeatNetGame();
    for (int m = 0; m < MASTER_COUNT; ++m) MasterRecords[m] = GoodMaster();
    BeClient();
    CurrentMaster = 2;
    RemoteActionKind.store(-1);
  }
  void TearDown() override {
    NetGameFlag = 0;
    IsNetServer.store(0);
    FreeNetBuffers();
  }
  // This machine plays seat 1 as a client, or seat 0 as the server.
  void BeClient() {
    OwnSeat = 1;
    OwnMaster = 1;
    IsNetServer.store(0);
    RefreshSeatCopies();
  }
  void BeServer() {
    OwnSeat = 0;
    OwnMaster = 0;
    IsNetServer.store(1);
    RefreshSeatCopies();
  }
  // Hands a message to the layer as the receive thread does, without applying it; 1 when queued
  // (or taken before), 0 when dropped.
  static int Dispatch(const Bytes& packet, int32_t connection = -1) {
    return DispatchNetMessage(connection, packet.data(), static_cast<int32_t>(packet.size()));
  }
  // Dispatches and applies; true when the layer accepted it.
  bool Deliver(const Bytes& packet, int32_t connection = -1) {
    const int ok = DispatchNetMessage(connection, packet.data(), static_cast<int32_t>(packet.size()));
    PumpNetMessages();
    return ok == 1;
  }
  std::string dir_;
};

struct HostileCase {
  const char* name;
  std::function<Bytes()> packet;
};

// Every row is dropped with a log line, and nothing of the game changes.
TEST_F(NetMessagesTest, HostileMessagesAreDroppedAndChangeNothing) {
  const std::vector<HostileCase> cases = {
      {"shorter than the header", [] { return Bytes(51, 0); }},
      {"length says more than arrived", [] { return Packet(102, 2, Words({1, 2, 5}), 4); }},
      {"length says less than arrived", [] { return Packet(102, 2, Words({1, 2, 5}), -4); }},
      {"length near 4 GiB", [] { return Packet(102, 2, Words({1, 2, 5}), 0xFFFFFFF0ll); }},
      {"group 41", [] { return Packet(4150, 2, Words({0})); }},
      {"negative type", [] { return Packet(-150, 2, Words({0})); }},
      {"group 15 has no handler", [] { return Packet(1500, 2, Words({0})); }},
      {"type 115 is not handled", [] { return Packet(115, 2, Words({0})); }},
      {"sender seat 4", [] { return Packet(102, 4, Words({1, 2, 5})); }},
      {"sender seat -1", [] { return Packet(102, -1, Words({1, 2, 5})); }},
      {"event kind 22", [] { return Packet(701, 2, EventRecord(22, 1, true)); }},
      {"event class 3", [] { return Packet(701, 2, EventRecord(3, 3, true)); }},
      {"event text unterminated", [] { return Packet(701, 2, EventRecord(3, 1, false)); }},
      {"event short", [] { return Packet(701, 2, Bytes(164, 0)); }},
      {"dice short", [] { return Packet(102, 2, Words({1, 2})); }},
      {"dice long", [] { return Packet(102, 2, Words({1, 2, 5, 0})); }},
      {"die face 6", [] { return Packet(102, 2, Words({6, 2, 5})); }},
      {"die face -1", [] { return Packet(102, 2, Words({1, -1, 5})); }},
      {"steps 0", [] { return Packet(102, 2, Words({0, 0, 0})); }},
      {"steps 13", [] { return Packet(102, 2, Words({5, 5, 13})); }},
      {"chat unterminated", [] { return Packet(101, 2, Chat(std::string(64, 'x'), 64, false)); }},
      {"chat of 30 bytes", [] { return Packet(101, 2, Chat("hi", 30)); }},
      {"ack point 128", [] { return Packet(103, 2, Words({2, 128, 0})); }},
      {"ack point -1", [] { return Packet(103, 2, Words({2, -1, 0})); }},
      {"ack seat 4", [] { return Packet(103, 2, Words({4, 5, 0})); }},
      {"ack for another seat", [] { return Packet(103, 2, Words({0, 5, 0})); }},
      {"ack negative counter", [] { return Packet(103, 2, Words({2, 5, -1})); }},
      {"city visit city 64", [] { return Packet(104, 2, CityVisit([](auto&, int32_t& c, auto&, auto) { c = 64; })); }},
      {"city visit place -4", [] { return Packet(104, 2, CityVisit([](auto&, auto&, auto&, int32_t* p) { p[5] = -4; })); }},
      {"city visit place 64", [] { return Packet(104, 2, CityVisit([](auto&, auto&, auto&, int32_t* p) { p[5] = 64; })); }},
      {"city visit party general 175",
       [] { return Packet(104, 2, CityVisit([](MasterRecord& m, auto&, auto&, auto) { m.party[3] = 175; })); }},
      {"city visit garrison general 175",
       [] { return Packet(104, 2, CityVisit([](auto&, auto&, CityRecord& c, auto) { c.garrison[4] = 175; })); }},
      {"city visit building 47",
       [] { return Packet(104, 2, CityVisit([](auto&, auto&, CityRecord& c, auto) { c.buildings[1] = 47; })); }},
      {"city visit short", [] { return Packet(104, 2, Bytes(1207, 0)); }},
      {"speed seat 5", [] { return Packet(107, 2, Words({5, 3})); }},
      {"speed choice 6", [] { return Packet(107, 2, Words({2, 6})); }},
      {"speed for another seat", [] { return Packet(107, 2, Words({1, 3})); }},
      {"weapons of master 16", [] { return Packet(109, 2, WeaponsMessage(16, 1, 1)); }},
      {"weapon 42 in a slot", [] { return Packet(109, 2, WeaponsMessage(2, 42, 1)); }},
      {"weapon -2 of a general", [] { return Packet(109, 2, WeaponsMessage(2, 1, -2)); }},
      {"verdict word 2", [] { return Packet(110, 0, Words({2, 0, 0, 0})); }},
      {"start items trap 24",
       [] { return Packet(111, 0, AllMasters([](MasterRecord* ms) { ms[5].traps[9] = 24; })); }},
      {"start items card 40",
       [] { return Packet(111, 0, AllMasters([](MasterRecord* ms) { ms[15].methods[0] = 40; })); }},
      {"start items war card 39",
       [] { return Packet(111, 0, AllMasters([](MasterRecord* ms) { ms[0].warMethods[2] = 39; })); }},
      {"start items blueprint 47",
       [] { return Packet(111, 0, AllMasters([](MasterRecord* ms) { ms[3].blueprints[19] = 47; })); }},
      {"start items one byte short", [] { return Packet(111, 0, Bytes(6783, 0)); }},
      {"master packs trap 24",
       [] { return Packet(112, 0, Packs(BuildMasterPacks, 4608, [](Bytes& b) { PutAt(b, 288 * 3 + 208, int32_t{24}); })); }},
      {"master packs party 175",
       [] { return Packet(112, 0, Packs(BuildMasterPacks, 4608, [](Bytes& b) { PutAt(b, 20, int32_t{175}); })); }},
      {"city packs owner 17",
       [] { return Packet(113, 0, Packs(BuildCityPacks, 3584, [](Bytes& b) { PutAt(b, 56 * 63, int32_t{17}); })); }},
      {"city packs garrison 175",
       [] { return Packet(113, 0, Packs(BuildCityPacks, 3584, [](Bytes& b) { PutAt(b, 36, int32_t{175}); })); }},
      {"general packs weapon 42",
       [] { return Packet(114, 0, Packs(BuildGeneralPacks, 7000, [](Bytes& b) { PutAt(b, 40 * 174, int32_t{42}); })); }},
      {"general packs short", [] { return Packet(114, 0, Bytes(6999, 0)); }},
      {"checksum report at a client", [] { return Packet(116, 2, Words({2, 1, 2, 3})); }},
      {"map variant 16", [] { return Packet(170, 0, Words({16})); }},
      {"map variant -1", [] { return Packet(170, 0, Words({-1})); }},
      {"stratagem slot 10", [] { return Packet(900, 2, Words({10, 3, 5, 1, 4, 20, 0, 0, 0, 0})); }},
      {"stratagem card 40", [] { return Packet(900, 2, Words({0, 40, 5, 1, 4, 20, 0, 0, 0, 0})); }},
      {"stratagem general 175", [] { return Packet(901, 2, Words({0, 3, 175, 1, 4, 20, 0, 0, 0, 0})); }},
      {"stratagem master 16", [] { return Packet(900, 2, Words({0, 3, 5, 16, 4, 20, 0, 0, 0, 0})); }},
      {"stratagem city 64", [] { return Packet(900, 2, Words({0, 3, 5, 1, 64, 20, 0, 0, 0, 0})); }},
      {"stratagem cell -2", [] { return Packet(900, 2, Words({0, 3, 5, 1, 4, -2, 0, 0, 0, 0})); }},
      {"stratagem short", [] { return Packet(900, 2, Words({0, 3, 5, 1, 4, 20, 0, 0, 0})); }},
      {"protection asked master 16", [] { return Packet(902, 2, Words({0, 3, 5, 1, 4, 20, 16, 35})); }},
      {"protection card 40", [] { return Packet(902, 2, Words({0, 3, 5, 1, 4, 20, 1, 40})); }},
      {"protection answer 2", [] { return Packet(903, 2, Words({2})); }},
      {"blocked asked master -1", [] { return Packet(904, 2, Words({0, 3, 5, 1, -1, 35})); }},
      {"drop state seat 4", [] { return Packet(1000, 2, DropState([](PlayerDropState& d) { d.seat = 4; })); }},
      {"drop state unterminated name",
       [] { return Packet(1100, 2, DropState([](PlayerDropState& d) { std::memset(d.seats[1].name, 'n', 16); })); }},
      {"drop state master trap 30",
       [] { return Packet(3100, 2, DropState([](PlayerDropState& d) { d.masters[7].traps[0] = 30; })); }},
      {"drop state seat master 16",
       [] { return Packet(200, 2, DropState([](PlayerDropState& d) { d.seats[0].master = 16; })); }},
      {"drop state short", [] { return Packet(500, 2, Bytes(6979, 0)); }},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Snapshot before = Snapshot::Take();
    const int32_t dropped = NetDroppedCount();
    EXPECT_FALSE(Deliver(c.packet()));
    EXPECT_EQ(NetDroppedCount(), dropped + 1);
    EXPECT_TRUE(Snapshot::Take() == before);
  }
}

// A turn's results speak for the moving master (seat 2's here): from any other seat they are dropped
// and change nothing; from his seat they are taken.
TEST_F(NetMessagesTest, TurnResultsAreTakenOnlyFromTheSeatOfTheMovingMaster) {
  RegisterEventMessages();  // the board's own entries of 701 and 801
  OpenNetTurn();
  PersonalEventRecord personal{};
  personal.type = -1;
  struct Row {
    const char* name;
    int32_t type;
    Bytes payload;
  };
  const std::vector<Row> rows = {
      {"city visit", 104, CityVisit()},
      {"building event values", 108, Words({1, 2, 0, 0})},
      {"normal event", 701, EventRecord(3, 1, true)},
      {"personal event", 801, Raw(&personal, sizeof personal)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearNetMailbox();
    const Snapshot before = Snapshot::Take();
    const int32_t dropped = NetDroppedCount();
    Deliver(Packet(r.type, 0, r.payload));  // the server's seat, which does not decide master 2
    EXPECT_EQ(NetDroppedCount(), dropped + 1);
    EXPECT_EQ(NetResultWaiting(r.type), 0);
    EXPECT_TRUE(Snapshot::Take() == before);
    EXPECT_TRUE(Deliver(Packet(r.type, 2, r.payload)));
    EXPECT_EQ(NetDroppedCount(), dropped + 1);
    EXPECT_EQ(NetResultWaiting(r.type), 1);
  }
  ClearNetMailbox();
}

TEST_F(NetMessagesTest, GoodMessagesAreApplied) {
  EXPECT_TRUE(Deliver(Packet(102, 2, Words({1, 4, 7}))));
  EXPECT_EQ(DieFace1, 1);
  EXPECT_EQ(DieFace2, 4);
  EXPECT_EQ(StepsLeft, 7);
  EXPECT_EQ(RemoteActionKind.load(), 0);
  EXPECT_EQ(TakeNetResult(102), 1);
  RemoteActionKind.store(-1);  // acted out by the board loop

  EXPECT_TRUE(Deliver(Packet(101, 2, Chat("hello", 64))));
  EXPECT_STREQ(CopyChatLog().lines[0].text, "<P3> hello");

  MasterRecords[CurrentMaster].controller = CONTROL_REMOTE;
  EXPECT_TRUE(Deliver(Packet(104, 2, CityVisit([](MasterRecord& m, auto&, auto&, int32_t* p) {
    m.controller = CONTROL_LOCAL;
    p[12] = 3;
  }))));
  EXPECT_EQ(TakeCityVisit(), 1);  // written over the tables when the wait takes it
  EXPECT_EQ(MasterRecords[CurrentMaster].controller, CONTROL_REMOTE);  // our own view of who plays him stays
  EXPECT_EQ(MasterRecords[CurrentMaster].traps[0], 4);
  EXPECT_EQ(CityRecords[3].garrison[0], 7);
  EXPECT_EQ(GeneralRecords[12].place, 3);

  EXPECT_TRUE(Deliver(Packet(170, 0, Words({2}))));
  EXPECT_EQ(UseMap, 2);

  NormalEventArrived = 0;
  EXPECT_TRUE(Deliver(Packet(701, 2, EventRecord(5, 0, true))));  // from the moving master's seat
  EXPECT_EQ(NormalEventArrived, 1);
  EXPECT_EQ(NormalEvent.kind, 5);

  EXPECT_TRUE(Deliver(Packet(900, 2, Words({2, 3, 5, 1, 4, 20, 1, 2, 3, 4}))));
  EXPECT_EQ(RemoteActionKind.load(), 1);
  EXPECT_EQ(SelectedMethodSlot, 2);
  EXPECT_EQ(MethodUseState.targetCity, 4);
  EXPECT_EQ(MethodUseState.value4, 4);
  RemoteActionKind.store(-1);
  // Result words are outcomes, not only card numbers: a sum of cash taken travels as it is.
  EXPECT_TRUE(Deliver(Packet(901, 2, Words({1, 3, 5, 1, -1, -1, 2600, 120, -1, 0}))));
  EXPECT_EQ(RemoteActionKind.load(), 2);
  EXPECT_EQ(MethodUseState.value1, 2600);
  EXPECT_EQ(MethodUseState.value2, 120);
}

TEST_F(NetMessagesTest, EachWaitTakesOnlyItsOwnType) {
  EXPECT_TRUE(Deliver(Packet(105, 2, Words({1}))));
  EXPECT_TRUE(Deliver(Packet(106, 2, Words({3}))));
  EXPECT_EQ(TakeNetResult(110), 0);  // a verdict wait is not satisfied by an answer or a choice
  EXPECT_EQ(TakeNetResult(106), 1);
  EXPECT_EQ(NetChoice, 3);
  EXPECT_EQ(TakeNetResult(106), 0);
  EXPECT_EQ(TakeNetResult(105), 1);
  // A protection answer reaches only the user's machine.
  MasterRecords[CurrentMaster].controller = CONTROL_REMOTE;
  EXPECT_TRUE(Deliver(Packet(903, 2, Words({1}))));
  EXPECT_EQ(NetAnswer, 1);
  EXPECT_EQ(TakeNetResult(903), 0);
  MasterRecords[CurrentMaster].controller = CONTROL_LOCAL;
  EXPECT_TRUE(Deliver(Packet(903, 2, Words({0}))));
  EXPECT_EQ(TakeNetResult(903), 1);
}

// Dispatched without applying, as when several messages arrive between two polls.
void Arrive(const Bytes& packet) {
  ASSERT_EQ(DispatchNetMessage(-1, packet.data(), static_cast<int32_t>(packet.size())), 1);
}

// Two results of one type applied in one poll (two players' answers, say): each wait takes the
// oldest, with its own value, and a turn start forgets the values with the results.
TEST_F(NetMessagesTest, ResultsOfOneTypeAreTakenInArrivalOrderEachWithItsValue) {
  MasterRecords[CurrentMaster].controller = CONTROL_LOCAL;  // the protection answer is for this machine
  struct Case {
    int32_t type, first, second;
    int32_t* slot;
  };
  for (const Case& c : {Case{105, 0, 1, &NetAnswer}, Case{106, 2, 0, &NetChoice}, Case{903, 1, 0, &NetAnswer}}) {
    SCOPED_TRACE(c.type);
    Arrive(Packet(c.type, 0, Words({c.first})));
    Arrive(Packet(c.type, 2, Words({c.second})));
    PumpNetMessages();
    ASSERT_EQ(TakeNetResult(c.type), 1);
    EXPECT_EQ(*c.slot, c.first);
    ASSERT_EQ(TakeNetResult(c.type), 1);
    EXPECT_EQ(*c.slot, c.second);
    EXPECT_EQ(TakeNetResult(c.type), 0);
    EXPECT_EQ(*c.slot, c.second);
  }
  EXPECT_TRUE(Deliver(Packet(105, 2, Words({1}))));
  ClearNetMailbox();
  NetAnswer = 0;
  EXPECT_TRUE(Deliver(Packet(105, 2, Words({0}))));
  ASSERT_EQ(TakeNetResult(105), 1);
  EXPECT_EQ(NetAnswer, 0) << "a value left from before the turn start is not handed out";
  EXPECT_EQ(TakeNetResult(105), 0);
}

TEST_F(NetMessagesTest, TheOwnEchoIsNotApplied) {
  EXPECT_TRUE(Deliver(Packet(102, OwnSeat, Words({1, 1, 2}))));
  EXPECT_EQ(RemoteActionKind.load(), -1);
  EXPECT_EQ(NetResultWaiting(102), 0);
}

// The remote master's card was blocked by this machine's protection card (904) and his roll (102)
// follows at once: both arrive before the board loop acts out the first. Each is acted out, in the
// order he played them: the blocked card and the protection card leave the hands, then the walk.
TEST_F(NetMessagesTest, TwoRemoteActionsArrivingTogetherAreBothActedOutInOrder) {
  lrtest::MapFixture map(32, 4);
  for (int x = 0; x < 30; ++x) map.road(x, 2);
  ASSERT_TRUE(map.load(dir_));
  const int32_t user = CurrentMaster, protector = OwnMaster;
  MasterRecords[user].cell = 3 + 2 * 32;
  MasterRecords[user].controller = CONTROL_REMOTE;
  MasterRecords[user].methods[0] = 7;
  MasterRecords[user].methods[1] = 12;
  MasterRecords[protector].methods[0] = 35;
  StepsLeft = 0;
  TurnPhase = 0;
  Arrive(Packet(904, 2, Words({1, 12, 3, protector, protector, 35})));
  Arrive(Packet(102, 2, Words({4, 0, 5})));
  PumpNetMessages();
  EXPECT_EQ(RemoteActionKind.load(), 4);
  EXPECT_EQ(StepsLeft, 0) << "the roll waits until the blocked card has been acted out";

  // The board loop: poll, then act out what a remote machine did.
  std::vector<int32_t> actedOut;
  for (int i = 0; i < 4 && RemoteActionKind.load() != -1; ++i) {
    actedOut.push_back(RemoteActionKind.load());
    ReplayRemoteAction();
    PumpNetMessages();
  }
  EXPECT_EQ(actedOut, (std::vector<int32_t>{4, 0}));
  EXPECT_EQ(MasterRecords[user].methods[0], 7);
  EXPECT_EQ(MasterRecords[user].methods[1], -1) << "the blocked card is spent";
  EXPECT_EQ(MasterRecords[protector].methods[0], -1) << "the protection card is spent";
  EXPECT_EQ(StepsLeft, 5);
  EXPECT_EQ(TurnPhase, 2);
  FreeGeneralPortraits();
  FreeStageBuffers();
}

// A held action never keeps a barrier's acknowledgements or chat lines from being applied, and a
// wait for a message queued behind it gets it (the held action then overwrites the earlier one, as
// without the hold), so no wait hangs on a hold.
TEST_F(NetMessagesTest, AHeldActionStarvesNoBarrierAndNoWait) {
  Arrive(Packet(900, 2, Words({2, 3, 5, 1, 4, 20, 1, 2, 3, 4})));
  Arrive(Packet(102, 2, Words({1, 4, 7})));
  Arrive(Packet(103, 2, Words({2, 9, 0})));
  Arrive(Packet(101, 2, Chat("hello", 64)));
  Arrive(Packet(105, 2, Words({1})));
  PumpNetMessages();
  EXPECT_EQ(RemoteActionKind.load(), 1);
  EXPECT_EQ(SyncAck[9][2], 1);
  EXPECT_STREQ(CopyChatLog().lines[0].text, "<P3> hello");
  EXPECT_EQ(NetResultWaiting(105), 0);
  EXPECT_EQ(NetResultWaiting(102), 0);
  // A wait for the answer asks for it and polls again.
  EXPECT_EQ(TakeNetResult(105), 0);
  PumpNetMessages();
  EXPECT_EQ(TakeNetResult(105), 1);
  EXPECT_EQ(NetAnswer, 1);
  EXPECT_EQ(RemoteActionKind.load(), 0);
  EXPECT_EQ(StepsLeft, 7);
}

TEST_F(NetMessagesTest, TheServerTakesFromAConnectionOnlyItsBoundSeat) {
  BeServer();
  BindSeatConnection(1, 41);
  BindSeatConnection(2, 42);
  EXPECT_FALSE(Deliver(Packet(102, 2, Words({1, 1, 2})), 41));  // seat 1's connection posing as seat 2
  EXPECT_FALSE(Deliver(Packet(102, 1, Words({1, 1, 2})), 77));  // a connection bound to no seat
  EXPECT_EQ(RemoteActionKind.load(), -1);
  EXPECT_TRUE(Deliver(Packet(102, 2, Words({1, 1, 2})), 42));
  EXPECT_EQ(RemoteActionKind.load(), 0);
  // A client cannot acknowledge a barrier for another seat either.
  EXPECT_FALSE(Deliver(Packet(103, 2, Words({1, 9, 0})), 42));
  EXPECT_EQ(SyncAck[9][1], 0);
  EXPECT_TRUE(Deliver(Packet(103, 2, Words({2, 9, 0})), 42));
  EXPECT_EQ(SyncAck[9][2], 1);
  EXPECT_FALSE(Deliver(Packet(116, 1, Words({2, 0, 0, 0})), 41));
}

// Who may send is judged before a message is queued (on the receive thread, and on the server before
// it relays): each remote action from a seat that does not decide it, with no decision open, or a
// second time is dropped there, logged and counted, and never reaches the queue; the right one is
// queued. As a client (the server relayed it) and as the server (from the sender's own connection).
TEST_F(NetMessagesTest, StrayRemoteActionsAreDroppedBeforeTheyAreQueued) {
  RegisterVenueMessages();
  RegisterEventMessages();  // the board's own entries of 701 and 801
  NetSeats[3].inUse = 1;  // a fourth machine, which decides for none of the masters below
  NetSeats[3].master = 3;
  PersonalEventRecord personal{};
  personal.type = -1;
  const Bytes roll = Words({1, 4, 7}), card = Words({0, 3, 5, 1, 4, 20, 0, 0, 0, 0}), bank = Words({100, 100});
  Bytes dice(9, 0);
  PutAt(dice, 0, int32_t{2});
  PutAt(dice, 4, int32_t{8});
  dice[8] = 1;
  const Bytes press(1, 1);
  struct Row {
    const char* name;
    std::function<void()> open;  // the moment as this machine has it
    int32_t type, seat;
    Bytes payload;
    const char* why;
    int32_t rightSeat;  // the seat whose copy is then queued (-1 none)
  };
  bool server = false;
  auto from = [&](int32_t seat) { return server ? 40 + seat : -1; };  // the connection it comes by
  auto turn = [] { OpenNetTurn(); };
  const std::vector<Row> rows = {
      {"a roll from a seat that does not decide the mover", turn, 102, 3, roll,
       "not the seat that decides the moving master", 2},
      {"a second roll in the turn", [&] { ASSERT_TRUE(Dispatch(Packet(102, 2, roll), from(2))); OpenNetTurn(); },
       102, 2, roll, "a second roll in one turn", -1},
      {"a card played for the mover", turn, 900, 3, card, "not the seat that decides the moving master", 2},
      {"a city visit for the mover", turn, 104, 3, CityVisit(), "not the seat that decides the moving master", 2},
      {"the mover's normal event", turn, 701, 3, EventRecord(3, 1, true), "not the seat that decides the moving master", 2},
      {"the mover's personal event", turn, 801, 3, Raw(&personal, sizeof personal),
       "not the seat that decides the moving master", 2},
      {"weapons of another seat's master", [] {}, 109, 3, WeaponsMessage(2, 1, 1),
       "speaks for a master another seat decides", 2},
      {"a bank result with no visit open", [] {}, 3002, 2, bank, "no visit of its venue is open", -1},
      {"a bank result from a seat that does not decide the visitor", [] { OpenNetVisit(30, 2); }, 3002, 3, bank,
       "not the seat that decides the visitor", 2},
      {"a second bank result",
       [&] {
         OpenNetVisit(30, 2);
         ASSERT_TRUE(Dispatch(Packet(3002, 2, bank), from(2)));
       },
       3002, 2, bank, "a second result of one visit", -1},
      {"a store's no-change with no visit open", [] {}, 3102, 2, Words({1}), "no visit of its venue is open", -1},
      {"a store's no-change from another seat", [] { OpenNetVisit(31, 2); }, 3102, 3, Words({1}),
       "not the seat that decides the visitor", 2},
      {"a gamble's roll with no gamble at hand", [] {}, 201, 2, dice, "its game is not running", -1},
      {"a gamble's press with no gamble at hand", [] {}, 203, 2, press, "its game is not running", -1},
      {"a gamble's roll from a seat that rolls for nobody",
       [] {
         OpenDiceGamblePlays();
         NarrowNetMiniGame(2, 1u << 2);
       },
       201, 3, dice, "a seat that does not play in this game", 2},
  };
  for (const bool asServer : {false, true}) {
    server = asServer;
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (server ? " (server)" : " (client)"));
      ClearNetQueue();
      ClearNetMailbox();
      if (server) {
        BeServer();
        for (int s = 1; s < NET_SEATS; ++s) BindSeatConnection(s, 40 + s);
      } else {
        BeClient();
      }
      CurrentMaster = 2;
      r.open();
      const int32_t dropped = NetDroppedCount();
      const int queued = QueuedTypeWaiting(r.type);
      EXPECT_EQ(Dispatch(Packet(r.type, r.seat, r.payload), from(r.seat)), 0);
      EXPECT_EQ(NetDroppedCount(), dropped + 1);
      EXPECT_EQ(QueuedTypeWaiting(r.type), queued) << "it reached the queue";
      const std::string log = lrtest::read_file(dir_ + "/log.txt");
      const std::string line = log.substr(log.rfind("[net] dropped"));
      EXPECT_NE(line.find("type " + std::to_string(r.type) + " seat " + std::to_string(r.seat)), std::string::npos);
      EXPECT_NE(line.find(r.why), std::string::npos) << line;
      if (r.rightSeat >= 0) {
        EXPECT_EQ(Dispatch(Packet(r.type, r.rightSeat, r.payload), from(r.rightSeat)), 1);
        EXPECT_EQ(QueuedTypeWaiting(r.type), 1);
        EXPECT_EQ(NetDroppedCount(), dropped + 1);
      }
    }
  }
  ClearNetQueue();
  ClearNetMailbox();
}

// A message with its sender's running number in the first reserved header word.
Bytes Numbered(int32_t type, int32_t seat, const Bytes& payload, int32_t number) {
  Bytes b = Packet(type, seat, payload);
  PutAt(b, 12, number);
  return b;
}

TEST_F(NetMessagesTest, ARunningNumberTakesEachMessageOnce) {
  // Each roll is acted out before the next arrives, as the board loop does.
  auto deliverRoll = [this](const Bytes& packet) {
    // One roll a turn: each in a turn of its own.
    NoteNetTurnBoundary();
    OpenNetTurn();
    const bool ok = Deliver(packet);
    RemoteActionKind.store(-1);
    return ok;
  };
  const Bytes roll = Numbered(102, 2, Words({1, 1, 2}), 5);
  EXPECT_TRUE(deliverRoll(roll));
  EXPECT_TRUE(deliverRoll(roll));  // passed on again after a hand-over: taken before
  EXPECT_EQ(NetResultWaiting(102), 1);
  EXPECT_TRUE(deliverRoll(Numbered(102, 2, Words({1, 1, 2}), 6)));
  EXPECT_EQ(NetResultWaiting(102), 2);
  // A sender that numbers nothing is taken every time, as before.
  EXPECT_TRUE(deliverRoll(Packet(102, 2, Words({1, 1, 2}))));
  EXPECT_TRUE(deliverRoll(Packet(102, 2, Words({1, 1, 2}))));
  EXPECT_EQ(NetResultWaiting(102), 4);
}

// After a hand-over a client offers what it kept: its own messages and those of a seat that left
// (the old server); it cannot speak for another seat in play, and each message is taken once.
TEST_F(NetMessagesTest, AnOfferedMessageSpeaksOnlyForItsOwnSeatOrOneThatLeft) {
  BeServer();
  BindSeatConnection(1, 41);
  NetSeats[2].inUse = 0;  // the old server's seat
  NetSeats[2].state = SEAT_LEFT;
  RefreshSeatCopies();
  const Bytes leftRoll = Numbered(102, 2, Words({1, 1, 2}), 3);
  EXPECT_FALSE(Deliver(Packet(kOfferedMessage, 1, leftRoll), 77));  // a connection bound to no seat
  EXPECT_EQ(NetResultWaiting(102), 0);
  EXPECT_TRUE(Deliver(Packet(kOfferedMessage, 1, leftRoll), 41));
  EXPECT_TRUE(Deliver(Packet(kOfferedMessage, 1, leftRoll), 41));
  EXPECT_EQ(NetResultWaiting(102), 1);
  EXPECT_EQ(RemoteActionKind.load(), 0);
  RemoteActionKind.store(-1);
  EXPECT_TRUE(Deliver(Packet(kOfferedMessage, 1, Numbered(105, 1, Words({1}), 4)), 41));  // its own
  EXPECT_EQ(NetResultWaiting(105), 1);
  // Refused: another seat in play, the layer's own notices, a wrapped message whose size lies.
  const Bytes refused[] = {Packet(kOfferedMessage, 1, Numbered(102, 0, Words({1, 1, 2}), 9)),
                           Packet(kOfferedMessage, 1, Numbered(4001, 2, Bytes(2, 0), 9)),
                           Packet(kOfferedMessage, 1, Packet(102, 2, Words({1, 1, 2}), 4))};
  for (const Bytes& b : refused) EXPECT_FALSE(Deliver(b, 41));
  EXPECT_EQ(NetResultWaiting(102), 1);
  // The offer's end is noted for the seat of the connection it came on.
  EXPECT_FALSE(AllOffersIn());
  EXPECT_TRUE(Deliver(Packet(kOfferEnd, 1, Words({3})), 41));
  EXPECT_TRUE(AllOffersIn());
}

TEST_F(NetMessagesTest, OnlyTheServerAnnouncesADrop) {
  HostFlag = 1;
  EXPECT_TRUE(Deliver(Packet(100, 2, Words({0}))));  // seat 2 is not the server
  EXPECT_EQ(NetSeats[0].inUse, 1);
  EXPECT_TRUE(Deliver(Packet(100, 0, Words({2}))));
  EXPECT_EQ(NetSeats[2].inUse, 0);
  EXPECT_EQ(NetSeats[2].state, SEAT_LEFT);
  EXPECT_EQ(MasterRecords[2].controller, CONTROL_COMPUTER);
  EXPECT_EQ(GameOverFlag, 0);  // two players remain
  EXPECT_EQ(TurnedToAiMaster.load(), 2);  // it was his turn
  TurnedToAiMaster.store(-1);
  EXPECT_TRUE(Deliver(Packet(100, 0, Words({0}))));
  EXPECT_EQ(GameOverFlag, 0);  // a server never announces itself: nothing changes
  EXPECT_TRUE(Deliver(Packet(100, 0, Words({-1}))));
  EXPECT_EQ(GameOverFlag, 0);
}

TEST_F(NetMessagesTest, BelowTwoPlayersTheGameEnds) {
  NetSeats[2].inUse = 0;
  RefreshSeatCopies();
  BeServer();
  ApplyPlayerLeft(1, 1);
  EXPECT_EQ(GameOverFlag, 1);
  EXPECT_EQ(LastLeftMaster, 1);
}

TEST_F(NetMessagesTest, DropStateKeepsOwnControllersAndOwnSeat) {
  MasterRecords[1].controller = CONTROL_LOCAL;
  const Snapshot before = Snapshot::Take();
  EXPECT_TRUE(Deliver(Packet(3900, 2, DropState([](PlayerDropState& d) {
    for (MasterRecord& m : d.masters) m.controller = CONTROL_REMOTE;
    d.masters[4].cash = -777;
    d.seats[1].master = 9;
  }))));
  EXPECT_EQ(MasterRecords[1].controller, CONTROL_LOCAL);
  EXPECT_EQ(MasterRecords[4].cash, -777);
  EXPECT_EQ(NetSeats[1].master, 1);  // the own seat stays
  (void)before;
}

// Groups 10 and 11 reach the board's own handlers: the master table with its rejoin line, the seat
// notices, and the board state with the board's own rules for its masters.
TEST_F(NetMessagesTest, GroupsTenAndElevenReachTheBoardHandlers) {
  std::strcpy(StrIniTable[43], "back");
  MasterRecords[1].controller = CONTROL_LOCAL;
  EXPECT_TRUE(Deliver(Packet(1000, 2, DropState([](PlayerDropState& d) { d.masters[4].cash = -555; }))));
  EXPECT_EQ(MasterRecords[4].cash, -555);
  EXPECT_EQ(MasterRecords[1].controller, CONTROL_LOCAL);
  EXPECT_NE(std::strstr(CopyChatLog().lines[0].text, "back"), nullptr);

  SeatReadyFlags[2] = 0;
  EXPECT_TRUE(Deliver(Packet(1001, 2, Words({2}))));
  EXPECT_EQ(SeatReadyFlags[2], 1);
  EXPECT_TRUE(Deliver(Packet(1101, 2, Words({2}))));  // relayed, nothing else
  EXPECT_FALSE(Deliver(Packet(1101, 2, Words({4}))));

  // No board is loaded here: the board loop's check then takes only masters off the board.
  EXPECT_TRUE(Deliver(Packet(1100, 2, DropState([](PlayerDropState& d) {
    for (MasterRecord& m : d.masters) m.cell = m.walkTarget = -1;
    d.masters[4].cash = -666;
  }))));
  EXPECT_EQ(MasterRecords[4].cash, -666);
  EXPECT_EQ(MasterRecords[1].controller, CONTROL_LOCAL);
}

// A battle's result: the result word, every index of the records it carries; the records taken.
TEST_F(NetMessagesTest, BattleResultsAreCheckedAndTaken) {
  const Bytes generals = Raw(GeneralRecords, sizeof GeneralRecords);
  // The generals the records name are their side's own.
  GeneralRecords[0].owner = 0;
  GeneralRecords[20].owner = 0;
  GeneralRecords[21].owner = 1;
  Bytes duel(4 + 224 + 700 + 700, 0);
  auto put = [](Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  for (int side = 0; side < 2; ++side) {
    const size_t s = 4 + 112 * side;
    put(duel, s + 4, side);
    put(duel, s + 8, 20 + side);
    put(duel, s + 12, 3);
    for (int i = 0; i < 10; ++i) put(duel, s + 16 + 4 * i, -1);
    for (int i = 0; i < 7; ++i) put(duel, s + 56 + 4 * i, -1);
  }
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    put(duel, 228 + 4 * g, -50);
    put(duel, 928 + 4 * g, -1);
  }
  put(duel, 928 + 4 * 20, 3);
  const struct {
    const char* what;
    size_t at;
    int32_t value;
  } bad[] = {{"result 3", 0, 3},           {"master 16", 8, 16},          {"fighter 175", 12, 175},
             {"city 64", 16, 64},          {"war card", 20, WAR_METHOD_COUNT}, {"pool general -2", 60, -2},
             {"gain negative", 88, -1},    {"weapon", 928 + 4 * 9, WEAPON_COUNT}};
  // The duel of masters 0 and 1 runs here; its result comes from master 0's seat, which began it.
  std::memcpy(DuelSide, duel.data() + 4, sizeof DuelSide);
  const BattleMeeting begun{55, PassCounter[55] - 1};
  OpenDuelResult(0, -1, begun, false);
  for (const auto& c : bad) {
    Bytes b = duel;
    put(b, c.at, c.value);
    EXPECT_FALSE(Deliver(Packet(120, 0, b))) << c.what;
  }
  EXPECT_EQ(TakeNetResult(120), 0);
  Deliver(Packet(120, 2, duel));  // well formed, but from a seat that fights no side
  EXPECT_EQ(TakeNetResult(120), 0);
  EXPECT_TRUE(Deliver(Packet(120, 0, duel)));
  EXPECT_EQ(NetChoice, 0);
  // Only the duel's generals are written.
  EXPECT_EQ(GeneralRecords[20].weapon, 3);
  EXPECT_EQ(GeneralRecords[21].hp, -50);
  EXPECT_NE(GeneralRecords[8].hp, -50);
  EXPECT_EQ(TakeNetResult(120), 1);
  CloseDuelResult();

  Bytes field(4 + 232, 0);
  put(field, 0, 1);
  for (int side = 0; side < 2; ++side) put(field, 4 + 116 * side + 4, 9);  // controller words
  // The field war of masters 0 and 1 runs here; its result comes from master 0's seat.
  put(field, 4 + 116, 1);
  put(field, 4 + 116 + 8, 21);
  for (int i = 0; i < 7; ++i) put(field, 4 + 116 + 56 + 4 * i, -1);
  std::memcpy(&FieldWarSetup, field.data() + 4, sizeof FieldWarSetup);
  OpenFieldWar(0, 1);
  OpenFieldWarResult(BattleMeeting{65, PassCounter[65] - 1}, false);
  Bytes badField = field;
  put(badField, 0, -1);
  EXPECT_FALSE(Deliver(Packet(130, 0, badField)));
  FieldWarSetup.sides[0].controller = CONTROL_LOCAL;
  Deliver(Packet(130, 2, field));  // well formed, but from a seat that runs no battle
  EXPECT_EQ(TakeNetResult(130), 0);
  EXPECT_TRUE(Deliver(Packet(130, 0, field)));
  EXPECT_EQ(TakeNetResult(130), 1);
  EXPECT_EQ(NetChoice, 1);
  EXPECT_EQ(FieldWarSetup.sides[0].controller, CONTROL_LOCAL);  // this machine's own view of who plays the side
  CloseFieldWar();

  Bytes siege(8 + 264, 0);
  put(siege, 4, 1500);
  Bytes badSiege = siege;
  put(badSiege, 4, -1);
  std::memcpy(&SiegeSetup, siege.data() + 8, sizeof SiegeSetup);
  siege::OpenSiegeResult(2, -1, BattleMeeting{75, PassCounter[75] - 1}, false);  // master 2's siege awaited here
  EXPECT_FALSE(Deliver(Packet(140, 2, badSiege)));
  EXPECT_TRUE(Deliver(Packet(140, 2, siege)));
  EXPECT_EQ(NetOutcome[0], 1500);
  siege::CloseSiegeResult();
  std::memcpy(GeneralRecords, generals.data(), generals.size());
}

TEST_F(NetMessagesTest, BarrierPassesOnceEverySeatAnnouncedAndDropsStaleAnnouncements) {
  SyncAck[5][OwnSeat] = 1;
  EXPECT_EQ(IsSyncPointPassed(5), 0);
  Deliver(Packet(103, 0, Words({0, 5, 0})));
  EXPECT_EQ(IsSyncPointPassed(5), 0);  // seat 2 still missing
  Deliver(Packet(103, 2, Words({2, 5, 0})));
  EXPECT_EQ(IsSyncPointPassed(5), 1);
  EXPECT_EQ(PassCounter[5], 1);
  EXPECT_EQ(SyncAck[5][0] + SyncAck[5][1] + SyncAck[5][2], 0);
  // A leftover announcement of the meeting just passed is dropped.
  Deliver(Packet(103, 2, Words({2, 5, 0})));
  EXPECT_EQ(SyncAck[5][2], 0);
  // Announcements that arrive before this machine reaches the point are kept.
  Deliver(Packet(103, 0, Words({0, 5, 1})));
  Deliver(Packet(103, 2, Words({2, 5, 1})));
  SyncAck[5][OwnSeat] = 1;
  EXPECT_EQ(IsSyncPointPassed(5), 1);
  EXPECT_EQ(PassCounter[5], 2);
  // Only this machine in use: still needs an announcement from the network.
  for (int s = 0; s < NET_SEATS; ++s) NetSeats[s].inUse = s == OwnSeat;
  SyncAck[6][OwnSeat] = 1;
  EXPECT_EQ(IsSyncPointPassed(6), 0);
}

// The others pass a meeting and announce the next one at the same point before this machine has
// taken the first pass (both announcements come in one pump): the pass keeps the second for the
// next meeting, which the others, gone on, never announce again.
TEST_F(NetMessagesTest, AnAnnouncementOfTheNextMeetingOutlivesThisOnesPass) {
  ClearSyncPoints();
  SyncAck[7][OwnSeat] = 1;
  for (int32_t counter : {0, 1})
    for (int32_t seat : {0, 2}) Arrive(Packet(103, seat, Words({seat, 7, counter})));
  EXPECT_EQ(IsSyncPointPassed(7), 1);
  SyncAck[7][OwnSeat] = 1;  // this machine reaches the point again
  EXPECT_EQ(IsSyncPointPassed(7), 1);
  EXPECT_EQ(PassCounter[7], 2);
  SyncAck[7][OwnSeat] = 1;  // nobody has announced the third meeting
  EXPECT_EQ(IsSyncPointPassed(7), 0);
}

// A client that passed the last meeting sooner reports its turn-start sums while the server still
// finishes the turn: they are compared with the server's own sums of that turn start, so the copies
// agree; a report that really differs still calls for the masters' packs.
TEST_F(NetMessagesTest, AnEarlyChecksumReportIsComparedAtTheServersOwnTurnStart) {
  BeServer();
  BindSeatConnection(1, 41);
  BindSeatConnection(2, 42);
  CurrentMaster = OwnMaster;  // the server sends any packs itself
  MasterRecords[OwnMaster].controller = CONTROL_LOCAL;
  auto sumsNow = [] {
    int32_t sums[3];
    ComputeDataChecksums(sums);
    return std::vector<int32_t>(sums, sums + 3);
  };
  auto turnStart = [&](int32_t round, const std::vector<int32_t>& seat1, const std::vector<int32_t>& seat2) {
    EXPECT_TRUE(Deliver(Packet(116, 1, Words({1, seat1[0], seat1[1], seat1[2]})), 41));
    EXPECT_TRUE(Deliver(Packet(116, 2, Words({2, seat2[0], seat2[1], seat2[2]})), 42));
    MasterRecords[2].methods[3] = 9 + round;  // the last of the turn, done on the clients already
    for (int32_t point : {80, 84, 81}) {
      EXPECT_TRUE(Deliver(Packet(103, 1, Words({1, point, round})), 41));
      EXPECT_TRUE(Deliver(Packet(103, 2, Words({2, point, round})), 42));
    }
    ExchangeDataChecksums();
    return std::vector<int32_t>(NetOutcome, NetOutcome + 3);
  };
  MasterRecords[2].methods[3] = 9;
  const std::vector<int32_t> first = sumsNow();
  MasterRecords[2].methods[3] = -1;
  EXPECT_EQ(turnStart(0, first, first), (std::vector<int32_t>{0, 0, 0}));

  MasterRecords[2].methods[3] = 10;
  std::vector<int32_t> differing = sumsNow();
  const std::vector<int32_t> second = differing;
  differing[0] += 1;
  EXPECT_EQ(turnStart(1, second, differing), (std::vector<int32_t>{1, 0, 0}));
}

// The turn-start sums see every word the packs carry and each master's cell. One copy drifts in
// one place; the packs of the machine that sends them this turn (seat 2, which decides the current
// master) mend every packed word, and the sums agree again; a cell no pack carries stays apart, and
// the server's verdict says which table of which seat differs.
TEST_F(NetMessagesTest, ChecksumsSeeEveryPackedWordAndEachCell) {
  CityRecords[5] = GoodCity();
  for (int g = 0; g < 20; ++g) GeneralRecords[g].owner = g % 3;
  struct Drift {
    const char* name;
    std::function<void()> edit;
    bool packsMend;
  };
  const std::vector<Drift> drifts = {
      {"a master's deposit", [] { MasterRecords[1].bankDeposit = -777; }, true},
      {"a master's double-dice flag", [] { MasterRecords[1].doubleDice = 1; }, true},
      {"a party slot", [] { MasterRecords[1].party[3] = 12; }, true},
      {"a weapon slot", [] { MasterRecords[1].weapons[2] = 7; }, true},
      {"a card slot", [] { MasterRecords[1].methods[0] = 3; }, true},
      {"two party slots trading places", [] { std::swap(MasterRecords[2].party[0], MasterRecords[2].party[1]); }, true},
      {"a city's garrison", [] { CityRecords[5].garrison[2] = 9; }, true},
      {"a general's weapon", [] { GeneralRecords[4].weapon = 6; }, true},
      {"a master's cell", [] { MasterRecords[1].cell = 77; }, false},
  };
  MasterRecords[2].party[1] = 5;
  const Bytes goodMasters = Raw(MasterRecords, sizeof MasterRecords), goodCities = Raw(CityRecords, sizeof CityRecords),
              goodGenerals = Raw(GeneralRecords, sizeof GeneralRecords);
  Bytes masters(MASTER_COUNT * MASTER_PACK_SIZE), cities(CITY_COUNT * CITY_PACK_SIZE),
      generals(GENERAL_COUNT * GENERAL_PACK_SIZE);
  BuildMasterPacks(masters.data());
  BuildCityPacks(cities.data());
  BuildGeneralPacks(generals.data());
  int32_t good[3];
  ComputeDataChecksums(good);
  for (const Drift& d : drifts) {
    SCOPED_TRACE(d.name);
    std::memcpy(MasterRecords, goodMasters.data(), goodMasters.size());
    std::memcpy(CityRecords, goodCities.data(), goodCities.size());
    std::memcpy(GeneralRecords, goodGenerals.data(), goodGenerals.size());
    d.edit();
    int32_t drifted[3];
    ComputeDataChecksums(drifted);
    EXPECT_NE(std::memcmp(drifted, good, sizeof good), 0) << "the sums do not see it";
    int32_t verdict[4] = {drifted[0] != good[0], drifted[1] != good[1], drifted[2] != good[2], 0};
    NoteVerdictPacks(reinterpret_cast<const char*>(verdict));
    if (verdict[0]) Deliver(Packet(112, 2, masters));
    if (verdict[1]) Deliver(Packet(113, 2, cities));
    if (verdict[2]) Deliver(Packet(114, 2, generals));
    int32_t after[3];
    ComputeDataChecksums(after);
    EXPECT_EQ(std::memcmp(after, good, sizeof good) == 0, d.packsMend);
  }

  // The server's turn start with seat 2 reporting the sums of a copy whose master 1 stands elsewhere.
  std::memcpy(MasterRecords, goodMasters.data(), goodMasters.size());
  BeServer();
  BindSeatConnection(1, 41);
  BindSeatConnection(2, 42);
  MasterRecords[1].cell = 77;
  int32_t moved[3];
  ComputeDataChecksums(moved);
  std::memcpy(MasterRecords, goodMasters.data(), goodMasters.size());
  EXPECT_TRUE(Deliver(Packet(116, 1, Words({1, good[0], good[1], good[2]})), 41));
  EXPECT_TRUE(Deliver(Packet(116, 2, Words({2, moved[0], moved[1], moved[2]})), 42));
  for (int32_t point : {80, 84, 81})
    for (int32_t seat : {1, 2}) EXPECT_TRUE(Deliver(Packet(103, seat, Words({seat, point, 0})), 40 + seat));
  CurrentMaster = OwnMaster;  // the server sends the packs itself
  MasterRecords[OwnMaster].controller = CONTROL_LOCAL;
  ExchangeDataChecksums();
  EXPECT_EQ(std::vector<int32_t>(NetOutcome, NetOutcome + 3), (std::vector<int32_t>{1, 0, 0}));
  const std::string log = lrtest::read_file(dir_ + "/log.txt");
  EXPECT_NE(log.find("seat 2 differs: masters 1 cities 0 generals 0"), std::string::npos) << log;
  EXPECT_EQ(log.find("seat 1 differs"), std::string::npos);
}

TEST_F(NetMessagesTest, PacksCarryExactlyTheirFieldsAndRepairTheTables) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecords[m].traps[1] = m % TRAP_COUNT;
    MasterRecords[m].fame = -m;
    MasterRecords[m].relations[0] = 50;
  }
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecords[g].weapon = g % WEAPON_COUNT;
    GeneralRecords[g].level = 3;
    GeneralRecords[g].troopSkill[2] = -g;
    GeneralRecords[g].affinity[0] = 2;
  }
  Bytes masters(4608), generals(7000);
  BuildMasterPacks(masters.data());
  BuildGeneralPacks(generals.data());
  int32_t sums[3];
  ComputeDataChecksums(sums);
  const Bytes goodMasters = Raw(MasterRecords, sizeof MasterRecords);
  const Bytes goodGenerals = Raw(GeneralRecords, sizeof GeneralRecords);
  // This machine drifted in packed fields only.
  MasterRecords[6].traps[1] = 2;
  MasterRecords[6].cash = -1;
  GeneralRecords[40].troopSkill[2] = -199;
  int32_t drifted[3];
  ComputeDataChecksums(drifted);
  EXPECT_NE(drifted[0], sums[0]);
  EXPECT_EQ(drifted[1], sums[1]);
  EXPECT_NE(drifted[2], sums[2]);
  // The verdict names the masters and the generals; the packs come from the machine that decides for
  // the master whose turn ends (seat 2 here): the same packs from any other seat mend nothing.
  const int32_t verdict[4] = {1, 0, 1, 0};
  NoteVerdictPacks(reinterpret_cast<const char*>(verdict));
  const int32_t before = NetDroppedCount();
  Deliver(Packet(112, 0, masters));
  Deliver(Packet(114, 0, generals));
  EXPECT_EQ(NetDroppedCount(), before + 2);
  EXPECT_NE(Raw(MasterRecords, sizeof MasterRecords), goodMasters);
  EXPECT_TRUE(Deliver(Packet(112, 2, masters)));
  EXPECT_TRUE(Deliver(Packet(114, 2, generals)));
  EXPECT_EQ(Raw(MasterRecords, sizeof MasterRecords), goodMasters);
  EXPECT_EQ(Raw(GeneralRecords, sizeof GeneralRecords), goodGenerals);
  ComputeDataChecksums(drifted);
  EXPECT_EQ(std::memcmp(drifted, sums, sizeof sums), 0);
}

TEST_F(NetMessagesTest, DecisionSpeedIsTheMeanOfTheSeatsInUse) {
  struct Row {
    int32_t choices[3];
    int32_t speed;
  } rows[] = {{{4, 4, 3}, 3}, {{5, 4, -1}, 4}, {{5, 5, -1}, 5}, {{0, 1, 2}, 1}};
  for (const Row& r : rows) {
    for (int s = 0; s < 3; ++s) {
      NetSeats[s].inUse = r.choices[s] >= 0;
      NetSeats[s].speedChoice = r.choices[s];
    }
    EXPECT_EQ(ComputeDecisionSpeed(), r.speed);
  }
  NetSeats[0] = NetSeats[1] = NetSeat{};
  NetSeats[0].inUse = NetSeats[1].inUse = 1;
  NetSeats[0].speedChoice = 4;
  NetSeats[1].speedChoice = 4;
  NetSeats[2].inUse = 1;
  NetSeats[2].speedChoice = 3;
  ComputeDecisionSpeed();
  StartDecisionTimer(1, 5, 5);
  EXPECT_EQ(DecisionSecondsLeft(), 50);  // a city screen at speed 3
  // Seat 2 lowers its choice from 3 to 1, then raises it to 2: its chat lines and the new speed.
  std::snprintf(StrIniTable[103], STR_INI_SIZE, "faster");
  std::snprintf(StrIniTable[104], STR_INI_SIZE, "slower");
  EXPECT_TRUE(Deliver(Packet(107, 2, Words({2, 1}))));
  EXPECT_EQ(NetSeats[2].speedChoice, 1);
  EXPECT_EQ(DecisionSpeed, 3);
  EXPECT_STREQ(CopyChatLog().lines[0].text, "<P3> faster");
  EXPECT_TRUE(Deliver(Packet(107, 2, Words({2, 2}))));
  EXPECT_STREQ(CopyChatLog().lines[1].text, "<P3> slower");
  NetSeats[0].speedChoice = NetSeats[1].speedChoice = NetSeats[2].speedChoice = 5;
  ComputeDecisionSpeed();
  EXPECT_EQ(IsDecisionTimerOff(), 1);
  EXPECT_EQ(IsDecisionTimeUp(), 0);
}

TEST_F(NetMessagesTest, EveryMachineSeesTheSameCycleWithItsOwnMasterLast) {
  NetSeats[0].master = 10;  // A
  NetSeats[1].master = 11;  // B
  NetSeats[2].master = 12;  // C
  const int32_t masters[4] = {10, 11, 12, -1};
  struct Row {
    int32_t seat, master;
    int32_t board[4];
  } rows[] = {{0, 10, {-1, 11, 12, 10}}, {1, 11, {-1, 12, 10, 11}}, {2, 12, {-1, 10, 11, 12}}};
  for (const Row& r : rows) {
    OwnSeat = r.seat;
    OwnMaster = r.master;
    ArrangeNetSeats(masters);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(SeatTable[b], r.board[b]) << "seat " << r.seat << " board " << b;
  }
}

TEST_F(NetMessagesTest, StartItemsFollowTheWeightsAndAnEmptyListDealsNothing) {
  lrtest::write_file(dir_ + "/data/masterstart.txt",
                     "blueprint[3,1]\nmethod1[-1,5,7,2]\nmethod2[0,0]\ntrap[23,4,99,9]\n");
  BeServer();
  DealStartItems();
  for (int s = 0; s < 3; ++s) {
    const MasterRecord& m = MasterRecords[NetSeats[s].master];
    for (int32_t v : m.blueprints) EXPECT_EQ(v, 3);
    for (int32_t v : m.methods) EXPECT_EQ(v, 7);
    for (int32_t v : m.warMethods) EXPECT_EQ(v, -1);  // a total weight of 0 deals no item
    for (int32_t v : m.traps) EXPECT_EQ(v, 23);        // an item outside the table is skipped
  }
  for (int32_t v : MasterRecords[5].blueprints) EXPECT_EQ(v, -1);  // not seated: cleared, not dealt
}

}  // namespace

// A wait that ran out: the server drops the player who decides now (his master to the computer,
// the others told with 100); a client takes the server for lost; with nobody to drop the wait ends.
TEST_F(NetMessagesTest, AWaitThatRunsOutDropsTheMachineWaitedOn) {
  unsetenv("LR_NET_WAIT_LIMIT");
  EXPECT_EQ(RemoteWaitLimitMs(), 180000u);
  setenv("LR_NET_WAIT_LIMIT", "250", 1);
  EXPECT_EQ(RemoteWaitLimitMs(), 250u);
  unsetenv("LR_NET_WAIT_LIMIT");

  BeServer();
  CurrentMaster = 2;
  TurnedToAiMaster.store(-1);
  EXPECT_EQ(GiveUpRemoteWait(106), 1);
  EXPECT_EQ(NetSeats[2].inUse, 0);
  EXPECT_EQ(MasterRecords[2].controller, CONTROL_COMPUTER);
  EXPECT_EQ(TurnedToAiMaster.load(), 2);  // the wait hands the decision to the computer
  EXPECT_EQ(GameOverFlag, 0);
  TurnedToAiMaster.store(-1);

  CurrentMaster = 0;  // the server's own master: nobody else to drop
  EXPECT_EQ(GiveUpRemoteWait(106), 0);
  EXPECT_EQ(NetSeats[1].inUse, 1);

  BeClient();
  CurrentMaster = 0;
  EXPECT_EQ(GiveUpRemoteWait(110), 1);
  EXPECT_EQ(BNet.IsRunning(), 0);
  EXPECT_EQ(NetSeats[0].inUse, 1);  // the link check, not the give-up, frees the server's seat
}

// The visiting master's machine leaves before his own-city visit came: the server's machine makes
// the visit by computer, and every other machine waits on for the server's visit instead of going
// on without one.
TEST_F(NetMessagesTest, ACityVisitWhoseMachineLeftIsMadeByTheServerAndAwaitedByTheOthers) {
  setenv("LR_NET_WAIT_LIMIT", "5000", 1);
  // A running link, so that the waits do not take the game for lost.
  BridgePair pairs[4];
  const uint32_t loopback = a_inet_addr("127.0.0.1");
  for (int i = 0; i < 4; ++i) pairs[i] = {static_cast<int32_t>(loopback), BridgeConnectionNumber(i, 0)};
  BNet.ReadBridgeConfig(pairs, 0, 0);
  ASSERT_EQ(BNet.BridgeConnect(0, loopback, 0, NetServerReceive, 1000000, 1024000), 1);
  InstallNetLinks();  // the waits' input polls take the messages in
  NetSeats[2].inUse = 0;
  MasterRecords[2].controller = CONTROL_COMPUTER;
  CurrentMaster = 2;

  BeServer();
  TurnedToAiMaster.store(2);
  EXPECT_EQ(WaitForRemoteCityVisit(3), 1);
  EXPECT_EQ(TurnedToAiMaster.load(), -1);

  BeClient();
  TurnedToAiMaster.store(2);
  const Bytes visit = Packet(104, 0, CityVisit([](auto&, auto&, CityRecord& c, int32_t* p) {
    c.garrison[0] = 7;
    p[7] = 3;
  }));
  int dispatched = -1;
  std::thread server([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    dispatched = DispatchNetMessage(-1, visit.data(), static_cast<int32_t>(visit.size()));
  });
  const int32_t dropped = NetDroppedCount();
  EXPECT_EQ(WaitForRemoteCityVisit(3), 0);
  server.join();
  EXPECT_EQ(dispatched, 1);
  EXPECT_EQ(NetDroppedCount(), dropped);
  EXPECT_EQ(CityRecords[3].garrison[0], 7);
  EXPECT_EQ(GeneralRecords[7].place, 3);
  BNet.Shutdown();
  unsetenv("LR_NET_WAIT_LIMIT");
}

TEST_F(NetMessagesTest, AMachineTheServerDroppedEndsItsGame) {
  EXPECT_TRUE(Deliver(Packet(100, 0, Words({1}))));  // this machine is seat 1
  EXPECT_EQ(GameOverFlag, 1);
  EXPECT_EQ(NetSeats[1].inUse, 1);
}

// Each master's choices are made on exactly one machine: a human's own machine (at the controls or
// on automatic play, which the other machines cannot see), the server for a computer master.
TEST_F(NetMessagesTest, ExactlyOneMachineDecidesForEachMaster) {
  struct Row {
    const char* what;
    int32_t owner;           // the seat whose player holds master 5 (-1: a computer master)
    int32_t ownController;   // the controller word on that machine
  } rows[] = {{"human at the controls", 2, CONTROL_LOCAL},
              {"human on automatic play", 2, CONTROL_AUTO},
              {"automatic player on the server", 0, CONTROL_AUTO},
              {"computer master", -1, CONTROL_COMPUTER}};
  for (const Row& r : rows) {
    int deciding = -1, count = 0;
    for (int seat = 0; seat < 3; ++seat) {
      IsNetServer.store(seat == 0 ? 1 : 0);
      MasterRecords[5].controller = r.owner < 0 ? CONTROL_COMPUTER : seat == r.owner ? r.ownController : CONTROL_REMOTE;
      if (DecidesHere(5)) {
        deciding = seat;
        ++count;
        EXPECT_EQ(DecidesByComputerHere(5), r.ownController != CONTROL_LOCAL) << r.what;
      }
    }
    EXPECT_EQ(count, 1) << r.what;
    EXPECT_EQ(deciding, r.owner < 0 ? 0 : r.owner) << r.what;
  }
  // On one machine every master is decided here, by the computer unless a human sits at it.
  NetGameFlag = 0;
  IsNetServer.store(0);
  for (int32_t c : {CONTROL_LOCAL, CONTROL_COMPUTER, CONTROL_AUTO}) {
    MasterRecords[5].controller = c;
    EXPECT_TRUE(DecidesHere(5));
    EXPECT_EQ(DecidesByComputerHere(5), c != CONTROL_LOCAL);
  }
}

// Ties in the ranking go to the same master on every machine, although each numbers its board seats
// from its own (the leader gains fame).
TEST_F(NetMessagesTest, RankingTiesGoToTheSameMasterOnEveryMachine) {
  const int32_t masters[4] = {0, 1, 2, -1};
  for (int seat = 0; seat < 3; ++seat) {
    OwnSeat = seat;
    OwnMaster = seat;
    ArrangeNetSeats(masters);
    for (int s = 0; s < 3; ++s) NetSeats[s].startValue = Masters.MasterWorth(s, 1);
    int32_t order[4];
    SharedSeatOrder(order);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(SeatTable[order[k]], k) << "machine of seat " << seat;
    EXPECT_EQ(ComputeRanking(1, 1), 0) << "machine of seat " << seat;
  }
}
