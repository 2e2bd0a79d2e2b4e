// Services the day step, the toll and the end screens call whose own parts are not in the program
// yet: the level-up screen of the battles, the board chat and the network seats. Each
// does what a game on one machine needs of it and no more.
#pragma once

#include <cstdint>

// ---- Battles -------------------------------------------------------------------------------------
// After a general reached a new level: the level-up panel (battles/screens/level_up.h).
void LevelUpScreen(int32_t general);

// The board chat (AddChatLine) and the network seats are the network layer's.
#include "netplay/net_game.h"
#include "netplay/net_standins.h"
