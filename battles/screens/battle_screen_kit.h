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

// Colours of the battle screens (RGB555).
constexpr int32_t COLOUR_WHITE = 0x7FFF;
constexpr int32_t COLOUR_SHADOW = 0x0000;
constexpr int32_t COLOUR_NAME = 0x7F2D;
