#include "board/map_fixture.h"

#include "support/test_support.h"

namespace lrtest {

MapFixture::MapFixture(int width, int height) {
  header.width = width;
  header.height = height;
  int shift = 0;
  while ((1 << shift) < width) ++shift;
  header.widthShift = shift;
  header.columns = width;
  header.rows = height;
  header.cellWidth = 64;
  header.cellHeight = 32;
  header.stripCells = 15;
  header.stripCount = 31;
  cells.assign(static_cast<size_t>(width) * height, MapCellRecord{-1, -1, -1});
}

MapObjectRecord& MapFixture::add(int kind, int x, int y, int size, int frame) {
  MapObjectRecord o{};
  o.kind = kind;
  o.frame = frame;
  o.cell = y * header.width + x;
  o.size = size;
  objects.push_back(o);
  return objects.back();
}

std::string MapFixture::bytes() const {
  return MapFileBytes(header, objects.data(), static_cast<int32_t>(objects.size()), cells.data(), cells.size());
}

bool MapFixture::load(const std::string& dir, const std::string& name) const {
  const std::string path = dir + "/" + name;
  write_file(path, bytes());
  return LoadBoardMapFile(path.c_str(), 0, 0) == 1;
}

}  // namespace lrtest
