// The desktop backend of the window: one borderless SDL window, a software renderer that scales
// the logical image (letterboxed) and never waits for vertical sync, and the translation of SDL
// events into the game's key codes, logical mouse positions and Big5 text.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "platform/window_backend.h"

namespace plat::detail {
namespace {

SDL_Window* g_sdl_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_width = 0;
int g_height = 0;
bool g_video_started = false;
// Each modifier code stands for both keys of its pair.
bool g_left_mod[3] = {};
bool g_right_mod[3] = {};

// Owned by the window, so that a full-screen window cannot hide it.
void show_box(const char* caption, const char* text) {
  std::string c = big5_to_utf8(caption ? caption : "");
  std::string t = big5_to_utf8(text ? text : "");
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), g_sdl_window);
}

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
        backend_present(img.data(), window_width(w), window_height(w));
      }
      break;
    default:
      break;
  }
}

// The letterboxed box of the logical image in an area of w x h (window or output pixels). We
// scale by hand rather than through the renderer's logical size, so that positions map back
// exactly (the renderer rounds 480 / 1.2 down to 399).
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
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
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
  if (g_sdl_window) g_renderer = SDL_CreateRenderer(g_sdl_window, -1, SDL_RENDERER_SOFTWARE);
  if (g_renderer) {
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB555, SDL_TEXTUREACCESS_STREAMING, width, height);
  }
  if (!g_texture) {
    std::fprintf(stderr, "lanternroad: cannot open the window: %s\n", SDL_GetError());
    backend_close();
    return false;
  }
  SDL_StartTextInput();
  set_message_box_handler(show_box);
  return true;
}

void backend_close() {
  if (g_sdl_window) set_message_box_handler(nullptr);
  if (g_texture) SDL_DestroyTexture(g_texture);
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_sdl_window) SDL_DestroyWindow(g_sdl_window);
  g_texture = nullptr;
  g_renderer = nullptr;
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

void backend_present(const uint16_t* image, int width, int height) {
  if (!g_texture || width != g_width || height != g_height) return;
  SDL_UpdateTexture(g_texture, nullptr, image, width * 2);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  int ow = width, oh = height;
  SDL_GetRendererOutputSize(g_renderer, &ow, &oh);
  SDL_Rect box = fit_box(ow, oh);
  SDL_RenderCopy(g_renderer, g_texture, nullptr, &box);
  SDL_RenderPresent(g_renderer);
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
