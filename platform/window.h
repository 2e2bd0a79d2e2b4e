// The game's one window: the window image that paints reach, the full-screen scaling that stands
// for the display mode switch, the system cursor, and the message queue with its window procedure.
//
// Desktop backend: a borderless SDL window showing an RGB555 image of the logical size, scaled to
// the screen once the display mode is "switched". Headless backend: no window at all; the window
// image lives in memory and can be written to an image file.
//
// Paint rule: only rectangles invalidated since the last paint take new pixels at the next paint;
// the rest of the window image keeps what it showed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// ---- Messages ----------------------------------------------------------------------------------
// Kinds of window messages. Mouse messages carry the logical position in lparam (x in the low
// word, y in the high word); key messages carry the key code (input.h) in wparam; MSG_CHAR
// carries one byte of typed Big5 text in wparam (a two-byte character arrives as two messages,
// lead byte first); MSG_MOUSEWHEEL carries the notch delta as an unsigned 16-bit value in the
// high word of wparam (120 for one notch away from the user, 65416 for one towards).
enum : uint32_t {
  MSG_NONE = 0,
  MSG_QUIT,       // posted by the game to itself (post_quit_message)
  MSG_CLOSE,      // the window's close request (close box, window manager, Alt+F4)
  MSG_DESTROY,
  MSG_PAINT,
  MSG_KEYDOWN,
  MSG_KEYUP,
  MSG_SYSKEYDOWN,  // a key pressed while Alt is held
  MSG_SYSKEYUP,
  MSG_CHAR,
  MSG_MOUSEMOVE,
  MSG_LBUTTONDOWN,
  MSG_LBUTTONUP,
  MSG_LBUTTONDBLCLK,
  MSG_RBUTTONDOWN,
  MSG_RBUTTONUP,
  MSG_RBUTTONDBLCLK,
  MSG_MBUTTONDOWN,
  MSG_MBUTTONUP,
  MSG_MBUTTONDBLCLK,
  MSG_MOUSEWHEEL,
  MSG_USER = 0x400,  // first kind free for the game's own messages
};

struct Message {
  uint32_t kind = MSG_NONE;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

// The packing of a mouse position into lparam and back.
inline intptr_t pack_point(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline int point_x(intptr_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
inline int point_y(intptr_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }

// True for the kinds that come from the keyboard and the mouse (the wheel is not among them).
bool is_input_message(uint32_t kind);

// ---- The window --------------------------------------------------------------------------------
struct Window;
using WindowProc = intptr_t (*)(Window* window, uint32_t kind, uintptr_t wparam, intptr_t lparam);

// Creates the window (there is one) with a Big5 title, a logical size of width x height and the
// given procedure, shows it and returns it; null when it cannot be made (or one exists already).
// The desktop backend shows it as a plain window of that size until the display mode is set.
Window* create_window(const char* title_big5, int width, int height, WindowProc proc);
void destroy_window(Window* window);
// The window made by create_window, or null.
Window* main_window();
int window_width(const Window* window);
int window_height(const Window* window);

// Replaces the window's procedure; returns the one it had (a movie swaps in its own for a while).
WindowProc set_window_proc(Window* window, WindowProc proc);
// What the window does with a message its procedure leaves to it: nothing, except that a close
// request is ignored (the window stays) and the window image is shown again on a paint.
intptr_t default_window_proc(Window* window, uint32_t kind, uintptr_t wparam, intptr_t lparam);

// ---- Display mode ------------------------------------------------------------------------------
// Linux has no 16-bit display modes: setting a mode makes the window cover the screen with the
// logical width x height image scaled to fit (letterboxed). Refused (false, nothing changed) without
// a window, for a size other than the window's logical size or for a depth other than 8, 15, 16,
// 24 or 32 bits. LR_WINDOWED=1 keeps a window instead: scaled to LR_WINDOW_SIZE ("WxH") if given.
bool set_display_mode(int width, int height, int bits);
// Back to a plain window of the logical size.
void restore_display_mode();
bool display_mode_set();
void show_system_cursor(bool show);
bool system_cursor_shown();

// ---- Painting ----------------------------------------------------------------------------------
// Marks a rectangle (right and bottom exclusive, clipped to the window) to receive new pixels at
// the next paint.
void invalidate_rect(Window* window, int x1, int y1, int x2, int y2);
void invalidate_all(Window* window);
// The next paint: copies the RGB555 source (width x height pixels, pitch in bytes) into the window
// image inside the invalidated rectangles only, empties the invalid set and shows the image. The
// source's top-left corner lies at the window's (0, 0). Does nothing without a window.
void paint(Window* window, const uint16_t* pixels, int pitch_bytes, int width, int height);

// The window image as the player sees it, row by row, RGB555 (empty without a window).
std::vector<uint16_t> window_image();
// Writes the window image to a ".tga" (24-bit) or ".ppm" file; false when it cannot be written.
bool save_window_image(const std::string& path);
// Paints done since the window was made (tests use it to see that a paint happened).
uint32_t paint_count();

// ---- The message queue -------------------------------------------------------------------------
// Takes (remove) or looks at the oldest waiting message. Events of the backend (desktop events,
// headless script events that are due) are turned into messages first. False when none waits.
bool peek_message(Message& out, bool remove);
// Appends a message to the queue; safe from any thread.
void post_message(uint32_t kind, uintptr_t wparam = 0, intptr_t lparam = 0);
void post_quit_message(int code);
// Typed characters are queued with their key presses already, so there is nothing to translate;
// kept so that the pump reads like the rest of the game's loops.
void translate_message(const Message& m);
// Hands the message to the window's procedure; 0 without a window.
intptr_t dispatch_message(const Message& m);
// Messages waiting (tests).
size_t queued_message_count();

}  // namespace plat
