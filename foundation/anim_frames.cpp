/*
 * Steps picture animations through the frames of a file, loading them into a PictureSet lent by
 * the caller. A start call comes first: it fixes the file and frame range and clears the counter
 * target, which the matching restart call then supplies. The timed calls compare GameClock with
 * last_step, move at most one frame per call, and add amount to the target once, at the end or at
 * the trigger frame. Loop runs instead load their frames once and then only move cycle_index. The
 * digit routine stands apart and serves the moving numbers.
 */
#include "foundation/anim_frames.h"

#include "foundation/anim_motion.h"

#include <cstring>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "foundation/popup_links.h"
#include "foundation/ui_deps.h"

int PlayAnimSound(SoundManagerType* sound, int32_t effect) {
  if (effect < 0) return 0;
  return PopupLinks.playSoundEffect(sound, effect, 1);
}

static void CopyName(char* dst, size_t size, const char* src) {
  a_copy_cut(dst, static_cast<int>(size), src ? src : "");
}

// Empties the set but leaves the PictureSet object usable, since LoadRun fills it again right
// after. A null or already empty set is skipped.
static void ReleaseSet(PictureSet* set) {
  if (set && set->frames) FreePictureSet(set);
}

// Replaces what the set holds with `count` frames of the file from `index`.
static void LoadRun(PictureSet* set, const char* file, int32_t index, int32_t count) {
  ReleaseSet(set);
  LoadPictureSet(set, file, index, count);
}

// ---- FrameAnimation -----------------------------------------------------------------------------

int FrameAnimation::StartFrameAnim(PictureSet* set, const char* name, int32_t last, SoundManagerType* manager,
                                   int32_t end, int32_t first_cue, int32_t range, int32_t first_in_range,
                                   int32_t last_in_range) {
  if (!set) return 0;
  holder = set;
  CopyName(file, sizeof file, name);
  last_frame = last;
  sound = manager;
  end_sound = end;
  first_sound = first_cue;
  range_sound = range;
  range_first = first_in_range;
  range_last = last_in_range;
  LoadRun(holder, file, 0, 1);
  loaded = 1;
  current = 0;
  finished = 0;
  // No counter is attached by a start. RestartFrameAnim attaches one, keeping the file, sounds and
  // last_frame set here, so it must come second.
  target = nullptr;
  amount = 0;
  last_step = GameClock();
  return 1;
}

void FrameAnimation::RestartFrameAnim(int32_t* t, int32_t a) {
  target = t;
  amount = a;
  current = 0;
  finished = 0;
  if (holder) LoadRun(holder, file, 0, 1);
  last_step = GameClock();
}

// last_frame acts as a count here: with last_frame 3, three steps load frames 0, 1 and 2, and the
// fourth plays the end sound, adds amount and finishes. Later calls return before drawing.
void FrameAnimation::TickFrameAnim(uint32_t interval) {
  if (!holder || current > last_frame || finished) return;
  uint32_t now = GameClock();
  // The unsigned difference stays right when the clock wraps past zero.
  if (now - last_step > interval && current < last_frame) {
    if (current == 0) PlayAnimSound(sound, first_sound);
    // A range_last of -1 means no range, so the cue sounds on every step before the closing one;
    // otherwise both ends of the range count. On frame 0 it can sound together with first_sound.
    if (range_sound >= 0 && (range_last == -1 || (current >= range_first && current <= range_last)))
      PlayAnimSound(sound, range_sound);
    // The load comes before the increment, so current is then one past the frame held.
    LoadRun(holder, file, current, 1);
    last_step = now;
    ++current;
  } else if (now - last_step > interval && current == last_frame) {
    PlayAnimSound(sound, end_sound);
    finished = 1;
    if (target) *target += amount;
  }
  if (holder->frames) DrawFrameMarked(holder, 0, 0, 0);
}

void FrameAnimation::FreeFrameAnim() {
  if (loaded) ReleaseSet(holder);
  loaded = 0;
}

// ---- SpriteAnimation ----------------------------------------------------------------------------

SpriteAnimation::~SpriteAnimation() {
  // The lent holder is only emptied, so it must still exist at this point. The overlay set is
  // owned, so its frames go first and then the object.
  if (loaded) {
    ReleaseSet(holder);
    ReleaseSet(overlay_holder);
  }
  delete overlay_holder;
}

void SpriteAnimation::LoadInto(PictureSet* set, int32_t index) { LoadRun(set, file, index, 1); }

// Packs three 0..255 channels into 15 bits, five each with red highest, by dropping the low three
// bits. For example 255, 128, 0 gives 31, 16, 0, which is 0x7E00.
int32_t SpriteAnimation::OverlayColour() const {
  return ((overlay_red >> 3) << 10) | ((overlay_green >> 3) << 5) | (overlay_blue >> 3);
}

// Latches even when no target is attached, so the amount is added at most once per run however
// long the trigger frame stays current. A restart clears the latch.
void SpriteAnimation::Trigger() {
  if (current == trigger_frame && !triggered) {
    if (target) *target += amount;
    triggered = 1;
  }
}

void SpriteAnimation::Begin(PictureSet* set, const char* name, int32_t first, int32_t last, int32_t trigger_at) {
  holder = set;
  CopyName(file, sizeof file, name);
  // Nothing sets the default last frame: it is the file's last frame.
  default_last = a_pic_frame_count(file) - 1;
  // A last that is zero or not beyond first means "to the end of the file": first 4 and last 4 in
  // a ten-frame file run from 4 to 9. This has to be settled before the trigger frame, because a
  // trigger of -1 copies the result.
  if (last == 0 || last <= first) last = default_last;
  last_frame = last;
  trigger_frame = trigger_at == -1 ? last : trigger_at;
  current = first;
}

int SpriteAnimation::StartSpriteAnim(PictureSet* set, const char* name, int32_t, int32_t first, int32_t last,
                                     int32_t trigger_at, int32_t overlay_flag) {
  if (!set) return 0;
  Begin(set, name, first, last, trigger_at);
  preloaded = 0;
  cycle_index = 0;
  overlay = overlay_flag ? 1 : 0;
  LoadInto(holder, first);
  if (overlay) {
    if (!overlay_holder) overlay_holder = new PictureSet{};
    LoadInto(overlay_holder, first);
  }
  // Resets the target, tint and overlay colours, so callers set those after the start, not before.
  MarkStarted();
  return 1;
}

// Here last is taken as given, with no end-of-file default, and the trigger frame stays as the
// start set it.
void SpriteAnimation::RestartSpriteAnim(int32_t* t, int32_t a, int32_t frame, int32_t last) {
  RestartAt(t, a, frame, last);
  if (holder) LoadInto(holder, frame);
  if (overlay && overlay_holder) LoadInto(overlay_holder, frame);
  // Read after the loads, so time spent on the file does not shorten the first frame.
  last_step = GameClock();
}

// Moves on first and then loads, so the holder shows frame current when the trigger is tested. The
// last frame stays for a full interval before finished is set.
void SpriteAnimation::TickSpriteAnim(uint32_t interval) {
  if (!holder || current > last_frame || finished) return;
  uint32_t now = GameClock();
  if (now - last_step > interval) {
    if (current < last_frame) {
      ++current;
      LoadInto(holder, current);
    } else {
      finished = 1;
      LoadInto(holder, current);
    }
    last_step = now;
  }
  Trigger();
}

void SpriteAnimation::DrawSpriteAnim(int32_t x, int32_t y) {
  // finished is not tested, so the last frame can still be drawn after the run ends.
  if (!holder || !holder->frames || current > last_frame) return;
  if (tint)
    DrawFrameTintedMarked(holder, 0, x, y, tint_colour);
  else
    DrawFrameMarked(holder, 0, x, y);
}

void SpriteAnimation::TickAndDrawSpriteAnim(uint32_t interval) {
  TickSpriteAnim(interval);
  DrawSpriteAnim(0, 0);
}

// One step of the overlay and fade animations: the previous frame goes to the overlay, the
// current one to the holder, then the index moves on.
void SpriteAnimation::StepOnce(bool with_overlay) {
  if (current < last_frame) {
    // At frame 0 there is no previous frame, so the overlay keeps what it holds.
    if (with_overlay && overlay && overlay_holder && current > 0) LoadInto(overlay_holder, current - 1);
    LoadInto(holder, current);
    ++current;
  } else {
    finished = 1;
    LoadInto(holder, current);
  }
}

void SpriteAnimation::DrawCurrent(int32_t x, int32_t y) { DrawSpriteAnim(x, y); }

// Draws the tinted previous frame first so that the current one covers it. Once finished, it
// returns before drawing; holding the last frame on screen takes DrawSpriteAnim.
void SpriteAnimation::TickSpriteAnimOverlay(uint32_t interval) {
  if (!holder || current > last_frame || finished) return;
  uint32_t now = GameClock();
  if (now - last_step > interval) {
    StepOnce(true);
    last_step = now;
  }
  Trigger();
  if (overlay && overlay_holder && overlay_holder->frames)
    DrawFrameTintedMarked(overlay_holder, 0, 0, 0, OverlayColour());
  DrawCurrent(0, 0);
}

// Has no clock: each call is one step, so the caller sets the pace. The old frame must be drawn
// before the load replaces it, and the new one is left for the caller to draw.
void SpriteAnimation::StepSpriteAnim(int32_t tint_previous) {
  if (!holder || current > last_frame || finished) return;
  if (current < last_frame) {
    if (tint_previous && holder->frames) DrawFrameTintedMarked(holder, 0, 0, 0, OverlayColour());
    LoadInto(holder, current);
    ++current;
  } else {
    finished = 1;
    LoadInto(holder, current);
  }
  Trigger();
}

void SpriteAnimation::SetAnimFade(int32_t start, int32_t target_level, int32_t frame) {
  if (target_level > 255) target_level = 255;
  fade_target = target_level;
  fade_frame = frame;
  fade_level = start;
  // Whole-number division drops the remainder: 255 over 10 frames gives 25.
  fade_step = frame > 0 ? target_level / frame : target_level;  // no frames: reach it at once
}

void SpriteAnimation::TickFadeAnim(uint32_t interval) {
  if (!holder || current > last_frame || finished) return;
  // This runs before the interval test, so the level changes per call rather than per picture
  // frame.
  if (current <= fade_frame && fade_level <= 255) {
    fade_level += fade_step;
    if (fade_level > 255) fade_level = 255;
  }
  uint32_t now = GameClock();
  if (now - last_step > interval) {
    StepOnce(false);
    last_step = now;
  }
  Trigger();
  DrawCurrent(0, 0);
}

int SpriteAnimation::StartLoopAnim(PictureSet* set, const char* name, int32_t, int32_t count, int32_t first,
                                   int32_t last, int32_t trigger_at, int32_t) {
  if (!set) return 0;
  Begin(set, name, first, last, trigger_at);
  // At least one frame is kept, as cycle_index wraps by this number.
  preloaded = count > 0 ? count : 1;
  cycle_index = 0;
  overlay = 0;
  LoadRun(holder, file, first, preloaded);
  MarkStarted();
  return 1;
}

// Neither reloads the pictures nor resets cycle_index, so the cycle carries on from where it was.
void SpriteAnimation::RestartLoopAnim(int32_t* t, int32_t a, int32_t frame, int32_t last) {
  RestartAt(t, a, frame, last);
  last_step = GameClock();
}

// current measures the length of the run while cycle_index picks among the loaded frames: with 4
// loaded and a run from 0 to 11, the cycle passes three times. Nothing is loaded or drawn here.
void SpriteAnimation::TickLoopAnim(uint32_t interval) {
  if (current > last_frame || finished) return;
  uint32_t now = GameClock();
  if (now - last_step > interval) {
    if (current < last_frame) {
      ++current;
      cycle_index = (cycle_index + 1) % (preloaded > 0 ? preloaded : 1);
    } else {
      finished = 1;
    }
    last_step = now;
  }
  Trigger();
}

// ---- Digits of the floating and bouncing numbers ------------------------------------------------

void DrawDigitsLeftward(PictureSet* set, const int32_t* digits, int32_t count, int32_t x, int32_t y, int32_t step,
                        int32_t first_frame, int32_t sign) {
  if (!set || !set->frames) return;
  // x is the place of the last digit. Digits 4, 2 at x 100 with step 12 put the 2 at 100 and the 4
  // at 88; a sign would go at 76.
  for (int32_t i = 0; i < count; ++i) DrawFrameMarked(set, first_frame + digits[count - 1 - i], x - i * step, y);
  // The sign pictures follow the ten digits in the set: 1 picks the eleventh, any other nonzero
  // sign the twelfth.
  if (sign) DrawFrameMarked(set, first_frame + (sign == 1 ? 10 : 11), x - count * step, y);
}

// A started run: nothing finished or triggered yet, no counter target, no tint or overlay colour.
void SpriteAnimation::MarkStarted() {
  loaded = 1;
  finished = 0;
  triggered = 0;
  target = nullptr;
  amount = 0;
  tint = 0;
  tint_colour = 0x7FFF;
  overlay_red = overlay_green = overlay_blue = 0;
  // The first frame gets a full interval before the first step.
  last_step = GameClock();
}

// A run started again at frame, towards last, with a new counter target.
void SpriteAnimation::RestartAt(int32_t* t, int32_t a, int32_t frame, int32_t last) {
  // last_step is left to the callers, which set it once their own work is done.
  target = t;
  amount = a;
  current = frame;
  last_frame = last;
  finished = 0;
  triggered = 0;
}
