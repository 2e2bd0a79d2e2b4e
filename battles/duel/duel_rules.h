// The duel's rules: the fighters' numbers, the strike and its damage, the spirit gauge and the
// special attack, the special skills that act in a duel, the sixteen duel card effects, defeat and
// flight, the result and what is written back into the general records, and the quick resolution of
// a duel that is not shown. Nothing here draws: the shown fight (duel_screen.*) drives the same
// rules from its own clock, and every random draw goes through the fight's `draw` (the game's
// seeded RandomBelow in a game), so tests script the draws.
#pragma once

#include <cstdint>
#include <functional>

#include "battles/battle_records.h"

using DuelDraw = std::function<int32_t(uint32_t)>;
DuelDraw GameDuelDraw();  // RandomBelow

enum DuelPhase : int32_t { DUEL_INTRO = 0, DUEL_TALK = 1, DUEL_FIGHTING = 2, DUEL_OVER = 4 };
enum DuelFighterState : int32_t {
  DUEL_READY = 1,
  DUEL_STRIKING = 2,
  DUEL_ASLEEP = 5,
  DUEL_DEFEATED = 6,
  DUEL_FLED = 7,
  DUEL_STUNNED = 8,
};
enum DuelResultCode : int32_t { DUEL_SIDE0_WINS = 0, DUEL_SIDE1_WINS = 1, DUEL_DRAW = 2 };

constexpr int32_t kDuelCards = 16;            // duel cards are war cards 0-15
constexpr int32_t kDuelLongTimer = 999999;    // "long": now + 999,999 ms
constexpr int32_t kStrikeIntervalMs = 1200;   // a side's next strike is due this long after the start
constexpr int32_t kSleepRounds = 4;           // card 11 and skill 15 last until round + 4
constexpr int32_t kNoFlightRounds = 5;        // card 0
constexpr int32_t kFlightFromRound = 7;       // flight needs round > 6

// A side whose controller word is this machine's person: at the screen or on automatic play (an
// automatic player fights on his own machine; the other machines see a remote human).
inline bool DuelSidePlayedHere(int32_t controller) {
  return controller == CONTROL_LOCAL || controller == CONTROL_AUTO;
}

struct DuelFighter {
  int32_t general = -1;
  char name[12] = {};
  int32_t hp = 0, maxHp = 0;
  int32_t gauge = 0;
  int32_t state = DUEL_READY;
  int32_t normalDamage = 0, specialDamage = 0, specialId = -1;
  uint8_t effect[kDuelCards] = {};
  int64_t effectTimer[kDuelCards] = {};  // a tick time, or a round number for cards 0 and 11
  uint8_t skill[6] = {};                  // skills 14-19
  uint8_t heldCard[kDuelCards] = {};
  int32_t cardCount = 0, poolCount = 0;
  int32_t savedWeapon[PARTY_SLOTS] = {};
  int32_t fighterWeapon = -1;  // the first fighter's, who need not stand in the pool
  int32_t computerCardsLeft = 0;
  // The computer's card play (duel_computer.*).
  int32_t computerCard = -1, cardUser = -1, cardValue = 0;
};

struct DuelFight {
  int32_t phase = DUEL_INTRO;
  int32_t round = 1;
  uint8_t noFlight = 0;
  int32_t noFlightUntilRound = 0;
  int32_t result = DUEL_DRAW;
  int32_t shown = 0;
  DuelFighter side[2];
  DuelSideRecord* sides = nullptr;  // the DuelSide pair the fight plays out
  uint8_t computerControlled[2] = {};  // DuelSideDropped: the side's cards are the computer's
  int64_t now = 0;                     // the fight's clock (ms), set by whoever drives it
  DuelDraw draw;
};

// Set-up of both sides from the side records (the special attack table is loaded by the caller).
void SetUpDuelFight(DuelFight& f, DuelSideRecord (&sides)[2], DuelDraw draw);

// The force a side strikes or defends with: with its weapon unless card 7 lies on it, halved under
// card 5.
int32_t DuelForce(const DuelFight& f, int s);
// A normal strike's damage of side a against the other side.
int32_t NormalHitDamage(DuelFight& f, int a);
// 1 when the fighter has a special attack (any of his three ids is not -1).
int HasSpecialAttack(const DuelFight& f, int s);
// Draws side s's special attack: sets specialId and returns the damage; -1 (specialId -1) when the
// draw falls on an empty slot or the fighter has none (then the strike is a normal one).
int32_t SpecialAttackDamage(DuelFight& f, int s);
// The gauge side s gains after one of its strikes.
int32_t SpiritGaugeGain(const DuelFight& f, int s);
void AddSpiritGauge(DuelFight& f, int s);

// The round's damages of both sides (normal and, for a fighter with a special attack, special).
void ComputeRoundStrikes(DuelFight& f);
// The round counter rises; a sleeper or stunned fighter whose wake round it is wakes.
void BeginDuelRound(DuelFight& f);
// 1 when side s's next strike is a special attack (gauge 100 or more, a drawn attack, not sealed).
int StrikeIsSpecial(const DuelFight& f, int s);
// The strike's damage reaches the defender.
void HitDefender(DuelFight& f, int a, int32_t damage);
// Settles a strike of side a once its animation ended: gauge, defeat, flight, counter, record.
void FinishStrike(DuelFight& f, int a, bool special);
// 1 when side d's fighter flees now (at or below his threshold, from round 7, no skill 17, no card 0).
int DuelFlees(const DuelFight& f, int d);

// The opening skills of side s (end of the opening talk of a shown fight).
void ApplyOpeningSkills(DuelFight& f, int s);
// Side u plays duel card `card` (0-15) through its pool general at `userIndex`; `slot` is the
// card's slot in the side's card list (-1: the first slot holding it).
void ApplyDuelCard(DuelFight& f, int u, int32_t card, int32_t userIndex, int32_t value, int32_t slot = -1);
void RecountHeldCards(DuelFight& f, int s);
// Clears the effects whose time has run out.
void ExpireDuelEffects(DuelFight& f);
// A presentation held the fight `ms` long: running effect timers move on by as much.
void ShiftDuelEffectTimers(DuelFight& f, int64_t ms);

// The result from both states (a draw when neither side is out).
int32_t DuelResultFromStates(int32_t left, int32_t right);
// The end: result, the skill-16 HP taken back (shown fight), the pool's weapons put back.
int32_t EndDuelRules(DuelFight& f);
// The whole fight without a screen.
void ResolveDuelQuick(DuelFight& f);
