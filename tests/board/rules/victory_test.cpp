/*
 * Checks how masters, generals and cities drop out of play and how a stage ends. Each test sets up
 * seats, parties and cities in the global record tables, calls one rule and reads the same tables
 * back. A toll that cannot be paid costs the payer a follower or, if he has none, only marks him
 * in a queue; EliminateMaster is the separate step that gives up his cities and generals.
 * CheckVictory then judges the seats and the stage goal and reports through StageWon, StageLost
 * and StageWinner, which a test must reset before checking a second outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/rules/rules.h"
#include "board/rules_fixture.h"
#include "board/rules/victory.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"

namespace {

using rulestest::BoardRulesTest;

// Master 1 pays and master 2 owns city 6. The seats are 0 and 1, so seat and master numbers
// differ.
class TollTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    Seat(0, 1);  // payer
    Seat(1, 2);  // owner
    City(6, 2);
    NegatedSet(CityRecords[6].development, 20000, DEVELOPMENT_MAX);
    // The toll is computed here, not written as a number, so the tests follow the formula. A test
    // must not give the payer a follower with special skill 9 or toll boost days, since PayToll
    // would then charge something other than toll_.
    toll_ = ComputeToll(1, 6);
    ASSERT_GT(toll_, 0);
    Masters.SetCash(2, 1000);
    // Relations are indexed by the other master: this is how the owner feels about the payer.
    MasterRecords[2].relations[1] = 40;
  }
  int32_t toll_ = 0;
};

// Message files whose line n reads "n %s %s", so a popup shows which line it took.
void WriteNumberedMessages(const std::string& dir, const char* name, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "[" + std::to_string(i) + " %s %s]\r\n";
  lrtest::write_file(dir + "/msg/" + name, text);
}

// Cash equal to the toll is enough. The payer ends at 0 without being marked for elimination.
TEST_F(TollTest, ExactCashPaysTheOwnerWhoWarmsToThePayer) {
  WriteNumberedMessages(dir_, "hx6v.msg", 30);
  Masters.SetCash(1, toll_);
  PayToll(1, 6);
  char amount[24];
  // The expected amount goes through the formatter because toll_ is not a fixed number.
  TextFileReader::FormatEvenNumber(toll_, amount, sizeof amount);
  EXPECT_EQ(std::string(PopupMessage.full), "27 M1 " + std::string(amount));
  EXPECT_EQ(Masters.GetCash(1), 0);
  EXPECT_EQ(Masters.GetCash(2), 1000 + toll_);
  // A paid toll adds 10 to the relation, here 40 to 50. The second payment below would make it 60
  // if the owner were still in play.
  EXPECT_EQ(MasterRecords[2].relations[1], 50);
  EXPECT_EQ(EliminatedMaster, -1);
  // An owner out of play is paid, but his relation does not change.
  MasterRecords[2].inPlay = 0;
  Masters.SetCash(1, toll_ + 5);
  PayToll(1, 6);
  EXPECT_EQ(Masters.GetCash(1), 5);
  EXPECT_EQ(Masters.GetCash(2), 1000 + 2 * toll_);
  EXPECT_EQ(MasterRecords[2].relations[1], 50);
}

TEST_F(TollTest, OneShortLosesAllCashAndTheMostAttachedFollower) {
  WriteNumberedMessages(dir_, "fight.msg", 20);
  InParty(1, 0, 10);
  InParty(1, 1, 11);
  InParty(1, 2, 12);
  InParty(1, 3, 13);
  // Generals 12 and 13 tie at affinity 3 for master 1, and the lower slot decides, so 12 leaves.
  // General 10 in slot 0 is the master's own and cannot be lost this way.
  GeneralRecords[11].affinity[1] = 1;
  GeneralRecords[12].affinity[1] = 3;
  GeneralRecords[13].affinity[1] = 3;
  GeneralRecords[12].freedCount = 2;
  Masters.SetCash(1, toll_ - 1);
  PayToll(1, 6);
  EXPECT_EQ(Masters.GetCash(1), 0);
  EXPECT_EQ(Masters.GetCash(2), 1000);  // the owner gets nothing
  // The party closes up behind the lost follower: 13 moves from slot 3 to slot 2.
  EXPECT_EQ(std::vector<int32_t>(MasterRecords[1].party, MasterRecords[1].party + PARTY_SLOTS),
            (std::vector<int32_t>{10, 11, 13, -1, -1, -1, -1}));
  EXPECT_EQ(GeneralRecords[12].place, PLACE_RESERVE);
  EXPECT_EQ(GeneralRecords[12].owner, OWNER_FREE);
  EXPECT_EQ(GeneralRecords[12].freedCount, 3);
  EXPECT_EQ(EliminatedMaster, -1);
  EXPECT_EQ(std::string(PopupMessage.full), "15 M1 G12");
}

TEST_F(TollTest, ShortWithoutAFollowerIsMarkedForElimination) {
  InParty(1, 0, 10);  // only his own general
  Masters.SetCash(1, toll_ - 1);
  PayToll(1, 6);
  EXPECT_EQ(Masters.GetCash(1), 0);
  EXPECT_EQ(EliminatedMaster, 1);
  // PayToll only marks the master; his party is untouched until EliminateMaster runs.
  EXPECT_EQ(MasterRecords[1].party[0], 10);
}

// Two masters put out in one turn are both handled, in the order they were marked, each once.
TEST_F(TollTest, TwoMastersShortInOneTurnAreBothMarked) {
  InParty(1, 0, 10);
  Seat(3, 3);
  InParty(3, 0, 30);
  Masters.SetCash(1, toll_ - 1);
  Masters.SetCash(3, 0);
  PayToll(1, 6);
  PayToll(3, 6);
  PayToll(1, 6);  // marked once
  // The first master marked stays current while later ones wait. NextEliminated makes the next one
  // current and gives -1 once none is left.
  EXPECT_EQ(EliminatedMaster, 1);
  EXPECT_EQ(NextEliminated(), 3);
  EXPECT_EQ(NextEliminated(), -1);
  MarkEliminated(5);
  ClearEliminated();
  EXPECT_EQ(EliminatedMaster, -1);
  EXPECT_EQ(NextEliminated(), -1);
}

TEST_F(BoardRulesTest, DeathClearsPartyAndGarrisonSlotsButALordKeepsHis) {
  Seat(0, 0);
  InParty(0, 0, 1);
  GeneralRecords[1].lord = 1;
  InParty(0, 1, 2);
  InParty(0, 2, 3);
  City(4, 0);
  // The third argument is the general's place, here city 4. The garrison slots must be filled by
  // hand to match.
  General(5, 0, 4);
  General(6, 0, 4);
  CityRecords[4].garrison[0] = 5;
  CityRecords[4].garrison[1] = 6;
  EXPECT_EQ(CheckGeneralDeath(2, 0), 0);  // alive
  for (int g : {1, 2, 5}) NegatedSet(GeneralRecords[g].hp, 0, 100);
  EXPECT_EQ(CheckGeneralDeath(1, 0), 1);
  EXPECT_EQ(CheckGeneralDeath(2, 0), 1);
  EXPECT_EQ(CheckGeneralDeath(5, 0), 1);
  // Lord 1 is dead but keeps slot 0. General 2 is removed and 3 moves up from slot 2 to slot 1.
  EXPECT_EQ(std::vector<int32_t>(MasterRecords[0].party, MasterRecords[0].party + 3), (std::vector<int32_t>{1, 3, -1}));
  EXPECT_EQ(GeneralRecords[1].place, PLACE_DEAD);
  EXPECT_EQ(GeneralRecords[2].place, PLACE_DEAD);
  // The slot is emptied but general 6 stays in slot 1. Closing such gaps is done by
  // AbandonEmptyCity.
  EXPECT_EQ(CityRecords[4].garrison[0], -1);  // not packed here
  EXPECT_EQ(CityRecords[4].garrison[1], 6);
}

TEST_F(BoardRulesTest, ACityWhoseGeneralsAllLeftIsAbandoned) {
  Seat(0, 0);
  City(9, 0);
  NegatedSet(CityRecords[9].development, 5000, DEVELOPMENT_MAX);
  CityRecords[9].garrisonCap = 1000;
  Cities.SetCitySoldiers(9, 301);
  Masters.SetSoldiers(0, 10);
  CityRecords[9].buildings[0] = 4;
  General(20, 0, 9);
  General(21, 0, PLACE_PARTY);  // moved on: his slot still names him
  CityRecords[9].garrison[1] = 21;
  CityRecords[9].garrison[3] = 20;
  // Slot 1 names general 21, who is in a party, so it is dropped. General 20 really is in city 9
  // and moves from slot 3 to slot 0, and one general is enough to keep the city.
  EXPECT_EQ(AbandonEmptyCity(9), 0);
  EXPECT_EQ(std::vector<int32_t>(CityRecords[9].garrison, CityRecords[9].garrison + 5),
            (std::vector<int32_t>{20, -1, -1, -1, -1}));
  // Place 3 is another city, so the last garrison entry no longer holds and the city is given up.
  GeneralRecords[20].place = 3;
  EXPECT_EQ(AbandonEmptyCity(9), 1);
  EXPECT_EQ(CityRecords[9].garrison[0], -1);
  EXPECT_EQ(CityRecords[9].owner, -1);
  // Half of the 301 soldiers go back to the owner, giving 10 + 150 = 160; the rest are lost with
  // the city.
  EXPECT_EQ(Masters.GetSoldiers(0), 10 + 150);  // half, rounded down
  EXPECT_EQ(CityRecords[9].buildings[0], -1);
  EXPECT_EQ(Cities.GetCitySoldiers(9), 0);
}

TEST_F(BoardRulesTest, EliminationFreesCitiesAndTheGeneralsNotBoundToHim) {
  Seat(0, 2);
  City(1, 2);
  General(30, 2, 1);
  CityRecords[1].garrison[0] = 30;
  CityRecords[1].buildings[1] = 7;
  InParty(2, 0, 31);
  GeneralRecords[31].lord = 1;
  InParty(2, 1, 32);
  General(33, 2);  // already in reserve
  // Affinity 0 towards master 2 binds general 30 to him even after elimination. Generals 32 and
  // 33, at 2 and 1, are let go.
  GeneralRecords[30].affinity[2] = 0;  // bound: stays his
  GeneralRecords[32].affinity[2] = 2;
  GeneralRecords[33].affinity[2] = 1;
  GeneralRecords[33].freedCount = 4;
  EliminateMaster(2);
  EXPECT_EQ(MasterRecords[2].eliminated, 1);
  EXPECT_EQ(CityRecords[1].owner, -1);
  EXPECT_EQ(CityRecords[1].garrison[0], -1);
  EXPECT_EQ(CityRecords[1].buildings[1], -1);
  EXPECT_EQ(MasterRecords[2].party[0], 31);
  EXPECT_EQ(MasterRecords[2].party[1], -1);
  // The reserve list is taken before the eliminated flag: 30 stays, 32 and 33 leave afresh.
  EXPECT_EQ(GeneralRecords[30].owner, 2);
  EXPECT_EQ(GeneralRecords[30].place, PLACE_RESERVE);
  EXPECT_EQ(GeneralRecords[32].owner, OWNER_FREE);
  EXPECT_EQ(GeneralRecords[33].owner, OWNER_FREE);
  // Leaving through elimination resets the count, here from 4 to 0, whereas being lost over a toll
  // raises it by one.
  EXPECT_EQ(GeneralRecords[33].freedCount, 0);
  EXPECT_EQ(GeneralRecords[31].owner, 2);  // the lord is his own
}

TEST_F(BoardRulesTest, EliminationOfAMasterOutOfPlayFreesEveryNonLord) {
  Seat(0, 3).inPlay = 0;
  // Affinity 0 kept a general bound in the test above. With the master out of play it no longer
  // does, and only the lord remains.
  General(40, 3).affinity[3] = 0;
  General(41, 3).lord = 1;
  EliminateMaster(3);
  EXPECT_EQ(GeneralRecords[40].owner, OWNER_FREE);
  EXPECT_EQ(GeneralRecords[41].owner, 3);
}

// One row of the victory table: the four seats (controller, or -1 empty; +10 eliminated), the
// victory kind and parameter, the story flag, and what the check gives.
struct VictoryRow {
  const char* what;
  // C + E, for example, is an eliminated computer. The test splits it with % 10 and >= 10, which
  // works only while every controller value is below 10.
  int seats[4];
  int kind, param, story;
  int result, won, lost, winner;
};

// The parameter comes in through WithParamInterface because BoardRulesTest is already a gtest
// fixture; TestWithParam would add a second Test base.
class VictoryTest : public BoardRulesTest, public ::testing::WithParamInterface<VictoryRow> {};

TEST_P(VictoryTest, Table) {
  const VictoryRow& r = GetParam();
  // Masters 4..7 sit in seats 0..3; master 4 is the chosen master. Seat masters' values: fame
  // 10 x (seat + 1), cash 1000 x (seat + 1), soldiers 100 x (seat + 1); master 5 owns cities 2, 3.
  for (int s = 0; s < 4; ++s) {
    if (r.seats[s] < 0) continue;
    const int m = 4 + s;
    MasterRecord& rec = Seat(s, m, r.seats[s] % 10);
    rec.eliminated = r.seats[s] >= 10;
    Masters.SetFame(m, 10 * (s + 1));
    Masters.SetCash(m, 1000 * (s + 1));
    Masters.SetSoldiers(m, 100 * (s + 1));
  }
  // Master 5 owns two cities and the only building, which the rows for kinds 3 and 7 rely on. City
  // 4 has no owner, so no master holds every city.
  City(2, 5);
  City(3, 5);
  City(4, -1);
  CityRecords[2].buildings[0] = 1;
  GameState.chosenMaster = 4;
  GameState.victoryKind = r.kind;
  GameState.victoryParam = r.param;
  GameState.storyGame = r.story;
  // Kind 5 is tested on both sides of this day: a goal of 40 is reached, 41 is not.
  GameState.DayCounter = 40;
  // The result is 1 when the stage is over, whether won or lost; the flags below tell which.
  EXPECT_EQ(CheckVictory(), r.result);
  EXPECT_EQ(StageWon, r.won);
  EXPECT_EQ(StageLost, r.lost);
  EXPECT_EQ(StageWinner, r.winner);
}

constexpr int L = CONTROL_LOCAL, R = CONTROL_REMOTE, C = CONTROL_COMPUTER, A = CONTROL_AUTO, E = 10;

// The rows with one or no master left use kind 9, so they end without any goal being met.
// Elsewhere the first player in seat order to reach the goal wins: fame goal 20 goes to master 5
// with exactly 20, ahead of master 6 with 30. Cash goal 2500 goes to master 6 with 3000, or to
// master 7 with 4000 once 6 is eliminated. Four computers lose even though all of them pass fame
// goal 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, VictoryTest,
    ::testing::Values(
        VictoryRow{"one human left wins", {L, C + E, -1, C + E}, 9, 0, 0, 1, 1, 0, 4},
        VictoryRow{"one computer left loses", {L + E, C, -1, -1}, 9, 0, 0, 1, 0, 1, -1},
        VictoryRow{"a lone player on automatic play wins", {A, C + E, -1, -1}, 9, 0, 0, 1, 1, 0, 4},
        VictoryRow{"all eliminated: won without a winner", {L + E, C + E, -1, -1}, 9, 0, 0, 1, 1, 0, -1},
        VictoryRow{"every seat a computer", {C, C, C, C}, 2, 1, 0, 1, 0, 1, -1},
        VictoryRow{"no goal reached", {L, C, C, -1}, 9, 0, 0, 0, 0, 0, -1},
        VictoryRow{"kind 0: goal master eliminated", {L, C + E, C, -1}, 0, 5, 0, 1, 1, 0, 4},
        VictoryRow{"kind 0: goal master still plays", {L, C, C, -1}, 0, 5, 0, 0, 0, 0, -1},
        VictoryRow{"kind 0: unseated goal without cities", {L, C, -1, -1}, 0, 9, 0, 1, 1, 0, 4},
        VictoryRow{"kind 0: no goal master, story check follows", {L, C, -1, -1}, 0, -1, 1, 0, 0, 0, -1},
        VictoryRow{"kind 1: the city is the chosen master's", {L, C, -1, -1}, 1, 3, 0, 0, 0, 0, -1},
        VictoryRow{"kind 2: first human by fame", {C, L, R, -1}, 2, 20, 0, 1, 1, 0, 5},
        VictoryRow{"kind 2: a player on automatic play wins", {C, A, C, -1}, 2, 20, 0, 1, 1, 0, 5},
        VictoryRow{"kind 2: computers cannot win", {L, C, C, C}, 2, 20, 0, 0, 0, 0, -1},
        VictoryRow{"kind 3: cities", {C, L, L, -1}, 3, 2, 0, 1, 1, 0, 5},
        VictoryRow{"kind 3: a player on automatic play wins", {C, A, L, -1}, 3, 2, 0, 1, 1, 0, 5},
        VictoryRow{"kind 4: cash", {L, C, R, L}, 4, 2500, 0, 1, 1, 0, 6},
        VictoryRow{"kind 4: the eliminated cannot win", {L, C, R + E, L}, 4, 2500, 0, 1, 1, 0, 7},
        VictoryRow{"kind 5: the day ranks the masters", {L, C, -1, -1}, 5, 40, 0, 1, 1, 0, 5},
        VictoryRow{"kind 5: not yet", {L, C, -1, -1}, 5, 41, 0, 0, 0, 0, -1},
        VictoryRow{"kind 6: soldiers", {L, R, C, -1}, 6, 150, 0, 1, 1, 0, 5},
        VictoryRow{"kind 6: a player on automatic play wins", {L, A, C, -1}, 6, 150, 0, 1, 1, 0, 5},
        VictoryRow{"kind 6: a computer past the goal cannot win", {L, C, C, -1}, 6, 150, 0, 0, 0, 0, -1},
        VictoryRow{"kind 7: buildings", {L, L, C, -1}, 7, 1, 0, 1, 1, 0, 5},
        VictoryRow{"an unknown kind", {L, C, -1, -1}, 12, 0, 0, 0, 0, 0, -1}));

TEST_F(BoardRulesTest, KindOneAndTheStoryRuleWinForTheChosenMaster) {
  Seat(0, 4);
  Seat(1, 5, CONTROL_COMPUTER);
  City(2, 4);
  City(3, 5);
  GameState.chosenMaster = 4;
  GameState.victoryKind = 1;
  GameState.victoryParam = 3;
  EXPECT_EQ(CheckVictory(), 0);
  // City 3 is the goal of kind 1. Taking it also gives master 4 every existing city, which the
  // story part below depends on.
  CityRecords[3].owner = 4;
  EXPECT_EQ(CheckVictory(), 1);
  EXPECT_EQ(StageWinner, 4);
  // A story stage is also won by holding every existing city, whatever the kind.
  StageWon = 0;
  StageWinner = -1;
  GameState.victoryKind = 2;
  // Nobody here comes near 999 fame, so only the story rule can give this win.
  GameState.victoryParam = 999;
  GameState.storyGame = 1;
  EXPECT_EQ(CheckVictory(), 1);
  EXPECT_EQ(StageWinner, 4);
  // An unseated goal master who still holds a city stops the check at once, story or not.
  StageWon = 0;
  GameState.victoryKind = 0;
  GameState.victoryParam = 9;
  // Master 9 has no seat, yet this city keeps him from counting as beaten. It also ends master 4's
  // hold on every existing city.
  City(5, 9);
  EXPECT_EQ(CheckVictory(), 0);
  EXPECT_EQ(StageWon, 0);
}

}  // namespace
