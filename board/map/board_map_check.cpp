// Checks of a board map image before anything of it is used: the file is outside input, and every
// later query indexes the cells and the object list by the numbers it carries.
#include <cstring>
#include <map>

#include "board/map/board_map.h"

namespace {

// The numbers travel as long, so a format may hold only %ld conversions, at most two. The checks
// report success with an empty string, so a format must never yield empty text.
std::string Fault(const char* format, long a = 0, long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// Returns the first fault found. Both sides are bounded before their product is formed for the
// camera cell, and the later checks rely on a header that has passed here.
std::string CheckMapHeader(const MapHeader& h) {
  // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
  // 64. Columns are taken with width - 1 as a mask, which another width would break.
  if (h.width < 1 || h.width > kMaxMapSide || (h.width & (h.width - 1)) != 0)
    return Fault("width %ld is not a power of two up to 256", h.width);
  // The range test comes first so that shifting 1 stays defined for a 32-bit int. Width 64 needs
  // shift 6.
  if (h.widthShift < 0 || h.widthShift > 30 || (1 << h.widthShift) != h.width)
    return Fault("width shift %ld does not match width %ld", h.widthShift, h.width);
  if (h.height < 1 || h.height > kMaxMapSide) return Fault("height %ld out of range", h.height);
  if (h.columns < 1 || h.columns > h.width) return Fault("columns %ld outside 1..%ld", h.columns, h.width);
  if (h.rows < 1 || h.rows > h.height) return Fault("rows %ld outside 1..%ld", h.rows, h.height);
  if (h.cellWidth < 1 || h.cellHeight < 1) return Fault("cell size %ld x %ld", h.cellWidth, h.cellHeight);
  if (h.cameraCell < 0 || h.cameraCell >= h.width * h.height) return Fault("camera cell %ld out of range", h.cameraCell);
  if (h.stripCells < 0 || h.stripCells > 1024 || h.stripCount < 0 || h.stripCount > 1024)
    return Fault("drawing window %ld x %ld out of range", h.stripCells, h.stripCount);
  return {};
}

std::string CheckMapObjects(const MapHeader& h, const MapObjectRecord* objects, int32_t n) {
  if (n < 0 || n > kMaxMapObjects) return Fault("object count %ld outside 0..256", n);
  const int32_t cells = h.width * h.height;
  for (int32_t i = 0; i < n; ++i) {
    const MapObjectRecord& o = objects[i];
    if (o.kind < 0 || o.kind > kObjGate) return Fault("object %ld has kind %ld", i, o.kind);
    if (o.cell < 0 || o.cell >= cells) return Fault("object %ld stands on cell %ld outside the map", i, o.cell);
    // A wide object covers the columns to the left of its cell; they must exist.
    const int32_t column = o.cell & (h.width - 1);
    // On a map 32 wide, cell 70 is column 6, so sizes 1 to 7 pass.
    if (o.size < 1 || o.size > column + 1) return Fault("object %ld has size %ld", i, o.size);
    if (o.frame < 0) return Fault("object %ld has frame %ld", i, o.frame);
    if (o.frameCount < 0 || o.interval < 0 || o.animFrame < 0)
      return Fault("object %ld has a bad animation", i);
  }
  return {};
}

// Tests each stored cell while counting gates, links and warps, then judges the pair counts once
// the whole grid has been read.
std::string CheckMapCells(const MapHeader& h, const MapCellRecord* cells) {
  const int32_t count = h.width * h.height;
  const int32_t searched = h.rows * h.width;  // the partner searches scan these cells only
  int linkCount[10] = {}, warpCount[10] = {};
  std::map<int32_t, int> gateCells;
  for (int32_t c = 0; c < count; ++c) {
    const MapCellRecord& r = cells[c];
    if (r.roadCode < -1 || r.roadCode >= 5000) return Fault("cell %ld has road code %ld", c, r.roadCode);
    if (r.object < -1 || r.object >= kMaxMapObjects) return Fault("cell %ld names object %ld", c, r.object);
    if (r.blocking < -1) return Fault("cell %ld has blocking word %ld", c, r.blocking);
    // The count is raised before the comparison, so exactly kMaxGateCells cells pass and the next
    // one fails.
    if (r.blocking != -1 && ++gateCells[r.blocking] > kMaxGateCells)
      return Fault("gate %ld closes more than %ld cells", r.blocking, kMaxGateCells);
    const int link = RoadLinkId(r.roadCode), warp = RoadWarpId(r.roadCode);
    if ((link || warp) && c >= searched) return Fault("link or warp cell %ld lies outside the used rows", c);
    if (link) ++linkCount[link];
    if (warp) ++warpCount[warp];
  }
  for (int id = 1; id < 10; ++id) {
    // An id is either absent or on exactly two cells, since each end needs one definite partner.
    if (linkCount[id] != 0 && linkCount[id] != 2) return Fault("link %ld is on %ld cells, not two", id, linkCount[id]);
    if (warpCount[id] != 0 && warpCount[id] != 2) return Fault("warp %ld is on %ld cells, not two", id, warpCount[id]);
  }
  return {};
}

// Each step proves what the next one reads: header, object count, total size, then the records. On
// success out, which may be null, receives pointers into data, so the caller must keep that buffer
// alive while using them.
std::string CheckBoardMapImage(const unsigned char* data, size_t size, BoardMapImage* out) {
  if (!data || size < kMapFileHeaderBytes) return Fault("file too short (%ld bytes)", static_cast<long>(size));
  MapHeader h;
  std::memcpy(&h, data, sizeof h);
  std::string fault = CheckMapHeader(h);
  if (!fault.empty()) return fault;
  int32_t n;
  std::memcpy(&n, data + sizeof h, 4);
  // Must precede the size sum and the copy into the fixed array of kMaxMapObjects records.
  if (n < 0 || n > kMaxMapObjects) return Fault("object count %ld outside 0..256", n);
  // Two objects on a 32 x 32 map need 88 + 12288 = 12376 bytes after the file header.
  const size_t expected = kMapFileHeaderBytes + 44u * static_cast<size_t>(n) +
                          12u * static_cast<size_t>(h.width) * static_cast<size_t>(h.height);
  if (size != expected)
    return Fault("file has %ld bytes where the layout needs %ld", static_cast<long>(size), static_cast<long>(expected));
  // Copies keep the checks free of alignment assumptions about the caller's buffer.
  MapObjectRecord objects[kMaxMapObjects];
  std::memcpy(objects, data + kMapFileHeaderBytes, 44u * n);
  fault = CheckMapObjects(h, objects, n);
  if (!fault.empty()) return fault;
  const unsigned char* cellBytes = data + kMapFileHeaderBytes + 44u * n;
  const int32_t count = h.width * h.height;
  MapCellRecord* cells = new MapCellRecord[count];
  std::memcpy(cells, cellBytes, 12u * count);
  fault = CheckMapCells(h, cells);
  // Released before the fault is looked at, so both outcomes free the copy.
  delete[] cells;
  if (!fault.empty()) return fault;
  if (out) {
    out->header = h;
    out->objectCount = n;
    out->objects = data + kMapFileHeaderBytes;
    out->cells = cellBytes;
  }
  return {};
}

// Writes the layout CheckBoardMapImage reads, without checking it; cellCount must be width times
// height for the result to pass there.
std::string MapFileBytes(const MapHeader& h, const MapObjectRecord* objects, int32_t n, const MapCellRecord* cells,
                         size_t cellCount) {
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  out.append(reinterpret_cast<const char*>(&n), 4);
  out.append(reinterpret_cast<const char*>(objects), sizeof(MapObjectRecord) * n);
  out.append(reinterpret_cast<const char*>(cells), sizeof(MapCellRecord) * cellCount);
  return out;
}
