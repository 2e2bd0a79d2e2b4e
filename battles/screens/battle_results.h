// The screens that close a battle. The watch screens run on the machines of a network game whose
// players take no part: over the board they show both sides and a running value (soldiers or HP)
// until the battle's result message has arrived. The result screens run on every machine after every
// battle that was fought: the contested city, both sides' heads with the look of victory or defeat,
// the result marks and the losses.
#pragma once

#include <cstdint>

enum class BattleKind { Siege, FieldWar, Duel };

// The running values of the watch screens: one per side for each battle kind, and the flag the
// engines' watcher messages raise when they changed. Written on the UI thread only.
extern int32_t SiegeWatch[2];
extern int32_t FieldWarWatch[2];
extern int32_t WatchHp[2];
extern int32_t WatchPanelChanged;

// The siege's committed soldiers of both sides before the battle (the launch notes them); the
// result screen shows each side's change.
extern int32_t SiegeSoldiersBefore[2];

// The result message each kind's watch screen waits for.
int32_t BattleResultType(BattleKind kind);

// Seeds the kind's running values from its battle record.
void SeedWatchValues(BattleKind kind);
// Modal until the kind's result message has been applied (it is left for the entry to take) or the
// game ended, or `stop` says so (the machine that fights the battle left). The chat stays usable.
void ShowBattleWait(BattleKind kind, bool (*stop)() = nullptr);
inline void ShowSiegeWait() { ShowBattleWait(BattleKind::Siege); }

// The master whose machine runs a battle that others watch, by the sides' controllers: the human's
// against a computer, the attacker's between two humans (the owner's once the attacker's player has
// left: his machine finished it against the computer), the attacker (decided by the server) between
// two computers.
int32_t BattleRunnerMaster(int32_t attacker, int32_t owner, int32_t attackerController, int32_t ownerController);
// A side's controller now: a player who left the game passed his master to the computer.
int32_t ControllerNow(int32_t master, int32_t setUpController);
// The watch of a battle between these masters (with their set-up controllers) until its result has
// arrived (true: it waits in its mailbox), the game ended, or the machine that runs it left before
// its result came (false both): then the battle is decided again by whoever runs it now.
bool WatchBattleRunner(BattleKind kind, const int32_t masters[2], const int32_t controllers[2]);
inline void ShowFieldWarWait() { ShowBattleWait(BattleKind::FieldWar); }
inline void ShowDuelWait() { ShowBattleWait(BattleKind::Duel); }

// What a result screen shows for one side.
struct ResultSide {
  int32_t master;
  int32_t head;        // the general whose head is shown, -1 none
  int32_t expression;  // 1 won, 3 lost, 0 a draw; -1 the dead picture
  int32_t mark;        // frame of the result mark
  int32_t loss;        // the number under the side (siege: the change with its sign; field war: the losses)
  int32_t sound;       // the sound played for the side, -1 none
};
struct ResultView {
  ResultSide side[2];
  int32_t winnerBanner;  // frame, -1 on a draw
  bool autoClose;        // no OK button: closes after the popup delay
};
ResultView BuildResultView(BattleKind kind, int32_t result, int32_t city);

// Modal. result: 0 the attacker won, 1 the defender won, 2 a draw.
void ShowBattleResult(BattleKind kind, int32_t result, int32_t city);
inline void SiegeResultScreen(int32_t result, int32_t city) { ShowBattleResult(BattleKind::Siege, result, city); }
inline void FieldWarResultScreen(int32_t result, int32_t city) {
  ShowBattleResult(BattleKind::FieldWar, result, city);
}
// The duel's city is the one its record names.
void ShowDuelResult(int32_t result);
