// The mission screen (the stage's goal, the days passed, and the masters' shares of money, city
// development, soldiers, generals and cities) and the board panel's card strip slide.
#pragma once

#include <cstdint>

constexpr int kMissionTabs = 5;
constexpr int kMissionRowsMax = 6;
constexpr int32_t kMissionOthersRow = -1;    // cities of masters not in play
constexpr int32_t kMissionUnownedRow = -2;   // cities without an owner

struct MissionShareRow {
  int32_t item;   // master index, or one of the two rows above
  int32_t share;  // the row's value, then its per-mille share of the total
};
struct MissionSharesRecord {
  int32_t tab = 0;  // 0 money, 1 development, 2 soldiers, 3 generals, 4 cities
  int32_t count = 0;
  int64_t total = 0;
  MissionShareRow rows[kMissionRowsMax] = {};
};
extern MissionSharesRecord MissionShares;

// The per-mille share of value in total: 0 for a total of 0; the coarser rule above 100,000 keeps
// the products small.
int32_t MissionPerMille(int64_t value, int64_t total);
void ComputeMissionShares();
// The win line text of the game's free map whose kind is the game's victory kind (empty: none).
void FindMapWinText(char* out, int outSize);

void ShowMission();
void SlideCardStrip();
// The card strip's group: 0 the method cards, 1 the war method cards (the board panel's flag).
// The rows' y during a slide step (upper row first), for the strip drawn at y.
void CardStripRows(int32_t flag, int32_t y, int32_t* upper, int32_t* lower);
