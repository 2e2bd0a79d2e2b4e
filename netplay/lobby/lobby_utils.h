// Small routines the lobby's panels, the login screens and the online game set-up share: numbers
// drawn with digit pictures, texts aligned on a point or written downwards, the level rule of the
// online accounts, and the arithmetic of scrollable lists.
#pragma once

#include <cstdint>

class A_PIC;
class A_SURFACE;

// ---- Levels -------------------------------------------------------------------------------------------

// level = (floor(sqrt(200 x experience + 2500)) + 50) div 100, computed in 64 bits so that every
// 32-bit experience gives its level; next = 50 x level x (level + 1), the experience at which the
// following level begins.
void LevelFromExperience(uint32_t experience, int32_t* level, int64_t* next);
int32_t LevelFromExperience(uint32_t experience);

// ---- Scroll helpers -------------------------------------------------------------------------------------

// position + delta, kept within 0 and count - visible (0 when everything is visible).
int32_t ScrollPosition(int32_t position, int32_t count, int32_t visible, int32_t delta);
// A press on a scroll bar: when the cursor lies strictly inside the rectangle, the position the
// cursor's height points at (kept in range) and 1; otherwise 0 and the position unchanged.
int ScrollBarHit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* position, int32_t count, int32_t visible);
// The same with the cursor given (tests and callers that hold it).
int ScrollBarHitAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cursorX, int32_t cursorY,
                   int32_t* position, int32_t count, int32_t visible);
// Where the thumb sits along a bar of `length` pixels.
int32_t ScrollThumbOffset(int32_t position, int32_t count, int32_t visible, int32_t length);
// While the lobby takes keys: -1 Up, +1 Down, -page Page Up, +page Page Down, -total Home, +total
// End (the first of them found down, in that order); else 0.
extern int32_t LobbyKeysActive;
int32_t ScrollLobbyListByKeys(int32_t total, int32_t page);
// The same over a key test (tests).
int32_t ScrollDeltaForKeys(bool (*down)(int key), int32_t total, int32_t page);

// ---- Digit pictures and aligned texts -------------------------------------------------------------------

// "1"-"9" frames first..first+8, "0" first+9, "." first+10; other characters skip a place.
void DrawDigitPictures(A_SURFACE* surface, const A_PIC* set, const char* text, int32_t x, int32_t y, int32_t step,
                       int32_t first);
// The absolute value, after a sign picture when withSign is set (first+10 for >= 0, first+11 for
// a negative value); digit d is frame first+d.
void DrawNumberPictures(A_SURFACE* surface, const A_PIC* set, int32_t value, int32_t x, int32_t y, int32_t first,
                        int32_t step, int32_t withSign);
// Digit d as frame first+d; "." as frame 99 of the lobby's button set, 5 pixels lower.
void DrawDigitStringPictures(A_SURFACE* surface, const A_PIC* set, const char* text, int32_t x, int32_t y,
                             int32_t first, int32_t step);
void SetLobbyButtonPictures(const A_PIC* set);
// Where a text starts when it ends at x, or is centred on x, for a glyph width.
int32_t RightAlignedStart(const char* text, int32_t x, int32_t glyph);
int32_t CenteredStart(const char* text, int32_t x, int32_t glyph);
void DrawTextRightAligned(const char* text, int32_t x, int32_t y, int32_t colour, A_SURFACE* surface);
void DrawTextCentered(const char* text, int32_t x, int32_t y, int32_t colour, A_SURFACE* surface);
void DrawShadowTextCentered(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow,
                            A_SURFACE* surface);
// One character per line, line k at (x, y + k x step): a two-byte character whole, a one-byte
// character alone; a lead byte without its second byte ends the text.
void DrawLobbyVerticalText(const char* text, int32_t x, int32_t y, int32_t step, int32_t colour, A_SURFACE* surface);
