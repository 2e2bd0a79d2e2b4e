#pragma once
// The siege run: one siege between the two sides of the siege set-up record, resolved at once when
// battles are not shown, else played tick by tick on the siege screen (on a virtual clock without
// drawing when there is no back buffer), in lock step with the other player's machine when asked.
// The siege entry's launch calls it on the machine that runs the battle.
#include <cstdint>

namespace siege {

// The engine's shared values while a siege runs (0 phase: over).
extern int32_t SiegePhase;
extern int32_t SiegeTick;
extern int32_t SiegeUnitSize;
extern int32_t LocalSiegeSide;         // the side played at this machine, -1 none
extern uint8_t SiegeSideComputer[2];   // 1: the side is played by the computer
extern int32_t SiegeLockStep;

// Returns 0 when the attacker took the city, 1 when the defender held. Writes the survivors into the
// set-up record's soldier counts and the wall into *defence.
int32_t RunSiegeBattle(int32_t map, int32_t city, int32_t* defence, int32_t maxDefence, int32_t lockStep);

}  // namespace siege
