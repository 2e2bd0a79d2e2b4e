// The game's own loaders and text reader over the built game folder: every stage seats its masters
// with their own parties, and the lookups the screens make find their lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "foundation/game_links.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

constexpr int kStages = 52;

class GameTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read the built folder; the caches the loaders write go to a scratch folder.
    plat::set_data_dir(lrtest::game_dir());
    plat::set_write_dir(lrtest::scratch_dir("content_tables"));
    plat::clear_message_boxes();
    ResetGameLinks();
    GameLinks.mapWidth = [] { return 32; };
  }
  void TearDown() override {
    ResetGameLinks();
    EXPECT_EQ(a_open_file_count(), 0);
  }
  std::string Boxes() {
    std::string all;
    for (auto& b : plat::message_boxes()) all += b.text + "\n";
    return all;
  }
};

TEST_F(GameTables, EveryStageSeatsItsMastersWithTheirOwnParties) {
  for (int s = 0; s < kStages; ++s) {
    SCOPED_TRACE("stage " + std::to_string(s));
    ASSERT_EQ(Stage.LoadGenerals(s), 1);
    ASSERT_EQ(Stage.LoadMasters(s), 1);
    ASSERT_EQ(Stage.LoadCities(s), 1);
    ASSERT_EQ(Boxes(), "");
    // Party slot 0 is the own general, whose name the master takes; nobody stands in two places.
    std::vector<int> seen(GENERAL_COUNT, 0);
    for (int m = 0; m < MASTER_COUNT; ++m) {
      const MasterRecord& r = MasterRecords[m];
      if (!r.defined) continue;
      EXPECT_EQ(r.party[0], r.ownGeneral) << "master " << m;
      EXPECT_STREQ(r.name, GeneralRecords[r.ownGeneral].name) << "master " << m;
      for (int g : r.party) {
        if (g < 0) continue;
        EXPECT_EQ(seen[g]++, 0) << "general " << g << " twice";
      }
    }
    int cities = 0;
    for (int c = 0; c < CITY_COUNT; ++c) {
      if (!CityRecords[c].exists) continue;
      ++cities;
      for (int g : CityRecords[c].garrison) {
        if (g < 0) continue;
        EXPECT_EQ(seen[g]++, 0) << "general " << g << " twice";
      }
    }
    EXPECT_GT(cities, 0);
  }
}

TEST_F(GameTables, StringTableAndStageKeysAsTheScreensReadThem) {
  ASSERT_EQ(Stage.LoadStrIni(), 1) << Boxes();
  EXPECT_GT(std::strlen(StrIni(0)), 0u);
  for (int i = 44; i <= 49; ++i) EXPECT_GT(std::strlen(StrIni(i)), 0u) << i;
  char value[256];
  for (int s = 0; s < kStages; ++s) {
    for (const char* key : {"xMap", "Mode", "StartDate", "Condition", "NextSNo", "StageName"}) {
      Stage.GetStageKey(value, sizeof value, s, key);
      EXPECT_STRNE(value, "none") << "stage " << s << " key " << key;
    }
  }
  EXPECT_EQ(Boxes(), "");
}

TEST_F(GameTables, MessageLookupsFindTheirLines) {
  char text[256];
  // The highest line each message file must have (every line below it is there too, or the
  // numbers after a gap would shift).
  const std::pair<const char*, int> highest[] = {
      {"msg\\hx6v.msg", 32}, {"msg\\net.msg", 14}, {"msg\\method.msg", 59}, {"msg\\building.msg", 42},
      {"msg\\fight.msg", 21}, {"msg\\ai.msg", 0},  {"msg\\cheat.txt", 0},
  };
  for (auto [file, n] : highest) {
    TextReader.FetchMessage(text, sizeof text, file, n);
    EXPECT_STRNE(text, "out of index") << file << " line " << n;
    EXPECT_GT(std::strlen(text), 0u) << file << " line " << n;
  }
  // Talk and key lookups count their lines first, as the screens do.
  EXPECT_GT(TextReader.CountTalkLines("talk\\walkbytalk.txt", "charge05", -1), 0);
  EXPECT_GT(TextReader.CountKeyLines("talk\\monthtalk.txt", "win0"), 0);
  EXPECT_GT(TextReader.CountKeyLines("msg\\winlose.msg", "die"), 0);
  EXPECT_GT(TextReader.CountKeyLines("msg\\winlose.msg", "win"), 0);
  TextReader.GetTalkLine(text, sizeof text, "talk\\walkbytalk.txt", 0, "charge05", -1);
  EXPECT_TRUE(text[0] >= '0' && text[0] <= '3') << text;
  EXPECT_EQ(Boxes(), "");
}

}  // namespace
