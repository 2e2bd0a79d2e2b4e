// Normal events: the event file, the choice of class and kind, the amounts with their caps, the
// effects and the checks on the event message.
#include "board/events/normal_events.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/events/personal_events.h"
#include "board/rules/rules.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "board/rules_fixture.h"

namespace {

using rulestest::BoardRulesTest;

class NormalEventTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    Seat(0, 1);
    Seat(1, 2);
    Seat(2, 3);
    CurrentMaster = NormalEventTarget = NormalEventLander = 1;
    BankEventAvailable = 0;
    GameState.interestRate = 5;
  }
  void EventFile(const std::string& text) { lrtest::write_file(dir_ + "/event/nevent.txt", text); }
  // The record as a line would give it, amounts not yet computed.
  static void Event(int32_t cls, int32_t kind, int32_t sub, int32_t n1, int32_t n2, int32_t n3 = 0) {
    NormalEvent = NormalEventRecord{};
    std::snprintf(NormalEvent.text, sizeof NormalEvent.text, "x%%sy");
    NormalEvent.eventClass = cls;
    NormalEvent.kind = kind;
    NormalEvent.sub = sub;
    NormalEvent.value1 = n1;
    NormalEvent.value2 = n2;
    NormalEvent.value3 = n3;
    NormalEvent.sound = -1;
  }
};

TEST(NormalEventLine, FieldsTextAndBounds) {
  NormalEventLine l;
  ASSERT_EQ(ParseNormalEventLine("[9,1,5,1,9,3,20,500,7,8,6,Found %s coins, lucky]", &l), 1);
  EXPECT_EQ(l.eventClass, 1);
  EXPECT_EQ(l.kind, 5);
  EXPECT_EQ(l.picPerMaster, 1);
  EXPECT_EQ(l.picture, 9);
  EXPECT_EQ(l.sub, 3);
  EXPECT_EQ(l.num[0], 20);
  EXPECT_EQ(l.num[3], 8);
  EXPECT_EQ(l.sound, 6);
  EXPECT_STREQ(l.text, "Found %s coins, lucky");  // commas in the text stay
  EXPECT_EQ(ParseNormalEventLine("[9,1,5,1,9,3,20,500]", &l), 0);
  // Over-long text: cut to the field, never inside a two-byte character.
  std::string line = "[1,1,5,0,0,0,0,0,0,0,-1,a";
  for (int i = 0; i < 100; ++i) line += "\xA7\x41";
  ASSERT_EQ(ParseNormalEventLine((line + "]").c_str(), &l), 1);
  const size_t n = std::strlen(l.text);
  EXPECT_LT(n, sizeof l.text);
  EXPECT_EQ(n % 2, 1u);  // "a" and whole characters
}

// A number past +-1,000,000 (a damaged file) refuses its line where it is read: the bank's rise
// "[..,5,2147483647,..]" would add RandomBelow(5) + 2^31 - 1 to the interest rate.
TEST_F(NormalEventTest, LinesWithNumbersOutOfRangeAreNotUsed) {
  const char* rows[] = {"[0,2,1,0,0,0,5,2147483647,0,0,0,rate up %s]", "[0,2,1,0,0,0,-2147483648,1,0,0,0,rate up %s]",
                        "[0,2,1,0,0,0,5,1,1000001,0,0,rate up %s]", "[0,2,1,0,0,0,5,1,0,0,2147483647,rate up %s]"};
  for (const char* row : rows) {
    EventFile(std::string(row) + "\r\n[1,2,1,0,0,0,1,2,0,0,-1,rate up %s]\r\n");
    EXPECT_EQ(CountNormalEventLines(kEventBank), 1) << row;
    GameState.interestRate = 5;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      SeedRandom(seed);
      NormalEvent = NormalEventRecord{};
      NormalEvent.eventClass = kEventBank;
      NormalEvent.kind = 1;
      GetNormalEventData(kEventBank, 1);
      ComputeNormalEventValues();
      EXPECT_EQ(NormalEvent.value1, 2) << row;  // the sound line: RandomBelow(1) + 2
    }
  }
}

TEST_F(NormalEventTest, PlainFileAndTwinCountAlike) {
  EventFile("// comment line\r\n[0,2,0,0,0,0,3,1,0,0,0,down %s]\r\n[1,1,2,0,2,0,10,5,0,0,2,luck %s]\r\n"
            "[2,1,2,0,2,0,10,5,0,0,2,luck %s]\r\n[3,1,30,0,2,0,10,5,0,0,2,bad kind]\r\n[4,0,5,0,2,0,1,5,0,0,2,cash]\r\n");
  EXPECT_EQ(CountNormalEventLines(kEventGood), 2);
  EXPECT_EQ(NormalEventCounts[2], 2);
  EXPECT_EQ(CountNormalEventLines(kEventBad), 1);
  TextReader.ScrambleTextFile("event\\nevent.txt", ".txt", ".zt3");
  lrtest::write_file(dir_ + "/event/nevent.txt", "[0,1,9,0,0,0,0,0,0,0,0,only in the plain file]\r\n");
  EXPECT_EQ(CountNormalEventLines(kEventGood), 2);  // the twin is read first
  EXPECT_EQ(NormalEventCounts[9], 0);
}

TEST_F(NormalEventTest, AmountsStayWithinTheirCaps) {
  InParty(1, 0, 10);
  struct Row {
    const char* what;
    int32_t cls, kind, sub, n1, n2, n3;
    int32_t luck, fame, cash, hp;
    int32_t value;     // value 1 (value 2 for the general kinds)
    int32_t after;     // the changed quantity after the event
  } rows[] = {
      {"luck up to 100", 1, 2, 0, 0, 8, 0, 95, 0, 0, 100, 5, 100},
      {"fame never negative", 0, 3, 0, 0, 30, 0, 0, 12, 0, 100, 12, 0},
      {"cash halved", 0, 5, 5, 0, 2, 0, 0, 0, 10000, 100, 5000, 5000},
      {"zero divisor", 0, 5, 5, 0, 0, 0, 0, 0, 10000, 100, 9900, 100},
      {"100 cash left", 0, 5, 9, 0, 0, 0, 0, 0, 150, 100, 50, 100},
      {"poor master", 0, 5, 9, 0, 0, 0, 0, 0, 60, 100, 0, 60},
      {"heal 1 HP", 1, 8, 0, 0, 40, 0, 0, 0, 0, 1, 0, 1},
      {"heal within HP - 1", 1, 8, 0, 0, 40, 0, 0, 0, 0, 30, 29, 59},
      {"wound leaves 1", 0, 14, 0, 0, 90, 0, 0, 0, 0, 50, 49, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MasterRecords[1].baseLuck = 0;
    Masters.SetLuck(1, r.luck);
    Masters.SetFame(1, r.fame);
    Masters.SetCash(1, r.cash);
    Generals.SetHp(10, r.hp, 1);
    Event(r.cls, r.kind, r.sub, r.n1, r.n2, r.n3);
    ComputeNormalEventValues();
    const bool general = r.kind == 8 || r.kind == 14;
    EXPECT_EQ(general ? NormalEvent.value2 : NormalEvent.value1, r.value);
    if (general) {
      EXPECT_EQ(NormalEvent.value1, 10);
    }
    ApplyNormalEvent();
    const int32_t after = r.kind == 2   ? Masters.GetLuck(1)
                          : r.kind == 3 ? Masters.GetFame(1)
                          : r.kind == 5 ? Masters.GetCash(1)
                                        : Generals.GetHp(10, 1);
    EXPECT_EQ(after, r.after);
  }
}

TEST_F(NormalEventTest, BadCashDrawsItsDivisor) {
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    Masters.SetCash(1, 10000);
    Event(0, 5, 5, 3, 2, 0);
    ComputeNormalEventValues();
    seen.insert(NormalEvent.value1);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{10000 / 2, 10000 / 3, 10000 / 4}));
}

TEST_F(NormalEventTest, BankRateAndDepositBonus) {
  GameState.interestRate = 2;
  Event(2, 0, 0, 0, 5);
  ComputeNormalEventValues();
  ApplyNormalEvent();
  EXPECT_EQ(GameState.interestRate, 0);  // never below 0
  Masters.SetDeposit(1, 1000);
  Event(1, 21, 0, 10, 5000);
  ComputeNormalEventValues();
  EXPECT_EQ(NormalEvent.value1, 1000);  // at least 1,000
  Masters.SetDeposit(1, 200000);
  Event(1, 21, 0, 10, 5000);
  ComputeNormalEventValues();
  EXPECT_EQ(NormalEvent.value1, 5000);  // at most num2
}

TEST_F(NormalEventTest, LuckDecidesTheClassAndNothingFitsGivesNoEvent) {
  EventFile("[0,1,5,0,9,0,0,500,0,0,-1,good %s]\r\n[1,0,5,0,9,9,0,0,0,0,-1,bad %s]\r\n"
            "[2,2,0,0,0,0,3,1,0,0,-1,down %s]\r\n[3,2,1,0,0,0,3,1,0,0,-1,up %s]\r\n");
  Masters.SetCash(1, 5000);
  MasterRecords[1].baseLuck = 0;
  Masters.SetLuck(1, 100);
  for (int i = 0; i < 30; ++i) {
    ChooseNormalEvent();
    EXPECT_EQ(NormalEvent.eventClass, kEventGood);
    EXPECT_EQ(NormalEvent.kind, 5);
    EXPECT_STREQ(NormalEvent.text, "good %s");
  }
  Masters.SetLuck(1, 0);
  BankEventAvailable = 1;
  GameState.interestRate = 10;
  std::set<int32_t> classes;
  for (int i = 0; i < 400; ++i) {
    ChooseNormalEvent();
    classes.insert(NormalEvent.eventClass);
    if (NormalEvent.eventClass == kEventBank) { EXPECT_EQ(NormalEvent.kind, 0); }  // a high rate only falls
  }
  EXPECT_EQ(classes, (std::set<int32_t>{kEventBad, kEventBank}));
  // Too poor for the bad cash event and no bank: no event after every pass.
  BankEventAvailable = 0;
  Masters.SetCash(1, 100);
  ChooseNormalEvent();
  EXPECT_EQ(NormalEvent.kind, -1);
}

TEST_F(NormalEventTest, FitRules) {
  InParty(1, 0, 10);
  struct Row {
    int good;
    int32_t kind;
    int expected;
  } rows[] = {{1, 0, 0}, {1, 14, 0}, {1, 16, 0}, {0, 7, 0}, {1, 8, 0},  // full HP: nothing to heal
              {0, 14, 1}, {0, 16, 1}, {0, 4, 0},  {1, 4, 1}, {0, 17, 0}, {1, 15, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(r.good ? FitsGoodEvent(r.kind) : FitsBadEvent(r.kind), r.expected);
  }
  GameState.extraTurn = 1;
  EXPECT_EQ(FitsBadEvent(16), 0);
  City(4, 1);
  EXPECT_EQ(FitsGoodEvent(15), 1);
}

TEST_F(NormalEventTest, MessageChecksSizeAndIndices) {
  NormalEventRecord r{};
  std::memset(r.text, 'a', sizeof r.text);  // no terminator
  r.kind = 5;
  r.eventClass = 1;
  NormalEventArrived = 0;
  HandleNormalEventMessage(701, &r, sizeof r - 1);
  EXPECT_EQ(NormalEventArrived, 0);
  r.kind = 22;
  HandleNormalEventMessage(701, &r, sizeof r);
  EXPECT_EQ(NormalEventArrived, 0);
  r.kind = 5;
  HandleNormalEventMessage(700, &r, sizeof r);
  EXPECT_EQ(NormalEventArrived, 0);
  HandleNormalEventMessage(701, &r, sizeof r);
  EXPECT_EQ(NormalEventArrived, 1);
  EXPECT_EQ(std::strlen(NormalEvent.text), sizeof r.text - 1);
}

// A peer can send well-formed events with any amounts: -2^31 (which the rules negate) and an
// interest change beyond what an event line gives are refused by the entry's check; the rate's sum
// is taken in 64 bits.
TEST_F(NormalEventTest, EventMessagesWithAmountsOutOfRangeAreRefused) {
  RegisterEventMessages();
  const NetMessageEntry* normal = FindNetMessage(701);
  const NetMessageEntry* personal = FindNetMessage(801);
  ASSERT_TRUE(normal && personal);
  const struct {
    int32_t kind, value1, value2;
    int taken;
  } rows[] = {{5, INT32_MIN, 0, 0}, {14, 3, INT32_MIN, 0}, {1, 2147483647, 0, 0}, {0, -2000001, 0, 0},
              {1, 2000000, 0, 1},  {5, 2147483647, 0, 1}, {14, 3, -2147483647, 1}};
  for (const auto& row : rows) {
    NormalEventRecord r{};
    r.eventClass = 1;
    r.kind = row.kind;
    r.value1 = row.value1;
    r.value2 = row.value2;
    EXPECT_EQ(normal->check(reinterpret_cast<const char*>(&r), sizeof r), row.taken) << row.kind << " " << row.value1;
  }
  PersonalEventRecord p{};
  p.type = 9;
  p.value3 = INT32_MIN;
  EXPECT_EQ(personal->check(reinterpret_cast<const char*>(&p), sizeof p), 0);
  p.value3 = 500;
  EXPECT_EQ(personal->check(reinterpret_cast<const char*>(&p), sizeof p), 1);
  // The most a taken rise can do, again and again: the rate stops at the top of its word.
  GameState.interestRate = 2147483000;
  Event(kEventGood, 1, 0, 0, 0);
  NormalEvent.value1 = 2000000;
  ApplyNormalEvent();
  ApplyNormalEvent();
  EXPECT_EQ(GameState.interestRate, 2147483647);
  Event(kEventGood, 0, 0, 0, 0);
  NormalEvent.value1 = -2000000;
  ApplyNormalEvent();
  EXPECT_EQ(GameState.interestRate, 2147483647);
}

TEST_F(NormalEventTest, RunOnOneMachineAppliesTheEvent) {
  EventFile("[0,1,5,0,9,9,0,500,0,0,-1,found %s]\r\n");
  MasterRecords[1].baseLuck = 0;
  Masters.SetLuck(1, 100);
  Masters.SetCash(1, 1000);
  RunNormalEvent();
  EXPECT_EQ(Masters.GetCash(1), 1500);
  EXPECT_NE(std::string(PopupMessage.full).find("500"), std::string::npos);
}

// In a network game the machine deciding the moving master drops while the others wait for his
// event. The server, now deciding for the computer in his place, draws and sends the event itself (it
// used to wait for a message nobody would send, 180 s); a client waits again for the server's.
TEST_F(NormalEventTest, TheServerDecidesTheEventOfAMachineThatDroppedDuringTheWait) {
  static std::vector<std::string> calls;
  for (const bool server : {true, false}) {
    SCOPED_TRACE(server ? "server" : "client");
    EventFile("[0,1,5,0,9,9,0,500,0,0,-1,found %s]\r\n");
    MasterRecords[1].baseLuck = 0;
    Masters.SetLuck(1, 100);
    Masters.SetCash(1, 1000);
    MasterRecords[1].controller = CONTROL_REMOTE;  // decided on another machine
    NetGameFlag = 1;
    IsNetServer.store(server ? 1 : 0);
    calls.clear();
    NetRecorder = [](const char* service, int32_t a, int32_t b) -> int32_t {
      calls.push_back(std::string(service) + " " + std::to_string(a) + " " + std::to_string(b));
      if (std::string(service) != "WaitForRemoteAction" || a != 1) return 0;
      MasterRecords[1].controller = CONTROL_COMPUTER;  // his machine dropped during the wait
      return 1;
    };
    NormalEventArrived = 0;
    RunNormalEvent();
    NetRecorder = nullptr;
    NetGameFlag = 0;
    IsNetServer.store(0);
    const bool sent = std::find(calls.begin(), calls.end(), "SendNetMessage 701 168") != calls.end();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "WaitForRemoteAction 1 -1");
    EXPECT_EQ(sent, server);
    EXPECT_EQ(Masters.GetCash(1), server ? 1500 : 1000);
    if (!server) {
      EXPECT_EQ(calls.size() > 1 ? calls[1] : "", "WaitForRemoteAction 0 -1");
    }
  }
}

// A bad event on a computer master who holds card 37: he passes it on when he is poor (no draw),
// the card goes, and a rival standing in a seat takes the event; without the card, without a rival
// or for a good event nothing is offered.
TEST_F(NormalEventTest, CardThirtySevenPassesABadEventToARival) {
  lrtest::write_file(dir_ + "/msg/method.msg", [] {
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "[m" + std::to_string(i) + " %s %s]\n";
    return lines;
  }());
  struct Row {
    const char* what;
    bool bad, holds, rivalsOut;
    bool passed;
  } rows[] = {
      {"poor holder of the card passes it on", true, true, false, true},
      {"no card: the event is his", true, false, false, false},
      {"a good event is never passed", false, true, false, false},
      {"no rival left in a seat: not offered", true, true, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EventFile(r.bad ? "[1,0,5,0,9,5,1,2,0,0,-1,bad %s]\r\n" : "[0,1,5,0,9,9,0,500,0,0,-1,good %s]\r\n");
    for (int m : {1, 2, 3}) {
      MasterRecords[m].controller = CONTROL_COMPUTER;
      MasterRecords[m].eliminated = m != 1 && r.rivalsOut;
      Masters.SetCash(m, 6000);
      Masters.SetSoldiers(m, 100);
      for (int32_t& c : MasterRecords[m].methods) c = -1;
    }
    if (r.holds) Masters.AddMethod(1, 37);
    MasterRecords[1].baseLuck = 0;
    Masters.SetLuck(1, r.bad ? 0 : 100);
    CurrentMaster = 1;
    RunNormalEvent();
    EXPECT_EQ(Masters.FindMethod(1, 37) >= 0, r.holds && !r.passed);
    const int32_t rivalsLost = (6000 - Masters.GetCash(2)) + (6000 - Masters.GetCash(3));
    if (r.passed) {
      EXPECT_EQ(Masters.GetCash(1), 6000);
      EXPECT_EQ(rivalsLost, 3000);  // one of them lost half his cash
      EXPECT_TRUE(NormalEventTarget == 2 || NormalEventTarget == 3);
    } else {
      EXPECT_EQ(Masters.GetCash(1), r.bad ? 3000 : 6500);
      EXPECT_EQ(rivalsLost, 0);
      EXPECT_EQ(NormalEventTarget, 1);
    }
  }
}

}  // namespace
