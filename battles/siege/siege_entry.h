#pragma once
// The siege as the walk-by enters it: the attacker's and the owner's set-up, the owner's answer
// (stop the siege with a card, give the city up, or meet the attack), the step that commits each
// side, then the battle's launch on the machine that runs it, the result and the aftermath. When no
// battle follows the entry settles the visit itself (cancelled, stopped, given up, or the city
// falls at once) and gives back what the attacker committed.
//
// In a network game every machine runs the entry with the same arguments and meets the others at
// the same sync points in the same order; SiegeEntryTrace records them on every machine, network or
// not, so a test can compare the paths.
#include <cstdint>
#include <vector>

#include "board/board_text.h"

namespace siege {

// How one entry ended.
enum class SiegeOutcome { Cancelled, Stopped, GivenUp, Falls, Battle };

// The walk-by's siege entry: 0 when the attacker cancelled his set-up (the walk-by asks again),
// 1 when the visit is settled.
int EnterSiege(int master, int city);

// Commits one side (0 attacker, 1 owner): packs the lanes, takes the lane traps, the soldiers and
// the master's siege cards out of the master or city and fills the side's pool.
void FillSiegeSide(int master, int city, int side);
// Gives the attacker back what FillSiegeSide took from him (no battle followed).
void RefundSiegeAttacker(int attacker);
// The city falls to the attacker without a battle (no soldiers, or the owner gave it up).
void SiegeCityFalls(int attacker, int city);
// Who the fall message says gave the city up: its first garrison general, the owner when nobody
// garrisons it, the city itself when it has no owner either.
NameText SiegeFallName(int city);

// Which machine runs the battle, as this machine decides it from the two sides' controller words.
enum class SiegeRunMode {
  RunHere,            // one machine: the battle runs here
  RunSilentAndSend,   // two computers, this is the server: resolved at once, 140 to the others
  Watch,              // neither side is this machine's player: the watch screen until 140 arrives
  RunAndSend,         // this machine's player against a computer: played here, 140 to the others
  LockStepAttacker,   // two players: played in lock step; the attacker's machine sends 140
  LockStepDefender,   // two players: played in lock step; the owner's machine compares the 140 with its own
};
SiegeRunMode SiegeRunOrWait(bool netGame, bool server, int32_t attackerController, int32_t ownerController);
const char* SiegeRunModeName(SiegeRunMode mode);

// The battle branch: launch, run or wait, give back, write back, result screen, aftermath.
void LaunchSiege(int attacker, int city);
// Its first part, up to the result screen: the launch, the battle run here or waited for by the
// run-or-wait rule, the unplayed cards given back, the soldiers and the wall written back.
struct SiegeBattleRun {
  int32_t result;
  int32_t defence;
  bool gameEnded;  // the link check ended the game meanwhile: no aftermath
};
SiegeBattleRun FightSiege(int attacker, int city);
// The aftermath of a fought siege: sappers, toll multiples, HP, experience with level-ups, fame and
// relation, a follower leaving or the attacker out when he cannot pay, and the city's new owner.
void SiegeAftermath(int attacker, int city, int32_t result);

// The sync points the entries passed, in order (recorded with or without a network game), and the
// outcome of the last entry.
extern std::vector<int32_t> SiegeEntryTrace;
extern SiegeOutcome LastSiegeOutcome;
extern SiegeRunMode LastSiegeRunMode;

}  // namespace siege
