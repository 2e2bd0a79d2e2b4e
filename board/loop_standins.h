// Services the board loop, the board screen and the board chat call whose own code is not in the
// program yet: the network game layer, the rule queries, the end screens, the computer player, the
// stratagems, the mission, information and cheat screens, and the map view's scrolling and
// picking. Each does what a game on one machine needs of it and no more (standins.h has the rest).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Network game (one machine: never a network game) --------------------------------------------

// One seat of a network game (48 bytes; messages carry all four).
struct NetSeat {
  int32_t inUse;
  int32_t reserved[3];
  char name[16];
  int32_t master;
  int32_t decisionSpeed;
  int32_t startValue;
  int32_t state;  // 0 in play, 1 out of the game, 2 left
};
static_assert(sizeof(NetSeat) == 48);
extern NetSeat NetSeats[4];
extern int32_t OwnSeat;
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

// ---- Map view: drawing, scrolling and picking ----------------------------------------------------

extern uint32_t LastScrollTime;
void DrawBoardMapTargets(int32_t cell);
int ScrollViewByKey(int32_t cell, int direction);
int32_t ScreenToCell(int32_t x, int32_t y);
void PickMapObjectAtCursor(int32_t x, int32_t y);

// ---- Rules, end screens and stage texts ----------------------------------------------------------

int CheckVictory();
void EliminateMaster(int master);
int CountExistingCities();
void ShowMasterDefeated();
void ShowMasterVictory();
int ShowStoryScore();
void PlayEndingMovie();
void PlayLoseMovie();
void ShowStageEnding(int stage);

// ---- Computer player and stratagems --------------------------------------------------------------

void DistributeWeaponsAi(int master);
void AiUseMethod(int master);
void UseRescueMoneyCard(int master);
void UseMethod();
extern int32_t AiChoiceFlag;  // a flag of the computer player's choices, reset when the board opens

// ---- Screens the board opens ---------------------------------------------------------------------

void ShowMission();
void SlideCardStrip();
void RunInfoScreens(int master);
void RunCheatConsole();
