// The list-and-drag rules the garrison screen and the hotel's party screen share: a list of the
// visitor's movable generals, and one general in hand moved between party slots 1-6, the reserve
// and (garrison screen) the city's five garrison slots. Lords, the master's own general among them,
// are never listed and never move.
#pragma once

#include <cstdint>

#include "foundation/records.h"

enum class DragOrigin : int32_t { Party = 0, Reserve = 1, Garrison = 2 };

// The two rule sets: which places take part, the sort buttons and their keys.
struct DragRules {
  int32_t city;          // the garrison's city, -1 for the party screen (no garrison, no city listed)
  int32_t sortCount;     // sort buttons
  int32_t sortKeys[8];   // SortGeneralsByKey key of each button, highest first
};
DragRules GarrisonRules(int32_t city);
DragRules PartyRules();

struct GeneralDrag {
  DragRules rules{};
  int32_t master = -1;
  int32_t list[GENERAL_COUNT + 1] = {};  // -1 after the last
  int32_t count = 0;
  int32_t sortIndex = 0;
  int32_t held = -1;
  DragOrigin origin = DragOrigin::Reserve;
  int32_t originIndex = -1;  // party slot 1-6 or garrison slot 0-4, -1 unknown
};

// Lists every general of the master that is not a lord and stands in his party, his reserve or
// (garrison rules) the city, in id order, then sorts by the sort button.
int ListDragCandidates(GeneralDrag& d, const DragRules& rules, int32_t master, int32_t sortIndex);
// Sorts the list by another button; 0 when it is the current one (nothing changes).
int SortDragList(GeneralDrag& d, int32_t sortIndex);

// One press each; 1 when something moved (effect 73 and a redraw), 0 when the press did nothing.
int PressPartySlot(GeneralDrag& d, int slot);      // slots 1-6
int PressGarrisonSlot(GeneralDrag& d, int slot);   // slots 0-4, garrison rules only
int PressListGeneral(GeneralDrag& d, int32_t general);
int PressReserve(GeneralDrag& d);                   // the reserve button, with a general in hand
// The right button, time up or a lost link: the general in hand goes back where he came from, to
// the reserve when his origin was lost in a swap. 1 when one was in hand.
int ReturnHeldGeneral(GeneralDrag& d);

// Where a general stands for the lists: 0 party, 1 reserve, 2 the garrison's city, -1 elsewhere.
int DragPlaceOf(const GeneralDrag& d, int32_t general);
