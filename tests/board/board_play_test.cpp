// Turns played on the shipped boards: every cell kind reaches its arrival handler in order, and a
// free game of computer masters plays 200 turns with the pieces on the road and the object list in
// step after every move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/turn/arrival.h"
#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/map/board_portraits.h"
#include "board/map/map_draw.h"
#include "board/map/map_view.h"
#include "board/events/road_gates.h"
#include "board/turn/board_screen.h"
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
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/textwriter.h"
#include "foundation/record_tables.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "board/events/normal_events.h"
#include "board/events/personal_events.h"
#include "board/turn/battle_entries.h"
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
    BoardCallLog.clear();
    ArriveAtCell();
    return BoardCallLog;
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
  // A road cell of each kind on the board (the pieces stand only on road cells), away from the
  // road gates: a gate next to the cell is offered before the cell's own stop.
  std::map<int32_t, int32_t> cellOfKind;
  for (int32_t c = 0; c < BoardCellCount(); ++c)
    if (IsRoadCell(c) && FindGateNextTo(c) < 0 && !cellOfKind.count(CellStates[c].kind)) cellOfKind[CellStates[c].kind] = c;
  // "" for the venues that are in the program: their visit leaves no noted call but names its visitor.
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
      // entry, which ends it (the board's battle entries answer "done"; the field war, which the program
      // has, is replaced here by one that notes its call and answers "done").
      const BattleEntryFn fieldWar = BattleEntry.fieldWar;
      BattleEntry.fieldWar = [](int master, int at) {
        NoteBoardCall("FieldWarEntry", master, at);
        return 1;
      };
      Masters.SetCash(m, 9000000);
      const int32_t toll = ComputeToll(m, city), rivalCash = Masters.GetCash(rival);
      const std::vector<std::string> calls = ArriveOn(cell);
      BattleEntry.fieldWar = fieldWar;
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
  EXPECT_GE(venues, 10) << "venue kinds on road cells";
  EXPECT_GE(cities, 4);
  EXPECT_TRUE(plat::message_boxes().empty());
}

// Every shipped board, 0-12.
INSTANTIATE_TEST_SUITE_P(Maps, ShippedBoardTest, ::testing::Range(0, 13));

// Each venue kind stands on a road cell away from the gates on at least one board, so the test
// above reaches every venue's handler.
TEST_F(BoardPlayTest, EveryVenueKindIsOnSomeBoard) {
  std::set<int32_t> kinds;
  for (int map = 0; map < 13; ++map) {
    StartComputerGame(map);
    for (int32_t c = 0; c < BoardCellCount(); ++c)
      if (IsRoadCell(c) && FindGateNextTo(c) < 0 && CellStates[c].kind >= 0 && CellStates[c].kind <= 13)
        kinds.insert(CellStates[c].kind);
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
  EXPECT_EQ(kinds.size(), 14u);
}

// The board frame takes its ground from a layer kept up to date; every frame must be the same,
// pixel for pixel, as one that draws each cell's ground itself, also after cells' ground changed.
TEST_F(BoardPlayTest, GroundLayerDrawsWhatTheCellsWouldDraw) {
  if (!BackSurface.pixels) CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
  const size_t bytes = static_cast<size_t>(BackSurface.stride) * SCREEN_HEIGHT;
  // Every frame starts from the same animation state (flags, effects, animated objects).
  std::vector<MapObjectRecord> objects;
  auto frame = [&](bool layer) {
    std::copy(objects.begin(), objects.end(), MapObjects);
    AnimCount8 = AnimCount16 = 0;
    AnimCount8Time = AnimCount16Time = GameClock();
    if (!layer) UseGroundLayer(false);
    BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x1234);
    FullRedraw = 1;
    DrawBoardMap(BoardMap.cameraCell);
    std::vector<uint8_t> pixels(BackSurface.pixels, BackSurface.pixels + bytes);
    if (!layer) UseGroundLayer(true);
    return pixels;
  };
  for (int map : {0, 11}) {
    SCOPED_TRACE(map);
    StartComputerGame(map);
    CenterViewOnCell((BoardMap.rows / 2) * BoardMap.width + BoardMap.columns / 2);
    objects.assign(MapObjects, MapObjects + kMaxMapObjects);
    EXPECT_TRUE(frame(true) == frame(false));
    // Cells in view gain and lose overlays, some of them tile-replacing ones; the layer, built by
    // the frame before, is mended where they lie.
    frame(true);
    int changed = 0;
    for (int32_t cell = 0; cell < BoardCellCount() && changed < 12; ++cell) {
      const IsoPoint at = CellScreenPosition(cell);
      if (!CanHoldInfluence(cell) || at.x < 40 || at.y < 40 || at.x > 700 || at.y > 400) continue;
      CellState& c = CellStates[cell];
      if (changed % 3 == 0) c.groundBits = 4, c.groundFrame[2] = 10;
      else if (changed % 3 == 1) c.groundBits = 1, c.groundFrame[0] = 1;
      else c.groundBits = 0;
      ++changed;
    }
    ASSERT_EQ(changed, 12);
    const std::vector<uint8_t> mended = frame(true);
    EXPECT_TRUE(mended == frame(false));
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
  FreeSurface(&BackSurface);
}

// A full frame takes the pictures that stay the same from a scene kept up to date and draws only
// the others (flags, pieces, highlighted pictures) itself; every frame must be the one that draws
// every picture in order: after cities change, while some are highlighted, in the walking view,
// and at other cameras. Each step starts from a scene the frame before brought up to date.
TEST_F(BoardPlayTest, SceneDrawsWhatEveryPictureInOrderWouldDraw) {
  if (!BackSurface.pixels) CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
  const size_t bytes = static_cast<size_t>(BackSurface.stride) * SCREEN_HEIGHT;
  std::vector<MapObjectRecord> objects;
  // Walking: the walking view; Dirty: a frame that redraws only some rectangles (along the view's
  // edges and inside it) over an old one.
  enum Mode { Plain, Walking, Dirty };
  auto frame = [&](bool scene, Mode walking) {
    std::copy(objects.begin(), objects.end(), MapObjects);
    AnimCount8 = 3, AnimCount16 = 5;
    AnimCount8Time = AnimCount16Time = GameClock();
    if (!scene) UseGroundLayer(false);
    BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x1234);
    FullRedraw = walking != Dirty;
    ClearDirtyRects();
    if (walking == Dirty) {
      ActiveDirtyRects.count = 3;
      ActiveDirtyRects.rects[0] = {0, 380, 420, 470};
      ActiveDirtyRects.rects[1] = {300, 100, 520, 300};
      ActiveDirtyRects.rects[2] = {600, 0, 800, 470};
    }
    if (walking == Walking)
      DrawBoardMapMoving(BoardMap.cameraCell);
    else
      DrawBoardMap(BoardMap.cameraCell);
    std::vector<uint8_t> pixels(BackSurface.pixels, BackSurface.pixels + bytes);
    if (!scene) UseGroundLayer(true);
    return pixels;
  };
  // The cities (object, city) whose cell is in view.
  auto citiesInView = [] {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
      const IsoPoint at = CellScreenPosition(MapObjects[i].cell);
      if (MapObjects[i].kind == kObjCity && ObjectCityTable[i].city >= 0 && at.x > 0 && at.y > 0 && at.x < 760 &&
          at.y < 460)
        out.emplace_back(i, ObjectCityTable[i].city);
    }
    return out;
  };
  struct Step {
    const char* what;
    Mode walking;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"cities taken, raised and built on", Plain,
       [&] {
         int n = 0;
         for (auto [object, c] : citiesInView()) {
           CityRecords[c].owner = SeatTable[n % 4];
           CityRecords[c].level = (n + 1) % 4;
           for (int k = 0; k < std::clamp(CitySiteRecords[c].slotCount, 0, BUILDING_SLOTS); ++k)
             CityRecords[c].buildings[k] = (n * 5 + k * 11) % BUILDING_COUNT;
           ++n;
         }
         RefreshBuildingPictures();
       }},
      {"some cities highlighted", Plain,
       [&] {
         int n = 0;
         for (auto [object, c] : citiesInView()) ObjectCityTable[object].highlight = n++ % 2;
       }},
      {"highlights gone, a building pulled down, a city lost", Plain,
       [&] {
         for (auto [object, c] : citiesInView()) ObjectCityTable[object].highlight = 0;
         auto in = citiesInView();
         ASSERT_GE(in.size(), 3u);
         CityRecords[in[0].second].buildings[0] = -1;
         CityRecords[in[2].second].owner = -1;
       }},
      {"ground and a city change together", Plain,
       [&] {
         for (int32_t cell = 0; cell < BoardCellCount(); ++cell) {
           const IsoPoint at = CellScreenPosition(cell);
           if (CanHoldInfluence(cell) && at.x > 200 && at.x < 600 && at.y > 100 && at.y < 400)
             CellStates[cell].groundBits = 4, CellStates[cell].groundFrame[2] = 10;
         }
         CityRecords[citiesInView()[1].second].level = 3;
       }},
      {"a piece walks", Walking,
       [&] { TurnPhase = 2, WalkState.progress = 3, WalkState.stepX = 4, WalkState.stepY = -2; }},
      {"another camera", Plain,
       [&] {
         TurnPhase = 0;
         CenterViewOnCell(3 * BoardMap.width + 4);
       }},
      {"a frame of dirty rectangles there", Dirty, [] { CityRecords[0].level = 2; }},
      {"the far corner", Plain,
       [&] { CenterViewOnCell((BoardMap.rows - 2) * BoardMap.width + BoardMap.columns - 3); }},
      {"walking there", Walking, [&] { TurnPhase = 2; }},
      {"a piece slides along a link", Walking,
       [&] {
         const int32_t from = MasterRecords[CurrentMaster].cell;
         StartLinkSlide(from, from + ((from & (BoardMap.width - 1)) + 3 < BoardMap.columns ? 3 : -3));
         SlideState.progress = 4;
       }},
      {"the slide drawn as a warp", Walking, [&] { SlideState.linkActive = 0, SlideState.warp = 1; }},
      {"the first cell", Plain,
       [&] {
         TurnPhase = 0;
         SlideState.linkActive = SlideState.warp = 0;
         CenterViewOnCell(0);
       }},
      {"the last cell", Plain, [&] { CenterViewOnCell((BoardMap.rows - 1) * BoardMap.width + BoardMap.columns - 1); }},
  };
  for (int map : {5, 11}) {
    SCOPED_TRACE(map);
    StartComputerGame(map);
    CenterViewOnCell((BoardMap.rows / 2) * BoardMap.width + BoardMap.columns / 2);
    objects.assign(MapObjects, MapObjects + kMaxMapObjects);
    EXPECT_TRUE(frame(true, Plain) == frame(false, Plain));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      frame(true, step.walking);  // the scene as the frame before leaves it
      step.change();
      objects.assign(MapObjects, MapObjects + kMaxMapObjects);
      const std::vector<uint8_t> got = frame(true, step.walking);
      EXPECT_TRUE(got == frame(false, step.walking));
      // And the frame after, from the scene this one mended.
      EXPECT_TRUE(frame(true, step.walking) == got);
    }
    TurnPhase = 0;
    ClearDirtyRects();
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
  FreeSurface(&BackSurface);
}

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

// Every link and warp of every shipped board: the forced-walk path goes through the link or warp
// in one step, and a piece walking onto it lands where the prediction said (a link jump counts as
// a step; a walk ending on a warp slides on to its partner).
TEST_F(BoardPlayTest, WalksAndPathsThroughEveryBoardsLinksAndWarps) {
  int links = 0, warps = 0, walks = 0;
  for (int map = 0; map < 13; ++map) {
    SCOPED_TRACE(map);
    StartComputerGame(map);
    const int m = CurrentMaster;
    for (int32_t cell = 0; cell < BoardCellCount(); ++cell) {
      const bool link = CellLinkId(cell) != -1, warp = CellWarpId(cell) != -1;
      if (!IsRoadCell(cell) || (!link && !warp)) continue;
      const int32_t partner = link ? FindLinkPartner(cell) : FindWarpPartner(cell);
      ASSERT_GE(partner, 0) << cell;
      (link ? links : warps) += 1;
      MasterRecords[m].cell = cell;
      MoveMapObject(PieceObjectOfMaster(m), cell);
      ASSERT_EQ(FloodDistance(partner), 2) << cell;
      EXPECT_EQ(ForcedWalkPath.directions[0], -1);
      // From each road neighbour, facing the cell, walks of one to four steps.
      for (int k = 0; k < 4; ++k) {
        const int32_t from = NeighbourCell(cell, (k + 2) % 4);
        if (!BoardCellInMap(from) || !IsRoadCell(from) || StepDirection(from, cell) != k) continue;
        for (int steps = 1; steps <= 4; ++steps) {
          MasterRecords[m].cell = from;
          MasterRecords[m].facing = k;
          MoveMapObject(PieceObjectOfMaster(m), from);
          PlanWalkForSteps(steps);
          const int32_t predicted = PredictWalk(from, k, steps);
          const int32_t slid = CellWarpId(predicted) != -1 ? FindWarpPartner(predicted) : predicted;
          StartWalk(m);
          WalkPiece();
          ASSERT_EQ(MasterRecords[m].cell, slid) << "from " << from << " steps " << steps;
          lrtest::ExpectObjectListConsistent();
          ++walks;
        }
      }
    }
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
  EXPECT_GT(links, 0);
  EXPECT_GT(warps, 0);
  EXPECT_GT(walks, 4 * (links + warps) / 2);
}

// The board screen under the local player's mouse: a card of the strip shows its card, a road cell
// lights the cities and venues just below it (drawn half-blended), and a press on a city names it,
// owner and city, in the name box.
TEST_F(BoardPlayTest, CardStripHoverHighlightAndNameBox) {
  CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
  CreateSurface(&ScreenCopy, SCREEN_WIDTH, SCREEN_HEIGHT);
  StartComputerGame(0);
  const int m = CurrentMaster;
  MasterRecords[m].controller = CONTROL_LOCAL;
  LocalMaster = m;
  for (int i = 0; i < METHOD_SLOTS; ++i) MasterRecords[m].methods[i] = i < 3 ? i : -1;
  CardGroupShown = 0;
  TurnPhase = 0;
  CursorVisible = 1;
  InitBoardScreen();
  // The hover cards draw from the board's sets, as while the board loop runs.
  BoardPopwin = BoardPictures[PIC_POPWIN];
  BoardDigital = BoardPictures[PIC_DIGITAL];
  BoardHintBuilding = BoardPictures[PIC_HINTBUILDING];
  auto at = [](int x, int y) {
    plat::input_mouse_move(x, y);
    PollInput();
  };
  auto region = [](int x0, int y0, int x1, int y1) {
    std::vector<uint16_t> px;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) px.push_back(reinterpret_cast<const uint16_t*>(BackSurface.row(y))[x]);
    return px;
  };
  // The card strip: the second card shows its card above the strip.
  at(415 + 35 + 10, 572);
  BoardInput();
  EXPECT_EQ(HoveredCardSlot, 1);
  FullRedraw = 1;
  DrawBoardScreen();
  const std::vector<uint16_t> plain = region(170, 380, 470, 600);
  DrawBoardHover();
  EXPECT_NE(region(170, 380, 470, 600), plain);

  // A road cell with a city just below it (within four columns and rows, further on the list).
  int32_t road = -1, cityObject = -1;
  for (int32_t cell = 0; cell < BoardCellCount() && road < 0; ++cell) {
    if (!IsRoadCell(cell)) continue;
    const int32_t col = cell & (BoardMap.width - 1), row = cell >> BoardMap.widthShift;
    for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
      const MapObjectRecord& o = MapObjects[i];
      const int32_t dc = (o.cell & (BoardMap.width - 1)) - col, dr = (o.cell >> BoardMap.widthShift) - row;
      if (o.kind == kObjCity && o.cell > cell && dc >= 1 && dc <= 3 && dr >= 1 && dr <= 3) {
        road = cell;
        cityObject = i;
        break;
      }
    }
  }
  ASSERT_GE(road, 0);
  CenterViewOnCell(road);
  const IsoPoint p = CellScreenPosition(road);
  at(p.x + BoardMap.cellWidth / 2, p.y + BoardMap.cellHeight / 2);
  BoardInput();
  EXPECT_EQ(HighlightedCell, road);
  EXPECT_EQ(ObjectCityTable[cityObject].highlight, 1);
  static std::vector<MapDrawEvent> events;
  events.clear();
  MapDrawTrace = [](const MapDrawEvent& e) { events.push_back(e); };
  FullRedraw = 1;
  DrawBoardMap(BoardMap.cameraCell);
  MapDrawTrace = nullptr;
  int halves = 0;
  for (const MapDrawEvent& e : events) halves += e.object == cityObject && e.look == MapLook::Half;
  EXPECT_GT(halves, 0);

  // A press on the city: its name box, with its owner.
  const int city = ObjectCityTable[cityObject].city;
  CityRecords[city].owner = m;
  for (ObjectCityEntry& e : ObjectCityTable) e.highlight = 0;
  HighlightedCell = -1;
  const IsoPoint c = CellScreenPosition(MapObjects[cityObject].cell);
  bool named = false;
  for (int dy = -40; dy <= 10 && !named; dy += 10)
    for (int dx = 0; dx <= 60 && !named; dx += 10) {
      plat::sleep_ms(400);  // never a double click
      at(c.x + dx, c.y + dy);
      plat::input_mouse_button(0, true);
      PollInput();
      BoardInput();
      plat::input_mouse_button(0, false);
      PollInput();
      BoardInput();
      named = NameBoxKind == 1;
    }
  ASSERT_TRUE(named);
  const std::string text = PopupMessage.full;
  EXPECT_NE(text.find(std::string(CityRecords[city].name, strnlen(CityRecords[city].name, sizeof CityRecords[city].name))),
            std::string::npos) << text;
  EXPECT_NE(text.find(std::string(MasterRecords[m].name, strnlen(MasterRecords[m].name, 16))), std::string::npos) << text;
  DrawBoardHover();
  EXPECT_EQ(NameBoxKind, 0);
  BoardPopwin = BoardDigital = BoardHintBuilding = PictureSet{};
  FreeSurface(&BackSurface);
  FreeSurface(&ScreenCopy);
}

}  // namespace
