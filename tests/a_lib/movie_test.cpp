// Movie playback on the headless window: pictures reach the box, sound reaches the mixer, and the
// stop rules (stop key, any key for 0, left click) end it early; a missing file changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "a_lib/a_dsound.h"
#include "a_lib/a_movie.h"
#include "a_lib/a_util.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

const std::string kFixtures = LR_MOVIE_FIXTURES;

intptr_t game_proc(plat::Window* w, uint32_t kind, uintptr_t wp, intptr_t lp) {
  return plat::default_window_proc(w, kind, wp, lp);
}

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    window_ = plat::create_window("movie", 800, 600, game_proc);
    ASSERT_NE(window_, nullptr);
    plat::Message m;
    while (plat::peek_message(m, true)) {
    }
  }
  void TearDown() override {
    plat::destroy_window(window_);
    EXPECT_EQ(a_open_file_count(), 0);
  }
  void script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  // A pixel of the window image as 8-bit RGB.
  static void rgb_at(int x, int y, int* r, int* g, int* b) {
    uint16_t p = plat::window_image()[static_cast<size_t>(y) * 800 + x];
    *r = (p >> 10 & 31) << 3;
    *g = (p >> 5 & 31) << 3;
    *b = (p & 31) << 3;
  }
  std::string dir_;
  plat::Window* window_ = nullptr;
};

TEST_F(MovieTest, PlaysToTheEndInsideItsBoxWithSound) {
  for (const char* name : {"mpeg1.mpg", "mpeg2.mpg"}) {
    SCOPED_TRACE(name);
    uint32_t t0 = plat::ticks();
    a_play_movie(window_, 100, 50, 400, 300, (kFixtures + "/" + name).c_str(), 27);
    A_MOVIE_REPORT r = a_last_movie_report();
    EXPECT_EQ(r.played, 1);
    EXPECT_EQ(r.stopped, 0);
    EXPECT_NEAR(r.frames_shown, 50, 2);
    // Two seconds of 44,100 Hz stereo, whatever the movie's own rate and channels.
    EXPECT_NEAR(static_cast<double>(r.audio_bytes), 2 * 176400.0, 176400.0 * 0.1);
    EXPECT_GE(plat::ticks() - t0, 1900u) << "paced by the clock";
    // On the mixer's own clock: each piece of sound is reached when its time on the movie's
    // clock comes (not a ring's length later), and the movie returns after its last sound played.
    EXPECT_LE(r.audio_late_ms, 30);
    EXPECT_EQ(r.audio_unplayed_bytes, 0);
    // The test picture fills the box; outside it the window keeps its black.
    int red, green, blue;
    rgb_at(300, 150, &red, &green, &blue);
    EXPECT_GT(red + green + blue, 60);
    rgb_at(50, 20, &red, &green, &blue);
    EXPECT_EQ(red + green + blue, 0);
    rgb_at(700, 500, &red, &green, &blue);
    EXPECT_EQ(red + green + blue, 0);
  }
  EXPECT_EQ(plat::set_window_proc(window_, game_proc), game_proc) << "the game's procedure is back";
  EXPECT_TRUE(plat::system_cursor_shown());
}

TEST_F(MovieTest, StopRules) {
  struct {
    const char* script;
    int stop_key;
    bool stopped;
  } cases[] = {
      {"500 press Escape\n", 27, true},
      {"500 press Space\n", 27, false},
      {"500 press Space\n", 0, true},
      {"500 click 10 10\n", 27, true},
      {"500 click right 10 10\n", 27, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    script(c.script);
    a_play_movie(window_, 0, 0, 800, 600, (kFixtures + "/mpeg1.mpg").c_str(), c.stop_key);
    A_MOVIE_REPORT r = a_last_movie_report();
    EXPECT_EQ(r.stopped, c.stopped ? 1 : 0);
    if (c.stopped) EXPECT_LT(r.frames_shown, 20);
    else EXPECT_NEAR(r.frames_shown, 50, 2);
  }
}

TEST_F(MovieTest, AMissingOrBrokenFileReturnsAtOnceAndChangesNothing) {
  lrtest::write_file(dir_ + "/data/broken.mpg", std::string(4000, 'x'));
  plat::show_system_cursor(true);
  for (const char* name : {"data\\missing.mpg", "data\\broken.mpg"}) {
    SCOPED_TRACE(name);
    uint32_t t0 = plat::ticks();
    a_play_movie(window_, 0, 0, 800, 600, name, 27);
    EXPECT_LT(plat::ticks() - t0, 50u);
    EXPECT_EQ(a_last_movie_report().played, 0);
    EXPECT_EQ(plat::set_window_proc(window_, game_proc), game_proc);
    EXPECT_TRUE(plat::system_cursor_shown());
  }
}

TEST_F(MovieTest, TheSoundDeviceOfTheGameIsLeftAsItWas) {
  ASSERT_EQ(a_init_sound(window_), 1);
  a_play_movie(window_, 0, 0, 800, 600, (kFixtures + "/mpeg1.mpg").c_str(), 27);
  EXPECT_GT(a_last_movie_report().audio_bytes, 0);
  EXPECT_TRUE(plat::audio_is_open());
  a_close_sound();
  EXPECT_FALSE(plat::audio_is_open());
}

}  // namespace
