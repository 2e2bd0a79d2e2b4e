// Two machines of a network game on loopback, each its own process with the real session and message
// layer: the machine that fought a siege, a field war and a duel sends each result; the other takes
// each (in another order) and then holds the same records, byte for byte, apart from the controller
// words, which stay its own view of who plays each side.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"

namespace {

struct RecordLine {
  std::string head;  // "siege result 0 defence 275", ...
  std::string hash;
  int controllers[2] = {-1, -1};
};

RecordLine Parse(const std::string& line) {
  RecordLine r;
  const size_t at = line.find(" record ");
  r.head = line.substr(0, at);
  std::istringstream in(line.substr(at));
  std::string w;
  in >> w >> r.hash >> w >> r.controllers[0] >> r.controllers[1];
  return r;
}

TEST(BattleNetworkTest, AResultRecordArrivesWholeWithTheReceiversControllerWordsKept) {
  const std::string dir = lrtest::scratch_dir("BattleNetworkTest");
  lrtest::write_node_messages(dir, 2);
  const std::vector<std::string> report =
      lrtest::run_loopback_game(lrtest::sibling_program("battle_node"), dir, 2, {}, 120);
  for (const char* kind : {"siege ", "field ", "duel "}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> a = lrtest::lines_starting(report[0], kind), b = lrtest::lines_starting(report[1], kind);
    ASSERT_EQ(a.size(), 1u) << report[0];
    ASSERT_EQ(b.size(), 1u) << report[1];
    const RecordLine sent = Parse(a[0]), got = Parse(b[0]);
    EXPECT_EQ(sent.head, got.head);  // the result word (and the siege's defence)
    EXPECT_EQ(sent.hash, got.hash);  // every other byte
    // Seat 0's master attacks: on his machine he plays here (0) and the owner elsewhere (1); the
    // receiving machine keeps its own view.
    EXPECT_EQ(sent.controllers[0], 0);
    EXPECT_EQ(sent.controllers[1], 1);
    EXPECT_EQ(got.controllers[0], 1);
    EXPECT_EQ(got.controllers[1], 0);
  }
  for (const std::string& r : report) EXPECT_NE(r.find("end dropped 0"), std::string::npos) << r;
}

}  // namespace
