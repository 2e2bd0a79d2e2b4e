// Small services list screens and stores share: vertical scroll bars driven by the mouse and the
// keys, the hover-tip timer, and a few numeric helpers.
#pragma once

#include <cstdint>

#include "foundation/picture_helpers.h"

// One per scroll bar, owned and filled by its screen.
struct ScrollBarState {
  int32_t barX = 0;            // x of the thumb and track
  int32_t trackTop = 0;        // the thumb's highest and lowest y
  int32_t trackBottom = 0;
  int32_t thumbY = 0;
  int32_t itemCount = 0;
  int32_t visibleCount = 0;
  int32_t firstVisible = 0;
  int32_t step = 1;            // items per arrow click, key press or wheel notch
  int32_t repeatDelay = 0;     // ms an arrow or key is held before it repeats
  uint32_t pressTime = 0;
  int32_t repeatInterval = 0;  // ms between repeats
  uint32_t lastStepTime = 0;
  int32_t keyRepeating = 0;
  int32_t arrowHeld = 0;
  int32_t unused1 = 0;
  int32_t arrowKeysEnabled = 0;  // nonzero: Up and Down scroll this list
  int32_t unused2 = 0;
  int32_t trackBox[4] = {};    // left, top, right, bottom, bounds included
  int32_t upArrowY = 0;
  int32_t downArrowY = 0;
  int32_t arrowX = 0;
  int32_t arrowFrame = 0;      // the frame whose box is each arrow's hit area
};

// Where a list's scroll bar stands: its track box at x, 14 pixels wide, from top to bottom (bounds
// included), the thumb's lowest y 14 above the bottom; its arrows' y (off screen for a bar without
// arrows) and the frame whose box is each arrow's hit area.
struct ScrollBarPlace {
  int32_t x = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t upArrowY = -100;
  int32_t downArrowY = -100;
  int32_t arrowFrame = 0;
};
// The bar of a list of `count` items, `visible` at once and `step` a move, shown from its first
// item with the thumb placed; the arrow keys scroll it, and a held key or arrow repeats after
// 300 ms every 50 ms.
ScrollBarState MakeListScrollBar(const ScrollBarPlace& place, int32_t count, int32_t visible, int32_t step);

// One per screen: when to show the card of the item under the cursor.
struct HoverTip {
  int32_t item = -1;    // -1 none
  int32_t state = 0;    // 0 idle, 1 waiting, 2 show
  int32_t cardX = 0;    // filled by the screen's callback
  int32_t cardY = 0;
  int32_t anchorX = 0;  // where the item lies, for screens that place the card by it
  int32_t anchorY = 0;
  int32_t busy = 0;     // the screen's own flag while it draws the card
  int32_t delay = 0;    // ms
  uint32_t startTime = 0;
};

// The current screen's hover test: nonzero while the cursor is over an item, filling the tip's
// item and card position.
using HoverCallback = int32_t (*)(HoverTip* tip);

class UiUtilityService {
 public:
  UiUtilityService() = default;
  virtual ~UiUtilityService() = default;

  HoverCallback hoverCallback = nullptr;

  // Scroll bars: each returns 1 when firstVisible changed (the list must be redrawn), else 0.
  // One call per frame; dragging and keyHeld are the caller's flags.
  int32_t ScrollByMouse(const PictureSet* set, int32_t* dragging, int32_t thumbFrame, ScrollBarState* bar);
  int32_t ScrollByKeys(int32_t* keyHeld, ScrollBarState* bar);
  void ScrollThumbFromFirst(ScrollBarState* bar);
  void ScrollFirstFromThumb(ScrollBarState* bar);
  int32_t CanScrollUp(const ScrollBarState* bar);
  int32_t CanScrollDown(const ScrollBarState* bar);

  // Hover tips.
  void ResetHoverTip(HoverTip* tip, int32_t delay);
  void UpdateHoverTip(HoverTip* tip);

  // 0 below 0, value x out / range below range, out from range on.
  int32_t ScaleClamped(int32_t value, int32_t range, int32_t out);
  // How often the value (unsigned) halves while it stays above 1.
  int32_t FloorLog2(uint32_t value);
  // Element i swapped with element RandomBelow(count), for every i.
  void Shuffle(int32_t* values, int32_t count);
  void SwapInts(int32_t* a, int32_t* b);
};

extern UiUtilityService UiUtility;
