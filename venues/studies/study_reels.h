// The study reels: when the study starts, each studying general gets a reel that counts through his
// item's gain range; one stop button slows every reel down to a whole value, which becomes the gain.
// The same panel without reels shows a computer master's study and, on the other machines, a remote
// player's study, for the popup time.
#pragma once

#include <cstdint>

#include "venues/studies/book_store.h"

// Panel origin; column k lies 105 k to the right.
constexpr int32_t REEL_PANEL_X = 112;
constexpr int32_t REEL_PANEL_Y = 132;
constexpr int32_t REEL_COLUMN_PITCH = 105;
// Frames of the store's picture set.
constexpr int32_t REEL_FRAME_STOP = 7;
constexpr int32_t REEL_FRAME_OK = 9;
constexpr int32_t REEL_FRAME_NAME_PLATE = 17;
constexpr int32_t REEL_FRAME_ITEM_PLATE = 18;
constexpr int32_t REEL_FRAME_WINDOW = 19;  // 19 + v: the digit of value v (1-5)
constexpr int32_t REEL_FRAME_PANEL = 26;

// The reels on the game clock: phase 0 spinning (a value every six ticks of about 10 ms), 1 slowing
// down after the stop, 2 stopped.
struct StudyReels {
  int32_t shown[STUDY_COLUMNS] = {};  // value in the window; after the stop, the gain
  int32_t next[STUDY_COLUMNS] = {};   // value scrolling in below it
  int32_t phase = 0;
  int32_t step = 0;        // 0-5: the scroll within one value
  int32_t interval = 10;   // ms between ticks
  int32_t countdown = 24;  // ticks left of the slow-down
  uint32_t last = 0;       // clock of the last tick
};

// Each used column starts on a random value of its item's range.
void StartStudyReels(const StudyStoreSpec& spec, const StudyColumns& c, StudyReels& r, uint32_t now);
// The stop: the slow-down lasts 66 - step ticks, 11 value advances, and ends on a whole value.
void StopStudyReels(StudyReels& r);
enum class ReelTick { None, Ticked, Stopped };
// One tick when more than the interval has passed since the last tick.
ReelTick StudyReelTick(const StudyStoreSpec& spec, const StudyColumns& c, StudyReels& r, uint32_t now);
// The gains the stopped reels show, into the columns.
void TakeReelGains(const StudyReels& r, StudyColumns& c);

// The reel screen on the visitor's machine (bookstore: RunStudyReels, skill store: RunKongfuRoll);
// leaves the gains in the store's columns.
void RunStudyReelScreen(const StudyStoreSpec& spec, StudyStore& s);
void RunStudyReels();
void RunKongfuRoll();
// The timed result panel without reels (nothing when no column is used).
void ShowStudyResult(const StudyStoreSpec& spec, const StudyColumns& c);
