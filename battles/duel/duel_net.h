// The duel between two humans on two machines (message group 4): 401 "my intro ended", 407 the
// round's numbers (the deciding machine's damages, strike choices and special attacks, used by
// both, and each machine's own card play), 420 the fighters' HP for the watchers. Every message
// comes through the layer's checked entry: its size, every index, and who may send it (a fighting
// seat while its duel runs; 420 only from a seat that decides one of the two sides); anything else
// is dropped and logged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battles/battle_records.h"

constexpr int32_t MSG_DUEL_READY = 401;
constexpr int32_t MSG_DUEL_ROUND = 407;
constexpr int32_t MSG_DUEL_WATCH = 420;
constexpr int kDuelRoundSlots = 100;

struct DuelRoundState {
  int32_t normalDamage[2];
  int32_t strikeAnim[2];
  int32_t specialId[2];
  int32_t specialDamage[2];
  int32_t round;
  int32_t card;       // the sender's pending card, -1 none
  int32_t cardUser;   // pool index of its user, -1 none
  int32_t cardValue;
  uint8_t arrived;
  uint8_t padding[3];
};
static_assert(sizeof(DuelRoundState) == 52);
static_assert(offsetof(DuelRoundState, round) == 32 && offsetof(DuelRoundState, card) == 36 &&
              offsetof(DuelRoundState, arrived) == 48);

// The network side of the running duel (UI thread: the appliers run there).
struct DuelNetState {
  bool active = false;          // a network duel is being fought on this machine
  bool watched = false;         // a duel is under way (420 may come)
  int32_t seat[2] = {-1, -1};   // DuelSeat
  int32_t decidingSeat = -1;
  int localSide = -1;
  uint8_t ready[2] = {};        // RoundReady
  DuelRoundState rounds[kDuelRoundSlots] = {};
  int32_t dropped = 0;          // messages refused by the checks of the running duel
  int32_t watchUpdates = 0;     // the fighters' HP (420) taken by this watcher in the running duel
};
extern DuelNetState DuelNet;

void RegisterDuelMessages();

// The duel whose result (120, with the HP and weapon of every general) this machine awaits: opened
// just before the meeting the duel's runner passes before it fights, for the master whose machine
// runs it (in a lock step also the owner, whose machine tells it once the attacker's player left).
// A 120 is taken only from that machine's seat, once the seat has reached the meeting, once, and
// only for this duel's masters and generals; of the other generals nothing is written (a difference
// is logged). A machine that fought the duel itself (the owner's in a lock step) keeps its own
// result: the other's is kept aside and compared once its own fight ended.
void OpenDuelResult(int32_t runner, int32_t standIn, BattleMeeting meeting, bool foughtHere);
void CloseDuelResult();
bool DuelResultMayComeFrom(int32_t seat, const char** why);
bool DuelResultFoughtHere();
// Takes a checked 120 (the applier's work once the sender may send it).
void TakeDuelResult(int32_t seat, const DuelResultMessage& m);
// After this machine's own lock-step fight: the other fighter's result, if it came, against ours.
void CompareDuelResult(int32_t result);

// The seats of both sides (by the owner of each side's first pool general) and the deciding seat:
// the server if it fights, else the first fighting seat; -1 ends the game.
void AssignDuelSeats(const DuelSideRecord (&sides)[2]);
int32_t FindDecidingSeat();
// Starts and ends the duel's network state (round table cleared, ready flags cleared).
void BeginDuelNet(const DuelSideRecord (&sides)[2], int localSide, bool fighting);
void EndDuelNet();

void SendRoundReady();
bool AllSidesReady();
void SendDuelRound(const DuelRoundState& r);
// The other side's record of `round` when it has arrived (its arrival flag is then cleared).
bool TakeDuelRound(int32_t round, DuelRoundState* out);
void SendWatchHp(int32_t hp0, int32_t hp1);

// The static checks of each payload (sizes and ranges), for the table and the tests.
int CheckDuelReady(const char* p, int32_t size);
int CheckDuelRound(const char* p, int32_t size);
int CheckDuelWatch(const char* p, int32_t size);
// The appliers (UI thread), with the sender's seat: they check who may send it now.
void ApplyDuelReady(int32_t seat, const char* p, int32_t size);
void ApplyDuelRound(int32_t seat, const char* p, int32_t size);
void ApplyDuelWatch(int32_t seat, const char* p, int32_t size);
