// The level-up panel: a general who has just risen a level is shown over the board with his
// portrait, his old and new level and each value that grows; when the panel closes, his growth
// for the level is added to his record (each value capped at 200).
#pragma once

#include <cstdint>

// The figures the panel shows, before and after the growth (values without the weapon's bonus).
struct LevelUpFigures {
  int32_t level[2];
  int32_t maxHp[2];
  int32_t force[2];
  int32_t intelligence[2];
  int32_t troopSkill[3][2];
};
LevelUpFigures ComputeLevelUpFigures(int32_t general);

// How the panel closes: waiting for OK (the player's own general on one machine) or by itself.
enum class LevelUpClose { AwaitOk, Timed };
LevelUpClose LevelUpCloseRule(int32_t general);
// How long the panel stays open at most, in ms.
uint32_t LevelUpOpenTime(int32_t general);

// Adds the general's growth for his new level (max HP, force, intelligence, the three troop
// skills; each capped at 200).
void ApplyLevelGrowth(int32_t general);

// Modal. Requires that the general's level has just been raised by one and his growth not applied;
// applies it once, whichever way the panel closes.
void LevelUpScreen(int32_t general);
