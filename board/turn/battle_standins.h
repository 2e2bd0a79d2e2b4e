// The battles as the walk-by and the day step reach them, until the battles are in the program.
// The walk-by calls a battle through BattleEntry, a table the battles fill at start-up (the battles
// include the board, not the other way round); until they do, it holds the stand-ins below, which
// do what a game on one machine needs and no more: each notes its call and ends the walk-by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every stand-in notes its call here (name and arguments), so tests can see what the board engine
// asked for and in which order; the tests' network call recorders note theirs here too.
extern std::vector<std::string> StandinCallLog;
void NoteStandinCall(const char* name, int a = -1, int b = -1);
// Answers the battle stand-ins give, first to last, for tests of their call sites; when empty a
// battle ends the walk-by.
extern std::vector<int> StandinAnswers;

// ---- The three battle entries of the walk-by ------------------------------------------------------
// Each returns 0 when the walk-by is shown again.
using BattleEntryFn = int (*)(int master, int city);
struct BattleEntries {
  BattleEntryFn duel;
  BattleEntryFn fieldWar;
  BattleEntryFn siege;
};
extern BattleEntries BattleEntry;

int RunDuel(int master, int city);
int FieldWarEntry(int master, int city);
int EnterSiege(int master, int city);

// ---- Battle records the battle entries store and the walk-by's owner screens read -----------------
// Duel: attacker's general, owner's general. Field war and siege: the attacker's side, then the
// owner's (words as in board/computer/computer_player.h).
extern int32_t DuelSide[2];
extern int32_t FieldWarSetup[58];
extern int32_t SiegeSetup[66];

// After a general reached a new level: adds his row of the per-level gains (no screen yet).
void LevelUpScreen(int32_t general);
