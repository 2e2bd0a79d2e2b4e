// Dirty rectangles and frame presentation. Screens draw into BackSurface: the redraw routines
// repaint static layers inside the rectangles that changed in the previous frame, the marking
// routines draw moving things and register their boxes for the next frame, and PresentFrame paints
// what was redrawn, lays the software cursor over it and turns this frame's registrations into the
// next frame's set. FullRedraw switches one frame to drawing and painting everything.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "foundation/picture_helpers.h"

class A_PIC_FRAME;

// Right and bottom exclusive, in screen pixels.
struct DirtyRect {
  int32_t x1, y1, x2, y2;
  friend bool operator==(const DirtyRect&, const DirtyRect&) = default;
};
constexpr int32_t MAX_DIRTY_RECTS = 63;
struct DirtyRectList {
  int32_t count = 0;
  DirtyRect rects[64] = {};
};

extern DirtyRectList PendingDirtyRects;  // registered during this frame
extern DirtyRectList ActiveDirtyRects;   // redrawn during this frame, painted by the next present
extern int32_t FullRedraw;
extern int32_t CursorVisible;
extern int32_t CursorFrame;
// The box under the cursor that the back buffer keeps aside while the cursor is painted.
constexpr int32_t CURSOR_BACKUP_WIDTH = 78;
constexpr int32_t CURSOR_BACKUP_HEIGHT = 48;

// Registers a rectangle for the next frame; 0 when rejected (empty or off the screen), 1 otherwise
// (also when dropped because 63 are registered). A rectangle touching or overlapping an entry
// widens the first such entry.
int AddDirtyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The same rule on the active list: 0 when absorbed by an entry (or empty), 1 when appended or
// dropped.
int MergeIntoActive(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ClearDirtyRects();  // both lists empty

// Ends a frame; then sleeps until the next frame is due (frames come at most every
// kFrameIntervalMs, about 60 a second; at least a millisecond is given back after each).
// Every frame ended counts in PresentedFrames (speed figures of headless runs).
constexpr uint32_t kFrameIntervalMs = 16;
extern uint64_t PresentedFrames;
void PresentFrame(const PictureSet* cursorSet, int32_t cursorFrame);
void PresentFrameWithCursor(const A_PIC_FRAME* cursor);
// Whether the next frame is due: loops whose steps are shorter than a frame take their steps on
// the clock and present only when this says so, so pacing never slows what they move.
bool FrameDue();

// ---- Redraw routines: once per active rectangle, clipped to it (once, clipped to the item's box,
// under FullRedraw). They never register.
void RedrawSurface(const A_SURFACE* surface, int32_t x, int32_t y);
void RedrawSurfaceTinted(const A_SURFACE* surface, int32_t x, int32_t y, uint32_t tint);
// w or h of 0: the surface's width or height.
void RedrawSurfaceHalf(const A_SURFACE* surface, int32_t x, int32_t y, int32_t w, int32_t h);
void RedrawFrame(const PictureSet* set, int32_t frame, int32_t x, int32_t y);
void RedrawFrameObject(const A_PIC_FRAME* frame, int32_t x, int32_t y);
void RedrawFrameTinted(const PictureSet* set, int32_t frame, int32_t x, int32_t y, uint32_t tint);
void RedrawSpriteNumber(const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t firstDigit, int32_t step,
                        int32_t withSign);
void RedrawSpriteNumberFromLeft(const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t firstDigit,
                                int32_t step, int32_t withSign);
// Return the width drawn (0: nothing).
int32_t RedrawValueBar(const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t value, int32_t max);
int32_t RedrawValueBarFromRight(const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t value,
                                int32_t max);

// ---- Draw-and-mark routines: drawn now, clipped to the frame's box, which is registered clamped to
// the screen (not under FullRedraw, except DrawFrameClippedMarked, which always registers).
void DrawFrameMarked(const PictureSet* set, int32_t frame, int32_t x, int32_t y);
void DrawFrameTintedMarked(const PictureSet* set, int32_t frame, int32_t x, int32_t y, uint32_t tint);
void DrawFrameHalfMarked(const PictureSet* set, int32_t frame, int32_t x, int32_t y);
void DrawFrameObjectMarked(const A_PIC_FRAME* frame, int32_t x, int32_t y);
// area: left, top, right, bottom all inclusive, or null for the whole screen.
void DrawFrameClippedMarked(const PictureSet* set, int32_t frame, int32_t x, int32_t y, const A_RECT* area);

// ---- Marking without drawing: (x, y) to (x + width, y + height), offsets not applied.
void MarkFrameDirty(const PictureSet* set, int32_t frame, int32_t x, int32_t y);
void MarkSurfaceDirty(const A_SURFACE* surface, int32_t x, int32_t y);
