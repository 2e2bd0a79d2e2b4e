// The item stores' hand model: offer rows with prices, the visitor's lists as places, the working
// cash and the item in hand with where it came from. One press does one thing: buy an offer (paid
// when it is taken in hand), pick an item up, drop it, or swap it with a placed one. A right click
// puts the item back where it came from (an offer row refunds the price paid); a sale pays the
// value the store gives; time up never destroys an item.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t STORE_MAX_OFFERS = 12;
// Place kinds: 0 the offer rows; 1 and up the store's lists in the order they were added.
constexpr int32_t PLACE_OFFER = 0;

struct StoreList {
  std::vector<int32_t*> cells;  // each place's item word (-1 empty)
  int32_t group = 0;            // the item group the list takes (card store: 0 method, 1 war method)
};

enum class BuyResult { Nothing, Full, NoMoney, Taken };
enum class PlaceResult { Nothing, PickedUp, Dropped, Swapped, Refused };

class StoreHand {
 public:
  int32_t cash = 0;
  int32_t offerCount = 0;
  int32_t offers[STORE_MAX_OFFERS] = {};
  int32_t prices[STORE_MAX_OFFERS] = {};
  int32_t offerGroup[STORE_MAX_OFFERS] = {};
  std::vector<StoreList> lists;
  // Trap, card and building stores refuse a purchase when the list of the offer's group is full; the
  // weapon store does not (a weapon in hand can always be sold or put back).
  int32_t checkFull = 1;
  // The list that receives each group's items (kind), for the full test and for time up.
  int32_t homeList[2] = {1, 1};

  int32_t held = -1;         // item in hand
  int32_t heldGroup = 0;
  int32_t originKind = -1;   // PLACE_OFFER or a list kind
  int32_t originIndex = -1;  // -1 unknown

  // Empties every row and list and the hand.
  void Reset(int32_t rows);
  int32_t AddList(const StoreList& list);  // returns its kind
  int32_t At(int32_t kind, int32_t index) const;
  int HasFreePlace(int32_t kind) const;

  // A press on offer row i with nothing held.
  BuyResult Buy(int32_t row);
  // A press on place `index` of list `kind`.
  PlaceResult Press(int32_t kind, int32_t index);
  // Right click: back to a known origin (an offer row refunds its price). 1 when it went back.
  int ReturnHeld();
  // Whether the item in hand can be sold for the value: the working cash must have room for it
  // below the cash cap (a sale never pays less than its value).
  int CanSell(int32_t value) const;
  // The sale was confirmed: the item is gone and the value paid; 0 (nothing changes) when it
  // cannot be sold.
  int SellHeld(int32_t value);
  // Time up or a lost link: back to a known origin; an item of unknown origin goes into the first
  // free place of its group's list, else the swaps that made its origin unknown are undone. Never
  // destroys an item. 1 when something was put down.
  int PutDownAtEnd();

 private:
  struct Swap {
    int32_t kind, index;            // the place the item in hand was taken from by the swap
    int32_t originKind, originIndex;  // the origin the hand had before
  };
  std::vector<Swap> swaps_;
  int32_t* Cell(int32_t kind, int32_t index);
  void ClearHand();
};
