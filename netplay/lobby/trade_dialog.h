// The lobby's trade dialog: the drag and drop that follows a press on an item or a general. A shop
// item dropped on the top panel is bought, a general on sale dropped on the left panel likewise,
// an own thing dropped on the middle panel is sold, and a weapon dropped on the selected general's
// weapon box (or a general's weapon on the top panel) is put on (or taken off). All on the UI
// thread; the account changes only when the service's result arrives.
#pragma once

#include <cstdint>

#include "netplay/lobby/lobby_kit.h"

// Runs until the left button is released, drawing the panels and the held picture at the cursor,
// then acts once where it was released (TradeDrop).
void RunTradeDialog(int32_t mode);
// The release at (x, y): asks, sends the request, or gives its message; DragState drops its
// picture.
void TradeDrop(int32_t mode, int32_t x, int32_t y);
