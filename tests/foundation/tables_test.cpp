// Table loaders: text and cache give the same records, stale caches, refused rows, stage overrides,
// masters and cities per stage, building frames, the string table and stage keys.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "foundation/game_links.h"
#include "foundation/record_tables.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Builds a table's text: one line outside brackets, which the loaders pass over, then count rows
// for i = 0 to count - 1, each in brackets. A test gets a short or overlong table by passing
// another count than the table's own.
std::string Rows(int count, const std::function<std::string(int)>& row) {
  std::string s = "// generated for the test\r\n";
  for (int i = 0; i < count; ++i) s += "[" + row(i) + "]\r\n";
  return s;
}

std::string N(int v) { return std::to_string(v); }

// The comma goes in front of each copy, so the result is appended straight after a finished field:
// Repeat("-1", 2) gives ",-1,-1".
std::string Repeat(const std::string& field, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += "," + field;
  return s;
}

// 15 columns. Column 2, counted from 0, is the price 100 + i and column 3 the stock i % 5, so
// weapon 7 costs 107 with stock 2 and weapons 0, 5, 10 and so on have stock 0. Other tests expect
// these numbers as the base values.
std::string WeaponRow(int i) {
  return N(i) + ",W" + N(i) + "," + N(100 + i) + "," + N(i % 5) + ",2,10,5,3,1,2,3,1,-1,-1,text" + N(i);
}
// 10 columns, with the price 50 + i in column 2 and a stock of 3 in column 3.
std::string TrapRow(int i) { return N(i) + ",T" + N(i) + "," + N(50 + i) + ",3,0,0,7,1,0,trap" + N(i); }
std::string SkillRow(int i) { return N(i) + ",S" + N(i) + ",skill text " + N(i); }
// 16 columns, with the price 300 + i in column 8 and a stock of 4 in column 9. The same rows serve
// both method tables, so entry i has the same name and price in each.
std::string MethodRow(int i) {
  return N(i) + ",M" + N(i) + ",0,-1,2,9,11,12," + N(300 + i) + ",4,30,10,50,0,13,card" + N(i);
}
// 9 columns. The stock of 2 stands in column 4, one place further right than in the weapon and
// trap rows.
std::string BuildingDataRow(int i) { return N(i) + ",B" + N(i) + "," + N(i % 4) + "," + N(1000 + i) + ",2,0,0,0,bt" + N(i); }
std::string BuildingRuleRow(int i) { return N(i) + ",1,2,0,5,1," + N(i / 3) + ",-1"; }
// 42 columns: name, portrait, figure, lord, personality, owner, place, weapon, skill, skill level,
// max HP, two duel values, force, spare, intelligence, spare, three troop skills with spares, two
// own cards, three attacks with chances, three troop values, seven affinities.
std::string GeneralRow(int i, int hp = 120) {
  // WriteStage searches a finished row for ",1,0,2,-1,-2," (figure to place) and replaces exactly
  // those 13 characters. If one of these five values changes here, the search text there must
  // change too, or find returns npos and replace throws.
  return N(i) + ",G" + N(i) + "," + N(i) + ",1,0,2,-1,-2,-1,-1,3," + N(hp) + ",7,8,90,0,80,0,50,0,60,0,70,0,-1,-1,-1,0,-1,0,-1,0,1,2,3" +
         Repeat("1", 7);
}

// Each test works in a scratch directory named after itself, which serves as both data and write
// directory, so a cache written by one load is what the next load finds. The loaders' complaints
// are collected as message boxes and read back through Boxes.
class Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
    ResetGameLinks();
    // Cell numbers are x + y * map width, so the expected cells in the master and city tests
    // depend on this 64.
    GameLinks.mapWidth = [] { return 64; };
    // The record tables are globals that outlive a test, so they are cleared here lest a check
    // pass on records left by an earlier one.
    std::memset(WeaponRecords, 0, sizeof WeaponRecords);
    std::memset(TrapRecords, 0, sizeof TrapRecords);
    std::memset(GeneralRecords, 0, sizeof GeneralRecords);
  }
  void TearDown() override {
    // A test may have put its own functions into the links, such as netGame; they must not reach
    // the next test.
    ResetGameLinks();
    // Holds for every test on this fixture, those with refused or missing files included: a loader
    // has to close what it opened on its failure paths too.
    EXPECT_EQ(a_open_file_count(), 0);
  }
  void Write(const std::string& name, const std::string& bytes) { lrtest::write_file(dir_ + "/" + name, bytes); }
  bool Exists(const std::string& name) { return lrtest::file_exists(dir_ + "/" + name); }
  size_t Size(const std::string& name) { return lrtest::read_file(dir_ + "/" + name).size(); }
  // The texts gathered since SetUp cleared them. Nothing clears them between two loads of one
  // test, so a count of 1 covers all the loads before it.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (auto& b : plat::message_boxes()) out.push_back(b.text);
    return out;
  }

  // Writes the text sources and leaves caches alone: where a table's cache already exists, the
  // next load still takes that. Buildings need three texts, and the rule and power rows are joined
  // to the data rows by building number.
  void WriteItemTables() {
    Write("data/weapondata.txt", Rows(WEAPON_COUNT, WeaponRow));
    Write("data/trap.txt", Rows(TRAP_COUNT, TrapRow));
    Write("data/genskill.txt", Rows(SKILL_COUNT, SkillRow));
    Write("data/trickdata1.txt", Rows(METHOD_COUNT, MethodRow));
    Write("data/trickdata2.txt", Rows(WAR_METHOD_COUNT, MethodRow));
    Write("data/buildingdata.txt", Rows(BUILDING_COUNT, BuildingDataRow));
    Write("data/building.txt", Rows(BUILDING_COUNT, BuildingRuleRow));
    Write("data/buildingpower.txt", Rows(BUILDING_COUNT, [](int i) { return N(i) + "," + N(10 * i); }));
    Write("data/general.txt", Rows(GENERAL_COUNT, [](int i) { return GeneralRow(i); }));
  }

  std::string dir_;
};

// Each item table: loaded from text (cache written), clobbered, loaded from the cache: same bytes.
TEST_F(Tables, TextAndCacheGiveTheSameRecords) {
  WriteItemTables();
  struct Table {
    const char* cache;
    void* data;
    size_t bytes;
    std::function<int()> load;
  } tables[] = {
      {"data/weapon.dat", WeaponRecords, sizeof WeaponRecords, [] { return Stage.LoadWeapons(1); }},
      {"data/trap.dat", TrapRecords, sizeof TrapRecords, [] { return Stage.LoadTraps(1); }},
      {"data/genskill.dat", SkillRecords, sizeof SkillRecords, [] { return Stage.LoadSkills(); }},
      {"data/method.dat", MethodRecords, sizeof MethodRecords, [] { return Stage.LoadMethods(1); }},
      {"data/building.dat", BuildingRecords, sizeof BuildingRecords, [] { return Stage.LoadBuildings(1); }},
      {"data/mandata.dat", GeneralRecords, sizeof GeneralRecords, [] { return Stage.LoadGenerals(1); }},
  };
  for (auto& t : tables) {
    // The same fill goes in before both loads. The second one wipes the parsed records, so the
    // later comparison can succeed only on what the cache load put back; a byte that neither load
    // writes holds 0x5A both times.
    std::memset(t.data, 0x5A, t.bytes);
    ASSERT_EQ(t.load(), 1) << t.cache;
    ASSERT_TRUE(Exists(t.cache)) << t.cache;
    std::vector<char> parsed(static_cast<const char*>(t.data), static_cast<const char*>(t.data) + t.bytes);
    std::memset(t.data, 0x5A, t.bytes);
    ASSERT_EQ(t.load(), 1);
    EXPECT_EQ(std::memcmp(parsed.data(), t.data, t.bytes), 0) << t.cache;
  }
  EXPECT_TRUE(Boxes().empty());
  // One cache file holds both method tables. The loop compares only MethodRecords byte by byte, so
  // the war methods are checked here by file size and by a name read after the cache load.
  EXPECT_EQ(Size("data/method.dat"), (METHOD_COUNT + WAR_METHOD_COUNT) * sizeof(MethodRecord));
  EXPECT_STREQ(WarMethodRecords[38].name, "M38");
  EXPECT_STREQ(WeaponRecords[41].text, "text41");
  EXPECT_EQ(WeaponRecords[7].troopBonus[2], 3);
  EXPECT_EQ(WeaponRecords[7].cardBonusKinds[0], 1);
  EXPECT_EQ(MethodRecords[3].methodSpare2, 11);
  EXPECT_EQ(MethodRecords[3].text[0], 'c');
  // Building 9 joins its three texts: group 9 / 3 = 3 from building.txt and aiPower 10 * 9 = 90
  // from buildingpower.txt.
  EXPECT_EQ(BuildingRuleRecords[9].group, 3);
  EXPECT_EQ(BuildingRuleRecords[9].aiPower, 90);
  // The row's single HP value, 120, is the maximum, and the current HP starts out equal to it.
  EXPECT_EQ(Generals.GetHp(5, 0), 120);
  EXPECT_EQ(Generals.GetTroopSkill(5, 2, 0), 70);
  EXPECT_EQ(GeneralRecords[5].troopValue[2], 3);
  EXPECT_EQ(GeneralRecords[5].affinity[6], 1);
  EXPECT_EQ(GeneralRecords[5].level, 1);
}

// The text is not compared with its cache: after the rewrite weapon 0 is still "W0", and "New"
// appears only once weapon.dat is gone. Whoever edits a table's text has to delete its cache for
// the edit to show.
TEST_F(Tables, CacheWinsUntilDeleted) {
  Write("data/weapondata.txt", Rows(WEAPON_COUNT, WeaponRow));
  ASSERT_EQ(Stage.LoadWeapons(1), 1);
  Write("data/weapondata.txt", Rows(WEAPON_COUNT, [](int i) { return N(i) + ",New,1,1,1,1,1,1,1,1,1,-1,-1,-1,x"; }));
  Stage.LoadWeapons(1);
  EXPECT_STREQ(WeaponRecords[0].name, "W0");
  std::remove((dir_ + "/data/weapon.dat").c_str());
  Stage.LoadWeapons(1);
  EXPECT_STREQ(WeaponRecords[0].name, "New");
  EXPECT_TRUE(Exists("data/weapon.dat"));
}

TEST_F(Tables, ShortOrStaleCacheIsParsedAgain) {
  Write("data/trap.txt", Rows(TRAP_COUNT, TrapRow));
  // An empty cache, one cut short and one 4 bytes too long: a cache must have exactly the table's
  // size. The table is zeroed each time, so "T23" can come only from the text, and the bad file is
  // replaced by one of the right size.
  for (size_t bad : {size_t{0}, size_t{100}, sizeof TrapRecords + 4}) {
    Write("data/trap.dat", std::string(bad, '\x7F'));
    std::memset(TrapRecords, 0, sizeof TrapRecords);
    ASSERT_EQ(Stage.LoadTraps(1), 1);
    EXPECT_STREQ(TrapRecords[23].name, "T23") << bad;
    EXPECT_EQ(Size("data/trap.dat"), sizeof TrapRecords) << bad;
  }
}

// Empty fields are not counted as columns, so row 5 arrives with 14. The message numbers rows from
// 1, which makes record 5 "row 6". The load returns 0 but still reads the rows after the refused
// one.
TEST_F(Tables, RowWithAMissingColumnIsRefusedNotShifted) {
  std::string rows = Rows(WEAPON_COUNT, [](int i) {
    // Row 5 lost its stock: the empty field would slide every later column one place left.
    return i == 5 ? N(i) + ",W5,105,,4,10,5,3,1,2,3,1,-1,-1,text5" : WeaponRow(i);
  });
  Write("data/weapondata.txt", rows);
  std::memset(WeaponRecords, 0, sizeof WeaponRecords);
  EXPECT_EQ(Stage.LoadWeapons(1), 0);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("data\\weapondata.txt: row 6 has 14 columns, 15 expected"), std::string::npos);
  EXPECT_EQ(WeaponRecords[5].price, 0);  // the refused record is left as it was
  EXPECT_STREQ(WeaponRecords[6].name, "W6");
  EXPECT_EQ(WeaponRecords[6].price, 106);
  EXPECT_FALSE(Exists("data/weapon.dat"));  // no cache from a failed parse

  // The failed load left no cache behind, so the mended text is read at once with nothing to
  // delete first.
  Write("data/weapondata.txt", Rows(WEAPON_COUNT, WeaponRow));
  EXPECT_EQ(Stage.LoadWeapons(1), 1);
  EXPECT_EQ(WeaponRecords[5].price, 105);
  EXPECT_TRUE(Exists("data/weapon.dat"));
}

// With neither text nor cache the load returns 0 and leaves the table as it was, here a price of
// 77 set by hand. The message names the file with a backslash although the test writes it with a
// forward slash.
TEST_F(Tables, MissingTextKeepsTheTableAndWritesNoCache) {
  WeaponRecords[2].price = 77;
  EXPECT_EQ(Stage.LoadWeapons(1), 0);
  EXPECT_EQ(WeaponRecords[2].price, 77);
  EXPECT_FALSE(Exists("data/weapon.dat"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "data\\weapondata.txt not found");
}

// Rows past the table's end are dropped without a message and the load still succeeds. Texts are
// cut to their field less the closing null: 20 letters of name become 7, and 50 letters of text
// become 31.
TEST_F(Tables, ExtraRowsAndLongTextsAreCut) {
  std::string rows = Rows(TRAP_COUNT + 2, TrapRow);
  rows += "[99," + std::string(20, 'n') + ",1,1,0,0,1,1,0," + std::string(50, 't') + "]\n";
  Write("data/trap.txt", rows);
  EXPECT_EQ(Stage.LoadTraps(1), 1);
  EXPECT_STREQ(TrapRecords[23].name, "T23");
  EXPECT_TRUE(Boxes().empty());
  Write("data/trap.txt", "[0," + std::string(20, 'n') + ",1,1,0,0,1,1,0," + std::string(50, 't') + "]\n");
  // The first load wrote a cache, which would win over the new one-row text.
  std::remove((dir_ + "/data/trap.dat").c_str());
  Stage.LoadTraps(1);
  EXPECT_EQ(std::string(TrapRecords[0].name), std::string(7, 'n'));
  EXPECT_EQ(std::string(TrapRecords[0].text), std::string(31, 't'));
}

// Unlike the trap table, which lets surplus rows pass, building.txt must have its exact count: one
// row fewer than BUILDING_COUNT (47) fails the whole load.
TEST_F(Tables, ExactRowCountsAreRequired) {
  WriteItemTables();
  Write("data/building.txt", Rows(BUILDING_COUNT - 1, BuildingRuleRow));
  EXPECT_EQ(Stage.LoadBuildings(1), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes()[0].find("46 rows, 47 expected"), std::string::npos);
}

TEST_F(Tables, StageOverridesOfPricesAndStocks) {
  WriteItemTables();
  // Row i is priced "999" followed by the last digit of i, so weapon 3 costs 9993. The rest of
  // each row also differs from the base table, which shows whether more than price and stock is
  // taken over.
  Write("stagetxt/001/weapondata.txt", Rows(WEAPON_COUNT, [](int i) {
          return N(i) + ",W,999" + N(i % 10) + ",77,1,1,1,1,1,1,1,-1,-1,-1,x";
        }));
  ASSERT_EQ(Stage.LoadWeapons(1), 1);
  EXPECT_EQ(WeaponRecords[3].price, 9993);
  EXPECT_EQ(WeaponRecords[3].stock, 77);
  EXPECT_STREQ(WeaponRecords[3].name, "W3");  // only price and stock change
  // The stage cache holds just the two overridden columns, price and stock, as 32-bit values for
  // each weapon.
  EXPECT_EQ(Size("stage/001/weapon.dat"), 2u * WEAPON_COUNT * 4);
  std::remove((dir_ + "/stagetxt/001/weapondata.txt").c_str());
  std::memset(WeaponRecords, 0, sizeof WeaponRecords);
  ASSERT_EQ(Stage.LoadWeapons(1), 1);  // base from its cache, override from the stage cache
  EXPECT_EQ(WeaponRecords[3].price, 9993);
  // The table still holds stage 1's prices at this point. Loading stage 2 must bring back the base
  // price 100 + 3, or one stage's override would leak into the next.
  ASSERT_EQ(Stage.LoadWeapons(2), 1);  // a stage without override: base values
  EXPECT_EQ(WeaponRecords[3].price, 103);

  Write("stagetxt/001/trickdata1.txt", Rows(METHOD_COUNT, MethodRow));
  // Only the second text departs from the base: war method 4 costs "5" followed by "4", so 54,
  // with stock 6, while method 4 keeps 304. Both tables share one stage cache, as they share the
  // base cache.
  Write("stagetxt/001/trickdata2.txt", Rows(WAR_METHOD_COUNT, [](int i) {
          return N(i) + ",M,0,-1,2,9,11,12,5" + N(i) + ",6,30,10,50,0,13,c";
        }));
  ASSERT_EQ(Stage.LoadMethods(1), 1);
  EXPECT_EQ(WarMethodRecords[4].price, 54);
  EXPECT_EQ(WarMethodRecords[4].stock, 6);
  EXPECT_EQ(MethodRecords[4].price, 304);
  EXPECT_EQ(Size("stage/001/method.dat"), 2u * (METHOD_COUNT + WAR_METHOD_COUNT) * 4);
}

// Stock near the limits of 32 bits, as a damaged table, cache or stage override holds it, is held
// to 0-ITEM_STOCK_MAX where it is read: a text value is brought to the nearest end, a cache holding
// one is refused and the text read again.
TEST_F(Tables, StockOutsideItsRangeIsBoundedInEveryTableCacheAndOverride) {
  // Replaces one field, counted from 0, by stepping past that many commas and writing over
  // everything up to the next one. The field must therefore have a comma after it, so the last
  // column cannot be replaced this way.
  auto withStock = [](std::string row, int column, const std::string& stock) {
    size_t at = 0;
    for (int c = 0; c < column; ++c) at = row.find(',', at) + 1;
    return row.replace(at, row.find(',', at) - at, stock);
  };
  // The column is where that table's row builder puts the stock: 3 for weapons and traps, 9 for
  // methods, 4 for buildings. It has to follow any change to those builders.
  const struct {
    const char* file;
    int count, column;
    std::function<std::string(int)> row;
    std::function<int()> load;
    std::function<int32_t(int)> stock;
  } tables[] = {
      {"data/weapondata.txt", WEAPON_COUNT, 3, WeaponRow, [] { return Stage.LoadWeapons(1); },
       [](int i) { return WeaponRecords[i].stock; }},
      {"data/trap.txt", TRAP_COUNT, 3, TrapRow, [] { return Stage.LoadTraps(1); }, [](int i) { return TrapRecords[i].stock; }},
      {"data/trickdata1.txt", METHOD_COUNT, 9, MethodRow, [] { return Stage.LoadMethods(1); },
       [](int i) { return MethodRecords[i].stock; }},
      {"data/buildingdata.txt", BUILDING_COUNT, 4, BuildingDataRow, [] { return Stage.LoadBuildings(1); },
       [](int i) { return BuildingRecords[i].stock; }},
  };
  for (const auto& t : tables) {
    WriteItemTables();
    // Row 3 carries the largest 32-bit value and row 4 the smallest; the first must come out as
    // ITEM_STOCK_MAX and the second as 0.
    Write(t.file, Rows(t.count, [&](int i) {
            return i == 3 ? withStock(t.row(i), t.column, "2147483647") : i == 4 ? withStock(t.row(i), t.column, "-2147483648") : t.row(i);
          }));
    t.load();
    EXPECT_EQ(t.stock(3), ITEM_STOCK_MAX) << t.file;
    EXPECT_EQ(t.stock(4), 0) << t.file;
  }
  // A weapon cache holding such a stock is refused: the text is read again.
  WriteItemTables();
  ASSERT_EQ(Stage.LoadWeapons(1), 1);
  std::string cache = lrtest::read_file(dir_ + "/data/weapon.dat");
  const int32_t big = 2147483647;
  // Overwrites only the stock of record 5 and keeps the file's size, so the size check cannot be
  // what refuses this cache.
  std::memcpy(&cache[sizeof(WeaponRecord) * 5 + offsetof(WeaponRecord, stock)], &big, 4);
  Write("data/weapon.dat", cache);
  ASSERT_EQ(Stage.LoadWeapons(1), 1);
  EXPECT_EQ(WeaponRecords[5].stock, 0);  // WeaponRow's stock of row 5
  // The reparse has replaced the damaged file, so the next load does not meet it again.
  EXPECT_NE(lrtest::read_file(dir_ + "/data/weapon.dat"), cache);
  // A stage override's text, then its cache.
  Write("stagetxt/001/weapondata.txt", Rows(WEAPON_COUNT, [](int i) {
          return N(i) + ",W,100," + (i == 7 ? std::string("2147483647") : std::string("3")) + ",1,1,1,1,1,1,1,-1,-1,-1,x";
        }));
  ASSERT_EQ(Stage.LoadWeapons(1), 1);
  EXPECT_EQ(WeaponRecords[7].stock, ITEM_STOCK_MAX);
  // The stage cache stores all prices first and then all stocks, so index WEAPON_COUNT + 8 is the
  // stock of weapon 8. The filler 4 differs from the 3 in the stage text, which tells the two
  // sources apart.
  std::vector<int32_t> columns(2 * WEAPON_COUNT, 4);
  columns[WEAPON_COUNT + 8] = -1;
  columns[WEAPON_COUNT + 9] = 2147483647;
  Write("stage/001/weapon.dat", std::string(reinterpret_cast<char*>(columns.data()), columns.size() * 4));
  ASSERT_EQ(Stage.LoadWeapons(1), 1);
  EXPECT_EQ(WeaponRecords[8].stock, 3);  // from the stage text
  EXPECT_EQ(WeaponRecords[9].stock, 3);
  std::remove((dir_ + "/stagetxt/001/weapondata.txt").c_str());
  // The damaged cache is put back because the load before it went to the stage text and may have
  // written a good cache over it. This time there is no stage text to fall back on.
  Write("stage/001/weapon.dat", std::string(reinterpret_cast<char*>(columns.data()), columns.size() * 4));
  ASSERT_EQ(Stage.LoadWeapons(1), 1);
  // The load still returns 1. Weapon 9 is the telling one: its base stock is 4 where the stage
  // text had 3, while weapon 8 has 3 in both.
  EXPECT_EQ(WeaponRecords[8].stock, 8 % 5);  // no override: the base values
  EXPECT_EQ(WeaponRecords[9].stock, 9 % 5);
}

// A price below 0 would pay the buyer (and raise a computer's budget as it shops): such a row is
// refused where it is read, never offered (stock 0) rather than sold free; one past the most cash a
// master can hold is never payable and is brought down to it. A cache holding either is refused.
TEST_F(Tables, PricesOutsideTheirRangeAreRefusedOrBoundedInTablesCachesAndOverrides) {
  WriteItemTables();
  // Trap 2 gets the lowest 32-bit price and trap 6 the highest. Neither fails the load: trap 2
  // ends with price and stock 0, while trap 6 is cut to CASH_MAX and keeps its stock of 3.
  Write("data/trap.txt", Rows(TRAP_COUNT, [](int i) {
          return i == 2 ? std::string("2,T2,-2147483648,3,0,0,7,1,0,trap") : i == 6 ? std::string("6,T6,2147483647,3,0,0,7,1,0,trap") : TrapRow(i);
        }));
  ASSERT_EQ(Stage.LoadTraps(1), 1);
  EXPECT_EQ(TrapRecords[2].price, 0);
  EXPECT_EQ(TrapRecords[2].stock, 0);  // never offered
  EXPECT_EQ(TrapRecords[6].price, CASH_MAX);
  EXPECT_EQ(TrapRecords[6].stock, 3);
  EXPECT_EQ(TrapRecords[7].price, 57);
  std::string cache = lrtest::read_file(dir_ + "/data/trap.dat");
  const int32_t negative = -30;
  // Only the price of trap 4 is damaged and the file's size stays right, so the value itself must
  // get the cache refused.
  std::memcpy(&cache[sizeof(TrapRecord) * 4 + offsetof(TrapRecord, price)], &negative, 4);
  Write("data/trap.dat", cache);
  ASSERT_EQ(Stage.LoadTraps(1), 1);
  EXPECT_EQ(TrapRecords[4].price, 54);  // the text read again
  Write("stagetxt/001/trap.txt", Rows(TRAP_COUNT, [](int i) {
          return N(i) + ",T," + (i == 1 ? std::string("-7") : std::string("80")) + ",3,0,0,7,1,0,t";
        }));
  ASSERT_EQ(Stage.LoadTraps(1), 1);
  EXPECT_EQ(TrapRecords[1].price, 0);
  EXPECT_EQ(TrapRecords[1].stock, 0);  // the stage's row priced below 0: never offered
  EXPECT_EQ(TrapRecords[3].price, 80);
  EXPECT_EQ(TrapRecords[3].stock, 3);
  std::vector<int32_t> columns(2 * TRAP_COUNT, 90);
  // Prices come first in a stage cache, so index 5 is the price of trap 5. The other entries hold
  // 90 and the stage text says 80, so reading 80 afterwards means the text was used.
  columns[5] = -90;
  Write("stage/001/trap.dat", std::string(reinterpret_cast<char*>(columns.data()), columns.size() * 4));
  ASSERT_EQ(Stage.LoadTraps(1), 1);
  EXPECT_EQ(TrapRecords[5].price, 80);  // the stage cache refused: the stage text read again
}

// In a net game without the host flag, traps take the override of map number + 39, here 3 + 39 =
// 42, whatever stage is asked for. Weapons ignore that rule: stage 042 offers them an override
// too, but stage 5 has none and the base price 100 stays.
TEST_F(Tables, JoinedNetworkGameReadsOverridesOfMapPlus39) {
  WriteItemTables();
  GameLinks.netGame = [] { return 1; };
  GameLinks.mapNumber = [] { return 3; };
  std::vector<int32_t> trap(2 * TRAP_COUNT, 4242);
  Write("stage/042/trap.dat", std::string(reinterpret_cast<char*>(trap.data()), trap.size() * 4));
  std::vector<int32_t> weapon(2 * WEAPON_COUNT, 4343);
  Write("stage/042/weapon.dat", std::string(reinterpret_cast<char*>(weapon.data()), weapon.size() * 4));
  ASSERT_EQ(Stage.LoadTraps(5), 1);
  EXPECT_EQ(TrapRecords[0].price, 4242);
  ASSERT_EQ(Stage.LoadWeapons(5), 1);
  EXPECT_EQ(WeaponRecords[0].price, 100);  // weapons follow the stage being loaded
  // With the host flag set, traps follow the stage asked for again; stage 5 has no override, so
  // trap 0 returns to its base price of 50.
  GameLinks.hostFlag = [] { return 1; };
  ASSERT_EQ(Stage.LoadTraps(5), 1);
  EXPECT_EQ(TrapRecords[0].price, 50);
}

TEST_F(Tables, GeneralOverrideKeepsTheOtherColumns) {
  WriteItemTables();
  Write("stagetxt/001/general.txt", Rows(GENERAL_COUNT, [](int i) { return GeneralRow(i, i == 9 ? 180 : 120); }));
  std::string stageRows = lrtest::read_file(dir_ + "/stagetxt/001/general.txt");
  // The stage's row 9 also claims another portrait: only the override columns are taken.
  size_t at = stageRows.find("[9,G9,9,");
  stageRows.replace(at, 8, "[9,G9,55,");
  Write("stagetxt/001/general.txt", stageRows);
  ASSERT_EQ(Stage.LoadGenerals(1), 1);
  EXPECT_EQ(Generals.GetMaxHp(9, 0), 180);
  EXPECT_EQ(Generals.GetHp(9, 0), 180);
  EXPECT_EQ(GeneralRecords[9].portrait, 9);
  EXPECT_EQ(GeneralRecords[9].level, 1);
  // 14 of the 42 columns are kept per general as 32-bit values, so a change to the set of
  // overridden columns changes this size.
  EXPECT_EQ(Size("stage/001/mandata.dat"), 14u * GENERAL_COUNT * 4);
  // Zeroing the table shows that the base cache and the stage cache together rebuild the record:
  // portrait 9 from the first and 180 HP from the second.
  std::memset(GeneralRecords, 0, sizeof GeneralRecords);
  ASSERT_EQ(Stage.LoadGenerals(1), 1);  // both from caches
  EXPECT_EQ(Generals.GetHp(9, 0), 180);
  EXPECT_EQ(GeneralRecords[9].portrait, 9);
}

// Adds a complete small stage 2 with masters 1 and 4. Its files refer to each other and to the
// generals by number, so a changed number in one can make another invalid.
class StageTables : public Tables {
 protected:
  void WriteStage() {
    WriteItemTables();
    Write("data/general.txt", Rows(GENERAL_COUNT, [](int i) {
            // Generals 0-9 belong to master 1 (0 his own lord), 10-11 to master 4.
            std::string row = GeneralRow(i);
            int owner = i < 10 ? 1 : i < 12 ? 4 : -1;
            // Rewrites the figure, lord, personality, owner and place fields. General 0 becomes
            // ",1,1,2,1,-1,", a lord of master 1; generals from 12 on get owner -1.
            row.replace(row.find(",1,0,2,-1,-2,"), 13, std::string(",1,") + (i == 0 ? "1" : "0") + ",2," + N(owner) + ",-1,");
            return row;
          }));
    Write("stagetxt/002/master.txt", "[1,0,1,0,0,500,40,20000,3000,10,20,30,40,50,60,70]\n[4,2,1,0,10,100,30,5000,800,50,50,50,50,50,50,50]\n");
    // The 20 values after the master's number are ten methods and then ten war methods. The -1
    // between 3 and 5 is a deliberate gap in the first ten.
    Write("stagetxt/002/mastermethod.txt", "[1,3,-1,5" + Repeat("-1", 7) + ",2" + Repeat("-1", 9) + "]\n");
    Write("stagetxt/002/mastertrap.txt", "[4,7" + Repeat("-1", 9) + "]\n");
    Write("stagetxt/002/masterpos.txt", "[1,5,2,3]\n[4,1,1,0]\n");
    Write("stagetxt/002/citystatic.txt", "[0,10,4,3,0]\n[1,20,8,2,3]\n[2,30,9,0,1]\n");
    Write("stagetxt/002/city.txt",
          "[0,Alpha,1,2,30000,9000,0,4,-1,-1,3,-1,-1,-1,-1]\n[1,Beta,-1,1,5000,100,0,-1,-1,-1,-1,-1,-1,-1,-1]\n");
  }
};

TEST_F(StageTables, MastersFromTheStageFiles) {
  WriteStage();
  // Generals must be loaded before masters: a master's name and party are drawn from the general
  // records, which SetUp zeroed.
  ASSERT_EQ(Stage.LoadGenerals(2), 1);
  ASSERT_EQ(Stage.LoadMasters(2), 1);
  EXPECT_TRUE(Boxes().empty());
  const MasterRecord& m = MasterRecords[1];
  EXPECT_EQ(m.defined, 1);
  EXPECT_EQ(Masters.GetCash(1), 20000);
  EXPECT_EQ(Masters.GetFame(1), 500);
  EXPECT_EQ(m.baseLuck, 40);
  EXPECT_EQ(m.relations[6], 70);
  // masterpos.txt gives master 1 the place x 5, y 2 and facing 3, so the cell is 5 + 2 * 64 = 133.
  EXPECT_EQ(m.cell, 5 + 2 * 64);
  EXPECT_EQ(m.facing, 3);
  EXPECT_STREQ(m.name, "G0");
  // The row lists 3, -1, 5; the gap is closed up, so the filled entries stand first and -1 follows
  // them.
  EXPECT_EQ(std::vector<int32_t>(m.methods, m.methods + 3), (std::vector<int32_t>{3, 5, -1}));
  EXPECT_EQ(m.warMethods[0], 2);
  EXPECT_EQ(m.traps[0], -1);  // listed in master.txt but not in mastertrap.txt
  EXPECT_EQ(MasterRecords[4].traps[0], 7);
  EXPECT_EQ(m.walkTarget, -1);
  // Party: his own general, then his non-lords in the party, at most six more.
  EXPECT_EQ(std::vector<int32_t>(m.party, m.party + 7), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(MasterRecords[4].party[0], 10);
  EXPECT_EQ(MasterRecords[4].party[1], 11);
  // A master without a row in master.txt stays undefined but still gets a controller value, 2.
  EXPECT_EQ(MasterRecords[0].defined, 0);
  EXPECT_EQ(MasterRecords[0].controller, 2);
  EXPECT_EQ(Size("stage/002/master.dat"), sizeof MasterRecords);

  // Double dice is set before the snapshot, so the load has something to clear. It is set again
  // after the check so that this one known difference does not spoil the comparison of the whole
  // table.
  MasterRecords[1].doubleDice = 1;
  std::vector<char> first(reinterpret_cast<char*>(MasterRecords), reinterpret_cast<char*>(MasterRecords) + sizeof MasterRecords);
  std::remove((dir_ + "/stagetxt/002/master.txt").c_str());
  ASSERT_EQ(Stage.LoadMasters(2), 1);  // from the cache; double dice cleared
  EXPECT_EQ(MasterRecords[1].doubleDice, 0);
  MasterRecords[1].doubleDice = 1;
  EXPECT_EQ(std::memcmp(first.data(), MasterRecords, sizeof MasterRecords), 0);
}

TEST_F(StageTables, CitiesFromTheStageFiles) {
  WriteStage();
  // Replaces the three sites of WriteStage by two, so city 2 appears in neither file. Its record
  // must still come out as not existing, with its building slots at -1 rather than 0, which would
  // be a real building number.
  Write("stagetxt/002/citystatic.txt", "[0,10,4,3,0]\n[1,20,8,2,3]\n");
  ASSERT_EQ(Stage.LoadCities(2), 1);
  EXPECT_TRUE(Boxes().empty());
  const CityRecord& a = CityRecords[0];
  EXPECT_EQ(a.exists, 1);
  EXPECT_STREQ(a.name, "Alpha");
  // Alpha's row holds 30000 and 9000, yet the soldiers read 6000, the same as the garrison cap:
  // the loader holds the garrison to the cap.
  EXPECT_EQ(a.garrisonCap, 6000);
  EXPECT_EQ(Cities.GetCitySoldiers(0), 6000);
  EXPECT_EQ(a.level, 1);
  EXPECT_EQ(a.defence, -100);
  EXPECT_EQ(a.buildings[0], 4);
  EXPECT_EQ(a.garrison[0], 3);
  EXPECT_EQ(CitySiteRecords[0].cell, 10 + 4 * 64);
  EXPECT_EQ(CitySiteRecords[0].slotCount, 3);
  EXPECT_EQ(CitySiteRecords[1].cityKind, 3);
  EXPECT_EQ(CitySiteRecords[0].cityType, 2);
  EXPECT_EQ(CityRecords[2].exists, 0);
  EXPECT_EQ(CityRecords[2].buildings[0], -1);
  // One cache holds the city records followed by the site records.
  EXPECT_EQ(Size("stage/002/city.dat"), sizeof CityRecords + sizeof CitySiteRecords);
  std::memset(CityRecords, 0, sizeof CityRecords);
  ASSERT_EQ(Stage.LoadCities(2), 1);
  EXPECT_STREQ(CityRecords[0].name, "Alpha");
}

TEST_F(StageTables, CachesWhoseNumbersIndexNothingAreParsedAgain) {
  WriteStage();
  ASSERT_EQ(Stage.LoadGenerals(2), 1);
  ASSERT_EQ(Stage.LoadMasters(2), 1);
  ASSERT_EQ(Stage.LoadCities(2), 1);
  // Damage one index in each cache; the size stays right.
  auto patch = [&](const std::string& name, size_t offset, int32_t value) {
    std::string bytes = lrtest::read_file(dir_ + "/" + name);
    std::memcpy(&bytes[offset], &value, 4);
    Write(name, bytes);
  };
  // Each offset picks one number: party slot 1 of master 1, garrison slot 0 of city 0 and the
  // weapon of general 3. The values point past the ends of their tables and would index foreign
  // memory if a cache were believed on its size alone.
  patch("stage/002/master.dat", sizeof(MasterRecord) + offsetof(MasterRecord, party) + 4, 500);
  patch("stage/002/city.dat", offsetof(CityRecord, garrison), 175);
  patch("data/mandata.dat", 3 * sizeof(GeneralRecord) + offsetof(GeneralRecord, weapon), 42);
  // Generals are reloaded first, as in play of the whole set, because masters are built from them.
  // Each expected value is the one from the text, and no message box appears: a bad cache is
  // replaced quietly.
  ASSERT_EQ(Stage.LoadGenerals(2), 1);
  EXPECT_EQ(GeneralRecords[3].weapon, -1);
  ASSERT_EQ(Stage.LoadMasters(2), 1);
  EXPECT_EQ(MasterRecords[1].party[1], 1);
  ASSERT_EQ(Stage.LoadCities(2), 1);
  EXPECT_EQ(CityRecords[0].garrison[0], 3);
  EXPECT_TRUE(Boxes().empty());
}

// Building numbers run from 0 to 46, so 47 is the first outside. A cache with such a number is
// silently read again from text, but here the text itself is at fault, so the load fails with a
// message and writes no cache.
TEST_F(StageTables, TextWhoseNumbersIndexNothingIsReportedAndNotCached) {
  WriteStage();
  Write("stagetxt/002/city.txt", "[0,Alpha,1,2,30000,9000,0,47,-1,-1,3,-1,-1,-1,-1]\n");
  EXPECT_EQ(Stage.LoadCities(2), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("record 0 holds a number outside its table"), std::string::npos);
  EXPECT_FALSE(Exists("stage/002/city.dat"));
}

TEST_F(StageTables, CityKindsWithoutGatesAreRefusedForBuildingSlots) {
  WriteStage();  // city 2 has kind 1 and no building slots: fine
  // City 1 keeps its two building slots and changes from kind 3, which the other tests load
  // without complaint, to kind 2. That alone makes the load fail.
  Write("stagetxt/002/citystatic.txt", "[0,10,4,3,0]\n[1,20,8,2,2]\n");
  EXPECT_EQ(Stage.LoadCities(2), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_FALSE(Exists("stage/002/city.dat"));
}

// The text holds a flag and a group per building but no frame numbers; the loader works those out,
// running on from one building to the next, so 38 in building 1 is followed by 40 at the start of
// building 2. Building 7 falls in group 7 / 3 = 2.
TEST_F(Tables, BuildingFramesAndGroups) {
  Write("map/data/citybuilding.txt", Rows(BUILDING_COUNT, [](int i) { return N(i) + "," + (i == 0 ? "1" : "0") + "," + N(i / 3); }));
  ASSERT_EQ(Stage.LoadBuildingFrames(), 1);
  EXPECT_EQ(BuildingPictureRecords[1].firstFrame[2], 38);
  EXPECT_EQ(BuildingPictureRecords[2].firstFrame[0], 40);
  EXPECT_EQ(BuildingGroupTable[7], 2);
  // The rewritten text counts at once, with no cache to delete, and 3 rows instead of
  // BUILDING_COUNT are refused.
  Write("map/data/citybuilding.txt", Rows(3, [](int i) { return N(i) + ",0,0"; }));
  EXPECT_EQ(Stage.LoadBuildingFrames(), 0);
}

TEST_F(Tables, StringTable) {
  std::string lines;
  // 130 strings are two more than the table keeps: 127 is the last one readable and 128 gives an
  // empty string. String 3 is 45 characters long and is cut to 31.
  for (int i = 0; i < 130; ++i) lines += "[str " + N(i) + (i == 3 ? std::string(40, 'x') : "") + "] // note\r\n";
  Write("msg/str.ini", lines);
  TextReader.ScrambleTextFile("msg\\str.ini", ".ini", ".zt3");
  ASSERT_TRUE(Exists("msg/str.zt3"));
  ASSERT_EQ(Stage.LoadStrIni(), 1);
  EXPECT_STREQ(StrIni(0), "str 0");
  EXPECT_STREQ(StrIni(127), "str 127");
  EXPECT_EQ(std::string(StrIni(3)).size(), 31u);
  EXPECT_STREQ(StrIni(128), "");
}

// A key must match the whole first field. "Mode" is also found inside the value of StageName and
// at the start of ModeX, both placed before the real key, and neither may answer for it. Values
// stay text, so "003" keeps its zeros.
TEST_F(Tables, StageKeys) {
  Write("stage/004/stage.txt",
        "[StageName,the Mode is here]\n"
        "[ModeX,9]\n"
        "[Mode,2] // the board mode\n"
        "[xMap,003]\n"
        "[Empty]\n");
  char v[32];
  Stage.GetStageKey(v, sizeof v, 4, "xMap");
  EXPECT_STREQ(v, "003");
  Stage.GetStageKey(v, sizeof v, 4, "Mode");
  EXPECT_STREQ(v, "2");
  // A key that is present without a value gives an empty string, whereas an absent key gives
  // "none", so callers can tell the two apart.
  Stage.GetStageKey(v, sizeof v, 4, "Empty");
  EXPECT_STREQ(v, "");
  Stage.GetStageKey(v, sizeof v, 4, "Condition");
  EXPECT_STREQ(v, "none");
  // Six bytes leave room for five characters and the closing null, so the value is cut to "the M".
  char small[6];
  Stage.GetStageKey(small, sizeof small, 4, "StageName");
  EXPECT_STREQ(small, "the M");
  EXPECT_TRUE(Boxes().empty());
  // Stage 5 has no stage.txt at all, and the answer is the same "none" as for an absent key.
  Stage.GetStageKey(v, sizeof v, 5, "xMap");
  EXPECT_STREQ(v, "none");
}

}  // namespace
