// Movers, counters and bounces stepped on the headless virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/anim_motion.h"
#include "platform/platform.h"

namespace {

// Steps movers, counters and bounces by hand and compares the values they reach. A test binds the
// object to its own integers or reads the object's fields, sets a target or a speed, then
// alternates advance_virtual with one step call, whose first argument is the interval in
// milliseconds. The clock has to move on before the step call, otherwise the value stays as it
// was. Loops that wait for an end carry a cap, so an object that never arrives fails the test
// instead of hanging it. SplitDigits uses no clock and runs without the fixture.
class AnimMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(plat::Backend::Headless);
    plat::set_virtual_step(1);
  }
};

TEST_F(AnimMotion, MoverStepsTable) {
  struct Case {
    int x0, y0, tx, ty, n;
    std::vector<int> xs;  // x after each step
  } cases[] = {
      {0, 0, 3, 0, 10, {1, 2, 3, 3}},         // share below one: one unit per step
      {0, 0, 100, 0, 4, {25, 50, 75, 100}},
      {0, 0, -10, 0, 3, {-3, -6, -9, -10}},   // clamped at the target
      {5, 0, 5, 7, 10, {5, 5, 5, 5}},         // x still while y moves
      {0, 0, 40, 0, 0, {40, 40}},             // no steps asked: there at once
      {0, 0, 40, 0, -2, {40}},
  };
  for (const Case& c : cases) {
    int x = c.x0, y = c.y0;
    PointMover m;
    m.InitPointMover(&x, &y);
    m.SetMoveTarget(c.tx, c.ty, c.n);
    // The rows run past the arrival on purpose: with a share of 3 / 10 = 0 the mover still goes
    // one unit a step, and the fourth step must leave x at 3.
    for (size_t i = 0; i < c.xs.size(); ++i) {
      // 20 ms against an interval of 10, so no step in this table is held back by the clock.
      plat::advance_virtual(20);
      m.StepMover(10);
      EXPECT_EQ(x, c.xs[i]) << "case to " << c.tx << " step " << i;
    }
  }
}

TEST_F(AnimMotion, MoverWaitsForItsInterval) {
  int x = 0, y = 0;
  PointMover m;
  m.InitPointMover(&x, &y);
  m.SetMoveTarget(10, 10, 10);
  plat::advance_virtual(100);
  m.StepMover(50);
  EXPECT_EQ(x, 1);
  m.StepMover(50);  // 1 ms later: too early
  EXPECT_EQ(x, 1);
  plat::advance_virtual(60);
  m.StepMover(50);
  EXPECT_EQ(x, 2);
}

TEST_F(AnimMotion, MoverReachesItsTarget) {
  int x = 17, y = 300;
  PointMover m;
  m.InitPointMover(&x, &y);
  // The shares are -250 / 7 = -35 and -259 / 7 = -37, so y lands after seven steps while x is at
  // -228 and needs an eighth, clamped one. AtTarget has to wait for both axes.
  m.SetMoveTarget(-233, 41, 7);
  for (int i = 0; i < 100 && !m.AtTarget(); ++i) {
    plat::advance_virtual(5);
    m.StepMover(5);
  }
  EXPECT_EQ(x, -233);
  EXPECT_EQ(y, 41);
}

TEST_F(AnimMotion, CounterPicksFastOrSlowStep) {
  struct Case {
    int from, to, fast, slow, n;
    int first_step;
  } cases[] = {
      {0, 1000, 50, 5, 10, 50},  // share 100 >= 50
      {0, 100, 50, 5, 10, 5},    // share 10 < 50
      {100, 0, 50, 5, 10, -5},
      {0, 3, 50, 5, 10, 3},      // slow step clamped at the target
      {0, 70, 50, 5, 0, 70},     // no steps: at once
  };
  for (const Case& c : cases) {
    int shown = c.from;
    NumberCounter k;
    k.InitNumberCounter(&shown);
    k.SetCounterTarget(c.to, c.fast, c.slow, c.n);
    plat::advance_virtual(10);
    k.StepCounter(5);
    // The signed difference shows the direction too: from 100 to 0 the share of 10 is below 50, so
    // the slow step is taken as -5.
    EXPECT_EQ(shown - c.from, c.first_step) << c.from << "->" << c.to;
  }
}

TEST_F(AnimMotion, CounterReachesItsValueExactly) {
  int shown = 0;
  NumberCounter k;
  k.InitNumberCounter(&shown);
  k.SetCounterTarget(1003, 50, 5, 10);
  int steps = 0;
  while (shown != 1003 && steps < 1000) {
    plat::advance_virtual(2);
    k.StepCounter(2);
    ++steps;
  }
  EXPECT_EQ(shown, 1003);
  EXPECT_EQ(steps, 21);  // 20 steps of 50, then the last 3
  k.SetCounterTarget(1003, 50, 5, 10);  // already there: nothing changes
  plat::advance_virtual(2);
  k.StepCounter(2);
  EXPECT_EQ(shown, 1003);
}

TEST_F(AnimMotion, BouncingPointComesToRestOnItsGround) {
  for (float factor : {0.1f, 0.25f, 0.9f}) {  // the last would bounce higher each time unbounded
    BouncingPoint b;
    b.InitBounce(100, 200, 300);
    b.SetBounceVelocity(6, 0);
    int ticks = 0, lowest = 0, hops = 0;
    while (!b.AtRest() && ticks < 5000) {
      plat::advance_virtual(20);
      int before = b.speed_;
      b.TickBounce(10, factor, 0.5f, 0);
      // y grows downwards, so a speed that turns from positive to negative within one tick is a
      // hit on the ground. The turn at the top goes the other way and is not counted.
      if (before > 0 && b.speed_ < 0) ++hops;
      if (b.y_ > lowest) lowest = b.y_;
      ++ticks;
    }
    EXPECT_TRUE(b.AtRest()) << factor;
    EXPECT_EQ(b.y_, 300) << factor;
    EXPECT_LE(lowest, 300) << factor;  // never sinks below the ground
    EXPECT_GE(hops, 1) << factor;
  }
}

TEST_F(AnimMotion, BounceStepsMatchTheDampingRule) {
  BouncingPoint b;
  b.InitBounce(0, 100, 160);
  b.SetBounceVelocity(10, -8);
  std::vector<int> ys, speeds;
  for (int i = 0; i < 6; ++i) {
    plat::advance_virtual(20);
    b.TickBounce(10, 0.1f, 0.3f, 0);
    // The point moves by the old speed before that speed is damped: 100 - 8 = 92, then -8 becomes
    // -6, then 92 - 6 = 86 and -4.5 is cut to -4.
    ys.push_back(b.y_);
    speeds.push_back(b.speed_);
  }
  // Rising speeds lose a quarter (truncated), the top sets speed 5, falling gains a fifth.
  EXPECT_EQ(ys, (std::vector<int>{92, 86, 82, 79, 77, 76}));
  EXPECT_EQ(speeds, (std::vector<int>{-6, -4, -3, -2, -1, 0}));
  plat::advance_virtual(20);
  b.TickBounce(10, 0.1f, 0.3f, 0);
  EXPECT_EQ(b.peak_, 76);
  EXPECT_EQ(b.speed_, 5);
  // Seven ticks of 10 each: x keeps its full speed while the vertical speed changes.
  EXPECT_EQ(b.x_, 70);
}

TEST_F(AnimMotion, PointBelowItsGroundStopsAtTheBottom) {
  BouncingPoint b;
  // The ground at 300 is already above the point and cannot catch it, so the speed cap and the
  // floor are what end the fall.
  b.InitBounce(0, 400, 300);  // starts under its ground
  b.SetBounceVelocity(0, 5);
  int ticks = 0;
  while (!b.AtRest() && ticks < 1000) {
    plat::advance_virtual(20);
    b.TickBounce(10, 0.1f, 0.3f, 0);
    EXPECT_LE(b.speed_, BOUNCE_MAX_SPEED);
    ++ticks;
  }
  EXPECT_TRUE(b.AtRest());
  EXPECT_EQ(b.y_, BOUNCE_FLOOR_Y);
}

TEST_F(AnimMotion, SlopedGroundBounceEnds) {
  BouncingPoint b;
  b.InitBounce(200, 100, 150);
  b.SetBounceVelocity(8, -6);
  int ticks = 0;
  while (!b.AtRest() && ticks < 5000) {
    plat::advance_virtual(20);
    b.TickBounce(10, 0.5f, 0.8f, 1);
    ++ticks;
  }
  EXPECT_TRUE(b.AtRest());
  EXPECT_LE(b.y_, BOUNCE_FLOOR_Y);
}

TEST(SplitDigits, Values) {
  // Room for the ten digits of the longest value and the -1 that ends the list.
  int32_t d[12];
  EXPECT_EQ(SplitDigits(0, d), 1);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], -1);
  EXPECT_EQ(SplitDigits(-305, d), 3);
  EXPECT_EQ(d[0], 3);
  EXPECT_EQ(d[2], 5);
  // This value has no positive counterpart in 32 bits, so a plain negation before splitting would
  // overflow.
  EXPECT_EQ(SplitDigits(INT32_MIN, d), 10);
  EXPECT_EQ(d[0], 2);
}

}  // namespace
