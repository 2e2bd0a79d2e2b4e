/*
 * Moves generals, soldier blocks and traps over the siege grid and keeps their men and drawing
 * modes. MarchStep acts on the unit's order: a step changes its cell and screen target at once,
 * then StepUnitOnScreen brings the drawn position along and calls Update, which settles the unit.
 * Grid cells hold plain pointers that only Advance rewrites here, so placing a unit does not enter
 * it in the grid.
 */
#include "battles/siege/siege_units.h"

#include <algorithm>
#include <cstdint>

#include "battles/siege/siege_formulas.h"

namespace siege {

// Column and row are tested separately because column 40 of row 0 would otherwise give index 40,
// the first cell of row 1.
SiegeUnit* SiegeGrid::At(int32_t column, int32_t row) const {
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return nullptr;
  return cells[static_cast<size_t>(CellIndex(column, row))];
}

int32_t SiegeUnit::AddMen(int32_t) { return 0; }

void SiegeUnit::InitAt(int32_t unitKind, int32_t unitSide, int32_t mx, int32_t my, int32_t face) {
  kind = unitKind;
  side = unitSide;
  facing = face;
  PlaceAtCell(mx, my);
  arrived = true;
  state = kStanding;
}

void SiegeUnit::PlaceAtCell(int32_t mx, int32_t my) {
  mapX = mx;
  mapY = my;
  // Inverse of MapX and MapY: map (20, 0) is column 8, row 3.
  column = mx - 12;
  row = my + 3;
  const ScreenPoint p = SiegeToScreen(mx, my);
  screenX = targetX = p.x;
  screenY = targetY = p.y;
}

void SiegeUnit::SetUnitGridCell(int32_t mx, int32_t my) {
  mapX = mx;
  mapY = my;
  column = mx - 12;
  row = my + 3;
  const ScreenPoint p = SiegeToScreen(mx, my);
  targetX = p.x;
  targetY = p.y;
  // Compares the old drawn position with the new target: one column left lowers x by 20 and gives
  // 0, while no change in x gives 1.
  facing = screenX <= targetX ? 1 : 0;
}

void SiegeUnit::Walk(int32_t dColumn, int32_t dRow) {
  state = kWalking;
  arrived = false;
  // Without a column change only the state and arrived flag change; dRow is ignored.
  if (dColumn != 0) SetUnitGridCell(mapX + dColumn, mapY + dRow);
}

void SiegeUnit::WalkBack(int32_t dColumn, int32_t dRow) {
  state = kWalkingBack;
  arrived = false;
  if (dColumn != 0) SetUnitGridCell(mapX + dColumn, mapY + dRow);
}

bool SiegeUnit::Advance(SiegeGrid& grid, int32_t cell, int32_t speed) {
  // No step goes past the wall, so a longer one is never tried (a speed is a few cells at most).
  for (int32_t s = std::min(speed, column - kWallColumn); s >= 1; --s) {
    if (column - s < kWallColumn || !grid.Free(cell - s)) continue;
    // Walk changes column but not cell, which must be the unit's own index on entry for both grid
    // writes to be right.
    Walk(-s, 0);
    grid.cells[static_cast<size_t>(cell - s)] = this;
    grid.cells[static_cast<size_t>(cell)] = nullptr;
    return true;
  }
  return false;
}

void SiegeUnit::MarchStep(SiegeGrid& grid, int32_t cell, int32_t speed) {
  switch (order_) {
    case kAdvance:
      // A unit blocked short of the wall keeps its state.
      if (!Advance(grid, cell, speed) && column == kWallColumn) Walk(0, 0);  // keeps walking at the wall
      break;
    case kFallBack:
      WalkBack(0, 0);
      break;
    case kAttack:
      state = kStanding;
      break;
    default:
      break;
  }
}

// Beyond the wall column a side 0 unit arrives when its drawn position meets the target. At the
// wall, Walk(0, 0) sets no new target, so arrival goes by the counter instead: ticks 10, 30, 50
// and so on.
void SiegeUnit::ArrivalTest(int32_t tick) {
  if (side != 0) return;
  if (column > kWallColumn) {
    if (screenX == targetX && screenY == targetY) {
      state = kStanding;
      arrived = true;
    }
  } else if (tick % 20 == 10) {
    state = kStanding;
    arrived = true;
  }
}

namespace {
int32_t StepToward(int32_t from, int32_t to, int32_t step) {
  // Clamping to the target prevents overshoot: from 95 toward 100 by 20 gives 100.
  step = step < 0 ? -step : step;
  if (from < to) return std::min(to, from + step);
  if (from > to) return std::max(to, from - step);
  return from;
}
}  // namespace

void SiegeUnit::StepUnitOnScreen(uint32_t nowMs, uint32_t interval, int32_t dx, int32_t dy, int32_t tick) {
  // The unsigned difference stays right when the millisecond clock wraps. Update below runs on
  // every call, even when no step is due.
  if (nowMs - lastStepMs >= interval && (screenX != targetX || screenY != targetY)) {
    lastStepMs = nowMs;
    screenX = StepToward(screenX, targetX, dx);
    screenY = StepToward(screenY, targetY, dy);
  }
  Update(tick);
}

// ---- Generals --------------------------------------------------------------------------------------

void SiegeGeneralUnit::Init(int32_t portraitNumber, int32_t unitSide, int32_t mx, int32_t my, int32_t face) {
  portrait = portraitNumber;
  InitAt(kGeneralUnit, unitSide, mx, my, face);
}

// Each facing has 24 frames in three groups of 8, so walking with facing 1 runs from 32 to 39.
void SiegeGeneralUnit::FramesFor(int32_t unitState, int32_t face, int32_t* first, int32_t* last) {
  int32_t group = 0;                                    // standing
  if (unitState == kWalking || unitState == kWalkingBack) group = 1;
  if (unitState == kAttacking) group = 2;
  *first = 24 * face + 8 * group;
  *last = *first + 7;
}

// ---- Soldier blocks --------------------------------------------------------------------------------

void SiegeSoldierUnit::Init(int32_t unitSide, int32_t mx, int32_t my, int32_t kindOfPicture, int32_t menCount,
                            int32_t face, int32_t unitSize, const uint32_t* clockMs) {
  pictureKind = kindOfPicture;
  men = std::max(0, menCount);
  unitSize_ = unitSize;
  clock_ = clockMs;
  InitAt(kSoldierUnit, unitSide, mx, my, face);
  // Must follow InitAt, because StandingFrame needs the facing set there as well as the level.
  level = SoldierStrengthLevel(men, unitSize_);
  walkingFrame = 4 * level + 9;
  standingFrameLoaded = StandingFrame();
}

void SiegeSoldierUnit::Relevel() {
  const int32_t next = SoldierStrengthLevel(men, unitSize_);
  // With no men left the level still changes, but the frames stay those of the last living
  // strength.
  if (next != level && men > 0) {
    level = next;
    walkingFrame = 4 * level + 9;
    standingFrameLoaded = StandingFrame();
  } else {
    level = next;
  }
}

int32_t SiegeSoldierUnit::TakeLosses(int32_t n) {
  n = std::max(0, n);
  int32_t removed = n;
  // Losses stop at the men present: 30 men losing 50 returns 30 and leaves 0, which makes the
  // block dead.
  if (men - n <= 0) {
    removed = men;
    men = 0;
  } else {
    men -= n;
  }
  Relevel();
  hitFlash = true;
  hitFlashEnd = (clock_ != nullptr ? *clock_ : 0) + 300;
  return removed;
}

int32_t SiegeSoldierUnit::AddMen(int32_t n) {
  // A block holds at most what its count can: a larger reinforcement fills it.
  n = std::min(std::max(0, n), INT32_MAX - std::max(0, men));
  men += n;
  Relevel();
  reinforceFlash = true;
  reinforceFlashEnd = (clock_ != nullptr ? *clock_ : 0) + 500;
  // The men really added, which can be fewer than asked and is 0 for a negative count.
  return n;
}

// ---- Traps -----------------------------------------------------------------------------------------

TrapFrames TrapFramesOf(int32_t family) {
  // Columns are a, b, c, s. Family 6, for example, moves from frame 0, animates in place from 16
  // and has its static picture at 32.
  static constexpr TrapFrames kTable[kTrapFamilies] = {
      {0, -1, -1, 16}, {-1, -1, 0, 16}, {0, -1, 16, 16}, {-1, -1, 0, 16},
      {0, -1, 16, 16}, {0, -1, 16, 16}, {-1, 0, 16, 32}, {-1, 0, 16, 32},
  };
  if (family < 0 || family >= kTrapFamilies) return {-1, -1, -1, -1};
  return kTable[family];
}

void SiegeTrapUnit::Init(int32_t unitSide, int32_t mx, int32_t my, int32_t trapId, int32_t face) {
  trap = trapId;
  frames = TrapFramesOf(TrapFamily(trapId));
  mode = kModeStatic;
  InitAt(kTrapUnit, unitSide, mx, my, face);
}

void SiegeTrapUnit::Restart(int32_t newMode) {
  mode = newMode;
  // Counted even when the mode stays the same, so a repeated run can still be noticed.
  ++animationRestarts;
}

int32_t SiegeTrapUnit::StaticFrame() const {
  const int32_t family = TrapFamily(trap);
  // These families pick the static frame by side, not facing, and do not use frames.s. Family 6
  // facing right gives 32 + 1 = 33.
  if (family == 2 || family == 4 || family == 5) return side == 0 ? 0 : 8;
  return frames.s + facing;
}

int32_t SiegeTrapUnit::AnimationStart() const {
  int32_t start = -1;
  if (mode == kModeA) start = frames.a;
  if (mode == kModeB) start = frames.b;
  if (mode == kModeC) start = frames.c;
  // Runs are 8 frames per facing: family 2 in mode C facing right starts at 16 + 8 = 24.
  return start < 0 ? -1 : start + 8 * facing;
}

// Unlike the base version, falling back does nothing, holding restarts the in-place run, and only
// side 0 advances.
void SiegeTrapUnit::MarchStep(SiegeGrid& grid, int32_t cell, int32_t speed) {
  if (order_ == kAttack) {
    mode = kModeStatic;
  } else if (order_ == kHold) {
    Restart(kModeC);
  } else if (order_ == kAdvance && side == 0) {
    Advance(grid, cell, speed);
  }
}

void SiegeTrapUnit::Walk(int32_t dColumn, int32_t dRow) {
  state = kWalking;
  if (dColumn == 0) {
    if (frames.c >= 0) Restart(kModeC);
  } else if (frames.a >= 0) {
    // A is preferred to B; a family with neither, such as 1 or 3, keeps its mode while moving.
    Restart(kModeA);
  } else if (frames.b >= 0) {
    Restart(kModeB);
  }
  arrived = false;
  // Runs even for a zero column change, so dRow counts here and the facing is worked out again.
  SetUnitGridCell(mapX + dColumn, mapY + dRow);
}

// Until the drawn position reaches the target the moving mode stays. The mode is then set
// directly, not through Restart, since this runs on every screen step and would otherwise restart
// the animation each time. Family 6 stays static until fired.
void SiegeTrapUnit::Update(int32_t) {
  if (screenX != targetX || screenY != targetY) return;
  const int32_t family = TrapFamily(trap);
  if (family == 0 || family == 1 || family == 3 || order_ == kAttack) {
    mode = kModeStatic;
  } else if (family == 6 && !fired) {
    mode = kModeStatic;
  } else {
    mode = kModeC;
  }
  arrived = true;
}

}  // namespace siege
