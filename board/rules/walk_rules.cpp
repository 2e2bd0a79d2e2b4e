// Turn order, the calendar and the walking rules of the board engine.
#include "board/rules/walk_rules.h"

#include <cstdlib>
#include <deque>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/board_text.h"
#include "board/map/map_objects.h"
#include "board/rules/day_step.h"
#include "board/turn/walk.h"
#include "foundation/records.h"
#include "netplay/net_layer.h"

WalkTurnList WalkTurns = {};
int32_t PassedEventCellFlag = 0;
WalkPathRecord ForcedWalkPath = {};

namespace {

constexpr const char* kBoardMessages = "msg\\hx6v.msg";
constexpr int32_t kFloodStart = 99;

bool IsEventSquare(int32_t kind) { return kind == 11 || kind == 12; }

int32_t KindOf(int32_t cell) { return BoardCellInMap(cell) && CellStates ? CellStates[cell].kind : kCellPlain; }

bool InUsedArea(int32_t cell) {
  if (!BoardCellInMap(cell)) return false;
  return (cell & (BoardMap.width - 1)) < BoardMap.columns && (cell >> BoardMap.widthShift) < BoardMap.rows;
}

bool IsFreeStep(int32_t cell) { return IsFreeStepCell1(cell) || IsFreeStepCell2(cell); }

bool IsOpen(int32_t cell, int k) { return IsRoadCell(NeighbourCell(cell, k)) || IsOpenOffRoad(cell, k); }

bool Opposite(int a, int b) { return std::abs(a - b) == 2; }

// A sit-out message for the master about to play, then the turn passes on.
void SitOutMessage(int32_t line, int master) {
  ShowMessageLinePopup(kBoardMessages, line, MasterNameText(master).text);
}

// The sign turns on to the first open direction after f; it stays when none is open.
void TurnSignAfter(int32_t cell, int f, int quiet) {
  for (int i = 1; i <= 4; ++i) {
    const int k = (f + i) & 3;
    if (!IsOpen(cell, k)) continue;
    SetCellDirection(cell, k);
    if (!quiet) TurnSignObject(cell, k);
    return;
  }
}

// Whether a prediction is touching this junction for the first time (its code still as saved).
bool FirstTouch(int32_t cell) { return ReachArray && MapCells[cell].roadCode == ReachArray[cell]; }

void RecordTurn(int32_t cell, int from, int to) {
  if (WalkTurns.count >= kMaxWalkTurns) return;
  WalkTurns.cell[WalkTurns.count] = cell;
  WalkTurns.oldDirection[WalkTurns.count] = from;
  WalkTurns.newDirection[WalkTurns.count] = to;
  ++WalkTurns.count;
}

}  // namespace

// ---- Turn order --------------------------------------------------------------------------------

int32_t NetDayMaster = -1;

void NoteNetDayMaster() {
  NetDayMaster = -1;
  for (int s = 0; s < kSeatCount; ++s)
    if (NetSeatInUse(s)) NetDayMaster = NetSeats[s].master;
}

void NextTurn() {
  // The network seat's own master: board seats are numbered from each machine's own seat.
  if (NetGameFlag && NetDayMaster >= 0 && NetDayMaster == CurrentMaster) AdvanceDay();
  int emptySeats = 0;
  for (;;) {
    if (++GameState.turnSeat >= kSeatCount || GameState.turnSeat < 0) {
      GameState.turnSeat = 0;
      if (!NetGameFlag) AdvanceDay();
    }
    const int m = SeatTable[GameState.turnSeat];
    if (m < 0 || m >= MASTER_COUNT || MasterRecords[m].eliminated) {
      // Nobody left to play: the stage ends as lost instead of turning the seats forever.
      if (++emptySeats >= kSeatCount) {
        a_log("[NextTurn] no seat has a master who can play; the stage is lost\n");
        StageLost = 1;
        StageEndFlag = 1;
        return;
      }
      continue;
    }
    emptySeats = 0;
    CurrentMaster = m;
    MasterRecord& r = MasterRecords[m];
    // A negative counter (a damaged record) counts as none, so the loop always ends.
    if (r.cardSitOutTurns < 0) r.cardSitOutTurns = 0;
    if (r.eventSitOutTurns < 0) r.eventSitOutTurns = 0;
    if (r.cardSitOutTurns != 0) {
      --r.cardSitOutTurns;
      if (r.eventSitOutTurns > 0) --r.eventSitOutTurns;
      r.skipNextTurn = 0;
      SitOutMessage(r.cardSitOutTurns == 0 ? 1 : 0, m);
      continue;
    }
    if (r.eventSitOutTurns != 0) {
      --r.eventSitOutTurns;
      r.skipNextTurn = 0;
      SitOutMessage(r.eventSitOutKind == 0 && r.eventSitOutTurns != 0 ? 12 : 13, m);
      continue;
    }
    if (r.skipNextTurn) {
      r.skipNextTurn = 0;
      SitOutMessage(13, m);
      continue;
    }
    break;
  }
  const int m = SeatTable[GameState.turnSeat];
  const int f = CellForcedDirection(MasterRecords[m].cell);
  if (f >= 0) MasterRecords[m].facing = f;
  CurrentMaster = m;
}

void DateFromDayCount(GameDateRecord* date, int32_t startYear, int32_t startDayOffset, int32_t dayCount) {
  const int32_t n = dayCount + startDayOffset;
  date->day = n % 30 + 1;
  date->month = (n / 30) % 12 + 1;
  date->year = startYear + n / 360;
}

void ComputeGameDate(GameDateRecord* date, int32_t dayCount) {
  DateFromDayCount(date, GameState.startYear, GameState.startDayOffset, dayCount);
}

// ---- Facing and signs --------------------------------------------------------------------------

void UpdateFacing(int master) {
  if (master < 0 || master >= MASTER_COUNT) return;
  MasterRecord& r = MasterRecords[master];
  const int32_t c = r.cell;
  const int f = CellForcedDirection(c);
  if (f >= 0) {
    r.facing = f;
  } else if (r.facing == 0 || r.facing == 2) {
    if (IsRoadCell(NeighbourCell(c, 1))) r.facing = 1;
    else if (IsRoadCell(NeighbourCell(c, 3))) r.facing = 3;
  } else if (r.facing == 1 || r.facing == 3) {
    if (IsRoadCell(NeighbourCell(c, 2))) r.facing = 2;
    else if (IsRoadCell(NeighbourCell(c, 0))) r.facing = 0;
  }
}

void TurnSignObject(int32_t cell, int direction) {
  for (int k = 0; k < 4; ++k) {
    const int32_t n = NeighbourCell(cell, k);
    for (int i = 0; i < CountMapObjects(); ++i) {
      MapObjectRecord& o = MapObjects[i];
      if (o.kind != kObjSign || o.cell != n) continue;
      o.frame = direction * o.frameCount + 16;
      return;
    }
  }
}

int IsOpenOffRoad(int32_t cell, int direction) {
  if (CellLinkId(cell) == -1) return 0;
  const int32_t n = NeighbourCell(cell, direction);
  if (IsRoadCell(n)) return 0;
  for (int i = 0; i < CountMapObjects(); ++i)
    if (MapObjects[i].kind == kObjSign && MapObjects[i].cell == n) return 0;
  return 1;
}

int StepDirection(int32_t a, int32_t b) {
  const int32_t w = BoardMap.width;
  const int32_t ax = a & (w - 1), bx = b & (w - 1);
  if (b == a + w) return 0;
  if (b == a - 1 && ax > 0) return 1;
  if (b == a - w) return 2;
  if (b == a + 1 && bx > 0) return 3;
  return -1;
}

// ---- One step ----------------------------------------------------------------------------------

void WalkStep(int32_t* x, int32_t* y, int32_t* d, int quiet) {
  const int32_t c = *x + (*y << BoardMap.widthShift);
  const int f = CellForcedDirection(c);
  if (f >= 0) {
    int take = f;
    if (Opposite(*d, f)) {
      // The sign points back the way the piece came: the first open way after it, never back,
      // unless the way back is all there is.
      take = -1;
      for (int i = 1; i <= 4; ++i) {
        const int k = (f + i) & 3;
        if (IsOpen(c, k) && !Opposite(*d, k)) {
          take = k;
          break;
        }
      }
      if (take < 0) take = (*d + 2) & 3;
      // A prediction notes the junction's first turn; the walk that follows then finds the sign
      // pointing where the prediction went.
      if (quiet && FirstTouch(c)) RecordTurn(c, *d, take);
    }
    // The sign then turns on past the way taken, the same in a prediction and in the walk, so a
    // walk that meets the junction twice lands where it was predicted.
    *d = take;
    TurnSignAfter(c, take, quiet);
  }

  if (CellLinkId(c) != -1 && !IsRoadCell(NeighbourCell(c, *d))) {
    const int32_t p = FindLinkPartner(c);
    if (p >= 0) {
      *x = p & (BoardMap.width - 1);
      *y = p >> BoardMap.widthShift;
      if (!IsRoadCell(NeighbourCell(p, *d))) {
        for (int k = 0; k < 4; ++k) {
          if (IsRoadCell(NeighbourCell(p, k))) {
            *d = k;
            break;
          }
        }
      }
      if (!quiet) StartLinkSlide(c, p);
      SlideState.link = 1;
      return;
    }
  }

  if (!quiet && SlideState.link) UpdateFacing(CurrentMaster);
  SlideState.link = 0;

  int32_t next = NeighbourCell(c, *d);
  if (!IsRoadCell(next)) {
    // A corner: horizontally up before down, vertically left before right; at a dead end back.
    const bool horizontal = *d == 1 || *d == 3;
    const int first = horizontal ? 2 : 1, second = horizontal ? 0 : 3;
    int k = IsRoadCell(NeighbourCell(c, first)) ? first : second;
    if (!IsRoadCell(NeighbourCell(c, k))) k = (*d + 2) & 3;
    if (!IsRoadCell(NeighbourCell(c, k))) return;  // a lone road cell: the piece stays
    *d = k;
    next = NeighbourCell(c, k);
  }
  *x = next & (BoardMap.width - 1);
  *y = next >> BoardMap.widthShift;
}

// ---- Prediction --------------------------------------------------------------------------------

int32_t PredictWalk(int32_t cell, int direction, int steps) {
  if (!BoardCellInMap(cell) || !ReachArray) return cell;
  const int32_t count = BoardCellCount();
  for (int32_t i = 0; i < count; ++i) ReachArray[i] = MapCells[i].roadCode;
  for (CitySiteRecord& s : CitySiteRecords) s.passed = 0;
  PassedEventCellFlag = 0;
  WalkTurns.count = 0;
  const int32_t k0 = KindOf(cell);
  const bool immune = CurrentMaster >= 0 && CurrentMaster < MASTER_COUNT && MasterRecords[CurrentMaster].immunityDays;
  int32_t x = cell & (BoardMap.width - 1), y = cell >> BoardMap.widthShift, d = direction & 3;
  int32_t at = cell;
  // Free-step cells do not count; a ring of them must still end.
  for (int counted = 0, guard = 0; counted < steps && guard < steps + count; ++guard) {
    WalkStep(&x, &y, &d, 1);
    at = x + (y << BoardMap.widthShift);
    if (!IsFreeStep(at)) ++counted;
    const int32_t kind = KindOf(at);
    if (!IsEventSquare(k0) && IsEventSquare(kind)) PassedEventCellFlag = 1;
    if (!immune && kind >= kCellCityBase && kind != k0 && kind - kCellCityBase < CITY_COUNT)
      CitySiteRecords[kind - kCellCityBase].passed = 1;
  }
  for (int32_t i = 0; i < count; ++i) MapCells[i].roadCode = ReachArray[i];
  return at;
}

// ---- Forced-walk path --------------------------------------------------------------------------

int FloodDistance(int32_t target) {
  ForcedWalkPath.count = 0;
  if (!ReachArray || CurrentMaster < 0 || CurrentMaster >= MASTER_COUNT) return 0;
  const int32_t start = MasterRecords[CurrentMaster].cell;
  const int32_t total = BoardCellCount();
  if (!BoardCellInMap(start) || !BoardCellInMap(target)) return 0;
  for (int32_t i = 0; i < total; ++i) ReachArray[i] = -1;
  ReachArray[start] = kFloodStart;

  // Breadth first: every step (a neighbour, a link or a warp) costs one, so each road cell ends
  // with 99 minus its distance, never overwritten by a longer way.
  std::deque<int32_t> queue{start};
  auto reach = [&](int32_t from, int32_t to) {
    if (to < 0 || !IsRoadCell(to) || ReachArray[to] != -1) return;
    ReachArray[to] = ReachArray[from] - 1;
    queue.push_back(to);
  };
  while (!queue.empty()) {
    const int32_t c = queue.front();
    queue.pop_front();
    if (ReachArray[c] <= 0) continue;
    for (int k = 0; k < 4; ++k) {
      const int32_t n = NeighbourCell(c, k);
      if (InUsedArea(n) && StepDirection(c, n) == k) reach(c, n);
    }
    if (CellLinkId(c) != -1) reach(c, FindLinkPartner(c));
    if (CellWarpId(c) != -1) reach(c, FindWarpPartner(c));
  }
  if (ReachArray[target] == -1) return 0;

  // Back from the target to the start, each time to the best-valued way (later ways win a tie).
  int32_t reversed[kMaxPathCells];
  int n = 0;
  int32_t c = target;
  reversed[n++] = c;
  while (c != start) {
    int32_t candidates[6] = {NeighbourCell(c, 1), NeighbourCell(c, 3), NeighbourCell(c, 2), NeighbourCell(c, 0), -1,
                             -1};
    for (int i = 0; i < 4; ++i)
      if (StepDirection(c, candidates[i]) < 0) candidates[i] = -1;  // no wrap from one row's end to the next
    if (CellLinkId(c) != -1) candidates[4] = FindLinkPartner(c);
    if (CellWarpId(c) != -1) candidates[5] = FindWarpPartner(c);
    int32_t best = -1;
    for (int32_t cand : candidates) {
      if (cand < 0 || cand >= total || ReachArray[cand] == -1) continue;
      if (ReachArray[cand] <= ReachArray[c]) continue;  // only towards the start
      if (best < 0 || ReachArray[cand] >= ReachArray[best]) best = cand;
    }
    if (best < 0 || n >= kMaxPathCells) return 0;
    c = best;
    reversed[n++] = c;
  }
  for (int i = 0; i < n; ++i) ForcedWalkPath.cells[i] = reversed[n - 1 - i];
  for (int i = 0; i + 1 < n; ++i) {
    const int32_t a = ForcedWalkPath.cells[i], b = ForcedWalkPath.cells[i + 1];
    const bool slide = (CellLinkId(a) != -1 && CellLinkId(a) == CellLinkId(b)) ||
                       (CellWarpId(a) != -1 && CellWarpId(a) == CellWarpId(b));
    ForcedWalkPath.directions[i] = slide && StepDirection(a, b) < 0 ? -1 : StepDirection(a, b);
  }
  ForcedWalkPath.directions[n - 1] = -1;
  ForcedWalkPath.count = n;
  return n;
}
