// Building influence over the board: every building standing in a city acts on the road cells by
// its city's gate (ground overlays and marker icons) and on the cities around it, as seen from one
// master. The lists are rebuilt from scratch by each recomputation.
#pragma once

#include <cstdint>

// Clears ReachArray; with value > 0 gives both start cells the value and floods along road cells,
// one less per step, so a road cell ends with value minus its road distance from the nearer start.
// Start cells outside the map are skipped.
void FloodReach(const int32_t starts[2], int32_t value);
// Rebuilds every cell's lists and overlays, every city's influence list and the master's
// cardsBarred flag as seen from the master.
void RecomputeBuildingInfluence(int master);
// The same for each seated master still in the game, in seat order.
void RecomputeAllBuildingInfluence();
// 1 when the master has no immunity days and the city holds a building of kind 41.
int IsTollTripled(int master, int city);
// Nets the opposed influences of kinds 0 to 3 in a city's list.
void NetCityInfluence(int city);
// 1 when a ground or marker entry of the cell with a source names the building kind.
int32_t CellHasInfluence(int32_t cell, int32_t kind);

// The steps, for the city screen and tests.
void SpreadBuildingInfluence(int city, int32_t kind);
void SpreadCityInfluence(int city, int32_t kind);
void InsertGroundInfluence(int32_t cell, int32_t source, int32_t kind);
void InsertMarkerInfluence(int32_t cell, int32_t source, int32_t kind);
void AddCityInfluence(int city, int32_t source, int32_t kind);
void ComputeGroundOverlay(int32_t cell);
void SetMarkerFrames(int32_t cell);
// The two road cells at a city's gate (kinds 0 and 3; other kinds have none: -1).
void CityGateCells(int city, int32_t out[2]);
