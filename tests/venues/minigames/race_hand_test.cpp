// The betting table's logic without pixels: the hand slots' and horse rows' hit tests, the played
// cards under the cursor, what presses, releases and right clicks do to the hand (no card is ever
// lost or doubled), the talk line numbers, and the countdown and settlement timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "venues/minigames/race_hand.h"

namespace {

TEST(RaceHandHitTest, SlotsAreThirtyTwoPixelsWideWithFourPixelGaps) {
  struct Case {
    int32_t x, y, slot;
  } cases[] = {
      {365, 504, 0}, {396, 535, 0}, {397, 520, -1}, {400, 520, -1}, {401, 520, 1}, {364, 520, -1},
      {617, 504, 7}, {648, 535, 7}, {649, 520, -1}, {653, 520, -1}, {380, 503, -1}, {380, 536, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RaceHandSlotAt(c.x, c.y), c.slot) << c.x << "," << c.y;
}

TEST(RaceHandHitTest, HorseRowsTakeDropsAtTheirSixtySixPixelPitch) {
  struct Case {
    int32_t x, y, row;
  } cases[] = {
      {119, 172, 0}, {487, 232, 0}, {118, 200, -1}, {488, 200, -1}, {300, 171, -1}, {300, 233, -1},
      {300, 238, 1}, {300, 298, 1}, {300, 304, 2}, {300, 370, 3},   {300, 430, 3},  {300, 431, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RaceHorseRowAt(c.x, c.y), c.row) << c.x << "," << c.y;
}

TEST(RaceHandHitTest, ThePassButtonIsAFixedBox) {
  EXPECT_TRUE(RacePassButtonAt(460, 550));
  EXPECT_TRUE(RacePassButtonAt(549, 583));
  EXPECT_FALSE(RacePassButtonAt(459, 560));
  EXPECT_FALSE(RacePassButtonAt(550, 560));
  EXPECT_FALSE(RacePassButtonAt(500, 584));
}

TEST(RaceHandHitTest, TheNewestPlayedCardUnderTheCursorWins) {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  RaceActionCorner(2, 0, &x0, &y0);
  RaceActionCorner(2, 1, &x1, &y1);
  ASSERT_LT(x1, x0);
  ASSERT_GT(x1 + 32, x0);  // they overlap
  EXPECT_EQ(RaceActionAt(2, 2, x0 + 2, y0 + 5), 1);    // the overlap: card 1 lies on card 0
  EXPECT_EQ(RaceActionAt(2, 2, x0 + 30, y0 + 5), 0);
  EXPECT_EQ(RaceActionAt(2, 1, x0 + 2, y0 + 5), 0);    // alone, card 0 is found there
  EXPECT_EQ(RaceActionAt(2, 0, x0 + 2, y0 + 5), -1);
  EXPECT_EQ(RaceActionAt(1, 2, x0 + 2, y0 + 5), -1);   // another row
}

RaceHand HandOf(std::vector<int32_t> cards) {
  int32_t slots[RACE_HAND_SIZE];
  for (int j = 0; j < RACE_HAND_SIZE; ++j) slots[j] = j < static_cast<int>(cards.size()) ? cards[j] : -1;
  RaceHand h;
  h.Start(slots);
  return h;
}

TEST(RaceHandTest, PickUpPutDownAndSwap) {
  RaceHand h = HandOf({17, 3, -1, 18, 0, 17, 9, 19});
  EXPECT_EQ(h.PressSlot(2, true), RaceHandEvent::Nothing);  // an empty slot
  EXPECT_EQ(h.PressSlot(7, false), RaceHandEvent::TooDear);
  EXPECT_EQ(h.carried, -1);
  EXPECT_EQ(h.slots[7], 19);
  EXPECT_EQ(h.PressSlot(0, true), RaceHandEvent::PickedUp);
  EXPECT_EQ(h.carried, 17);
  EXPECT_EQ(h.slots[0], -1);
  EXPECT_EQ(h.PressSlot(2, false), RaceHandEvent::Placed);  // putting down needs no money
  EXPECT_EQ(h.slots[2], 17);
  EXPECT_EQ(h.slots[0], -1);
  EXPECT_EQ(h.PressSlot(1, true), RaceHandEvent::PickedUp);
  EXPECT_EQ(h.PressSlot(3, true), RaceHandEvent::Swapped);
  EXPECT_EQ(h.slots[3], 3);
  EXPECT_EQ(h.slots[1], 18);  // the card there went to the slot the carried one left
  EXPECT_EQ(h.carried, -1);
}

TEST(RaceHandTest, ReleasesPlayOnlyWhereAllowedAndRightClickPutsBack) {
  RaceHand h = HandOf({17, 11, 19});
  ASSERT_EQ(h.PressSlot(1, true), RaceHandEvent::PickedUp);
  EXPECT_EQ(h.ReleaseOnHorse(2, false), RaceHandEvent::Nothing);  // refused: still carried
  EXPECT_EQ(h.ReleaseOnHorse(-1, true), RaceHandEvent::Nothing);  // not over a row
  EXPECT_EQ(h.carried, 11);
  EXPECT_EQ(h.ReleaseOnPass(), RaceHandEvent::Nothing);  // no pass while carrying
  EXPECT_EQ(h.PutBack(), RaceHandEvent::Returned);
  EXPECT_EQ(h.slots[1], 11);
  EXPECT_EQ(h.PutBack(), RaceHandEvent::Nothing);
  EXPECT_EQ(h.ReleaseOnPass(), RaceHandEvent::Passed);

  ASSERT_EQ(h.PressSlot(2, true), RaceHandEvent::PickedUp);
  EXPECT_EQ(h.ReleaseOnHorse(3, true), RaceHandEvent::Played);
  EXPECT_EQ(h.playSlot, 2);
  EXPECT_EQ(h.playHorse, 3);
  EXPECT_EQ(h.slots[2], 19);  // back in its slot: the model takes it out
  EXPECT_EQ(h.carried, -1);
}

// Whatever the player does, the hand written back holds the same cards.
TEST(RaceHandTest, NoSequenceOfPressesLosesOrDoublesACard) {
  std::mt19937 rng(7);
  for (int run = 0; run < 200; ++run) {
    std::vector<int32_t> cards;
    for (int j = 0; j < RACE_HAND_SIZE; ++j) cards.push_back(static_cast<int32_t>(rng() % 21) - 1);
    RaceHand h = HandOf(cards);
    for (int step = 0; step < 12; ++step) {
      switch (rng() % 4) {
        case 0: h.PressSlot(static_cast<int32_t>(rng() % 9) - 1, rng() % 3 != 0); break;
        case 1: h.ReleaseOnHorse(static_cast<int32_t>(rng() % 5) - 1, false); break;
        case 2: h.PutBack(); break;
        default: h.ReleaseOnPass(); break;
      }
    }
    int32_t out[RACE_HAND_SIZE];
    h.WriteBack(out);
    std::vector<int32_t> after(out, out + RACE_HAND_SIZE);
    std::sort(cards.begin(), cards.end());
    std::sort(after.begin(), after.end());
    ASSERT_EQ(after, cards) << "run " << run;
  }
}

TEST(RaceTalkTest, LineNumbersAndLooks) {
  EXPECT_EQ(RaceTalkLineNumber(0, 0), 0);
  EXPECT_EQ(RaceTalkLineNumber(6, 2), 20);
  EXPECT_EQ(RaceTalkLineNumber(7, 0), 21);
  EXPECT_EQ(RaceTalkLineNumber(9, 4), 25);
  EXPECT_EQ(RaceTalkLineCount(4), 3);
  EXPECT_EQ(RaceTalkLineCount(8), 5);
  struct Case {
    const char* line;
    int32_t look;
    const char* text;
  } cases[] = {{"2abc", 2, "abc"}, {"0", 0, ""}, {"abc", 0, "abc"}, {"4abc", 0, "4abc"}, {"", 0, ""}};
  for (const Case& c : cases) {
    const char* text = nullptr;
    EXPECT_EQ(SplitRaceTalkLine(c.line, &text), c.look) << c.line;
    EXPECT_STREQ(text, c.text);
  }
}

TEST(RacePageTimingTest, CountdownShowsOneFrameASecondForSixSeconds) {
  const uint32_t at[] = {0, 999, 1000, 4999, 5000, 5999, 6000, 60000};
  const int32_t frame[] = {0, 0, 1, 4, 5, 5, 6, 6};
  for (size_t k = 0; k < std::size(at); ++k) EXPECT_EQ(RaceCountdownFrame(at[k]), frame[k]) << at[k];
}

TEST(RacePageTimingTest, SettlementShowsThePageThenEachSeatsBubble) {
  struct Case {
    uint32_t at;
    int32_t delay, step;
  } cases[] = {{0, 600, -1},   {2999, 600, -1}, {3000, 600, 0}, {3599, 600, 0}, {3600, 600, 1},
               {5399, 600, 3}, {5400, 600, 4},  {3000, 0, 0},   {3004, 0, 4},  {4000, 250, 4}};
  for (const Case& c : cases) EXPECT_EQ(RaceSettlementStep(c.at, c.delay), c.step) << c.at << " " << c.delay;
}

}  // namespace
