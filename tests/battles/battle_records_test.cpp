// The battle records on the wire: each message's bytes against a fixture written word by word at
// the record's offsets, and the hostile messages a peer could send (short, long, a lying length,
// every index one past its range, a general of another master), which are dropped and logged and
// change nothing. A received record keeps this machine's controller words.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battles/battle_records.h"
#include "battles/duel/duel_net.h"
#include "battles/field/field_war_net.h"
#include "battles/screens/battle_results.h"
#include "battles/siege/siege_net.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_fixture.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<char>;

void Put(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
int32_t Get(const Bytes& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Masters 0 and 1 fight; generals 10-16 are master 0's, 20-26 master 1's.
constexpr int32_t kAttacker = 0, kOwner = 1;
int32_t OwnGeneral(int side, int i) { return (side ? 20 : 10) + i; }

// Each side's words with distinct, valid values, and the same values written at the record's own
// offsets. `base` is where the side starts in the payload.
SiegeSide MakeSiegeSide(int side) {
  SiegeSide s{};
  s.master = side ? kOwner : kAttacker;
  s.controller = 7;
  for (int k = 0; k < 3; ++k) s.lanes[k] = OwnGeneral(side, k), s.laneTraps[k] = k == 1 ? -1 : 3 + k + side;
  for (int i = 0; i < 10; ++i) s.warCards[i] = i < 3 ? 30 + i + side : -1;
  for (int i = 0; i < 7; ++i) s.pool[i] = i < 5 ? OwnGeneral(side, i) : -1, s.gains[i] = 100 * side + i;
  s.soldiers = 1200 + side;
  return s;
}
void PutSiegeSide(Bytes& b, size_t base, int side) {
  Put(b, base + 0, side ? kOwner : kAttacker);
  Put(b, base + 4, 7);
  for (int k = 0; k < 3; ++k) Put(b, base + 8 + 4 * k, OwnGeneral(side, k));
  for (int k = 0; k < 3; ++k) Put(b, base + 20 + 4 * k, k == 1 ? -1 : 3 + k + side);
  for (int i = 0; i < 10; ++i) Put(b, base + 32 + 4 * i, i < 3 ? 30 + i + side : -1);
  for (int i = 0; i < 7; ++i) Put(b, base + 72 + 4 * i, i < 5 ? OwnGeneral(side, i) : -1);
  for (int i = 0; i < 7; ++i) Put(b, base + 100 + 4 * i, 100 * side + i);
  Put(b, base + 128, 1200 + side);
}

FieldWarSide MakeFieldSide(int side) {
  FieldWarSide s{};
  s.master = side ? kOwner : kAttacker;
  s.controller = 7;
  s.leader = OwnGeneral(side, 1);
  s.onField = side;
  for (int i = 0; i < 10; ++i) s.warCards[i] = i < 2 ? 10 + i + side : -1;
  for (int i = 0; i < 7; ++i) s.pool[i] = i < 4 ? OwnGeneral(side, i) : -1, s.gains[i] = 5 * i + side;
  s.soldiers = side ? 800 : 1000;
  return s;
}
void PutFieldSide(Bytes& b, size_t base, int side) {
  Put(b, base + 0, side ? kOwner : kAttacker);
  Put(b, base + 4, 7);
  Put(b, base + 8, OwnGeneral(side, 1));
  Put(b, base + 12, side);
  for (int i = 0; i < 10; ++i) Put(b, base + 16 + 4 * i, i < 2 ? 10 + i + side : -1);
  for (int i = 0; i < 7; ++i) Put(b, base + 56 + 4 * i, i < 4 ? OwnGeneral(side, i) : -1);
  for (int i = 0; i < 7; ++i) Put(b, base + 84 + 4 * i, 5 * i + side);
  Put(b, base + 112, side ? 800 : 1000);
}

DuelSideRecord MakeDuelSide(int side) {
  DuelSideRecord s{};
  s.controller = 7;
  s.master = side ? kOwner : kAttacker;
  s.fighter = OwnGeneral(side, 2);
  s.city = 5;
  for (int i = 0; i < 10; ++i) s.warCards[i] = i < 4 ? i + side : -1;
  for (int i = 0; i < 7; ++i) s.pool[i] = i < 3 ? OwnGeneral(side, i) : -1, s.gains[i] = i == 2 ? 12 : 0;
  return s;
}
void PutDuelSide(Bytes& b, size_t base, int side) {
  Put(b, base + 0, 7);
  Put(b, base + 4, side ? kOwner : kAttacker);
  Put(b, base + 8, OwnGeneral(side, 2));
  Put(b, base + 12, 5);
  for (int i = 0; i < 10; ++i) Put(b, base + 16 + 4 * i, i < 4 ? i + side : -1);
  for (int i = 0; i < 7; ++i) Put(b, base + 56 + 4 * i, i < 3 ? OwnGeneral(side, i) : -1);
  for (int i = 0; i < 7; ++i) Put(b, base + 84 + 4 * i, i == 2 ? 12 : 0);
}

SiegeSetupRecord GoodSiege() { return {{MakeSiegeSide(0), MakeSiegeSide(1)}}; }
FieldWarSetupRecord GoodField() { return {{MakeFieldSide(0), MakeFieldSide(1)}}; }
DuelResultMessage GoodDuel() {
  DuelResultMessage m;
  m.result = BATTLE_DRAW;
  m.sides[0] = MakeDuelSide(0);
  m.sides[1] = MakeDuelSide(1);
  for (int g = 0; g < GENERAL_COUNT; ++g) m.hp[g] = -(g % 200), m.weapon[g] = g % 43 - 1;
  return m;
}

Bytes GoldenSiegeSetup(size_t base) {
  Bytes b(base + 264, 0);
  PutSiegeSide(b, base, 0);
  PutSiegeSide(b, base + 132, 1);
  return b;
}
Bytes GoldenFieldSetup(size_t base) {
  Bytes b(base + 232, 0);
  PutFieldSide(b, base, 0);
  PutFieldSide(b, base + 116, 1);
  return b;
}
Bytes GoldenDuelResult() {
  Bytes b(1628, 0);
  Put(b, 0, BATTLE_DRAW);
  PutDuelSide(b, 4, 0);
  PutDuelSide(b, 116, 1);
  for (int g = 0; g < GENERAL_COUNT; ++g) Put(b, 228 + 4 * g, -(g % 200)), Put(b, 928 + 4 * g, g % 43 - 1);
  return b;
}

TEST(BattleRecordBytes, EachMessageMatchesItsFixtureBothWays) {
  // 141 and 131: the set-up records as they stand.
  EXPECT_EQ(EncodeSiegeSetup(GoodSiege()), GoldenSiegeSetup(0));
  EXPECT_EQ(EncodeFieldWarSetup(GoodField()), GoldenFieldSetup(0));
  // 140: result, the city's defence, the record.
  Bytes siegeResult = GoldenSiegeSetup(8);
  Put(siegeResult, 0, BATTLE_DEFENDER_WON);
  Put(siegeResult, 4, 340);
  EXPECT_EQ(EncodeSiegeResult(BATTLE_DEFENDER_WON, 340, GoodSiege()), siegeResult);
  // 130: result, the record.
  Bytes fieldResult = GoldenFieldSetup(4);
  Put(fieldResult, 0, BATTLE_ATTACKER_WON);
  EXPECT_EQ(EncodeFieldWarResult(BATTLE_ATTACKER_WON, GoodField()), fieldResult);
  // 120: 1,628 bytes.
  EXPECT_EQ(EncodeDuelResult(GoodDuel()), GoldenDuelResult());

  SiegeSetupRecord s{};
  ASSERT_TRUE(DecodeSiegeSetup(GoldenSiegeSetup(0).data(), 264, &s));
  EXPECT_EQ(EncodeSiegeSetup(s), GoldenSiegeSetup(0));
  int32_t result = -1, defence = -1;
  ASSERT_TRUE(DecodeSiegeResult(siegeResult.data(), 272, &result, &defence, &s));
  EXPECT_EQ(result, BATTLE_DEFENDER_WON);
  EXPECT_EQ(defence, 340);
  EXPECT_EQ(s.sides[1].soldiers, 1201);
  FieldWarSetupRecord f{};
  ASSERT_TRUE(DecodeFieldWarSetup(GoldenFieldSetup(0).data(), 232, &f));
  EXPECT_EQ(EncodeFieldWarSetup(f), GoldenFieldSetup(0));
  ASSERT_TRUE(DecodeFieldWarResult(fieldResult.data(), 236, &result, &f));
  EXPECT_EQ(result, BATTLE_ATTACKER_WON);
  EXPECT_EQ(f.sides[0].leader, OwnGeneral(0, 1));
  DuelResultMessage d;
  ASSERT_TRUE(DecodeDuelResult(GoldenDuelResult().data(), 1628, &d));
  EXPECT_EQ(EncodeDuelResult(d), GoldenDuelResult());
  EXPECT_EQ(d.sides[1].fighter, OwnGeneral(1, 2));
  EXPECT_EQ(d.weapon[174], 174 % 43 - 1);
}

// ---- Received through the message layer ----------------------------------------------------------

// One index word of a payload and its range.
struct Field {
  std::string name;
  size_t at;
  int32_t lo, hi;
};

void AddList(std::vector<Field>& out, const std::string& name, size_t at, int n, int32_t lo, int32_t hi) {
  for (int i = 0; i < n; ++i) out.push_back({name + "[" + std::to_string(i) + "]", at + 4 * i, lo, hi});
}
constexpr int32_t kMax = 999999;

std::vector<Field> SiegeFields(size_t base) {
  std::vector<Field> f;
  for (int side = 0; side < 2; ++side) {
    const size_t b = base + 132 * side;
    const std::string s = side ? "owner " : "attacker ";
    f.push_back({s + "master", b, -1, MASTER_COUNT - 1});
    AddList(f, s + "lane", b + 8, 3, -1, GENERAL_COUNT - 1);
    AddList(f, s + "trap", b + 20, 3, -1, TRAP_COUNT - 1);
    AddList(f, s + "card", b + 32, 10, -1, WAR_METHOD_COUNT - 1);
    AddList(f, s + "pool", b + 72, 7, -1, GENERAL_COUNT - 1);
    AddList(f, s + "gain", b + 100, 7, 0, kMax);
    f.push_back({s + "soldiers", b + 128, 0, kMax});
  }
  return f;
}
std::vector<Field> FieldWarFields(size_t base) {
  std::vector<Field> f;
  for (int side = 0; side < 2; ++side) {
    const size_t b = base + 116 * side;
    const std::string s = side ? "owner " : "attacker ";
    f.push_back({s + "master", b, -1, MASTER_COUNT - 1});
    f.push_back({s + "leader", b + 8, -1, GENERAL_COUNT - 1});
    f.push_back({s + "on field", b + 12, 0, 1});
    AddList(f, s + "card", b + 16, 10, -1, WAR_METHOD_COUNT - 1);
    AddList(f, s + "pool", b + 56, 7, -1, GENERAL_COUNT - 1);
    AddList(f, s + "gain", b + 84, 7, 0, kMax);
    f.push_back({s + "soldiers", b + 112, 0, kMax});
  }
  return f;
}
std::vector<Field> DuelFields() {
  std::vector<Field> f{{"result", 0, 0, 2}};
  for (int side = 0; side < 2; ++side) {
    const size_t b = 4 + 112 * side;
    const std::string s = side ? "owner " : "attacker ";
    f.push_back({s + "master", b + 4, -1, MASTER_COUNT - 1});
    f.push_back({s + "fighter", b + 8, -1, GENERAL_COUNT - 1});
    f.push_back({s + "city", b + 12, -1, CITY_COUNT - 1});
    AddList(f, s + "card", b + 16, 10, -1, WAR_METHOD_COUNT - 1);
    AddList(f, s + "pool", b + 56, 7, -1, GENERAL_COUNT - 1);
    AddList(f, s + "gain", b + 84, 7, 0, kMax);
  }
  AddList(f, "hp", 228, GENERAL_COUNT, -200, 200);
  AddList(f, "weapon", 928, GENERAL_COUNT, -1, WEAPON_COUNT - 1);
  return f;
}

struct MessageCase {
  int32_t type;
  Bytes good;
  std::vector<Field> fields;
  // Where a general of the attacker's side sits (for the other master's general) in the payload.
  size_t attackerGeneralAt;
};

std::vector<MessageCase> Messages() {
  Bytes siegeResult = GoldenSiegeSetup(8), fieldResult = GoldenFieldSetup(4);
  Put(siegeResult, 0, BATTLE_ATTACKER_WON);
  Put(siegeResult, 4, 500);
  Put(fieldResult, 0, BATTLE_DRAW);
  std::vector<Field> sr = SiegeFields(8), fr = FieldWarFields(4);
  sr.insert(sr.begin(), {{"result", 0, 0, 2}, {"defence", 4, 0, kMax}});
  fr.insert(fr.begin(), Field{"result", 0, 0, 2});
  return {
      {MSG_DUEL_RESULT, GoldenDuelResult(), DuelFields(), 4 + 56},
      {MSG_FIELD_WAR_RESULT, fieldResult, fr, 4 + 8},
      {MSG_FIELD_WAR_SETUP, GoldenFieldSetup(0), FieldWarFields(0), 56 + 12},
      {MSG_SIEGE_RESULT, siegeResult, sr, 8 + 8},
      {MSG_SIEGE_SETUP, GoldenSiegeSetup(0), SiegeFields(0), 72 + 4},
  };
}

Bytes Packet(int32_t type, int32_t seat, const Bytes& payload, int64_t lengthDelta = 0) {
  std::vector<char> b = lrtest::NetPacket(type, seat, payload.data(), payload.size());
  NetPacketHeader h;
  std::memcpy(&h, b.data(), sizeof h);
  h.length = static_cast<uint32_t>(static_cast<int64_t>(payload.size()) + lengthDelta);
  std::memcpy(b.data(), &h, sizeof h);
  return b;
}

// A meeting this machine has passed: its runner began the battle.
BattleMeeting Begun(int32_t point) { return BattleMeeting{point, PassCounter[point] - 1}; }

class BattleMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    lrtest::StartThreeSeatNetGame();
    OwnSeat = 1;
    OwnMaster = 1;
    IsNetServer.store(0);
    RefreshSeatCopies();
    for (GeneralRecord& g : GeneralRecords) g = GeneralRecord{}, g.owner = -1, g.weapon = -1;
    for (int i = 0; i < 7; ++i) GeneralRecords[OwnGeneral(0, i)].owner = kAttacker;
    for (int i = 0; i < 7; ++i) GeneralRecords[OwnGeneral(1, i)].owner = kOwner;
    GeneralRecords[40].owner = 2;  // a third master's general
    for (int m = 0; m < 3; ++m) MasterRecords[m].inPlay = 1;  // the seats' masters play their parties
    ResetRecords();
    // A duel under way, its result awaited from the attacker's machine, which began it.
    OpenDuelResult(kAttacker, -1, Begun(55), false);
    // A field war of the same masters under way, its attacker's screen open and its result awaited
    // (both masters are humans on seats 0 and 1: the attacker's machine tells the result).
    OpenFieldWar(kAttacker, kOwner);
    AwaitFieldWarSetupFrom(kAttacker);
    OpenFieldWarResult(Begun(65), false);
    siege::OpenSiegeResult(kAttacker, -1, Begun(75), false);  // the attacker's siege result awaited
    // The attacker holds what the records commit: his soldiers and his siege traps.
    CityRecords[kCity].owner = kOwner;
    Masters.SetSoldiers(kAttacker, 5000);
    CityRecords[kCity].development = -100000;  // stored negated: room for the garrison
    CityRecords[kCity].garrisonCap = 5000;
    CityRecords[kCity].soldiers = -5000;
    for (int t : {3, 4, 5, 6}) TrapRecords[t].siegeSide = 3;
    for (int side = 0; side < 2; ++side)
      for (int k = 0; k < 3; ++k) MasterRecords[side ? kOwner : kAttacker].traps[k] = 3 + k + side;
    AwaitSetupScreens();
  }
  // The attacker's set-up screens of both battles open on every machine.
  static void AwaitSetupScreens() {
    siege::AwaitSiegeSetup(siege::kSetupAttacker, kAttacker, kCity);
    AwaitFieldWarSetupFrom(kAttacker);
  }
  static constexpr int32_t kCity = 5;
  void TearDown() override {
    CloseDuelResult();
    CloseFieldWar();
    siege::CloseSiegeResult();
    siege::AwaitSiegeSetup(siege::kSetupNone, -1, -1);
    NetGameFlag = 0;
    FreeNetBuffers();
  }
  // Our records: the battles the good messages speak of, with this machine's controller words.
  static void ResetRecords() {
    SiegeSetup = GoodSiege();
    FieldWarSetup = GoodField();
    DuelSide[0] = MakeDuelSide(0);
    DuelSide[1] = MakeDuelSide(1);
    SiegeSetup.sides[0].controller = FieldWarSetup.sides[0].controller = DuelSide[0].controller = CONTROL_REMOTE;
    SiegeSetup.sides[1].controller = FieldWarSetup.sides[1].controller = DuelSide[1].controller = CONTROL_LOCAL;
    FieldWarSetup.sides[0].master = kAttacker;
    FieldWarSetup.sides[1].master = kOwner;
    // The soldiers the field war's entry commits for each side.
    FieldWarSetup.sides[0].soldiers = 1000;
    FieldWarSetup.sides[1].soldiers = 800;
  }
  static Bytes Snapshot() {
    Bytes b(sizeof SiegeSetup + sizeof FieldWarSetup + sizeof DuelSide + sizeof GeneralRecords);
    char* p = b.data();
    std::memcpy(p, &SiegeSetup, sizeof SiegeSetup);
    std::memcpy(p += sizeof SiegeSetup, &FieldWarSetup, sizeof FieldWarSetup);
    std::memcpy(p += sizeof FieldWarSetup, DuelSide, sizeof DuelSide);
    std::memcpy(p += sizeof DuelSide, GeneralRecords, sizeof GeneralRecords);
    return b;
  }
  bool Deliver(const Bytes& packet) {
    const int ok = DispatchNetMessage(-1, packet.data(), static_cast<int32_t>(packet.size()));
    PumpNetMessages();
    return ok == 1;
  }
  std::string Log() const {
    const std::string path = dir_ + "/log.txt";
    return lrtest::file_exists(path) ? lrtest::read_file(path) : std::string();
  }
  // Sent by the server's seat, dropped or refused: nothing written, nothing posted, one log line more.
  void ExpectRefused(int32_t type, const Bytes& packet, const std::string& what) {
    SCOPED_TRACE(what);
    const Bytes before = Snapshot();
    const size_t logged = Log().size();
    Deliver(packet);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(NetResultWaiting(type), 0);
    EXPECT_GT(Log().size(), logged);
  }
  std::string dir_;
};

TEST_F(BattleMessagesTest, HostileRecordsAreDroppedLoggedAndChangeNothing) {
  for (const MessageCase& m : Messages()) {
    SCOPED_TRACE(m.type);
    Bytes shorter(m.good.begin(), m.good.end() - 1), longer = m.good;
    longer.push_back(0);
    ExpectRefused(m.type, Packet(m.type, 0, shorter), "short");
    ExpectRefused(m.type, Packet(m.type, 0, longer), "long");
    ExpectRefused(m.type, Packet(m.type, 0, m.good, +4), "length says more than came");
    ExpectRefused(m.type, Packet(m.type, 0, m.good, -4), "length says less than came");
    for (const Field& f : m.fields) {
      for (int32_t bad : {f.lo - 1, f.hi + 1}) {
        Bytes b = m.good;
        Put(b, f.at, bad);
        ExpectRefused(m.type, Packet(m.type, 0, b), f.name + " = " + std::to_string(bad));
      }
    }
    // Well-formed, but the attacker's side names a general of a third master.
    Bytes other = m.good;
    ASSERT_EQ(GeneralRecords[Get(other, m.attackerGeneralAt)].owner, kAttacker);
    Put(other, m.attackerGeneralAt, 40);
    ExpectRefused(m.type, Packet(m.type, 0, other), "another master's general");
  }
}

// A master who plays no party defends his city with the generals stationed there, whoever's they are
// (an account game without a computer member keeps the stage's cities and their masters, and its
// generals belong to nobody); the attacker's machine names them and the others take the record.
TEST_F(BattleMessagesTest, ACityWhoseMasterPlaysNoPartyDefendsWithItsStationedGenerals) {
  MasterRecords[kOwner].inPlay = 0;
  CityRecords[5].owner = kOwner;
  for (int i = 0; i < 7; ++i) GeneralRecords[OwnGeneral(1, i)].owner = -1, GeneralRecords[OwnGeneral(1, i)].place = 5;
  for (const MessageCase& m : Messages()) {
    SCOPED_TRACE(m.type);
    ASSERT_TRUE(Deliver(Packet(m.type, 0, m.good)));
    EXPECT_EQ(TakeNetResult(m.type), 1);
  }
  // Stationed in a city of another master, or named for a master who plays his party: refused.
  CityRecords[5].owner = 2;
  AwaitSetupScreens();
  for (const MessageCase& m : Messages()) ExpectRefused(m.type, Packet(m.type, 0, m.good), "a city of another master");
  CityRecords[5].owner = kOwner;
  MasterRecords[kOwner].inPlay = 1;
  AwaitSetupScreens();
  for (const MessageCase& m : Messages()) ExpectRefused(m.type, Packet(m.type, 0, m.good), "the owner plays his party");
  CityRecords[5].owner = -1;
}

TEST_F(BattleMessagesTest, AReceivedRecordKeepsThisMachinesControllerWords) {
  for (const MessageCase& m : Messages()) {
    SCOPED_TRACE(m.type);
    ASSERT_TRUE(Deliver(Packet(m.type, 0, m.good)));
    ASSERT_EQ(TakeNetResult(m.type), 1);
    EXPECT_EQ(TakeNetResult(m.type), 0);  // once
  }
  // The last of each kind is ours now, apart from who plays each side here.
  EXPECT_EQ(EncodeSiegeSetup(SiegeSetup).size(), 264u);
  EXPECT_EQ(SiegeSetup.sides[0].soldiers, 1200);
  EXPECT_EQ(SiegeSetup.sides[1].lanes[2], OwnGeneral(1, 2));
  EXPECT_EQ(SiegeSetup.sides[0].controller, CONTROL_REMOTE);
  EXPECT_EQ(SiegeSetup.sides[1].controller, CONTROL_LOCAL);
  EXPECT_EQ(FieldWarSetup.sides[1].soldiers, 800);
  EXPECT_EQ(FieldWarSetup.sides[0].controller, CONTROL_REMOTE);
  EXPECT_EQ(FieldWarSetup.sides[1].controller, CONTROL_LOCAL);
  EXPECT_EQ(DuelSide[0].fighter, OwnGeneral(0, 2));
  EXPECT_EQ(DuelSide[0].controller, CONTROL_REMOTE);
  EXPECT_EQ(DuelSide[1].controller, CONTROL_LOCAL);
  // The duel's result writes the HP and weapon of the duel's generals only.
  EXPECT_EQ(GeneralRecords[OwnGeneral(0, 1)].hp, -OwnGeneral(0, 1));
  EXPECT_EQ(GeneralRecords[OwnGeneral(1, 2)].weapon, OwnGeneral(1, 2) % 43 - 1);
  EXPECT_EQ(GeneralRecords[150].hp, 0);
  EXPECT_EQ(GeneralRecords[150].weapon, -1);
}

TEST_F(BattleMessagesTest, EachWaitTakesOnlyItsOwnResultWithItsOwnValue) {
  Bytes siege = GoldenSiegeSetup(8), field = GoldenFieldSetup(4);
  Put(siege, 0, BATTLE_DEFENDER_WON);
  Put(siege, 4, 77);
  Put(field, 0, BATTLE_DRAW);
  ASSERT_TRUE(Deliver(Packet(MSG_SIEGE_RESULT, 0, siege)));
  ASSERT_TRUE(Deliver(Packet(MSG_FIELD_WAR_RESULT, 0, field)));
  EXPECT_EQ(NetResultWaiting(MSG_DUEL_RESULT), 0);
  ASSERT_EQ(TakeNetResult(MSG_FIELD_WAR_RESULT), 1);
  EXPECT_EQ(NetChoice, BATTLE_DRAW);
  ASSERT_EQ(TakeNetResult(MSG_SIEGE_RESULT), 1);
  EXPECT_EQ(NetChoice, BATTLE_DEFENDER_WON);
  EXPECT_EQ(NetOutcome[0], 77);
}

// The duel's result rewrites every general's HP: only a seat that decides a side of the duel under way
// here may send it, and only while that duel runs.
TEST_F(BattleMessagesTest, ADuelResultComesOnlyFromAFightingSeatWhileTheDuelRuns) {
  const Bytes duel = GoldenDuelResult();
  ExpectRefused(MSG_DUEL_RESULT, Packet(MSG_DUEL_RESULT, 2, duel), "the watcher's seat");
  CloseDuelResult();
  ExpectRefused(MSG_DUEL_RESULT, Packet(MSG_DUEL_RESULT, 0, duel), "no duel under way");
  OpenDuelResult(2, -1, Begun(55), false);
  ExpectRefused(MSG_DUEL_RESULT, Packet(MSG_DUEL_RESULT, 0, duel), "another duel's masters");
  // The attacker's own seat, while his duel runs.
  OpenDuelResult(kAttacker, kOwner, Begun(55), false);
  ASSERT_TRUE(Deliver(Packet(MSG_DUEL_RESULT, 0, duel)));
  EXPECT_EQ(TakeNetResult(MSG_DUEL_RESULT), 1);
}

// The siege's result rewrites both sides and the city's wall: only the seat whose machine runs the
// siege this machine waits for may send it, and only one result a siege. This machine watches (seat
// 2); seat 0 (the server) is the attacker's, seat 1 the owner's.
TEST_F(BattleMessagesTest, ASiegeResultComesOnlyFromTheRunnersSeatOnce) {
  OwnSeat = OwnMaster = 2;
  RefreshSeatCopies();
  Bytes siege = GoldenSiegeSetup(8);
  Put(siege, 0, BATTLE_DEFENDER_WON);
  Put(siege, 4, 77);
  constexpr int32_t kNone = -1, kAsBefore = -2, kComputer = 5;  // master 5 sits at no seat
  // The attacker's player leaves; a fourth machine, a watcher, is the server now.
  const auto attackerLeft = [] {
    NetSeats[0].inUse = 0;
    NetSeats[0].isServer = 0;
    NetSeats[3].inUse = 1;
    NetSeats[3].isServer = 1;
    NetSeats[3].master = 3;
    RefreshSeatCopies();
  };
  const struct {
    const char* what;
    int32_t runner;   // the master whose machine runs the awaited siege; kNone: none awaited
    int32_t standIn;  // the owner in lock step, who tells the result once the attacker left
    int32_t seat;     // the sender
    bool taken;
    std::function<void()> arrange;
  } cases[] = {
      {"nothing awaited", kNone, -1, 0, false, [] {}},
      {"the owner's seat, while the attacker's machine runs the lock step", kAttacker, kOwner, 1, false, [] {}},
      {"the server, for a siege the owner's machine runs against a computer", kOwner, -1, 0, false, [] {}},
      {"the runner's seat", kAttacker, kOwner, 0, true, [] {}},
      {"a second result", kAsBefore, -1, 0, false, [] {}},
      {"the server, for a computers' siege", kComputer, -1, 0, true, [] {}},
      {"a player's seat, for a computers' siege", kComputer, -1, 1, false, [] {}},
      {"the owner's seat, once the attacker's player left the lock step", kAttacker, kOwner, 1, true, attackerLeft},
      {"the owner's seat, once the attacker's player left a siege against a computer", kAttacker, -1, 1, false,
       attackerLeft},
  };
  for (const auto& c : cases) {
    if (c.runner == kNone) siege::CloseSiegeResult();
    else if (c.runner != kAsBefore) siege::OpenSiegeResult(c.runner, c.standIn, Begun(75), false);
    c.arrange();
    if (!c.taken) {
      ExpectRefused(MSG_SIEGE_RESULT, Packet(MSG_SIEGE_RESULT, c.seat, siege), c.what);
      continue;
    }
    SCOPED_TRACE(c.what);
    NetOutcome[0] = 0;
    ASSERT_TRUE(Deliver(Packet(MSG_SIEGE_RESULT, c.seat, siege)));
    ASSERT_EQ(TakeNetResult(MSG_SIEGE_RESULT), 1);
    EXPECT_EQ(NetChoice, BATTLE_DEFENDER_WON);
    EXPECT_EQ(NetOutcome[0], 77);
  }
}


// The field war's result rewrites both sides' records: it comes only from the seat whose machine
// runs the battle (as the seat table stands when it arrives), to a machine that waits for it, once.
TEST_F(BattleMessagesTest, AFieldWarResultComesOnlyFromTheRunnersSeatOnceWhileItIsAwaited) {
  const Bytes field = GoldenFieldSetup(4);  // the attacker won
  // Seat 0 (the server, the attacker's master) and seat 1 (the owner's) fight in lock step; seat 2
  // watches. The attacker's machine tells the result.
  const auto attackersSeatLeft = [] {
    NetSeats[0].inUse = 0;
    NetSeats[0].isServer = 0;
    NetSeats[2].isServer = 1;
  };
  const struct {
    const char* what;
    int32_t own, from;
    std::function<void()> arrange;
    bool taken;
  } cases[] = {
      {"the attacker's seat, to the defender's machine", 1, 0, [] {}, true},
      {"the attacker's seat, to a watcher", 2, 0, [] {}, true},
      {"a watcher's seat", 1, 2, [] {}, false},
      {"the defender's seat, to a watcher, while the attacker's machine runs it", 2, 1, [] {}, false},
      {"the defender's seat, to a watcher, once the attacker's seat left", 2, 1, attackersSeatLeft, true},
      {"to the machine that tells it now, from the new server", 1, 2, attackersSeatLeft, false},
      {"one human fighter's seat, the owner a computer", 2, 0, [] { NetSeats[1].master = 5; }, true},
      {"the owner's computer is played by the fighter's machine", 2, 1, [] { NetSeats[1].master = 5; }, false},
      {"the server, for two computer masters", 2, 0, [] { NetSeats[0].master = 4, NetSeats[1].master = 5; }, true},
      {"a client, for two computer masters", 0, 1, [] { NetSeats[0].master = 4, NetSeats[1].master = 5; }, false},
      {"no result awaited", 1, 0, [] { CloseFieldWarResult(); }, false},
      {"no field war under way", 1, 0, [] { CloseFieldWar(); }, false},
      {"another battle's masters", 1, 0,
       [] {
         OpenFieldWar(2, kOwner);
         OpenFieldWarResult(Begun(65), false);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lrtest::StartThreeSeatNetGame();
    OwnSeat = OwnMaster = c.own;
    IsNetServer.store(0);
    ResetRecords();
    OpenFieldWar(kAttacker, kOwner);
    OpenFieldWarResult(Begun(65), false);
    c.arrange();
    RefreshSeatCopies();
    const Bytes packet = Packet(MSG_FIELD_WAR_RESULT, c.from, field);
    if (!c.taken) {
      ExpectRefused(MSG_FIELD_WAR_RESULT, packet, c.what);
      continue;
    }
    ASSERT_TRUE(Deliver(packet));
    ASSERT_EQ(TakeNetResult(MSG_FIELD_WAR_RESULT, c.from), 1);
    EXPECT_EQ(NetChoice, BATTLE_ATTACKER_WON);
    EXPECT_EQ(FieldWarSetup.sides[1].soldiers, 800);
  }
  // A second result of one battle is not taken; the next battle's is.
  lrtest::StartThreeSeatNetGame();
  OwnSeat = OwnMaster = 1;
  ResetRecords();
  OpenFieldWar(kAttacker, kOwner);
  OpenFieldWarResult(Begun(65), false);
  ASSERT_TRUE(Deliver(Packet(MSG_FIELD_WAR_RESULT, 0, field)));
  ASSERT_EQ(TakeNetResult(MSG_FIELD_WAR_RESULT), 1);
  EXPECT_EQ(NetChoice, BATTLE_ATTACKER_WON);
  Bytes second = field;
  Put(second, 0, BATTLE_DEFENDER_WON);
  ExpectRefused(MSG_FIELD_WAR_RESULT, Packet(MSG_FIELD_WAR_RESULT, 0, second), "a second result");
  CloseFieldWarResult();
  OpenFieldWarResult(Begun(65), false);
  ASSERT_TRUE(Deliver(Packet(MSG_FIELD_WAR_RESULT, 0, second)));
  ASSERT_EQ(TakeNetResult(MSG_FIELD_WAR_RESULT), 1);
  EXPECT_EQ(NetChoice, BATTLE_DEFENDER_WON);
}

// Each result message as a lying seat could send it, well formed: from a seat that does not run the
// battle, before its runner reached the battle's last meeting, a second copy, a record that names a
// general outside the battle, a card the side did not hold or more soldiers than it committed. Each
// is dropped with its reason logged and changes nothing; the runner's honest result is taken once.
// This machine (seat 2) watches the battle master 0's machine (seat 0) runs.
TEST_F(BattleMessagesTest, EachResultIsTakenOnlyFromItsRunnerOnceAfterTheBattleBegan) {
  OwnSeat = OwnMaster = 2;
  NetSeats[3].inUse = 1;  // another watcher
  NetSeats[3].master = 3;
  RefreshSeatCopies();
  const int32_t outsider = OwnGeneral(0, 6);  // master 0's, but in no list of the battle
  const struct {
    int32_t type, point;
    Bytes good;
    std::function<void(BattleMeeting)> open;
    size_t poolAt, cardAt, soldiersAt;  // a pool slot (an empty one), a card slot (empty) and the soldiers
  } results[] = {
      {MSG_DUEL_RESULT, 55, GoldenDuelResult(), [](BattleMeeting m) { OpenDuelResult(kAttacker, -1, m, false); },
       4 + 56 + 4 * 5, 4 + 16 + 4 * 6, 0},
      {MSG_FIELD_WAR_RESULT, 65, GoldenFieldSetup(4), [](BattleMeeting m) { OpenFieldWarResult(m, false); },
       4 + 56 + 4 * 5, 4 + 16 + 4 * 5, 4 + 112},
      {MSG_SIEGE_RESULT, 75, GoldenSiegeSetup(8),
       [](BattleMeeting m) { siege::OpenSiegeResult(kAttacker, -1, m, false); }, 8 + 72 + 4 * 6, 8 + 32 + 4 * 6,
       8 + 128},
  };
  for (const auto& r : results) {
    SCOPED_TRACE(r.type);
    ResetRecords();
    for (GeneralRecord& g : GeneralRecords) g.hp = 0, g.weapon = -1;
    const auto refused = [&](const Bytes& payload, int32_t seat, const std::string& what, const std::string& reason) {
      const int32_t dropped = NetDroppedCount();
      ExpectRefused(r.type, Packet(r.type, seat, payload), what);
      EXPECT_EQ(NetDroppedCount(), dropped + 1) << what;
      EXPECT_NE(Log().find(reason), std::string::npos) << what;
    };
    // The runner has not reached the meeting before the battle: too early, whoever sends it.
    r.open(NoteBattleMeeting(r.point));
    refused(r.good, 0, "before the battle began", "before its sender began");
    NoteSyncAnnouncement(0, r.point, PassCounter[r.point]);  // seat 0 reached it: the battle runs there
    refused(r.good, 1, "the other side's seat", "does not run");
    refused(r.good, 3, "another watcher's seat", "does not run");
    Bytes outside = r.good;
    Put(outside, r.poolAt, outsider);
    refused(outside, 0, "a general outside the battle", "other");
    Bytes card = r.good;
    Put(card, r.cardAt, 39);
    refused(card, 0, "a card the side did not hold", "other");
    if (r.soldiersAt) {
      Bytes more = r.good;
      Put(more, r.soldiersAt, Get(more, r.soldiersAt) + 1);
      refused(more, 0, "more soldiers than committed", "other");
    }
    ASSERT_TRUE(Deliver(Packet(r.type, 0, r.good)));
    ASSERT_EQ(TakeNetResult(r.type), 1);
    refused(r.good, 0, "a second copy", "second");
    r.open(Begun(r.point));  // the next battle's result is taken again
    ASSERT_TRUE(Deliver(Packet(r.type, 0, r.good)));
    EXPECT_EQ(TakeNetResult(r.type), 1);
  }
}

// In a lock step both machines fight the same battle: the defender's keeps the result it fought and
// compares the attacker's with it, writing nothing; a difference is logged as a desync.
TEST_F(BattleMessagesTest, ALockStepFighterKeepsItsOwnResultAndLogsADifference) {
  // This machine (seat 1) fought the owner's side; seat 0's machine tells the result.
  Bytes duel = GoldenDuelResult(), field = GoldenFieldSetup(4), siege = GoldenSiegeSetup(8);
  Put(field, 4 + 112, 10);  // the attacker kept 10 soldiers there
  Put(siege, 0, BATTLE_ATTACKER_WON);
  const struct {
    int32_t type;
    const Bytes& payload;
    std::function<void()> open, compareSame, compareOther;
  } cases[] = {
      {MSG_DUEL_RESULT, duel, [] { OpenDuelResult(kAttacker, kOwner, Begun(55), true); },
       [] {
         for (int g = 0; g < GENERAL_COUNT; ++g) GeneralRecords[g].hp = -(g % 200), GeneralRecords[g].weapon = g % 43 - 1;
         CompareDuelResult(BATTLE_DRAW);
       },
       [] { CompareDuelResult(BATTLE_ATTACKER_WON); }},
      {MSG_FIELD_WAR_RESULT, field, [] { OpenFieldWarResult(Begun(65), true); },
       [] {
         FieldWarSetup.sides[0].soldiers = 10;
         CompareFieldWarResult(BATTLE_ATTACKER_WON);
       },
       [] { CompareFieldWarResult(BATTLE_ATTACKER_WON); }},
      {MSG_SIEGE_RESULT, siege, [] { siege::OpenSiegeResult(kAttacker, kOwner, Begun(75), true); },
       [] { siege::CompareSiegeResult(BATTLE_ATTACKER_WON, 0); },
       [] { siege::CompareSiegeResult(BATTLE_DEFENDER_WON, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    for (int honest = 1; honest >= 0; --honest) {
      ResetRecords();
      for (GeneralRecord& g : GeneralRecords) g.hp = 0, g.weapon = -1;
      c.open();
      const Bytes before = Snapshot();
      ASSERT_TRUE(Deliver(Packet(c.type, 0, c.payload)));
      EXPECT_EQ(Snapshot(), before);  // kept aside, nothing written
      ASSERT_EQ(TakeNetResult(c.type), 1);
      const size_t logged = Log().size();
      (honest ? c.compareSame : c.compareOther)();
      const bool desync = Log().find("desync", logged) != std::string::npos;
      EXPECT_EQ(desync, !honest);
    }
  }
}

// The field war's set-up record comes from the seat that decides the screen open on every machine:
// the attacker's choice, then the owner's answer and choice, and at no other time.
TEST_F(BattleMessagesTest, AFieldWarRecordComesOnlyFromTheSeatThatDecidesTheOpenScreen) {
  const Bytes setup = GoldenFieldSetup(0);
  OwnSeat = OwnMaster = 2;  // a watcher
  RefreshSeatCopies();
  ExpectRefused(MSG_FIELD_WAR_SETUP, Packet(MSG_FIELD_WAR_SETUP, 1, setup), "the owner's seat on the attacker's screen");
  ASSERT_TRUE(Deliver(Packet(MSG_FIELD_WAR_SETUP, 0, setup)));
  ASSERT_EQ(TakeNetResult(MSG_FIELD_WAR_SETUP), 1);
  AwaitFieldWarSetupFrom(kOwner);
  ExpectRefused(MSG_FIELD_WAR_SETUP, Packet(MSG_FIELD_WAR_SETUP, 0, setup), "the attacker's seat on the owner's screen");
  ASSERT_TRUE(Deliver(Packet(MSG_FIELD_WAR_SETUP, 1, setup)));
  ASSERT_EQ(TakeNetResult(MSG_FIELD_WAR_SETUP), 1);
  // The owner's master passed to the computer: the server decides for him.
  NetSeats[1].inUse = 0;
  RefreshSeatCopies();
  ASSERT_TRUE(Deliver(Packet(MSG_FIELD_WAR_SETUP, 0, setup)));
  ASSERT_EQ(TakeNetResult(MSG_FIELD_WAR_SETUP), 1);
  AwaitFieldWarSetupFrom(-1);
  ExpectRefused(MSG_FIELD_WAR_SETUP, Packet(MSG_FIELD_WAR_SETUP, 0, setup), "no screen open");
  OpenFieldWar(kAttacker, 2);
  AwaitFieldWarSetupFrom(kAttacker);
  ExpectRefused(MSG_FIELD_WAR_SETUP, Packet(MSG_FIELD_WAR_SETUP, 0, setup), "another battle's masters");
  CloseFieldWar();
  ExpectRefused(MSG_FIELD_WAR_SETUP, Packet(MSG_FIELD_WAR_SETUP, 0, setup), "no field war under way");
}

// The field war's own group belongs to the battle under way: outside one each message is dropped and
// logged, and the same message from the attacker's seat is taken while one is under way.
TEST_F(BattleMessagesTest, FieldWarMessagesAreTakenOnlyWhileAFieldWarIsUnderWay) {
  // This machine (seat 1) plays the owner's side; seat 0 the attacker's.
  const auto words = [](std::initializer_list<int32_t> w) {
    Bytes b(4 * w.size());
    size_t at = 0;
    for (int32_t v : w) Put(b, at, v), at += 4;
    return b;
  };
  Bytes permutations(4 * 4 * FIELD_SLOTS);
  for (int i = 0; i < 4 * FIELD_SLOTS; ++i) Put(permutations, 4 * i, i % FIELD_SLOTS);
  const Bytes chat = {'h', 'i', 0};
  const struct {
    int32_t type;
    Bytes payload;
    std::function<bool()> taken;
  } messages[] = {
      {MSG_FIELD_CHAT, chat, [this] { return Log().find("[fieldwar] chat seat 0: hi") != std::string::npos; }},
      {MSG_FIELD_ARRIVED, {}, [] { return TakeNetResult(MSG_FIELD_ARRIVED) == 1; }},
      {MSG_FIELD_SETUP_COPY, GoldenFieldSetup(0), [] { return TakeNetResult(MSG_FIELD_SETUP_COPY) == 1; }},
      {MSG_FIELD_PERMUTATIONS, permutations, [] { return FieldExchange.permsIn; }},
      {MSG_FIELD_STEP, words({0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}),
       [] { return FieldExchange.Entry(0).flag[0] == 1; }},
      {MSG_FIELD_SHARED, words({7}), [] { return FieldExchange.shared.size() == 1; }},
      {MSG_FIELD_WATCH, words({321, 654}), [] { return FieldWarWatch[0] == 321 && FieldWarWatch[1] == 654; }},
  };
  for (const auto& m : messages) {
    SCOPED_TRACE(m.type);
    ResetRecords();
    ResetFieldWarExchange();
    FieldWarWatch[0] = FieldWarWatch[1] = 0;
    CloseFieldWar();
    const int32_t dropped = NetDroppedCount();
    const size_t logged = Log().size();
    Deliver(Packet(m.type, 0, m.payload));
    EXPECT_EQ(NetDroppedCount(), dropped + 1);
    EXPECT_GT(Log().size(), logged);
    EXPECT_FALSE(m.taken());
    OpenFieldWar(kAttacker, kOwner);
    ASSERT_TRUE(Deliver(Packet(m.type, 0, m.payload)));
    EXPECT_EQ(NetDroppedCount(), dropped + 1);
    EXPECT_TRUE(m.taken());
  }
  ResetFieldWarExchange();
}

TEST_F(BattleMessagesTest, OwnEchoIsIgnored) {
  // The server relays every message to every client, the sender included; the sender drops its own.
  const Bytes before = Snapshot();
  Deliver(Packet(MSG_SIEGE_SETUP, OwnSeat, GoldenSiegeSetup(0)));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(NetResultWaiting(MSG_SIEGE_SETUP), 0);
}

}  // namespace
