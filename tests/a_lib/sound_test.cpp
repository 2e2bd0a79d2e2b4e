// The sound layer on the headless device: wave files, wave sounds, volumes and the MP3 stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "a_lib/a_dsound.h"
#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "a_lib/sound_fixture.h"
#include "platform/platform.h"
#include "support/test_support.h"

using namespace soundtest;

namespace {

// Runs the sound layer against a headless device whose clock moves only when a test advances it.
// Wave files are built byte by byte, loaded, and played for exact virtual times. The MP3 stream
// decodes on its own thread in real time, so its tests advance the clock in small steps and poll
// for the state they expect. The device is opened before each test and closed after it, and no
// file may then remain open.
const std::string kFixtures = LR_SOUND_FIXTURES;

// Gives each test a fresh device and a data folder named after the test, so files of one test are
// not found by another.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Bare names such as "a.wav" are looked up here, so tests can load what put has written.
    plat::set_data_dir(dir_);
    plat::clear_message_boxes();
    ASSERT_EQ(a_init_sound(nullptr), 1);
  }
  void TearDown() override {
    // The device is closed before the count, so files it might hold are not reported as leaks.
    a_close_sound();
    EXPECT_EQ(a_open_file_count(), 0);
  }
  // Returns the full path, though most tests load the file by its short name through the data
  // folder.
  std::string put(const std::string& name, const std::string& bytes) {
    lrtest::write_file(dir_ + "/" + name, bytes);
    return dir_ + "/" + name;
  }
  std::string dir_;
};

// ---- Wave files --------------------------------------------------------------------------------

struct WaveCase {
  const char* what;
  std::string bytes;  // empty: no file at all
  // The value a_wave_load must return, 0 for success; the two sizes below are checked only then.
  int error;
  int extra_size;     // of the format block on success
  int data_size;
};

// Feeds the loader whole, cut and contradictory files. Success must hand over two blocks with the
// right contents; failure must leave both pointers null and no block or file behind.
TEST_F(SoundTest, WaveLoaderTable) {
  std::string pcm = sine_pcm(22050, 2, 100, 440, 1000);  // 400 bytes
  std::string fmt_pcm = fmt_block(1, 2, 22050, 16);
  std::string extra(32, '\x5A');
  // A non-PCM format block: the 16 common bytes, a 16-bit count of 32, then that many extra bytes.
  std::string fmt_adpcm = fmt_block(2, 1, 22050, 4) + le16(32) + extra;
  // A chunk of odd length is padded, so "abc" takes 4 bytes and the data chunk is missed if the
  // loader steps by 3. The cut at 30 bytes leaves 10 of the 16 format bytes after the 12-byte RIFF
  // header and the 8-byte chunk header.
  std::vector<WaveCase> cases = {
      {"plain PCM", riff("WAVE", chunk("fmt ", fmt_pcm) + chunk("data", pcm)), 0, 0, 400},
      {"PCM with an 18-byte format and a padded chunk before the data",
       riff("WAVE", chunk("fmt ", fmt_pcm + le16(0)) + chunk("LIST", "abc") + chunk("data", pcm)), 0, 0, 400},
      {"non-PCM keeps its extra bytes", riff("WAVE", chunk("fmt ", fmt_adpcm) + chunk("data", pcm)), 0, 32, 400},
      {"format block shorter than 16 bytes", riff("WAVE", chunk("fmt ", fmt_pcm.substr(0, 14)) + chunk("data", pcm)),
       A_WAVE_ERR_FORMAT, 0, 0},
      {"extra size beyond the format chunk",
       riff("WAVE", chunk("fmt ", fmt_block(2, 1, 22050, 4) + le16(200) + extra) + chunk("data", pcm)),
       A_WAVE_ERR_FORMAT, 0, 0},
      {"format block cut by the end of the file", riff("WAVE", chunk("fmt ", fmt_pcm)).substr(0, 30),
       A_WAVE_ERR_READ, 0, 0},
      {"data chunk longer than the file", riff("WAVE", chunk("fmt ", fmt_pcm) + chunk("data", pcm.substr(0, 100), 4000)),
       A_WAVE_ERR_DATA, 0, 0},
      {"data chunk claiming 4 GB", riff("WAVE", chunk("fmt ", fmt_pcm) + chunk("data", pcm, 0xFFFFFFF0u)),
       A_WAVE_ERR_DATA, 0, 0},
      {"no data chunk", riff("WAVE", chunk("fmt ", fmt_pcm)), A_WAVE_ERR_NO_CHUNK, 0, 0},
      {"not a WAVE form", riff("AVI ", chunk("fmt ", fmt_pcm) + chunk("data", pcm)), A_WAVE_ERR_FORMAT, 0, 0},
      {"empty file", std::string(" ", 0) + "", A_WAVE_ERR_OPEN, 0, 0},
  };
  // With no bytes the loop below writes no file, so this case tests a name that does not exist.
  cases.back().bytes.clear();
  int n = 0;
  for (const WaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A name of its own for each case keeps the missing file from being satisfied by an earlier
    // one.
    std::string name = "w" + std::to_string(n++) + ".wav";
    if (!c.bytes.empty()) put(name, c.bytes);
    int32_t live = a_mem_counters().live_block_count;
    int32_t size = -1;
    A_WAVEFORMATEX* format = nullptr;
    uint8_t* data = nullptr;
    EXPECT_EQ(a_wave_load(name.c_str(), &size, &format, &data), c.error);
    if (c.error == 0) {
      ASSERT_NE(format, nullptr);
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(size, c.data_size);
      EXPECT_EQ(format->extra_size, c.extra_size);
      // The block is always 18 bytes plus the extras, so a 16-byte format in the file still yields
      // a valid extra_size of 0.
      EXPECT_EQ(a_block_size(format), 18 + c.extra_size);
      EXPECT_EQ(std::memcmp(data, pcm.data(), static_cast<size_t>(size)), 0);
      if (c.extra_size) {
        EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(format) + 18, extra.data(), 32), 0);
      }
      // The caller owns both blocks, and they must be freed before the live count is compared.
      A_FREE(format);
      A_FREE(data);
    } else {
      EXPECT_EQ(format, nullptr);
      EXPECT_EQ(data, nullptr);
    }
    EXPECT_EQ(a_mem_counters().live_block_count, live) << "blocks left behind";
    EXPECT_EQ(a_open_file_count(), 0);
  }
}

TEST_F(SoundTest, WaveSoundPlaysForItsLengthOnTheVirtualClock) {
  put("snd/beep.wav", pcm_wave(500));
  A_WAVE_SOUND s;
  // The file was written as snd/beep.wav, so the lookup has to accept backslashes and different
  // letter case.
  ASSERT_EQ(s.load("SND\\Beep.wav"), 1);
  EXPECT_EQ(s.is_stopped(), 1);
  EXPECT_EQ(s.play(1, 0), 1);
  // 450 of the 500 ms have passed; the next step brings it to 550, past the end.
  plat::advance_virtual(450);
  EXPECT_EQ(s.is_stopped(), 0);
  plat::advance_virtual(100);
  EXPECT_EQ(s.is_stopped(), 1);
  // A stopped sound keeps its place; play with rewind starts over and runs its full length again.
  EXPECT_EQ(s.play(1, 0), 1);
  plat::advance_virtual(300);
  s.stop();
  plat::advance_virtual(1000);
  // A first argument of 0 resumes where the sound stopped. 300 ms were played, so 200 remain: it
  // still runs after another 150 and has ended after 250. The second spent stopped does not count.
  EXPECT_EQ(s.play(0, 0), 1);
  plat::advance_virtual(150);
  EXPECT_EQ(s.is_stopped(), 0);
  plat::advance_virtual(100);
  EXPECT_EQ(s.is_stopped(), 1);
  s.free();
  EXPECT_EQ(s.buffer(), 0);
}

TEST_F(SoundTest, WaveSoundRefusesWhatItCannotPlay) {
  A_WAVE_SOUND s;
  EXPECT_EQ(s.load("missing.wav"), 0);
  // The file is well formed and the loader table accepts this format, so the refusal comes from
  // the wave sound, which plays PCM.
  put("adpcm.wav", riff("WAVE", chunk("fmt ", fmt_block(2, 1, 22050, 4) + le16(0)) + chunk("data", "abcd")));
  EXPECT_EQ(s.load("adpcm.wav"), 0);
  EXPECT_EQ(s.buffer(), 0);
  EXPECT_EQ(s.play(1, 0), 0);
  EXPECT_EQ(s.is_stopped(), 1);
  EXPECT_TRUE(plat::message_boxes().empty()) << "wave failures are silent";
}

TEST_F(SoundTest, VolumePercentToDecibels) {
  struct {
    // Each percent is worth 20 hundredths of a decibel below 100: 75 gives -25 * 20 = -500. The
    // result is capped at 0 above 100 but not limited below 0, so -10 gives -2200.
    int percent, hundredths_db;
  } table[] = {{100, 0}, {50, -1000}, {25, -1500}, {0, -2000}, {125, 0}, {75, -500}, {-10, -2200}};
  for (auto& row : table) EXPECT_EQ(a_volume_to_attenuation(row.percent), row.hundredths_db) << row.percent;
  put("a.wav", pcm_wave(100));
  A_WAVE_SOUND s;
  ASSERT_EQ(s.load("a.wav"), 1);
  s.set_volume(0);  // -20 dB: still audible
  EXPECT_EQ(plat::audio_attenuation(s.buffer()), -2000);
  s.set_volume(125);  // never louder than the file
  EXPECT_EQ(plat::audio_attenuation(s.buffer()), 0);
  s.free();
}

// ---- MP3 stream --------------------------------------------------------------------------------

class Mp3Test : public SoundTest {
 protected:
  // The device must be open first. From then on play_virtual waits for this stream's thread after
  // each step.
  void SetUp() override {
    SoundTest::SetUp();
    caught_up() = stream_caught_up(stream_);
  }
  void TearDown() override {
    // The function holds a reference to stream_, so it is cleared before the stream is closed and
    // destroyed.
    caught_up() = nullptr;
    // Closed before the base class shuts the device and counts open files, because an open stream
    // would hold its file.
    stream_.close();
    EXPECT_FALSE(stream_.thread_running());
    SoundTest::TearDown();
  }
  // Plays, then gives the new thread real time to read the clock before virtual time moves on.
  int play(int32_t start_ms, int loop) {
    int r = stream_.play(start_ms, loop);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return r;
  }
  A_MP3_STREAM stream_;
};

TEST_F(Mp3Test, OpenReadsFormatBitRateAndDuration) {
  std::string tone = kFixtures + "/tone128.mp3";
  ASSERT_EQ(stream_.open(tone.c_str()), 1);
  EXPECT_EQ(stream_.bit_rate(), 128);
  EXPECT_EQ(stream_.format().channels, 2);
  EXPECT_EQ(stream_.format().samples_per_sec, 44100u);
  EXPECT_EQ(stream_.format().block_align, 4);
  int32_t size = static_cast<int32_t>(lrtest::read_file(tone).size());
  // Bytes times 8 over 128 kbit/s gives milliseconds. Dividing first truncates to steps of 8 ms:
  // 192000 bytes give 1500 * 8 = 12000.
  EXPECT_EQ(stream_.duration(), size / 128 * 8);
  EXPECT_NEAR(stream_.duration(), 12000, 100);
  EXPECT_EQ(stream_.get_position(), 0);
  EXPECT_EQ(stream_.close(), 1);
  // A second close is harmless and returns 0 because nothing is open.
  EXPECT_EQ(stream_.close(), 0);

  std::string mono = kFixtures + "/mono64.mp3";
  ASSERT_EQ(stream_.open(mono.c_str()), 1);
  EXPECT_EQ(stream_.bit_rate(), 64);
  EXPECT_EQ(stream_.format().channels, 1);
  EXPECT_EQ(stream_.format().samples_per_sec, 22050u);
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(Mp3Test, OpenFailuresShowOneMessageAndLeaveTheStreamClosed) {
  put("noise.mp3", std::string(5000, '\x11'));
  // The same frames with the bit-rate index set to 0 ("free format"): no timing can be derived.
  std::string free_format = lrtest::read_file(kFixtures + "/short128.mp3");
  // Walks from frame to frame instead of searching for 0xFF, which may also occur inside the audio
  // data.
  for (size_t i = 0; i + 4 <= free_format.size();) {
    auto b2 = static_cast<unsigned char>(free_format[i + 2]);
    ASSERT_EQ(static_cast<unsigned char>(free_format[i]), 0xFF) << "frame walk lost at " << i;
    // The upper four bits of the third header byte hold the bit-rate index; the lower ones, with
    // the sample rate and the padding flag, are kept.
    free_format[i + 2] = static_cast<char>(b2 & 0x0F);
    // A 128 kbit/s frame at 44100 Hz has 144 * 128000 / 44100 = 417 whole bytes, plus one when the
    // padding bit is set.
    i += 417 + ((b2 >> 1) & 1);
  }
  put("free.mp3", free_format);
  for (const char* name : {"missing.mp3", "noise.mp3", "free.mp3"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so exactly one message must come from this open; the refused play
    // must add none.
    plat::clear_message_boxes();
    EXPECT_EQ(stream_.open(name), 0);
    EXPECT_FALSE(stream_.is_open());
    EXPECT_EQ(stream_.play(0, 1), 0);
    EXPECT_EQ(stream_.get_position(), 0);
    auto boxes = plat::message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "error");
    EXPECT_EQ(boxes[0].text, "failed to open MP3");
    EXPECT_EQ(a_open_file_count(), 0);
  }
}

TEST_F(Mp3Test, PlayFromZeroWaitsTheLeadInThenPlays) {
  std::string tone = kFixtures + "/tone128.mp3";
  ASSERT_EQ(stream_.open(tone.c_str()), 1);
  ASSERT_EQ(play(0, 1), 1);
  EXPECT_EQ(stream_.play(0, 1), 0) << "a started stream refuses another play";
  // 65536 / 128 = 512 ms of lead-in; the position counts up from -512 ms meanwhile.
  play_virtual(400);
  // After 400 ms the position should be near 400 - 512 = -112; the margin allows for the thread's
  // own pace.
  ASSERT_TRUE(wait_real([&] { return stream_.get_position() > -140; })) << stream_.get_position();
  EXPECT_LT(stream_.get_position(), 0);
  EXPECT_EQ(stream_.play_state(), A_MP3_STARTED);
  EXPECT_EQ(stream_.frames_decoded(), 0);
  // Brings the total to 540 ms, just past the 512 ms lead-in.
  play_virtual(140);
  ASSERT_TRUE(wait_real([&] { return stream_.play_state() == A_MP3_PLAYING; }));
  EXPECT_EQ(stream_.frames_skipped(), 0);
  EXPECT_GT(stream_.frames_decoded(), 0);
  EXPECT_TRUE(plat::audio_is_playing(stream_.buffer()));
  // Decoding runs up to one ring (about 0.93 s) ahead of the cursor, never more.
  play_virtual(1000);
  // The clock stands at 1540 ms, which less the lead-in is about 1028 ms of sound. A position
  // above 1500 therefore includes audio decoded ahead of the cursor.
  ASSERT_TRUE(wait_real([&] { return stream_.get_position() > 1500; }));
  EXPECT_LT(stream_.get_position(), 1000 + 930 + 100);
  stream_.stop();
  EXPECT_EQ(stream_.play_state(), A_MP3_STOPPED);
  // Checked without polling: stop must not return before the thread has ended.
  EXPECT_FALSE(stream_.thread_running());
  EXPECT_FALSE(plat::audio_is_playing(stream_.buffer()));
  EXPECT_EQ(stream_.get_position(), 0);
}

TEST_F(Mp3Test, PlayAtAnOffsetSkipsFramesWithoutDecodingAndStartsAtOnce) {
  std::string tone = kFixtures + "/tone128.mp3";
  ASSERT_EQ(stream_.open(tone.c_str()), 1);
  ASSERT_EQ(play(10000, 1), 1);
  // No virtual time passes: the start is reached by parsing alone.
  ASSERT_TRUE(wait_real([&] { return stream_.play_state() == A_MP3_PLAYING; }));
  // 10000 - 512 ms of 26.12 ms frames are skipped.
  EXPECT_NEAR(stream_.frames_skipped(), 9488 / 26.12, 2);
  // The position starts from the requested place less the 512 ms lead-in, 10000 - 512 = 9488.
  EXPECT_GE(stream_.get_position(), 9488);
  EXPECT_GT(stream_.frames_decoded(), 0);
}

TEST_F(Mp3Test, LoopingRestartsAtTheBeginningWithoutSkipping) {
  std::string track = kFixtures + "/short128.mp3";  // 1.5 s
  ASSERT_EQ(stream_.open(track.c_str()), 1);
  ASSERT_EQ(play(1000, 1), 1);
  ASSERT_TRUE(wait_real([&] { return stream_.play_state() == A_MP3_PLAYING; }));
  int32_t skipped = stream_.frames_skipped();
  EXPECT_NEAR(skipped, (1000 - 512) / 26.12, 2);
  // A frame lasts about 26 ms, so a 1.5 s pass has at most about 57 + 2 = 59 frames. More than
  // twice that many decoded means a third pass has begun.
  int32_t frames_per_pass = 1500 / 26 + 2;
  play_virtual(4000);
  // The position keeps counting across passes, and later passes decode every frame.
  ASSERT_TRUE(wait_real([&] { return stream_.get_position() > 4000; }));
  EXPECT_EQ(stream_.play_state(), A_MP3_PLAYING);
  // The start offset applies to the first pass alone; skipping again at each restart would raise
  // this count.
  EXPECT_EQ(stream_.frames_skipped(), skipped);
  EXPECT_GT(stream_.frames_decoded(), 2 * frames_per_pass);
}

TEST_F(Mp3Test, ATrackWithoutLoopEndsAndStopReturnsAtOnce) {
  std::string track = kFixtures + "/short128.mp3";
  ASSERT_EQ(stream_.open(track.c_str()), 1);
  ASSERT_EQ(play(0, 0), 1);
  // 512 ms lead-in + 1.5 s of audio, of which the last half ring (0.46 s) is cut.
  play_virtual(1400);
  // The end is due at about 512 + 1500 - 460 = 1552 ms, so at 1400 the track must still be
  // running.
  EXPECT_NE(stream_.play_state(), A_MP3_STOPPED);
  play_virtual(1000);
  // Both conditions are awaited because the state and the end of the thread need not become
  // visible at the same moment.
  ASSERT_TRUE(wait_real([&] { return stream_.play_state() == A_MP3_STOPPED && !stream_.thread_running(); }));
  EXPECT_FALSE(plat::audio_is_playing(stream_.buffer()));
  EXPECT_EQ(stream_.get_position(), 0);
  // Measured in real time, since virtual time stands still here and could not show a stop that
  // blocks.
  uint64_t t0 = plat::real_ms();
  stream_.stop();
  EXPECT_LT(plat::real_ms() - t0, 50u);
  // And it plays again from the start.
  ASSERT_EQ(play(0, 0), 1);
  EXPECT_EQ(stream_.play_state(), A_MP3_STARTED);
}

TEST_F(Mp3Test, ClosingTheDeviceUnderAPlayingStreamEndsItsThread) {
  std::string tone = kFixtures + "/tone128.mp3";
  ASSERT_EQ(stream_.open(tone.c_str()), 1);
  ASSERT_EQ(play(0, 1), 1);
  // Past the 512 ms lead-in, so the device is closed while its buffer is really playing.
  play_virtual(600);
  ASSERT_TRUE(wait_real([&] { return stream_.play_state() == A_MP3_PLAYING; }));
  a_close_sound();
  play_virtual(1000);
  EXPECT_TRUE(wait_real([&] { return !stream_.thread_running(); }));
  EXPECT_EQ(stream_.play_state(), A_MP3_STOPPED);
  // Opened again because TearDown closes the stream and the device once more.
  ASSERT_EQ(a_init_sound(nullptr), 1);
}

TEST_F(Mp3Test, ReopeningAPlayingStreamStopsItsThreadFirst) {
  std::string tone = kFixtures + "/tone128.mp3";
  ASSERT_EQ(stream_.open(tone.c_str()), 1);
  // Starting beyond the lead-in lets playback begin without any virtual time passing.
  ASSERT_EQ(play(3000, 1), 1);
  ASSERT_TRUE(wait_real([&] { return stream_.play_state() == A_MP3_PLAYING; }));
  std::string track = kFixtures + "/short128.mp3";
  ASSERT_EQ(stream_.open(track.c_str()), 1);
  // Checked directly after open returns: the old thread must be gone before the stream's file and
  // format are replaced under it.
  EXPECT_FALSE(stream_.thread_running());
  EXPECT_EQ(stream_.play_state(), A_MP3_STOPPED);
}

}  // namespace
