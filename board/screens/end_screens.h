// The screens that close a stage: a master's defeat, the winner's victory, the story stage score,
// the story's defeat and ending movies, and the score board "history\board.sav" with the ten best
// story and ten best free-game results.
#pragma once

#include <cstdint>

// One result of the score board; the file is the story table then the free table, 320 bytes.
struct ScoreBoardEntry {
  int32_t used;    // 1 used, 0 empty
  int32_t days;    // story: days played; free: the map number
  int32_t score;
  int32_t master;  // the game's chosen master
};
constexpr int kScoreBoardRows = 10;
struct ScoreBoardFile {
  ScoreBoardEntry story[kScoreBoardRows];
  ScoreBoardEntry free[kScoreBoardRows];
};
static_assert(sizeof(ScoreBoardFile) == 320);

// The board as last read, and the rank (0-9) the last entry took, 10 when it did not enter.
extern ScoreBoardFile ScoreBoard;
extern int32_t NewScoreRank;

void ShowMasterDefeated();
void ShowMasterVictory();
int32_t ComputeStoryScore(int32_t master);
// The stage score of StageWinner; returns the score.
int32_t ShowStoryScore();
// Reads the board (a missing or damaged file reads as two empty tables); unless master is -1
// inserts the score into the table of the running game's kind and writes the board back through
// a temporary file. Returns the new entry's rank, 10 when it did not enter (nothing written).
int32_t LoadSaveScoreBoard(int32_t master, int32_t score);
// The score board screen; master -1 only shows it.
void ShowScoreBoard(int32_t master, int32_t score);
void DrawScoreTables(int32_t master);
void PlayLoseMovie();
void PlayEndingMovie();
void ClearScreenBlack();
