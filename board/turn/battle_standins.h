// The battles as the walk-by, the day step and the card costs reach them: BattleEntry, a table the
// battles fill at start-up (the battles include the board, not the other way round). Until they do
// (and for the entries the battles do not have yet) it holds the stand-ins below, which do what a
// game on one machine needs and no more: each battle notes its call and ends the walk-by, and a
// level-up adds the general's growth without a panel. The battle records themselves are the
// battles' (battles/battle_records.h).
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
// After a general rose a level (his growth not yet applied): shows it and applies it.
using LevelUpFn = void (*)(int32_t general);
struct BattleEntries {
  BattleEntryFn duel;
  BattleEntryFn fieldWar;
  BattleEntryFn siege;
  LevelUpFn levelUp;
};
extern BattleEntries BattleEntry;

// The duel is the battles' own (battles/duel/duel_front.h); its stand-in serves tests of the board
// that do not install the battles.
int DuelStandin(int master, int city);
int FieldWarEntry(int master, int city);
int EnterSiegeStandin(int master, int city);

// What the siege entries did since the program began, for the self-play report: sieges fought,
// then by result (attacker won, owner held, draw), then the entries that ended without a battle
// (stopped by a card, given up, fallen at once); and the cities that changed hands by a siege.
struct SiegeTallyCounts {
  int32_t fought, won, held, draw, stopped, givenUp, fell, taken;
};
extern SiegeTallyCounts SiegeTally;

// The level-up stand-in: adds the general's row of the per-level gains, shows nothing.
void LevelUpWithoutPanel(int32_t general);
