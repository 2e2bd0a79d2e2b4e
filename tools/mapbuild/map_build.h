// The map builder: a readable text description of a board turned into the board map file, the
// board picture, the city sites and the masters' start positions of a stage.
#pragma once

#include <string>
#include <vector>

#include "board/map/board_map.h"

namespace mapbuild {

// Terrain of a cell as drawn on the board picture.
enum class Terrain : char { Grass = '.', Road = '#', Free1 = '+', Free2 = '*', Water = '~', Tree = 'T', Hill = 'M' };

struct CitySite {
  int id, x, y, size, kind, slots;
};
struct StartPosition {
  int x, y, facing;
};

struct BoardMapBuild {
  MapHeader header{};
  std::vector<MapObjectRecord> objects;
  std::vector<MapCellRecord> cells;
  std::vector<Terrain> terrain;           // width x height
  std::vector<int> area;                  // width x height: -1, or the object index of a city/venue area
  std::vector<CitySite> cities;           // by id
  std::vector<StartPosition> starts;      // in order
  int marginX = 400, marginY = 230;

  std::string mapBytes() const;
  // citystatic lines "[id,x,y,slots,kind]" and masterpos lines "[k,x,y,facing]".
  std::string sitesText() const;
  std::string masterposText() const;
};

// Parses and checks a description; on success fills out and returns an empty string, else returns
// every fault found, one per line, with its line number.
std::string BuildBoardMap(const std::string& text, BoardMapBuild* out);

// The board picture: a 16-bit (RGB555) top-left TGA of the header's picture size.
std::string RenderBoardPicture(const BoardMapBuild& map);

// Cells of the board view's drawing window for a camera cell, in walk order (column, row pairs;
// no map bounds applied), as the map drawing walks them.
std::vector<std::pair<int, int>> StripCells(const MapHeader& h, int cameraColumn, int cameraRow);

}  // namespace mapbuild
