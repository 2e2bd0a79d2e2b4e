// A small board map built in memory for the board tests.
#pragma once

#include <string>
#include <vector>

#include "board/board_map.h"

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

}  // namespace lrtest
