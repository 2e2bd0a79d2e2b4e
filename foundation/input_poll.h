// Input polling, press tracking, on-screen buttons, the random draw and the screen capture.
//
// Every screen frame starts with PollInput: mouse buttons become three-state values (0 up, 1 held,
// 2 released in this poll: a click) from the buttons' events, one event a poll, so that a click made
// between two frames reads 1 and then 2 at the place it was made (several clicks between two frames
// are each seen), double clicks are recognised, the cursor is read, Ctrl+F12
// writes a capture, and at most one window message is handled. A click: a press starts on an item
// while LeftButton is 1, the click is tested when it reads 2, and the screen then calls EndPress
// whether or not anything was clicked.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "foundation/game_clock.h"
#include "foundation/picture_helpers.h"

class A_PIC_FRAME;

// The per-frame input state written by the polls.
struct InputStateRecord {
  int32_t Wheel = 0;            // high word of the last wheel message (120 away, 65416 towards), else 0
  int32_t PressX = -1;          // top-left corner of the item the tracked press began on; -1 none
  int32_t PressY = -1;
  uint8_t Pressing = 0;         // a press is being tracked
  int32_t HoverX = -1;          // the hovered or pressed item last recorded; -1 after a reset
  int32_t HoverY = -1;
  int32_t CursorY = 0;          // cursor read by the last poll
  int32_t CursorX = 0;
  int32_t DoubleClick = 0;      // the release of this poll completed a double click
  uint32_t LastClickTime = 0;   // GameClock of the last counted click
  int32_t ClickCount = 0;
  int32_t RightButton = 0;      // 0 up, 1 held, 2 released in this poll
  int32_t LeftButton = 0;
  int32_t PrevCursorX = 0;      // the cursor of the poll before the last one
  int32_t PrevCursorY = 0;
  int32_t CaptureLatch = 0;     // a capture was taken and Ctrl+F12 is still held
};
extern InputStateRecord InputState;

// Two releases closer than this, with the cursor still, make a double click.
constexpr uint32_t DOUBLE_CLICK_MS = 300;

// The network layer's per-poll work (the keep-alive, and what it must do on the UI thread); every
// poll calls it first. Null: nothing.
using PollHook = void (*)();
void SetKeepAliveHook(PollHook hook);

void PollInput();
// flag nonzero: PollInput. 0: only the keep-alive and one message (a wheel message still sets
// Wheel, which is not cleared first).
void PollInputOrPump(int32_t flag);
// Buttons, double click and cursor; one message at the end whatever the buttons; no wheel, no
// capture.
void PollMouse();
// Clears the button, click and press state and drops waiting input messages; other messages are
// handled, a quit message ends it. Every screen calls it on entry.
void ResetInput();

// Hit tests, bounds inclusive on all four sides.
int MouseInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The frame's box drawn at (x, y), its offsets applied.
int MouseInFrame(const PictureSet* set, int32_t frame, int32_t x, int32_t y);

// An on-screen button. Types: 0 to 6 (the looks of DrawButton).
struct ButtonRecord {
  int32_t x = 0;
  int32_t y = 0;
  int32_t frame = 0;        // base frame in the screen's picture set
  int32_t type = 0;
  int32_t running = 0;      // hover animation running (types 5 and 6)
  int32_t frameCount = 0;   // hover frames (types 5 and 6)
  int32_t current = 0;      // hover frame shown
  uint32_t lastStep = 0;    // GameClock of the last animation step
  int32_t interval = 0;     // ms between animation steps
};

// Press tracking: a press starts only when none is tracked, enabled is nonzero and the cursor is
// in the box; it records the box's top-left corner. 1 when a press started.
int PressRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t enabled = 1);
// The box (x, y, x + width, y + height): the frame's offsets are not applied.
int PressFrame(const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t enabled = 1);
// The button's base frame box with its offsets.
int ButtonPressed(const PictureSet* set, const ButtonRecord* button, int32_t enabled = 1);
// 1 when the tracked press began on this item and the cursor is in it now (the button state is
// not looked at).
int RectClicked(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int FrameClicked(const PictureSet* set, int32_t frame, int32_t x, int32_t y);
int ButtonClicked(const PictureSet* set, const ButtonRecord* button);
void EndPress();

ButtonRecord MakeButton(int32_t x, int32_t y, int32_t frame, int32_t type, int32_t frameCount, int32_t interval);
void InitButton(ButtonRecord* button, int32_t x, int32_t y, int32_t frame, int32_t type, int32_t frameCount,
                int32_t interval);
// Draws the look the button has now (normal, hover, pressed, disabled; types 5 and 6 animate their
// hover look); 1 when the hovered or pressed button changed, else 0.
int DrawButton(const PictureSet* set, ButtonRecord* button, int32_t enabled);

A_RECT* InitRect(A_RECT* rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The game's one random draw: 0 for n = 0, else a 15-bit value (0 to 32767) modulo n, n taken as
// unsigned. Seeded from the time at start-up; tests seed it.
int32_t RandomBelow(uint32_t n);
void SeedRandom(uint32_t seed);
// 1 when the file or folder exists.
int FileExists(const char* path);

// The capture name pattern and its limit.
constexpr int32_t MAX_CAPTURES = 1000;
