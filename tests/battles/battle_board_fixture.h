// The battles' screens over a free game on map 0 with the built game's pictures, fonts and texts:
// masters 0-3 seated (0 the human at this machine, the others computers), the first city of the map,
// scripted input and the frames it captured. Tests are skipped without a game folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/game_state.h"
#include "board/map/board_pictures.h"
#include "board/map/map_view.h"
#include "board/program.h"
#include "board/rules_fixture.h"
#include "board/screens/screens.h"
#include "board/map/board_portraits.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"

namespace battletest {

class BattleBoardTest : public rulestest::BoardRulesTest {
 protected:
  static constexpr int kHuman = 0, kRival = 1;
  // `pictures`: a set the screens under test load, without which the test is skipped.
  void SetUpBoard(const char* pictures) {
    BoardRulesTest::SetUp();
    plat::set_data_dir(lrtest::game_dir());
    if (!lrtest::file_exists(lrtest::game_dir() + "/" + pictures + ".pic1")) GTEST_SKIP() << "no game folder";
    ASSERT_EQ(CursorBackup.create(CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT, 16), 1);
    Stage.LoadStrIni();
    ASSERT_EQ(LoadGameFonts(), 1);
    InitTextStyles();
    LoadPictureSet(&CursorPictures, "interface\\cursor", -1, 0);
    int32_t seats[4] = {0, 1, 2, 3};
    ASSERT_EQ(StartFreeGame(seats, 0, 0, 0, -1), 1);
    for (int32_t m : SeatTable)
      if (m >= 0) MasterRecords[m].controller = m == kHuman ? CONTROL_LOCAL : CONTROL_COMPUTER;
    GameState.chosenMaster = CurrentMaster = LocalMaster = kHuman;
    BoardPopwin = BoardPictures[PIC_POPWIN];
    BoardDigital = BoardPictures[PIC_DIGITAL];
    PopupDelay = 600;
    GameOverFlag = NetGameFlag = 0;
    CenterViewOnCell(MasterRecords[kHuman].cell);
    for (int c = CITY_COUNT - 1; c >= 0; --c)
      if (CityRecords[c].exists) city_ = c;
  }
  void TearDown() override {
    SetKeepAliveHook(nullptr);
    BoardPopwin = BoardDigital = PictureSet{};
    FreeBuildingPictures();
    FreeGameResources();
    if (BoardPicturesLoaded) FreeBoardPictures();
    if (CursorPictures.frames) FreePictureSet(&CursorPictures);
    FreeGameFonts();
    NetGameFlag = 0;
    BoardRulesTest::TearDown();
  }
  void Script(const std::string& text) {
    std::string error;
    plat::reset_input_state();
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  static std::string Click(int x, int y) {
    return "+300 move " + std::to_string(x) + " " + std::to_string(y) + "\n+100 down left\n+100 up left\n";
  }
  std::string Frame(const std::string& name) const { return lrtest::read_file(dir_ + "/" + name); }
  // A captured frame that is not one flat colour.
  static bool Varied(const std::string& tga) {
    if (tga.size() < 18 + 3 * 800 * 600) return false;
    for (size_t i = 18 + 3; i < tga.size(); i += 3)
      if (std::memcmp(&tga[18], &tga[i], 3) != 0) return true;
    return false;
  }
  // The bytes of a box of a captured 24-bit frame, top row first.
  static std::string Box(const std::string& tga, int x, int y, int w, int h) {
    std::string out;
    if (tga.size() < 18 + 3 * 800 * 600) return out;
    const bool topFirst = (static_cast<unsigned char>(tga[17]) & 0x20) != 0;
    for (int r = y; r < y + h; ++r) {
      const size_t row = static_cast<size_t>(topFirst ? r : 599 - r);
      out += tga.substr(18 + 3 * (row * 800 + static_cast<size_t>(x)), static_cast<size_t>(3 * w));
    }
    return out;
  }
  int city_ = 0;  // the first city of the map
};

}  // namespace battletest
