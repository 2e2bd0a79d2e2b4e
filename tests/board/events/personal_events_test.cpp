// Personal events: the event file, the leaders and their conditions, the amounts, the transfers,
// the bounded draw, the pass bonus and the checks on the event message.
#include "board/events/personal_events.h"

#include <cstring>
#include <string>

#include "board/events/event_window.h"
#include "board/rules/rules.h"
#include "netplay/net_game.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "board/rules_fixture.h"

namespace {

using rulestest::BoardRulesTest;

class PersonalEventTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    Seat(0, 1);
    Seat(1, 2);
    Seat(2, 3);
    CurrentMaster = PersonalEventMaster = 1;
    GameState.turnSeat = 0;
  }
  void EventFile(const std::string& text) { lrtest::write_file(dir_ + "/event/pevent.txt", text); }
  // The record as a line gives it.
  static void Event(int32_t type, int32_t rule, int32_t n1, int32_t n2, int32_t n3 = 0) {
    PersonalEvent = PersonalEventRecord{};
    std::snprintf(PersonalEvent.text, sizeof PersonalEvent.text, "%%s %%s %%s");
    PersonalEvent.type = type;
    PersonalEvent.rule = rule;
    PersonalEvent.value1 = n1;
    PersonalEvent.value2 = n2;
    PersonalEvent.value3 = n3;
    PersonalEvent.sound = -1;
  }
};

TEST(PersonalEventLine, FieldsAndShortLines) {
  PersonalEventLine l;
  ASSERT_EQ(ParsePersonalEventLine("[16,0,9,9,5,0,10,0,0,9,Rob %s, give %s %s]", &l), 1);
  EXPECT_EQ(l.type, 9);
  EXPECT_EQ(l.picture, 9);
  EXPECT_EQ(l.rule, 5);
  EXPECT_EQ(l.num[1], 10);
  EXPECT_EQ(l.sound, 9);
  EXPECT_STREQ(l.text, "Rob %s, give %s %s");
  EXPECT_EQ(ParsePersonalEventLine("[16,0,9,9,5,0,10]", &l), 0);
}

// A number past +-1,000,000 (a damaged file) refuses its line where it is read: it is neither
// counted nor drawn, so no amount or draw near the limits of 32 bits reaches the rules.
TEST_F(PersonalEventTest, LinesWithNumbersOutOfRangeAreNotUsed) {
  const char* rows[] = {"[0,0,3,3,0,2147483647,0,0,0,3,a]", "[0,0,3,3,0,0,-2147483648,0,0,3,a]",
                        "[0,0,3,3,0,1000001,0,0,0,3,a]", "[2147483647,0,3,3,0,300,0,0,0,3,a]"};
  PersonalEventLine l;
  for (const char* row : rows) {
    EXPECT_EQ(ParsePersonalEventLine(row, &l), 0) << row;
    EventFile(std::string(row) + "\r\n[1,0,4,4,0,300,0,0,0,4,b]\r\n");
    EXPECT_EQ(CountPersonalEventLines(), 1) << row;
    EXPECT_EQ(PersonalEventCounts[3], 0) << row;
  }
  EXPECT_EQ(ParsePersonalEventLine("[0,0,3,3,0,1000000,-1000000,0,0,3,a]", &l), 1);
}

TEST_F(PersonalEventTest, PlainFileAndTwinCountAlike) {
  EventFile("// types\r\n[0,0,3,3,0,300,0,0,0,3,a]\r\n[1,0,3,3,1,20,0,0,0,3,b]\r\n[2,0,9,9,5,0,10,0,0,9,c]\r\n"
            "[3,0,11,0,0,0,0,0,0,0,d]\r\n");
  EXPECT_EQ(CountPersonalEventLines(), 3);  // type 11 is no type
  EXPECT_EQ(PersonalEventCounts[3], 2);
  TextReader.ScrambleTextFile("event\\pevent.txt", ".txt", ".zt3");
  EventFile("[0,0,4,4,0,10,5,0,0,4,only in the plain file]\r\n");
  EXPECT_EQ(CountPersonalEventLines(), 3);
  EXPECT_EQ(PersonalEventCounts[4], 0);
}

// Type 9: the richest gives a tenth of his cash to the poorest, unless he has less than 3,000.
TEST_F(PersonalEventTest, CashTransferNeedsARichMaster) {
  Masters.SetCash(1, 2999);
  Masters.SetCash(2, 100);
  Masters.SetCash(3, 500);
  Event(9, 5, 0, 10);
  EXPECT_EQ(ComputePersonalEvent(), 0);
  Masters.SetCash(1, 10000);
  Event(9, 5, 0, 10);
  ASSERT_EQ(ComputePersonalEvent(), 1);
  EXPECT_EQ(PersonalEvent.value1, 1);
  EXPECT_EQ(PersonalEvent.value2, 2);
  EXPECT_EQ(PersonalEvent.value3, 1000);
  ApplyPersonalEvent();
  EXPECT_EQ(Masters.GetCash(1), 9000);
  EXPECT_EQ(Masters.GetCash(2), 1100);
  EXPECT_EQ(std::string(PopupMessage.full), "M1 M2 1000");
}

TEST_F(PersonalEventTest, FameTransferBetweenOneMasterDrawsAgain) {
  // Only master 1 has fame and master 1 is also the least famous (others are not seated).
  for (int s = 1; s < 4; ++s) SeatTable[s] = -1;
  Masters.SetFame(1, 200);
  Event(0, 1, 10, 10);
  EXPECT_EQ(ComputePersonalEvent(), 0);
  Seat(1, 2);
  Masters.SetFame(2, 5);
  Event(0, 1, 10, 10);
  ASSERT_EQ(ComputePersonalEvent(), 1);
  EXPECT_EQ(PersonalEvent.value3, 21);  // (200 + 10) x 10 / 100
  ApplyPersonalEvent();
  EXPECT_EQ(Masters.GetFame(1), 179);
  EXPECT_EQ(Masters.GetFame(2), 26);
}

// Large numbers in a line do not overflow the share (it never exceeds what the giver holds).
TEST_F(PersonalEventTest, TransferShareStaysWithinTheGiversHolding) {
  Masters.SetCash(1, 2000000000);
  Event(9, 5, 0, 1000);
  ASSERT_EQ(ComputePersonalEvent(), 1);
  EXPECT_EQ(PersonalEvent.value3, Masters.GetCash(1));
}

TEST_F(PersonalEventTest, LeaderRulesAndTheirConditions) {
  City(0, 2);
  City(1, 2);
  City(2, 1);
  Masters.SetCash(2, 3001);
  Masters.SetFame(2, 50);
  Masters.SetSoldiers(2, 5001);
  struct Row {
    int32_t type, rule;
    int fits;
  } rows[] = {
      {6, 0, 1},   // most cities has cash above 3,000
      {7, 0, 0},   // ... but fame of only 50
      {8, 0, 1},   {3, 0, 1}, {3, 6, 0},  // no rule 6
      {10, 3, 1},  // the most soldiers above 5,000
      {9, 5, 0},   // the richest needs above 5,000
      {4, 4, 0},   // nobody has a deposit
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << "/" << r.rule);
    Event(r.type, r.rule, 1, 1);
    EXPECT_EQ(PersonalEventRuleFits(r.type), r.fits);
  }
}

// A rule the type does not list names nobody: another line, and nobody changes.
TEST_F(PersonalEventTest, UnlistedRuleDrawsAgain) {
  Masters.SetCash(2, 9000);
  Event(3, 5, 100, 0);
  EXPECT_EQ(ComputePersonalEvent(), 0);
  Event(4, 1, 10, 5);
  EXPECT_EQ(ComputePersonalEvent(), 0);
  Event(6, 2, 100, 0);
  EXPECT_EQ(ComputePersonalEvent(), 0);
}

TEST_F(PersonalEventTest, LeaderAmountsAndSkillDoubling) {
  City(0, 2);
  City(1, 2);
  Masters.SetCash(2, 4000);
  Event(3, 0, 300, 0);
  ASSERT_EQ(ComputePersonalEvent(), 1);
  EXPECT_EQ(PersonalEvent.value1, 2);
  EXPECT_EQ(PersonalEvent.value2, 600);
  InParty(2, 0, 20);
  GeneralRecords[20].specialSkill = 32;
  Event(3, 0, 300, 0);
  ASSERT_EQ(ComputePersonalEvent(), 1);
  EXPECT_EQ(PersonalEvent.value2, 1200);
  ApplyPersonalEvent();
  EXPECT_EQ(Masters.GetCash(2), 5200);
  // A tax never leaves the leader below 1,000 cash.
  Masters.SetCash(2, 1100);
  Event(6, 0, 300, 0);
  ASSERT_EQ(ComputePersonalEvent(), 1);
  EXPECT_EQ(PersonalEvent.value2, 100);
  Masters.SetCash(2, 1000);
  Event(6, 0, 300, 0);
  EXPECT_EQ(ComputePersonalEvent(), 0);
}

TEST_F(PersonalEventTest, RelationEventsPickARivalWhoseRelationFits) {
  Masters.AddRelation(2, 1, 100 - Masters.GetRelation(2, 1));
  Masters.AddRelation(3, 1, 40 - Masters.GetRelation(3, 1));
  EXPECT_EQ(PersonalEventTypeFits(1), 1);
  for (int i = 0; i < 20; ++i) {
    Event(1, 0, 10, 5);
    ASSERT_EQ(ComputePersonalEvent(), 1);
    EXPECT_EQ(PersonalEvent.value1, 3);  // master 2 is already at 100
  }
  ApplyPersonalEvent();
  EXPECT_GT(Masters.GetRelation(3, 1), 40);
  Masters.AddRelation(3, 1, 100);
  EXPECT_EQ(PersonalEventTypeFits(1), 0);
}

TEST_F(PersonalEventTest, DrawGivesUpWhenNoLineCanFit) {
  // A tax on the master with most cities, and nobody owns a city.
  EventFile("[0,0,6,6,0,200,0,0,0,6,tax %s %s]\r\n");
  EXPECT_EQ(DrawPersonalEvent(), 0);
  EventWindowsShown = 0;
  RunPersonalEvent();
  EXPECT_EQ(EventWindowsShown, 0);
}

TEST_F(PersonalEventTest, RunShowsTheWindowAndApplies) {
  EventFile("[0,0,4,4,1,1,7,0,0,-1,%s gains %s fame]\r\n");
  Masters.SetFame(2, 30);
  EventWindowsShown = 0;
  RunPersonalEvent();
  EXPECT_EQ(EventWindowsShown, 0);
  EXPECT_EQ(Masters.GetFame(2), 30);  // rule 1 is not listed for type 4: the draw gives up
  EventFile("[0,0,4,4,0,1,7,0,0,-1,%s gains %s fame]\r\n");
  City(0, 2);
  RunPersonalEvent();
  EXPECT_EQ(EventWindowsShown, 1);
  EXPECT_EQ(Masters.GetFame(2), 37);
  EXPECT_EQ(std::string(PopupMessage.full), "M2 gains  7 fame");  // amounts are padded to even length
}

TEST_F(PersonalEventTest, PassBonus) {
  std::string msg;
  for (int i = 0; i < 40; ++i) msg += "[L" + std::to_string(i) + " %s %s]\n";
  lrtest::write_file(dir_ + "/msg/hx6v.msg", msg);
  Masters.SetFame(1, 100);
  Masters.SetCash(1, 0);
  CollectPassBonus();
  EXPECT_EQ(Masters.GetCash(1), 900);
  EXPECT_EQ(std::string(PopupMessage.full), "L16 M1  900");
  // A network game on an even day pays soldiers by fame and the soldiers he has, and heals.
  NetRecorder = [](const char*, int32_t, int32_t) -> int32_t { return 0; };
  NetGameFlag = 1;
  GameState.DayCounter = 8;
  Masters.SetSoldiers(1, 12000);
  City(5, 1);
  Cities.SetDevelopment(5, 90000);  // room for the garrison
  CityRecords[5].garrisonCap = 10000;
  Cities.SetCitySoldiers(5, 8000);
  ASSERT_EQ(Cities.GetCitySoldiers(5), 8000);
  InParty(1, 0, 30);
  Generals.SetHp(30, 50, 0);
  CollectPassBonus();
  EXPECT_EQ(Masters.GetSoldiers(1), 12000 + 257);  // 9,000 / 35
  EXPECT_EQ(Generals.GetHp(30, 0), 65);
  EXPECT_EQ(std::string(PopupMessage.full), "L32 M1  257");
  NetGameFlag = 0;
  NetRecorder = nullptr;
}

TEST_F(PersonalEventTest, MessageChecksSizeAndIndices) {
  PersonalEventRecord r{};
  std::memset(r.text, 'a', sizeof r.text);
  r.type = 9;
  r.rule = 5;
  r.value1 = 1;
  r.value2 = 2;
  PersonalEventArrived = 0;
  HandlePersonalEventMessage(801, &r, sizeof r + 1);
  EXPECT_EQ(PersonalEventArrived, 0);
  r.value2 = 16;  // a transfer to no master
  HandlePersonalEventMessage(801, &r, sizeof r);
  EXPECT_EQ(PersonalEventArrived, 0);
  r.value2 = 2;
  HandlePersonalEventMessage(800, &r, sizeof r);
  EXPECT_EQ(PersonalEventArrived, 0);
  HandlePersonalEventMessage(801, &r, sizeof r);
  EXPECT_EQ(PersonalEventArrived, 1);
  EXPECT_EQ(std::strlen(PersonalEvent.text), sizeof r.text - 1);
  // "No event" from the deciding machine is taken; a type past the table is not.
  PersonalEventArrived = 0;
  r.type = -1;
  HandlePersonalEventMessage(801, &r, sizeof r);
  EXPECT_EQ(PersonalEventArrived, 1);
  PersonalEventArrived = 0;
  r.type = 11;
  HandlePersonalEventMessage(801, &r, sizeof r);
  EXPECT_EQ(PersonalEventArrived, 0);
}

}  // namespace
