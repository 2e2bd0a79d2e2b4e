// Values and services of the board engine, the network layer and the picture helpers that the
// record accessors and loaders need. The owners fill these at start-up; until then (and in tests)
// the defaults describe a game on one machine on day 0 with no map, no influences and no pictures.
#pragma once

#include <cstdint>

struct BuildingPictureRecord;

struct GameLinkTable {
  int32_t (*netGame)();            // NetGameFlag: a network game runs
  int32_t (*hostFlag)();           // HostFlag: the game is a hosted-record game
  int32_t (*dayCounter)();         // DayCounter of the running game
  int32_t (*mapNumber)();          // the map number of GameStateBlock
  int32_t (*mapWidth)();           // width of the board map in cells (a power of two)
  // 1 when the cell carries a building influence of the kind (any influence slot of its CellState)
  int32_t (*cellHasInfluence)(int32_t cell, int32_t kind);
  // The computer moves the general to another city of his master: 1 moved, 0 no other city
  int32_t (*moveGeneralToOtherCityAi)(int32_t general, int32_t city);
  // Loads `count` frames of "map\citybuilding" from `first` for one city kind of a building and
  // returns the picture set (owned by the caller of the loads until the game frees them); null on
  // failure.
  void* (*loadBuildingPictures)(int32_t kind, int32_t cityKind, int32_t first, int32_t count);
};

extern GameLinkTable GameLinks;

// Puts every entry back to its default.
void ResetGameLinks();
