// Store visits in a two-machine network game on loopback: each machine is its own process with the
// real session, message layer and store code. Visits by either side's human and by a computer master
// (decided on the server) leave both machines with the same checksums after every turn, although no
// checksum exchange runs to repair a difference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"

namespace {

TEST(StoreNetworkTest, VisitsByEitherSideLeaveBothMachinesEqual) {
  const std::string dir = lrtest::scratch_dir("StoreNetworkTest");
  constexpr int kTurns = 12;
  lrtest::write_node_messages(dir, 2);
  // Both must finish on their own within the limit; a hung machine fails the test.
  const std::vector<std::string> report = lrtest::run_loopback_game(
      lrtest::sibling_program("store_node"), dir, 2, {{"NODE_TURNS", std::to_string(kTurns)}}, 150);
  const std::vector<std::string> turns0 = lrtest::lines_starting(report[0], "turn "), turns1 = lrtest::lines_starting(report[1], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << report[0];
  EXPECT_EQ(turns0, turns1) << report[0] << "\n---\n" << report[1];
  const std::vector<std::string> end0 = lrtest::lines_starting(report[0], "end "), end1 = lrtest::lines_starting(report[1], "end ");
  ASSERT_EQ(end0.size(), 1u);
  EXPECT_EQ(end0, end1);
  EXPECT_NE(end0[0].find("dropped 0"), std::string::npos) << end0[0];
  // Every store was visited by both kinds of visitor, and the records did change.
  EXPECT_NE(turns0.front().substr(turns0.front().find("sums")), turns0.back().substr(turns0.back().find("sums")));
}

}  // namespace
