// Hover cards: general, weapon, building, trap, special skill and stratagem card. Each draws its
// card frame and its content at once and leaves the font it set as the current font.
#include <cstdlib>
#include <cstring>
#include <string>

#include "a_lib/a_util.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "foundation/ui_deps.h"

namespace {

// RGB555 values with five bits per channel: yellow is full red and green, grey is 15 of 31 in each
// channel.
constexpr int32_t kWhite = 0x7FFF, kBlack = 0, kRed = 0x7C00, kYellow = 0x7FE0, kGrey = 0x3DEF;

// A fixed text field as a terminated string, cut between characters.
template <size_t N>
struct FieldText {
  // The extra byte leaves room for the terminator when the text fills the whole field. The size
  // comes from the field's type, so a resized record needs no change here.
  char s[N + 1];
  // As a temporary, the copy lives only until the end of the statement using it, so its s must not
  // be stored.
  explicit FieldText(const char (&field)[N]) { a_copy_cut(s, N + 1, field); }
};

void UseFont(int id) { Writer.SetFont(&GameFont(id)); }

}  // namespace

void DrawGeneralCard(int32_t general, int32_t x, int32_t y) {
  if (general < 0 || general >= GENERAL_COUNT) return;
  const GeneralRecord& g = GeneralRecords[general];
  DrawFrameMarked(&BoardPopwin, 8, x, y);
  UseFont(FONT_POP14);
  Writer.DrawText(FieldText(g.name).s, x + 24, y + 16, kWhite, 1);
  // A negative skill means none, and the check also guards the index into SkillRecords.
  if (g.specialSkill >= 0 && g.specialSkill < SKILL_COUNT) {
    // The record names the skill, while the getter tells whether the general can use it now. An
    // unusable skill is still shown, in grey.
    const bool usable = Generals.GetSpecialSkill(general) >= 0;
    Writer.DrawText(FieldText(SkillRecords[g.specialSkill].name).s, x + 132, y + 16, usable ? kYellow : kGrey, 1);
  }
  // Experience is stored negated: the bar takes its size.
  const int32_t level = g.level;
  // With experience -30 and 120 needed for the level, the bar is a quarter of its width. It is
  // full from 120 on and absent at 0.
  DrawValueBar(&BackSurface, &BoardPopwin, 9, x + 64, y + 38, std::abs(Generals.GetExperience(general)),
               GeneralTable::ExperienceToLevel(level));
  UseFont(FONT_FIX16);
  Writer.DrawNumberRight(level, x + 46, y + 33, kRed, 0);
  // HP ends left of the gap and maximum HP starts right of it, so the pair stays in place whatever
  // the number of digits.
  Writer.DrawNumberRight(Generals.GetHp(general, 1), x + 54, y + 49, kRed, 0);
  Writer.DrawNumber(Generals.GetMaxHp(general, 1), x + 77, y + 49, kRed, 1);
  Writer.DrawNumberRight(Generals.GetForce(general, 1), x + 54, y + 65, kRed, 0);
  Writer.DrawNumberRight(Generals.GetIntelligence(general, 1), x + 106, y + 65, kRed, 0);
  Writer.DrawNumberRight(Generals.GetTroopSkill(general, 0, 1), x + 54, y + 81, kRed, 0);
  Writer.DrawNumberRight(Generals.GetTroopSkill(general, 1, 1), x + 107, y + 81, kRed, 0);
  Writer.DrawNumberRight(Generals.GetTroopSkill(general, 2, 1), x + 158, y + 81, kRed, 0);
}

void DrawWeaponCard(int32_t weapon, int32_t x, int32_t y, const PictureSet* weapon_pictures) {
  if (weapon < 0 || weapon >= WEAPON_COUNT) return;
  const WeaponRecord& w = WeaponRecords[weapon];
  DrawFrameMarked(&BoardPopwin, 11, x, y);
  // Each weapon has two frames and the first is used: weapon 5 is frame 10. Without a set, or with
  // one too short, the card simply has no picture.
  if (weapon_pictures && weapon_pictures->frames && 2 * weapon < weapon_pictures->count)
    DrawFrameMarked(weapon_pictures, 2 * weapon, x + 19, y + 15);
  UseFont(FONT_POP14);
  Writer.DrawWrappedText(FieldText(w.text).s, x + 71, y + 19, 24, 18, kWhite);
  Writer.DrawText(FieldText(w.name).s, x + 20, y + 59, kBlack, 1);
  // Bonus values by kind: HP, force, intelligence, then the three troop skills.
  const int32_t values[6] = {w.hpBonus, w.forceBonus, w.intelligenceBonus, w.troopBonus[0], w.troopBonus[1],
                             w.troopBonus[2]};
  // Up to three bonuses stand side by side, 57 pixels apart. An unused kind leaves its column
  // empty and the others do not move up.
  for (int k = 0; k < 3; ++k) {
    const int32_t kind = w.cardBonusKinds[k];
    // Guards the index into values as well as the string number.
    if (kind < 0 || kind > 5) continue;  // -1 none; others name no bonus
    const int32_t xk = x + 104 + 57 * k;
    // Names start at string 44 in the order of values: kind 3 takes string 47 and troopBonus[0].
    Writer.DrawText(StrIni(44 + kind), xk - 31, y + 59, kBlack, 1);
    Writer.DrawText("+", xk, y + 59, kRed, 1);
    Writer.DrawNumber(values[kind], xk + 10, y + 59, kRed, 1);
  }
}

void DrawBuildingCard(int32_t kind, int32_t x, int32_t y) {
  if (kind < 0 || kind >= BUILDING_COUNT) return;
  const BuildingRecord& b = BuildingRecords[kind];
  DrawFrameMarked(&BoardHintBuilding, 0, x, y);
  // Frame 0 is the card itself, so the building pictures start at 1: kind 4 is frame 5.
  DrawFrameMarked(&BoardHintBuilding, kind + 1, x + 19, y + 15);
  UseFont(FONT_POP14);
  Writer.RedrawText(FieldText(b.name).s, x + 70, y + 15, kBlack);
  Writer.RedrawWrappedText(FieldText(b.text).s, x + 70, y + 36, 24, 18, kWhite);
}

void DrawTrapCard(int32_t trap, int32_t x, int32_t y, const PictureSet* trap_pictures, int32_t card_frame) {
  // The card frame comes from the trap pictures too, so without them nothing is drawn, unlike the
  // weapon card.
  if (trap < 0 || trap >= TRAP_COUNT || !trap_pictures || !trap_pictures->frames) return;
  const TrapRecord& t = TrapRecords[trap];
  DrawFrameMarked(trap_pictures, card_frame, x, y);
  // Trap pictures start at frame 4 and are two apart: trap 3 is frame 10.
  DrawFrameMarked(trap_pictures, 2 * trap + 4, x + 19, y + 15);
  UseFont(FONT_POP14);
  Writer.RedrawText(FieldText(t.name).s, x + 20, y + 59, kBlack);
  Writer.RedrawWrappedText(FieldText(t.text).s, x + 70, y + 18, 24, 18, kWhite);
}

int DrawSkillCard(int32_t skill, int32_t x, int32_t y) {
  if (skill < 0 || skill >= SKILL_COUNT) return 0;
  DrawFrameMarked(&BoardPopwin, 10, x, y);
  UseFont(FONT_MING12);
  // Passes on the result of the text drawing; an invalid skill gives 0 and draws nothing.
  return Writer.DrawWrappedText(FieldText(SkillRecords[skill].text).s, x + 18, y + 12, 24, 14, kWhite);
}

int BuildCardUsersLine(const int32_t users[3], char* out, int out_size) {
  if (out_size <= 0) return 0;
  // Emptied first, so the caller has a terminated string even when no user is valid.
  out[0] = '\0';
  std::string line;
  int shown = 0;
  for (int k = 0; k < 3; ++k) {
    const int32_t g = users[k];
    if (g < 0 || g >= GENERAL_COUNT) continue;
    // The choice depends on names already added, not on k: users {-1, 4, 7} give string 50, name
    // 4, string 51, name 7.
    line += shown == 0 ? StrIni(50) : StrIni(51);
    line += FieldText(GeneralRecords[g].name).s;
    ++shown;
  }
  // Cutting shortens only the text; the returned count still includes names that did not fit.
  if (shown) a_copy_cut(out, out_size, line.c_str());
  return shown;
}

void DrawMethodCard(int32_t group, int32_t card, int32_t x, int32_t y) {
  // The limit and the table below are chosen by the same test and must stay paired, since the two
  // tables have their own sizes.
  const int32_t count = group ? WAR_METHOD_COUNT : METHOD_COUNT;
  if (card < 0 || card >= count) return;
  const MethodRecord& m = group ? WarMethodRecords[card] : MethodRecords[card];
  DrawFrameMarked(&BoardPopwin, 13, x, y);
  UseFont(FONT_MING12);
  // Starting at -1 makes every slot that exclusiveUsers leaves alone count as no user.
  int32_t users[3] = {-1, -1, -1};
  PopupLinks.exclusiveUsers(group ? 1 : 0, card, users);
  char line[64];
  const int shown = BuildCardUsersLine(users, line, sizeof line);
  const FieldText text(m.text);
  // Without users the text stands alone at 18. Otherwise it moves up to 12 and the users line
  // follows 14 pixels lower, at 26.
  if (shown == 0) {
    Writer.DrawText(text.s, x + 10, y + 18, kWhite, 1);
    return;
  }
  Writer.DrawText(text.s, x + 9, y + 12, kWhite, 1);
  Writer.DrawText(line, x + 10, y + 26, kWhite, 1);
}
