// The cheat console: the exact command words (case, spacing, the numbered forms' ranges), what each
// gives, the history lines, and the Return latch of the console screen under scripted keys.
#include "board/events/cheat_console.h"

#include <cstring>
#include <string>

#include "board/program.h"
#include "board/rules_fixture.h"

namespace {

using rulestest::BoardRulesTest;

// The commands act for CurrentMaster, here master 1 in seat 0. Masters 2 and 3 are his rivals, and
// master 4 sits eliminated so that the rival commands can be checked to leave him out.
class CheatConsoleTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    // Typed text reaches the console's field through the game's window procedure.
    plat::destroy_window(window_);
    window_ = plat::create_window("test", SCREEN_WIDTH, SCREEN_HEIGHT, MainWindowProc);
    ASSERT_NE(window_, nullptr);
    Seat(0, 1);
    Seat(1, 2);
    Seat(2, 3);
    Seat(3, 4).eliminated = 1;
    CurrentMaster = 1;
    NameItems();
    // Has to be on disk before ResetConsoleHistory, which starts the history with this line, its
    // brackets removed.
    lrtest::write_file(dir_ + "/msg/cheat.txt", "[console ready]\n");
    ResetConsoleHistory();
  }
  // The letter gives the item's list and the number its index, so a name in the history shows
  // exactly which item a command found. ClearTables wipes the names, so call this again after it.
  static void NameItems() {
    for (int n = 0; n < METHOD_COUNT; ++n) std::snprintf(MethodRecords[n].name, sizeof MethodRecords[n].name, "C%d", n);
    for (int n = 0; n < WAR_METHOD_COUNT; ++n)
      std::snprintf(WarMethodRecords[n].name, sizeof WarMethodRecords[n].name, "W%d", n);
    for (int n = 0; n < BUILDING_COUNT; ++n)
      std::snprintf(BuildingRecords[n].name, sizeof BuildingRecords[n].name, "B%d", n);
    for (int n = 0; n < WEAPON_COUNT; ++n) std::snprintf(WeaponRecords[n].name, sizeof WeaponRecords[n].name, "A%d", n);
    for (int n = 0; n < TRAP_COUNT; ++n) std::snprintf(TrapRecords[n].name, sizeof TrapRecords[n].name, "T%d", n);
  }
  // Enters a command without the keyboard. The history line has to be added before the command
  // runs, so that a name line from the command ends up above it, at index 0.
  static void Run(const char* text) {
    std::snprintf(TextEntryFields[0].text, sizeof TextEntryFields[0].text, "%s", text);
    AddConsoleLine(text);
    RunCheatCommand();
  }
  static int Held(const int32_t* slots, int n, int32_t item) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += slots[i] == item;
    return k;
  }
};

TEST_F(CheatConsoleTest, HistoryShiftsAndKeepsTen) {
  EXPECT_STREQ(ConsoleLines.text[0], "console ready");
  EXPECT_EQ(AddConsoleLine(""), 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(AddConsoleLine(("line " + std::to_string(i)).c_str()), 1);
  EXPECT_STREQ(ConsoleLines.text[0], "line 11");
  EXPECT_STREQ(ConsoleLines.text[9], "line 2");
  for (int k = 0; k < kConsoleLines; ++k) EXPECT_EQ(ConsoleLines.shown[k], 1);
}

TEST_F(CheatConsoleTest, NumberCommandsMatchExactly) {
  // The numbers are the totals after the command, starting from 0 for master 1 and 500 for the
  // others: a gift to rivals makes 500 + 10000 = 10500, a Del form leaves 0, and a text that is no
  // command leaves the starting values.
  struct Row {
    const char* text;
    int32_t cash1, soldiers1, cash2, soldiers2;
  } rows[] = {
      {"Money", 10000, 0, 500, 500},
      {"money", 0, 0, 500, 500},
      {"Money ", 0, 0, 500, 500},
      {" Money", 0, 0, 500, 500},
      {"Soldier", 0, 10000, 500, 500},
      {"Enemy Soldier", 0, 0, 500, 10500},
      {"Del Enemy Money", 0, 0, 0, 500},
      {"Del Enemy Soldier", 0, 0, 500, 0},
      {"Del Enemy  Money", 0, 0, 500, 500},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    for (int m : {1, 2, 3, 4}) {
      Masters.SetCash(m, m == 1 ? 0 : 500);
      Masters.SetSoldiers(m, m == 1 ? 0 : 500);
    }
    Run(r.text);
    EXPECT_EQ(Masters.GetCash(1), r.cash1);
    EXPECT_EQ(Masters.GetSoldiers(1), r.soldiers1);
    for (int m : {2, 3}) {
      EXPECT_EQ(Masters.GetCash(m), r.cash2);
      EXPECT_EQ(Masters.GetSoldiers(m), r.soldiers2);
    }
    EXPECT_EQ(Masters.GetCash(4), 500);  // an eliminated master is no rival
  }
}

TEST_F(CheatConsoleTest, ItemCommandsAtBothEndsOfTheirRanges) {
  struct Row {
    const char* text;
    const char* line;  // the name line added, "" none
  } rows[] = {
      {"Think 0", "C0"},     {"Think 39", "C39"},     {"Think 40", ""},       {"think 1", ""},
      {"ThinkWar 0", "W0"},  {"ThinkWar 38", "W38"},  {"ThinkWar 39", ""},    {"Building 0", "B0"},
      {"Building 46", "B46"}, {"Building 47", ""},    {"Weapon 0", "A0"},     {"Weapon 41", "A41"},
      {"Weapon 42", ""},     {"Trap 0", "T0"},        {"Trap 23", "T23"},     {"Trap 24", ""},
      {"Trap -1", ""},       {"Trap 07", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    ClearTables();
    NameItems();
    Seat(0, 1);
    CurrentMaster = 1;
    ResetConsoleHistory();
    Run(r.text);
    if (r.line[0]) {
      EXPECT_STREQ(ConsoleLines.text[0], r.line);
      EXPECT_STREQ(ConsoleLines.text[1], r.text);
      EXPECT_EQ(TextEntryFields[0].text[0], 0);  // the input is emptied
    } else {
      // This is also the outcome for "Trap 07": 7 is in range, but a number with a leading zero is
      // not accepted.
      EXPECT_STREQ(ConsoleLines.text[0], r.text);  // only its history line
    }
  }
  // The loop above checked names only; this part checks that the top item of each range lands once
  // in its own list.
  ClearTables();
  NameItems();
  Seat(0, 1);
  CurrentMaster = 1;
  Run("Think 39");
  Run("ThinkWar 38");
  Run("Building 46");
  Run("Weapon 41");
  Run("Trap 23");
  const MasterRecord& m = MasterRecords[1];
  EXPECT_EQ(Held(m.methods, METHOD_SLOTS, 39), 1);
  EXPECT_EQ(Held(m.warMethods, METHOD_SLOTS, 38), 1);
  EXPECT_EQ(Held(m.blueprints, BLUEPRINT_SLOTS, 46), 1);
  EXPECT_EQ(Held(m.weapons, WEAPON_SLOTS, 41), 1);
  EXPECT_EQ(Held(m.traps, TRAP_SLOTS, 23), 1);
}

TEST_F(CheatConsoleTest, FullHandsGetNothingAndRivalsOneLineEach) {
  for (int i = 0; i < 10; ++i) Masters.AddMethod(1, 1);
  Run("Think 5");
  EXPECT_EQ(Held(MasterRecords[1].methods, METHOD_SLOTS, 5), 0);
  EXPECT_STREQ(ConsoleLines.text[0], "Think 5");  // no name line
  for (int i = 0; i < 10; ++i) Masters.AddMethod(3, 1);
  Run("Enemy Think 5");
  EXPECT_EQ(Held(MasterRecords[2].methods, METHOD_SLOTS, 5), 1);
  EXPECT_EQ(Held(MasterRecords[3].methods, METHOD_SLOTS, 5), 0);  // full
  EXPECT_EQ(Held(MasterRecords[4].methods, METHOD_SLOTS, 5), 0);  // eliminated
  // The command itself follows at index 1, so just one name line was added, for the one rival who
  // got the card.
  EXPECT_STREQ(ConsoleLines.text[0], "C5");
  EXPECT_STREQ(ConsoleLines.text[1], "Enemy Think 5");
}

TEST_F(CheatConsoleTest, AddEpLeavesOneGainToTheNextLevel) {
  InParty(1, 0, 10);
  GeneralRecords[10].level = 3;
  Run("Add EP");
  // The experience stands right at the threshold for leaving level 3; the single point added next
  // lifts general 10 to level 4.
  EXPECT_EQ(Generals.GetExperience(10), GeneralTable::ExperienceToLevel(3));
  EXPECT_EQ(Generals.AddGeneralExperience(10, 1), 1);
  EXPECT_EQ(GeneralRecords[10].level, 4);
}

// Return held as the console opens runs nothing; each press runs one command however long it is
// held; Esc leaves.
TEST_F(CheatConsoleTest, ReturnActsOncePerPress) {
  Masters.SetCash(1, 0);
  std::string error;
  // Only the second Return press, made after the release, runs the first Money. The second Money
  // is typed with no Return after it, so Esc drops it and the cash ends at 10000, not 20000.
  ASSERT_TRUE(plat::load_input_script_text("0 keydown Return\n+50 text Money\n+200 keyup Return\n"
                                           "+200 keydown Return\n+600 keyup Return\n+200 text Money\n"
                                           "+200 keydown Escape\n+100 keyup Escape\n",
                                           dir_, &error))
      << error;
  RunCheatConsole();
  EXPECT_EQ(Masters.GetCash(1), 10000);
  EXPECT_STREQ(ConsoleLines.text[0], "Money");
  EXPECT_EQ(TextEntryFields[0].enabled, 0);
}

}  // namespace
