// What the mixer costs: one minute of audio with 32 channels playing, as a fraction of one core.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/audio.h"

namespace {

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Mixes one minute with 32 looping buffers playing (the first in `first`, the rest in `others`)
// and returns the CPU seconds spent per second of audio.
double cost_per_second(plat::AudioFormat first, plat::AudioFormat others) {
  EXPECT_TRUE(plat::audio_open_unplugged());
  for (int c = 0; c < 32; ++c) {
    plat::AudioFormat f = c == 0 ? first : others;
    int frames = f.rate;  // one second, looping
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * f.channels);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(3000 * std::sin(0.01 * (c + 1) * i));
    plat::AudioBuffer b = plat::audio_create(f, frames * f.block_align());
    plat::audio_write(b, 0, pcm.data(), frames * f.block_align());
    plat::audio_set_attenuation(b, -1000);
    plat::audio_play(b, true);
  }
  const int seconds = 60, block = 1024;
  std::vector<int16_t> out(block * 2);
  double t0 = thread_cpu_seconds();
  for (int done = 0; done < seconds * 44100; done += block) plat::audio_mix(out.data(), block);
  double cost = (thread_cpu_seconds() - t0) / seconds;
  plat::audio_close();
  return cost;
}

// The game's mix: effects at 22,050 Hz mono (resampled) beside the 44,100 Hz stereo music ring.
TEST(MixerBench, ThirtyTwoChannels) {
  double cost = cost_per_second({2, 44100, 16}, {1, 22050, 16});
  std::printf("mixer, 31 effects at 22,050 Hz mono + music: %.2f ms of CPU per second of audio = %.4f of one core\n",
              cost * 1000, cost);
  EXPECT_LT(cost, 0.10) << "the mixer should cost a small fraction of a core";
}

// The heaviest case: 32 stereo buffers at the device rate.
TEST(MixerBench, ThirtyTwoStereoChannels) {
  double cost = cost_per_second({2, 44100, 16}, {2, 44100, 16});
  std::printf("mixer, 32 channels at 44,100 Hz stereo: %.2f ms of CPU per second of audio = %.4f of one core\n",
              cost * 1000, cost);
  EXPECT_LT(cost, 0.10);
}

}  // namespace
