// The betting table's answers that are not pixels: where the hand slots, horse rows and played
// cards are; what a press, a release and a right click do to the local player's hand; which talk
// line a seat speaks; and what the countdown and the settlement page show after some time.
#pragma once

#include <cstdint>

constexpr int32_t RACE_HAND_SIZE = 8;

// The hand slot (0-7) under (x, y), -1 none: eight 32 x 32 slots at (365 + 36 j, 504).
int32_t RaceHandSlotAt(int32_t x, int32_t y);
// The horse row (0-3) a release at (x, y) drops on, -1 none: x 119 to 487, y 172 + 66 i to 232 + 66 i.
int32_t RaceHorseRowAt(int32_t x, int32_t y);
// Whether (x, y) is on the pass button (90 x 34 at (460, 550)); a fixed box, so the button works
// even when its picture is missing.
bool RacePassButtonAt(int32_t x, int32_t y);
// The top-left corner of played card `index` on horse row `horse` (the first at the right).
void RaceActionCorner(int32_t horse, int32_t index, int32_t* x, int32_t* y);
// The played card under (x, y) among `count` cards of the row: its index, -1 none. Newer cards lie
// on older ones, so the newest one under the cursor wins.
int32_t RaceActionAt(int32_t horse, int32_t count, int32_t x, int32_t y);

enum class RaceHandEvent { Nothing, PickedUp, TooDear, Placed, Swapped, Played, Passed, Returned };

// The local player's hand during his turn. The screen keeps its own copy of the eight slots (the
// player may reorder them) and writes it back when the turn ends; a carried card has left its
// slot and goes back there unless it is played or put elsewhere.
struct RaceHand {
  int32_t slots[RACE_HAND_SIZE] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t carried = -1;  // card following the cursor, -1 none
  int32_t from = -1;     // the slot it left
  int32_t playSlot = -1, playHorse = -1;  // set by Played

  void Start(const int32_t hand[RACE_HAND_SIZE]);
  // A press on slot j. Nothing carried: picks the card up when `affordable` (the seat's stake
  // reaches the card's price), else TooDear. Carrying: puts the card there; a card already there
  // goes to the slot the carried one left (Swapped).
  RaceHandEvent PressSlot(int32_t slot, bool affordable);
  // A release over horse row `horse` (-1 none) while carrying: Played when `allowed` (the card is
  // back in its slot, playSlot and playHorse say which and where), else nothing happens.
  RaceHandEvent ReleaseOnHorse(int32_t horse, bool allowed);
  // A release on the pass button: Passed when nothing is carried.
  RaceHandEvent ReleaseOnPass() const;
  // A right click, time up or a lost link: the carried card back to its slot.
  RaceHandEvent PutBack();
  // The slots as the model should keep them (a carried card put back first).
  void WriteBack(int32_t hand[RACE_HAND_SIZE]);
};

// The talk line of a participant (masters 0-6: 3 m + pick, pick 0-2; house characters 7-9:
// 21 + pick, pick 0-4) and how many picks there are.
int32_t RaceTalkLineCount(int32_t participant);
int32_t RaceTalkLineNumber(int32_t participant, int32_t pick);
// Splits a talk line: its first character, a digit 0-3, is the speaker's look (0 when it is not a
// digit, and then nothing is removed); the rest is the text.
int32_t SplitRaceTalkLine(const char* line, const char** text);

// The countdown's frame `elapsed` ms after it began: 0-5, one a second; 6 when it is over.
int32_t RaceCountdownFrame(uint32_t elapsed);
// The settlement page `elapsed` ms after it opened: -1 the page alone (3,000 ms), then 0-3 the
// seat whose bubble shows (PopupDelay ms each), 4 when it is over.
int32_t RaceSettlementStep(uint32_t elapsed, int32_t popupDelay);
// The prize page is over after 3,000 ms.
constexpr uint32_t RACE_PAGE_MS = 3000;
