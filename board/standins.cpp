#include "board/standins.h"

#include <cstdio>
#include <cstdlib>

#include "a_lib/a_util.h"
#include "board/board_map.h"
#include "board/board_pictures.h"
#include "board/game_state.h"
#include "board/map_objects.h"
#include "board/screens.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "platform/input.h"

int32_t ViewOriginX = 0, ViewOriginY = 0, CameraColumn = 0, CameraRow = 0;

// ---- Map view ------------------------------------------------------------------------------------

void CenterViewOnCell(int32_t cell) {
  if (cell < 0 || BoardMap.width <= 0) return;
  BoardMap.cameraCell = cell;
  RecenterView();
}

void RecenterView() {
  const int32_t cell = BoardMap.cameraCell;
  CameraColumn = cell & (BoardMap.width - 1);
  CameraRow = cell >> BoardMap.widthShift;
  ViewOriginX = (CameraColumn - CameraRow) * BoardMap.cellHeight;
  ViewOriginY = (((CameraColumn + CameraRow + 1000) * BoardMap.cellHeight) >> 1) - 500 * BoardMap.cellHeight;
}

// ---- Calendar and turns ------------------------------------------------------------------------

void ComputeGameDate(GameDateRecord* date, int32_t dayCount) {
  const int32_t n = dayCount + GameState.startDayOffset;
  date->day = n % 30 + 1;
  date->month = (n / 30) % 12 + 1;
  date->year = GameState.startYear + n / 360;
}

void NextTurn() {
  for (int tries = 0; tries < kSeatCount; ++tries) {
    GameState.turnSeat = (GameState.turnSeat + 1) % kSeatCount;
    const int m = SeatTable[GameState.turnSeat];
    if (m >= 0 && !MasterRecords[m].eliminated) break;
  }
  CurrentMaster = SeatTable[GameState.turnSeat];
}

void PlayMusicTrack(int track, int loop) {
  char path[32];
  std::snprintf(path, sizeof path, "bgm\\%03d.mp3", track);
  SoundManager.PlayMusic(path, loop);
}

// ---- Not in the program yet: nothing to do -----------------------------------------------------

void ShowStageIntro(int) {}
void RefreshBuildingPictures() {}
void RefreshGeneralPortraits() {}
void FreeGeneralPortraits() {}
void CheckCellKind10() {}
void ListExclusiveMethodUsers() {}
void RecomputeAllBuildingInfluence() {}
void RecomputeBuildingInfluence(int) {}
void LoadKongfuData(int) {}
void LoadBookTable(int) {}
int LoadMenu(int) { return -1; }
void RunSystemMenu(int) {}
void ShowScoreBoard(int, int) {}
void ShowNetGameEnd() {}

int FreeGameSetup(int32_t seats[4], int32_t* king, int32_t* map, int32_t* victoryKind, int32_t* victoryParam) {
  // Until the free-game screen exists: the first four kings on map 0, with the stage's own goal.
  for (int s = 0; s < 4; ++s) seats[s] = s;
  *king = 0;
  *map = 0;
  char value[64];
  Stage.GetStageKey(value, sizeof value, kFreeStageBase, "Condition");
  int32_t condition[2] = {0, -1};
  TextFileReader::BracketInts(value, '[', condition, 2, 0);
  *victoryKind = condition[0];
  *victoryParam = condition[1];
  return 1;
}

// ---- The board loop until it is built: the board shown until a click or Esc ---------------------

namespace {

void DrawBoardView() {
  const int32_t left = ViewOriginX + BoardMap.originPictureX - BoardMap.cameraScreenX + BoardMap.viewLeft;
  const int32_t top = ViewOriginY + BoardMap.originPictureY - BoardMap.cameraScreenY + BoardMap.viewTop;
  BackSurface.set_clip(nullptr);  // the screens leave their last clip behind
  BackSurface.fill_rect(0, 0, 800, 600, 0);
  if (BoardPicture.width > 0)
    BackSurface.blit(BoardMap.viewLeft, BoardMap.viewTop, &BoardPicture, left, top,
                         BoardMap.viewRight - BoardMap.viewLeft, BoardMap.viewBottom - BoardMap.viewTop);
  // The objects in their draw order: cities, venues, signs and gates, then the pieces.
  for (int i = 0; i < CountMapObjects(); ++i) {
    const MapObjectRecord& o = MapObjects[i];
    const int32_t c = o.cell & (BoardMap.width - 1), r = o.cell >> BoardMap.widthShift;
    const int32_t sx = (c - r) * BoardMap.cellHeight - ViewOriginX + BoardMap.cameraScreenX;
    const int32_t sy = (c + r) * BoardMap.cellHeight / 2 - ViewOriginY + BoardMap.cameraScreenY;
    if (sx < -200 || sy < -200 || sx > 1000 || sy > 800) continue;
    switch (o.kind) {
      case kObjCity: {
        const int city = ObjectCityTable[i].city;
        const int level = city >= 0 ? CityRecords[city].level : 0;
        RedrawFrame(&BoardPictures[PIC_MAP_GROUND], o.frame + 24 * level, sx, sy);
        RedrawFrame(&BoardPictures[PIC_MAP_GROUND], o.frame + 24 * level + 1, sx, sy);
        break;
      }
      case kObjVenue:
        RedrawFrame(&BoardPictures[PIC_MAP_PUBLIC], o.frame, sx, sy);
        break;
      case kObjSign:
      case kObjGate:
        RedrawFrame(&BoardPictures[PIC_MAP_MAPOBJ], o.animFrame + o.frame, sx, sy);
        break;
      case kObjPiece:
        if (o.frame >= 0 && o.frame < MASTER_COUNT && PiecePictures[o.frame].frames)
          RedrawFrame(&PiecePictures[o.frame], MasterRecords[o.frame].facing * 8, sx, sy);
        break;
      default:
        break;
    }
  }
  // The board's frame and panel over everything outside the view, with the seated masters' heads.
  const PictureSet* frame = &BoardPictures[PIC_MAINFRAME];
  BackSurface.set_clip(nullptr);
  BackSurface.fill_rect(0, BoardMap.viewBottom, 800, 600 - BoardMap.viewBottom, 0);
  RedrawFrame(frame, 0, 0, 0);
  RedrawFrame(frame, 1, 0, 7);
  RedrawFrame(frame, 2, 793, 7);
  RedrawFrame(frame, 3, 0, 449);
  RedrawFrame(frame, 4, 0, 458);
  for (int s = 0; s < kSeatCount; ++s)
    if (SeatTable[s] >= 0 && HeadPictures[SeatTable[s]].frames)
      RedrawFrame(&HeadPictures[SeatTable[s]], SeatTable[s] == CurrentMaster ? 8 : 0, -19 + 99 * s + 20, 474);
}

}  // namespace

void BoardLoop() {
  DumpGameState(GameState.storyGame ? "story" : "free");
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorVisible = 1;
  plat::async_key_state(plat::key::Escape);  // forget an Esc pressed before the board opened
  const uint32_t start = GameClock();
  for (;;) {
    PollInput();
    if (InputState.LeftButton == 2 || plat::async_key_state(plat::key::Escape)) break;
    // Nothing is played yet: the board closes by itself after half a minute.
    if (GameClock() - start > 30000) break;
    FullRedraw = 1;
    DrawBoardView();
    PresentFrame(&CursorPictures, CursorFrame);
  }
  EndPress();
}

void DumpGameState(const char* label) {
  const char* path = std::getenv("LR_STATE_DUMP");
  if (!path || !*path) return;
  FILE* f = std::fopen(path, "a");
  if (!f) return;
  std::fprintf(f, "game %s\n", label);
  std::fprintf(f, "state story %d master %d stage %d map %d turnSeat %d victoryKind %d victoryParam %d year %d offset %d\n",
               GameState.storyGame, GameState.chosenMaster, GameState.stage, GameState.map, GameState.turnSeat,
               GameState.victoryKind, GameState.victoryParam, GameState.startYear, GameState.startDayOffset);
  std::fprintf(f, "seats %d %d %d %d\n", SeatTable[0], SeatTable[1], SeatTable[2], SeatTable[3]);
  std::fprintf(f, "board width %d height %d columns %d rows %d camera %d picture %d %d\n", BoardMap.width,
               BoardMap.height, BoardMap.columns, BoardMap.rows, BoardMap.cameraCell, BoardMap.pictureWidth,
               BoardMap.pictureHeight);
  for (int32_t m : SeatTable)
    if (m >= 0)
      std::fprintf(f, "master %d cell %d facing %d controller %d\n", m, MasterRecords[m].cell, MasterRecords[m].facing,
                   MasterRecords[m].controller);
  for (int i = 0; i < CountMapObjects(); ++i)
    std::fprintf(f, "object %d kind %d frame %d cell %d size %d city %d\n", i, MapObjects[i].kind, MapObjects[i].frame,
                 MapObjects[i].cell, MapObjects[i].size, ObjectCityTable[i].city);
  if (CellStates) {
    for (int32_t c = 0; c < BoardCellCount(); ++c)
      if (CellStates[c].kind != kCellPlain)
        std::fprintf(f, "cell %d kind %d road %d\n", c, CellStates[c].kind, MapCells[c].roadCode);
  }
  std::fprintf(f, "end\n");
  std::fclose(f);
}
