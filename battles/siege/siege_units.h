#pragma once
// What stands on the siege grid: lane generals, lane traps and soldier blocks, with the grid itself
// and its projection. This is the model only: positions, orders, men and drawing modes. The siege
// screen draws from it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace siege {

constexpr int32_t kColumns = 40;
constexpr int32_t kRows = 12;
constexpr int32_t kCells = kColumns * kRows;
constexpr int32_t kWallColumn = 8;

enum SiegeOrder : int32_t { kHold = 0, kAdvance = 1, kAttack = 2, kFallBack = 3 };
enum SiegeUnitKind : int32_t { kGeneralUnit = 0, kSoldierUnit = 1, kTrapUnit = 2 };
enum SiegeUnitState : int32_t { kStanding = 0, kWalking = 1, kAttacking = 2, kWalkingBack = 3 };

struct ScreenPoint {
  int32_t x;
  int32_t y;
};
// A cell's map coordinates are (column + 12, row - 3); the screen is 20 x (mx - my), 10 x (mx + my).
inline int32_t MapX(int32_t column) { return column + 12; }
inline int32_t MapY(int32_t row) { return row - 3; }
inline ScreenPoint SiegeToScreen(int32_t mapX, int32_t mapY) { return {20 * (mapX - mapY), 10 * (mapX + mapY)}; }
inline int32_t CellIndex(int32_t column, int32_t row) { return row * kColumns + column; }

class SiegeUnit;

// 480 cells in row-major order, each holding at most one unit.
struct SiegeGrid {
  std::array<SiegeUnit*, kCells> cells{};
  SiegeUnit* At(int32_t column, int32_t row) const;
  bool Free(int32_t index) const { return index >= 0 && index < kCells && cells[static_cast<size_t>(index)] == nullptr; }
};

class SiegeUnit {
 public:
  virtual ~SiegeUnit() = default;
  // After a move; tick is the battle's tick counter.
  virtual void Update(int32_t tick) = 0;
  virtual int32_t TakeLosses(int32_t men) = 0;
  virtual int32_t AddMen(int32_t men);
  virtual bool IsDead() const = 0;
  // The round's march: by order, toward the wall.
  virtual void MarchStep(SiegeGrid& grid, int32_t cell, int32_t speed);
  virtual void PlaceAtCell(int32_t mapX, int32_t mapY);
  virtual void SetOrder(int32_t order) { order_ = order; }
  virtual void Walk(int32_t dColumn, int32_t dRow);
  virtual void WalkBack(int32_t dColumn, int32_t dRow);

  // Toward a cell: the grid position now, the screen position by StepUnitOnScreen.
  void SetUnitGridCell(int32_t mapX, int32_t mapY);
  // One screen step of at most (dx, dy) toward the target once interval ms passed since the last.
  void StepUnitOnScreen(uint32_t nowMs, uint32_t interval, int32_t dx, int32_t dy, int32_t tick);

  int32_t screenX = 0, screenY = 0;
  int32_t mapX = 0, mapY = 0;
  int32_t column = 0, row = 0;
  int32_t facing = 0;  // 0 left, 1 right
  bool arrived = false;
  int32_t targetX = 0, targetY = 0;
  int32_t order_ = kHold;
  int32_t kind = kGeneralUnit;
  int32_t side = 0;
  int32_t state = kStanding;
  uint32_t lastStepMs = 0;
  // Drawing only (the screen's animation): the frame within the state's run, its clock, the state
  // it was started for.
  int32_t animStep = 0;
  uint32_t animMs = 0;
  int32_t animState = -1;

 protected:
  void InitAt(int32_t unitKind, int32_t unitSide, int32_t mx, int32_t my, int32_t face);
  // The advance: the largest step of speed..1 columns whose cell is free and keeps column >= 8.
  // Returns false when no step fits.
  bool Advance(SiegeGrid& grid, int32_t cell, int32_t speed);
  void ArrivalTest(int32_t tick);
};

class SiegeGeneralUnit : public SiegeUnit {
 public:
  void Init(int32_t portrait, int32_t unitSide, int32_t mx, int32_t my, int32_t face);
  void Update(int32_t tick) override { ArrivalTest(tick); }
  int32_t TakeLosses(int32_t) override { return 0; }
  bool IsDead() const override { return false; }
  // The frames of the general's set for his state and facing: first and last.
  static void FramesFor(int32_t unitState, int32_t face, int32_t* first, int32_t* last);
  int32_t portrait = 0;
};

class SiegeSoldierUnit : public SiegeUnit {
 public:
  void Init(int32_t unitSide, int32_t mx, int32_t my, int32_t pictureKind, int32_t menCount, int32_t face,
            int32_t unitSize, const uint32_t* clockMs);
  void Update(int32_t tick) override { ArrivalTest(tick); }
  int32_t TakeLosses(int32_t n) override;
  int32_t AddMen(int32_t n) override;
  bool IsDead() const override { return men == 0; }
  // The standing frame of the soldier set for a facing and level.
  int32_t StandingFrame() const { return 45 * facing + level; }

  int32_t men = 0;
  int32_t pictureKind = 0;
  int32_t level = 0;
  int32_t walkingFrame = 9;
  uint32_t hitFlashEnd = 0, reinforceFlashEnd = 0;
  bool hitFlash = false, reinforceFlash = false;
  int32_t standingFrameLoaded = 0;  // the frame the two standing pictures hold

 private:
  void Relevel();
  int32_t unitSize_ = 100;
  const uint32_t* clock_ = nullptr;
};

// The frame starts of a trap family's animations: A moving, B moving, C in place, S static (-1 none).
struct TrapFrames {
  int32_t a, b, c, s;
};
TrapFrames TrapFramesOf(int32_t family);

enum TrapMode : int32_t { kModeA = 0, kModeB = 1, kModeC = 2, kModeStatic = 3 };

class SiegeTrapUnit : public SiegeUnit {
 public:
  void Init(int32_t unitSide, int32_t mx, int32_t my, int32_t trapId, int32_t face);
  void Update(int32_t tick) override;
  int32_t TakeLosses(int32_t) override { return 0; }
  bool IsDead() const override { return false; }
  void MarchStep(SiegeGrid& grid, int32_t cell, int32_t speed) override;
  void Walk(int32_t dColumn, int32_t dRow) override;
  // The frame of the static picture.
  int32_t StaticFrame() const;
  // The first frame of the running animation (by mode), -1 for the static picture.
  int32_t AnimationStart() const;

  int32_t trap = 0;
  TrapFrames frames{-1, -1, -1, -1};
  int32_t mode = kModeStatic;
  int32_t animationRestarts = 0;  // each restart of an animation (the screen restarts its frames)
  bool fired = false;             // family 6
  bool destroyed = false;
  bool glow = false;              // the trap-boost card's glow

 private:
  void Restart(int32_t newMode);
};

}  // namespace siege
