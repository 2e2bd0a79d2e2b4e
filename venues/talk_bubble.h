// The clerk's talk: seven keys of a venue's talk file by kind, a random line of a key in a bubble
// that stays for the popup time. Every line restarts the time. The bubble picture and position
// belong to the screen; the text is drawn at the bubble's corner + (27, 22), wrapped every 20
// bytes, 20 pixels a line.
#pragma once

#include <cstdint>

#include "foundation/textfile.h"

struct PictureSet;

struct ClerkTalk {
  const char* file = "";             // "talk\wstoretalk.txt"
  const char* keys[7] = {};          // key of each kind
  int32_t counts[7] = {};            // lines of each key
  int32_t talking = 0;               // a line is showing
  uint32_t start = 0;                // GameClock when it appeared
  char text[TEXT_LINE_MAX] = {};     // the line (also the format of the sale question)

  // Counts the lines of the seven keys.
  void CountLines();
  // A random line of the kind's key (line 0 when the key has none) into the bubble.
  void Say(int32_t kind);
  // The kind's line into the text without showing the bubble (the sale question's format).
  void Fetch(int32_t kind);
  // 1 once the line has shown longer than the popup time; the bubble is then closed.
  int Expired();
};

// Talk files of three fields ("[key][number][text]": the bank, the hospital, the hotel): a random
// line of the key into the talk text, `dropFirst` skipping the line's first byte (the speaker's look
// in the hotel's file). Fetch leaves the bubble closed; Say shows it and restarts its time.
void FetchTalkFileLine(ClerkTalk& talk, const char* key, int dropFirst);
void SayTalkFileLine(ClerkTalk& talk, const char* key, int dropFirst);

// The bubble frame and its text, through the dirty-rectangle redraw.
void DrawTalkBubble(const ClerkTalk& talk, const PictureSet* set, int32_t frame, int32_t x, int32_t y);
// Marks the bubble's box dirty (it appeared or closed).
void MarkTalkBubble(const PictureSet* set, int32_t frame, int32_t x, int32_t y);
