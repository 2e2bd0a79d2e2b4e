// The network game's result for the lobby's report: the cities that exist, and a score per seat by
// the kind of game (the network ranking, or the account game's all-or-nothing), a seat whose player
// left scoring nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/net_end.h"
#include "netplay/net_game.h"

namespace {

class NetGameResult : public ::testing::Test {
 protected:
  void SetUp() override {
    for (MasterRecord& r : MasterRecords) r = MasterRecord{};
    for (CityRecord& c : CityRecords) c = CityRecord{};
    for (int c = 0; c < 5; ++c) CityRecords[c].exists = 1;
    for (int s = 0; s < NET_SEATS; ++s) {
      NetSeats[s] = NetSeat{};
      SeatTable[s] = -1;
    }
    // Three players in network seats 0-2 with masters 4, 5 and 6; the computer's master 7.
    for (int s = 0; s < 3; ++s) {
      NetSeats[s].inUse = 1;
      NetSeats[s].master = 4 + s;
      SeatTable[s] = 4 + s;
      MasterRecords[4 + s].defined = MasterRecords[4 + s].inPlay = 1;
      MasterRecords[4 + s].controller = s == 0 ? CONTROL_LOCAL : CONTROL_REMOTE;
      Masters.SetCash(4 + s, 1000 * (s + 1));
    }
    SeatTable[3] = 7;
    MasterRecords[7].defined = MasterRecords[7].inPlay = 1;
    MasterRecords[7].controller = CONTROL_COMPUTER;
    GameResult = GameResultRecord{};
    NetEndScreenFlag = 0;
  }
  void TearDown() override {
    HostFlag = 0;
    NetEndScreenFlag = 0;
    for (NetSeat& s : NetSeats) s = NetSeat{};
  }
};

TEST_F(NetGameResult, HostedGameScoresByRankingAndALeaverScoresNothing) {
  HostFlag = 1;
  NetSeats[2].inUse = 0;  // the third player left
  NetSeats[2].state = SEAT_LEFT;
  const int32_t before = NetGameResultReports();
  ReportNetGameResult();
  EXPECT_EQ(NetGameResultReports() - before, 1);
  EXPECT_EQ(GameResult.cities, 5);
  EXPECT_GT(GameResult.score[0], 0);
  EXPECT_GT(GameResult.score[1], GameResult.score[0]) << "more cash, a higher score";
  EXPECT_EQ(GameResult.score[2], 0) << "a player who left";
  EXPECT_EQ(GameResult.score[3], 0) << "no player in the seat";
  for (int s = 0; s < 4; ++s) EXPECT_EQ(NetGameScores[s], GameResult.score[s]);
}

TEST_F(NetGameResult, AccountGameScoresAllOrNothing) {
  HostFlag = 0;
  struct Case {
    const char* what;
    int32_t computerOut;
    int32_t expected;
  } cases[] = {{"lost: the computer's master stands", 0, 0}, {"won: the computer's master is out", 1, 1111111111}};
  for (const Case& c : cases) {
    NetEndScreenFlag = c.computerOut;
    ReportNetGameResult();
    for (int s = 0; s < 3; ++s) EXPECT_EQ(GameResult.score[s], c.expected) << c.what << " seat " << s;
    EXPECT_EQ(GameResult.score[3], 0) << c.what;
  }
}

}  // namespace
