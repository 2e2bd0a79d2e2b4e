/*
 * Puts the board engine into a known state for turn tests and checks that the object list, the
 * cells and the master records agree. SetUp comes first, then Load, then Seat and City: Cell
 * multiplies by the width that Load stores, so a cell computed earlier would be wrong. The
 * records, the object list and the call log are globals shared by all tests, which is why SetUp
 * resets the records and TearDown closes the list.
 */
#include <string>
#include "board/walk_fixture.h"

#include <cstring>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/turn/walk.h"
#include "foundation/input_poll.h"
#include "foundation/records.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "board/turn/battle_entries.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "board/map/board_portraits.h"

namespace lrtest {

void BoardEngineTest::SetUp() {
  dir_ = scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  plat::set_data_dir(dir_);
  plat::set_write_dir(dir_);
  plat::clear_message_boxes();
  std::memset(MasterRecords, 0, sizeof MasterRecords);
  std::memset(GeneralRecords, 0, sizeof GeneralRecords);
  std::memset(CityRecords, 0, sizeof CityRecords);
  std::memset(CitySiteRecords, 0, sizeof CitySiteRecords);
  for (CityRecord& c : CityRecords) {
    c.owner = -1;
    for (int32_t& b : c.buildings) b = -1;
    for (int32_t& g : c.garrison) g = -1;
  }
  // In these lists 0 is a real index, so the zeroed records still need -1 in every slot to count
  // as empty.
  for (MasterRecord& m : MasterRecords) {
    for (int32_t& g : m.party) g = -1;
    for (int32_t& b : m.blueprints) b = -1;
    for (int32_t& c : m.methods) c = -1;
    for (int32_t& c : m.warMethods) c = -1;
    for (int32_t& t : m.traps) t = -1;
    for (int32_t& w : m.weapons) w = -1;
    m.walkTarget = -1;
    m.ownGeneral = -1;
  }
  for (int32_t& s : SeatTable) s = -1;
  GameState = GameStateBlock{};
  GameState.stage = -1;
  GameState.walkSpeed = 0;
  NetGameFlag = 0;
  HostFlag = 0;
  IsNetServer = 0;
  OwnMaster = -1;
  CurrentMaster = 0;
  TurnPhase = 0;
  StageEndFlag = StageLost = 0;
  EliminatedMaster = -1;
  StepsLeft = 0;
  PopupDelay = 0;
  // The log is global, so entries of an earlier test would otherwise mix with this one's.
  BoardCallLog.clear();
  // No other machines here: the network services report their calls into the same log.
  NetRecorder = [](const char* service, int32_t a, int32_t b) -> int32_t {
    NoteBoardCall(service, a, b);
    // WaitForRemoteAction alone takes its answers from the queue, front first. Any other service,
    // or an empty queue, is answered with 0, so a test can script remote moves in order.
    if (std::string(service) != "WaitForRemoteAction" || BoardCallAnswers.empty()) return 0;
    const int answer = BoardCallAnswers.front();
    BoardCallAnswers.erase(BoardCallAnswers.begin());
    return answer;
  };
  SeedRandom(12345);
}

void BoardEngineTest::TearDown() {
  NetRecorder = nullptr;
  FreeGeneralPortraits();
  FreeStageBuffers();
  for (auto& o : MapObjects) o.kind = kObjEnd;
}

void BoardEngineTest::Load(const MapFixture& m) {
  // A failed assertion leaves only this method; the calling test runs on.
  ASSERT_TRUE(m.load(dir_));
  width_ = m.header.width;
  SortMapObjects();
  MarkCityAreaCells();
}

int32_t BoardEngineTest::Cell(int x, int y) const { return x + y * width_; }

void BoardEngineTest::Seat(int s, int m, int x, int y, int facing) {
  SeatTable[s] = m;
  MasterRecord& r = MasterRecords[m];
  r.defined = 1;
  r.inPlay = 1;
  r.controller = CONTROL_COMPUTER;
  r.cell = Cell(x, y);
  r.facing = facing;
  // Cash is held negated: with -10000 here, Masters.GetCash reports 10000. The soldiers are
  // written negative in the same way.
  r.cash = -10000;
  r.soldiers = -1000;
  std::snprintf(r.name, sizeof r.name, "M%d", m);
  MapObjectRecord piece{};
  piece.kind = kObjPiece;
  piece.frame = m;
  piece.cell = r.cell;
  piece.size = 1;
  piece.frameCount = 8;
  // The piece copies the record's cell, since ExpectObjectListConsistent demands that both match.
  // Sorting follows because the new object may not belong at the end of the list.
  AddMapObject(piece);
  SortMapObjects();
}

void BoardEngineTest::City(int c, int owner, std::initializer_list<int32_t> cells) {
  CityRecords[c].exists = 1;
  CityRecords[c].owner = owner;
  std::snprintf(CityRecords[c].name, sizeof CityRecords[c].name, "C%d", c);
  CitySiteRecords[c].slotCount = 3;
  for (int32_t cell : cells) CellStates[cell].kind = kCellCityBase + c;
}

void ExpectObjectListConsistent() {
  for (int32_t c = 0; c < BoardCellCount(); ++c) {
    int32_t latest = -1;
    for (int i = 0; i < CountMapObjects(); ++i)
      if (MapObjects[i].cell == c) latest = i;
    // Where several objects share a cell, the cell must hold the highest list index among them; a
    // cell without objects must hold -1.
    EXPECT_EQ(MapCells[c].object, latest) << "cell " << c;
  }
  for (int32_t m : SeatTable) {
    // Empty seats and eliminated masters are not required to have a piece.
    if (m < 0 || MasterRecords[m].eliminated) continue;
    const int piece = PieceObjectOfMaster(m);
    ASSERT_GE(piece, 0) << "master " << m;
    EXPECT_EQ(MapObjects[piece].cell, MasterRecords[m].cell) << "master " << m;
    EXPECT_TRUE(IsRoadCell(MasterRecords[m].cell)) << "master " << m;
  }
}

}  // namespace lrtest
