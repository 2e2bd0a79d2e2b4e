// The dice gamble in network games on loopback: each machine is its own process with the real
// session, message layer, gathering and gamble. Three machines see the same seats and the same dice
// in every game (players who join, players short of the fee, computers alone resolved without a
// screen); two machines end every game with the same checksums, although no checksum exchange runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"

namespace {

// Runs the machines to the end (each must end cleanly within the limit) and returns their reports.
std::vector<std::string> RunGame(const std::string& name, int machines, int turns, const std::string& automatic = "0") {
  const std::string dir = lrtest::scratch_dir(name);
  for (int m = 0; m < machines; ++m) lrtest::write_file(dir + "/node" + std::to_string(m) + "/keep", "");
  return lrtest::run_loopback_game(lrtest::sibling_program("dice_node"), dir, machines,
                                   {{"LR_NET_MASTERS", "1,3,5,0"},
                                    {"LR_NET_WAIT_LIMIT", automatic == "1" ? "20000" : "60000"},
                                    {"LR_DATA_DIR", lrtest::game_dir()},
                                    {"NODE_TURNS", std::to_string(turns)},
                                    {"NODE_AUTO", automatic}},
                                   200);
}
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  return lrtest::lines_starting(text, prefix);
}

class DiceNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!lrtest::file_exists(lrtest::game_dir() + "/dicegame/background.pic1")) GTEST_SKIP() << "no game folder";
  }
};

TEST_F(DiceNetworkTest, ThreeMachinesSeeTheSameSeatsAndDiceInEveryGame) {
  constexpr int kTurns = 6;
  const std::vector<std::string> r = RunGame("DiceThreeMachines", 3, kTurns);
  const std::vector<std::string> turns0 = Lines(r[0], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << r[0];
  for (int m = 1; m < 3; ++m) EXPECT_EQ(Lines(r[m], "turn "), turns0) << r[0] << "\n---\n" << r[m];
  for (int m = 0; m < 3; ++m) EXPECT_NE(Lines(r[m], "end ")[0].find("dropped 0"), std::string::npos) << r[m];
  // The games were played, on screen (a player joined) and silently (computers alone).
  int shown = 0, silent = 0;
  for (const std::string& l : turns0) {
    shown += l.find("played 1 shown 1") != std::string::npos;
    silent += l.find("played 1 shown 0") != std::string::npos;
  }
  EXPECT_GT(shown, 0) << r[0];
  EXPECT_GT(silent, 0) << r[0];
}

// Each machine's player on automatic play: his own machine rolls for him and tells the others,
// which see a player there; a silent seat would be dropped after the wait limit.
TEST_F(DiceNetworkTest, PlayersOnAutomaticPlayRollFromTheirOwnMachines) {
  constexpr int kTurns = 4;
  const std::vector<std::string> r = RunGame("DiceAutomatic", 3, kTurns, "1");
  const std::vector<std::string> turns0 = Lines(r[0], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << r[0];
  for (int m = 1; m < 3; ++m) EXPECT_EQ(Lines(r[m], "turn "), turns0) << r[0] << "\n---\n" << r[m];
  for (int m = 0; m < 3; ++m) EXPECT_NE(Lines(r[m], "end ")[0].find("over 0"), std::string::npos) << r[m];
  int shown = 0;
  for (const std::string& l : turns0) shown += l.find("played 1 shown 1") != std::string::npos;
  EXPECT_GT(shown, 0) << r[0];
}

TEST_F(DiceNetworkTest, TwoMachinesHaveEqualChecksumsAfterEachGame) {
  constexpr int kTurns = 4;
  const std::vector<std::string> r = RunGame("DiceTwoMachines", 2, kTurns);
  const std::vector<std::string> turns0 = Lines(r[0], "turn "), turns1 = Lines(r[1], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << r[0];
  EXPECT_EQ(turns0, turns1) << r[0] << "\n---\n" << r[1];
  // The cash moved: the checksums of the first and last turn differ.
  EXPECT_NE(turns0.front().substr(turns0.front().find("sums")), turns0.back().substr(turns0.back().find("sums")));
}

}  // namespace
