// The board's picture sets (loaded with the first game after the start menu) and the pictures of a
// stage: the board picture, the map's own object pictures and the seated masters' pieces and heads.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "foundation/picture_helpers.h"
#include "foundation/records.h"

enum BoardPictureId {
  PIC_MAP_GRID,
  PIC_MAP_GROUND,
  PIC_MAP_PUBLIC,
  PIC_MAP_MAPOBJ,
  PIC_MAP_FLAG,
  PIC_MAINFRAME,
  PIC_CLOCK,
  PIC_METHOD,
  PIC_HINTBUILDING,
  PIC_DIGITAL,
  PIC_GROUND,
  PIC_GROUNDEFFECT,
  PIC_CITYEFFECT,
  PIC_EFFECT45,
  PIC_EFFECT46,
  PIC_EFFECT47,
  PIC_EFFECT48,
  PIC_EFFECT49,
  PIC_POPWIN,
  BOARD_PICTURE_COUNT
};
extern const char* const BoardPictureNames[BOARD_PICTURE_COUNT];
extern PictureSet BoardPictures[BOARD_PICTURE_COUNT];
extern A_SURFACE PanelSurface;  // the size of frame 4 of "interface\mainframe"
extern int32_t BoardPicturesLoaded;

extern A_SURFACE BoardPicture;  // "map\map%.3d.pic"
extern PictureSet MapObjectPictures;  // "map\obj%.3d", when the map has them
extern int32_t ObjectPicturesLoaded;
extern PictureSet PiecePictures[MASTER_COUNT];
extern PictureSet HeadPictures[MASTER_COUNT];

void LoadBoardPictures();
void FreeBoardPictures();
// The stage's pictures; pictureWidth and pictureHeight of the map header become the board
// picture's size.
void LoadStagePictures();
void FreeStagePictures();
