/*
 * Plays one movie inside a box of the window and holds the caller until it ends. a_play_movie
 * hands plat::play_movie two sets of callbacks: one reads and seeks in the opened file, the other
 * copies each frame into a canvas of the whole window, paints it and looks through waiting
 * messages for a reason to stop. The window's procedure and the cursor's state are swapped before
 * playback and put back after it, and the outcome stays in g_report until the next call.
 */
#include "a_lib/a_movie.h"

#include <algorithm>
#include <vector>

#include "a_lib/a_file.h"
#include "platform/movie.h"
#include "platform/window.h"

namespace {

A_MOVIE_REPORT g_report{};

struct MoviePlayback {
  A_HWND window;
  int32_t x, y, width, height;
  int32_t stop_key;
  std::vector<uint16_t> canvas;  // the whole window image: outside the box it keeps what it showed
  int canvas_width, canvas_height;
};

// While a movie plays the window only repaints; its own procedure would run the game.
intptr_t movie_proc(plat::Window* window, uint32_t kind, uintptr_t wparam, intptr_t lparam) {
  return plat::default_window_proc(window, kind, wparam, lparam);
}

int32_t read_file(void* ctx, void* buffer, int32_t n) { return static_cast<A_FILE*>(ctx)->read(buffer, n); }

bool seek_file(void* ctx, int64_t offset) {
  return offset >= 0 && offset <= INT32_MAX && static_cast<A_FILE*>(ctx)->seek(static_cast<int32_t>(offset)) != 0;
}

void show_frame(void* ctx, const uint16_t* pixels, int width, int height) {
  auto* m = static_cast<MoviePlayback*>(ctx);
  // Clips the box to the canvas. With x = -10 and width = 320, x0 is 0 and x1 is 310, so each row
  // is read from source pixel 10 on.
  int x0 = std::max(0, m->x), y0 = std::max(0, m->y);
  int x1 = std::min(m->canvas_width, m->x + width), y1 = std::min(m->canvas_height, m->y + height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    const uint16_t* src = pixels + static_cast<size_t>(y - m->y) * width + (x0 - m->x);
    std::copy(src, src + (x1 - x0), m->canvas.begin() + static_cast<ptrdiff_t>(y) * m->canvas_width + x0);
  }
  plat::invalidate_rect(m->window, x0, y0, x1, y1);
  plat::paint(m->window, m->canvas.data(), m->canvas_width * 2, m->canvas_width, m->canvas_height);
}

// Takes every waiting message; a press of the stop key (any key for 0) or a left click ends it.
bool stop_requested(void* ctx) {
  auto* m = static_cast<MoviePlayback*>(ctx);
  plat::Message msg;
  bool stop = false;
  while (!stop && plat::peek_message(msg, true)) {
    if (msg.kind == plat::MSG_KEYDOWN || msg.kind == plat::MSG_SYSKEYDOWN)
      stop = m->stop_key == 0 || static_cast<int32_t>(msg.wparam) == m->stop_key;
    else if (msg.kind == plat::MSG_LBUTTONDOWN)
      stop = true;
    // The message that ends the movie is dispatched too, while movie_proc is still installed, so
    // the game's own procedure never receives that key or click. Later messages stay in the queue.
    plat::translate_message(msg);
    plat::dispatch_message(msg);
  }
  return stop;
}

}  // namespace

void a_play_movie(A_HWND window, int32_t x, int32_t y, int32_t width, int32_t height, const char* file,
                  int32_t stop_key) {
  // Cleared before the checks, so a call that returns early reports played = 0, not the previous
  // movie's figures.
  g_report = {};
  if (!window || !file || width <= 0 || height <= 0) return;
  A_FILE f;
  if (!f.open_read(file)) return;
  MoviePlayback m{window, x, y, width, height, stop_key, {}, plat::window_width(window), plat::window_height(window)};
  m.canvas = plat::window_image();
  // show_frame indexes by canvas_width and canvas_height alone, so the canvas must hold that many
  // pixels even when the window image came back smaller or empty.
  m.canvas.resize(static_cast<size_t>(m.canvas_width) * m.canvas_height, 0);

  plat::WindowProc own = plat::set_window_proc(window, movie_proc);
  bool cursor_was_shown = plat::system_cursor_shown();
  plat::show_system_cursor(false);

  plat::MovieSource source;
  source.ctx = &f;
  source.read = read_file;
  source.seek = seek_file;
  source.size = f.size();
  plat::MovieSink sink;
  sink.ctx = &m;
  sink.frame = show_frame;
  sink.stop_requested = stop_requested;
  plat::MovieStats stats;
  plat::MovieResult r = plat::play_movie(source, width, height, sink, &stats);
  f.close();

  plat::show_system_cursor(cursor_was_shown);
  plat::set_window_proc(window, own);
  g_report.played = r != plat::MovieResult::NotAMovie;
  g_report.stopped = r == plat::MovieResult::Stopped;
  g_report.frames_shown = stats.frames_shown;
  g_report.audio_bytes = stats.audio_bytes;
  g_report.audio_late_ms = stats.audio_late_ms;
  g_report.audio_unplayed_bytes = stats.audio_unplayed_bytes;
}

A_MOVIE_REPORT a_last_movie_report() { return g_report; }
