// The lock-step field war between real processes on loopback, each with the real session, message
// layer and field-war link (field_war_node): two scripted players fight to the end with the same
// model hash at every step; a machine that stalls past the ten-second step time-out makes the
// other wait, not go on alone; a fighter whose process dies mid-battle leaves the other to finish
// against the computer, and a watching third machine gets that result.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"

namespace {

std::string ReadReport(const std::string& dir, int member) {
  return lrtest::read_file(dir + "/node" + std::to_string(member) + "/report.txt");
}

std::vector<std::string> RunNodes(const std::string& name, int players, const std::map<int, std::map<std::string, std::string>>& extra,
                             int limit, std::vector<lrtest::NodeExit>* exits) {
  const std::string dir = lrtest::scratch_dir(name);
  lrtest::write_node_messages(dir, players);
  const uint16_t port = lrtest::free_loopback_port();
  std::vector<std::map<std::string, std::string>> envs;
  for (int m = 0; m < players; ++m) {
    auto env = lrtest::node_settings(dir, m, players, port);
    if (extra.count(m))
      for (const auto& [k, v] : extra.at(m)) env[k] = v;
    envs.push_back(env);
  }
  *exits = lrtest::run_processes(lrtest::sibling_program("field_war_node"), envs, limit);
  std::vector<std::string> reports;
  for (int m = 0; m < players; ++m) reports.push_back(ReadReport(dir, m));
  return reports;
}

TEST(FieldWarNetworkTest, TwoPlayersFightTheSameBattleStepByStep) {
  std::vector<lrtest::NodeExit> exits;
  const auto r = RunNodes("FieldWarTwo", 2, {}, 120, &exits);
  for (size_t i = 0; i < exits.size(); ++i) EXPECT_TRUE(lrtest::exited_cleanly(exits[i])) << r[i];
  const auto a = lrtest::lines_starting(r[0], "step "), b = lrtest::lines_starting(r[1], "step ");
  ASSERT_GT(a.size(), 10u) << r[0];
  EXPECT_EQ(a, b);
  const auto endA = lrtest::lines_starting(r[0], "battle over"), endB = lrtest::lines_starting(r[1], "battle over");
  ASSERT_EQ(endA.size(), 1u);
  ASSERT_EQ(endB.size(), 1u);
  EXPECT_EQ(endA, endB);
  for (const auto& report : r) EXPECT_NE(report.find("end dropped 0"), std::string::npos) << report;
}

TEST(FieldWarNetworkTest, AStalledMachineMakesTheOtherWaitNotDiverge) {
  std::vector<lrtest::NodeExit> exits;
  const auto r = RunNodes("FieldWarStall", 2, {{1, {{"NODE_DELAY_AT", "8"}, {"NODE_DELAY_MS", "10500"}}}}, 150, &exits);
  for (size_t i = 0; i < exits.size(); ++i) EXPECT_TRUE(lrtest::exited_cleanly(exits[i])) << r[i];
  const auto a = lrtest::lines_starting(r[0], "step "), b = lrtest::lines_starting(r[1], "step ");
  ASSERT_GT(a.size(), 10u) << r[0];
  EXPECT_EQ(a, b);
  EXPECT_EQ(lrtest::lines_starting(r[0], "battle over"), lrtest::lines_starting(r[1], "battle over"));
}

TEST(FieldWarNetworkTest, AFighterKilledMidBattleLeavesTheOtherToFinishAgainstTheComputer) {
  std::vector<lrtest::NodeExit> exits;
  const auto r = RunNodes("FieldWarKilled", 3, {{1, {{"NODE_DIE_AT", "10"}}}}, 150, &exits);
  EXPECT_NE(r[1].find("dying at step 10"), std::string::npos) << r[1];
  const auto end = lrtest::lines_starting(r[0], "battle over");
  ASSERT_EQ(end.size(), 1u) << r[0];
  EXPECT_NE(end[0].find(" other 2"), std::string::npos) << end[0];  // the defender's side went to the computer
  const auto steps = lrtest::lines_starting(r[0], "step ");
  EXPECT_GT(steps.size(), 10u);
  // The steps before the death are the dead machine's steps too.
  const auto dead = lrtest::lines_starting(r[1], "step ");
  ASSERT_GE(dead.size(), 9u);
  for (size_t i = 0; i < dead.size(); ++i) EXPECT_EQ(dead[i], steps[i]);
  // The watching machine takes the surviving fighter's result.
  const size_t at = end[0].find("result ");
  ASSERT_NE(at, std::string::npos);
  const std::string result = end[0].substr(at + 7, 1);
  EXPECT_NE(r[2].find("watched result " + result), std::string::npos) << r[2];
  EXPECT_TRUE(lrtest::exited_cleanly(exits[0])) << r[0];
  EXPECT_TRUE(lrtest::exited_cleanly(exits[2])) << r[2];
}

}  // namespace
