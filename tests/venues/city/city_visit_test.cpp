// The city visit's rules without a screen: the sliders' clamps, the build/replace/demolish
// permissions in sequence, the two leave warnings, giving up a city, kind 19's fame, the area
// preview on a small board, and the visit's result message from one machine to another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/map/board_map.h"
#include "board/map/influence.h"
#include "board/map_fixture.h"
#include "board/map/map_objects.h"
#include "board/rules_fixture.h"
#include "board/view_fixture.h"
#include "netplay/net_fixture.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_messages.h"
#include "venues/city/city_visit.h"

namespace {

// Drives a city visit by plain calls and checks two places afterwards: the CityVisit value the
// calls work on, and the global record tables they write through to. Fixtures fill the tables
// first, since BeginCityVisit takes its starting figures from them; slider, blueprint, slot and
// leave calls then follow on that value. The preview tests set city and rule records on a loaded
// map and read the result from ReachArray and PreviewCityMarks. The message tests turn the tables
// into bytes with BuildCityVisitMessage, then dispatch, pump and TakeCityVisit, in that order,
// bring them back into the tables.
constexpr int kMaster = 0, kCity = 5;

// Common start: the master holds 900 soldiers and the city 300, so a visit counts 1200 in all. The
// tests change the tables before calling Begin, because the visit takes its totals at that moment.
class CityVisitTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    Seat(0, kMaster);
    InParty(kMaster, 0, 0);
    GeneralRecords[0].lord = 1;
    City(kCity, kMaster);
    NegatedSet(CityRecords[kCity].development, 5000, DEVELOPMENT_MAX);  // capacity 1000
    // The cap of 800 lies between the 300 soldiers stationed and the capacity of 1000, which
    // leaves both sliders room to move up and down before a clamp stops them.
    CityRecords[kCity].garrisonCap = 800;
    Cities.SetCitySoldiers(kCity, 300);
    Masters.SetSoldiers(kMaster, 900);
    General(10, kMaster, kCity);
    // A stationed general is recorded twice, by his place word (set by General above) and by a
    // garrison slot. Tests that move him must change both, or the two tables contradict each
    // other.
    CityRecords[kCity].garrison[0] = 10;
    // Blueprint slot j holds kind 3 + j, so the slot a test takes from tells which kind must
    // appear in the city: slot 0 gives 3, slot 3 gives 6. Slot 4 holds 19, the kind with the fame
    // bonus.
    for (int j = 0; j < 4; ++j) MasterRecords[kMaster].blueprints[j] = 3 + j;
    MasterRecords[kMaster].blueprints[4] = 19;
  }
  // An arrival of 1 allows changes, while 0 opens the same city for viewing. Each call starts a
  // fresh visit with its own permissions and warnings, but the tables keep whatever earlier visits
  // did to them.
  CityVisit Begin(int arrival = 1) {
    CityVisit v;
    BeginCityVisit(v, kCity, arrival, kMaster);
    return v;
  }
  CityRecord& C() { return CityRecords[kCity]; }
};

TEST_F(CityVisitTest, SoldierSliderKeepsTheTotalWithinCapAndSoldiers) {
  struct Case {
    int32_t cap, total, value, garrison;
  };
  // total = garrison at entry + the master's; the slider's value is clamped to the cap and total.
  const std::vector<Case> cases = {
      {800, 1200, 500, 500}, {800, 1200, 900, 800}, {800, 1200, -20, 0},
      {800, 600, 700, 600},  {0, 1200, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap " << c.cap << " total " << c.total << " value " << c.value);
    C().garrisonCap = c.cap;
    // The starting garrison may not exceed the row's cap, and the master gets the rest, so the sum
    // is exactly the row's total. With cap 0 the city starts at 0 and the master at 1200.
    Cities.SetCitySoldiers(kCity, std::min(300, c.cap));
    Masters.SetSoldiers(kMaster, c.total - std::min(300, c.cap));
    CityVisit v = Begin();
    ASSERT_EQ(v.totalSoldiers, c.total);
    SetSoldierSlider(v, c.value);
    EXPECT_EQ(v.garrisonSoldiers, c.garrison);
    EXPECT_EQ(Cities.GetCitySoldiers(kCity), c.garrison);
    // Soldiers are only moved, neither made nor lost: what the garrison does not hold must be with
    // the master. For a request of 900 under cap 800 that is 1200 - 800 = 400.
    EXPECT_EQ(Masters.GetSoldiers(kMaster), c.total - c.garrison);
    EXPECT_EQ(SoldierSliderEnabled(v), c.cap > 0 && c.total > 0);
  }
}

// The master is already full, so the garrison has a lower bound above zero: the total less
// SOLDIERS_MAX, here 300. Were the slider to reach 0, those 300 would have nowhere to go.
TEST_F(CityVisitTest, SoldiersTheMasterCannotHoldStayInTheCity) {
  Masters.SetSoldiers(kMaster, SOLDIERS_MAX);
  CityVisit v = Begin();
  ASSERT_EQ(v.totalSoldiers, SOLDIERS_MAX + 300);
  SetSoldierSlider(v, 0);
  EXPECT_EQ(v.garrisonSoldiers, 300);
  EXPECT_EQ(Masters.GetSoldiers(kMaster), SOLDIERS_MAX);
}

TEST_F(CityVisitTest, CapSliderStaysBetweenTheGarrisonAndTheCapacity) {
  struct Case {
    int32_t value, cap;
  };
  // The lower bound is the 300 soldiers already stationed, so 100 and -5 both end at 300; the
  // upper bound is the capacity, so 5000 ends at 1000. The cap left by one row carries into the
  // next, which does not matter as neither bound depends on it.
  for (const Case& c : std::vector<Case>{{600, 600}, {100, 300}, {5000, 1000}, {-5, 300}}) {
    SCOPED_TRACE(c.value);
    CityVisit v = Begin();
    SetCapSlider(v, c.value);
    EXPECT_EQ(v.cap, c.cap);
    EXPECT_EQ(Cities.GetGarrisonCap(kCity), c.cap);
  }
}

// One visit's building permissions, step by step: (action, slot) -> what is allowed afterwards.
TEST_F(CityVisitTest, BuildReplaceAndDemolishFollowThePermissionSequence) {
  C().buildings[0] = 7;
  // The blocks below share these tables, so each resets the building slots it relies on.
  // Blueprints are not refilled: a built one is spent, which is why the blocks take from slots 0,
  // 1, 2 and 3 in turn.
  CitySiteRecords[kCity].slotCount = 3;
  {
    SCOPED_TRACE("demolish, then build");
    CityVisit v = Begin();
    EXPECT_TRUE(MayDemolish(v, 0));
    EXPECT_FALSE(MayDemolish(v, 1));  // empty
    ASSERT_EQ(DemolishSlot(v, 0), 1);
    EXPECT_EQ(v.selectedSlot, -1);
    EXPECT_FALSE(MayDemolish(v, 0));  // one alteration per visit
    // Taking moves the blueprint out of the master's record into the hand, leaving -1 in its slot
    // until it is built or returned. The demolition before it does not stand in the way.
    ASSERT_EQ(TakeBlueprint(v, 0), 1);
    EXPECT_EQ(MasterRecords[kMaster].blueprints[0], -1);
    EXPECT_EQ(BuildActionAt(v, 2), SlotAction::BuildFree);
    // An empty slot always builds into the first free slot.
    EXPECT_EQ(BuildHeldBlueprint(v, 2), 0);
    EXPECT_EQ(C().buildings[0], 3);
    EXPECT_EQ(v.heldBlueprint, -1);
    // The build has used up the visit's one construction, so no second blueprint may be taken even
    // though two city slots are still empty.
    EXPECT_FALSE(MayTakeBlueprint(v));
  }
  {
    SCOPED_TRACE("build, then demolish");
    C().buildings[0] = 7;
    C().buildings[1] = C().buildings[2] = -1;
    CityVisit v = Begin();
    ASSERT_EQ(TakeBlueprint(v, 1), 1);
    EXPECT_EQ(BuildHeldBlueprint(v, 1), 1);
    EXPECT_EQ(v.selectedSlot, 1);
    EXPECT_EQ(v.selectedBuilding, 4);
    // Building on an empty slot does not count as an alteration, so the one demolition is still to
    // be had. A replacement, tested in the next block, uses up both.
    EXPECT_TRUE(MayDemolish(v, 0));
    ASSERT_EQ(DemolishSlot(v, 0), 1);
    EXPECT_EQ(C().buildings[0], 4);  // the others move up
    // Building 4 slid from slot 1 to slot 0 when 7 was removed. The selection has to follow the
    // building and not stay on slot 1, which is now empty.
    EXPECT_EQ(v.selectedBuilding, 4);
  }
  {
    SCOPED_TRACE("replace forbids any further change");
    C().buildings[0] = 7;
    C().buildings[1] = 8;
    C().buildings[2] = -1;
    CityVisit v = Begin();
    ASSERT_EQ(TakeBlueprint(v, 2), 1);
    // Slot 1 is occupied and nothing has been altered yet, so the held kind 5 may take the place
    // of building 8. It counts as a build and an alteration at once, hence both flags below.
    EXPECT_EQ(BuildActionAt(v, 1), SlotAction::Replace);
    EXPECT_EQ(BuildHeldBlueprint(v, 1), 1);
    EXPECT_EQ(C().buildings[1], 5);
    EXPECT_EQ(v.built, 1);
    EXPECT_EQ(v.altered, 1);
    EXPECT_FALSE(MayDemolish(v, 0));
    EXPECT_FALSE(MayTakeBlueprint(v));
  }
  {
    SCOPED_TRACE("after a demolition a replace is refused, a free build is not");
    C().buildings[0] = 7;
    C().buildings[1] = 8;
    C().buildings[2] = -1;
    CityVisit v = Begin();
    ASSERT_EQ(DemolishSlot(v, 1), 1);
    ASSERT_EQ(TakeBlueprint(v, 3), 1);
    // Slot 0 still holds 7, and putting 6 there would be a second alteration after the demolition.
    // The refusal returns -1 and leaves the blueprint in hand, so it can still go to the slot just
    // emptied.
    EXPECT_EQ(BuildActionAt(v, 0), SlotAction::None);
    EXPECT_EQ(BuildHeldBlueprint(v, 0), -1);
    EXPECT_EQ(BuildActionAt(v, 1), SlotAction::BuildFree);
    // Blueprint slots 0 to 2 are already empty from the earlier blocks, yet kind 6 must come back
    // to slot 3: a return goes to the slot it was taken from, not to the first free one.
    ReturnBlueprint(v);
    EXPECT_EQ(MasterRecords[kMaster].blueprints[3], 6);
  }
  {
    SCOPED_TRACE("a viewing visit changes nothing");
    C().buildings[1] = 8;
    CityVisit v = Begin(0);
    EXPECT_FALSE(MayDemolish(v, 0));
    EXPECT_EQ(TakeBlueprint(v, 0), 0);
    // Selecting only reads the city, so it stays possible in a viewing visit while demolishing and
    // taking a blueprint are refused.
    EXPECT_EQ(SelectSlot(v, 1), 1);
    EXPECT_EQ(v.selectedBuilding, C().buildings[1]);
  }
}

// Both slots within the count are full. Index 2 can hold a building in a larger city, but here it
// lies past slotCount, so it is neither a free slot nor one to replace, and the build returns -1.
TEST_F(CityVisitTest, ACitySlotBeyondTheCountIsNeverBuilt) {
  CitySiteRecords[kCity].slotCount = 2;
  C().buildings[0] = 7;
  C().buildings[1] = 8;
  CityVisit v = Begin();
  ASSERT_EQ(TakeBlueprint(v, 0), 1);
  EXPECT_EQ(BuildActionAt(v, 2), SlotAction::None);
  EXPECT_EQ(BuildHeldBlueprint(v, 2), -1);
}

TEST_F(CityVisitTest, KindNineteenBringsTwentyFame) {
  Masters.SetFame(kMaster, 100);
  CityVisit v = Begin();
  ASSERT_EQ(TakeBlueprint(v, 4), 1);
  ASSERT_EQ(BuildHeldBlueprint(v, 0), 0);
  EXPECT_EQ(Masters.GetFame(kMaster), 120);
  // A second visit is needed because one visit allows one build. Kind 3 must leave the fame at
  // 120, which shows that the bonus belongs to kind 19 and not to building as such.
  CityVisit w = Begin();
  ASSERT_EQ(TakeBlueprint(w, 0), 1);
  ASSERT_GE(BuildHeldBlueprint(w, 1), 0);
  EXPECT_EQ(Masters.GetFame(kMaster), 120);
}

// Answer 9 means no general is stationed, 10 means no soldiers, and 0 lets the player leave. The
// visit remembers which warnings it has given: with both missing, three clicks on the same visit
// answer 9, 10, then 0.
TEST_F(CityVisitTest, LeaveWarnsOnceEachThenLeaves) {
  struct Case {
    bool general;
    int32_t soldiers;
    std::vector<int> warnings;  // the answers of successive leave clicks
  };
  const std::vector<Case> cases = {
      {true, 300, {0}},
      {false, 300, {9, 0}},
      {true, 0, {10, 0}},
      {false, 0, {9, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.general << " " << c.soldiers);
    C().garrison[0] = c.general ? 10 : -1;
    // The place word changes along with the garrison slot, so that a row without a general has him
    // in the reserve in both tables.
    GeneralRecords[10].place = c.general ? kCity : PLACE_RESERVE;
    Cities.SetCitySoldiers(kCity, c.soldiers);
    CityVisit v = Begin();
    for (int expected : c.warnings) EXPECT_EQ(LeaveWarning(v), expected);
    CityVisit view = Begin(0);
    EXPECT_EQ(LeaveWarning(view), 0);  // a viewing visit leaves at once
  }
}

TEST_F(CityVisitTest, AFreeCityLeftWithoutGeneralsIsGivenUpAndTheSoldiersReturn) {
  C().owner = -1;
  C().garrison[0] = -1;
  GeneralRecords[10].place = PLACE_RESERVE;
  CityVisit v = Begin();
  EXPECT_EQ(C().owner, kMaster);  // taken on arrival
  EXPECT_EQ(v.garrisonSoldiers, 0);
  EXPECT_EQ(v.totalSoldiers, 900);
  // Moves 400 into the newly taken city, leaving the master 500. Since no general is stationed,
  // finishing must hand those 400 back, 500 + 400 = 900, and clear the owner again.
  SetSoldierSlider(v, 400);
  EXPECT_EQ(Masters.GetSoldiers(kMaster), 500);
  FinishCityVisit(v);
  EXPECT_EQ(C().owner, -1);
  EXPECT_EQ(Masters.GetSoldiers(kMaster), 900);
  C().owner = kMaster;
  EXPECT_EQ(Cities.GetCitySoldiers(kCity), 0);
}

TEST_F(CityVisitTest, LeavingPacksAndKeepsACityWithAGeneral) {
  C().garrison[0] = -1;
  C().garrison[2] = 10;
  // With slot 0 empty, the blueprints start as -1, 4, 5, 6, 19 and the visit then takes the 4.
  // Finishing puts it back before packing, giving 4, 5, 6, 19; packing without it would put 5
  // first and lose the 4.
  MasterRecords[kMaster].blueprints[0] = -1;
  CityVisit v = Begin();
  ASSERT_EQ(TakeBlueprint(v, 1), 1);
  FinishCityVisit(v);  // time up with a blueprint in hand: it goes back first
  EXPECT_EQ(C().garrison[0], 10);
  EXPECT_EQ(C().owner, kMaster);
  EXPECT_EQ(MasterRecords[kMaster].blueprints[0], 4);
  EXPECT_EQ(MasterRecords[kMaster].blueprints[1], 5);
}

// ---- Area preview on a small board ---------------------------------------------------------------

constexpr int W = lrtest::kCrossroadsWidth;
// Cells are numbered row by row, so a step right adds 1 and a step down adds W.
int Cell(int x, int y) { return y * W + x; }

class PreviewTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    ASSERT_TRUE(lrtest::CrossroadsMap().load(dir_));
    // The arguments after the cell are the city kind, the slot count and the owner. City 0 belongs
    // to master 0, city 1 to master 1 and city 2 to nobody, which lets one map cover own, foreign
    // and free cities.
    lrtest::SetCity(0, Cell(4, 5), 0, 3, 0);
    lrtest::SetCity(1, Cell(7, 10), 3, 3, 1);
    lrtest::SetCity(2, Cell(12, 15), 0, 1, -1);
    SortMapObjects();
    MarkCityAreaCells();
    // Blanks the rules so that a test depends on just the records it fills in. The first three
    // fields are whom the rule affects, its list kind (2 selects the square) and the area.
    for (int k = 0; k < BUILDING_COUNT; ++k) BuildingRuleRecords[k] = {0, 0, 0, 0, 0, 0, 0, -1};
  }
  // Returns the reached cells in ascending order, so a list written row by row, left to right, can
  // be compared directly.
  static std::vector<int32_t> Marked() {
    std::vector<int32_t> out;
    for (int32_t c = 0; c < BoardCellCount(); ++c)
      if (ReachArray[c]) out.push_back(c);
    return out;
  }
};

TEST_F(PreviewTest, RoadAreaFloodsFromTheGatesWithinHalfTheArea) {
  BuildingRuleRecords[14] = {1, 0, 4, 0, 0, 0, 0, -1};  // ground list, area 4
  PreviewBuildingArea(0, 14, 0);
  // The gates and one step along row 6, as the board's influence spreads; (4, 8) is near on the
  // grid but far along the road.
  const std::vector<int32_t> expected = {Cell(2, 6), Cell(3, 6), Cell(4, 6), Cell(5, 6)};
  EXPECT_EQ(Marked(), expected);
  EXPECT_EQ(PreviewCityMarks[0], 1);
  EXPECT_EQ(PreviewCityMarks[1], 0);
}

// Area 11 reaches 5 cells each way from (4, 5): columns -1 to 9, cut to 0 at the edge, and rows 0
// to 10. City 1 on row 10 is just inside. City 0, where the building would stand, is marked
// whatever the rule affects, even for 0.
TEST_F(PreviewTest, SquareAreaMarksRoadCellsAndTheCitiesTheRuleActsOn) {
  struct Case {
    int32_t affects;
    std::vector<int> cities;
  };
  // Area 11 around city 0 at (4, 5): columns 0-9, rows 0-10 (city 1 stands at (7, 10)).
  for (const Case& c : std::vector<Case>{{1, {0}}, {2, {0, 1}}, {3, {0, 1}}, {0, {0}}}) {
    SCOPED_TRACE(c.affects);
    BuildingRuleRecords[0] = {c.affects, 2, 11, 0, 0, 0, 0, -1};
    PreviewBuildingArea(0, 0, 0);
    std::vector<int> marked;
    for (int t = 0; t < CITY_COUNT; ++t)
      if (PreviewCityMarks[t]) marked.push_back(t);
    EXPECT_EQ(marked, c.cities);
    const std::vector<int32_t> cells = Marked();
    // The 22 cells are the same for each row of the table, because the affects field decides which
    // cities are marked and not which cells are.
    EXPECT_EQ(cells.size(), 10u + 7u + 1u + 4u);  // row 6, row 8, (0, 7) and column 8 rows 7-10
    for (int32_t cell : cells) EXPECT_TRUE(CanHoldInfluence(cell));
  }
  // Cities without owner are never marked.
  BuildingRuleRecords[0] = {3, 2, 30, 0, 0, 0, 0, -1};
  // Area 30 reaches far enough to take in city 2 at (12, 15), so it can be left out only for
  // having no owner, not for its distance.
  PreviewBuildingArea(0, 0, 0);
  EXPECT_EQ(PreviewCityMarks[2], 0);
  EXPECT_FALSE(RuleAffectsCity(2, 0, 0));
}

TEST_F(PreviewTest, NoBuildingMarksTheCityAlone) {
  PreviewBuildingArea(1, -1, 1);
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(PreviewCityMarks[1], 1);
  ClearBuildingPreview();
  EXPECT_EQ(PreviewCityMarks[1], 0);
}

// The footprint: 2 cells along the city's front by slot count + 1 deep, turned by the city kind;
// the whole square for a list-kind-2 building; cut at the map's edge; 17 and 18 alternate.
TEST_F(PreviewTest, FootprintFollowsTheCityKindAndTheSquare) {
  auto cells = [](int x0, int x1, int y0, int y1) {
    std::vector<int32_t> out;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) out.push_back(Cell(x, y));
    return out;
  };
  BuildingRuleRecords[14] = {1, 0, 4, 0, 0, 0, 0, -1};   // road list: the footprint stays
  BuildingRuleRecords[15] = {1, 2, 3, 0, 0, 0, 0, -1};   // square list, area 3
  struct Case {
    const char* name;
    int city, cell, cityKind, slots, kind;
    std::vector<int32_t> expected;
  };
  // Kind 0 runs up from the city cell: at (4, 5) with three slots it covers columns 3-4 and 3 + 1
  // = 4 rows, 2 to 5. Kind 1 runs up and to the right, 2 down, 3 to the left. At (0, 1) column -1
  // and rows -2 and -1 fall away, leaving two tiles.
  const std::vector<Case> cases = {
      {"kind 0, three slots", 0, Cell(4, 5), 0, 3, -1, cells(3, 4, 2, 5)},
      {"kind 0 with a road building", 0, Cell(4, 5), 0, 3, 14, cells(3, 4, 2, 5)},
      {"kind 3, three slots", 1, Cell(7, 10), 3, 3, -1, cells(4, 7, 9, 10)},
      {"kind 0, no slot", 2, Cell(12, 15), 0, 0, -1, cells(11, 12, 15, 15)},
      {"kind 1, one slot", 2, Cell(12, 12), 1, 1, -1, cells(12, 13, 11, 12)},
      {"kind 2, two slots", 2, Cell(12, 12), 2, 2, -1, cells(11, 12, 12, 14)},
      {"at the map's corner", 2, Cell(0, 1), 0, 3, -1, cells(0, 0, 0, 1)},
      {"square building", 0, Cell(4, 5), 0, 3, 15, cells(3, 5, 4, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lrtest::SetCity(c.city, c.cell, c.cityKind, c.slots, 0);
    const std::vector<FootprintTile> tiles = PreviewFootprint(c.city, c.kind);
    std::vector<int32_t> got;
    for (const FootprintTile& t : tiles) got.push_back(t.cell);
    std::sort(got.begin(), got.end());
    std::vector<int32_t> want = c.expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    for (const FootprintTile& a : tiles) {
      EXPECT_TRUE(a.frame == 17 || a.frame == 18);
      for (const FootprintTile& b : tiles) {
        // Cells that differ by 1 or W are neighbours, so their frames must differ like the squares
        // of a chessboard. A difference of 1 could also join the end of one row to the start of
        // the next, but no footprint here touches both edges.
        if (std::abs(a.cell - b.cell) == 1 || std::abs(a.cell - b.cell) == W) { EXPECT_NE(a.frame, b.frame); }
      }
    }
  }
  EXPECT_TRUE(PreviewFootprint(-1, -1).empty());
}

// ---- Result message ------------------------------------------------------------------------------

class CityVisitMessageTest : public CityVisitTest {
 protected:
  void SetUp() override {
    CityVisitTest::SetUp();
    lrtest::SeatFourMachines(1);
    CurrentMaster = kMaster;
    MasterRecords[kMaster].cell = -1;
  }
  // Network state is global, so the flag is lowered and the buffers are freed before the base
  // fixture takes down the rest.
  void TearDown() override {
    NetGameFlag = 0;
    FreeNetBuffers();
    CityVisitTest::TearDown();
  }
  static std::vector<char> Packet(const uint8_t* payload, int32_t size) {
    return lrtest::NetPacket(104, 0, payload, static_cast<size_t>(size));
  }
  // Dispatching and pumping only bring the visit in; TakeCityVisit is what writes it to the
  // tables. The result is true when the packet was accepted and a visit was there to take, so a
  // drop at either stage reads as false.
  bool Deliver(const std::vector<char>& packet) {
    NetGameFlag = 1;
    const int ok = DispatchNetMessage(-1, packet.data(), static_cast<int32_t>(packet.size()));
    PumpNetMessages();
    NetGameFlag = 0;
    return ok == 1 && TakeCityVisit() == 1;
  }
};

int32_t WordAt(const uint8_t* p, int offset) {
  int32_t v;
  // Copied byte by byte because the buffer is a plain byte array, which need not be aligned for an
  // int32_t.
  std::memcpy(&v, p + offset, 4);
  return v;
}

TEST_F(CityVisitMessageTest, TheMessageHoldsTheMasterTheCityAndEveryPlaceWord) {
  uint8_t out[kCityVisitBytes];
  BuildCityVisitMessage(kMaster, kCity, out);
  EXPECT_EQ(std::memcmp(out, &MasterRecords[kMaster], 424), 0);
  EXPECT_EQ(WordAt(out, 424), kCity);
  EXPECT_EQ(std::memcmp(out + 428, &CityRecords[kCity], 80), 0);
  EXPECT_EQ(WordAt(out, 428 + 60), 10);  // garrison slot 0
  // The place words begin after the city record, at 428 + 80 = 508, with four bytes per general:
  // general 10 is at 548. Checking 0, 10 and 174 covers a party member, a stationed general and
  // one in the reserve.
  EXPECT_EQ(WordAt(out, 508 + 4 * 10), kCity);
  EXPECT_EQ(WordAt(out, 508 + 4 * 0), PLACE_PARTY);
  EXPECT_EQ(WordAt(out, 508 + 4 * 174), PLACE_RESERVE);
}

TEST_F(CityVisitMessageTest, AVisitLeavesBothMachinesWithEqualChecksums) {
  General(11, kMaster, PLACE_RESERVE);
  // One process plays both machines in turn. These copies keep the tables as they were before the
  // visit, so that the second machine can start from the same state as the first.
  const std::vector<MasterRecord> masters(MasterRecords, MasterRecords + MASTER_COUNT);
  const std::vector<CityRecord> cities(CityRecords, CityRecords + CITY_COUNT);
  const std::vector<GeneralRecord> generals(GeneralRecords, GeneralRecords + GENERAL_COUNT);
  // The visiting machine: soldiers moved, a building put up, a general stationed, the visit left.
  CityVisit v = Begin();
  SetSoldierSlider(v, 700);
  ASSERT_EQ(TakeBlueprint(v, 0), 1);
  ASSERT_GE(BuildHeldBlueprint(v, 0), 0);
  C().garrison[1] = 11;
  GeneralRecords[11].place = kCity;
  FinishCityVisit(v);
  uint8_t payload[kCityVisitBytes];
  // Built after FinishCityVisit, since leaving still changes the records, for example by packing
  // the garrison. A message built earlier would carry a state the visiting machine no longer has.
  BuildCityVisitMessage(kMaster, kCity, payload);
  int32_t visiting[3];
  // Taken before the saved tables are put back, because the checksums are computed from the live
  // tables.
  ComputeDataChecksums(visiting);
  // The watching machine, as it was before the visit, applies the message.
  std::copy(masters.begin(), masters.end(), MasterRecords);
  std::copy(cities.begin(), cities.end(), CityRecords);
  std::copy(generals.begin(), generals.end(), GeneralRecords);
  ASSERT_TRUE(Deliver(Packet(payload, kCityVisitBytes)));
  int32_t watching[3];
  ComputeDataChecksums(watching);
  EXPECT_EQ(visiting[0], watching[0]);
  EXPECT_EQ(visiting[1], watching[1]);
  EXPECT_EQ(visiting[2], watching[2]);
  EXPECT_EQ(GeneralRecords[11].place, kCity);
}

// The deciding machine may send its visit while this one is still in the step before it (a taken
// city's garrison dispersed after the siege): the visit is written over the tables when the wait
// takes it, so that step cannot undo the generals it stationed.
TEST_F(CityVisitMessageTest, AVisitThatComesEarlyIsWrittenWhenTheWaitTakesIt) {
  General(11, kMaster, PLACE_RESERVE);
  C().garrison[1] = 11;
  GeneralRecords[11].place = kCity;
  uint8_t payload[kCityVisitBytes];
  BuildCityVisitMessage(kMaster, kCity, payload);
  // The stationing was needed only to fill the payload. Undoing it leaves general 11 in the
  // reserve here, so finding him in the city later proves that the message put him there.
  C().garrison[1] = -1;
  GeneralRecords[11].place = PLACE_RESERVE;
  const std::vector<char> packet = Packet(payload, kCityVisitBytes);
  NetGameFlag = 1;
  ASSERT_EQ(DispatchNetMessage(-1, packet.data(), static_cast<int32_t>(packet.size())), 1);
  PumpNetMessages();
  NetGameFlag = 0;
  // This machine's own step before the visit, after the visit came.
  C().garrison[0] = -1;
  GeneralRecords[10].place = PLACE_RESERVE;
  ASSERT_EQ(TakeCityVisit(), 1);
  // General 10 was dispersed locally after the packet came, yet the visit's record wins, as it is
  // written only at the take. Written on arrival, it would have been overwritten by the local
  // step.
  EXPECT_EQ(C().garrison[0], 10);
  EXPECT_EQ(C().garrison[1], 11);
  EXPECT_EQ(GeneralRecords[10].place, kCity);
  EXPECT_EQ(GeneralRecords[11].place, kCity);
  EXPECT_EQ(TakeCityVisit(), 0);  // one visit, taken once
}

TEST_F(CityVisitMessageTest, HostileVisitsAreDroppedAndChangeNothing) {
  uint8_t good[kCityVisitBytes];
  BuildCityVisitMessage(kMaster, kCity, good);
  struct Case {
    const char* name;
    int offset;
    int32_t value;
    int32_t size;
  };
  // Each full-size row spoils one word of a good message: 508 + 40 is general 10's place, 428 + 60
  // garrison slot 0, 428 + 36 the first building, and the last row party slot 1. The values lie
  // outside what the reader accepts.
  const std::vector<Case> cases = {
      {"short", 0, 0, kCityVisitBytes - 1},          {"long", 0, 0, kCityVisitBytes + 4},
      {"city 64", 424, 64, kCityVisitBytes},        {"city -1", 424, -1, kCityVisitBytes},
      {"place 64", 508 + 40, 64, kCityVisitBytes},  {"place -4", 508, -4, kCityVisitBytes},
      {"garrison 175", 428 + 60, 175, kCityVisitBytes}, {"building 47", 428 + 36, 47, kCityVisitBytes},
      {"party 175", static_cast<int>(offsetof(MasterRecord, party)) + 4, 175, kCityVisitBytes},
  };
  const CityRecord before = C();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> p(good, good + kCityVisitBytes);
    p.resize(static_cast<size_t>(c.size), 0);
    // The short and long rows keep their contents and fail by size alone, so no word is patched in
    // them.
    if (c.size == kCityVisitBytes) std::memcpy(p.data() + c.offset, &c.value, 4);
    EXPECT_FALSE(Deliver(Packet(p.data(), c.size)));
    EXPECT_EQ(std::memcmp(&C(), &before, sizeof before), 0);
  }
}

}  // namespace
