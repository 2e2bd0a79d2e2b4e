// The clerk's talk lines and bubble.
#include "venues/talk_bubble.h"

#include <cstdio>

#include "a_lib/a_pic.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/textwriter.h"

// Picks random lines for a venue's clerk and times and draws the bubble that shows them.
// CountLines must run after the file and keys are set, because Fetch draws within the stored
// counts; the talk-file functions count afresh on each call. Both routes fill the same text
// buffer, and the Say variants also start the clock that Expired checks.
void ClerkTalk::CountLines() {
  for (int k = 0; k < 7; ++k) counts[k] = keys[k] ? TextReader.CountKeyLines(file, keys[k]) : 0;
}

void ClerkTalk::Fetch(int32_t kind) {
  if (kind < 0 || kind > 6 || !keys[kind]) return;
  const int32_t n = counts[kind] > 0 ? RandomBelow(static_cast<uint32_t>(counts[kind])) : 0;
  TextReader.GetKeyLine(text, sizeof text, file, n, keys[kind]);
}

void ClerkTalk::Say(int32_t kind) {
  Fetch(kind);
  talking = 1;
  start = GameClock();
}

int ClerkTalk::Expired() {
  // Reports the expiry once: talking is cleared below, so the next call returns 0 until another
  // line is said.
  if (!talking || GameClock() - start <= static_cast<uint32_t>(PopupDelay)) return 0;
  talking = 0;
  return 1;
}

void FetchTalkFileLine(ClerkTalk& talk, const char* key, int dropFirst) {
  const int32_t count = TextReader.CountTalkLines(talk.file, key, -1);
  const int32_t n = count > 0 ? RandomBelow(static_cast<uint32_t>(count)) : 0;
  char line[TEXT_LINE_MAX];
  TextReader.GetTalkLine(line, sizeof line, talk.file, n, key, -1);
  // An empty line is left as it is, since skipping a byte would step past its terminator.
  const char* text = dropFirst && line[0] ? line + 1 : line;
  std::snprintf(talk.text, sizeof talk.text, "%s", text);
}

void SayTalkFileLine(ClerkTalk& talk, const char* key, int dropFirst) {
  FetchTalkFileLine(talk, key, dropFirst);
  talk.talking = 1;
  talk.start = GameClock();
}

void DrawTalkBubble(const ClerkTalk& talk, const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  RedrawFrame(set, frame, x, y);
  Writer.RedrawWrappedTextInFont(talk.text, x + 27, y + 22, 20, 20, 0x1CE7, &GameFont(FONT_POP16));
}

void MarkTalkBubble(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  // The frame's own offset counts: the box is where the bubble was drawn.
  const A_PIC_FRAME* f = SetFrame(set, frame);
  // Without the frame there is no size to mark.
  if (!f) return;
  AddDirtyRect(x + f->x_offset, y + f->y_offset, x + f->x_offset + f->width, y + f->y_offset + f->height);
}
