// The horse race's entry, which the race field's gathering calls. Until the race is in the program
// a one-machine stand-in (race_standin.cpp) hands every stake back as it came.
#pragma once

#include <cstdint>

// Plays the race with the four gathered seats; on return the stakes hold the final stakes.
void RunHorseRace(int32_t visitor, int32_t* participants, int32_t* stakes, int32_t* kinds);
