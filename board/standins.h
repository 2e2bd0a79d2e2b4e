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

// Portraits, building pictures, influence and rule caches of the board.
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

// The board loop: runs one game until it ends.
void BoardLoop();
// Writes the running game's state (seats, stage, map, marked cells, object order) as text to the
// file named by LR_STATE_DUMP, appending one block per game; nothing when it is not set.
void DumpGameState(const char* label);

// The board screen under a menu or popup, and the board loop's reset after a loaded game.
void RedrawBoardScreen();
void BoardLoopInit();

// ---- Network play services the system menu uses (a game on one machine never runs one) ---------

// One seat of a network game; the layout travels inside game messages.
struct NetSeat {
  int32_t inUse;
  int32_t isServer;
  uint32_t address;
  int32_t id;
  char name[16];
  int32_t master;
  int32_t speedChoice;  // decision speed choice 0-4, 5 no time limit
  int32_t startValue;
  int32_t state;        // 0 in play, 1 out of the game, 2 left
};
static_assert(sizeof(NetSeat) == 48);
extern NetSeat NetSeats[4];
extern int32_t OwnSeat;
extern int32_t OwnMaster;
extern int32_t DecisionSpeed;
// DecisionSpeed := the mean choice of the seats in use; returns it.
int32_t ComputeDecisionSpeed();
void SendNetMessage2(int32_t type, const void* piece1, int32_t length1, const void* piece2, int32_t length2);
void StartDecisionTimer(int32_t row, int32_t x, int32_t y);
void DrawDecisionTimer(int32_t counting);
int IsDecisionTimeUp();
void UpdateNetChat();
void ReportNetGameResult();
