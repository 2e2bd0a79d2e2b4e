// Inside the platform layer only: what the window and input code asks of the desktop backend.
// The headless backend needs none of it.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace plat::detail {

// A rectangle of the logical image, right and bottom exclusive.
struct ImageBox {
  int x1, y1, x2, y2;
};

// Opens the SDL window (borderless, logical size width x height) with a UTF-8 title; false when
// SDL cannot.
bool backend_open(const char* title_utf8, int width, int height);
void backend_close();
// Full-screen scaling of the logical image on or off (LR_WINDOWED keeps a scaled window).
bool backend_set_fullscreen(bool on);
void backend_show_cursor(bool show);
// Shows the RGB555 window image (width x height, tightly packed) scaled to the window: only the
// given boxes of it, or all of it (and the bars around it) when boxes is null. Never waits for
// the display's refresh.
void backend_present(const uint16_t* image, int width, int height, const ImageBox* boxes, int count);
// Turns waiting SDL events into input events and messages.
void backend_pump();
// The Retry/Cancel question as a desktop dialog owned by `owner` (null: by nobody); true for Retry.
// A desktop that cannot show it answers Cancel, with a line on stderr.
bool show_retry_cancel(SDL_Window* owner, const char* caption, const char* text);

}  // namespace plat::detail
