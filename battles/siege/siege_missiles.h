#pragma once
// What flies over the siege field: arrows, fire and stones, each on an eight-point path flown one
// point per tick from its start tick, then an optional cloud of smoke on a 20 ms clock.
#include <cstdint>

#include "foundation/anim_motion.h"

namespace siege {

enum MissileType : int32_t { kArrow = 0, kFire = 2, kStone = 3 };
enum MissilePath : int32_t { kStraight = 0, kArc = 1 };

struct SiegeMissile {
  void Init(int32_t sideArgument, int32_t missileType, int32_t startX, int32_t startY, int32_t targetMapX,
            int32_t targetMapY, int32_t pathKind, int32_t firstFrame, bool smoke, uint32_t nowMs);
  // One battle tick (tick is the battle's tick counter) at the time now.
  void Tick(int32_t tick, uint32_t nowMs);
  int32_t StartTick() const { return type == kStone ? 8 : 11; }
  // The frame drawn from the missile pictures.
  int32_t DrawnFrame() const { return frame + frameOffset; }

  uint32_t nextMs = 0;
  int32_t pathX[8] = {}, pathY[8] = {};
  int32_t targetMapX = 0, targetMapY = 0;
  int32_t path = kStraight;
  int32_t frame = 0, frameOffset = 0;
  int32_t position = -1;
  int32_t startX = 0, startY = 0;
  int32_t targetX = 0, targetY = 0;
  int32_t sideArg = 0;
  int32_t type = kArrow;
  bool landed = false;
  int32_t smokeFrame = 0;
  bool done = false;
  bool smokeEnabled = false;
};

// A piece thrown by a family-1 trap: it bounces on the ground and then lies where it stopped.
struct SiegeDebris {
  void Init(int32_t x, int32_t y, int32_t step, int32_t speed, int32_t pieceFrame);
  void Tick(uint32_t interval) { point.TickBounce(interval, 0.05f, 1.0f, 1); }

  int32_t startX = 0, startY = 0;
  int32_t frame = 0;
  BouncingPoint point;
};

// The decorative generator: debris and other looks that change nothing in a game draw from here,
// never from the game's seeded generator.
class DecorativeRandom {
 public:
  explicit DecorativeRandom(uint32_t seed = 0x5eed1234u) : state_(seed) {}
  int32_t Below(uint32_t n);

 private:
  uint32_t state_;
};

}  // namespace siege
