// The software mixer: levels by attenuation, resampling, one-shot and looping buffers, and the
// headless device whose cursors follow the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"

namespace {

// Each test gets its own open device with no output attached and pulls frames through mix(), so it
// decides exactly how many device frames pass between two checks.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plat::audio_open_unplugged()); }
  void TearDown() override { plat::audio_close(); }
  // A buffer filled with one constant sample value.
  static plat::AudioBuffer constant(plat::AudioFormat f, int frames, int value) {
    // The size is given in bytes, while the callers think in frames. For 8-bit formats the value
    // is unsigned with silence at 128, so callers pass 128 plus the level.
    plat::AudioBuffer b = plat::audio_create(f, frames * f.block_align());
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames * f.channels; ++i) {
      if (f.bits == 8) {
        bytes.push_back(static_cast<uint8_t>(value));
      } else {
        // 16-bit samples go in low byte first. Masking after the shift keeps just the high byte of
        // a negative value.
        auto v = static_cast<int16_t>(value);
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
      }
    }
    EXPECT_TRUE(plat::audio_write(b, 0, bytes.data(), static_cast<int32_t>(bytes.size())));
    return b;
  }
  static std::vector<int16_t> mix(int frames) {
    // Output is two interleaved samples per frame, so frame i sits at 2 * i and 2 * i + 1. The
    // 12345 fill makes a sample the mixer failed to write differ from silence, which matters where
    // a test expects 0.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
    plat::audio_mix(out.data(), frames);
    return out;
  }
};

TEST_F(MixerTest, AttenuationSetsTheLevelAndNeverAmplifies) {
  // Attenuation is in hundredths of a decibel: -600 is -6 dB, and 10000 * 10^(-6/20) is 5012.
  // Values outside -10000 to 0 are stored as the nearer limit.
  struct {
    int32_t set, stored, level;
  } table[] = {{0, 0, 10000}, {-600, -600, 5012}, {-1000, -1000, 3162}, {-2000, -2000, 1000},
               {500, 0, 10000}, {-10000, -10000, 0}, {-20000, -10000, 0}};
  plat::AudioBuffer b = constant({2, 44100, 16}, 4410, 10000);
  ASSERT_NE(b, 0);
  for (auto& row : table) {
    plat::audio_set_attenuation(b, row.set);
    EXPECT_EQ(plat::audio_attenuation(b), row.stored);
    // Only 100 of the 4,410 frames are mixed per row, so the buffer is still playing here; the
    // rewind makes each row start from the same frame.
    plat::audio_set_position(b, 0);
    ASSERT_TRUE(plat::audio_play(b, false));
    auto out = mix(100);
    EXPECT_NEAR(out[0], row.level, 2) << row.set;
    EXPECT_NEAR(out[199], row.level, 2) << row.set;
  }
}

TEST_F(MixerTest, SumsClipAndEightBitIsCentred) {
  plat::AudioBuffer a = constant({1, 44100, 16}, 1000, 30000);
  plat::AudioBuffer b = constant({2, 44100, 16}, 1000, 20000);
  plat::AudioBuffer c = constant({1, 44100, 8}, 1000, 128 + 64);  // +64 of 127: 16384
  plat::audio_play(a, false);
  plat::audio_play(b, false);
  auto out = mix(10);
  // 30000 + 20000 is 50000, which has to stop at 32767; wrapped to 16 bits it would be -15536. The
  // second channel reaches the limit only if the mono buffer sounds there too.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], 32767);
  // Both have played just 10 of their 1,000 frames and would otherwise still be added to the 8-bit
  // buffer's level.
  plat::audio_stop(a);
  plat::audio_stop(b);
  plat::audio_play(c, false);
  out = mix(10);
  EXPECT_EQ(out[4], 16384);
}

TEST_F(MixerTest, OtherRatesPlayForTheirOwnDuration) {
  // 2,205 frames at 22,050 Hz are 100 ms: 4,410 device frames.
  plat::AudioBuffer b = constant({1, 22050, 16}, 2205, 8000);
  plat::audio_play(b, false);
  auto out = mix(4400);
  EXPECT_EQ(out[2 * 4399], 8000);
  EXPECT_TRUE(plat::audio_is_playing(b));
  out = mix(20);
  // Ten of the 4,410 device frames are left, so index 9 is the last that sounds. It falls at
  // source position 2204.5, past the final source frame 2204, and must keep full level instead of
  // fading towards silence.
  EXPECT_EQ(out[2 * 9], 8000);
  EXPECT_EQ(out[2 * 19], 0);
  EXPECT_FALSE(plat::audio_is_playing(b));
  EXPECT_EQ(plat::audio_position(b), 0) << "a one-shot play that ran out starts over";
}

TEST_F(MixerTest, LoopingWrapsAndTheCursorCountsBytes) {
  plat::AudioBuffer b = constant({2, 44100, 16}, 1000, 500);
  plat::audio_play(b, true);
  mix(2500);
  EXPECT_TRUE(plat::audio_is_playing(b));
  // 2,500 frames through a 1,000-frame loop leave the cursor at frame 500, and a 16-bit stereo
  // frame is 4 bytes.
  EXPECT_EQ(plat::audio_position(b), 500 * 4);
  plat::audio_stop(b);
  mix(100);
  EXPECT_EQ(plat::audio_position(b), 500 * 4) << "stop keeps the cursor";
  plat::audio_set_position(b, 4 * 10);
  EXPECT_EQ(plat::audio_position(b), 40);
}

TEST_F(MixerTest, LoopShorterThanOneStepStaysInsideItsBuffer) {
  // One frame looped at 192 kHz: every device frame steps over more than four whole loops.
  plat::AudioBuffer b = constant({1, 192000, 16}, 1, 1234);
  ASSERT_TRUE(plat::audio_play(b, true));
  // The step is 192000 / 44100, about 4.35 source frames, so taking off one loop length per step
  // would not bring the cursor back inside. A full second of output gives any drift time to show.
  auto out = mix(44100);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 1234) << "device frame " << i / 2;
  EXPECT_TRUE(plat::audio_is_playing(b));
  EXPECT_EQ(plat::audio_position(b), 0);
}

TEST_F(MixerTest, BlendingAFullScaleJumpStaysBetweenItsEnds) {
  // From the lowest to the highest sample: every blended value lies between them and rises.
  for (int rate : {8000, 11025, 32000, 48000}) {
    SCOPED_TRACE(rate);
    plat::AudioBuffer b = plat::audio_create({1, rate, 16}, 4);
    // The two samples are 65535 apart, more than a signed 16-bit value can hold, so the blend
    // needs wider arithmetic. An overflow would show up as a fall in the output.
    const int16_t samples[2] = {-32768, 32767};
    ASSERT_TRUE(plat::audio_write(b, 0, samples, 4));
    ASSERT_TRUE(plat::audio_play(b, false));
    // At 8,000 Hz this is 6 frames, the last at source position 0.91. At 48,000 Hz it is 1, so the
    // loop below has nothing to compare and only the starting sample is checked.
    const int frames = 44100 / rate + 1;  // the device frames inside the first source step
    auto out = mix(frames);
    for (int i = 1; i < frames; ++i) EXPECT_GE(out[2 * i], out[2 * (i - 1)]) << "device frame " << i;
    EXPECT_EQ(out[0], -32768);
    plat::audio_release(b);
  }
}

TEST_F(MixerTest, WritesWrapAndBadHandlesAreRefused) {
  plat::AudioBuffer b = plat::audio_create({1, 44100, 16}, 8);
  uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  // Two bytes land at offsets 6 and 7 and the other four continue at offset 0. An offset equal to
  // the size, as in the next call, is already out of range.
  EXPECT_TRUE(plat::audio_write(b, 6, data, 6));
  EXPECT_FALSE(plat::audio_write(b, 8, data, 2));
  EXPECT_FALSE(plat::audio_write(b, 0, data, -1));
  plat::audio_release(b);
  EXPECT_FALSE(plat::audio_write(b, 0, data, 2));
  EXPECT_FALSE(plat::audio_play(b, false));
  EXPECT_EQ(plat::audio_position(b), -1);
  plat::AudioBuffer again = plat::audio_create({1, 44100, 16}, 8);
  EXPECT_NE(again, b) << "a released handle never names the slot's next buffer";
  // An unsupported channel count, an unsupported sample width and an empty buffer each give 0, the
  // handle that means no buffer.
  EXPECT_EQ(plat::audio_create({3, 44100, 16}, 8), 0);
  EXPECT_EQ(plat::audio_create({1, 44100, 24}, 8), 0);
  EXPECT_EQ(plat::audio_create({1, 44100, 16}, 0), 0);
}

TEST(HeadlessAudio, CursorsFollowTheVirtualClockAndNothingElse) {
  plat::set_backend(plat::Backend::Headless);
  ASSERT_TRUE(plat::audio_open());
  plat::AudioFormat f{2, 44100, 16};
  // One second of audio. Its contents are never written, because only the cursor is checked.
  plat::AudioBuffer b = plat::audio_create(f, 44100 * 4);
  ASSERT_TRUE(plat::audio_play(b, false));
  plat::advance_virtual(250);
  // 250 ms at 44,100 Hz is 11,025 frames. No audio_mix call is needed here: advancing the virtual
  // clock is enough to move the cursor.
  EXPECT_EQ(plat::audio_position(b), 11025 * 4);
  for (int i = 0; i < 100; ++i) plat::audio_position(b);  // looking does not move time
  EXPECT_EQ(plat::audio_position(b), 11025 * 4);
  // This brings the total to 1,050 ms, just past the end of the one-second buffer, so the one-shot
  // play is over.
  plat::advance_virtual(800);
  EXPECT_FALSE(plat::audio_is_playing(b));
  plat::audio_close();
  EXPECT_FALSE(plat::audio_is_open());
  EXPECT_EQ(plat::audio_create(f, 400), 0) << "no buffers without a device";
}

}  // namespace
