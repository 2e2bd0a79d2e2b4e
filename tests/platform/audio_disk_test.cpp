// The mixer's real output: the SDL device with SDL's disk driver, which writes what a sound card
// would receive to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

TEST(AudioDevice, NoSoundCardIsOneLineNotAFloodOfLibraryErrors) {
  // ALSA on a machine without a card: the library's own complaints stay off the error stream, and
  // two attempts (the game opens the device again after each movie) say one line between them.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  plat::set_backend(plat::Backend::Sdl);
  ::testing::internal::CaptureStderr();
  const bool first = plat::audio_open();
  if (first) plat::audio_close();
  const bool second = !first && plat::audio_open();
  if (second) plat::audio_close();
  const std::string said = ::testing::internal::GetCapturedStderr();
  if (first || second) GTEST_SKIP() << "this machine has a sound card";
  EXPECT_EQ(said, "No sound device found: the game goes on without sound.\n");
}

TEST(AudioDevice, DiskCaptureOfASineHasTheExpectedLevelAndLength) {
  std::string file = lrtest::scratch_dir("disk_capture") + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  plat::set_backend(plat::Backend::Sdl);
  ASSERT_TRUE(plat::audio_open());

  // 0.5 s of a 1 kHz sine at 16,000 in a 22,050 Hz mono buffer, played at -6 dB.
  const int rate = 22050, frames = rate / 2;
  std::vector<int16_t> pcm(frames);
  for (int i = 0; i < frames; ++i) pcm[i] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 1000.0 * i / rate)));
  plat::AudioBuffer b = plat::audio_create({1, rate, 16}, frames * 2);
  ASSERT_NE(b, 0);
  ASSERT_TRUE(plat::audio_write(b, 0, pcm.data(), frames * 2));
  plat::audio_set_attenuation(b, -600);
  ASSERT_TRUE(plat::audio_play(b, false));
  for (int i = 0; i < 3000 && plat::audio_is_playing(b); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(plat::audio_is_playing(b));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  plat::audio_close();

  std::string raw = lrtest::read_file(file);
  ASSERT_GT(raw.size(), 44100u * 2);
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  size_t first = out.size(), last = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (std::abs(out[i]) > 200) {
      first = std::min(first, i);
      last = i;
    }
  ASSERT_LT(first, last);
  // Length: 0.5 s of stereo frames at 44,100 Hz, within a sine period at either end.
  double seconds = static_cast<double>(last - first) / 2 / 44100;
  EXPECT_NEAR(seconds, 0.5, 0.002);
  // Level: -6 dB of 16,000 is 8,019 peak, 5,670 RMS; both channels carry it.
  double sum = 0;
  int peak = 0;
  for (size_t i = first; i <= last; ++i) {
    sum += static_cast<double>(out[i]) * out[i];
    peak = std::max(peak, std::abs(static_cast<int>(out[i])));
  }
  double rms = std::sqrt(sum / static_cast<double>(last - first + 1));
  EXPECT_NEAR(peak, 8019, 40);
  EXPECT_NEAR(rms, 8019 / std::sqrt(2.0), 60);
  EXPECT_NEAR(out[first], out[first + 1], 1) << "mono reaches both channels";
}

}  // namespace
