// The lobby's resources: every picture set in its order, the message a missing one shows, and a
// load and release that leaves the phrase file saved and the text writer's font as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_graph.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

// Checks what loading the lobby's resources leaves behind, both when a picture set is missing and
// when all are there. The tests fill a data directory with small generated picture sets and a
// skill table, call LoadLobbyResources, and look at LobbyRes, the message boxes and the view's
// globals. TearDown frees the resources whatever the outcome and expects no file left open, so a
// load that stops halfway is held to the same rule as a full one.
const char* const kSets[] = {"csnet/CServer", "csnet/CButton", "csnet/CFellow", "interface/general",
                             "csnet/trap",    "csnet/weap",    "csnet/build",   "csnet/meth"};
// Runs parallel to kSets: entry i is the text shown when set i is missing, so both arrays must
// keep the same order. The spelling is compared exactly.
const char* const kMessages[] = {"Cannot found CServer.", "Cannot found CButton.", "Cannot found CFellow.",
                                 "Cannot found general.", "Cannot found trap.",    "Cannot found weap.",
                                 "Cannot found build.",   "Cannot found meth."};

// An ASSERT leaves only this helper, which is why it returns void; the calling test runs on after
// a failure here.
void WriteSet(const std::string& base, int frames) {
  picset::PicsetWriter w(0, 32);
  for (int i = 0; i < frames; ++i) {
    A_SURFACE px;
    px.create(2, 2, 32);
    px.clear();
    ASSERT_TRUE(w.add(px)) << w.error();
  }
  ASSERT_TRUE(w.write(base)) << w.error();
}

// The skill table the lobby loads with its resources.
std::string Skills() {
  std::string s;
  for (int i = 0; i < SKILL_COUNT; ++i) s += "[" + std::to_string(i) + ",S" + std::to_string(i) + ",text]\r\n";
  return s;
}

class LobbyResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory carries the test's name, so two tests never share files.
    dir_ = lrtest::scratch_dir(std::string("lobby_res_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    // Reading and writing use the same directory, so the phrase file saved on release can be read
    // back from it.
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
    lrtest::write_file(dir_ + "/csnet/keep", "");
    lrtest::write_file(dir_ + "/data/genskill.txt", Skills());
  }
  // Runs after a failed load and also after a test that has already released everything, so
  // freeing twice in a row must do no harm.
  void TearDown() override {
    FreeLobbyResources();
    EXPECT_EQ(a_open_file_count(), 0);
  }
  std::string dir_;
};

TEST_F(LobbyResources, AMissingSetShowsItsMessageAndLoadsNothingAfterIt) {
  for (int missing = 0; missing < 8; ++missing) {
    SCOPED_TRACE(kSets[missing]);
    // Both directories are cleared because the general set lies under interface and the others
    // under csnet; a set left from the round before would hide the missing one.
    std::filesystem::remove_all(dir_ + "/csnet");
    std::filesystem::remove_all(dir_ + "/interface");
    for (int s = 0; s < 8; ++s)
      if (s != missing) WriteSet(dir_ + "/" + kSets[s], 3);
    // The boxes add up over the rounds, and the check below expects exactly one.
    plat::clear_message_boxes();
    EXPECT_EQ(LoadLobbyResources(), 0);
    const auto boxes = plat::message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Warnning");
    EXPECT_EQ(boxes[0].text, kMessages[missing]);
    EXPECT_EQ(LobbyRes.loaded, 0);
    // Holds in every round, even when only the eighth set is missing: a failed load leaves no set
    // half in use.
    EXPECT_EQ(LobbyRes.server.count, 0);
    EXPECT_EQ(LobbyRes.panels[kLeftPanel].pixels, nullptr);
  }
}

TEST_F(LobbyResources, ALoadSetsTheViewAndAReleaseSavesThePhrasesAndGivesTheFontBack) {
  for (const char* s : kSets) WriteSet(dir_ + "/" + s, 3);
  A_FONT* before = Writer.CurrentFont();
  {
    // The values differ from what a load sets, so the reset shows. The inner braces release the
    // lock before the load, as a std::mutex cannot be taken twice by one thread.
    std::lock_guard<std::mutex> hold(LobbyLock);
    SelectedGeneral = 5;
    RoomList.count = 3;
  }
  ASSERT_EQ(LoadLobbyResources(), 1);
  EXPECT_TRUE(plat::message_boxes().empty());
  EXPECT_EQ(SelectedGeneral, -1);
  EXPECT_EQ(ItemsTabSelection, -1);
  EXPECT_EQ(RoomList.count, -1);
  for (int p = 0; p < kLobbyPanels; ++p) {
    EXPECT_EQ(LobbyRes.panels[p].width, kLobbyPanelPlaces[p].width);
    EXPECT_EQ(LobbyRes.panels[p].height, kLobbyPanelPlaces[p].height);
  }
  // The sets were written with three frames, so 2 is the last valid index; 3 and -1 both give a
  // null pointer instead of reading outside the set.
  EXPECT_NE(LobbyFrame(LobbyRes.server, 2), nullptr);
  EXPECT_EQ(LobbyFrame(LobbyRes.server, 3), nullptr);  // a frame the set lacks draws nothing
  EXPECT_EQ(LobbyFrame(LobbyRes.weapon, -1), nullptr);
  EXPECT_NE(LobbyFrame(LobbyRes.weapon, 1), nullptr);
  // Six bytes take the terminator along, which the comparison of the saved file includes.
  std::memcpy(LobbyPhrases.userTexts[0], "hello", 6);
  FreeLobbyResources();
  EXPECT_EQ(Writer.CurrentFont(), before);
  EXPECT_EQ(lrtest::read_file(dir_ + "/csnet/jmsg.dat").substr(0, 6), std::string("hello\0", 6));
  EXPECT_EQ(LobbyRes.panels[kTopPanel].pixels, nullptr);
}

}  // namespace
