/*
 * Gives the battle screens their digit pictures, skill names, timing, and the drawing of pool rows
 * with their hover tips. BattleDigits lends out a picture set that the number drawing reads, and
 * DrawPoolRowFigures puts a general's row together from such numbers and DrawSkillNameOn. Both
 * delays derive from the player's popup setting.
 */
#include "battles/screens/battle_screen_kit.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/board_text.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"
#include "board/map/board_pictures.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"

BattleDigits::BattleDigits() {
  // A borrowed set leaves own_ without frames, which is how the destructor knows to free nothing;
  // the board's pictures must outlive this object.
  if (BoardPictures[PIC_DIGITAL].frames) {
    set_ = &BoardPictures[PIC_DIGITAL];
    return;
  }
  LoadPictureSet(&own_, "interface\\digital", -1, 0);
  set_ = &own_;
}

BattleDigits::~BattleDigits() {
  if (own_.frames) FreePictureSet(&own_);
}

SkillNameText SkillName(int32_t skill) {
  SkillNameText t{};
  if (!IsSkillIndex(skill)) return t;
  // One zeroed byte more than the record's field, so a name that fills the field still ends
  // properly.
  char name[sizeof SkillRecords[0].name + 1] = {};
  std::memcpy(name, SkillRecords[skill].name, sizeof SkillRecords[skill].name);
  a_copy_cut(t.text, sizeof t.text, name);
  return t;
}

uint32_t PopupDelayMs() { return PopupDelay > 0 ? static_cast<uint32_t>(PopupDelay) : 0u; }

uint32_t BattlePaceMs(uint32_t partMs) {
  // The popup time is 300 + 500 x the message speed (0 fastest to 5): 300 ms keeps the battles'
  // own pace, each 500 ms more adds a third of it.
  constexpr uint32_t kFastest = 300, kStep = 500, kLongest = kFastest + 5 * kStep;
  const uint32_t delay = std::clamp(PopupDelayMs(), kFastest, kLongest);
  // At a delay of 1300 a part of 60 ms lasts 60 + 60 * 1000 / 1500 = 100 ms; at 1800 it lasts 120.
  return partMs + partMs * (delay - kFastest) / (3 * kStep);
}

void ChoiceBackdrop(A_SURFACE* s, const PictureSet* set, int32_t x, int32_t y) {
  s->clear();
  // The negative offset brings screen point (x, y) to the surface's corner.
  if (const A_PIC_FRAME* f = SetFrame(set, 0)) f->draw_frame(s, -x, -y);
}

void DrawSkillNameOn(A_SURFACE* s, int32_t g, int32_t x, int32_t y) {
  const int32_t skill = GeneralRecords[g].specialSkill;
  if (!IsSkillIndex(skill)) return;
  if (Generals.GetSpecialSkill(g) != -1)
    Writer.DrawShadowTextOn(SkillName(skill).text, x, y, COLOUR_WHITE, COLOUR_SHADOW, s);
  else
    Writer.DrawTextOn(SkillName(skill).text, x, y, kSkillGrey, s);
}

void DrawPoolRowFigures(A_SURFACE* s, const PictureSet* d, int32_t g, int32_t y) {
  Writer.DrawTextOn(GeneralNameText(g).text, 13, y + 9, COLOUR_NAME, s);
  DrawSkillNameOn(s, g, 134, y - 2);
  DrawSpriteNumber(s, d, GeneralRecords[g].level, 249, y, DIGITS_TABLE, -8, 0);
  // HP grows leftwards from 313 and the maximum rightwards from 334, so the gap between them stays
  // put whatever their lengths.
  DrawSpriteNumber(s, d, Generals.GetHp(g, 1), 313, y, DIGITS_TABLE, -8, 0);
  DrawSpriteNumberFromLeft(s, d, Generals.GetMaxHp(g, 1), 334, y, DIGITS_TABLE, 8, 0);
  DrawSpriteNumber(s, d, Generals.GetForce(g, 1), 142, y + 26, DIGITS_TABLE, -8, 0);
  DrawSpriteNumber(s, d, Generals.GetIntelligence(g, 1), 199, y + 26, DIGITS_TABLE, -8, 0);
  for (int k = 0; k < 3; ++k)
    DrawSpriteNumber(s, d, Generals.GetTroopSkill(g, k, 1), 256 + 57 * k, y + 26, DIGITS_TABLE, -8, 0);
}

int32_t SetHoverTip(HoverTip* tip, int32_t item, int32_t fieldX, int32_t fieldY, int32_t cardX, int32_t cardY) {
  tip->item = item;
  tip->anchorX = fieldX;
  tip->anchorY = fieldY;
  tip->cardX = cardX;
  tip->cardY = cardY;
  return 1;
}
