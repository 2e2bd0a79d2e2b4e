// The window record, the invalid rectangles, the window image and the display "mode", shared by
// both backends; the desktop backend only shows the image and delivers events.
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window_backend.h"

namespace plat {

// Holds one window at a time and its RGB555 image, which exists whether or not a desktop shows it.
// The invalidate calls collect clipped boxes, paint copies just those boxes out of the caller's
// pixels, and the same boxes then go to the backend unless the run is headless. Messages go
// through dispatch_message to the procedure stored in the record. create_window has to succeed
// first; until then dispatch_message returns 0 and set_display_mode returns false. Image copies
// for readers are made under g_window_mutex.
struct Window {
  int width = 0;
  int height = 0;
  WindowProc proc = nullptr;
  std::vector<uint16_t> image;  // what the player sees, width x height
  using Box = detail::ImageBox;
  std::vector<Box> invalid;     // not yet painted
  uint32_t paints = 0;
  bool mode_set = false;
  bool cursor_shown = true;
};

namespace {

// A region this fragmented is painted as its bounding box; the presenter never comes near it.
constexpr size_t kInvalidLimit = 1024;

std::mutex g_window_mutex;  // guards g_window's image against a reader on another thread
Window* g_window = nullptr;

}  // namespace

Window* create_window(const char* title_big5, int width, int height, WindowProc proc) {
  // A second window is refused while one exists. The 8192 limit keeps sizes within the two-byte
  // fields of the TGA header and the signed 16-bit coordinates of point_x and point_y.
  if (g_window || width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
  if (!headless()) {
    std::string title = big5_to_utf8(title_big5 ? title_big5 : "");
    if (!detail::backend_open(title.c_str(), width, height)) return nullptr;
  }
  auto* w = new Window;
  w->width = width;
  w->height = height;
  w->proc = proc;
  w->image.assign(static_cast<size_t>(width) * height, 0);
  {
    std::lock_guard<std::mutex> lock(g_window_mutex);
    g_window = w;
  }
  // Null boxes ask for the whole image, so the new window shows black, bars included, before the
  // first paint.
  if (!headless()) detail::backend_present(w->image.data(), width, height, nullptr, 0);
  return w;
}

void destroy_window(Window* window) {
  if (!window || window != g_window) return;
  if (!headless()) detail::backend_close();
  {
    // A reader copying the image holds this lock, so it finishes before the pointer is cleared,
    // and later readers find null; the delete can then run outside the lock.
    std::lock_guard<std::mutex> lock(g_window_mutex);
    g_window = nullptr;
  }
  delete window;
}

Window* main_window() { return g_window; }
int window_width(const Window* window) { return window ? window->width : 0; }
int window_height(const Window* window) { return window ? window->height : 0; }

WindowProc set_window_proc(Window* window, WindowProc proc) {
  if (!window) return nullptr;
  WindowProc old = window->proc;
  window->proc = proc;
  return old;
}

intptr_t default_window_proc(Window* window, uint32_t kind, uintptr_t, intptr_t) {
  if (kind == MSG_PAINT && window && !headless())
    detail::backend_present(window->image.data(), window->width, window->height, nullptr, 0);
  return 0;
}

intptr_t dispatch_message(const Message& m) {
  Window* w = g_window;
  if (!w) return 0;
  WindowProc proc = w->proc ? w->proc : default_window_proc;
  return proc(w, m.kind, m.wparam, m.lparam);
}

// ---- Display mode ------------------------------------------------------------------------------

bool set_display_mode(int width, int height, int bits) {
  Window* w = g_window;
  if (!w || width != w->width || height != w->height) return false;
  if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  // mode_set changes only after the backend agrees, so a refusal leaves the recorded mode as it
  // was.
  if (!headless() && !detail::backend_set_fullscreen(true)) return false;
  w->mode_set = true;
  return true;
}

void restore_display_mode() {
  Window* w = g_window;
  if (!w || !w->mode_set) return;
  if (!headless()) detail::backend_set_fullscreen(false);
  w->mode_set = false;
}

bool display_mode_set() { return g_window && g_window->mode_set; }

void show_system_cursor(bool show) {
  if (!g_window) return;
  g_window->cursor_shown = show;
  if (!headless()) detail::backend_show_cursor(show);
}

bool system_cursor_shown() { return g_window ? g_window->cursor_shown : true; }

// ---- Painting ----------------------------------------------------------------------------------

void invalidate_rect(Window* window, int x1, int y1, int x2, int y2) {
  if (!window) return;
  // Clip first, then drop what is empty: in a 640 x 480 window (-5, 10, 20, 30) becomes (0, 10,
  // 20, 30), while (700, 0, 800, 50) ends with x1 700 past x2 640 and is ignored. paint relies on
  // boxes never starting at a negative position.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, window->width);
  y2 = std::min(y2, window->height);
  if (x1 >= x2 || y1 >= y2) return;
  auto& inv = window->invalid;
  // With 1024 boxes waiting, the next one folds them all, itself included, into a single bounding
  // box. That may repaint pixels nobody invalidated, but it bounds the list.
  if (inv.size() >= kInvalidLimit) {
    Window::Box& b = inv.front();
    for (const auto& r : inv) {
      b.x1 = std::min(b.x1, r.x1);
      b.y1 = std::min(b.y1, r.y1);
      b.x2 = std::max(b.x2, r.x2);
      b.y2 = std::max(b.y2, r.y2);
    }
    // Shrinking does not reallocate, so the reference b to the first element stays valid for the
    // next line.
    inv.resize(1);
    b = {std::min(b.x1, x1), std::min(b.y1, y1), std::max(b.x2, x2), std::max(b.y2, y2)};
    return;
  }
  inv.push_back({x1, y1, x2, y2});
}

void invalidate_all(Window* window) {
  if (!window) return;
  window->invalid.clear();
  window->invalid.push_back({0, 0, window->width, window->height});
}

void paint(Window* window, const uint16_t* pixels, int pitch_bytes, int width, int height) {
  if (!window) return;
  std::vector<Window::Box> painted;
  {
    std::lock_guard<std::mutex> lock(g_window_mutex);
    // With null pixels nothing is copied or shown, yet the invalid set is still emptied and the
    // paint counted.
    if (pixels) {
      for (const auto& b : window->invalid) {
        // A source smaller than the window limits the copy; the uncovered part keeps its old
        // pixels and is not retried at the next paint.
        int x2 = std::min(b.x2, width);
        int y2 = std::min(b.y2, height);
        if (b.x1 >= x2 || b.y1 >= y2) continue;
        for (int y = b.y1; y < y2; ++y) {
          // The pitch is in bytes and may exceed width x 2, so the row is found on a byte pointer
          // before the cast back to pixels.
          const auto* src = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                              static_cast<size_t>(y) * pitch_bytes);
          std::memcpy(&window->image[static_cast<size_t>(y) * window->width + b.x1], src + b.x1,
                      static_cast<size_t>(x2 - b.x1) * 2);
        }
        painted.push_back({b.x1, b.y1, x2, y2});
      }
    }
    window->invalid.clear();
    ++window->paints;
  }
  // Only what changed goes to the screen; an idle frame costs nothing there.
  if (!painted.empty() && !headless())
    detail::backend_present(window->image.data(), window->width, window->height, painted.data(),
                            static_cast<int>(painted.size()));
}

std::vector<uint16_t> window_image() {
  std::lock_guard<std::mutex> lock(g_window_mutex);
  return g_window ? g_window->image : std::vector<uint16_t>{};
}

uint32_t paint_count() { return g_window ? g_window->paints : 0; }

bool save_window_image(const std::string& path) {
  int w, h;
  std::vector<uint16_t> img;
  {
    // Copy under the lock and write the file after it, so slow disk output does not hold up paint.
    std::lock_guard<std::mutex> lock(g_window_mutex);
    if (!g_window) return false;
    w = g_window->width;
    h = g_window->height;
    img = g_window->image;
  }
  bool ppm = path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".ppm") == 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto expand = [](uint16_t p, int shift) {
    int v = (p >> shift) & 31;
    // Repeating the top bits at the bottom spreads 0..31 over 0..255: 31 gives 248 | 7 = 255, and
    // 16 gives 128 | 4 = 132.
    return static_cast<unsigned char>((v << 3) | (v >> 2));
  };
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  bool ok = true;
  if (ppm) {
    ok = std::fprintf(f, "P6\n%d %d\n255\n", w, h) > 0;
  } else {
    // Uncompressed true-colour, rows top first (descriptor bit 5).
    unsigned char head[18] = {};
    head[2] = 2;
    // Sizes are stored low byte first: 640 is 0x280, so 0x80 and then 2.
    head[12] = static_cast<unsigned char>(w & 0xFF);
    head[13] = static_cast<unsigned char>(w >> 8);
    head[14] = static_cast<unsigned char>(h & 0xFF);
    head[15] = static_cast<unsigned char>(h >> 8);
    head[16] = 24;
    head[17] = 0x20;
    ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  }
  for (int y = 0; ok && y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint16_t p = img[static_cast<size_t>(y) * w + x];
      unsigned char r = expand(p, 10), g = expand(p, 5), b = expand(p, 0);
      unsigned char* o = &row[static_cast<size_t>(x) * 3];
      if (ppm) {
        o[0] = r, o[1] = g, o[2] = b;
      } else {
        // TGA stores each pixel as blue, green, red; PPM takes red first.
        o[0] = b, o[1] = g, o[2] = r;
      }
    }
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  // Buffered data may reach the disk only at the close, so a failure here also counts as a failed
  // save.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace plat
