// The map overview and its screen.
#include "board/map/map_overview.h"

#include <cstdio>
#include <cstring>

#include "board/board_globals.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/main_services.h"
#include "board/map/map_draw.h"
#include "board/map/map_objects.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "platform/platform.h"
#include "board/events/road_gates.h"

// Loads a board together with a layout text file, turns each cell into a pixel position on a small
// picture, and shows that picture in a window until its close button is clicked. The board must be
// loaded before the layout, because the position tables are sized and filled from the board's
// dimensions. The marks are painted once into a surface of their own, which every frame then
// copies to the screen. Board, layout and tables are globals, so opening the screen replaces
// whatever board they held and closing it frees them.
int32_t MapViewStyle = 0;
// The origin is where cell 0 lands. One column further moves half a step right and half a step
// down, one row further half a step left and half a step down.
int32_t MapViewOriginX = 0, MapViewOriginY = 0, MapViewStepX = 0, MapViewStepY = 0;
// Both tables are indexed by cell number and are null while no layout is loaded, which the drawing
// takes as nothing to draw.
int32_t* MapViewX = nullptr;
int32_t* MapViewY = nullptr;

namespace {

constexpr int kMaxOverviewPairs = 32;
constexpr uint32_t kLinkLineColour = 0x02FF, kWarpLineColour = 0x4210;
constexpr int32_t kCloseButtonX = 345, kCloseButtonY = 506;
constexpr int32_t kWindowX = 94, kWindowY = 42, kOverviewX = 115, kOverviewY = 68;

struct CellPair {
  int32_t a, b;
};

// Takes the pointer by reference so that it ends up null, which lets the tables be freed again
// without harm.
void FreeTable(int32_t*& table) {
  if (table) a_free1(table, "mapview", 0);
  table = nullptr;
}

}  // namespace

// First frame of an owner's block of city marks; the caller adds 3 * (cityKind / 2) + slotCount -
// 1. Owner 2 starts at 68, so a city of kind 3 with 2 slots uses frame 68 + 3 + 1 = 72.
int32_t OverviewCityBase(int32_t owner) {
  if (owner < 0) return 128;
  if (owner >= 7) return 140;
  return 44 + 12 * owner;
}

int LoadMapViewData(int map) {
  // The old tables go first, so every failure below leaves them null rather than matching an
  // earlier board.
  FreeMapViewData();
  if (BoardMap.width <= 0) return 0;
  char name[64];
  std::snprintf(name, sizeof name, "map\\data\\mapview%03d.txt", map);
  TextFileHandle h;
  if (!TextReader.OpenTextFile(name, h, TWIN_EXTENSION)) return 0;  // the reader names the file
  // Each of the first three lines is "[label,values...]".
  int32_t values[3][3] = {};
  int got = 0;
  char line[TEXT_LINE_MAX];
  for (int i = 0; i < 3 && i < h.lineCount; ++i) {
    TextReader.ReadTextLine(line, sizeof line, h, i);
    // The label takes slot 0 of each row, so the counts include it and the numbers are read from
    // slot 1 on.
    const int want = i == 0 ? 2 : 3;
    if (TextFileReader::BracketInts(line, '[', values[i], want, 0) == want) ++got;
  }
  TextReader.CloseTextFile(h);
  if (got < 3) {
    plat::message_box("", ("Bad map view file " + std::string(name)).c_str());
    return 0;
  }
  MapViewStyle = values[0][1];
  MapViewOriginX = values[1][1];
  MapViewOriginY = values[1][2];
  MapViewStepX = values[2][1];
  MapViewStepY = values[2][2];
  const int32_t cells = BoardCellCount();
  MapViewX = static_cast<int32_t*>(AllocRetry(cells * 4));
  MapViewY = static_cast<int32_t*>(AllocRetry(cells * 4));
  std::memset(MapViewX, 0, 4u * cells);
  std::memset(MapViewY, 0, 4u * cells);
  for (int32_t cell = 0; cell < BoardMap.rows * BoardMap.width && cell < cells; ++cell) {
    const int32_t c = cell & (BoardMap.width - 1), r = cell >> BoardMap.widthShift;
    // Each product is halved on its own, so an odd step loses its fraction per term. With origin
    // 100,20 and steps 10,6, column 3 of row 1 lands at x = 15 - 5 + 100 = 110 and y = 9 + 20 + 3
    // = 32.
    MapViewX[cell] = MapViewStepX * c / 2 - MapViewStepX * r / 2 + MapViewOriginX;
    MapViewY[cell] = c * MapViewStepY / 2 + MapViewOriginY + r * MapViewStepY / 2;
  }
  return 1;
}

void FreeMapViewData() {
  FreeTable(MapViewX);
  FreeTable(MapViewY);
}

void DrawMapOverview(A_SURFACE* surface, const PictureSet* set) {
  if (!surface || !MapViewX || !MapCells || !CellStates) return;
  surface->set_clip(nullptr);
  int32_t cell = -1;
  auto put = [&](int32_t frame, int32_t x, int32_t y) {
    // The lambda reads the loop's cell by reference: it is still -1 for the background and the
    // current cell for each mark. The trace also reports a frame the set lacks.
    if (MapDrawTrace) MapDrawTrace({set, frame, x, y, MapLook::Plain, 0, MapPaint::Direct, -1, cell});
    if (const A_PIC_FRAME* f = SetFrame(set, frame)) f->draw_frame(surface, x, y);
  };
  put(0, 0, 0);
  CellPair links[kMaxOverviewPairs], warps[kMaxOverviewPairs];
  int linkCount = 0, warpCount = 0;
  for (cell = 0; cell < BoardMap.rows * BoardMap.width; ++cell) {
    const int32_t x = MapViewX[cell], y = MapViewY[cell];
    const int32_t nearX = x + 2, nearY = y + 1;
    const MapCellRecord& mc = MapCells[cell];
    const int32_t kind = CellStates[cell].kind;
    if (mc.roadCode == -1) {
      // City and venue marks sit on the far corner in style 0 only.
      const int32_t mx = MapViewStyle == 0 ? x : nearX, my = MapViewStyle == 0 ? y : nearY;
      if (kind >= kCellCityBase && kind < kCellCityBase + CITY_COUNT) {
        const int city = kind - kCellCityBase;
        const CitySiteRecord& site = CitySiteRecords[city];
        // Only a city that exists in this game is marked (a site whose city the stage leaves out
        // shows as plain ground), once, on its own cell.
        if (CityRecords[city].exists && site.cell == cell && site.slotCount >= 1)
          put(OverviewCityBase(CityRecords[city].owner) + 3 * (site.cityKind / 2) + site.slotCount - 1, mx, my);
      } else if (kind >= 0 && kind < kCellCityBase && mc.object >= 0 && mc.object < kMaxMapObjects &&
                 MapObjects[mc.object].kind == kObjVenue) {
        put(kOverviewVenue, mx, my);
      }
      continue;
    }
    // The order decides which mark wins: a free-step cell that also has a link or warp shows only
    // the free-step mark and adds no line.
    if (IsFreeStepCell1(cell) || IsFreeStepCell2(cell)) {
      put(kOverviewFreeStep, nearX, nearY);
    } else if (CellLinkId(cell) != -1) {
      put(kOverviewLink, nearX, nearY);
      const int32_t partner = FindLinkPartner(cell);
      // The scan passes both ends, so one connection can take two entries. Once the list is full,
      // cells still get their mark and only the line is left out.
      if (linkCount < kMaxOverviewPairs && partner >= 0) links[linkCount++] = {cell, partner};
    } else if (CellWarpId(cell) != -1) {
      put(kOverviewWarp, nearX, nearY);
      const int32_t partner = FindWarpPartner(cell);
      if (warpCount < kMaxOverviewPairs && partner >= 0) warps[warpCount++] = {cell, partner};
    } else if (mc.blocking == -1) {
      put(FindGateNextTo(cell) != -1 ? kOverviewGateRoad : kOverviewRoad, nearX, nearY);
    }
  }
  auto line = [&](const CellPair& p, uint32_t colour) {
    // Half a step is added to both ends so the line runs between cell middles. Lines wait until
    // all cells are done, otherwise later marks would cover them.
    surface->draw_line(MapViewX[p.a] + MapViewStepX / 2, MapViewY[p.a] + MapViewStepY / 2,
                       MapViewX[p.b] + MapViewStepX / 2, MapViewY[p.b] + MapViewStepY / 2, colour);
  };
  for (int i = 0; i < linkCount; ++i) line(links[i], kLinkLineColour);
  for (int i = 0; i < warpCount; ++i) line(warps[i], kWarpLineColour);
}

int LoadBoardMapFile(int stage, int map) {
  char name[64];
  std::snprintf(name, sizeof name, "map\\data\\%03d_map%03d.dat", stage, map);
  // The loader empties the object list and takes the cell buffers; a refused file leaves nothing.
  if (!LoadBoardMapFile(name, 0, 0)) return 0;
  Stage.LoadGenerals(stage);
  Stage.LoadCities(stage);
  Stage.LoadMasters(stage);
  // Sorting also rebuilds the cells' object words, which the overview reads to find venues.
  SortMapObjects();
  MarkCityAreaCells();
  return 1;
}

int OpenMapView(int map, MapViewScreen* v) {
  // The second load runs only if the first succeeded, since it needs the board's width. A bad
  // layout therefore leaves loaded at 0 with the board still in memory.
  v->loaded = LoadBoardMapFile(map + kFreeStageBase, map) && LoadMapViewData(map);
  if (v->loaded) {
    LoadPictureSet(&v->window, "interface\\onemapview", -1, 0);
    char name[32];
    std::snprintf(name, sizeof name, "interface\\mapview%02d", MapViewStyle);
    LoadPictureSet(&v->overview, name, -1, 0);
    const A_PIC_FRAME* back = SetFrame(&v->overview, 0);
    // Without a background frame the surface is 1 by 1, so it still exists for drawing and
    // freeing.
    CreateSurface(&v->surface, back ? back->width : 1, back ? back->height : 1);
    DrawMapOverview(&v->surface, &v->overview);
  }
  v->close = MakeButton(kCloseButtonX, kCloseButtonY, 1, 1, 2, 100);
  return v->loaded;
}

void DrawMapViewScreen(MapViewScreen* v) {
  RedrawSurface(&ScreenCopy, 0, 0);
  RedrawFrame(&v->window, 0, kWindowX, kWindowY);
  if (v->loaded) RedrawSurface(&v->surface, kOverviewX, kOverviewY);
  DrawButton(&v->window, &v->close, 1);
}

void CloseMapView(MapViewScreen* v) {
  // The surface and picture sets are filled only on a successful open. The board and tables below
  // are released either way, because the board may have loaded before the layout failed.
  if (v->loaded) {
    FreeSurface(&v->surface);
    if (v->overview.frames) FreePictureSet(&v->overview);
    if (v->window.frames) FreePictureSet(&v->window);
  }
  v->loaded = 0;
  FreeStageBuffers();
  FreeMapViewData();
}

void ShowMapView(int map) {
  ScreenCopy.set_clip(nullptr);
  // Keeps the picture behind the window, which DrawMapViewScreen puts down again first in every
  // frame.
  ScreenCopy.blit(0, 0, &BackSurface, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  MapViewScreen v;
  // A board or layout that cannot be read has shown its box; the screen does not open.
  if (OpenMapView(map, &v)) {
    ResetInput();
    FullRedraw = 1;
    CursorFrame = 0;
    CursorVisible = 1;
    for (bool done = false; !done;) {
      PollInput();
      if (InputState.LeftButton == 1 && ButtonPressed(&v.window, &v.close)) SoundManager.PlaySoundEffect(0, 1);
      if (InputState.LeftButton == 2) {
        done = ButtonClicked(&v.window, &v.close) != 0;
        // Ends the press even when it missed the button. After a hit, the loop still draws and
        // presents one last frame.
        EndPress();
      }
      DrawMapViewScreen(&v);
      PresentFrame(&CursorPictures, CursorFrame);
    }
  }
  CloseMapView(&v);
  FullRedraw = 1;
}
