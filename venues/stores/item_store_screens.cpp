// The screens of the trap store, the stratagem-card store and the building store on the store
// frame: their offer rows, slot grids, hover cards and the held item's picture.
#include <cstdio>
#include <cstring>

#include "a_lib/a_util.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/textwriter.h"
#include "venues/stores/item_stores.h"
#include "venues/stores/store_frame.h"

namespace {

// Draws the three item stores and turns the pointer into picks, hover cards and sale values. Each
// screen's Init starts its store's visit and points its slot grids at the lists in the store's
// state, so a change made through the hand shows at the next DrawLists. ListStoreScreen passes
// presses on the grids to the hand, and the derived screens supply pictures, offer rows, cards and
// prices. Finish clears the Open pointer and ends the visit. A grid must be Set before Create,
// which makes its surface from the stored size.
constexpr int32_t kWhite = 0x7FFF, kShadow = 0;

// Limits the copy to N + 1 bytes or the 80 of the buffer, whichever is smaller: a field of 20 gets
// a limit of 21, one of 100 a limit of 80.
template <size_t N>
void Field(char (&out)[80], const char (&field)[N]) {
  a_copy_cut(out, N + 1 < sizeof out ? N + 1 : sizeof out, field);
}

// A grid of slots drawn onto its own surface: item pictures at a pitch, columns per row.
struct SlotGrid {
  int32_t x = 0, y = 0;  // screen position of the surface
  int32_t width = 0, height = 0;
  // One column by default keeps SlotX and SlotY from dividing by zero.
  int32_t pitchX = 0, pitchY = 0, columns = 1;
  // Points into the store's state; the grid neither copies nor frees the list.
  int32_t* slots = nullptr;
  int32_t count = 0;
  A_SURFACE surface;

  void Set(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t px, int32_t py, int32_t cols, int32_t* list,
           int32_t n) {
    x = x0, y = y0, width = w, height = h, pitchX = px, pitchY = py, columns = cols, slots = list, count = n;
  }
  // Slots run left to right, then down. In the trap grid slot 7 is column 2, row 1: x = 510 + 43 *
  // 2 = 596 and y = 409 + 43 = 452.
  int32_t SlotX(int32_t j) const { return x + pitchX * (j % columns); }
  int32_t SlotY(int32_t j) const { return y + pitchY * (j / columns); }
  void Create() { CreateSurface(&surface, width, height); }
  void Free() { FreeSurface(&surface); }
  // frameOf(item) gives the picture of each filled slot.
  template <typename F>
  void Draw(const PictureSet* set, F frameOf) {
    // Clearing the whole surface first removes the picture of a slot emptied since the last draw.
    surface.fill_rect(0, 0, surface.width, surface.height, SURFACE_COLOUR_KEY);
    for (int32_t j = 0; j < count; ++j)
      if (slots[j] != -1)
        if (A_PIC_FRAME* f = SetFrame(set, frameOf(slots[j])))
          f->draw_frame(&surface, pitchX * (j % columns), pitchY * (j / columns));
    MarkSurfaceDirty(&surface, x, y);
  }
  // The slot whose press box (frame `box` of the set) started a press, -1 none.
  int32_t Pressed(const PictureSet* set, int32_t box) const {
    // Empty slots count too, unlike in Hovered, so that a press on one also reaches the hand.
    for (int32_t j = 0; j < count; ++j)
      if (PressFrame(set, box, SlotX(j), SlotY(j))) return j;
    return -1;
  }
  // The first filled slot under the pointer, -1 none.
  int32_t Hovered(const PictureSet* set, int32_t box) const {
    for (int32_t j = 0; j < count; ++j)
      if (slots[j] != -1 && MouseInFrame(set, box, SlotX(j), SlotY(j))) return j;
    return -1;
  }
};

// Fills the tip and returns 1, so a hover callback can return the call directly. busy carries the
// kind, which the card store's DrawHover reads back to tell offers from slots.
int32_t Show(HoverTip* tip, int32_t item, int32_t cardX, int32_t cardY, int32_t x, int32_t y, int32_t kind = 0) {
  tip->item = item;
  tip->cardX = cardX;
  tip->cardY = cardY;
  tip->anchorX = x;
  tip->anchorY = y;
  tip->busy = kind;
  return 1;
}

// What the three screens share beyond the frame: the item pictures, the grids, their presses.
class ListStoreScreen : public StoreScreen {
 public:
  using StoreScreen::StoreScreen;

 protected:
  void FreePictures() override {
    for (SlotGrid* g : grids_) g->Free();
    // The card store never loads items_, so its frames are tested first.
    if (items_.frames) FreePictureSet(&items_);
  }
  int PressPlaces() override {
    for (size_t k = 0; k < grids_.size(); ++k) {
      const int32_t j = grids_[k]->Pressed(BoxSet(), BoxFrame());
      if (j < 0) continue;
      // Places are numbered from 1 in the order of grids_, so the card store's grids become
      // METHOD_PLACE_CARDS and METHOD_PLACE_WAR. That order must match the AddList calls at the
      // start of the visit.
      const PlaceResult r = state_.hand.Press(static_cast<int32_t>(k) + 1, j);
      if (r != PlaceResult::Nothing && r != PlaceResult::Refused) {
        PlayPick();
        PlacesChanged();
      }
      // A press on a slot counts as handled even when the hand refused it; the sound and
      // PlacesChanged come only with a change.
      return 1;
    }
    return 0;
  }
  void DrawPlaces() override {
    for (SlotGrid* g : grids_) RedrawSurface(&g->surface, g->x, g->y);
  }
  virtual const PictureSet* BoxSet() { return &items_; }
  virtual int32_t BoxFrame() = 0;
  PictureSet items_;
  std::vector<SlotGrid*> grids_;
};

// ---- Trap store ----------------------------------------------------------------------------------

const StoreScreenLayout kTrapLayout = {
    "interface\\trapstore", 566, 534, 734, 332, A_RECT(656, 325, 751, 349), A_RECT(437, 10, 637, 294), 264, 157,
    -1, 1, 283, 61, 655, 177, 658, 298, 61, 157, 349, 379, 3, 38,
};

class TrapStoreScreen : public ListStoreScreen {
 public:
  TrapStoreScreen() : ListStoreScreen(TrapStoreSpec, kTrapLayout, TrapStore) {}
  // The hover callback captures nothing and finds the screen through this pointer, which is set in
  // Init and cleared in Finish.
  static TrapStoreScreen* Open;

 protected:
  void Init() override {
    InitTrapStoreVisit();
    grid_.Set(510, 409, 212, 83, 43, 43, 5, TrapStore.slots, TRAP_SLOTS);
    grids_ = {&grid_};
    Open = this;
  }
  void LoadPictures() override {
    LoadPictureSet(&items_, "interface\\hinttrap", -1, 0);
    grid_.Create();
  }
  void DrawOfferRow(int32_t row, int32_t y) override {
    const int32_t t = state_.hand.offers[row];
    const TrapRecord& r = TrapRecords[t];
    char text[80];
    Writer.SetFont(&GameFont(FONT_YKAI13));
    Field(text, r.name);
    Writer.DrawShadowTextOn(text, 10, y + 12, kWhite, kShadow, &offers_);
    // Each trap has two pictures: a slot uses 2 * t + 4 and the offer row the one after it, so
    // trap 3 shows frame 10 in a slot and 11 here.
    if (A_PIC_FRAME* f = SetFrame(&items_, 2 * t + 5)) f->draw_frame(&offers_, 62, y + 6);
    Writer.DrawShadowNumberRightOn(state_.hand.prices[row], 134, y + 14, kWhite, kShadow, &offers_, 0);
    Field(text, r.text);
    Writer.DrawShadowTextOn(text, 161, y + 11, kWhite, kShadow, &offers_);
  }
  void DrawLists() override {
    grid_.Draw(&items_, [](int32_t t) { return 2 * t + 4; });
  }
  // Frame 4 is trap 0's slot picture, which serves as the press box of every slot.
  int32_t BoxFrame() override { return 4; }
  void DrawHover(const HoverTip& tip) override {
    DrawFrameMarked(&items_, 2, tip.anchorX, tip.anchorY);
    DrawTrapCard(tip.item, tip.cardX, tip.cardY, &items_);
  }
  HoverCallback Hover() override {
    return [](HoverTip* tip) -> int32_t {
      if (!Open) return 0;
      const SlotGrid& g = Open->grid_;
      const int32_t j = g.Hovered(&Open->items_, 4);
      if (j < 0) return 0;
      // For slot 7 the card goes to 341, 448 and the marker to 594, 450, two pixels up and left of
      // the slot.
      return Show(tip, g.slots[j], 255 + 43 * (j % 5), 405 + 43 * (j / 5), g.SlotX(j) - 2, g.SlotY(j) - 2);
    };
  }
  const PictureSet* HeldPictures(int32_t* frame) override {
    *frame = 2 * state_.hand.held + 4;
    return &items_;
  }
  int32_t SaleValue() override { return TrapSaleValue(state_.hand.held); }
  void SaleArguments(char* name, int32_t size) override {
    char text[80];
    Field(text, TrapRecords[state_.hand.held].name);
    a_copy_cut(name, size, text);
  }
  void Finish() override {
    // Cleared before the visit ends, so a later hover call finds no screen and returns 0.
    Open = nullptr;
    FinishTrapStoreVisit();
  }

 private:
  SlotGrid grid_;
};
TrapStoreScreen* TrapStoreScreen::Open = nullptr;

// ---- Stratagem-card store ----------------------------------------------------------------------------

const StoreScreenLayout kMethodLayout = {
    "interface\\methodstore", 589, 554, 749, 324, A_RECT(669, 317, 764, 341), A_RECT(460, 5, 660, 280), 264, 157,
    -1, 0, 593, 15, 668, 169, 671, 290, 31, 92, 414, 480, 3, 40,
};

// Both groups share one picture set: card 5 is frame 12 in group 0 and frame 52 in the war group.
int32_t CardFrame(int32_t group, int32_t card) { return (group == 0 ? 7 : 47) + card; }

class MethodStoreScreen : public ListStoreScreen {
 public:
  MethodStoreScreen() : ListStoreScreen(MethodStoreSpec, kMethodLayout, MethodStore) {}
  static MethodStoreScreen* Open;

 protected:
  void Init() override {
    InitMethodStoreVisit();
    methods_.Set(562, 369, 187, 69, 38, 36, 5, MethodStore.methods, METHOD_SLOTS);
    wars_.Set(562, 456, 187, 69, 38, 36, 5, MethodStore.warMethods, METHOD_SLOTS);
    grids_ = {&methods_, &wars_};
    Open = this;
  }
  void LoadPictures() override {
    methods_.Create();
    wars_.Create();
  }
  const PictureSet* BoxSet() override { return &set_; }
  int32_t BoxFrame() override { return 7; }
  void DrawOfferRow(int32_t row, int32_t y) override {
    // A card number means something only with its group, since both groups count from 0.
    const int32_t card = state_.hand.offers[row], group = state_.hand.offerGroup[row];
    if (A_PIC_FRAME* f = SetFrame(&set_, CardFrame(group, card))) f->draw_frame(&offers_, 3, y + 3);
    Writer.SetFont(&GameFont(FONT_YKAI13));
    Writer.DrawShadowNumberRightOn(state_.hand.prices[row], 72, y + 14, kWhite, kShadow, &offers_, 0);
    char text[80];
    Field(text, CardRecord(group, card).text);
    Writer.DrawShadowTextOn(text, 100, y + 12, kWhite, kShadow, &offers_);
  }
  void DrawLists() override {
    methods_.Draw(&set_, [](int32_t c) { return CardFrame(0, c); });
    wars_.Draw(&set_, [](int32_t c) { return CardFrame(1, c); });
  }
  void DrawHover(const HoverTip& tip) override {
    // Kind 0 is an offer row, whose text is drawn in the row itself: it gets a marker and no card.
    if (tip.busy == 0) {
      DrawFrameMarked(&set_, 5, tip.anchorX, tip.anchorY);
      return;
    }
    DrawFrameMarked(&set_, 6, tip.anchorX, tip.anchorY);
    // Kinds 1 and 2 are the slot grids, so kind - 1 is the card group.
    DrawMethodCard(tip.busy - 1, tip.item, tip.cardX, tip.cardY);
  }
  HoverCallback Hover() override {
    return [](HoverTip* tip) -> int32_t {
      if (!Open) return 0;
      const StoreHand& hand = MethodStore.hand;
      // Only a row that still holds a card the hand's cash can pay for reacts. Row 2 is tested at
      // 31, 172 and marked 4 pixels up and left of that, at 27, 168.
      for (int i = 0; i < METHOD_OFFERS; ++i)
        if (hand.offers[i] != -1 && hand.prices[i] <= hand.cash && MouseInFrame(&Open->set_, 3, 31, 92 + 40 * i))
          return Show(tip, hand.offers[i], 0, 0, 27, 88 + 40 * i, 0);
      const SlotGrid* grids[2] = {&Open->methods_, &Open->wars_};
      for (int k = 0; k < 2; ++k) {
        const int32_t j = grids[k]->Hovered(&Open->set_, 7);
        if (j < 0) continue;
        // The anchor repeats the grid's place less 4 pixels: 558 is 562 - 4, while 365 and 452 are
        // 369 - 4 and 456 - 4. Moving a grid in Init means changing these numbers too. Slot 6 of
        // the first grid gives card 411, 358 and anchor 596, 401.
        return Show(tip, grids[k]->slots[j], 384 + 27 * (j % 5), (k == 0 ? 331 : 418) + 27 * (j / 5),
                    558 + 38 * (j % 5), (k == 0 ? 365 : 452) + 36 * (j / 5), k + 1);
      }
      return 0;
    };
  }
  int HideHoverWhileTalking() override { return 1; }
  const PictureSet* HeldPictures(int32_t* frame) override {
    *frame = CardFrame(state_.hand.heldGroup, state_.hand.held);
    return &set_;
  }
  int32_t SaleValue() override { return CardSaleValue(state_.hand.heldGroup, state_.hand.held); }
  void SaleArguments(char* name, int32_t) override { name[0] = '\0'; }  // the question names the value only
  void Finish() override {
    Open = nullptr;
    FinishMethodStoreVisit();
  }

 private:
  SlotGrid methods_, wars_;
};
MethodStoreScreen* MethodStoreScreen::Open = nullptr;

// ---- Building store --------------------------------------------------------------------------------

const StoreScreenLayout kBlueprintLayout = {
    "interface\\buildingstore", 586, 530, 764, 359, A_RECT(686, 352, 781, 376), A_RECT(475, 9, 680, 292), 264, 157,
    -1, 1, 320, 48, 685, 204, 688, 325, 18, 160, 446, 379, 3, 38,
};

class BlueprintStoreScreen : public ListStoreScreen {
 public:
  BlueprintStoreScreen() : ListStoreScreen(BlueprintStoreSpec, kBlueprintLayout, BlueprintStore) {}
  static BlueprintStoreScreen* Open;

 protected:
  void Init() override {
    InitBlueprintStoreVisit();
    // Ten columns put the 20 slots in two rows.
    grid_.Set(504, 430, 267, 51, 27, 27, 10, BlueprintStore.slots, BLUEPRINT_SLOTS);
    grids_ = {&grid_};
    Open = this;
  }
  void LoadPictures() override {
    LoadPictureSet(&items_, "interface\\blueprint", 0, BUILDING_COUNT);
    grid_.Create();
  }
  int32_t BoxFrame() override { return 0; }
  void DrawOfferRow(int32_t row, int32_t y) override {
    const int32_t b = state_.hand.offers[row];
    const BuildingRecord& r = BuildingRecords[b];
    // Here the building's id is the frame number itself, in rows, slots and the held picture
    // alike.
    if (A_PIC_FRAME* f = SetFrame(&items_, b)) f->draw_frame(&offers_, 15, y + 6);
    Writer.SetFont(&GameFont(FONT_YKAI13));
    Writer.DrawShadowNumberRightOn(state_.hand.prices[row], 90, y + 14, kWhite, kShadow, &offers_, 0);
    Writer.DrawShadowNumberRightOn(r.tier, 114, y + 14, kWhite, kShadow, &offers_, 0);
    char text[80];
    Field(text, r.text);
    Writer.DrawShadowTextOn(text, 139, y + 11, kWhite, kShadow, &offers_);
  }
  void DrawLists() override {
    grid_.Draw(&items_, [](int32_t b) { return b; });
  }
  void DrawHover(const HoverTip& tip) override { DrawBuildingCard(tip.item, tip.cardX, tip.cardY); }
  HoverCallback Hover() override {
    return [](HoverTip* tip) -> int32_t {
      if (!Open) return 0;
      const SlotGrid& g = Open->grid_;
      const int32_t j = g.Hovered(&Open->items_, 0);
      if (j < 0) return 0;
      // Slot 13 is column 3, row 1: the card goes to 336, 393 and the anchor to 585, 457.
      return Show(tip, g.slots[j], 255 + 27 * (j % 10), 366 + 27 * (j / 10), g.SlotX(j), g.SlotY(j));
    };
  }
  const PictureSet* HeldPictures(int32_t* frame) override {
    *frame = state_.hand.held;
    return &items_;
  }
  int32_t SaleValue() override { return BlueprintSaleValue(state_.hand.held); }
  void SaleArguments(char* name, int32_t size) override {
    char text[80];
    Field(text, BuildingRecords[state_.hand.held].name);
    a_copy_cut(name, size, text);
  }
  void Finish() override {
    Open = nullptr;
    FinishBlueprintStoreVisit();
  }

 private:
  SlotGrid grid_;
};
BlueprintStoreScreen* BlueprintStoreScreen::Open = nullptr;

}  // namespace

// The screen is a local object, so Open has to be cleared before it goes away; Finish does that.
void RunTrapStoreScreen() {
  TrapStoreScreen screen;
  screen.Run();
}

void RunMethodStoreScreen() {
  MethodStoreScreen screen;
  screen.Run();
}

void RunBlueprintStoreScreen() {
  BlueprintStoreScreen screen;
  screen.Run();
}
