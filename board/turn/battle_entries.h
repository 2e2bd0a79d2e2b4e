// The battles as the walk-by, the day step and the card costs reach them: BattleEntry, a table the
// battles fill at start-up (the battles include the board, not the other way round; the program
// always installs them). A board without the battles (the board's own tests) gets the entries below:
// each battle notes its call and ends the walk-by, and a level-up adds the general's growth without
// a panel. The battle records themselves are the battles' (battles/battle_records.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every such entry notes its call here (name and arguments), so tests can see what the board engine
// asked for and in which order; the tests' network call recorders note theirs here too.
extern std::vector<std::string> BoardCallLog;
void NoteBoardCall(const char* name, int a = -1, int b = -1);
// Answers those battle entries give, first to last, for tests of their call sites; when empty a
// battle ends the walk-by.
extern std::vector<int> BoardCallAnswers;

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

// The battles' own entries are battles/duel/duel_front.h, battles/field/field_war_entry.h and
// battles/siege/siege_entry.h; these two serve a board without the battles.
int DuelWithoutBattles(int master, int city);
int FieldWarEntry(int master, int city);
int SiegeWithoutBattles(int master, int city);

// What the siege entries did since the program began, for the self-play report: sieges fought,
// then by result (attacker won, owner held, draw), then the entries that ended without a battle
// (stopped by a card, given up, fallen at once); and the cities that changed hands by a siege.
struct SiegeTallyCounts {
  int32_t fought, won, held, draw, stopped, givenUp, fell, taken;
};
extern SiegeTallyCounts SiegeTally;

// The level-up of a board without the battles: adds the general's row of the per-level gains,
// shows nothing.
void LevelUpWithoutPanel(int32_t general);
