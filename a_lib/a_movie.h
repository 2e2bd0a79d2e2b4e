// Movie playback inside the game's window.
#pragma once

#include <cstdint>

#include "a_lib/a_wingdi.h"

// Plays the movie file (resource name or host path; packages apply) in the window's box with its
// sound, and returns at its end, on a press of the stop key (any key when it is 0) or on a left
// click. A file that is missing or is no movie returns at once, leaving the window's procedure
// and the cursor as they were. The game's own loop waits meanwhile: this pumps the messages.
void a_play_movie(A_HWND window, int32_t x, int32_t y, int32_t width, int32_t height, const char* file,
                  int32_t stop_key);

// What the last a_play_movie did, for tests.
struct A_MOVIE_REPORT {
  int32_t played;        // 1 when the file was a movie
  int32_t stopped;       // 1 when a key or a click ended it
  int32_t frames_shown;
  int64_t audio_bytes;
  int64_t audio_late_ms;         // the most any sound was reached after its time on the movie's clock
  int64_t audio_unplayed_bytes;  // sound handed over but not yet played when the movie returned
};
A_MOVIE_REPORT a_last_movie_report();
