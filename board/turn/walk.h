// Walking the current master's piece on screen: eight sub-steps a cell with the step sounds, slides
// through link and warp cells, passing other masters and cities, the forced walk along a path, the
// board frame while a piece moves, and the upkeep of the board's portraits and building pictures.
#pragma once

#include <cstdint>

#include "foundation/picture_helpers.h"
#include "foundation/records.h"

// The walker: one piece moves at a time. The board drawing reads it.
struct WalkStateRecord {
  int32_t x, y, direction;   // the cell the piece is moving into and its direction
  int32_t progress;          // sub-step units 0..8; the piece reaches the cell at 8
  int32_t stepX, stepY;      // screen pixels per unit in the walking direction
  int32_t animFrame;         // 0..7
  uint32_t lastStep;         // GameClock time of the last sub-step
  int32_t freeStepChange;    // the piece picture changes between the cell and the one ahead
};
extern WalkStateRecord WalkState;

// A link jump or a warp, drawn as a slide.
struct SlideStateRecord {
  int32_t link;           // moved by a link: set by every link jump, cleared by the next step
  int32_t linkActive;     // a link slide is running
  int32_t warp;           // a warp slide is running
  int32_t arrivalCell;
  int32_t progress, length;
  int32_t stepX, stepY;   // pixels per unit
  int32_t pieceObject;
  int32_t anchorCell;     // where the drawing's strips start during the slide
  int32_t stripCells;     // cells per strip during the slide
  int32_t stripCount;     // strips during the slide
};
extern SlideStateRecord SlideState;

// Sub-step timing by walk speed (GameStateBlock walkSpeed 0..5).
constexpr int32_t kWalkDelayMs[6] = {5, 10, 10, 10, 20, 40};
constexpr int32_t kWalkUnits[6] = {4, 4, 2, 1, 1, 1};
// Pixels a unit by walking direction (0 down, 1 left, 2 up, 3 right).
constexpr int32_t kStepDeltaX[4] = {-4, -4, 4, 4};
constexpr int32_t kStepDeltaY[4] = {2, -2, -2, 2};

void StartWalk(int master);
void WalkPiece();
void WalkPath();
void StartLinkSlide(int32_t from, int32_t to);
int StartWarpSlide();
void PassMaster(int walker);
void DrawBoardFrame();


