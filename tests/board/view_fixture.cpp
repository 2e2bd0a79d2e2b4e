/*
 * Builds boards for view tests: it fills a header's view words, empties the city and master
 * tables, draws a crossroads map, and paints picture sets pixel by pixel before writing them out.
 * SetViewWords derives the picture's origin and size from the header's columns and rows, so these
 * must be set first. The records are global tables, so ClearBoardRecords has to run before
 * SetCity, or it wipes the cities again.
 */
#include "board/view_fixture.h"

#include <cstdlib>
#include <cstring>

#include "board/map/board_map.h"
#include "foundation/records.h"
#include "tools/picset_writer.h"

namespace lrtest {

void SetViewWords(MapHeader* h, int camera) {
  const int marginX = 400, marginY = 230;
  h->cellWidth = 64;
  h->cellHeight = 32;
  h->cameraScreenX = 369;
  h->cameraScreenY = 227;
  h->viewLeft = 3;
  h->viewTop = 3;
  h->viewRight = 797;
  h->viewBottom = 456;
  h->cameraCell = camera;
  h->stripColumnOffset = -11;
  h->stripRowOffset = -1;
  h->stripCells = 15;
  h->stripCount = 31;
  // On a 16 x 16 board the origin is 400 + 15 * 32 = 880, and the picture measures 30 * 32 + 64 +
  // 800 = 1824 by 30 * 16 + 32 + 460 = 972.
  h->originPictureX = marginX + (h->rows - 1) * 32;
  h->originPictureY = marginY;
  h->pictureWidth = (h->columns + h->rows - 2) * 32 + 64 + 2 * marginX;
  h->pictureHeight = (h->columns + h->rows - 2) * 16 + 32 + 2 * marginY;
}

void ClearBoardRecords() {
  std::memset(CityRecords, 0, sizeof CityRecords);
  std::memset(CitySiteRecords, 0, sizeof CitySiteRecords);
  std::memset(MasterRecords, 0, sizeof MasterRecords);
  for (CityRecord& c : CityRecords) {
    // After the memset a 0 would name master, building or general 0, so the empty mark -1 is
    // written by hand.
    c.owner = -1;
    for (int32_t& b : c.buildings) b = -1;
    for (int32_t& g : c.garrison) g = -1;
  }
  for (CitySiteRecord& s : CitySiteRecords)
    for (int i = 0; i < CITY_INFLUENCE_SLOTS; ++i) s.influenceSource[i] = s.influenceKind[i] = -1;
}

MapFixture CrossroadsMap() {
  constexpr int W = kCrossroadsWidth;
  MapFixture m(W, W);
  for (int x = 0; x < W; ++x) m.road(x, 6);
  for (int x = 0; x <= 6; ++x) m.road(x, 8);
  m.road(0, 7);
  for (int y = 7; y < W; ++y) m.road(8, y);
  m.add(kObjCity, 4, 5, 2, 0);
  m.add(kObjCity, 7, 10, 1, 0);
  m.add(kObjCity, 12, 15, 1, 0);
  SetViewWords(&m.header, 6 * W + 4);
  return m;
}

void SetCity(int c, int cell, int cityKind, int slots, int owner) {
  CityRecords[c].exists = 1;
  CityRecords[c].owner = owner;
  CitySiteRecords[c].cell = cell;
  CitySiteRecords[c].cityKind = cityKind;
  CitySiteRecords[c].slotCount = slots;
}

void WriteSolidSet(const std::string& dataDir, const std::string& name, const std::vector<SolidFrame>& frames) {
  picset::PicsetWriter w(0, 16, 0x00FF00, false);
  for (const SolidFrame& f : frames) {
    A_SURFACE s;
    s.create(f.width, f.height, 32);
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        uint8_t* p = s.row(y) + 4 * x;
        // Inside the diamond |x - cx| / cx + |y - cy| / cy <= 1, or the whole box.
        const bool inside = !f.diamond || std::abs(2 * x + 1 - f.width) * f.height +
                                                   std::abs(2 * y + 1 - f.height) * f.width <=
                                               f.width * f.height;
        const bool solid = inside && f.colour != 0;
        const int r = ((f.colour >> 10) & 31) * 8, g = ((f.colour >> 5) & 31) * 8, b = (f.colour & 31) * 8;
        // Bytes run blue, green, red. Empty pixels get the 0x00FF00 given to the writer; a drawn
        // channel reaches at most 31 * 8 = 248, so no drawn pixel can equal it.
        p[0] = solid ? b : 0;
        p[1] = solid ? g : 255;
        p[2] = solid ? r : 0;
        p[3] = 255;
      }
    }
    w.add(s, f.dx, f.dy);
  }
  w.write(dataDir + "/" + name);
}

}  // namespace lrtest
