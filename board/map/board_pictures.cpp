/*
 * Loads and frees two groups of pictures: the sets shared by all stages, and those of the current
 * stage. The shared group is guarded by one loaded flag, while stage pictures are judged by their
 * own frames, flag or width. Either loader first releases what its group still holds, so calling
 * it again is allowed. GameState.map and SeatTable must be set before the stage pictures are
 * loaded, because file names and slots come from them.
 */
#include "board/map/board_pictures.h"

#include <cstdio>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/map/board_map.h"
#include "board/map/map_draw.h"
#include "board/game_state.h"

// The order must follow BoardPictureId, as the loaders use one index for both the name and the
// set.
const char* const BoardPictureNames[BOARD_PICTURE_COUNT] = {
    "map\\grid",          "map\\ground",           "map\\public",         "map\\mapobj",
    "map\\flag",          "interface\\mainframe",  "interface\\clock",    "interface\\method",
    "interface\\hintbuilding", "interface\\digital", "interface\\ground",  "interface\\groundeffect",
    "interface\\cityeffect", "map\\effect45",      "map\\effect46",       "map\\effect47",
    "map\\effect48",      "map\\effect49",         "interface\\popwin"};
PictureSet BoardPictures[BOARD_PICTURE_COUNT];
A_SURFACE PanelSurface;
int32_t BoardPicturesLoaded = 0;

A_SURFACE BoardPicture;
PictureSet MapObjectPictures;
int32_t ObjectPicturesLoaded = 0;
PictureSet PiecePictures[MASTER_COUNT];
PictureSet HeadPictures[MASTER_COUNT];

void LoadBoardPictures() {
  if (BoardPicturesLoaded) FreeBoardPictures();
  for (int i = 0; i <= PIC_CLOCK; ++i) LoadPictureSet(&BoardPictures[i], BoardPictureNames[i], -1, 0);
  // The panel's scratch surface takes the size of the panel frame.
  const A_PIC_FRAME* panel = SetFrame(&BoardPictures[PIC_MAINFRAME], 4);
  CreateSurface(&PanelSurface, panel ? panel->width : 1, panel ? panel->height : 1);
  for (int i = PIC_METHOD; i < BOARD_PICTURE_COUNT; ++i) LoadPictureSet(&BoardPictures[i], BoardPictureNames[i], -1, 0);
  BoardPicturesLoaded = 1;
}

// Releases in the reverse of the loading order, with the panel surface between the two runs of
// sets.
void FreeBoardPictures() {
  if (!BoardPicturesLoaded) return;
  for (int i = BOARD_PICTURE_COUNT - 1; i > PIC_CLOCK; --i)
    if (BoardPictures[i].frames) FreePictureSet(&BoardPictures[i]);
  FreeSurface(&PanelSurface);
  for (int i = PIC_CLOCK; i >= 0; --i)
    if (BoardPictures[i].frames) FreePictureSet(&BoardPictures[i]);
  BoardPicturesLoaded = 0;
}

void LoadStagePictures() {
  // A stage start that was not preceded by FreeGameResources must not load over live pictures.
  FreeStagePictures();
  char name[64];
  std::snprintf(name, sizeof name, "map\\map%03d.pic", GameState.map);
  LoadTgaSurface(&BoardPicture, name);
  UseGroundLayer(true);
  std::snprintf(name, sizeof name, "map\\obj%03d.pic1", GameState.map);
  if (a_file_exists(name)) {
    std::snprintf(name, sizeof name, "map\\obj%03d", GameState.map);
    LoadPictureSet(&MapObjectPictures, name, -1, 0);
    // Taken from the frames rather than from the file's presence, so a load that yielded nothing
    // is not freed later.
    ObjectPicturesLoaded = MapObjectPictures.frames != nullptr;
  } else {
    ObjectPicturesLoaded = 0;
  }
  BoardMap.pictureWidth = BoardPicture.width;
  BoardMap.pictureHeight = BoardPicture.height;
  for (int32_t m : SeatTable) {
    if (m < 0) continue;
    // The file is chosen by the master's general, but the slot by the master's own number.
    const int g = MasterRecords[m].ownGeneral;
    std::snprintf(name, sizeof name, "man\\master%03d", g);
    LoadPictureSet(&PiecePictures[m], name, -1, 0);
    std::snprintf(name, sizeof name, "man\\masterhead%03d", g);
    LoadPictureSet(&HeadPictures[m], name, -1, 0);
  }
}

void FreeStagePictures() {
  // Walks all masters instead of SeatTable, so pictures are released even if the seating has
  // changed since they were loaded.
  for (int m = 0; m < MASTER_COUNT; ++m) {
    if (PiecePictures[m].frames) FreePictureSet(&PiecePictures[m]);
    if (HeadPictures[m].frames) FreePictureSet(&HeadPictures[m]);
  }
  if (ObjectPicturesLoaded) FreePictureSet(&MapObjectPictures);
  ObjectPicturesLoaded = 0;
  UseGroundLayer(false);
  if (BoardPicture.width > 0) FreeSurface(&BoardPicture);
}
