// Services that game set-up and the start menu call whose own screens and rules are not in the
// program yet. Each does what a game on one machine needs of it and no more: venues and battles
// return at once and the network never runs a game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_chat.h"    // the board chat and redraw
#include "board/board_screen.h"  // the board panel

// Map view (camera on a cell) and the shared animation phases of flags (0 to 7) and piece
// effects (0 to 15), which every stage starts from 0.
extern int32_t ViewOriginX, ViewOriginY, CameraColumn, CameraRow;
extern int32_t AnimCount8, AnimCount16;
void CenterViewOnCell(int32_t cell);
void RecenterView();

// Every stand-in that stands for a screen or a rule of its own notes its call here (name and
// arguments), so tests can see what the board engine asked for and in which order.
extern std::vector<std::string> StandinCallLog;
void NoteStandinCall(const char* name, int a = -1, int b = -1);

// Day step (one day passes).
void AdvanceDay();
// Music tracks "bgm\%.3d.mp3".
void PlayMusicTrack(int track, int loop);

// Stage texts, portraits, building pictures, influence and rule caches of the board.
void ShowStageIntro(int stage);
void CheckCellKind10();
void ListExclusiveMethodUsers();
void RecomputeAllBuildingInfluence();
void RecomputeBuildingInfluence(int master);

// Venue tables loaded with a new story game.
void LoadKongfuData(int stage);
void LoadBookTable(int stage);

// Screens of the start menu's other buttons.
// The free-game choice: fills seats, king, map and the victory condition; 0 when cancelled.
int FreeGameSetup(int32_t seats[4], int32_t* king, int32_t* map, int32_t* victoryKind, int32_t* victoryParam);
int LoadMenu(int fromStartMenu);
void RunSystemMenu(int fromStartMenu);
void ShowScoreBoard(int master, int mode);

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

// Rule queries.
void WalkQuietly(int32_t cell, int32_t facing, int32_t steps);
int32_t BestAffinityFollower(int master);  // -1 none
int32_t RandomTrap();                      // -1 none
int32_t RandomWeapon(int32_t tier);        // -1 none
int32_t RandomMethod();                    // -1 none
int32_t RandomWarMethod();                 // -1 none
// Toll, death and elimination.
void PayToll(int master, int city);
void CheckGeneralDeath(int32_t general, int32_t cause);
// Map drawing.
void DrawBoardMap(int32_t cell);
void DrawBoardMapMoving(int32_t cell);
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
void AiVisitOwnCity(int master, int city);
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
