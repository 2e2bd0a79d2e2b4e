// Drawing the board view: the window of the board picture, the ground tiles with their influence
// overlays, and the map objects in the order of the object list. Four variants share one scheme:
// the normal drawing, the drawing while a piece walks or slides, the drawing while a stratagem
// target is picked, and a city's surroundings for the city screen.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "foundation/picture_helpers.h"

// The board-picture pixel shown at the view's top-left, computed at the start of every drawing.
extern int32_t ViewPictureX, ViewPictureY;
// GameClock at the start of the drawing; object animations compare against it.
extern uint32_t FrameTime;
// Shared animation phases of flags (0-7, a step per 100 ms) and piece effects (0-15, per 60 ms).
extern int32_t AnimCount8, AnimCount16;
extern uint32_t AnimCount8Time, AnimCount16Time;

constexpr uint32_t PieceTint = 0x0300;  // a piece under the card-22 spell
constexpr uint32_t DarkTint = 0;        // averaging with black halves the brightness

// The city screen points this at its "interface\cityinterface" set before DrawCityAreaMap.
extern const PictureSet* CityAreaPictureSet;

// The plain and walking drawings take the board picture with the cells' ground drawn in from a
// copy kept up to date (on while the stage's board picture is loaded; off frees the copy).
void UseGroundLayer(bool use);

void DrawBoardMap(int32_t cell);
void DrawBoardMapMoving(int32_t cell);
void DrawBoardMapTargets(int32_t cell);
void DrawMapObject(int index, int dirtyMode);
void DrawMapObjectMoving(int index);
void DrawMapObjectTargets(int index, int dirtyMode);
void DrawCityAreaMap(A_SURFACE* surface, int city);
void DrawCityObjectOn(A_SURFACE* surface, int object);

// ---- Shared with picking and the area queries --------------------------------------------------

// The drawing window's strips from a cell: calls visit(cell) for every walked cell inside the used
// columns and rows, in drawing order. cells and strips 0: the header's stripCells and stripCount.
template <class Visit>
void WalkViewStrips(int32_t fromCell, int32_t cells, int32_t strips, Visit visit);

// The building step of each city kind, and the flag offset by slot count (1-3) and city kind.
extern const int32_t BuildingStepX[4], BuildingStepY[4];
extern const int32_t FlagOffsetX[3][4], FlagOffsetY[3][4];
// The picture set of a building kind for a city kind; loads the city's building pictures when
// they were never tried this stage. Null when the kind has none.
const PictureSet* BuildingPictures(int city, int32_t kind, int cityKind);

// ---- What was drawn where (for tests and tools) ----------------------------------------------

enum class MapLook { Plain, Half, Tinted };
enum class MapPaint { Static, Marked, Direct };
struct MapDrawEvent {
  const PictureSet* set;
  int32_t frame, x, y;
  MapLook look;
  uint32_t tint;
  MapPaint paint;
  int32_t object;  // the object being drawn, -1 for ground and background
  int32_t cell;    // the cell of a ground picture, -1 otherwise
};
// Called for every picture the drawing puts down, before it is drawn; null normally.
extern void (*MapDrawTrace)(const MapDrawEvent&);

#include "board/map/map_draw_strips.inl"
