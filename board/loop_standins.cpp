// One-machine stand-ins for what the board loop, screen and chat call and the program does not
// have yet (see loop_standins.h). Each is replaced by its real version as that arrives.
#include "board/loop_standins.h"

#include "board/board_globals.h"
#include "board/board_map.h"
#include "board/board_pictures.h"
#include "board/game_state.h"
#include "board/map_objects.h"
#include "board/standins.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

NetSeat NetSeats[4] = {};
int32_t OwnSeat = 0;
int32_t OwnMaster = -1;
int32_t IsNetServer = 0;
int32_t DecisionTimeUpFlag = 0;
char QuickPhrases[12][16] = {};
int32_t NetResultCityTotal = 0;
uint32_t LastScrollTime = 0;
int32_t AiChoiceFlag = 0;

// ---- Network game: none on one machine -------------------------------------------------------------

int CheckNetLink() { return 0; }
void ReplayRemoteAction() { RemoteActionKind = -1; }
void ExchangeDataChecksums() {}
int SyncBarrier(int32_t, int32_t) { return 0; }
void DistributeStartItems() {}
void ReportNetGameResult() {}
void UpdateNetChat() {}
void StartDecisionTimer(int32_t, int32_t, int32_t) { DecisionTimeUpFlag = 0; }
void DrawDecisionTimer(int32_t) {}
int IsDecisionTimeUp() { return 0; }
void SendNetMessage(int32_t, const void*, int32_t) {}
void RelayToClients(const void*, size_t) {}

// ---- Dice and walk: the faces drawn, the piece moved at once along the road ------------------------

int RunDiceRoll() {
  DieFace1 = 1 + RandomBelow(6);
  DieFace2 = Masters.HasDoubleDice(CurrentMaster) ? 1 + RandomBelow(6) : 0;
  StepsLeft = DieFace1 + DieFace2;
  FullRedraw = 1;
  return 0;
}

namespace {

int RowOf(int32_t cell) { return cell >> BoardMap.widthShift; }

bool RoadAt(int32_t from, int d) {
  const int32_t n = NeighbourCell(from, d);
  if (!BoardCellInMap(n) || ((d == 1 || d == 3) && RowOf(n) != RowOf(from))) return false;
  return IsRoadCell(n) != 0;
}

// Ahead when the road goes on, else a turn, the way back only at a dead end.
void StepAlongRoad(MasterRecord& m) {
  const int ahead = m.facing & 3;
  for (int d : {ahead, (ahead + 1) & 3, (ahead + 3) & 3, (ahead + 2) & 3})
    if (RoadAt(m.cell, d)) {
      m.cell = NeighbourCell(m.cell, d);
      m.facing = d;
      return;
    }
}

}  // namespace

void StartWalk(int) { TurnPhase = 2; }

void WalkPiece() {
  if (CurrentMaster >= 0 && MapCells) {
    MasterRecord& m = MasterRecords[CurrentMaster];
    for (int i = 0; i < StepsLeft; ++i) StepAlongRoad(m);
    MoveMapObject(PieceObjectOfMaster(CurrentMaster), m.cell);
    BoardMap.cameraCell = m.cell;
    RecenterView();
  }
  StepsLeft = 0;
  FullRedraw = 1;
  TurnPhase = 0;
}

void WalkPath() {
  if (CurrentMaster >= 0 && MapCells) {
    MasterRecord& m = MasterRecords[CurrentMaster];
    if (BoardCellInMap(m.walkTarget) && IsRoadCell(m.walkTarget)) {
      m.cell = m.walkTarget;
      MoveMapObject(PieceObjectOfMaster(CurrentMaster), m.cell);
    }
    m.walkTarget = -1;
  }
  TurnPhase = 0;
}

void ArriveAtCell() {}

void AdvanceDay() {
  ++GameState.DayCounter;
  ComputeGameDate(&GameDate, GameState.DayCounter);
}

// ---- Map view ----------------------------------------------------------------------------------

void DrawBoardMap(int32_t) {
  const int32_t left = ViewOriginX + BoardMap.originPictureX - BoardMap.cameraScreenX + BoardMap.viewLeft;
  const int32_t top = ViewOriginY + BoardMap.originPictureY - BoardMap.cameraScreenY + BoardMap.viewTop;
  if (BoardPicture.width > 0) RedrawSurface(&BoardPicture, BoardMap.viewLeft - left, BoardMap.viewTop - top);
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
}

void DrawBoardMapTargets(int32_t cell) { DrawBoardMap(cell); }

int ScrollViewByKey(int32_t cell, int direction) {
  if (BoardMap.width <= 0 || cell < 0) return 0;
  const int32_t col = cell & (BoardMap.width - 1), row = cell >> BoardMap.widthShift;
  int32_t c = col, r = row;
  // Up and down move along the screen's vertical, left and right along its horizontal.
  if (direction == 0) --c, --r;
  else if (direction == 4) ++c, ++r;
  else if (direction == 2) ++c, --r;
  else if (direction == 6) --c, ++r;
  else return 0;
  if (c < 0 || r < 0 || c >= BoardMap.columns || r >= BoardMap.rows) return 0;
  CenterViewOnCell(c + (r << BoardMap.widthShift));
  return 1;
}

int32_t ScreenToCell(int32_t, int32_t) { return -1; }

void PickMapObjectAtCursor(int32_t, int32_t) {
  MethodUseState.targetCity = MethodUseState.targetVenue = MethodUseState.targetCell = -1;
}

// ---- Rules and end screens ---------------------------------------------------------------------

int CheckVictory() { return 0; }
void EliminateMaster(int master) {
  if (master >= 0 && master < MASTER_COUNT) MasterRecords[master].eliminated = 1;
}
int CountExistingCities() {
  int n = 0;
  for (const CityRecord& c : CityRecords) n += c.exists ? 1 : 0;
  return n;
}
void ShowMasterDefeated() {}
void ShowMasterVictory() {}
int ShowStoryScore() { return 0; }
void PlayEndingMovie() {}
void PlayLoseMovie() {}
void ShowStageEnding(int) {}

// ---- Computer player, stratagems and the board's screens ---------------------------------------

void DistributeWeaponsAi(int) {}
void AiUseMethod(int) {}
void UseRescueMoneyCard(int) {}
void UseMethod() { TurnPhase = 0; }
void ShowMission() {}
void SlideCardStrip() {}
void RunInfoScreens(int) {}
void RunCheatConsole() {}
void RunCityScreen(int, int) {}

// ---- General portraits ---------------------------------------------------------------------------

namespace {
PictureSet Portraits[GENERAL_COUNT];
bool PortraitTried[GENERAL_COUNT];  // a missing picture is reported once, not every frame
}

const PictureSet* GeneralPortrait(int general) {
  if (general < 0 || general >= GENERAL_COUNT) return nullptr;
  PictureSet& p = Portraits[general];
  if (!p.frames && !PortraitTried[general]) {
    PortraitTried[general] = true;
    const int32_t portrait = GeneralRecords[general].portrait;
    if (portrait < 0 || portrait > 0xFFFF) return nullptr;
    LoadPictureSet(&p, "man\\general", portrait * 2, 2);
  }
  return p.frames && p.count == 2 ? &p : nullptr;
}

void RefreshGeneralPortraits() {}

void FreeGeneralPortraits() {
  for (PictureSet& p : Portraits)
    if (p.frames) FreePictureSet(&p);
  for (bool& tried : PortraitTried) tried = false;
}
