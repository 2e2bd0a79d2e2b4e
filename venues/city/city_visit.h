// The city visit's rules over the records, without a screen: entry and the owner taken on arrival,
// the soldier and cap sliders, one building per visit (free slot or replace), one demolition, the
// two warnings before leaving, leaving (packing, giving up a city left without generals), the area
// a building would influence, and the visit's result message. The city screen drives these.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/records.h"

struct CityVisit {
  int32_t city = -1;
  int32_t arrival = 0;           // 1 an arrival visit, 0 a viewing visit
  int32_t visitor = -1;          // the visiting master (CurrentMaster at entry)
  int32_t owner = -1;            // the owner after the entry rule
  int32_t ownerAtEntry = -1;     // the record's owner before the visit
  int32_t totalSoldiers = 0;     // garrison at entry + the visitor's soldiers; constant
  int32_t garrisonSoldiers = 0;
  int32_t cap = 0;
  int32_t capacity = 0;          // development / 5 at entry
  int32_t slider = -1;           // -1 none, 0 soldiers, 1 cap
  int32_t built = 0;             // a building was put up (build or replace)
  int32_t altered = 0;           // a building was replaced or demolished
  int32_t warning = 0;           // 1 the no-general warning was shown, 2 the no-soldier one
  int32_t blueprintPanelShown = 0;
  int32_t selectedBuilding = -1;
  int32_t selectedSlot = -1;
  int32_t heldBlueprint = -1;
  int32_t heldBlueprintSlot = -1;
  int32_t hoveredSlot = -1;
  int32_t hoveredBlueprint = -1;
  int32_t hoveredBlueprintSlot = -1;
  int32_t sortIndex = 0;         // the garrison list's sort button and key, kept for the visit
  int32_t sortKey = 2;
};

// The one visit the city screen and the garrison screen share.
extern CityVisit CityScreenVisit;

// Entry steps 2 to 5: figures, selection, sort button by city type, and an arrival at a city
// without owner making the visitor its owner (written to the record, so the city's soldiers and
// the visit's result read the same on every machine).
void BeginCityVisit(CityVisit& v, int32_t city, int32_t arrival, int32_t visitor);

// The sliders, from a value already scaled to the slider's range. The soldier slider never leaves
// the visitor more soldiers than his record can hold.
void SetSoldierSlider(CityVisit& v, int32_t value);
void SetCapSlider(CityVisit& v, int32_t value);
// Whether a press may start each slider.
bool SoldierSliderEnabled(const CityVisit& v);

// What a click on building slot i with a blueprint in hand may do.
enum class SlotAction { None, BuildFree, Replace };
SlotAction BuildActionAt(const CityVisit& v, int slot);
// Whether a right click on built slot i may demolish it.
bool MayDemolish(const CityVisit& v, int slot);
// Whether a blueprint may be taken in hand now (arrival, nothing built, nothing in hand).
bool MayTakeBlueprint(const CityVisit& v);

// Takes the visitor's blueprint slot j in hand; 0 when there is nothing to take.
int TakeBlueprint(CityVisit& v, int slot);
// The blueprint in hand goes back to its slot.
void ReturnBlueprint(CityVisit& v);
// Puts up the blueprint in hand as the action allows (after the player said yes); returns the slot
// built in, -1 when nothing was built. Building done follows: fame for kind 19, influence.
int BuildHeldBlueprint(CityVisit& v, int slot);
// Demolishes slot i (after the player said yes); 1 when done.
int DemolishSlot(CityVisit& v, int slot);
// Selects a built slot (the map shows that building's area); 1 when the slot holds a building.
int SelectSlot(CityVisit& v, int slot);

// The leave button in an arrival visit: 0 the visit may end, else the "msg\hx6v.msg" line of the
// warning to show now (the warning is then counted as shown).
int LeaveWarning(CityVisit& v);
// Leaving steps 2 to 4: the blueprint in hand back (time up), soldiers of a city without generals
// back to the owner, blueprints and garrison packed, a city without generals given up.
void FinishCityVisit(CityVisit& v);

// ---- Area preview --------------------------------------------------------------------------------

// Cities of the map a preview marked (besides the cells it marks in ReachArray).
extern int32_t PreviewCityMarks[CITY_COUNT];
// Whether a building rule acts on a city, seen from the owner: own cities with bit 0, rivals' with
// bit 1, cities without owner never.
bool RuleAffectsCity(int32_t city, int32_t kind, int32_t owner);
// Marks in ReachArray (1) and PreviewCityMarks the cells and cities a building of the kind in the
// city would influence; kind -1 marks the city alone.
void PreviewBuildingArea(int32_t city, int32_t kind, int32_t owner);
void PreviewSquareArea(int32_t city, int32_t kind, int32_t owner);
void PreviewRoadArea(int32_t city, int32_t kind);
void ClearBuildingPreview();
// One tile of the city's footprint in the preview: a cell and its frame of "interface\cityinterface"
// (17 and 18 alternate like a chequerboard).
struct FootprintTile {
  int32_t cell;
  int32_t frame;
};
// The footprint the preview lays over the area map: the city's plot, 2 cells wide and slot count
// + 1 cells deep in the direction its buildings are laid (kinds 0 and 2 along the rows, 1 and 3
// along the columns), or, for a building of list kind 2, the whole square it acts on. Cells off
// the map are left out.
std::vector<FootprintTile> PreviewFootprint(int32_t city, int32_t kind);

// ---- Result message ------------------------------------------------------------------------------

constexpr int32_t kCityVisitBytes = 424 + 4 + 80 + 700;
// The visit's result (message 104): the visitor's master record, the city, its record and the place
// word of every general, little-endian.
void BuildCityVisitMessage(int32_t master, int32_t city, uint8_t out[kCityVisitBytes]);
// Sends it in a network game; nothing otherwise.
void SendCityVisitResult(int32_t master, int32_t city);
