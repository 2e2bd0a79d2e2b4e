/*
 * Moves points and counters toward targets in whole-number steps, makes a point fall and hop, and
 * draws numbers that travel with such points. Movers and counters write through pointers to the
 * caller's values, which must outlive them. A target call works out the step from the present
 * value, and the step calls apply it once per interval, clamped so that it lands exactly on the
 * target. The number types split their value into digits when it is set, then on each tick draw
 * first and move afterwards. Motion is timed by AnimTicks, while the hold of a settled bouncing
 * number uses GameClock.
 */
#include "foundation/anim_motion.h"

#include <cstdlib>

#include "foundation/game_clock.h"
#include "platform/platform.h"


uint32_t AnimTicks() { return plat::ticks(); }

// Writes the digits from the highest down, without the sign, and fills the rest with -1: -305
// gives 3, 0, 5 and returns 3.
int SplitDigits(int32_t value, int32_t digits[12]) {
  for (int i = 0; i < 12; ++i) digits[i] = -1;
  // 64-bit so that INT32_MIN has an absolute value.
  int64_t v = value < 0 ? -static_cast<int64_t>(value) : value;
  int32_t reversed[12];
  int n = 0;
  // The body runs once even for zero, so 0 still has one digit to draw. A 32-bit value has at most
  // ten, so the array is never filled.
  do {
    reversed[n++] = static_cast<int32_t>(v % 10);
    v /= 10;
  } while (v != 0 && n < 12);
  for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  return n;
}

// (to - from) / n toward zero, but one unit when the share is below one; the whole distance
// when n gives no steps at all.
static int32_t StepToward(int32_t from, int32_t to, int32_t n) {
  int64_t d = static_cast<int64_t>(to) - from;
  if (d == 0) return 0;
  // The distance between two 32-bit values can need 33 bits, so it is limited to what a step can
  // hold.
  if (n <= 0) return static_cast<int32_t>(d > INT32_MAX ? INT32_MAX : (d < -INT32_MAX ? -INT32_MAX : d));
  // The remainder is dropped, so arrival can take more than n steps: 0 to 100 with n 8 gives 12,
  // and a ninth, clamped step covers the last 4.
  int64_t q = d / n;
  if (q == 0) q = d > 0 ? 1 : -1;
  return static_cast<int32_t>(q);
}

// Moves value by step without passing target.
static int32_t MoveClamped(int32_t value, int32_t target, int32_t step) {
  int64_t next = static_cast<int64_t>(value) + step;
  // A step pointing away from the target also counts as passing it, so the value then jumps
  // straight to the target.
  if ((step > 0 && next > target) || (step < 0 && next < target)) return target;
  return static_cast<int32_t>(next);
}

// ---- PointMover ---------------------------------------------------------------------------------

void PointMover::InitPointMover(int32_t* x, int32_t* y) {
  x_ = x;
  y_ = y;
  // The target starts at the present position, so nothing moves until SetMoveTarget is called.
  target_x_ = x ? *x : 0;
  target_y_ = y ? *y : 0;
  step_x_ = step_y_ = 0;
  step_count_ = 0;
}

// Each axis gets its own step, so they may arrive apart: from 0, 0 to 100, 35 with n 10 the steps
// are 10 and 3, and y needs twelve moves.
void PointMover::SetMoveTarget(int32_t target_x, int32_t target_y, int32_t n) {
  if (!x_ || !y_) return;
  target_x_ = target_x;
  target_y_ = target_y;
  step_x_ = StepToward(*x_, target_x, n);
  step_y_ = StepToward(*y_, target_y, n);
  step_count_ = n;
}

// Leaves the target and steps alone. Call SetMoveTarget afterwards, or the point goes on with
// steps worked out from its old place.
void PointMover::SetMoverPosition(int32_t x, int32_t y) {
  if (!x_ || !y_) return;
  *x_ = x;
  *y_ = y;
}

bool PointMover::AtTarget() const { return x_ && y_ && *x_ == target_x_ && *y_ == target_y_; }

void PointMover::StepMover(uint32_t interval) {
  if (!x_ || !y_) return;
  uint32_t now = AnimTicks();
  if (now - last_step_ < interval) return;
  // Tested before the time is stored, so after a long rest a new target gets its first move at
  // once.
  if (*x_ == target_x_ && *y_ == target_y_) return;
  last_step_ = now;
  // A zero step means this axis was on its target when the steps were set and has been moved
  // since; it then returns one unit at a time.
  if (*x_ != target_x_) *x_ = MoveClamped(*x_, target_x_, step_x_ ? step_x_ : (target_x_ > *x_ ? 1 : -1));
  if (*y_ != target_y_) *y_ = MoveClamped(*y_, target_y_, step_y_ ? step_y_ : (target_y_ > *y_ ? 1 : -1));
}

// ---- FloatingNumber -----------------------------------------------------------------------------

void FloatingNumber::SetupFloatingNumber(PictureSet* digits, int32_t value, int16_t mode, uint8_t sign_flag) {
  // Attaches the mover to the number's own position the first time only, so a later setup keeps
  // position and target.
  if (!x_ || !y_) InitPointMover(&pos_x_, &pos_y_);
  digit_set_ = digits;
  mode_ = mode;
  sign_flag_ = sign_flag;
  active_ = 0;
  SetFloatingNumberValue(value);
}

void FloatingNumber::SetFloatingNumberValue(int32_t value) {
  value_ = value;
  digit_count_ = SplitDigits(value, digits_);
}

void FloatingNumber::StartFloatingNumber(int32_t x, int32_t y) {
  if (!x_ || !y_) InitPointMover(&pos_x_, &pos_y_);
  SetMoverPosition(x, y);
  active_ = 1;
}

void FloatingNumber::TickFloatingNumber(uint32_t interval, int32_t digit_step, int32_t draw_flag,
                                        int32_t first_frame) {
  if (!active_ || !x_ || !y_) return;
  if (draw_flag == 1) {
    // Zero counts as positive here and gets the plus picture; BouncingNumber gives it no sign.
    int sign = sign_flag_ ? (value_ >= 0 ? 1 : 2) : 0;
    DrawDigitsLeftward(digit_set_, digits_, digit_count_, *x_, *y_, digit_step, first_frame, sign);
  }
  StepMover(interval);
  // Only the vertical target ends the number. One with no vertical distance to go disappears after
  // its first tick, so the target has to be set before ticking.
  if (*y_ == target_y_) active_ = 0;
}

// ---- NumberCounter ------------------------------------------------------------------------------

void NumberCounter::InitNumberCounter(int32_t* shown) {
  shown_ = shown;
  target_ = shown ? *shown : 0;
  step_ = 0;
  step_count_ = 0;
}

void NumberCounter::SetCounterTarget(int32_t target, int32_t fast_step, int32_t slow_step, int32_t n) {
  if (!shown_ || *shown_ == target) return;
  target_ = target;
  step_count_ = n;
  int32_t q = StepToward(*shown_, target, n);
  if (n <= 0) {
    step_ = q;  // the whole distance
    return;
  }
  // The share per step only chooses between the two speeds. From 0 to 1000 with n 20 the share is
  // 50; with a fast step of 10 the counter moves by 10 and takes 100 steps, not 20. A share below
  // the fast step picks the slow one.
  int64_t mag = std::llabs(static_cast<int64_t>(q)) >= std::llabs(static_cast<int64_t>(fast_step))
                    ? std::llabs(static_cast<int64_t>(fast_step))
                    : std::llabs(static_cast<int64_t>(slow_step));
  if (mag < 1) mag = 1;  // a zero step would never arrive
  step_ = static_cast<int32_t>(q < 0 ? -mag : mag);
}

void NumberCounter::StepCounter(uint32_t interval) {
  if (!shown_) return;
  uint32_t now = AnimTicks();
  if (now - last_step_ < interval || *shown_ == target_) return;
  last_step_ = now;
  // The step is still zero if the caller changed the shown value without setting a target; the
  // counter then walks it back by ones.
  int32_t step = step_ ? step_ : (target_ > *shown_ ? 1 : -1);
  *shown_ = MoveClamped(*shown_, target_, step);
}

// ---- BouncingPoint ------------------------------------------------------------------------------

void BouncingPoint::InitBounce(int32_t x, int32_t y, int32_t ground) {
  x_ = x;
  y_ = y;
  ground_ = ground;
  peak_ = y;
  // Zero means no hop yet, so the first one is not limited by an earlier hop.
  last_hop_ = 0;
}

void BouncingPoint::SetBounceVelocity(int32_t step, int32_t speed) {
  step_ = step;
  speed_ = speed;
  last_step_ = AnimTicks();
}

// Ground, peak and last hop stay as they were; InitBounce is what resets them for a fresh fall.
void BouncingPoint::SetBouncePosition(int32_t x, int32_t y) {
  x_ = x;
  y_ = y;
}

void BouncingPoint::TickBounce(uint32_t interval, float bounce_factor, float step_factor, int32_t ground_flag) {
  uint32_t now = AnimTicks();
  if (now - last_step_ < interval) return;
  if (AtRest()) return;
  // Both values from before the move are kept, because the landing test needs to know where the
  // point came from and how fast. y grows downward, so a negative speed rises.
  const int32_t v = speed_;
  const int32_t prev_y = y_;
  x_ += step_;
  y_ += v;
  // Land whenever a falling point reaches or crosses its ground from above; a point that starts
  // below its ground falls to the bottom of the screen and stops there.
  if (v > 0 && prev_y <= ground_ && y_ >= ground_) {
    y_ = ground_;
  } else if (y_ >= BOUNCE_FLOOR_Y) {
    y_ = BOUNCE_FLOOR_Y;
    ground_ = BOUNCE_FLOOR_Y;
    speed_ = 0;
    step_ = 0;
    last_step_ = now;
    // Leaving here keeps the speed at zero; the rules below would work out a new one from v.
    return;
  }
  if (v < 0) {
    // Cutting the fraction brings a rise to a stop: with a damping_ of 0.25, -8 goes to -6, -4,
    // -3, -2, -1 and 0. The next step records the peak and starts the fall at 5.
    speed_ = static_cast<int32_t>((1.0f - damping_) * static_cast<float>(v));
  } else if (v == 0) {
    speed_ = static_cast<int32_t>(damping_ * 20.0f);
    peak_ = y_;
  } else {
    // A fall of 5 grows to 6, 7, 8 and so on up to the limit, while speeds of 1 to 4 stay the same
    // once the fraction is cut.
    float s = static_cast<float>(v) * 1.2f;
    speed_ = s > BOUNCE_MAX_SPEED ? BOUNCE_MAX_SPEED : static_cast<int32_t>(s);
  }
  if (y_ == ground_) {
    step_ = static_cast<int32_t>(static_cast<float>(step_) * step_factor);
    if (ground_flag) ground_ = static_cast<int32_t>(static_cast<float>(x_) * 0.75f);
    // The peak lies above the ground, so the difference is negative and gives an upward speed:
    // peak 100, ground 300 and factor 0.1 give -20.
    int32_t hop = static_cast<int32_t>(static_cast<float>(peak_ - ground_) * bounce_factor);
    // Only an upward hop starts another bounce; a top at or below the ground ends it.
    if (hop > 0) hop = 0;
    // Each hop starts slower than the one before, so a strong bounce factor still ends.
    if (last_hop_ < 0 && hop <= last_hop_) hop = last_hop_ + 1;
    last_hop_ = hop;
    // The ground may just have been moved by ground_flag, so it is put back under the point where
    // it stops.
    if (hop == 0) ground_ = y_;
    // Replaces the falling speed worked out above with the hop.
    SetBounceVelocity(step_, hop);
  }
  last_step_ = now;
}

// ---- BouncingNumber -----------------------------------------------------------------------------

void BouncingNumber::SetupBouncingNumber(PictureSet* digits_set, int32_t v, int16_t m, uint8_t sign, int32_t first) {
  digit_set = digits_set;
  mode = m;
  sign_flag = sign;
  first_frame = first;
  active = 0;
  settled = 0;
  SetBouncingNumberValue(v);
}

void BouncingNumber::SetBouncingNumberValue(int32_t v) {
  value = v;
  digit_count = SplitDigits(v, digits);
}

// Only places the point; its ground and speed are set on the point itself.
void BouncingNumber::StartBouncingNumber(int32_t x, int32_t y) {
  point.SetBouncePosition(x, y);
  settled = 0;
  active = 1;
}

void BouncingNumber::TickBouncingNumber(uint32_t interval, int32_t digit_step, int32_t draw_flag, uint32_t hold_ms) {
  if (!active) return;
  if (draw_flag == 1) {
    int sign = (sign_flag && value != 0) ? (value > 0 ? 1 : 2) : 0;
    DrawDigitsLeftward(digit_set, digits, digit_count, point.x_, point.y_, digit_step, first_frame, sign);
  }
  point.TickBounce(interval, 0.1f, 0.3f, 0);
  if (!point.AtRest()) return;
  uint32_t now = GameClock();
  // The hide time is fixed once, on the first tick at rest; setting it on each tick would keep
  // pushing it away.
  if (!settled) {
    settled = 1;
    hide_time = now + hold_ms;
  }
  // The signed difference keeps the comparison right across a clock wrap, for holds below 2^31 ms.
  // A hold of 0 ends the number on the tick it settles.
  if (static_cast<int32_t>(now - hide_time) >= 0) active = 0;
}
