// The board map of the running stage: loading, the stage buffers, the road-code queries and the
// cell kinds of city and venue areas.
#include "board/map/board_map.h"

#include <cstring>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "board/main_services.h"
#include "board/map/map_objects.h"
#include "platform/platform.h"

MapHeader BoardMap;
MapObjectRecord MapObjects[kMaxMapObjects];
// Runs parallel to MapObjects: entry i holds the city of object i, so both must be kept in the
// same order.
ObjectCityEntry ObjectCityTable[kMaxMapObjects];
MapCellRecord* MapCells = nullptr;
CellState* CellStates = nullptr;
int32_t* ReachArray = nullptr;
int32_t* ReachSpare = nullptr;

namespace {

void RefuseMap(const char* name, const std::string& reason) {
  char text[320];
  std::snprintf(text, sizeof text, "Bad map file %s: %s", name, reason.c_str());
  a_log("%s", text);
  plat::message_box("Error", text);
}

// Replaces all four buffers together so they have the same cell count. MapCells is left unfilled:
// the caller must write it before any query reads a road code.
void TakeStageBuffers(int32_t cells) {
  FreeStageBuffers();
  MapCells = static_cast<MapCellRecord*>(AllocRetry(cells * static_cast<int32_t>(sizeof(MapCellRecord))));
  CellStates = static_cast<CellState*>(AllocRetry(cells * static_cast<int32_t>(sizeof(CellState))));
  ReachArray = static_cast<int32_t*>(AllocRetry(cells * 4));
  ReachSpare = static_cast<int32_t*>(AllocRetry(cells * 4));
  std::memset(CellStates, 0, sizeof(CellState) * cells);
  std::memset(ReachArray, 0, 4u * cells);
  std::memset(ReachSpare, 0, 4u * cells);
}

// Off the map, or with no buffers taken, this gives -1, so the queries built on it answer as for a
// cell without road.
int32_t RoadCode(int32_t cell) { return BoardCellInMap(cell) ? MapCells[cell].roadCode : -1; }

}  // namespace

void FreeStageBuffers() {
  FreeRetry(MapCells);
  FreeRetry(CellStates);
  FreeRetry(ReachArray);
  FreeRetry(ReachSpare);
  // The null pointers make a second call harmless and let BoardCellInMap refuse every cell until
  // new buffers are taken.
  MapCells = nullptr;
  CellStates = nullptr;
  ReachArray = nullptr;
  ReachSpare = nullptr;
}

int LoadBoardMapFile(const char* name, int keepObjects, int keepBuffers) {
  A_FILE file;
  if (!file.open_read(name)) {
    RefuseMap(name, "not found");
    return 0;
  }
  const int32_t size = file.size();
  // An empty file gives an empty vector and passes the length test below, so it is left to the
  // image check; a negative size fails that test.
  std::vector<unsigned char> bytes(size > 0 ? size : 0);
  const int32_t got = size > 0 ? file.read(bytes.data(), size) : 0;
  file.close();
  if (got != size) {
    RefuseMap(name, "read failed");
    return 0;
  }
  BoardMapImage image;
  std::string fault = CheckBoardMapImage(bytes.data(), bytes.size(), &image);
  if (!fault.empty()) {
    RefuseMap(name, fault);
    return 0;
  }
  // From here on globals change, so every refusal must come before this line. The list is emptied
  // even with keepObjects, so the caller has to supply its objects after the load.
  for (auto& o : MapObjects) o.kind = kObjEnd;
  // Must be worked out before the header is overwritten, as it compares the old board's size with
  // the new one.
  const bool sameSize = MapCells && BoardMap.width == image.header.width && BoardMap.height == image.header.height;
  BoardMap = image.header;
  const int32_t cells = BoardCellCount();
  if (keepObjects) {
    // A saved game supplies objects and cells; its buffers stay only when they fit this header.
    if (!keepBuffers || !sameSize) TakeStageBuffers(cells);
    return 1;
  }
  std::memcpy(MapObjects, image.objects, 44u * image.objectCount);
  for (int32_t i = 0; i < image.objectCount; ++i) {
    if (MapObjects[i].kind == kObjSign) {
      MapObjects[i].interval = 100;
      MapObjects[i].lastChange = 0;
    }
  }
  TakeStageBuffers(cells);
  std::memcpy(MapCells, image.cells, 12u * cells);
  // The file's object words should already match its list; rebuilding them makes sure the sort
  // (which starts from these words) sees every object.
  RebuildCellObjectWords();
  return 1;
}

// ---- Road-code queries ---------------------------------------------------------------------------

int32_t NeighbourCell(int32_t cell, int d) {
  // The mask wraps turns: direction 4 counts as 0 and -1 as 3, so callers may add or subtract
  // without reducing first.
  switch (d & 3) {
    case 0: return cell + BoardMap.width;
    case 1: return cell - 1;
    case 2: return cell - BoardMap.width;
    default: return cell + 1;
  }
}

int IsRoadCell(int32_t cell) {
  return BoardCellInMap(cell) && MapCells[cell].roadCode != -1 && MapCells[cell].blocking == -1;
}

int CellForcedDirection(int32_t cell) { return RoadForcedDirection(RoadCode(cell)); }

void SetCellDirection(int32_t cell, int d) {
  if (!BoardCellInMap(cell)) return;
  // Replaces only the thousands digit, stored as d + 1 so that 0 can mean no forced direction.
  // Code 1021 with d = 2 becomes 3021, which reads back as 2; d = -1 clears it to 21.
  MapCells[cell].roadCode = MapCells[cell].roadCode % 1000 + 1000 * (d + 1);
}

int IsFreeStepCell1(int32_t cell) {
  const int32_t code = RoadCode(cell);
  // Only the units digit counts, so 3021 with its direction and link digits still qualifies.
  return code > 0 && code % 10 == 1;
}

int IsFreeStepCell2(int32_t cell) {
  const int32_t code = RoadCode(cell);
  return code > 1 && code % 10 == 2;
}

int FreeStepCellChanges(int32_t a, int32_t b) { return IsFreeStepCell1(a) != IsFreeStepCell1(b); }

int CellLinkId(int32_t cell) {
  const int id = RoadLinkId(RoadCode(cell));
  return id ? id : -1;
}

int CellWarpId(int32_t cell) {
  const int id = RoadWarpId(RoadCode(cell));
  return id ? id : -1;
}

namespace {
// Returns the first other cell with the same id. Only rows in use are searched; the map check
// ensures each number occurs on exactly two cells there, so the first match is the partner.
int FindPartner(int32_t cell, int (*idOf)(int32_t)) {
  const int id = idOf(cell);
  if (id == -1) return -1;
  const int32_t end = BoardMap.rows * BoardMap.width;
  for (int32_t c = 0; c < end; ++c)
    if (c != cell && idOf(c) == id) return c;
  return -1;
}
}  // namespace

int FindLinkPartner(int32_t cell) { return FindPartner(cell, CellLinkId); }
int FindWarpPartner(int32_t cell) { return FindPartner(cell, CellWarpId); }

int IsRoadEndAhead(int32_t cell, int d) { return !IsRoadCell(NeighbourCell(cell, d)); }

int CityAtCell(int32_t cell) {
  if (!BoardCellInMap(cell) || !CellStates) return -1;
  // Road cells beside a city carry the city's kind too (see MarkArea), so the road test is what
  // limits the answer to the area itself.
  if (MapCells[cell].roadCode != -1 || CellStates[cell].kind < kCellCityBase) return -1;
  return CellStates[cell].kind - kCellCityBase;
}

int CanHoldInfluence(int32_t cell) {
  if (!BoardCellInMap(cell)) return 0;
  const MapCellRecord& r = MapCells[cell];
  // Compares the whole code, not its units digit: 1 and 2 are refused, but 1001 or 21 is accepted.
  return r.blocking == -1 && r.roadCode != -1 && r.roadCode != 1 && r.roadCode != 2;
}

int ObjectOfCity(int city) {
  for (int i = 0; i < kMaxMapObjects; ++i)
    if (ObjectCityTable[i].city == city) return i;
  return -1;
}

int DirectionBetweenCells(int32_t a, int32_t b) {
  const int32_t w = BoardMap.width;
  // Mask and shift split a cell into column and row, which works only because the width is a power
  // of two. With width 32, cell 70 is column 6, row 2, and cell 102 is column 6, row 3, giving
  // direction 0.
  const int32_t ax = a & (w - 1), ay = a >> BoardMap.widthShift;
  const int32_t bx = b & (w - 1), by = b >> BoardMap.widthShift;
  if (bx == ax && by > ay) return 0;
  if (by == ay && bx > ax) return 3;
  if (bx == ax && by < ay) return 2;
  // Also the answer for equal cells and for cells sharing neither row nor column, so callers
  // should pass two distinct cells in line.
  return 1;
}

int PieceObjectOfMaster(int master) {
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i)
    if (MapObjects[i].kind == kObjPiece && MapObjects[i].frame == master) return i;
  return -1;
}

// ---- Cell kinds --------------------------------------------------------------------------------

void MarkArea(int32_t cell, int32_t kind, int columns, int rows) {
  const int32_t count = BoardCellCount();
  const int32_t last = BoardMap.width - 1;
  // Columns are checked as well as the cell range: one step left of column 0 (or right of the
  // last column) is the other end of a neighbouring row, not a neighbour.
  for (int j = 0; j < columns && j <= (cell & last); ++j) {
    for (int i = 0; i < rows; ++i) {
      const int32_t c = cell - i * BoardMap.width - j;
      if (c < 0 || c >= count) continue;
      CellStates[c].kind = kind;
      const int32_t x = c & last;
      static const int kOrder[4] = {1, 2, 3, 0};  // left, up, right, down
      for (int d : kOrder) {
        if ((d == 1 && x == 0) || (d == 3 && x == last)) continue;
        const int32_t n = NeighbourCell(c, d);
        // Only road neighbours take the kind; where two areas touch the same road cell, the one
        // marked last wins.
        if (n >= 0 && n < count && MapCells[n].roadCode != -1) CellStates[n].kind = kind;
      }
    }
  }
}

// Rebuilds every kind from the object list, so ObjectCityTable and the city tables must be filled
// first.
void MarkCityAreaCells() {
  const int32_t count = BoardCellCount();
  for (int32_t c = 0; c < count; ++c) CellStates[c].kind = kCellPlain;
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
    const MapObjectRecord& o = MapObjects[i];
    if (o.kind == kObjCity) {
      const int city = ObjectCityTable[i].city;
      BoardCitySite site;
      if (city < 0 || !GetBoardCitySite(city, &site)) continue;
      // A site of kind 0 or 2 with 3 slots covers 4 rows; other kinds cover 2.
      MarkArea(o.cell, kCellCityBase + city, o.size, CityAreaRows(site.cityKind, site.slotCount));
    } else if (o.kind == kObjVenue) {
      MarkArea(o.cell, o.frame / 4, 2, 2);
    }
  }
}

// Relies on the kinds set by MarkCityAreaCells: a marker goes on each road cell holding a city
// kind, while venue roads stay below kCellCityBase.
void AddCityRoadMarkers() {
  const int32_t count = BoardCellCount();
  for (int32_t c = 0; c < count; ++c) {
    if (CellStates[c].kind < kCellCityBase || MapCells[c].roadCode == -1) continue;
    MapObjectRecord marker{};
    marker.kind = kObjRoadMarker;
    marker.cell = c;
    marker.size = 1;
    marker.frameCount = 8;
    AddMapObject(marker);
  }
  SortMapObjects();
}
