// What the duel's and the field war's choice screens share on top of the choice frame: their
// pictures and surfaces, the run of one screen, the shaded pool rows and the moves of a general
// between the hand and the side's one slot.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "battles/screens/choice_frame.h"
#include "foundation/picture_helpers.h"

// Held for a battle's set-up (both screens): the screen's set, the held-general card of
// "interface\citygenlist" (frame 35 alone), the portraits ("man\general"), the pool list and the
// two side panels.
struct ChoiceResources {
  ChoiceResources(const char* screenSet, int32_t panelW, int32_t panelH);
  ~ChoiceResources();
  ChoiceResources(const ChoiceResources&) = delete;
  ChoiceResources& operator=(const ChoiceResources&) = delete;
  PictureSet screen;
  PictureSet genList;
  PictureSet portraits;
  A_SURFACE pool;
  A_SURFACE panels[2];
};

// The pool list's place and size, and a row's height.
constexpr int32_t CHOICE_POOL_X = 374, CHOICE_POOL_Y = 132, CHOICE_POOL_W = 392, CHOICE_POOL_H = 398,
                  CHOICE_ROW_H = 57;

// Runs one screen on the frame with the resources' held-general card; 1 committed, 0 not.
int32_t RunChoiceScreen(ChoiceMember& member, ChoiceResources& res);

// A pool row at half strength towards black (the side's chosen general), or towards red.
void ShadeChoiceRow(A_SURFACE* s, int32_t y, int32_t h, bool red);

// A press on the side's slot: holding nothing picks its general up (the slot empties), holding one
// puts him in (the former one is then held). false when nothing moved (an empty slot, empty hand).
bool TakeOrPutChoiceSlot(HeldItem& held, int32_t& slot);
// A right release: a general taken from the slot goes back into it if still empty; the hand empties.
void PutBackChoiceSlot(HeldItem& held, int32_t& slot);
