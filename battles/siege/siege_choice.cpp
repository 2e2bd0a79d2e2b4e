/*
 * Runs one side's set-up screen for a siege and leaves the result in SiegeSetup.sides. ChoiceFrame
 * drives a SiegeChoice: it begins with the lists built and the lanes prepared, passes presses on
 * while an item may be held in the hand, asks for a repaint, and ends by cancelling or sending.
 * Side 0 is the attacker and side 1 the city owner, and that index picks positions, limits,
 * pictures and record sources throughout. Presses change the lanes, the trap list and the hand
 * first and then redraw the panel surfaces, which Draw copies to the screen. The lists must be
 * built before the choices are marked in them.
 */
#include "battles/siege/siege_choice.h"

#include <algorithm>

#include "a_lib/a_pic.h"
#include "battles/battle_records.h"
#include "battles/screens/battle_screen_kit.h"
#include "battles/screens/choice_frame.h"
#include "battles/siege/siege_setup.h"
#include "board/board_text.h"
#include "board/computer/computer_player.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"

namespace siege {

namespace {

// "interface\acselect".
constexpr int32_t kRowFrame = 5, kFiller = 6, kLaneType = 7, kPoolType = 10, kTrapList[2] = {15, 16}, kBar = 17,
                  kKnob = 18, kMarker = 19, kBanner = 22;
// The two-entry Y arrays here are indexed by side, 0 for the attacker and 1 for the owner.
constexpr int32_t kBannerX = 125, kBannerY[2] = {32, 532};
constexpr int32_t kMarkerX = 29, kMarkerY[2] = {71, 338};
constexpr int32_t kSoundGeneral = 73, kSoundTrap = 76;
constexpr uint16_t kRed = 0x7C00;
constexpr int kPoolSlots = 7, kTrapSlots = TRAP_SLOTS;

// Each trap has a pair of frames, an even one for the lane and the odd one after it for the list.
// Trap 3 uses frame 10 on a lane and frame 11 in the list.
int32_t LaneTrapFrame(int32_t trap) { return 4 + 2 * trap; }
int32_t ListTrapFrame(int32_t trap) { return 5 + 2 * trap; }

// Blends a box half way towards a colour (black for a general on a lane, red for one too weak).
void Blend(A_SURFACE* s, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  // Pixels are 15-bit with five bits per channel. After the shift the mask clears the bit that
  // slid into the neighbouring channel, so each half is at most 15 and two halves add without a
  // carry. White 0x7FFF halves to 0x3DEF, red 0x7C00 to 0x3C00, and together they give 0x79EF.
  const uint16_t half = static_cast<uint16_t>((colour >> 1) & 0x3DEF);
  // The rows, like the columns below, are clipped to the surface, so a box that hangs over an edge
  // writes nothing outside it.
  for (int32_t r = std::max(0, y); r < std::min(s->height, y + h); ++r) {
    auto* px = reinterpret_cast<uint16_t*>(s->row(r));
    for (int32_t c = std::max(0, x); c < std::min(s->width, x + w); ++c)
      if (px[c] != SURFACE_COLOUR_KEY) px[c] = static_cast<uint16_t>(((px[c] >> 1) & 0x3DEF) + half);
  }
}

// A missing frame measures 0, so callers that use the size for a hit box raise it to at least 1
// themselves.
int32_t FrameWidth(const PictureSet* set, int32_t frame) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  return f ? f->width : 0;
}
int32_t FrameHeight(const PictureSet* set, int32_t frame) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  return f ? f->height : 0;
}

// The choice of one side. A general stays in pool_ while he is used and is only marked in used_,
// but a trap really moves between list_, the hand and a lane. That difference decides how each is
// put back.
class SiegeChoice : public ChoiceMember {
 public:
  SiegeChoice(SiegeChoiceResources& res, int32_t attacker, int32_t city, int side)
      : res_(res), attacker_(attacker), city_(city), side_(side) {
    // The owner may be no valid master, so later uses test IsMasterIndex before they index master
    // records.
    owner_ = IsCityIndex(city) ? CityRecords[city].owner : -1;
    kind_ = SiegeCityKind(city);
  }

  int32_t Decider() const override { return side_ == 0 ? attacker_ : owner_; }
  int32_t Message() const override { return MSG_SIEGE_SETUP; }
  int32_t EntrySync() const override { return 24; }
  int32_t ExitSync() const override { return side_ == 1 ? 72 : -1; }
  const PictureSet* Pictures() const override { return &res_.screen; }
  int32_t MarkerFrame() const override { return kMarker; }
  int32_t MarkerX() const override { return kMarkerX; }
  int32_t MarkerY() const override { return kMarkerY[side_]; }

  void Begin(bool computerChooses) override {
    // The pool and list must be filled first, because MarkChoices looks the lane generals and
    // traps up in them.
    BuildLists();
    SiegeSide& s = Side();
    if (side_ == 0) {
      for (int k = 0; k < BATTLE_LANES; ++k) s.lanes[k] = s.laneTraps[k] = -1;
      // All soldiers are committed by default. This is set before the computer's fill, so that
      // whatever the fill writes stands.
      s.soldiers = Masters.GetSoldiers(attacker_);
      if (computerChooses) Computer.FillSiegeAttackAi(attacker_, city_, &s);
    } else if (!(IsMasterIndex(owner_) && Masters.IsComputer(owner_))) {
      // Only an owner who is not a computer master gets empty lanes here. For a computer owner the
      // side in SiegeSetup is left as it was, and clearing it would lose his choice.
      for (int k = 0; k < BATTLE_LANES; ++k) s.lanes[k] = s.laneTraps[k] = -1;
      s.soldiers = Cities.GetCitySoldiers(city_);
    }
    // A computer's choices (and a remote owner's that came with his answer) stand on the lanes.
    MarkChoices();
    DrawAll();
  }
  bool Ready() const override { return IsSiegeSideReady(side_) != 0; }
  // With no soldiers IsSiegeSideReady answers 0, which is enough to mark the side as not
  // committed. The lanes keep their contents.
  void Cancel() override { Side().soldiers = 0; }
  void Settle() override {}
  bool Valid() const override { return IsSiegeSideReady(side_) != 0; }
  void TakeRemote() override {
    // The lists are rebuilt from the records before marking, since the traps and marks of the
    // earlier state would otherwise stay in them.
    BuildLists();
    MarkChoices();
    DrawAll();
  }
  void Send() override { SendSiegeSetup(); }

  // Offers a press to the areas in turn until one takes it. What the hand holds rules areas out: a
  // trap can't go to the pool or a general's lane, and a general can't go to a trap place. Thus
  // the handlers below never see the wrong kind of item.
  void Press(ChoiceFrame& f) override {
    HeldItem& h = f.held();
    if (h.kind != HeldItem::Trap && PressPool(h)) return;
    if (h.kind != HeldItem::Trap && PressLanes(h)) return;
    if (h.kind != HeldItem::General && PressTrapList(h)) return;
    if (h.kind != HeldItem::General && PressLaneTraps(h)) return;
    if (h.kind == HeldItem::None && Total() > 0) {
      const int32_t x = SIEGE_SOLDIERS_X + 75, y = SIEGE_SOLDIERS_Y[side_];
      // The press only starts the drag. Drag, called from Draw, moves the value on the following
      // frames while the button stays down.
      if (PressRect(x, y + 7, x + FrameWidth(&res_.screen, kBar), y + 25)) dragging_ = true;
    }
  }
  // Empties the hand. A held general needs no step of his own, because he never left pool_ and his
  // used_ mark is already 0, but a held trap exists nowhere else and must be stored again.
  void PutBack(ChoiceFrame& f) override {
    HeldItem& h = f.held();
    if (h.kind == HeldItem::Trap) {
      // A trap goes back where it came from only if that place is still empty. After a swap the
      // place holds the other trap, so the held one goes to the first gap in the list.
      if (h.from == HeldItem::List && h.slot >= 0 && h.slot < kTrapSlots && list_[h.slot] == -1)
        list_[h.slot] = h.id;
      else if (h.from == HeldItem::Slot && h.slot >= 0 && h.slot < BATTLE_LANES && Side().laneTraps[h.slot] == -1)
        Side().laneTraps[h.slot] = h.id;
      else
        ReturnTrapToList(h.id);
      SoundManager.PlaySoundEffect(kSoundTrap, 0);
    } else {
      SoundManager.PlaySoundEffect(kSoundGeneral, 0);
    }
    h = HeldItem{};
    DrawAll();
  }
  // The first area under the cursor wins, tried as pool skills, lanes and then the trap list.
  // Answers 0 when nothing is hit.
  int32_t Hover(HoverTip* tip) override {
    for (int i = 0; i < count_; ++i) {
      const int32_t g = pool_[i], y = SIEGE_POOL_Y + 10 + SIEGE_ROW_H * i;
      if (IsSkillIndex(GeneralRecords[g].specialSkill) && MouseInRect(SIEGE_POOL_X + 134, y - 2, SIEGE_POOL_X + 190, y + 12))
        return SetHoverTip(tip, GeneralRecords[g].specialSkill, SIEGE_POOL_X + 134, y - 2, SIEGE_POOL_X + 134, y + 14);
    }
    // The owner's screen also shows the attacker's lanes, so the loop runs over both sides there
    // and over side 0 alone for the attacker.
    for (int s = 0; s <= side_; ++s) {
      const SiegeSide& side = SiegeSetup.sides[s];
      for (int k = 0; k < BATTLE_LANES; ++k) {
        const int32_t y = SIEGE_LANES_Y[s] + 19 + SIEGE_LANE_PITCH * k;
        const int32_t g = side.lanes[k];
        if (IsGeneralIndex(g) && IsSkillIndex(GeneralRecords[g].specialSkill) &&
            MouseInRect(SIEGE_LANES_X + 148, y, SIEGE_LANES_X + 204, y + 14))
          return SetHoverTip(tip, GeneralRecords[g].specialSkill, SIEGE_LANES_X + 148, y, SIEGE_LANES_X + 148, y + 16);
        const int32_t t = side.laneTraps[k];
        const int32_t tx = SIEGE_LANES_X + 235, ty = SIEGE_LANES_Y[s] + 6 + SIEGE_LANE_PITCH * k;
        if (IsTrapIndex(t) && MouseInRect(tx, ty, tx + 39, ty + 39))
          return SetHoverTip(tip, CHOICE_HOVER_TRAP + t, tx, ty, tx + 44, std::min(ty, 380));
      }
    }
    const int32_t lx = SIEGE_TRAPS_X + 14, ly = SIEGE_TRAPS_Y[side_] + 30;
    for (int j = 0; j < kTrapSlots; ++j) {
      const int32_t t = list_[j];
      if (!IsTrapIndex(t)) continue;
      const int32_t x = lx + SIEGE_TRAP_PITCH * j;
      if (MouseInRect(x, ly, x + SIEGE_TRAP_PITCH - 1, ly + FrameHeight(&res_.traps, ListTrapFrame(t)) - 1))
        return SetHoverTip(tip, CHOICE_HOVER_TRAP + t, x, ly, std::min(x, 560), std::max(0, ly - 230));
    }
    return 0;
  }

  void Draw(ChoiceFrame&) override {
    // The drag is followed before painting, so the soldier panel copied below already shows the
    // new value.
    if (dragging_) Drag();
    const PictureSet* set = &res_.screen;
    RedrawFrame(set, 0, 0, 0);
    if (IsMasterIndex(attacker_)) RedrawFrame(set, kBanner + attacker_, kBannerX, kBannerY[0]);
    if (IsMasterIndex(owner_)) RedrawFrame(set, kBanner + owner_, kBannerX, kBannerY[1]);
    RedrawSurface(&res_.pool, SIEGE_POOL_X, SIEGE_POOL_Y);
    for (int s = 0; s <= side_; ++s) {
      RedrawSurface(&res_.lanes[s], SIEGE_LANES_X, SIEGE_LANES_Y[s]);
      RedrawSurface(&res_.soldiers[s], SIEGE_SOLDIERS_X, SIEGE_SOLDIERS_Y[s]);
    }
    RedrawFrame(set, kTrapList[side_], SIEGE_TRAPS_X, SIEGE_TRAPS_Y[side_]);
    const int32_t lx = SIEGE_TRAPS_X + 14, ly = SIEGE_TRAPS_Y[side_] + 30;
    for (int j = 0; j < kTrapSlots; ++j)
      if (IsTrapIndex(list_[j])) RedrawFrame(&res_.traps, ListTrapFrame(list_[j]), lx + SIEGE_TRAP_PITCH * j, ly);
    // The panels are marked only after a change of their contents, and the flag is cleared so that
    // later frames don't repeat it.
    if (dirty_) {
      MarkSurfaceDirty(&res_.pool, SIEGE_POOL_X, SIEGE_POOL_Y);
      for (int s = 0; s <= side_; ++s) {
        MarkSurfaceDirty(&res_.lanes[s], SIEGE_LANES_X, SIEGE_LANES_Y[s]);
        MarkSurfaceDirty(&res_.soldiers[s], SIEGE_SOLDIERS_X, SIEGE_SOLDIERS_Y[s]);
      }
      FullRedraw = 1;
      dirty_ = false;
    }
  }

 private:
  SiegeSide& Side() { return SiegeSetup.sides[side_]; }
  int32_t Total() const { return side_ == 0 ? Masters.GetSoldiers(attacker_) : Cities.GetCitySoldiers(city_); }
  // The limit itself is not enough: an attacking general needs 51 HP and one of the garrison 26.
  bool Placeable(int32_t g) const { return IsGeneralIndex(g) && Generals.GetHp(g, 1) > SIEGE_HP_LIMIT[side_]; }

  // The pool (party or garrison, sorted by the troop skill of the city's kind) and the trap list
  // (the master's traps usable on this side of a siege), packed.
  void BuildLists() {
    // The old contents are cleared first, as this runs again when a remote choice arrives and
    // used_ must match the newly sorted pool_.
    std::fill(std::begin(pool_), std::end(pool_), -1);
    std::fill(std::begin(used_), std::end(used_), 0);
    std::fill(std::begin(list_), std::end(list_), -1);
    count_ = 0;
    if (side_ == 0 && IsMasterIndex(attacker_)) {
      for (int32_t g : MasterRecords[attacker_].party)
        if (IsGeneralIndex(g) && count_ < kPoolSlots) pool_[count_++] = g;
    } else if (side_ == 1 && IsCityIndex(city_)) {
      for (int32_t g : CityRecords[city_].garrison)
        if (IsGeneralIndex(g) && count_ < kPoolSlots) pool_[count_++] = g;
    }
    // Sorting must come before any marking, because used_ is parallel to pool_ by index.
    Generals.SortGeneralsByKey(pool_, count_, 7 + kind_, 1);
    const int32_t master = side_ == 0 ? attacker_ : owner_;
    // Without a master there are no traps to offer, but the pool of the garrison stays filled.
    if (!IsMasterIndex(master)) return;
    int n = 0;
    // siegeSide is a bit mask: bit 0 for the attack, bit 1 for the defence. A trap with 3 is
    // offered on both screens, one with 2 only to the owner.
    for (int32_t t : MasterRecords[master].traps)
      if (IsTrapIndex(t) && (TrapRecords[t].siegeSide & (1 << side_))) list_[n++] = t;
  }

  // Answers count_ when the general isn't in the pool, which Mark tests before it writes.
  int PoolSlotOf(int32_t g) const {
    for (int i = 0; i < count_; ++i)
      if (pool_[i] == g) return i;
    return count_;
  }
  void Mark(int32_t g, int32_t mark) {
    const int i = PoolSlotOf(g);
    if (i < count_) used_[i] = mark;
  }
  // The side's lane generals are marked; its lane traps leave the list.
  void MarkChoices() {
    const SiegeSide& s = Side();
    for (int k = 0; k < BATTLE_LANES; ++k) {
      if (s.lanes[k] != -1) Mark(s.lanes[k], 1);
      if (s.laneTraps[k] == -1) continue;
      // Only the first match is removed. With two copies of a trap and one on a lane, the other
      // copy stays in the list.
      for (int32_t& t : list_)
        if (t == s.laneTraps[k]) {
          t = -1;
          break;
        }
    }
  }
  void ReturnTrapToList(int32_t trap) {
    for (int32_t& t : list_)
      if (t == -1) {
        t = trap;
        return;
      }
  }

  // Pressing the held general again lays him back, and pressing another free one exchanges the
  // hand. Nothing is marked as used yet, that happens when he is set on a lane.
  bool PressPool(HeldItem& h) {
    for (int i = 0; i < count_; ++i) {
      const int32_t y = SIEGE_POOL_Y + SIEGE_ROW_H * i;
      if (!PressRect(SIEGE_POOL_X, y, SIEGE_POOL_X + SIEGE_POOL_W - 1, y + SIEGE_ROW_H - 1)) continue;
      const int32_t g = pool_[i];
      if (h.kind == HeldItem::General && h.id == g) {
        h = HeldItem{};
      } else if (!used_[i] && Placeable(g)) {
        h = HeldItem{HeldItem::General, g, HeldItem::List, i};
      } else {
        // A used or too weak general can't be taken, but the press still counts as handled, so
        // Press tries no further area.
        return true;
      }
      SoundManager.PlaySoundEffect(kSoundGeneral, 0);
      DrawAll();
      return true;
    }
    return false;
  }

  // Picks up, places or swaps a lane general and keeps used_ in step. With general 7 in the hand
  // and 12 on the lane, 7 is marked used, 12 is freed and comes into the hand.
  bool PressLanes(HeldItem& h) {
    SiegeSide& s = Side();
    for (int k = 0; k < BATTLE_LANES; ++k) {
      const int32_t y = SIEGE_LANES_Y[side_] + SIEGE_LANE_PITCH * k;
      if (!PressRect(SIEGE_LANES_X + 6, y + 7, SIEGE_LANES_X + 225, y + 42)) continue;
      const int32_t former = s.lanes[k];
      if (h.kind == HeldItem::None) {
        if (former == -1) return true;
        s.lanes[k] = -1;
        Mark(former, 0);
        h = HeldItem{HeldItem::General, former, HeldItem::Slot, k};
      } else {
        s.lanes[k] = h.id;
        Mark(h.id, 1);
        if (former == -1) {
          h = HeldItem{};
        } else {
          Mark(former, 0);
          // The swapped-out general has no slot to return to, since his lane is taken, so he is
          // recorded as coming from nowhere.
          h = HeldItem{HeldItem::General, former, HeldItem::Nowhere, -1};
        }
      }
      SoundManager.PlaySoundEffect(kSoundGeneral, 0);
      DrawAll();
      return true;
    }
    return false;
  }

  // Picks up, places or swaps a trap in one place (a list slot or a lane's spot).
  void MoveTrap(HeldItem& h, int32_t& place, HeldItem::From from, int32_t slot) {
    // The old content is read before the place is overwritten. As place is a reference, the same
    // steps serve list_ and laneTraps directly.
    const int32_t former = place;
    if (h.kind == HeldItem::None) {
      if (former == -1) return;
      place = -1;
      h = HeldItem{HeldItem::Trap, former, from, slot};
    } else {
      place = h.id;
      // After a swap the hand names this place as the origin although it is now occupied. PutBack
      // sees that and uses a free list slot instead.
      h = former == -1 ? HeldItem{} : HeldItem{HeldItem::Trap, former, from, slot};
    }
    SoundManager.PlaySoundEffect(kSoundTrap, 0);
    DrawAll();
  }

  bool PressTrapList(HeldItem& h) {
    const int32_t lx = SIEGE_TRAPS_X + 14, ly = SIEGE_TRAPS_Y[side_] + 30;
    // Trap 0's frame gives the size for all places, so empty ones can be pressed too. If the
    // picture is missing, the area shrinks to one pixel.
    const int32_t w = FrameWidth(&res_.traps, ListTrapFrame(0)), hgt = FrameHeight(&res_.traps, ListTrapFrame(0));
    for (int j = 0; j < kTrapSlots; ++j) {
      const int32_t x = lx + SIEGE_TRAP_PITCH * j;
      if (!PressRect(x, ly, x + std::max(w, 1) - 1, ly + std::max(hgt, 1) - 1)) continue;
      MoveTrap(h, list_[j], HeldItem::List, j);
      return true;
    }
    return false;
  }

  bool PressLaneTraps(HeldItem& h) {
    const int32_t w = FrameWidth(&res_.traps, LaneTrapFrame(0)), hgt = FrameHeight(&res_.traps, LaneTrapFrame(0));
    for (int k = 0; k < BATTLE_LANES; ++k) {
      const int32_t x = SIEGE_LANES_X + 235, y = SIEGE_LANES_Y[side_] + 6 + SIEGE_LANE_PITCH * k;
      if (!PressRect(x, y, x + std::max(w, 1) - 1, y + std::max(hgt, 1) - 1)) continue;
      MoveTrap(h, Side().laneTraps[k], HeldItem::Slot, k);
      return true;
    }
    return false;
  }

  // Turns the cursor's distance from the bar's left end into a number of soldiers, scaled over the
  // bar's width and at most the total. Ends as soon as the left button is no longer down.
  void Drag() {
    if (InputState.LeftButton != 1) {
      dragging_ = false;
      return;
    }
    const int32_t total = Total();
    const int32_t left = SIEGE_SOLDIERS_X + 75, width = FrameWidth(&res_.screen, kBar);
    const int32_t value = std::min(total, UiUtility.ScaleClamped(InputState.CursorX - left, width, total));
    // An unchanged value skips the redraw, so a still cursor costs nothing.
    if (value == Side().soldiers) return;
    Side().soldiers = value;
    DrawSoldiers(side_);
    dirty_ = true;
  }

  void DrawAll() {
    DrawPool();
    for (int s = 0; s <= side_; ++s) {
      DrawLanes(s);
      DrawSoldiers(s);
    }
    dirty_ = true;
  }

  void DrawPool() {
    A_SURFACE* s = &res_.pool;
    const PictureSet* set = &res_.screen;
    ChoiceBackdrop(s, set, SIEGE_POOL_X, SIEGE_POOL_Y);
    BattleDigits digits;
    const PictureSet* d = digits.set();
    const int32_t rowW = FrameWidth(set, kRowFrame), rowH = FrameHeight(set, kRowFrame);
    for (int i = 0; i < count_; ++i) {
      const int32_t g = pool_[i], y = 10 + SIEGE_ROW_H * i;
      if (const A_PIC_FRAME* row = SetFrame(set, kRowFrame)) row->draw_frame(s, 0, y - 10);
      DrawPoolRowFigures(s, d, g, y);
      // The mark sits under the figure that counts for this kind of city, 57 pixels further right
      // for each kind: 215 for kind 0, 272 for kind 1.
      if (const A_PIC_FRAME* m = SetFrame(set, kPoolType + kind_)) m->draw_frame(s, 215 + 57 * kind_, y + 21);
      // Weakness is tested first, so a general who is both too weak and on a lane shows red rather
      // than dark.
      if (!Placeable(g)) Blend(s, 0, y - 10, rowW, rowH, kRed);
      else if (used_[i]) Blend(s, 0, y - 10, rowW, rowH, 0);
    }
    // The filler starts right below the last row, at y 228 for four generals, and isn't drawn when
    // the pool is full.
    if (count_ < kPoolSlots) {
      if (const A_PIC_FRAME* f = SetFrame(set, kFiller)) f->draw_frame(s, 0, SIEGE_ROW_H * count_);
    }
  }

  void DrawLanes(int side) {
    A_SURFACE* s = &res_.lanes[side];
    const PictureSet* set = &res_.screen;
    ChoiceBackdrop(s, set, SIEGE_LANES_X, SIEGE_LANES_Y[side]);
    BattleDigits digits;
    const PictureSet* d = digits.set();
    const SiegeSide& r = SiegeSetup.sides[side];
    for (int k = 0; k < BATTLE_LANES; ++k) {
      const int32_t y = 19 + SIEGE_LANE_PITCH * k;
      if (const A_PIC_FRAME* m = SetFrame(set, kLaneType + kind_)) m->draw_frame(s, 180, y - 3);
      const int32_t g = r.lanes[k];
      if (IsGeneralIndex(g)) {
        Writer.DrawTextOn(GeneralNameText(g).text, 41, y, COLOUR_NAME, s);
        DrawSkillNameOn(s, g, 148, y);
        DrawSpriteNumber(s, d, Generals.GetTroopSkill(g, kind_, 1), 221, y + 2, DIGITS_TABLE, -8, 0);
      }
      if (IsTrapIndex(r.laneTraps[k]))
        if (const A_PIC_FRAME* t = SetFrame(&res_.traps, LaneTrapFrame(r.laneTraps[k])))
          t->draw_frame(s, 235, 6 + SIEGE_LANE_PITCH * k);
    }
  }

  void DrawSoldiers(int side) {
    A_SURFACE* s = &res_.soldiers[side];
    const PictureSet* set = &res_.screen;
    ChoiceBackdrop(s, set, SIEGE_SOLDIERS_X, SIEGE_SOLDIERS_Y[side]);
    BattleDigits digits;
    const PictureSet* d = digits.set();
    // The attacker's side shown on the owner's screen is committed already: his soldiers were taken.
    const int32_t taken = side != side_ ? std::max(SiegeSetup.sides[side].soldiers, 0) : 0;
    // The soldiers already taken are added back to get the full number. If 1000 of 3000 were
    // taken, the record holds 2000, the total is 3000 again, and the panel shows 2000 left and
    // 1000 committed.
    const int32_t total = (side == 0 ? Masters.GetSoldiers(attacker_) : Cities.GetCitySoldiers(city_)) + taken;
    const int32_t committed = std::clamp(SiegeSetup.sides[side].soldiers, 0, std::max(total, 0));
    DrawSpriteNumber(s, d, total - committed, 56, 18, DIGITS_TABLE, -8, 0);
    DrawSpriteNumber(s, d, committed, 253, 18, DIGITS_TABLE, -8, 0);
    const int32_t end = DrawValueBar(s, set, kBar, 75, 14, committed, total);
    // Only the deciding side gets the knob, since the other side's bar can't be dragged.
    if (side == side_)
      if (const A_PIC_FRAME* knob = SetFrame(set, kKnob)) knob->draw_frame(s, end + 67, 16);
  }

  SiegeChoiceResources& res_;
  int32_t attacker_, city_, owner_;
  int side_;
  int32_t kind_ = 0;
  int32_t pool_[kPoolSlots] = {};
  // Parallel to pool_: nonzero when the general in that slot stands on a lane.
  int32_t used_[kPoolSlots] = {};
  // Keeps its gaps: -1 marks an empty slot, and the other traps don't move up when one is taken.
  int32_t list_[kTrapSlots] = {};
  int count_ = 0;
  bool dirty_ = false, dragging_ = false;
};

// The member is built before the frame that works on it and so outlives it.
int32_t RunSiegeChoice(SiegeChoiceResources& res, int32_t attacker, int32_t city, int side) {
  SiegeChoice member(res, attacker, city, side);
  ChoiceFrame frame(member);
  frame.SetHeldCardPictures(&res.genList, 0, &res.traps);  // frame 35 loaded alone
  return frame.Run();
}

}  // namespace

SiegeChoiceResources::SiegeChoiceResources() {
  LoadPictureSet(&screen, "interface\\acselect", -1, 0);
  LoadPictureSet(&genList, "interface\\citygenlist", 35, 1);
  LoadPictureSet(&traps, "interface\\hinttrap", -1, 0);
  CreateSurface(&pool, SIEGE_POOL_W, SIEGE_POOL_H);
  for (int s = 0; s < 2; ++s) {
    CreateSurface(&lanes[s], SIEGE_LANES_W, SIEGE_LANES_H);
    CreateSurface(&soldiers[s], SIEGE_SOLDIERS_W, SIEGE_SOLDIERS_H);
  }
}

SiegeChoiceResources::~SiegeChoiceResources() {
  for (int s = 0; s < 2; ++s) {
    FreeSurface(&soldiers[s]);
    FreeSurface(&lanes[s]);
  }
  FreeSurface(&pool);
  // Only sets that hold frames are freed, so a picture set that never got any is passed over.
  for (PictureSet* s : {&traps, &genList, &screen})
    if (s->frames) FreePictureSet(s);
}

int32_t AttackerSetupScreen(SiegeChoiceResources& res, int32_t attacker, int32_t city) {
  return RunSiegeChoice(res, attacker, city, 0);
}

int32_t DefenderSetupScreen(SiegeChoiceResources& res, int32_t attacker, int32_t city) {
  return RunSiegeChoice(res, attacker, city, 1);
}

// Both screens use this as their test for a valid choice. Traps are optional, and any side number
// other than 0 or 1 answers 0.
int32_t IsSiegeSideReady(int32_t side) {
  if (side < 0 || side > 1) return 0;
  const SiegeSide& s = SiegeSetup.sides[side];
  const bool general = s.lanes[0] != -1 || s.lanes[1] != -1 || s.lanes[2] != -1;
  return general && s.soldiers >= 1 ? 1 : 0;
}

}  // namespace siege
