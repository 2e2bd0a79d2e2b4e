// A small board map built in memory for the board tests.
#pragma once

#include <string>
#include <vector>

#include "board/map/board_map.h"

namespace lrtest {

struct MapFixture {
  MapHeader header{};
  std::vector<MapObjectRecord> objects;
  std::vector<MapCellRecord> cells;

  // An empty grid of the given stride and rows, all of it in use, no roads.
  MapFixture(int width, int height);
  MapCellRecord& at(int x, int y) { return cells[y * header.width + x]; }
  void road(int x, int y, int code = 0) { at(x, y).roadCode = code; }
  MapObjectRecord& add(int kind, int x, int y, int size = 1, int frame = 0);
  std::string bytes() const;
  // Writes the file and loads it as the running board (the buffers taken, objects copied).
  bool load(const std::string& dir, const std::string& name = "map.dat") const;
};

// A running game on an 8 x 4 map of stage 5 (its map and stage file written below dir) with
// `objects` signs on it, masters 2 and 6 seated: what the saved-game tests and the saved-game fuzz
// target save. False when the map does not load.
bool StartSmallGame(const std::string& dir, int objects);

}  // namespace lrtest
