// The board view's geometry: projection, camera and key scrolling.
#include "board/map/map_view.h"

#include "board/map/board_map.h"
#include "foundation/game_clock.h"

int32_t ViewOriginX = 0, ViewOriginY = 0, CameraColumn = 0, CameraRow = 0;
uint32_t LastScrollTime = 0;
int32_t ScrollStep = 0;

namespace {

// A gap longer than this between two scroll calls starts a new hold of the key.
constexpr uint32_t kScrollRestMs = 300;
constexpr int32_t kScrollFirstStep = 20;
constexpr int32_t kScrollFastestStep = 2;

// Division rounding down for numerators above -1024 x d, the way the picking has always done it.
int32_t FloorDiv(int32_t n, int32_t d) { return (n + 1024 * d) / d - 1024; }

struct ScrollMove {
  int32_t dc, dr;
};

// The picture window the view would show with the camera on a projected position.
struct PictureWindow {
  int32_t left, top, right, bottom;
};
// Turns a projected position into pixels of the whole board picture, so MayMove can compare the
// view's edges with the picture's size. With p.x 64, originPictureX 1000, cameraScreenX 400 and
// viewLeft 3, the left edge is 667.
PictureWindow WindowAt(IsoPoint p) {
  const MapHeader& h = BoardMap;
  PictureWindow w;
  w.left = p.x + h.originPictureX - h.cameraScreenX + h.viewLeft;
  w.top = p.y + h.originPictureY - h.cameraScreenY + h.viewTop;
  w.right = w.left + h.viewRight - h.viewLeft;
  w.bottom = w.top + h.viewBottom - h.viewTop;
  return w;
}

// Whether move k (0 straight, 1 and 2 the half steps) of a direction may be taken.
bool MayMove(int direction, int k, const PictureWindow& w, ScrollMove* move) {
  const MapHeader& h = BoardMap;
  const int32_t hw = h.cellWidth / 2, hh = h.cellHeight / 2;
  const bool left = CameraColumn > 0, right = CameraColumn < h.columns - 1;
  const bool up = CameraRow > 0, down = CameraRow < h.rows - 1;
  const bool roomLeft = w.left - hw >= 0, roomRight = w.right + hw <= h.pictureWidth;
  const bool roomTop = w.top - hh >= 0, roomBottom = w.bottom + hh <= h.pictureHeight;
  // Direction and attempt are packed into one number, so direction 2 with k = 1 is case 9. A
  // straight step changes column and row together, which cancels one screen axis; a half step
  // changes one of them and moves the view diagonally, so it needs room on two sides.
  switch (direction * 4 + k) {
    case 0 * 4 + 0: *move = {-1, -1}; return left && up && w.top - h.cellHeight >= 0;
    case 0 * 4 + 1: *move = {-1, 0}; return left && roomLeft && roomTop;
    case 0 * 4 + 2: *move = {0, -1}; return up && roomRight && roomTop;
    case 2 * 4 + 0: *move = {+1, -1}; return right && up && w.right + h.cellWidth <= h.pictureWidth;
    case 2 * 4 + 1: *move = {+1, 0}; return right && roomRight && roomBottom;
    case 2 * 4 + 2: *move = {0, -1}; return up && roomRight && roomTop;
    case 4 * 4 + 0: *move = {+1, +1}; return right && down && w.bottom + h.cellHeight <= h.pictureHeight;
    case 4 * 4 + 1: *move = {+1, 0}; return right && roomRight && roomBottom;
    case 4 * 4 + 2: *move = {0, +1}; return down && roomLeft && roomBottom;
    case 6 * 4 + 0: *move = {-1, +1}; return left && down && w.left - h.cellWidth >= 0;
    case 6 * 4 + 1: *move = {-1, 0}; return left && roomLeft && roomTop;
    case 6 * 4 + 2: *move = {0, +1}; return down && roomLeft && roomBottom;
    default: return false;
  }
}

}  // namespace

IsoPoint IsoToScreen(int32_t column, int32_t row, int32_t, int32_t cellHeight, int32_t, int32_t) {
  // The 1000 added to the sum keeps the shifted value positive for sums down to -1000, and 500
  // cell heights take it out again. With cellHeight 33 and a sum of 3, 33099 >> 1 is 16549, less
  // 16500 is 49.
  return {(column - row) * cellHeight, (((column + row + 1000) * cellHeight) >> 1) - 500 * cellHeight};
}

IsoPoint CellToScreen(int32_t cell, int32_t cellWidth, int32_t cellHeight, int32_t width, int32_t height) {
  if (width <= 0) return {0, 0};
  // The board's width is a power of two, so the remainder and quotient are the mask and shift.
  const int32_t column = cell & (width - 1);
  // For a width of 128 the shift ends at 7, and cell 300 becomes column 44, row 2.
  int32_t shift = 0;
  while ((1 << shift) < width) ++shift;
  return IsoToScreen(column, cell >> shift, cellWidth, cellHeight, width, height);
}

IsoPoint BoardCellToScreen(int32_t cell) {
  return CellToScreen(cell, BoardMap.cellWidth, BoardMap.cellHeight, BoardMap.width, BoardMap.height);
}

IsoPoint CellScreenPosition(int32_t cell) {
  const IsoPoint p = BoardCellToScreen(cell);
  return {p.x - ViewOriginX + BoardMap.cameraScreenX, p.y - ViewOriginY + BoardMap.cameraScreenY};
}

int32_t ScreenToCell(int32_t screenX, int32_t screenY) {
  const MapHeader& h = BoardMap;
  if (h.cellHeight <= 0 || h.width <= 0) return -1;
  // CellScreenPosition gives the left edge of a cell's box, but the top tip of its diamond lies
  // half a width further right; taking that off puts the tip of cell 0 at the origin.
  const int32_t x = ViewOriginX - h.cellWidth / 2 - h.cameraScreenX + screenX;
  const int32_t y = ViewOriginY - h.cameraScreenY + screenY;
  const int32_t half = x / 2;
  // Adding and subtracting the two projection formulas separates column from row: with cellHeight
  // 32, x 64 and y 64 give column 3 and row 1. FloorDiv matters just off the board, where plain
  // division would turn -1 / 32 into 0 and pick the first column instead of -1.
  const int32_t column = FloorDiv(half + y, h.cellHeight);
  const int32_t row = FloorDiv(y - half, h.cellHeight);
  if (column < 0 || column >= h.width || row < 0 || row >= h.height) return -1;
  return row * h.width + column;
}

void CenterViewOnCell(int32_t cell) {
  if (cell < 0 || BoardMap.width <= 0) return;
  BoardMap.cameraCell = cell;
  RecenterView();
}

// Needed whenever cameraCell is set directly: CellScreenPosition and ScreenToCell read the view
// origin, and MayMove reads the camera's column and row, not the cell. widthShift must be the
// base-2 logarithm of width.
void RecenterView() {
  if (BoardMap.width <= 0) return;
  const int32_t cell = BoardMap.cameraCell;
  const IsoPoint p = BoardCellToScreen(cell);
  ViewOriginX = p.x;
  ViewOriginY = p.y;
  CameraColumn = cell & (BoardMap.width - 1);
  CameraRow = cell >> BoardMap.widthShift;
}

int ScrollViewByKey(int32_t cell, int direction) {
  const uint32_t now = GameClock();
  // Unsigned subtraction keeps the gap right when the 32-bit clock wraps: 5 after 0xFFFFFFFB gives
  // 10.
  const uint32_t elapsed = now - LastScrollTime;
  if (elapsed > kScrollRestMs) ScrollStep = kScrollFirstStep;
  if (elapsed > static_cast<uint32_t>(ScrollStep)) {
    LastScrollTime = now;
    return 0;
  }
  if (--ScrollStep < kScrollFastestStep) ScrollStep = kScrollFastestStep;
  LastScrollTime = now;
  if (BoardMap.width <= 0) return 0;

  const PictureWindow w = WindowAt(BoardCellToScreen(cell));
  // The straight step is tried first and the half steps only when it is refused, so the view
  // slides along an edge of the picture instead of stopping there.
  for (int k = 0; k < 3; ++k) {
    ScrollMove move{};
    if (!MayMove(direction, k, w, &move)) continue;
    CameraColumn += move.dc;
    CameraRow += move.dr;
    BoardMap.cameraCell += move.dr * BoardMap.width + move.dc;
    const IsoPoint p = BoardCellToScreen(BoardMap.cameraCell);
    ViewOriginX = p.x;
    ViewOriginY = p.y;
    return 1;
  }
  return 0;
}
