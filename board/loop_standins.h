// Services the board loop, the board screen and the board chat call whose own code is not in the
// program yet: the network game layer, the computer player, the stratagems, and the mission,
// information and cheat screens. Each does what a game on one machine needs of it
// and no more (standins.h and standins_rules.h have the rest).
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/standins_rules.h"

// ---- Network game (one machine: never a network game) --------------------------------------------

// The seat records of a network game (NetSeats, OwnSeat) are in standins_rules.h.
using NetSeat = NetSeatRecord;
extern char QuickPhrases[12][16];

int CheckNetLink();
void ReplayRemoteAction();
void ExchangeDataChecksums();
void DistributeStartItems();
void ReportNetGameResult();
void DrawDecisionTimer(int32_t counting);
int IsDecisionTimeUp();
void RelayToClients(const void* packet, size_t size);
// The online result record's city total (set at the board's start).
extern int32_t NetResultCityTotal;

// ---- Computer player and stratagems --------------------------------------------------------------

void UseMethod();
extern int32_t AiChoiceFlag;  // a flag of the computer player's choices, reset when the board opens

// ---- Screens the board opens ---------------------------------------------------------------------

void ShowMission();
void SlideCardStrip();
void RunInfoScreens(int master);
void RunCheatConsole();
