// The local human's use of a board stratagem card: which party general plays it, the target picked
// on the board (or in the wounded-general list of the healing card), then the apply step of the
// card's target kind (method_use.h).
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "foundation/picture_helpers.h"
#include "foundation/records.h"

// 1 where a map object may be picked (parallel to the map object list).
extern int32_t MethodPickHighlight[256];
// The party slot under the cursor in the user choice, -1 none.
extern int32_t HoverPartySlot;
// Map 10 with its gate shut: 14 and the deciding master's column; otherwise -1 (no restriction).
extern int32_t MethodPickColumnLimit;
extern int32_t MethodPickMasterColumn;

// The flow for MethodUseState.card, played by the current master while TurnPhase is 4. Leaves
// TurnPhase as the card's effect set it, or 0 when the use was cancelled (the card stays).
void UseMethod();
// 1 when a party general was chosen (MethodUseState.userGeneral), 0 when cancelled.
int ChooseMethodUser();
// The board panel for the user choice: party generals who may play the card (flags) with their
// bars, the others darkened, and the card in play raised in the card row.
void DrawMethodUserPanel(const int32_t flags[PARTY_SLOTS]);
// Sets or clears the map-10 restriction from a master's board column.
void SetMethodPickColumnRule(int32_t master);
// Picks a target on the board: mode 0 a road cell, 1 a rival master, 2 any master, 3 an own city,
// 4 a rival city. 1 picked, 0 cancelled or time up.
int PickMethodTarget(int32_t mode);
// Whether the click at the cursor over `cell` picks a target of the mode (and stores it).
int AcceptMethodTarget(int32_t mode, int32_t cell);
// The healing card's list of wounded party generals; the general chosen, or -1.
int32_t SelectMethodGeneral(int32_t master);
// The list's rows into a 420 x 28n surface; `selected` is a row index (-1 none).
void DrawMethodGeneralList(A_SURFACE* surface, const PictureSet* set, const int32_t* list, int32_t n,
                           int32_t selected);
