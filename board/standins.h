// Services that game set-up and the start menu call whose own screens and rules are not in the
// program yet. Each does what a game on one machine needs of it and no more: venues and battles
// return at once, the network never runs a game, the board loop only shows the board and records
// the game's state.
#pragma once

#include <cstdint>

// Map view (camera on a cell).
extern int32_t ViewOriginX, ViewOriginY, CameraColumn, CameraRow;
void CenterViewOnCell(int32_t cell);
void RecenterView();

// Calendar and turn order.
void ComputeGameDate(struct GameDateRecord* date, int32_t dayCount);
void NextTurn();

// Music tracks "bgm\%.3d.mp3".
void PlayMusicTrack(int track, int loop);

// Stage texts, portraits, building pictures, influence and rule caches of the board.
void ShowStageIntro(int stage);
void RefreshBuildingPictures();
void RefreshGeneralPortraits();
void FreeGeneralPortraits();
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

// The network game's end screen (the network services themselves are in netplay/net_game.h).
void ShowNetGameEnd();

// The board loop: runs one game until it ends.
void BoardLoop();
// Writes the running game's state (seats, stage, map, marked cells, object order) as text to the
// file named by LR_STATE_DUMP, appending one block per game; nothing when it is not set.
void DumpGameState(const char* label);
