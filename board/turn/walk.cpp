// Walking the current master's piece: sub-steps, slides, passing masters and cities, the forced
// walk, and the board frame drawn while the piece moves.
#include "board/turn/walk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/board_text.h"
#include "board/events/building_events.h"
#include "board/game_state.h"
#include "board/map/map_draw.h"
#include "board/map/map_objects.h"
#include "board/map/map_view.h"
#include "board/rules/walk_rules.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "board/events/personal_events.h"
#include "board/turn/board_chat.h"
#include "board/turn/board_screen.h"

WalkStateRecord WalkState = {};
SlideStateRecord SlideState = {};

namespace {

constexpr const char* kBoardMessages = "msg\\hx6v.msg";
// A walk never goes on longer than this many cells (a ring of free-step cells would not end); one
// that reaches it ends on the cell the piece stands on, as if its steps had run out.
constexpr int kMaxWalkCells = 1000;

int Speed() { return std::clamp<int32_t>(GameState.walkSpeed, 0, 5); }

int32_t KindOf(int32_t cell) { return BoardCellInMap(cell) && CellStates ? CellStates[cell].kind : kCellPlain; }

int32_t Column(int32_t cell) { return cell & (BoardMap.width - 1); }
int32_t Row(int32_t cell) { return cell >> BoardMap.widthShift; }
int32_t WalkerCell() { return WalkState.x + (WalkState.y << BoardMap.widthShift); }

void SetStepDeltas(int direction) {
  WalkState.stepX = kStepDeltaX[direction & 3];
  WalkState.stepY = kStepDeltaY[direction & 3];
}

// Waits out the sub-step delay of the walk speed, then draws and advances the animation frame.
// Sub-steps shorter than a frame are drawn only when a frame is due, so the piece keeps its pace.
void NextSubStep() {
  const uint32_t delay = static_cast<uint32_t>(kWalkDelayMs[Speed()]);
  while (GameClock() - WalkState.lastStep <= delay) plat::sleep_ms(1);
  if (FrameDue()) DrawBoardFrame();
  WalkState.animFrame = (WalkState.animFrame + 1) % 8;
  WalkState.lastStep = GameClock();
}

// The piece stands on a cell: record, object, camera.
void PutPiece(int master, int32_t cell) {
  MasterRecords[master].cell = cell;
  const int object = PieceObjectOfMaster(master);
  if (object >= 0) MoveMapObject(object, cell);
  BoardMap.cameraCell = cell;
  RecenterView();
}

// The city passing words rise with the piece while a development change shows.
void RaisePassMarks(int32_t units) {
  for (int c = 0; c < CITY_COUNT && CityRecords[c].exists; ++c) {
    CitySiteRecord& s = CitySiteRecords[c];
    if (!s.passApplied) continue;
    s.passRise += units;
    if (s.passRise >= 8) s.passApplied = 0;
  }
}

// A running slide advances one sub-step; 1 when it has arrived (the piece is then on its cell).
bool AdvanceSlide(int master) {
  SoundManager.PlaySoundEffect(SlideState.warp ? 17 : 15, 1);
  if (SlideState.progress >= SlideState.length) {
    PutPiece(master, SlideState.arrivalCell);
    WalkState.progress = 0;
    SlideState.linkActive = 0;
    SlideState.warp = 0;
    return true;
  }
  SlideState.progress = std::min(SlideState.length, SlideState.progress + kWalkUnits[Speed()]);
  return false;
}

// What a piece meets on the cell it just reached: a master sharing it, an event square, a city.
void CellReached(int master, int32_t cell) {
  PassMaster(master);
  const int32_t kind = KindOf(cell);
  if (PassedEventCellFlag && (kind == 11 || kind == 12)) {
    DrawBoardPanel();
    CollectPassBonus();
    PassedEventCellFlag = 0;
    return;
  }
  if (kind < kCellCityBase || kind - kCellCityBase >= CITY_COUNT) return;
  const int c = kind - kCellCityBase;
  CitySiteRecord& s = CitySiteRecords[c];
  if (!s.passed) return;
  if (s.passPending && !s.passApplied) {
    s.passApplied = 1;
    s.passRise = 0;
    const int32_t before = Cities.UpdateCityLevel(c);
    Cities.AddDevelopment(c, s.passChange);
    const int32_t after = Cities.UpdateCityLevel(c);
    if (after != before) AnnounceCityLevelChange(c, s.passChange > 0 ? 1 : 0);
  }
  ChargePassingTollBuilding(master);
  s.passed = 0;
}

void PlayStepSound(int32_t cell) { SoundManager.PlaySoundEffect(IsFreeStepCell1(cell) ? 16 : 14, 1); }

int32_t HeadWhileWalking(int seat) {
  const int m = SeatTable[seat];
  if (m < 0 || MasterRecords[m].eliminated) return -1;
  if (seat == GameState.turnSeat) return 7;
  return seat > GameState.turnSeat ? 19 : 23;
}

// The slide of a path step between a and b: a link pair, a warp pair, or none (an ordinary step).
void StartPathStep(int32_t a, int32_t b, int direction) {
  if (CellLinkId(a) != -1 && CellLinkId(a) == CellLinkId(b)) {
    StartLinkSlide(a, b);
  } else if (CellWarpId(a) != -1 && CellWarpId(a) == CellWarpId(b) && StartWarpSlide()) {
  } else {
    SetStepDeltas(direction < 0 ? DirectionBetweenCells(a, b) : direction);
  }
  WalkState.x = Column(b);
  WalkState.y = Row(b);
  WalkState.freeStepChange = FreeStepCellChanges(a, b);
}

// 1 when the object list and the cells' object words agree and every seated master's piece stands
// on his cell, a road cell.
int BoardObjectsConsistent() {
  const int n = CountMapObjects();
  for (int i = 0; i < n; ++i)
    if (!BoardCellInMap(MapObjects[i].cell)) return 0;
  for (int32_t c = 0; c < BoardCellCount(); ++c) {
    const int32_t w = MapCells[c].object;
    if (w != -1 && (w < 0 || w >= n || MapObjects[w].cell != c)) return 0;
    if (w == -1)
      for (int i = 0; i < n; ++i)
        if (MapObjects[i].cell == c) return 0;
  }
  for (int32_t m : SeatTable) {
    if (m < 0 || m >= MASTER_COUNT || MasterRecords[m].eliminated) continue;
    const int piece = PieceObjectOfMaster(m);
    if (piece < 0 || MapObjects[piece].cell != MasterRecords[m].cell || !IsRoadCell(MasterRecords[m].cell)) return 0;
  }
  return 1;
}

// Headless runs: LR_MOVE_LOG names a file that gets one line per finished walk (the walker, his
// cell, the day and whether the board's objects are consistent).
void LogMove(int master) {
  static const char* path = std::getenv("LR_MOVE_LOG");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "move master %d cell %d day %d consistent %d\n", master, MasterRecords[master].cell,
                 GameState.DayCounter, BoardObjectsConsistent());
    std::fclose(f);
  }
}

}  // namespace

// ---- Starting a walk and a slide ---------------------------------------------------------------

void StartWalk(int master) {
  if (master < 0 || master >= MASTER_COUNT) return;
  WalkState.progress = 0;
  WalkState.animFrame = 0;
  SlideState.link = 0;
  SlideState.linkActive = 0;
  SlideState.warp = 0;
  WalkState.lastStep = GameClock();
  FullRedraw = 1;
  TurnPhase = 2;
  const int32_t cell = MasterRecords[master].cell;
  WalkState.x = Column(cell);
  WalkState.y = Row(cell);
  WalkState.direction = MasterRecords[master].facing & 3;
  WalkStep(&WalkState.x, &WalkState.y, &WalkState.direction, 0);
  SetStepDeltas(WalkState.direction);
  WalkState.freeStepChange = FreeStepCellChanges(cell, WalkerCell());
}

void StartLinkSlide(int32_t from, int32_t to) {
  const int32_t dc = Column(to) - Column(from), dr = Row(to) - Row(from);
  const int32_t px = 32 * (dc - dr), py = 16 * (dc + dr);
  int32_t length = std::max(std::abs(px) / 8, std::abs(py) / 8);
  if (length < 1) length = 1;
  SlideState.stepX = px / length;
  SlideState.stepY = py / length;
  SlideState.length = length;
  SlideState.arrivalCell = to;
  SlideState.progress = 0;
  SlideState.pieceObject = PieceObjectOfMaster(CurrentMaster);
  SlideState.anchorCell = (dc >= 0 && dr >= 0) ? from : to;
  const int32_t far = std::max(std::abs(dc), std::abs(dr));
  SlideState.stripCells = far + BoardMap.stripCells;
  SlideState.stripCount = BoardMap.stripCount + 2 * far;
  SlideState.link = 1;
  SlideState.linkActive = 1;
}

int StartWarpSlide() {
  if (CurrentMaster < 0 || CurrentMaster >= MASTER_COUNT) return 0;
  const int32_t cell = MasterRecords[CurrentMaster].cell;
  if (CellWarpId(cell) == -1) return 0;
  const int32_t partner = FindWarpPartner(cell);
  if (partner < 0) return 0;
  StartLinkSlide(cell, partner);
  // The same geometry as a link slide, drawn and sounded as a warp.
  SlideState.link = 0;
  SlideState.linkActive = 0;
  SlideState.warp = 1;
  return 1;
}

// ---- Walking -----------------------------------------------------------------------------------

void WalkPiece() {
  const int m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT) return;
  DrawBoardFrame();
  for (int cells = 0; cells < kMaxWalkCells;) {
    NextSubStep();
    bool stepDone = false;
    if (SlideState.warp) {
      if (AdvanceSlide(m)) break;  // a warp ends the walk
      continue;
    }
    if (SlideState.linkActive) {
      if (!AdvanceSlide(m)) continue;
      // A link partner that is a free-step cell costs no step, as in the prediction.
      if (!IsFreeStepCell1(SlideState.arrivalCell) && !IsFreeStepCell2(SlideState.arrivalCell)) --StepsLeft;
      stepDone = true;
    } else {
      const int32_t units = kWalkUnits[Speed()];
      WalkState.progress += units;
      RaisePassMarks(units);
      if (WalkState.progress < 8) continue;
      const int32_t cell = WalkerCell();
      PutPiece(m, cell);
      MasterRecords[m].facing = WalkState.direction;
      WalkState.progress = 0;
      if (!IsFreeStepCell1(cell) && !IsFreeStepCell2(cell)) --StepsLeft;
      PlayStepSound(cell);
      CellReached(m, cell);
      stepDone = true;
    }
    if (!stepDone) continue;
    ++cells;
    if (StepsLeft > 0) {
      const int32_t from = MasterRecords[m].cell;
      WalkStep(&WalkState.x, &WalkState.y, &WalkState.direction, 0);
      SetStepDeltas(WalkState.direction);
      MasterRecords[m].facing = WalkState.direction;
      WalkState.freeStepChange = FreeStepCellChanges(from, WalkerCell());
      continue;
    }
    if (!StartWarpSlide()) break;
  }
  SlideState.linkActive = 0;
  SlideState.warp = 0;
  UpdateFacing(m);
  TurnPhase = 0;
  LogMove(m);
}

void WalkPath() {
  const int m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT) return;
  MasterRecord& r = MasterRecords[m];
  const int count = FloodDistance(r.walkTarget);
  if (count < 2) {
    // Unreachable, too far, or already there: the forced walk is called off.
    r.walkTarget = -1;
    TurnPhase = 0;
    return;
  }
  WalkState.progress = 0;
  WalkState.animFrame = 0;
  SlideState.linkActive = 0;
  SlideState.warp = 0;
  WalkState.lastStep = GameClock();
  r.facing = DirectionBetweenCells(r.cell, ForcedWalkPath.cells[1]);
  WalkState.direction = r.facing;
  DrawBoardFrame();
  StartPathStep(ForcedWalkPath.cells[0], ForcedWalkPath.cells[1], ForcedWalkPath.directions[0]);
  for (int i = 1; i < count;) {
    NextSubStep();
    const int32_t target = ForcedWalkPath.cells[i];
    if (SlideState.warp || SlideState.linkActive) {
      if (!AdvanceSlide(m)) continue;
    } else {
      const int32_t units = kWalkUnits[Speed()];
      WalkState.progress += units;
      RaisePassMarks(units);
      if (WalkState.progress < 8) continue;
      PutPiece(m, target);
      if (ForcedWalkPath.directions[i - 1] >= 0) r.facing = ForcedWalkPath.directions[i - 1];
      WalkState.progress = 0;
      PlayStepSound(target);
    }
    // A slide that ended elsewhere than the path says still puts the piece on the path.
    if (r.cell != target) PutPiece(m, target);
    CellReached(m, target);
    if (++i >= count) break;
    const int dir = ForcedWalkPath.directions[i - 1];
    if (dir >= 0) {
      r.facing = dir;
      WalkState.direction = dir;
    }
    StartPathStep(target, ForcedWalkPath.cells[i], dir);
  }
  SlideState.linkActive = 0;
  SlideState.warp = 0;
  UpdateFacing(m);
  r.walkTarget = -1;
  TurnPhase = 0;
  LogMove(m);
}

// ---- Passing ----------------------------------------------------------------------------------

void PassMaster(int walker) {
  if (walker < 0 || walker >= MASTER_COUNT) return;
  const int32_t cell = MasterRecords[walker].cell;
  int other = -1;
  for (int s = 0; s < kSeatCount && other < 0; ++s) {
    const int o = SeatTable[s];
    if (o >= 0 && o < MASTER_COUNT && o != walker && !MasterRecords[o].eliminated && MasterRecords[o].cell == cell)
      other = o;
  }
  if (other < 0) return;
  const int n = Masters.CountPartyWithSkill(walker, 8);
  if (n == 0) return;
  // In a network game every machine takes the same amount from the day count, not its own draw.
  const int32_t roll = NetGameFlag ? GameState.DayCounter % 21 : RandomBelow(21);
  const int32_t amount = std::min<int32_t>(n * (roll + 1) * 100, Masters.GetCash(other));
  if (amount <= 0) return;
  char text[32];
  TextFileReader::FormatEvenNumber(amount, text, sizeof text);
  ShowMessageLinePopup(kBoardMessages, 24, MasterNameText(walker).text, MasterNameText(other).text, text);
  Masters.AddCash(walker, amount);
  Masters.AddCash(other, -amount);
  PanelRedrawFlag = 1;
}

// ---- The board while a piece moves ---------------------------------------------------------------

void DrawBoardFrame() {
  if (PanelRedrawFlag) {
    DrawBoardPanel();
    PanelRedrawFlag = 0;
  }
  DrawBoardMapMoving(BoardMap.cameraCell);
  if (NetGameFlag) {
    PollChatInput(1);
    DrawChatLines();
  }
  // Straight into the back buffer: everything of the frame is painted below.
  const int32_t full = FullRedraw;
  FullRedraw = 1;
  DrawBoardChrome(0, HeadWhileWalking);
  FullRedraw = full;
  ClearDirtyRects();
  if (FullRedraw) {
    PaintWindow();
    FullRedraw = 0;
    return;
  }
  A_RECT view;
  InitRect(&view, 3, 3, 797, 456);
  InvalidateWindowRect(&view);
  if (plat::Window* w = plat::main_window(); w && BackSurface.pixels && BackSurface.bpp == 16 && !BackSurface.discard_draws)
    plat::paint(w, reinterpret_cast<const uint16_t*>(BackSurface.pixels), BackSurface.stride, BackSurface.width,
                BackSurface.height);
}
