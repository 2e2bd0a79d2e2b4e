// Every table of the built game folder loads through the loaders without a message box, and
// loads again from the caches it wrote with the same records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "foundation/game_links.h"
#include "foundation/record_tables.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Loads each stage of the built game folder twice and compares the record tables byte by byte, the
// first load coming from the text files and the second from the caches that load wrote. The string
// table and the building frames are loaded once, before the stages. Message boxes collected on the
// way are turned into failures at the end.
std::vector<char> Snapshot() {
  std::vector<char> s;
  auto add = [&](const void* p, size_t n) { s.insert(s.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n); };
  add(MasterRecords, sizeof MasterRecords);
  add(GeneralRecords, sizeof GeneralRecords);
  add(CityRecords, sizeof CityRecords);
  add(CitySiteRecords, sizeof CitySiteRecords);
  add(BuildingRecords, sizeof BuildingRecords);
  add(WeaponRecords, sizeof WeaponRecords);
  add(TrapRecords, sizeof TrapRecords);
  add(MethodRecords, sizeof MethodRecords);
  add(WarMethodRecords, sizeof WarMethodRecords);
  add(SkillRecords, sizeof SkillRecords);
  return s;
}

// The single & runs every loader even after one has failed, so one pass gathers the message boxes
// of all broken tables. The result is 1 when each loader returns 1.
int LoadStage(int stage) {
  return Stage.LoadBuildings(stage) & Stage.LoadMethods(stage) & Stage.LoadWeapons(stage) & Stage.LoadTraps(stage) &
         Stage.LoadSkills() & Stage.LoadGenerals(stage) & Stage.LoadMasters(stage) & Stage.LoadCities(stage);
}

TEST(ContentTables, EveryTableLoadsCleanlyFromTextAndCache) {
  std::string game = lrtest::game_dir();
  if (game.empty() || !fs::exists(fs::path(game) / "data" / "general.txt")) GTEST_SKIP() << "no built game folder";
  plat::set_data_dir(game);
  plat::set_write_dir(lrtest::scratch_dir("content_tables"));  // caches and twins stay out of the game folder
  // Boxes left by earlier tests would otherwise be reported as failures of this one.
  plat::clear_message_boxes();
  GameLinks.mapWidth = [] { return 64; };

  ASSERT_EQ(Stage.LoadStrIni(), 1);
  EXPECT_NE(StrIni(0)[0], 0);
  ASSERT_EQ(Stage.LoadBuildingFrames(), 1);
  std::vector<int> stages;
  for (auto& e : fs::directory_iterator(fs::path(game) / "stagetxt")) {
    // The folder name is the stage number. A name that does not start with a number makes stoi
    // throw, which fails the test.
    if (e.is_directory()) stages.push_back(std::stoi(e.path().filename().string()));
  }
  // Without a stage the loop below would check nothing and still pass.
  ASSERT_FALSE(stages.empty());
  for (int stage : stages) {
    EXPECT_EQ(LoadStage(stage), 1) << "stage " << stage;
    std::vector<char> parsed = Snapshot();
    EXPECT_EQ(LoadStage(stage), 1);
    EXPECT_EQ(parsed, Snapshot()) << "stage " << stage << " differs when read from its caches";
    char key[64];
    Stage.GetStageKey(key, sizeof key, stage, "StageName");
  }
  for (int k = 0; k < BUILDING_COUNT; ++k) EXPECT_EQ(BuildingGroupTable[k], BuildingRuleRecords[k].group) << k;
  for (auto& box : plat::message_boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
  // A loader that returns early without closing its file shows up here.
  EXPECT_EQ(a_open_file_count(), 0);
  ResetGameLinks();
}

}  // namespace
