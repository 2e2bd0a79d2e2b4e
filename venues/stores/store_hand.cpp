// The item stores' hand model.
#include "venues/stores/store_hand.h"

#include "foundation/record_tables.h"

// Moves single item numbers between offer rows, list places and the hand, and keeps the cash in
// step. Reset also drops the lists, so AddList must come after it. List cells are pointers, so
// picking up or dropping writes straight into the caller's item words, which must outlive their
// use here. Buy and Press fill the hand and record its origin; ReturnHeld, SellHeld and
// PutDownAtEnd empty it, the last falling back on the recorded swaps.
void StoreHand::Reset(int32_t rows) {
  offerCount = rows < STORE_MAX_OFFERS ? rows : STORE_MAX_OFFERS;
  for (int32_t i = 0; i < STORE_MAX_OFFERS; ++i) {
    offers[i] = -1;
    prices[i] = 0;
    offerGroup[i] = 0;
  }
  lists.clear();
  ClearHand();
}

int32_t StoreHand::AddList(const StoreList& list) {
  lists.push_back(list);
  // Kinds count from 1, since 0 means the offer rows: the first list added gets 1 and is lists[0].
  return static_cast<int32_t>(lists.size());
}

int32_t* StoreHand::Cell(int32_t kind, int32_t index) {
  if (kind < 1 || kind > static_cast<int32_t>(lists.size())) return nullptr;
  StoreList& l = lists[kind - 1];
  if (index < 0 || index >= static_cast<int32_t>(l.cells.size())) return nullptr;
  return l.cells[index];
}

// -1 stands both for an empty place and for a kind or index out of range.
int32_t StoreHand::At(int32_t kind, int32_t index) const {
  if (kind < 1 || kind > static_cast<int32_t>(lists.size())) return -1;
  const StoreList& l = lists[kind - 1];
  return index >= 0 && index < static_cast<int32_t>(l.cells.size()) ? *l.cells[index] : -1;
}

int StoreHand::HasFreePlace(int32_t kind) const {
  if (kind < 1 || kind > static_cast<int32_t>(lists.size())) return 0;
  for (const int32_t* c : lists[kind - 1].cells)
    if (*c == -1) return 1;
  return 0;
}

void StoreHand::ClearHand() {
  held = -1;
  heldGroup = 0;
  originKind = -1;
  originIndex = -1;
  swaps_.clear();
}

BuyResult StoreHand::Buy(int32_t row) {
  if (held != -1 || row < 0 || row >= offerCount || offers[row] == -1) return BuyResult::Nothing;
  const int32_t group = offerGroup[row] == 1 ? 1 : 0;
  // Tested before the money, so a full list is reported even when the cash would not do either.
  if (checkFull && !HasFreePlace(homeList[group])) return BuyResult::Full;
  if (cash < prices[row]) return BuyResult::NoMoney;
  cash -= prices[row];
  held = offers[row];
  heldGroup = group;
  // Only the item is cleared; the price stays in the row for ReturnHeld to refund.
  offers[row] = -1;
  originKind = PLACE_OFFER;
  originIndex = row;
  swaps_.clear();
  return BuyResult::Taken;
}

PlaceResult StoreHand::Press(int32_t kind, int32_t index) {
  int32_t* cell = Cell(kind, index);
  if (!cell) return PlaceResult::Nothing;
  const int32_t group = lists[kind - 1].group;
  if (held == -1) {
    if (*cell == -1) return PlaceResult::Nothing;
    held = *cell;
    heldGroup = group;
    *cell = -1;
    originKind = kind;
    originIndex = index;
    swaps_.clear();
    return PlaceResult::PickedUp;
  }
  if (group != heldGroup) return PlaceResult::Refused;  // the card groups never mix
  if (*cell == -1) {
    *cell = held;
    ClearHand();
    return PlaceResult::Dropped;
  }
  swaps_.push_back({kind, index, originKind, originIndex});
  const int32_t taken = *cell;
  *cell = held;
  held = taken;
  // The first origin holds only for a place of the same kind; from an offer row or another kind of
  // place the item now in hand has no place it could go back to.
  if (kind != originKind || originIndex == -1) {
    originKind = -1;
    originIndex = -1;
  }
  return PlaceResult::Swapped;
}

int StoreHand::ReturnHeld() {
  if (held == -1 || originIndex == -1) return 0;
  if (originKind == PLACE_OFFER) {
    if (originIndex >= offerCount || offers[originIndex] != -1) return 0;
    offers[originIndex] = held;
    cash += prices[originIndex];
  } else {
    int32_t* cell = Cell(originKind, originIndex);
    if (!cell || *cell != -1) return 0;
    *cell = held;
  }
  ClearHand();
  return 1;
}

// Compares with the room left instead of adding first, so a large value cannot overflow; a value
// that exactly fills the room passes.
int StoreHand::CanSell(int32_t value) const { return held != -1 && value >= 0 && value <= CASH_MAX - cash; }

int StoreHand::SellHeld(int32_t value) {
  if (!CanSell(value)) return 0;
  cash += value;
  ClearHand();
  return 1;
}

int StoreHand::PutDownAtEnd() {
  if (held == -1) return 0;
  if (ReturnHeld()) return 1;
  const int32_t home = homeList[heldGroup == 1 ? 1 : 0];
  if (home >= 1 && home <= static_cast<int32_t>(lists.size())) {
    for (int32_t* c : lists[home - 1].cells)
      if (*c == -1) {
        *c = held;
        ClearHand();
        return 1;
      }
  }
  // No free place: undo the swaps, latest first, until the item in hand has a known origin again.
  while (!swaps_.empty()) {
    // Example: item 7 bought from row 2 is swapped onto a place holding 4, leaving 4 in hand with
    // no origin. Undoing puts 4 back, takes 7 in hand and restores row 2 as its origin, where
    // ReturnHeld refunds it.
    const Swap s = swaps_.back();
    swaps_.pop_back();
    int32_t* cell = Cell(s.kind, s.index);
    if (!cell) break;
    const int32_t back = *cell;
    *cell = held;
    held = back;
    originKind = s.originKind;
    originIndex = s.originIndex;
    if (originIndex != -1) return ReturnHeld();
  }
  return 0;
}
