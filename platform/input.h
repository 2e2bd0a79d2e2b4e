// Keyboard and mouse state as the game reads it: an asynchronous state per key with the "pressed
// since the last query" latch, the cursor in logical coordinates, and the events that feed both
// (and the message queue of window.h).
//
// The desktop backend feeds these from SDL events; the headless backend from a script of timed
// events (platform/README-input.md) and from tests calling the input_* functions directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Key codes: the numbers the game's key tests use (mouse buttons share the table).
namespace key {
constexpr int LButton = 0x01, RButton = 0x02, MButton = 0x04;
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Alt = 0x12;
constexpr int Pause = 0x13, Escape = 0x1B, Space = 0x20, PageUp = 0x21, PageDown = 0x22, End = 0x23;
constexpr int Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as their characters.
constexpr int Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F;
constexpr int F1 = 0x70, F12 = 0x7B;
constexpr int Count = 256;
}  // namespace key

// The key's state, as one query: bit 0x8000 while it is down now, bit 0x0001 when it went down
// since the previous query of the same key (the query clears that latch). So a press released
// before the next query still reads nonzero once.
uint16_t async_key_state(int key_code);
// Down now, without touching the latch.
bool key_down(int key_code);
// The cursor in the window's logical coordinates, clamped to the image.
void cursor_pos(int& x, int& y);

// A mouse button going down or up, where the cursor was then. The button's events are kept in
// order (the last 16 of each button) until they are taken, so a press and its release that both fall
// between two frames are each seen, at their own place.
struct ButtonEvent {
  bool down = false;
  int x = 0;
  int y = 0;
};
// The oldest event of the button (0 left, 1 right, 2 middle) not yet taken; false when none.
bool peek_button_event(int button, ButtonEvent& out);
// Takes that event.
void pop_button_event(int button);
// Forgets the events of every button (a screen's fresh start).
void drop_button_events();

// ---- Events ------------------------------------------------------------------------------------
// Each updates the state and queues the matching window messages. Positions are logical and are
// clamped to the window's image (to 800 x 600 before a window exists).
void input_key(int key_code, bool down);
void input_mouse_move(int x, int y);
// button: 0 left, 1 right, 2 middle.
void input_mouse_button(int button, bool down);
// Notches: positive away from the user; each gives one wheel message of +-120.
void input_wheel(int notches);
// Typed text in UTF-8: each character Big5 has is queued as its one or two bytes (MSG_CHAR per
// byte); characters Big5 lacks and control characters are dropped.
void input_text(std::string_view utf8);
// The window's close request: queues MSG_CLOSE for the window procedure.
void input_close_request();
// Forgets every key and button held (focus lost): all up, latches cleared, no messages.
void input_release_all();

// Reads the backend's waiting events into the state and the queue. Every query above and
// peek_message call it; a loop that only waits may call it too.
void pump_events();

// Clears the whole input state and the message queue (tests, and a fresh start).
void reset_input_state();

// ---- Text --------------------------------------------------------------------------------------
// UTF-8 to Big5 (code page 950), character by character; characters without a Big5 code and
// malformed bytes are dropped.
std::string utf8_to_big5(std::string_view utf8);

// ---- Headless scripted input -------------------------------------------------------------------
// Loads a script of timed events (format: platform/README-input.md); its times count from the
// moment of loading on the clock of plat::ticks(). Replaces any script loaded before. With the
// headless backend, LR_INPUT_SCRIPT names a script that is loaded at the first pump. False (and
// error filled) for a file that cannot be read or a line that does not parse; nothing is loaded.
bool load_input_script(const std::string& path, std::string* error);
bool load_input_script_text(std::string_view text, const std::string& base_dir, std::string* error);
// True when no script is loaded or every event of it has been applied.
bool input_script_done();
// Applies the script's events that are due by now; pump_events calls it on the headless backend.
void run_input_script();
// A line of the program's log, for a script's `await` events (kept only while one is ahead).
void input_script_note(std::string_view line);

}  // namespace plat
