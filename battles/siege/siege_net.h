#pragma once
// The siege between two players on two machines: both machines play the same shown siege in lock
// step. One of them, the round master, decides every random outcome and sends it; the other, the
// peer, takes it. At the opening both say they are ready; at each round start the round master sends
// its round values and the peer its card choice, each waiting for the other; when a general charges,
// the round master sends the kills and the target and the peer acknowledges. A player who drops
// turns his side over to the computer and the exchange ends: the other machine finishes alone.
// The machines that only watch get the two soldier counts at each round start.
//
// Every message comes through the message layer's checked entry and is taken only from the seat
// that plays the other side, while a lock-step siege is open; anything else is dropped and logged.
#include <cstdint>
#include <functional>

#include "battles/battle_records.h"

namespace siege {

class SiegeModel;

constexpr int32_t MSG_SIEGE_ROUND = 601;
constexpr int32_t MSG_SIEGE_CHARGE = 602;
constexpr int32_t MSG_SIEGE_READY = 603;
constexpr int32_t MSG_SIEGE_COUNTS = 610;
constexpr int32_t kSiegeRoundSlots = 20;

// One round's values as they travel (601). The round master fills it whole; the peer's short form
// carries only the first four words.
struct SiegeRoundState {
  int32_t round;
  int32_t cardUser;  // the sender side's card user, -1 none
  int32_t card;      // -1 none
  int32_t cardValue;
  int32_t marchSpeed;
  int32_t wallBonus;
  int32_t breachWall;
  int32_t engineDamage;
  int32_t breachDamage;
  int32_t pool[2];
  int32_t fire[2];
  int32_t fireTarget0;
  int32_t unused0;
  int32_t fireTarget1;
  int32_t unused1;
  uint8_t arrived;
  uint8_t padding[3];
};
static_assert(sizeof(SiegeRoundState) == 72);

// The exchange's state on this machine.
extern int32_t SiegeSideSeat[2];   // the seat playing each side, -1 none
extern int32_t SiegeRoundMaster;   // the side whose machine decides, -1 none
extern int32_t SiegePeerSide;      // the other side when a player on another machine plays it, else -1
extern SiegeRoundState SiegeRoundTable[kSiegeRoundSlots];
extern int32_t SiegeChargeSlot[3];  // kills, target index, arrived (low byte)
extern uint8_t SiegeReady[2];

// Sees each round start of a shown network siege after the exchange (tests compare the machines'
// state hashes). Null: nothing.
extern void (*SiegeRoundObserver)(const SiegeModel& model);

// Puts 601, 602, 603 and 610 in the message layer's table.
void RegisterSiegeMessages();

// The roles at the siege's set-up: seats of the sides, the round master, the peer side; the arrived
// flags cleared. Outside lock step there is no exchange (SiegePeerSide -1).
void SetUpSiegeNetRoles();
// The opening: this side is ready; waits until the other side is too (or dropped).
void RunSiegeOpening();
// What to wait for: 0 the opening's ready, 3 this round's record, 4 the charge's values or their
// acknowledgement.
constexpr int32_t kWaitReady = 0, kWaitRound = 3, kWaitCharge = 4;
// Waits for the other machine; returns at once without an exchange. Bounded: past the layer's wait
// limit the other machine counts as gone (as the layer's other waits decide it). Each pass polls,
// checks the link and, while a siege screen is open, draws one frame through SiegeWaitFrame.
void WaitSiegeRoundChoice(int32_t kind);
// One frame of a wait drawn and presented (at the frame pace) by the open siege screen: the field
// as it stands, the panel when asked, the chat overlay. Empty: the wait only sleeps between passes.
extern std::function<void(bool panel)> SiegeWaitFrame;
// A side whose master passed to the computer is played by the computer from now on; the exchange
// ends and this machine decides everything itself.
void MarkSiegeSidesDropped();
// Plugs the exchange into a shown siege of a network game: the round values and charges in lock
// step, the counts for the watchers at each round start.
void AttachSiegeNet(SiegeModel& model);
// The round record of the other side that arrived for this round start, taken into the model when
// every value is within reach (the exchange's receiving half, without the wait).
void TakeArrivedSiegeRound(SiegeModel& m);
// The tear-down: the ready flags cleared.
void EndSiegeNet();

// The siege result (140: the result, the city's defence and both sides) this machine awaits: opened
// before the siege's last meeting on a machine that waits for the one that runs it (a watcher, or
// the owner's machine in lock step), for one result. A 140 is taken only from the seat that decides
// the runner (the master's own seat, or the server for a computer), once that seat reached the
// meeting; taking it closes the window. The runner is BattleRunnerMaster's. In lock step the
// owner's machine stands in once the attacker's player has left (it finished the siege against
// the computer and tells its result). The owner's machine of a lock step fought the siege itself:
// it keeps its own result and compares the attacker's with it.
void OpenSiegeResult(int32_t runner, int32_t standIn, BattleMeeting meeting, bool foughtHere);
// Another master's machine runs it now (its runner left): the same window, waiting for that one.
void AwaitSiegeResultFrom(int32_t runner);
void CloseSiegeResult();
bool SiegeResultMayComeFrom(int32_t seat, const char** why);
bool SiegeResultFoughtHere();
// Takes a checked 140 (kept aside for the comparison where the siege was fought here too).
void TakeSiegeResult(int32_t result, int32_t defence, const SiegeSetupRecord& r);
// After this machine's own lock-step siege: the attacker's result, if it came, against ours.
void CompareSiegeResult(int32_t result, int32_t defence);

// The set-up record (141) this machine may take, screen by screen: the attacker's set-up, then the
// owner's answer and his set-up (again after a set-up he cancelled). Each comes once, from the seat
// that decides that screen, naming this battle's masters, and commits no more soldiers than the
// master (or the city) has, no general on two lanes and only traps the master holds for that side
// of a siege. It speaks only for the side that screen decides: the other side's words are not taken
// (this machine fills that side itself, and may not have yet when the record comes).
// The screen whose record is awaited next; each later one of the owner's follows from the record
// taken (his screen after he met the attack, his answer again after a screen left unready).
constexpr int32_t kSetupNone = -1, kSetupAttacker = 0, kSetupOwnerAnswer = 1, kSetupOwnerScreen = 2;
void AwaitSiegeSetup(int32_t screen, int32_t attacker, int32_t city);
bool SiegeSetupMayComeFrom(int32_t seat, const SiegeSetupRecord& r, const char** why);
// The side the awaited record decides (0 the attacker's, 1 the owner's), -1 none.
int32_t SiegeSetupSide();
// The record was taken: the next screen of that side, if any, is awaited.
void NoteSiegeSetupTaken(const SiegeSetupRecord& r);

// Why a round record (601) taken at this round start holds a value no honest machine gives in this
// state; null when every value is within reach. `fromMaster`: it carries the round master's values.
const char* SiegeRoundOutOfReach(const SiegeModel& m, int32_t side, bool fromMaster, const SiegeRoundState& r);

}  // namespace siege
