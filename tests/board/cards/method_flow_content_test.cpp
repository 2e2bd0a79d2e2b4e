// The human's use of a board stratagem card on a free game with the built game's pictures, driven by
// scripted mouse input: the user choice, the target pick on the board (a rival, an own city, a road
// cell), the cancel rules, the wounded-general list and the reach rule of map 10's shut gate.
#include <gtest/gtest.h>

#include <string>

#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/map/map_pick.h"
#include "board/map/map_view.h"
#include "board/cards/method_flow.h"
#include "board/program.h"
#include "board/rules_fixture.h"
#include "board/screens/screens.h"
#include "board/turn/walk.h"
#include "foundation/popup.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"
#include "board/map/board_portraits.h"

namespace {

constexpr int kHuman = 0, kRival = 1;
constexpr int kCardOwnCityDevelop = 10, kCardFetchRival = 14, kCardRumour = 20, kCardPlague = 22, kCardHeal = 9,
              kCardNightRaid = 27;

struct Point {
  int x = -1, y = -1;
  bool found() const { return x >= 0; }
};

class MethodFlowTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    plat::set_data_dir(lrtest::game_dir());
    if (!lrtest::file_exists(lrtest::game_dir() + "/interface/mainframe.pic1")) GTEST_SKIP() << "no game folder";
    ASSERT_EQ(CursorBackup.create(CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT, 16), 1);
    Stage.LoadStrIni();
    ASSERT_EQ(LoadGameFonts(), 1);
    InitTextStyles();
    LoadPictureSet(&CursorPictures, "interface\\cursor", -1, 0);
    int32_t seats[4] = {0, 1, 2, 3};
    ASSERT_EQ(StartFreeGame(seats, 0, 0, 0, -1), 1);
    for (int32_t m : SeatTable)
      if (m >= 0) MasterRecords[m].controller = m == kHuman ? CONTROL_LOCAL : CONTROL_COMPUTER;
    for (int s = 0; s < 4; ++s)
      if (SeatTable[s] == kHuman) GameState.turnSeat = s;
    CurrentMaster = LocalMaster = kHuman;
    // The popups and cards draw from the board's sets, as while the board loop runs.
    BoardPopwin = BoardPictures[PIC_POPWIN];
    BoardDigital = BoardPictures[PIC_DIGITAL];
    PopupDelay = 50;
    GameOverFlag = 0;
    TurnPhase = 4;
    // A user who may play every card: full health and a sharp mind.
    user_ = MasterRecords[kHuman].party[0];
    ASSERT_GE(user_, 0);
    Generals.AddMaxHp(user_, 200);
    Generals.SetHp(user_, Generals.GetMaxHp(user_, 0), 0);
    Generals.AddIntelligence(user_, 200);
    for (int32_t& c : MasterRecords[kHuman].methods) c = -1;
    for (int m = 0; m < MASTER_COUNT; ++m) Masters.PackMethods(m);
    CenterViewOnCell(MasterRecords[kHuman].cell);
  }
  void TearDown() override {
    BoardPopwin = BoardDigital = PictureSet{};
    // The buildings' map pictures belong to the game, which frees them at its end.
    FreeBuildingPictures();
    FreeGameResources();
    if (BoardPicturesLoaded) FreeBoardPictures();
    if (CursorPictures.frames) FreePictureSet(&CursorPictures);
    FreeGameFonts();
    BoardRulesTest::TearDown();
  }
  // The card in the human's hand (slot 0) as the board's card click leaves it.
  void Hold(int card) {
    MasterRecords[kHuman].methods[0] = card;
    MethodUseState.card = card;
    SelectedMethodSlot = 0;
    TurnPhase = 4;
  }
  bool StillHolds(int card) const { return Masters.FindMethod(kHuman, card) >= 0; }
  void Script(const std::string& text) {
    std::string error;
    plat::reset_input_state();
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  // Script lines: a left click (held across a frame), a right click, the user in party slot 0.
  static std::string Left(Point p) {
    return "+800 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n+100 down left\n+100 up left\n";
  }
  static std::string Right() { return "+800 down right\n+100 up right\n"; }
  static std::string User() { return Left({404 + 24, 460 + 30}); }
  static std::string Shot(const std::string& name) { return "+300 shot " + name + "\n"; }

  // A point of the view where the pick finds that master's piece (the camera as it stands).
  static Point PieceOf(int master) {
    const IsoPoint at = CellScreenPosition(MasterRecords[master].cell);
    for (int dy = -60; dy <= 40; dy += 3)
      for (int dx = 0; dx <= 64; dx += 3) {
        const int x = at.x + dx, y = at.y + dy;
        if (x < 5 || y < 5 || x > 790 || y > 450) continue;
        if (PickMasterPieceAt(x, y) && MethodUseState.targetMaster == master) return {x, y};
      }
    return {};
  }
  // A point where the pick finds a city, and that city (-1 none on screen).
  static Point AnyCityOnScreen(int* city) {
    for (int y = 10; y < 450; y += 6)
      for (int x = 10; x < 790; x += 6)
        if (PickCityAt(x, y)) {
          *city = MethodUseState.targetCity;
          return {x, y};
        }
    *city = -1;
    return {};
  }
  // Stands a master's piece on a road cell near the human, in view.
  static void StandNear(int master) {
    const int32_t home = MasterRecords[kHuman].cell;
    for (int32_t c = home + 2; c < home + 6 * BoardMap.width; ++c) {
      if (!IsRoadCell(c) || c == home) continue;
      MasterRecords[master].cell = c;
      MapObjects[PieceObjectOfMaster(master)].cell = c;
      SortMapObjects();
      if (PieceOf(master).found()) return;
    }
  }
  int32_t user_ = -1;
};

TEST_F(MethodFlowTest, ARivalPickedOnTheBoardTakesTheCard) {
  StandNear(kRival);
  const Point rival = PieceOf(kRival);
  ASSERT_TRUE(rival.found());
  Masters.AddFame(kRival, 500);
  const int32_t fame = Masters.GetFame(kRival);
  Hold(kCardRumour);
  Script(Shot("user_choice.tga") + "+300 move 432 490\n" + Shot("user_hover.tga") + User() + "+200 move " +
         std::to_string(rival.x) + " " + std::to_string(rival.y) + "\n" + Shot("pick_rival.tga") + Left(rival));
  UseMethod();
  EXPECT_FALSE(StillHolds(kCardRumour));
  EXPECT_LT(Masters.GetFame(kRival), fame);
  EXPECT_EQ(MethodPickMode, -1);
  EXPECT_EQ(MethodUseState.targetMaster, -1);  // the targets are reset after the use
  for (const char* shot : {"user_choice.tga", "user_hover.tga", "pick_rival.tga"})
    EXPECT_TRUE(lrtest::file_exists(dir_ + "/" + shot)) << shot;
}

// Cancelling a city pick goes back to the user choice; cancelling a master pick ends the use.
TEST_F(MethodFlowTest, ACancelledCityPickReturnsToTheUserChoiceAndAMasterPickEndsTheUse) {
  int city = -1;
  const Point at = AnyCityOnScreen(&city);
  ASSERT_TRUE(at.found());
  CityRecords[city].owner = kHuman;
  const int32_t development = Cities.GetDevelopment(city);
  Hold(kCardOwnCityDevelop);
  Script(User() + Right() + User() + Shot("pick_own_city.tga") + Left(at));
  UseMethod();
  EXPECT_FALSE(StillHolds(kCardOwnCityDevelop));
  EXPECT_GT(Cities.GetDevelopment(city), development);
  EXPECT_TRUE(lrtest::file_exists(dir_ + "/pick_own_city.tga"));

  // The same clicks with a master card: the first cancel ends it and the card stays.
  StandNear(kRival);
  const Point rival = PieceOf(kRival);
  ASSERT_TRUE(rival.found());
  Hold(kCardPlague);
  Script(User() + Right() + User() + Left(rival));
  UseMethod();
  EXPECT_TRUE(StillHolds(kCardPlague));
  EXPECT_EQ(TurnPhase, 0);
  EXPECT_EQ(MethodPickMode, -1);

  // A right click in the user choice keeps the card too.
  Hold(kCardOwnCityDevelop);
  Script(Right());
  UseMethod();
  EXPECT_TRUE(StillHolds(kCardOwnCityDevelop));
  EXPECT_EQ(TurnPhase, 0);
}

// A rival's city: an own city is refused, the rival's is taken and loses soldiers.
TEST_F(MethodFlowTest, ARivalCityPickedOnTheBoardTakesTheCard) {
  int city = -1;
  const Point at = AnyCityOnScreen(&city);
  ASSERT_TRUE(at.found());
  CityRecords[city].owner = kHuman;
  Hold(kCardNightRaid);
  Script(User() + Left(at) + Right() + Right());
  UseMethod();
  EXPECT_TRUE(StillHolds(kCardNightRaid));  // his own city is no target: the pick was cancelled

  CityRecords[city].owner = kRival;
  Cities.SetCitySoldiers(city, 1000);
  Hold(kCardNightRaid);
  Script(User() + "+200 move " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" + Shot("pick_rival_city.tga") +
         Left(at));
  UseMethod();
  EXPECT_FALSE(StillHolds(kCardNightRaid));
  EXPECT_LT(Cities.GetCitySoldiers(city), 1000);
  EXPECT_EQ(MethodUseState.targetCity, -1);
}

// Card 14 takes a rival, then a road cell; a cell where a seated master stands is refused.
TEST_F(MethodFlowTest, TheFetchCardPicksAMasterThenAFreeRoadCell) {
  StandNear(kRival);
  const Point rival = PieceOf(kRival);
  ASSERT_TRUE(rival.found());
  int32_t free = -1;
  for (int32_t c = MasterRecords[kHuman].cell + 1; c < BoardCellCount() && free < 0; ++c) {
    const IsoPoint p = CellScreenPosition(c);
    if (IsRoadCell(c) && c != MasterRecords[kRival].cell && p.x > 10 && p.x < 700 && p.y > 40 && p.y < 400) free = c;
  }
  ASSERT_GE(free, 0);
  const IsoPoint own = CellScreenPosition(MasterRecords[kHuman].cell), cell = CellScreenPosition(free);
  Hold(kCardFetchRival);
  // The human's own cell first (refused), then the free cell.
  Script(User() + Left(rival) + Left({own.x + 32, own.y + 18}) + Shot("pick_cell.tga") +
         Left({cell.x + 32, cell.y + 16}));
  UseMethod();
  EXPECT_FALSE(StillHolds(kCardFetchRival));
  EXPECT_EQ(MasterRecords[kRival].walkTarget, free);
}

TEST_F(MethodFlowTest, TheHealingListShowsOnlyWoundedGeneralsAndOkNeedsARow) {
  // No wounded general: OK does nothing, Cancel ends the use with the card kept.
  Hold(kCardHeal);
  Script(User() + Left({315 + 30, 382 + 12}) + Left({426 + 30, 382 + 12}));
  UseMethod();
  EXPECT_TRUE(StillHolds(kCardHeal));
  EXPECT_EQ(TurnPhase, 0);

  // A wounded user: his row, then OK heals him.
  Generals.SetHp(user_, 10, 0);
  Hold(kCardHeal);
  Script(User() + Left({208 + 60, 179 + 14}) + Shot("heal_list.tga") + Left({315 + 30, 382 + 12}));
  UseMethod();
  EXPECT_FALSE(StillHolds(kCardHeal));
  EXPECT_EQ(Generals.GetHp(user_, 0), Generals.GetMaxHp(user_, 0));
}

// Map 10 with its gate shut: each side of column 14 picks on its own side only; seated masters'
// cells are never offered; an open gate restricts nothing.
TEST_F(MethodFlowTest, TheShutGateSplitsTheCellPick) {
  ASSERT_GT(BoardMap.width, 20);
  auto reach = [](int32_t master, bool shut) {
    GameState.map = 10;
    MapCells[0].blocking = shut ? 1 : -1;
    SetMethodPickColumnRule(master);
    plat::reset_input_state();
    std::string error;
    EXPECT_TRUE(plat::load_input_script_text("+300 down right\n+100 up right\n", "", &error)) << error;
    EXPECT_EQ(PickMethodTarget(0), 0);
    int left = 0, right = 0;
    for (int32_t c = 0; c < BoardCellCount(); ++c)
      if (ReachArray[c]) (c % BoardMap.width <= 14 ? left : right) += 1;
    return std::pair<int, int>(left, right);
  };
  const int32_t home = MasterRecords[kHuman].cell;
  struct Case {
    int column;
    bool shut, leftOpen, rightOpen;
  } cases[] = {{20, true, false, true}, {10, true, true, false}, {20, false, true, true}, {10, false, true, true}};
  for (const Case& c : cases) {
    MasterRecords[kHuman].cell = (home / BoardMap.width) * BoardMap.width + c.column;
    const auto [left, right] = reach(kHuman, c.shut);
    EXPECT_EQ(left > 0, c.leftOpen) << c.column << c.shut;
    EXPECT_EQ(right > 0, c.rightOpen) << c.column << c.shut;
  }
  MasterRecords[kHuman].cell = home;
  reach(kHuman, false);
  for (int32_t m : SeatTable)
    if (m >= 0 && BoardCellInMap(MasterRecords[m].cell)) { EXPECT_EQ(ReachArray[MasterRecords[m].cell], 0) << m; }
}

}  // namespace
