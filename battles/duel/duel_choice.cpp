/*
 * Runs the screen on which one side of a duel picks its fighter, by plugging a DuelChoice object
 * into the shared choice screen. The side number steers nearly everything: side 0 picks from the
 * attacker's party, side 1 from the city's garrison on behalf of its owner. The pick lives in the
 * global DuelSide record rather than in the object, so the attacker's fighter is still there when
 * the second screen draws both panels, and the attacker has to choose first. DrawAll paints the
 * pool and panels into surfaces and sets dirty_, and Draw puts those surfaces on the screen.
 */
#include "battles/duel/duel_choice.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_pic.h"
#include "battles/battle_records.h"
#include "battles/screens/battle_screen_kit.h"
#include "battles/screens/choice_frame.h"
#include "battles/screens/choice_kit.h"
#include "board/board_text.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "netplay/net_layer.h"

namespace {

// "interface\sfselect".
constexpr int32_t kForceMarker = 7, kRowFrame = 12, kExpBar = 13, kHpBar = 14, kFiller = 15, kMarker = 16,
                  kBanner = 19;
constexpr int32_t kPoolX = CHOICE_POOL_X, kPoolY = CHOICE_POOL_Y, kPoolW = CHOICE_POOL_W, kRowH = CHOICE_ROW_H;
constexpr int32_t kPanelX = 53, kPanelY[2] = {88, 354}, kPanelW = 249, kPanelH = 150;
constexpr int32_t kBannerX = 124, kBannerY[2] = {42, 522};
constexpr int32_t kMarkerX[2] = {46, 45}, kMarkerY[2] = {82, 348};
constexpr int32_t kSoundMove = 73;

class DuelChoice : public ChoiceMember {
 public:
  DuelChoice(DuelChoiceResources& res, int32_t attacker, int32_t city, int side)
      : res_(res), attacker_(attacker), city_(city), side_(side) {
    // An invalid city gives owner -1, which then also becomes side 1's Decider and leaves the
    // lower banner undrawn.
    owner_ = IsCityIndex(city) ? CityRecords[city].owner : -1;
  }

  int32_t Decider() const override { return side_ == 0 ? attacker_ : owner_; }
  int32_t Message() const override { return MSG_BATTLE_PICK; }
  int32_t EntrySync() const override { return 22; }
  int32_t ExitSync() const override { return side_ == 1 ? 52 : -1; }
  const PictureSet* Pictures() const override { return &res_.screen; }
  int32_t MarkerFrame() const override { return kMarker; }
  int32_t MarkerX() const override { return kMarkerX[side_]; }
  int32_t MarkerY() const override { return kMarkerY[side_]; }

  void Begin(bool computerChooses) override {
    // The pool is read once here; rows, presses, tips and the default pick all index this same
    // list.
    count_ = DuelChoicePool(side_ == 0 ? attacker_ : owner_, city_, side_, pool_);
    if (side_ == 0) {
      // Cleared before the computer is asked, so a pick from an earlier duel cannot make the
      // screen ready at once.
      Fighter() = -1;
      if (computerChooses && IsMasterIndex(attacker_)) Computer.ChooseDuelGeneralAi(attacker_, 0, &Fighter());
    } else if (!computerChooses) {
      Fighter() = -1;  // a human owner picks; a computer owner's pick came with the walk-by
    } else if (Fighter() == -1 && IsCityIndex(city_)) {
      // A human on automatic play met the duel in a human's form (no pick yet): his computer picks now.
      Computer.ChooseDuelDefenderAi(city_, DuelSide[0].fighter, &Fighter());
    }
    DrawAll();
  }
  bool Ready() const override { return DuelSide[side_].fighter != -1; }
  void Cancel() override { Fighter() = -1; }
  void Settle() override {
    // An owner who picked nobody gets pool_[0], the strongest because the pool is sorted. With an
    // empty garrison the pick stays -1 and Valid fails. The attacker gets no such default.
    if (side_ == 1 && Fighter() == -1 && count_ > 0) Fighter() = pool_[0];
  }
  bool Valid() const override { return DuelSide[side_].fighter != -1; }
  void TakeRemote() override {
    // A received number that is no general's index becomes -1, the same value as no pick, so Valid
    // rejects it.
    Fighter() = IsGeneralIndex(NetChoice) ? NetChoice : -1;
    DrawAll();
  }
  void Send() override {
    NetChoice = Fighter();
    SendDuelPick(Fighter());
  }

  void Press(ChoiceFrame& f) override {
    HeldItem& h = f.held();
    // The fighter panel.
    if (PressRect(kPanelX, kPanelY[side_], kPanelX + kPanelW - 1, kPanelY[side_] + kPanelH - 1)) {
      // Fighter() goes in by reference, so the helper can change the pick in place. When it
      // reports no change there is neither sound nor repaint.
      if (!TakeOrPutChoiceSlot(h, Fighter())) return;
      SoundManager.PlaySoundEffect(kSoundMove, 0);
      DrawAll();
      return;
    }
    // A pool row.
    for (int i = 0; i < count_; ++i) {
      const int32_t y = kPoolY + kRowH * i;
      // Bounds are inclusive, hence the -1: row 0 ends one pixel above the start of row 1, and no
      // press hits two rows.
      if (!PressRect(kPoolX, y, kPoolX + kPoolW - 1, y + kRowH - 1)) continue;
      if (h.kind == HeldItem::General && h.id == pool_[i]) return;
      // Only the held item changes here. The fighter stays as it was until the panel is pressed,
      // so nothing needs repainting.
      h = HeldItem{HeldItem::General, pool_[i], HeldItem::List, i};
      SoundManager.PlaySoundEffect(kSoundMove, 0);
      return;
    }
  }
  void PutBack(ChoiceFrame& f) override {
    PutBackChoiceSlot(f.held(), Fighter());
    SoundManager.PlaySoundEffect(kSoundMove, 0);
    DrawAll();
  }
  // The special-skill field of a pool row or of the side's fighter panel.
  int32_t Hover(HoverTip* tip) override {
    for (int i = 0; i < count_; ++i) {
      // The 10 is the offset DrawPool gives a row's figures; change both together or the tip area
      // leaves its text.
      const int32_t g = pool_[i], y = kPoolY + 10 + kRowH * i;
      if (IsSkillIndex(GeneralRecords[g].specialSkill) && MouseInRect(kPoolX + 134, y - 2, kPoolX + 190, y + 12))
        return SetHoverTip(tip, GeneralRecords[g].specialSkill, kPoolX + 134, y - 2, kPoolX + 134, y + 14);
    }
    const int32_t f = DuelSide[side_].fighter;
    // This area surrounds (162, 9) in the panel, where DrawPanel writes the skill name.
    if (IsGeneralIndex(f) && IsSkillIndex(GeneralRecords[f].specialSkill) &&
        MouseInRect(kPanelX + 162, kPanelY[side_] + 9, kPanelX + 218, kPanelY[side_] + 23))
      return SetHoverTip(tip, GeneralRecords[f].specialSkill, kPanelX + 162, kPanelY[side_] + 9, kPanelX + 162,
                 kPanelY[side_] + 25);
    return 0;
  }
  bool HoverWhileHolding() const override { return true; }

  void Draw(ChoiceFrame&) override {
    const PictureSet* set = &res_.screen;
    RedrawFrame(set, 0, 0, 0);
    for (int s = 0; s < 2; ++s) {
      const int32_t m = s == 0 ? attacker_ : owner_;
      // Banner frames follow one another by master index from kBanner, so master 3 uses frame 22.
      // A city without an owner gets none.
      if (IsMasterIndex(m)) RedrawFrame(set, kBanner + m, kBannerX, kBannerY[s]);
    }
    RedrawSurface(&res_.pool, kPoolX, kPoolY);
    RedrawSurface(&res_.panels[0], kPanelX, kPanelY[0]);
    if (side_ == 1) RedrawSurface(&res_.panels[1], kPanelX, kPanelY[1]);
    // Marking happens once per repaint, not on each Draw. Panel 1 is marked only on the owner's
    // screen, the only one that paints it.
    if (dirty_) {
      MarkSurfaceDirty(&res_.pool, kPoolX, kPoolY);
      for (int s = 0; s <= side_; ++s) MarkSurfaceDirty(&res_.panels[s], kPanelX, kPanelY[s]);
      dirty_ = false;
    }
  }

 private:
  int32_t& Fighter() { return DuelSide[side_].fighter; }

  void DrawAll() {
    DrawPool();
    for (int s = 0; s <= side_; ++s) DrawPanel(s);
    dirty_ = true;
  }

  void DrawPool() {
    A_SURFACE* s = &res_.pool;
    const PictureSet* set = &res_.screen;
    ChoiceBackdrop(s, set, kPoolX, kPoolY);
    BattleDigits digits;
    const PictureSet* d = digits.set();
    for (int i = 0; i < count_; ++i) {
      // y is the line of the figures, 10 below the row's top edge, which is why the row frame and
      // the shading use y - 10.
      const int32_t g = pool_[i], y = 10 + kRowH * i;
      if (const A_PIC_FRAME* row = SetFrame(set, kRowFrame)) row->draw_frame(s, 0, y - 10);
      DrawPoolRowFigures(s, d, g, y);
      if (const A_PIC_FRAME* m = SetFrame(set, kForceMarker)) m->draw_frame(s, 101, y + 21);
      // The side's current fighter is shaded.
      if (g == DuelSide[side_].fighter) {
        if (const A_PIC_FRAME* row = SetFrame(set, kRowFrame)) ShadeChoiceRow(s, y - 10, row->height, false);
      }
    }
    // The filler starts right below the last row; a full pool of seven leaves no space for it.
    if (count_ < 7) {
      if (const A_PIC_FRAME* f = SetFrame(set, kFiller)) f->draw_frame(s, 0, kRowH * count_);
    }
  }

  void DrawPanel(int side) {
    A_SURFACE* s = &res_.panels[side];
    const PictureSet* set = &res_.screen;
    ChoiceBackdrop(s, set, kPanelX, kPanelY[side]);
    const int32_t g = DuelSide[side].fighter;
    // Without a fighter the panel keeps just its backdrop, which is how a cleared pick shows as
    // empty.
    if (!IsGeneralIndex(g)) return;
    BattleDigits digits;
    const PictureSet* d = digits.set();
    // Portraits use the even frames: portrait 5 is frame 10.
    if (const A_PIC_FRAME* p = SetFrame(&res_.portraits, 2 * GeneralRecords[g].portrait)) p->draw_frame(s, 9, 40);
    Writer.DrawTextOn(GeneralNameText(g).text, 24, 9, COLOUR_NAME, s);
    DrawSkillNameOn(s, g, 162, 9);
    DrawSpriteNumber(s, d, GeneralRecords[g].level, 161, 42, DIGITS_TABLE, -8, 0);
    DrawSpriteNumber(s, d, Generals.GetHp(g, 1), 151, 68, DIGITS_TABLE, -8, 0);
    DrawSpriteNumberFromLeft(s, d, Generals.GetMaxHp(g, 1), 172, 68, DIGITS_TABLE, 8, 0);
    DrawSpriteNumber(s, d, Generals.GetForce(g, 1), 116, 98, DIGITS_TABLE, -8, 0);
    DrawSpriteNumber(s, d, Generals.GetIntelligence(g, 1), 173, 98, DIGITS_TABLE, -8, 0);
    // The three troop skills stand at x 116, 173 and 230.
    for (int k = 0; k < 3; ++k)
      DrawSpriteNumber(s, d, Generals.GetTroopSkill(g, k, 1), 116 + 57 * k, 124, DIGITS_TABLE, -8, 0);
    DrawValueBar(s, set, kExpBar, 104, 56, Generals.GetExperience(g),
                 GeneralTable::ExperienceToLevel(GeneralRecords[g].level));
    DrawValueBar(s, set, kHpBar, 104, 82, Generals.GetHp(g, 1), Generals.GetMaxHp(g, 1));
  }

  DuelChoiceResources& res_;
  int32_t attacker_, city_, owner_;
  int side_;
  // Seven is also the size DuelChoicePool fills and the row count DrawPool tests for; the three
  // must agree.
  int32_t pool_[7] = {-1, -1, -1, -1, -1, -1, -1};
  int count_ = 0;
  bool dirty_ = false;
};

int32_t RunDuelChoice(DuelChoiceResources& res, int32_t attacker, int32_t city, int side) {
  DuelChoice member(res, attacker, city, side);
  return RunChoiceScreen(member, res);
}

}  // namespace

DuelChoiceResources::DuelChoiceResources() : ChoiceResources("interface\\sfselect", kPanelW, kPanelH) {}

int32_t DuelChoicePool(int32_t master, int32_t city, int side, int32_t out[7]) {
  for (int i = 0; i < 7; ++i) out[i] = -1;
  int n = 0;
  if (side == 0 && IsMasterIndex(master)) {
    // Empty slots are skipped, so a position in out is not a party slot: a party of 12, -1, 30
    // packs to 12, 30 with n = 2.
    for (int32_t g : MasterRecords[master].party)
      if (IsGeneralIndex(g) && n < 7) out[n++] = g;
  } else if (side == 1 && IsCityIndex(city)) {
    for (int32_t g : CityRecords[city].garrison)
      if (IsGeneralIndex(g) && n < 7) out[n++] = g;
  }
  // Only the n packed entries are sorted, so the -1 entries stay at the end. Settle relies on the
  // strongest coming first.
  Generals.SortGeneralsByKey(out, n, 5, 1);
  return n;
}

int32_t ChooseDuelGeneral(DuelChoiceResources& res, int32_t attacker, int32_t city) {
  return RunDuelChoice(res, attacker, city, 0);
}

int32_t ChooseDuelDefenderGeneral(DuelChoiceResources& res, int32_t attacker, int32_t city) {
  return RunDuelChoice(res, attacker, city, 1);
}
