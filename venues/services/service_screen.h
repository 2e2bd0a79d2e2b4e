// What the service screens (bank, hospital, draft, hotel) share: the screen's picture set with the
// clerk's talk bubble and the visitor's portrait, the opening and closing steps, the visitor's corner
// (portrait, master mark and cash), the value slider, and the loop each screen runs.
#pragma once

#include <cstdint>

#include "a_lib/a_pic.h"
#include "board/game_state.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "netplay/net_game.h"

// A service screen's pictures; each screen keeps its own surfaces.
struct ServiceScreen {
  PictureSet set;
  PictureSet bubble;  // "interface\talkbubble", when the screen has a clerk who talks
  A_PIC_FRAME portrait;
  int portraitLoaded = 0;
  bool bubbleLoaded = false;
};

// Loads the screen's picture set and, with `talkBubble`, the talk bubble's.
void LoadServicePictures(ServiceScreen& s, const char* pictures, bool talkBubble);
// Loads the portrait of the visitor's own general (the first portrait without one).
void LoadVisitorPortrait(ServiceScreen& s, int32_t visitor);
// The screen's music; in a network game the decision clock in row `timerRow`.
void StartServiceMusicAndClock(int32_t music, int32_t timerRow);
// A whole frame next, the pointer shown, no input left over from before.
void BeginServiceInput();
// Frees what the screen loaded, then the board's music again and the pointer shown.
void CloseServiceScreen(ServiceScreen& s);

// The visitor's corner at the top right: his general's portrait, his master's mark and his cash.
void RedrawVisitorCorner(const ServiceScreen& s, int32_t visitor, int32_t cash);

// A horizontal value bar of the screen's set with its knob, dragged by the pointer.
struct ServiceSlider {
  const PictureSet* set;
  int barFrame, knobFrame;
  int32_t x, y;    // the bar's top left
  int32_t knobDx;  // the knob's x from the bar's filled end; it stands 14 below the bar's top
  int32_t width;   // the bar's length in pixels
};
// The value under the pointer, 0 to `max`.
int32_t SliderValueAtPointer(const ServiceSlider& slider, int32_t max);
// The bar filled to value / full and the knob at its end.
void RedrawSlider(const ServiceSlider& slider, int32_t value, int32_t full);

// What a step of a service screen's loop asks.
enum class ServiceStep { Stay, Leave };

// The loop of a service screen. Each pass polls the input (while `input` is 0 it only keeps the
// window's messages moving), ends at once when the network game's link broke (returns false),
// lets the screen act on the input and its clock (`act`, which may leave before the frame is
// drawn), draws the screen (`draw`), presents the frame with the pointer and lets the screen look
// at the frame's end (`after`, which may leave). Returns true when the screen left.
template <class Act, class Draw, class After>
bool RunServiceLoop(const int& input, Act act, Draw draw, After after) {
  for (;;) {
    PollInputOrPump(input);
    if (NetGameFlag && CheckNetLink()) return false;
    if (act() == ServiceStep::Leave) return true;
    draw();
    PresentFrame(&CursorPictures, CursorFrame);
    if (after() == ServiceStep::Leave) return true;
  }
}
