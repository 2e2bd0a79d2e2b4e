// The input polls: three-state buttons with the latch, one message per poll, the dropped quit,
// typed Big5, double clicks, press tracking and buttons, the capture, and the random draw.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "a_lib/a_util.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "screen_fixture.h"
#include "support/test_support.h"

namespace {

using screentest::MemorySet;
using screentest::ScreenTest;

// What the window procedure saw.
std::vector<plat::Message> g_seen;
// Copies each dispatched message into g_seen, so the size of g_seen tells how many messages the
// polls have pumped and its order tells when.
intptr_t recording_proc(plat::Window*, uint32_t kind, uintptr_t wparam, intptr_t lparam) {
  g_seen.push_back(plat::Message{kind, wparam, lparam});
  // The game's own procedure answers a close request so; the polls then drop the quit.
  if (kind == plat::MSG_CLOSE) plat::post_quit_message(0);
  return 0;
}

class InputPollTest : public ScreenTest {
 protected:
  // The base class goes first because window_ must exist before it gets the recording procedure.
  // Clearing g_seen keeps messages from an earlier test out of the counts.
  void SetUp() override {
    ScreenTest::SetUp();
    g_seen.clear();
    plat::set_window_proc(window_, recording_proc);
  }
  // Joins the character messages in the order of their arrival, one byte each, so a Big5 character
  // needs two of them.
  static std::string typed() {
    std::string s;
    for (const auto& m : g_seen)
      if (m.kind == plat::MSG_CHAR) s += static_cast<char>(m.wparam);
    return s;
  }
  // Press and release both happen before any poll, so the button is already up when the next poll
  // looks at it.
  static void click_at(int x, int y) {
    plat::input_mouse_move(x, y);
    plat::input_mouse_button(0, true);
    plat::input_mouse_button(0, false);
  }
};

TEST_F(InputPollTest, ClickBetweenTwoPollsIsNotLost) {
  click_at(50, 60);
  PollInput();
  EXPECT_EQ(InputState.LeftButton, 1) << "the latch shows the press";
  EXPECT_EQ(InputState.CursorX, 50);
  PollInput();
  EXPECT_EQ(InputState.LeftButton, 2) << "and the next poll the release";
  PollInput();
  EXPECT_EQ(InputState.LeftButton, 0);
}

// Scripted clicks reach the polls as the desktop's would: each one a press and, at the next poll,
// its release, also two clicks in a row on one spot with no move between them.
TEST_F(InputPollTest, ScriptedClicksInARowAreEachPressedAndReleased) {
  std::string error;
  ASSERT_TRUE(plat::load_input_script_text("100 click 50 60\n+100 click 50 60\n+100 click 200 210\n", ".", &error))
      << error;
  std::vector<std::pair<int, int>> releases;  // the cursor at each release
  int presses = 0;
  // 400 rounds of 5 ms cover 2000 ms, far more than the three clicks need, and the loop still ends
  // if one is lost.
  for (int frame = 0; frame < 400 && releases.size() < 3; ++frame) {
    PollInput();
    // Counts polls, not clicks: a press reported at two polls would make the total exceed 3.
    if (InputState.LeftButton == 1) ++presses;
    if (InputState.LeftButton == 2) releases.emplace_back(InputState.CursorX, InputState.CursorY);
    plat::advance_virtual(5);
  }
  EXPECT_EQ(presses, 3) << "each click is held for one poll";
  EXPECT_EQ(releases, (std::vector<std::pair<int, int>>{{50, 60}, {50, 60}, {200, 210}}));
  // An empty script replaces the clicks, so they cannot reach later tests.
  plat::load_input_script_text("", ".", nullptr);
}

TEST_F(InputPollTest, ButtonsHeldReleasedAndUp) {
  plat::input_mouse_button(1, true);
  PollInput();
  EXPECT_EQ(InputState.RightButton, 1);
  PollInput();
  EXPECT_EQ(InputState.RightButton, 1);
  plat::input_mouse_button(1, false);
  PollInput();
  EXPECT_EQ(InputState.RightButton, 2);
  EXPECT_EQ(InputState.LeftButton, 0);
}

TEST_F(InputPollTest, OneMessagePerPollAndNoneWhileTheLeftButtonIsHeld) {
  plat::input_text("abc");
  PollInput();
  EXPECT_EQ(typed(), "a");
  PollInput();
  EXPECT_EQ(typed(), "ab");
  plat::input_mouse_button(0, true);
  // From here on g_seen holds only what is pumped during and after the hold, which makes the count
  // of 2 below exact.
  g_seen.clear();
  PollInput();
  PollInput();
  EXPECT_EQ(typed(), "") << "held button: no pump";
  plat::input_mouse_button(0, false);
  PollInput();  // the release pumps one (here the button-down message)
  PollInput();  // LeftButton 0 again: one more
  EXPECT_EQ(g_seen.size(), 2u);
  while (plat::queued_message_count()) PollInput();
  // The letter waited in the queue through the hold and was not dropped.
  EXPECT_EQ(typed(), "c");
}

TEST_F(InputPollTest, TypedUtf8ArrivesAsBig5Bytes) {
  // The literal is split because a hex escape takes in all hex digits that follow, and A is one:
  // joined, it would be read as part of \x8D.
  plat::input_text("\xE5\x90\x8D" "A");  // one hanzi, then a letter
  // Three byte messages are expected, two for the hanzi and one for the letter. The further polls
  // must add no character.
  for (int i = 0; i < 5; ++i) PollInput();
  EXPECT_EQ(typed(), "\xA6\x57" "A");
}

TEST_F(InputPollTest, CloseRequestIsDroppedAndTheProgramGoesOn) {
  plat::input_close_request();
  PollInput();  // the close request reaches the procedure, which posts the quit
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].kind, plat::MSG_CLOSE);
  EXPECT_EQ(plat::queued_message_count(), 1u);
  PollInput();  // the quit is dropped
  EXPECT_EQ(plat::queued_message_count(), 0u);
  EXPECT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(plat::main_window(), window_);
}

TEST_F(InputPollTest, QuitTakenAtAReleaseEndsThatPollAndTheReleaseComesNext) {
  plat::input_mouse_button(0, true);
  PollInput();
  // Empties the queue, so that the quit posted next is the first thing the poll finds.
  for (plat::Message m; plat::peek_message(m, true);) {
  }
  plat::post_quit_message(0);
  plat::input_mouse_move(30, 40);
  plat::input_mouse_button(0, false);
  PollInput();
  EXPECT_EQ(InputState.LeftButton, 1) << "the poll ended at the quit";
  EXPECT_NE(InputState.CursorX, 30) << "before reading the cursor";
  PollInput();
  EXPECT_EQ(InputState.LeftButton, 2);
  EXPECT_EQ(InputState.CursorX, 30);
}

TEST_F(InputPollTest, WheelIsSetByThePumpAndClearedByTheNextPoll) {
  plat::input_wheel(-1);
  PollInput();
  // One notch back is -120, kept as an unsigned 16-bit value: 65536 - 120 = 65416.
  EXPECT_EQ(InputState.Wheel, 65416);
  PollInput();
  EXPECT_EQ(InputState.Wheel, 0);
  plat::input_wheel(1);
  PollInputOrPump(0);
  EXPECT_EQ(InputState.Wheel, 120);
  PollInputOrPump(0);
  EXPECT_EQ(InputState.Wheel, 120) << "the pump alone does not clear it";
}

// What the keep-alive hook saw of the poll it was called from.
struct KeepAliveView {
  int32_t cursorX, wheel;
  size_t dispatched;
};
std::vector<KeepAliveView> g_keep_alive_views;
// Copies the state at the moment of the call. Comparing it with the values from before the poll
// shows whether the poll had already changed anything.
void RecordKeepAlive() {
  g_keep_alive_views.push_back({InputState.CursorX, InputState.Wheel, g_seen.size()});
}

TEST_F(InputPollTest, EveryPollSendsTheKeepAliveBeforeAnythingElse) {
  // Before each poll the cursor moves and a message waits: the keep-alive must run once, and
  // before the poll reads the cursor, clears the wheel or pumps the message.
  struct Case {
    const char* what;
    void (*poll)();
    bool readsCursor;
  } cases[] = {{"PollInput", [] { PollInput(); }, true},
               {"PollInputOrPump(1)", [] { PollInputOrPump(1); }, true},
               {"PollInputOrPump(0)", [] { PollInputOrPump(0); }, false},
               {"PollMouse", [] { PollMouse(); }, true}};
  SetKeepAliveHook(RecordKeepAlive);
  int x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PollInput();  // settles buttons and the queue
    g_keep_alive_views.clear();
    const int32_t cursorBefore = InputState.CursorX;
    // A marker unlike a real notch of 120: reading 77 in the hook proves the wheel was not yet
    // cleared.
    InputState.Wheel = 77;
    const size_t seenBefore = g_seen.size();
    // x grows with each case, so the new position differs from the last one and a cursor read too
    // early would be noticed.
    plat::input_mouse_move(x += 10, 20);
    plat::post_message(plat::MSG_USER, 1, 0);
    c.poll();
    ASSERT_EQ(g_keep_alive_views.size(), 1u);
    EXPECT_EQ(g_keep_alive_views[0].cursorX, cursorBefore);
    EXPECT_EQ(g_keep_alive_views[0].wheel, 77);
    EXPECT_EQ(g_keep_alive_views[0].dispatched, seenBefore);
    EXPECT_GT(g_seen.size(), seenBefore) << "the poll pumped the message";
    if (c.readsCursor) { EXPECT_EQ(InputState.CursorX, x); }
  }
  // The hook stays set between tests unless it is taken out, and other tests would go on filling
  // the list.
  SetKeepAliveHook(nullptr);
}

TEST_F(InputPollTest, ResetDropsInputMessagesAndStalePresses) {
  plat::input_text("xy");
  plat::post_message(plat::MSG_USER, 7, 0);
  plat::input_mouse_button(0, true);
  plat::input_mouse_button(0, false);
  // Sets up a press by hand, as if a screen had been left in the middle of one, to show that the
  // reset clears the tracking as well as the queue.
  InputState.LeftButton = 1;
  InputState.Pressing = 1;
  InputState.PressX = 3;
  ResetInput();
  EXPECT_EQ(plat::queued_message_count(), 0u);
  ASSERT_EQ(g_seen.size(), 1u) << "only the non-input message is handled";
  EXPECT_EQ(g_seen[0].kind, plat::MSG_USER);
  EXPECT_EQ(InputState.Pressing, 0);
  EXPECT_EQ(InputState.PressX, -1);
  // The reset must drop the latch too: the click made before it would otherwise appear here as 1.
  PollInput();
  EXPECT_EQ(InputState.LeftButton, 0) << "the press before the reset is not reported";
}

TEST_F(InputPollTest, QuitEndsTheResetAndIsGone) {
  plat::post_message(plat::MSG_USER, 1, 0);
  plat::post_quit_message(0);
  plat::post_message(plat::MSG_USER, 2, 0);
  ResetInput();
  ASSERT_EQ(g_seen.size(), 1u);
  // The two user messages are told apart by wparam: 1 was handled before the quit ended the reset,
  // 2 was not.
  EXPECT_EQ(g_seen[0].wparam, 1u);
  plat::Message m;
  // Peeks without removing, so this check does not alter the queue.
  ASSERT_TRUE(plat::peek_message(m, false));
  EXPECT_EQ(m.kind, plat::MSG_USER) << "the quit was taken, what came after it waits";
  EXPECT_EQ(m.wparam, 2u);
}

TEST_F(InputPollTest, DoubleClickTiming) {
  plat::input_mouse_move(100, 100);
  PollInput();
  PollInput();
  struct Row {
    uint32_t wait;
    int moveTo;  // -1: cursor still
    int doubleClick;
    int clickCount;  // after the release
  };
  // The rows form one sequence and cannot be reordered, since each builds on the time, place and
  // count left by the one before. At 300 ms the count goes from 1 to 2, and the double click after
  // it brings it back to 1.
  const Row rows[] = {
      {1000, -1, 0, 1},  // a first click
      {250, -1, 1, 1},   // 250 ms later, still: double
      {100, -1, 1, 1},   // and again 100 ms later (the count stayed at 1)
      {1000, -1, 0, 1},
      {250, 200, 0, 1},  // moved: no double, the count restarts
      {250, -1, 1, 1},
      // The 300 ms bound: 299 is a double click; exactly 300 is not, and the count goes on; above
      // 300 the count restarts.
      {1000, -1, 0, 1},
      {299, -1, 1, 1},
      {1000, -1, 0, 1},
      {300, -1, 0, 2},
      {250, -1, 1, 1},
      {1000, -1, 0, 1},
      {301, -1, 0, 1},
      {299, -1, 1, 1},
  };
  for (const auto& r : rows) {
    plat::advance_virtual(r.wait);
    // The cursor stays at the new place for the rows that follow, which is why the next click
    // after 250 ms counts as a double click again.
    if (r.moveTo >= 0) plat::input_mouse_move(r.moveTo, 100);
    plat::input_mouse_button(0, true);
    PollInput();
    plat::input_mouse_button(0, false);
    PollInput();
    ASSERT_EQ(InputState.LeftButton, 2);
    EXPECT_EQ(InputState.DoubleClick, r.doubleClick) << r.wait << " " << r.moveTo;
    EXPECT_EQ(InputState.ClickCount, r.clickCount) << r.wait << " " << r.moveTo;
    // Takes the button from 2 back to 0, so that the next row starts with a new press.
    PollInput();
  }
}

TEST_F(InputPollTest, PressClickAndEndPressOnRectangles) {
  plat::input_mouse_move(15, 15);
  plat::input_mouse_button(0, true);
  PollInput();
  EXPECT_EQ(PressRect(10, 10, 20, 20, 0), 0) << "disabled";
  EXPECT_EQ(PressRect(30, 30, 40, 40), 0) << "cursor elsewhere";
  EXPECT_EQ(PressRect(10, 10, 20, 20), 1);
  // The cursor is inside this rectangle too, so only the press already being tracked can refuse
  // it.
  EXPECT_EQ(PressRect(0, 0, 100, 100), 0) << "one press at a time";
  EXPECT_EQ(InputState.PressX, 10);
  EXPECT_EQ(InputState.HoverY, 10);
  plat::input_mouse_button(0, false);
  PollInput();
  ASSERT_EQ(InputState.LeftButton, 2);
  // The cursor is inside here as well, but the corner 0, 0 is not the tracked 10, 10: a press
  // belongs to the item with the same top left corner.
  EXPECT_EQ(RectClicked(0, 0, 100, 100), 0) << "another item";
  EXPECT_EQ(RectClicked(10, 10, 20, 20), 1);
  EndPress();
  // LeftButton is still 2, so it is the cleared press alone that makes the answer 0. Without
  // EndPress one release could be taken as a click twice.
  EXPECT_EQ(RectClicked(10, 10, 20, 20), 0);
  EXPECT_EQ(InputState.PressX, -1);
  EXPECT_EQ(InputState.HoverX, -1);
}

TEST_F(InputPollTest, PressingAButtonMovingOffAndReleasingIsNoClick) {
  // At 100, 100 a frame of 20 by 10 with offsets 2 and 3 covers 102, 103 to 121, 112, both corners
  // included.
  MemorySet set({{20, 10, 2, 3, 0x7C00}, {20, 10, 2, 3, 0x03E0}});
  ButtonRecord b = MakeButton(100, 100, 0, 1, 0, 0);
  plat::input_mouse_move(110, 105);
  plat::input_mouse_button(0, true);
  PollInput();
  ASSERT_EQ(ButtonPressed(set.set(), &b, 1), 1);
  EXPECT_EQ(InputState.PressX, 102) << "the box with the frame's offsets";
  plat::input_mouse_move(300, 300);
  plat::input_mouse_button(0, false);
  PollInput();
  ASSERT_EQ(InputState.LeftButton, 2);
  // The press is still tracked at this point, but the cursor has to be on the button at the
  // release as well.
  EXPECT_EQ(ButtonClicked(set.set(), &b), 0);
  EndPress();
  EXPECT_EQ(InputState.Pressing, 0);
  // The same on the button is a click.
  plat::input_mouse_move(121, 112);  // the far corner, bounds inclusive
  plat::input_mouse_button(0, true);
  PollInput();
  ASSERT_EQ(ButtonPressed(set.set(), &b, 1), 1);
  plat::input_mouse_button(0, false);
  PollInput();
  EXPECT_EQ(ButtonClicked(set.set(), &b), 1);
}

TEST_F(InputPollTest, FramePressIgnoresOffsetsWhileTheHoverTestUsesThem) {
  // The offsets of 5 move the hover box to start at 105, so 101 lies outside it and 106 inside.
  MemorySet set({{10, 10, 5, 5, 0x7C00}});
  move_and_poll(101, 101);
  EXPECT_EQ(MouseInFrame(set.set(), 0, 100, 100), 0);
  EXPECT_EQ(MouseInFrame(set.set(), 0, 100, 100 - 0), 0);
  move_and_poll(106, 106);
  EXPECT_EQ(MouseInFrame(set.set(), 0, 100, 100), 1);
  EXPECT_EQ(MouseInFrame(set.set(), 5, 100, 100), 0) << "no such frame";
  move_and_poll(101, 101);
  InputState.LeftButton = 1;
  // The same cursor at 101 that the hover test refused is accepted here, because the box starts at
  // 100 without the offsets.
  EXPECT_EQ(PressFrame(set.set(), 0, 100, 100), 1);
  // LeftButton is still 1 and the answer is 1 all the same, so the caller has to check for the
  // release itself.
  EXPECT_EQ(FrameClicked(set.set(), 0, 100, 100), 1);
}

// Which frame the button drew at its position: each frame is its own colour (100 + index).
class ButtonLookTest : public InputPollTest {
 protected:
  // The colours run from 100 to 107, which leaves 0 free to mean that nothing was drawn.
  ButtonLookTest() {
    std::vector<screentest::FrameSpec> specs;
    for (int i = 0; i < 8; ++i) specs.push_back({10, 10, 0, 0, static_cast<uint16_t>(100 + i)});
    set_ = std::make_unique<MemorySet>(specs);
  }
  // Clears the back buffer, draws, and reads one pixel inside the button: colour 104 gives frame
  // 4, an untouched 0 gives -1. The button is passed by reference because drawing also advances
  // its animation state.
  int drawn(ButtonRecord& b, int enabled) {
    fill_back(0);
    FullRedraw = 1;  // the normal look of types 5 and 6 is a redraw: let it draw
    DrawButton(set_->set(), &b, enabled);
    uint16_t p = back_pixel(b.x + 5, b.y + 5);
    return p == 0 ? -1 : p - 100;
  }
  std::unique_ptr<MemorySet> set_;
};

TEST_F(ButtonLookTest, LooksByTypeAndState) {
  struct Row {
    int type;
    int out, hover, pressed, disabled;  // frame drawn, -1 none
  };
  // Types 5 and 6 with three hover frames: hover shows base + current (+1), pressed base + count (+1).
  const Row rows[] = {
      {0, -1, 0, 1, 2}, {1, -1, 0, 1, -1}, {2, -1, 0, 0, -1}, {3, 0, 0, 1, -1},
      {4, -1, -1, 0, -1}, {5, 0, 0, 3, -1}, {6, 0, 1, 4, -1},
  };
  for (const auto& r : rows) {
    // A new button for each row, with three hover frames and an interval of 100 ms. For type 6
    // this gives 0 + 0 + 1 = 1 when hovered and 0 + 3 + 1 = 4 when pressed.
    ButtonRecord b = MakeButton(200, 200, 0, r.type, 3, 100);
    // A press or button state left by the row before would give the wrong normal look.
    EndPress();
    InputState.LeftButton = 0;
    move_and_poll(50, 50);
    EXPECT_EQ(drawn(b, 1), r.out) << "type " << r.type << " normal";
    move_and_poll(205, 205);
    EXPECT_EQ(drawn(b, 1), r.hover) << "type " << r.type << " hover";
    plat::input_mouse_button(0, true);
    PollInput();
    EXPECT_EQ(drawn(b, 1), r.pressed) << "type " << r.type << " pressed, no press tracked";
    // Starts tracking, which is what keeps the pressed look once the cursor has left. The draw
    // before it relied on the cursor and the button alone.
    ASSERT_EQ(ButtonPressed(set_->set(), &b, 1), 1);
    move_and_poll(50, 50);
    EXPECT_EQ(drawn(b, 1), r.pressed) << "type " << r.type << " pressed, cursor moved off";
    // The press is still tracked, so this also shows that disabled takes precedence over pressed.
    EXPECT_EQ(drawn(b, 0), r.disabled) << "type " << r.type << " disabled";
    plat::input_mouse_button(0, false);
    PollInput();
  }
}

TEST_F(ButtonLookTest, HoverResultAndAnimation) {
  ButtonRecord b = MakeButton(200, 200, 0, 5, 3, 100);
  move_and_poll(205, 205);
  EXPECT_EQ(DrawButton(set_->set(), &b, 1), 1) << "newly hovered";
  // Only the first draw after the cursor arrives returns 1, so a caller can react once to each
  // arrival.
  EXPECT_EQ(DrawButton(set_->set(), &b, 1), 0) << "still the same";
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    // One more than the interval of 100, so each round is due for a step. The first look is still
    // frame 0, and after frame 2 the cycle goes back to 0.
    plat::advance_virtual(101);
    seen.push_back(drawn(b, 1));
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1})) << "a step after each interval";
  move_and_poll(50, 50);
  EXPECT_EQ(drawn(b, 1), 0);
  EXPECT_EQ(b.running, 0);
  move_and_poll(205, 205);
  // The first draw after the return starts the hover again, and its frame is not checked. The draw
  // that follows must not carry on from the old position.
  drawn(b, 1);
  EXPECT_EQ(drawn(b, 1), 0) << "the animation starts again from its first frame";
}

TEST_F(InputPollTest, CtrlF12WritesOneCaptureThatMatchesTheBackBuffer) {
  std::string dir = lrtest::scratch_dir("capture");
  plat::set_data_dir(dir);
  plat::set_write_dir(dir);
  // With numbers 000 and 001 taken, the first capture has to find 002 as the next free name.
  lrtest::write_file(dir + "/zt_000.tga", "x");
  lrtest::write_file(dir + "/ZT_001.TGA", "x");  // any letter case counts
  // Neighbouring pixels differ by 7 across and 13 down, so a shifted row, a flipped picture or
  // swapped channels will not match.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      reinterpret_cast<uint16_t*>(BackSurface.row(y))[x] = static_cast<uint16_t>((x * 7 + y * 13) & 0x7FFF);
  plat::input_key(plat::key::Control, true);
  plat::input_key(plat::key::F12, true);
  // The keys stay down for five polls, which must still give one capture. Only the release and the
  // new press below make the second.
  for (int i = 0; i < 5; ++i) PollInput();
  plat::input_key(plat::key::F12, false);
  PollInput();
  plat::input_key(plat::key::F12, true);
  PollInput();
  EXPECT_TRUE(lrtest::file_exists(dir + "/zt_002.tga"));
  EXPECT_TRUE(lrtest::file_exists(dir + "/zt_003.tga")) << "a second press, a second capture";
  EXPECT_FALSE(lrtest::file_exists(dir + "/zt_004.tga")) << "one capture per press";

  // The checks on the file names have already run by now, so a machine without the tool skips just
  // the comparison of the pixels.
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  std::string ppm = dir + "/cap.ppm";
  // The file keeps its rows bottom first and says so; its attribute bit reads as alpha.
  ASSERT_EQ(std::system(("convert " + dir + "/zt_002.tga -auto-orient -alpha off -depth 8 " + ppm).c_str()), 0);
  std::string bytes = lrtest::read_file(ppm);
  // The length of the text header can vary, so the pixels are found from the end: 800 * 600 * 3 =
  // 1440000 bytes.
  size_t header = bytes.size() - 800 * 600 * 3;
  ASSERT_EQ(bytes.compare(0, 2, "P6"), 0);
  // Stops after five wrong pixels, because a broken capture would otherwise print up to 480000
  // failures.
  int bad = 0;
  for (int y = 0; y < 600 && bad < 5; ++y)
    for (int x = 0; x < 800 && bad < 5; ++x) {
      uint16_t p = reinterpret_cast<const uint16_t*>(BackSurface.row(y))[x];
      const auto* px = reinterpret_cast<const unsigned char*>(bytes.data() + header + (y * 800 + x) * 3);
      // The converter widens five bits to eight, so only the upper five are compared: 31 becomes
      // 255, and 255 >> 3 is 31 again. Red is in bits 10 to 14, green in 5 to 9, blue in 0 to 4.
      bool ok = (px[0] >> 3) == ((p >> 10) & 31) && (px[1] >> 3) == ((p >> 5) & 31) && (px[2] >> 3) == (p & 31);
      if (!ok) ++bad, ADD_FAILURE() << "pixel " << x << "," << y;
    }
}

TEST(RandomBelow, BoundsAndSeeds) {
  // A bound of zero has to give 0 and must not end in a division by zero.
  EXPECT_EQ(RandomBelow(0), 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(RandomBelow(1), 0);
  int top = 0;
  std::set<int> tens;
  for (int i = 0; i < 20000; ++i) {
    // The bound lies far above the 15-bit range, so the largest draw shows the limit of the
    // generator and not that of the bound.
    top = std::max(top, RandomBelow(100000));
    tens.insert(RandomBelow(10));
  }
  EXPECT_LE(top, 32767);
  EXPECT_GT(top, 30000) << "the whole 15-bit range is used";
  EXPECT_EQ(tens.size(), 10u);
  // Read as signed, this bound would be -1.
  EXPECT_EQ(RandomBelow(0xFFFFFFFFu) >= 0, true) << "the bound is unsigned";
  // Takes 20 draws in a row, so that two seeds are compared by their sequences and not by one
  // number that might agree by chance.
  auto run = [] {
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) v.push_back(RandomBelow(1000));
    return v;
  };
  SeedRandom(42);
  auto a = run();
  SeedRandom(42);
  EXPECT_EQ(run(), a);
  SeedRandom(43);
  EXPECT_NE(run(), a);
}

}  // namespace
