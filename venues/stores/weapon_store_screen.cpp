// The weapon store's screen: the offer rows, the ten slots, the scrolled list of the visitor's
// generals (equipped on the spot), the hover cards and the special offer, on the store frame.
#include <cstring>

#include "a_lib/a_util.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"
#include "venues/stores/store_frame.h"
#include "venues/stores/weapon_store.h"

namespace {

// Shows the weapon store and turns mouse and key input into moves of the hand in WeaponStore. The
// screen keeps only view state: pictures, the drawn list of generals and the scroll position. A
// press on a slot or a general goes to the hand, and if something moved the places are redrawn.
// Before presses are handled, the special offer is tried and the list scrolled. Init must run
// before drawing, because it fills the lists and the scroll bar that the other methods read.
constexpr int32_t kOfferX = 22, kListX = 414, kRowsY = 226, kPitch = 38, kRows = 8;
constexpr int32_t kSlotX = 501, kSlotY = 122, kSlotPitch = 27;
constexpr int32_t kNameColour = 0x7FDA, kTextColour = 0x7FFF, kShadow = 0;

const StoreScreenLayout kLayout = {
    "interface\\weaponstore",
    353, 562,
    749, 170,
    A_RECT(673, 167, 760, 183),
    A_RECT(21, 22, 277, 182),
    168, 51,
    11, 0, 187, 70,
    668, 15,
    -1, -1,
    kOfferX, kRowsY, 366, 303,
    4, kPitch,
};

// The limit passed is one more than the field's length, capped at the 64 bytes of out: a field of
// 16 gives 17, one of 63 or more gives 64.
template <size_t N>
void Field(char (&out)[64], const char (&field)[N]) {
  a_copy_cut(out, N + 1 < sizeof out ? N + 1 : sizeof out, field);
}

// The overrides read WeaponStore directly, so the class serves that one global visit and two such
// screens cannot be used side by side.
class WeaponStoreScreen : public StoreScreen {
 public:
  WeaponStoreScreen() : StoreScreen(WeaponStoreSpec, kLayout, WeaponStore) {}
  // The hover callback captures nothing and finds the screen through this pointer, which Init sets
  // and FreePictures clears.
  static WeaponStoreScreen* Open;

  // The hover test: an offer's icon, a filled slot, an armed general's icon.
  int32_t HoverTest(HoverTip* tip) {
    const StoreHand& hand = WeaponStore.hand;
    // Frame 1 serves as the hit box for every weapon icon, so without it nothing can be tested.
    const A_PIC_FRAME* box = SetFrame(&icons_, 1);
    if (!box) return 0;
    for (int i = 0; i < kRows; ++i)
      if (hand.offers[i] != -1 && MouseInFrame(&icons_, 1, 30, 232 + kPitch * i))
        return Show(tip, hand.offers[i], 55, 150 + kPitch * i, 30, 232 + kPitch * i);
    for (int j = 0; j < WEAPON_SLOTS; ++j) {
      // Two rows of five: slot 7 is column 2 of row 1, at x = 501 + 54 = 555 and y = 122 + 27 =
      // 149.
      const int32_t x = kSlotX + kSlotPitch * (j % 5), y = kSlotY + kSlotPitch * (j / 5);
      if (WeaponStore.slots[j] != -1 && MouseInFrame(&icons_, 1, x, y))
        return Show(tip, WeaponStore.slots[j], 251 + kSlotPitch * (j % 5), 113 + kSlotPitch * (j / 5), x, y);
    }
    for (int k = 0; k < kRows; ++k) {
      // Turns a visible row into an index of the sorted list: with firstVisible 3, row 2 shows
      // generals[5]. Drawing and presses use the same sum, so the three must change together.
      const int32_t at = bar_.firstVisible + k;
      if (at >= WeaponStore.generalCount) break;
      const int32_t w = GeneralRecords[WeaponStore.generals[at]].weapon;
      if (w != -1 && MouseInFrame(&icons_, 1, 531, 232 + kPitch * k))
        return Show(tip, w, 280, 152 + kPitch * k, 531, 232 + kPitch * k);
    }
    return 0;
  }

 protected:
  void Init() override {
    // Comes first because the scroll bar below takes its item count from the generals listed here.
    InitWeaponStoreVisit();
    bar_ = ScrollBarState{};
    bar_.barX = 766;
    bar_.trackTop = 239;
    bar_.trackBottom = 501;
    bar_.thumbY = 239;
    bar_.itemCount = WeaponStore.generalCount;
    bar_.visibleCount = kRows;
    bar_.step = 1;
    bar_.repeatDelay = 300;
    bar_.repeatInterval = 50;
    bar_.arrowKeysEnabled = 1;
    bar_.trackBox[0] = 766, bar_.trackBox[1] = 239, bar_.trackBox[2] = 780, bar_.trackBox[3] = 515;
    bar_.upArrowY = 226;
    bar_.downArrowY = 515;
    bar_.arrowX = 766;
    bar_.arrowFrame = 6;
    up_ = MakeButton(766, 226, 6, 1, 2, 100);
    down_ = MakeButton(766, 515, 8, 1, 2, 100);
    Open = this;
  }
  void LoadPictures() override {
    LoadPictureSet(&icons_, "interface\\weapon", -1, 0);
    CreateSurface(&list_, 350, 303);
  }
  void FreePictures() override {
    FreeSurface(&list_);
    FreePictureSet(&icons_);
    // From here on the hover callback answers 0 instead of testing against freed icons.
    Open = nullptr;
  }
  void DrawOfferRow(int32_t row, int32_t y) override {
    // The row must hold an offer: an empty one (-1) would index in front of WeaponRecords.
    const int32_t w = WeaponStore.hand.offers[row];
    const WeaponRecord& r = WeaponRecords[w];
    // Weapon w uses frame 2 * w + 1 of the icon set, so weapon 0 is frame 1 and weapon 5 is frame
    // 11. The list, the slots and the held item follow the same rule.
    if (A_PIC_FRAME* f = SetFrame(&icons_, 2 * w + 1)) f->draw_frame(&offers_, 8, y + 6);
    Writer.SetFont(&GameFont(FONT_YKAI13));
    char text[64];
    Field(text, r.name);
    Writer.DrawShadowTextOn(text, 47, y + 12, kNameColour, kShadow, &offers_);
    Writer.DrawShadowNumberRightOn(WeaponStore.hand.prices[row], 132, y + 14, kTextColour, kShadow, &offers_, 0);
    // The order has to match the bonus kinds 0 to 5 and the texts from 44 on: kind 4 prints text
    // 48 with troopBonus[1].
    const int32_t values[6] = {r.hpBonus, r.forceBonus, r.intelligenceBonus, r.troopBonus[0], r.troopBonus[1],
                               r.troopBonus[2]};
    for (int n = 0; n < 3; ++n) {
      const int32_t kind = r.cardBonusKinds[n];
      // A kind outside 0 to 5 leaves its place in the row blank, and later bonuses do not move up.
      if (kind < 0 || kind > 5) continue;
      Writer.DrawShadowTextOn(StrIni(44 + kind), 156 + 64 * n, y + 12, kTextColour, kShadow, &offers_);
      char value[16];
      std::snprintf(value, sizeof value, "%d", values[kind]);
      Writer.DrawShadowTextOn(value, 182 + 64 * n, y + 13, 0x7F40, kShadow, &offers_);
    }
  }
  void DrawLists() override {
    // The whole surface goes back to the colour key first, so rows from before a scroll or a
    // change do not show through.
    list_.fill_rect(0, 0, list_.width, list_.height, SURFACE_COLOUR_KEY);
    Writer.SetFont(&GameFont(FONT_YKAI13));
    for (int k = 0; k < kRows; ++k) {
      const int32_t at = bar_.firstVisible + k;
      if (at >= WeaponStore.generalCount) break;
      // y counts from the top of list_, not of the screen; kListX and kRowsY are added when the
      // surface is shown.
      const int32_t g = WeaponStore.generals[at], y = kPitch * k;
      const GeneralRecord& r = GeneralRecords[g];
      if (A_PIC_FRAME* f = SetFrame(&set_, 3)) f->draw_frame(&list_, 0, y);
      char text[64];
      Field(text, r.name);
      Writer.DrawShadowTextOn(text, 8, y + 12, kTextColour, kShadow, &list_);
      // A general who is in neither the party, the reserve nor a city gets no place text.
      if (r.place == PLACE_PARTY) {
        Writer.DrawShadowTextOn(StrIni(38), 68, y + 12, kTextColour, kShadow, &list_);
      } else if (r.place == PLACE_RESERVE) {
        Writer.DrawShadowTextOn(StrIni(39), 68, y + 12, kTextColour, kShadow, &list_);
      } else if (IsCityIndex(r.place)) {
        Field(text, CityRecords[r.place].name);
        Writer.DrawShadowTextOn(text, 68, y + 12, kTextColour, kShadow, &list_);
      }
      if (r.weapon != -1)
        if (A_PIC_FRAME* f = SetFrame(&icons_, 2 * r.weapon + 1)) f->draw_frame(&list_, 117, y + 6);
      const int32_t stats[6] = {Generals.GetMaxHp(g, 1),          Generals.GetForce(g, 1),
                                Generals.GetIntelligence(g, 1),    Generals.GetTroopSkill(g, 0, 1),
                                Generals.GetTroopSkill(g, 1, 1),   Generals.GetTroopSkill(g, 2, 1)};
      const int32_t xs[6] = {169, 202, 235, 268, 301, 333};
      for (int s = 0; s < 6; ++s)
        Writer.DrawShadowNumberRightOn(stats[s], xs[s], y + 14, kTextColour, kShadow, &list_, 0);
    }
    MarkSurfaceDirty(&list_, kListX, kRowsY);
    // The slots are not on list_ but are drawn by DrawPlaces, so their area, 135 by 54 pixels, is
    // marked separately.
    AddDirtyRect(kSlotX, kSlotY, kSlotX + 5 * kSlotPitch, kSlotY + 2 * kSlotPitch);
  }
  int PressPlaces() override {
    StoreHand& hand = WeaponStore.hand;
    for (int j = 0; j < WEAPON_SLOTS; ++j) {
      if (!PressFrame(&icons_, 1, kSlotX + kSlotPitch * (j % 5), kSlotY + kSlotPitch * (j / 5))) continue;
      // The press counts as handled even when the hand refuses the move, so it returns 1 either
      // way.
      Changed(hand.Press(WEAPON_PLACE_SLOT, j));
      return 1;
    }
    for (int k = 0; k < kRows; ++k) {
      const int32_t at = bar_.firstVisible + k;
      if (at >= WeaponStore.generalCount) break;
      // The whole row frame reacts here, while the hover test needs the mouse on the weapon icon.
      if (!PressFrame(&set_, 3, kListX, kRowsY + kPitch * k)) continue;
      // Passes the index in the sorted list, not the visible row or the general's id, because the
      // hand's cells were added in list order.
      Changed(hand.Press(WEAPON_PLACE_GENERAL, at));
      return 1;
    }
    return 0;
  }
  void DrawPlaces() override {
    RedrawSurface(&list_, kListX, kRowsY);
    for (int j = 0; j < WEAPON_SLOTS; ++j)
      if (WeaponStore.slots[j] != -1)
        RedrawFrame(&icons_, 2 * WeaponStore.slots[j] + 1, kSlotX + kSlotPitch * (j % 5), kSlotY + kSlotPitch * (j / 5));
    if (dragging_) DrawFrameTintedMarked(&set_, 10, 766, bar_.thumbY, 0x7FE0);
    else DrawFrameMarked(&set_, 10, 766, bar_.thumbY);
    // The arrows are hidden while the clerk talks or an item is held; the thumb is drawn
    // regardless.
    if (!WeaponStore.talk.talking && WeaponStore.hand.held == -1) {
      DrawButton(&set_, &up_, UiUtility.CanScrollUp(&bar_));
      DrawButton(&set_, &down_, UiUtility.CanScrollDown(&bar_));
    }
  }
  void DrawHover(const HoverTip& tip) override {
    DrawFrameMarked(&set_, 5, tip.anchorX, tip.anchorY);
    DrawWeaponCard(tip.item, tip.cardX, tip.cardY, &icons_);
  }
  HoverCallback Hover() override {
    return [](HoverTip* tip) -> int32_t { return Open ? Open->HoverTest(tip) : 0; };
  }
  const PictureSet* HeldPictures(int32_t* frame) override {
    *frame = 2 * WeaponStore.hand.held + 1;
    return &icons_;
  }
  int32_t SaleValue() override { return WeaponSaleValue(WeaponStore.hand.held); }
  // Needs an item in hand, since held is used as an index without a test; SaleValue, by contrast,
  // gives 0 for -1.
  void SaleArguments(char* name, int32_t size) override {
    char text[64];
    Field(text, WeaponRecords[WeaponStore.hand.held].name);
    a_copy_cut(name, size, text);
  }
  void Finish() override { FinishWeaponStoreVisit(); }
  void BeforePresses() override {
    // Tried on each pass, as RestockSpecialWeapons does its own tests; the rows are redrawn only
    // when it has just filled them.
    if (RestockSpecialWeapons()) RedrawOffers();
    if (!WeaponStore.talk.talking) {
      // Scrolling stops while the clerk talks but not while an item is held, so a weapon can be
      // carried to a general further down the list.
      if (UiUtility.ScrollByMouse(&set_, &dragging_, 10, &bar_)) Scrolled();
      if (!InputState.Pressing && UiUtility.ScrollByKeys(&keyHeld_, &bar_)) Scrolled();
    }
  }
  int KeepHoverWhileHolding() override { return 1; }

 private:
  void Changed(PlaceResult r) {
    // A press that moved nothing gives neither sound nor redraw.
    if (r == PlaceResult::Nothing || r == PlaceResult::Refused) return;
    PlayPick();
    PlacesChanged();
  }
  void Scrolled() {
    DrawLists();
    // DrawLists marks the list itself; this adds the scroll bar's column, where the thumb has
    // moved.
    AddDirtyRect(766, 226, 781, 528);
  }
  // Returns 1 so that HoverTest can pass a hit straight on as its own result.
  static int32_t Show(HoverTip* tip, int32_t item, int32_t cardX, int32_t cardY, int32_t x, int32_t y) {
    tip->item = item;
    tip->cardX = cardX;
    tip->cardY = cardY;
    tip->anchorX = x;
    tip->anchorY = y;
    return 1;
  }
  PictureSet icons_;
  A_SURFACE list_;
  ScrollBarState bar_;
  ButtonRecord up_, down_;
  int32_t dragging_ = 0;
  int32_t keyHeld_ = 0;
};

WeaponStoreScreen* WeaponStoreScreen::Open = nullptr;

}  // namespace

void RunWeaponStoreScreen() {
  // Open points at this local object while the screen runs, so it must be cleared before the
  // function returns.
  WeaponStoreScreen screen;
  screen.Run();
}
