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
  int loadSlot = -1;   // 0-8: go on with the game saved in that slot instead of a new one
  uint32_t seed = 1;
  int32_t days = 30;   // the game stops once this day is reached
  int32_t saveDay = -1;  // on reaching this day: save to slot 8 and out/day_D.sav, then reseed
  uint32_t clockStep = 1;  // virtual milliseconds per clock reading
  int draw = 1;            // 0: nothing is drawn or presented (the game is the same)
  int32_t warChest = 0;    // soldiers every master is given at the start of a new game
  int winLine = -1;        // a free game: -1 the stage's own condition, 0-4 that win line of the map
  std::string outDir;  // digest.txt, counts.txt, speed.txt and final.sav go here ("" = the writable folder)
};

// Reads LR_SELFPLAY ("story:M", "free:MAP" or "load:SLOT"), LR_SEED, LR_SELFPLAY_DAYS,
// LR_SELFPLAY_SAVE_DAY, LR_SELFPLAY_STEP, LR_SELFPLAY_DRAW, LR_SELFPLAY_WIN (a free game plays
// that win line of its map, as a player picks one on the free-game screen), LR_SELFPLAY_SOLDIERS (a
// war chest of soldiers for every master of a new game) and LR_SELFPLAY_OUT. A loaded game is reseeded with
// LR_SEED once its board opens, as the run that saved it was reseeded on its save day, so both go
// on alike. Returns 0 and says why on stderr when a setting is malformed.
int ReadSelfPlaySettings(SelfPlaySettings* out);
// Plays the game: 0 when it reached its day limit or its end with every check passed, 1 when a check
// failed (the broken rule is in the digest and on stderr), 2 when the game could not be set up.
int RunSelfPlay(const SelfPlaySettings& settings);
// Called by the board loop when it opens and after every turn: keeps every seat on computer
// control; when a new day began checks the records, writes the digest, saves and reseeds on the
// save day, and ends the game at the day limit.
void SelfPlayAfterTurn();
// Called by the board loop when the stage ends (won or lost): notes how, for counts.txt.
void SelfPlayStageEnded();
// What the battles of this run came to, for counts.txt (the battles add to it).
struct BattleTally {
  int32_t duels = 0;             // fought to a result
  int32_t duelResults[3] = {};   // the attacker won, the owner's fighter won, a draw
  int32_t duelsRefused = 0;      // the owner gave up and paid in soldiers
  int32_t killed = 0;            // generals who died in a battle's aftermath
};
extern BattleTally BattleCounts;
// Called by the field war's entry: a field war fought (result 0 attacker won, 1 defender won, 2 a
// draw) or one the owner gave up (-1), for counts.txt.
void SelfPlayNoteFieldWar(int32_t result);
// 1 while a self-play game runs (screens that would wait for a human close on their own anyway).
int SelfPlayRunning();
