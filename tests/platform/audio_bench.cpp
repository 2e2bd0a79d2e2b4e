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

TEST(MixerBench, ThirtyTwoChannels) {
  ASSERT_TRUE(plat::audio_open_unplugged());
  // The game's mix: effects at 22,050 Hz mono (resampled) plus a 44,100 Hz stereo music ring.
  std::vector<plat::AudioBuffer> buffers;
  for (int c = 0; c < 32; ++c) {
    plat::AudioFormat f = c == 0 ? plat::AudioFormat{2, 44100, 16} : plat::AudioFormat{1, 22050, 16};
    int frames = f.rate;  // one second, looping
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * f.channels);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(3000 * std::sin(0.01 * (c + 1) * i));
    plat::AudioBuffer b = plat::audio_create(f, frames * f.block_align());
    plat::audio_write(b, 0, pcm.data(), frames * f.block_align());
    plat::audio_set_attenuation(b, -1000);
    plat::audio_play(b, true);
    buffers.push_back(b);
  }
  const int seconds = 60, block = 1024;
  std::vector<int16_t> out(block * 2);
  double t0 = thread_cpu_seconds();
  for (int done = 0; done < seconds * 44100; done += block) plat::audio_mix(out.data(), block);
  double cost = (thread_cpu_seconds() - t0) / seconds;
  std::printf("mixer: %.2f ms of CPU per second of audio with 32 channels = %.4f of one core\n", cost * 1000, cost);
  RecordProperty("core_fraction", std::to_string(cost));
  EXPECT_LT(cost, 0.10) << "the mixer should cost a small fraction of a core";
  plat::audio_close();
}

}  // namespace
