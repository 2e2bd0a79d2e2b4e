// The flow of one board stratagem use: the apply step of each target kind with the protection
// question, the end of a use that had no effect or was blocked, and the computer's use.
#pragma once

#include <cstdint>

void ApplyMethodNoTarget();
void ApplyMethodCell();
void ApplyMethodRivalMaster();
void ApplyMethodAnyMaster();
void ApplyMethodRivalCity();
void ApplyMethodOwnCity();
void ApplyMethodGeneral();

// Plays "snd\NNN.wav" numbered card + 200 when that file exists.
void PlayMethodSound(int32_t card);
// The no-effect banner: the master's card did nothing; the turn goes back to the roll.
void ShowMethodNoEffect(int32_t master, int32_t card);
// End of a use whose effect routine failed: the reduced cost is still paid.
void FinishMethodUse(int32_t targetMaster);
// The use was blocked by a protection card (value1 the protector, value2 his card).
void ShowMethodFailure();
// The computer's use: card, user general, SelectedMethodSlot and targets are filled by the caller.
void UseMethodAi();

// Asks whether the target's owner spends his protection card (35 masters, 36 cities) against the
// card in play; 1 blocks. Asked only when he holds it.
int AskMethodProtectionAnswer(int32_t protector, int32_t protectionCard);
