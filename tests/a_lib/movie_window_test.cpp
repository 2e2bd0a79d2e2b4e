// The opening movie in a real window: the test runs itself again under xvfb-run with the desktop
// backend, takes a screenshot of the X display half-way and presses Esc with xdotool.
#include <gtest/gtest.h>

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
  ASSERT_TRUE(lrtest::file_exists(dir + "/midway.png")) << lrtest::read_file(dir + "/child.log");

  // The screenshot shows the movie: the night sky above, warm lantern light, the pale moon.
  ASSERT_EQ(std::system(("convert " + dir + "/midway.png " + dir + "/midway.ppm").c_str()), 0);
  int w = 0, h = 0;
  std::string rgb;
  ASSERT_TRUE(read_ppm(dir + "/midway.ppm", &w, &h, &rgb));
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  auto px = [&](int x, int y, int c) { return static_cast<unsigned char>(rgb[(static_cast<size_t>(y) * w + x) * 3 + c]); };
  int warm = 0, moon = 0, lit = 0;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      int r = px(x, y, 0), g = px(x, y, 1), b = px(x, y, 2);
      if (r > 180 && r > b + 60 && g > 60) ++warm;
      if (r > 200 && g > 200 && b > 170) ++moon;
      if (r + g + b > 60) ++lit;
    }
  EXPECT_GT(warm, 30) << "lantern light";
  EXPECT_GT(moon, 100) << "the moon";
  EXPECT_GT(lit, 800 * 600 / 4 / 3) << "not a black screen";
  EXPECT_LT(px(400, 20, 0) + px(400, 20, 1), px(400, 20, 2) * 2 + 20) << "a blue night sky at the top";
}

TEST(MovieWindow, Child) {
  const char* dir = std::getenv("LR_MOVIE_CHILD");
  if (!dir) GTEST_SKIP() << "run by PlaysInARealWindowAndEscEndsIt";
  plat::set_backend(plat::Backend::Sdl);
  plat::set_data_dir(lrtest::game_dir());
  plat::Window* window = plat::create_window("movie", 800, 600, game_proc);
  ASSERT_NE(window, nullptr);
  std::string out = dir;
  // Half-way through the twelve seconds: a screenshot of the display, then Esc.
  std::thread helper([out] {
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    std::system(("import -window root " + out + "/midway.png").c_str());
    std::system("xdotool mousemove 400 300 sleep 0.1 key Escape");
  });
  auto t0 = std::chrono::steady_clock::now();
  a_play_movie(window, 0, 0, 800, 600, ".\\data\\open.mpg", 27);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  helper.join();
  A_MOVIE_REPORT r = a_last_movie_report();
  EXPECT_EQ(r.played, 1);
  EXPECT_EQ(r.stopped, 1) << "Esc ends the movie";
  EXPECT_GT(r.frames_shown, 120);
  EXPECT_LT(r.frames_shown, 250);
  EXPECT_LT(seconds, 10.0);
  EXPECT_GT(r.audio_bytes, 0);
  plat::destroy_window(window);
}

}  // namespace
