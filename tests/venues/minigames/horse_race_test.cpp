// The horse race without a screen: its files (text sources, raw tables, ratings written back), the
// card deal over its whole range, every card's effect with its undo, cancel, swap and double, the
// computer's plays, the race on its step grid, places, payout and ratings, a whole race resolved
// at once on the virtual clock, and hostile group-3 payloads dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_globals.h"
#include "board/rules_fixture.h"
#include "foundation/input_poll.h"
#include "netplay/net_fixture.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_messages.h"
#include "platform/input.h"
#include "support/test_support.h"
#include "venues/minigames/horse_race.h"
#include "venues/minigames/horse_race_net.h"
#include "venues/venue_visit.h"

namespace {

using Bytes = std::string;

Bytes RawOf(const void* p, size_t n) { return Bytes(static_cast<const char*>(p), n); }

// A table of four horses whose ratings follow from their places (so saving changes nothing).
void SoundHorseTable() {
  const int32_t places[4][3] = {{1, 1, 1}, {2, 3, 4}, {4, 4, 4}, {3, 2, 0}};
  std::memset(HorseTable, 0, sizeof HorseTable);
  for (int h = 0; h < HORSE_COUNT; ++h) {
    for (int k = 0; k < 3; ++k) HorseTable[h].places[k] = places[h][k];
    HorseTable[h].rating = RatingFromPlaces(places[h]);
    HorseTable[h].bets[h] = 100 * (h + 1);
    HorseTable[h].betsAllowed = 1;
  }
}

// Item prices 10 x card; chips cost their value.
void PricedItems() {
  std::memset(HorseItems, 0, sizeof HorseItems);
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c) {
    std::snprintf(HorseItems[c].name, sizeof HorseItems[c].name, "card %d", c);
    HorseItems[c].price = IsRaceChip(c) ? RaceChipValue(c) : 10 * c;
  }
}

class HorseRaceTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    SoundHorseTable();
    PricedItems();
    ShowBattles = 0;
  }
  void TearDown() override {
    ShowBattles = 1;
    BoardRulesTest::TearDown();
  }
  std::string Path(const char* name) const { return dir_ + "/horseData/" + name; }
  // A race of four computer seats with 5,000 each over the current table, no card dealt.
  HorseRaceState Race() const {
    HorseRaceState r{};
    const int32_t participants[4] = {0, 7, 8, 9}, stakes[4] = {5000, 5000, 5000, 5000}, kinds[4] = {2, 2, 2, 2};
    SeatHorseRace(r, participants, stakes, kinds);
    DealHorseRace(r);
    for (auto& hand : r.hand)
      for (int32_t& c : hand) c = -1;
    return r;
  }
};

// ---- Files ---------------------------------------------------------------------------------------

TEST_F(HorseRaceTest, TextSourcesBecomeRawTablesThatReadBackByteForByte) {
  std::string items;
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c) {
    items += "[" + std::to_string(c) + ",";
    items += c == 3 ? std::string(40, 'N') : "item" + std::to_string(c);  // a name longer than its field
    items += "," + std::to_string(IsRaceChip(c) ? RaceChipValue(c) : 100 + c) + ",7,-3,runs fast, then slow]\r\n";
  }
  lrtest::write_file(Path("horseItem.txt"), items);
  lrtest::write_file(Path("horseData.txt"), "[0,a,21,1,1,1]\n[1,b,38,2,2,2]\n[2,c,44,3,3,3]\n[3,d,49,4,4,4]\n");
  std::memset(HorseItems, 0, sizeof HorseItems);
  std::memset(HorseTable, 0, sizeof HorseTable);
  ASSERT_EQ(LoadHorseItems(), 1);
  ASSERT_EQ(LoadHorseData(), 1);
  EXPECT_STREQ(HorseItems[3].name, std::string(23, 'N').c_str());
  EXPECT_STREQ(HorseItems[5].description, "runs fast, then slow");
  EXPECT_EQ(HorseItems[14].price, 114);
  EXPECT_EQ(HorseItems[19].price, 2000);
  EXPECT_EQ(HorseItems[19].value2, -3);
  EXPECT_EQ(HorseTable[2].rating, 44);
  EXPECT_EQ(HorseTable[3].places[2], 4);
  EXPECT_EQ(HorseTable[0].betsAllowed, 1);
  // The raw files are the tables' bytes, and a load from them alone gives the same bytes.
  const Bytes itemDat = lrtest::read_file(Path("horseItem.dat"));
  const Bytes horseDat = lrtest::read_file(Path("horseData.dat"));
  EXPECT_EQ(itemDat, RawOf(HorseItems, sizeof HorseItems));
  EXPECT_EQ(horseDat, RawOf(HorseTable, sizeof HorseTable));
  std::remove(Path("horseItem.txt").c_str());
  std::remove(Path("horseData.txt").c_str());
  std::memset(HorseItems, 0, sizeof HorseItems);
  std::memset(HorseTable, 0, sizeof HorseTable);
  ASSERT_EQ(LoadHorseItems(), 1);
  ASSERT_EQ(LoadHorseData(), 1);
  EXPECT_EQ(RawOf(HorseItems, sizeof HorseItems), itemDat);
  EXPECT_EQ(RawOf(HorseTable, sizeof HorseTable), horseDat);
}

TEST_F(HorseRaceTest, RatingsWrittenBackKeepEveryOtherByte) {
  SoundHorseTable();
  const Bytes before = RawOf(HorseTable, sizeof HorseTable);
  lrtest::write_file(Path("horseData.dat"), before);
  std::memset(HorseTable, 0, sizeof HorseTable);
  ASSERT_EQ(LoadHorseData(), 1);
  ASSERT_EQ(SaveHorseRatings(), 1);
  EXPECT_EQ(lrtest::read_file(Path("horseData.dat")), before);
  EXPECT_FALSE(lrtest::file_exists(Path("horseData.dat.tmp")));
}

TEST_F(HorseRaceTest, UnusableFilesLeaveTheTablesAsTheyAre) {
  SoundHorseTable();
  const Bytes table = RawOf(HorseTable, sizeof HorseTable);
  EXPECT_EQ(LoadHorseData(), 0);  // neither file
  EXPECT_EQ(RawOf(HorseTable, sizeof HorseTable), table);
  lrtest::write_file(Path("horseData.dat"), Bytes(159, '\x7f'));  // one byte short
  lrtest::write_file(Path("horseData.txt"), "[0,a,21,1,1,1]\n[1,b,38,2,2,2]\n[2,c,44,3,3,3]\n");  // three horses
  EXPECT_EQ(LoadHorseData(), 0);
  EXPECT_EQ(RawOf(HorseTable, sizeof HorseTable), table);
  EXPECT_EQ(lrtest::read_file(Path("horseData.dat")).size(), 159u);  // nothing written
  // An item table read raw keeps its texts inside their fields.
  HorseItemRecord raw[HORSE_ITEM_COUNT];
  std::memset(raw, 'x', sizeof raw);
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c) raw[c].price = IsRaceChip(c) ? RaceChipValue(c) : 10 * c;
  lrtest::write_file(Path("horseItem.dat"), RawOf(raw, sizeof raw));
  ASSERT_EQ(LoadHorseItems(), 1);
  EXPECT_EQ(std::strlen(HorseItems[0].name), 23u);
  EXPECT_EQ(std::strlen(HorseItems[19].description), 67u);
}

// A damaged ratings file (the game writes it after every race) is not used: rows of one damaged
// number each, written raw and as the text source. The table keeps what it held, so an item card
// adds to a rating in its range.
TEST_F(HorseRaceTest, RatingsOutsideTheirRangeAreRefusedInTheFileAndTheText) {
  struct Row {
    const char* name;
    void (*damage)(HorseRecord&);
    const char* text;  // horse 1's line of the text source
  } rows[] = {
      {"rating near 2^31", [](HorseRecord& h) { h.rating = 2147483640; }, "[1,b,2147483640,2,2,2]"},
      {"rating below 0", [](HorseRecord& h) { h.rating = -5; }, "[1,b,-5,2,2,2]"},
      {"rating above the limit", [](HorseRecord& h) { h.rating = HORSE_RATING_MAX + 1; }, "[1,b,1001,2,2,2]"},
      {"place 5", [](HorseRecord& h) { h.places[1] = 5; }, "[1,b,38,2,5,2]"},
      {"place below 0", [](HorseRecord& h) { h.places[2] = -2147483647 - 1; }, "[1,b,38,2,2,-1]"},
      {"negative bet", [](HorseRecord& h) { h.bets[3] = -1000; }, nullptr},
      {"bet flag 2", [](HorseRecord& h) { h.betsAllowed = 2; }, nullptr},
  };
  for (const Row& row : rows) {
    SoundHorseTable();
    const Bytes sound = RawOf(HorseTable, sizeof HorseTable);
    HorseRecord damaged[HORSE_COUNT];
    std::memcpy(damaged, HorseTable, sizeof damaged);
    row.damage(damaged[1]);
    lrtest::write_file(Path("horseData.dat"), RawOf(damaged, sizeof damaged));
    std::remove(Path("horseData.txt").c_str());
    EXPECT_EQ(LoadHorseData(), 0) << row.name;
    EXPECT_EQ(RawOf(HorseTable, sizeof HorseTable), sound) << row.name;
    if (row.text) {
      std::remove(Path("horseData.dat").c_str());
      lrtest::write_file(Path("horseData.txt"), std::string("[0,a,21,1,1,1]\n") + row.text + "\n[2,c,44,3,3,3]\n[3,d,49,4,4,4]\n");
      EXPECT_EQ(LoadHorseData(), 0) << row.name;
      EXPECT_EQ(RawOf(HorseTable, sizeof HorseTable), sound) << row.name;
      EXPECT_FALSE(lrtest::file_exists(Path("horseData.dat"))) << row.name;
    }
    HorseRaceState r = Race();
    UseRaceItem(r, 0, 1, 5);
    EXPECT_EQ(HorseTable[1].rating, RatingFromPlaces(HorseTable[1].places) + 20) << row.name;
  }
  // A damaged raw file gives way to a sound text source.
  HorseRecord damaged[HORSE_COUNT] = {};
  damaged[0].rating = 2147483647;
  lrtest::write_file(Path("horseData.dat"), RawOf(damaged, sizeof damaged));
  lrtest::write_file(Path("horseData.txt"), "[0,a,21,1,1,1]\n[1,b,38,2,2,2]\n[2,c,44,3,3,3]\n[3,d,49,4,4,4]\n");
  EXPECT_EQ(LoadHorseData(), 1);
  EXPECT_EQ(HorseTable[0].rating, 21);
  EXPECT_EQ(HorseTable[3].rating, 49);
}

// The stake a chip needs is its value, whatever the item table prices it at: an item table whose
// chips are priced otherwise is not used, and with none loaded every price reads 0.
TEST_F(HorseRaceTest, AChipNeedsAStakeOfItsValue) {
  std::memset(HorseItems, 0, sizeof HorseItems);  // no item file
  const struct {
    int32_t stake, chip, played, stakeAfter;
  } rows[] = {{300, 17, 0, 300}, {499, 17, 0, 499}, {500, 17, 1, 0}, {1500, 19, 0, 1500}, {2000, 19, 1, 0}, {99, 15, 0, 99}};
  for (const auto& row : rows) {
    HorseRaceState r = Race();
    r.seats[1].stake = row.stake;
    r.hand[1][0] = row.chip;
    EXPECT_EQ(CanPickUpRaceCard(r, 1, row.chip), row.played == 1) << row.stake << " for " << row.chip;
    EXPECT_EQ(ApplyRacePlay(r, 1, RacePlay{0, row.chip, 0}), row.played) << row.stake << " for " << row.chip;
    EXPECT_EQ(r.seats[1].stake, row.stakeAfter) << row.stake << " for " << row.chip;
    EXPECT_GE(r.seats[1].stake, 0);
    // The computer keeps to the same rule.
    r.personality[1] = 0;
    r.turn = 0;
    r.hand[1][0] = row.chip;
    r.seats[1].stake = row.stake;
    const RacePlay ai = ChooseRacePlayAi(r, 1);
    if (ai.horse >= 0) {
      EXPECT_GE(row.stake, RaceChipValue(ai.card)) << row.stake << " for " << row.chip;
    }
  }
}

TEST_F(HorseRaceTest, AnItemTablePricedOutsideItsRangesIsNotUsed) {
  PricedItems();
  const Bytes priced = RawOf(HorseItems, sizeof HorseItems);
  std::string text;
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c)
    text += "[" + std::to_string(c) + ",card " + std::to_string(c) + "," +
            std::to_string(IsRaceChip(c) ? RaceChipValue(c) : 10 * c) + ",0,0,said]\r\n";
  const std::string cheap = "[19,card 19,119,0,0,said]\r\n";
  // The raw table with chip 19 at 119: not used, the text is read instead.
  HorseItemRecord raw[HORSE_ITEM_COUNT];
  std::memcpy(raw, HorseItems, sizeof raw);
  raw[19].price = 119;
  lrtest::write_file(Path("horseItem.dat"), RawOf(raw, sizeof raw));
  lrtest::write_file(Path("horseItem.txt"), text);
  std::memset(HorseItems, 0, sizeof HorseItems);
  EXPECT_EQ(LoadHorseItems(), 1);
  EXPECT_EQ(HorseItems[19].price, 2000);
  EXPECT_STREQ(HorseItems[19].description, "said");
  // A text with a chip at 119: the table stays and no raw table is written from it.
  std::remove(Path("horseItem.dat").c_str());
  lrtest::write_file(Path("horseItem.txt"), text.substr(0, text.rfind("[19,")) + cheap);
  PricedItems();
  EXPECT_EQ(LoadHorseItems(), 0);
  EXPECT_EQ(RawOf(HorseItems, sizeof HorseItems), priced);
  EXPECT_FALSE(lrtest::file_exists(Path("horseItem.dat")));
  // An item priced below 0 or past the limit (it would pay the seat, or take its stake past the
  // range of its word): refused raw and as text alike.
  for (const int32_t price : {-1532448554, -1, HORSE_ITEM_PRICE_MAX + 1, 2147483647}) {
    std::memcpy(raw, priced.data(), sizeof raw);
    raw[3].price = price;
    lrtest::write_file(Path("horseItem.dat"), RawOf(raw, sizeof raw));
    std::remove(Path("horseItem.txt").c_str());
    EXPECT_EQ(LoadHorseItems(), 0) << price;
    const size_t at = text.find("[3,card 3,30,");
    lrtest::write_file(Path("horseItem.txt"), text.substr(0, at) + "[3,card 3," + std::to_string(price) + "," +
                                                  text.substr(at + std::string("[3,card 3,30,").size()));
    std::remove(Path("horseItem.dat").c_str());
    EXPECT_EQ(LoadHorseItems(), 0) << price;
    EXPECT_EQ(RawOf(HorseItems, sizeof HorseItems), priced) << price;
  }
}

TEST(HorseRatings, AverageOfTheLastThreePlacePoints) {
  struct Row {
    int32_t places[3], rating;
  } rows[] = {{{1, 1, 1}, 21}, {{4, 4, 4}, 49}, {{1, 2, 3}, 34}, {{2, 0, 0}, 20}, {{0, 0, 0}, 11}, {{5, -1, 4}, 23}};
  for (const Row& r : rows) EXPECT_EQ(RatingFromPlaces(r.places), r.rating) << r.places[0] << r.places[1] << r.places[2];
}

// ---- Deal ------------------------------------------------------------------------------------------

TEST(HorseDeal, EveryDrawValueGivesItsCard) {
  // Widths of the draw ranges per card: items 0-14, then chips 17-19 (15 and 16 never dealt).
  const int32_t widths[HORSE_ITEM_COUNT] = {5, 4, 2, 5, 4, 2, 4, 3, 4, 3, 2, 3, 1, 1, 2, 0, 0, 15, 10, 4};
  int32_t counts[HORSE_ITEM_COUNT] = {};
  int32_t previous = 0;
  for (int32_t v = 0; v < 74; ++v) {
    const int32_t c = RaceCardOfDraw(v);
    ASSERT_TRUE(IsRaceCard(c));
    EXPECT_GE(c, previous) << v;  // the ranges follow the card order
    previous = c;
    ++counts[c];
  }
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c) EXPECT_EQ(counts[c], widths[c]) << "card " << c;
}

TEST(HorseDeal, TheEighthDrawDecides) {
  for (uint32_t seed : {1u, 77u, 4242u, 65535u}) {
    SeedRandom(seed);
    int32_t v = 0;
    for (int i = 0; i < 8; ++i) v = RandomBelow(74);
    const int32_t expected = RaceCardOfDraw(v);
    SeedRandom(seed);
    EXPECT_EQ(DealRaceCard(), expected) << seed;
  }
  // A hand: slot 5 the 500 chip, slot 4 one of 3, 7, 9 or empty, the rest dealt cards.
  for (uint32_t seed = 1; seed < 60; ++seed) {
    SeedRandom(seed);
    int32_t hand[RACE_HAND_SLOTS];
    DealRaceHand(hand);
    EXPECT_EQ(hand[5], 17);
    EXPECT_TRUE(hand[4] == 3 || hand[4] == 7 || hand[4] == 9 || hand[4] == -1);
    for (int j : {0, 1, 2, 3, 6, 7}) EXPECT_TRUE(IsRaceCard(hand[j]) && hand[j] != 15 && hand[j] != 16);
  }
}

// ---- Cards and their undo ---------------------------------------------------------------------------

struct Play {
  int32_t seat, horse, card;
};

TEST_F(HorseRaceTest, ItemEffectsAndTheirUndo) {
  struct Case {
    const char* name;
    std::vector<Play> plays;
    int32_t ratingDelta[4];
  } cases[] = {
      {"0 lowers h by 10", {{0, 2, 0}}, {0, 0, -10, 0}},
      {"1 lowers h and h+1, wrapping", {{0, 3, 1}}, {-10, 0, 0, -10}},
      {"2 lowers by 20", {{0, 1, 2}}, {0, -20, 0, 0}},
      {"3 raises by 10", {{0, 0, 3}}, {10, 0, 0, 0}},
      {"4 raises h and h+1", {{0, 3, 4}}, {10, 0, 0, 10}},
      {"5 raises by 20", {{0, 0, 5}}, {20, 0, 0, 0}},
      {"11 undoes the item before it", {{0, 3, 4}, {1, 3, 11}}, {0, 0, 0, 0}},
      {"11 undoes only the last one", {{0, 0, 5}, {1, 0, 0}, {2, 0, 11}}, {20, 0, 0, 0}},
      {"12 undoes every earlier item once", {{0, 1, 2}, {1, 1, 3}, {2, 1, 11}, {3, 1, 12}}, {0, 0, 0, 0}},
      {"12 undoes the cancel of a cancel's target only once", {{0, 2, 5}, {1, 2, 11}, {2, 2, 12}}, {0, 0, 0, 0}},
      {"speed cards leave the ratings", {{0, 0, 6}, {0, 1, 7}, {0, 2, 8}, {0, 3, 9}}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SoundHorseTable();
    HorseRaceState r = Race();
    int32_t before[4];
    for (int h = 0; h < 4; ++h) before[h] = HorseTable[h].rating;
    for (const Play& p : c.plays) {
      ASSERT_TRUE(CanPlayRaceCard(r, p.card, p.horse)) << c.name;
      UseRaceItem(r, p.seat, p.horse, p.card);
    }
    for (int h = 0; h < 4; ++h) EXPECT_EQ(HorseTable[h].rating - before[h], c.ratingDelta[h]) << c.name << " horse " << h;
  }
}

TEST_F(HorseRaceTest, CancelMarksSlotsAndTheConditionsHold) {
  HorseRaceState r = Race();
  EXPECT_FALSE(CanPlayRaceCard(r, 11, 0));  // nothing earlier
  EXPECT_FALSE(CanPlayRaceCard(r, 14, 0));
  PlaceRaceBet(r, 0, 0, 17);
  EXPECT_FALSE(CanPlayRaceCard(r, 11, 0));  // the earlier card is a chip
  EXPECT_TRUE(CanPlayRaceCard(r, 14, 0));
  UseRaceItem(r, 1, 0, 10);
  EXPECT_FALSE(CanPlayRaceCard(r, 17, 0));  // no more chips
  EXPECT_FALSE(CanPlayRaceCard(r, 14, 0));  // the earlier card is an item
  EXPECT_TRUE(CanPlayRaceCard(r, 11, 0));
  UseRaceItem(r, 2, 0, 11);
  EXPECT_EQ(HorseTable[0].betsAllowed, 1);  // 10 undone
  EXPECT_TRUE(CanPlayRaceCard(r, 17, 0));
  EXPECT_EQ(r.actions[0][1].active, 0);
  EXPECT_EQ(r.actions[0][2].active, 1);
  UseRaceItem(r, 3, 0, 12);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.actions[0][k].active, 0) << k;  // every earlier card and itself
  EXPECT_EQ(HorseTable[0].bets[0], 500);  // a cancelled chip's money stays on the horse
  // Ten cards fill a horse.
  for (int k = 4; k < HORSE_ACTION_SLOTS; ++k) PlaceRaceBet(r, 0, 0, 15);
  EXPECT_FALSE(CanPlayRaceCard(r, 15, 0));
  EXPECT_FALSE(CanPlayRaceCard(r, 3, 0));
  RacePlay extra{0, 3, -1};
  const int32_t turn = r.turn;
  EXPECT_EQ(ApplyRacePlay(r, 1, extra), 0);  // refused: a pass
  EXPECT_EQ(r.actionCount[0], HORSE_ACTION_SLOTS);
  EXPECT_EQ(r.turn, turn + 1);
}

TEST_F(HorseRaceTest, DoubleGrowsTheBetWithoutPayingAndIsTakenBack) {
  HorseRaceState r = Race();
  PlaceRaceBet(r, 2, 1, 18);
  EXPECT_EQ(r.seats[2].stake, 4000);
  EXPECT_EQ(r.moneyShown[2], 1000);
  UseRaceItem(r, 2, 1, 14);
  EXPECT_EQ(HorseTable[1].bets[2], 2000);
  EXPECT_EQ(r.seats[2].stake, 4000 - 140);  // the item's price only
  EXPECT_EQ(r.moneyShown[2], 1000);
  UseRaceItem(r, 3, 1, 12);
  EXPECT_EQ(HorseTable[1].bets[2], 1000);
  // A double by another seat grows that seat's bet.
  PlaceRaceBet(r, 0, 1, 16);
  UseRaceItem(r, 1, 1, 14);
  EXPECT_EQ(HorseTable[1].bets[1], 200);
}

TEST_F(HorseRaceTest, SwapMovesBetsActionsCountsAndTheChipBan) {
  HorseRaceState r = Race();
  PlaceRaceBet(r, 0, 1, 17);
  UseRaceItem(r, 1, 1, 3);
  UseRaceItem(r, 2, 3, 10);
  const int32_t rating1 = HorseTable[1].rating, rating3 = HorseTable[3].rating;
  UseRaceItem(r, 3, 1, 13);
  EXPECT_EQ(HorseTable[3].bets[0], 500);
  EXPECT_EQ(HorseTable[1].bets[0], 0);
  EXPECT_EQ(HorseTable[1].betsAllowed, 0);
  EXPECT_EQ(HorseTable[3].betsAllowed, 1);
  ASSERT_EQ(r.actionCount[3], 3);  // the chip, the item and the swap itself
  EXPECT_EQ(r.actions[3][0].card, 17);
  EXPECT_EQ(r.actions[3][2].card, 13);
  ASSERT_EQ(r.actionCount[1], 1);
  EXPECT_EQ(r.actions[1][0].card, 10);
  EXPECT_EQ(HorseTable[1].rating, rating1);  // ratings stay with their horses
  EXPECT_EQ(HorseTable[3].rating, rating3);
}

TEST_F(HorseRaceTest, ApplyTakesTheCardFromTheHandAndPays) {
  HorseRaceState r = Race();
  r.hand[1][2] = 19;
  r.hand[1][6] = 5;
  r.hand[1][7] = 5;
  EXPECT_EQ(ApplyRacePlay(r, 1, RacePlay{2, 19, 2}), 1);
  EXPECT_EQ(r.hand[1][2], -1);
  EXPECT_EQ(r.seats[1].stake, 3000);
  EXPECT_EQ(ApplyRacePlay(r, 1, RacePlay{0, 5, -1}), 1);  // played elsewhere: the first copy goes
  EXPECT_EQ(r.hand[1][6], -1);
  EXPECT_EQ(r.hand[1][7], 5);
  EXPECT_EQ(r.seats[1].stake, 2950);
  EXPECT_EQ(r.turn, 2);
  EXPECT_EQ(ApplyRacePlay(r, 1, RacePlay{}), 0);  // a pass
  EXPECT_EQ(r.turn, 3);
  EXPECT_FALSE(CanPickUpRaceCard(r, 1, 19) && r.seats[1].stake < RaceCardPrice(19));
  r.seats[1].stake = 1999;
  EXPECT_FALSE(CanPickUpRaceCard(r, 1, 19));
  EXPECT_TRUE(CanPickUpRaceCard(r, 1, 18));
}

// ---- The computer's plays ----------------------------------------------------------------------------

TEST_F(HorseRaceTest, ComputerPlaysByPersonalityAndCycle) {
  // The table rates the horses 21, 43, 49 and 31: horse 2 is the highest, horse 0 the lowest.
  struct Case {
    const char* name;
    int32_t personality, stake, turn;
    std::vector<int32_t> hand;
    int32_t horse, card;  // horse -1: a pass
  } cases[] = {
      {"p1 poor passes", 1, 1999, 0, {17, 18}, -1, -1},
      {"p1 the smallest chip on the lowest horse", 1, 5000, 0, {19, 18, 17, 18}, 0, 17},
      {"p1 slot 0 always gives way", 1, 5000, 0, {17, 19}, 0, 19},
      {"p1 without chips the first good item", 1, 5000, 0, {0, 8, 4, 3}, 0, 4},
      {"p1 nothing to play", 1, 5000, 0, {0, 8}, -1, -1},
      {"p0 poor passes", 0, 999, 0, {17}, -1, -1},
      {"p0 cycle 0 the last chip on the highest", 0, 5000, 3, {19, 17, 2, 18, 0}, 2, 18},
      {"p0 cycle 0 a chip above the stake is not played", 0, 1500, 0, {17, 19}, -1, -1},
      {"p0 cycle 4 the largest chip", 0, 5000, 16, {17, 19, 18, 17}, 2, 19},
      {"p0 cycle 2 without a bad item passes", 0, 5000, 8, {17, 3}, -1, -1},
  };
  for (const Case& c : cases) {
    SoundHorseTable();
    HorseRaceState r = Race();
    ASSERT_EQ(r.highest, 2);
    ASSERT_EQ(r.lowest, 0);
    r.personality[1] = c.personality;
    r.seats[1].stake = c.stake;
    r.turn = c.turn;
    for (size_t j = 0; j < c.hand.size(); ++j) r.hand[1][j] = c.hand[j];
    const RacePlay p = ChooseRacePlayAi(r, 1);
    EXPECT_EQ(p.horse, c.horse) << c.name;
    if (c.horse >= 0) {
      EXPECT_EQ(p.card, c.card) << c.name;
      EXPECT_EQ(r.hand[1][p.slot], c.card) << c.name;
    }
  }
}

TEST_F(HorseRaceTest, ComputerBadItemsGoToAHorseOtherThanTheHighest) {
  for (uint32_t seed = 1; seed < 40; ++seed) {
    SeedRandom(seed);
    HorseRaceState r = Race();
    r.personality[0] = 0;
    r.turn = 4 + seed % 12;  // cycles 1-3
    r.hand[0][0] = 0;
    r.hand[0][3] = 8;
    r.hand[0][5] = 3;
    const RacePlay p = ChooseRacePlayAi(r, 0);
    EXPECT_EQ(p.card, 8);
    EXPECT_TRUE(p.horse >= 0 && p.horse <= 2 && p.horse != r.highest) << p.horse;
  }
}

// ---- The race ----------------------------------------------------------------------------------------

TEST_F(HorseRaceTest, TheRaceIsTheSameAtAnyFrameRate) {
  HorseRaceState base = Race();
  UseRaceItem(base, 0, 1, 7);
  UseRaceItem(base, 1, 2, 9);
  UseRaceItem(base, 2, 0, 6);
  UseRaceItem(base, 3, 0, 11);  // the 6 is cancelled
  const uint32_t seeds[4] = {3, 12, 27, 100};
  std::vector<int32_t> first;
  for (uint32_t frame : {1u, 7u, 16u, 33u, 250u}) {
    HorseRaceState r = base;
    for (int h = 0; h < 4; ++h) r.seed[h] = seeds[h];
    StartRaceRun(r);
    uint32_t now = 0;
    while (!AdvanceRace(r, now)) {
      now += frame;
      ASSERT_LT(now, 120000u);
    }
    std::vector<int32_t> got(r.position, r.position + 4);
    got.push_back(static_cast<int32_t>(r.raceMs));
    got.push_back(r.ticks);
    if (first.empty()) first = got;
    EXPECT_EQ(got, first) << "frame " << frame;
  }
}

TEST_F(HorseRaceTest, StepsTicksAndSpeedStates) {
  HorseRaceState r = Race();
  r.silent = 0;  // tick 0 at once
  UseRaceItem(r, 0, 0, 6);  // fast for one tick
  UseRaceItem(r, 0, 1, 7);  // fast for two
  UseRaceItem(r, 0, 2, 8);  // slow for one
  for (int k = 0; k < 9; ++k) UseRaceItem(r, 0, 3, 3);
  UseRaceItem(r, 0, 3, 9);  // revealed at tick 9: slow from then on
  for (int h = 0; h < 4; ++h) r.seed[h] = 12;  // 58 ms, then 142 after tick 0
  StartRaceRun(r);
  r.finishLine = -100000;  // never over: the speeds are what this looks at
  AdvanceRace(r, 0);
  EXPECT_EQ(r.ticks, 1);
  EXPECT_EQ(r.speed[0], SPEED_FAST);
  EXPECT_EQ(r.speed[1], SPEED_FAST_LAST);
  EXPECT_EQ(r.speed[2], SPEED_SLOW);
  EXPECT_EQ(r.position[0], RACE_START_POSITION - 15);
  EXPECT_EQ(r.position[2], RACE_START_POSITION - 4);
  EXPECT_EQ(r.position[3], RACE_START_POSITION - 8);
  EXPECT_EQ(r.seed[0], 13u);
  AdvanceRace(r, 142);  // seed 13 steps after more than 142 ms
  EXPECT_EQ(r.position[3], RACE_START_POSITION - 8);
  AdvanceRace(r, 143);
  EXPECT_EQ(r.position[3], RACE_START_POSITION - 16);
  AdvanceRace(r, RACE_TICK_MS);
  EXPECT_EQ(r.speed[0], SPEED_NORMAL);
  EXPECT_EQ(r.speed[1], SPEED_FAST);
  EXPECT_EQ(r.speed[2], SPEED_NORMAL);
  AdvanceRace(r, 2 * RACE_TICK_MS);
  EXPECT_EQ(r.speed[1], SPEED_NORMAL);
  AdvanceRace(r, 9 * RACE_TICK_MS);
  EXPECT_EQ(r.speed[3], SPEED_SLOW_LAST);
  AdvanceRace(r, 10 * RACE_TICK_MS);
  EXPECT_EQ(r.speed[3], SPEED_SLOW);
  AdvanceRace(r, 14 * RACE_TICK_MS);
  EXPECT_EQ(r.speed[3], SPEED_SLOW);  // set after tick 10: it stays
  EXPECT_EQ(r.ticks, 15);
  EXPECT_EQ(r.seed[3], 27u);
}

TEST_F(HorseRaceTest, ASilentRaceEndsWhenAHorseHasMovedFifty) {
  HorseRaceState r = Race();
  r.silent = 1;
  for (int h = 0; h < 4; ++h) r.seed[h] = 4 + h;  // 100 ms intervals
  StartRaceRun(r);
  AdvanceRace(r, UINT32_MAX - 1);
  ASSERT_TRUE(r.over);
  EXPECT_EQ(r.ticks, 0);  // over before the first tick
  const int32_t best = *std::min_element(r.position, r.position + 4);
  EXPECT_LE(best, RACE_START_POSITION - 50);
  EXPECT_GT(best, RACE_START_POSITION - 50 - 8);
  EXPECT_EQ(r.position[0], best);  // every horse stepped alike; horse 0 is checked first
}

TEST_F(HorseRaceTest, PlacesPayoutAndRatingRows) {
  HorseRaceState r = Race();
  r.position[0] = 200;
  r.position[1] = 120;
  r.position[2] = 200;
  r.position[3] = 150;
  struct Row {
    int32_t winnerRating, bet, winnings;
  } rows[] = {{21, 1000, 2100}, {49, 100, 490}, {-5, 500, 0}, {38, 0, 0}, {44, 333, 1465}};
  for (const Row& row : rows) {
    for (HorseRecord& h : HorseTable) std::memset(h.bets, 0, sizeof h.bets);
    HorseTable[1].places[0] = 3;
    HorseTable[1].places[1] = 4;
    HorseTable[1].rating = row.winnerRating;
    HorseTable[1].bets[2] = row.bet;
    HorseTable[3].bets[0] = 700;  // lost
    r.seats[2].stake = 1000;
    r.seats[0].stake = 1000;
    PlaceHorses(r);
    PayRaceWinnings(r);
    EXPECT_EQ(r.winnings[2], row.winnings) << row.winnerRating << " x " << row.bet;
    EXPECT_EQ(r.seats[2].stake, 1000 + row.winnings);
    EXPECT_EQ(r.winnings[0], 0);
    EXPECT_EQ(r.seats[0].stake, 1000);
  }
  const int32_t order[4] = {1, 3, 0, 2};  // the tie at 200 goes to the lower horse
  EXPECT_TRUE(std::equal(order, order + 4, r.finishOrder));
  EXPECT_EQ(HorseTable[1].places[0], 1);
  EXPECT_EQ(HorseTable[1].places[1], 3);  // history moved on
  EXPECT_EQ(HorseTable[1].places[2], 4);
  EXPECT_EQ(HorseTable[2].places[0], 4);
}

TEST_F(HorseRaceTest, ThreeWinsInARowRateTwentyOne) {
  HorseRaceState r = Race();
  for (int race = 0; race < 3; ++race) {
    const int32_t positions[4] = {300, 100, 200, 400};
    std::copy(positions, positions + 4, r.position);
    PlaceHorses(r);
    SaveHorseRatings();
  }
  EXPECT_EQ(HorseTable[1].rating, 21);
  EXPECT_EQ(HorseTable[2].rating, 38);
  EXPECT_EQ(HorseTable[0].rating, 44);
  EXPECT_EQ(HorseTable[3].rating, 49);
}

// ---- A whole race ------------------------------------------------------------------------------------

TEST_F(HorseRaceTest, ASilentRaceOnTheVirtualClockHandsBackEveryStake) {
  lrtest::write_file(Path("horseData.dat"), RawOf(HorseTable, sizeof HorseTable));
  lrtest::write_file(Path("horseItem.dat"), RawOf(HorseItems, sizeof HorseItems));
  std::vector<int32_t> outcomes[2];
  for (int run = 0; run < 2; ++run) {
    lrtest::write_file(Path("horseData.dat"), RawOf(HorseTable, sizeof HorseTable));
    SeedRandom(2024);
    int32_t participants[4] = {2, 7, 5, 8}, stakes[4] = {5000, 5000, 5000, 5000};
    const int32_t kinds[4] = {2, 2, 3, 2};
    const int32_t racesBefore = HorseRacesRun;
    RunHorseRace(2, participants, stakes, kinds);
    EXPECT_EQ(HorseRacesRun, racesBefore + 1);
    const HorseRaceState& r = HorseRace;
    EXPECT_EQ(r.turn, RACE_BET_TURNS);
    EXPECT_EQ(r.phase, RACE_PHASE_END);
    std::vector<int32_t> seen(r.finishOrder, r.finishOrder + 4);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
    for (int g = 0; g < 4; ++g) {
      const int32_t s = (g - r.rotation + 4) % 4;
      EXPECT_EQ(r.seats[s].participant, participants[g]);
      EXPECT_EQ(stakes[g], r.seats[s].stake);
      // What a seat holds: its fee less what it put down and paid for items, plus its winnings.
      int32_t items = 0;
      for (int h = 0; h < 4; ++h)
        for (int k = 0; k < r.actionCount[h]; ++k)
          if (r.actions[h][k].seat == s && IsRaceItem(r.actions[h][k].card)) items += RaceCardPrice(r.actions[h][k].card);
      EXPECT_EQ(stakes[g], RACE_FEE - r.moneyShown[s] - items + r.winnings[s]) << g;
    }
    const Bytes saved = lrtest::read_file(Path("horseData.dat"));
    ASSERT_EQ(saved.size(), sizeof(HorseRecord) * 4);
    EXPECT_EQ(saved, RawOf(HorseTable, sizeof HorseTable));
    outcomes[run].assign(stakes, stakes + 4);
    outcomes[run].insert(outcomes[run].end(), r.finishOrder, r.finishOrder + 4);
    SoundHorseTable();
  }
  EXPECT_EQ(outcomes[0], outcomes[1]);  // the same seed, the same race
}

TEST_F(HorseRaceTest, AShownRaceWithALocalSeatRunsToTheEnd) {
  ShowBattles = 1;
  const int32_t delay = PopupDelay;
  PopupDelay = 0;
  SeedRandom(99);
  int32_t participants[4] = {3, 1, 7, 8}, stakes[4] = {5000, 5000, 5000, 5000};
  const int32_t kinds[4] = {2, 0, 2, 2};
  // The local player passes each of his turns with the pass button (a fixed box at (460, 550));
  // a click while no turn of his is on is ignored.
  std::string script, error;
  for (int t = 1; t <= 600; ++t) script += "+100 move 505 567\n+10 down left\n+10 up left\n";
  ASSERT_TRUE(plat::load_input_script_text(script, dir_, &error)) << error;
  RunHorseRace(3, participants, stakes, kinds);
  EXPECT_EQ(PopupDelay, 600);
  EXPECT_EQ(HorseRace.rotation, 1);
  EXPECT_EQ(HorseRace.seats[0].participant, 1);
  EXPECT_EQ(HorseRace.finishLine, RACE_FINISH_SHOWN);
  EXPECT_LE(*std::min_element(HorseRace.position, HorseRace.position + 4), RACE_FINISH_SHOWN);
  EXPECT_GE(HorseRace.ticks, 1);
  // The visitor (gathered seat 0) plays the first turn.
  EXPECT_EQ(RaceTurnSeat(HorseRace, 0), 3);
  EXPECT_EQ(RaceGatheredSeat(HorseRace, 3), 0);
  PopupDelay = delay;
}

// ---- Group 3 ---------------------------------------------------------------------------------------

class HorseMessageTest : public HorseRaceTest {
 protected:
  void SetUp() override {
    HorseRaceTest::SetUp();
    lrtest::StartThreeSeatNetGame();
    RegisterVenueMessages();
    OwnSeat = 1;
    OwnMaster = 1;
    IsNetServer.store(0);
    RefreshSeatCopies();
    ResetHorseNet();
    std::memset(HorseReady, 0, sizeof HorseReady);
  }
  void TearDown() override {
    NetGameFlag = 0;
    IsNetServer.store(0);
    ResetHorseNet();
    FreeNetBuffers();
    HorseRaceTest::TearDown();
  }
  bool Deliver(int32_t type, const Bytes& payload, int32_t seat = 0, int32_t connection = -1) {
    NetPacketHeader h{};
    h.type = type;
    h.seat = seat;
    h.length = static_cast<uint32_t>(payload.size());
    Bytes b = RawOf(&h, sizeof h) + payload;
    const int ok = DispatchNetMessage(connection, b.data(), static_cast<int32_t>(b.size()));
    PumpNetMessages();
    return ok == 1;
  }
  static Bytes Words(std::initializer_list<int32_t> w) { return RawOf(w.begin(), 4 * w.size()); }
};

TEST_F(HorseMessageTest, HostilePlaysArePassedOverAndGoodOnesQueue) {
  const Bytes hostile[][2] = {
      {"304", Words({4, 17, 1})},   {"304", Words({-1, 17, 1})}, {"304", Words({0, 14, 1})},
      {"304", Words({0, 20, 1})},   {"304", Words({0, 17, 0})},  {"304", Words({0, 17, 21})},
      {"304", Words({0, 17})},      {"304", Words({0, 17, 1, 0})}, {"305", Words({0, 15, 1})},
      {"305", Words({0, -1, 1})},   {"305", Words({3, 5, -7})},  {"306", Words({-1})},
      {"306", Words({21})},         {"306", Words({1, 2})},      {"308", Words({681, 300, 300, 300})},
      {"308", Words({300, 300, 300, 0})}, {"308", Words({300, 300, 300})}, {"310", Words({7})},
      {"310", Words({-1})},         {"303", Bytes(175, 0)},      {"307", Words({1, 2, 3})},
      {"300", Words({1})},
  };
  for (const auto& h : hostile) EXPECT_FALSE(Deliver(std::stoi(h[0]), h[1])) << h[0] << " of " << h[1].size();
  EXPECT_EQ(HorseNet.playCount, 0);
  EXPECT_FALSE(HorseNet.positionsCame);
  EXPECT_FALSE(HorseNet.linkLost);
  EXPECT_TRUE(Deliver(304, Words({3, 19, 20})));
  EXPECT_TRUE(Deliver(305, Words({0, 13, 2})));
  EXPECT_TRUE(Deliver(306, Words({3})));
  ASSERT_EQ(HorseNet.playCount, 3);
  HorseNetPlay p{};
  EXPECT_EQ(TakeHorseNetPlay(2, &p), 1);
  EXPECT_EQ(p.card, 13);
  EXPECT_EQ(p.sender, 0);
  EXPECT_EQ(HorseNet.playCount, 2);  // the later ones wait
  EXPECT_EQ(TakeHorseNetPlay(3, &p), 1);
  EXPECT_EQ(p.type, 306);
  EXPECT_EQ(TakeHorseNetPlay(2, &p), 0);
}

TEST_F(HorseMessageTest, TheTableIsTakenOnceBeforeTheWaitEndsAndOnlyFromTheServer) {
  SoundHorseTable();
  HorseRecord theirs[HORSE_COUNT];
  std::memcpy(theirs, HorseTable, sizeof theirs);
  theirs[2].rating = 77;
  const uint32_t seeds[4] = {5, 6, 7, 8};
  const Bytes payload = RawOf(theirs, sizeof theirs) + RawOf(seeds, sizeof seeds);
  HorseNet.tableClosed = 1;
  EXPECT_TRUE(Deliver(303, payload));
  EXPECT_NE(HorseTable[2].rating, 77);  // the client's wait gave up: it races on its own table
  HorseNet.tableClosed = 0;
  EXPECT_TRUE(Deliver(303, payload, 2));  // not the server
  EXPECT_NE(HorseTable[2].rating, 77);
  EXPECT_TRUE(Deliver(303, payload));
  EXPECT_EQ(HorseTable[2].rating, 77);
  EXPECT_EQ(HorseNet.seeds[3], 8u);
  theirs[2].rating = 10;
  EXPECT_TRUE(Deliver(303, RawOf(theirs, sizeof theirs) + RawOf(seeds, sizeof seeds)));
  EXPECT_EQ(HorseTable[2].rating, 77);  // only the first of the race
}

// A hostile or damaged 303 is checked whole in a staging copy: one number outside the ranges of
// the ratings file drops the message and leaves the table as it was.
TEST_F(HorseMessageTest, ATableWithAnyNumberOutOfRangeIsDropped) {
  struct Row {
    const char* name;
    void (*damage)(HorseRecord*);
  } rows[] = {
      {"rating near 2^31", [](HorseRecord* t) { t[2].rating = 2147483600; }},
      {"rating below 0", [](HorseRecord* t) { t[0].rating = -1; }},
      {"place 9", [](HorseRecord* t) { t[3].places[0] = 9; }},
      {"negative bet", [](HorseRecord* t) { t[1].bets[2] = -2147483647 - 1; }},
      {"bet flag 255", [](HorseRecord* t) { t[1].betsAllowed = 255; }},
  };
  const uint32_t seeds[4] = {5, 6, 7, 8};
  for (const Row& row : rows) {
    SoundHorseTable();
    ResetHorseNet();
    const Bytes before = RawOf(HorseTable, sizeof HorseTable);
    HorseRecord theirs[HORSE_COUNT];
    std::memcpy(theirs, HorseTable, sizeof theirs);
    theirs[0].rating = 30;
    row.damage(theirs);
    EXPECT_FALSE(Deliver(303, RawOf(theirs, sizeof theirs) + RawOf(seeds, sizeof seeds))) << row.name;
    EXPECT_EQ(RawOf(HorseTable, sizeof HorseTable), before) << row.name;
    EXPECT_FALSE(HorseNet.tableCame) << row.name;
    EXPECT_EQ(HorseNet.seeds[0], 0u) << row.name;
  }
}

TEST_F(HorseMessageTest, PositionsLinkLossAndReadyMarks) {
  EXPECT_TRUE(Deliver(308, Words({300, 110, 680, 200}), 2));  // not from the server
  EXPECT_FALSE(HorseNet.positionsCame);
  EXPECT_TRUE(Deliver(308, Words({300, 110, 680, 200})));
  EXPECT_TRUE(HorseNet.positionsCame);
  EXPECT_EQ(HorseNet.positions[1], 110);
  EXPECT_TRUE(Deliver(300, Bytes()));
  EXPECT_TRUE(HorseNet.linkLost);
  // The ready mark is the server's, and a machine speaks only for its own master.
  IsNetServer.store(1);
  OwnSeat = 0;
  OwnMaster = 0;
  RefreshSeatCopies();
  BindSeatConnection(2, 5);
  EXPECT_TRUE(Deliver(310, Words({3}), 2, 5));
  EXPECT_EQ(HorseReady[3], 0);
  EXPECT_TRUE(Deliver(310, Words({2}), 2, 5));
  EXPECT_EQ(HorseReady[2], 1);
}

}  // namespace
