// The walk-by at a rival's city: which options open, the order of its offers and screens, who
// decides each question (human, computer, network), the time-out latch and the talk line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/computer/computer_player.h"
#include "board/rules/rules.h"
#include "board/turn/walk_by.h"
#include "foundation/popup_fixture.h"
#include "foundation/textfile.h"
#include "A_NET/a_net_pure_tcp_server.h"
#include "netplay/b_net.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "battles/battle_records.h"
#include "battles/field/field_war_net.h"
#include "board/rules_fixture.h"
#include "board/turn/battle_entries.h"

namespace {

using rulestest::BoardRulesTest;

constexpr int kPasser = 0, kOwner = 1, kCity = 0;
// Where the screens' buttons lie (the test's pictures are 150 x 42 buttons) and the small
// yes/no box at (463, 303).
constexpr int kOptionClickX = 99 + 399 + 40;
constexpr int kMeetY = 98 + 192 + 15, kGiveUpY = 98 + 261 + 15;
constexpr int kYesX = 463 + 45 + 20, kNoX = 463 + 132 + 20, kYesNoY = 303 + 91 + 10;

class WalkByTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    dir_ = lrtest::scratch_dir(std::string("wb_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    popuptest::WritePopwin(dir_);
    std::vector<popuptest::FrameSpec> f(41, popuptest::FrameSpec{8, 8, 0x001F});
    f[0] = f[1] = {584, 390, 0x2108};
    for (int i = 8; i < 36; ++i) f[i] = {150, 42, static_cast<uint16_t>(0x0400 + i)};
    popuptest::WriteSet(dir_ + "/interface/walkby", f);
    std::filesystem::create_directories(dir_ + "/city");
    popuptest::WriteSet(dir_ + "/city/cityname000", {{40, 16, 0x7FFF}});
    popuptest::WriteSet(dir_ + "/interface/general", std::vector<popuptest::FrameSpec>(80, {32, 32, 0x1234}));
    std::filesystem::create_directories(dir_ + "/msg");
    std::filesystem::create_directories(dir_ + "/talk");
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "[line " + std::to_string(i) + " %s %s]\n";
    for (const char* f : {"/msg/fight.msg", "/msg/method.msg", "/msg/net.msg"}) lrtest::write_file(dir_ + f, lines);
    lrtest::write_file(dir_ + "/talk/walkbytalk.txt", "[charge00][0][1hold]\n");
    BoardCallLog.clear();
    BoardCallAnswers.clear();
    WalkByTimedOut = 0;
    DecisionTimeUp = 0;
    NetGameFlag = 0;
    IsNetServer = 0;
    for (int m : {kPasser, kOwner}) {
      MasterRecords[m].defined = MasterRecords[m].inPlay = 1;
      MasterRecords[m].controller = CONTROL_COMPUTER;
    }
    CityRecords[kCity].exists = 1;
    CityRecords[kCity].owner = kOwner;
    CitySiteRecords[kCity].slotCount = 3;
    Cities.SetDevelopment(kCity, 50000);
    CityRecords[kCity].garrisonCap = 10000;
    for (int32_t& b : CityRecords[kCity].buildings) b = -1;
    for (int32_t& g : CityRecords[kCity].garrison) g = -1;
    CityRecords[kCity].garrison[0] = 5;
    GeneralRecords[5].owner = kOwner;
    Cities.SetCitySoldiers(kCity, 300);
    MasterRecords[kPasser].party[0] = 2;
    GeneralRecords[2].owner = kPasser;
    Generals.AddMaxHp(2, 100);
    Generals.SetHp(2, 100, 0);
    Masters.SetCash(kPasser, 1000000);
    Masters.SetSoldiers(kPasser, 0);
  }
  void TearDown() override {
    WalkByTimedOut = 0;
    DecisionTimeUp = 0;
    IsNetServer = 0;
    BoardRulesTest::TearDown();
  }
  void Script(const std::string& text) {
    std::string error;
    plat::reset_input_state();
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  static bool Logged(const std::string& name) {
    return std::find(BoardCallLog.begin(), BoardCallLog.end(), name) != BoardCallLog.end() ||
           std::any_of(BoardCallLog.begin(), BoardCallLog.end(),
                       [&](const std::string& s) { return s.rfind(name + "(", 0) == 0 || s.rfind(name + " ", 0) == 0; });
  }
  std::string dir_;
};

// ---- Options ---------------------------------------------------------------------------------------

TEST_F(WalkByTest, OptionsTable) {
  struct Case {
    const char* what;
    bool building34, immune;
    int32_t soldiers, citySoldiers, cash, hp;
    int expected[4];
  } cases[] = {
      {"duel open, toll affordable", false, false, 0, 300, 500, 100, {1, 0, 0, 1}},
      {"duel open, toll not affordable: pay stays closed", false, false, 0, 300, 499, 100, {1, 0, 0, 0}},
      {"building 34 closes the duel; no fight open: pay opens", true, false, 0, 300, 0, 100, {0, 0, 0, 1}},
      {"immunity keeps the duel open past building 34", true, true, 0, 300, 0, 100, {1, 0, 0, 0}},
      {"1,000 soldiers open the field war", false, false, 1000, 300, 500, 100, {1, 1, 1, 1}},
      {"999 soldiers: siege only", false, false, 999, 300, 500, 100, {1, 0, 1, 1}},
      {"field war needs soldiers in the city", false, false, 1000, 0, 500, 100, {1, 0, 1, 1}},
      {"duel closed, too poor, best HP 50: pay opens", true, false, 500, 300, 0, 50, {0, 0, 1, 1}},
      {"duel closed, too poor, best HP 51: must fight", true, false, 500, 300, 0, 51, {0, 0, 1, 0}},
      {"duel closed, too poor, weak, field war open", true, false, 2000, 300, 0, 10, {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    CityRecords[kCity].buildings[2] = c.building34 ? 34 : 7;
    MasterRecords[kPasser].immunityDays = c.immune ? 3 : 0;
    Masters.SetSoldiers(kPasser, c.soldiers);
    Cities.SetCitySoldiers(kCity, c.citySoldiers);
    Masters.SetCash(kPasser, c.cash);
    Generals.SetHp(2, c.hp, 0);
    WalkByToll = 500;
    ComputeWalkByOptions(kPasser, kCity);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WalkByOptions[i], c.expected[i]) << c.what << " option " << i;
  }
}

// ---- Decision order ------------------------------------------------------------------------------

TEST_F(WalkByTest, ComputerPasserTakesAnEmptyCityBeforeAnythingElse) {
  Cities.SetCitySoldiers(kCity, 0);
  Masters.SetSoldiers(kPasser, 10);
  Masters.AddMethod(kPasser, 34);
  EXPECT_EQ(RunWalkBy(kPasser, kCity), WALKBY_SIEGE);
  EXPECT_FALSE(Logged("ChooseWalkByAction"));
  EXPECT_GE(Masters.FindMethod(kPasser, 34), 0);  // the free pass was never offered
}

TEST_F(WalkByTest, OffersAnsweredEachWay) {
  MasterRecords[kPasser].controller = CONTROL_LOCAL;
  MasterRecords[kOwner].controller = CONTROL_LOCAL;
  struct Case {
    const char* what;
    bool emptyCity, freePass, forcePay, passerBarred, ownerBarred;
    std::string script;
    int result;
    bool freePassKept, forcePayKept;
  } cases[] = {
      {"free pass played", false, true, false, false, false, "30 click 528 404\n", -1, false, true},
      {"free pass refused, then duel chosen", false, true, false, false, false,
       "30 click 615 404\n+300 click 538 285\n", WALKBY_DUEL, true, true},
      {"empty city refused, then siege chosen", true, false, false, false, false,
       "30 click 615 404\n+300 click 538 383\n", WALKBY_SIEGE, true, true},
      {"empty city taken", true, false, false, false, false, "30 click 528 404\n", WALKBY_SIEGE, true, true},
      {"duel chosen, owner forces payment", false, false, true, false, false,
       "30 click 538 285\n+300 click 528 404\n", WALKBY_PAY, true, false},
      {"duel chosen, owner keeps his card", false, false, true, false, false,
       "30 click 538 285\n+300 click 615 404\n", WALKBY_DUEL, true, true},
      {"pay chosen: the owner is not asked", false, false, true, false, false, "30 click 538 432\n", WALKBY_PAY, true,
       true},
      {"barred holders are never offered a card", false, true, true, true, true, "30 click 538 285\n", WALKBY_DUEL,
       true, true},
  };
  for (const Case& c : cases) {
    for (int32_t& m : MasterRecords[kPasser].methods) m = -1;
    for (int32_t& m : MasterRecords[kOwner].methods) m = -1;
    if (c.freePass) Masters.AddMethod(kPasser, 34);
    if (c.forcePay) Masters.AddMethod(kOwner, 32);
    MasterRecords[kPasser].cardsBarred = c.passerBarred;
    MasterRecords[kOwner].cardsBarred = c.ownerBarred;
    Cities.SetCitySoldiers(kCity, c.emptyCity ? 0 : 300);
    Masters.SetSoldiers(kPasser, 10);
    Masters.SetCash(kPasser, 1000000);
    Script(c.script);
    EXPECT_EQ(RunWalkBy(kPasser, kCity), c.result) << c.what;
    EXPECT_EQ(Masters.FindMethod(kPasser, 34) >= 0, c.freePass && c.freePassKept) << c.what;
    EXPECT_EQ(Masters.FindMethod(kOwner, 32) >= 0, c.forcePay && c.forcePayKept) << c.what;
    EXPECT_TRUE(plat::input_script_done()) << c.what;
  }
}

// Every passer/owner pair of human, computer and human on automatic play (the computer decides for
// him) reaches a decision without a network game: the passer chooses a duel (he cannot pay), the
// owner answers.
TEST_F(WalkByTest, EveryHumanComputerPairDecides) {
  Masters.SetCash(kPasser, 0);
  for (int passerKind = 0; passerKind < 3; ++passerKind) {
    for (int ownerKind = 0; ownerKind < 3; ++ownerKind) {
      const int32_t controllers[3] = {CONTROL_COMPUTER, CONTROL_LOCAL, CONTROL_AUTO};
      const int passerHuman = passerKind == 1, ownerHuman = ownerKind == 1;
      MasterRecords[kPasser].controller = controllers[passerKind];
      MasterRecords[kOwner].controller = controllers[ownerKind];
      std::string script = passerHuman ? "30 click 538 285\n" : "";
      Script(script);
      const int choice = RunWalkBy(kPasser, kCity);
      EXPECT_EQ(choice, WALKBY_DUEL) << passerHuman << ownerHuman;
      DuelSide[0].fighter = 2;
      DuelSide[1].fighter = -1;
      Script(ownerHuman ? "30 click 538 " + std::to_string(kMeetY) + "\n" : "");
      const int answer = DefenderChoiceDuel(kPasser, kCity);
      if (ownerHuman) EXPECT_EQ(answer, 1);
      // The computer meets with a garrison general or gives up with none.
      else EXPECT_EQ(answer == 1, DuelSide[1].fighter == 5) << passerHuman << ownerHuman;
    }
  }
}

// A human on automatic play holding a card: its offer is answered by the computer's check, with no
// input at all (the yes/no box would wait for a click that never comes).
TEST_F(WalkByTest, CardOfferToAHumanOnAutomaticPlayIsAnsweredByTheComputer) {
  MasterRecords[kPasser].controller = CONTROL_AUTO;
  Masters.AddMethod(kPasser, 34);
  Script("");
  SeedRandom(7);
  const int answer = OfferFreePass(kPasser, kCity);
  SeedRandom(7);
  EXPECT_EQ(answer, ComputerChoice.AiPlayFreePassCard(kPasser, kCity));
}

TEST_F(WalkByTest, OwnerGivesUpOrStopsTheSiege) {
  MasterRecords[kOwner].controller = CONTROL_LOCAL;
  Script("30 click 538 " + std::to_string(kGiveUpY) + "\n");
  EXPECT_EQ(DefenderChoiceFieldWar(kPasser, kCity), 0);
  // Card 33 played: 3, and the card is gone; refused: the owner's screen follows.
  Masters.AddMethod(kOwner, 33);
  Script("30 click 528 404\n");
  EXPECT_EQ(DefenderChoiceSiege(kPasser, kCity), 3);
  EXPECT_LT(Masters.FindMethod(kOwner, 33), 0);
  Masters.AddMethod(kOwner, 33);
  Script("30 click 615 404\n+300 click 538 " + std::to_string(kMeetY) + "\n");
  EXPECT_EQ(DefenderChoiceSiege(kPasser, kCity), 2);
  Script("30 click 615 404\n+300 click 538 " + std::to_string(kGiveUpY) + "\n");
  EXPECT_EQ(DefenderChoiceSiege(kPasser, kCity), 1);
}

// ---- Network game: who decides, the time-out latch -------------------------------------------------

// One machine of a network game: the real message layer, and a server listening on loopback so
// the link check sees a live link. What this machine sends is reported into the call log instead;
// what the others send is put through the layer's checked entry, from a receive-side thread.
class WalkByNetTest : public WalkByTest {
 protected:
  static constexpr int kWatcher = 2;
  void SetUp() override {
    WalkByTest::SetUp();
    InstallNetLinks();
    NetGameFlag = 1;
    HostFlag = 1;
    DecisionSpeed = 2;
    InitNetBuffers();
    ClearSyncPoints();
    ClearNetQueue();
    ClearNetMailbox();
    UnbindAllSeats();
    for (int s = 0; s < NET_SEATS; ++s) {
      NetSeats[s] = NetSeat{};
      NetSeats[s].inUse = s < 3;
      NetSeats[s].isServer = s == 0;
      NetSeats[s].master = s;  // seat 0 the passer, 1 the owner, 2 a machine that only watches
      NetSeats[s].speedChoice = 2;
    }
    BeSeat(kWatcher);
    NetRecorder = [](const char* service, int32_t a, int32_t b) -> int32_t {
      NoteBoardCall(service, a, b);
      return 0;
    };
    BridgePair pairs[4];
    const uint32_t loopback = a_inet_addr("127.0.0.1");
    for (int i = 0; i < 4; ++i) pairs[i] = {static_cast<int32_t>(loopback), BridgeConnectionNumber(i, 0)};
    BNet.ReadBridgeConfig(pairs, 0, 0);
    ASSERT_EQ(BNet.BridgeConnect(0, loopback, 0, NetServerReceive, 1000000, 1024000), 1);
  }
  void TearDown() override {
    if (sender_.joinable()) sender_.join();
    BNet.Shutdown();
    NetRecorder = nullptr;
    FreeNetBuffers();
    OwnMaster = -1;
    WalkByTest::TearDown();
  }
  void BeSeat(int seat) {
    OwnSeat = seat;
    OwnMaster = NetSeats[seat].master;
    IsNetServer.store(seat == 0 ? 1 : 0);
    RefreshSeatCopies();
  }
  // A message of another machine arriving while this one already waits.
  void ArriveLater(int32_t type, int32_t seat, std::vector<int32_t> words) {
    sender_ = std::thread([this, type, seat, words] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::vector<char> packet(sizeof(NetPacketHeader) + 4 * words.size());
      NetPacketHeader h{};
      h.type = type;
      h.seat = seat;
      h.length = static_cast<uint32_t>(4 * words.size());
      std::memcpy(packet.data(), &h, sizeof h);
      std::memcpy(packet.data() + sizeof h, words.data(), 4 * words.size());
      accepted_ = DispatchNetMessage(-1, packet.data(), static_cast<int32_t>(packet.size()));
    });
  }
  // The passer's choice screen as the walk-by opens it (its pictures and options).
  static int ChoiceScreen() {
    WalkByResources res;
    OpenWalkByResources(&res, kCity);
    ComputeWalkByOptions(kPasser, kCity);
    const int choice = WalkByChoiceScreen(kPasser, kCity);
    CloseWalkByResources(&res);
    return choice;
  }
  static int Sent(int32_t type) {
    const std::string prefix = "SendNetMessage " + std::to_string(type) + " ";
    return static_cast<int>(std::count_if(BoardCallLog.begin(), BoardCallLog.end(),
                                          [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
  std::thread sender_;
  std::atomic<int> accepted_{-1};
};

// A machine that neither passes nor owns shows the passer's choice once his message arrived.
TEST_F(WalkByNetTest, AWatcherTakesThePassersChoiceWhenItArrives) {
  MasterRecords[kPasser].controller = MasterRecords[kOwner].controller = CONTROL_REMOTE;
  ArriveLater(106, 0, {WALKBY_SIEGE});
  EXPECT_EQ(ChoiceScreen(), WALKBY_SIEGE);
  EXPECT_EQ(accepted_.load(), 1);
  EXPECT_EQ(Sent(106), 0);
}

// The owner's field-war answer arrives as the whole set-up record: the owner's side is taken, and
// this machine keeps its own controller words.
TEST_F(WalkByNetTest, TheOwnersAnswerArrivesAsTheSetUpRecord) {
  MasterRecords[kPasser].controller = MasterRecords[kOwner].controller = CONTROL_REMOTE;
  FieldWarSetup.sides[0].controller = 11;
  FieldWarSetup.sides[1].controller = 12;
  GeneralRecords[2].owner = kPasser;
  FieldWarSetupRecord sent{};
  for (FieldWarSide& side : sent.sides) {
    std::fill(std::begin(side.warCards), std::end(side.warCards), -1);
    std::fill(std::begin(side.pool), std::end(side.pool), -1);
  }
  sent.sides[0].master = kPasser;
  sent.sides[1].master = kOwner;
  sent.sides[0].controller = 91;
  sent.sides[1].controller = 92;
  sent.sides[0].leader = 2;
  sent.sides[1].leader = -1;  // the owner gives up
  sent.sides[1].soldiers = 300;
  std::vector<int32_t> record(58);
  std::memcpy(record.data(), &sent, sizeof sent);
  // The field war's entry has the owner's screens awaiting his record, with the soldiers it set.
  FieldWarSetup.sides[1].soldiers = 300;
  FieldWarSetup.sides[1].leader = 3;
  OpenFieldWar(kPasser, kOwner);
  AwaitFieldWarSetupFrom(kOwner);
  ArriveLater(131, 1, record);
  EXPECT_EQ(DefenderChoiceFieldWar(kPasser, kCity), 0);
  CloseFieldWar();
  EXPECT_EQ(accepted_.load(), 1);
  EXPECT_EQ(FieldWarSetup.sides[1].leader, -1);
  EXPECT_EQ(FieldWarSetup.sides[1].soldiers, 300);
  EXPECT_EQ(FieldWarSetup.sides[0].controller, 11);
  EXPECT_EQ(FieldWarSetup.sides[1].controller, 12);
  EXPECT_TRUE(Logged("SyncBarrier 61"));
  sender_.join();

  // A siege answer naming a general that does not exist is dropped and changes nothing.
  std::vector<int32_t> siege(66, 0);
  siege[33 + 2] = GENERAL_COUNT;  // the owner's lane 0
  siege[33 + 32] = 50;             // the owner's soldiers
  SiegeSetup.sides[1].soldiers = 7;
  ArriveLater(141, 1, siege);
  sender_.join();
  PumpNetMessages();
  EXPECT_EQ(accepted_.load(), 0);
  EXPECT_EQ(NetResultWaiting(141), 0);
  EXPECT_EQ(SiegeSetup.sides[1].soldiers, 7);
}

TEST_F(WalkByNetTest, TimedOutChoicePaysWhenItCanElseTakesTheComputersChoice) {
  BeSeat(kPasser);
  MasterRecords[kPasser].controller = CONTROL_LOCAL;
  MasterRecords[kOwner].controller = CONTROL_REMOTE;
  // Building 34 bars the duel: the computer's choice for him must be one of the open options.
  CityRecords[kCity].buildings[2] = 34;
  for (int latchFirst = 0; latchFirst < 2; ++latchFirst) {
    for (int canPay = 0; canPay < 2; ++canPay) {
      for (int32_t soldiers : {0, 2000}) {
        SCOPED_TRACE(testing::Message() << "latch " << latchFirst << " pay " << canPay << " soldiers " << soldiers);
        Masters.SetCash(kPasser, canPay ? 1000000 : 0);
        Masters.SetSoldiers(kPasser, soldiers);
        WalkByToll = ComputeToll(kPasser, kCity);
        WalkByTimedOut = latchFirst;
        DecisionTimeUp = 1;  // the countdown has run out
        BoardCallLog.clear();
        Script("");
        SeedRandom(11);
        const int choice = ChoiceScreen();
        SeedRandom(11);
        EXPECT_EQ(choice, canPay ? WALKBY_PAY : Computer.ChooseWalkByAction(kPasser, kCity));
        ASSERT_GE(choice, 0);
        ASSERT_LT(choice, 4);
        ComputeWalkByOptions(kPasser, kCity);
        EXPECT_EQ(WalkByOptions[choice], 1) << "choice " << choice;
        EXPECT_NE(choice, WALKBY_DUEL);
        EXPECT_EQ(WalkByTimedOut, 1);
        // The passer's machine sends its choice once.
        EXPECT_EQ(Sent(106), 1);
      }
    }
  }
  // With the latch set the owner's screen gives up at once, clears the owner's side and sends it.
  BeSeat(1);
  MasterRecords[kPasser].controller = CONTROL_REMOTE;
  MasterRecords[kOwner].controller = CONTROL_LOCAL;
  DecisionTimeUp = 0;
  WalkByTimedOut = 1;
  FieldWarSetup.sides[1].leader = 7;
  BoardCallLog.clear();
  Script("");
  EXPECT_EQ(DefenderChoiceFieldWar(kPasser, kCity), 0);
  EXPECT_EQ(FieldWarSetup.sides[1].leader, -1);
  EXPECT_EQ(Sent(131), 1);
}

TEST_F(WalkByTest, WhoDecidesTable) {
  struct Case {
    int net, server, controller;
    DecisionPath path;
    bool sends;
  } cases[] = {
      {0, 0, CONTROL_LOCAL, DECIDE_HUMAN, false},    {0, 0, CONTROL_COMPUTER, DECIDE_COMPUTER, false},
      {1, 1, CONTROL_COMPUTER, DECIDE_COMPUTER, true}, {1, 0, CONTROL_COMPUTER, DECIDE_WAIT, false},
      {1, 0, CONTROL_LOCAL, DECIDE_HUMAN, true},     {1, 1, CONTROL_REMOTE, DECIDE_WAIT, false},
      {0, 0, CONTROL_AUTO, DECIDE_COMPUTER, false},
  };
  for (const Case& c : cases) {
    NetGameFlag = c.net;
    IsNetServer = c.server;
    MasterRecords[kOwner].controller = c.controller;
    const DecisionRole r = WhoDecides(kOwner);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.sends, c.sends);
  }
  NetGameFlag = 0;
}

// ---- Talk line -----------------------------------------------------------------------------------

TEST_F(WalkByTest, TalkLineGivesTheFaceDigitAndDropsIt) {
  lrtest::write_file(dir_ + "/talk/walkbytalk.txt", "[charge03][0][2hello]\n[charge04][0][xplain]\n");
  GeneralRecords[5].personality = 3;
  char text[256];
  EXPECT_EQ(PickWalkByTalkLine(text, 5), 2);
  EXPECT_STREQ(text, "hello");
  GeneralRecords[5].personality = 4;
  EXPECT_EQ(PickWalkByTalkLine(text, 5), 0);  // not a face digit
  GeneralRecords[5].personality = 9;          // no line for the key: no text, face 0
  EXPECT_EQ(PickWalkByTalkLine(text, 5), 0);
  EXPECT_STREQ(text, "");
}

}  // namespace
