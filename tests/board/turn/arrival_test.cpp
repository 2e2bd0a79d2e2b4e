// Arrival at a cell on a small board: the order of the stops, the own-city stop by controller and
// machine, the joined game's rule for humans' cities, and the sync points of a network game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "venues/services/hotel.h"
#include "board/turn/arrival.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "board/walk_fixture.h"
#include "board/computer/computer_player.h"
#include "support/test_support.h"
#include "foundation/record_tables.h"
#include "foundation/textwriter.h"
#include "board/turn/battle_entries.h"
#include "netplay/net_layer.h"

using lrtest::MapFixture;
using Calls = std::vector<std::string>;

namespace {

class ArrivalTest : public lrtest::BoardEngineTest {
 protected:
  void SetUp() override {
    BoardEngineTest::SetUp();
    BoardCallAnswers.clear();
    // The board messages, line n reading "[n %s %s]".
    std::string msg;
    for (int n = 0; n < 40; ++n) msg += "[" + std::to_string(n) + " %s %s]\n";
    lrtest::write_file(dir_ + "/msg/hx6v.msg", msg);
    // A plain cell's normal event: one good cash line.
    lrtest::write_file(dir_ + "/event/nevent.txt", "[0,1,5,0,0,9,0,500,0,0,-1,found %s]\n");
    MapFixture m(8, 4);
    for (int x = 0; x < 8; ++x) m.road(x, 1);
    Load(m);
    Seat(0, 0, 2, 1, 3);
    Seat(1, 1, 6, 1, 3);
    CurrentMaster = 0;
    City(5, -1, {Cell(2, 1)});
  }
  Calls Arrive() {
    BoardCallLog.clear();
    ArriveAtCell();
    return BoardCallLog;
  }
};

TEST_F(ArrivalTest, OwnCityStopByControllerAndMachine) {
  const std::string cell = std::to_string(Cell(2, 1));
  struct Case {
    const char* what;
    int32_t controller, net, server;
    Calls calls;
  } cases[] = {
      // The test folder has no city screen pictures: the screen ends at once.
      {"local human: the city screen", CONTROL_LOCAL, 0, 0, {}},
      {"computer on one machine", CONTROL_COMPUTER, 0, 0, {}},
      {"computer on the server: decided and sent", CONTROL_COMPUTER, 1, 1,
       {"SyncBarrier 1", "SyncBarrier 3", "SendNetMessage 104 1208",
        "SyncBarrier 2", "SyncBarrier 4"}},
      {"computer seen from a client: waits", CONTROL_COMPUTER, 1, 0,
       {"SyncBarrier 1", "SyncBarrier 3", "WaitForRemoteCityVisit 5", "SyncBarrier 2",
        "SyncBarrier 4"}},
      {"remote human: waits", CONTROL_REMOTE, 1, 1,
       {"SyncBarrier 1", "SyncBarrier 3", "WaitForRemoteCityVisit 5", "SyncBarrier 2",
        "SyncBarrier 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MasterRecords[0].controller = c.controller;
    NetGameFlag = c.net;
    IsNetServer = c.server;
    CityRecords[5].owner = -1;
    EXPECT_EQ(Arrive(), c.calls);
  }
}

TEST_F(ArrivalTest, AJoinedGamesHumanMeetsAnotherHumansCityAsAPlainCell) {
  NetGameFlag = 1;
  HostFlag = 0;
  MasterRecords[0].controller = CONTROL_LOCAL;
  MasterRecords[1].controller = CONTROL_REMOTE;
  CityRecords[5].owner = 1;
  const std::string cell = std::to_string(Cell(2, 1));
  EXPECT_EQ(Arrive(), (Calls{"SyncBarrier 1", "SyncBarrier 3", "SendNetMessage 701 168",
                             "SyncBarrier 4"}));  // this machine decides the event and sends it
  // A hosted game, or a computer owner: the walk-by, with the decision countdown for the local human.
  HostFlag = 1;
  Masters.SetSoldiers(0, 0);    // no soldiers: the city is not offered empty
  EXPECT_EQ(Arrive(), (Calls{"SyncBarrier 1", "SyncBarrier 3", "StartDecisionTimer 3",
                             "SyncBarrier 11", "SendNetMessage 106 4", "SyncBarrier 12", "SyncBarrier 10",
                             "SyncBarrier 4"}));
  // Without a live network link the walk-by's screens end at once: nothing is paid.
  EXPECT_EQ(Masters.GetFame(0), 0);
}

TEST_F(ArrivalTest, PlainCellGivesANormalEventAndClearsTheStratagemTargets) {
  CellStates[Cell(3, 1)].kind = kCellPlain;
  MasterRecords[0].cell = Cell(3, 1);
  MethodUseState.targetCity = 4;
  TurnPhase = 2;
  Masters.SetLuck(0, 100);  // always a good event
  const int32_t cash = Masters.GetCash(0);
  EXPECT_EQ(Arrive(), Calls{});
  EXPECT_EQ(Masters.GetCash(0), cash + 500);
  EXPECT_EQ(TurnPhase, 0);
  // A venue stop ends by forgetting the stratagem's targets.
  // The hotel, whose screen ends at once without its pictures in the test folder.
  CellStates[Cell(3, 1)].kind = 9;
  EXPECT_EQ(Arrive(), (Calls{}));
  EXPECT_EQ(Hotel.visitor, 0);
  EXPECT_EQ(MethodUseState.targetCity, -1);
}

TEST_F(ArrivalTest, AnUnownedCityTakenShowsItsMessageAndARivalsCityAsksAgainAfterALostBattle) {
  MasterRecords[0].controller = CONTROL_COMPUTER;
  // Enough generals in his reserve that the computer stations one and keeps the city.
  for (int g = 50; g < 56; ++g) {
    GeneralRecords[g].owner = 0;
    GeneralRecords[g].place = PLACE_RESERVE;
    GeneralRecords[g].lord = 0;
    NegatedSet(GeneralRecords[g].maxHp, 100, STAT_MAX);
    NegatedSet(GeneralRecords[g].hp, 100, STAT_MAX);
  }
  Arrive();
  EXPECT_EQ(CityRecords[5].owner, 0);
  EXPECT_STREQ(PopupMessage.full, "22 M0 C5");  // line 22 with the master's and the city's names
  CityRecords[5].owner = 1;
  // A siege (the computer's stratagem intent) that asks for the walk-by again; the passer, without
  // soldiers and owing no toll, then pays (the empty city is not offered to him).
  Masters.SetSoldiers(0, 0);
  AiSiegeIntent = 1;
  BoardCallAnswers = {0};
  const std::string cell = std::to_string(Cell(2, 1));
  EXPECT_EQ(Arrive(), (Calls{"EnterSiege 0 5"}));
  EXPECT_EQ(Masters.GetFame(0), 10);
  Masters.SetFame(0, 0);
  // The walk-by ends in payment (the toll itself is the toll rules' own test).
  Masters.SetCash(0, 100000);
  const int32_t toll = ComputeToll(0, 5);
  EXPECT_EQ(Arrive(), (Calls{}));
  EXPECT_EQ(Masters.GetCash(0), 100000 - toll);
  EXPECT_EQ(Masters.GetFame(0), 10);  // one machine: 10 fame for the toll
}

}  // namespace

namespace {

// A computer at a rival's empty city takes it by siege every time; sieges that keep asking for the
// walk-by again stop after the bound and the passer pays the toll (no fame: he did not choose it).
TEST_F(ArrivalTest, BattlesThatKeepAskingAgainEndInTheToll) {
  MasterRecords[0].controller = CONTROL_COMPUTER;
  City(5, 1, {Cell(2, 1)});
  Cities.SetCitySoldiers(5, 0);
  Masters.SetSoldiers(0, 500);
  Masters.SetCash(0, 100000);
  const int32_t toll = ComputeToll(0, 5);
  BoardCallAnswers = std::vector<int>(3 * kWalkByRounds, 0);
  const Calls calls = Arrive();
  EXPECT_EQ(static_cast<int>(std::count(calls.begin(), calls.end(), "EnterSiege 0 5")), kWalkByRounds);
  EXPECT_EQ(BoardCallAnswers.size(), static_cast<size_t>(2 * kWalkByRounds));  // no further battle asked
  EXPECT_EQ(Masters.GetCash(0), 100000 - toll);
  EXPECT_EQ(Masters.GetFame(0), 0);
  // Battles that end within the bound: no toll.
  BoardCallAnswers = {0, 0, 1};
  Masters.SetCash(0, 100000);
  const Calls again = Arrive();
  EXPECT_EQ(static_cast<int>(std::count(again.begin(), again.end(), "EnterSiege 0 5")), 3);
  EXPECT_EQ(Masters.GetCash(0), 100000);
}

}  // namespace
