// Boards for the view tests: a map fixture with the view words our maps use, cities set up in the
// record tables, and picture sets written into a scratch data folder.
#pragma once

#include <string>
#include <vector>

#include "a_lib/a_graph.h"
#include "board/map_fixture.h"
#include "foundation/picture_helpers.h"

namespace lrtest {

// The view words of our maps (64 x 32 cells, camera box at (369, 227), 31 strips of 15 cells) and
// the picture size the map builder gives a board of these columns and rows.
void SetViewWords(MapHeader* h, int camera);

// Empties the city, master and object tables of the running game.
void ClearBoardRecords();
// City c exists with its site on cell (x, y) of a `width`-wide board.
void SetCity(int c, int cell, int cityKind, int slots, int owner);

// A 16 x 16 board with roads and three cities, the camera on (4, 6). Row 6 is a road across the
// board; row 8 (columns 0-6) runs beside it, joined at column 0, so (4, 8) lies two cells from
// (4, 6) on the grid but ten along the road. Column 8 runs down from row 6. City 0 (kind 0) stands
// above (4, 6) with its gate at (4, 6) and (3, 6); city 1 (kind 3) left of column 8 with its gate
// at (8, 10) and (8, 9); city 2 (kind 0) on the last row.
constexpr int kCrossroadsWidth = 16;
MapFixture CrossroadsMap();

// A solid picture set: one frame per (width, height, dx, dy, colour) entry; colour 0 leaves the
// frame empty but keeps its box.
struct SolidFrame {
  int width, height, dx, dy;
  uint16_t colour;
  bool diamond = false;  // only the diamond inscribed in the box is drawn
};
void WriteSolidSet(const std::string& dataDir, const std::string& name, const std::vector<SolidFrame>& frames);

}  // namespace lrtest
