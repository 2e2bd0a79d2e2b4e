// The board map: the file's header, object and cell records, the run-time cell state, the road-code
// queries and the checked loader. The object list keeps its draw order (map_objects.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- File and memory records (byte layouts are the map file format) ----------------------------

struct MapHeader {
  int32_t width;          // row stride in cells, a power of two
  int32_t height;         // rows stored
  int32_t pictureWidth;   // replaced at stage start by the loaded board picture's size
  int32_t pictureHeight;
  int32_t widthShift;     // log2(width)
  int32_t columns;        // columns in use
  int32_t rows;           // rows in use
  int32_t cellWidth;
  int32_t cellHeight;
  int32_t cameraScreenX;
  int32_t cameraScreenY;
  int32_t viewLeft;
  int32_t viewTop;
  int32_t viewRight;
  int32_t viewBottom;
  int32_t cameraCell;
  int32_t stripColumnOffset;
  int32_t stripRowOffset;
  int32_t stripCells;
  int32_t stripCount;
  int32_t originPictureX;
  int32_t originPictureY;
};
static_assert(sizeof(MapHeader) == 88);
static_assert(offsetof(MapHeader, cameraCell) == 60);
static_assert(offsetof(MapHeader, originPictureY) == 84);

enum MapObjectKind : int32_t {
  kObjEnd = -1,
  kObjCity = 0,
  kObjSign = 2,
  kObjVenue = 3,
  kObjPiece = 4,
  kObjRoadMarker = 5,
  kObjGate = 8,
};

struct MapObjectRecord {
  int32_t kind;       // MapObjectKind; -1 ends the list
  int32_t frame;      // venue: frame / 4 is the venue kind; piece: the master
  int32_t cell;       // city: bottom-right cell of its area
  int32_t size;       // width in cells
  int32_t x;
  int32_t y;
  int32_t animated;
  int32_t interval;
  int32_t lastChange;
  int32_t animFrame;
  int32_t frameCount;
};
static_assert(sizeof(MapObjectRecord) == 44);

struct MapCellRecord {
  int32_t roadCode;  // -1 no road; else decimal digits (see the queries)
  int32_t object;    // object drawn on the cell, -1 none
  int32_t blocking;  // closed road gate's number, -1 none
};
// Cells one gate may close: opening a gate lists its cells, and the map check refuses more.
constexpr int kMaxGateCells = 64;
static_assert(sizeof(MapCellRecord) == 12);

// Run-time state of one cell: word 0 the CellKind, the rest the building influences acting on it
// as seen from the master of the last recomputation (influence.h).
constexpr int kGroundListSlots = 16;
constexpr int kMarkerListSlots = 4;
struct CellState {
  int32_t kind;
  int32_t groundBits;                         // overlay bits 1, 2, 4, 8
  int32_t groundFrame[4];                     // overlay frame for bit 1, 2, 4, 8
  int32_t groundSource[kGroundListSlots];     // the city whose building acts, -1 empty
  int32_t groundKind[kGroundListSlots];       // the building kind
  int32_t groundCount;
  int32_t markerFrame[kMarkerListSlots];      // icon frame of each marker entry
  int32_t markerSource[kMarkerListSlots];
  int32_t markerKind[kMarkerListSlots];
  int32_t markerCount;
};
static_assert(sizeof(CellState) == 208);
static_assert(offsetof(CellState, groundBits) == 4);
static_assert(offsetof(CellState, groundSource) == 24);
static_assert(offsetof(CellState, groundCount) == 152);
static_assert(offsetof(CellState, markerFrame) == 156);
static_assert(offsetof(CellState, markerCount) == 204);

struct ObjectCityEntry {
  int32_t city;       // -1 none
  int32_t highlight;
};

constexpr int kMaxMapObjects = 256;
constexpr int kMapFileHeaderBytes = 92;  // header plus the object count
// Our bound on the grid (the allocation is trusted to it): 256 x 256 cells.
constexpr int kMaxMapSide = 256;

// CellKind values.
constexpr int32_t kCellPlain = -1;
constexpr int32_t kCellCityBase = 100;

// ---- The board of the running stage ------------------------------------------------------------

extern MapHeader BoardMap;
extern MapObjectRecord MapObjects[kMaxMapObjects];
extern ObjectCityEntry ObjectCityTable[kMaxMapObjects];
extern MapCellRecord* MapCells;  // width x height
extern CellState* CellStates;    // width x height
extern int32_t* ReachArray;      // width x height
extern int32_t* ReachSpare;      // width x height

inline int32_t BoardCellCount() { return BoardMap.width * BoardMap.height; }
inline bool BoardCellInMap(int32_t cell) { return MapCells && cell >= 0 && cell < BoardCellCount(); }

// ---- Checking a map image ----------------------------------------------------------------------

// A map file image taken apart after every check passed: the header, the n objects and the cells
// (pointers into the checked bytes).
struct BoardMapImage {
  MapHeader header;
  int32_t objectCount;
  const unsigned char* objects;  // objectCount x 44 bytes
  const unsigned char* cells;    // width x height x 12 bytes
};

// Checks a whole map file image: size against the layout, the header geometry, at most 256 objects
// with kinds, cells and sizes in range, every road code, object word and blocking word, and that
// each link and warp number occurs on exactly two cells of the searched rows. Empty when valid,
// else the reason.
std::string CheckBoardMapImage(const unsigned char* data, size_t size, BoardMapImage* out);
// The bytes of a map file (the map builder and tests write them): the header, n objects and
// cellCount cells as given.
std::string MapFileBytes(const MapHeader& h, const MapObjectRecord* objects, int32_t n, const MapCellRecord* cells,
                         size_t cellCount);
// The parts of the check a saved game also needs (its cells and objects over a read header).
std::string CheckMapHeader(const MapHeader& h);
std::string CheckMapObjects(const MapHeader& h, const MapObjectRecord* objects, int32_t n);
std::string CheckMapCells(const MapHeader& h, const MapCellRecord* cells);

// Reads and checks one map file, then commits it: header, object list (the rest of the 256 slots
// kind -1; signs get interval 100 and lastChange 0) and freshly taken stage buffers. With
// keepObjects only the header is committed (a saved game supplies objects and cells); the buffers
// are then taken unless keepBuffers. On any fault nothing is committed: a message box names the
// file and the reason, and 0 is returned.
int LoadBoardMapFile(const char* name, int keepObjects, int keepBuffers);
// Frees the cells, cell states and the two per-cell arrays.
void FreeStageBuffers();

// ---- Cell model ----------------------------------------------------------------------------------

int IsRoadCell(int32_t cell);
int CellForcedDirection(int32_t cell);
void SetCellDirection(int32_t cell, int d);
int IsFreeStepCell1(int32_t cell);
int IsFreeStepCell2(int32_t cell);
int FreeStepCellChanges(int32_t a, int32_t b);
int CellLinkId(int32_t cell);
int FindLinkPartner(int32_t cell);
int CellWarpId(int32_t cell);
int FindWarpPartner(int32_t cell);
int IsRoadEndAhead(int32_t cell, int d);
int CityAtCell(int32_t cell);
int CanHoldInfluence(int32_t cell);
int ObjectOfCity(int city);
int DirectionBetweenCells(int32_t a, int32_t b);
int PieceObjectOfMaster(int master);
// The neighbour of a cell in direction d (0 down, 1 left, 2 up, 3 right), without a range check.
int32_t NeighbourCell(int32_t cell, int d);

// Road-code digits, for the loader and the map builder alike.
inline int RoadForcedDirection(int32_t code) { return code >= 1000 ? code / 1000 - 1 : -1; }
inline int RoadWarpId(int32_t code) { return code >= 0 ? (code % 1000) / 100 : 0; }
inline int RoadLinkId(int32_t code) { return code >= 0 ? (code % 100) / 10 : 0; }
inline int RoadUnits(int32_t code) { return code >= 0 ? code % 10 : 0; }

// Gives an area (cell its bottom-right corner) and the road cells beside it the kind; cells and
// neighbours off the map's edges, left, right, above or below, are left out.
void MarkArea(int32_t cell, int32_t kind, int columns, int rows);
void MarkCityAreaCells();
void AddCityRoadMarkers();
// Rows of a city's area by its site kind and slot count.
inline int CityAreaRows(int siteKind, int slotCount) { return (siteKind == 0 || siteKind == 2) ? slotCount + 1 : 2; }

// ---- City sites ----------------------------------------------------------------------------------

// What the map needs of a city's site record (the stage's city tables).
struct BoardCitySite {
  int32_t cell;
  int32_t cityKind;
  int32_t slotCount;
};
constexpr int kMaxCities = 64;
// 1 and the site when the city exists in the running stage, else 0.
int GetBoardCitySite(int city, BoardCitySite* out);
