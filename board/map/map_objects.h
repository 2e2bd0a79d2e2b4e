// The board's object list: 256 slots that are also the drawing order. Every change keeps the
// cells' object words and the object-to-city table in step with the list.
#pragma once

#include <cstdint>

#include "board/map/board_map.h"

constexpr int32_t kMaxSortMarks = 65536;

// Appends a record unless an object already stands on its cell or the list is full; no sort.
void AddMapObject(const MapObjectRecord& record);
void RemoveMapObject(int index);
void MoveMapObject(int index, int32_t cell);
// Puts a direction sign beside a junction cell whose forced direction just changed.
void PlaceSignObject(int32_t cell, int direction);
// Painter's order for the isometric board, then the cells' object words and the city table.
void SortMapObjects();
void RebuildCellObjectWords();
void RebuildObjectCityTable();
// Number of objects before the first slot of kind -1.
int CountMapObjects();
