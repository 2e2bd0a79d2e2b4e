// The shared list-and-drag rules of the garrison and party screens.
#include "venues/city/general_drag.h"

#include "foundation/record_tables.h"

namespace {

bool Movable(const GeneralDrag& d, int32_t g) {
  return IsGeneralIndex(g) && GeneralRecords[g].lord == 0 && GeneralRecords[g].owner == d.master;
}

int32_t* PartySlot(GeneralDrag& d, int slot) {
  if (!IsMasterIndex(d.master) || slot < 1 || slot >= PARTY_SLOTS) return nullptr;
  return &MasterRecords[d.master].party[slot];
}

int32_t* GarrisonSlot(GeneralDrag& d, int slot) {
  if (!IsCityIndex(d.rules.city) || slot < 0 || slot >= GARRISON_SLOTS) return nullptr;
  return &CityRecords[d.rules.city].garrison[slot];
}

void Hold(GeneralDrag& d, int32_t g, DragOrigin origin, int32_t index) {
  d.held = g;
  d.origin = origin;
  d.originIndex = index;
}

}  // namespace

DragRules GarrisonRules(int32_t city) {
  // Place, level, HP, force, intelligence, troop skills 0-2.
  return DragRules{city, 8, {2, 3, 4, 5, 6, 7, 8, 9}};
}

DragRules PartyRules() { return DragRules{-1, 7, {3, 4, 5, 6, 7, 8, 9, 0}}; }

int DragPlaceOf(const GeneralDrag& d, int32_t g) {
  if (!IsGeneralIndex(g)) return -1;
  const int32_t place = GeneralRecords[g].place;
  if (place == PLACE_PARTY) return 0;
  if (place == PLACE_RESERVE) return 1;
  if (IsCityIndex(d.rules.city) && place == d.rules.city) return 2;
  return -1;
}

int ListDragCandidates(GeneralDrag& d, const DragRules& rules, int32_t master, int32_t sortIndex) {
  d.rules = rules;
  d.master = master;
  d.held = -1;
  d.originIndex = -1;
  d.count = 0;
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (Movable(d, g) && DragPlaceOf(d, g) >= 0) d.list[d.count++] = g;
  d.list[d.count] = -1;
  d.sortIndex = -1;
  SortDragList(d, sortIndex);
  return d.count;
}

int SortDragList(GeneralDrag& d, int32_t sortIndex) {
  if (sortIndex < 0 || sortIndex >= d.rules.sortCount || sortIndex == d.sortIndex) return 0;
  d.sortIndex = sortIndex;
  Generals.SortGeneralsByKey(d.list, d.count, d.rules.sortKeys[sortIndex], 1);
  return 1;
}

namespace {

// A press on a slot holding `s`: takes its general up, puts the one in hand down (into `drop` when
// the slot is empty) or swaps; the general put down gets `place`, the one taken up in a swap counts
// as coming from the reserve.
int PressSlot(GeneralDrag& d, int32_t* s, int32_t* drop, DragOrigin kind, int index, int32_t place) {
  if (!s) return 0;
  if (d.held == -1) {
    if (!Movable(d, *s)) return 0;
    Hold(d, *s, kind, index);
    *s = -1;
    return 1;
  }
  const int32_t g = d.held;
  if (*s == -1) {
    *drop = g;
    GeneralRecords[g].place = place;
    d.held = -1;
    return 1;
  }
  if (!Movable(d, *s)) return 0;
  const int32_t up = *s;
  *s = g;
  GeneralRecords[g].place = place;
  Hold(d, up, DragOrigin::Reserve, -1);
  return 1;
}

}  // namespace

int PressPartySlot(GeneralDrag& d, int slot) {
  int32_t* s = PartySlot(d, slot);
  // A follower cannot move to another empty party slot: he goes back to his own.
  int32_t* drop = d.held != -1 && d.origin == DragOrigin::Party ? PartySlot(d, d.originIndex) : s;
  if (!drop || *drop != -1) drop = s;
  return PressSlot(d, s, drop, DragOrigin::Party, slot, PLACE_PARTY);
}

int PressGarrisonSlot(GeneralDrag& d, int slot) {
  int32_t* s = GarrisonSlot(d, slot);
  return PressSlot(d, s, s, DragOrigin::Garrison, slot, d.rules.city);
}

int PressListGeneral(GeneralDrag& d, int32_t g) {
  if (d.held != -1 || !Movable(d, g)) return 0;
  switch (DragPlaceOf(d, g)) {
    case 0:
      for (int slot = 1; slot < PARTY_SLOTS; ++slot) {
        int32_t* s = PartySlot(d, slot);
        if (*s != g) continue;
        *s = -1;
        Hold(d, g, DragOrigin::Party, slot);
        return 1;
      }
      // Listed in the party but in no follower slot: he counts as coming from the reserve.
      Hold(d, g, DragOrigin::Reserve, -1);
      return 1;
    case 1:
      Hold(d, g, DragOrigin::Reserve, -1);
      return 1;
    case 2:
      for (int slot = 0; slot < GARRISON_SLOTS; ++slot) {
        int32_t* s = GarrisonSlot(d, slot);
        if (*s != g) continue;
        *s = -1;
        Hold(d, g, DragOrigin::Garrison, slot);
        return 1;
      }
      Hold(d, g, DragOrigin::Reserve, -1);
      return 1;
    default:
      return 0;
  }
}

int PressReserve(GeneralDrag& d) {
  if (d.held == -1) return 0;
  GeneralRecords[d.held].place = PLACE_RESERVE;
  d.held = -1;
  return 1;
}

int ReturnHeldGeneral(GeneralDrag& d) {
  if (d.held == -1) return 0;
  const int32_t g = d.held;
  int32_t* s = nullptr;
  if (d.origin == DragOrigin::Party) s = PartySlot(d, d.originIndex);
  else if (d.origin == DragOrigin::Garrison) s = GarrisonSlot(d, d.originIndex);
  if (s && *s == -1) {
    *s = g;
    GeneralRecords[g].place = d.origin == DragOrigin::Party ? PLACE_PARTY : d.rules.city;
  } else {
    GeneralRecords[g].place = PLACE_RESERVE;
  }
  d.held = -1;
  return 1;
}
