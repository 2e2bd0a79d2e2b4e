// What the battles' small screens share: the digit set they draw numbers from (the board's own when
// the board's pictures are loaded), names as terminated text, and the end-of-frame routine of a
// screen over the board.
#pragma once

#include <cstdint>

#include "foundation/picture_helpers.h"

// "interface\digital": the board's loaded set, or a set of its own for the life of the object.
class BattleDigits {
 public:
  BattleDigits();
  ~BattleDigits();
  BattleDigits(const BattleDigits&) = delete;
  BattleDigits& operator=(const BattleDigits&) = delete;
  const PictureSet* set() const { return set_; }

 private:
  PictureSet own_;
  const PictureSet* set_ = nullptr;
};

// First frames of the digit runs of "interface\digital" the battle screens use (digits, then plus
// and minus).
constexpr int32_t DIGITS_TABLE = 22;

// A skill's name as terminated text ("" for none).
struct SkillNameText {
  char text[12];
};
SkillNameText SkillName(int32_t skill);

// The time a screen's pause lasts, at least 0.
uint32_t PopupDelayMs();
// How long a battle's tick of partMs lasts on screen at the player's message speed: the fastest
// setting keeps the battles' own pace, each step slower adds a third of it (twice as long at the
// default speed), so a newcomer has the time to pick a card or an order. Only the wait between
// ticks changes, never what a tick does: a battle ends the same at any pace.
uint32_t BattlePaceMs(uint32_t partMs);

// Colours of the battle screens (RGB555).
constexpr int32_t COLOUR_WHITE = 0x7FFF;
constexpr int32_t COLOUR_SHADOW = 0x0000;
constexpr int32_t COLOUR_NAME = 0x7F2D;
constexpr int32_t kSkillGrey = 0x4210;  // a skill the general has not reached yet

// ---- Shared by the set-up screens' pool lists ----------------------------------------------------

struct HoverTip;
// Copies the screen background (frame 0 of the set) under a surface placed at (x, y), so the surface
// redraws whole.
void ChoiceBackdrop(A_SURFACE* s, const PictureSet* set, int32_t x, int32_t y);
// The general's special skill's name: white with a shadow when he can use it, grey while his level
// is below it, nothing without a skill.
void DrawSkillNameOn(A_SURFACE* s, int32_t general, int32_t x, int32_t y);
// The figures of a pool row whose text line is at y: name, skill, level, HP and maximum, force,
// intelligence and the three troop skills (with weapon).
void DrawPoolRowFigures(A_SURFACE* s, const PictureSet* digits, int32_t general, int32_t y);
// Fills a hover tip: the item, the field it belongs to and where its card goes; returns 1.
int32_t SetHoverTip(HoverTip* tip, int32_t item, int32_t fieldX, int32_t fieldY, int32_t cardX, int32_t cardY);
