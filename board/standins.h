// Services that game set-up and the start menu call whose own screens and rules are not in the
// program yet. Each does what a game on one machine needs of it and no more: venues and battles
// return at once and the network never runs a game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_chat.h"     // the board chat and redraw
#include "board/board_loop.h"     // the board loop's reset after a loaded game
#include "board/board_screen.h"   // the board panel
#include "board/loop_standins.h"  // the network services the board loop calls

// The stratagem target pick: 1 where a map object may be picked (parallel to the object list).
extern int32_t MethodPickHighlight[256];

// Every stand-in that stands for a screen or a rule of its own notes its call here (name and
// arguments), so tests can see what the board engine asked for and in which order.
extern std::vector<std::string> StandinCallLog;
void NoteStandinCall(const char* name, int a = -1, int b = -1);
// Answers the walk-by and battle stand-ins give, first to last, for tests of their call sites;
// when empty the walk-by pays the toll and a battle ends the walk-by.
extern std::vector<int> StandinAnswers;

// Venue tables loaded with a new story game.
void LoadKongfuData(int stage);
void LoadBookTable(int stage);

// Screens of the start menu's other buttons.
// The free-game choice: fills seats, king, map and the victory condition; 0 when cancelled.
int FreeGameSetup(int32_t seats[4], int32_t* king, int32_t* map, int32_t* victoryKind, int32_t* victoryParam);

// Network play and the internet lobby (no online game in this program yet).
extern void* HostedGameRecord;
extern void* JoinedGameRecord;
void RunLobby();
int StartOnlineSession();
void EndOnlineSession();
void PrepareNetGameData();
void FreeNetBuffers();
void ShowNetGameEnd();


// ---- What the turn, the dice, the walk and the arrival call of parts not yet in the program ----

// Events and road gates.
void RunNormalEvent();
void RunPersonalEvent();
void CollectPassBonus();
int FindGateNextTo(int32_t cell);  // -1 none
int OpenRoadGate(int master, int gate);
void RemoveRoadGate(int gate);
// Venues.
void GatherDiceGamblePlayers();
void GatherHorseRacePlayers();
void RunWeaponStore();
void RunMethodStore();
void RunTrapStore();
void RunBlueprintStore();
void RunHospital();
void RunKongfuStore();
void RunBookstore();
void RunHotel();
void RunBank(int master);
void RunSoldierDraft();
void RunCityScreen(int city, int mode);
// Walk-by, battles and the computer at its own city.
int RunWalkBy(int master, int city);      // 0 duel, 1 field war, 2 siege, 3 toll, else nothing
int RunDuel(int master, int city);        // 0: the walk-by is shown again
int FieldWarEntry(int master, int city);
int EnterSiege(int master, int city);
// The stratagem flow's computer entry.
// Network game services (a game on one machine: never a network game).
extern int32_t OwnMaster;
extern int32_t IsNetServer;
extern int32_t NetOutcome[4];
extern int32_t DecisionTimeUp;
int NetSeatInUse(int seat);
int SyncBarrier(int point, int line);
void SendNetMessage(int32_t type, const void* payload, int32_t length);
void SendNetMessage4(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2, const void* p3, int32_t l3,
                     const void* p4, int32_t l4);
int WaitForRemoteAction(int redrawBoard, int endOnTurnOver);
void WaitForRemoteCityVisit(int city);
void StartDecisionTimer(int row, int x, int y);
void UpdateNetChat();


// ---- Network play services the system menu uses (a game on one machine never runs one) ---------

extern int32_t DecisionSpeed;
// DecisionSpeed := the mean choice of the seats in use; returns it.
int32_t ComputeDecisionSpeed();
void SendNetMessage2(int32_t type, const void* piece1, int32_t length1, const void* piece2, int32_t length2);
// ---- What the stratagem flow calls of parts not yet in the program -----------------------------

// Stratagem messages of a network game (a game on one machine sends none).
extern int32_t NetYesNoValue;
void SendMethodSucceeded();
void SendMethodFailed();
void AskMethodProtection();
void SendMethodBlocked();
