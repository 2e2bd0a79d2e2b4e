// The stage intro and ending screens and the readers of their keys in "stage\%.3d\stage.txt".
#include "board/screens/stage_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "a_lib/a_font.h"
#include "a_lib/a_graph.h"
#include "a_lib/a_util.h"
#include "board/screens/screens.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "platform/input.h"

// Both start zeroed, so a first file that lacks a key is shown with picture 0, position 0,0 or a
// speed of 0, which the code using the speeds can handle.
StageTextScript IntroScript{};
StageTextScript EndingScript{};
const StageTextKeys kIntroKeys{"TitlePNo", "TitleText", "TitlePos"};
const StageTextKeys kEndingKeys{"EndPNo", "EndText", "EndPos"};

namespace {

constexpr int32_t kLineGap = 35;
constexpr int32_t kTextColour = 0x7FDA;
constexpr int32_t kFirstShowBottom = 580;
constexpr uint32_t kEndWait = 5000;

// Calls back with each meaningful line of the stage's key file whose first bracket holds the key,
// the line and that bracket's text; the callback returns false to stop.
template <typename Fn>
void ForKeyLines(int stage, const char* const* keys, int keyCount, Fn&& fn) {
  char path[64];
  std::snprintf(path, sizeof path, "stage\\%03d\\stage.txt", stage);
  TextFileHandle h;
  // If the file cannot be opened the callback is not called, and the script keeps what it had.
  if (!TextReader.OpenTextFile(path, h, TWIN_EXTENSION)) return;
  for (int32_t i = 0; i < h.lineCount; ++i) {
    char line[TEXT_LINE_MAX], bracket[TEXT_LINE_MAX];
    TextReader.ReadTextLine(line, sizeof line, h, i);
    TextFileReader::BracketText(bracket, sizeof bracket, line, '[', 0);
    // A false from the callback ends both the key loop and the line loop, but the file is still
    // closed below.
    bool more = true;
    for (int k = 0; k < keyCount && more; ++k)
      if (TextFileReader::FindText(bracket, keys[k], 0) >= 0) more = fn(keys[k], line, bracket);
    if (!more) break;
  }
  TextReader.CloseTextFile(h);
}

// The text after the key and its one separator.
const char* AfterKey(const char* text, const char* key) {
  // "TitleText,Hello" gives "Hello". If the text stops right after the key, the limit below yields
  // an empty string instead of a pointer past the end.
  const int at = TextFileReader::FindText(text, key, 0);
  const int from = at + static_cast<int>(std::strlen(key)) + 1;
  return text + std::min<size_t>(from, std::strlen(text));
}

// The text from the key's last character on, where the comma-separated values follow.
const char* FromKeyEnd(const char* text, const char* key) {
  // "TitlePos,120,400" gives "s,120,400", so that comma 1 leads to 120 and comma 2 to 400. The key
  // must be present in the text, which ForKeyLines has checked.
  const int at = TextFileReader::FindText(text, key, 0);
  return text + at + std::strlen(key) - 1;
}

// The value after the n-th comma of text (n from 1), or false when there are fewer commas.
bool ValueAfterComma(const char* text, int n, int32_t* out) {
  // With too few commas out is left as it was, so callers must look at the result first.
  const char* p = text;
  for (int i = 0; i < n; ++i) {
    p = std::strchr(p, ',');
    if (!p) return false;
    ++p;
  }
  *out = TextFileReader::ParseInt(p);
  return true;
}

// Each reader opens the file for itself, so their order does not matter.
void ReadScript(StageTextScript* script, int stage, const StageTextKeys& keys) {
  ReadStageTextPicture(script, stage, keys);
  ReadStageTextLines(script, stage, keys);
  ReadStageTextPos(script, stage, keys);
  ReadStageTextSpeeds(script, stage);
}

// Draws line text outlined in black, then in its colour, at the line's brightness, clipped to
// the line's box (down to the screen's lower part while the line first rises into view).
void DrawOutlinedLine(A_FONT* font, const char* text, int32_t x, int32_t y, int32_t bottom, int32_t brightness) {
  const int32_t size = FontGlyphSize(font);
  // Each byte counts as half a glyph in width. The extra pixel in the box leaves room for the
  // outline on the right.
  const int32_t w = static_cast<int32_t>(std::strlen(text)) * (size / 2);
  A_RECT clip(x, y, x + w + 1, bottom);
  BackSurface.set_clip(&clip);
  static const int kOutline[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  // Four copies shifted diagonally by one pixel make the outline; the coloured text has to come
  // after them to lie on top.
  for (const auto& d : kOutline) font->draw_text(&BackSurface, x + d[0], y + d[1], text, 0, 0, 0, 0, brightness);
  font->draw_text(&BackSurface, x, y, text, kTextColour, 0, 0, 0, brightness);
  // Without this, later drawing on the back surface would stay cut to this line's box.
  BackSurface.set_clip(nullptr);
}

// Shows the script until its last line has vanished and the final wait is over, or until Esc.
void ShowScript(StageTextScript* script, int stage, const StageTextKeys& keys) {
  const uint32_t t0 = GameClock();
  ReadScript(script, stage, keys);
  // A stage without text has no screen to show.
  const int count = script->lineCount < kStageTextLines ? script->lineCount : kStageTextLines;
  // Leaves before any picture or font is loaded or the cursor is changed, so there is nothing to
  // undo.
  if (count <= 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "stagepic\\winpic%02d", script->picture);
  PictureSet pictures;
  LoadPictureSet(&pictures, name, -1, 0);
  int32_t brightness[kStageTextLines], lineY[kStageTextLines];
  bool firstShow[kStageTextLines];
  for (int k = 0; k < kStageTextLines; ++k) brightness[k] = 255, firstShow[k] = true, lineY[k] = 0;
  // Measured after the pictures are in and taken off the elapsed time, so a slow load does not
  // make the text start part of the way up.
  const uint32_t loading = GameClock() - t0;
  A_FONT font;
  Writer.LoadFont("font\\wpop24_2", &font);
  A_FONT* previous = Writer.CurrentFont();
  Writer.SetFont(&font);
  const int32_t glyph = FontGlyphSize(&font);
  FullRedraw = 1;
  // Kept so that the caller's cursor setting returns at the end.
  const int32_t cursorBefore = CursorVisible;
  CursorVisible = 0;
  int32_t frame = 0, changes = 0;
  uint32_t lastDirty = GameClock(), lastChange = GameClock();
  ResetInput();
  plat::async_key_state(plat::key::Escape);  // an Esc from before the screen does not end it
  for (;;) {
    PollInput();
    RedrawFrame(&pictures, frame, 0, 0);
    const uint32_t elapsed = GameClock() - t0 - loading;
    for (int k = 0; k < count; ++k) {
      // Brightness 0 is final: a vanished line is not moved or drawn again.
      if (brightness[k] == 0) continue;
      lineY[k] = StageTextLineY(k, elapsed, script->wordSpeed, script->y);
      brightness[k] = StageTextFade(brightness[k], lineY[k], script->y);
      if (brightness[k] == 0 || lineY[k] > script->y) continue;
      // Until a line's top has reached 555 its box extends down to 580; after that the box ends
      // one pixel below its own glyphs.
      const int32_t bottom = firstShow[k] ? kFirstShowBottom : lineY[k] + glyph + 1;
      DrawOutlinedLine(&font, script->lines[k], script->x, lineY[k], bottom, brightness[k]);
      if (lineY[k] <= 555) firstShow[k] = false;
    }
    if (GameClock() - lastDirty > 2) {
      // The text moves over the picture, so the whole screen is marked and not single lines.
      AddDirtyRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
      lastDirty = GameClock();
    }
    // A negative speed counts as 0, which changes the picture as soon as the clock has moved on.
    if (GameClock() - lastChange > static_cast<uint32_t>(script->scrollSpeed > 0 ? script->scrollSpeed : 0)) {
      // The count is passed before it grows: frame 0 is on screen first, then changes 0, 1, 2 and
      // 3 give frames 1, 2, 1 and 0.
      frame = StageTextPictureFrame(changes++);
      lastChange = GameClock();
    }
    PresentFrame(&CursorPictures, CursorFrame);
    // The last line starts lowest and so leaves last. The picture then stays for up to five
    // seconds, and Esc cuts this short.
    if (brightness[count - 1] == 0) {
      const uint32_t gone = GameClock();
      while (GameClock() - gone < kEndWait && !plat::async_key_state(plat::key::Escape)) {
        PollInput();
        PresentFrame(&CursorPictures, CursorFrame);
      }
      break;
    }
    if (plat::async_key_state(plat::key::Escape)) break;
  }
  if (pictures.frames) FreePictureSet(&pictures);
  Writer.FreeFont(&font);
  // The loaded font is a local of this function, so the writer must not keep it after the return.
  Writer.SetFont(previous);
  CursorVisible = cursorBefore;
  FullRedraw = 1;
}

}  // namespace

void ReadStageTextPicture(StageTextScript* script, int stage, const StageTextKeys& keys) {
  const char* key[] = {keys.picture};
  // The number is taken from the whole line, not the bracket's text, and the first matching line
  // settles it.
  ForKeyLines(stage, key, 1, [&](const char* k, const char* line, const char*) {
    script->picture = TextFileReader::ParseInt(AfterKey(line, k));
    return false;
  });
}

void ReadStageTextLines(StageTextScript* script, int stage, const StageTextKeys& keys) {
  const char* key[] = {keys.text};
  int count = 0;
  // Lines are gathered here first, so a file without any leaves the old ones whole, and a shorter
  // text leaves none of the old lines behind it.
  StageTextScript read{};
  ForKeyLines(stage, key, 1, [&](const char* k, const char*, const char* bracket) {
    // Lines past the script's twenty are left out.
    if (count == kStageTextLines) return false;
    a_copy_cut(read.lines[count++], kStageTextLineSize, AfterKey(bracket, k));
    return true;
  });
  if (count == 0) return;
  std::memcpy(script->lines, read.lines, sizeof read.lines);
  script->lineCount = count;
}

void ReadStageTextPos(StageTextScript* script, int stage, const StageTextKeys& keys) {
  const char* key[] = {keys.pos};
  ForKeyLines(stage, key, 1, [&](const char* k, const char*, const char* bracket) {
    const char* values = FromKeyEnd(bracket, k);
    int32_t x, y;
    // Both values are needed; with one missing, the old position stays in full. An x of -20
    // becomes 0 and is logged.
    if (ValueAfterComma(values, 1, &x) && ValueAfterComma(values, 2, &y)) {
      // The text stands on the screen: a position off it is brought to its nearest edge.
      script->x = std::clamp<int32_t>(x, 0, SCREEN_WIDTH);
      script->y = std::clamp<int32_t>(y, 0, SCREEN_HEIGHT);
      if (script->x != x || script->y != y)
        a_log("[stage] stage %d: %s %d,%d is off the screen; %d,%d used", stage, k, x, y, script->x, script->y);
    }
    return false;
  });
}

void ReadStageTextSpeeds(StageTextScript* script, int stage) {
  const char* keys[] = {"Wordspeed", "Scrspeed"};
  // Both speeds are gathered in one pass that reads to the end of the file, so a later line
  // overrides an earlier one.
  ForKeyLines(stage, keys, 2, [&](const char* k, const char*, const char* bracket) {
    int32_t v;
    // Comparing pointers is enough, because ForKeyLines hands back the very pointers of this
    // array.
    if (ValueAfterComma(FromKeyEnd(bracket, k), 1, &v)) (k == keys[0] ? script->wordSpeed : script->scrollSpeed) = v;
    return true;
  });
}

int32_t StageTextLineY(int k, uint32_t elapsed, int32_t wordSpeed, int32_t windowY) {
  const int64_t speed = wordSpeed < 1 ? 1 : wordSpeed;
  const int64_t y = int64_t{kLineGap} * k - int64_t{elapsed} / speed + windowY + 20;
  return static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
}

int32_t StageTextFade(int32_t brightness, int32_t y, int32_t windowY) {
  if (int64_t{y} <= int64_t{windowY} - 140) return 0;
  // With a window bottom of 400, a line at 290 drops from 255 to 246 in one frame, and at 260 it
  // is gone. The division rounds down, so each frame takes off at least 1.
  if (int64_t{y} <= int64_t{windowY} - 110) return brightness * 29 / 30;
  return brightness;
}

int32_t StageTextPictureFrame(int32_t changes) {
  // changes must not be negative, or the remainder would miss the cases for 1 and 3.
  switch (changes % 4) {
    case 1:
      return 2;
    case 3:
      return 0;
    default:
      return 1;
  }
}

void ShowStageIntro(int stage) { ShowScript(&IntroScript, stage, kIntroKeys); }

void ShowStageEnding(int stage) { ShowScript(&EndingScript, stage, kEndingKeys); }
