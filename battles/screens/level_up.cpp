/*
 * Shows a modal panel over the board for a general whose level has just gone up, then adds his
 * growth to his record. The figures are computed and drawn once onto a sheet, and the loop only
 * redraws that sheet until OK, the time limit or a network stop ends it. The close rule decides
 * both whether input counts and how long the panel may stay. Growth is applied after the loop,
 * because the figures treat the record as still holding the old values.
 */
#include "battles/screens/level_up.h"

#include <algorithm>

#include "a_lib/a_pic.h"
#include "battles/screens/battle_screen_kit.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/screens/screens.h"
#include "board/turn/board_chat.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"

namespace {

constexpr const char* kPanelSet = "interface\\manlevelup";
constexpr int32_t kPanelX = 148, kPanelY = 80;
constexpr int32_t kSheetX = 176, kSheetY = 166, kSheetW = 416, kSheetH = 180;
constexpr int32_t kOkX = 353, kOkY = 387, kOkFrame = 1;
constexpr int32_t kOldX = 206, kNewX = 261, kTroopOldX = 334, kTroopNewX = 390;
constexpr int32_t kDigitStep = -8;
constexpr int32_t kStatCap = 200;
constexpr int32_t kSkillUsable = 0x7FE0, kSkillLater = 0x3E2E;

// Shows 195 plus 10 as 200. The cap applies to the sum, so a value already above 200 would also be
// shown as 200.
int32_t Capped(int32_t v, int32_t gain) { return std::min(kStatCap, v + gain); }

// The sheet: the part of the panel the figures stand on, drawn once.
void DrawSheet(A_SURFACE* sheet, const PictureSet& panel, const PictureSet* digits, int32_t general) {
  // The offset is -28, -86, so the sheet receives just the part of the panel that lies beneath it
  // on screen and its edges do not show.
  if (const A_PIC_FRAME* f = SetFrame(&panel, 0)) f->draw_frame(sheet, kPanelX - kSheetX, kPanelY - kSheetY);
  A_PIC_FRAME face;
  if (LoadPicture(&face, "interface\\general", 4 * GeneralRecords[general].portrait + 1)) {
    face.draw_frame(sheet, 35, 27);
    FreePicture(&face);
  }
  Writer.DrawShadowTextOn(GeneralNameText(general).text, 55, 158, COLOUR_WHITE, COLOUR_SHADOW, sheet);
  const LevelUpFigures f = ComputeLevelUpFigures(general);
  const int32_t* rows[4] = {f.level, f.maxHp, f.force, f.intelligence};
  // The rows stand at y 42, 78, 114 and 150. The three troop skills start at 78, level with the
  // max HP row, because nothing in their columns matches the level row.
  for (int r = 0; r < 4; ++r) {
    DrawSpriteNumber(sheet, digits, rows[r][0], kOldX, 42 + 36 * r, DIGITS_TABLE, kDigitStep, 0);
    DrawSpriteNumber(sheet, digits, rows[r][1], kNewX, 42 + 36 * r, DIGITS_TABLE, kDigitStep, 0);
  }
  for (int k = 0; k < 3; ++k) {
    DrawSpriteNumber(sheet, digits, f.troopSkill[k][0], kTroopOldX, 78 + 36 * k, DIGITS_TABLE, kDigitStep, 0);
    DrawSpriteNumber(sheet, digits, f.troopSkill[k][1], kTroopNewX, 78 + 36 * k, DIGITS_TABLE, kDigitStep, 0);
  }
  const int32_t skill = GeneralRecords[general].specialSkill;
  if (IsSkillIndex(skill)) {
    // The record names the skill, while GetSpecialSkill answers -1 as long as the general cannot
    // use it; the colour tells the two cases apart.
    const int32_t colour = Generals.GetSpecialSkill(general) != -1 ? kSkillUsable : kSkillLater;
    Writer.DrawTextOn(SkillName(skill).text, 344, 40, colour, sheet);
  }
}

}  // namespace

LevelUpFigures ComputeLevelUpFigures(int32_t g) {
  LevelUpFigures f{};
  // A bad index gives all zeros, and it must be caught before the gain table is indexed.
  if (!IsGeneralIndex(g)) return f;
  const int32_t* gain = LevelGainTable[g];
  const int32_t level = GeneralRecords[g].level;
  // The record already holds the new level, so the old one is derived: level 5 shows 4 and 5. The
  // stats work the other way round, with the record holding the old value and the new one derived.
  f.level[0] = std::max(0, level - 1);
  f.level[1] = level;
  f.maxHp[0] = Generals.GetMaxHp(g, 0);
  f.force[0] = Generals.GetForce(g, 0);
  f.intelligence[0] = Generals.GetIntelligence(g, 0);
  f.maxHp[1] = Capped(f.maxHp[0], gain[0]);
  f.force[1] = Capped(f.force[0], gain[1]);
  f.intelligence[1] = Capped(f.intelligence[0], gain[2]);
  for (int k = 0; k < 3; ++k) {
    f.troopSkill[k][0] = Generals.GetTroopSkill(g, k, 0);
    f.troopSkill[k][1] = Capped(f.troopSkill[k][0], gain[3 + k]);
  }
  return f;
}

LevelUpClose LevelUpCloseRule(int32_t g) {
  return !NetGameFlag && IsGeneralIndex(g) && GeneralRecords[g].owner == GameState.chosenMaster ? LevelUpClose::AwaitOk
                                                                                                 : LevelUpClose::Timed;
}

// With a popup delay of 1000 ms, the player's own general stays up to 10000 ms, another general
// 1000 ms, and any general in a network game 500 ms. Even the panel that waits for OK therefore
// closes in the end.
uint32_t LevelUpOpenTime(int32_t g) {
  if (LevelUpCloseRule(g) == LevelUpClose::AwaitOk) return 10 * PopupDelayMs();
  return NetGameFlag ? PopupDelayMs() / 2 : PopupDelayMs();
}

void ApplyLevelGrowth(int32_t g) {
  if (!IsGeneralIndex(g)) return;
  const int32_t* gain = LevelGainTable[g];
  Generals.AddMaxHp(g, gain[0]);
  Generals.AddForce(g, gain[1]);
  Generals.AddIntelligence(g, gain[2]);
  for (int k = 0; k < 3; ++k) Generals.AddTroopSkill(g, gain[3 + k], k);
}

void LevelUpScreen(int32_t general) {
  if (!IsGeneralIndex(general)) return;
  const bool interactive = LevelUpCloseRule(general) == LevelUpClose::AwaitOk;
  const uint32_t openFor = LevelUpOpenTime(general);
  {
    PictureSet panel;
    LoadPictureSet(&panel, kPanelSet, -1, 0);
    BattleDigits digits;
    A_SURFACE sheet;
    CreateSurface(&sheet, kSheetW, kSheetH);
    DrawSheet(&sheet, panel, digits.set(), general);
    ButtonRecord ok = MakeButton(kOkX, kOkY, kOkFrame, 1, 2, 100);
    const int32_t cursorWas = CursorVisible;
    CursorVisible = interactive ? 1 : 0;
    SoundManager.PlaySoundEffect(72, 0);
    ResetInput();
    FullRedraw = 1;
    ClearDirtyRects();
    const uint32_t opened = GameClock();
    for (;;) {
      PollInputOrPump(interactive ? 1 : 0);
      // Leaving here skips only the drawing; the clean-up and the growth below still run.
      if (NetGameFlag && CheckNetLink()) break;
      bool close = false;
      if (interactive) {
        if (InputState.LeftButton == 1 && ButtonPressed(&panel, &ok)) SoundManager.PlaySoundEffect(0, 0);
        if (InputState.LeftButton == 2) {
          // The click is tested before EndPress, since it needs the press that EndPress finishes.
          close = ButtonClicked(&panel, &ok) != 0;
          EndPress();
        }
      }
      // Drawing runs from back to front: board, chat, panel, sheet, button. The sheet has to
      // follow the panel, which would otherwise cover the figures.
      RedrawBoardScreen();
      UpdateNetChat();
      RedrawFrame(&panel, 0, kPanelX, kPanelY);
      RedrawSurface(&sheet, kSheetX, kSheetY);
      if (interactive) {
        RedrawFrame(&panel, kOkFrame, kOkX, kOkY);
        DrawButton(&panel, &ok, 1);
      }
      PresentFrame(&CursorPictures, CursorFrame);
      if (close || GameClock() - opened > openFor) break;
    }
    FreeSurface(&sheet);
    if (panel.frames) FreePictureSet(&panel);
    CursorVisible = cursorWas;
    FullRedraw = 1;
    ResetInput();
  }
  // Applying the growth before DrawSheet would make the panel count the gains twice.
  ApplyLevelGrowth(general);
}
