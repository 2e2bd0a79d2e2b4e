// Services that game set-up and the start menu call whose own screens and rules are not in the
// program yet. Each does what a game on one machine needs of it and no more: venues and battles
// return at once and the network never runs a game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/turn/board_chat.h"     // the board chat and redraw
#include "board/turn/board_loop.h"     // the board loop's reset after a loaded game
#include "board/turn/board_screen.h"   // the board panel
#include "board/loop_standins.h"  // the network services the board loop calls
#include "board/events/normal_events.h"    // events and road gates, which the arrival and the walk call
#include "board/events/personal_events.h"
#include "board/events/road_gates.h"
#include "netplay/net_game.h"
#include "venues/stores/item_stores.h"   // the venues arrival calls
#include "venues/stores/weapon_store.h"
#include "venues/services/bank.h"           // and the other venues
#include "venues/services/hospital.h"
#include "venues/services/hotel.h"
#include "venues/services/soldier_draft.h"
#include "venues/studies/book_store.h"     // the bookstore, the skill store and their tables
#include "venues/minigames/minigame_gathering.h"

// Every stand-in that stands for a screen or a rule of its own notes its call here (name and
// arguments), so tests can see what the board engine asked for and in which order.
extern std::vector<std::string> StandinCallLog;
void NoteStandinCall(const char* name, int a = -1, int b = -1);
// Answers the walk-by and battle stand-ins give, first to last, for tests of their call sites;
// when empty the walk-by pays the toll and a battle ends the walk-by.
extern std::vector<int> StandinAnswers;

// The network game's end screen (the network services themselves are in netplay/net_game.h).
void ShowNetGameEnd();


// ---- What the turn, the dice, the walk and the arrival call of parts not yet in the program ----

// Venues.
#include "venues/city/city_screen.h"  // RunCityScreen
// Walk-by, battles and the computer at its own city.
int RunDuel(int master, int city);        // 0: the walk-by is shown again
int FieldWarEntry(int master, int city);
int EnterSiege(int master, int city);
// The network game services are the network layer's (netplay/net_game.h).

// ---- Battle records the battle entries store and the walk-by's owner screens read -----------------
#include "battles/battle_records.h"
