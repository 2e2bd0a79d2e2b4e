/*
 * Moves scrolling lists by mouse, wheel and keys, times hover tips, and offers a few integer
 * helpers. A scroll bar holds its position twice, as firstVisible and as thumbY: moving the list
 * recomputes the thumb, and moving the thumb recomputes the first item. ScrollByMouse,
 * ScrollByKeys and UpdateHoverTip are polled; they compare the present input and tick count with
 * state kept in the bar, the tip or the caller's flags, so they must be called again and again
 * with the same objects.
 */
#include "foundation/ui_utility.h"

#include <algorithm>

#include "foundation/input_poll.h"
#include "platform/input.h"
#include "platform/platform.h"

UiUtilityService UiUtility;

namespace {

// A list that cannot scroll down keeps its place even when a step would fit inside it.
bool room_below(const ScrollBarState* b) { return b->visibleCount < b->itemCount; }
// A step that would pass the top is refused, not shortened: from item 2 with step 3 the list
// stays.
bool can_step_up(const ScrollBarState* b) { return b->firstVisible - b->step >= 0; }
bool can_step_down(const ScrollBarState* b) {
  // The limit is the last item, not the last full page, so with 10 items the list can scroll until
  // item 9 is at the top.
  return room_below(b) && b->firstVisible + b->step <= b->itemCount - 1;
}

int32_t clamp_first(int32_t first, int32_t item_count) {
  // An empty list stays at 0 rather than -1, which a screen would index.
  return std::clamp(first, 0, std::max(item_count - 1, 0));
}

}  // namespace

void UiUtilityService::ScrollThumbFromFirst(ScrollBarState* bar) {
  int32_t y = bar->trackTop;
  if (bar->visibleCount < bar->itemCount) {
    const int64_t span = bar->trackBottom - bar->trackTop;
    // Dividing by itemCount - 1 puts the last item exactly at trackBottom. For a track from 100 to
    // 200, 11 items and first 5, y is 100 + 100 * 5 / 10 = 150. The 64-bit span keeps the product
    // from overflowing.
    y = bar->trackTop + static_cast<int32_t>(span * bar->firstVisible / std::max(bar->itemCount - 1, 1));
  }
  bar->thumbY = std::clamp(y, bar->trackTop, std::max(bar->trackBottom, bar->trackTop));
}

void UiUtilityService::ScrollFirstFromThumb(ScrollBarState* bar) {
  const int64_t span = bar->trackBottom - bar->trackTop;
  int32_t first = 0;
  // Thumb 150 on that track gives 50 * 11 / 100 = 5 again, and the bottom gives 11, which is
  // clamped to 10. thumbY is left untouched, so a dragged thumb stays at the cursor and does not
  // snap to an item.
  if (span > 0) first = static_cast<int32_t>(int64_t(bar->thumbY - bar->trackTop) * bar->itemCount / span);
  bar->firstVisible = clamp_first(first, bar->itemCount);
}

ScrollBarState MakeListScrollBar(const ScrollBarPlace& place, int32_t count, int32_t visible, int32_t step) {
  ScrollBarState b;
  b.barX = b.arrowX = place.x;
  b.trackTop = place.top;
  // thumbY may reach only 14 short of the bottom, while trackBox below keeps the full height: a
  // place from 100 to 214 gives thumb positions 100 to 200.
  b.trackBottom = place.bottom - 14;
  b.itemCount = count;
  b.visibleCount = visible;
  b.step = step;
  b.repeatDelay = 300;
  b.repeatInterval = 50;
  b.arrowKeysEnabled = 1;
  b.trackBox[0] = place.x;
  b.trackBox[1] = place.top;
  b.trackBox[2] = place.x + 14;
  b.trackBox[3] = place.bottom;
  b.upArrowY = place.upArrowY;
  b.downArrowY = place.downArrowY;
  b.arrowFrame = place.arrowFrame;
  // Must come after the track and the counts are set, as it reads them.
  UiUtility.ScrollThumbFromFirst(&b);
  return b;
}

int32_t UiUtilityService::CanScrollUp(const ScrollBarState* bar) { return bar->firstVisible > 0; }

int32_t UiUtilityService::CanScrollDown(const ScrollBarState* bar) {
  // Tells whether a later position exists, without asking if a whole step fits as can_step_down
  // does.
  return room_below(bar) && bar->firstVisible < bar->itemCount - 1;
}

namespace {

// Moves the list to first; 1 (thumb recomputed) when it changed.
int32_t move_to(ScrollBarState* bar, int32_t first) {
  first = clamp_first(first, bar->itemCount);
  // A target clamped back to the present position counts as no move.
  if (first == bar->firstVisible) return 0;
  bar->firstVisible = first;
  UiUtility.ScrollThumbFromFirst(bar);
  return 1;
}

int32_t step_up(ScrollBarState* bar) { return can_step_up(bar) ? move_to(bar, bar->firstVisible - bar->step) : 0; }
int32_t step_down(ScrollBarState* bar) {
  return can_step_down(bar) ? move_to(bar, bar->firstVisible + bar->step) : 0;
}

bool in_track(const ScrollBarState* bar) {
  // trackBox reaches below trackBottom, so the second test leaves out its lowest part.
  return MouseInRect(bar->trackBox[0], bar->trackBox[1], bar->trackBox[2], bar->trackBox[3]) &&
         InputState.CursorY < bar->trackBottom;
}

// The thumb to the cursor's y; 1 when it moved (the first item follows it).
int32_t thumb_to_cursor(ScrollBarState* bar) {
  const int32_t y = std::clamp(InputState.CursorY, bar->trackTop, std::max(bar->trackBottom, bar->trackTop));
  // A cursor held still reports nothing. A result of 1 means the thumb moved, though firstVisible
  // may be unchanged: 5 pixels on a 100-pixel track with 11 items still give item 0.
  if (y == bar->thumbY) return 0;
  bar->thumbY = y;
  UiUtility.ScrollFirstFromThumb(bar);
  return 1;
}

bool repeat_due(const ScrollBarState* bar, uint32_t now) {
  // Unsigned subtraction stays right when the tick counter wraps. Both tests are strict, so with
  // delay 300 the first repeat comes at 301.
  return now - bar->pressTime > static_cast<uint32_t>(bar->repeatDelay) &&
         now - bar->lastStepTime > static_cast<uint32_t>(bar->repeatInterval);
}

}  // namespace

int32_t UiUtilityService::ScrollByMouse(const PictureSet* set, int32_t* dragging, int32_t thumbFrame,
                                        ScrollBarState* bar) {
  const int32_t up_y = bar->upArrowY, down_y = bar->downArrowY, ax = bar->arrowX, af = bar->arrowFrame;
  if (InputState.LeftButton == 1) {
    // What was pressed is decided only while no press is recorded; later calls with the button
    // down skip to the repeat and drag steps.
    const bool tracked = InputState.Pressing || InputState.PressX >= 0 || InputState.PressY >= 0;
    if (!tracked) {
      if (PressFrame(set, thumbFrame, bar->barX, bar->thumbY, 1)) {
        *dragging = 1;
      } else if (in_track(bar) && room_below(bar)) {
        if (thumb_to_cursor(bar)) {
          // Records the press by hand so the next call counts as tracked. dragging stays 0, so
          // holding after a click on the track does not drag the thumb.
          InputState.Pressing = 1;
          InputState.PressX = InputState.HoverX = InputState.CursorX;
          InputState.PressY = InputState.HoverY = InputState.CursorY;
          return 1;
        }
      } else if ((can_step_up(bar) && PressFrame(set, af, ax, up_y, 1)) ||
                 (room_below(bar) && PressFrame(set, af, ax, down_y, 1))) {
        // Pressing an arrow only starts the timers. A short click steps in the release branch
        // below, a long one through repeat_due.
        bar->arrowHeld = 1;
        bar->pressTime = bar->lastStepTime = plat::ticks();
      }
    }
    int32_t moved = 0;
    if (bar->arrowHeld) {
      const uint32_t now = plat::ticks();
      if (repeat_due(bar, now)) {
        if (FrameClicked(set, af, ax, up_y)) {
          moved = step_up(bar);
          // Set even when the step was refused at an end of the list, so the interval starts
          // afresh.
          bar->lastStepTime = now;
        } else if (FrameClicked(set, af, ax, down_y)) {
          moved = step_down(bar);
          bar->lastStepTime = now;
        }
      }
    }
    // Leaving the track pauses the drag; dragging stays set, so it resumes when the cursor returns
    // with the button still down.
    if (*dragging && in_track(bar) && thumb_to_cursor(bar)) return 1;
    return moved;
  }
  if (InputState.LeftButton == 2) {
    int32_t moved = 0;
    if (FrameClicked(set, af, ax, up_y) && can_step_up(bar))
      moved = step_up(bar);
    else if (FrameClicked(set, af, ax, down_y))
      moved = step_down(bar);
    // Cleared wherever the button is released, so no hold or drag outlives it.
    bar->arrowHeld = 0;
    *dragging = 0;
    return moved;
  }
  if (InputState.Wheel == 120) return step_up(bar);
  // Any wheel value other than 0 and exactly 120 steps down.
  if (InputState.Wheel != 0) return step_down(bar);
  return 0;
}

int32_t UiUtilityService::ScrollByKeys(int32_t* keyHeld, ScrollBarState* bar) {
  const bool was_held = *keyHeld != 0;
  int32_t first = bar->firstVisible;
  bool acted = false;
  if (plat::key_down(plat::key::PageUp)) {
    // The paging keys act once per press; keyHeld must fall back to 0 before they act again.
    if (!was_held && first >= 1) first = std::max(first - bar->visibleCount, 0), acted = true;
  } else if (plat::key_down(plat::key::PageDown)) {
    // With 20 items, 10 visible and first 15, the page is shortened to end at 19.
    if (!was_held && room_below(bar) && first < bar->itemCount - 1)
      first = std::min(first + bar->visibleCount, bar->itemCount - 1), acted = true;
  } else if (plat::key_down(plat::key::Home)) {
    if (!was_held) first = 0, acted = true;
  } else if (plat::key_down(plat::key::End)) {
    if (!was_held && room_below(bar)) first = bar->itemCount - 1, acted = true;
  } else {
    const bool up = plat::key_down(plat::key::Up);
    const bool down = !up && plat::key_down(plat::key::Down);
    // Reached when none of the keys handled here is down, which ends the hold and lets the next
    // press act.
    if (!bar->arrowKeysEnabled || (!up && !down)) {
      *keyHeld = 0;
      bar->keyRepeating = 0;
      return 0;
    }
    const uint32_t now = plat::ticks();
    const bool may_step = up ? can_step_up(bar) : can_step_down(bar);
    const int32_t delta = up ? -bar->step : bar->step;
    if (!was_held) {
      // Unlike the mouse arrows, a key steps at once on the press and then repeats after the
      // delay.
      if (may_step) first += delta, acted = true;
      bar->keyRepeating = 1;
      bar->pressTime = bar->lastStepTime = now;
    } else if (bar->keyRepeating && repeat_due(bar, now)) {
      if (may_step) first += delta, acted = true;
      bar->lastStepTime = now;
    }
  }
  *keyHeld = 1;
  // Home at the top or End at the last item sets acted but still returns 0, because move_to finds
  // no change.
  return acted ? move_to(bar, first) : 0;
}

void UiUtilityService::ResetHoverTip(HoverTip* tip, int32_t delay) {
  tip->item = -1;
  tip->state = 0;
  tip->delay = delay;
}

void UiUtilityService::UpdateHoverTip(HoverTip* tip) {
  // The callback is optional; a false result cancels the tip by clearing its item.
  if (hoverCallback && !hoverCallback(tip)) tip->item = -1;
  if (tip->item == -1) {
    tip->state = 0;
    return;
  }
  // State 0 is idle, 1 waits for the delay and 2 means it has passed. Only an item of -1 resets
  // the state here, so going straight from one item to another does not restart the wait.
  if (tip->state == 0) {
    tip->state = 1;
    tip->startTime = plat::ticks();
  } else if (tip->state == 1 && plat::ticks() - tip->startTime > static_cast<uint32_t>(tip->delay)) {
    tip->state = 2;
  }
}

int32_t UiUtilityService::ScaleClamped(int32_t value, int32_t range, int32_t out) {
  if (value < 0) return 0;
  // Maps 30 in a range of 120 to an out of 200 as 30 * 200 / 120 = 50. With a range of 0 or less
  // this line is not reached, so there is no division by zero.
  if (value < range) return static_cast<int32_t>(int64_t(value) * out / range);
  return out;
}

int32_t UiUtilityService::FloorLog2(uint32_t value) {
  int32_t n = 0;
  // 10 becomes 5, 2 and 1 in three shifts, so the result is 3. Both 0 and 1 give 0.
  while (value > 1) {
    value >>= 1;
    ++n;
  }
  return n;
}

void UiUtilityService::Shuffle(int32_t* values, int32_t count) {
  // The partner is drawn from the whole array, so it may be i itself, and a value may be moved
  // more than once. A count of 0 or less does nothing.
  for (int32_t i = 0; i < count; ++i) SwapInts(&values[i], &values[RandomBelow(static_cast<uint32_t>(count))]);
}

void UiUtilityService::SwapInts(int32_t* a, int32_t* b) { std::swap(*a, *b); }
