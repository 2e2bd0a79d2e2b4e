// The city visit's rules: what the sliders, the blueprints and the leave button may do to the
// records, the area preview and the visit's result message.
#include "venues/city/city_visit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "foundation/record_tables.h"
#include "netplay/net_layer.h"

// Applies a visitor's actions to a city straight to the shared records, so nothing waits for a
// commit at the end. BeginCityVisit has to run first, since the later calls index the records by
// v.city and mostly do not check it. The query functions decide what is allowed, and the functions
// that change something ask them again before touching a record. FinishCityVisit closes the visit
// by returning, packing and perhaps giving up the city. The preview half is separate: it writes
// only ReachArray and PreviewCityMarks, or returns tiles.
CityVisit CityScreenVisit;
int32_t PreviewCityMarks[CITY_COUNT];

namespace {

constexpr int32_t kFameBuildingKind = 19;
constexpr int32_t kFameBuildingGain = 20;
// Lines of "msg\hx6v.msg".
constexpr int kWarnNoGeneral = 9, kWarnNoSoldiers = 10;

// Mask and shift split a cell number only while the map width is a power of two that agrees with
// widthShift. With width 64 and shift 6, cell 200 is column 8 of row 3.
int32_t ColumnOf(int32_t cell) { return cell & (BoardMap.width - 1); }
int32_t RowOf(int32_t cell) { return cell >> BoardMap.widthShift; }

CityRecord& Record(const CityVisit& v) { return CityRecords[v.city]; }

// Clamped so that loops and range tests built on it stay inside the record's buildings array
// whatever the site record holds.
int SlotCount(int32_t city) { return std::clamp(CitySiteRecords[city].slotCount, 0, BUILDING_SLOTS); }

// The range test comes first, so a slot of -1 (nothing selected) or one past the city's count
// answers false without reading the record.
bool SlotBuilt(const CityVisit& v, int slot) {
  return slot >= 0 && slot < SlotCount(v.city) && IsBuildingIndex(Record(v).buildings[slot]);
}

// Looks at all the slots, because taking generals up during the visit can leave gaps before the
// first one still stationed.
bool NoGeneralStationed(const CityVisit& v) {
  for (int32_t g : Record(v).garrison)
    if (g != -1) return false;
  return true;
}

// Building done: the blueprint is spent, kind 19 brings fame, the influence follows the city.
void BuildingDone(CityVisit& v, int32_t kind) {
  v.selectedBuilding = kind;
  if (kind == kFameBuildingKind && IsMasterIndex(v.owner)) Masters.AddFame(v.owner, kFameBuildingGain);
  // Clearing the hand makes the spending final: ReturnBlueprint, which FinishCityVisit runs, would
  // otherwise write the blueprint back into its slot.
  v.heldBlueprint = v.heldBlueprintSlot = -1;
  v.hoveredSlot = -1;
  if (IsMasterIndex(v.owner)) RecomputeBuildingInfluence(v.owner);
}

void MarkCell(int32_t cell) {
  if (ReachArray && BoardCellInMap(cell)) ReachArray[cell] = 1;
}

}  // namespace

void BeginCityVisit(CityVisit& v, int32_t city, int32_t arrival, int32_t visitor) {
  // Wipes whatever an earlier visit left. With a bad city the function stops here with city -1 and
  // arrival 0, which makes LeaveWarning and FinishCityVisit do nothing.
  v = CityVisit{};
  if (!IsCityIndex(city)) return;
  v.city = city;
  v.arrival = arrival ? 1 : 0;
  v.visitor = visitor;
  CityRecord& c = CityRecords[city];
  // Read before the takeover below, which overwrites the record's owner.
  v.ownerAtEntry = c.owner;
  if (v.arrival && c.owner == -1 && IsMasterIndex(visitor)) {
    // The city is taken on arrival; it had no garrison of its own.
    c.owner = visitor;
    // Must come before the figures are read below, so that the total of a city just taken counts
    // the visitor's soldiers alone.
    Cities.SetCitySoldiers(city, 0);
  }
  v.owner = c.owner;
  v.garrisonSoldiers = Cities.GetCitySoldiers(city);
  v.totalSoldiers = v.garrisonSoldiers + (IsMasterIndex(visitor) ? Masters.GetSoldiers(visitor) : 0);
  v.cap = Cities.GetGarrisonCap(city);
  v.capacity = Cities.GetCapacity(city);
  v.blueprintPanelShown = v.arrival;
  const int32_t type = std::clamp(CitySiteRecords[city].cityType, 0, 2);
  // Button and key have to agree with the sortKeys of GarrisonRules: city type 1 gives button 6
  // and key 8, which is the entry at index 6 there.
  v.sortIndex = 5 + type;
  v.sortKey = 7 + type;
  if (SlotCount(city) > 0 && IsBuildingIndex(c.buildings[0])) {
    v.selectedSlot = 0;
    v.selectedBuilding = c.buildings[0];
  }
}

// With either figure at 0, SetSoldierSlider could only arrive at 0, so there is nothing to drag.
bool SoldierSliderEnabled(const CityVisit& v) { return v.totalSoldiers > 0 && v.cap > 0; }

void SetSoldierSlider(CityVisit& v, int32_t value) {
  int32_t g = std::min(std::max(value, 0), v.totalSoldiers);
  g = std::min(g, v.cap);
  // The visitor keeps total - g; soldiers beyond his record's limit would vanish, so the city keeps
  // them (as far as its cap lets it).
  const int32_t keepAtLeast = std::min(v.cap, v.totalSoldiers - SOLDIERS_MAX);
  // Applied last so that it overrides a lower slider value. With a total of SOLDIERS_MAX + 500 and
  // a cap of 800, dragging to 0 leaves 500 in the city and exactly SOLDIERS_MAX with the visitor.
  // For a total below the limit keepAtLeast is negative and changes nothing.
  g = std::max(g, keepAtLeast);
  v.garrisonSoldiers = g;
  Cities.SetCitySoldiers(v.city, g);
  if (IsMasterIndex(v.visitor)) Masters.SetSoldiers(v.visitor, v.totalSoldiers - g);
}

void SetCapSlider(CityVisit& v, int32_t value) {
  // The outer max lets the garrison win over both other limits. With 400 soldiers and a capacity
  // of 1000, a value of 250 becomes 400 and 1200 becomes 1000.
  v.cap = std::max(std::min(value, v.capacity), v.garrisonSoldiers);
  Record(v).garrisonCap = v.cap;
}

bool MayTakeBlueprint(const CityVisit& v) { return v.arrival && !v.built && v.heldBlueprint == -1; }

SlotAction BuildActionAt(const CityVisit& v, int slot) {
  if (!v.arrival || v.heldBlueprint == -1 || slot < 0 || slot >= SlotCount(v.city) || v.built) return SlotAction::None;
  if (!SlotBuilt(v, slot)) return SlotAction::BuildFree;
  // A demolition uses up the visit's one alteration, yet an empty slot can still be built in,
  // because that case returned above without looking at altered.
  return v.altered ? SlotAction::None : SlotAction::Replace;
}

bool MayDemolish(const CityVisit& v, int slot) {
  // v.built is not tested: after building in an empty slot one demolition is still open, while a
  // replacement closes it by setting altered.
  return v.arrival && v.heldBlueprint == -1 && v.slider == -1 && !v.altered && SlotBuilt(v, slot);
}

int TakeBlueprint(CityVisit& v, int slot) {
  if (!MayTakeBlueprint(v) || !IsMasterIndex(v.visitor) || slot < 0 || slot >= BLUEPRINT_SLOTS) return 0;
  int32_t& b = MasterRecords[v.visitor].blueprints[slot];
  if (!IsBuildingIndex(b)) return 0;
  v.heldBlueprint = b;
  v.heldBlueprintSlot = slot;
  // The slot is emptied in the record at once, so until the blueprint is built or returned the
  // visit holds it, and heldBlueprintSlot is the only note of where it belongs.
  b = -1;
  return 1;
}

void ReturnBlueprint(CityVisit& v) {
  // With an empty hand this does nothing, which lets FinishCityVisit call it unconditionally.
  if (v.heldBlueprint == -1) return;
  if (IsMasterIndex(v.visitor) && v.heldBlueprintSlot >= 0 && v.heldBlueprintSlot < BLUEPRINT_SLOTS)
    MasterRecords[v.visitor].blueprints[v.heldBlueprintSlot] = v.heldBlueprint;
  v.heldBlueprint = v.heldBlueprintSlot = -1;
  v.hoveredSlot = -1;
}

int BuildHeldBlueprint(CityVisit& v, int slot) {
  const SlotAction a = BuildActionAt(v, slot);
  const int32_t kind = v.heldBlueprint;
  int built = -1;
  if (a == SlotAction::BuildFree) {
    // An empty slot always builds into the city's first free slot.
    built = Cities.BuildInFreeSlot(v.city, kind);
  } else if (a == SlotAction::Replace) {
    if (Cities.BuildInSlot(v.city, kind, slot)) built = slot;
    if (built >= 0) v.altered = 1;
  }
  // A refused or failed build leaves the flags alone and the blueprint in hand, so another slot
  // can be tried.
  if (built < 0) return -1;
  v.built = 1;
  // Takes the slot really built in, which can differ from the one clicked: a click on empty slot 2
  // while slot 1 is also free selects slot 1.
  v.selectedSlot = built;
  BuildingDone(v, kind);
  return built;
}

int DemolishSlot(CityVisit& v, int slot) {
  if (!MayDemolish(v, slot)) return 0;
  Cities.RemoveBuildingAt(v.city, slot);
  // Runs after the removal, so the demolished building no longer counts.
  if (IsMasterIndex(v.owner)) RecomputeBuildingInfluence(v.owner);
  const CityRecord& c = Record(v);
  // The selection is checked against the record as it stands after the removal. A selected slot
  // now empty falls back to slot 0, or to -1 if that is empty too; one still built has its kind
  // read again in case its content changed.
  if (v.selectedSlot >= 0 && !SlotBuilt(v, v.selectedSlot)) {
    v.selectedSlot = SlotBuilt(v, 0) ? 0 : -1;
    v.selectedBuilding = v.selectedSlot == 0 ? c.buildings[0] : -1;
  } else if (v.selectedSlot >= 0) {
    v.selectedBuilding = c.buildings[v.selectedSlot];
  }
  v.altered = 1;
  return 1;
}

int SelectSlot(CityVisit& v, int slot) {
  if (!SlotBuilt(v, slot)) return 0;
  v.selectedSlot = slot;
  v.selectedBuilding = Record(v).buildings[slot];
  return 1;
}

int LeaveWarning(CityVisit& v) {
  if (!v.arrival) return 0;
  // Each call shows one warning at most. With neither generals nor soldiers, three calls give 9,
  // 10 and 0. Once the soldier warning has been shown, warning is 2 and the general warning no
  // longer appears.
  if (NoGeneralStationed(v) && v.warning == 0) {
    v.warning = 1;
    return kWarnNoGeneral;
  }
  if (v.garrisonSoldiers == 0 && v.warning != 2) {
    v.warning = 2;
    return kWarnNoSoldiers;
  }
  return 0;
}

void FinishCityVisit(CityVisit& v) {
  if (!v.arrival || !IsCityIndex(v.city)) return;
  // Has to precede PackBlueprints, as the remembered slot number is only good while the blueprints
  // have not been moved.
  ReturnBlueprint(v);
  CityRecord& c = Record(v);
  if (IsMasterIndex(v.visitor)) Masters.PackBlueprints(v.visitor);
  Cities.PackGarrison(v.city);
  // Looking at slot 0 alone is enough only because PackGarrison has just run.
  if (c.garrison[0] == -1) {
    // A city left without generals is given up; its soldiers go back to the visitor first, as
    // many as his own soldier cap leaves room for: the city keeps the rest.
    const int32_t soldiers = Cities.GetCitySoldiers(v.city);
    // With 900 soldiers in the city and room for 600 with the visitor, 600 move and 300 stay
    // behind in the city without owner.
    const int32_t taken = Masters.TakeSoldiers(v.visitor, soldiers);
    Cities.SetCitySoldiers(v.city, soldiers - taken);
    v.garrisonSoldiers = soldiers - taken;
    c.owner = -1;
    v.owner = -1;
  }
}

// ---- Area preview --------------------------------------------------------------------------------

bool RuleAffectsCity(int32_t city, int32_t kind, int32_t owner) {
  if (!IsCityIndex(city) || !IsBuildingIndex(kind)) return false;
  const int32_t to = CityRecords[city].owner, affects = BuildingRuleRecords[kind].affects;
  if (to == -1) return false;
  if ((affects & 1) && to == owner) return true;
  return (affects & 2) && to != owner;
}

void ClearBuildingPreview() {
  if (ReachArray)
    for (int32_t c = 0, n = BoardCellCount(); c < n; ++c) ReachArray[c] = 0;
  std::fill(std::begin(PreviewCityMarks), std::end(PreviewCityMarks), 0);
}

namespace {

// Calls visit(cell) for the cells of the columns and rows given that lie on the map.
template <class Visit>
void ForCellsIn(int32_t firstCol, int32_t cols, int32_t firstRow, int32_t rows, Visit visit) {
  for (int32_t x = 0; x < cols; ++x) {
    for (int32_t y = 0; y < rows; ++y) {
      const int32_t col = firstCol + x, row = firstRow + y;
      // Columns must be tested before the cell number is formed: with width 64, column -1 of row 3
      // would become cell 191, the last column of row 2.
      if (col < 0 || col >= BoardMap.width || row < 0 || row >= BoardMap.height) continue;
      visit(row * BoardMap.width + col);
    }
  }
}

// The square a list-kind-2 building acts on: side = its area (1 at least), centred on the city.
template <class Visit>
void ForSquareCells(int32_t city, int32_t kind, Visit visit) {
  const int32_t c = CitySiteRecords[city].cell, a = std::max(BuildingRuleRecords[kind].area, 0);
  const int32_t n = a == 0 ? 1 : a;
  // An area of 5 at column 10 covers columns 8 to 12. An even area cannot be centred and reaches
  // one cell further toward the lower side: 4 covers 8 to 11.
  ForCellsIn(ColumnOf(c) - a / 2, n, RowOf(c) - a / 2, n, visit);
}

}  // namespace

// Only sets marks and never clears any, so old ones must be gone beforehand, as
// PreviewBuildingArea sees to. A city can be marked even where its cell cannot hold influence.
void PreviewSquareArea(int32_t city, int32_t kind, int32_t owner) {
  ForSquareCells(city, kind, [&](int32_t cell) {
    if (CanHoldInfluence(cell)) MarkCell(cell);
    const int t = CityAtCell(cell);
    if (IsCityIndex(t) && RuleAffectsCity(t, kind, owner)) PreviewCityMarks[t] = 1;
  });
}

void PreviewRoadArea(int32_t city, int32_t kind) {
  if (!ReachArray) return;
  int32_t starts[2];
  CityGateCells(city, starts);
  const int32_t half = std::max(BuildingRuleRecords[kind].area, 0) / 2;
  FloodReach(starts, half);
  const int32_t count = BoardCellCount();
  // The result is gathered apart because the second gate's pass still needs the flood's values in
  // ReachArray.
  std::vector<int32_t> keep(static_cast<size_t>(count), 0);
  for (int32_t s : starts) {
    if (s < 0 || s >= count) continue;
    keep[static_cast<size_t>(s)] = 1;
    for (int32_t cell = 0; cell < count; ++cell) {
      if (ReachArray[cell] <= 0) continue;
      // A flooded cell stays only if its column and row distances to one gate add up to half or
      // less. For area 7 half is 3, so a cell 2 columns and 1 row away is kept and one 2 and 2
      // away is dropped.
      const int32_t d = std::abs(ColumnOf(cell) - ColumnOf(s)) + std::abs(RowOf(cell) - RowOf(s));
      if (d <= half) keep[static_cast<size_t>(cell)] = 1;
    }
  }
  for (int32_t cell = 0; cell < count; ++cell) ReachArray[cell] = keep[static_cast<size_t>(cell)];
}

void PreviewBuildingArea(int32_t city, int32_t kind, int32_t owner) {
  // Comes before the checks, so that a bad city still wipes the previous preview.
  ClearBuildingPreview();
  if (!IsCityIndex(city) || BoardMap.width <= 0) return;
  if (IsBuildingIndex(kind)) {
    if (BuildingRuleRecords[kind].influenceTarget == 2) PreviewSquareArea(city, kind, owner);
    else PreviewRoadArea(city, kind);
  }
  PreviewCityMarks[city] = 1;
}

std::vector<FootprintTile> PreviewFootprint(int32_t city, int32_t kind) {
  std::vector<FootprintTile> tiles;
  if (!IsCityIndex(city) || BoardMap.width <= 0) return tiles;
  auto lay = [&](int32_t cell) { tiles.push_back({cell, 17 + ((ColumnOf(cell) + RowOf(cell)) & 1)}); };
  if (IsBuildingIndex(kind) && BuildingRuleRecords[kind].influenceTarget == 2) {
    ForSquareCells(city, kind, lay);
    return tiles;
  }
  // The plot runs the way the city's buildings are laid (the board's building step of its kind):
  // kind 0 back along the rows, 1 forward along the columns, 2 forward along the rows, 3 back
  // along the columns.
  static constexpr int32_t kAlongColumns[4] = {0, 1, 0, -1}, kAlongRows[4] = {-1, 0, 1, 0};
  const CitySiteRecord& site = CitySiteRecords[city];
  const int k = std::clamp(site.cityKind, 0, 3);
  const int32_t c = ColumnOf(site.cell), r = RowOf(site.cell), deep = std::clamp(site.slotCount, 0, 3) + 1;
  const int32_t dc = kAlongColumns[k], dr = kAlongRows[k];
  const int32_t last = deep - 1;
  // ForCellsIn only counts upward, so a plot running back starts at its far end: kind 0 with 3
  // slots at row 10 is 4 deep and covers rows 7 to 10, in the city's column and the one before it.
  if (dr != 0) ForCellsIn(c - 1, 2, dr < 0 ? r - last : r, deep, lay);
  else ForCellsIn(dc < 0 ? c - last : c, deep, r - 1, 2, lay);
  return tiles;
}

// ---- Result message ------------------------------------------------------------------------------

void BuildCityVisitMessage(int32_t master, int32_t city, uint8_t out[kCityVisitBytes]) {
  // Zeroed first, so a bad master or city yields an all-zero message and not stray stack bytes.
  std::memset(out, 0, kCityVisitBytes);
  if (!IsMasterIndex(master) || !IsCityIndex(city)) return;
  // The records are copied raw at fixed offsets, so a change in the size of MasterRecord (424) or
  // CityRecord (80) breaks the layout. The place words start at 508, and the 700 bytes left hold
  // 175 of them.
  std::memcpy(out, &MasterRecords[master], sizeof(MasterRecord));
  std::memcpy(out + 424, &city, 4);
  std::memcpy(out + 428, &CityRecords[city], sizeof(CityRecord));
  for (int g = 0; g < GENERAL_COUNT; ++g) std::memcpy(out + 508 + 4 * g, &GeneralRecords[g].place, 4);
}

void SendCityVisitResult(int32_t master, int32_t city) {
  if (!NetGameFlag) return;
  uint8_t payload[kCityVisitBytes];
  BuildCityVisitMessage(master, city, payload);
  SendNetMessage(104, payload, kCityVisitBytes);
}
