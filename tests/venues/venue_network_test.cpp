// The bank, hospital, soldier draft and hotel in a two-machine network game on loopback: each
// machine is its own process with the real session, message layer and venue code. The visitor's
// machine applies its choice (a human's scripted one, or the computer's rule on the server) and sends
// the venue's result; the other machine applies what it receives. After every visit both machines
// have the same checksums, although no checksum exchange runs to repair a difference.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"

namespace {

// One report line: "turn T VENUE master M KIND before a b c after d e f cash A B deposit A B
// soldiers A B generals A B" (the visitor's values at entry and after the visit).
struct Turn {
  std::string venue, kind, before, after;
  int cash[2] = {}, deposit[2] = {}, soldiers[2] = {}, generals[2] = {};
};

Turn ParseTurn(const std::string& line) {
  std::istringstream in(line);
  std::string w, n;
  Turn t;
  in >> w >> n >> t.venue >> w >> n >> t.kind >> w;
  for (int i = 0; i < 3; ++i) t.before += (in >> w, w + " ");
  in >> w;
  for (int i = 0; i < 3; ++i) t.after += (in >> w, w + " ");
  for (int* v : {t.cash, t.deposit, t.soldiers, t.generals}) in >> w >> v[0] >> v[1];
  return t;
}

// What each venue's result must have done to the visitor, by either kind of visitor.
void ExpectVenueResult(const Turn& t, const std::string& line) {
  const int spent = t.cash[0] - t.cash[1];
  if (t.venue == "bank") {
    EXPECT_NE(t.deposit[0], t.deposit[1]) << line;
    EXPECT_EQ(t.cash[0] + t.deposit[0], t.cash[1] + t.deposit[1]) << line;
  } else if (t.venue == "hospital") {
    // A heal costs 100; a redemption 3,000 and brings the general back.
    EXPECT_TRUE((spent == 100 && t.generals[1] == t.generals[0]) || (spent == 3000 && t.generals[1] == t.generals[0] + 1))
        << line;
  } else if (t.venue == "draft") {
    EXPECT_GT(t.soldiers[1], t.soldiers[0]) << line;
    EXPECT_GT(spent, 0) << line;
  } else {
    EXPECT_EQ(t.generals[1], t.generals[0] + 1) << line;
    EXPECT_GT(spent, 0) << line;
  }
}

TEST(VenueNetworkTest, EachVenueVisitLeavesBothMachinesEqual) {
  const std::string dir = lrtest::scratch_dir("VenueNetworkTest");
  constexpr int kTurns = 12;
  lrtest::write_node_messages(dir, 2);
  const std::vector<std::string> report = lrtest::run_loopback_game(
      lrtest::sibling_program("venue_node"), dir, 2, {{"NODE_TURNS", std::to_string(kTurns)}}, 150);
  const std::vector<std::string> turns0 = lrtest::lines_starting(report[0], "turn "),
                                 turns1 = lrtest::lines_starting(report[1], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << report[0];
  ASSERT_EQ(turns1.size(), turns0.size()) << report[1];
  for (size_t i = 0; i < turns0.size(); ++i) EXPECT_EQ(turns0[i], turns1[i]) << "the machines differ after a visit";
  const std::vector<std::string> end0 = lrtest::lines_starting(report[0], "end "),
                                 end1 = lrtest::lines_starting(report[1], "end ");
  ASSERT_EQ(end0.size(), 1u);
  EXPECT_EQ(end0, end1);
  EXPECT_NE(end0[0].find("dropped 0"), std::string::npos) << end0[0];
  // Every visit changed the game as its venue does (the lines are alike, so the result was applied
  // on both sides), and every venue was visited by a human and by the computer.
  std::set<std::string> seen;
  for (const std::string& line : turns0) {
    const Turn t = ParseTurn(line);
    EXPECT_NE(t.before, t.after) << "the visit changed nothing: " << line;
    ExpectVenueResult(t, line);
    seen.insert(t.venue + " " + t.kind);
  }
  for (const char* venue : {"bank", "hospital", "draft", "hotel"})
    for (const char* kind : {"human", "computer"}) EXPECT_TRUE(seen.count(std::string(venue) + " " + kind)) << venue << " " << kind;
}

}  // namespace
