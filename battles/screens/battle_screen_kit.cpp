#include "battles/screens/battle_screen_kit.h"

#include <cstring>

#include "a_lib/a_util.h"
#include "board/map/board_pictures.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"

BattleDigits::BattleDigits() {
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
  char name[sizeof SkillRecords[0].name + 1] = {};
  std::memcpy(name, SkillRecords[skill].name, sizeof SkillRecords[skill].name);
  a_copy_cut(t.text, sizeof t.text, name);
  return t;
}

uint32_t PopupDelayMs() { return PopupDelay > 0 ? static_cast<uint32_t>(PopupDelay) : 0u; }
