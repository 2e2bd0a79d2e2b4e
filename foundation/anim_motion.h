// Movers, counters and bounces: small objects a screen keeps in its state and ticks once per frame.
// They run on the multimedia tick count (plat::ticks), compared by difference; the bouncing
// number's hold time runs on GameClock.
#pragma once

#include <cstdint>

struct PictureSet;

// The millisecond source of the movers, counters and bounces.
uint32_t AnimTicks();

// Splits |value| into decimal digits in reading order; returns the count (1 for 0). Slots past the
// count are -1.
int SplitDigits(int32_t value, int32_t digits[12]);

class PointMover {
 public:
  PointMover() = default;
  virtual ~PointMover() = default;

  void InitPointMover(int32_t* x, int32_t* y);
  // Steps of (target - current) / n per tick, at least one unit; n <= 0 moves there at the next step.
  void SetMoveTarget(int32_t target_x, int32_t target_y, int32_t n);
  virtual void SetMoverPosition(int32_t x, int32_t y);
  void StepMover(uint32_t interval);
  bool AtTarget() const;

  int32_t* x_ = nullptr;
  int32_t* y_ = nullptr;
  int32_t target_x_ = 0;
  int32_t target_y_ = 0;
  int32_t step_x_ = 0;
  int32_t step_y_ = 0;
  uint32_t last_step_ = 0;
  int32_t step_count_ = 0;
};

class FloatingNumber : public PointMover {
 public:
  FloatingNumber() = default;
  ~FloatingNumber() override { DestroyFloatingNumber(); }

  void SetupFloatingNumber(PictureSet* digits, int32_t value, int16_t mode, uint8_t sign_flag);
  void SetFloatingNumberValue(int32_t value);
  virtual void StartFloatingNumber(int32_t x, int32_t y);
  void TickFloatingNumber(uint32_t interval, int32_t digit_step, int32_t draw_flag, int32_t first_frame);
  void DestroyFloatingNumber() { digit_set_ = nullptr; }

  // The number's own position, moved through the PointMover part.
  int32_t pos_x_ = 0;
  int32_t pos_y_ = 0;
  PictureSet* digit_set_ = nullptr;
  int16_t mode_ = 0;
  uint8_t sign_flag_ = 0;
  int32_t digits_[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t digit_count_ = 0;
  int32_t active_ = 0;
  int32_t value_ = 0;
};

class NumberCounter {
 public:
  NumberCounter() = default;
  virtual ~NumberCounter() = default;

  void InitNumberCounter(int32_t* shown);
  // The counter moves by the fast step when the per-tick share (target - value) / n reaches it,
  // else by the slow step; n <= 0 jumps at the next step.
  void SetCounterTarget(int32_t target, int32_t fast_step, int32_t slow_step, int32_t n);
  void StepCounter(uint32_t interval);

  int32_t* shown_ = nullptr;
  int32_t target_ = 0;
  int32_t step_ = 0;
  uint32_t last_step_ = 0;
  int32_t step_count_ = 0;
};

class BouncingPoint {
 public:
  BouncingPoint() = default;
  virtual ~BouncingPoint() = default;

  void InitBounce(int32_t x, int32_t y, int32_t ground);
  void SetBounceVelocity(int32_t step, int32_t speed);
  void SetBouncePosition(int32_t x, int32_t y);
  void TickBounce(uint32_t interval, float bounce_factor, float step_factor, int32_t ground_flag);
  bool AtRest() const { return y_ == ground_ && speed_ == 0; }

  int32_t x_ = 0;
  int32_t y_ = 0;
  float damping_ = 0.25f;
  int32_t step_ = 0;
  int32_t speed_ = 0;
  int32_t ground_ = 0;
  int32_t peak_ = 0;
  uint32_t last_step_ = 0;
  int32_t last_hop_ = 0;  // speed of the last hop off the ground; each hop is smaller
};

// Limits that keep a bounce finite: the fall speed cap and the lowest row a point may reach.
constexpr int32_t BOUNCE_MAX_SPEED = 48;
constexpr int32_t BOUNCE_FLOOR_Y = 600;

struct BouncingNumber {
  void SetupBouncingNumber(PictureSet* digits, int32_t value, int16_t mode, uint8_t sign_flag, int32_t first_frame);
  void SetBouncingNumberValue(int32_t value);
  void StartBouncingNumber(int32_t x, int32_t y);
  void TickBouncingNumber(uint32_t interval, int32_t digit_step, int32_t draw_flag, uint32_t hold_ms);

  BouncingPoint point;
  PictureSet* digit_set = nullptr;
  int16_t mode = 0;
  uint8_t sign_flag = 0;
  int32_t digits[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t digit_count = 0;
  int32_t active = 0;
  int32_t value = 0;
  int32_t settled = 0;
  int32_t first_frame = 0;
  uint32_t hide_time = 0;
};

// Draws |value|'s digits right to left from (x, y), each step pixels further left, then the sign
// frame (first + 10 for plus, first + 11 for minus) when sign is 1 or 2 respectively.
void DrawDigitsLeftward(PictureSet* set, const int32_t* digits, int32_t count, int32_t x, int32_t y,
                        int32_t step, int32_t first_frame, int32_t sign);
