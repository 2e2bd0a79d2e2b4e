// Services of the board engine that the network layer calls and that the program does not have
// yet. Each does what the layer's tests and a game on these machines need of it and no more; the
// board's own versions replace them as they arrive.
#pragma once

#include <cstdint>
#include <mutex>

#include "board/turn/dice.h"
#include "board/standins.h"

#include "board/turn/board_chat.h"
#include "board/loop_standins.h"

// The stratagem replay uses the board's own stratagem flow.
#include "board/cards/method_effects.h"
#include "board/cards/method_use.h"

// Level of an account's experience: (floor(sqrt(200 x experience + 2500)) + 50) div 100.
int32_t LevelFromExperience(int32_t experience);
