// The between-turns rules: a small consistent game passes, and each kind of damage is named.
#include <gtest/gtest.h>

#include <tuple>

#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>

#include "board/map/board_map.h"
#include "board/rules/game_checks.h"
#include "board/rules/victory.h"
#include "board/game_state.h"
#include "board/self_play.h"
#include "board/map_fixture.h"
#include "board/map/map_objects.h"
#include "board/rules_fixture.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "support/test_support.h"

using lrtest::MapFixture;

namespace {

// The map is 8 cells wide and cells are numbered row by row, so the road covers cells 16 to 23 and
// kRoadRow * 8 + 1 is cell 17, its second cell.
constexpr int kRoadRow = 2;

// Every test starts from a loaded 8 by 8 map and a set of records that agree with each other and
// with that map. Tests then damage the global tables directly, so a change to the starting
// position must keep both sides of each link consistent, or the baseline check fails first.
class GameChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the directory after the running test keeps the map files of different tests apart.
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    MapFixture m(8, 8);
    for (int x = 0; x < 8; ++x) m.road(x, kRoadRow);
    m.add(kObjSign, 3, 5);
    m.add(kObjPiece, 1, kRoadRow, 1, 0);
    ASSERT_TRUE(m.load(dir_));
    SortMapObjects();
    BuildRecords();
  }
  void TearDown() override {
    FreeStageBuffers();
    std::memset(MasterRecords, 0, sizeof MasterRecords);
    std::memset(CityRecords, 0, sizeof CityRecords);
    // An empty seat is -1. Zeroing the table like the others would seat master 0 everywhere.
    for (int& s : SeatTable) s = -1;
  }

  // Master 0 seated on the road with generals 0 (his own) and 1 in the party, 2 in the reserve and
  // 3 in his city 5; master 1 defined, not seated; every other general unowned.
  static void BuildRecords() {
    // Clearing first lets a test call this again to undo record damage. It does not touch the map
    // objects, which need their own sort.
    rulestest::ClearRecordTables();
    for (int m = 0; m < 2; ++m) {
      MasterRecord& r = MasterRecords[m];
      r.defined = 1;
      // Amounts such as cash, soldiers and HP are stored negated: -5000 is 5000 cash, and a
      // general at -80 of -100 has 80 of 100 HP.
      r.cash = -5000;
      r.soldiers = -1200;
      r.cell = kRoadRow * 8 + 1;
      r.walkTarget = -1;
    }
    for (int g = 0; g < GENERAL_COUNT; ++g) {
      GeneralRecords[g].maxHp = -100;
      GeneralRecords[g].hp = -80;
    }
    GeneralRecords[0].lord = 1;
    for (int g : {0, 1}) GeneralRecords[g].owner = 0, GeneralRecords[g].place = PLACE_PARTY;
    MasterRecords[0].party[0] = 0;
    MasterRecords[0].party[1] = 1;
    MasterRecords[0].methods[0] = 3;
    GeneralRecords[2].owner = 0;
    GeneralRecords[3].owner = 0;
    // A stationed general's place is the number of his city. It must agree with the garrison entry
    // set below, as each side is checked against the other.
    GeneralRecords[3].place = 5;
    CityRecord& c = CityRecords[5];
    c.exists = 1;
    c.owner = 0;
    c.garrison[0] = 3;
    c.buildings[0] = 4;
    // One slot makes buildings[0] the only valid entry, so the case that fills buildings[1] is out
    // of bounds.
    CitySiteRecords[5].slotCount = 1;
    // Seat 3 rather than seat 0 keeps seat numbers and master numbers distinct: mixing them up
    // would find an empty seat.
    SeatTable[3] = 0;
  }
  std::string dir_;
};

TEST_F(GameChecksTest, ConsistentGamePasses) { EXPECT_EQ(CheckGameInvariants(), ""); }

TEST_F(GameChecksTest, EachDamageIsNamed) {
  // Each case makes one change and gives a fragment of the complaint it must cause. The fragment
  // names the culprit where it can, so a complaint about some other record does not count.
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* said;
  } cases[] = {
      {"hole in the party", [] { MasterRecords[0].party[0] = -1; }, "filled after an empty slot"},
      {"card out of the table", [] { MasterRecords[0].methods[0] = METHOD_COUNT; }, "cards of 0: slot 0"},
      {"cash beyond its range", [] { MasterRecords[0].cash = -(CASH_MAX + 1); }, "cash word"},
      {"party general of another owner", [] { GeneralRecords[1].owner = 1; }, "party slot 1 holds general 1"},
      {"general in no party", [] { GeneralRecords[2].place = PLACE_PARTY; }, "general 2: in a party"},
      {"general twice in the party", [] { MasterRecords[0].party[2] = 1; }, "twice in the party"},
      {"dead follower kept in the party", [] { GeneralRecords[1].place = PLACE_DEAD; }, "party slot 1 holds general 1"},
      {"stationed but not in the garrison", [] { CityRecords[5].garrison[0] = -1; }, "not in its garrison"},
      {"garrison of a rival", [] { GeneralRecords[3].owner = 1; }, "stationed in city 5 of master 0"},
      {"HP above the maximum", [] { GeneralRecords[1].hp = -120; }, "general 1: HP"},
      {"level 0", [] { GeneralRecords[7].level = 0; }, "general 7: level 0"},
      {"building beyond the slots", [] { CityRecords[5].buildings[1] = 2; }, "slot 1 of a city with 1 slots"},
      {"eliminated master keeps a city", [] { MasterRecords[0].eliminated = 1; GeneralRecords[1].owner = 0; }, "owns city 5"},
      {"piece off the road", [] { MasterRecords[0].cell = 0; }, "which is no road"},
      {"objects out of order", [] { std::swap(MapObjects[0], MapObjects[1]); }, "out of draw order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildRecords();
    // BuildRecords restores only the records; the sort puts swapped map objects back in order.
    SortMapObjects();
    // The position must pass before the damage, so that whatever is reported afterwards comes from
    // this case alone.
    ASSERT_EQ(CheckGameInvariants(), "");
    c.damage();
    EXPECT_NE(CheckGameInvariants().find(c.said), std::string::npos) << CheckGameInvariants();
  }
}

// A lord killed in a fight keeps his party slot, before and after his master is put out; the
// rest of the party and his city go.
TEST_F(GameChecksTest, ADeadLordKeepsHisPartySlot) {
  BuildRecords();
  SortMapObjects();
  GeneralRecords[0].hp = 0;
  GeneralRecords[0].place = PLACE_DEAD;  // as a general's death leaves a lord
  EXPECT_EQ(CheckGameInvariants(), "");
  EliminateMaster(0);
  EXPECT_EQ(MasterRecords[0].party[0], 0);
  EXPECT_EQ(MasterRecords[0].party[1], -1);
  EXPECT_EQ(CityRecords[5].owner, -1);
  EXPECT_EQ(CheckGameInvariants(), "");
}

// An eliminated master's piece stays on its cell, where another master and a road marker may
// share it: every sort trades their places, and each order passes.
TEST_F(GameChecksTest, ObjectsSharingACellPassInAnyOrder) {
  const int32_t cell = kRoadRow * 8 + 1;
  // Added on cells of their own, then moved where master 0's piece stands.
  for (const int32_t kind : {kObjPiece, kObjRoadMarker}) {
    // The new piece starts on cell 19 and the marker on cell 20. Nothing else stands there, so the
    // search by cell below finds just the added object and not master 0's piece on 17.
    MapObjectRecord o{};
    o.kind = kind;
    o.frame = kind == kObjPiece ? 1 : 0;
    o.cell = kind == kObjPiece ? cell + 2 : cell + 3;
    o.size = 1;
    AddMapObject(o);
    for (int i = 0; i < CountMapObjects(); ++i)
      if (MapObjects[i].cell == o.cell) MoveMapObject(i, cell);
  }
  // The sign and master 0's piece from the map, plus the two objects just added.
  ASSERT_EQ(CountMapObjects(), 4);
  MasterRecords[1].eliminated = 1;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    SortMapObjects();
    EXPECT_EQ(CheckGameInvariants(), "");
  }
  // An object of another cell moved into the run is still out of order.
  const int sign = MapObjects[0].kind == kObjSign ? 0 : CountMapObjects() - 1;
  // The sign stands alone on cell 43, the highest cell in use, so a sort leaves it at one end of
  // the list with the three sharing objects beside it. Swapping it with its neighbour puts it
  // inside their run.
  ASSERT_EQ(MapObjects[sign].kind, kObjSign);
  std::swap(MapObjects[sign], MapObjects[sign == 0 ? 1 : sign - 1]);
  RebuildCellObjectWords();
  EXPECT_NE(CheckGameInvariants().find("out of draw order"), std::string::npos);
}

TEST_F(GameChecksTest, OrderCheckLeavesTheListAsItWas) {
  std::swap(MapObjects[0], MapObjects[1]);
  RebuildCellObjectWords();
  MapObjectRecord before[kMaxMapObjects];
  // The whole array is compared byte for byte, unused entries included. The check has to report
  // the wrong order without sorting the live list into shape.
  std::memcpy(before, MapObjects, sizeof before);
  EXPECT_NE(CheckGameInvariants(), "");
  EXPECT_EQ(std::memcmp(before, MapObjects, sizeof before), 0);
}

TEST_F(GameChecksTest, DigestNamesSeatedMasters) {
  GameState.DayCounter = 12;
  // Master 0 is listed by his own number, not by seat 3, and his cash and soldiers are printed as
  // positive amounts. Master 1 has the same amounts but no seat, so he is left out. An x after the
  // number marks an eliminated master.
  EXPECT_EQ(GameDigestLine(), "day 12: 0 5000 1200 1 0;");
  MasterRecords[0].eliminated = 1;
  EXPECT_EQ(GameDigestLine(), "day 12: 0x 5000 1200 1 0;");
}

}  // namespace

// The self-play settings: each malformed value is refused (the run does not start), good ones read.
TEST(SelfPlaySettingsTest, ReadsOrRefusesEachSetting) {
  // An empty string counts as a setting not given. Since every row asks for self-play, ok is both
  // the expected return value and the expected active flag.
  struct Row {
    const char* mode;
    const char* seed;
    const char* days;
    const char* saveDay;
    const char* step;
    int ok;
  };
  // Several rows sit right at a limit: a step of 1000 is read while 0 and 1001 are refused, and
  // seed 4294967296 is one more than 32 bits can hold. Text after a number, as in 12x, is refused
  // too.
  const Row rows[] = {
      {"free:3", "7", "120", "", "", 1},   {"story:2", "", "", "", "", 1},       {"load:8", "9", "40", "", "16", 1},
      {"free:13", "", "", "", "", 0},      {"story:3", "", "", "", "", 0},       {"load:10", "", "", "", "", 0},
      {"free:", "", "", "", "", 0},        {"walk:1", "", "", "", "", 0},        {"free:1", "-1", "", "", "", 0},
      {"free:1", "4294967296", "", "", "", 0}, {"free:1", "", "0", "", "", 0},  {"free:1", "", "12x", "", "", 0},
      {"free:1", "", "", "-3", "", 0},     {"free:1", "", "", "", "0", 0},       {"free:1", "", "", "", "1001", 0},
      {"free:1", "", "", "5", "1000", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.mode) + " seed " + r.seed + " days " + r.days + " save " + r.saveDay + " step " + r.step);
    // The last argument makes setenv overwrite, so no row inherits a value from the row before.
    setenv("LR_SELFPLAY", r.mode, 1);
    setenv("LR_SEED", r.seed, 1);
    setenv("LR_SELFPLAY_DAYS", r.days, 1);
    setenv("LR_SELFPLAY_SAVE_DAY", r.saveDay, 1);
    setenv("LR_SELFPLAY_STEP", r.step, 1);
    SelfPlaySettings s;
    EXPECT_EQ(ReadSelfPlaySettings(&s), r.ok);
    EXPECT_EQ(s.active, r.ok);
  }
  setenv("LR_SELFPLAY", "load:8", 1);
  setenv("LR_SEED", "4294967295", 1);
  setenv("LR_SELFPLAY_DAYS", "40", 1);
  setenv("LR_SELFPLAY_SAVE_DAY", "12", 1);
  setenv("LR_SELFPLAY_STEP", "16", 1);
  SelfPlaySettings s;
  ASSERT_EQ(ReadSelfPlaySettings(&s), 1);
  EXPECT_EQ(s.loadSlot, 8);
  EXPECT_EQ(s.seed, 4294967295u);
  EXPECT_EQ(s.days, 40);
  EXPECT_EQ(s.saveDay, 12);
  EXPECT_EQ(s.clockStep, 16u);
  EXPECT_EQ(s.winLine, -1);  // unset: the stage's own condition
  // The other variables keep their good values from above, so only the win line decides the
  // result. The third number means nothing in a refused row and is not compared there.
  for (const auto& [text, ok, line] : {std::tuple{"3", 1, 3}, {"0", 1, 0}, {"5", 0, 0}, {"-1", 0, 0}, {"x", 0, 0}}) {
    setenv("LR_SELFPLAY_WIN", text, 1);
    SelfPlaySettings w;
    EXPECT_EQ(ReadSelfPlaySettings(&w), ok) << text;
    if (ok) {
      EXPECT_EQ(w.winLine, line) << text;
    }
  }
  unsetenv("LR_SELFPLAY_WIN");
  // The environment belongs to the whole process: values left here would reach later tests, and
  // the read below needs them gone.
  for (const char* name : {"LR_SELFPLAY", "LR_SEED", "LR_SELFPLAY_DAYS", "LR_SELFPLAY_SAVE_DAY", "LR_SELFPLAY_STEP"})
    unsetenv(name);
  EXPECT_EQ(ReadSelfPlaySettings(&s), 1);  // no self-play asked for: nothing wrong, nothing active
  // s still held the settings of the load:8 run, so the read has to clear the flag itself.
  EXPECT_EQ(s.active, 0);
}
