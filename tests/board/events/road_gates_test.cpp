// Road gates on a small board: finding a gate beside a cell, the stage's gate lines, the offer's
// price and cash rules, and opening a gate (cells, objects, signs, the city handed over).
#include "board/events/road_gates.h"

#include <algorithm>
#include <string>

#include "board/map/board_map.h"
#include "board/map_fixture.h"
#include "board/map/map_objects.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "board/rules_fixture.h"
#include "board/turn/battle_entries.h"

namespace {

using rulestest::BoardRulesTest;

constexpr int kWidth = 16;
int32_t Cell(int x, int y) { return y * kWidth + x; }

// A road along row 2 from column 1 to 12, closed by gate 1 on columns 6 and 7, and a road down
// column 5 from row 2 to row 5: opening the gate makes (5, 2) a three-way junction.
class RoadGateTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    lrtest::MapFixture m(kWidth, 8);
    for (int x = 1; x <= 12; ++x) m.road(x, 2);
    for (int y = 3; y <= 5; ++y) m.road(5, y);
    m.at(6, 2).blocking = m.at(7, 2).blocking = 1;
    m.add(kObjGate, 6, 2);
    m.add(kObjGate, 7, 2);
    m.add(kObjVenue, 10, 4);
    ASSERT_TRUE(m.load(dir_));
    GameState.stage = 5;
    Seat(0, 1);
    Seat(1, 2);
    CurrentMaster = 1;
    MasterRecords[1].cell = Cell(5, 2);
    MasterRecords[1].facing = 1;
    std::string msg;
    for (int i = 0; i < 30; ++i) msg += "[L" + std::to_string(i) + " %s %s]\n";
    lrtest::write_file(dir_ + "/msg/hx6v.msg", msg);
  }
  void GateFile(const std::string& text) { lrtest::write_file(dir_ + "/stage/005/openroadcity.txt", text); }
  static int CountKind(int kind) {
    int n = 0;
    for (int i = 0; i < CountMapObjects(); ++i) n += MapObjects[i].kind == kind;
    return n;
  }
};

TEST_F(RoadGateTest, GateBesideACell) {
  EXPECT_EQ(FindGateNextTo(Cell(5, 2)), 1);
  EXPECT_EQ(FindGateNextTo(Cell(8, 2)), 1);
  EXPECT_EQ(FindGateNextTo(Cell(6, 3)), 1);   // below the gate
  EXPECT_EQ(FindGateNextTo(Cell(4, 2)), -1);  // two cells away
  EXPECT_EQ(FindGateNextTo(-1), -1);
}

TEST_F(RoadGateTest, StageLinesAndMissingOnes) {
  EXPECT_EQ(ReadOpenRoadCity(1), 0);  // no file
  EXPECT_EQ(OpenRoadCity, -1);
  GateFile("// gate, city, price, building\n[2,-1,100,-1]\n[1,4,3001,7]\n[1,5,9,9]\n");
  EXPECT_EQ(ReadOpenRoadCity(1), 1);
  EXPECT_EQ(OpenRoadCity, 4);
  EXPECT_EQ(OpenRoadPrice, 3001);
  EXPECT_EQ(OpenRoadBuilding, 7);
  // No line for the gate: no offer at the last gate's price.
  EXPECT_EQ(ReadOpenRoadCity(3), 0);
  Masters.SetCash(1, 100000);
  EXPECT_EQ(OpenRoadGate(1, 3), 0);
}

TEST_F(RoadGateTest, PriceHalvedBySkillAndNoOfferWhenShort) {
  GateFile("[1,-1,3001,-1]\n");
  MasterRecords[1].controller = CONTROL_COMPUTER;
  InParty(1, 0, 10);
  GeneralRecords[10].specialSkill = 12;
  Masters.SetCash(1, 1499);
  BuildMessageLine(&PopupMessage, "none");
  EXPECT_EQ(OpenRoadGate(1, 1), 0);
  EXPECT_EQ(OpenRoadPrice, 1500);  // an odd price halves down
  EXPECT_STREQ(PopupMessage.full, "none");  // not asked
  Masters.SetCash(1, 1500);
  OpenRoadGate(1, 1);
  EXPECT_EQ(std::string(PopupMessage.full), "L21 1500 M1");  // asked (the computer answers)
  GeneralRecords[10].specialSkill = -1;
  OpenRoadGate(1, 1);
  EXPECT_EQ(OpenRoadPrice, 3001);
}

TEST_F(RoadGateTest, OpeningClearsCellsObjectsAndSetsSigns) {
  GateFile("[1,-1,1000,-1]\n");
  ASSERT_EQ(ReadOpenRoadCity(1), 1);
  Masters.SetCash(1, 5000);
  const int objects = CountMapObjects();
  RemoveRoadGate(1);
  EXPECT_EQ(Masters.GetCash(1), 4000);
  EXPECT_EQ(MasterRecords[1].facing, 3);  // toward the gate
  for (int x : {6, 7}) {
    EXPECT_EQ(MapCells[Cell(x, 2)].blocking, -1);
    EXPECT_TRUE(IsRoadCell(Cell(x, 2)));
  }
  EXPECT_EQ(CountKind(kObjGate), 0);
  EXPECT_EQ(CountMapObjects(), objects - 2 + 1);  // two gates gone, one sign placed
  // The master's own cell became a junction: his facing is its direction, with a sign beside it.
  EXPECT_EQ(CellForcedDirection(Cell(5, 2)), 3);
  ASSERT_EQ(CountKind(kObjSign), 1);
  for (int i = 0; i < CountMapObjects(); ++i) {
    const MapObjectRecord& o = MapObjects[i];
    EXPECT_EQ(MapCells[o.cell].object, i) << "object words follow the sorted list";
    if (o.kind == kObjSign) {
      EXPECT_EQ(o.cell, Cell(5, 1));
      EXPECT_EQ(o.frame, 8 * 3 + 16);
    }
  }
  // A plain stretch (two road neighbours, no link) gets no direction.
  EXPECT_EQ(CellForcedDirection(Cell(8, 2)), -1);
  EXPECT_EQ(FindGateNextTo(Cell(5, 2)), -1);
}

TEST_F(RoadGateTest, CityHandedOverOnlyWhenFree) {
  City(4, -1);
  City(5, 2);
  GateFile("[1,4,0,7]\n");
  ASSERT_EQ(ReadOpenRoadCity(1), 1);
  // A master played on another machine: his own-city visit is waited for, and the city stays his.
  MasterRecords[1].controller = CONTROL_REMOTE;
  NetRecorder = [](const char* service, int32_t a, int32_t b) -> int32_t {
    NoteBoardCall(service, a, b);
    return 0;
  };
  BoardCallLog.clear();
  GiveOpenRoadCity();
  NetRecorder = nullptr;
  EXPECT_EQ(CityRecords[4].owner, 1);
  EXPECT_EQ(CityRecords[4].buildings[0], 7);
  EXPECT_NE(std::find(BoardCallLog.begin(), BoardCallLog.end(), "WaitForRemoteCityVisit 4"), BoardCallLog.end());
  GateFile("[1,5,0,7]\n");
  ASSERT_EQ(ReadOpenRoadCity(1), 1);
  GiveOpenRoadCity();
  EXPECT_EQ(CityRecords[5].owner, 2);  // already owned: the gate opens without it
  EXPECT_EQ(CityRecords[5].buildings[0], -1);
}

}  // namespace
