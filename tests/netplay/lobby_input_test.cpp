// The lobby's input: a key acts once per press, the text entry reports a confirmed line once, the
// text edit writes only its own field, and the choice list takes the first press after a release.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/program.h"
#include "board/text_fields.h"
#include "foundation/input_poll.h"
#include "foundation/screen_fixture.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_resources.h"
#include "platform/input.h"
#include "platform/window.h"

namespace {

class LobbyInputTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    plat::set_window_proc(window_, MainWindowProc);
    LobbyInput = LobbyInputRecord{};
    SetLobbyBackdrop(nullptr);
    ResetTextEntry();
  }
  void TearDown() override {
    TextEntryFields[0].enabled = 0;
    ScreenTest::TearDown();
  }
  // Runs the script from now on (times in ms of the virtual clock).
  static void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, ".", &error)) << error;
  }
};

TEST_F(LobbyInputTest, AKeyActsInTheFrameAfterItWentDownAndAgainOnlyAfterItsRelease) {
  struct Step { int key; bool down; int flag; };
  // Each step queues one key message and polls once (the poll takes one message).
  const Step steps[] = {{plat::key::F1, true, 1},  {plat::key::F1, true, 0},  {plat::key::F1, true, 0},
                        {plat::key::F1, false, 0}, {plat::key::F1 + 1, true, 1},  {plat::key::F1 + 1, false, 0},
                        {plat::key::F1 + 1, true, 1}};
  int i = 0;
  for (const Step& s : steps) {
    plat::input_key(s.key, s.down);
    PollLobbyInput();
    EXPECT_EQ(LobbyInput.keyFlag, s.flag) << "step " << i++;
  }
}

TEST_F(LobbyInputTest, AConfirmedLineIsReportedOnceAndTheEntryEmptied) {
  std::strcpy(TextEntryFields[0].text, "hello\r");
  char out[41];
  EXPECT_EQ(DrawTextEntry(out, sizeof out, 1), 1);
  EXPECT_STREQ(out, "hello");
  EXPECT_STREQ(TextEntryFields[0].text, "");
  EXPECT_EQ(DrawTextEntry(out, sizeof out, 1), 0);
  EXPECT_STREQ(out, "");
  // A CR still seen in the frame after a confirmation is not a second one.
  std::strcpy(TextEntryFields[0].text, "a\r");
  EXPECT_EQ(DrawTextEntry(out, sizeof out, 1), 1);
  std::strcpy(TextEntryFields[0].text, "b\r");
  EXPECT_EQ(DrawTextEntry(out, sizeof out, 1), 0);
  EXPECT_EQ(DrawTextEntry(out, sizeof out, 1), 0);
  std::strcpy(TextEntryFields[0].text, "c\r");
  EXPECT_EQ(DrawTextEntry(out, sizeof out, 1), 1);
  EXPECT_STREQ(out, "c");
}

TEST_F(LobbyInputTest, TheTextEditWritesOnlyItsOwnFieldAndTellsConfirmedFromAbandoned) {
  struct Phrases {
    char before[16];
    char field[16];
    char after[16];
  } p;
  std::memset(&p, 'x', sizeof p);
  std::memcpy(p.field, "old", 4);
  Script("+50 text abcdefghijklmnopqrst\n+50 press Enter\n");
  ASSERT_EQ(RunLobbyTextEdit(p.field, sizeof p.field, 15, 100, 100, 300, 120, 0x7FFF), 1);
  EXPECT_STREQ(p.field, "oldabcdefghijkl");  // the entry keeps to its maximum
  EXPECT_EQ(std::string(p.before, 16), std::string(16, 'x'));
  EXPECT_EQ(std::string(p.after, 16), std::string(16, 'x'));
  EXPECT_EQ(TextEntryFields[0].maxLength, 40) << "the chat line is the entry again";

  Script("+50 text zz\n+50 click 10 10\n");
  EXPECT_EQ(RunLobbyTextEdit(p.field, sizeof p.field, 15, 100, 100, 300, 120, 0x7FFF), 0);
  EXPECT_EQ(std::string(p.after, 16), std::string(16, 'x'));
}

TEST_F(LobbyInputTest, TheChoiceListTakesTheFirstPressAfterARelease) {
  char texts[4][40] = {"now", "one", "two", "three"};
  // Opened by a press still held: moving over row "two", releasing and pressing chooses it.
  plat::input_mouse_move(120, 210);
  plat::input_mouse_button(0, true);
  PollLobbyInput();
  Script("+50 move 120 245\n+50 up left\n+50 down left\n");
  EXPECT_EQ(RunLobbyChoiceList(texts, 4, 100, 200, 200, 220, 1), 2);
  EXPECT_STREQ(texts[0], "now");

  // A press without having been over a row keeps the current value.
  plat::input_mouse_button(0, false);  // the choosing press ends
  plat::input_mouse_move(500, 500);
  PollLobbyInput();
  Script("+50 click 500 500\n");
  EXPECT_EQ(RunLobbyChoiceList(texts, 4, 100, 200, 200, 220, 1), 0);
  // Upwards the rows lie above the rectangle.
  Script("+50 up left\n+50 move 120 145\n+50 click 120 145\n");
  EXPECT_EQ(RunLobbyChoiceList(texts, 4, 100, 200, 200, 220, 0), 1);
}

TEST_F(LobbyInputTest, ThePanelsAreCopiedWholeToTheirPlaces) {
  for (int p = 0; p < kLobbyPanels; ++p) {
    CreateSurface(&LobbyRes.panels[p], kLobbyPanelPlaces[p].width, kLobbyPanelPlaces[p].height);
    LobbyRes.panels[p].set_color_key(-1);
    // The surfaces' usual colour key (pure green) must come through as well.
    LobbyRes.panels[p].fill_rect(0, 0, kLobbyPanelPlaces[p].width, kLobbyPanelPlaces[p].height, p == 1 ? 0x03E0 : 0x1000 + p);
  }
  fill_back(0);
  CopyPanelsToScreen();
  EXPECT_EQ(back_pixel(10, 590), 0x1000);
  EXPECT_EQ(back_pixel(799, 0), 0x03E0);
  EXPECT_EQ(back_pixel(400, 379), 0x1002);
  EXPECT_EQ(back_pixel(400, 569), 0x1003);
  EXPECT_EQ(back_pixel(400, 599), 0x1003) << "the strip below the chat lines is the chat panel's too";
  for (auto& panel : LobbyRes.panels) FreeSurface(&panel);
}

}  // namespace
