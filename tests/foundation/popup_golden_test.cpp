// Golden images of a message popup with a highlighted argument and of a general's hover card,
// drawn with the game's fonts and pictures, presented to the headless window and written by the
// headless backend. LR_UPDATE_GOLDEN=1 rewrites the stored images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "a_lib/a_graph.h"
#include "a_lib/a_util.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

std::string Big5(const char* utf8) { return plat::utf8_to_big5(utf8); }

// A board-like background: grass with a road and a few tiles, so that the popup's edges and
// shadow show against something.
void PaintBackground() {
  BackSurface.set_clip(nullptr);
  for (int y = 0; y < SCREEN_HEIGHT; y += 20)
    for (int x = 0; x < SCREEN_WIDTH; x += 20) {
      const bool dark = ((x / 20) + (y / 20)) % 2;
      BackSurface.fill_rect(x, y, 20, 20, dark ? a_rgb555(62, 110, 58) : a_rgb555(74, 124, 66));
    }
  BackSurface.fill_rect(0, 280, SCREEN_WIDTH, 44, a_rgb555(186, 160, 112));
  BackSurface.fill_rect(380, 0, 44, SCREEN_HEIGHT, a_rgb555(186, 160, 112));
}

class PopupGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(plat::Backend::Headless);
    game_ = lrtest::game_dir();
    if (!lrtest::file_exists(game_ + "/font/fix16_1.fts") || !lrtest::file_exists(game_ + "/interface/popwin.pic1"))
      GTEST_SKIP() << "the game folder has no fonts or popup pictures";
    plat::set_data_dir(game_);
    plat::set_write_dir(lrtest::scratch_dir("popup_golden"));
    if (!plat::main_window()) plat::create_window("popup", SCREEN_WIDTH, SCREEN_HEIGHT, plat::default_window_proc);
    if (!BackSurface.pixels) CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!ScreenCopy.pixels) CreateSurface(&ScreenCopy, SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_EQ(LoadGameFonts(), 1);
    MakeTextStyle(&MessageStyle, 0, -1, 0x7C00, -1, &GameFont(FONT_POP16), &GameFont(FONT_MIDBLACK16));
    LoadPictureSet(&BoardPopwin, "interface\\popwin", -1, 0);
    ASSERT_GE(BoardPopwin.count, 21);
    ResetPopupLinks();
    plat::reset_input_state();
    PaintBackground();
  }
  void TearDown() override {
    if (BoardPopwin.frames) FreePictureSet(&BoardPopwin);
    FreeGameFonts();
  }

  // Writes what the player sees and compares the area (x, y, w, h) with the stored image of it.
  void Compare(const char* name, int x, int y, int w, int h) {
    const std::string golden = lrtest::source_dir() + "/tests/foundation/golden/" + name + ".tga";
    const char* tmp = std::getenv("LR_TEST_TMP");
    const std::string actual = std::string(tmp ? tmp : "/tmp") + "/" + name + ".tga";
    ASSERT_TRUE(plat::save_window_image(actual));
    A_SURFACE screen, got;
    ASSERT_EQ(screen.load_tga(actual.c_str()), 1);
    ASSERT_EQ(got.create(w, h, screen.bpp), 1);
    got.blit(0, 0, &screen, x, y, w, h);
    const char* update = std::getenv("LR_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
      ASSERT_EQ(got.save_tga(golden.c_str()), 1);
      return;
    }
    A_SURFACE want;
    ASSERT_EQ(want.load_tga(golden.c_str()), 1) << "no stored image " << golden << " (LR_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    ASSERT_EQ(want.bpp, got.bpp);
    int differing = 0;
    for (int row = 0; row < h; ++row) differing += std::memcmp(want.row(row), got.row(row), w * got.bpp / 8) != 0;
    EXPECT_EQ(differing, 0) << "rows differ from " << golden << "; see " << actual;
  }

  std::string game_;
};

TEST_F(PopupGolden, MessagePopupWithHighlightedArgument) {
  const std::string format = Big5("恭喜！%s的軍隊攻下了這座城池，百姓夾道歡迎，金庫也全數歸入囊中。");
  const std::string name = Big5("林守義");
  BuildMessageLine(&PopupMessage, format.c_str(), name.c_str());
  PopupStyle = MessageStyle;
  PopupDelay = 300;
  ShowMessagePopupOver();  // over the copy of the screen, presented to the window every frame
  EXPECT_EQ(PopupX, 226);  // more than 36 bytes: the wide box
  Compare("popup_message", 200, 196, 420, 160);
}

TEST_F(PopupGolden, GeneralHoverCard) {
  GeneralRecord& g = GeneralRecords[0];
  std::memset(&g, 0, sizeof g);
  a_copy_cut(g.name, sizeof g.name, Big5("白慕雲").c_str());
  g.weapon = -1;
  g.level = 4;
  g.experience = -27;  // stored negated
  g.maxHp = -120;
  g.hp = -86;
  g.force = -92;
  g.intelligence = -75;
  g.troopSkill[0] = -81;
  g.troopSkill[1] = -64;
  g.troopSkill[2] = -99;
  g.specialSkill = 3;
  g.skillLevel = 3;
  a_copy_cut(SkillRecords[3].name, sizeof SkillRecords[3].name, Big5("神射").c_str());
  FullRedraw = 1;
  DrawGeneralCard(0, 300, 240);
  PresentFrame(nullptr, 0);
  Compare("general_card", 280, 220, 240, 140);
}

}  // namespace
