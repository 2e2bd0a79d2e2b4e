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
// The tear-down: the ready flags cleared.
void EndSiegeNet();

// The siege result (140: the result, the city's defence and both sides) this machine may take: open
// while it waits for the machine that runs the siege (a watcher, or the owner's machine in lock step),
// for one result. A 140 is taken only while one is open and only from the seat that decides the
// runner (the master's own seat, or the server for a computer); taking it closes the window.
// The runner is BattleRunnerMaster's. In lock step the owner's machine stands in once the attacker's
// player has left (it finished the siege against the computer and tells its result).
void OpenSiegeResult(int32_t runner, int32_t standIn = -1);
void CloseSiegeResult();
bool SiegeResultMayComeFrom(int32_t seat);

}  // namespace siege
