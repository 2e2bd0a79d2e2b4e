// Every sound, track and movie the game asks for exists in the built game folder and loads the way
// the game loads it: waves as PCM, music as constant-rate MP3 the stream can time, movies that play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "a_lib/a_dsound.h"
#include "a_lib/a_movie.h"
#include "a_lib/a_util.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> wanted_waves() {
  std::vector<std::string> names;
  char buf[64];
  // Effect numbers the screens play ("snd\%.3d.wav"), card sounds 200-239 included.
  std::vector<int> effects = {0,  1,  2,  14, 15, 16, 17, 20, 21, 30, 31, 40, 41, 42, 43, 44, 45, 46, 47,
                              48, 49, 55, 61, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 80, 81, 82, 90, 91,
                              92, 93, 100, 101, 103, 104, 231};
  for (int n = 200; n < 240; ++n) effects.push_back(n);
  for (int n : effects) {
    std::snprintf(buf, sizeof buf, "snd\\%.3d.wav", n);
    names.push_back(buf);
  }
  // Numbered sets whose numbers come from the tables (building hits, events) or from fixed tables.
  for (int n = 0; n < 9; ++n) {
    std::snprintf(buf, sizeof buf, "snd\\b%.2d.wav", n);
    names.push_back(buf);
  }
  for (int n = 0; n < 14; ++n) {
    std::snprintf(buf, sizeof buf, "event\\%.2d.wav", n);
    names.push_back(buf);
    std::snprintf(buf, sizeof buf, "event\\p%.2d.wav", n);
    names.push_back(buf);
  }
  for (int n = 0; n < 6; ++n) {
    std::snprintf(buf, sizeof buf, "snd\\bT%.2d.wav", n);  // the field war spells it "bt"
    names.push_back(buf);
    std::snprintf(buf, sizeof buf, "snd\\bt%.2d.wav", n);
    names.push_back(buf);
  }
  for (const char* s : {"snd\\h00.wav", "snd\\h01.wav", "snd\\h02.wav", "snd\\count.wav", "snd\\run.wav",
                        "citywarpics\\snd\\01.wav", "citywarpics\\snd\\04.wav", "citywarpics\\snd\\05-1.wav",
                        "citywarpics\\snd\\07.wav", "citywarpics\\snd\\25.wav", "citywarpics\\snd\\26.wav",
                        "citywarpics\\snd\\02-0.wav", "citywarpics\\snd\\02-1.wav", "citywarpics\\snd\\02-2.wav",
                        "fight\\snd\\00.wav", "fight\\snd\\02.wav", "fight\\snd\\04.wav", "fight\\snd\\05.wav",
                        "fight\\snd\\06-1.wav", "fight\\snd\\06-2.wav", "fight\\snd\\07.wav", "fight\\snd\\08-1.wav",
                        "fight\\snd\\08-2.wav", "fight\\snd\\08-3.wav", "fight\\snd\\08-4.wav", "fight\\snd\\09.wav",
                        "fight\\snd\\10-1.wav", "fight\\snd\\10-2.wav", "fight\\snd\\11-1.wav", "fight\\snd\\11-2.wav",
                        "fight\\snd\\12.wav", "fight\\snd\\13.wav", "fight\\snd\\29.wav"})
    names.push_back(s);
  for (int n = 20; n <= 24; ++n) {
    std::snprintf(buf, sizeof buf, "citywarpics\\snd\\%.2d.wav", n);
    names.push_back(buf);
  }
  for (int n = 14; n <= 28; ++n) {
    std::snprintf(buf, sizeof buf, "fight\\snd\\%.2d.wav", n);
    names.push_back(buf);
  }
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 30, 31, 40, 41, 50, 51}) {
    std::snprintf(buf, sizeof buf, "fieldwar\\%.2d.wav", n);
    names.push_back(buf);
  }
  return names;
}

class SoundContent : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_data_dir(lrtest::game_dir());
    plat::clear_message_boxes();
    ASSERT_EQ(a_init_sound(nullptr), 1);
  }
  void TearDown() override { a_close_sound(); }
};

TEST_F(SoundContent, EveryWaveLoadsAsShortPcm) {
  for (const std::string& name : wanted_waves()) {
    SCOPED_TRACE(name);
    int32_t size = 0;
    A_WAVEFORMATEX* format = nullptr;
    uint8_t* data = nullptr;
    ASSERT_EQ(a_wave_load(name.c_str(), &size, &format, &data), 0);
    EXPECT_EQ(format->format_tag, A_WAVE_FORMAT_PCM);
    double seconds = static_cast<double>(size) / format->avg_bytes_per_sec;
    EXPECT_GT(seconds, 0.02);
    EXPECT_LT(seconds, 5.0);
    A_FREE(format);
    A_FREE(data);
    A_WAVE_SOUND s;
    EXPECT_EQ(s.load(name.c_str()), 1);
    s.free();
  }
}

TEST_F(SoundContent, EveryTrackIsConstantRateMp3) {
  for (int track : {30, 31, 40, 50, 60, 70, 80, 81, 90, 100, 110, 120, 130, 140, 160, 170}) {
    char name[32];
    std::snprintf(name, sizeof name, "bgm\\%.3d.mp3", track);
    SCOPED_TRACE(name);
    A_MP3_STREAM s;
    ASSERT_EQ(s.open(name), 1);
    EXPECT_EQ(s.bit_rate(), 128);
    EXPECT_EQ(s.format().samples_per_sec, 44100u);
    EXPECT_EQ(s.format().channels, 2);
    EXPECT_GT(s.duration(), 15000);
    EXPECT_LT(s.duration(), 45000);
    s.close();
  }
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(SoundContent, EveryMoviePlays) {
  plat::Window* w = plat::create_window("movies", 800, 600, plat::default_window_proc);
  ASSERT_NE(w, nullptr);
  struct {
    const char* name;
    int seconds;
  } movies[] = {{".\\data\\open.mpg", 12}, {".\\data\\00.mpg", 8},      {".\\data\\01.mpg", 8},
                {".\\data\\02.mpg", 8},    {"loser\\lose00.mpg", 6}, {"loser\\lose01.mpg", 6},
                {"loser\\lose02.mpg", 6}};
  std::string cwd_movies = lrtest::game_dir();
  for (auto& m : movies) {
    SCOPED_TRACE(m.name);
    std::string name = m.name[0] == '.' ? cwd_movies + "/" + (m.name + 2) : m.name;
    for (char& c : name)
      if (c == '\\') c = '/';
    a_play_movie(w, 0, 0, 800, 600, name.c_str(), 27);
    A_MOVIE_REPORT r = a_last_movie_report();
    EXPECT_EQ(r.played, 1);
    EXPECT_NEAR(r.frames_shown, m.seconds * 25, 2);
    EXPECT_NEAR(static_cast<double>(r.audio_bytes), m.seconds * 176400.0, 176400.0 * 0.5);
  }
  plat::destroy_window(w);
}

// Integrated loudness (EBU R128) as ffmpeg measures it, or NaN when it cannot.
double measured_lufs(const std::string& path) {
  const std::string cmd = "ffmpeg -hide_banner -nostats -i '" + path + "' -af ebur128 -f null - 2>&1";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return NAN;
  char line[512];
  double lufs = NAN;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, " I: %lf LUFS", &lufs) == 1) {
    }
  pclose(f);
  return lufs;
}

// Music and effects play through their volume settings (-10 dB at the default 50 %), movies at
// full level: at the default settings all three are heard at -18 LUFS (content/README.md).
TEST_F(SoundContent, MusicMoviesAndEffectsMeetOneLoudnessTarget) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg missing";
  constexpr double kHeard = -18, kDefaultVolumeDb = -10;
  constexpr double kFile = kHeard - kDefaultVolumeDb, kMovie = kHeard;
  for (int track : {30, 31, 40, 50, 60, 70, 80, 81, 90, 100, 110, 120, 130, 140, 160, 170}) {
    char name[32];
    std::snprintf(name, sizeof name, "bgm\\%.3d.mp3", track);
    EXPECT_NEAR(measured_lufs(plat::resolve_read(name)), kFile, 1.0) << name;
  }
  for (const char* movie : {"data\\open.mpg", "data\\00.mpg", "data\\01.mpg", "data\\02.mpg", "loser\\lose00.mpg",
                            "loser\\lose01.mpg", "loser\\lose02.mpg"})
    EXPECT_NEAR(measured_lufs(plat::resolve_read(movie)), kMovie, 1.0) << movie;
  // A sample of the effects (every fifth) long enough to measure (400 ms blocks): never louder than
  // the target; sharp ones may stay a little below it rather than clip.
  int measured = 0;
  const std::vector<std::string> waves = wanted_waves();
  for (size_t i = 0; i < waves.size(); i += 5) {
    const std::string& name = waves[i];
    const double lufs = measured_lufs(plat::resolve_read(name.c_str()));
    if (std::isnan(lufs) || lufs <= -69) continue;
    ++measured;
    EXPECT_LE(lufs, kFile + 1.0) << name;
    EXPECT_GE(lufs, kFile - 5.0) << name;
  }
  EXPECT_GT(measured, 10);
}

}  // namespace
