// The prepared start of a headless run: a file with a bad line changes nothing and says which line;
// a good one hands a city over with followers stationed, sets armies, cash and cards, and the first
// mover. (The walk to a city is played by the program's siege walk-by run.)
#include <gtest/gtest.h>

#include <string>

#include "board/rules_fixture.h"
#include "board/start_setup.h"

namespace {

class StartSetupTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    Seat(0, 0);
    Seat(1, 1, CONTROL_COMPUTER);
    for (int32_t& g : MasterRecords[1].party) g = -1;
    InParty(1, 0, 10);
    InParty(1, 1, 11);
    InParty(1, 2, 12);
    City(3, -1);
    Masters.SetSoldiers(0, 100);
  }
};

TEST_F(StartSetupTest, ABadLineRefusesTheWholeFile) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"soldiers 0 5000\nfly 0 3\n", "line 2: unknown command"},
      {"soldiers 0 5000\ncash 0\n", "line 2: expected 2 numbers"},
      {"soldiers 0 5000\ncash 0 12x\n", "line 2: bad number"},
      {"soldiers 0 5000\ncash 0 1 2\n", "line 2: expected 2 numbers"},
      {"soldiers 0 5000\nsoldiers 99 10\n", "line 2: index out of range"},
      {"soldiers 0 5000\n# a comment\nwalkto 0 4\n", "line 3: no such city"},
      {"soldiers 0 5000\ncity 3 1 3 500\n", "line 2: not so many followers"},
      {"soldiers 0 -5\n", "line 1: soldiers out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string why = ApplyStartSetupText(c.text);
    EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
    EXPECT_EQ(Masters.GetSoldiers(0), 100) << "nothing applied";
  }
}

TEST_F(StartSetupTest, CommandsApplied) {
  GameState.turnSeat = 0;
  CurrentMaster = 0;
  Masters.AddMethod(0, 5);
  Masters.AddWarMethod(0, 7);
  ASSERT_EQ(ApplyStartSetupText("soldiers 0 5000  # the army\ncash 0 777\nclearcards 0\nwarcard 0 33\n"
                                "city 3 1 2 650\nfirst 1\n"),
            "");
  EXPECT_EQ(Masters.GetSoldiers(0), 5000);
  EXPECT_EQ(Masters.GetCash(0), 777);
  EXPECT_EQ(Masters.CountMethods(0), 0);
  EXPECT_EQ(Masters.CountWarMethods(0), 1);
  EXPECT_GE(Masters.FindWarMethod(0, 33), 0);
  EXPECT_EQ(CityRecords[3].owner, 1);
  EXPECT_EQ(NegatedGet(CityRecords[3].soldiers, CITY_SOLDIERS_MAX), 650);
  // The first two followers went to the garrison; the master keeps himself and nobody else.
  EXPECT_EQ(Cities.CountGarrison(3), 2);
  for (int32_t g : {11, 12}) {
    EXPECT_EQ(GeneralRecords[g].place, 3);
    EXPECT_EQ(GeneralRecords[g].owner, 1);
  }
  EXPECT_EQ(Masters.CountParty(1), 1);
  EXPECT_EQ(GameState.turnSeat, 1);
  EXPECT_EQ(CurrentMaster, 1);
}

}  // namespace
