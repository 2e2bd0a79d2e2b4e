#pragma once
// The siege's two set-up screens on the shared choice frame. The attacker sends up to three of his
// party's generals along three lanes, may put one of his siege-attack traps on each lane and commits
// soldiers; the city owner does the same from the city's garrison, its soldiers and his defence
// traps, with the attacker's side shown read-only above. The choices are the sides of SiegeSetup.
#include <cstdint>

#include "a_lib/a_graph.h"
#include "foundation/picture_helpers.h"

namespace siege {

// The pictures and surfaces of both screens, held for the siege's set-up: "interface\acselect", the
// held-general card of "interface\citygenlist", "interface\hinttrap", the pool list, the two lane
// panels, the two soldier panels.
struct SiegeChoiceResources {
  SiegeChoiceResources();
  ~SiegeChoiceResources();
  SiegeChoiceResources(const SiegeChoiceResources&) = delete;
  SiegeChoiceResources& operator=(const SiegeChoiceResources&) = delete;
  PictureSet screen;
  PictureSet genList;
  PictureSet traps;
  A_SURFACE pool;
  A_SURFACE lanes[2];
  A_SURFACE soldiers[2];
};

// Screen positions.
constexpr int32_t SIEGE_POOL_X = 374, SIEGE_POOL_Y = 132, SIEGE_POOL_W = 392, SIEGE_POOL_H = 398, SIEGE_ROW_H = 57;
constexpr int32_t SIEGE_LANES_X = 35, SIEGE_LANES_Y[2] = {77, 344}, SIEGE_LANES_W = 283, SIEGE_LANES_H = 145;
constexpr int32_t SIEGE_SOLDIERS_X = 35, SIEGE_SOLDIERS_Y[2] = {222, 489}, SIEGE_SOLDIERS_W = 283,
                  SIEGE_SOLDIERS_H = 35;
constexpr int32_t SIEGE_TRAPS_X = 34, SIEGE_TRAPS_Y[2] = {262, 273};
constexpr int32_t SIEGE_LANE_PITCH = 47, SIEGE_TRAP_PITCH = 26;
// A general can be placed when his HP (with weapon) is over this: attacker, owner.
constexpr int32_t SIEGE_HP_LIMIT[2] = {50, 25};

// 1 when the screen committed the side, 0 when it was cancelled (or the game ended).
int32_t AttackerSetupScreen(SiegeChoiceResources& res, int32_t attacker, int32_t city);
int32_t DefenderSetupScreen(SiegeChoiceResources& res, int32_t attacker, int32_t city);

// 1 when at least one lane general is set and the side commits at least one soldier.
int32_t IsSiegeSideReady(int32_t side);

}  // namespace siege
