// What ends a walk-by or a fight and what ends a stage: paying the toll, a general's death, a city
// left without generals, a master put out of the game, and the stage's victory check.
#pragma once

#include <cstdint>

// The master pays the toll at another master's city; short of cash he loses all of it and his
// most attached follower, or, with no follower, is marked in EliminatedMaster.
void PayToll(int32_t master, int32_t city);
// A master who could not pay what he owed: his most attached follower leaves him (message, sound,
// popup), or without one he is out of the game at the stage-end check.
void LoseFollowerOrGame(int32_t master);
// 1 when the general died (HP 0): he leaves his party or garrison slot (a lord keeps his party
// slot) and his death is shown with the cause's message.
int32_t CheckGeneralDeath(int32_t general, int32_t cause);
// 1 when no general is stationed in the city any more and it was abandoned.
int32_t AbandonEmptyCity(int32_t city);
// The master leaves the game: his cities are emptied and freed, his generals go to the reserve and
// those not bound to him leave.
void EliminateMaster(int32_t master);
// 1 when the stage ended (StageWon or StageLost set, StageWinner the winner or -1).
int32_t CheckVictory();
// A master's name as a terminated string.
const char* MasterName(int32_t master);
