// Turns played on the shipped boards: every cell kind reaches its arrival handler in order, and a
// free game of computer masters plays 200 turns with the pieces on the road and the object list in
// step after every move.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/turn/arrival.h"
#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/turn/dice.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/rules/rules.h"
#include "venues/services/bank.h"
#include "venues/services/hospital.h"
#include "venues/services/hotel.h"
#include "venues/services/soldier_draft.h"
#include "venues/stores/store_visit.h"
#include "board/turn/walk.h"
#include "board/walk_fixture.h"
#include "board/rules/walk_rules.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "board/events/normal_events.h"
#include "board/events/personal_events.h"
#include "board/turn/battle_standins.h"
#include "venues/minigames/minigame_gathering.h"
#include "venues/studies/book_store.h"

namespace {

class BoardPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(lrtest::game_dir());
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
    InstallBoardLinks();
    GameState.stage = -1;
    NetGameFlag = 0;
    SeedRandom(2024);
  }
  void TearDown() override {
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
  // A free game on the map with four computer masters.
  void StartComputerGame(int map) {
    int32_t seats[4] = {0, 1, 2, 3};
    ASSERT_EQ(StartFreeGame(seats, 0, map, 0, -1), 1);
    for (int32_t m : SeatTable)
      if (m >= 0) MasterRecords[m].controller = CONTROL_COMPUTER;
    GameState.walkSpeed = 0;
    PopupDelay = 0;
    EliminatedMaster = -1;
    StageEndFlag = 0;
    TurnPhase = 0;
  }
  // Stands the current master on the cell (piece and record) and lets him arrive.
  std::vector<std::string> ArriveOn(int32_t cell) {
    MasterRecords[CurrentMaster].cell = cell;
    MoveMapObject(PieceObjectOfMaster(CurrentMaster), cell);
    StandinCallLog.clear();
    ArriveAtCell();
    return StandinCallLog;
  }
  std::string dir_;
};

std::string Call(const char* name, int a = -1, int b = -1) {
  std::string s = name;
  if (a != -1 || b != -1) s += " " + std::to_string(a);
  if (b != -1) s += " " + std::to_string(b);
  return s;
}

class ShippedBoardTest : public BoardPlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedBoardTest, EveryCellKindReachesItsHandlerInOrder) {
  StartComputerGame(GetParam());
  // The road cells of each kind on the board (the pieces stand only on road cells).
  std::map<int32_t, int32_t> cellOfKind;
  for (int32_t c = 0; c < BoardCellCount(); ++c)
    if (IsRoadCell(c) && !cellOfKind.count(CellStates[c].kind)) cellOfKind[CellStates[c].kind] = c;
  // "" for the venues that are in the program: their visit leaves no stand-in call but names its visitor.
  static const char* const kVenues[] = {"", "", "",
                                        "", "", "", "",
                                        "", "", "", "", "RunPersonalEvent",
                                        "RunPersonalEvent", ""};
  // The visitor word of the venues outside the item stores' frame.
  auto venueVisitor = [](int kind) -> int32_t* {
    switch (kind) {
      case 6: return &Hospital.visitor;
      case 7: return &KongfuStore.visitor;
      case 8: return &Bookstore.visitor;
      case 9: return &Hotel.visitor;
      case 10: return &Bank.visitor;
      case 13: return &Draft.visitor;
      default: return nullptr;
    }
  };
  const int m = CurrentMaster;
  int venues = 0, cities = 0;
  ASSERT_TRUE(cellOfKind.count(kCellPlain));
  for (auto [kind, cell] : cellOfKind) {
    SCOPED_TRACE(kind);
    if (kind == kCellPlain) {
      NormalEventLander = -1;
      EXPECT_EQ(ArriveOn(cell), (std::vector<std::string>{}));
      EXPECT_EQ(NormalEventLander, m);  // the normal event ran for him
    } else if (kind == 11 || kind == 12) {
      ++venues;
      PersonalEventMaster = -1;
      EXPECT_EQ(ArriveOn(cell), (std::vector<std::string>{}));
      EXPECT_EQ(PersonalEventMaster, m);
    } else if (kind == 0 || kind == 1) {
      // The gathering: a computer visitor plays when he has the fee.
      ++venues;
      const bool plays = Masters.GetCash(m) >= 5000;
      const int32_t gatherings = MiniGameGatherings(kind == 0);
      EXPECT_EQ(ArriveOn(cell), (std::vector<std::string>{}));
      EXPECT_EQ(MiniGameGatherings(kind == 0) - gatherings, plays ? 1 : 0);
    } else if (kind >= 0 && kind <= 13) {
      ++venues;
      const std::string venue = kVenues[kind];
      StoreVisitState* store = VisitStateOfCellKind(kind);
      int32_t* visitor = store ? &store->visitor : venueVisitor(kind);
      if (visitor) *visitor = -1;
      EXPECT_EQ(ArriveOn(cell), venue.empty() ? std::vector<std::string>{} : std::vector<std::string>{venue});
      if (venue.empty()) {
        ASSERT_NE(visitor, nullptr);
        EXPECT_EQ(*visitor, m);
      }
    } else if (kind >= kCellCityBase) {
      ++cities;
      const int city = kind - kCellCityBase;
      // Unowned: the computer's own-city visit keeps it when it stations a general there; then it
      // is his own; then a rival's.
      CityRecords[city].owner = -1;
      EXPECT_EQ(ArriveOn(cell), (std::vector<std::string>{}));
      EXPECT_EQ(CityRecords[city].owner == m, Cities.CountGarrison(city) > 0);
      CityRecords[city].owner = m;
      EXPECT_EQ(ArriveOn(cell), (std::vector<std::string>{}));
      const int rival = SeatTable[(GameState.turnSeat + 1) % 4];
      CityRecords[city].owner = rival;
      const int32_t fame = Masters.GetFame(m);
      // The walk-by ends in payment (the toll goes from the passer to the owner) or in a battle
      // entry, which ends it (the battle stand-ins answer "done").
      Masters.SetCash(m, 9000000);
      const int32_t toll = ComputeToll(m, city), rivalCash = Masters.GetCash(rival);
      const std::vector<std::string> calls = ArriveOn(cell);
      if (calls.empty()) {
        EXPECT_EQ(Masters.GetCash(m), 9000000 - toll);
        EXPECT_EQ(Masters.GetCash(rival), std::min(rivalCash + toll, CASH_MAX));
        EXPECT_EQ(Masters.GetFame(m), std::min(fame + 10, 999));
      } else {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0] == Call("RunDuel", m, city) || calls[0] == Call("FieldWarEntry", m, city) ||
                    calls[0] == Call("EnterSiege", m, city))
            << calls[0];
      }
    }
    EXPECT_EQ(TurnPhase, 0);
  }
  EXPECT_EQ(venues, 14) << "venue kinds on road cells";
  for (int k = 0; k <= 13; ++k) EXPECT_TRUE(cellOfKind.count(k)) << "no road cell of venue kind " << k;
  EXPECT_GE(cities, 4);
  EXPECT_TRUE(plat::message_boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Maps, ShippedBoardTest, ::testing::Values(0, 1, 2));

TEST_F(BoardPlayTest, TwoHundredTurnsOfComputerMastersKeepTheBoardConsistent) {
  for (int map = 0; map < 3; ++map) {
    SCOPED_TRACE(map);
    StartComputerGame(map);
    int played = 0;
    std::set<int> moved;
    for (int turn = 0; turn < 200 && !StageEndFlag; ++turn) {
      const int m = CurrentMaster;
      const int32_t from = MasterRecords[m].cell;
      RunDiceRoll();
      TurnPhase = 2;
      StartWalk(m);
      WalkPiece();
      ASSERT_EQ(TurnPhase, 0);
      if (MasterRecords[m].cell != from) moved.insert(m);
      lrtest::ExpectObjectListConsistent();
      if (EliminatedMaster == -1) ArriveAtCell();
      for (; EliminatedMaster != -1; EliminatedMaster = NextEliminated())
        MasterRecords[EliminatedMaster].eliminated = 1;
      lrtest::ExpectObjectListConsistent();
      if (::testing::Test::HasFailure()) return;
      NextTurn();
      ++played;
    }
    EXPECT_EQ(played, 200);
    EXPECT_EQ(moved.size(), 4u);
    EXPECT_GT(GameState.DayCounter, 40);
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
}

}  // namespace
