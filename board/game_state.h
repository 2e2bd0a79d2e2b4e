// The running game's state record, the seat table and the set-up of every kind of game: a new
// story game, a saved game, the next story stage and a free game.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/popup.h"  // PopupDelay, which set-up sets from the message speed
#include "foundation/records.h"

struct GameStateBlock {
  char saveDate[32];
  int32_t storyGame;
  int32_t chosenMaster;
  int32_t turnSeat;
  int32_t stage;  // -1: no stage loaded
  int32_t map;
  int32_t startYear;
  int32_t startDayOffset;
  int32_t DayCounter;
  int32_t interestRate;
  int32_t victoryKind;
  int32_t victoryParam;
  int32_t walkSpeed;
  int32_t messageSpeed;
  int32_t effectsLevel;
  int32_t musicLevel;
  int32_t humanBattles;
  int32_t computerBattles;
  int32_t extraTurn;
  int32_t storyTotal1;
  int32_t storyTotal2;
};
static_assert(sizeof(GameStateBlock) == 112);
static_assert(offsetof(GameStateBlock, storyGame) == 32);
static_assert(offsetof(GameStateBlock, DayCounter) == 60);
static_assert(offsetof(GameStateBlock, storyTotal2) == 108);

struct GameDateRecord {
  int32_t year;
  int32_t month;
  int32_t day;
};

constexpr int kSeatCount = 4;
constexpr int kStoryMasters = 3;
constexpr int kStagesPerStory = 13;
constexpr int kFreeStageBase = 39;  // a free game on map n plays stage n + 39
constexpr int kStageCount = 52;
// A stage's start year lies within +-kStartYearMost (read so from its key file, checked so in a
// saved game): far beyond any story, and small enough that every sum of dates stays in 32 bits.
constexpr int32_t kStartYearMost = 100000;
constexpr int kLevelGainWords = 6;

extern GameStateBlock GameState;
extern int32_t SeatTable[kSeatCount];
extern int32_t LevelGainTable[GENERAL_COUNT][kLevelGainWords];
extern GameDateRecord GameDate;
extern int32_t MissionPendingFlag;
extern int32_t LocalMaster;
extern int32_t CurrentMaster;
extern int32_t PanelRedrawFlag;
extern int32_t GameOverFlag;
extern int32_t NetGameFlag;
extern int32_t HostFlag;
extern int32_t ObjectPicturesLoaded;

// Each returns 1 when the game is set up and may be played, 0 when its data could not be read
// (a message has been shown and nothing of the game is left loaded).
int StartGame(int load, int slot);
int StartCurrentStage();
int StartFreeGame(int32_t seats[kSeatCount], int king, int map, int victoryKind, int victoryParam);

void SeatStageMasters();
// Puts a piece on the board for every seated master.
void AddSeatPieces();
void StartStageBoard(int fromSave, int previousStage, int keepOptions);
// The stage's victory condition ("Condition" of its key file): kind 0 with parameter -1 when the
// key is missing (logged).
void ReadStageCondition(int stage, int32_t* kind, int32_t* parameter);
void LoadMasterPositions(int stage);
void LoadGeneralBaseData();
void FreeGameResources();

// The board map of the current stage: the file named by the stage, checked and loaded, then the
// view recentred and the stage's city tables read. 0 when the map was refused.
int LoadStageMap(int keepObjects, int keepBuffers);
// The stage number for stage files: map + 39 on a machine of a joined network game.
int StageFileNumber();
// The stage a story master's run starts with (a "plotstage%.2d.txt" file may name another).
int StoryStartStage(int master, int* masterOut);
// Seat order of a free game: the king in seat 3, the others in order into seats 2, 1, 0.
void ArrangeFreeSeats(int32_t seats[kSeatCount], int king);
// Reads the six per-level gains of every general from the general table's cache.
void LoadLevelGains();
// The name of a saved-game slot.
void SavedGameName(char* out, int size, int slot);
