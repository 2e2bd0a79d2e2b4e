// Levels from experience and the lobby's scroll arithmetic, as tables.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "netplay/lobby/lobby_utils.h"
#include "platform/input.h"

// Runs tables of hand-worked numbers through the lobby's helpers for levels, list scrolling,
// scroll bars and text alignment. The tests expect results to be clamped: a list no longer than
// its window stays at 0, and a large step stops at the last full page. Key tests supply their own
// set of held keys through a callback, so that table needs no real keyboard.
TEST(LobbyUtils, LevelFromExperience) {
  struct Row {
    uint32_t experience;
    int32_t level;
    // 64 bits, because the last row's next threshold, 50 x 9269 x 9268 = 4295254600, is beyond
    // uint32_t.
    int64_t next;
  };
  const Row rows[] = {
      {0, 1, 100},         {99, 1, 100},          {100, 2, 300},        {299, 2, 300},
      {300, 3, 600},       {4500, 10, 5500},      {4499, 9, 4500},
      // Past 10.7 million 200 x experience no longer fits 31 bits.
      {10737418, 463, 10741600},  {10737419, 463, 10741600}, {10788000, 465, 10834500},
      {2147483647u, 6554, 2148073500},  {4294967295u, 9268, 4295254600},
  };
  for (const Row& r : rows) {
    // No row expects -1, so an output left unwritten fails.
    int32_t level = -1;
    int64_t next = -1;
    LevelFromExperience(r.experience, &level, &next);
    EXPECT_EQ(level, r.level) << r.experience;
    EXPECT_EQ(next, r.next) << r.experience;
    EXPECT_EQ(LevelFromExperience(r.experience), r.level);
  }
  // Level L begins exactly at 50 L (L - 1), everywhere in the range.
  for (int64_t l = 2; l < 9268; l += 97) {
    // l is 64-bit, so the product can't overflow before the cast; the last l, 9217, starts above
    // 4.2 billion.
    const uint32_t start = static_cast<uint32_t>(50 * l * (l - 1));
    EXPECT_EQ(LevelFromExperience(start), l);
    EXPECT_EQ(LevelFromExperience(start - 1), l - 1);
  }
}

TEST(LobbyUtils, ScrollPosition) {
  struct Row {
    int32_t position, count, visible, delta, expected;
  };
  // The largest start is count - visible: 3 + 5 of 10 with 6 shown stops at 4. In the last row 1 +
  // 2147483647 would overflow 32 bits.
  const Row rows[] = {
      {0, 4, 6, 1, 0},   {3, 4, 6, -5, 0}, {3, 10, 6, 5, 4},  {3, 10, 6, -1, 2}, {0, 10, 6, -1, 0},
      {2, 10, 6, 2, 4},  {4, 10, 6, 0, 4}, {0, 6, 6, 3, 0},   {5, 100, 10, -100, 0},
      {5, 100, 10, 1000000, 90}, {1, 100, 10, 2147483647, 90},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ScrollPosition(r.position, r.count, r.visible, r.delta), r.expected)
        << r.position << " " << r.count << " " << r.visible << " " << r.delta;
}

TEST(LobbyUtils, ScrollBarHitAndThumb) {
  struct Row {
    int32_t cx, cy, count, visible, hit, position;
  };
  // A bar from (10, 100) to (20, 200).
  const Row rows[] = {
      {15, 150, 40, 10, 1, 20}, {15, 199, 40, 10, 1, 30}, {15, 101, 40, 10, 1, 0}, {15, 150, 8, 10, 1, 0},
      {10, 150, 40, 10, 0, 7},  {15, 100, 40, 10, 0, 7},  {20, 150, 40, 10, 0, 7}, {15, 200, 40, 10, 0, 7},
  };
  for (const Row& r : rows) {
    // A miss must leave this 7 alone. Hits fit offset x count / height: 50 x 40 / 100 = 20, while
    // 39 is clamped to 30. Points on the edges miss.
    int32_t position = 7;
    EXPECT_EQ(ScrollBarHitAt(10, 100, 20, 200, r.cx, r.cy, &position, r.count, r.visible), r.hit) << r.cx << "," << r.cy;
    EXPECT_EQ(position, r.position) << r.cx << "," << r.cy;
  }
  // A bar of no height hits nothing; nothing divides by zero.
  int32_t position = 3;
  EXPECT_EQ(ScrollBarHitAt(10, 100, 20, 100, 15, 100, &position, 40, 10), 0);
  EXPECT_EQ(ScrollThumbOffset(2, 6, 6, 100), 0);  // the list shrank to the visible count
  EXPECT_EQ(ScrollThumbOffset(0, 40, 10, 100), 0);
  // The thumb scales by count - visible: 15 x 100 / 30 = 50.
  EXPECT_EQ(ScrollThumbOffset(15, 40, 10, 100), 50);
  EXPECT_EQ(ScrollThumbOffset(30, 40, 10, 100), 100);
}

namespace {
std::set<int> Down;
bool IsDown(int k) { return Down.count(k) > 0; }
}  // namespace

TEST(LobbyUtils, ScrollKeysInTheirOrder) {
  using namespace plat;
  struct Row {
    std::set<int> keys;
    int32_t delta;
  };
  const Row rows[] = {
      {{}, 0},
      {{key::Up}, -1},
      {{key::Down}, 1},
      {{key::PageUp}, -8},
      {{key::PageDown}, 8},
      {{key::Home}, -50},
      {{key::End}, 50},
      {{key::Up, key::End}, -1},
      {{key::PageDown, key::Home}, 8},
  };
  for (const Row& r : rows) {
    // IsDown takes just a key, so the held set reaches it through this global.
    Down = r.keys;
    EXPECT_EQ(ScrollDeltaForKeys(IsDown, 50, 8), r.delta);
  }
  LobbyKeysActive = 0;
  EXPECT_EQ(ScrollLobbyListByKeys(50, 8), 0);
}

TEST(LobbyUtils, AlignedTextStarts) {
  // A 10-byte text with a 12-pixel glyph width starts 30 pixels left of x when centred.
  EXPECT_EQ(CenteredStart("0123456789", 400, 12), 370);
  // Each byte counts half the glyph width: 10 x 6 = 60 pixels.
  EXPECT_EQ(RightAlignedStart("0123456789", 400, 12), 340);
  EXPECT_EQ(CenteredStart("", 400, 12), 400);
  EXPECT_EQ(RightAlignedStart(nullptr, 400, 16), 400);
}
