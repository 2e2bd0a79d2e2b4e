// Building influence over cells and cities.
#include "board/map/influence.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/map/board_map.h"
#include "board/game_state.h"
#include "foundation/records.h"

namespace {

constexpr int32_t kToll3Building = 41;
constexpr int32_t kDoubleBlueOverlay = 47;  // two different bit-1 overlays on one cell

// Both helpers rely on the width being a power of two: with width 32 and shift 5, cell 70 is
// column 6, row 2.
int32_t ColumnOf(int32_t cell) { return cell & (BoardMap.width - 1); }
int32_t RowOf(int32_t cell) { return cell >> BoardMap.widthShift; }

bool IsBuildingKind(int32_t kind) { return kind >= 0 && kind < BUILDING_COUNT; }
// Does no range check, so callers test IsBuildingKind first.
const BuildingRuleRecord& Rule(int32_t kind) { return BuildingRuleRecords[kind]; }
int32_t GroupOf(int32_t kind) { return IsBuildingKind(kind) ? Rule(kind).group : -1; }

// The neighbour in direction d inside the map's stored grid, -1 when it would leave it (a step left
// from column 0 must not wrap onto the row above).
int32_t Neighbour(int32_t cell, int d) {
  const int32_t c = ColumnOf(cell), r = RowOf(cell);
  // Directions 0 to 3 are the next row, left, the previous row and right.
  switch (d) {
    case 0: return r + 1 < BoardMap.height ? cell + BoardMap.width : -1;
    case 1: return c > 0 ? cell - 1 : -1;
    case 2: return r > 0 ? cell - BoardMap.width : -1;
    default: return c + 1 < BoardMap.width ? cell + 1 : -1;
  }
}

// Accepts the -1 that Neighbour returns at the edge, so its result can be passed straight in.
bool HasRoad(int32_t cell) { return cell >= 0 && MapCells[cell].roadCode != -1; }

// Spreads a value along the road from a cell, one less per step. Each cell ends with the largest
// value any path brings it, so a queue gives what the recursive fill gives, without a deep stack
// for a large area.
void SpreadReach(int32_t cell, int32_t v, std::vector<int32_t>& queue) {
  queue.clear();
  queue.push_back(cell);
  ReachArray[cell] = std::max(ReachArray[cell], v);
  // Walks by index because push_back may move the vector's storage.
  for (size_t i = 0; i < queue.size(); ++i) {
    // The value is read when the cell is visited, not when it was queued, so a later, larger value
    // is the one passed on.
    const int32_t c = queue[i], value = ReachArray[c];
    if (value <= 0) continue;
    for (int d = 0; d < 4; ++d) {
      const int32_t n = Neighbour(c, d);
      // The strict comparison ends the spread: cells already as good are not queued again, and a
      // cell of value 1 cannot pass on 0.
      if (HasRoad(n) && ReachArray[n] < value - 1) {
        ReachArray[n] = value - 1;
        queue.push_back(n);
      }
    }
  }
}

// The one-per-group insertion shared by the three lists.
void InsertByGroup(int32_t* sources, int32_t* kinds, int32_t* count, int capacity, int32_t source, int32_t kind) {
  // Kinds of one group compete for a single entry. The higher kind number wins, and on a tie the
  // first source stays.
  const int32_t group = GroupOf(kind);
  for (int i = 0; i < *count; ++i) {
    if (GroupOf(kinds[i]) != group) continue;
    if (kinds[i] < kind) {
      sources[i] = source;
      kinds[i] = kind;
    }
    // Leaves even when nothing was replaced, or the group would get a second entry.
    return;
  }
  // A full list drops a new group silently.
  if (*count >= capacity) return;
  sources[*count] = source;
  kinds[*count] = kind;
  ++*count;
}

// Target 2 means cities and is handled by SpreadCityInfluence; it adds nothing here.
void InsertInto(int32_t target, int32_t cell, int32_t source, int32_t kind) {
  if (target == 0)
    InsertGroundInfluence(cell, source, kind);
  else if (target == 1)
    InsertMarkerInfluence(cell, source, kind);
}

int32_t CityOwner(int city) { return CityRecords[city].owner; }

// Clamps the stored count to the slots that exist, so loops over buildings stay inside the array.
int SlotCount(int city) {
  const int n = CitySiteRecords[city].slotCount;
  return n < 0 ? 0 : (n > BUILDING_SLOTS ? BUILDING_SLOTS : n);
}

}  // namespace

// Leaves in ReachArray how far each cell is by road from the nearer start. With value 3 a start
// holds 3, adjoining road cells 2, the next ones 1 and the rest 0. The whole array is cleared
// first, so each call replaces the previous result.
void FloodReach(const int32_t starts[2], int32_t value) {
  if (!ReachArray || BoardMap.width <= 0) return;
  const int32_t count = BoardCellCount();
  for (int32_t c = 0; c < count; ++c) ReachArray[c] = 0;
  if (value <= 0) return;
  std::vector<int32_t> queue;
  for (int i = 0; i < 2; ++i) {
    const int32_t s = starts[i];
    if (s < 0 || s >= count) continue;
    // The start takes the value whatever the cell; only road cells carry it on.
    ReachArray[s] = value;
    for (int d = 0; d < 4; ++d) {
      const int32_t n = Neighbour(s, d);
      if (HasRoad(n) && ReachArray[n] < value - 1) SpreadReach(n, value - 1, queue);
    }
  }
}

// Gives the two cells in front of a city, or -1 for those missing. With width 32 and the city on
// cell 70, kind 0 gives 102 and 101, and kind 3 gives 71 and 39. Other kinds have no gates, so
// their buildings reach no cells.
void CityGateCells(int city, int32_t out[2]) {
  out[0] = out[1] = -1;
  if (city < 0 || city >= CITY_COUNT) return;
  const int32_t c = CitySiteRecords[city].cell, w = BoardMap.width;
  const int32_t col = ColumnOf(c), row = RowOf(c);
  // Gate cells outside the map are left out.
  switch (CitySiteRecords[city].cityKind) {
    case 0:
      if (row + 1 < BoardMap.height) {
        out[0] = c + w;
        if (col > 0) out[1] = c + w - 1;
      }
      break;
    case 3:
      if (col + 1 < w) {
        out[0] = c + 1;
        if (row > 0) out[1] = c + 1 - w;
      }
      break;
    default:
      break;
  }
}

// The caller must pass a valid cell, as neither this nor the marker version checks the index.
void InsertGroundInfluence(int32_t cell, int32_t source, int32_t kind) {
  CellState& s = CellStates[cell];
  InsertByGroup(s.groundSource, s.groundKind, &s.groundCount, kGroundListSlots, source, kind);
}

void InsertMarkerInfluence(int32_t cell, int32_t source, int32_t kind) {
  CellState& s = CellStates[cell];
  InsertByGroup(s.markerSource, s.markerKind, &s.markerCount, kMarkerListSlots, source, kind);
}

void AddCityInfluence(int city, int32_t source, int32_t kind) {
  CitySiteRecord& s = CitySiteRecords[city];
  InsertByGroup(s.influenceSource, s.influenceKind, &s.influenceCount, CITY_INFLUENCE_SLOTS, source, kind);
}

// Floods the roads from the gates, then enters the building on the used road cells that the flood
// reached near each gate. The flood must come first, as ReachArray is shared and still holds the
// previous building's result.
void SpreadBuildingInfluence(int city, int32_t kind) {
  if (!IsBuildingKind(kind)) return;
  const BuildingRuleRecord& r = Rule(kind);
  int32_t starts[2];
  CityGateCells(city, starts);
  // Area 6 gives 3, so the gates hold 3 and the flood stays positive for two road steps beyond
  // them.
  const int32_t half = (r.area > 0 ? r.area : 0) / 2;
  FloodReach(starts, half);
  for (int32_t s : starts) {
    if (s < 0) continue;
    // The gate gets the influence even without a road or with area 0, which the loops below would
    // not give it.
    InsertInto(r.influenceTarget, s, city, kind);
    if (r.area <= 0) continue;
    const int32_t sc = ColumnOf(s), sr = RowOf(s);
    for (int32_t dc = -r.area; dc < r.area; ++dc) {
      for (int32_t dr = -r.area; dr < r.area; ++dr) {
        if (std::abs(dc) + std::abs(dr) > half) continue;
        const int32_t col = sc + dc, row = sr + dr;
        // Stays within the used columns and rows, although the flood may run through the whole
        // stored grid.
        if (col < 0 || col >= BoardMap.columns || row < 0 || row >= BoardMap.rows) continue;
        const int32_t g = row * BoardMap.width + col;
        if (MapCells[g].roadCode == -1 || ReachArray[g] <= 0) continue;
        // The gate itself and cells near both gates come by more than once; the one-per-group
        // insertion absorbs the repeats.
        InsertInto(r.influenceTarget, g, city, kind);
      }
    }
  }
}

// Offers the building to cities found in a square around its own city, according to whose they
// are. Several cells may lead to the same city, which again leaves a single entry.
void SpreadCityInfluence(int city, int32_t kind) {
  if (!IsBuildingKind(kind)) return;
  const BuildingRuleRecord& r = Rule(kind);
  const int32_t c = CitySiteRecords[city].cell, owner = CityOwner(city), a = r.area;
  const int32_t n = a == 0 ? 1 : a;
  for (int32_t x = 0; x < n; ++x) {
    for (int32_t y = 0; y < n; ++y) {
      // Area 5 covers offsets -2 to 2 and area 4 covers -2 to 1; area 0 is just the city's own
      // cell.
      const int32_t col = ColumnOf(c) - a / 2 + x, row = RowOf(c) - a / 2 + y;
      if (col < 0 || col >= BoardMap.width || row < 0 || row >= BoardMap.height) continue;
      const int t = CityAtCell(row * BoardMap.width + col);
      if (t < 0 || t >= CITY_COUNT) continue;
      const int32_t to = CityOwner(t);
      // Bit 1 reaches cities of the same owner and bit 2 those of another owner; unowned cities
      // are left out of the second case.
      if ((r.affects & 1) && to == owner)
        AddCityInfluence(t, city, kind);
      else if ((r.affects & 2) && to != -1 && to != owner)
        AddCityInfluence(t, city, kind);
    }
  }
}

// Turns the cell's ground list into overlay bits and one frame for each bit. It adds to
// groundBits, so these must be cleared before the list is built anew, as
// RecomputeBuildingInfluence does.
void ComputeGroundOverlay(int32_t cell) {
  CellState& s = CellStates[cell];
  int32_t bits = s.groundBits, single = -1;
  for (int i = 0; i < s.groundCount; ++i) {
    const int32_t kind = s.groundKind[i];
    if (!IsBuildingKind(kind)) continue;
    const int32_t v = Rule(kind).overlayKind, f = Rule(kind).overlayFrame;
    // The first kind to claim a bit sets its frame. Later ones change nothing, except that two
    // different frames for bit 1 give the double overlay.
    if ((bits & v) == 0) {
      bits += v;
      if (v == 1)
        single = f;
      else if (v == 2)
        s.groundFrame[1] = f;
      else if (v == 4)
        s.groundFrame[2] = f;
      else if (v == 8)
        s.groundFrame[3] = f;
    } else if (v == 1 && single != f) {
      single = kDoubleBlueOverlay;
    }
  }
  s.groundBits = bits;
  if (bits & 1) s.groundFrame[0] = single;
  // Must run before the next step alters groundFrame[1]. A frame of 28 there gives 6 / 6 - 3, so
  // groundFrame[2] drops by 2.
  if ((bits & 2) && (bits & 4)) s.groundFrame[2] += (s.groundFrame[1] - 22) / 6 - 3;
  if ((bits & 2) && (bits & 1)) {
    // Bit 1 is folded into the bit-2 overlay instead of standing on its own. A bit-1 frame of 44
    // lowers groundFrame[1] by 2, the double overlay 47 by 5.
    s.groundBits &= ~1;
    s.groundFrame[1] += 42 - s.groundFrame[0];
  }
}

void SetMarkerFrames(int32_t cell) {
  CellState& s = CellStates[cell];
  for (int i = 0; i < s.markerCount; ++i)
    s.markerFrame[i] = IsBuildingKind(s.markerKind[i]) ? Rule(s.markerKind[i]).overlayFrame : 0;
}

// Cancels the opposing kinds 0 to 3 against each other and rewrites the list with what is left.
// Kind 1 (+2) against kind 2 (-1) sums to 1, so the group 1 entry goes and the group 0 entry
// becomes kind 0. A sum of -2 turns a group 1 entry into kind 3.
void NetCityInfluence(int city) {
  CitySiteRecord& s = CitySiteRecords[city];
  static const int32_t kWeight[4] = {+1, +2, -1, -2};
  int32_t sum = 0;
  for (int i = 0; i < s.influenceCount; ++i)
    if (s.influenceKind[i] >= 0 && s.influenceKind[i] <= 3) sum += kWeight[s.influenceKind[i]];
  int kept = 0;
  for (int i = 0; i < s.influenceCount; ++i) {
    int32_t kind = s.influenceKind[i];
    const int32_t group = GroupOf(kind);
    if (sum == 0) {
      if (kind >= 0 && kind <= 3) continue;
    } else if (sum > 0) {
      if (group == 1) continue;
      if (group == 0) kind = sum - 1;
    } else {
      if (group == 0) continue;
      if (group == 1) kind = -sum + 1;
    }
    // Compacting in place works because kept never passes i, so no unread entry is overwritten.
    s.influenceSource[kept] = s.influenceSource[i];
    s.influenceKind[kept] = kind;
    ++kept;
  }
  s.influenceCount = kept;
}

// Rebuilds the influence lists as they concern master m. The lists are cleared, filled from each
// owned city's buildings, and only then turned into overlays, marker frames and net city values,
// since those steps need complete lists.
void RecomputeBuildingInfluence(int m) {
  if (!CellStates || !MapCells || !ReachArray || BoardMap.width <= 0) return;
  if (m < 0 || m >= MASTER_COUNT) return;
  const int32_t used = BoardMap.rows * BoardMap.width;
  for (int32_t c = 0; c < used && c < BoardCellCount(); ++c) {
    CellState& s = CellStates[c];
    s.groundBits = s.groundCount = s.markerCount = 0;
    for (int i = 0; i < kGroundListSlots; ++i) s.groundSource[i] = s.groundKind[i] = -1;
    for (int i = 0; i < kMarkerListSlots; ++i) s.markerSource[i] = s.markerKind[i] = -1;
  }
  for (CitySiteRecord& s : CitySiteRecords) s.influenceCount = 0;

  // True on a network game's machine that is not the host. There a rival's cell influence is
  // entered only if a computer controls m or that rival.
  const bool limited = NetGameFlag && !HostFlag;
  for (int j = 0; j < CITY_COUNT; ++j) {
    if (!CityRecords[j].exists) continue;
    const int32_t o = CityOwner(j);
    if (o == -1) continue;
    for (int k = 0; k < SlotCount(j); ++k) {
      const int32_t b = CityRecords[j].buildings[k];
      if (!IsBuildingKind(b)) continue;
      const BuildingRuleRecord& r = Rule(b);
      // The master's own buildings count through bit 1, those of others through bit 2.
      if (o == m) {
        if (!(r.affects & 1)) continue;
        if (r.influenceTarget != 2)
          SpreadBuildingInfluence(j, b);
        else
          SpreadCityInfluence(j, b);
        continue;
      }
      if ((r.affects & 2) && r.influenceTarget != 2) {
        const bool computer = MasterRecords[m].controller == CONTROL_COMPUTER ||
                              (o >= 0 && o < MASTER_COUNT && MasterRecords[o].controller == CONTROL_COMPUTER);
        if (!limited || computer) SpreadBuildingInfluence(j, b);
      }
      // These kinds spread from a rival's city even without bit 2; SpreadCityInfluence still tests
      // the bits against each city it meets.
      const bool rivalCityKind = (b >= 9 && b <= 13) || b == 17 || b == 18;
      if (rivalCityKind || ((r.affects & 2) && r.influenceTarget == 2)) SpreadCityInfluence(j, b);
    }
  }
  for (int32_t c = 0; c < used && c < BoardCellCount(); ++c) {
    if (!CanHoldInfluence(c)) continue;
    ComputeGroundOverlay(c);
    SetMarkerFrames(c);
  }
  for (int j = 0; j < CITY_COUNT; ++j)
    if (CityRecords[j].exists) NetCityInfluence(j);

  MasterRecord& mr = MasterRecords[m];
  // Cleared first, so the bar lasts only while the master stands on a cell with kinds 27 to 29 and
  // has no immunity days.
  mr.cardsBarred = 0;
  if (mr.immunityDays == 0 && BoardCellInMap(mr.cell)) {
    const CellState& s = CellStates[mr.cell];
    for (int i = 0; i < s.groundCount; ++i)
      if (s.groundSource[i] != -1 && s.groundKind[i] >= 27 && s.groundKind[i] <= 29) mr.cardsBarred = 1;
  }
}

// Each call clears the shared cell and city lists, so afterwards they show the last master
// handled, while cardsBarred is kept for each one.
void RecomputeAllBuildingInfluence() {
  for (int32_t m : SeatTable)
    if (m >= 0 && m < MASTER_COUNT && !MasterRecords[m].eliminated) RecomputeBuildingInfluence(m);
}

// Immunity overrides the building. Ownership is not tested here.
int IsTollTripled(int master, int city) {
  if (master < 0 || master >= MASTER_COUNT || city < 0 || city >= CITY_COUNT) return 0;
  if (MasterRecords[master].immunityDays != 0) return 0;
  for (int k = 0; k < SlotCount(city); ++k)
    if (CityRecords[city].buildings[k] == kToll3Building) return 1;
  return 0;
}

// Answers from the lists as the last recomputation left them, and gives 0 for a cell outside the
// map or before the cell states exist.
int32_t CellHasInfluence(int32_t cell, int32_t kind) {
  if (!CellStates || !BoardCellInMap(cell)) return 0;
  const CellState& s = CellStates[cell];
  for (int i = 0; i < s.groundCount && i < kGroundListSlots; ++i)
    if (s.groundSource[i] != -1 && s.groundKind[i] == kind) return 1;
  for (int i = 0; i < s.markerCount && i < kMarkerListSlots; ++i)
    if (s.markerSource[i] != -1 && s.markerKind[i] == kind) return 1;
  return 0;
}
