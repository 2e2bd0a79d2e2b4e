// The opening movie in a real window: the test runs itself again under xvfb-run with the desktop
// backend, which plays the movie to its end while screenshots of the X display are taken, then
// plays it again and presses Esc with xdotool until it ends. What it shows is counted, not timed:
// the movie keeps to its real-time pace whatever the machine's load, and a loaded machine shows
// fewer of its frames (tests/a_lib/movie_bench.cpp measures the decoding speed).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "a_lib/a_movie.h"
#include "a_lib/a_util.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string self_path() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

intptr_t game_proc(plat::Window* w, uint32_t kind, uintptr_t wp, intptr_t lp) {
  return plat::default_window_proc(w, kind, wp, lp);
}

// Reads a binary PPM (P6, 8-bit) into RGB bytes.
bool read_ppm(const std::string& path, int* w, int* h, std::string* rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  if (!(in >> magic >> *w >> *h >> maxval) || magic != "P6" || maxval != 255) return false;
  in.get();
  rgb->resize(static_cast<size_t>(*w) * *h * 3);
  return static_cast<bool>(in.read(rgb->data(), static_cast<std::streamsize>(rgb->size())));
}

// The screenshot BASE.png (converted to BASE.ppm) shows the movie's night scene.
bool shows_the_movie(const std::string& base) {
  if (std::system(("convert " + base + ".png " + base + ".ppm").c_str()) != 0) return false;
  int w = 0, h = 0;
  std::string rgb;
  if (!read_ppm(base + ".ppm", &w, &h, &rgb) || w != 800 || h != 600) return false;
  auto px = [&](int x, int y, int c) { return static_cast<unsigned char>(rgb[(static_cast<size_t>(y) * w + x) * 3 + c]); };
  int warm = 0, moon = 0, lit = 0;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      int r = px(x, y, 0), g = px(x, y, 1), b = px(x, y, 2);
      if (r > 180 && r > b + 60 && g > 60) ++warm;
      if (r > 200 && g > 200 && b > 170) ++moon;
      if (r + g + b > 60) ++lit;
    }
  const bool sky = px(400, 20, 0) + px(400, 20, 1) < px(400, 20, 2) * 2 + 20;  // blue at the top
  std::printf("%s: %d warm, %d moon, %d lit, blue sky %d\n", base.c_str(), warm, moon, lit, sky);
  return warm > 30 && moon > 100 && lit > 800 * 600 / 4 / 3 && sky;
}

TEST(MovieWindow, PlaysInARealWindowAndEscEndsIt) {
  if (std::getenv("LR_MOVIE_CHILD")) GTEST_SKIP() << "the child runs only the playing half";
  std::string movie = lrtest::game_dir() + "/data/open.mpg";
  if (!lrtest::file_exists(movie)) GTEST_SKIP() << "no built opening movie";
  for (const char* tool : {"xvfb-run", "xdotool", "import", "convert"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  std::string dir = lrtest::scratch_dir("movie_window");
  std::string cmd = "env -u SDL_VIDEODRIVER LR_BACKEND=sdl SDL_AUDIODRIVER=dummy LR_MOVIE_CHILD=" + dir +
                    " xvfb-run -a -s '-screen 0 800x600x24' " + self_path() +
                    " --gtest_filter=MovieWindow.Child > " + dir + "/child.log 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << lrtest::read_file(dir + "/child.log");
  // A screenshot taken while it played shows the movie: the night sky above, warm lantern light,
  // the pale moon (the first and last seconds fade from and to black).
  int shots = 0, seen = 0;
  for (; lrtest::file_exists(dir + "/shot" + std::to_string(shots) + ".png"); ++shots)
    if (shows_the_movie(dir + "/shot" + std::to_string(shots))) ++seen;
  ASSERT_GT(shots, 0) << lrtest::read_file(dir + "/child.log");
  EXPECT_GT(seen, 0) << "of " << shots << " screenshots";
}

TEST(MovieWindow, Child) {
  const char* dir = std::getenv("LR_MOVIE_CHILD");
  if (!dir) GTEST_SKIP() << "run by PlaysInARealWindowAndEscEndsIt";
  plat::set_backend(plat::Backend::Sdl);
  plat::set_data_dir(lrtest::game_dir());
  plat::Window* window = plat::create_window("movie", 800, 600, game_proc);
  ASSERT_NE(window, nullptr);
  const std::string out = dir;
  std::atomic<bool> playing{true};

  // First the whole movie: screenshots of the display while it plays, about a second apart.
  std::thread shooter([&] {
    for (int i = 0; playing && i < 30; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      if (playing) std::system(("import -window root " + out + "/shot" + std::to_string(i) + ".png").c_str());
    }
  });
  auto t0 = std::chrono::steady_clock::now();
  a_play_movie(window, 0, 0, 800, 600, ".\\data\\open.mpg", 27);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  playing = false;
  shooter.join();
  A_MOVIE_REPORT whole = a_last_movie_report();
  std::printf("the whole movie: %d frames shown in %.1f s\n", whole.frames_shown, seconds);
  EXPECT_EQ(whole.played, 1);
  EXPECT_EQ(whole.stopped, 0) << "it plays to its end";
  EXPECT_GT(whole.frames_shown, 0);
  EXPECT_LE(whole.frames_shown, 12 * 25 + 1) << "no frame shown twice";
  EXPECT_GT(whole.audio_bytes, 0);

  // Then again, with Esc pressed until it returns: Esc ends it.
  playing = true;
  std::thread presser([&] {
    std::system("xdotool mousemove 400 300");
    for (int i = 0; playing && i < 200; ++i) {
      std::system("xdotool key Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  a_play_movie(window, 0, 0, 800, 600, ".\\data\\open.mpg", 27);
  playing = false;
  presser.join();
  A_MOVIE_REPORT r = a_last_movie_report();
  EXPECT_EQ(r.played, 1);
  EXPECT_EQ(r.stopped, 1) << "Esc ends the movie";
  plat::destroy_window(window);
}

}  // namespace
