// What lies under a screen point of the board view, found by pixels: each candidate is drawn into
// the scratch surface clipped to that one pixel, in drawing order, and the last one to colour the
// pixel wins. Results go to MethodUseState (-1 none).
#pragma once

#include <cstdint>

// The hover pick: the cell, city or venue under the point.
void PickMapObjectAtCursor(int32_t x, int32_t y);
// 1 and targetMaster when a piece lies under the point.
int PickMasterPieceAt(int32_t x, int32_t y);
// 1 and targetCity when a city (its picture or a building) lies under the point.
int PickCityAt(int32_t x, int32_t y);
// The object step of the hover pick.
void PickObjectPixel(int index, int32_t x, int32_t y);
