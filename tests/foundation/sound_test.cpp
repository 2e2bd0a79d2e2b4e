// The sound manager on the headless device: channel policies, music rules and volume levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "a_lib/a_file.h"
#include "a_lib/sound_fixture.h"
#include "foundation/sound.h"
#include "platform/platform.h"
#include "support/test_support.h"

using namespace soundtest;

namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::clear_message_boxes();
    sm_ = std::make_unique<SoundManagerType>();
    soundtest::caught_up() = soundtest::stream_caught_up(sm_->music());
  }
  void TearDown() override {
    soundtest::caught_up() = nullptr;
    sm_->StopAllWaves();
    sm_->CloseMusic();
    sm_->ShutdownSound();
    sm_.reset();
  }
  void put(const std::string& name, const std::string& bytes) { lrtest::write_file(dir_ + "/" + name, bytes); }
  void put_music(const std::string& name, const char* fixture) {
    put(name, lrtest::read_file(std::string(LR_SOUND_FIXTURES) + "/" + fixture));
  }
  int channels_holding(const char* path) {
    int n = 0;
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i)
      if (sm_->channel(i).in_use && std::string(sm_->channel(i).path) == path) ++n;
    return n;
  }
  bool playing(int i) { return sm_->channel(i).in_use && !sm_->channel(i).sound.is_stopped(); }
  // Fills all 32 channels with distinct files, all playing; the channels in `short_ones` hold
  // 100 ms sounds, the others 10 s.
  void fill_channels(std::initializer_list<int> short_ones) {
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) {
      bool is_short = std::find(short_ones.begin(), short_ones.end(), i) != short_ones.end();
      std::string name = "fill\\" + std::to_string(i) + ".wav";
      put("fill/" + std::to_string(i) + ".wav", pcm_wave(is_short ? 100 : 10000, 8000));
      sm_->PlayWave(name.c_str(), 0);
      ASSERT_EQ(std::string(sm_->channel(i).path), name);
    }
  }

  std::string dir_;
  std::unique_ptr<SoundManagerType> sm_;
};

TEST_F(SoundManagerTest, WithoutADeviceNothingPlays) {
  put("snd/000.wav", pcm_wave(300));
  EXPECT_EQ(sm_->PlaySoundEffect(0, 0), 0);
  sm_->PlayWave("snd\\000.wav", 0);
  EXPECT_EQ(channels_holding("snd\\000.wav"), 0);
}

TEST_F(SoundManagerTest, InitSetsStartVolumesOnlyOnce) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  EXPECT_EQ(sm_->effects_volume(), 50);
  EXPECT_EQ(sm_->music_volume(), 50);
  // The system menu's levels survive the device restart around an end movie.
  sm_->SetEffectsVolume(100);
  sm_->SetMusicVolume(75);
  sm_->StopAllWaves();
  sm_->CloseMusic();
  sm_->ShutdownSound();
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  EXPECT_EQ(sm_->effects_volume(), 100);
  EXPECT_EQ(sm_->music_volume(), 75);
}

TEST_F(SoundManagerTest, OverlapRules) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  put("snd/002.wav", pcm_wave(300));
  EXPECT_EQ(sm_->PlaySoundEffect(2, 1), 1);
  EXPECT_TRUE(playing(0));
  // Still sounding: with no-overlap the request is refused (and says so), without it a copy plays.
  EXPECT_EQ(sm_->PlaySoundEffect(2, 1), 1);
  EXPECT_EQ(channels_holding("snd\\002.wav"), 1);
  EXPECT_EQ(sm_->PlaySoundEffect(2, 0), 1);
  EXPECT_EQ(channels_holding("snd\\002.wav"), 2);
  EXPECT_TRUE(playing(1));
  // Finished: it restarts on its own channel, the lowest holding the path.
  plat::advance_virtual(400);
  EXPECT_FALSE(playing(0));
  EXPECT_EQ(sm_->PlaySoundEffect(2, 0), 1);
  EXPECT_TRUE(playing(0));
  EXPECT_FALSE(playing(1));
  EXPECT_EQ(channels_holding("snd\\002.wav"), 2);
  EXPECT_EQ(plat::audio_attenuation(sm_->channel(0).sound.buffer()), -1000);
}

TEST_F(SoundManagerTest, AFullSetOfPlayingChannels) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  fill_channels({});
  put("new.wav", pcm_wave(200));
  sm_->PlayWave("new.wav", 0);
  EXPECT_EQ(channels_holding("new.wav"), 0) << "all 32 playing: a new wave is dropped";
  put("snd/044.wav", pcm_wave(200));
  EXPECT_EQ(sm_->PlaySoundEffect(44, 0), 1);
  EXPECT_EQ(std::string(sm_->channel(0).path), "snd\\044.wav") << "an effect takes channel 0";
  EXPECT_TRUE(playing(0));
  for (int i = 1; i < SOUND_CHANNEL_COUNT; ++i) EXPECT_TRUE(playing(i)) << i;
}

TEST_F(SoundManagerTest, RoundRobinReusesTheFirstFinishedChannelAtOrAfterTheIndex) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  fill_channels({3, 5, 20});
  plat::advance_virtual(200);
  put("a.wav", pcm_wave(200));
  put("b.wav", pcm_wave(200));
  put("c.wav", pcm_wave(200));
  put("d.wav", pcm_wave(200));
  sm_->PlayWave("a.wav", 0);
  EXPECT_EQ(std::string(sm_->channel(3).path), "a.wav");
  EXPECT_EQ(sm_->round_robin(), 4);
  sm_->PlayWave("b.wav", 0);
  EXPECT_EQ(std::string(sm_->channel(5).path), "b.wav");
  EXPECT_EQ(sm_->round_robin(), 6);
  sm_->PlayWave("c.wav", 0);
  EXPECT_EQ(std::string(sm_->channel(20).path), "c.wav");
  EXPECT_EQ(sm_->round_robin(), 21);
  // Channel 3 has finished by now and the walk wraps round to it.
  plat::advance_virtual(250);
  sm_->PlayWave("d.wav", 0);
  EXPECT_EQ(std::string(sm_->channel(3).path), "d.wav");
  EXPECT_EQ(sm_->round_robin(), 4);
}

TEST_F(SoundManagerTest, EffectsVolumeZeroLoadsButDoesNotPlay) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  put("snd/001.wav", pcm_wave(200));
  sm_->SetEffectsVolume(0);
  EXPECT_EQ(sm_->PlaySoundEffect(1, 0), 0);
  EXPECT_EQ(channels_holding("snd\\001.wav"), 1);
  EXPECT_FALSE(playing(0));
  EXPECT_EQ(sm_->PlaySoundEffect(1, 0), 0);
  EXPECT_FALSE(playing(0));
  sm_->SetEffectsVolume(25);
  EXPECT_EQ(sm_->PlaySoundEffect(1, 0), 1);
  EXPECT_EQ(plat::audio_attenuation(sm_->channel(0).sound.buffer()), -1500);
}

TEST_F(SoundManagerTest, StopWaveKeepsChannelsStopAllFreesThem) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  put("w.wav", pcm_wave(1000));
  sm_->PlayWave("w.wav", 0);
  sm_->PlayWave("w.wav", 0);
  sm_->StopWave("w.wav");
  EXPECT_EQ(channels_holding("w.wav"), 2);
  EXPECT_FALSE(playing(0));
  EXPECT_FALSE(playing(1));
  sm_->StopAllWaves();
  EXPECT_EQ(channels_holding("w.wav"), 0);
  EXPECT_EQ(sm_->channel(0).sound.buffer(), 0);
}

// A sound loaded again (its channel was freed or taken over meanwhile) comes from the kept copy
// without opening its file, and plays; a file rewritten since is read again; a file removed is not
// played from the kept copy.
TEST_F(SoundManagerTest, ASoundLoadedAgainIsTakenFromItsKeptCopyUntilTheFileChanges) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  put("snd/002.wav", pcm_wave(200));
  ASSERT_EQ(sm_->PlaySoundEffect(2, 0), 1);
  sm_->StopAllWaves();
  int64_t opened = a_files_opened();
  ASSERT_EQ(sm_->PlaySoundEffect(2, 0), 1);
  EXPECT_EQ(a_files_opened(), opened) << "taken from the kept copy";
  EXPECT_EQ(channels_holding("snd\\002.wav"), 1);
  EXPECT_TRUE(playing(0));
  sm_->StopAllWaves();
  put("snd/002.wav", pcm_wave(400));
  opened = a_files_opened();
  ASSERT_EQ(sm_->PlaySoundEffect(2, 0), 1);
  EXPECT_EQ(a_files_opened(), opened + 1) << "the rewritten file is read";
  sm_->StopAllWaves();
  ASSERT_EQ(std::remove((dir_ + "/snd/002.wav").c_str()), 0);
  EXPECT_EQ(sm_->PlaySoundEffect(2, 0), 0);
  EXPECT_EQ(channels_holding("snd\\002.wav"), 0);
}

TEST_F(SoundManagerTest, OverlongAndMissingPathsAreIgnored) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  std::string long_name(100, 'x');
  put(long_name + ".wav", pcm_wave(100));
  sm_->PlayWave((long_name + ".wav").c_str(), 0);
  sm_->PlayWave("nothing.wav", 0);
  for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) EXPECT_FALSE(sm_->channel(i).in_use);
  put("bgm/" + long_name + ".mp3", "x");
  sm_->PlayMusic(("bgm\\" + long_name + ".mp3").c_str(), 1);
  sm_->PlayMusic("bgm\\999.mp3", 1);
  EXPECT_EQ(sm_->music_open(), 0);
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(SoundManagerTest, MusicRules) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  put_music("bgm/030.mp3", "tone128.mp3");
  put_music("bgm/031.mp3", "short128.mp3");
  sm_->PlayMusic("bgm\\030.mp3", 1);
  ASSERT_EQ(sm_->music_open(), 1);
  EXPECT_STREQ(sm_->music_name(), "bgm\\030.mp3");
  ASSERT_TRUE(wait_real([&] { return sm_->music().thread_running(); }));
  play_virtual(1500);
  ASSERT_TRUE(wait_real([&] { return sm_->music().get_position() > 900; }));
  // The same track while it plays: nothing happens (it does not start over).
  sm_->PlayMusic("bgm\\030.mp3", 1);
  EXPECT_GT(sm_->music().get_position(), 900);
  // Stopped but open: it restarts from 0.
  sm_->StopMusic();
  EXPECT_EQ(sm_->music_open(), 1);
  EXPECT_EQ(sm_->music().play_state(), A_MP3_STOPPED);
  sm_->PlayMusic("bgm\\030.mp3", 1);
  EXPECT_EQ(sm_->music().play_state(), A_MP3_STARTED);
  EXPECT_LE(sm_->music().get_position(), 0);
  // Another track replaces it.
  sm_->PlayMusic("bgm\\031.mp3", 0);
  EXPECT_STREQ(sm_->music_name(), "bgm\\031.mp3");
  EXPECT_EQ(sm_->music().play_state(), A_MP3_STARTED);
  EXPECT_EQ(sm_->CloseMusic(), 1);
  EXPECT_EQ(sm_->CloseMusic(), 0);
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(SoundManagerTest, MusicVolumeZeroThenUpRestartsFromTheBeginning) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  put_music("bgm/040.mp3", "tone128.mp3");
  sm_->PlayMusic("bgm\\040.mp3", 1);
  play_virtual(2000);
  ASSERT_TRUE(wait_real([&] { return sm_->music().get_position() > 1400; }));
  sm_->SetMusicVolume(0);
  EXPECT_EQ(sm_->music().play_state(), A_MP3_STOPPED);
  EXPECT_EQ(plat::audio_attenuation(sm_->music().buffer()), -2000);
  // Playing the open track at volume 0 keeps it stopped.
  sm_->PlayMusic("bgm\\040.mp3", 1);
  EXPECT_EQ(sm_->music().play_state(), A_MP3_STOPPED);
  sm_->SetMusicVolume(50);
  EXPECT_EQ(sm_->music().play_state(), A_MP3_STARTED);
  EXPECT_LT(sm_->music().get_position(), 0) << "from the beginning, lead-in first";
  EXPECT_EQ(plat::audio_attenuation(sm_->music().buffer()), -1000);
  // Changing the volume of a playing track keeps it playing where it is.
  play_virtual(1500);
  ASSERT_TRUE(wait_real([&] { return sm_->music().get_position() > 900; }));
  sm_->SetMusicVolume(100);
  EXPECT_GT(sm_->music().get_position(), 900);
  EXPECT_EQ(plat::audio_attenuation(sm_->music().buffer()), 0);
}

TEST_F(SoundManagerTest, ABrokenGuardZoneStopsMusicFromStarting) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  put_music("bgm/050.mp3", "short128.mp3");
  sm_->guard_zone(2)[123456] = 0;
  sm_->PlayMusic("bgm\\050.mp3", 1);
  EXPECT_EQ(sm_->music_open(), 0);
  auto boxes = plat::message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "");
  EXPECT_EQ(boxes[0].text, "mp3 error");
  // InitSound fills the zones again.
  sm_->InitSound(nullptr);
  sm_->PlayMusic("bgm\\050.mp3", 1);
  EXPECT_EQ(sm_->music_open(), 1);
}

// With music not decoded (a run nobody hears) a track is neither opened nor streamed, and the guard
// check still stops a request; decoded again, the same request plays.
TEST_F(SoundManagerTest, MusicNotDecodedOpensNothingAndKeepsTheGuardCheck) {
  ASSERT_EQ(sm_->InitSound(nullptr), 1);
  put_music("bgm/060.mp3", "short128.mp3");
  sm_->SetMusicDecoded(false);
  const int64_t opened = a_files_opened();
  sm_->PlayMusic("bgm\\060.mp3", 1);
  EXPECT_EQ(sm_->music_open(), 0);
  EXPECT_FALSE(sm_->music().thread_running());
  EXPECT_EQ(a_files_opened(), opened);
  sm_->guard_zone(1)[99] = 0;
  sm_->PlayMusic("bgm\\060.mp3", 1);
  ASSERT_EQ(plat::message_boxes().size(), 1u);
  EXPECT_EQ(plat::message_boxes()[0].text, "mp3 error");
  sm_->InitSound(nullptr);
  sm_->SetMusicDecoded(true);
  sm_->PlayMusic("bgm\\060.mp3", 1);
  EXPECT_EQ(sm_->music_open(), 1);
  EXPECT_EQ(sm_->CloseMusic(), 1);
}

}  // namespace
