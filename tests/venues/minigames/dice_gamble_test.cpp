// The mini-game gathering and the dice gamble without a screen: who is asked and seated (fees, cash
// just below and at 5,000, seat order, house characters), the money settled and the master told;
// the gamble's rules as a table of scripted rolls; a remote player's answer and his drop; and the
// group 2 messages through the network layer's checked entry, hostile ones dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/rules_fixture.h"
#include "foundation/textwriter.h"
#include "netplay/net_fixture.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_messages.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/minigames/dice_net.h"
#include "venues/minigames/minigame_gathering.h"
#include "venues/venue_visit.h"

namespace {

// Rolls handed out in order; past the end every roll is a 9, which ends any game.
std::vector<std::pair<int, int>> Script;
size_t ScriptAt = 0;
void ScriptedRoll(int32_t* a, int32_t* b) {
  const std::pair<int, int> faces = ScriptAt < Script.size() ? Script[ScriptAt] : std::pair<int, int>{4, 5};
  ++ScriptAt;
  *a = faces.first - 1;
  *b = faces.second + 5;
}
void UseRolls(std::vector<std::pair<int, int>> rolls) {
  Script = std::move(rolls);
  ScriptAt = 0;
  ScriptedDiceRolls = ScriptedRoll;
}

class DiceGambleTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    std::string ai;
    for (int i = 0; i < 21; ++i) ai += "[A" + std::to_string(i) + " %s %s]\n";
    lrtest::write_file(dir_ + "/msg/ai.msg", ai);
    std::string hx;
    for (int i = 0; i < 30; ++i) hx += "[H" + std::to_string(i) + " %s]\n";
    lrtest::write_file(dir_ + "/msg/hx6v.msg", hx);
    lrtest::write_file(dir_ + "/msg/net.msg", "[N0]\n[N1]\n[N2]\n[N3 %s]\n");
    PopupDelay = 1;
    ShowBattles = 0;
  }
  void TearDown() override {
    ScriptedDiceRolls = nullptr;
    BoardRulesTest::TearDown();
  }
  // Four masters in seats 0-3 with the given controllers and cash.
  static void Table(const int masters[4], const int controllers[4], const int32_t cash[4]) {
    for (int s = 0; s < 4; ++s) {
      if (masters[s] < 0) continue;
      Seat(s, masters[s], controllers[s]);
      Masters.SetCash(masters[s], cash[s]);
    }
  }
};

// ---- Gathering ----------------------------------------------------------------------------------------

TEST_F(DiceGambleTest, GatheringSeatsByCashInSeatOrderAndFillsWithHouseCharacters) {
  constexpr int C = CONTROL_COMPUTER, A = CONTROL_AUTO;
  struct Case {
    const char* name;
    int masters[4];
    int controllers[4];
    int32_t cash[4];
    int eliminated;  // a master put out of the game, -1 none
    int visitor;
    int played;                 // 0: the visitor did not play
    int32_t participants[4];    // as seated
    int shown;
  };
  const std::vector<Case> cases = {
      {"visitor one short of the fee", {1, 2, 3, 4}, {C, C, C, C}, {4999, 9000, 9000, 9000}, -1, 1, 0, {}, 0},
      {"visitor exactly at the fee, nobody else", {1, 2, 3, 4}, {C, C, C, C}, {5000, 4999, 100, 0}, -1, 1, 1,
       {1, 7, 8, 9}, 0},
      {"everybody joins: no house character", {1, 2, 3, 4}, {C, C, C, C}, {5000, 5000, 5000, 5000}, -1, 1, 1,
       {1, 2, 3, 4}, 0},
      {"order starts after the visitor and wraps", {1, 2, 3, 4}, {C, C, C, C}, {9000, 4999, 9000, 9000}, -1, 3, 1,
       {3, 4, 1, 7}, 0},
      {"two join: seats 2 and 3 hold 7 and 8", {1, 2, 3, 4}, {C, C, C, C}, {9000, 0, 0, 9000}, -1, 4, 1,
       {4, 1, 7, 8}, 0},
      {"an eliminated master and an empty seat are skipped", {5, -1, 6, 0}, {C, C, C, C}, {9000, 0, 9000, 9000}, 6,
       0, 1, {0, 5, 7, 8}, 0},
      {"a player on automatic play makes it shown", {1, 2, 3, 4}, {C, A, C, C}, {9000, 9000, 0, 0}, -1, 1, 1,
       {1, 2, 7, 8}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTables();
    Table(c.masters, c.controllers, c.cash);
    if (c.eliminated >= 0) MasterRecords[c.eliminated].eliminated = 1;
    CurrentMaster = c.visitor;
    GatheredSeats g;
    ASSERT_EQ(GatherMiniGameSeats(g), c.played);
    if (!c.played) continue;
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(g.participant[s], c.participants[s]) << "seat " << s;
      EXPECT_EQ(g.stake[s], kMiniGameFee);
      EXPECT_EQ(g.house[s], c.participants[s] >= 7 && g.kind[s] == CONTROL_COMPUTER ? 1 : 0) << "seat " << s;
    }
    EXPECT_EQ(MiniGameShown(g), c.shown);
  }
}

TEST_F(DiceGambleTest, AShortVisitorIsToldTheFeeAndNothingMoves) {
  const int masters[4] = {1, 2, -1, -1}, controllers[4] = {CONTROL_LOCAL, CONTROL_COMPUTER, 0, 0};
  const int32_t cash[4] = {4999, 9000, 0, 0};
  Table(masters, controllers, cash);
  CurrentMaster = LocalMaster = 1;
  const int32_t games = DiceGameCount();
  GatherDiceGamblePlayers();
  EXPECT_EQ(DiceGameCount(), games);
  EXPECT_EQ(Masters.GetCash(1), 4999);
  EXPECT_EQ(Masters.GetCash(2), 9000);
  // The line of the short fee, with the fee's amount text.
  EXPECT_NE(std::string(PopupMessage.full).find("H28 5000"), std::string::npos) << PopupMessage.full;
}

TEST_F(DiceGambleTest, SettlingMovesEachMastersCashByHisStakeAndTellsTheResult) {
  const int masters[4] = {1, 2, 3, 6}, controllers[4] = {CONTROL_COMPUTER, CONTROL_COMPUTER, CONTROL_COMPUTER,
                                                         CONTROL_COMPUTER};
  const int32_t cash[4] = {20000, 20000, 20000, 20000};
  Table(masters, controllers, cash);
  CurrentMaster = 1;
  LocalMaster = 0;  // not playing: the visitor's result is told
  // Seat 0 (master 1): 7, then a 9 takes the pot. Antes 4000, his 7 adds 500, so 4000 + 4500.
  UseRolls({{3, 4}, {1, 1}, {1, 2}, {1, 3}, {4, 5}});
  GatherDiceGamblePlayers();
  EXPECT_EQ(Masters.GetCash(1), 20000 - 5000 + 3500 + 4500);
  for (int m : {2, 3, 6}) EXPECT_EQ(Masters.GetCash(m), 20000 - 1000) << m;
  EXPECT_NE(std::string(PopupMessage.full).find("A19 M1 3000"), std::string::npos) << PopupMessage.full;
}

TEST_F(DiceGambleTest, ReportsTheLocalMasterOnlyWhenHePlayed) {
  GatheredSeats g;
  for (int s = 0; s < 4; ++s) g.participant[s] = 7 + s, g.house[s] = 1;
  g.participant[0] = 2, g.house[0] = 0;
  g.participant[2] = 5, g.house[2] = 0;
  CurrentMaster = 2;
  LocalMaster = 5;
  EXPECT_EQ(DiceReportedMaster(g), 5);
  LocalMaster = 4;
  EXPECT_EQ(DiceReportedMaster(g), 2);
  // The race tells the first local human in seat order, even when the visitor is a computer.
  Seat(-1, 2, CONTROL_COMPUTER);
  Seat(-1, 5, CONTROL_LOCAL);
  EXPECT_EQ(RaceReportedMaster(g), 5);
  MasterRecords[5].controller = CONTROL_REMOTE;
  EXPECT_EQ(RaceReportedMaster(g), 2);
}

TEST_F(DiceGambleTest, StakesOfZeroAndThirteenThousandMoveCashByTheirDifference) {
  // Masters 7 and above are seated by story stages: they are paid like any master, never taken for
  // the house characters of the same number.
  const int masters[4] = {1, 8, -1, -1}, controllers[4] = {CONTROL_COMPUTER, CONTROL_COMPUTER, 0, 0};
  const int32_t cash[4] = {10000, 10000, 0, 0};
  Table(masters, controllers, cash);
  GatheredSeats g;
  g.participant[0] = 1, g.stake[0] = 0;
  g.participant[1] = 8, g.stake[1] = 13000;
  g.participant[2] = 8, g.stake[2] = 0, g.house[2] = 1;  // the house character 8: no money
  g.participant[3] = 9, g.stake[3] = 9000, g.house[3] = 1;
  SettleMiniGame(g);
  EXPECT_EQ(Masters.GetCash(1), 5000);
  EXPECT_EQ(Masters.GetCash(8), 18000);
  EXPECT_EQ(Masters.GetCash(9), 0);
}

// ---- Rules --------------------------------------------------------------------------------------------

TEST_F(DiceGambleTest, RulesTableOfScriptedRolls) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> rolls;
    int32_t stakes[4];
    int32_t pot;
    int out;  // seats out at the end
  };
  const std::vector<Case> cases = {
      {"a 9 on the first roll takes the 4000 antes", {{4, 5}}, {8000, 4000, 4000, 4000}, 0, 0},
      {"7 pays 500, 8 takes 500, other sums nothing", {{3, 4}, {2, 6}, {1, 1}, {6, 6}, {4, 5}},
       {7500, 4500, 4000, 4000}, 0, 0},
      // Pot 4000 is emptied by eight 8s: the game ends with the pot at 0.
      {"8 with a pot of 500 ends the game", {{4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}},
       {5000, 5000, 5000, 5000}, 0, 0},
      // Three 10s put seats 0, 1, 2 out; seat 3 takes the pot.
      {"three out: the last seat takes the pot", {{4, 6}, {5, 5}, {6, 4}}, {4000, 4000, 4000, 8000}, 0, 3},
      // Seat 0 pays 7 eight times (stake 4000 to 0): out with 0; the others roll 2s between.
      {"a 7 at 500 puts the roller out with 0",
       {{3, 4}, {1, 1}, {1, 1}, {1, 1}, {3, 4}, {1, 1}, {1, 1}, {1, 1}, {3, 4}, {1, 1}, {1, 1}, {1, 1},
        {3, 4}, {1, 1}, {1, 1}, {1, 1}, {3, 4}, {1, 1}, {1, 1}, {1, 1}, {3, 4}, {1, 1}, {1, 1}, {1, 1},
        {3, 4}, {1, 1}, {1, 1}, {1, 1}, {3, 4}, {1, 1}, {4, 5}},
       {0, 4000, 4000 + 8000, 4000}, 0, 1},
      // An out seat is skipped: seat 1 is out, so after seat 0 comes seat 2, whose 9 wins.
      {"out seats are skipped", {{1, 1}, {5, 5}, {1, 1}, {1, 1}, {1, 1}, {4, 5}}, {4000, 4000, 8000, 4000}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseRolls(c.rolls);
    const int32_t participants[4] = {1, 7, 8, 9}, stakes[4] = {5000, 5000, 5000, 5000}, kinds[4] = {2, 2, 2, 2};
    DiceTable t;
    BeginDiceTable(t, 0, participants, stakes, kinds);
    ResolveDiceGamble(t);
    EXPECT_EQ(ScriptAt, c.rolls.size()) << "rolls used";
    int32_t total = t.pot;
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(t.stake[s], c.stakes[s]) << "seat " << s;
      EXPECT_EQ(t.stake[s] % 500, 0);
      EXPECT_GE(t.stake[s], 0);
      total += t.stake[s];
    }
    EXPECT_EQ(total, 20000) << "no money made or lost";
    EXPECT_EQ(t.pot, c.pot);
    EXPECT_EQ(CountDiceSeatsOut(t), c.out);
  }
}

TEST_F(DiceGambleTest, SeededGamesKeepTheMoneyAndAlwaysEnd) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SeedRandom(seed);
    const int32_t participants[4] = {0, 1, 2, 3}, stakes[4] = {5000, 5000, 5000, 5000}, kinds[4] = {2, 2, 2, 2};
    DiceTable t;
    BeginDiceTable(t, 0, participants, stakes, kinds);
    ResolveDiceGamble(t);
    ASSERT_TRUE(t.ended);
    int32_t total = t.pot;
    for (int s = 0; s < 4; ++s) {
      ASSERT_EQ(t.stake[s] % 500, 0);
      ASSERT_GE(t.stake[s], 0);
      total += t.stake[s];
    }
    ASSERT_EQ(total, 20000) << "seed " << seed;
  }
}

// ---- Network --------------------------------------------------------------------------------------------

using Bytes = std::vector<char>;
using lrtest::NetPacket;
Bytes Roll(int32_t a, int32_t b, uint8_t one = 1) {
  char p[9];
  std::memcpy(p, &a, 4);
  std::memcpy(p + 4, &b, 4);
  p[8] = static_cast<char>(one);
  return NetPacket(201, 0, p, sizeof p);
}

class DiceNetTest : public DiceGambleTest {
 protected:
  void SetUp() override {
    DiceGambleTest::SetUp();
    lrtest::StartThreeSeatNetGame();
    HostFlag = 0;  // this machine is seat 1, a client
    RegisterVenueMessages();
    ClearDiceNet();
    OpenDiceGamblePlays();  // a gamble is at hand (the board opens it before the meeting ahead of it)
    for (int s = 0; s < 3; ++s) NetSeats[s].master = s + 1;
    OwnSeat = 1;
    OwnMaster = 2;
    IsNetServer.store(0);
    RefreshSeatCopies();
    Calls.clear();
    NetRecorder = [](const char* service, int32_t a, int32_t b) -> int32_t {
      Calls.push_back(std::string(service) + " " + std::to_string(a) + " " + std::to_string(b));
      return 0;
    };
  }
  void TearDown() override {
    NetRecorder = nullptr;
    ClearDiceNet();
    NetGameFlag = 0;
    FreeNetBuffers();
    DiceGambleTest::TearDown();
  }
  static int Count(const std::string& part) {
    int n = 0;
    for (const std::string& c : Calls) n += c.find(part) != std::string::npos;
    return n;
  }
  static inline std::vector<std::string> Calls;
  static int Dispatch(const Bytes& b, int32_t connection = -1) {
    return DispatchNetMessage(connection, b.data(), static_cast<int32_t>(b.size()));
  }
};

TEST_F(DiceNetTest, GroupTwoTakesGoodMessagesAndDropsHostileOnes) {
  const int32_t seat2 = 2, seat7 = 7, seatMinus = -1;
  const uint8_t one = 1, two = 2;
  struct Row {
    const char* name;
    Bytes packet;
    int accepted;
  };
  const std::vector<Row> rows = {
      {"roll", Roll(0, 11), 1},
      {"die A beyond 5", Roll(6, 8), 0},
      {"die A negative", Roll(-1, 8), 0},
      {"die B below 6", Roll(2, 5), 0},
      {"die B beyond 11", Roll(2, 12), 0},
      {"roll without its 1", Roll(2, 8, 0), 0},
      {"roll one byte short", [] { Bytes b = Roll(1, 7); b.pop_back(); return b; }(), 0},
      {"press", NetPacket(203, 2, &one, 1), 1},
      {"press of 2", NetPacket(203, 2, &two, 1), 0},
      {"press too long", NetPacket(203, 2, &seat2, 4), 0},
      {"ready of its own seat", NetPacket(207, 2, &seat2, 4), 1},
      {"ready for another seat", NetPacket(207, 0, &seat2, 4), 0},
      {"ready of seat 7", NetPacket(207, 2, &seat7, 4), 0},
      {"ready of seat -1", NetPacket(207, 2, &seatMinus, 4), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Dispatch(r.packet), r.accepted);
  }
  PumpNetMessages();
  int32_t a = -1, b = -1;
  EXPECT_EQ(TakeDiceRoll(&a, &b), 1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 11);
  EXPECT_EQ(TakeDiceRoll(&a, &b), 0) << "only the good roll arrived";
  EXPECT_EQ(DiceNet.starts, 1);
  EXPECT_EQ(DiceNet.readyCount[2], 1);
  EXPECT_EQ(DiceNet.readyCount[0] + DiceNet.readyCount[1] + DiceNet.readyCount[3], 0);
}

TEST_F(DiceNetTest, RollsOfAnotherMachineAreUsedInOrderAndGiveTheSilentOutcome) {
  // This machine (a client) rolls for nobody: the server's rolls decide, in their order.
  const std::vector<std::pair<int, int>> rolls = {{3, 4}, {2, 6}, {1, 1}, {6, 6}, {4, 5}};
  for (auto r : rolls) ASSERT_EQ(Dispatch(Roll(r.first - 1, r.second + 5)), 1);
  const int32_t participants[4] = {5, 7, 8, 9}, kinds[4] = {2, 2, 2, 2};
  int32_t stakes[4] = {5000, 5000, 5000, 5000};
  int32_t p[4], k[4];
  std::memcpy(p, participants, sizeof p);
  std::memcpy(k, kinds, sizeof k);
  SeedRandom(99);
  RunDiceGamble(0, p, stakes, k);
  UseRolls(rolls);
  DiceTable silent;
  const int32_t fresh[4] = {5000, 5000, 5000, 5000};
  BeginDiceTable(silent, 0, participants, fresh, kinds);
  ResolveDiceGamble(silent);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(stakes[s], silent.stake[s]) << "seat " << s;
}

// A seated machine that does not roll now injects its own rolls ahead of each of the server's: every
// one is dropped, and the game ends as the server's rolls decide it.
TEST_F(DiceNetTest, RollsFromASeatThatDoesNotRollAreDropped) {
  const std::vector<std::pair<int, int>> rolls = {{3, 4}, {2, 6}, {1, 1}, {6, 6}, {4, 5}};
  auto injected = [] {
    char p[9];
    const int32_t a = 3, b = 11;  // 4 and 6 on the dice
    std::memcpy(p, &a, 4);
    std::memcpy(p + 4, &b, 4);
    p[8] = 1;
    return NetPacket(201, 2, p, sizeof p);
  };
  for (auto r : rolls) {
    ASSERT_EQ(Dispatch(injected()), 1);
    ASSERT_EQ(Dispatch(Roll(r.first - 1, r.second + 5)), 1);
  }
  const int32_t before = NetDroppedCount();
  const int32_t participants[4] = {5, 7, 8, 9}, kinds[4] = {2, 2, 2, 2};
  int32_t stakes[4] = {5000, 5000, 5000, 5000};
  int32_t p[4], k[4];
  std::memcpy(p, participants, sizeof p);
  std::memcpy(k, kinds, sizeof k);
  RunDiceGamble(0, p, stakes, k);
  EXPECT_GE(NetDroppedCount() - before, 1);
  UseRolls(rolls);
  DiceTable silent;
  const int32_t fresh[4] = {5000, 5000, 5000, 5000};
  BeginDiceTable(silent, 0, participants, fresh, kinds);
  ResolveDiceGamble(silent);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(stakes[s], silent.stake[s]) << "seat " << s;
}

TEST_F(DiceNetTest, TheServerDrawsAndSendsEachRollForTheComputers) {
  OwnSeat = 0;
  IsNetServer.store(1);
  RefreshSeatCopies();
  UseRolls({{1, 1}, {3, 4}, {4, 5}});
  int32_t p[4] = {5, 7, 8, 9}, stakes[4] = {5000, 5000, 5000, 5000}, k[4] = {2, 2, 2, 2};
  RunDiceGamble(0, p, stakes, k);
  EXPECT_EQ(Count(" 201 "), 3) << "one 201 per roll";
  EXPECT_EQ(stakes[0], 4000);
  EXPECT_EQ(stakes[1], 3500);
  EXPECT_EQ(stakes[2], 4000 + 4500);
}

TEST_F(DiceNetTest, ARemotePlayersAnswerSeatsHimAndHisSilenceDropsHim) {
  HostFlag = 1;
  for (int s = 0; s < 4; ++s) Seat(s, s + 1, CONTROL_COMPUTER);
  MasterRecords[2].controller = CONTROL_LOCAL;   // this machine's own master (seat 1)
  MasterRecords[3].controller = CONTROL_REMOTE;  // seat 2's player, asked after him
  for (int m = 1; m <= 4; ++m) Masters.SetCash(m, 9000);
  CurrentMaster = 1;
  // Master 2 is short of the fee: no question, and his machine tells the others no.
  Masters.SetCash(2, 100);
  const int32_t yes = 1;
  ASSERT_EQ(Dispatch(NetPacket(105, 2, &yes, 4)), 1);
  GatheredSeats g;
  ASSERT_EQ(GatherMiniGameSeats(g), 1);
  const int32_t seated[4] = {1, 3, 4, 7};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(g.participant[s], seated[s]) << "seat " << s;
  EXPECT_EQ(MiniGameShown(g), 1);
  EXPECT_EQ(Count("SendNetMessage 105 4"), 1) << "the short master's no";

  // No answer comes: past the wait limit the server drops his machine, and he does not play.
  OwnSeat = 0;
  IsNetServer.store(1);
  MasterRecords[1].controller = CONTROL_LOCAL;
  MasterRecords[2].controller = CONTROL_REMOTE;
  Masters.SetCash(2, 100);
  NetSeats[0].master = 1;
  RefreshSeatCopies();
  ClearNetMailbox();
  BindSeatConnection(1, 5);
  const int32_t no = 0;
  ASSERT_EQ(Dispatch(NetPacket(105, 1, &no, 4), 5), 1);  // master 2's machine: no
  setenv("LR_NET_WAIT_LIMIT", "200", 1);
  MasterRecords[1].controller = CONTROL_COMPUTER;  // the visitor decides by cash
  GatheredSeats h;
  ASSERT_EQ(GatherMiniGameSeats(h), 1);
  unsetenv("LR_NET_WAIT_LIMIT");
  EXPECT_EQ(MasterRecords[3].controller, CONTROL_COMPUTER) << "his master passed to the computer";
  EXPECT_EQ(NetSeats[2].inUse, 0);
  const int32_t after[4] = {1, 4, 7, 8};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(h.participant[s], after[s]) << "seat " << s;
}

TEST_F(DiceNetTest, APlayerOnAutomaticPlayAnswersByCashFromHisOwnMachine) {
  // The other machines see him as a player and wait for his answer: his machine must send it.
  for (int s = 0; s < 4; ++s) Seat(s, s + 1, CONTROL_COMPUTER);
  MasterRecords[2].controller = CONTROL_AUTO;  // this machine's own player
  for (int m = 1; m <= 4; ++m) Masters.SetCash(m, 9000);
  CurrentMaster = 1;  // a computer visitor
  struct Case {
    int32_t cash;
    int32_t seated[4];
  };
  for (const Case& c : {Case{9000, {1, 2, 3, 4}}, Case{100, {1, 3, 4, 7}}}) {
    SCOPED_TRACE(c.cash);
    Calls.clear();
    Masters.SetCash(2, c.cash);
    GatheredSeats g;
    ASSERT_EQ(GatherMiniGameSeats(g), 1);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(g.participant[s], c.seated[s]) << "seat " << s;
    EXPECT_EQ(Count("SendNetMessage 105 4"), 1) << "his answer only: the computers send nothing";
  }
}

TEST_F(DiceNetTest, TwoAnswersArrivingTogetherEachSeatTheirOwnPlayer) {
  // This machine waits for two players' answers; both are applied in one poll: no, then yes.
  for (int s = 0; s < 4; ++s) Seat(s, s + 1, CONTROL_COMPUTER);
  MasterRecords[1].controller = CONTROL_REMOTE;
  MasterRecords[2].controller = CONTROL_REMOTE;
  for (int m = 1; m <= 4; ++m) Masters.SetCash(m, 9000);
  CurrentMaster = 4;  // a computer visitor: masters 1 and 2 are asked, in seat order
  const int32_t no = 0, yes = 1;
  ASSERT_EQ(Dispatch(NetPacket(105, 0, &no, 4)), 1);
  ASSERT_EQ(Dispatch(NetPacket(105, 2, &yes, 4)), 1);
  PumpNetMessages();
  GatheredSeats g;
  ASSERT_EQ(GatherMiniGameSeats(g), 1);
  const int32_t seated[4] = {4, 2, 3, 7};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(g.participant[s], seated[s]) << "seat " << s;
}

}  // namespace
