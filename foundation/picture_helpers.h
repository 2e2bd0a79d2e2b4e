// Picture helpers every screen uses: numbered runs of frames loaded into a PictureSet with error
// boxes and counted loads, the game's scratch surfaces with their colour key, numbers drawn from
// digit frames, value bars, and copying the back buffer to the window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "a_lib/a_graph.h"

class A_PIC_FRAME;

// A loaded run of frames: `count` consecutive records from the accounted allocator. An empty set
// holds null. A set belongs to whoever loaded it until FreePictureSet.
struct PictureSet {
  A_PIC_FRAME* frames = nullptr;
  int32_t count = 0;
};

// Transparent colour of every surface made here (pure green, RGB555).
constexpr int32_t SURFACE_COLOUR_KEY = 0x03E0;

// The 800 x 600 back buffer every screen draws into, the copy of the screen that screens and
// popups keep, and the pixels under the software cursor. Start-up creates them.
constexpr int32_t SCREEN_WIDTH = 800;
constexpr int32_t SCREEN_HEIGHT = 600;
extern A_SURFACE BackSurface;
extern A_SURFACE ScreenCopy;
extern A_SURFACE CursorBackup;

// The frame of a set by index, or null for an index outside the set or an empty set.
A_PIC_FRAME* SetFrame(const PictureSet* set, int32_t index);

// Loads frames first .. first + count - 1 of "<name>.pic1" (first < 0: the whole file), cut at the
// file's end. Failures show a box and leave the set empty. Every frame counts as a picture load.
void LoadPictureSet(PictureSet* set, const char* name, int32_t first, int32_t count);
// Frees every frame (counted) and the array; "free null error" for an empty set.
void FreePictureSet(PictureSet* set);
// From now on sets freed are kept, up to limitBytes of frames, and handed to the next load of the
// same name and frames (the program keeps them; 0, the default, frees at once and lets go of every
// kept set and picture, as the program does before it ends). While keeping, the picture files
// read are kept mapped too.
void KeepFreedPictureSets(size_t limitBytes);
// One frame, not counted as a set load; 1 when loaded. While freed sets are kept, the frames
// loaded here are kept too (a copy each, up to 16 MB): the next load of the same frame copies it
// instead of reading the file. The frame loaded always has blocks of its own.
int LoadPicture(A_PIC_FRAME* frame, const char* name, int32_t index);
void FreePicture(A_PIC_FRAME* frame);

// A 16-bit surface with pixels of its own and the colour key; it discards its drawing while the back
// buffer does.
void CreateSurface(A_SURFACE* surface, int32_t width, int32_t height);
void FreeSurface(A_SURFACE* surface);
// The TGA image at the image's own size and depth, no colour key; a box when the file is missing.
void LoadTgaSurface(A_SURFACE* surface, const char* path);

// Digits of |value| from frames base .. base + 9 (base + 10 plus, base + 11 minus). The last digit
// at x, each further one a step on (a negative step grows the number to the left); with
// withSign the sign frame follows the digits.
void DrawSpriteNumber(A_SURFACE* surface, const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t base,
                      int32_t step, int32_t withSign);
// The sign first (with withSign), then the digits in reading order, each a step further.
void DrawSpriteNumberFromLeft(A_SURFACE* surface, const PictureSet* set, int32_t value, int32_t x, int32_t y,
                              int32_t base, int32_t step, int32_t withSign);
// The frame cut to value / max of its width (its height for the vertical bar, keeping the bottom
// part); returns the drawn width (height), 0 and nothing drawn when value or max is 0 or less.
int32_t DrawValueBar(A_SURFACE* surface, const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t value,
                     int32_t max);
int32_t DrawValueBarVertical(A_SURFACE* surface, const PictureSet* set, int32_t frame, int32_t x, int32_t y,
                             int32_t value, int32_t max);

// value / max of a bar's length, the whole length from max on; 0 when value or max is 0 or less.
int32_t ValueBarLength(int32_t length, int32_t value, int32_t max);

// The whole back buffer to the window now.
void PaintWindow();
// One rectangle of the window to take new pixels at the next paint.
void InvalidateWindowRect(const A_RECT* rect);

// The digits of |value| in reading order (without sign), for the number routines.
int32_t NumberDigits(int32_t value, int32_t digits[10]);
