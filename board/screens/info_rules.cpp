// The information screens' rules without drawing: the master buttons, luck faces, the map legend,
// the weapons message, the sorted lists and weapon equipping.
#include <algorithm>
#include <cstring>

#include "board/game_state.h"
#include "board/screens/info_screens.h"
#include "foundation/record_tables.h"

InfoScreenStateRecord InfoScreenState;

const int32_t kGeneralSortKeys[12] = {0, 1, 3, 2, 10, 11, 5, 6, 7, 8, 9, 12};

namespace {

// The table sorts exchange elements, which does not keep ties in list order; the lists use the
// same keys and direction through a stable sort. "a before b" is asked of the table's own sort on
// the pair, which swaps only when b's key comes strictly first.
template <class SortPair>
void StableSortBy(int32_t* list, int count, SortPair sortPair) {
  std::stable_sort(list, list + count, [&](int32_t a, int32_t b) {
    int32_t pair[2] = {b, a};
    sortPair(pair);
    return pair[0] == a && a != b;
  });
}

int32_t* WeaponSlot(int32_t master, WeaponPlace p) {
  if (p.kind == 1 && IsMasterIndex(master) && p.index >= 0 && p.index < WEAPON_SLOTS)
    return &MasterRecords[master].weapons[p.index];
  if (p.kind == 2 && p.index >= 0 && p.index < GENERAL_COUNT) return &GeneralRecords[p.index].weapon;
  return nullptr;
}

// Puts the held weapon into an empty place; 1 when it went there.
int PutDown(WeaponHand* hand, int32_t master, WeaponPlace p) {
  int32_t* slot = WeaponSlot(master, p);
  if (!slot || *slot >= 0 || hand->weapon < 0) return 0;
  *slot = hand->weapon;
  *hand = WeaponHand{};
  return 1;
}

}  // namespace

void CollectPlayingMasters(int withAll) {
  InfoScreenStateRecord& s = InfoScreenState;
  s.buttonCount = 0;
  for (int seat = 0; seat < kSeatCount; ++seat) {
    const int32_t m = SeatTable[seat];
    if (IsMasterIndex(m) && !MasterRecords[m].eliminated) s.buttons[s.buttonCount++] = m;
  }
  if (withAll) s.buttons[s.buttonCount++] = -1;
  for (int i = s.buttonCount; i < 5; ++i) s.buttons[i] = -1;
}

int32_t LuckFace(int32_t luck) {
  if (luck > 80) return 0;
  if (luck > 60) return 1;
  if (luck > 40) return 2;
  if (luck > 20) return 3;
  return 4;
}

int32_t LuckPortraitFrame(int32_t portrait, int32_t face) {
  return 4 * portrait + (face <= 1 ? 1 : face == 2 ? 0 : 3);
}

void BuildMapLegend(int32_t legend[11]) {
  int n = 0;
  for (int i = 0; i < 11; ++i) legend[i] = -1;
  for (int seat = 0; seat < kSeatCount; ++seat) {
    const int32_t m = SeatTable[seat];
    if (IsMasterIndex(m) && m <= 6 && !MasterRecords[m].eliminated) legend[n++] = m;
  }
  bool highOwner = false, unowned = false;
  for (int c = 0; c < CITY_COUNT; ++c) {
    if (!CityRecords[c].exists) continue;
    if (CityRecords[c].owner > 6) highOwner = true;
    if (CityRecords[c].owner < 0) unowned = true;
  }
  if (highOwner) legend[n++] = 7;
  if (unowned) legend[n++] = 8;
  for (int32_t e = 9; e <= 13 && n < 11; ++e) legend[n++] = e;
}

void BuildInfoWeaponsMessage(unsigned char out[kInfoWeaponsPayload]) {
  const int32_t m = CurrentMaster;
  std::memcpy(out, &m, 4);
  int32_t slots[WEAPON_SLOTS];
  for (int i = 0; i < WEAPON_SLOTS; ++i) slots[i] = IsMasterIndex(m) ? MasterRecords[m].weapons[i] : -1;
  std::memcpy(out + 4, slots, sizeof slots);
  for (int g = 0; g < GENERAL_COUNT; ++g) std::memcpy(out + 44 + 4 * g, &GeneralRecords[g].weapon, 4);
}

int BuildGeneralListFor(int32_t master, int32_t key, int32_t* out) {
  int n = 0;
  if (master == -1) {
    for (int g = 0; g < GENERAL_COUNT; ++g)
      if (Generals.IsActiveGeneral(g)) out[n++] = g;
  } else if (IsMasterIndex(master)) {
    n = Masters.ListGenerals(master, out, 1);
  }
  StableSortBy(out, n, [&](int32_t* pair) { Generals.SortGeneralsByKey(pair, 2, key, 1); });
  return n;
}

int BuildCityListFor(int32_t master, int32_t key, int32_t* out) {
  int n = 0;
  if (master == -1) {
    for (int c = 0; c < CITY_COUNT; ++c)
      if (CityRecords[c].exists) out[n++] = c;
  } else if (IsMasterIndex(master)) {
    n = Masters.ListCities(master, out);
  }
  StableSortBy(out, n, [&](int32_t* pair) { Cities.SortCitiesByKey(pair, 2, key); });
  return n;
}

int WeaponActOn(WeaponHand* hand, int32_t master, WeaponPlace place) {
  int32_t* slot = WeaponSlot(master, place);
  if (!slot) return 0;
  if (*slot >= 0 && hand->weapon < 0) {
    hand->weapon = *slot;
    *slot = -1;
    hand->source = place;
    hand->origin = place;
    return 1;
  }
  if (*slot >= 0) {
    std::swap(*slot, hand->weapon);
    hand->source = WeaponPlace{};
    return 1;
  }
  if (hand->weapon >= 0) return PutDown(hand, master, place);
  return 0;
}

int WeaponReturn(WeaponHand* hand, int32_t master) {
  if (hand->weapon < 0 || hand->source.kind == 0) return 0;
  return PutDown(hand, master, hand->source);
}

void WeaponLeave(WeaponHand* hand, int32_t master, const int32_t* list, int count) {
  if (hand->weapon >= 0) {
    bool placed = false;
    for (int i = 0; i < WEAPON_SLOTS && !placed; ++i) placed = PutDown(hand, master, WeaponPlace{1, i});
    for (int j = 0; j < count && !placed; ++j) placed = PutDown(hand, master, WeaponPlace{2, list[j]});
    // The place the hold began with has stayed empty: the weapon is never lost.
    if (!placed) PutDown(hand, master, hand->origin);
  }
  if (IsMasterIndex(master)) Masters.PackWeapons(master);
  Generals.FitAllHpToMax();
}
