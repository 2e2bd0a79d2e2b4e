// The board view's geometry: the isometric projection of cells, the camera (the cell the view is
// centred on), screen points back to cells, and scrolling the camera by the arrow keys.
#pragma once

#include <cstdint>

// Projected position of the camera cell, and the camera cell's column and row.
extern int32_t ViewOriginX, ViewOriginY, CameraColumn, CameraRow;
// Pacing of key scrolling: GameClock of the last call, and the current step in milliseconds.
extern uint32_t LastScrollTime;
extern int32_t ScrollStep;

// The fixed screen rectangle of the board view (right and bottom exclusive, as every clip here).
struct BoardViewBox {
  int32_t left, top, right, bottom;
};
constexpr BoardViewBox BoardViewRect{3, 3, 797, 456};

struct IsoPoint {
  int32_t x, y;
};

// (column - row) x cellHeight, and (column + row) x cellHeight / 2 rounded down; the other sizes
// are carried for the callers that pass them and do not change the result.
IsoPoint IsoToScreen(int32_t column, int32_t row, int32_t cellWidth, int32_t cellHeight, int32_t width, int32_t height);
IsoPoint CellToScreen(int32_t cell, int32_t cellWidth, int32_t cellHeight, int32_t width, int32_t height);
// The projected position of a cell of the running board.
IsoPoint BoardCellToScreen(int32_t cell);
// Top-left corner of the cell's bounding box on the screen, under the current camera.
IsoPoint CellScreenPosition(int32_t cell);
// The cell under a screen point, -1 when the point lies off the board.
int32_t ScreenToCell(int32_t screenX, int32_t screenY);

// Puts the camera on a cell (a negative cell does nothing). Sets no redraw flag.
void CenterViewOnCell(int32_t cell);
// Rebuilds the view state from the header's camera cell.
void RecenterView();
// Arrow-key scrolling: direction 0 up, 2 right, 4 down, 6 left. 1 when the camera moved.
int ScrollViewByKey(int32_t cell, int direction);
