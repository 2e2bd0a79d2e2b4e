// The stage intro and ending screens: a stage picture with lines of text that rise from the
// bottom of a text window, fade near its top and vanish, read from the stage's key file.
#pragma once

#include <cstdint>

constexpr int kStageTextLines = 20;
constexpr int kStageTextLineSize = 256;

struct StageTextScript {
  int32_t picture;  // "stagepic\winpic%.2d"
  char lines[kStageTextLines][kStageTextLineSize];
  int32_t lineCount;
  int32_t x, y;       // left edge of the text, bottom of the text window (read onto the screen)
  int32_t wordSpeed;  // ms per pixel of rise
  int32_t scrollSpeed;  // ms between picture changes
};
// Filled anew at each showing; a key missing from the file keeps the previous showing's value.
extern StageTextScript IntroScript;
extern StageTextScript EndingScript;

// The keys of one of the two screens.
struct StageTextKeys {
  const char* picture;
  const char* text;
  const char* pos;
};
extern const StageTextKeys kIntroKeys;
extern const StageTextKeys kEndingKeys;

void ReadStageTextPicture(StageTextScript* script, int stage, const StageTextKeys& keys);
void ReadStageTextLines(StageTextScript* script, int stage, const StageTextKeys& keys);
void ReadStageTextPos(StageTextScript* script, int stage, const StageTextKeys& keys);
void ReadStageTextSpeeds(StageTextScript* script, int stage);

// ---- The schedule (elapsed = ms of scrolling, loading time excluded) ----------------------------
// Top of line k: it starts 20 pixels below the window's bottom, 35 pixels under the line before,
// and rises a pixel every wordSpeed ms (below 1 counts as 1).
int32_t StageTextLineY(int k, uint32_t elapsed, int32_t wordSpeed, int32_t windowY);
// A line's brightness after one frame at y: gone from 140 pixels above the window's bottom,
// fading by 1/30 a frame from 110 pixels above it.
int32_t StageTextFade(int32_t brightness, int32_t y, int32_t windowY);
// The picture frame after the given number of changes: 1, 2, 1, 0, 1, 2 ...
int32_t StageTextPictureFrame(int32_t changes);

void ShowStageIntro(int stage);
void ShowStageEnding(int stage);
