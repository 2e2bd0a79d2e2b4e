// The game's screens with the built game's own pictures, fonts and texts, driven by scripted
// input: a headless window and back buffer, the board's picture sets the screens draw from, the
// cursor, for the stores one visitor seated with cash, and helpers to script input and read the
// frames it captured.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/map/board_pictures.h"
#include "board/program.h"
#include "board/rules_fixture.h"
#include "board/screens/screens.h"
#include "foundation/popup.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"

namespace storetest {

class VenueScreensTest : public rulestest::BoardRulesTest {
 protected:
  // The screens' content over empty record tables. `pictures`: a picture set of the screen, without
  // which the game folder is not built and the test is skipped.
  void SetUpContent(const char* pictures) {
    BoardRulesTest::SetUp();
    plat::set_data_dir(lrtest::game_dir());
    if (!lrtest::file_exists(lrtest::game_dir() + "/" + pictures + ".pic1")) GTEST_SKIP() << "no game folder";
    ASSERT_EQ(CursorBackup.create(CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT, 16), 1);
    Stage.LoadStrIni();
    ASSERT_EQ(LoadGameFonts(), 1);
    InitTextStyles();
    LoadBoardPictures();
    // The popups and hover cards draw from the board's sets, as while a game runs.
    BoardPopwin = BoardPictures[PIC_POPWIN];
    BoardDigital = BoardPictures[PIC_DIGITAL];
    BoardHintBuilding = BoardPictures[PIC_HINTBUILDING];
    LoadPictureSet(&CursorPictures, "interface\\cursor", -1, 0);
    PopupDelay = 600;
  }
  // The content, the stage's generals, and the visitor in seat 0 with cash.
  void SetUpScreens(const char* pictures) {
    SetUpContent(pictures);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Stage.LoadGenerals(39), 1);
    for (GeneralRecord& g : GeneralRecords) {
      g.owner = -1;
      g.weapon = -1;
    }
    MasterRecord& m = Seat(0, kVisitor, CONTROL_LOCAL);
    std::snprintf(m.name, sizeof m.name, "%s", StrIni(89 + kVisitor));
    m.ownGeneral = kVisitor;
    CurrentMaster = LocalMaster = kVisitor;
    Masters.SetCash(kVisitor, 30000);
  }
  void TearDown() override {
    BoardPopwin = BoardDigital = BoardHintBuilding = PictureSet{};
    if (BoardPicturesLoaded) FreeBoardPictures();
    if (CursorPictures.frames) FreePictureSet(&CursorPictures);
    FreeGameFonts();
    BoardRulesTest::TearDown();
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  std::string Frame(const std::string& name) const { return lrtest::read_file(dir_ + "/" + name); }
  // A captured frame that is not one flat colour.
  static bool Varied(const std::string& tga) {
    if (tga.size() < 18 + 3 * 800 * 600) return false;
    for (size_t i = 18 + 3; i < tga.size(); i += 3)
      if (std::memcmp(&tga[18], &tga[i], 3) != 0) return true;
    return false;
  }
  static constexpr int kVisitor = 1;
};

}  // namespace storetest
