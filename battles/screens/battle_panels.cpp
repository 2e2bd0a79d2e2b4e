/*
 * Draws digit-frame numbers, tinted frames and card or portrait buttons on the back surface, and
 * maps a war card to its sound file. For a button, StateButtonLookNow picks the look without
 * drawing, then DrawStateButton paints it and tells the caller whether the pointer has newly
 * reached it. That answer depends on the position held in LastX and LastY, which outlives a screen
 * until ResetStateButtons clears it.
 */
#include "battles/screens/battle_panels.h"

#include <algorithm>
#include <cstdio>

#include "a_lib/a_pic.h"
#include "foundation/game_clock.h"
#include "foundation/presenter.h"

const int32_t SiegeCardSoundTable[CARD_SOUND_ROWS][CARD_SOUND_COLUMNS] = {
    {0, 16, 17, 18, 19, 28, 29, 30, -1, -1, -1, -1},
    {1, 2, 3, 8, 9, 10, 21, 22, 23, 24, 31, 34},
    {20, 25, 26, 27, 36, 37, 38, -1, -1, -1, -1, -1},
    {4, 5, 7, 11, 12, 13, 14, 15, -1, -1, -1, -1},
    {32, 33, 35, 6, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

int PlayGeneralPanelSound(char* out, size_t size, int32_t card) {
  // A negative card has to stop here, since -1 would match the table's filler cells.
  if (card < 0 || !out || size == 0) return 0;
  int row = -1;
  // The scan runs on after a match so that a later row overrides an earlier one: card 11 stands in
  // rows 3 and 5 and gets "snd\bT05.wav".
  for (int r = 0; r < CARD_SOUND_ROWS; ++r)
    for (int32_t c : SiegeCardSoundTable[r])
      if (c == card) row = r;
  if (row < 0) return 0;
  std::snprintf(out, size, "snd\\bT%.2d.wav", row);
  return 1;
}

void DrawSpriteNumberMarked(const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t first, int32_t step,
                            int32_t signFlag) {
  int32_t digits[10];
  const int32_t n = NumberDigits(value, digits);
  for (int32_t i = n - 1; i >= 0; --i, x += step) DrawFrameMarked(set, first + digits[i], x, y);
  // x is now one step beyond the first digit, so with a negative step the sign lands left of the
  // number.
  if (signFlag) DrawFrameMarked(set, first + (value < 0 ? 11 : 10), x, y);
}

void DrawPicFrameTintedMarked(const A_PIC_FRAME* frame, int32_t x, int32_t y, int32_t tint) {
  if (!frame) return;
  const A_RECT box = *frame->get_rect(x, y);
  BackSurface.set_clip(nullptr);
  frame->draw_frame_tint(&BackSurface, x, y, static_cast<uint32_t>(tint));
  if (FullRedraw) return;
  AddDirtyRect(std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, SCREEN_WIDTH),
               std::min(box.bottom, SCREEN_HEIGHT));
}

namespace {

// The button last reported, by its position.
int32_t LastX = -1, LastY = -1;

bool Over(const PictureSet* set, const ButtonRecord* b) { return MouseInFrame(set, b->frame, b->x, b->y) != 0; }

}  // namespace

void ResetStateButtons() { LastX = LastY = -1; }

int32_t StateButtonPulse() {
  const int32_t t = static_cast<int32_t>(GameClock() % 1000u);
  // Rises for half a second and falls for the other half: t = 250 gives 127, 500 gives 255, 750
  // gives 127.
  return t < 500 ? t * 255 / 500 : (1000 - t) * 255 / 500;
}

StateButtonLook StateButtonLookNow(const PictureSet* set, const ButtonRecord* b, int32_t interactive, int32_t selected,
                                   int32_t glow) {
  if (!b || (b->type != BUTTON_CARD && b->type != BUTTON_PORTRAIT)) return StateButtonLook::None;
  if (!interactive) {
    // Tested before the glow, so a selected card does not pulse, while a selected portrait still
    // can.
    if (selected && b->type == BUTTON_CARD) return StateButtonLook::Selected;
    return glow ? StateButtonLook::Glowing : StateButtonLook::Plain;
  }
  if (!Over(set, b)) return StateButtonLook::Plain;
  return InputState.LeftButton == 1 ? StateButtonLook::Pressed : StateButtonLook::Highlighted;
}

int DrawStateButton(const PictureSet* set, const ButtonRecord* b, int32_t interactive, int32_t selected, int32_t glow) {
  const StateButtonLook look = StateButtonLookNow(set, b, interactive, selected, glow);
  switch (look) {
    // A null button also leaves here, before b is read below.
    case StateButtonLook::None: return 0;
    case StateButtonLook::Plain: DrawFrameMarked(set, b->frame, b->x, b->y); break;
    case StateButtonLook::Selected: DrawFrameMarked(set, b->frame - 1, b->x, b->y); break;
    case StateButtonLook::Highlighted:
    case StateButtonLook::Pressed:
      DrawFrameMarked(set, b->type == BUTTON_CARD ? b->frame - 1 : b->frame + 1, b->x, b->y);
      break;
    case StateButtonLook::Glowing: {
      // Half towards a light whose brightness follows the pulse.
      const int32_t level = StateButtonPulse() >> 3;  // 0..31
      // The same five-bit level in red, green and blue makes a grey: pulse 127 gives level 15 and
      // 0x3DEF, pulse 255 gives 31 and 0x7FFF.
      const int32_t light = (level << 10) | (level << 5) | level;
      DrawFrameMarked(set, b->frame, b->x, b->y);
      DrawPicFrameTintedMarked(SetFrame(set, b->frame), b->x, b->y, light);
      break;
    }
  }
  // Coming over a button, or pressing one, reports it once until another is reported.
  if (!interactive || !Over(set, b) || (b->x == LastX && b->y == LastY)) return 0;
  // The button is remembered by its place, so leaving it and coming back stays silent until
  // another one is reported or ResetStateButtons runs.
  LastX = b->x;
  LastY = b->y;
  return 1;
}
