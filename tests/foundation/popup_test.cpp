// Popups on the headless backend: box choice, timing on the virtual clock, and the question loop
// answered by scripted clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "platform/input.h"
#include "popup_fixture.h"

namespace {

// The lengths sit on both sides of each switch between boxes: up to 24 bytes takes frame 0, up to
// 36 takes frame 14 and longer text takes frame 15. The first two boxes centre their line at 8
// pixels a byte, so each byte short of the full width moves it 4 pixels right: 1 byte gives 35 +
// (24 - 1) x 4 = 127, and 25 bytes give 36 + (36 - 25) x 4 = 80.
TEST(PopupBox, ChosenByTextLength) {
  struct Case {
    int length, frame, x, y, tx, ty;
  } cases[] = {
      {1, 0, 284, 227, 127, 27},  {24, 0, 284, 227, 35, 27},  {25, 14, 233, 225, 80, 27},
      {36, 14, 233, 225, 36, 27}, {37, 15, 226, 219, 35, 23}, {127, 15, 226, 219, 35, 23},
  };
  for (const Case& c : cases) {
    PopupBox b = MessageBoxFor(c.length);
    EXPECT_EQ(b.frame, c.frame) << c.length;
    EXPECT_EQ(b.x, c.x) << c.length;
    EXPECT_EQ(b.y, c.y) << c.length;
    EXPECT_EQ(b.text_x, c.tx) << c.length;
    EXPECT_EQ(b.text_y, c.ty) << c.length;
  }
}

TEST(PopupBox, QuestionTextOffsets) {
  int x, y;
  // A line that fits the 36 bytes is centred, here 34 + (36 - 10) x 4 = 138. At 37 bytes the text
  // wraps, so it starts at the left edge and 6 pixels higher.
  WideQuestionTextOffset(10, &x, &y);
  EXPECT_EQ(x, 26 * 4 + 34);
  EXPECT_EQ(y, 30);
  WideQuestionTextOffset(37, &x, &y);
  EXPECT_EQ(x, 34);
  EXPECT_EQ(y, 24);
  // One line is centred within 24 bytes, so 20 bytes start at 35 + 4 x 4 = 51. A second and a
  // third line each raise the start by 9 pixels, half the 18-pixel line step: 45, 36, 27.
  struct Case {
    int length, x, y;
  } small[] = {{24, 35, 45}, {20, 51, 45}, {25, 35, 36}, {48, 35, 36}, {49, 35, 27}};
  for (const Case& c : small) {
    SmallQuestionTextOffset(c.length, &x, &y);
    EXPECT_EQ(x, c.x) << c.length;
    EXPECT_EQ(y, c.y) << c.length;
  }
}

class PopupLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scratch folder is named after the running test, so the tests of this fixture don't share
    // files.
    dir_ = popuptest::MakeGameDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    popuptest::WritePopwin(dir_);
    LoadPictureSet(&BoardPopwin, "interface\\popwin", -1, 0);
    ASSERT_EQ(BoardPopwin.count, 21);
    // Hooks and input state are global; without these resets a test would start with whatever the
    // previous one left.
    ResetPopupLinks();
    plat::reset_input_state();
    plat::clear_message_boxes();
    // The finished text, "short x", is 7 bytes long and so takes the small message box, which the
    // position checks below rely on.
    BuildMessageLine(&PopupMessage, "short %s", "x");
  }
  // Freeing comes before the check because a failed free reports through a message box too, and
  // that must also fail the test.
  void TearDown() override {
    FreePictureSet(&BoardPopwin);
    ResetPopupLinks();
    EXPECT_TRUE(plat::message_boxes().empty());
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  std::string dir_;
};

TEST_F(PopupLoop, MessagePopupLastsItsDelay) {
  // The bounds are milliseconds of the virtual clock. A popup ends once the clock has passed its
  // delay, hence the strict lower bound; the 30 above it leave room for the last pass of the loop.
  // With the fast flag a delay of 800 ends just after 200.
  struct Case {
    int delay, fast;
    uint32_t min, max;
  } cases[] = {{800, 1, 200, 230}, {800, 0, 800, 830}, {300, 0, 300, 330}};
  for (const Case& c : cases) {
    PopupDelay = c.delay;
    uint32_t start = GameClock();
    ShowMessagePopup(c.fast, 0);
    uint32_t took = GameClock() - start;
    EXPECT_GT(took, c.min) << c.delay << " fast " << c.fast;
    EXPECT_LT(took, c.max) << c.delay << " fast " << c.fast;
    EXPECT_EQ(FullRedraw, 1);
  }
  EXPECT_EQ(PopupX, 284);
  EXPECT_EQ(PopupY, 227);
}

// Both starting values are tried, since a popup that simply showed or hid the cursor at its end
// would pass with one of them.
TEST_F(PopupLoop, MessagePopupKeepsTheCursorAsItWas) {
  PopupDelay = 300;
  CursorVisible = 1;
  ShowMessagePopup(0, 0);
  EXPECT_EQ(CursorVisible, 1);
  CursorVisible = 0;
  ShowMessagePopup(0, 0);
  EXPECT_EQ(CursorVisible, 0);
  ShowMessagePopupOver();  // leaves the cursor shown
  EXPECT_EQ(CursorVisible, 1);
}

// The hooks are plain functions, so their call counts live in globals that a test must reset
// before each popup it runs.
int g_link_checks = 0;
int32_t NetOn() { return 1; }
// Reports the link as up for five calls and as lost from the sixth, so the popup is already
// running when the loss arrives.
int32_t LinkLostAfterFive() { return ++g_link_checks > 5; }

TEST_F(PopupLoop, LostNetworkGameEndsPopupsAtOnce) {
  // The delay is far beyond the 1000 allowed below, so an early end can come from the link check
  // but not from the delay.
  PopupDelay = 100000;
  PopupLinks.netGame = NetOn;
  PopupLinks.checkNetLink = LinkLostAfterFive;
  g_link_checks = 0;
  uint32_t start = GameClock();
  ShowMessagePopup(0, 1);
  EXPECT_LT(GameClock() - start, 1000u);
  g_link_checks = 0;
  // The default passed is yes, yet the answer is 0: a lost link doesn't fall back on the default.
  EXPECT_EQ(AskYesNo(1, 1), 0);  // a finished game answers no
  g_link_checks = 0;
  EXPECT_EQ(AskYesNoAt(-1, -1, 0, 1), 0);
}

TEST_F(PopupLoop, QuestionAnsweredByClicks) {
  // Every case clicks the opposite of the default it passes, so a question that returned its
  // default would fail. The clicks land inside 80 x 28 buttons: the wide box at (224, 179) has yes
  // at (100, 78), which covers x 324 to 403 and y 257 to 284 and so contains (360, 270).
  struct Case {
    const char* name;
    int (*ask)();
    const char* script;
    int answer;
  } cases[] = {
      {"yes on the wide box", [] { return AskYesNo(0, 0); }, "20 click 360 270\n", 1},
      {"no on the wide box", [] { return AskYesNo(1, 0); }, "20 click 450 270\n", 0},
      {"yes on the small box", [] { return AskYesNoSmallAt(-1, -1, 0, 0); }, "20 click 340 280\n", 1},
      {"no at a position", [] { return AskYesNoAt(100, 50, 1, 1); }, "20 click 320 140\n", 0},
      // Pressed on yes, released on no: nothing; then a click on yes answers.
      {"press moved off", [] { return AskYesNo(0, 0); },
       "20 move 360 270\n+30 down left\n+30 move 450 270\n+30 up left\n+200 click 360 270\n", 1},
      // Pressed beside the buttons and moved onto yes while held: no press; then no is clicked.
      {"press from outside", [] { return AskYesNo(1, 0); },
       "20 move 100 100\n+30 down left\n+30 move 360 270\n+30 up left\n+200 click 450 270\n", 0},
  };
  for (const Case& c : cases) {
    plat::reset_input_state();
    Script(c.script);
    uint32_t start = GameClock();
    EXPECT_EQ(c.ask(), c.answer) << c.name;
    EXPECT_TRUE(plat::input_script_done()) << c.name;  // the answer came from the last click
    EXPECT_LT(GameClock() - start, 5000u) << c.name;
    EXPECT_EQ(FullRedraw, 1);
  }
}

TEST_F(PopupLoop, QuestionWithoutNetworkNeverTimesOut) {
  // No click for a minute of game time, then one: the question is still there to answer.
  Script("60000 click 450 270\n");
  uint32_t start = GameClock();
  // The default is yes, so the 0 can come from the click on no but not from a timeout.
  EXPECT_EQ(AskYesNo(1, 1), 0);
  EXPECT_GE(GameClock() - start, 60000u);
}

int g_timer_calls = 0;
int32_t TimeUpAfterTen() { return ++g_timer_calls > 10; }

TEST_F(PopupLoop, NetworkQuestionTakesTheDefaultWhenTimeRunsOut) {
  PopupLinks.netGame = NetOn;
  PopupLinks.isDecisionTimeUp = TimeUpAfterTen;
  for (int def : {0, 1}) {
    // Without this reset, and the one before the small box, the count would already be past ten
    // and the question would end at its first time check.
    g_timer_calls = 0;
    EXPECT_EQ(AskYesNo(def, 1), def);
    g_timer_calls = 0;
    EXPECT_EQ(AskYesNoSmallAt(-1, -1, 0, def), def);
  }
}

TEST_F(PopupLoop, QuestionOverTheScreenLeavesNoCursorInItsCopy) {
  for (int flag : {1, 0}) {
    // The back buffer holds a cursor drawn at (50, 50); the backup holds what lies under it.
    plat::reset_input_state();
    plat::input_mouse_move(50, 50);
    // Polling takes in the move, so the popup code finds the pointer at (50, 50), where the red
    // square stands in for a drawn cursor.
    PollInput();
    BackSurface.set_clip(nullptr);
    BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x001F);
    BackSurface.fill_rect(50, 50, 10, 10, 0x7C00);
    CursorBackup.set_clip(nullptr);
    CursorBackup.fill_rect(0, 0, CursorBackup.width, CursorBackup.height, 0x001F);
    Script("20 click 450 270\n");
    EXPECT_EQ(AskYesNoAt(-1, -1, flag, 1), 0);
    // (55, 55) lies inside the red square and well away from the box at (224, 179). It turns blue
    // if the backup was put back before the screen was copied, and stays red if the flag left the
    // cursor alone.
    const uint16_t under = reinterpret_cast<const uint16_t*>(BackSurface.row(55))[55];
    EXPECT_EQ(under, flag ? 0x001F : 0x7C00) << "cursor flag " << flag;
  }
}

TEST_F(PopupLoop, DecorativePopupsLastTheirDelay) {
  PopupDelay = 400;
  uint32_t start = GameClock();
  EXPECT_EQ(ShowBoardPopup(1), 0);
  EXPECT_GT(GameClock() - start, 400u);
  start = GameClock();
  EXPECT_EQ(ShowPopupAt(0, -1, -1), 0);
  EXPECT_GT(GameClock() - start, 400u);
  // Passing -1 for both coordinates gives the small question box's place, even though frame 0 is
  // drawn.
  EXPECT_EQ(PopupX, 267);
  EXPECT_EQ(PopupY, 174);
}

TEST(CardUsersLine, NamesJoinedAndCutBetweenCharacters) {
  // Entry 50 is the prefix and entry 51 the separator between names. Characters are two bytes with
  // a lead byte of 0x80 or more, so the full line is 5 + 6 + 2 + 4 + 2 + 2 = 21 bytes.
  std::strcpy(StrIniTable[50], "\xB1\x4D\xC4\xDD:");  // 5 bytes
  std::strcpy(StrIniTable[51], "\xA1\x42");            // 2 bytes
  const char* names[3] = {"\xA4\x40\xA4\x41\xA4\x42", "\xA4\x43\xA4\x44", "\xA4\x45"};
  for (int g = 0; g < 3; ++g) std::strcpy(GeneralRecords[10 + g].name, names[g]);
  char line[64];
  const int32_t all[3] = {10, 11, 12};
  EXPECT_EQ(BuildCardUsersLine(all, line, sizeof line), 3);
  EXPECT_STREQ(line, "\xB1\x4D\xC4\xDD:\xA4\x40\xA4\x41\xA4\x42\xA1\x42\xA4\x43\xA4\x44\xA1\x42\xA4\x45");
  const int32_t some[3] = {-1, 12, 999};  // empty and impossible entries are skipped
  // The result counts the names written, not the slots given, and a skipped slot leaves no
  // separator behind.
  EXPECT_EQ(BuildCardUsersLine(some, line, sizeof line), 1);
  EXPECT_STREQ(line, "\xB1\x4D\xC4\xDD:\xA4\x45");
  const int32_t none[3] = {-1, -1, -1};
  EXPECT_EQ(BuildCardUsersLine(none, line, sizeof line), 0);
  // With no users even the prefix is dropped.
  EXPECT_STREQ(line, "");
  // A long prefix: the line stops at 63 bytes without half a character.
  std::memset(StrIniTable[50], 0, sizeof StrIniTable[50]);
  for (int i = 0; i < 15; ++i) std::memcpy(StrIniTable[50] + 2 * i, "\xA4\x46", 2);
  EXPECT_EQ(BuildCardUsersLine(all, line, sizeof line), 3);
  EXPECT_LE(std::strlen(line), 63u);
  int i = 0;
  while (line[i]) i += static_cast<unsigned char>(line[i]) >= 0x80 ? 2 : 1;
  // A lone lead byte at the end would carry i past the terminator, and the two lengths would
  // differ.
  EXPECT_EQ(i, static_cast<int>(std::strlen(line)));
}

class PopupScreens : public PopupLoop {
 protected:
  void SetUp() override {
    // The base must run first: it sets dir_ and creates the interface folder that the sets below
    // are written into.
    PopupLoop::SetUp();
    // Each piece has its own colour, so a single pixel tells which frame was drawn last at a spot.
    std::vector<popuptest::FrameSpec> gen(9, popuptest::FrameSpec{420, 28, 0x0111});
    gen[0] = {460, 330, 0x0222};
    gen[5] = {420, 28, 0x0333};
    gen[7] = {420, 6, 0x0777};
    popuptest::WriteSet(dir_ + "/interface/methodgen", gen);
    popuptest::WriteSet(dir_ + "/interface/gendead", {{284, 350, 0x0444}, {102, 23, 0x0555}});
    std::filesystem::create_directories(dir_ + "/msg");
    lrtest::write_file(dir_ + "/msg/hx6v.msg", "[%s fell in battle]\r\n");
    // A portrait takes four frames and the death popup draws portrait x 4 + 3, so portrait 1 needs
    // frame 7, the last of these eight.
    std::vector<popuptest::FrameSpec> faces(8, popuptest::FrameSpec{96, 120, 0x0666});
    popuptest::WriteSet(dir_ + "/interface/general", faces);
    std::vector<popuptest::FrameSpec> digits(47, popuptest::FrameSpec{7, 12, 0x7FFF});
    popuptest::WriteSet(dir_ + "/interface/digital", digits);
    LoadPictureSet(&BoardDigital, "interface\\digital", -1, 0);
    MasterRecord& m = MasterRecords[0];
    std::memset(&m, 0, sizeof m);
    m.defined = 1;
    m.inPlay = 1;
    for (int i = 0; i < PARTY_SLOTS; ++i) m.party[i] = i < 3 ? i : -1;
    for (int g = 0; g < 3; ++g) {
      GeneralRecord& r = GeneralRecords[g];
      std::memset(&r, 0, sizeof r);
      std::strcpy(r.name, "gen");
      r.weapon = -1;
      r.specialSkill = -1;
      r.owner = 0;
      r.place = -1;
      r.level = 1;
      r.portrait = 1;
      r.maxHp = r.hp = -100;  // stored negated
    }
  }
  void TearDown() override {
    FreePictureSet(&BoardDigital);
    PopupLoop::TearDown();
  }
  // Reads the back buffer as 16-bit pixels without a bounds check, so the point must lie on the
  // screen.
  uint16_t Pixel(int x, int y) { return reinterpret_cast<const uint16_t*>(BackSurface.row(y))[x]; }
};

TEST_F(PopupScreens, WoundedGeneralsTableEndsUnderItsRows) {
  PopupDelay = 300;
  EXPECT_EQ(ShowMethodGenerals(0), 1);  // nobody wounded: no rows, the closing piece at the top
  // Rows start at (208, 179). The closing piece is 6 pixels high and covers y 179 to 184, so y 190
  // shows the background.
  EXPECT_EQ(Pixel(210, 181), 0x0777);
  EXPECT_EQ(Pixel(210, 190), 0x0222);
  GeneralRecords[1].hp = -40;
  // One point below the maximum of 100 already counts as wounded, which makes two rows of 28
  // pixels and puts the closing piece at 179 + 56 = 235.
  GeneralRecords[2].hp = -99;
  EXPECT_EQ(ShowMethodGenerals(0), 1);
  EXPECT_EQ(Pixel(210, 181), 0x0333);            // a row
  EXPECT_EQ(Pixel(210, 179 + 56 + 2), 0x0777);   // closing piece under the two rows
  EXPECT_EQ(ShowMethodGenerals(-1), 1);           // no such master: an empty table
}

std::vector<int> g_effects;
int32_t RecordEffect(SoundManagerType*, int32_t effect, int32_t) {
  g_effects.push_back(effect);
  return 1;
}
std::vector<int> g_barriers;
void RecordBarrier(int32_t point, int32_t) { g_barriers.push_back(point); }

TEST_F(PopupScreens, GeneralDeathShowsLongerAndMeetsAtItsBarrier) {
  PopupDelay = 300;
  g_effects.clear();
  g_barriers.clear();
  PopupLinks.playSoundEffect = RecordEffect;
  PopupLinks.syncBarrier = RecordBarrier;
  MessageStyle.colour = 0x1234;
  CursorVisible = 0;
  uint32_t start = GameClock();
  ShowGeneralDeath(1, 0);
  uint32_t took = GameClock() - start;
  EXPECT_GT(took, 500u);
  EXPECT_LT(took, 540u);
  // Comparing the whole list also proves that the effect was played exactly once; the barrier
  // check does the same.
  EXPECT_EQ(g_effects, std::vector<int>{80});
  EXPECT_EQ(g_barriers, std::vector<int>{20});
  EXPECT_EQ(PopupStyle.colour, 0x1234);
  EXPECT_EQ(CursorVisible, 1);
  // The popup's own frame covers this point in 0x0444, so reading 0x0666 shows that the portrait
  // was drawn after it.
  EXPECT_EQ(Pixel(360, 200), 0x0666);  // the portrait under the mourning band
  // The brackets and the line end of the message file are gone, and the general's name has
  // replaced %s.
  EXPECT_STREQ(PopupMessage.full, "gen fell in battle");
}

}  // namespace
