// What the buildings whose influence lies on a cell do to the master who stops there (or, for the
// toll shares, passes over it): the hit animation, then each event in list order. Events drawn at
// random in a network game are drawn on the acting machine and sent as game message 108.
#pragma once

#include <cstdint>

#include "foundation/records.h"

extern int32_t BuildingHitFlag;   // 1 while the hit animation of an arrival plays
extern int32_t BuildingHitCount;  // its frame, 0..7
extern int32_t BuildingHitTable[CITY_COUNT][BUILDING_SLOTS];

// The payload of message 108: the drawn values in the first two words.
struct BuildingEventResult {
  int32_t first;
  int32_t second;
  int32_t third;
  int32_t fourth;
};
static_assert(sizeof(BuildingEventResult) == 16);
constexpr int32_t kBuildingEventMessage = 108;

// One building influence on a cell: the city whose building acts and the building kind.
struct CellInfluence {
  int32_t source;
  int32_t kind;
};
// The ground list (list 0) or the marker list (list 1) of a cell, in list order; returns the count.
int CellInfluenceList(int32_t cell, int list, CellInfluence out[16]);

void ShowBuildingHits();
void ApplyCellBuildingEvents();
void ApplyBuildingEvent(int32_t source, int32_t kind);
int ChargePassingTollBuilding(int master);
void SendBuildingEventResult();
// Whether the values of a drawing event (kinds 30, 31, 32, 35, 36, 37) fit the master's lists and
// the item tables; received values are checked with it before use.
bool BuildingEventValuesValid(int master, int32_t kind, int32_t first, int32_t second);
