// How fast the movie player goes (run by hand, not by CTest): the headless clock jumps over every
// wait, so the movie plays as fast as this machine decodes, scales and shows it. Prints the frames
// per second beside the 25 a real-time showing needs.
// Usage: a_lib_movie_bench [MOVIE [RUNS]] (default: build/game/data/open.mpg, 3 runs)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "a_lib/a_movie.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

intptr_t game_proc(plat::Window* w, uint32_t kind, uintptr_t wp, intptr_t lp) {
  return plat::default_window_proc(w, kind, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string movie = argc > 1 ? argv[1] : "build/game/data/open.mpg";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  plat::set_backend(plat::Backend::Headless);
  plat::Window* window = plat::create_window("movie", 800, 600, game_proc);
  if (!window) return 1;
  int status = 0;
  for (int run = 0; run < runs; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    const uint32_t clock0 = plat::ticks();
    a_play_movie(window, 0, 0, 800, 600, movie.c_str(), 27);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double movieSeconds = (plat::ticks() - clock0) / 1000.0;
    const A_MOVIE_REPORT r = a_last_movie_report();
    if (!r.played) {
      std::fprintf(stderr, "%s: not a movie\n", movie.c_str());
      status = 1;
      break;
    }
    std::printf("run %d: %d frames (%.1f s of movie) in %.2f s: %.0f frames a second, %.1f times real time\n",
                run + 1, r.frames_shown, movieSeconds, wall, r.frames_shown / wall, movieSeconds / wall);
  }
  plat::destroy_window(window);
  return status;
}
