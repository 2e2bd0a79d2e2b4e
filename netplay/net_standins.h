// Services of the board engine that the network layer calls and that the program does not have
// yet. Each does what the layer's tests and a game on these machines need of it and no more; the
// board's own versions replace them as they arrive.
#pragma once

#include <cstdint>
#include <mutex>

#include "board/dice.h"
#include "board/standins.h"

#include "board/board_chat.h"
#include "board/loop_standins.h"

// Steps of a stratagem's use.
void PlayMethodSound(int32_t card);
void FinishMethodUse(int32_t targetMaster);
void ShowMethodFailure();
void PayMethodCost(int32_t card, int32_t userGeneral, int32_t target, int32_t flag);
void MethodResultNoTarget();
void MethodResultAnyMaster();
void MethodResultRivalMaster();
void MethodResultOwnCity();
void MethodResultRivalCity();
void MethodResultGeneral();

// Level of an account's experience: (floor(sqrt(200 x experience + 2500)) + 50) div 100.
int32_t LevelFromExperience(int32_t experience);
