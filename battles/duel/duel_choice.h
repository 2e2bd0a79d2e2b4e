// The duel's two choice screens on the shared choice frame: the attacker picks the general who
// fights from his party, the city owner one from the city's garrison. The choice is the side's
// fighter in the duel record (DuelSide).
#pragma once

#include <cstdint>

#include "battles/screens/choice_kit.h"

// The pictures and surfaces of both screens, held for the duel's set-up: "interface\sfselect" and
// the two fighter panels.
struct DuelChoiceResources : ChoiceResources {
  DuelChoiceResources();
};

// The pool a side chooses from, packed and sorted by force (with weapon), strongest first.
int32_t DuelChoicePool(int32_t master, int32_t city, int side, int32_t out[7]);

// 1 when the side is committed, 0 when the attacker cancelled or the owner gives up.
int32_t ChooseDuelGeneral(DuelChoiceResources& res, int32_t attacker, int32_t city);
int32_t ChooseDuelDefenderGeneral(DuelChoiceResources& res, int32_t attacker, int32_t city);
