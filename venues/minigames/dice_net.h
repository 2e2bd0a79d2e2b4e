// What the dice gamble's silent resolution and its screen share about rolls in a network game.
#pragma once

#include <cstdint>

#include "venues/minigames/dice_gamble.h"

// The link check of a network game (CheckNetLink): 1 when the game is over for this machine.
int DiceLinkLost();
// Seats whose player dropped lose their human marks: the computer rolls for them from now on.
void RefreshDiceSeatKinds(DiceTable& t);
// Whether this machine draws the roll of that seat (always outside a network game).
int DrawsRollOf(const DiceTable& t, int32_t seat);

// A wait for that seat's roll or press ran out: a client takes the server for lost, the server
// drops the machine that should have rolled.
void GiveUpDiceWait(const DiceTable& t, int32_t seat);

// Waiting for the roll of one seat, bounded: past the remote wait limit the machine that should
// have rolled counts as gone (a client takes the server for lost; the server drops that player),
// and the roll passes to the machine that rolls for the computer.
struct DiceRollWait {
  DiceRollWait();
  // 1 with the roll (drawn here and sent, or arrived), 0 not yet, -1 the network game ended.
  int Poll(DiceTable& t, int32_t seat, int32_t* dieA, int32_t* dieB);
  uint32_t start;
};
