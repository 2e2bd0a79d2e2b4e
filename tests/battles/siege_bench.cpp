// Not a test: times one silent siege and the busiest tick of a shown siege at the largest armies the
// records allow, median of runs. Run by hand: build/tests/siege_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "battles/siege/siege_engine.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"

using namespace siege;
using Clock = std::chrono::steady_clock;

namespace {
SiegeInput Largest() {
  SiegeInput in;
  in.sides[0].soldiers = SOLDIERS_MAX;
  in.sides[1].soldiers = 1200;  // the smallest unit size: the most attacker blocks (10,000)
  for (auto& side : in.sides) {
    for (auto& lane : side.lanes) lane = {true, 0, 120, 3, false};
  }
  // Attackers that deal nothing keep the garrison alive, so the siege runs its full 11 rounds.
  for (auto& lane : in.sides[0].lanes) lane.troopSkill = 0;
  in.sides[0].traps.traps[0] = 21;  // siege engine
  in.sides[0].traps.power[0] = 40;
  in.sides[0].traps.traps[1] = 15;  // fire
  in.sides[0].traps.power[1] = 30;
  in.sides[1].traps.traps[0] = 16;  // fire
  in.sides[1].traps.power[0] = 30;
  in.wall = 300;
  in.maxWall = 300;
  return in;
}
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

int main() {
  std::vector<double> silent, busiest, whole;
  for (int run = 0; run < 9; ++run) {
    SeedRandom(static_cast<uint32_t>(run + 1));
    SiegeModel a(GameDraw());
    a.SetUp(Largest(), false);
    auto t0 = Clock::now();
    a.AutoResolve();
    silent.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());

    SeedRandom(static_cast<uint32_t>(run + 1));
    SiegeModel m(GameDraw());
    m.SetUp(Largest(), true);
    double worst = 0.0;
    auto w0 = Clock::now();
    while (!m.Over()) {
      auto s = Clock::now();
      m.Tick();
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - s).count());
    }
    whole.push_back(std::chrono::duration<double, std::milli>(Clock::now() - w0).count());
    busiest.push_back(worst);
    if (run == 0) {
      std::printf("blocks %zu, rounds %d, result %d, survivors %d / %d\n", m.blocks.size(), m.round, m.result,
                  m.soldiers[0], m.soldiers[1]);
    }
  }
  std::printf("silent siege: median %.1f us\n", Median(silent));
  std::printf("shown siege, busiest tick (model only): median %.3f ms; whole siege %.1f ms\n", Median(busiest),
              Median(whole));
  return 0;
}
