// The field war from the walk-by to the end of the visit: both sides' set-up screens, the owner's
// meet-or-give-up, the give-up fine, the battle (fought here, or watched while another machine
// fights it), the survivors and unused cards given back, the result and the aftermath.
#pragma once

#include <cstdint>

// The walk-by's entry (board/turn/battle_entries.h): 0 when the attacker cancelled (the walk-by
// asks again), 1 when the visit is settled.
int FieldWarEntry(int master, int city);

// Commits one side of the field-war record: master, controller, pool, soldiers taken from the
// master or city, and the master's field-war cards taken out of his hand.
void FillFieldWarSide(int32_t attacker, int32_t city, int side);

// The fine a city owner pays who does not meet a field war (network: a fixed formula; otherwise a
// draw of 300-799), always leaving the city at least one soldier.
int32_t FieldWarGiveUpFine(int32_t citySoldiers, int network);
// The owner gives up: the fine's message (naming the city's first garrison general, or the owner
// when the garrison is empty) and the fine taken from the city's soldiers (lost). The fine.
int32_t FieldWarGiveUp(int32_t city);

// After the battle: the unused cards back to their masters, the survivors back to the attacker
// and the city, then each side's soldiers in the record become its losses (from `before`, the
// committed counts).
void FieldWarGiveBack(int32_t attacker, int32_t city, const int32_t before[2]);

// Runs the battle on the record FieldWarSetup: lock-step with another machine (network), with the
// screen (shown) or at once. Writes each side's survivors and unused cards back into the record.
// 0 side 0 won, 1 side 1 won, 2 a draw.
int RunFieldWar(int32_t city, int network, int shown);

// Money, message, HP, experience, fame and relation after a fought field war.
void FieldWarExperience(int32_t attacker, int32_t city, int32_t result);
