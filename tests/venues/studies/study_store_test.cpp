// The bookstore and the skill store without a screen: the tables' loader (cache, text, stage
// overrides, bounds), the prices and the offer draw, the hand, the reel columns and the reels on a
// virtual clock, applying a study, the computer's rule, and the result message.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/input_poll.h"
#include "foundation/textwriter.h"
#include "foundation/record_tables.h"
#include "platform/platform.h"
#include "venues/store_fixture.h"
#include "support/test_support.h"
#include "venues/studies/book_store.h"
#include "venues/studies/study_reels.h"

namespace {

using storetest::NetCalls;
using storetest::StoreTest;

// Builds one bracketed table line of eight fields, so Row(4, "B4", 500, 2, 0, 0, 1, 3) gives
// "[4,B4,500,2,0,0,1,3]" and a newline. The loader tests find and replace these exact characters,
// so a change of spacing or field order here breaks their searches.
std::string Row(int i, const std::string& name, int price, int weight, int group, int kind, int lo, int hi) {
  return "[" + std::to_string(i) + "," + name + "," + std::to_string(price) + "," + std::to_string(weight) + "," +
         std::to_string(group) + "," + std::to_string(kind) + "," + std::to_string(lo) + "," + std::to_string(hi) +
         "]\n";
}

// Fixture for the stores' rules without a screen. Loader tests write text or cache files under
// dir_ and load them; the other tests fill the global tables row by row through Item, so they
// depend on no file for prices or weights.
class StudyStoreTest : public StoreTest {
 protected:
  // The base fixture must run first, since the talk files are written below its dir_.
  void SetUp() override {
    StoreTest::SetUp();
    for (const char* f : {"booktalk", "kongfutalk"}) {
      std::string talk;
      // Each talk key gets one line that repeats the key, such as "[nohp][0][nohp %s]", so a
      // message can be traced back to its key.
      for (const char* k : {"welcome", "1prompt", "2prompt", "nomoney", "function", "leave", "nohp"})
        talk += std::string("[") + k + "][0][" + k + " %s]\n";
      lrtest::write_file(dir_ + "/talk/" + f + ".txt", talk);
    }
    // The tables and both stores are globals that outlive a test. Zeroed rows have weight 0 and
    // are never offered, so a test sees only the rows it sets or loads itself.
    std::memset(BookRecords, 0, sizeof BookRecords);
    std::memset(KongfuRecords, 0, sizeof KongfuRecords);
    Bookstore.visitor = KongfuStore.visitor = -1;
  }
  // The book table's text: row i named Bi, price 100 (i + 1), weight 2, group i % 2, kind i % 4,
  // gains 1-3.
  std::string BookText(int rows = BOOK_COUNT) {
    // The leading comment line also checks that the loader skips it: row 0 must still come out as
    // B0.
    std::string t = "// books\n";
    for (int i = 0; i < rows; ++i) t += Row(i, "B" + std::to_string(i), 100 * (i + 1), 2, i % 2, i % 4, 1, 3);
    return t;
  }
  void WriteBooks(const std::string& text) { lrtest::write_file(dir_ + "/data/bookstore.txt", text); }
  std::string Cache() { return lrtest::read_file(dir_ + "/data/book.dat"); }
  // Table rows set directly: price, weight, group, kind, gains.
  static void Item(StudyItemRecord* table, int i, int32_t price, int32_t weight, int32_t group, int32_t kind,
                   int32_t lo = 1, int32_t hi = 3) {
    // Writes straight into the table, past the loader and its checks, so a test can also set
    // values that no file would get through, such as a negative weight.
    StudyItemRecord& r = table[i];
    std::snprintf(r.name, sizeof r.name, "I%d", i);
    r.price = price;
    r.weight = weight;
    r.group = group;
    r.kind = kind;
    r.minGain = lo;
    r.maxGain = hi;
  }
  // A general of the visitor with the given intelligence, troop skills, force, max HP and HP.
  static void Scholar(int g, int32_t intelligence, int32_t hp = 100) {
    // Writes only intelligence, max HP and HP; a test that needs a troop skill or force sets it
    // after this call. Max HP is at least 100 and follows a higher HP: Scholar(10, 0, 200) has 200
    // of both, while an HP of 20 leaves the maximum at 100.
    GeneralRecord& r = General(g, kVisitor);
    NegatedSet(r.intelligence, intelligence, STAT_MAX);
    NegatedSet(r.maxHp, std::max(hp, 100), STAT_MAX);
    NegatedSet(r.hp, hp, STAT_MAX);
  }
};

// ---- The loader -----------------------------------------------------------------------------------

TEST_F(StudyStoreTest, TextWritesAByteExactCacheWhichLaterLoadsPreferUntilItIsDeleted) {
  WriteBooks(BookText());
  LoadBookTable(3);
  EXPECT_STREQ(BookRecords[47].name, "B47");
  // Row 47 costs 100 * 48 = 4800, and below, 5 % 2 gives group 1 and 6 % 4 gives kind 2. Each
  // field has its own formula, so swapped columns would show.
  EXPECT_EQ(BookRecords[47].price, 4800);
  EXPECT_EQ(BookRecords[5].group, 1);
  EXPECT_EQ(BookRecords[6].kind, 2);
  const std::string cache = Cache();
  ASSERT_EQ(cache.size(), sizeof BookRecords);
  // The cache is the table's memory image, byte for byte, so a change to the record's layout also
  // changes the file format.
  EXPECT_EQ(std::memcmp(cache.data(), BookRecords, sizeof BookRecords), 0);

  // The cache stands for the text while it exists.
  std::string changed = BookText();
  changed.replace(changed.find("[0,B0,100,"), 10, "[0,B0,999,");
  WriteBooks(changed);
  LoadBookTable(3);
  EXPECT_EQ(BookRecords[0].price, 100);
  // With the cache gone, the load falls back to the changed text and writes a new cache, which the
  // size check below confirms.
  std::remove((dir_ + "/data/book.dat").c_str());
  LoadBookTable(3);
  EXPECT_EQ(BookRecords[0].price, 999);
  EXPECT_EQ(Cache().size(), sizeof BookRecords);
}

TEST_F(StudyStoreTest, LongNamesAreCutAtACharacterBoundaryAndExtraLinesIgnored) {
  std::string text = BookText();
  // Six two-byte characters (12 bytes) keep five; 15 ASCII bytes keep 11.
  std::string wide;
  // A name has room for 11 bytes and its terminator. Cutting this one at 11 would leave half of
  // the sixth character, so the loader must step back to 10.
  for (int k = 0; k < 6; ++k) wide += "\xa4\x40";
  // The opening bracket ties the search to the start of a row. Each search runs on the text as
  // already changed, so replacements of another length do no harm.
  text.replace(text.find("[1,B1,"), 6, "[1," + wide + ",");
  text.replace(text.find("[2,B2,"), 6, "[2,ABCDEFGHIJKLMNO,");
  // Two lines past the 48th: never read into the table (or beyond it).
  text += Row(48, "X48", 1, 1, 0, 0, 1, 1) + Row(49, "X49", 1, 1, 0, 0, 1, 1);
  WriteBooks(text);
  LoadBookTable(3);
  EXPECT_EQ(std::string(BookRecords[1].name), wide.substr(0, 10));
  EXPECT_STREQ(BookRecords[2].name, "ABCDEFGHIJK");
  EXPECT_STREQ(BookRecords[47].name, "B47");
  // The skill table is still zero from SetUp: the surplus book lines did not land there either.
  EXPECT_EQ(KongfuRecords[0].price, 0);
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(StudyStoreTest, AShortOrUnsoundCacheIsRefusedAndTheTextReadAgain) {
  WriteBooks(BookText());
  // One 36-byte record short, so the size alone refuses it. The zero bytes would otherwise have
  // loaded as 48 empty rows.
  lrtest::write_file(dir_ + "/data/book.dat", std::string(sizeof BookRecords - 36, '\0'));
  LoadBookTable(3);
  EXPECT_STREQ(BookRecords[10].name, "B10");
  EXPECT_EQ(Cache().size(), sizeof BookRecords);
  // A cache of the right size whose gains the reels cannot show.
  std::string bad(reinterpret_cast<const char*>(BookRecords), sizeof BookRecords);
  int32_t six = 6;
  // Byte 32 of a 36-byte record is maxGain, so this gives row 4 a top gain of 6, one above what
  // the reels can show. The size is right, and only the check of the rows can refuse the file.
  std::memcpy(&bad[36 * 4 + 32], &six, 4);
  lrtest::write_file(dir_ + "/data/book.dat", bad);
  // Clears the values of the first load, so that the 3 expected below can only come from reading
  // the text again.
  std::memset(BookRecords, 0, sizeof BookRecords);
  LoadBookTable(3);
  EXPECT_EQ(BookRecords[4].maxGain, 3);
}

TEST_F(StudyStoreTest, RowsTheReelsCannotShowAreNeverOfferedAndNotCached) {
  std::string text = BookText();
  text.replace(text.find("[3,B3,400,2,1,3,1,3]"), 20, "[3,B3,400,2,1,3,4,2]");  // min above max
  text.replace(text.find("[7,B7,800,2,1,3,1,3]"), 20, "[7,B7,800,2,1,3,0,3]");  // a gain of 0
  text.replace(text.find("[9,B9,1000,2,1,1,1,3]"), 21, "[9,B9,1000,2,1,9,1,3]");  // unknown kind
  WriteBooks(text);
  LoadBookTable(3);
  // An unsound row stays in its place with weight 0, which takes it out of the draw without
  // shifting the rows after it. Row 5 keeps its weight of 2, so one bad row does not spoil its
  // neighbours.
  EXPECT_EQ(BookRecords[3].weight, 0);
  EXPECT_EQ(BookRecords[7].weight, 0);
  EXPECT_EQ(BookRecords[9].weight, 0);
  EXPECT_EQ(BookRecords[5].weight, 2);
  // Without a cache the next load reads the text again, so a corrected text takes effect at once.
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/data/book.dat"));
  // A row with a missing field is refused with a message, and nothing is cached either.
  text = BookText();
  // Seven fields instead of eight. The row cannot be read at all, so this case raises a message,
  // besides leaving the cache unwritten.
  text.replace(text.find("[4,B4,500,2,0,0,1,3]"), 20, "[4,B4,500,2,0,0,3]");
  WriteBooks(text);
  LoadBookTable(3);
  EXPECT_FALSE(plat::message_boxes().empty());
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/data/book.dat"));
}

TEST_F(StudyStoreTest, APartialStageTextOverridesItsRowsAndCachesWholeColumns) {
  WriteBooks(BookText());
  // A stage line holds only row, price and weight; name, group, kind and gains stay those of the
  // base table. The stage number is padded to three digits in the folder name.
  lrtest::write_file(dir_ + "/stagetxt/012/bookstore.txt", "[0,5000,9]\n[1,6000,0]\n[2,7000,3]\n");
  LoadBookTable(12);
  EXPECT_EQ(BookRecords[0].price, 5000);
  EXPECT_EQ(BookRecords[1].weight, 0);
  EXPECT_EQ(BookRecords[2].price, 7000);
  EXPECT_EQ(BookRecords[3].price, 400);  // beyond the stage's lines: the base values
  const std::string cache = lrtest::read_file(dir_ + "/stage/012/book.dat");
  // The stage cache holds two columns of 48 int32 values, 384 bytes in all: first every price,
  // then every weight. Row 1's weight is therefore value 49. The columns are whole even though the
  // text had three lines, so rows 3 to 47 carry base values.
  ASSERT_EQ(cache.size(), 2u * BOOK_COUNT * 4);
  std::vector<int32_t> columns(2 * BOOK_COUNT);
  std::memcpy(columns.data(), cache.data(), cache.size());
  for (int i = 0; i < BOOK_COUNT; ++i) {
    EXPECT_EQ(columns[i], BookRecords[i].price) << i;
    EXPECT_EQ(columns[BOOK_COUNT + i], BookRecords[i].weight) << i;
  }
  // Another stage without files keeps the base values; the base cache never holds a stage's.
  LoadBookTable(13);
  // The load for stage 12 went through the base table first. Had its overrides reached the base
  // cache, row 0 would cost 5000 here.
  EXPECT_EQ(BookRecords[0].price, 100);
}

TEST_F(StudyStoreTest, AStageCacheWinsOverTheStageTextAndAShortOneIsRefused) {
  WriteBooks(BookText());
  lrtest::write_file(dir_ + "/stagetxt/020/bookstore.txt", "[0,5000,9]\n");
  // Filling both columns with 7 marks each value that comes from this cache; the text has 5000 and
  // 9 for row 0, so the two sources cannot be confused.
  std::vector<int32_t> columns(2 * BOOK_COUNT, 7);
  columns[0] = 1234;
  lrtest::write_file(dir_ + "/stage/020/book.dat",
                     std::string(reinterpret_cast<const char*>(columns.data()), columns.size() * 4));
  LoadBookTable(20);
  EXPECT_EQ(BookRecords[0].price, 1234);
  EXPECT_EQ(BookRecords[40].weight, 7);
  // Four bytes short of the 384, so the cache is refused and the stage text counts again: 5000 for
  // row 0, and the base price of 200 for row 1, which the text does not name.
  lrtest::write_file(dir_ + "/stage/020/book.dat", std::string(2 * BOOK_COUNT * 4 - 4, '\0'));
  LoadBookTable(20);
  EXPECT_EQ(BookRecords[0].price, 5000);
  EXPECT_EQ(BookRecords[1].price, 200);
}

// A weight near the top of 32 bits, from the table, its cache or a stage override, makes the row
// unsound where it is read: never offered, nothing cached, and the offer draw's totals stay small.
TEST_F(StudyStoreTest, WeightsAboveTheLimitAreNeverOfferedFromAnyFile) {
  const std::string big = "2147483647";
  // Inside this test the name Row means this struct and hides the function above; BookText still
  // calls the function. Each case prepares its files in write, and the loop then loads and checks
  // them all alike.
  struct Row {
    const char* name;
    std::function<void()> write;
    int32_t weight;  // of rows 2 and 4 after the load
    bool baseCached;
  } rows[] = {
      {"table text",
       [&] {
         // The base text itself is unsound here, so rows 2 and 4 drop to weight 0 and no base
         // cache may be written.
         std::string text = BookText();
         text.replace(text.find("[2,B2,300,2,"), 12, "[2,B2,300," + big + ",");
         text.replace(text.find("[4,B4,500,2,"), 12, "[4,B4,500," + big + ",");
         WriteBooks(text);
       },
       0, false},
      {"table cache: refused, the text read again",
       [&] {
         // A first load makes a sound cache, which is then spoiled at byte 16 of the records, the
         // weight: offsets 88 and 160. The refused cache gives way to the sound text, hence weight
         // 2 and a base cache on disk.
         WriteBooks(BookText());
         LoadBookTable(3);
         std::string cache = Cache();
         const int32_t w = 2147483647;
         for (int r : {2, 4}) std::memcpy(&cache[36 * r + 16], &w, 4);
         lrtest::write_file(dir_ + "/data/book.dat", cache);
       },
       2, true},
      {"stage text",
       [&] {
         // The base text is sound and is cached; only the stage's override is dropped. Row 6 lies
         // beyond the stage's lines and keeps its base weight.
         WriteBooks(BookText());
         lrtest::write_file(dir_ + "/stagetxt/003/bookstore.txt",
                            "[0,100,2]\n[1,200,2]\n[2,300," + big + "]\n[3,400,2]\n[4,500," + big + "]\n");
       },
       0, true},
      {"stage cache",
       [&] {
         WriteBooks(BookText());
         // All 96 values start at 2 and the loop rewrites the first 48 as prices, which leaves 2
         // as the weight of each row until rows 2 and 4 are changed.
         std::vector<int32_t> columns(2 * BOOK_COUNT, 2);
         for (int i = 0; i < BOOK_COUNT; ++i) columns[i] = 100 * (i + 1);
         columns[BOOK_COUNT + 2] = columns[BOOK_COUNT + 4] = 2147483647;
         lrtest::write_file(dir_ + "/stage/003/book.dat",
                            std::string(reinterpret_cast<const char*>(columns.data()), columns.size() * 4));
       },
       0, true},
  };
  for (const Row& row : rows) {
    // The cases share one folder. A cache left by the case before would be preferred over the new
    // text, so all three folders go, and the table is zeroed with them.
    std::filesystem::remove_all(dir_ + "/data");
    std::filesystem::remove_all(dir_ + "/stage");
    std::filesystem::remove_all(dir_ + "/stagetxt");
    std::memset(BookRecords, 0, sizeof BookRecords);
    row.write();
    LoadBookTable(3);
    EXPECT_EQ(BookRecords[2].weight, row.weight) << row.name;
    EXPECT_EQ(BookRecords[4].weight, row.weight) << row.name;
    EXPECT_EQ(BookRecords[6].weight, 2) << row.name;
    EXPECT_EQ(lrtest::file_exists(dir_ + "/data/book.dat"), row.baseCached) << row.name;
    // Runs only where the two rows were dropped. In the table cache case they come back with
    // weight 2 and may rightly be offered.
    for (uint32_t seed = 1; seed <= 20 && row.weight == 0; ++seed) {
      SeedRandom(seed);
      int32_t offers[STUDY_OFFERS];
      ChooseBookOffer(offers);
      for (int32_t o : offers) EXPECT_TRUE(o != 2 && o != 4) << row.name;
    }
  }
  // A table filled past its loader is held to the limit in the draw: each group still offers.
  for (int i = 0; i < BOOK_COUNT; ++i) Item(BookRecords, i, 100, i < 2 ? 2147483647 : 0, i % 2, 0);
  SeedRandom(4);
  int32_t offers[STUDY_OFFERS];
  ChooseBookOffer(offers);
  int filled = 0;
  for (int32_t o : offers) filled += o == 0 || o == 1;
  EXPECT_EQ(filled, STUDY_OFFERS);
}

TEST_F(StudyStoreTest, AMissingTextKeepsTheTableAndWritesNoCache) {
  // No table file exists in this test. The row set here must survive the load, with one message
  // shown; a cache written now would be preferred over the text once that arrived.
  Item(KongfuRecords, 0, 300, 1, 0, 1);
  LoadKongfuData(3);
  EXPECT_EQ(KongfuRecords[0].price, 300);
  EXPECT_EQ(plat::message_boxes().size(), 1u);
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/data/kongfu.dat"));
}

// ---- Prices and the offer draw ----------------------------------------------------------------------

TEST_F(StudyStoreTest, PricesFollowTheBestStatOfTheirKind) {
  struct Case {
    int32_t best;
    int32_t factor20;  // max(best - 80, 20)
  } cases[] = {{0, 20}, {100, 20}, {101, 21}, {120, 40}, {200, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.best);
    // Scaling overwrites the prices in the table, so each case starts again from 1000; otherwise
    // the factors would multiply from case to case.
    for (int k = 0; k < 4; ++k) Item(BookRecords, k, 1000, 1, 0, k);
    ClearTables();
    Seat(0, kVisitor);
    Scholar(10, c.best);
    Scholar(11, 30);  // the best counts, not the others
    // General 10 is best in intelligence and general 11 in this skill, so each kind must find its
    // own best general rather than use one general for all.
    NegatedSet(GeneralRecords[11].troopSkill[1], c.best, STAT_MAX);
    int32_t list[2] = {10, 11};
    // The case with best 0 passes an empty list, which must leave the base prices as they are.
    ScaleBookPrices(list, c.best == 0 ? 0 : 2);
    // The factor is in twentieths, so prices never fall below the base: a best of 101 gives 21 *
    // 1000 / 20 = 1050, and 200 gives 120 * 1000 / 20 = 6000.
    const int32_t expected = (c.best == 0 ? 20 : c.factor20) * 1000 / 20;
    EXPECT_EQ(BookRecords[0].price, expected);  // intelligence
    EXPECT_EQ(BookRecords[2].price, expected);  // troop skill 1
    EXPECT_EQ(BookRecords[1].price, 1000);  // troop skill 0 is 0 for all: kept
  }
  // 100 keeps, 120 doubles, 200 multiplies by six: the skill store by max HP and force.
  ClearTables();
  Seat(0, kVisitor);
  Scholar(10, 0, 200);
  NegatedSet(GeneralRecords[10].force, 120, STAT_MAX);
  Item(KongfuRecords, 0, 700, 1, 0, 0);
  Item(KongfuRecords, 1, 700, 1, 0, 1);
  int32_t one[1] = {10};
  // Kind 0 follows max HP, 120 * 700 / 20 = 4200, and kind 1 follows force, 40 * 700 / 20 = 1400.
  ScaleKongfuPrices(one, 1);
  EXPECT_EQ(KongfuRecords[0].price, 4200);
  EXPECT_EQ(KongfuRecords[1].price, 1400);
}

TEST_F(StudyStoreTest, OffersSplitBetweenTheGroups) {
  // Rows 0-23 group 0, 24-47 group 1, weights plenty.
  for (int i = 0; i < BOOK_COUNT; ++i) Item(BookRecords, i, 100, 5, i < 24 ? 0 : 1, i % 4);
  std::map<int, int> secondCounts;
  for (int seed = 1; seed <= 500; ++seed) {
    SeedRandom(static_cast<uint32_t>(seed));
    int32_t offers[STUDY_OFFERS];
    ChooseBookOffer(offers);
    int second = 0;
    for (int i = 0; i < STUDY_OFFERS; ++i) {
      ASSERT_GE(offers[i], 0);
      if (offers[i] >= 24) ++second;
      // The first group fills the first slots.
      if (i > 0 && offers[i - 1] >= 24) {
        EXPECT_GE(offers[i], 24);
      }
    }
    ++secondCounts[second];
  }
  // The size is checked before the lookups with [] below, because those insert a missing key.
  // Together with the next line it proves that the second group gets 2, 3 or 4 of the five offers.
  EXPECT_EQ(secondCounts.size() <= 3u, true);
  EXPECT_EQ(secondCounts.count(0) + secondCounts.count(1) + secondCounts.count(5), 0u);
  // The expected share is 0.8 + 0.2 / 3, about 433 of 500 visits, with about 33 each for 2 and 4.
  // The bounds lie well below that, so a change in the random sequence need not break the test.
  EXPECT_GT(secondCounts[3], 350);  // four visits in five, and a third of the others
  EXPECT_GT(secondCounts[2], 10);
  EXPECT_GT(secondCounts[4], 10);
  // Without second-group rows, all five come from the first group.
  for (int i = 24; i < BOOK_COUNT; ++i) BookRecords[i].group = 0;
  // A unit of weight stands for one copy in the draw, so a weight of 5 is just enough for row 30
  // to fill all five slots.
  for (int i = 0; i < BOOK_COUNT; ++i) BookRecords[i].weight = i == 30 ? 5 : 0;
  int32_t offers[STUDY_OFFERS];
  ChooseBookOffer(offers);
  for (int32_t o : offers) EXPECT_EQ(o, 30);
}

TEST_F(StudyStoreTest, TooLittleWeightLeavesSlotsEmptyAndWeightZeroIsNeverOffered) {
  for (int i = 0; i < BOOK_COUNT; ++i) Item(BookRecords, i, 100, 0, i < 24 ? 0 : 1, 0);
  BookRecords[3].weight = 1;   // the whole first group: one copy
  BookRecords[30].weight = 1;  // the whole second group: one copy
  // A negative weight must count as none, not take copies away from row 30 in the same group.
  BookRecords[31].weight = -4;
  for (int seed = 1; seed <= 50; ++seed) {
    SeedRandom(static_cast<uint32_t>(seed));
    int32_t offers[STUDY_OFFERS];
    ChooseBookOffer(offers);
    int firsts = 0, seconds = 0, empty = 0;
    for (int32_t o : offers) {
      if (o == 3) ++firsts;
      else if (o == 30) ++seconds;
      else if (o == -1) ++empty;
      else ADD_FAILURE() << "offered " << o;
    }
    // Each group has a single copy to give, so the other three slots stay at -1 whichever way the
    // visit splits its five offers.
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(empty, 3);
  }
}

// ---- The hand -------------------------------------------------------------------------------------

TEST_F(StudyStoreTest, TakingDroppingSwappingAndReturningKeepEveryItemInOnePlace) {
  Seat(0, kVisitor);
  Scholar(10, 90);
  Scholar(11, 80);
  Scholar(12, 70, 20);  // too tired
  Scholar(13, 60, 21);
  StudyStore& s = Bookstore;
  SetCash(kVisitor, 1000);
  CurrentMaster = kVisitor;
  s = StudyStore{};
  Item(BookRecords, 0, 600, 1, 0, 0);
  Item(BookRecords, 1, 400, 1, 0, 0);
  Item(BookRecords, 2, 401, 1, 0, 0);
  // BeginStudyVisit reloads the table from files; set the visit up by hand instead.
  s.visitor = kVisitor;
  s.cashShown = 1000;
  s.listCount = Masters.ListGenerals(kVisitor, s.generals, 1);
  // Sorts the list to 10, 11, 12, 13, highest intelligence first. The presses below take positions
  // in this list, not general numbers: position 2 is the tired general 12, and position 3 is
  // general 13.
  Generals.SortGeneralsByKey(s.generals, s.listCount, 6, 1);
  // In both arrays -1 means no item. They are indexed by list position too, so assigned[0] belongs
  // to general 10.
  for (int i = 0; i < GENERAL_COUNT; ++i) s.assigned[i] = s.assignedOrigin[i] = -1;
  s.offers[0] = 0, s.offers[1] = 1, s.offers[2] = 2;
  ASSERT_EQ(s.listCount, 4);
  ASSERT_EQ(s.generals[0], 10);

  EXPECT_EQ(TakeStudyOffer(BookstoreSpec, s, 0), StudyPress::Taken);  // 600 of 1000
  // Offer 1 costs 400 and 400 is left, so the refusal comes from the full hand and not from the
  // money.
  EXPECT_EQ(TakeStudyOffer(BookstoreSpec, s, 1), StudyPress::Nothing);  // one in hand at a time
  EXPECT_EQ(PressStudyGeneral(s, 2), StudyPress::NoHp);  // HP 20
  // The item was still in hand after the tired general's refusal, so it can go to another without
  // being taken again.
  EXPECT_EQ(PressStudyGeneral(s, 0), StudyPress::Given);
  EXPECT_EQ(TakeStudyOffer(BookstoreSpec, s, 2), StudyPress::NoMoney);  // 401 of 400
  EXPECT_EQ(TakeStudyOffer(BookstoreSpec, s, 1), StudyPress::Taken);   // exactly 400
  EXPECT_EQ(s.cashShown, 0);
  EXPECT_EQ(s.offersLeft, 3);
  // Dropped on a general who has one: the two swap, with their origins.
  EXPECT_EQ(PressStudyGeneral(s, 0), StudyPress::Swapped);
  EXPECT_EQ(s.held, 0);
  EXPECT_EQ(s.heldOrigin, 0);
  EXPECT_EQ(s.assigned[0], 1);
  // Right click: the item in hand goes back to its own slot and its price comes back.
  EXPECT_EQ(ReturnStudyItem(BookstoreSpec, s), 1);
  EXPECT_EQ(s.offers[0], 0);
  EXPECT_EQ(s.cashShown, 600);
  EXPECT_EQ(s.offersLeft, 4);
  EXPECT_EQ(PressStudyGeneral(s, 3), StudyPress::Nothing);  // HP 21, nothing in hand
  // With an empty hand, pressing a general who has an item takes it back, so item 1 can move to
  // general 13 without being paid for twice.
  EXPECT_EQ(PressStudyGeneral(s, 0), StudyPress::PickedUp);
  EXPECT_EQ(PressStudyGeneral(s, 3), StudyPress::Given);  // HP 21 studies
  StudyColumns c;
  EXPECT_EQ(BuildStudyColumns(s, c), 1);
  // A single study goes to the middle column.
  EXPECT_EQ(c.general[2], 13);
  EXPECT_EQ(c.item[2], 1);
}

// ---- Columns, reels, applying -------------------------------------------------------------------------

TEST_F(StudyStoreTest, ColumnsArePlacedByCount) {
  const int32_t generals[5] = {10, 11, 12, 13, 14}, items[5] = {0, 1, 2, 3, 4};
  // Indexed by the number of studies. One to three are spread evenly, three of them on columns 0,
  // 2 and 4, while four fill from the left and leave the last column empty.
  const std::vector<std::vector<int32_t>> expected = {
      {-1, -1, -1, -1, -1}, {-1, -1, 10, -1, -1}, {-1, 10, -1, 11, -1}, {10, -1, 11, -1, 12},
      {10, 11, 12, 13, -1}, {10, 11, 12, 13, 14},
  };
  for (int n = 0; n <= 5; ++n) {
    SCOPED_TRACE(n);
    StudyColumns c;
    EXPECT_EQ(PlaceStudyColumns(generals, items, n, c), n);
    EXPECT_EQ(std::vector<int32_t>(c.general, c.general + 5), expected[n]);
    EXPECT_EQ(c.Used(), n);
    // A column has both a general and an item or neither; the reels, the payment and the result
    // message all work on such pairs.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(c.item[k] >= 0, c.general[k] >= 0);
  }
}

TEST_F(StudyStoreTest, TheStopLandsElevenValuesOnFromEveryStartStep) {
  struct Range {
    int32_t lo, hi;
  } ranges[] = {{1, 5}, {2, 4}, {3, 3}, {1, 2}};
  for (const Range& range : ranges) {
    Item(BookRecords, 0, 100, 1, 0, 0, range.lo, range.hi);
    StudyColumns c;
    const int32_t g[1] = {10}, it[1] = {0};
    PlaceStudyColumns(g, it, 1, c);
    const int32_t span = range.hi - range.lo + 1;
    for (int32_t v = range.lo; v <= range.hi; ++v) {
      // A value stays for six ticks, and step counts how many of them have passed, so 0 to 5
      // covers each moment at which the button can be pressed.
      for (int32_t step = 0; step < 6; ++step) {
        SCOPED_TRACE(std::to_string(range.lo) + "-" + std::to_string(range.hi) + " v" + std::to_string(v) + " step" +
                     std::to_string(step));
        StudyReels r;
        StartStudyReels(BookstoreSpec, c, r, 0);
        ASSERT_GE(r.shown[2], range.lo);
        ASSERT_LE(r.shown[2], range.hi);
        r.shown[2] = v;
        // The start is random, so shown, next and step are set by hand. The next value must follow
        // the shown one and wrap to the lowest, or the first change would break the cycle.
        r.next[2] = v + 1 > range.hi ? range.lo : v + 1;
        r.step = step;
        StopStudyReels(r);
        uint32_t now = 0;
        int ticks = 0;
        ReelTick t = ReelTick::None;
        int32_t lastInterval = r.interval;
        while (t != ReelTick::Stopped && ticks < 1000) {
          // One millisecond at a time, so each tick comes at the earliest moment its interval
          // allows.
          now += 1;
          t = StudyReelTick(BookstoreSpec, c, r, now);
          if (t != ReelTick::None) {
            ++ticks;
            EXPECT_GE(r.interval, lastInterval);  // the ticks lengthen
            lastInterval = r.interval;
          }
        }
        // Eleven values of six ticks, less those already passed; the tick that reports Stopped is
        // counted too.
        EXPECT_EQ(ticks, 66 - step);
        EXPECT_EQ(r.phase, 2);
        EXPECT_EQ(r.step, 0);
        // For the range 1-5, starting at 4, this gives 1 + (3 + 11) % 5 = 5.
        EXPECT_EQ(r.shown[2], range.lo + (v - range.lo + 11) % span);
        EXPECT_EQ(StudyReelTick(BookstoreSpec, c, r, now + 100000), ReelTick::None);  // stopped stays
        TakeReelGains(r, c);
        EXPECT_EQ(c.gain[2], r.shown[2]);
        EXPECT_EQ(c.gain[0], 0);
      }
    }
  }
}

TEST_F(StudyStoreTest, SpinningReelsTickOnTheClockAndAdvanceEverySixTicks) {
  Item(BookRecords, 0, 100, 1, 0, 0, 2, 4);
  StudyColumns c;
  const int32_t g[1] = {10}, it[1] = {0};
  PlaceStudyColumns(g, it, 1, c);
  StudyReels r;
  StartStudyReels(BookstoreSpec, c, r, 1000);
  const int32_t first = r.shown[2];
  EXPECT_EQ(StudyReelTick(BookstoreSpec, c, r, 1010), ReelTick::None);  // not more than 10 ms
  // The refused call at 1010 did not restart the wait: 1011 is only 1 ms later but 11 ms after the
  // start, and it ticks. The sixth tick, at 1066, changes the value.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(StudyReelTick(BookstoreSpec, c, r, 1000 + 11 * k), ReelTick::Ticked);
  EXPECT_EQ(r.shown[2], first + 1 > 4 ? 2 : first + 1);
  EXPECT_EQ(r.phase, 0);
}

TEST_F(StudyStoreTest, ApplyingRaisesTheStatClampsAt200AndStillPaysAndTires) {
  Seat(0, kVisitor);
  Scholar(10, 198);
  Scholar(11, 200);
  Scholar(12, 50);
  NegatedSet(GeneralRecords[12].troopSkill[2], 40, STAT_MAX);
  SetCash(kVisitor, 5000);
  Item(BookRecords, 0, 700, 1, 0, 0, 1, 5);
  Item(BookRecords, 1, 300, 1, 0, 3, 1, 5);
  StudyColumns c;
  const int32_t g[3] = {10, 11, 12}, it[3] = {0, 0, 1};
  PlaceStudyColumns(g, it, 3, c);
  // Three studies stand in columns 0, 2 and 4, so these are the gains of generals 10, 11 and 12.
  // The first two go past the limit: 198 + 5 and 200 + 4 both end at 200.
  c.gain[0] = 5, c.gain[2] = 4, c.gain[4] = 3;
  ApplyStudy(BookstoreSpec, kVisitor, c);
  EXPECT_EQ(Generals.GetIntelligence(10, 0), 200);
  EXPECT_EQ(Generals.GetIntelligence(11, 0), 200);
  EXPECT_EQ(Generals.GetTroopSkill(12, 2, 0), 43);
  for (int gen : {10, 11, 12}) EXPECT_EQ(Generals.GetHp(gen, 0), 80) << gen;
  EXPECT_EQ(Masters.GetCash(kVisitor), 5000 - 700 - 700 - 300);
  // The skill store: max HP and force.
  Item(KongfuRecords, 0, 100, 1, 0, 0, 1, 5);
  Item(KongfuRecords, 1, 100, 1, 0, 1, 1, 5);
  const int32_t g2[2] = {10, 12}, it2[2] = {0, 1};
  // The columns are used again: two studies go to 1 and 3, and the earlier three must be gone, or
  // the cash would fall by more than 200.
  PlaceStudyColumns(g2, it2, 2, c);
  c.gain[1] = 2, c.gain[3] = 5;
  const int32_t force = Generals.GetForce(12, 0);
  ApplyStudy(KongfuStoreSpec, kVisitor, c);
  EXPECT_EQ(Generals.GetMaxHp(10, 0), 102);
  EXPECT_EQ(Generals.GetForce(12, 0), force + 5);
  EXPECT_EQ(Masters.GetCash(kVisitor), 3300 - 200);
}

// ---- The computer's rule ------------------------------------------------------------------------------

TEST_F(StudyStoreTest, TheComputerNeedsFiveThousandAndKeepsWithinAFifth) {
  Seat(0, kVisitor, CONTROL_COMPUTER);
  for (int g = 10; g < 15; ++g) Scholar(g, 100);
  // Equal prices and a fixed gain of 2 make the outcome the same whichever books the draw offers.
  for (int i = 0; i < BOOK_COUNT; ++i) Item(BookRecords, i, 400, 3, 0, 0, 2, 2);
  StudyStore& s = Bookstore;
  s.visitor = kVisitor;
  SetCash(kVisitor, 4999);
  EXPECT_EQ(StudyStoreAi(BookstoreSpec, s), 0);
  EXPECT_EQ(s.columns.Used(), 0);
  // 5,000: a budget of 1,000 pays two studies of 400, and never a third (the budget would go below 0).
  SetCash(kVisitor, 5000);
  ASSERT_EQ(StudyStoreAi(BookstoreSpec, s), 1);
  EXPECT_EQ(s.columns.Used(), 2);
  for (int k = 0; k < 5; ++k)
    if (s.columns.general[k] >= 0) {
      EXPECT_EQ(s.columns.gain[k], 2);
    }
  // The decision only fills the columns; the cash changes here, by 2 * 400.
  ApplyStudy(BookstoreSpec, kVisitor, s.columns);
  EXPECT_EQ(Masters.GetCash(kVisitor), 4200);
  // Tired generals (50 HP) and those at 200 are skipped.
  SetCash(kVisitor, 90000);
  for (int g = 10; g < 15; ++g) Scholar(g, g < 12 ? 200 : 100, g == 12 ? 50 : 100);
  ASSERT_EQ(StudyStoreAi(BookstoreSpec, s), 1);
  std::vector<int32_t> studied;
  for (int k = 0; k < 5; ++k)
    if (s.columns.general[k] >= 0) studied.push_back(s.columns.general[k]);
  std::sort(studied.begin(), studied.end());
  EXPECT_EQ(studied, (std::vector<int32_t>{13, 14}));
}

TEST_F(StudyStoreTest, TheComputersMaxHpTrainingReadsCurrentHp) {
  Seat(0, kVisitor, CONTROL_COMPUTER);
  Scholar(10, 50, 200);  // max HP 200, HP 200: not trained
  Scholar(11, 50, 150);
  // Must follow Scholar, which has just set max HP to 150 along with HP.
  NegatedSet(GeneralRecords[11].maxHp, 200, STAT_MAX);  // max HP 200 but HP 150: trained
  for (int i = 0; i < KONGFU_COUNT; ++i) Item(KongfuRecords, i, 100, 3, 0, 0, 1, 1);
  StudyStore& s = KongfuStore;
  s.visitor = kVisitor;
  SetCash(kVisitor, 50000);
  ASSERT_EQ(StudyStoreAi(KongfuStoreSpec, s), 1);
  EXPECT_EQ(s.columns.Used(), 1);
  EXPECT_EQ(s.columns.general[2], 11);
}

TEST_F(StudyStoreTest, APoorComputerVisitorSends3202InANetworkGame) {
  NetGameFlag = 1;
  IsNetServer.store(1);
  Seat(0, kVisitor, CONTROL_COMPUTER);
  SetCash(kVisitor, 4999);
  CurrentMaster = kVisitor;
  RunBookstore();
  // The order counts: the machines meet at the barrier before the server sends its message, even
  // when no study takes place.
  EXPECT_EQ(NetCalls, (std::vector<std::string>{"SyncBarrier 108", "SendNetMessage 3202 4"}));
  EXPECT_EQ(Bookstore.leaveFlag, 1);
  // This flag is a global that outlives the test, so it is put back by hand.
  IsNetServer.store(0);
}

TEST_F(StudyStoreTest, OtherMachinesMeetThenWaitForTheDecidingOne) {
  NetGameFlag = 1;
  Seat(0, kVisitor, CONTROL_REMOTE);
  // The visitor belongs to another machine, so this one must neither decide nor play the visit.
  LocalMaster = kRival;
  CurrentMaster = kVisitor;
  RunKongfuStore();
  EXPECT_EQ(NetCalls, (std::vector<std::string>{"SyncBarrier 107", "WaitForRemoteAction 1"}));
  // Searching backwards from position 0 is a test for the start of the text; what follows the two
  // names is left open.
  EXPECT_EQ(std::string(PopupMessage.full).rfind("N1 M2", 0), 0u) << PopupMessage.full;
}

// ---- The result message ------------------------------------------------------------------------------

TEST_F(StudyStoreTest, TheResultLayoutIsGeneralsItemsGains) {
  StudyColumns c;
  // 174 and 0 are the highest and lowest general numbers and 47 is the last book, so the valid
  // ends of the ranges are covered. Two studies use columns 1 and 3.
  const int32_t g[2] = {174, 0}, it[2] = {47, 5};
  PlaceStudyColumns(g, it, 2, c);
  c.gain[1] = 5, c.gain[3] = 1;
  char p[STUDY_RESULT_SIZE];
  EncodeStudyResult(c, p);
  const int32_t expected[15] = {-1, 174, -1, 0, -1, -1, 47, -1, 5, -1, 0, 5, 0, 1, 0};
  EXPECT_EQ(std::memcmp(p, expected, sizeof expected), 0);
  EXPECT_EQ(CheckStudyResult(p, STUDY_RESULT_SIZE, BOOK_COUNT), 1);
  EXPECT_EQ(CheckStudyResult(p, STUDY_RESULT_SIZE, KONGFU_COUNT), 0);  // item 47 is no skill
  StudyColumns back;
  DecodeStudyResult(p, back);
  // Decoding must restore each field of the columns, the -1 of the empty ones included.
  EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);
}

TEST_F(StudyStoreTest, HostileResultsAreRefused) {
  StudyColumns base;
  const int32_t g[1] = {3}, it[1] = {2};
  // The study stands in column 2. Column k has its general at word k, its item at word 5 + k and
  // its gain at word 10 + k, so the cases change words 2, 7 and 12 for this study.
  PlaceStudyColumns(g, it, 1, base);
  base.gain[2] = 3;
  struct Case {
    const char* name;
    int32_t word;  // index of the int32 to change, -1 none
    int32_t value;
    int32_t size;
  } cases[] = {
      {"one byte short", -1, 0, 59}, {"one byte long", -1, 0, 61}, {"general 175", 2, 175, 60},
      {"general -2", 2, -2, 60},     {"item -1 with a general", 7, -1, 60}, {"item 24 of 24", 7, 24, 60},
      {"gain 0", 12, 0, 60},         {"gain 6", 12, 6, 60},       {"an empty column's item", 5, 1, 60},
      {"an empty column's gain", 10, 2, 60}, {"the same general twice", 0, 3, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four bytes larger than the message, so the case of 61 bytes still lies inside the buffer.
    char p[64] = {};
    EncodeStudyResult(base, p);
    if (c.word >= 0) std::memcpy(p + 4 * c.word, &c.value, 4);
    if (std::string(c.name) == "the same general twice") {
      // Column 0 also gets a valid item and gain, at words 5 and 10, so that the repeated general
      // is the only reason left to refuse.
      const int32_t item = 1, gain = 1;
      std::memcpy(p + 20, &item, 4);
      std::memcpy(p + 40, &gain, 4);
    }
    EXPECT_EQ(CheckStudyResult(p, c.size, KONGFU_COUNT), 0);
  }
  char p[STUDY_RESULT_SIZE];
  EncodeStudyResult(base, p);
  // The unchanged message passes, which shows that each refusal above came from its one change.
  EXPECT_EQ(CheckStudyResult(p, STUDY_RESULT_SIZE, KONGFU_COUNT), 1);
}

}  // namespace
