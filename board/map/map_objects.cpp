// The map object list and its draw order.
#include "board/map/map_objects.h"

#include <cstring>
#include <vector>

#include "a_lib/a_util.h"
#include "platform/platform.h"

namespace {

// The marks of one sort; the overflow is reported once per sort.
struct SortMarks {
  std::vector<int32_t> marks;
  int64_t count = 0;
  bool reported = false;
};

int32_t ColumnOf(int32_t cell) { return cell & (BoardMap.width - 1); }
int32_t RowOf(int32_t cell) { return cell >> BoardMap.widthShift; }

void MarkForSort(SortMarks& s, int32_t object) {
  if (s.count < kMaxSortMarks) s.marks.push_back(object);
  ++s.count;
  if (s.count >= kMaxSortMarks && !s.reported) {
    s.reported = true;
    plat::message_box("", "Object Sort xltMark out of index");
  }
}

// Marks every other object standing on the cell after its drawn object p, in list order.
void MarkOthersOnCell(SortMarks& s, int32_t cell, int32_t p) {
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i)
    if (i != p && MapObjects[i].cell == cell) MarkForSort(s, i);
}

void MarkObjectsInFront(SortMarks& s, int32_t object, int depth) {
  // Sizes are checked at load (1 .. column + 1), so recursion is bounded by the rows; the depth
  // guard only protects against a list edited into a cycle.
  if (depth > kMaxMapSide * 2) return;
  const MapObjectRecord& o = MapObjects[object];
  const int32_t c = ColumnOf(o.cell), r = RowOf(o.cell), size = o.size;
  if (o.kind != kObjPiece && size != 1 && c - size >= 0 && r + 1 < BoardMap.rows) {
    // Every piece on the cell in front of the left end, not only when the cell's word names one:
    // a road marker later in the list would hide the piece under the wide object in one list
    // order and not in the other, so a second sort would move it again.
    const int32_t f = (r + 1) * BoardMap.width + (c - size);
    for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i)
      if (MapObjects[i].kind == kObjPiece && MapObjects[i].cell == f) MarkForSort(s, i);
  }
  for (int32_t x = c - size + 1; x <= c - 1; ++x) {
    if (x < 0) continue;
    for (int32_t y = r + 1; y < BoardMap.rows; ++y) {
      const int32_t g = y * BoardMap.width + x;
      const int32_t q = MapCells[g].object;
      if (q == -1) continue;
      MarkForSort(s, q);
      MarkOthersOnCell(s, g, q);
      if (MapObjects[q].size != 1) MarkObjectsInFront(s, q, depth + 1);
    }
  }
}

}  // namespace

int CountMapObjects() {
  int n = 0;
  while (n < kMaxMapObjects && MapObjects[n].kind != kObjEnd) ++n;
  return n;
}

void RebuildCellObjectWords() {
  if (!MapCells) return;
  for (int32_t y = 0; y < BoardMap.rows; ++y)
    for (int32_t x = 0; x < BoardMap.columns; ++x) MapCells[y * BoardMap.width + x].object = -1;
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i)
    if (BoardCellInMap(MapObjects[i].cell)) MapCells[MapObjects[i].cell].object = i;
}

void RebuildObjectCityTable() {
  const int n = CountMapObjects();
  for (int i = 0; i < n; ++i) ObjectCityTable[i].city = -1;
  for (int city = 0; city < kMaxCities; ++city) {
    BoardCitySite site;
    if (!GetBoardCitySite(city, &site)) continue;
    for (int i = 0; i < n; ++i) {
      if (MapObjects[i].kind == kObjCity && MapObjects[i].cell == site.cell) {
        ObjectCityTable[i].city = city;
        break;
      }
    }
  }
}

void AddMapObject(const MapObjectRecord& record) {
  if (!BoardCellInMap(record.cell)) return;
  for (int n = 0; n < kMaxMapObjects; ++n) {
    if (MapObjects[n].kind == kObjEnd) {
      MapObjects[n] = record;
      MapCells[record.cell].object = n;
      return;
    }
    if (MapObjects[n].cell == record.cell) return;
  }
}

void RemoveMapObject(int index) {
  if (index < 0 || index >= kMaxMapObjects) return;
  if (index < kMaxMapObjects - 1)
    std::memmove(&MapObjects[index], &MapObjects[index + 1], sizeof(MapObjectRecord) * (kMaxMapObjects - 1 - index));
  MapObjects[kMaxMapObjects - 1].kind = kObjEnd;
  RebuildCellObjectWords();
}

void MoveMapObject(int index, int32_t cell) {
  if (index < 0 || index >= kMaxMapObjects || !BoardCellInMap(cell)) return;
  MapObjects[index].cell = cell;
  RebuildCellObjectWords();
  SortMapObjects();
}

void PlaceSignObject(int32_t cell, int direction) {
  if (!BoardCellInMap(cell)) return;
  const bool linked = CellLinkId(cell) != -1;
  int32_t chosen = -1;
  for (int d = 0; d < 4 && chosen == -1; ++d) {
    const int32_t n = NeighbourCell(cell, d);
    // A step off the row's end wraps to the next row; those are no neighbours.
    if (!BoardCellInMap(n) || ((d == 1 || d == 3) && RowOf(n) != RowOf(cell))) continue;
    if (MapCells[n].roadCode != -1) continue;
    if (linked && MapCells[n].object != -1) continue;
    chosen = n;
  }
  if (chosen == -1) return;
  MapObjectRecord sign{};
  sign.kind = kObjSign;
  sign.frame = 8 * direction + 16;
  sign.cell = chosen;
  sign.size = 1;
  sign.animated = 1;
  sign.interval = 100;
  sign.frameCount = 8;
  AddMapObject(sign);
  SortMapObjects();
}

void SortMapObjects() {
  if (!MapCells) return;
  SortMarks s;
  for (int32_t x = 0; x < BoardMap.columns; ++x) {
    for (int32_t y = 0; y < BoardMap.rows; ++y) {
      const int32_t cell = y * BoardMap.width + x;
      const int32_t p = MapCells[cell].object;
      if (p == -1) continue;
      MarkForSort(s, p);
      MarkOthersOnCell(s, cell, p);
      if (MapObjects[p].size != 1) MarkObjectsInFront(s, p, 0);
    }
  }
  // Keep each object once, at its last mark.
  bool seen[kMaxMapObjects] = {};
  std::vector<int32_t> kept;
  const int present = CountMapObjects();
  for (auto it = s.marks.rbegin(); it != s.marks.rend(); ++it) {
    // A cell word naming an empty slot (a stale word) is no object.
    if (*it < 0 || *it >= present || seen[*it]) continue;
    seen[*it] = true;
    kept.push_back(*it);
  }
  std::vector<int32_t> order(kept.rbegin(), kept.rend());
  const int n = static_cast<int>(order.size());
  for (int j = 1; j <= n - 2; ++j) {
    const MapObjectRecord& a = MapObjects[order[j]];
    const MapObjectRecord& b = MapObjects[order[j + 1]];
    if (a.kind == kObjPiece && b.kind == kObjRoadMarker && a.cell == b.cell) std::swap(order[j], order[j + 1]);
  }
  MapObjectRecord copy[kMaxMapObjects];
  std::memcpy(copy, MapObjects, sizeof(MapObjectRecord) * present);
  for (int i = 0; i < n; ++i) MapObjects[i] = copy[order[i]];
  // Objects the scan never reached (outside the used columns and rows) are dropped rather than
  // left as stale copies in the slots after the kept list.
  for (int i = n; i < kMaxMapObjects; ++i) MapObjects[i].kind = kObjEnd;
  RebuildCellObjectWords();
  RebuildObjectCityTable();
}
