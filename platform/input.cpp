// Key and button state with its latch, the cursor, the message queue, and the conversion of typed
// text to Big5. One mutex guards all of it: posting may come from any thread; the backends and
// the window procedure run on the UI thread, never under the lock.
#include "platform/input.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>

#include "platform/platform.h"
#include "platform/window.h"
#include "platform/window_backend.h"

namespace plat {
namespace {

// Windows' own queue refuses posts beyond ten thousand; so do we, rather than grow without bound.
constexpr size_t kQueueLimit = 10000;

struct InputCore {
  std::mutex mutex;
  bool down[key::Count] = {};
  bool latch[key::Count] = {};
  int cursor_x = 0;
  int cursor_y = 0;
  std::deque<Message> queue;
  struct Stamped {
    ButtonEvent event;
    uint32_t at;  // ticks_peek() when it came
  };
  std::deque<Stamped> buttons[3];
};

// Events kept per button: enough for several clicks between two frames. A screen that did not read
// the mouse for longer than kButtonEventAgeMs (a scene, another machine's turn) does not act on the
// clicks made meanwhile.
constexpr size_t kButtonEventLimit = 16;
constexpr uint32_t kButtonEventAgeMs = 500;

InputCore& core() {
  static InputCore c;
  return c;
}

bool valid_key(int k) { return k > 0 && k < key::Count; }

// Called with the lock held.
void enqueue(InputCore& c, const Message& m) {
  // The pointer's movement is one message however far it went, as a window system reports it.
  if (m.kind == MSG_MOUSEMOVE && !c.queue.empty() && c.queue.back().kind == MSG_MOUSEMOVE) {
    c.queue.back() = m;
    return;
  }
  if (c.queue.size() >= kQueueLimit) return;
  c.queue.push_back(m);
}

void clamp_to_image(int& x, int& y) {
  int w = 800, h = 600;
  if (Window* win = main_window()) {
    w = window_width(win);
    h = window_height(win);
  }
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
}

// Characters a key press types besides the text events: the editing keys.
int typed_char_of_key(int k) {
  switch (k) {
    case key::Back:
    case key::Tab:
    case key::Return:
    case key::Escape:
      return k;
    default:
      return 0;
  }
}

}  // namespace

bool is_input_message(uint32_t kind) {
  switch (kind) {
    case MSG_KEYDOWN:
    case MSG_KEYUP:
    case MSG_SYSKEYDOWN:
    case MSG_SYSKEYUP:
    case MSG_CHAR:
    case MSG_MOUSEMOVE:
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONUP:
    case MSG_LBUTTONDBLCLK:
    case MSG_RBUTTONDOWN:
    case MSG_RBUTTONUP:
    case MSG_RBUTTONDBLCLK:
    case MSG_MBUTTONDOWN:
    case MSG_MBUTTONUP:
    case MSG_MBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

void pump_events() {
  if (headless())
    run_input_script();
  else
    detail::backend_pump();
}

uint16_t async_key_state(int key_code) {
  pump_events();
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!valid_key(key_code)) return 0;
  uint16_t r = (c.down[key_code] ? 0x8000 : 0) | (c.latch[key_code] ? 0x0001 : 0);
  c.latch[key_code] = false;
  return r;
}

bool key_down(int key_code) {
  pump_events();
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  return valid_key(key_code) && c.down[key_code];
}

void cursor_pos(int& x, int& y) {
  pump_events();
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  x = c.cursor_x;
  y = c.cursor_y;
}

void input_key(int key_code, bool down) {
  if (!valid_key(key_code)) return;
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  bool was_down = c.down[key_code];
  c.down[key_code] = down;
  if (down && !was_down) c.latch[key_code] = true;
  bool alt = c.down[key::Alt] && key_code != key::Alt;
  uint32_t kind = down ? (alt ? MSG_SYSKEYDOWN : MSG_KEYDOWN) : (alt ? MSG_SYSKEYUP : MSG_KEYUP);
  enqueue(c, Message{kind, static_cast<uintptr_t>(key_code), 0});
  if (down && !alt) {
    if (int ch = typed_char_of_key(key_code)) enqueue(c, Message{MSG_CHAR, static_cast<uintptr_t>(ch), 0});
  }
}

void input_mouse_move(int x, int y) {
  clamp_to_image(x, y);
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.cursor_x = x;
  c.cursor_y = y;
  enqueue(c, Message{MSG_MOUSEMOVE, 0, pack_point(x, y)});
}

void input_mouse_button(int button, bool down) {
  static const int codes[3] = {key::LButton, key::RButton, key::MButton};
  static const uint32_t downs[3] = {MSG_LBUTTONDOWN, MSG_RBUTTONDOWN, MSG_MBUTTONDOWN};
  static const uint32_t ups[3] = {MSG_LBUTTONUP, MSG_RBUTTONUP, MSG_MBUTTONUP};
  if (button < 0 || button > 2) return;
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  int k = codes[button];
  if (down && !c.down[k]) c.latch[k] = true;
  if (down != c.down[k]) {
    auto& events = c.buttons[button];
    if (events.size() >= kButtonEventLimit) events.pop_front();
    events.push_back({ButtonEvent{down, c.cursor_x, c.cursor_y}, ticks_peek()});
  }
  c.down[k] = down;
  enqueue(c, Message{down ? downs[button] : ups[button], 0, pack_point(c.cursor_x, c.cursor_y)});
}

void input_wheel(int notches) {
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  int16_t delta = notches > 0 ? 120 : -120;
  for (int i = 0; i < std::abs(notches); ++i) {
    uintptr_t wp = static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16;
    enqueue(c, Message{MSG_MOUSEWHEEL, wp, pack_point(c.cursor_x, c.cursor_y)});
  }
}

void input_text(std::string_view utf8) {
  std::string big5 = utf8_to_big5(utf8);
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (unsigned char b : big5) enqueue(c, Message{MSG_CHAR, b, 0});
}

void input_close_request() { post_message(MSG_CLOSE); }

bool peek_button_event(int button, ButtonEvent& out) {
  pump_events();
  if (button < 0 || button > 2) return false;
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto& events = c.buttons[button];
  const uint32_t now = ticks_peek();
  while (!events.empty() && now - events.front().at > kButtonEventAgeMs) events.pop_front();
  if (events.empty()) return false;
  out = events.front().event;
  return true;
}

void pop_button_event(int button) {
  if (button < 0 || button > 2) return;
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.buttons[button].empty()) c.buttons[button].pop_front();
}

void drop_button_events() {
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (auto& events : c.buttons) events.clear();
}

void input_release_all() {
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::fill(std::begin(c.down), std::end(c.down), false);
  std::fill(std::begin(c.latch), std::end(c.latch), false);
  for (auto& events : c.buttons) events.clear();
}

void reset_input_state() {
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::fill(std::begin(c.down), std::end(c.down), false);
  std::fill(std::begin(c.latch), std::end(c.latch), false);
  c.cursor_x = c.cursor_y = 0;
  c.queue.clear();
  for (auto& events : c.buttons) events.clear();
}

// ---- Queue -------------------------------------------------------------------------------------

bool peek_message(Message& out, bool remove) {
  pump_events();
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.queue.empty()) return false;
  out = c.queue.front();
  if (remove) c.queue.pop_front();
  return true;
}

void post_message(uint32_t kind, uintptr_t wparam, intptr_t lparam) {
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  enqueue(c, Message{kind, wparam, lparam});
}

void post_quit_message(int code) { post_message(MSG_QUIT, static_cast<uintptr_t>(code), 0); }

void translate_message(const Message&) {}

size_t queued_message_count() {
  InputCore& c = core();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.queue.size();
}

// ---- Big5 --------------------------------------------------------------------------------------
namespace {

// Converts one character at a time (controls are dropped) so that a character the target lacks costs only itself.
std::string convert_each(std::string_view in, const char* to, const char* from) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + len > in.size()) len = in.size() - i;
    if (b >= 0x20 && b != 0x7F) {
      char buf[8];
      char* src = const_cast<char*>(in.data() + i);
      size_t src_left = len;
      char* dst = buf;
      size_t dst_left = sizeof buf;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh state for every character
      size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
      if (r != static_cast<size_t>(-1) && src_left == 0) out.append(buf, sizeof buf - dst_left);
    }
    i += len;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string utf8_to_big5(std::string_view utf8) { return convert_each(utf8, "CP950", "UTF-8"); }

}  // namespace plat
