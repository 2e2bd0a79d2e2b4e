// The input state under the game: the key latch, the message queue, typed text as Big5, the
// wheel, clamped logical positions and the headless input script.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(plat::Backend::Headless);
    plat::set_virtual_step(0);
    plat::reset_input_state();
    window_ = plat::create_window("t", 800, 600, nullptr);
    ASSERT_NE(window_, nullptr);
    plat::load_input_script_text("", ".", nullptr);
  }
  void TearDown() override {
    plat::destroy_window(window_);
    plat::reset_input_state();
    plat::set_virtual_step(1);
  }
  static std::vector<plat::Message> drain() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (plat::peek_message(m, true)) out.push_back(m);
    return out;
  }
  static std::string chars(const std::vector<plat::Message>& ms) {
    std::string s;
    for (const auto& m : ms)
      if (m.kind == plat::MSG_CHAR) s += static_cast<char>(m.wparam);
    return s;
  }
  plat::Window* window_ = nullptr;
};

TEST_F(InputTest, PressReleasedBeforeTheQueryStillReadsOnce) {
  plat::input_mouse_button(0, true);
  plat::input_mouse_button(0, false);
  EXPECT_EQ(plat::async_key_state(plat::key::LButton), 0x0001);  // not down, but pressed since
  EXPECT_EQ(plat::async_key_state(plat::key::LButton), 0);        // the latch is spent
  plat::input_key(plat::key::F12, true);
  EXPECT_EQ(plat::async_key_state(plat::key::F12), 0x8001);
  EXPECT_EQ(plat::async_key_state(plat::key::F12), 0x8000);  // held: no new press
  plat::input_key(plat::key::F12, true);                     // auto-repeat is no new press
  EXPECT_EQ(plat::async_key_state(plat::key::F12), 0x8000);
  EXPECT_TRUE(plat::key_down(plat::key::F12));
  plat::input_release_all();
  EXPECT_EQ(plat::async_key_state(plat::key::F12), 0);
}

TEST_F(InputTest, MessagesKeepTheirOrderAndPositions) {
  plat::input_mouse_move(10, 20);
  plat::input_mouse_move(30, 40);  // one move message for both
  plat::input_mouse_button(1, true);
  plat::input_key(plat::key::Return, true);
  plat::input_key(plat::key::Return, false);
  auto ms = drain();
  ASSERT_EQ(ms.size(), 5u);
  EXPECT_EQ(ms[0].kind, plat::MSG_MOUSEMOVE);
  EXPECT_EQ(plat::point_x(ms[0].lparam), 30);
  EXPECT_EQ(plat::point_y(ms[0].lparam), 40);
  EXPECT_EQ(ms[1].kind, plat::MSG_RBUTTONDOWN);
  EXPECT_EQ(plat::point_x(ms[1].lparam), 30);
  EXPECT_EQ(ms[2].kind, plat::MSG_KEYDOWN);
  EXPECT_EQ(ms[2].wparam, static_cast<uintptr_t>(plat::key::Return));
  EXPECT_EQ(ms[3].kind, plat::MSG_CHAR);  // Enter types a carriage return
  EXPECT_EQ(ms[3].wparam, 13u);
  EXPECT_EQ(ms[4].kind, plat::MSG_KEYUP);
}

TEST_F(InputTest, KeysHeldWithAltArriveAsSystemKeys) {
  plat::input_key(plat::key::Alt, true);
  plat::input_key(plat::key::F1 + 3, true);
  auto ms = drain();
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].kind, plat::MSG_KEYDOWN);
  EXPECT_EQ(ms[1].kind, plat::MSG_SYSKEYDOWN);
}

TEST_F(InputTest, TypedTextBecomesBig5Bytes) {
  struct Row {
    const char* utf8;
    std::string big5;
  };
  const Row rows[] = {
      {"abc", "abc"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xA4\xA4\xA4\xE5"},  // two hanzi: two bytes each, lead first
      {"\xE2\x82\xAC", "\xA3\xE1"},                      // the euro sign of code page 950
      {"x\xE3\x83\xBCy", "xy"},                          // a katakana mark Big5 lacks: dropped
      {"\xF0\x9F\x98\x80", ""},                          // outside the BMP: dropped
      {"a\x01\tb", "ab"},                                // controls come from keys, not text
      {"\xC3", ""},                                      // a cut-off sequence
      {"\x80z", "z"},                                    // a stray continuation byte
  };
  for (const auto& r : rows) {
    EXPECT_EQ(plat::utf8_to_big5(r.utf8), r.big5) << r.utf8;
    plat::input_text(r.utf8);
    auto ms = drain();
    EXPECT_EQ(chars(ms), r.big5) << r.utf8;
    EXPECT_EQ(ms.size(), r.big5.size()) << "one message per byte";
  }
}

TEST_F(InputTest, WheelNotchesGiveTheUnsignedHighWord) {
  plat::input_wheel(1);
  plat::input_wheel(-2);
  auto ms = drain();
  ASSERT_EQ(ms.size(), 3u);
  std::vector<unsigned> got;
  for (const auto& m : ms) {
    EXPECT_EQ(m.kind, plat::MSG_MOUSEWHEEL);
    EXPECT_FALSE(plat::is_input_message(m.kind));
    got.push_back(static_cast<unsigned>(m.wparam >> 16) & 0xFFFF);
  }
  EXPECT_EQ(got, (std::vector<unsigned>{120, 65416, 65416}));
}

TEST_F(InputTest, CursorIsClampedToTheImage) {
  const int rows[][4] = {{-5, -1, 0, 0}, {800, 600, 799, 599}, {10000, 3, 799, 3}, {400, 300, 400, 300}};
  for (const auto& r : rows) {
    plat::input_mouse_move(r[0], r[1]);
    int x = -1, y = -1;
    plat::cursor_pos(x, y);
    EXPECT_EQ(x, r[2]);
    EXPECT_EQ(y, r[3]);
  }
}

intptr_t g_closes = 0;
intptr_t close_counting_proc(plat::Window*, uint32_t kind, uintptr_t, intptr_t) {
  if (kind == plat::MSG_CLOSE) {
    ++g_closes;
    plat::post_quit_message(0);
  }
  return 0;
}

TEST_F(InputTest, CloseRequestReachesTheWindowProcedureAndTheWindowStays) {
  plat::set_window_proc(window_, close_counting_proc);
  g_closes = 0;
  plat::input_close_request();
  plat::Message m;
  ASSERT_TRUE(plat::peek_message(m, true));
  EXPECT_EQ(m.kind, plat::MSG_CLOSE);
  plat::dispatch_message(m);
  EXPECT_EQ(g_closes, 1);
  ASSERT_TRUE(plat::peek_message(m, true));
  EXPECT_EQ(m.kind, plat::MSG_QUIT);
  EXPECT_EQ(plat::main_window(), window_);
  // With no procedure of its own the window ignores the request too.
  plat::set_window_proc(window_, nullptr);
  plat::dispatch_message(plat::Message{plat::MSG_CLOSE, 0, 0});
  EXPECT_EQ(plat::main_window(), window_);
  EXPECT_EQ(plat::queued_message_count(), 0u);
}

TEST_F(InputTest, ScriptEventsArriveWhenTheClockReachesThem) {
  std::string error;
  ASSERT_TRUE(plat::load_input_script_text(
      "# a comment\n"
      "0 move 100 200\n"
      "\n"
      "+50 click left 300 310\n"
      "60 keydown Ctrl\n"
      "+0 press F12\n"
      "70 text \xE4\xB8\xAD a\n"
      "80 wheel -1\n"
      "90 close\n",
      ".", &error))
      << error;
  int x = 0, y = 0;
  plat::cursor_pos(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(plat::async_key_state(plat::key::LButton), 0);
  plat::advance_virtual(49);
  EXPECT_EQ(plat::async_key_state(plat::key::LButton), 0);
  plat::advance_virtual(1);
  EXPECT_EQ(plat::async_key_state(plat::key::LButton), 0x0001);  // the click, already released
  plat::cursor_pos(x, y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 310);
  plat::advance_virtual(10);
  EXPECT_EQ(plat::async_key_state(plat::key::Control), 0x8001);
  EXPECT_EQ(plat::async_key_state(plat::key::F12), 0x0001);
  EXPECT_FALSE(plat::input_script_done());
  plat::advance_virtual(40);
  auto ms = drain();
  EXPECT_TRUE(plat::input_script_done());
  EXPECT_EQ(chars(ms), "\xA4\xA4 a");
  ASSERT_GE(ms.size(), 2u);
  EXPECT_EQ(ms[ms.size() - 2].kind, plat::MSG_MOUSEWHEEL);
  EXPECT_EQ(ms.back().kind, plat::MSG_CLOSE);
}

// An `await` holds the rest of the script until the program logs a line holding its text (one
// logged before the await was reached counts too); the times after it count from that moment.
TEST_F(InputTest, AwaitHoldsTheScriptUntilALogLine) {
  std::string error;
  ASSERT_TRUE(plat::load_input_script_text("0 move 10 10\n+10 await sync point 7 passed\n+20 move 30 30\n"
                                           "+0 await round 2 begins\n+5 move 40 40\n",
                                           ".", &error))
      << error;
  const auto cursor = [] {
    plat::async_key_state(plat::key::LButton);  // a query runs the script
    int x = 0, y = 0;
    plat::cursor_pos(x, y);
    return x;
  };
  EXPECT_EQ(cursor(), 10);
  plat::input_script_note("[trace] sync point 70 passed");
  plat::advance_virtual(100);
  EXPECT_EQ(cursor(), 10);
  plat::input_script_note("[trace] sync point 7 passed");
  plat::input_script_note("[trace] siege round 2 begins");
  plat::advance_virtual(1);
  EXPECT_EQ(cursor(), 10);
  plat::advance_virtual(19);
  EXPECT_EQ(cursor(), 10);
  plat::advance_virtual(1);
  EXPECT_EQ(cursor(), 30);
  // The round's line came before the first await was met: it is not kept for the second.
  plat::advance_virtual(50);
  EXPECT_EQ(cursor(), 30);
  EXPECT_FALSE(plat::input_script_done());
  plat::input_script_note("[trace] siege round 2 begins");
  EXPECT_EQ(cursor(), 30);  // met now
  plat::advance_virtual(4);
  EXPECT_EQ(cursor(), 30);
  plat::advance_virtual(1);
  EXPECT_EQ(cursor(), 40);
  EXPECT_TRUE(plat::input_script_done());
}

TEST_F(InputTest, BadScriptLinesAreRefusedWithTheirNumber) {
  struct Row {
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"0 move 1\n", "line 1"},
      {"0 move 1 2\nx click 3 4\n", "line 2: bad time"},
      {"10 move 1 2\n5 move 1 2\n", "line 2: time goes back"},
      {"0 press NoSuchKey\n", "unknown key"},
      {"0 down sideways\n", "unknown button"},
      {"0 jump\n", "unknown event"},
      {"0 wheel 0\n", "line 1"},
      {"0 text\n", "needs the text"},
      {"0 await\n", "needs the text"},
      {"0 wait\n", "takes 2 argument"},
      {"0 wait f 0\n", "line 1"},
  };
  for (const auto& r : rows) {
    std::string error;
    EXPECT_FALSE(plat::load_input_script_text(r.text, ".", &error)) << r.text;
    EXPECT_NE(error.find(r.error), std::string::npos) << r.text << " -> " << error;
  }
  std::string error;
  EXPECT_FALSE(plat::load_input_script("/nonexistent/script.txt", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(InputTest, ScriptShotWritesTheWindowImage) {
  std::string dir = lrtest::scratch_dir("shot");
  std::vector<uint16_t> pixels(800 * 600, 0x7C00);
  plat::invalidate_all(window_);
  plat::paint(window_, pixels.data(), 800 * 2, 800, 600);
  lrtest::write_file(dir + "/s.txt", "5 shot frame.tga\n");
  std::string error;
  ASSERT_TRUE(plat::load_input_script(dir + "/s.txt", &error)) << error;
  plat::advance_virtual(5);
  plat::pump_events();
  std::string tga = lrtest::read_file(dir + "/frame.tga");
  ASSERT_EQ(tga.size(), 18u + 800 * 600 * 3);
  EXPECT_EQ(static_cast<unsigned char>(tga[2]), 2);
  EXPECT_EQ(static_cast<unsigned char>(tga[16]), 24);
  EXPECT_EQ(static_cast<unsigned char>(tga[18 + 2]), 0xFF);  // red, blue-green-red order
  EXPECT_EQ(static_cast<unsigned char>(tga[18 + 0]), 0);
}

// A wait holds the script until its file exists, and what follows keeps its distance from the moment
// it passed; a file that never comes lets the script go on after the real-time limit.
TEST_F(InputTest, ScriptWaitHoldsUntilItsFileExists) {
  std::string dir = lrtest::scratch_dir("wait");
  lrtest::write_file(dir + "/s.txt", "10 wait go\n+20 keydown Ctrl\n+0 wait never 50\n+0 keydown Shift\n");
  std::string error;
  ASSERT_TRUE(plat::load_input_script(dir + "/s.txt", &error)) << error;
  plat::advance_virtual(500);
  EXPECT_EQ(plat::async_key_state(plat::key::Control), 0);
  lrtest::write_file(dir + "/go", "");
  EXPECT_EQ(plat::async_key_state(plat::key::Control), 0);  // the wait passes now; Ctrl is 20 ms on
  plat::advance_virtual(19);
  EXPECT_EQ(plat::async_key_state(plat::key::Control), 0);
  plat::advance_virtual(1);
  EXPECT_EQ(plat::async_key_state(plat::key::Control) & 0x8000, 0x8000);
  EXPECT_EQ(plat::async_key_state(plat::key::Shift), 0);  // held by the second wait
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(plat::async_key_state(plat::key::Shift) & 0x8000, 0x8000);
  EXPECT_TRUE(plat::input_script_done());
}

}  // namespace
