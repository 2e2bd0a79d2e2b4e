// The duel from the walk-by's choice to the end of the visit: both fighters chosen (or the owner
// gives up and pays a fine in soldiers), the fight shown, resolved at once or watched, the unplayed
// cards given back, the result shown and its aftermath: money, deaths, experience, an emptied city,
// fame.
#pragma once

#include <cstdint>

#include "battles/battle_records.h"

// 0 when the attacker cancelled (the walk-by asks again), 1 when the visit is settled.
int RunDuel(int master, int city);

// Commits one side of the duel: master, controller, city, pool and the master's duel cards (taken
// out of his hand).
void FillDuelSide(int32_t attacker, int32_t city, int side);

// The soldiers a city gives the attacker when its owner will not fight: a tenth of its soldiers and
// 200, at most all but one; 0 or less means no fine.
int32_t DuelGiveUpFine(int32_t citySoldiers);
// Pays the fine with its message; 1 when anything was paid.
int DuelGiveUp(int32_t attacker, int32_t city);

// Money, deaths, experience, an emptied city and fame after a duel with `result`.
void DuelAftermath(int32_t attacker, int32_t city, int32_t result);

// The engine: plays the fight of both filled sides on screen (ShowBattles) or resolves it at once,
// and returns the result (0 side 0 won, 1 side 1 won, 2 a draw).
int32_t FightDuel(int32_t warNamePicture, int32_t city, DuelSideRecord (&sides)[2], int32_t netDuel);
