// The horse race's screens with the built game's pictures and texts, driven by scripted input on
// the virtual clock: the local player's turn (drag a card onto a horse, a refused drop, a card too
// dear, right click, swap, pass), the pages' timing, and a whole shown race between computers that
// ends by itself. Frames of every screen are kept in the scratch folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board_globals.h"
#include "foundation/game_clock.h"
#include "foundation/textfile.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "venues/screen_fixture.h"
#include "support/test_support.h"
#include "venues/minigames/horse_race.h"
#include "venues/minigames/horse_race_screens.h"
#include "venues/minigames/race_hand.h"

namespace {

class HorseRaceScreenTest : public storetest::VenueScreensTest {
 protected:
  void SetUp() override {
    SetUpScreens("horseInterface/background");
    if (IsSkipped()) return;
    plat::set_data_dir(lrtest::game_dir());
    ASSERT_EQ(LoadHorseData(), 1);
    ASSERT_EQ(LoadHorseItems(), 1);
  }
  void TearDown() override {
    FreeHorseRaceScreens();
    VenueScreensTest::TearDown();
  }
  // A race with the local master in seat 0 and the house in the others, his hand given.
  HorseRaceState& Race(const int32_t (&hand)[RACE_HAND_SLOTS], int32_t stake = 5000) {
    HorseRaceState& r = HorseRace;
    const int32_t participants[4] = {kVisitor, 7, 8, 9}, stakes[4] = {stake, 5000, 5000, 5000},
                  kinds[4] = {RACE_LOCAL, RACE_COMPUTER, RACE_COMPUTER, RACE_COMPUTER};
    SetUpHorseRace(r, participants, stakes, kinds);
    std::memcpy(r.hand[0], hand, sizeof hand);
    plat::clear_message_boxes();
    OpenHorseRaceScreens(r);
    EXPECT_TRUE(plat::message_boxes().empty()) << "a picture of the race failed to load";
    return r;
  }
  bool Shot(const std::string& name) { return lrtest::file_exists(dir_ + "/" + name); }
};

// The built tables agree with the rules: chips cost their value, items have names and
// descriptions, and each horse's rating is the one its last three places give.
TEST_F(HorseRaceScreenTest, TheHorseAndCardTablesAgreeWithTheRules) {
  for (int h = 0; h < HORSE_COUNT; ++h) {
    EXPECT_EQ(HorseTable[h].rating, RatingFromPlaces(HorseTable[h].places)) << h;
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(HorseTable[h].places[k] >= 1 && HorseTable[h].places[k] <= 4);
  }
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c) {
    EXPECT_NE(HorseItems[c].name[0], 0) << c;
    EXPECT_NE(HorseItems[c].description[0], 0) << c;
    if (IsRaceChip(c)) EXPECT_EQ(HorseItems[c].price, RaceChipValue(c)) << c;
    else EXPECT_GT(HorseItems[c].price, 0) << c;
  }
}

// Every key the screens say has a line for every master (0-20) and house number (21-25), led by a
// look digit and short enough for the 64-byte talk buffer.
TEST_F(HorseRaceScreenTest, EverySpeakerHasALineForEveryKey) {
  for (const char* key : {"Chips", "Bad", "Good", "Pass", "Win", "Lose"})
    for (int n = 0; n <= 25; ++n) {
      ASSERT_EQ(TextReader.CountTalkLines("talk\\racefieldtalk.txt", key, n), 1) << key << " " << n;
      char line[TEXT_LINE_MAX];
      TextReader.GetTalkLine(line, sizeof line, "talk\\racefieldtalk.txt", 0, key, n);
      EXPECT_TRUE(line[0] >= '0' && line[0] <= '3') << key << " " << n;
      EXPECT_GT(std::strlen(line), 2u);
      EXPECT_LT(std::strlen(line), 64u);
    }
}

// The centre of hand slot j and of horse row i's drop area.
std::string Slot(int j) { return std::to_string(365 + 36 * j + 16) + " 520"; }
std::string Row(int i) { return "300 " + std::to_string(200 + 66 * i); }
const char* kPass = "505 567";

TEST_F(HorseRaceScreenTest, ACardDraggedOntoAHorseIsPlayedFromItsSlot) {
  HorseRaceState& r = Race({3, 11, -1, 18, 0, 17, 9, 19});
  Script("50 move " + Slot(5) + "\n+30 shot hand.tga\n+20 down left\n+40 move 260 330\n+30 move " + Row(1) +
         "\n+30 shot drag.tga\n+30 up left\n");
  const RacePlay play = HumanBetTurn(r, 0);
  EXPECT_EQ(play.horse, 1);
  EXPECT_EQ(play.slot, 5);
  EXPECT_EQ(play.card, 17);
  EXPECT_EQ(r.hand[0][5], 17);  // the model takes it out
  EXPECT_TRUE(Shot("hand.tga"));
  EXPECT_TRUE(Shot("drag.tga"));
}

TEST_F(HorseRaceScreenTest, ARefusedDropKeepsTheCardInHandAndRightClickPutsItBack) {
  // Card 11 needs an earlier item on the horse: every row refuses it.
  HorseRaceState& r = Race({11, 17, -1, -1, -1, -1, -1, -1});
  Script("50 move " + Slot(0) + "\n+20 down left\n+30 move " + Row(2) + "\n+20 up left\n+30 shot refused.tga\n" +
         "+30 down right\n+20 up right\n+30 move " + kPass + "\n+20 down left\n+20 up left\n");
  const RacePlay play = HumanBetTurn(r, 0);
  EXPECT_EQ(play.horse, -1);  // passed
  const int32_t after[8] = {11, 17, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(std::memcmp(r.hand[0], after, sizeof after), 0);
  EXPECT_TRUE(Shot("refused.tga"));
}

TEST_F(HorseRaceScreenTest, ACardTooDearStaysAndASwapReordersTheHand) {
  HorseRaceState& r = Race({19, 17, 3, -1, -1, -1, -1, -1}, 600);
  // 2000 is more than the stake: nothing is picked up. Then 500 from slot 1 swaps with slot 2's 300.
  Script("50 move " + Slot(0) + "\n+20 down left\n+20 up left\n+20 move " + Slot(1) + "\n+20 down left\n+20 up left\n" +
         "+20 move " + Slot(2) + "\n+20 down left\n+20 up left\n+30 move " + kPass +
         "\n+30 shot pass.tga\n+20 down left\n+20 up left\n");
  const RacePlay play = HumanBetTurn(r, 0);
  EXPECT_EQ(play.horse, -1);
  const int32_t after[8] = {19, 3, 17, -1, -1, -1, -1, -1};
  EXPECT_EQ(std::memcmp(r.hand[0], after, sizeof after), 0);
}

TEST_F(HorseRaceScreenTest, PagesCloseOnTheVirtualClock) {
  HorseRaceState& r = Race({-1, -1, -1, -1, -1, -1, -1, -1});
  r.finishOrder[0] = 2;
  r.finishOrder[1] = 0;
  r.finishOrder[2] = 3;
  r.finishOrder[3] = 1;
  r.winnings[0] = 1300;
  r.seats[0].stake = 5800;
  r.seats[1].stake = 4000;
  Script("1000 shot prize.tga\n3300 shot settlement.tga\n4200 shot bubble.tga\n");
  uint32_t start = GameClock();
  ShowRacePrize(r);
  uint32_t took = GameClock() - start;
  EXPECT_GE(took, RACE_PAGE_MS);
  EXPECT_LT(took, RACE_PAGE_MS + 200);
  start = GameClock();
  ShowRaceSettlement(r);
  took = GameClock() - start;
  EXPECT_GE(took, RACE_PAGE_MS + 4u * 600);
  EXPECT_LT(took, RACE_PAGE_MS + 4u * 600 + 200);
  EXPECT_TRUE(Shot("prize.tga"));
  EXPECT_TRUE(Shot("settlement.tga"));
  EXPECT_TRUE(Shot("bubble.tga"));
}

TEST_F(HorseRaceScreenTest, TheOkButtonEndsThePrizePageEarly) {
  HorseRaceState& r = Race({-1, -1, -1, -1, -1, -1, -1, -1});
  for (int k = 0; k < 4; ++k) r.finishOrder[k] = k;
  Script("300 move 400 267\n+20 down left\n+20 up left\n");
  const uint32_t start = GameClock();
  ShowRacePrize(r);
  EXPECT_LT(GameClock() - start, 1000u);
}

// A shown race in which no local human plays: every screen closes by itself.
TEST_F(HorseRaceScreenTest, AShownRaceBetweenComputersRunsToItsEnd) {
  ShowBattles = 1;
  SeedRandom(11);
  int32_t participants[4] = {kVisitor, 7, 8, 9}, stakes[4] = {5000, 5000, 5000, 5000};
  const int32_t kinds[4] = {3, 2, 2, 2};  // the master on automatic play
  std::string shots;
  for (int t = 1; t <= 60; ++t) shots += std::to_string(t * 800) + " shot race" + std::to_string(t) + ".tga\n";
  Script(shots);
  const int32_t before = HorseRacesRun;
  plat::clear_message_boxes();
  RunHorseRace(kVisitor, participants, stakes, kinds);
  EXPECT_TRUE(plat::message_boxes().empty());
  EXPECT_EQ(HorseRacesRun, before + 1);
  EXPECT_EQ(HorseRace.phase, RACE_PHASE_END);
  EXPECT_GE(HorseRace.finishOrder[0], 0);
  EXPECT_TRUE(Shot("race2.tga"));
  ShowBattles = 0;
}

}  // namespace
