/*
 * Runs the screen on which one side of a field war picks the general who leads it and whether he
 * goes out or stays behind. Side 0 is the attacker and side 1 the city's owner; both use the same
 * class, whose overrides RunChoiceScreen is given to work with. The choice lives in the shared
 * FieldWarSetup.sides, not in the class, so a change there shows only after DrawAll has painted
 * the pool and panel surfaces again. Draw then puts those surfaces on the screen. The owner's run
 * also shows the attacker's panel, read from side 0 of the same record.
 */
#include "battles/field/field_war_choice.h"

#include <algorithm>

#include "a_lib/a_pic.h"
#include "battles/battle_records.h"
#include "battles/duel/duel_choice.h"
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

namespace {

// "interface\fieldselect".
constexpr int32_t kRowFrame = 5, kFiller = 6, kPanelType = 7, kRowType = 10, kSealReadOnly = 13, kSealOwn = 14,
                  kMarker = 15, kBanner = 18, kFieldButton = 30, kMinesButton = 35, kReadOnlyMark = 33,
                  kOnFieldIcon = 39, kTypeHighlight = 41;
constexpr int32_t kPoolX = CHOICE_POOL_X, kPoolY = CHOICE_POOL_Y, kPoolW = CHOICE_POOL_W, kRowH = CHOICE_ROW_H;
// Pairs of positions are indexed by side: the attacker's panel lies at y 88, the owner's at y 344.
constexpr int32_t kPanelX = 36, kPanelY[2] = {88, 344}, kPanelW = 283, kPanelH = 160;
constexpr int32_t kBannerX = 126, kBannerY[2] = {42, 522};
constexpr int32_t kMarkerX = 31, kMarkerY[2] = {81, 337};
constexpr int32_t kSoundMove = 73, kSoundPress = 0;

// Press, Settle and DrawPool each compare this with 50, and 50 itself is too low: a general with
// 51 may lead. The three must agree, or a row would look open and refuse the press.
int32_t Hp(int32_t g) { return Generals.GetHp(g, 1); }

// One run of the screen for one side. It keeps a reference to the resources, which must outlive
// it.
class FieldWarChoice : public ChoiceMember {
 public:
  FieldWarChoice(FieldWarChoiceResources& res, int32_t attacker, int32_t city, int side)
      : res_(res), attacker_(attacker), city_(city), side_(side) {
    owner_ = IsCityIndex(city) ? CityRecords[city].owner : -1;
    // The clamp keeps the frame sums inside their groups: kRowType + 2 is frame 12, and a type of
    // 3 would already draw frame 13, the read-only seal.
    type_ = IsCityIndex(city) ? std::clamp(CitySiteRecords[city].cityType, 0, 2) : 0;
  }

  int32_t Decider() const override { return side_ == 0 ? attacker_ : owner_; }
  int32_t Message() const override { return MSG_FIELD_WAR_SETUP; }
  int32_t EntrySync() const override { return 23; }
  int32_t ExitSync() const override { return side_ == 1 ? 62 : -1; }
  const PictureSet* Pictures() const override { return &res_.screen; }
  int32_t MarkerFrame() const override { return kMarker; }
  int32_t MarkerX() const override { return kMarkerX; }
  int32_t MarkerY() const override { return kMarkerY[side_]; }

  void Begin(bool computerChooses) override {
    count_ = FieldWarChoicePool(Decider(), city_, side_, pool_);
    FieldWarSide& s = Side();
    // The attacker's record is cleared even when the computer chooses, so no leader from an
    // earlier war remains if it names none.
    if (side_ == 0) {
      s.leader = -1;
      s.onField = 1;
      if (computerChooses && IsMasterIndex(attacker_)) Computer.ChooseFieldWarLeaderAi(attacker_, city_, &s);
    } else if (!computerChooses) {
      s.leader = -1;  // a human owner picks; a computer owner's choice came with the walk-by
      s.onField = 1;
    }
    DrawAll();
  }
  bool Ready() const override { return IsGeneralIndex(FieldWarSetup.sides[side_].leader); }
  // Only the leader is cleared; the on-field flag keeps its value.
  void Cancel() override { Side().leader = -1; }
  // A time-out: an owner without a leader takes the first of his list who may lead.
  void Settle() override {
    if (side_ != 1 || Side().leader != -1) return;
    // With hit points of 40, 50 and 72 the third general is taken. If nobody has more than 50, the
    // leader stays -1 and Ready still decides by that.
    for (int i = 0; i < count_; ++i)
      if (Hp(pool_[i]) > 50) {
        Side().leader = pool_[i];
        return;
      }
  }
  bool Valid() const override { return Ready(); }
  // The surfaces were painted from the earlier record, so they are painted again from
  // FieldWarSetup.
  void TakeRemote() override { DrawAll(); }
  void Send() override { SendFieldWarSetup(); }

  void Press(ChoiceFrame& f) override {
    HeldItem& h = f.held();
    FieldWarSide& s = Side();
    const int32_t px = kPanelX, py = kPanelY[side_];
    // The two on-field buttons: a press sounds, the release over the button pressed decides.
    for (int b = 0; b < 2; ++b) {
      // The buttons lie inside the panel's rectangle, so they are tested first; otherwise a press
      // on one would go on to the leader's slot. For side 0 they span x 240-262 and 270-292. With
      // a general in hand they are skipped, and the press counts as one on the panel.
      const int32_t bx = px + 204 + 30 * b;
      if (h.kind == HeldItem::None && IsGeneralIndex(s.leader) && PressRect(bx, py + 26, bx + 22, py + 111)) {
        SoundManager.PlaySoundEffect(kSoundPress, 0);
        return;
      }
    }
    if (PressRect(px, py, px + kPanelW - 1, py + kPanelH - 1)) {
      // When this returns false there is neither sound nor redraw.
      if (!TakeOrPutChoiceSlot(h, s.leader)) return;
      SoundManager.PlaySoundEffect(kSoundMove, 0);
      DrawAll();
      return;
    }
    for (int i = 0; i < count_; ++i) {
      const int32_t y = kPoolY + kRowH * i;
      if (!PressRect(kPoolX, y, kPoolX + kPoolW - 1, y + kRowH - 1)) continue;
      const int32_t g = pool_[i];
      // Refuses the present leader, a general too weak to lead, and the one already in hand.
      if (g == s.leader || Hp(g) <= 50 || (h.kind == HeldItem::General && h.id == g)) return;
      // Only the hand changes here; the leader is set when the general is put on the panel. The
      // pool's shading follows the leader, so no redraw is needed yet.
      h = HeldItem{HeldItem::General, g, HeldItem::List, i};
      SoundManager.PlaySoundEffect(kSoundMove, 0);
      return;
    }
  }
  // The first on-field button keeps the leader behind, the second sends him out.
  void Release(ChoiceFrame& f) override {
    FieldWarSide& s = Side();
    if (f.held().kind != HeldItem::None || !IsGeneralIndex(s.leader)) return;
    for (int b = 0; b < 2; ++b) {
      // These rectangles must match those in Press and the places where DrawPanel draws the
      // buttons, 204 and 234 across and 26 down within the panel.
      const int32_t bx = kPanelX + 204 + 30 * b, py = kPanelY[side_];
      if (!RectClicked(bx, py + 26, bx + 22, py + 111)) continue;
      s.onField = b;
      DrawAll();
      return;
    }
  }
  void PutBack(ChoiceFrame& f) override {
    PutBackChoiceSlot(f.held(), Side().leader);
    SoundManager.PlaySoundEffect(kSoundMove, 0);
    DrawAll();
  }

  void Draw(ChoiceFrame&) override {
    const PictureSet* set = &res_.screen;
    // The background goes first, since the banners, pool and panels are laid over it.
    RedrawFrame(set, 0, 0, 0);
    const int32_t masters[2] = {attacker_, owner_};
    for (int s = 0; s < 2; ++s)
      if (IsMasterIndex(masters[s])) RedrawFrame(set, kBanner + masters[s], kBannerX, kBannerY[s]);
    RedrawSurface(&res_.pool, kPoolX, kPoolY);
    // The attacker's run shows his own panel only; the owner's run shows both.
    for (int s = 0; s <= side_; ++s) RedrawSurface(&res_.panels[s], kPanelX, kPanelY[s]);
    // The surfaces are drawn on each call but marked dirty only once after a DrawAll.
    if (dirty_) {
      MarkSurfaceDirty(&res_.pool, kPoolX, kPoolY);
      for (int s = 0; s <= side_; ++s) MarkSurfaceDirty(&res_.panels[s], kPanelX, kPanelY[s]);
      dirty_ = false;
    }
  }

 private:
  FieldWarSide& Side() { return FieldWarSetup.sides[side_]; }

  void DrawAll() {
    // The pool is painted along with the panels because a new leader changes which row is shaded.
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
    const A_PIC_FRAME* row = SetFrame(set, kRowFrame);
    for (int i = 0; i < count_; ++i) {
      // y is the text line, 10 below the top of the row, which is why the frame and the shading
      // use y - 10.
      const int32_t g = pool_[i], y = 10 + kRowH * i;
      if (row) row->draw_frame(s, 0, y - 10);
      DrawPoolRowFigures(s, d, g, y);
      if (const A_PIC_FRAME* m = SetFrame(set, kRowType + type_)) m->draw_frame(s, 101, y + 21);
      const int32_t h = row ? row->height : kRowH;
      // The leader is tested first, so he gets the leader's shading even with 50 hit points or
      // fewer.
      if (g == FieldWarSetup.sides[side_].leader) ShadeChoiceRow(s, y - 10, h, false);
      else if (Hp(g) <= 50) ShadeChoiceRow(s, y - 10, h, true);
    }
    // Drawn once, directly under the last row; a full list of seven leaves no place for it.
    if (count_ < 7) {
      if (const A_PIC_FRAME* f = SetFrame(set, kFiller)) f->draw_frame(s, 0, kRowH * count_);
    }
  }

  void DrawPanel(int side) {
    A_SURFACE* s = &res_.panels[side];
    const PictureSet* set = &res_.screen;
    ChoiceBackdrop(s, set, kPanelX, kPanelY[side]);
    const FieldWarSide& fs = FieldWarSetup.sides[side];
    const bool own = side == side_;
    if (const A_PIC_FRAME* f = SetFrame(set, own ? kSealOwn : kSealReadOnly)) f->draw_frame(s, 178, 10);
    // The committed soldiers and the rest.
    BattleDigits digits;
    const PictureSet* d = digits.set();
    const int32_t have = side == 0 ? Masters.GetSoldiers(attacker_) : Cities.GetCitySoldiers(city_);
    // At most 1000 soldiers are committed: 2500 show as 1000 and 1500, while 600 show as 600 and
    // 0.
    const int32_t committed = std::min(1000, have);
    DrawSpriteNumberFromLeft(s, d, committed, 97, 132, DIGITS_TABLE, 8, 0);
    DrawSpriteNumberFromLeft(s, d, std::max(0, have - committed), 200, 132, DIGITS_TABLE, 8, 0);
    const int32_t g = fs.leader;
    // The soldier figures above appear without a leader; everything below needs one, the buttons
    // included, just as Press ignores them until a leader is set.
    if (!IsGeneralIndex(g)) return;
    // Portraits are two frames apart: portrait 5 is frame 10.
    if (const A_PIC_FRAME* p = SetFrame(&res_.portraits, 2 * GeneralRecords[g].portrait)) p->draw_frame(s, 7, 14);
    Writer.DrawTextOn(GeneralNameText(g).text, 86, 11, COLOUR_NAME, s);
    DrawSkillNameOn(s, g, 96, 44);
    if (const A_PIC_FRAME* f = SetFrame(set, kPanelType + type_)) f->draw_frame(s, 69, 93);
    // The icon and the figure beside it change together: force when he goes out, intelligence when
    // he stays behind.
    if (const A_PIC_FRAME* f = SetFrame(set, kOnFieldIcon + (fs.onField ? 1 : 0))) f->draw_frame(s, 69, 67);
    // Right-aligned: the last digit at 110.
    DrawSpriteNumber(s, d, fs.onField ? Generals.GetForce(g, 1) : Generals.GetIntelligence(g, 1), 110, 71,
                     DIGITS_TABLE, -8, 0);
    DrawSpriteNumber(s, d, Generals.GetTroopSkill(g, type_, 1), 110, 97, DIGITS_TABLE, -8, 0);
    if (const A_PIC_FRAME* f = SetFrame(set, kTypeHighlight)) f->draw_frame(s, 160, 40 + 26 * type_);
    // When he goes out, the mines button is frame 35 and the field button 32; when he stays
    // behind, 37 and 30. The other side's panel has one mark instead of the two buttons.
    if (own) {
      // The mines button first (he stays behind), the field button second; the chosen one pressed.
      if (const A_PIC_FRAME* f = SetFrame(set, kMinesButton + (fs.onField ? 0 : 2))) f->draw_frame(s, 204, 26);
      if (const A_PIC_FRAME* f = SetFrame(set, kFieldButton + (fs.onField ? 2 : 0))) f->draw_frame(s, 234, 26);
    } else if (const A_PIC_FRAME* f = SetFrame(set, kReadOnlyMark + (fs.onField ? 1 : 0))) {
      f->draw_frame(s, 219, 28);
    }
  }

  FieldWarChoiceResources& res_;
  int32_t attacker_, city_, owner_ = -1, type_ = 0;
  int side_;
  // Only the first count_ entries hold the list; the rest must not be read as generals.
  int32_t pool_[7] = {-1, -1, -1, -1, -1, -1, -1};
  int count_ = 0;
  bool dirty_ = false;
};

int32_t RunFieldWarChoice(FieldWarChoiceResources& res, int32_t attacker, int32_t city, int side) {
  // The member lasts only for this run; the choice outlives it in FieldWarSetup.
  FieldWarChoice member(res, attacker, city, side);
  return RunChoiceScreen(member, res);
}

}  // namespace

FieldWarChoiceResources::FieldWarChoiceResources()
    : ChoiceResources("interface\\fieldselect", kPanelW, kPanelH) {}

int32_t FieldWarChoicePool(int32_t master, int32_t city, int side, int32_t out[7]) {
  // The duel's pool, sorted again by the troop skill of the city's type.
  const int32_t n = DuelChoicePool(master, city, side, out);
  // The same clamp as in the class, so the list is sorted by the troop type whose icon its rows
  // show. Type 2 sorts by key 9.
  const int type = IsCityIndex(city) ? std::clamp(CitySiteRecords[city].cityType, 0, 2) : 0;
  // The order matters beyond display, as Settle takes the first general fit to lead.
  Generals.SortGeneralsByKey(out, n, 7 + type, 1);
  return n;
}

int32_t SelectFieldWarAttackers(FieldWarChoiceResources& res, int32_t attacker, int32_t city) {
  return RunFieldWarChoice(res, attacker, city, 0);
}

// Side 0 of FieldWarSetup should already hold the attacker's choice, since this run draws it
// without resetting it.
int32_t SelectFieldWarDefenders(FieldWarChoiceResources& res, int32_t attacker, int32_t city) {
  return RunFieldWarChoice(res, attacker, city, 1);
}
