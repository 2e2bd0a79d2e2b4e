// Inside the platform layer only: what the window and input code asks of the desktop backend.
// The headless backend needs none of it.
#pragma once

#include <cstdint>

namespace plat::detail {

// Opens the SDL window (borderless, logical size width x height, software renderer, no wait
// for vertical sync) with a UTF-8 title; false when SDL cannot.
bool backend_open(const char* title_utf8, int width, int height);
void backend_close();
// Full-screen scaling of the logical image on or off (LR_WINDOWED keeps a scaled window).
bool backend_set_fullscreen(bool on);
void backend_show_cursor(bool show);
// Shows the whole RGB555 window image (width x height, tightly packed).
void backend_present(const uint16_t* image, int width, int height);
// Turns waiting SDL events into input events and messages.
void backend_pump();

}  // namespace plat::detail
