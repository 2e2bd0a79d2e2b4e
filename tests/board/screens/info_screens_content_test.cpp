// The information screens with the built game's pictures, driven by scripted input as a player
// goes through them: the master page, the map page, the general page with a weapon equipped from
// the store and a general's detail window, the city page, and out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/game_state.h"
#include "board/map/board_map.h"
#include "board/screens/info_screens.h"
#include "foundation/records.h"
#include "venues/screen_fixture.h"

namespace {

class InfoScreensContentTest : public storetest::VenueScreensTest {
 protected:
  void SetUp() override {
    SetUpScreens("interface/infogeneral");
    if (IsSkipped() || HasFatalFailure()) return;
    char name[64];
    std::snprintf(name, sizeof name, "map\\data\\%03d_map%03d.dat", kFreeStageBase, 0);
    ASSERT_EQ(LoadBoardMapFile(name, 0, 0), 1);
    MasterRecord& rival = Seat(1, 4, CONTROL_COMPUTER);
    std::snprintf(rival.name, sizeof rival.name, "%s", StrIni(89 + 4));
    InParty(kVisitor, 0, kVisitor);
    GeneralRecords[kVisitor].lord = 1;
    InParty(kVisitor, 1, 20);
    InParty(4, 0, 4);
    City(0, kVisitor);
    City(1, 4);
    MasterRecords[kVisitor].weapons[0] = kWeapon;
  }
  void TearDown() override {
    FreeStageBuffers();
    VenueScreensTest::TearDown();
  }
  static constexpr int32_t kWeapon = 5;
};

TEST_F(InfoScreensContentTest, EveryPageTheDetailWindowAndAnEquip) {
  // The first general row of the general page shows the party's first general (the master's own,
  // armed below); the tabs lie at (447 + 76 k, 53).
  Script("900 shot master.tga\n"
         "+200 click 467 63\n"
         "+900 shot map.tga\n"
         "+200 click 619 63\n"
         "+900 shot general.tga\n"
         "+200 click 317 520\n"  // the store's first weapon taken
         "+400 click 345 200\n"  // put on the first row's general
         "+600 shot equipped.tga\n"
         "+200 click 150 200\n"  // the first row: his detail window
         "+900 shot detail.tga\n"
         "+200 click 361 398\n"  // its OK
         "+600 click 695 63\n"   // the city page
         "+900 shot city.tga\n"
         "+200 click 371 560\n");
  const int32_t firstRow = [] {
    int32_t list[GENERAL_COUNT];
    return BuildGeneralListFor(kVisitor, kGeneralSortKeys[0], list) > 0 ? list[0] : -1;
  }();
  ASSERT_GE(firstRow, 0);
  RunInfoScreens(kVisitor);
  EXPECT_TRUE(plat::input_script_done());
  EXPECT_EQ(GeneralRecords[firstRow].weapon, kWeapon);
  EXPECT_EQ(MasterRecords[kVisitor].weapons[0], -1);
  const std::string shots[] = {"master.tga", "map.tga", "general.tga", "equipped.tga", "detail.tga", "city.tga"};
  for (size_t i = 0; i < std::size(shots); ++i) {
    SCOPED_TRACE(shots[i]);
    const std::string a = Frame(shots[i]);
    EXPECT_TRUE(Varied(a));
    // Each step shows something else than the one before it.
    if (i > 0) {
      EXPECT_NE(a, Frame(shots[i - 1]));
    }
  }
  // The detail window covers the empty part of the list: a line across it differs from the page
  // without the window (the line lies inside the window whichever way the rows are stored).
  auto line = [](const std::string& tga, int row) { return tga.substr(18 + (static_cast<size_t>(row) * 800 + 200) * 3, 400 * 3); };
  EXPECT_NE(line(Frame("detail.tga"), 330), line(Frame("general.tga"), 330));
  EXPECT_TRUE(plat::message_boxes().empty());
}

}  // namespace
