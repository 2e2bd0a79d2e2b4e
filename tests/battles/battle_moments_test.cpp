// Battle messages from a lying seat, one table per type: each hostile row (a seat that does not
// decide it, a moment nobody waits for it, a second copy, a value past what the sender's own rules
// could give) is dropped with its logged reason and changes nothing, and the honest row is taken.
// Also the engines' sums with the largest values a damaged message or file could hold.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battles/battle_records.h"
#include "battles/duel/duel_net.h"
#include "battles/duel/special_attacks.h"
#include "battles/field/field_war_model.h"
#include "battles/field/field_war_net.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_net.h"
#include "battles/siege/siege_run.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_fixture.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<char>;

// Masters 0 (seat 0, the server) and 1 (seat 1) fight over city 5; master 2 on seat 2 watches.
// Generals 10-16 are master 0's, 20-26 master 1's.
constexpr int32_t kAttacker = 0, kOwner = 1, kCity = 5;

template <typename T>
Bytes AsBytes(const T& v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

class BattleMomentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    lrtest::StartThreeSeatNetGame();
    BeSeat(2);
    for (GeneralRecord& g : GeneralRecords) g = GeneralRecord{}, g.owner = -1, g.weapon = -1;
    for (int i = 0; i < 7; ++i) {
      GeneralRecords[10 + i].owner = kAttacker;
      GeneralRecords[20 + i].owner = kOwner;
      MasterRecords[kAttacker].party[i] = 10 + i;
      MasterRecords[kOwner].party[i] = 20 + i;
    }
    for (int m = 0; m < 3; ++m) MasterRecords[m].inPlay = 1;
    CityRecords[kCity].owner = kOwner;
    Masters.SetSoldiers(kAttacker, 20000);
    CityRecords[kCity].development = -100000;  // stored negated: room for the garrison
    CityRecords[kCity].garrisonCap = 3000;
    CityRecords[kCity].soldiers = -3000;
    for (int t = 0; t < TRAP_COUNT; ++t) TrapRecords[t].siegeSide = 0;
    TrapRecords[3].siegeSide = 1;  // an attacker's trap
    TrapRecords[4].siegeSide = 2;  // a defender's trap
    for (int k = 0; k < TRAP_SLOTS; ++k) MasterRecords[kAttacker].traps[k] = MasterRecords[kOwner].traps[k] = -1;
    MasterRecords[kAttacker].traps[0] = 3;
    MasterRecords[kOwner].traps[0] = 4;
  }
  void TearDown() override {
    siege::AwaitSiegeSetup(siege::kSetupNone, -1, -1);
    CloseFieldWar();
    EndDuelNet();
    siege::SiegeLockStep = 0;
    siege::LocalSiegeSide = -1;
    NetGameFlag = 0;
    FreeNetBuffers();
  }
  static void BeSeat(int seat) {
    OwnSeat = OwnMaster = seat;
    IsNetServer.store(seat == 0 ? 1 : 0);
    RefreshSeatCopies();
  }
  static Bytes Packet(int32_t type, int32_t seat, const Bytes& payload) {
    return lrtest::NetPacket(type, seat, payload.data(), payload.size());
  }
  static bool Deliver(int32_t type, int32_t seat, const Bytes& payload) {
    const Bytes p = Packet(type, seat, payload);
    const int ok = DispatchNetMessage(-1, p.data(), static_cast<int32_t>(p.size()));
    PumpNetMessages();
    return ok == 1;
  }
  std::string Log() const {
    const std::string path = dir_ + "/log.txt";
    return lrtest::file_exists(path) ? lrtest::read_file(path) : std::string();
  }
  // The message is dropped: nothing posted and a log line that names why.
  void ExpectDropped(int32_t type, int32_t seat, const Bytes& payload, const std::string& why,
                     const std::function<bool()>& unchanged) {
    SCOPED_TRACE(why);
    const size_t logged = Log().size();
    const int32_t dropped = NetDroppedCount();
    Deliver(type, seat, payload);
    EXPECT_EQ(NetResultWaiting(type), 0);
    EXPECT_EQ(NetDroppedCount(), dropped + 1);
    EXPECT_NE(Log().find(why, logged), std::string::npos) << Log().substr(logged);
    EXPECT_TRUE(unchanged());
  }
  std::string dir_;
};

// ---- 141: the siege's set-up screens -------------------------------------------------------------

SiegeSetupRecord ClearedSiege() {
  SiegeSetupRecord r{};
  for (int s = 0; s < 2; ++s) {
    SiegeSide& side = r.sides[s];
    side.master = s ? kOwner : kAttacker;
    for (int k = 0; k < 3; ++k) side.lanes[k] = side.laneTraps[k] = -1;
    for (int32_t& c : side.warCards) c = -1;
    for (int32_t& g : side.pool) g = -1;
  }
  return r;
}

TEST_F(BattleMomentsTest, SiegeSetUpRecordsComeOncePerScreenFromItsDeciderWithinWhatTheSideHas) {
  SiegeSetup = ClearedSiege();
  SiegeSetupRecord honest = ClearedSiege();
  honest.sides[0].lanes[0] = 10;
  honest.sides[0].lanes[1] = 11;
  honest.sides[0].laneTraps[0] = 3;
  honest.sides[0].soldiers = 20000;
  const auto untouched = [] { return SiegeSetup.sides[0].soldiers == 0 && SiegeSetup.sides[0].lanes[0] == -1; };
  const auto with = [&](const std::function<void(SiegeSetupRecord&)>& change) {
    SiegeSetupRecord r = honest;
    change(r);
    return AsBytes(r);
  };
  const Bytes good = AsBytes(honest);
  ExpectDropped(MSG_SIEGE_SETUP, 0, good, "no siege screen waits", untouched);
  siege::AwaitSiegeSetup(siege::kSetupAttacker, kAttacker, kCity);
  const struct {
    int32_t seat;
    Bytes payload;
    std::string why;
  } hostile[] = {
      {1, good, "does not decide the open screen"},
      {0, with([](SiegeSetupRecord& r) { r.sides[0].soldiers = 60000; }), "more soldiers than the side has"},
      {0, with([](SiegeSetupRecord& r) { r.sides[0].lanes[2] = 10; }), "one general on two lanes"},
      {0, with([](SiegeSetupRecord& r) { r.sides[0].laneTraps[1] = 3; }), "traps its master does not hold"},
      {0, with([](SiegeSetupRecord& r) { r.sides[0].laneTraps[1] = 4; }), "traps its master does not hold"},
      {0, with([](SiegeSetupRecord& r) { r.sides[1].master = 2; }), "other masters than the battle's"},
  };
  for (const auto& h : hostile) ExpectDropped(MSG_SIEGE_SETUP, h.seat, h.payload, h.why, untouched);
  // The honest record: its side taken, the other side left as this machine holds it.
  SiegeSetup.sides[1].soldiers = 7;
  ASSERT_TRUE(Deliver(MSG_SIEGE_SETUP, 0, with([](SiegeSetupRecord& r) { r.sides[1].soldiers = 2999; })));
  ASSERT_EQ(TakeNetResult(MSG_SIEGE_SETUP), 1);
  EXPECT_EQ(SiegeSetup.sides[0].soldiers, 20000);
  EXPECT_EQ(SiegeSetup.sides[0].lanes[1], 11);
  EXPECT_EQ(SiegeSetup.sides[1].soldiers, 7);
  // A second copy of the attacker's screen.
  ExpectDropped(MSG_SIEGE_SETUP, 0, with([](SiegeSetupRecord& r) { r.sides[0].soldiers = 5; }), "no siege screen waits",
                [] { return SiegeSetup.sides[0].soldiers == 20000; });

  // The owner's answer, then his screen: from his seat, within the city's soldiers.
  siege::AwaitSiegeSetup(siege::kSetupOwnerAnswer, kAttacker, kCity);
  const int32_t citySoldiers = Cities.GetCitySoldiers(kCity);
  ASSERT_GT(citySoldiers, 100);
  SiegeSetupRecord meet = SiegeSetup;
  meet.sides[1].soldiers = citySoldiers;
  ExpectDropped(MSG_SIEGE_SETUP, 0, AsBytes(meet), "does not decide the open screen",
                [] { return SiegeSetup.sides[1].soldiers == 7; });
  meet.sides[1].soldiers = citySoldiers + 1;
  ExpectDropped(MSG_SIEGE_SETUP, 1, AsBytes(meet), "more soldiers than the side has",
                [] { return SiegeSetup.sides[1].soldiers == 7; });
  meet.sides[1].soldiers = citySoldiers;
  ASSERT_TRUE(Deliver(MSG_SIEGE_SETUP, 1, AsBytes(meet)));
  ASSERT_EQ(TakeNetResult(MSG_SIEGE_SETUP), 1);
  // His screen left without a lane: he is asked again, and his answer is awaited once more.
  SiegeSetupRecord unready = SiegeSetup;
  unready.sides[1].soldiers = 100;
  ASSERT_TRUE(Deliver(MSG_SIEGE_SETUP, 1, AsBytes(unready)));
  ASSERT_EQ(TakeNetResult(MSG_SIEGE_SETUP), 1);
  SiegeSetupRecord gaveUp = SiegeSetup;
  gaveUp.sides[1].soldiers = 0;
  ASSERT_TRUE(Deliver(MSG_SIEGE_SETUP, 1, AsBytes(gaveUp)));
  ASSERT_EQ(TakeNetResult(MSG_SIEGE_SETUP), 1);
  // He gave up: nothing more is awaited.
  ExpectDropped(MSG_SIEGE_SETUP, 1, AsBytes(meet), "no siege screen waits",
                [] { return SiegeSetup.sides[1].soldiers == 0; });
}

// ---- 131: the field war's set-up screens ---------------------------------------------------------

TEST_F(BattleMomentsTest, FieldWarSetUpRecordsComeOncePerScreenWithTheEntrysSoldiers) {
  FieldWarSetupRecord ours{};
  for (int s = 0; s < 2; ++s) {
    FieldWarSide& side = ours.sides[s];
    side.master = s ? kOwner : kAttacker;
    side.leader = -1;
    side.onField = 1;
    side.soldiers = s ? 1000 : 1000;
    for (int32_t& c : side.warCards) c = -1;
    for (int32_t& g : side.pool) g = -1;
  }
  FieldWarSetup = ours;
  FieldWarSetupRecord honest = ours;
  honest.sides[0].leader = 12;
  honest.sides[0].onField = 0;
  const auto untouched = [] { return FieldWarSetup.sides[0].leader == -1; };
  OpenFieldWar(kAttacker, kOwner);
  AwaitFieldWarSetupFrom(kAttacker);
  FieldWarSetupRecord more = honest;
  more.sides[0].soldiers = 60000;
  ExpectDropped(MSG_FIELD_WAR_SETUP, 1, AsBytes(honest), "does not decide the open screen", untouched);
  ExpectDropped(MSG_FIELD_WAR_SETUP, 0, AsBytes(more), "other soldiers than the entry's", untouched);
  ASSERT_TRUE(Deliver(MSG_FIELD_WAR_SETUP, 0, AsBytes(honest)));
  ASSERT_EQ(TakeNetResult(MSG_FIELD_WAR_SETUP), 1);
  EXPECT_EQ(FieldWarSetup.sides[0].leader, 12);
  honest.sides[0].leader = 13;
  ExpectDropped(MSG_FIELD_WAR_SETUP, 0, AsBytes(honest), "no field-war screen waits",
                [] { return FieldWarSetup.sides[0].leader == 12; });
}

// ---- 601, 602, 603: the lock-step siege's rounds -------------------------------------------------

// This machine (seat 1) plays the owner's side; seat 0 the attacker's and decides the rounds.
class SiegeRoundsTest : public BattleMomentsTest {
 protected:
  void SetUp() override {
    BattleMomentsTest::SetUp();
    BeSeat(1);
    SiegeSetup = ClearedSiege();
    for (int i = 0; i < 4; ++i) SiegeSetup.sides[0].pool[i] = 10 + i, SiegeSetup.sides[1].pool[i] = 20 + i;
    siege::SiegeLockStep = 1;
    siege::LocalSiegeSide = 1;
    siege::SetUpSiegeNetRoles();
    ASSERT_EQ(siege::SiegePeerSide, 0);
    ASSERT_EQ(siege::SiegeRoundMaster, 0);
  }
  static siege::SiegeRoundState Round(int32_t round) {
    siege::SiegeRoundState r{};
    r.round = round;
    r.cardUser = r.card = -1;
    r.marchSpeed = 2;
    r.arrived = 1;
    return r;
  }
};

TEST_F(SiegeRoundsTest, RoundRecordsComeOnceARoundFromTheOtherSideWithinItsTables) {
  const auto untouched = [] { return !siege::SiegeRoundTable[3].arrived; };
  siege::SiegeRoundState r = Round(3);
  ExpectDropped(siege::MSG_SIEGE_ROUND, 2, AsBytes(r), "not the other side", untouched);
  siege::SiegeRoundState user = r;
  user.card = 34;
  user.cardUser = 20;  // a general of this side's pool
  ExpectDropped(siege::MSG_SIEGE_ROUND, 0, AsBytes(user), "a card user of another side", untouched);
  siege::SiegeRoundState zero = r;
  zero.marchSpeed = 0;
  ExpectDropped(siege::MSG_SIEGE_ROUND, 0, AsBytes(zero), "march speed of 0", untouched);
  // A speed past the table's 1-4 does not pass the layer's check (dropped there).
  siege::SiegeRoundState fast = r;
  fast.marchSpeed = 2000000000;
  const int32_t dropped = NetDroppedCount();
  EXPECT_FALSE(Deliver(siege::MSG_SIEGE_ROUND, 0, AsBytes(fast)));
  EXPECT_EQ(NetDroppedCount(), dropped + 1);
  EXPECT_TRUE(untouched());
  // The honest record, then a second copy of its round.
  ASSERT_TRUE(Deliver(siege::MSG_SIEGE_ROUND, 0, AsBytes(r)));
  EXPECT_TRUE(siege::SiegeRoundTable[3].arrived);
  siege::SiegeRoundState again = r;
  again.marchSpeed = 4;
  ExpectDropped(siege::MSG_SIEGE_ROUND, 0, AsBytes(again), "a second record of one round",
                [] { return siege::SiegeRoundTable[3].marchSpeed == 2; });
  // With this machine's side the round master, the other side's short form carries no round values.
  siege::SiegeRoundMaster = 1;
  siege::SiegeRoundState peer = Round(4);
  ExpectDropped(siege::MSG_SIEGE_ROUND, 0, AsBytes(peer), "not the round master",
                [] { return !siege::SiegeRoundTable[4].arrived; });
  peer.marchSpeed = 0;
  ASSERT_TRUE(Deliver(siege::MSG_SIEGE_ROUND, 0, AsBytes(peer)));
  EXPECT_TRUE(siege::SiegeRoundTable[4].arrived);
}

TEST_F(SiegeRoundsTest, ChargeAndReadyComeOnceFromTheOtherSide) {
  const int32_t charge[3] = {40, 0, 1};
  const Bytes c(reinterpret_cast<const char*>(charge), reinterpret_cast<const char*>(charge) + 12);
  ExpectDropped(siege::MSG_SIEGE_CHARGE, 2, c, "not the other side", [] { return !(siege::SiegeChargeSlot[2] & 0xFF); });
  ASSERT_TRUE(Deliver(siege::MSG_SIEGE_CHARGE, 0, c));
  EXPECT_EQ(siege::SiegeChargeSlot[0], 40);
  const int32_t more[3] = {4000, 0, 1};
  ExpectDropped(siege::MSG_SIEGE_CHARGE, 0, Bytes(reinterpret_cast<const char*>(more), reinterpret_cast<const char*>(more) + 12),
                "a second charge record", [] { return siege::SiegeChargeSlot[0] == 40; });
  siege::SiegeChargeSlot[2] = 0;

  siege::SiegeReady[0] = 0;
  const int32_t ready[2] = {0, 1};  // side 0 is ready, to seat 1
  const Bytes b(reinterpret_cast<const char*>(ready), reinterpret_cast<const char*>(ready) + 8);
  ExpectDropped(siege::MSG_SIEGE_READY, 2, b, "a side it does not play", [] { return siege::SiegeReady[0] == 0; });
  ASSERT_TRUE(Deliver(siege::MSG_SIEGE_READY, 0, b));
  EXPECT_EQ(siege::SiegeReady[0], 1);
  ExpectDropped(siege::MSG_SIEGE_READY, 0, b, "a second ready", [] { return siege::SiegeReady[0] == 1; });
  siege::EndSiegeNet();
}

// ---- The round values against the state both machines start the round from -----------------------

siege::SiegeInput OneBlockSiege() {
  siege::SiegeInput in;
  const int32_t soldiers[2] = {100, 100};  // one block a side
  for (int32_t s = 0; s < 2; ++s) {
    siege::SiegeSideInput& side = in.sides[s];
    side.soldiers = soldiers[s];
    side.lanes[0].hasGeneral = true;
    side.lanes[0].general = 10 * (s + 1);
    side.lanes[0].troopSkill = 60;
    side.lanes[0].storedThreshold = 9;
    side.cards.pool[0] = 10 * (s + 1) + 3;
    side.cards.cards[0] = 34;
    side.cards.cards[1] = 38;
  }
  in.wall = 200;
  in.maxWall = 500;
  in.localSide = 1;
  return in;
}

struct WitsView : siege::SiegeGeneralsView {
  int32_t Hp(int32_t) const override { return 100; }
  int32_t Intelligence(int32_t) const override { return 80; }
  int32_t OwnCard(int32_t) const override { return -1; }
  void AddHp(int32_t, int32_t) override {}
  siege::SiegeCardInfo Card(int32_t) const override { return siege::SiegeCardInfo{siege::kSiegeCardType, 20, 50, 0}; }
};

TEST(SiegeRoundReach, ValuesPastWhatTheStateGivesAreNotTaken) {
  WitsView view;
  siege::SiegeModel m([](uint32_t) { return 0; });
  m.view = &view;
  m.SetUp(OneBlockSiege(), true);
  m.round = 1;
  for (auto& c : m.cardSide) siege::RebuildUsableCards(c);
  siege::SiegeRoundState honest{};
  honest.round = 1;
  honest.card = 34;
  honest.cardUser = 13;
  honest.cardValue = siege::SiegeCardValueBound(m, 0, 34, 13);
  const siege::SiegeRoundInput in = m.RoundInput();
  int32_t breach = 0;
  const auto none = [](uint32_t) { return 0; };
  honest.pool[0] = siege::AttackerLossPool(in, none);
  honest.pool[1] = siege::DefenderLossPool(in, none, &breach);
  honest.marchSpeed = 2;
  ASSERT_GT(honest.cardValue, 0);
  EXPECT_EQ(siege::SiegeRoundOutOfReach(m, 0, true, honest), nullptr);
  struct Row {
    const char* what;
    std::function<void(siege::SiegeRoundState&)> change;
  };
  const Row rows[] = {
      {"a card value past the card's own", [](auto& r) { r.cardValue = 2147483647; }},
      {"a card value past the card's own", [](auto& r) { r.card = 38, r.cardValue = 3; }},
      {"a card value without a card", [](auto& r) { r.card = r.cardUser = -1; }},
      {"a loss pool past the round's", [](auto& r) { r.pool[0] += 1000; }},
      {"a march speed past 1-4", [](auto& r) { r.marchSpeed = 2000000000; }},
      {"a fire target past the field", [](auto& r) { r.fireTarget0 = 5; }},
  };
  for (const Row& row : rows) {
    siege::SiegeRoundState r = honest;
    row.change(r);
    const char* why = siege::SiegeRoundOutOfReach(m, 0, true, r);
    ASSERT_NE(why, nullptr) << row.what;
    EXPECT_STREQ(why, row.what);
  }
}

// The engine's own sums hold with the largest values a damaged message could once carry.
TEST(SiegeEngineBounds, AReinforcementFillsABlockAndALyingSpeedStopsAtTheWall) {
  WitsView view;
  siege::SiegeModel m([](uint32_t) { return 0; });
  m.view = &view;
  m.SetUp(OneBlockSiege(), true);
  ASSERT_EQ(m.field[0].size(), 1u);
  siege::SiegeSoldierUnit* block = m.field[0][0];
  const int32_t before = block->men;
  EXPECT_EQ(block->AddMen(2147483647), 2147483647 - before);
  EXPECT_EQ(block->men, 2147483647);
  EXPECT_EQ(block->AddMen(5), 0);
  // Card 34 with the largest value on a one-block field: the block is full, the count saturates.
  m.cardSide[0].user = 13;
  siege::ApplySiegeCard(m, 0, 34, 2147483647);
  m.CountSoldiers();
  EXPECT_EQ(m.soldiers[0], 2147483647);
  // A speed of two billion marches as far as the wall (a loop per cell would never end in time).
  siege::SiegeModel march([](uint32_t) { return 0; });
  march.SetUp(OneBlockSiege(), true);
  ASSERT_FALSE(march.field[0].empty());
  for (siege::SiegeSoldierUnit* b : march.field[0]) {
    b->order_ = siege::kAdvance;
    b->MarchStep(march.grid, siege::CellIndex(b->column, b->row), 2000000000);
    EXPECT_EQ(b->column, siege::kWallColumn);
  }
}

// ---- 401, 407: the duel's rounds -----------------------------------------------------------------

TEST_F(BattleMomentsTest, DuelRoundsComeOnceWithCardValuesTheirUserCanDraw) {
  BeSeat(1);
  for (int s = 0; s < 2; ++s) {
    DuelSide[s] = DuelSideRecord{};
    DuelSide[s].master = s ? kOwner : kAttacker;
    DuelSide[s].fighter = s ? 20 : 10;
    for (int32_t& c : DuelSide[s].warCards) c = -1;
    for (int i = 0; i < 7; ++i) DuelSide[s].pool[i] = i < 3 ? (s ? 20 : 10) + i : -1;
  }
  DuelSide[0].warCards[0] = 5;
  GeneralRecords[11].intelligence = -80;  // stored negated
  BeginDuelNet(DuelSide, 1, true);
  DuelRoundState r{};
  r.round = 2;
  r.specialId[0] = r.specialId[1] = -1;
  r.card = 5;
  r.cardUser = 1;  // general 11: a quarter of 80 and a draw below 30 give at most 50
  r.arrived = 1;
  const auto untouched = [] { return !DuelNet.rounds[2].arrived; };
  r.cardValue = 51;
  ExpectDropped(MSG_DUEL_ROUND, 0, AsBytes(r), "past what its user draws", untouched);
  r.cardValue = 50;
  ExpectDropped(MSG_DUEL_ROUND, 2, AsBytes(r), "407 from a seat that fights no duel here", untouched);
  ASSERT_TRUE(Deliver(MSG_DUEL_ROUND, 0, AsBytes(r)));
  EXPECT_TRUE(DuelNet.rounds[2].arrived);
  r.cardValue = 9;
  ExpectDropped(MSG_DUEL_ROUND, 0, AsBytes(r), "a second 407 of one round", [] { return DuelNet.rounds[2].cardValue == 50; });

  const int32_t ready[2] = {0, 1};
  const Bytes b(reinterpret_cast<const char*>(ready), reinterpret_cast<const char*>(ready) + 8);
  ASSERT_TRUE(Deliver(MSG_DUEL_READY, 0, b));
  EXPECT_EQ(DuelNet.ready[0], 1);
  ExpectDropped(MSG_DUEL_READY, 0, b, "a second 401", [] { return DuelNet.ready[0] == 1; });
}

// ---- 511: a field-war general's strike, drawn by the acting side's machine ------------------------

// The other machine's numbers in place of the draw; the strikes the model makes of them.
struct SharedStrike : FieldWarLink, FieldWarView {
  int32_t troop = 0, damage = 0;
  int strikes = 0;
  bool Share(FieldWarModel&, int, int type, std::vector<int32_t>& values,
             const std::function<void(std::vector<int32_t>&)>&) override {
    if (type == 511) values = {troop, damage};
    return true;
  }
  void Strike(int, int, int32_t) override { ++strikes; }
};

TEST(FieldWarStrikeBounds, AStrikeTakesOnlyADamageTheStrikersForceGives) {
  // The leader at position 1 (force 100) strikes at the first step: a quarter of his force and 5,
  // plus a draw below 11, at most the troop's soldiers. The other one is far from his charge.
  const struct {
    int32_t damage;
    bool taken;
  } rows[] = {{30, true}, {40, true}, {29, false}, {41, false}, {-5, false}, {2147483647, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.damage);
    FieldWarInput in;
    in.network = 1;
    for (int s = 0; s < 2; ++s) {
      in.sides[s].soldiers = 1000;
      FieldGeneral& g = in.sides[s].leader;
      g.general = 10 * (s + 1);
      g.onField = 1;
      g.hp = g.maxHp = 150;
      g.force = 100;
      g.intelligence = 90;
      for (int i = 0; i < 7; ++i) in.sides[s].pool[i] = 10 * (s + 1) + i;
      for (int32_t& c : in.sides[s].cards) c = -1;
    }
    FieldWarModel m;
    SharedStrike link;
    link.damage = r.damage;
    m.Setup(in, [](uint32_t) { return 0; });
    m.SetLink(&link);
    m.SetView(&link);
    m.Deploy();
    ASSERT_GT(m.troops[0][0].soldiers, 40);
    m.generals[1].counter = 1000;
    m.generals[0].counter = -1000000;
    const int32_t before = m.troops[0][0].soldiers;
    m.Step();
    EXPECT_EQ(link.strikes, r.taken ? 1 : 0);
    if (!r.taken) {
      EXPECT_EQ(m.troops[0][0].soldiers, before);
    }
  }
}

// ---- The special attack table --------------------------------------------------------------------

TEST(SpecialAttackBounds, RowsPastTheDamageBoundAreUnsound) {
  const struct {
    int32_t base, range;
    int sound;
  } rows[] = {
      {18, 10, 1}, {46, 24, 1}, {9999, 0, 1}, {9999, 1, 1}, {9990, 10, 1},
      {9999, 2, 0}, {10000, 0, 0}, {0, 10001, 0}, {2147483600, 10, 0}, {10, 2147483647, 0}, {-1, 10, 0},
  };
  for (const auto& r : rows) {
    SpecialAttackRecord row{"sword", 3, r.base, r.range};
    EXPECT_EQ(IsSpecialAttackSound(row), r.sound) << r.base << " " << r.range;
  }
}

}  // namespace
