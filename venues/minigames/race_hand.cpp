// The betting table's hit tests, the local player's hand and the timing of the countdown and the
// settlement page.
#include "venues/minigames/race_hand.h"

namespace {

// Turns pointer positions, presses and elapsed milliseconds into small answers, drawing nothing
// itself. Start copies a hand into RaceHand; presses and releases then change that copy, and
// WriteBack returns it. In between, carried and from are set and cleared together, so a lifted
// card has a slot to return to.
constexpr int32_t kSlotX = 365, kSlotY = 504, kSlotPitch = 36, kSlotSize = 32;
constexpr int32_t kRowLeft = 119, kRowRight = 487, kRowTop = 172, kRowPitch = 66, kRowHeight = 60;
// Played cards on the table: the first at x 662 of its row, each later one 21 to the left.
constexpr int32_t kActionFirstX = 662, kActionPitch = 21, kActionTop = 184, kTableRowPitch = 65, kCard = 32;

}  // namespace

int32_t RaceHandSlotAt(int32_t x, int32_t y) {
  // The left bound needs its own test: at x 364 the division below would truncate -1 / 36 to slot
  // 0.
  if (y < kSlotY || y >= kSlotY + kSlotSize || x < kSlotX) return -1;
  const int32_t j = (x - kSlotX) / kSlotPitch;
  // Rejects the 4-pixel gaps: x 398 is 33 past slot 0's left edge, so it hits nothing, while 401
  // starts slot 1.
  if (j >= RACE_HAND_SIZE || x - kSlotX - j * kSlotPitch >= kSlotSize) return -1;
  return j;
}

int32_t RaceHorseRowAt(int32_t x, int32_t y) {
  if (x < kRowLeft || x > kRowRight) return -1;
  for (int32_t i = 0; i < 4; ++i)
    if (y >= kRowTop + kRowPitch * i && y <= kRowTop + kRowPitch * i + kRowHeight) return i;
  return -1;
}

bool RacePassButtonAt(int32_t x, int32_t y) { return x >= 460 && x < 550 && y >= 550 && y < 584; }

void RaceActionCorner(int32_t horse, int32_t index, int32_t* x, int32_t* y) {
  *x = kActionFirstX - kActionPitch * index;
  *y = kActionTop + kTableRowPitch * horse;
}

int32_t RaceActionAt(int32_t horse, int32_t count, int32_t x, int32_t y) {
  // Two cards cover x 641-672 and 662-693, so x 665 gives index 1; a count of 0 gives -1.
  for (int32_t k = count - 1; k >= 0; --k) {
    int32_t cx = 0, cy = 0;
    RaceActionCorner(horse, k, &cx, &cy);
    if (x >= cx && x < cx + kCard && y >= cy && y < cy + kCard) return k;
  }
  return -1;
}

void RaceHand::Start(const int32_t hand[RACE_HAND_SIZE]) {
  for (int j = 0; j < RACE_HAND_SIZE; ++j) slots[j] = hand[j];
  carried = from = playSlot = playHorse = -1;
}

RaceHandEvent RaceHand::PressSlot(int32_t slot, bool affordable) {
  if (slot < 0 || slot >= RACE_HAND_SIZE) return RaceHandEvent::Nothing;
  if (carried < 0) {
    if (slots[slot] < 0) return RaceHandEvent::Nothing;
    if (!affordable) return RaceHandEvent::TooDear;
    carried = slots[slot];
    from = slot;
    slots[slot] = -1;
    return RaceHandEvent::PickedUp;
  }
  // Read before the overwrite, or the card lying there would be lost. Carrying from slot 2 onto a
  // card in slot 5 exchanges them; pressing slot 2 again finds -1 and is Placed.
  const int32_t there = slots[slot];
  slots[slot] = carried;
  if (there >= 0) slots[from] = there;  // the carried card's own slot is empty
  carried = from = -1;
  return there >= 0 ? RaceHandEvent::Swapped : RaceHandEvent::Placed;
}

RaceHandEvent RaceHand::ReleaseOnHorse(int32_t horse, bool allowed) {
  if (carried < 0 || horse < 0 || !allowed) return RaceHandEvent::Nothing;
  slots[from] = carried;
  playSlot = from;
  playHorse = horse;
  carried = from = -1;
  return RaceHandEvent::Played;
}

RaceHandEvent RaceHand::ReleaseOnPass() const { return carried < 0 ? RaceHandEvent::Passed : RaceHandEvent::Nothing; }

RaceHandEvent RaceHand::PutBack() {
  if (carried < 0) return RaceHandEvent::Nothing;
  slots[from] = carried;
  carried = from = -1;
  return RaceHandEvent::Returned;
}

void RaceHand::WriteBack(int32_t hand[RACE_HAND_SIZE]) {
  // Without this a card still carried would be written as -1 and vanish from the hand.
  PutBack();
  for (int j = 0; j < RACE_HAND_SIZE; ++j) hand[j] = slots[j];
}

int32_t RaceTalkLineCount(int32_t participant) { return participant >= 7 ? 5 : 3; }

int32_t RaceTalkLineNumber(int32_t participant, int32_t pick) {
  return participant >= 7 ? 21 + pick : 3 * participant + pick;
}

int32_t SplitRaceTalkLine(const char* line, const char** text) {
  if (line[0] >= '0' && line[0] <= '3') {
    *text = line + 1;
    return line[0] - '0';
  }
  *text = line;
  return 0;
}

int32_t RaceCountdownFrame(uint32_t elapsed) { return elapsed >= 6000 ? 6 : static_cast<int32_t>(elapsed / 1000); }

int32_t RaceSettlementStep(uint32_t elapsed, int32_t popupDelay) {
  // Tested first because the unsigned subtraction below would wrap for smaller values.
  if (elapsed < RACE_PAGE_MS) return -1;
  // A delay of 0 or less becomes 1 to avoid dividing by zero. With 1,000, elapsed 4,500 gives 1500
  // / 1000, seat 1.
  const uint32_t each = popupDelay > 0 ? static_cast<uint32_t>(popupDelay) : 1;
  const uint32_t step = (elapsed - RACE_PAGE_MS) / each;
  return step >= 4 ? 4 : static_cast<int32_t>(step);
}
