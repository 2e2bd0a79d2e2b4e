// The map overview: a whole board in small (roads, free-step cells, links and warps with lines to
// their partners, road gates, venues and cities coloured by owner), drawn from the board map and
// the per-map layout file "map\data\mapview%.3d.txt", and the overview screen of the free-game
// set-up.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"

extern int32_t MapViewStyle;  // picks "interface\mapview%.2d" and where city marks sit
extern int32_t MapViewOriginX, MapViewOriginY, MapViewStepX, MapViewStepY;
extern int32_t* MapViewX;  // per cell of the whole grid, the mark position on the overview
extern int32_t* MapViewY;

// Reads the layout file of a map and fills the position tables; needs the board's header. 1 when
// read; 0 (a box names the file) when the file is missing or says too little.
int LoadMapViewData(int map);
void FreeMapViewData();
// The overview of the loaded board into the surface.
void DrawMapOverview(A_SURFACE* surface, const PictureSet* pictureSet);
// Loads a stage's board for viewing only, with the stage's generals, cities and masters; 1 when
// loaded.
int LoadBoardMapFile(int stage, int map);
// The overview screen for a free-game map.
void ShowMapView(int map);
// Its steps: open (the board, layout and pictures; the overview drawn; 0 when something could not
// be read), one frame's drawing over the screen kept in ScreenCopy, and close (frees all of it).
struct MapViewScreen {
  int loaded = 0;
  PictureSet window, overview;
  A_SURFACE surface;
  ButtonRecord close;
};
int OpenMapView(int map, MapViewScreen* screen);
void DrawMapViewScreen(MapViewScreen* screen);
void CloseMapView(MapViewScreen* screen);

// Overview mark frames.
constexpr int32_t kOverviewFreeStep = 29, kOverviewLink = 19, kOverviewWarp = 21, kOverviewGateRoad = 25,
                  kOverviewRoad = 23, kOverviewVenue = 152;
// The first frame of a city's marks by owner (-1 none).
int32_t OverviewCityBase(int32_t owner);
