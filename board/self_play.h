// Self-play: a whole game with every master on computer control, headless, from a seed. The real
// program runs it instead of the start menu when LR_SELFPLAY is set; each game day the records are
// checked and a digest line written, so two runs of one seed can be compared byte for byte.
#pragma once

#include <cstdint>
#include <string>

struct SelfPlaySettings {
  int active = 0;
  int story = 0;       // 1: a story game of `master`; 0: a free game on `map`
  int master = 0;
  int map = 0;
  uint32_t seed = 1;
  int32_t days = 30;   // the game stops once this day is reached
  std::string outDir;  // digest.txt and the final saved game go here ("" = the writable folder)
};

// Reads LR_SELFPLAY ("story:M" or "free:MAP"), LR_SEED, LR_SELFPLAY_DAYS and LR_SELFPLAY_OUT.
// Returns 0 and says why on stderr when a setting is malformed.
int ReadSelfPlaySettings(SelfPlaySettings* out);
// Plays the game: 0 when it reached its day limit or its end with every check passed, 1 when a check
// failed (the broken rule is in the digest and on stderr), 2 when the game could not be set up.
int RunSelfPlay(const SelfPlaySettings& settings);
// Called by the board loop after every turn: keeps every seat on computer control, checks the
// records and writes the digest when a new day began, and ends the game at the day limit.
void SelfPlayAfterTurn();
// 1 while a self-play game runs (screens that would wait for a human close on their own anyway).
int SelfPlayRunning();
