// Services the board loop, the board screen and the board chat call whose own code is not in the
// program yet: the network game layer, the computer player, the stratagems and the cheat
// console. Each does what a game on one machine needs of it
// and no more (standins.h and standins_rules.h have the rest).
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/events/cheat_console.h"
#include "board/standins_rules.h"
#include "netplay/net_game.h"

// ---- Network game (one machine: never a network game) --------------------------------------------

// The network services are the network layer's (netplay/net_game.h).
extern char QuickPhrases[12][16];
void ReportNetGameResult();
// The online result record's city total (set at the board's start).
extern int32_t NetResultCityTotal;

// ---- Computer player and stratagems --------------------------------------------------------------


// ---- Screens the board opens ---------------------------------------------------------------------

