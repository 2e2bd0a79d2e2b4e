/*
 * Plots a missile's eight points up front, then steps along them by battle tick, while smoke after
 * landing runs on milliseconds. Init resets the state Tick advances. Debris leaves its motion to a
 * bouncing point.
 */
#include "battles/siege/siege_missiles.h"

#include "battles/siege/siege_units.h"

namespace siege {

void SiegeMissile::Init(int32_t sideArgument, int32_t missileType, int32_t fromX, int32_t fromY, int32_t toMapX,
                        int32_t toMapY, int32_t pathKind, int32_t firstFrame, bool smoke, uint32_t nowMs) {
  sideArg = sideArgument;
  type = missileType;
  startX = fromX;
  startY = fromY;
  targetMapX = toMapX;
  targetMapY = toMapY;
  path = pathKind;
  frame = firstFrame;
  // First frames 0-2 and 9-11 ignore the side; frame 4 with side 1 draws 5.
  frameOffset = (firstFrame / 3 != 0 && firstFrame / 3 != 3) ? sideArgument : 0;
  smokeEnabled = smoke;
  const ScreenPoint target = SiegeToScreen(toMapX, toMapY);
  targetX = target.x;
  targetY = target.y;
  position = -1;
  landed = false;
  done = false;
  smokeFrame = 0;
  nextMs = nowMs;
  const int32_t dx = (targetX - startX) / 8;
  const int32_t dy = (targetY - startY) / 8;
  for (int32_t i = 0; i < 7; ++i) {
    pathX[i] = startX + (i + 1) * dx;
    pathY[i] = startY + (i + 1) * dy;
  }
  // Climbs 50 a point, then falls in thirds: from 400 to 450, the last heights are 150, 250, 350,
  // 450.
  if (path == kArc) {
    for (int32_t i = 0; i < 5; ++i) pathY[i] = startY - 50 * (i + 1);
    const int32_t d = (targetY - (startY - 250)) / 3;
    pathY[5] = pathY[4] + d;
    pathY[6] = pathY[5] + d;
  }
  pathX[7] = targetX;
  pathY[7] = targetY;
}

void SiegeMissile::Tick(int32_t tick, uint32_t nowMs) {
  const int32_t t = tick % 20;
  if (!landed && t >= StartTick()) {
    position = t - StartTick();
    // Position 8 lies past the last path index; an arrow gets there at t = 19, just before the
    // count wraps.
    if (position >= 8) {
      position = 8;
      landed = true;
    }
  }
  if (landed && !done && nowMs >= nextMs) {
    if (smokeEnabled && smokeFrame < 31) {
      ++smokeFrame;
    } else {
      done = true;
    }
    nextMs = nowMs + 20;
  }
}

void SiegeDebris::Init(int32_t x, int32_t y, int32_t step, int32_t speed, int32_t pieceFrame) {
  startX = x;
  startY = y;
  frame = pieceFrame;
  point.damping_ = 0.25f;
  point.InitBounce(x, y, y + 100);
  point.SetBounceVelocity(step, speed);
}

int32_t DecorativeRandom::Below(uint32_t n) {
  // The state advances even when n is 0; the draw uses the high half because the low bits repeat
  // sooner.
  state_ = state_ * 1664525u + 1013904223u;
  return n == 0 ? 0 : static_cast<int32_t>((state_ >> 16) % n);
}

}  // namespace siege
