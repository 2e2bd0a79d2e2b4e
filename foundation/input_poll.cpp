/*
 * Reads mouse buttons, cursor and messages into the shared InputState and answers press, click and
 * hover questions from it; a random generator stands beside them. A screen polls first and asks
 * afterwards. A button reads 0 when up, 1 while down and 2 on the poll that sees its release. A
 * press records the top left corner of its area, a click must match that corner, and EndPress must
 * clear it before another press can start. The press and click tests do not look at the button
 * state, so that check belongs to the caller.
 */
#include "foundation/input_poll.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "foundation/presenter.h"
#include "platform/input.h"
#include "platform/window.h"

InputStateRecord InputState;

namespace {

PollHook g_keep_alive = nullptr;

void keep_alive() {
  if (g_keep_alive) g_keep_alive();
}

enum class Pumped { None, Message, Quit };

// Takes one waiting message: a quit message is dropped, a wheel message sets Wheel (when asked),
// everything else (the wheel too) goes to the window procedure.
Pumped pump_one(bool set_wheel) {
  plat::Message m;
  if (!plat::peek_message(m, true)) return Pumped::None;
  if (m.kind == plat::MSG_QUIT) return Pumped::Quit;
  // The high word is kept as 0..65535, so 0xFF88 is stored as 65416 and not as a negative number.
  if (m.kind == plat::MSG_MOUSEWHEEL && set_wheel) InputState.Wheel = static_cast<int32_t>((m.wparam >> 16) & 0xFFFF);
  plat::translate_message(m);
  plat::dispatch_message(m);
  return Pumped::Message;
}

// Runs at a release of the left button. The second of two releases within DOUBLE_CLICK_MS sets
// DoubleClick if the cursor has not moved. The count stays at 1 afterwards, so a third quick click
// is a double click again.
void count_click() {
  InputState.DoubleClick = 0;
  const uint32_t now = GameClock();
  const uint32_t since = now - InputState.LastClickTime;
  if (InputState.ClickCount >= 1 && since < DOUBLE_CLICK_MS) {
    int x = 0, y = 0;
    plat::cursor_pos(x, y);
    // The poll has not called read_cursor yet, so PrevCursorX and PrevCursorY hold the position
    // from the poll before the last.
    if (x == InputState.PrevCursorX && y == InputState.PrevCursorY) InputState.DoubleClick = 1;
    InputState.LastClickTime = now;
    InputState.ClickCount = 1;
  } else if (since > DOUBLE_CLICK_MS) {
    InputState.ClickCount = 1;
    InputState.LastClickTime = now;
  } else {
    if (InputState.ClickCount > 0) InputState.LastClickTime = now;
    ++InputState.ClickCount;
  }
}

// The three-state rule of one button. False when a quit message taken at the release ends the
// poll (the release is then seen by the next poll).
bool step_button(int key_code, int32_t& state, bool pump_at_release, bool count_clicks) {
  if (plat::async_key_state(key_code)) {
    state = 1;
    return true;
  }
  // A release is reported once: state 2 falls back to 0 on the next poll.
  if (state != 1) {
    state = 0;
    return true;
  }
  if (plat::async_key_state(key_code)) {
    state = 0;
    return true;
  }
  if (pump_at_release && pump_one(true) == Pumped::Quit) return false;
  state = 2;
  if (count_clicks) count_click();
  return true;
}

void read_cursor() {
  InputState.PrevCursorX = InputState.CursorX;
  InputState.PrevCursorY = InputState.CursorY;
  int x = 0, y = 0;
  plat::cursor_pos(x, y);
  InputState.CursorX = x;
  InputState.CursorY = y;
}

void save_capture() {
  if (!BackSurface.pixels) return;
  char name[32];
  // Takes the first free name from zt_000.tga upwards; when all MAX_CAPTURES names exist nothing
  // is saved.
  for (int32_t n = 0; n < MAX_CAPTURES; ++n) {
    std::snprintf(name, sizeof name, "zt_%.3d.tga", static_cast<int>(n));
    if (!FileExists(name)) {
      BackSurface.save_tga(name);
      return;
    }
  }
}

void check_capture() {
  // Tests the high bit alone, which means held now, so an earlier tap of either key does not
  // trigger a capture.
  const bool ctrl = plat::async_key_state(plat::key::Control) & 0x8000;
  const bool f12 = plat::async_key_state(plat::key::F12) & 0x8000;
  if (!ctrl || !f12) {
    InputState.CaptureLatch = 0;
    return;
  }
  // The latch gives one picture per key press; it opens again when either key is let go.
  if (!InputState.CaptureLatch) save_capture();
  InputState.CaptureLatch = 1;
}

int start_press(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t enabled) {
  // One press at a time: a new one is refused until EndPress has put the corner back to -1.
  if (InputState.PressX >= 0 || InputState.PressY >= 0 || InputState.Pressing || !enabled) return 0;
  if (!MouseInRect(x1, y1, x2, y2)) return 0;
  InputState.Pressing = 1;
  InputState.PressX = InputState.HoverX = x1;
  InputState.PressY = InputState.HoverY = y1;
  return 1;
}

// The corner alone identifies the area, so two areas with the same top left corner cannot be told
// apart.
int press_ended_in(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return InputState.Pressing && (InputState.PressX >= 0 || InputState.PressY >= 0) && InputState.PressX == x1 &&
         InputState.PressY == y1 && MouseInRect(x1, y1, x2, y2);
}

// The button's base frame box with its offsets; false without a frame.
bool button_box(const PictureSet* set, const ButtonRecord* b, A_RECT& box) {
  const A_PIC_FRAME* f = SetFrame(set, b->frame);
  if (!f) return false;
  box = *f->get_rect(b->x, b->y);
  return true;
}

}  // namespace

void SetKeepAliveHook(PollHook hook) { g_keep_alive = hook; }

void PollInput() {
  keep_alive();
  // After a quit message the poll stops here, and cursor and wheel keep their old values.
  if (!step_button(plat::key::LButton, InputState.LeftButton, true, true)) return;
  if (!step_button(plat::key::RButton, InputState.RightButton, true, false)) return;
  read_cursor();
  check_capture();
  // Cleared before the pump, so a wheel step is seen for one poll only.
  InputState.Wheel = 0;
  // While the left button is held no message is taken here; at its release step_button has already
  // taken one.
  if (InputState.LeftButton == 0) pump_one(true);
}

// Without the flag only a message is taken, and buttons and cursor keep their last state.
void PollInputOrPump(int32_t flag) {
  if (flag) {
    PollInput();
    return;
  }
  keep_alive();
  pump_one(true);
}

void PollMouse() {
  keep_alive();
  // With no message taken at the release this cannot return false, so the result is not needed.
  step_button(plat::key::LButton, InputState.LeftButton, false, true);
  step_button(plat::key::RButton, InputState.RightButton, false, false);
  read_cursor();
  pump_one(false);
}

void ResetInput() {
  InputState.LeftButton = 0;
  InputState.RightButton = 0;
  InputState.DoubleClick = 0;
  InputState.ClickCount = 0;
  EndPress();
  // Bounded: a window procedure that keeps posting must not hold the screen here.
  plat::Message m;
  for (int i = 0; i < 10000 && plat::peek_message(m, true); ++i) {
    if (m.kind == plat::MSG_QUIT) break;
    // Waiting input is dropped, while other messages still reach the window procedure.
    if (plat::is_input_message(m.kind)) continue;
    plat::translate_message(m);
    plat::dispatch_message(m);
  }
  // Spends the latches, so that a press made before the reset is not reported by the next poll.
  plat::async_key_state(plat::key::LButton);
  plat::async_key_state(plat::key::RButton);
}

int MouseInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // All four edges count as inside: 10 to 20 covers 11 columns.
  return x1 <= InputState.CursorX && InputState.CursorX <= x2 && y1 <= InputState.CursorY &&
         InputState.CursorY <= y2;
}

int MouseInFrame(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  if (!f) return 0;
  const A_RECT box = *f->get_rect(x, y);
  return MouseInRect(box.left, box.top, box.right, box.bottom);
}

int PressRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t enabled) {
  return start_press(x1, y1, x2, y2, enabled);
}

int PressFrame(const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t enabled) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  // Uses the plain position and size, without the frame's offsets. FrameClicked uses the same
  // area, so these two belong together, as do ButtonPressed and ButtonClicked.
  return f ? start_press(x, y, x + f->width, y + f->height, enabled) : 0;
}

int ButtonPressed(const PictureSet* set, const ButtonRecord* button, int32_t enabled) {
  A_RECT box;
  return button_box(set, button, box) ? start_press(box.left, box.top, box.right, box.bottom, enabled) : 0;
}

int RectClicked(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return press_ended_in(x1, y1, x2, y2); }

int FrameClicked(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  return f ? press_ended_in(x, y, x + f->width, y + f->height) : 0;
}

int ButtonClicked(const PictureSet* set, const ButtonRecord* button) {
  A_RECT box;
  return button_box(set, button, box) ? press_ended_in(box.left, box.top, box.right, box.bottom) : 0;
}

void EndPress() {
  InputState.Pressing = 0;
  InputState.PressX = InputState.PressY = -1;
  InputState.HoverX = InputState.HoverY = -1;
}

void InitButton(ButtonRecord* button, int32_t x, int32_t y, int32_t frame, int32_t type, int32_t frameCount,
                int32_t interval) {
  button->x = x;
  button->y = y;
  button->frame = frame;
  button->type = type;
  // Only types 5 and 6 are animated; for the others the animation fields are left as they were.
  if (type != 5 && type != 6) return;
  button->running = 0;
  button->frameCount = frameCount;
  button->interval = interval;
  button->current = 0;
  button->lastStep = GameClock();
}

ButtonRecord MakeButton(int32_t x, int32_t y, int32_t frame, int32_t type, int32_t frameCount, int32_t interval) {
  ButtonRecord b;
  InitButton(&b, x, y, frame, type, frameCount, interval);
  // Set again because InitButton returns before these fields for types that are not animated.
  b.frameCount = frameCount;
  b.interval = interval;
  return b;
}

namespace {

bool animated(const ButtonRecord* b) { return b->type == 5 || b->type == 6; }

// Type 5 keeps its pressed frame after the animation, and type 6 has a resting frame in front as
// well. With frame 10 and frameCount 4, type 5 runs 10..13 and is pressed at 14; type 6 rests at
// 10, runs 11..14 and is pressed at 15.
int32_t pressed_look(const ButtonRecord* b) {
  switch (b->type) {
    case 2:
    case 4:
      return b->frame;
    case 5:
      return b->frame + b->frameCount;
    case 6:
      return b->frame + b->frameCount + 1;
    default:
      return b->frame + 1;
  }
}

}  // namespace

// Draws the look that fits the mouse state and returns 1 when the recorded hover corner is not
// this button's, so a caller can react to a change of button. A disabled button returns 0, and
// only type 0 has a disabled look.
int DrawButton(const PictureSet* set, ButtonRecord* button, int32_t enabled) {
  ButtonRecord& b = *button;
  if (b.type < 0 || b.type > 6) return 0;
  if (!enabled) {
    if (b.type == 0) DrawFrameClippedMarked(set, b.frame + 2, b.x, b.y, nullptr);
    return 0;
  }
  bool drawn = false;
  auto draw = [&](int32_t frame) {
    DrawFrameClippedMarked(set, frame, b.x, b.y, nullptr);
    drawn = true;
  };
  A_RECT box;
  const bool has_box = button_box(set, &b, box);
  // The pressed look, and whether the pressed button changed.
  auto press_look = [&] {
    draw(pressed_look(&b));
    return (InputState.HoverX == box.left && InputState.HoverY == box.top) ? 0 : 1;
  };
  int result = 0;
  if (InputState.LeftButton == 0) {
    if (!MouseInFrame(set, b.frame, b.x, b.y)) {
      if (animated(&b)) {
        // On the first draw after the pointer leaves, the resting frame is put back and the
        // animation stops; later draws take the RedrawFrame path.
        if (b.running) {
          b.running = 0;
          DrawFrameMarked(set, b.frame, b.x, b.y);
        } else {
          RedrawFrame(set, b.frame, b.x, b.y);
        }
        drawn = true;
      }
    } else {
      if (animated(&b)) {
        draw(b.frame + b.current + (b.type == 6 ? 1 : 0));
        if (!b.running) {
          b.running = 1;
          b.current = 0;
        }
        const uint32_t now = GameClock();
        // The unsigned difference stays right when the clock wraps.
        if (now - b.lastStep > static_cast<uint32_t>(b.interval)) {
          b.current = b.frameCount > 0 ? (b.current + 1) % b.frameCount : 0;
          b.lastStep = now;
        }
      } else if (b.type != 4) {
        draw(b.frame);
      }
      // Leaving a button does not clear the hover corner, so coming straight back to the same one
      // returns 0.
      if (InputState.HoverX != b.x || InputState.HoverY != b.y) {
        InputState.HoverX = b.x;
        InputState.HoverY = b.y;
        result = 1;
      }
    }
  } else if (InputState.Pressing) {
    // The cursor is not tested here, so the button keeps its pressed look while the mouse is
    // dragged off it.
    if (has_box && InputState.LeftButton == 1 && InputState.PressX >= 0 && InputState.PressY >= 0 &&
        InputState.PressX == box.left && InputState.PressY == box.top)
      result = press_look();
  } else if (has_box && InputState.LeftButton == 1 && MouseInFrame(set, b.frame, b.x, b.y)) {
    result = press_look();
  }
  // Types 3, 5 and 6 are drawn in every enabled state. The others may draw nothing, and then what
  // is already on the screen stays.
  if (!drawn && (b.type == 3 || animated(&b))) draw(b.frame);
  return result;
}

A_RECT* InitRect(A_RECT* rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  *rect = A_RECT(x1, y1, x2, y2);
  return rect;
}

// ---- Random draw -------------------------------------------------------------------------------
// A xorshift generator of our own; its 15 high bits are the draw.
namespace {

// 0 until seeded: the first draw then seeds from the time, as start-up would.
std::atomic<uint32_t> g_random_state{0};

uint32_t mix_seed(uint32_t seed) {
  uint32_t z = seed + 0x9E3779B9u;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  z ^= z >> 16;
  // A xorshift state of 0 would stay 0 for ever, and 0 also means not seeded, so it is replaced.
  return z ? z : 0x2545F491u;
}

uint32_t next_random15() {
  uint32_t x = g_random_state.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = x ? x : mix_seed(static_cast<uint32_t>(std::time(nullptr)));
    next ^= next << 13;
    next ^= next >> 17;
    next ^= next << 5;
  } while (!g_random_state.compare_exchange_weak(x, next, std::memory_order_relaxed));
  return (next >> 17) & 0x7FFF;
}

}  // namespace

void SeedRandom(uint32_t seed) { g_random_state.store(mix_seed(seed)); }

int32_t RandomBelow(uint32_t n) {
  if (n == 0) return 0;
  // A draw lies in 0..32767, so a larger n never yields more than that. The remainder slightly
  // favours low results: for n = 6, 0 and 1 each have 5462 of the 32768 values and the others
  // 5461.
  return static_cast<int32_t>(next_random15() % n);
}

int FileExists(const char* path) { return a_file_exists(path); }
