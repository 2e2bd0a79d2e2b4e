// Studies in a two-machine network game on loopback: each machine is its own process with the real
// session, message layer and study stores. Studies by either side's human (reels drawn on his own
// machine only) and by a computer master (decided on the server) leave both machines with the same
// checksums after every turn, although no checksum exchange runs to repair a difference.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"

namespace {

std::string Table(int rows, int kinds, int priceBase) {
  std::string t;
  for (int i = 0; i < rows; ++i) {
    const int group = i % 3 == 0 ? 1 : 0, lo = 1 + i % 3, hi = lo + i % 2;
    t += "[" + std::to_string(i) + ",T" + std::to_string(i) + "," + std::to_string(priceBase + 37 * i) + ",2," +
         std::to_string(group) + "," + std::to_string(i % kinds) + "," + std::to_string(lo) + "," +
         std::to_string(hi) + "]\n";
  }
  return t;
}

TEST(StudyNetworkTest, StudiesByEitherSideLeaveBothMachinesEqual) {
  const std::string dir = lrtest::scratch_dir("StudyNetworkTest");
  constexpr int kTurns = 8;
  for (int m = 0; m < 2; ++m) {
    const std::string nodeDir = dir + "/node" + std::to_string(m);
    lrtest::write_file(nodeDir + "/msg/net.msg", "[wait]\n[%s is at %s]\n");
    lrtest::write_file(nodeDir + "/data/bookstore.txt", Table(48, 4, 300));
    lrtest::write_file(nodeDir + "/data/kongfu.txt", Table(24, 2, 500));
  }
  const std::vector<std::string> report = lrtest::run_loopback_game(
      lrtest::sibling_program("study_node"), dir, 2, {{"NODE_TURNS", std::to_string(kTurns)}}, 150);
  const std::vector<std::string> turns0 = lrtest::lines_starting(report[0], "turn ");
  const std::vector<std::string> turns1 = lrtest::lines_starting(report[1], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << report[0];
  EXPECT_EQ(turns0, turns1) << report[0] << "\n---\n" << report[1];
  const std::vector<std::string> end0 = lrtest::lines_starting(report[0], "end ");
  const std::vector<std::string> end1 = lrtest::lines_starting(report[1], "end ");
  ASSERT_EQ(end0.size(), 1u) << report[0];
  EXPECT_EQ(end0, end1);
  EXPECT_NE(end0[0].find("dropped 0"), std::string::npos) << end0[0];
  // Both stores studied (the humans' turns and the rich computer's), and the records changed.
  int books = 0, skills = 0;
  const size_t at = end0[0].find("studies ");
  ASSERT_NE(at, std::string::npos) << end0[0];
  ASSERT_EQ(std::sscanf(end0[0].c_str() + at, "studies %d %d", &books, &skills), 2) << end0[0];
  EXPECT_GT(books, 0);
  EXPECT_GT(skills, 0);
  EXPECT_NE(turns0.front().substr(turns0.front().find("sums")), turns0.back().substr(turns0.back().find("sums")));
}

}  // namespace
