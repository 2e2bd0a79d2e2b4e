// Horse races in a two-machine network game on loopback, each machine its own process (horse_node)
// with the real session, message layer and race. The machines draw from differently seeded random
// sources and start from different horse tables; after every race both report the same finish
// order, stakes, ratings and checksums.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"
#include "venues/minigames/horse_race.h"

namespace {

// Each machine's own horse table (the server's decides) and the same item prices.
void WriteHorseFiles(const std::string& dir, int member) {
  HorseRecord horses[HORSE_COUNT] = {};
  for (int h = 0; h < HORSE_COUNT; ++h) {
    horses[h].places[0] = member == 0 ? h + 1 : 4 - h;
    horses[h].places[1] = member == 0 ? 4 - h : 2;
    horses[h].places[2] = 3;
    horses[h].rating = RatingFromPlaces(horses[h].places);
    horses[h].betsAllowed = 1;
  }
  lrtest::write_file(dir + "/horseData/horseData.dat",
                     std::string(reinterpret_cast<const char*>(horses), sizeof horses));
  HorseItemRecord items[HORSE_ITEM_COUNT] = {};
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c) {
    std::snprintf(items[c].name, sizeof items[c].name, "card %d", c);
    items[c].price = IsRaceChip(c) ? RaceChipValue(c) : 50 + 10 * c;
  }
  lrtest::write_file(dir + "/horseData/horseItem.dat", std::string(reinterpret_cast<const char*>(items), sizeof items));
}

// Both machines play kRaces races and must report the same ones, with nobody dropped.
void ExpectSameRaces(const std::string& name, std::map<std::string, std::string> extra) {
  const std::string dir = lrtest::scratch_dir(name);
  constexpr int kRaces = 4;
  lrtest::write_node_messages(dir, 2);
  for (int m = 0; m < 2; ++m) WriteHorseFiles(dir + "/node" + std::to_string(m), m);
  // Masters 1 and 4 play on the two machines; the race's masters must stay below the house's 7.
  extra["LR_NET_MASTERS"] = "1,4,2,5";
  extra["NODE_RACES"] = std::to_string(kRaces);
  const std::vector<std::string> report =
      lrtest::run_loopback_game(lrtest::sibling_program("horse_node"), dir, 2, extra, 150);
  ASSERT_EQ(report.size(), 2u);
  const std::vector<std::string> races0 = lrtest::lines_starting(report[0], "race ");
  const std::vector<std::string> races1 = lrtest::lines_starting(report[1], "race ");
  ASSERT_EQ(races0.size(), static_cast<size_t>(kRaces)) << report[0];
  EXPECT_EQ(races0, races1) << report[0] << "\n---\n" << report[1];
  const std::vector<std::string> end0 = lrtest::lines_starting(report[0], "end ");
  const std::vector<std::string> end1 = lrtest::lines_starting(report[1], "end ");
  ASSERT_EQ(end0.size(), 1u);
  EXPECT_EQ(end0, end1);
  EXPECT_NE(end0[0].find("dropped 0"), std::string::npos) << end0[0];
  // Both machines wrote the same horse file, the server's table carried on by the same places.
  const std::string file0 = lrtest::read_file(dir + "/node0/horseData/horseData.dat");
  const std::string file1 = lrtest::read_file(dir + "/node1/horseData/horseData.dat");
  ASSERT_EQ(file0.size(), sizeof(HorseRecord) * HORSE_COUNT);
  ASSERT_EQ(file1.size(), file0.size());
  for (int h = 0; h < HORSE_COUNT; ++h) {
    HorseRecord a, b;
    std::memcpy(&a, file0.data() + sizeof a * h, sizeof a);
    std::memcpy(&b, file1.data() + sizeof b * h, sizeof b);
    EXPECT_EQ(a.rating, b.rating) << h;
    EXPECT_EQ(std::vector<int32_t>(a.places, a.places + 3), std::vector<int32_t>(b.places, b.places + 3)) << h;
  }
}

TEST(HorseNetworkTest, BothMachinesSeeTheSameRaces) { ExpectSameRaces("HorseNetworkTest", {}); }

// Each machine's player on automatic play: his own machine plays his turns and sends them, as at
// the controls (the other machine sees a player there); a silent seat would be dropped after the
// wait limit.
TEST(HorseNetworkTest, PlayersOnAutomaticPlayRaceFromTheirOwnMachines) {
  ExpectSameRaces("HorseNetworkAutomatic", {{"NODE_AUTO", "1"}, {"LR_NET_WAIT_LIMIT", "20000"}});
}

}  // namespace
