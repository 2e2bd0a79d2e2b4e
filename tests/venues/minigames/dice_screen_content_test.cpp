// The dice gamble on screen with the built game's pictures, fonts and talk file: scripted rolls
// give the same stakes shown as resolved at once; a human visitor is asked, joins, presses the roll
// button and is told his result; frames of each moment are kept in the test's scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "netplay/net_game.h"
#include "venues/screen_fixture.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/minigames/minigame_gathering.h"

namespace {

std::vector<std::pair<int, int>> Rolls;
size_t RollAt = 0;
void ScriptedRoll(int32_t* a, int32_t* b) {
  const std::pair<int, int> f = RollAt < Rolls.size() ? Rolls[RollAt] : std::pair<int, int>{4, 5};
  ++RollAt;
  *a = f.first - 1;
  *b = f.second + 5;
}

class DiceScreenContentTest : public storetest::VenueScreensTest {
 protected:
  void SetUp() override {
    SetUpContent("dicegame/background");
    if (IsSkipped() || HasFatalFailure()) return;
    plat::set_virtual_step(3);
    ScriptedDiceRolls = ScriptedRoll;
    for (int s = 0; s < 4; ++s) {
      MasterRecord& m = Seat(s, kMasters[s], CONTROL_COMPUTER);
      std::snprintf(m.name, sizeof m.name, "%s", StrIni(89 + kMasters[s]));
      Masters.SetCash(kMasters[s], 20000);
    }
  }
  void TearDown() override {
    plat::set_virtual_step(1);
    ScriptedDiceRolls = nullptr;
    ShowBattles = 0;
    VenueScreensTest::TearDown();
  }
  static void UseRolls(std::vector<std::pair<int, int>> r) {
    Rolls = std::move(r);
    RollAt = 0;
  }
  static constexpr int kMasters[4] = {0, 4, 2, 6};
};

TEST_F(DiceScreenContentTest, ShownGamesEndWithTheStakesOfTheSilentGame) {
  const std::vector<std::vector<std::pair<int, int>>> scripts = {
      {{4, 5}},                                                  // a 9 at once
      {{3, 4}, {2, 6}, {1, 1}, {6, 6}, {3, 4}, {5, 5}, {4, 5}},  // pay, take, nothing, out, win
      {{4, 6}, {5, 5}, {6, 4}},                                  // three out: the last takes the pot
  };
  for (size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(i);
    const int32_t participants[4] = {0, 4, 7, 8}, kinds[4] = {2, 2, 2, 2}, fresh[4] = {5000, 5000, 5000, 5000};
    UseRolls(scripts[i]);
    DiceTable silent;
    BeginDiceTable(silent, 0, participants, fresh, kinds);
    ResolveDiceGamble(silent);
    UseRolls(scripts[i]);
    int32_t p[4], k[4], stakes[4];
    std::memcpy(p, participants, sizeof p);
    std::memcpy(k, kinds, sizeof k);
    std::memcpy(stakes, fresh, sizeof stakes);
    ShowBattles = 1;
    if (i == 1)
      Script("1300 shot dice_opening.tga\n+3000 shot dice_marker.tga\n+1400 shot dice_antes.tga\n"
             "+5200 shot dice_rolling.tga\n+900 shot dice_outcome.tga\n+1200 shot dice_bubbles.tga\n");
    RunDiceGamble(0, p, stakes, k);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(stakes[s], silent.stake[s]) << "seat " << s;
  }
  for (const char* f : {"dice_opening.tga", "dice_marker.tga", "dice_antes.tga", "dice_rolling.tga",
                        "dice_outcome.tga", "dice_bubbles.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
}

TEST_F(DiceScreenContentTest, AHumanVisitorJoinsRollsAndIsToldHisWinnings) {
  MasterRecords[kMasters[0]].controller = CONTROL_LOCAL;
  CurrentMaster = LocalMaster = kMasters[0];
  Masters.SetCash(kMasters[2], 4999);  // one rival cannot pay: a house character takes his seat
  // His first roll is a 7, then the others roll nothing, then his 9 takes the pot.
  UseRolls({{3, 4}, {1, 1}, {2, 1}, {1, 2}, {4, 5}});
  // Yes to the question; the roll button pressed every 1.5 s (it answers only in his turns); the
  // report.
  std::string script = "400 shot dice_question.tga\n500 click 352 268\n560 move 352 268\n"
                       "9300 shot dice_button.tga\n11000 shot dice_human_outcome.tga\n"
                       "28000 shot dice_won.tga\n34000 shot dice_report.tga\n";
  std::vector<std::pair<int, std::string>> events;
  for (int t = 9400; t < 40000; t += 1500) {
    events.push_back({t, "click 400 530"});
    events.push_back({t + 60, "move 400 530"});
  }
  // Merged in time order with the shots above.
  std::string merged;
  {
    std::vector<std::pair<int, std::string>> all = events;
    size_t at = 0;
    while (at < script.size()) {
      const size_t end = script.find('\n', at);
      const std::string line = script.substr(at, end - at);
      at = end + 1;
      const size_t space = line.find(' ');
      all.push_back({std::stoi(line.substr(0, space)), line.substr(space + 1)});
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [t, e] : all) merged += std::to_string(t) + " " + e + "\n";
  }
  PopupDelay = 3000;
  Script(merged);
  GatherDiceGamblePlayers();
  EXPECT_EQ(Masters.GetCash(kMasters[0]), 20000 + 3000);
  EXPECT_EQ(Masters.GetCash(kMasters[1]), 19000);
  EXPECT_EQ(Masters.GetCash(kMasters[2]), 4999) << "never seated";
  EXPECT_EQ(Masters.GetCash(kMasters[3]), 19000);
  EXPECT_EQ(RollAt, 5u) << "every scripted roll was used";
  for (const char* f : {"dice_question.tga", "dice_button.tga", "dice_human_outcome.tga", "dice_won.tga",
                        "dice_report.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
}

}  // namespace
