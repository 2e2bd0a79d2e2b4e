// The dice gamble of the gamble-house square: four seats pay an ante of 1000 into a pot and roll
// two dice in turn; 7 pays 500 into the pot, 8 takes 500 out, 9 takes the whole pot, 10 puts the
// roller out. The game ends when the pot is won or emptied or one seat is left.
//
// The rules are a model over four seats (DiceTable) that the silent resolution and the screen
// both step, so a roll has one outcome however it is shown. In a network game one machine draws
// each roll and sends it (201); a human's click is announced (203) and every machine tells when it
// has shown an outcome (207), so the machines keep in step.
#pragma once

#include <cstdint>

constexpr int32_t kDiceSeats = 4;
constexpr int32_t kDiceStartStake = 5000;
constexpr int32_t kDiceAnte = 1000;
constexpr int32_t kDiceStep = 500;
constexpr int32_t kDiceHouseFirst = 7;  // house characters 7, 8, 9

// Message group 2.
constexpr int32_t kDiceRollMessage = 201;   // int32 die A frame 0-5, int32 die B frame 6-11, uint8 1
constexpr int32_t kDiceStartMessage = 203;  // uint8 1: a human roller pressed the button
constexpr int32_t kDiceReadyMessage = 207;  // int32 network seat: that machine has shown the outcome

enum class DiceOutcome : int32_t { Out10 = 0, Pay7 = 1, Take8 = 2, Grab9 = 3, Nothing = 4 };

constexpr int16_t kMoodNormal = 0, kMoodHappy = 1, kMoodAngry = 2, kMoodSad = 3, kMoodOut = 4;

struct DiceTable {
  int32_t participant[kDiceSeats] = {-1, -1, -1, -1};
  int32_t stake[kDiceSeats] = {};
  int32_t kind[kDiceSeats] = {};
  int16_t mood[kDiceSeats] = {};
  int32_t pot = 0;
  int32_t roller = 0;      // the seat whose turn comes next
  int32_t lastRoller = 0;  // the seat whose roll was applied last
  int32_t lastSum = 0;
  int32_t rolls = 0;
  int32_t ended = 0;
  int32_t lastWinner = -1;  // the seat that took the pot as the last one left (-1 none)
  int32_t faces[64] = {};   // the first rolls as die A frame x 16 + die B frame (records and tests)
};

// The seats as gathered, moods normal, no pot yet; `first` rolls first.
void BeginDiceTable(DiceTable& t, int32_t first, const int32_t participants[kDiceSeats],
                    const int32_t stakes[kDiceSeats], const int32_t kinds[kDiceSeats]);
// Every seat pays the ante into the pot.
void PayDiceAntes(DiceTable& t);
int IsDiceSeatOut(const DiceTable& t, int32_t seat);
int CountDiceSeatsOut(const DiceTable& t);
// The first seat after `seat`, clockwise, that is not out (`seat` itself when it is the only one).
int32_t NextDiceSeat(const DiceTable& t, int32_t seat);
// The sum of two die frames: A 0-5 shows A + 1, B 6-11 shows B - 5.
inline int32_t DiceSum(int32_t dieA, int32_t dieB) { return dieA + dieB - 4; }
DiceOutcome OutcomeOfSum(int32_t sum);
// One roll of the roller: its stake change, the next roller, and three seats out leave the pot
// to the last one. Returns the outcome of the sum.
DiceOutcome ApplyDiceRoll(DiceTable& t, int32_t sum);
// The same for a pair of die frames, kept in the table's record of rolls.
DiceOutcome ApplyDiceFaces(DiceTable& t, int32_t dieA, int32_t dieB);

// The roll: die A := RandomBelow(6), die B := RandomBelow(6) + 6, or the next pair of the scripted
// source when one is set (tests).
void DrawDiceRoll(int32_t* dieA, int32_t* dieB);
using DiceRollSource = void (*)(int32_t* dieA, int32_t* dieB);
extern DiceRollSource ScriptedDiceRolls;

// The picture index of a participant: masters 4, 5, 6 show as 5, 6, 4; others keep their number.
int32_t DicePortrait(int32_t participant);

// Resolves a game at once on one machine (every seat a computer, nothing shown).
void ResolveDiceGamble(DiceTable& t);

// Plays or resolves one game and writes the four final stakes back. ShowBattles chooses the
// screen; in a network game the rolls come from the machine that draws them even when nothing is
// shown.
void RunDiceGamble(int32_t first, int32_t* participants, int32_t* stakes, int32_t* kinds);

// ---- Network ------------------------------------------------------------------------------------

// What group 2 left for the UI thread: the rolls not yet used, in arrival order, the presses of
// remote human rollers and the ready marks of the machines. A machine's marks are counted, not
// set and cleared: a mark that arrives before this machine started the roll it follows is kept.
struct DiceNetState {
  int32_t rolls[64][3] = {};  // the two dice and the sender's seat
  int32_t rollHead = 0, rollCount = 0;
  int32_t starts = 0;
  int32_t readyCount[4] = {};
};
extern DiceNetState DiceNet;
// Forgets every roll and press left over (after a game and at a network game's start).
void ClearDiceNet();
// A network game takes rolls and presses only while a gamble is at hand: from before the meeting
// that comes ahead of the gathering on every machine (so no machine can have rolled before this
// one took its rolls) until the gamble or its gathering ends.
void OpenDiceGamblePlays();
void CloseDiceGamblePlays();
// Takes the oldest roll that arrived; 1 when there was one.
// With a seat (>= 0) only a roll from that seat is taken: rolls of other seats ahead of it are
// dropped (a roll speaks only for the seat whose machine draws it).
int TakeDiceRoll(int32_t* dieA, int32_t* dieB, int32_t fromSeat = -1);
// The network seat whose machine draws the roll of a table seat: the seat of its player, or the
// seat that rolls for the computers.
int32_t DiceRollSender(const DiceTable& t, int32_t seat);
// The network seat whose machine draws the rolls of computer seats: the server's when its master
// plays, else the first seat in use whose master plays, else the server's.
int32_t DiceRollingSeat(const DiceTable& t);
void SendDiceRoll(int32_t dieA, int32_t dieB);
void SendDiceStart();
// Marks this machine ready (its own count goes up) and tells the others.
void SendDiceReady();
// Puts 201, 203 and 207 in the network layer's table.
void RegisterDiceMessages();

// Games played since the program started (the self-play's counts), and the last one's table.
int32_t DiceGameCount();
extern DiceTable LastDiceGame;

// The shown game (dice_gamble_screen.cpp); returns 0 when the link check ended the network game.
int PlayDiceGambleOnScreen(DiceTable& t);
