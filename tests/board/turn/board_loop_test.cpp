// The board loop on a small ring-road board drawn in code: computer turns and days, the turn start
// (extra turn, cancelled and forced walks), automatic play handed back with Esc, the local
// player's dice and card clicks, the stage end, the board chat and the checks of message 1100.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/turn/board_chat.h"
#include "board/board_globals.h"
#include "board/turn/board_loop.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/turn/board_screen.h"
#include "board/game_state.h"
#include "board/map_fixture.h"
#include "board/program.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_fixture.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "board/turn/battle_entries.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "netplay/net_end.h"
#include "netplay/net_messages.h"

using lrtest::MapFixture;

namespace {

constexpr int kRingFirst = 1, kRingLast = 6;  // the road runs round rows and columns 1 and 6
constexpr int kHeadSize = 40;

int32_t Cell(int x, int y) { return y * 8 + x; }

std::string Text(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }

class BoardLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = popuptest::MakeGameDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::reset_input_state();
    plat::clear_message_boxes();
    unsetenv("LR_TURN_LIMIT");
    // No other machines here: the network services report their calls into the stand-ins' log.
    NetRecorder = [](const char* service, int32_t a, int32_t b) -> int32_t {
      NoteBoardCall(service, a, b);
      return 0;
    };
    unsetenv("LR_COMPUTER_SEATS");
    SeedRandom(7);
    NetGameFlag = HostFlag = 0;
    PopupDelay = 300;
    // Message lines "Lnn %s %s" so a test can tell which line a popup showed and for whom.
    std::string msg;
    for (int i = 0; i < 40; ++i) msg += "[L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " %s %s]\n";
    lrtest::write_file(dir_ + "/msg/hx6v.msg", msg);
    lrtest::write_file(dir_ + "/msg/method.msg", "[M00]\n[M01]\n");
    // A plain road cell meets a normal event: one good and one bad cash line.
    lrtest::write_file(dir_ + "/event/nevent.txt", "[0,1,5,0,0,9,100,50,0,0,-1,E%s]\n[1,0,5,0,0,9,0,0,0,0,-1,F%s]\n");

    MapFixture m(8, 8);
    for (int i = kRingFirst; i <= kRingLast; ++i)
      m.road(i, kRingFirst), m.road(i, kRingLast), m.road(kRingFirst, i), m.road(kRingLast, i);
    const int starts[4][2] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
    for (int s = 0; s < 4; ++s) m.add(kObjPiece, starts[s][0], starts[s][1], 1, s);
    ASSERT_TRUE(m.load(dir_));
    MarkCityAreaCells();

    std::memset(MasterRecords, 0, sizeof MasterRecords);
    for (int s = 0; s < 4; ++s) {
      MasterRecord& r = MasterRecords[s];
      r.defined = r.inPlay = 1;
      std::snprintf(r.name, sizeof r.name, "M%d", s);
      r.cell = Cell(starts[s][0], starts[s][1]);
      r.facing = 3;
      // The local player's master (3) on automatic play: a game needs its human side.
      r.controller = s == 3 ? CONTROL_AUTO : CONTROL_COMPUTER;
      r.walkTarget = -1;
      for (int32_t* list : {r.party, r.blueprints, r.methods, r.warMethods, r.traps, r.weapons})
        for (int i = 0; i < (list == r.party ? PARTY_SLOTS : list == r.blueprints ? BLUEPRINT_SLOTS : 10); ++i)
          list[i] = -1;
      SeatTable[s] = s;
    }
    GameState = GameStateBlock{};
    GameState.stage = 40;
    GameState.chosenMaster = 3;
    GameState.victoryKind = 1;  // owning a city that does not exist: never reached
    GameState.victoryParam = -1;
    GameState.turnSeat = 0;
    CurrentMaster = 0;
    LocalMaster = 3;
    BoardTurnsPlayed = 0;
    TurnPhase = 0;
    MissionPendingFlag = 0;
    std::memset(NetSeats, 0, sizeof NetSeats);
    OwnSeat = 0;
    ClearChatLog();
    WriteBoardPictures();
  }
  void TearDown() override {
    NetRecorder = nullptr;
    for (PictureSet& h : HeadPictures)
      if (h.frames) FreePictureSet(&h);
    if (BoardPictures[PIC_MAINFRAME].frames) FreePictureSet(&BoardPictures[PIC_MAINFRAME]);
    FreeStageBuffers();
    plat::input_release_all();
    unsetenv("LR_TURN_LIMIT");
    unsetenv("LR_COMPUTER_SEATS");
  }
  // A frame set with every frame the board indexes (small plain boxes, the top buttons 44 x 40)
  // and a head set per master whose frames are 40 x 40 boxes.
  void WriteBoardPictures() {
    std::vector<popuptest::FrameSpec> frames(111, popuptest::FrameSpec{8, 8, 0x7C00});
    for (int f : {48, 49, 50, 51, 62, 63, 64}) frames[f] = {44, 40, 0x001F};
    std::filesystem::create_directories(dir_ + "/interface");
    std::filesystem::create_directories(dir_ + "/man");
    popuptest::WriteSet(dir_ + "/interface/mainframe", frames);
    popuptest::WriteSet(dir_ + "/man/head", std::vector<popuptest::FrameSpec>(28, {kHeadSize, kHeadSize, 0x03FF}));
    popuptest::WriteSet(dir_ + "/interface/dice", std::vector<popuptest::FrameSpec>(27, {8, 8, 0x7FFF}));
    LoadPictureSet(&BoardPictures[PIC_MAINFRAME], "interface\\mainframe", -1, 0);
    for (int m = 0; m < 4; ++m) LoadPictureSet(&HeadPictures[m], "man\\head", -1, 0);
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  // One click at (x, y) as the board input sees it: a frame with the button held, one with it
  // released.
  void ClickOnBoard(int x, int y) {
    plat::sleep_ms(500);  // never the second half of a double click
    plat::input_mouse_move(x, y);
    plat::input_mouse_button(0, true);
    PollInput();
    BoardInput();
    plat::input_mouse_button(0, false);
    PollInput();
    BoardInput();
  }
  std::string dir_;
};

// ---- Turns, days and the turn start ---------------------------------------------------------------

TEST_F(BoardLoopTest, ComputerSeatsPlayTurnsAndTheDayAdvancesAsTheOrderWraps) {
  setenv("LR_TURN_LIMIT", "12", 1);
  int32_t before[4];
  for (int m = 0; m < 4; ++m) before[m] = MasterRecords[m].cell;
  const uint32_t start = GameClock();
  BoardLoop();
  EXPECT_EQ(BoardTurnsPlayed, 12);
  EXPECT_EQ(GameState.DayCounter, 3);  // four seats: one day per round
  EXPECT_EQ(GameState.turnSeat, 0);
  EXPECT_EQ(CurrentMaster, 0);
  for (int m = 0; m < 4; ++m) {
    EXPECT_NE(MasterRecords[m].cell, before[m]) << "master " << m << " never moved";
    EXPECT_TRUE(IsRoadCell(MasterRecords[m].cell));
    EXPECT_EQ(MapObjects[PieceObjectOfMaster(m)].cell, MasterRecords[m].cell);
  }
  // Each turn start shows the head turning for nine frames of 80 ms.
  EXPECT_GT(GameClock() - start, 12u * 9 * 80);
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(BoardLoopTest, EveryMasterOnComputerControlWhenTheRunAsksForIt) {
  MasterRecords[3].controller = CONTROL_LOCAL;
  MasterRecords[1].controller = CONTROL_LOCAL;
  setenv("LR_COMPUTER_SEATS", "1", 1);
  setenv("LR_TURN_LIMIT", "8", 1);
  BoardLoop();  // would wait for the local players' rolls without the setting
  EXPECT_EQ(BoardTurnsPlayed, 8);
  EXPECT_EQ(MasterRecords[3].controller, CONTROL_AUTO);
  EXPECT_EQ(MasterRecords[1].controller, CONTROL_AUTO);
  EXPECT_EQ(MasterRecords[0].controller, CONTROL_COMPUTER);
}

TEST_F(BoardLoopTest, ExtraTurnMovesTheSameMasterWithoutTheHeadAnimation) {
  GameState.extraTurn = 1;
  const uint32_t start = GameClock();
  BoardTurnStart();
  EXPECT_LT(GameClock() - start, 80u);
  EXPECT_EQ(CurrentMaster, 0);
  EXPECT_EQ(GameState.turnSeat, 0);
  EXPECT_EQ(GameState.extraTurn, 0);
  EXPECT_EQ(PanelRedrawFlag, 1);

  const uint32_t again = GameClock();
  BoardTurnStart();
  EXPECT_GT(GameClock() - again, 9u * 80);
  EXPECT_EQ(CurrentMaster, 1);
  EXPECT_EQ(GameState.turnSeat, 1);
}

TEST_F(BoardLoopTest, ForcedWalkIsDroppedAtTurnStartWhenAnotherMasterStandsOnItsTarget) {
  struct Case {
    int32_t target;
    int phase, forced;
    const char* line;
  } cases[] = {
      {Cell(6, 6), 0, 0, "L26 M1"},  // master 2 stands there: he rolls as usual
      {Cell(3, 1), 2, 1, nullptr},   // a free road cell: the forced walk runs in phase 2
  };
  for (const Case& c : cases) {
    GameState.turnSeat = 0;
    TurnPhase = 0;
    BuildMessageLine(&PopupMessage, "none");
    MasterRecords[1].forcedWalk = 1;
    MasterRecords[1].walkTarget = c.target;
    BoardTurnStart();
    EXPECT_EQ(CurrentMaster, 1);
    EXPECT_EQ(TurnPhase, c.phase) << c.target;
    EXPECT_EQ(MasterRecords[1].forcedWalk, c.forced) << c.target;
    EXPECT_EQ(MasterRecords[1].walkTarget, c.forced ? c.target : -1);
    if (c.line) {
      EXPECT_EQ(Text(PopupMessage.full, sizeof PopupMessage.full).rfind(c.line, 0), 0u) << PopupMessage.full;
    }
  }
}

TEST_F(BoardLoopTest, CancelledWalkShowsItsLineAndArrivesWhereTheMasterStands) {
  MasterRecords[0].moveCancelled = 1;
  const int32_t cell = MasterRecords[0].cell;
  setenv("LR_TURN_LIMIT", "1", 1);
  BoardLoop();
  EXPECT_EQ(MasterRecords[0].moveCancelled, 0);
  EXPECT_EQ(MasterRecords[0].cell, cell);
  EXPECT_EQ(Text(PopupMessage.full, sizeof PopupMessage.full).rfind("L02 M0", 0), 0u) << PopupMessage.full;
  EXPECT_EQ(CurrentMaster, 1);
}

TEST_F(BoardLoopTest, EscHandsAnAutomaticTurnBackAndTheDiceButtonRolls) {
  MasterRecords[0].controller = CONTROL_AUTO;
  LocalMaster = 0;
  const int32_t cell = MasterRecords[0].cell;
  // The head of seat 0 is the dice button: a 40 x 40 box at (-19, 474).
  Script("0 keydown Escape\n+500 keyup Escape\n+1500 click 5 494\n");
  setenv("LR_TURN_LIMIT", "1", 1);
  BoardLoop();
  EXPECT_EQ(MasterRecords[0].controller, CONTROL_LOCAL);
  EXPECT_NE(MasterRecords[0].cell, cell);
  EXPECT_GE(StepsLeft, 0);
  EXPECT_GE(DieFace1, 1);
  EXPECT_EQ(BoardTurnsPlayed, 1);
}

// ---- The local player's card bar ------------------------------------------------------------------

TEST_F(BoardLoopTest, CardClicksPlayOnlyBoardCardsThatMayBePlayed) {
  struct Case {
    int32_t cardType, barred, group, phase;
    const char* popup;
  } cases[] = {
      {0, 0, 0, 4, nullptr},  // played: its target is picked next
      {1, 0, 0, 0, "M00"},    // not a board card: the refusal line
      {0, 1, 0, 0, nullptr},  // cards barred on this cell
      {0, 0, 1, 0, nullptr},  // the second group is not played from the board
  };
  MasterRecords[0].controller = CONTROL_LOCAL;
  LocalMaster = 0;
  MasterRecords[0].methods[0] = 5;
  MasterRecords[0].methods[1] = 9;
  MasterRecords[0].warMethods[0] = 2;
  MasterRecords[0].warMethods[1] = 3;
  for (const Case& c : cases) {
    TurnPhase = 0;
    MethodUseState.card = -1;
    BuildMessageLine(&PopupMessage, "none");
    MethodRecords[9].cardType = c.cardType;
    MasterRecords[0].cardsBarred = c.barred;
    CardGroupShown = c.group;
    ClickOnBoard(415 + 35 + 10, 570);  // slot 1
    EXPECT_EQ(TurnPhase, c.phase) << c.cardType << c.barred << c.group;
    EXPECT_EQ(MethodUseState.card, c.phase == 4 ? 9 : -1);
    if (c.phase == 4) {
      EXPECT_EQ(SelectedMethodSlot, 1);
    }
    EXPECT_EQ(Text(PopupMessage.full, sizeof PopupMessage.full), c.popup ? c.popup : "none");
  }
  MethodRecords[9].cardType = 0;
  CardGroupShown = 0;
}

TEST_F(BoardLoopTest, SeatHeadsFollowTheTurn) {
  GameState.turnSeat = 2;
  MasterRecords[1].eliminated = 1;
  SeatTable[3] = -1;
  EXPECT_EQ(SeatHeadFrame(0), 23);  // before the current seat
  EXPECT_EQ(SeatHeadFrame(1), -1);  // out of the game
  EXPECT_EQ(SeatHeadFrame(2), 24);
  EXPECT_EQ(SeatHeadFrame(3), -1);  // empty
  SeatTable[3] = 3;
  EXPECT_EQ(SeatHeadFrame(3), 19);  // after it
  MasterRecords[2].doubleDice = 1;
  EXPECT_EQ(SeatHeadFrame(2), Masters.HasDoubleDice(2) ? 8 : 24);
}

TEST(BoardPanelFrames, EveryMasterHasPicturesOfHisOwn) {
  // The frame set's other pictures: frame edges, panel, date plate, buttons, card-bar end, empty
  // slot, choice panel pieces and the seat labels.
  std::vector<int32_t> taken = {0, 1, 2, 3, 4, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65};
  for (int m = 0; m < MASTER_COUNT; ++m)
    for (int k = kFlagCurrent; k <= kSeatPlateOut; ++k) {
      const int32_t f = MasterFrame(m, k);
      ASSERT_GE(f, 0);
      EXPECT_EQ(std::count(taken.begin(), taken.end(), f), 0) << "master " << m << " kind " << k << " frame " << f;
      taken.push_back(f);
    }
  // Masters 0-6 keep the frame set's own runs.
  EXPECT_EQ(MasterFrame(6, kFlagCurrent), 11);
  EXPECT_EQ(MasterFrame(6, kFlagOut), 25);
  EXPECT_EQ(MasterFrame(6, kSeatPlateOut), 46);
  EXPECT_EQ(MasterFrame(-1, kFlagCurrent), -1);
  EXPECT_EQ(MasterFrame(16, kFlagCurrent), -1);
}

// ---- Stage end ------------------------------------------------------------------------------------

TEST_F(BoardLoopTest, StoryGoesOnOnlyToTheStageItsKeyNames) {
  struct Case {
    const char* stageFile;
    int32_t next;
  } cases[] = {
      {"[xMap,001]\n[NextSNo,14]\n", 14},
      {"[xMap,001]\n[NextSNo,-1]\n", -1},  // the last stage
      {"[xMap,001]\n", -1},                 // no key: the story ends, it does not restart at stage 0
      {"[xMap,001]\n[NextSNo,abc]\n", -1},
      {"[xMap,001]\n[NextSNo,52]\n", -1},  // no such stage
  };
  for (const Case& c : cases) {
    lrtest::write_file(dir_ + "/stage/040/stage.txt", c.stageFile);
    EXPECT_EQ(NextStoryStage(40), c.next) << c.stageFile;
  }
}

// A network game started from a joined record (HostFlag 0 on every machine) ends where its victory
// is reached, as one from a hosted record does: the winner's walk ends the game, the board loop
// stops (it polls GameOverFlag) and the result is reported once, however often the end is checked.
TEST_F(BoardLoopTest, AJoinedRecordNetworkGameEndsAtItsVictory) {
  for (int m = 0; m < 3; ++m) MasterRecords[m].eliminated = 1;  // master 3 alone is left
  CurrentMaster = 3;
  NetGameFlag = 1;
  HostFlag = 0;
  GameOverFlag = StageEndFlag = StageWon = 0;
  const int32_t before = NetGameResultReports();
  CheckStageEnd();  // after the winner's walk
  EXPECT_EQ(GameOverFlag, 1) << "the winner would go on rolling";
  EXPECT_EQ(StageEndFlag, 1);
  EXPECT_EQ(StageWon, 1);
  EXPECT_EQ(StageWinner, 3);
  StageEnd();
  CheckStageEnd();
  NetGameFlag = 0;
  EXPECT_EQ(GameOverFlag, 1);
  EXPECT_EQ(NetGameResultReports() - before, 1);
}

TEST_F(BoardLoopTest, StageEndWithoutAWinnerOrLostEndsTheGame) {
  struct Case {
    int story, won, winner;
  } cases[] = {
      {0, 1, -1},  // a free game won without a winner: no score screens
      {0, 0, -1},  // lost
      {1, 0, -1},  // a story stage lost
  };
  for (const Case& c : cases) {
    GameState.storyGame = c.story;
    StageWon = c.won;
    StageLost = !c.won;
    StageWinner = c.winner;
    StageEndFlag = 1;
    GameOverFlag = 0;
    StageEnd();
    EXPECT_EQ(GameOverFlag, 1) << c.story << c.won << c.winner;
    EXPECT_EQ(GameState.stage, 40);
  }
}

// ---- Chat -----------------------------------------------------------------------------------------

int UsedLines(const ChatLogRecord& log) {
  int n = 0;
  for (const ChatLine& l : log.lines) n += l.used ? 1 : 0;
  return n;
}

TEST_F(BoardLoopTest, ChatKeepsSixteenLinesAndTheSeventeenthScrollsTheOldestAway) {
  AddChatLine(0, "", 0);
  EXPECT_EQ(UsedLines(CopyChatLog()), 0);
  for (int i = 1; i <= 17; ++i) AddChatLine(0, ("line " + std::to_string(i)).c_str(), 0);
  const ChatLogRecord log = CopyChatLog();
  EXPECT_EQ(UsedLines(log), 16);
  EXPECT_STREQ(log.lines[0].text, "line 2");
  EXPECT_STREQ(log.lines[15].text, "line 17");
}

TEST_F(BoardLoopTest, ChatLinesStayFiveSecondsAtTheTopThenScrollAway) {
  AddChatLine(0, "first", 0);
  plat::sleep_ms(1000);
  AddChatLine(0, "second", 0);
  plat::sleep_ms(3900);
  AgeChatLog();
  EXPECT_EQ(UsedLines(CopyChatLog()), 2);
  plat::sleep_ms(200);
  AgeChatLog();
  ChatLogRecord log = CopyChatLog();
  ASSERT_EQ(UsedLines(log), 1);
  EXPECT_STREQ(log.lines[0].text, "second");
  // The new top line gets its own five seconds from the moment it reached the top.
  plat::sleep_ms(4900);
  AgeChatLog();
  EXPECT_EQ(UsedLines(CopyChatLog()), 1);
  plat::sleep_ms(200);
  AgeChatLog();
  EXPECT_EQ(UsedLines(CopyChatLog()), 0);
}

TEST_F(BoardLoopTest, LongOrUnterminatedChatTextNeverOverrunsALine) {
  std::memset(NetSeats[1].name, 'N', sizeof NetSeats[1].name);  // a name without its terminator
  std::string big5;
  for (int i = 0; i < 100; ++i) big5 += "\xA4\x40";
  AddChatLine(1, big5.c_str(), 1);
  // A received line: 64 bytes without a terminator, followed in memory by other bytes; and one
  // that ends in the first byte of a character.
  char received[96];
  std::memset(received, 'x', 64);
  std::memcpy(received + 64, "OVERRUN", 8);
  AddReceivedChatLine(2, received, 64);
  char cut[64];
  std::memset(cut, 'y', 63);
  cut[63] = '\xA4';
  AddReceivedChatLine(2, cut, 64);
  const ChatLogRecord log = CopyChatLog();
  ASSERT_EQ(UsedLines(log), 3);
  for (const ChatLine& l : log.lines) {
    if (!l.used) continue;
    const size_t n = strnlen(l.text, sizeof l.text);
    ASSERT_LT(n, sizeof l.text);
    // Never a lone lead byte at the end.
    size_t i = 0;
    while (i < n) i += static_cast<unsigned char>(l.text[i]) >= 0x80 ? 2 : 1;
    EXPECT_EQ(i, n) << l.text;
  }
  EXPECT_EQ(std::string(log.lines[0].text).rfind("<NNNNNNNNNNNNNNNN> \xA4\x40", 0), 0u);
  EXPECT_EQ(std::string(log.lines[1].text).find("OVERRUN"), std::string::npos);
  EXPECT_EQ(std::string(log.lines[2].text), "<> " + std::string(60, 'y'));
}

TEST_F(BoardLoopTest, ChatIsSafeWhileReceiveThreadsAddLines) {
  std::thread receiver([] {
    for (int i = 0; i < 2000; ++i) AddChatLine(1, "from afar", 1);
  });
  for (int i = 0; i < 2000; ++i) {
    const ChatLogRecord log = CopyChatLog();
    for (const ChatLine& l : log.lines) ASSERT_LT(strnlen(l.text, sizeof l.text), sizeof l.text);
    AgeChatLog();
  }
  receiver.join();
}

TEST_F(BoardLoopTest, ChatInputSendsTypedLinesAndQuickPhrasesOnce) {
  std::strcpy(NetSeats[0].name, "me");
  OwnSeat = 0;
  InitChatInput();
  TextEntryField& f = TextEntryFields[0];
  auto sent = [] { return std::count(BoardCallLog.begin(), BoardCallLog.end(), std::string("SendNetMessage 101 64")); };
  auto phrases = [] { return std::count(BoardCallLog.begin(), BoardCallLog.end(), std::string("SendNetMessage 101 24")); };
  BoardCallLog.clear();
  // Enter opens the field.
  plat::input_key(plat::key::Return, true);
  PollChatInput(1);
  plat::input_key(plat::key::Return, false);
  ASSERT_EQ(f.enabled, 1);
  // Enter on an empty field sends nothing; a typed line goes out once and empties the field.
  std::strcpy(f.text, "\r");
  PollChatInput(1);
  EXPECT_EQ(sent(), 0);
  EXPECT_EQ(UsedLines(CopyChatLog()), 0);
  std::strcpy(f.text, "hi\r");
  PollChatInput(1);
  PollChatInput(1);
  EXPECT_EQ(sent(), 1);
  EXPECT_STREQ(f.text, "");
  EXPECT_STREQ(CopyChatLog().lines[0].text, "<me> hi");
  // A held F1 sends its phrase once; F2 with no phrase sends nothing.
  std::strcpy(QuickPhrases[0], "hello");
  plat::input_key(plat::key::F1, true);
  for (int i = 0; i < 5; ++i) PollChatInput(1);
  plat::input_key(plat::key::F1, false);
  PollChatInput(1);
  plat::input_key(plat::key::F1 + 1, true);
  PollChatInput(1);
  plat::input_key(plat::key::F1 + 1, false);
  PollChatInput(1);
  EXPECT_EQ(phrases(), 1);
  EXPECT_STREQ(CopyChatLog().lines[1].text, "<me> hello");
  // Esc closes the field.
  plat::input_key(plat::key::Escape, true);
  PollChatInput(1);
  plat::input_key(plat::key::Escape, false);
  EXPECT_EQ(f.enabled, 0);
  QuickPhrases[0][0] = 0;
}

// ---- Message 1100 ---------------------------------------------------------------------------------

std::vector<unsigned char> StateMessage(int32_t senderSeat, int32_t chatSeat) {
  std::vector<unsigned char> p(52 + 6980, 0);
  const int32_t type = 1100;
  std::memcpy(p.data(), &type, 4);
  std::memcpy(p.data() + 44, &senderSeat, 4);
  const uint32_t length = 6980;
  std::memcpy(p.data() + 48, &length, 4);
  std::memcpy(p.data() + 52, &chatSeat, 4);
  NetSeat seats[4] = {};
  for (int s = 0; s < 4; ++s) {
    seats[s].inUse = 1;
    std::snprintf(seats[s].name, sizeof seats[s].name, "P%d", s);
    seats[s].master = s;
    seats[s].speedChoice = 2;
  }
  std::memcpy(p.data() + 56, seats, sizeof seats);
  MasterRecord masters[MASTER_COUNT];
  std::memcpy(masters, MasterRecords, sizeof masters);
  for (MasterRecord& m : masters) m.controller = CONTROL_REMOTE, m.cash = -12345;
  std::memcpy(p.data() + 56 + sizeof seats, masters, sizeof masters);
  return p;
}

size_t MasterOffset(int m) { return 56 + 4 * sizeof(NetSeat) + m * sizeof(MasterRecord); }
size_t SeatOffset(int s) { return 56 + s * sizeof(NetSeat); }

// Through the network layer's one entry, as this machine (a client) hears it; the layer's queue is
// applied on the UI thread by PumpNetMessages.
int Dispatch(const std::vector<unsigned char>& p) {
  return DispatchNetMessage(-1, reinterpret_cast<const char*>(p.data()), static_cast<int32_t>(p.size()));
}

TEST_F(BoardLoopTest, BoardStateMessageIsCheckedBeforeAnythingIsApplied) {
  RegisterLayerMessages();
  IsNetServer.store(0);
  OwnSeat = 0;
  std::strcpy(StrIniTable[43], "joined");
  std::strcpy(NetSeats[0].name, "me");
  NetSeats[0].inUse = 1;
  RefreshSeatCopies();
  struct Case {
    const char* what;
    void (*spoil)(std::vector<unsigned char>&);
  } cases[] = {
      {"short", [](std::vector<unsigned char>& p) { p.pop_back(); }},
      {"long", [](std::vector<unsigned char>& p) { p.push_back(0); }},
      {"header only", [](std::vector<unsigned char>& p) { p.resize(40); }},
      {"chat seat 4", [](std::vector<unsigned char>& p) { int32_t v = 4; std::memcpy(p.data() + 52, &v, 4); }},
      {"chat seat -1", [](std::vector<unsigned char>& p) { int32_t v = -1; std::memcpy(p.data() + 52, &v, 4); }},
      {"seat master 16", [](std::vector<unsigned char>& p) { int32_t v = 16; std::memcpy(p.data() + SeatOffset(2) + 32, &v, 4); }},
      {"seat name unterminated", [](std::vector<unsigned char>& p) { std::memset(p.data() + SeatOffset(1) + 16, 'a', 16); }},
      {"card 40", [](std::vector<unsigned char>& p) { int32_t v = 40; std::memcpy(p.data() + MasterOffset(3) + offsetof(MasterRecord, methods), &v, 4); }},
      {"general 175", [](std::vector<unsigned char>& p) { int32_t v = 175; std::memcpy(p.data() + MasterOffset(0) + offsetof(MasterRecord, party) + 8, &v, 4); }},
      {"cell off the board", [](std::vector<unsigned char>& p) { int32_t v = 64; std::memcpy(p.data() + MasterOffset(1) + offsetof(MasterRecord, cell), &v, 4); }},
      {"master name unterminated", [](std::vector<unsigned char>& p) { std::memset(p.data() + MasterOffset(5) + offsetof(MasterRecord, name), 'b', 16); }},
      {"our own echo", [](std::vector<unsigned char>& p) { int32_t v = 0; std::memcpy(p.data() + 44, &v, 4); }},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> p = StateMessage(2, 1);
    c.spoil(p);
    if (std::string(c.what) != "our own echo") EXPECT_EQ(Dispatch(p), 0) << c.what;
    else Dispatch(p);  // taken as this machine's own message coming back, and not applied
    PumpNetMessages();
    EXPECT_EQ(MasterRecords[0].cash, 0) << c.what;
    EXPECT_EQ(UsedLines(CopyChatLog()), 0) << c.what;
  }

  // A sound one replaces the seats and masters, but this machine keeps its own seat and every
  // controller word as it sees them.
  MasterRecords[2].controller = CONTROL_LOCAL;
  std::vector<unsigned char> p = StateMessage(2, 1);
  ASSERT_EQ(Dispatch(p), 1);
  EXPECT_EQ(MasterRecords[0].cash, 0);  // applied by the UI thread, not the receiver
  PumpNetMessages();
  EXPECT_EQ(MasterRecords[0].cash, -12345);
  EXPECT_EQ(MasterRecords[2].controller, CONTROL_LOCAL);
  EXPECT_EQ(MasterRecords[1].controller, CONTROL_COMPUTER);
  EXPECT_STREQ(NetSeats[0].name, "me");
  EXPECT_STREQ(NetSeats[1].name, "P1");
  const ChatLogRecord log = CopyChatLog();
  ASSERT_EQ(UsedLines(log), 1);
  EXPECT_STREQ(log.lines[0].text, "<P1> joined");
}

}  // namespace
