#pragma once
// The numbers of a siege round, as pure functions over a small picture of the two sides. Every
// random draw goes through the draw function the caller passes (the game's seeded RandomBelow in a
// battle; a script in tests), in the order the round makes them. Floating point follows one recipe
// so that two machines and the silent and shown paths agree to the man: single-precision constants,
// double-precision intermediate values evaluated left to right, truncation toward zero at the end.
// The project builds with -ffp-contract=off and without fast-math for this reason.
#include <cstdint>
#include <functional>

namespace siege {

constexpr int32_t kLanes = 3;
constexpr int32_t kTrapFamilies = 8;
constexpr int32_t kNoTrap = -1;

// The single-precision constants of the rules, widened to double where they are used.
constexpr float kHundredth = 0.01f;          // 0.0099999998
constexpr float kPoolScale = 0.002f;         // 0.0020000001
constexpr float kChargeScale = 0.006666667f; // 0.0066666668
constexpr double kOneFifteenThousandth = 0.0000666666666666667;

// A draw below n: 0 for n = 0, else a value in 0..n-1 (the game's RandomBelow, or a script).
using SiegeDraw = std::function<int32_t(uint32_t)>;
SiegeDraw GameDraw();  // RandomBelow

// What the rules need of one side's traps: the lane trap ids (-1 none), each trap's power (the trap
// record's siege power) and whether the trap-boost card is active for the side.
struct SiegeTrapSide {
  int32_t traps[kLanes] = {kNoTrap, kNoTrap, kNoTrap};
  int32_t power[kLanes] = {0, 0, 0};
  bool boosted = false;
};

inline int32_t TrapFamily(int32_t trap) { return trap / 3; }
inline int32_t TrapLevel(int32_t trap) { return trap % 3; }

// 20 while the side's trap-boost card is active, else 0.
int32_t SiegeTrapBonus(const SiegeTrapSide& side);
// v(t): trunc((bonus + 100) x 0.01f x power).
int32_t ScaledTrapPower(int32_t bonus, int32_t power);
// The product over the lanes of (base +/- v) / base for the lanes holding a trap of family f; 1 when
// none does. boost adds, otherwise the scaled power is taken away.
double ComputeSiegeTrapPower(const SiegeTrapSide& side, int32_t family, int32_t base, bool boost);
// The family-4 traps' running sum: sum := trunc((bonus + 100) x 0.01f x power + sum), lanes in order.
int32_t SumSiegeTrapPower(const SiegeTrapSide& side);
// level[f] := the best level of the side's family-f traps, -1 none.
void BestTrapLevels(const SiegeTrapSide& side, int32_t level[kTrapFamilies]);

// d +/- ten percent: d + draw(d) / 10 - draw(d) / 10, the two draws in that order. d below 0 counts
// as 0 (no draw is asked for a negative count).
int32_t Jitter(int32_t d, const SiegeDraw& draw);

// The two sides as the round sees them.
struct SiegeRoundInput {
  int32_t soldiers[2] = {0, 0};  // N
  int32_t strength[2] = {0, 0};  // S
  SiegeTrapSide traps[2];
  int32_t phase = 2;             // 2 marching, 3 after the breach
  bool wallStanding = true;
  int32_t wall = 0;              // the defence the round works on
};

// 3 x lane 0 + lane 1 + lane 2 (an empty lane counts 0).
int32_t SiegeStrength(int32_t skill0, int32_t skill1, int32_t skill2);
// max(100, ceil(defenders / 12)).
int32_t SiegeUnitSizeFor(int32_t defenders);
// The charge threshold, two thirds of it (truncated) with the lane skill.
int32_t ChargeThreshold(int32_t stored, bool laneSkill);

// The attacker's pool P[0], dealt by the defender (two draws). Never negative.
int32_t AttackerLossPool(const SiegeRoundInput& in, const SiegeDraw& draw);
// The defender's pool P[1], dealt by the attacker; after the breach first the wall damage W (two
// draws, written to *breachWall, else 0 there), then the pool (two draws), a fifth of it while the
// wall stands. Never negative.
int32_t DefenderLossPool(const SiegeRoundInput& in, const SiegeDraw& draw, int32_t* breachWall);
// 1-4; always two draws.
int32_t ComputeMarchSpeed(const SiegeRoundInput& in, const SiegeDraw& draw);
// The siege engines' wall damage (family 7), 0 without them.
int32_t ComputeSiegeEngineDamage(const SiegeRoundInput& in, const SiegeDraw& draw);
// The breach-wall damage (family 6), 0 without them.
int32_t ComputeBreachWallDamage(const SiegeRoundInput& in, const SiegeDraw& draw);
// What the defender's family-3 traps add to the wall (no draw), 0 without them.
int32_t ComputeWallTrapBonus(const SiegeRoundInput& in);
// F[s]: what side s's fire (family 5) deals to the other side; side 0 first, each side's draws
// only when it has fire.
void ComputeTrapFireLosses(const SiegeRoundInput& in, const SiegeDraw& draw, int32_t fire[2]);
// K: trunc((troop skill + 75) x 0.006666667f x N[other]).
int32_t ComputeChargeKills(int32_t troopSkill, int32_t otherSoldiers);
// The block's strength level: 8 above the unit size, else trunc(men / unit x 9 - 1) in single
// precision, never below 0.
int32_t SoldierStrengthLevel(int32_t men, int32_t unitSize);

}  // namespace siege
