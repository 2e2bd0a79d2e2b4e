// The desktop backend of the window: one borderless SDL window whose surface shows the logical
// image scaled to fit (letterboxed, nearest pixel), updating only the boxes that changed and never
// waiting for the display's refresh; and the translation of SDL events into the game's key codes,
// logical mouse positions and Big5 text.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "platform/window_backend.h"

namespace plat::detail {
namespace {

SDL_Window* g_sdl_window = nullptr;
int g_width = 0;
int g_height = 0;
bool g_video_started = false;

// How the image lies on the window surface: per surface column and row inside the image's box,
// the logical column and row it shows (the same mapping as clicks), and each RGB555 value in the
// surface's pixel format.
struct SurfaceMap {
  int surface_w = -1, surface_h = -1;
  uint32_t format = 0;
  SDL_Rect box{};
  std::vector<int> column, row;
  std::vector<uint32_t> colour;
};
SurfaceMap g_map;

// Each modifier code stands for both keys of its pair.
bool g_left_mod[3] = {};
bool g_right_mod[3] = {};

// Owned by the window, so that a full-screen window cannot hide them.
void show_box(const char* caption, const char* text) {
  std::string c = big5_to_utf8(caption ? caption : "");
  std::string t = big5_to_utf8(text ? text : "");
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), g_sdl_window);
}
bool ask_box(const char* caption, const char* text) { return show_retry_cancel(g_sdl_window, caption, text); }

int key_of(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return key::F1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return key::Numpad0 + 1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0: return key::Numpad0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key::Return;
    case SDLK_ESCAPE: return key::Escape;
    case SDLK_BACKSPACE: return key::Back;
    case SDLK_TAB: return key::Tab;
    case SDLK_SPACE: return key::Space;
    case SDLK_PAGEUP: return key::PageUp;
    case SDLK_PAGEDOWN: return key::PageDown;
    case SDLK_END: return key::End;
    case SDLK_HOME: return key::Home;
    case SDLK_LEFT: return key::Left;
    case SDLK_UP: return key::Up;
    case SDLK_RIGHT: return key::Right;
    case SDLK_DOWN: return key::Down;
    case SDLK_INSERT: return key::Insert;
    case SDLK_DELETE: return key::Delete;
    case SDLK_PAUSE: return key::Pause;
    case SDLK_KP_MULTIPLY: return key::Multiply;
    case SDLK_KP_PLUS: return key::Add;
    case SDLK_KP_MINUS: return key::Subtract;
    case SDLK_KP_PERIOD: return key::Decimal;
    case SDLK_KP_DIVIDE: return key::Divide;
    default: return 0;
  }
}

// 0 Control, 1 Shift, 2 Alt; -1 for any other key. Sets left to whether it is the left key.
int modifier_of(SDL_Keycode k, bool& left) {
  left = k == SDLK_LCTRL || k == SDLK_LSHIFT || k == SDLK_LALT;
  switch (k) {
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 1;
    case SDLK_LALT:
    case SDLK_RALT: return 2;
    default: return -1;
  }
}

void on_key(const SDL_KeyboardEvent& e) {
  bool down = e.type == SDL_KEYDOWN;
  bool left = false;
  int mod = modifier_of(e.keysym.sym, left);
  if (mod >= 0) {
    static const int codes[3] = {key::Control, key::Shift, key::Alt};
    bool before = g_left_mod[mod] || g_right_mod[mod];
    (left ? g_left_mod : g_right_mod)[mod] = down;
    bool after = g_left_mod[mod] || g_right_mod[mod];
    if (before != after) input_key(codes[mod], after);
    return;
  }
  if (int k = key_of(e.keysym.sym)) input_key(k, down);
}

void on_window_event(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      input_close_request();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      for (bool& b : g_left_mod) b = false;
      for (bool& b : g_right_mod) b = false;
      input_release_all();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (Window* w = main_window()) {
        std::vector<uint16_t> img = window_image();
        backend_present(img.data(), window_width(w), window_height(w), nullptr, 0);
      }
      break;
    default:
      break;
  }
}

// The letterboxed box of the logical image in an area of w x h window pixels. Drawing and clicks
// use the same integer mapping, so the pixel under the pointer is the one a click reports (SDL's
// own logical size rounds 480 / 1.2 down to 399).
SDL_Rect fit_box(int w, int h) {
  SDL_Rect r;
  if (static_cast<int64_t>(w) * g_height <= static_cast<int64_t>(h) * g_width) {
    r.w = w;
    r.h = static_cast<int>(static_cast<int64_t>(w) * g_height / g_width);
  } else {
    r.h = h;
    r.w = static_cast<int>(static_cast<int64_t>(h) * g_width / g_height);
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

int floor_div(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// A window position to logical image coordinates (clamping is the input layer's).
void to_logical(int wx, int wy, int& lx, int& ly) {
  int ww = g_width, wh = g_height;
  SDL_GetWindowSize(g_sdl_window, &ww, &wh);
  SDL_Rect r = fit_box(ww, wh);
  lx = floor_div(static_cast<int64_t>(wx - r.x) * g_width, r.w);
  ly = floor_div(static_cast<int64_t>(wy - r.y) * g_height, r.h);
}

void move_to(int wx, int wy) {
  int lx, ly;
  to_logical(wx, wy, lx, ly);
  input_mouse_move(lx, ly);
}

void windowed_size(int& w, int& h) {
  w = g_width;
  h = g_height;
  if (const char* s = std::getenv("LR_WINDOW_SIZE")) {
    int a = 0, b = 0;
    if (std::sscanf(s, "%dx%d", &a, &b) == 2 && a > 0 && b > 0 && a <= 8192 && b <= 8192) {
      w = a;
      h = b;
    }
  }
}

}  // namespace

bool backend_open(const char* title_utf8, int width, int height) {
  if (g_sdl_window) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C in a terminal still ends the program
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The image reaches the window as changed rectangles of its surface; copied straight to the
  // display they cost next to nothing, while a 3D device behind the surface redraws the whole window
  // for each (on a machine without a graphics card that is most of a core for an idle screen).
  // SDL_FRAMEBUFFER_ACCELERATION in the environment still chooses otherwise.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!g_video_started) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "lanternroad: no display: %s\n", SDL_GetError());
      return false;
    }
    g_video_started = true;
  }
  g_width = width;
  g_height = height;
  g_sdl_window = SDL_CreateWindow(title_utf8, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (!g_sdl_window || !SDL_GetWindowSurface(g_sdl_window)) {
    std::fprintf(stderr, "lanternroad: cannot open the window: %s\n", SDL_GetError());
    backend_close();
    return false;
  }
  SDL_StartTextInput();
  set_message_box_handler(show_box);
  set_retry_cancel_handler(ask_box);
  return true;
}

void backend_close() {
  if (g_sdl_window) {
    set_message_box_handler(nullptr);
    set_retry_cancel_handler(nullptr);
  }
  g_map = SurfaceMap();
  if (g_sdl_window) SDL_DestroyWindow(g_sdl_window);
  g_sdl_window = nullptr;
  if (g_video_started) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_video_started = false;
  }
}

bool backend_set_fullscreen(bool on) {
  if (!g_sdl_window) return false;
  const char* windowed = std::getenv("LR_WINDOWED");
  bool keep_window = windowed && *windowed && *windowed != '0';
  if (on && !keep_window) {
    // Cover the screen by hand first: without a window manager (Xvfb, bare X) nobody acts on the
    // full-screen request itself.
    SDL_Rect r;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(g_sdl_window), 0), &r) == 0) {
      SDL_SetWindowPosition(g_sdl_window, r.x, r.y);
      SDL_SetWindowSize(g_sdl_window, r.w, r.h);
    }
    return SDL_SetWindowFullscreen(g_sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  }
  SDL_SetWindowFullscreen(g_sdl_window, 0);
  int w = g_width, h = g_height;
  if (on) windowed_size(w, h);
  SDL_SetWindowSize(g_sdl_window, w, h);
  SDL_SetWindowPosition(g_sdl_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  return true;
}

void backend_show_cursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

namespace {


void prepare_map(const SDL_Surface* s) {
  if (s->w == g_map.surface_w && s->h == g_map.surface_h && s->format->format == g_map.format) return;
  g_map.surface_w = s->w;
  g_map.surface_h = s->h;
  g_map.format = s->format->format;
  g_map.box = fit_box(s->w, s->h);
  g_map.column.resize(g_map.box.w);
  for (int x = 0; x < g_map.box.w; ++x) g_map.column[x] = static_cast<int>(int64_t(x) * g_width / g_map.box.w);
  g_map.row.resize(g_map.box.h);
  for (int y = 0; y < g_map.box.h; ++y) g_map.row[y] = static_cast<int>(int64_t(y) * g_height / g_map.box.h);
  g_map.colour.resize(32768);
  for (uint32_t p = 0; p < 32768; ++p) {
    auto widen = [&](int shift) { return static_cast<Uint8>((((p >> shift) & 31) << 3) | (((p >> shift) & 31) >> 2)); };
    g_map.colour[p] = SDL_MapRGB(s->format, widen(10), widen(5), widen(0));
  }
}

// The first surface column (row) that shows logical column (row) v: ceil(v x box / logical).
int first_showing(int v, int box_len, int logical) {
  return static_cast<int>((int64_t(v) * box_len + logical - 1) / logical);
}

// Converts the surface pixels that show the logical box; returns the surface rectangle written.
SDL_Rect draw_box(SDL_Surface* s, const uint16_t* image, const ImageBox& b) {
  const int x0 = first_showing(b.x1, g_map.box.w, g_width), x1 = first_showing(b.x2, g_map.box.w, g_width);
  const int y0 = first_showing(b.y1, g_map.box.h, g_height), y1 = first_showing(b.y2, g_map.box.h, g_height);
  const int bpp = s->format->BytesPerPixel;
  for (int y = y0; y < y1; ++y) {
    const uint16_t* src = image + static_cast<size_t>(g_map.row[y]) * g_width;
    auto* dst = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y + g_map.box.y) * s->pitch +
                static_cast<size_t>(x0 + g_map.box.x) * bpp;
    for (int x = x0; x < x1; ++x, dst += bpp) {
      const uint32_t c = g_map.colour[src[g_map.column[x]] & 0x7FFF];
      if (bpp == 4)
        *reinterpret_cast<uint32_t*>(dst) = c;
      else if (bpp == 2)
        *reinterpret_cast<uint16_t*>(dst) = static_cast<uint16_t>(c);
      else
        std::memcpy(dst, &c, static_cast<size_t>(bpp));
    }
  }
  return SDL_Rect{x0 + g_map.box.x, y0 + g_map.box.y, x1 - x0, y1 - y0};
}

}  // namespace

void backend_present(const uint16_t* image, int width, int height, const ImageBox* boxes, int count) {
  if (!g_sdl_window || width != g_width || height != g_height) return;
  SDL_Surface* s = SDL_GetWindowSurface(g_sdl_window);  // made anew after a size change
  if (!s || s->format->BytesPerPixel < 2) return;
  const bool resized = s->w != g_map.surface_w || s->h != g_map.surface_h;
  prepare_map(s);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  std::vector<SDL_Rect> rects;
  if (!boxes || resized) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));  // the bars around the image
    draw_box(s, image, ImageBox{0, 0, width, height});
  } else {
    for (int i = 0; i < count; ++i) {
      SDL_Rect r = draw_box(s, image, boxes[i]);
      if (r.w > 0 && r.h > 0) rects.push_back(r);
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (!boxes || resized)
    SDL_UpdateWindowSurface(g_sdl_window);
  else if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(g_sdl_window, rects.data(), static_cast<int>(rects.size()));
}

void backend_pump() {
  if (!g_sdl_window) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        on_key(e.key);
        break;
      case SDL_TEXTINPUT:
        input_text(e.text.text);
        break;
      case SDL_MOUSEMOTION:
        move_to(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                : e.button.button == SDL_BUTTON_MIDDLE                                      ? 2
                                                                                            : -1;
        move_to(e.button.x, e.button.y);
        if (b >= 0) input_mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (y) input_wheel(y);
        break;
      }
      case SDL_WINDOWEVENT:
        on_window_event(e.window);
        break;
      case SDL_QUIT:
        // Only the window's own close request reaches the game; this one follows it.
        break;
      default:
        break;
    }
  }
}

}  // namespace plat::detail
