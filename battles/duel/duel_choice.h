// The duel's two choice screens on the shared choice frame: the attacker picks the general who
// fights from his party, the city owner one from the city's garrison. The choice is the side's
// fighter in the duel record (DuelSide).
#pragma once

#include <cstdint>

#include "foundation/picture_helpers.h"
#include "a_lib/a_graph.h"

// The pictures and surfaces of both screens, held for the duel's set-up: "interface\sfselect",
// the held-general card of "interface\citygenlist", the pool list and the two fighter panels.
struct DuelChoiceResources {
  DuelChoiceResources();
  ~DuelChoiceResources();
  DuelChoiceResources(const DuelChoiceResources&) = delete;
  DuelChoiceResources& operator=(const DuelChoiceResources&) = delete;
  PictureSet screen;
  PictureSet genList;
  PictureSet portraits;  // "man\general"
  A_SURFACE pool;
  A_SURFACE panels[2];
};

// The pool a side chooses from, packed and sorted by force (with weapon), strongest first.
int32_t DuelChoicePool(int32_t master, int32_t city, int side, int32_t out[7]);

// 1 when the side is committed, 0 when the attacker cancelled or the owner gives up.
int32_t ChooseDuelGeneral(DuelChoiceResources& res, int32_t attacker, int32_t city);
int32_t ChooseDuelDefenderGeneral(DuelChoiceResources& res, int32_t attacker, int32_t city);
