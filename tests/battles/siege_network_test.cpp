// Three machines of a network game on loopback, each its own process with the real session, message
// layer, siege launch and engine: the players of seats 0 and 1 fight a siege in lock step and every
// round starts in the same state on both machines; seat 2's machine watches, gets the soldier counts
// and the result. A player killed in the middle of the battle leaves the other to finish against the
// computer, and the machines that stay hold one game.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> Reports(const std::string& dir, int players) {
  std::vector<std::string> out;
  for (int m = 0; m < players; ++m) out.push_back(lrtest::read_file(dir + "/node" + std::to_string(m) + "/report.txt"));
  return out;
}

std::string Last(const std::vector<std::string>& lines) { return lines.empty() ? std::string() : lines.back(); }

TEST(SiegeNetworkTest, TwoPlayersInLockStepAndAWatcher) {
  const std::string dir = lrtest::scratch_dir("SiegeNetworkTwoPlayers");
  lrtest::write_node_messages(dir, 3);
  const std::vector<std::string> report =
      lrtest::run_loopback_game(lrtest::sibling_program("siege_node"), dir, 3, {{"LR_NET_WAIT_LIMIT", "20000"}}, 120);
  const auto rounds0 = lrtest::lines_starting(report[0], "round "), rounds1 = lrtest::lines_starting(report[1], "round ");
  ASSERT_GE(rounds0.size(), 2u) << report[0];
  EXPECT_EQ(rounds0, rounds1) << "every round starts in one state on both players' machines";
  EXPECT_TRUE(lrtest::lines_starting(report[2], "round ").empty()) << "the watcher plays nothing";
  EXPECT_EQ(Last(lrtest::lines_starting(report[0], "mode ")), "mode lock step, send");
  EXPECT_EQ(Last(lrtest::lines_starting(report[1], "mode ")), "mode lock step, wait");
  EXPECT_EQ(Last(lrtest::lines_starting(report[2], "mode ")), "mode watch");
  const std::string result = Last(lrtest::lines_starting(report[0], "result "));
  for (int m = 1; m < 3; ++m) EXPECT_EQ(Last(lrtest::lines_starting(report[m], "result ")), result) << report[m];
  // The watcher saw the counts of the last round start.
  const std::string lastRound = rounds0.back();
  const std::string counts = lastRound.substr(lastRound.find(" soldiers ") + 10);
  EXPECT_EQ(Last(lrtest::lines_starting(report[2], "watched ")), "watched " + counts);
  const std::string game = Last(lrtest::lines_starting(report[0], "game "));
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(Last(lrtest::lines_starting(report[m], "game ")), game) << report[m];
    EXPECT_NE(report[m].find("end dropped 0"), std::string::npos) << report[m];
  }
}

// The attacker's player on automatic play: his machine still plays the lock step, the computer plays
// his war card there as it would a computer master's, and his machine sends the watcher the counts.
TEST(SiegeNetworkTest, AnAttackerOnAutomaticPlayPlaysHisCardAndFeedsTheWatcher) {
  const std::string dir = lrtest::scratch_dir("SiegeNetworkAuto");
  lrtest::write_node_messages(dir, 3);
  const std::vector<std::string> report = lrtest::run_loopback_game(
      lrtest::sibling_program("siege_node"), dir, 3, {{"LR_NET_WAIT_LIMIT", "20000"}, {"NODE_AUTO_SEAT", "0"}}, 120);
  const auto rounds0 = lrtest::lines_starting(report[0], "round "), rounds1 = lrtest::lines_starting(report[1], "round ");
  ASSERT_GE(rounds0.size(), 2u) << report[0];
  EXPECT_EQ(rounds0, rounds1);
  EXPECT_EQ(Last(lrtest::lines_starting(report[0], "mode ")), "mode lock step, send");
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(Last(lrtest::lines_starting(report[m], "cards ")), "cards -1 34") << "node " << m << "\n" << report[m];
    EXPECT_EQ(Last(lrtest::lines_starting(report[m], "game ")), Last(lrtest::lines_starting(report[0], "game ")));
  }
  const std::string lastRound = rounds0.back();
  EXPECT_EQ(Last(lrtest::lines_starting(report[2], "watched ")),
            "watched " + lastRound.substr(lastRound.find(" soldiers ") + 10));
}

TEST(SiegeNetworkTest, APlayerKilledMidBattleLeavesTheOtherToFinish) {
  const std::string dir = lrtest::scratch_dir("SiegeNetworkKilled");
  lrtest::write_node_messages(dir, 3);
  const uint16_t port = lrtest::free_loopback_port();
  std::vector<std::map<std::string, std::string>> envs;
  for (int m = 0; m < 3; ++m) {
    envs.push_back(lrtest::node_settings(dir, m, 3, port));
    envs.back()["LR_NET_WAIT_LIMIT"] = "20000";
  }
  envs[1]["NODE_DIE_ROUND"] = "3";
  const std::vector<lrtest::NodeExit> exits = lrtest::run_processes(lrtest::sibling_program("siege_node"), envs, 120);
  for (const lrtest::NodeExit& e : exits) EXPECT_FALSE(e.timedOut);
  const std::vector<std::string> report = Reports(dir, 3);
  const auto rounds0 = lrtest::lines_starting(report[0], "round "), rounds1 = lrtest::lines_starting(report[1], "round ");
  ASSERT_EQ(rounds1.size(), 3u) << report[1];
  ASSERT_GT(rounds0.size(), 3u) << report[0];
  // Up to the drop both machines were in lock step; then the attacker's machine finished alone.
  EXPECT_EQ(std::vector<std::string>(rounds0.begin(), rounds0.begin() + 3), rounds1);
  EXPECT_TRUE(lrtest::lines_starting(report[1], "result ").empty());
  const std::string result = Last(lrtest::lines_starting(report[0], "result "));
  ASSERT_FALSE(result.empty()) << report[0];
  EXPECT_EQ(Last(lrtest::lines_starting(report[2], "result ")), result) << report[2];
  EXPECT_EQ(Last(lrtest::lines_starting(report[2], "game ")), Last(lrtest::lines_starting(report[0], "game ")));
  EXPECT_TRUE(lrtest::exited_cleanly(exits[0])) << report[0];
  EXPECT_TRUE(lrtest::exited_cleanly(exits[2])) << report[2];
}

}  // namespace
