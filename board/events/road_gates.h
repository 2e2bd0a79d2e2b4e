// Road gates: map objects that close a road until a master who stops beside one pays to open it.
// Opening clears the gate's cells, removes its objects, sets walking directions and signs at the
// new junctions and may hand over a city the stage ties to the gate
// ("stage\NNN\openroadcity.txt": gate, city, price, building).
#pragma once

#include <cstdint>

// The gate in hand, read by ReadOpenRoadCity.
extern int32_t OpenRoadCity;  // -1 none
extern int32_t OpenRoadPrice;
extern int32_t OpenRoadBuilding;

// The blocking word of the first gate object standing next to the cell, -1 none.
int FindGateNextTo(int32_t cell);
// The stage's line for the gate into the globals; 0 (and OpenRoadCity -1) without a file or line.
int ReadOpenRoadCity(int32_t gate);
// The offer to the master: 1 when he pays. No line for the gate, or too little cash: no offer.
int OpenRoadGate(int master, int gate);
// Opens the gate for CurrentMaster, who pays OpenRoadPrice.
void RemoveRoadGate(int gate);
void GiveOpenRoadCity();
