// lr_mapshot: renders a board with the game's own drawing code, for map authors and reviews.
//
//   lr_mapshot GAME_DIR MAP OUT_PREFIX [--camera X Y]... [--overview] [--full] [--bench N] [--reference]
//
// Sets up the free game of map MAP (the first four kings) headless, then for every --camera cell
// (default: the camera of the map file) draws the board view as the board screen shows it and
// writes OUT_PREFIX_cXX_YY.tga. --full gives every city an owner, buildings and a higher level
// first, so every kind of map object is drawn. --overview also writes OUT_PREFIX_overview.tga, the
// map overview screen's picture. --bench N draws N full frames at the first camera and prints the
// median time of one DrawBoardMap and of one plain copy of the 800 x 600 back buffer.
// --reference draws every picture in order each frame, without the ground layer and the scene the
// board keeps (its pictures must be the same, byte for byte).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_pic.h"
#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/main_services.h"
#include "board/map/map_draw.h"
#include "board/map/map_objects.h"
#include "board/map/map_overview.h"
#include "board/map/map_view.h"
#include "board/turn/board_screen.h"
#include "board/turn/walk.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "platform/platform.h"
#include "board/map/board_portraits.h"

namespace {

struct Options {
  std::string gameDir, prefix;
  int map = 0;
  std::vector<std::pair<int, int>> cameras;
  bool overview = false, full = false, reference = false;
  int bench = 0;
};

int Usage() {
  std::fprintf(stderr, "usage: lr_mapshot GAME_DIR MAP OUT_PREFIX [--camera X Y]... [--overview] [--full] [--bench N] "
               "[--reference]\n");
  return 2;
}

// Owners, levels and buildings for every city, so that every picture kind shows.
void FillCities() {
  int n = 0;
  for (int c = 0; c < CITY_COUNT; ++c) {
    if (!CityRecords[c].exists) continue;
    CityRecords[c].owner = n % 5 == 4 ? -1 : SeatTable[n % 4];
    CityRecords[c].level = n % 4;
    for (int k = 0; k < std::clamp(CitySiteRecords[c].slotCount, 0, BUILDING_SLOTS); ++k)
      CityRecords[c].buildings[k] = (n * 7 + k * 13) % BUILDING_COUNT;
    ++n;
  }
  RefreshBuildingPictures();
  RecomputeAllBuildingInfluence();
  RecomputeBuildingInfluence(CurrentMaster);
}

void DrawScreen() {
  FullRedraw = 1;
  ClearDirtyRects();
  DrawBoardMap(BoardMap.cameraCell);
  DrawBoardChrome(0, [](int seat) { return SeatTable[seat] == CurrentMaster ? 8 : 0; });
}

double MedianMs(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Bench(int frames) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> draw, copy;
  A_SURFACE target;
  CreateSurface(&target, SCREEN_WIDTH, SCREEN_HEIGHT);
  for (int i = 0; i < frames; ++i) {
    FullRedraw = 1;
    auto t0 = Clock::now();
    DrawBoardMap(BoardMap.cameraCell);
    auto t1 = Clock::now();
    std::memcpy(target.pixels, BackSurface.pixels, static_cast<size_t>(BackSurface.stride) * SCREEN_HEIGHT);
    auto t2 = Clock::now();
    draw.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    copy.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  FreeSurface(&target);
  int objects = CountMapObjects();
  const double d = MedianMs(draw), c = MedianMs(copy);
  std::printf("map %d: %d objects, %d x %d cells, camera %d; %d frames: DrawBoardMap median %.3f ms, "
              "800x600 back-buffer copy median %.3f ms, ratio %.1f\n",
              GameState.map, objects, BoardMap.columns, BoardMap.rows, BoardMap.cameraCell, frames, d, c,
              c > 0 ? d / c : 0.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  Options o;
  o.gameDir = argv[1];
  o.map = std::atoi(argv[2]);
  o.prefix = argv[3];
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--camera" && i + 2 < argc) {
      o.cameras.emplace_back(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
      i += 2;
    } else if (a == "--overview") {
      o.overview = true;
    } else if (a == "--full") {
      o.full = true;
    } else if (a == "--reference") {
      o.reference = true;
    } else if (a == "--bench" && i + 1 < argc) {
      o.bench = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  setenv("LR_BACKEND", "headless", 0);
  plat::set_data_dir(o.gameDir);
  const std::string scratch = o.prefix + "_files";
  std::string mk = "mkdir -p '" + scratch + "/history'";
  if (std::system(mk.c_str()) != 0) return 1;
  plat::set_write_dir(scratch);
  CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
  CreateSurface(&ScreenCopy, SCREEN_WIDTH, SCREEN_HEIGHT);
  InstallBoardLinks();
  GameState.stage = -1;
  int32_t seats[4] = {0, 1, 2, 3};
  if (StartFreeGame(seats, 0, o.map, 0, -1) != 1) {
    std::fprintf(stderr, "lr_mapshot: map %d could not be set up\n", o.map);
    FreeSurface(&ScreenCopy);
    FreeSurface(&BackSurface);
    return 1;
  }
  if (o.full) FillCities();
  if (o.reference) UseGroundLayer(false);
  bool ok = true;
  if (o.cameras.empty()) o.cameras.emplace_back(BoardMap.cameraCell & (BoardMap.width - 1), BoardMap.cameraCell >> BoardMap.widthShift);
  for (auto [x, y] : o.cameras) {
    CenterViewOnCell(y * BoardMap.width + x);
    DrawScreen();
    char name[512];
    std::snprintf(name, sizeof name, "%s_c%02d_%02d.tga", o.prefix.c_str(), x, y);
    BackSurface.set_clip(nullptr);
    if (!BackSurface.save_tga(name)) {
      std::fprintf(stderr, "lr_mapshot: cannot write %s\n", name);
      ok = false;
    }
  }
  if (o.bench > 0) {
    CenterViewOnCell(o.cameras[0].second * BoardMap.width + o.cameras[0].first);
    Bench(o.bench);
  }
  // What the end of a game frees, in the game's order.
  FreeBuildingPictures();
  FreeBoardPictures();
  FreeGameResources();
  if (o.overview) {
    BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x1084);
    ScreenCopy.set_clip(nullptr);
    ScreenCopy.blit(0, 0, &BackSurface, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    MapViewScreen v;
    if (!OpenMapView(o.map, &v)) {
      std::fprintf(stderr, "lr_mapshot: the overview of map %d could not be opened\n", o.map);
      ok = false;
    }
    FullRedraw = 1;
    DrawMapViewScreen(&v);
    CloseMapView(&v);
    char name[512];
    std::snprintf(name, sizeof name, "%s_overview.tga", o.prefix.c_str());
    BackSurface.set_clip(nullptr);
    if (!BackSurface.save_tga(name)) {
      std::fprintf(stderr, "lr_mapshot: cannot write %s\n", name);
      ok = false;
    }
  }
  FreeSurface(&ScreenCopy);
  FreeSurface(&BackSurface);
  return ok ? 0 : 1;
}
