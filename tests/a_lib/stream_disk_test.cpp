// The MP3 stream on the real device (SDL's disk driver writes what a sound card would receive):
// after the lead-in the tone comes out whole, without gaps, at the stream's volume.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "a_lib/a_dsound.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

TEST(StreamDevice, TheToneComesOutWholeAfterTheLeadIn) {
  std::string file = lrtest::scratch_dir("stream_disk") + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  plat::set_backend(plat::Backend::Sdl);
  ASSERT_EQ(a_init_sound(nullptr), 1);
  {
    A_MP3_STREAM s;
    std::string tone = std::string(LR_SOUND_FIXTURES) + "/tone128.mp3";  // 440 Hz
    ASSERT_EQ(s.open(tone.c_str()), 1);
    s.set_volume(100);
    ASSERT_EQ(s.play(0, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(s.play_state(), A_MP3_PLAYING);
    EXPECT_NEAR(s.get_position(), 2500 - 512 + 930, 400) << "decoding runs about a ring ahead";
    s.close();
  }
  a_close_sound();

  std::string raw = lrtest::read_file(file);
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  size_t first = 0;
  while (first < out.size() && std::abs(out[first]) < 300) ++first;
  ASSERT_LT(first + 44100 * 2, out.size()) << "less than a second of sound came out";
  // The first sound comes after the lead-in of 512 ms (the device's own buffering adds a little).
  double start_ms = first / 2 / 44.1;
  EXPECT_GT(start_ms, 450);
  EXPECT_LT(start_ms, 900);
  // One second from there: a steady sine at the file's own peak (-21.5 dBFS: the 1/8 tone, spread
  // over two channels at -3 dB), never a gap (a gap would be a run of
  // near-zero samples longer than a 440 Hz half period).
  int peak = 0, quiet_run = 0, longest_quiet = 0;
  for (size_t i = first; i < first + 44100 * 2; i += 2) {
    int v = std::abs(static_cast<int>(out[i]));
    peak = std::max(peak, v);
    quiet_run = v < 200 ? quiet_run + 1 : 0;
    longest_quiet = std::max(longest_quiet, quiet_run);
  }
  EXPECT_NEAR(peak, 2761, 100);
  EXPECT_LT(longest_quiet, 10);
}

}  // namespace
