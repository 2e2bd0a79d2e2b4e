// What lies near a master: a screen-shaped block of cells around his piece, walked in the half-row
// strips of the board drawing. The computer player chooses targets and destinations from these.
#pragma once

#include <cstdint>

// Cities with a city cell in the block of 26 strips of 12 cells, in increasing number; the count.
int CollectObjectsAround(int master, int32_t* out);
// The same with the block size given.
int CollectCitiesInArea(int master, int32_t* out, int32_t cells, int32_t strips);
// The other seated masters still in the game standing in the block of 22 strips of 10.
int CollectMastersAround(int master, int32_t* out);
// The first free road cell of the city, or of the venue kind, in walk order; -1 none.
int32_t FindCityCellNear(int master, int city);
int32_t FindVenueCellNear(int master, int32_t kind);
// As FindVenueCellNear, the cell to out; 1 when found.
int LocateVenueCellNear(int master, int32_t kind, int32_t* out);
