// The free-game set-up screen: its rules (seating kings by drag and drop, the map and win-line
// choice) and its screen loop.
#include "board/screens/free_setup.h"

#include <cstdio>
#include <cstring>

#include "a_lib/a_file.h"
#include "a_lib/a_pic.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/map/map_overview.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"

FreeSetupMemory FreeSetupMemo;

namespace {

constexpr int kSoundPress = 0, kSoundCancel = 1;
constexpr int32_t kTextColour = 0x7FDA;
// Picture frames of "interface\freeview".
constexpr int kFrameBack = 0, kFrameViewMap = 40, kFrameStart = 42, kFrameCancel = 44, kFrameHoverMark = 46,
              kFrameListPlace = 47, kFrameEmptySeat = 48, kFrameKingBanner = 53, kFrameMapPreview = 60,
              kFrameMarkOff = 75, kFrameMarkOn = 76, kFrameViewMapOff = 77, kFrameStartOff = 78;
constexpr int kMainframeEmptySeat = 57;
constexpr int kPanelX = 515, kPanelY = 80, kPanelW = 277, kPanelH = 465;
constexpr int kSeatUpperY = 17, kSeatLowerY = 270, kSeatW = 108, kSeatUpperH = 260, kSeatLowerH = 170;

int32_t SeatX(int k) { return 17 + 122 * k; }
int32_t MapButtonY(int m) { return 109 + 32 * m; }

// What the screen owns while it runs.
struct FreeSetupScreen {
  PictureSet freeview, general7, mainframe;
  A_SURFACE upper[kFreeSeats], lower[kFreeSeats], panel;
  ButtonRecord cancel, start, viewMap, maps[kFreeMapCount];
  int startLive = -1, viewLive = -1;  // the looks drawn last (-1 none yet)
};

void DrawOn(A_SURFACE* s, const PictureSet* set, int frame, int32_t x, int32_t y) {
  if (const A_PIC_FRAME* f = SetFrame(set, frame)) f->draw_frame(s, x, y);
}

void ClearSeat(FreeSetupScreen& v, int k) {
  DrawOn(&v.upper[k], &v.freeview, kFrameBack, -SeatX(k), -kSeatUpperY);
  DrawOn(&v.lower[k], &v.freeview, kFrameBack, -SeatX(k), -kSeatLowerY);
  DrawOn(&v.upper[k], &v.mainframe, kMainframeEmptySeat, 42, 39);
  DrawOn(&v.upper[k], &v.freeview, kFrameEmptySeat, 49, 64);
}

void DrawKingPortrait(FreeSetupScreen& v, int king, int k) {
  DrawOn(&v.upper[k], &v.freeview, kFrameKingBanner + king, 15, 42);
  DrawOn(&v.upper[k], &v.general7, king, 42, 38);
}

// The king's description in columns of 20 bytes, read from the right.
void DrawKingText(FreeSetupScreen& v, int king, int k) {
  const char* text = KingDescriptions[king];
  const int32_t len = static_cast<int32_t>(std::strlen(text));
  const std::vector<int32_t> starts = WrapStarts(text, len, 20);
  Writer.SetFont(&GameFont(FONT_YKAI13));
  for (size_t c = 0; c < starts.size(); ++c) {
    const int32_t end = c + 1 < starts.size() ? starts[c + 1] : len;
    char column[32];
    const int32_t n = end - starts[c] < 31 ? end - starts[c] : 31;
    std::memcpy(column, text + starts[c], static_cast<size_t>(n));
    column[n] = 0;
    Writer.DrawVerticalText(column, 78 - 18 * static_cast<int32_t>(c), 10, 15, kTextColour, -1, &v.lower[k]);
  }
}

void RedrawSeatText(FreeSetupScreen& v, int king, int k) {
  DrawOn(&v.lower[k], &v.freeview, kFrameBack, -SeatX(k), -kSeatLowerY);
  DrawKingText(v, king, k);
}

void DrawSeatKing(FreeSetupScreen& v, FreeSetupState& s, int king, int k) {
  PictureSet digital;
  LoadPictureSet(&digital, "interface\\digital", -1, 0);
  DrawOn(&v.upper[k], &v.freeview, kFrameBack, -SeatX(k), -kSeatUpperY);
  DrawKingPortrait(v, king, k);
  DrawKingText(v, king, k);
  s.mapUsable = LoadFreeMapStage(FreeSetupMemo.chosenMap);
  if (s.mapPressed) {
    const int32_t values[5] = {Masters.GetCash(king), Masters.GetSoldiers(king), Masters.GetFame(king),
                               Masters.CountGenerals(king, 1), Masters.CountCities(king)};
    for (int i = 0; i < 5; ++i) DrawSpriteNumber(&v.upper[k], &digital, values[i], 84, 154 + 20 * i, 10, -8, 0);
  }
  FreePictureSet(&digital);
}

void ShowMapInfo(FreeSetupScreen& v, int map, int chosen) {
  DrawOn(&v.panel, &v.freeview, kFrameBack, -kPanelX, -kPanelY);
  DrawOn(&v.panel, &v.freeview, 3 * map + 3, 186, 32 * map + 29);
  DrawOn(&v.panel, &v.freeview, kFrameMapPreview + map, 38, 33);
  LoadMapInfo(map);
  LoadMapWinLines(map);
  LoadMapNotices(map);
  Writer.SetFont(&GameFont(FONT_YKAI13));
  Writer.DrawTextOn(MapSizeText, 67, 77, kTextColour, &v.panel);
  Writer.DrawTextOn(MapCastleText, 67, 98, kTextColour, &v.panel);
  Writer.DrawTextOn(MapNeutralText, 72, 118, kTextColour, &v.panel);
  for (int i = 0; i < kMapNotices; ++i) Writer.DrawTextOn(MapNotices[i].text, 31, 164 + 18 * i, kTextColour, &v.panel);
  for (int i = 0; i < kMapWinLines; ++i) {
    Writer.DrawTextOn(MapWinLines[i].text, 35, 286 + 20 * i, kTextColour, &v.panel);
    DrawOn(&v.panel, &v.freeview, i == chosen - 1 ? kFrameMarkOn : kFrameMarkOff, 20, 286 + 20 * i);
  }
}

void MarkSeatDirty(FreeSetupScreen& v, int k) {
  MarkSurfaceDirty(&v.upper[k], SeatX(k), kSeatUpperY);
  MarkSurfaceDirty(&v.lower[k], SeatX(k), kSeatLowerY);
}
void MarkCursorDirty() {
  AddDirtyRect(InputState.CursorX - 60, InputState.CursorY - 60, InputState.CursorX + 80, InputState.CursorY + 100);
}
void MarkListDirty() { AddDirtyRect(14, 461, 500, 600); }

int SeatUnderCursor() {
  for (int k = 0; k < kFreeSeats; ++k)
    if (MouseInRect(13 + 125 * k, 17, 122 + 125 * k, 160)) return k;
  return -1;
}
int KingUnderCursor() {
  for (int K = 0; K < kFreeKingCount; ++K)
    if (MouseInRect(25 + 70 * K, 476, 66 + 70 * K, 554)) return K;
  return -1;
}
int WinLineUnderCursor() {
  for (int n = 0; n < kMapWinLines; ++n)
    if (MouseInRect(534, 361 + 20 * n, 667, 376 + 20 * n)) return n;
  return -1;
}

void OpenScreen(FreeSetupScreen& v) {
  LoadPictureSet(&v.freeview, "interface\\freeview", -1, 0);
  LoadPictureSet(&v.general7, "interface\\general7", -1, 0);
  LoadPictureSet(&v.mainframe, "interface\\mainframe", -1, 0);
  v.cancel = MakeButton(654, 553, kFrameCancel, 1, 2, 100);
  v.start = MakeButton(543, 553, kFrameStart, 1, 2, 100);
  v.viewMap = MakeButton(557, 497, kFrameViewMap, 1, 2, 100);
  for (int m = 0; m < kFreeMapCount; ++m) v.maps[m] = MakeButton(701, MapButtonY(m), 1 + 3 * m, 1, 2, 100);
  for (int k = 0; k < kFreeSeats; ++k) {
    CreateSurface(&v.upper[k], kSeatW, kSeatUpperH);
    CreateSurface(&v.lower[k], kSeatW, kSeatLowerH);
    ClearSeat(v, k);
  }
  CreateSurface(&v.panel, kPanelW, kPanelH);
  DrawOn(&v.panel, &v.freeview, kFrameBack, -kPanelX, -kPanelY);
}

void CloseScreen(FreeSetupScreen& v) {
  FreePictureSet(&v.freeview);
  for (int k = 0; k < kFreeSeats; ++k) {
    FreeSurface(&v.upper[k]);
    FreeSurface(&v.lower[k]);
  }
  FreeSurface(&v.panel);
  FreePictureSet(&v.general7);
  FreePictureSet(&v.mainframe);
}

void RecomputeHuman(FreeSetupState* s) {
  const int32_t first = FreeSeatKing(s, 0);
  s->humanSeatFilled = first >= 0;
  s->humanKing = first >= 0 ? first : 0;
}

void DrawScreen(FreeSetupScreen& v, const FreeSetupState& s) {
  int hoverMap = -1;
  for (int m = 0; m < kFreeMapCount; ++m)
    if (MouseInFrame(&v.freeview, v.maps[m].frame, v.maps[m].x, v.maps[m].y)) hoverMap = m;
  RedrawFrame(&v.freeview, kFrameBack, 0, 0);
  for (int K = 0; K < kFreeKingCount; ++K)
    if (s.kingFree[K]) RedrawFrame(&v.general7, K, 16 + 70 * K, 462);
  RedrawSurface(&v.panel, kPanelX, kPanelY);
  for (int k = 0; k < kFreeSeats; ++k) {
    RedrawSurface(&v.upper[k], SeatX(k), kSeatUpperY);
    RedrawSurface(&v.lower[k], SeatX(k), kSeatLowerY);
  }
  if (s.dragged < 0) {
    for (int m = 0; m < kFreeMapCount; ++m)
      if (DrawButton(&v.freeview, &v.maps[m], 1)) break;
    if (hoverMap >= 0) DrawFrameMarked(&v.freeview, kFrameHoverMark, v.maps[hoverMap].x - 2, v.maps[hoverMap].y - 2);
    // Start and view-map are drawn disabled while a click on them would do nothing.
    const int canStart = FreeSetupCanStart(&s), canView = s.mapPressed ? 1 : 0;
    if (canStart != v.startLive) MarkFrameDirty(&v.freeview, kFrameStartOff, v.start.x, v.start.y);
    if (canView != v.viewLive) MarkFrameDirty(&v.freeview, kFrameViewMapOff, v.viewMap.x, v.viewMap.y);
    v.startLive = canStart;
    v.viewLive = canView;
    if (!canStart) RedrawFrame(&v.freeview, kFrameStartOff, v.start.x, v.start.y);
    if (!canView) RedrawFrame(&v.freeview, kFrameViewMapOff, v.viewMap.x, v.viewMap.y);
    DrawButton(&v.freeview, &v.cancel, 1);
    DrawButton(&v.freeview, &v.start, canStart);
    DrawButton(&v.freeview, &v.viewMap, canView);
  } else {
    DrawFrameMarked(&v.freeview, kFrameListPlace, 70 * (s.dragged + 1) - 58, 563);
    DrawFrameMarked(&v.general7, s.dragged, InputState.CursorX, InputState.CursorY);
  }
  PresentFrame(&CursorPictures, CursorFrame);
}

}  // namespace

// ---- Rules ---------------------------------------------------------------------------------------

void FreeSetupReset(FreeSetupState* s) {
  *s = FreeSetupState{};
  for (int K = 0; K < kFreeKingCount; ++K) {
    s->kingFree[K] = 1;
    s->kingSeat[K] = 0;
  }
}

int32_t FreeSeatKing(const FreeSetupState* s, int seat) {
  for (int K = 0; K < kFreeKingCount; ++K)
    if (s->kingSeat[K] == seat + 1) return K;
  return -1;
}

int FreeSetupPressKing(FreeSetupState* s, int king) {
  s->interactive = 1;
  if (s->dragged >= 0 || king < 0 || king >= kFreeKingCount || !s->kingFree[king]) return 0;
  s->dragged = king;
  s->kingFree[king] = 0;
  return 1;
}

int FreeSetupPressSeat(FreeSetupState* s, int seat) {
  s->interactive = 1;
  if (s->dragged >= 0 || seat < 0 || seat >= kFreeSeats) return -1;
  const int32_t king = FreeSeatKing(s, seat);
  if (king < 0) return -1;
  s->kingSeat[king] = 0;
  s->dragged = king;
  RecomputeHuman(s);
  // Picked up from a seat: the release of this press does not seat it again.
  s->interactive = 0;
  return king;
}

int FreeSetupReleaseOverSeat(FreeSetupState* s, int seat) {
  int seated = 0;
  if (s->dragged >= 0 && s->interactive) {
    if (seat >= 0 && seat < kFreeSeats) {
      const int32_t former = FreeSeatKing(s, seat);
      if (former >= 0) {
        s->kingSeat[former] = 0;
        s->kingFree[former] = 1;
      }
      s->kingSeat[s->dragged] = seat + 1;
      s->dragged = -1;
      seated = 1;
    }
    RecomputeHuman(s);
  }
  s->interactive = 0;
  return seated;
}

void FreeSetupRightRelease(FreeSetupState* s) {
  if (s->dragged < 0) return;
  s->kingFree[s->dragged] = 1;
  s->kingSeat[s->dragged] = 0;
  s->dragged = -1;
  RecomputeHuman(s);
}

void FreeSetupPressMap(FreeSetupState* s, int map) {
  s->mapPressed = 1;
  FreeSetupMemo.lastPressedMap = map;
  FreeSetupMemo.chosenMap = map;
  s->victoryKind = 0;
  s->victoryParam = -1;
  s->winLine = 0;
}

int FreeSetupChooseWinLine(FreeSetupState* s, int n) {
  // Rows the map file did not fill would carry another map's condition: they cannot be chosen.
  if (n < 0 || n >= MapWinLineCount) return 0;
  s->victoryKind = MapWinLines[n].kind;
  s->victoryParam = MapWinLines[n].parameter;
  s->winLine = n + 1;
  return 1;
}

int FreeSetupCanStart(const FreeSetupState* s) {
  if (!s->mapPressed || !s->mapUsable || FreeSeatKing(s, 0) < 0) return 0;
  for (int k = 1; k < kFreeSeats; ++k)
    if (FreeSeatKing(s, k) >= 0) return 1;
  return 0;
}

void FreeSetupFillChoice(const FreeSetupState* s, FreeGameChoice* c) {
  for (int k = 0; k < kFreeSeats; ++k)
    if (const int32_t K = FreeSeatKing(s, k); K >= 0) c->seats[k] = K;
  c->humanKing = s->humanKing;
  c->map = FreeSetupMemo.chosenMap;
  c->victoryKind = s->victoryKind;
  c->victoryParam = s->victoryParam;
}

int LoadFreeMapStage(int map) {
  if (map < 0 || map >= kFreeMapCount) return 0;
  const int stage = map + kFreeStageBase;
  char name[64];
  std::snprintf(name, sizeof name, "map\\data\\%03d_map%03d.dat", stage, map);
  A_FILE file;
  MapHeader header{};
  const bool read = file.open_read(name) && file.read(&header, sizeof header) == static_cast<int32_t>(sizeof header);
  file.close();
  int ok = 0;
  if (read && CheckMapHeader(header).empty()) {
    BoardMap = header;
    ok = 1;
  }
  Stage.LoadGenerals(stage);
  Stage.LoadCities(stage);
  Stage.LoadMasters(stage);
  return ok;
}

// ---- The screen ----------------------------------------------------------------------------------

int FreeGameSetup(int32_t seats[4], int32_t* king, int32_t* map, int32_t* victoryKind, int32_t* victoryParam) {
  FreeSetupState s;
  FreeSetupReset(&s);
  FreeSetupScreen v;
  OpenScreen(v);
  LoadKingNames();
  *map = FreeSetupMemo.chosenMap;
  ResetInput();
  FullRedraw = 1;
  CursorFrame = 0;
  CursorVisible = 1;
  int result = -1;
  int holding = 0;  // the left button has been down since an earlier frame
  while (result < 0) {
    PollInput();
    if (InputState.LeftButton == 1) {
      if (!holding) {
        holding = 1;
        // The first frame of a press: on a king, a seat or a win line it is an interactive press.
        const int K = KingUnderCursor(), seat = SeatUnderCursor(), line = WinLineUnderCursor();
        if (K >= 0 || seat >= 0 || line >= 0) {
          s.interactive = 1;
          if (K >= 0 && FreeSetupPressKing(&s, K)) {
            CursorVisible = 0;
            MarkListDirty();
            MarkCursorDirty();
          } else if (seat >= 0 && FreeSetupPressSeat(&s, seat) >= 0) {
            ClearSeat(v, seat);
            MarkSeatDirty(v, seat);
            CursorVisible = 0;
          }
        }
      }
      if (ButtonPressed(&v.freeview, &v.cancel)) SoundManager.PlaySoundEffect(kSoundCancel, 1);
      if (ButtonPressed(&v.freeview, &v.start, FreeSetupCanStart(&s))) SoundManager.PlaySoundEffect(kSoundPress, 1);
      if (ButtonPressed(&v.freeview, &v.viewMap, s.mapPressed)) SoundManager.PlaySoundEffect(kSoundPress, 1);
      if (s.dragged < 0)
        for (int m = 0; m < kFreeMapCount; ++m)
          if (ButtonPressed(&v.freeview, &v.maps[m])) SoundManager.PlaySoundEffect(kSoundPress, 1);
    } else if (InputState.LeftButton == 2) {
      holding = 0;
      if (s.dragged >= 0 && s.interactive) {
        const int seat = SeatUnderCursor();
        const int32_t former = seat >= 0 ? FreeSeatKing(&s, seat) : -1;
        const int32_t K = s.dragged;
        if (FreeSetupReleaseOverSeat(&s, seat)) {
          if (former >= 0) MarkListDirty();
          DrawSeatKing(v, s, K, seat);
          RedrawSeatText(v, K, seat);
          MarkSeatDirty(v, seat);
          MarkCursorDirty();
          CursorVisible = 1;
        }
      } else {
        const int line = s.interactive && s.dragged < 0 ? WinLineUnderCursor() : -1;
        s.interactive = 0;
        if (ButtonClicked(&v.freeview, &v.cancel)) {
          s.cancel = 1;
          CursorVisible = 0;
        } else if (FreeSetupCanStart(&s) && ButtonClicked(&v.freeview, &v.start)) {
          s.start = 1;
        } else if (s.mapPressed && ButtonClicked(&v.freeview, &v.viewMap)) {
          ShowMapView(FreeSetupMemo.chosenMap);
          // The overview loaded the map's own stage; the seats' values come from it again.
          s.mapUsable = LoadFreeMapStage(FreeSetupMemo.chosenMap);
          FullRedraw = 1;
        } else if (s.dragged < 0) {
          bool mapClicked = false;
          for (int m = 0; m < kFreeMapCount && !mapClicked; ++m)
            if (ButtonClicked(&v.freeview, &v.maps[m])) {
              // The map switches on a click (pressed and released on its button), the same moment
              // the panel shows it: a press released elsewhere chooses nothing.
              FreeSetupPressMap(&s, m);
              mapClicked = true;
              *map = m;
              ShowMapInfo(v, m, 0);
              DrawOn(&v.panel, &v.freeview, kFrameMarkOn, 20, 286);
              s.mapUsable = LoadFreeMapStage(m);
              for (int k = 0; k < kFreeSeats; ++k)
                if (const int32_t K = FreeSeatKing(&s, k); K >= 0) DrawSeatKing(v, s, K, k);
              for (int k = 0; k < kFreeSeats; ++k) MarkSeatDirty(v, k);
              MarkSurfaceDirty(&v.panel, kPanelX, kPanelY);
              MarkCursorDirty();
            }
          if (!mapClicked && line >= 0 && s.mapPressed && FreeSetupChooseWinLine(&s, line)) {
            ShowMapInfo(v, FreeSetupMemo.chosenMap, s.winLine);
            MarkSurfaceDirty(&v.panel, kPanelX, kPanelY);
          }
        }
      }
      EndPress();
    } else {
      holding = 0;
    }
    if (InputState.RightButton == 2 && s.dragged >= 0) {
      FreeSetupRightRelease(&s);
      CursorVisible = 1;
      MarkListDirty();
      MarkCursorDirty();
    }
    if (s.dragged >= 0) MarkCursorDirty();
    if (s.start) {
      FreeGameChoice c{};
      for (int k = 0; k < kFreeSeats; ++k) c.seats[k] = seats[k];
      FreeSetupFillChoice(&s, &c);
      for (int k = 0; k < kFreeSeats; ++k) seats[k] = c.seats[k];
      *king = c.humanKing;
      *map = c.map;
      *victoryKind = c.victoryKind;
      *victoryParam = c.victoryParam;
      result = 1;
      break;
    }
    DrawScreen(v, s);
    if (s.cancel) result = 0;
  }
  CloseScreen(v);
  CursorVisible = 1;
  FullRedraw = 1;
  return result;
}
