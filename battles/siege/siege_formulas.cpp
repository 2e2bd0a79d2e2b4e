/*
 * Turns the soldiers, strengths, traps and wall of one round into losses, wall damage, speed and
 * charge numbers. Trap records are first reduced to a multiplier, a sum or a best level per
 * family; the round functions combine these with the head counts, truncate, and mostly pass the
 * result through Jitter. Index 0 is the attacker and 1 the defender throughout. Nothing is stored
 * between calls except the position in the draw stream, so callers must keep the order of calls
 * fixed.
 */
#include "battles/siege/siege_formulas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/input_poll.h"

namespace siege {

namespace {

bool HasFamily(const SiegeTrapSide& side, int32_t family) {
  int32_t level[kTrapFamilies];
  BestTrapLevels(side, level);
  return family >= 0 && family < kTrapFamilies && level[family] != -1;
}

int32_t ClampToInt(double value) {
  if (!(value > 0.0)) return 0;  // NaN and negatives
  // Casting an out-of-range double to int32_t is undefined behaviour, so large values saturate
  // before the cast.
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

SiegeDraw GameDraw() {
  return [](uint32_t n) { return RandomBelow(n); };
}

int32_t SiegeTrapBonus(const SiegeTrapSide& side) { return side.boosted ? 20 : 0; }

// The float constant lies just under 0.01, so whole results drop by one: power 50 with no bonus
// gives 49.99..., hence 49. Rounding or a double 0.01 would change the outcome.
int32_t ScaledTrapPower(int32_t bonus, int32_t power) {
  const double v = static_cast<double>(bonus + 100) * static_cast<double>(kHundredth) * static_cast<double>(power);
  return static_cast<int32_t>(std::trunc(v));
}

double ComputeSiegeTrapPower(const SiegeTrapSide& side, int32_t family, int32_t base, bool boost) {
  if (base == 0) return 1.0;  // no caller passes 0; a zero base would divide by zero
  const int32_t bonus = SiegeTrapBonus(side);
  double product = 1.0;
  for (int32_t l = 0; l < kLanes; ++l) {
    const int32_t t = side.traps[l];
    // A lane without this family contributes plain base, which the final division cancels. One
    // trap of power 50 with base 100 and no boost gives 51 x 100 x 100 / 1000000 = 0.51.
    const int32_t x = (t >= 0 && TrapFamily(t) == family) ? ScaledTrapPower(bonus, side.power[l]) : 0;
    product *= static_cast<double>(boost ? base + x : base - x);
  }
  const double b = static_cast<double>(base);
  return product / (b * b * b);
}

int32_t SumSiegeTrapPower(const SiegeTrapSide& side) {
  const int32_t bonus = SiegeTrapBonus(side);
  int32_t sum = 0;
  for (int32_t l = 0; l < kLanes; ++l) {
    const int32_t t = side.traps[l];
    if (t < 0 || TrapFamily(t) != 4) continue;
    const double v = static_cast<double>(bonus + 100) * static_cast<double>(kHundredth) *
                         static_cast<double>(side.power[l]) +
                     static_cast<double>(sum);
    // Truncates after every lane: powers 50 and 30 without the bonus run 49, then 78, not 80.
    sum = static_cast<int32_t>(std::trunc(v));
  }
  return sum;
}

void BestTrapLevels(const SiegeTrapSide& side, int32_t level[kTrapFamilies]) {
  for (int32_t f = 0; f < kTrapFamilies; ++f) level[f] = -1;
  for (int32_t l = 0; l < kLanes; ++l) {
    const int32_t t = side.traps[l];
    // Keeps the family index inside level[], which has room for ids 0 to 23 only.
    if (t < 0 || t >= 3 * kTrapFamilies) continue;
    level[TrapFamily(t)] = std::max(level[TrapFamily(t)], TrapLevel(t));
  }
}

int32_t Jitter(int32_t d, const SiegeDraw& draw) {
  if (d <= 0) return 0;
  // Separate statements fix which draw comes first. For d = 100 each part is 0 to 9, so the result
  // is 91 to 109; for d of 1 to 10 nothing changes, yet both draws are still used up.
  const uint32_t up = static_cast<uint32_t>(draw(static_cast<uint32_t>(d))) / 10u;
  const uint32_t down = static_cast<uint32_t>(draw(static_cast<uint32_t>(d))) / 10u;
  return d + static_cast<int32_t>(up) - static_cast<int32_t>(down);
}

int32_t SiegeStrength(int32_t skill0, int32_t skill1, int32_t skill2) { return 3 * skill0 + skill1 + skill2; }

int32_t SiegeUnitSizeFor(int32_t defenders) {
  // Rounds up: 1200 defenders give 100, 1201 give 101.
  const int32_t blocks = defenders <= 0 ? 0 : (defenders + 11) / 12;
  return std::max(100, blocks);
}

int32_t ChargeThreshold(int32_t stored, bool laneSkill) {
  if (!laneSkill) return stored;
  return static_cast<int32_t>(std::trunc(static_cast<double>(stored) * 0.6666666666666666));
}

namespace {

// (S + 2 x sum) x N in 64 bits, never negative.
double StrengthProduct(int32_t strength, int32_t trapSum, int32_t soldiers) {
  const int64_t x = (static_cast<int64_t>(strength) + 2 * static_cast<int64_t>(trapSum)) * soldiers;
  return static_cast<double>(std::max<int64_t>(0, x));
}

// trunc(factor x sqrt(x x 0.002f x m^0.8) x (m + 5000) x 1/15000), left to right.
int32_t PoolBase(double factor, double x, int32_t powerOf, int32_t m) {
  // With x = 300 x 1024 and both powerOf and m at 1024, the root is about 396.6 and the result
  // 159.
  const double root = std::sqrt(x * static_cast<double>(kPoolScale) * std::pow(static_cast<double>(powerOf), 0.8));
  const double d = factor * root * static_cast<double>(static_cast<int64_t>(m) + 5000) * kOneFifteenThousandth;
  return ClampToInt(std::trunc(d));
}

}  // namespace

int32_t AttackerLossPool(const SiegeRoundInput& in, const SiegeDraw& draw) {
  const int32_t n0 = std::max(0, in.soldiers[0]);
  const int32_t n1 = std::max(0, in.soldiers[1]);
  // Attackers beyond eight per defender don't raise m: 10000 against 500 count as 4000. The full
  // n0 still goes into the power term.
  const int32_t m = static_cast<int32_t>(std::min<int64_t>(n0, 8 * static_cast<int64_t>(n1)));
  const double x = StrengthProduct(in.strength[1], SumSiegeTrapPower(in.traps[1]), n1);
  const double factor = ComputeSiegeTrapPower(in.traps[1], 2, 100, false);
  return Jitter(PoolBase(factor, x, n0, m), draw);
}

int32_t DefenderLossPool(const SiegeRoundInput& in, const SiegeDraw& draw, int32_t* breachWall) {
  const int32_t n0 = std::max(0, in.soldiers[0]);
  const int32_t n1 = std::max(0, in.soldiers[1]);
  const int32_t sum = SumSiegeTrapPower(in.traps[0]);
  int32_t w = 0;
  if (in.phase == 3) {
    const double s = static_cast<double>(static_cast<int64_t>(in.strength[0]) + 2 * static_cast<int64_t>(sum));
    const double inner = s * static_cast<double>(kPoolScale) * static_cast<double>(n0);
    // Drawn before the pool, and even when breachWall is null, so the pool's draws keep their
    // place in the stream.
    w = Jitter(ClampToInt(std::trunc(std::sqrt(std::max(0.0, inner)))), draw);
  }
  if (breachWall != nullptr) *breachWall = w;
  const int32_t m = std::min(n0, n1);
  const double x = StrengthProduct(in.strength[0], sum, n0);
  const double factor = ComputeSiegeTrapPower(in.traps[0], 2, 100, false);
  int32_t pool = Jitter(PoolBase(factor, x, m, m), draw);
  // Divides after the jitter, so a pool of 159 becomes 144 to 174 and then 28 to 34.
  if (in.wallStanding) pool /= 5;
  return pool;
}

int32_t ComputeMarchSpeed(const SiegeRoundInput& in, const SiegeDraw& draw) {
  int32_t speed = 2;
  const int32_t r = draw(101);
  if (HasFamily(in.traps[0], 0) &&
      (1.0 - ComputeSiegeTrapPower(in.traps[0], 0, 100, false)) * 100.0 > static_cast<double>(r)) {
    speed = 4;
  }
  // Drawn whether or not either side has the trap, so the stream advances equally on all machines.
  const int32_t r2 = draw(101);
  if (HasFamily(in.traps[1], 1) &&
      (1.0 - ComputeSiegeTrapPower(in.traps[1], 1, 100, false)) * 100.0 > static_cast<double>(r2)) {
    speed -= 1;
  }
  return speed;
}

int32_t ComputeSiegeEngineDamage(const SiegeRoundInput& in, const SiegeDraw& draw) {
  if (!HasFamily(in.traps[0], 7)) return 0;
  // One trap of power 30 scales to 29, giving 59 / 30 x 10, truncated to 19 before jitter. Several
  // traps multiply rather than add.
  return Jitter(ClampToInt(std::trunc(ComputeSiegeTrapPower(in.traps[0], 7, 30, true) * 10.0)), draw);
}

int32_t ComputeBreachWallDamage(const SiegeRoundInput& in, const SiegeDraw& draw) {
  if (!HasFamily(in.traps[0], 6)) return 0;
  return Jitter(ClampToInt(std::trunc(ComputeSiegeTrapPower(in.traps[0], 6, 20, true) * 40.0)), draw);
}

int32_t ComputeWallTrapBonus(const SiegeRoundInput& in) {
  if (!HasFamily(in.traps[1], 3)) return 0;
  // The product is the whole raised wall, so the old wall is subtracted: 1000 with one trap of
  // power 30 becomes 1966, a bonus of 966.
  const double raised = ComputeSiegeTrapPower(in.traps[1], 3, 30, true) * static_cast<double>(in.wall);
  return ClampToInt(std::trunc(raised)) - in.wall;
}

void ComputeTrapFireLosses(const SiegeRoundInput& in, const SiegeDraw& draw, int32_t fire[2]) {
  for (int32_t s = 0; s < 2; ++s) {
    const int32_t o = 1 - s;
    fire[s] = 0;
    if (!HasFamily(in.traps[s], 5)) continue;
    const double guard = ComputeSiegeTrapPower(in.traps[o], 3, 100, false);
    const double burn = static_cast<double>(static_cast<float>(ComputeSiegeTrapPower(in.traps[s], 5, 100, true)));
    // Integer division: fewer than 40 men lose nothing. 1000 men give 25, times 1.49 for a power
    // 50 fire trap, so 37; an opposing family-3 trap of power 50 lowers that to 18.
    const double d = guard * burn * static_cast<double>(std::max(0, in.soldiers[o]) / 40);
    fire[s] = Jitter(ClampToInt(std::trunc(d)), draw);
  }
}

// Skill 75 yields as many kills as the other side has men; higher skill yields more, as no cap is
// applied here.
int32_t ComputeChargeKills(int32_t troopSkill, int32_t otherSoldiers) {
  const double k = static_cast<double>(troopSkill + 75) * static_cast<double>(kChargeScale) *
                   static_cast<double>(std::max(0, otherSoldiers));
  return ClampToInt(std::trunc(k));
}

int32_t SoldierStrengthLevel(int32_t men, int32_t unitSize) {
  if (unitSize <= 0) return 0;
  if (men > unitSize) return 8;
  // Half a unit gives 3.5, so 3; a full one gives exactly 8. An empty block gives -1, which the
  // next line lifts to 0.
  const float level = static_cast<float>(men) / static_cast<float>(unitSize) * 9.0f - 1.0f;
  return std::max(0, static_cast<int32_t>(level));
}

}  // namespace siege
