// The strip walk of the board view (included by map_draw.h).
#pragma once

#include "board/map/board_map.h"

template <class Visit>
void WalkViewStrips(int32_t fromCell, int32_t cells, int32_t strips, Visit visit) {
  const MapHeader& h = BoardMap;
  if (h.width <= 0 || fromCell < 0) return;
  if (cells == 0) cells = h.stripCells;
  if (strips == 0) strips = h.stripCount;
  // Each strip runs straight right across the screen (one column right, one row up per cell);
  // the strips step down half a cell, alternately half a cell right and left.
  int32_t startColumn = (fromCell & (h.width - 1)) + h.stripColumnOffset - 4;
  int32_t startRow = (fromCell >> h.widthShift) + h.stripRowOffset;
  for (int32_t i = 0; i < strips; ++i) {
    int32_t column = startColumn, row = startRow;
    for (int32_t k = 0; k < cells - (i % 2); ++k, ++column, --row) {
      const int32_t cell = row * h.width + column;
      if (row < 0 || column >= h.width || cell < 0) break;
      if (column >= 0 && column < h.columns && row < h.rows) visit(cell);
    }
    if (i % 2 == 0)
      ++startColumn;
    else
      ++startRow;
  }
}
