// Area queries around a master's piece.
#include "board/map/map_area.h"

#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "foundation/records.h"

namespace {

// Answers what lies near a master by walking a block of cells around his piece, strip by strip.
// The finders stop at the first matching road cell with no master on it, so walk order decides
// which one wins. The collectors walk the whole block, flag their hits and then list the flags,
// which drops duplicates and gives increasing numbers.
constexpr int32_t kWideCells = 12, kWideStrips = 26;
constexpr int32_t kNearCells = 10, kNearStrips = 22;

// The block starts 11 columns left of and one row above the master; positions outside the used
// columns and rows are skipped and the strip goes on. visit returns false to stop.
template <class Visit>
void WalkAround(int master, int32_t cells, int32_t strips, Visit visit) {
  if (master < 0 || master >= MASTER_COUNT || !MapCells || !CellStates || BoardMap.width <= 0) return;
  const int32_t cell = MasterRecords[master].cell;
  if (!BoardCellInMap(cell)) return;
  int32_t startColumn = (cell & (BoardMap.width - 1)) - 11;
  int32_t startRow = (cell >> BoardMap.widthShift) - 1;
  for (int32_t i = 0; i < strips; ++i) {
    int32_t column = startColumn, row = startRow;
    // From column 20, row 20 with 10 cells, strip 0 runs from (9,19) to (18,10), strip 1 has nine
    // cells from (10,19), and strip 2 starts at (10,20).
    for (int32_t k = 0; k < cells - (i % 2); ++k, ++column, --row) {
      // Without this test a column of -1 would turn into a cell index at the end of the row
      // before.
      if (column < 0 || column >= BoardMap.columns || row < 0 || row >= BoardMap.rows) continue;
      if (!visit(row * BoardMap.width + column)) return;
    }
    if (i % 2 == 0)
      ++startColumn;
    else
      ++startRow;
  }
}

bool IsFreeRoadCell(int32_t cell) { return IsRoadCell(cell) && MasterOnCell(cell) == -1; }

int32_t FindCellNear(int master, bool (*wanted)(int32_t cell, int32_t value), int32_t value) {
  int32_t found = -1;
  WalkAround(master, kNearCells, kNearStrips, [&](int32_t cell) {
    if (!wanted(cell, value) || !IsFreeRoadCell(cell)) return true;
    found = cell;
    return false;
  });
  return found;
}

}  // namespace

int CollectCitiesInArea(int master, int32_t* out, int32_t cells, int32_t strips) {
  bool seen[CITY_COUNT] = {};
  WalkAround(master, cells, strips, [&](int32_t cell) {
    const int32_t kind = CellStates[cell].kind;
    // Only cells off the road count here, while the finders accept only road cells. A city
    // covering several cells is still listed once, so out needs room for at most CITY_COUNT
    // entries.
    if (MapCells[cell].roadCode == -1 && kind >= kCellCityBase && kind < kCellCityBase + CITY_COUNT)
      seen[kind - kCellCityBase] = true;
    return true;
  });
  int n = 0;
  for (int c = 0; c < CITY_COUNT; ++c)
    if (seen[c]) out[n++] = c;
  return n;
}

int CollectObjectsAround(int master, int32_t* out) { return CollectCitiesInArea(master, out, kWideCells, kWideStrips); }

int CollectMastersAround(int master, int32_t* out) {
  bool near[MASTER_COUNT] = {};
  WalkAround(master, kNearCells, kNearStrips, [&](int32_t cell) {
    for (int32_t m : SeatTable)
      if (m >= 0 && m < MASTER_COUNT && m != master && !MasterRecords[m].eliminated && MasterRecords[m].cell == cell)
        near[m] = true;
    return true;
  });
  int n = 0;
  for (int m = 0; m < MASTER_COUNT; ++m)
    if (near[m]) out[n++] = m;
  return n;
}

int32_t FindCityCellNear(int master, int city) {
  return FindCellNear(
      master, [](int32_t cell, int32_t c) { return CellStates[cell].kind == kCellCityBase + c; }, city);
}

int32_t FindVenueCellNear(int master, int32_t kind) {
  // The upper bound keeps a kind from the city range from matching a city's cells.
  return FindCellNear(
      master, [](int32_t cell, int32_t k) { return CellStates[cell].kind < kCellCityBase && CellStates[cell].kind == k; },
      kind);
}

int LocateVenueCellNear(int master, int32_t kind, int32_t* out) {
  *out = FindVenueCellNear(master, kind);
  return *out != -1;
}
