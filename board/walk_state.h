// What a walking piece, a slide and a building hit leave for the board drawing to show. Walking
// and the building events drive these; the drawing only reads them.
#pragma once

#include <cstdint>

#include "foundation/records.h"

// The piece of the current master moving into a cell, 8 units per cell.
struct WalkStateRecord {
  int32_t x, y, direction;   // the cell the piece moves into, and its direction
  int32_t progress;          // 0 to 8 units
  int32_t stepX, stepY;      // screen pixels per unit in the walking direction
  int32_t animFrame;         // 0 to 7
  uint32_t lastStepTime;     // GameClock of the last sub-step
  int32_t freeStepChange;    // the piece's picture changes between this cell and the next
  int32_t eventSquare;       // the walk enters an event square
};
extern WalkStateRecord WalkState;

// A link jump or a warp slide of the current master's piece.
struct SlideStateRecord {
  int32_t linkSlide;    // the moved-by-link flag; stays set until the next step
  int32_t warpSlide;
  int32_t arrivalCell;
  int32_t progress, length;
  int32_t stepX, stepY;
  int32_t pieceObject;
  int32_t anchorCell;   // the strips of the drawing start from here while sliding
  int32_t boundCells;   // cells per strip while sliding
  int32_t boundStrips;  // strips while sliding
};
extern SlideStateRecord SlideState;

// The hit animation of the buildings acting on an arriving master.
extern int32_t BuildingHitFlag;
extern int32_t BuildingHitCount;  // 0 to 7
extern int32_t BuildingHitTable[CITY_COUNT][BUILDING_SLOTS];
