// Building events after a move: the event table over kinds, immunity and preconditions, the toll
// shares with their shortfall rules, and the network draw protocol.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/events/building_events.h"
#include "board/game_state.h"
#include "board/walk_fixture.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "board/turn/battle_entries.h"
#include "netplay/net_layer.h"

using lrtest::MapFixture;

namespace {

constexpr int kSource = 7;  // the city whose building acts
constexpr int kOwner = 1;   // its owner

// Puts master 0 on the move along a road row, with master 1 as owner of city kSource and generals
// 0 to 2 in master 0's party. The tests write influence entries onto his cell by hand and call the
// event code directly, so no move is needed to bring an event about.
class BuildingEventsTest : public lrtest::BoardEngineTest {
 protected:
  // Runs again for each row of the table tests, after TearDown. Whatever a row changes has to be
  // reset by one of the two, or it leaks into the next row.
  void SetUp() override {
    BoardEngineTest::SetUp();
    MapFixture m(8, 4);
    for (int x = 0; x < 8; ++x) m.road(x, 1);
    Load(m);
    Seat(0, 0, 2, 1, 3);
    Seat(1, kOwner, 6, 1, 3);
    CurrentMaster = 0;
    City(kSource, kOwner, {});
    CityRecords[kSource].garrisonCap = 100000;
    CityRecords[kSource].development = -50000;
    MasterRecord& r = MasterRecords[0];
    r.party[0] = 0;  // his own general
    r.party[1] = 1;
    r.party[2] = 2;
    for (int g = 0; g < 3; ++g) {
      GeneralRecords[g].owner = 0;
      GeneralRecords[g].place = -1;
      // HP is kept negated in the record and read as positive through Generals.GetHp: -50 of -100
      // here is 50 of 100, which leaves room both to heal by 30 and to survive a wound of 15.
      GeneralRecords[g].maxHp = -100;
      GeneralRecords[g].hp = -50;
    }
  }
  int32_t Here() const { return MasterRecords[0].cell; }
  // List 0 is the ground list, used for the direct events, and list 1 the marker list, used for
  // the toll shares. The count is replaced while old entries past it stay in the arrays, so an
  // empty vector clears the list. The arrays' size is not checked here.
  void SetList(int32_t cell, int list, std::vector<CellInfluence> entries) {
    CellState& s = CellStates[cell];
    int32_t* source = list ? s.markerSource : s.groundSource;
    int32_t* kind = list ? s.markerKind : s.groundKind;
    for (size_t i = 0; i < entries.size(); ++i) {
      source[i] = entries[i].source;
      kind[i] = entries[i].kind;
    }
    (list ? s.markerCount : s.groundCount) = static_cast<int32_t>(entries.size());
  }
  int32_t Hp(int g) { return Generals.GetHp(g, 1); }
};

TEST_F(BuildingEventsTest, EventTableOverKindsImmunityAndPreconditions) {
  // The lambdas keep r by reference across every TearDown and SetUp, which holds only while
  // MasterRecords[0] stays at one address.
  struct Case {
    const char* what;
    int32_t kind;
    bool immune;
    std::function<void()> before;
    std::function<void()> check;
  };
  MasterRecord& r = MasterRecords[0];
  // Percentages round down: 19 * 5 / 100 is 0, so nothing is taken, while 100 loses 5 and kind 26
  // moves 10 % of 500, that is 50, to the city. Immunity stops the harmful kinds but not the heal,
  // fame or gifts. The stolen blueprint is drawn at random, yet the list is packed afterwards, so
  // slot 1 is empty whichever of 5 and 6 goes.
  const std::vector<Case> cases = {
      {"heal 10 for all seven slots", 14, false, [] {}, [&] { EXPECT_EQ(Hp(0), 60); EXPECT_EQ(Hp(2), 60); }},
      {"heal also when immune", 16, true, [] {}, [&] { EXPECT_EQ(Hp(1), 80); }},
      {"fame +2", 19, false, [] {}, [&] { EXPECT_EQ(Masters.GetFame(0), 2); }},
      {"fame +3 with a skill-7 general", 19, true, [] { GeneralRecords[2].specialSkill = 7; },
       [&] { EXPECT_EQ(Masters.GetFame(0), 3); }},
      {"fame -5", 20, false, [&] { Masters.SetFame(0, 20); }, [&] { EXPECT_EQ(Masters.GetFame(0), 15); }},
      {"fame kept when immune", 20, true, [&] { Masters.SetFame(0, 20); }, [&] { EXPECT_EQ(Masters.GetFame(0), 20); }},
      {"wounds 15 on followers only, skill 13 spared", 21, false, [] { GeneralRecords[2].specialSkill = 13; },
       [&] { EXPECT_EQ(Hp(0), 50); EXPECT_EQ(Hp(1), 35); EXPECT_EQ(Hp(2), 50); }},
      {"wounds of 40 kill a follower with 30", 23, false, [] { GeneralRecords[1].hp = -30; },
       [&] {
         EXPECT_EQ(GeneralRecords[1].place, PLACE_DEAD);
         EXPECT_EQ(r.party[1], 2);  // packed
       }},
      {"no wounds when immune", 22, true, [] {}, [&] { EXPECT_EQ(Hp(1), 50); }},
      {"19 soldiers x 5 % takes nothing", 24, false, [] { Masters.SetSoldiers(0, 19); },
       [&] { EXPECT_EQ(Masters.GetSoldiers(0), 19); }},
      {"100 soldiers x 5 %", 24, false, [] { Masters.SetSoldiers(0, 100); },
       [&] { EXPECT_EQ(Masters.GetSoldiers(0), 95); }},
      {"soldiers to the source city", 26, false, [] { Masters.SetSoldiers(0, 500); },
       [&] { EXPECT_EQ(Masters.GetSoldiers(0), 450); EXPECT_EQ(Cities.GetCitySoldiers(kSource), 50); }},
      {"soldiers kept when immune", 25, true, [] { Masters.SetSoldiers(0, 500); },
       [&] { EXPECT_EQ(Masters.GetSoldiers(0), 500); }},
      {"a blueprint stolen", 30, false, [&] { r.blueprints[0] = 5; r.blueprints[1] = 6; },
       [&] { EXPECT_EQ(r.blueprints[1], -1); EXPECT_NE(r.blueprints[0], -1); }},
      {"no blueprint to steal", 30, false, [] {}, [&] { EXPECT_EQ(r.blueprints[0], -1); }},
      {"a trap taken", 31, false, [&] { Masters.AddTrap(0, 3); }, [&] { EXPECT_EQ(Masters.CountTraps(0), 0); }},
      {"a trap kept when immune", 31, true, [&] { Masters.AddTrap(0, 3); }, [&] { EXPECT_EQ(Masters.CountTraps(0), 1); }},
      {"a card burnt from the only group held", 32, false, [&] { Masters.AddWarMethod(0, 4); },
       [&] { EXPECT_EQ(Masters.CountWarMethods(0), 0); EXPECT_EQ(PanelRedrawFlag, 1); }},
      {"a card burnt from the other group", 32, false, [&] { Masters.AddMethod(0, 4), PanelRedrawFlag = 0; },
       [&] { EXPECT_EQ(Masters.CountMethods(0), 0); EXPECT_EQ(PanelRedrawFlag, 1); }},
      // The group draw repeats until it names a group held; with none it must not start.
      {"no card to burn", 32, false, [] { PanelRedrawFlag = 0; }, [&] { EXPECT_EQ(PanelRedrawFlag, 0); }},
      {"a card given: first group full, so second", 35, true,
       [&] { for (int i = 0; i < 10; ++i) Masters.AddMethod(0, i); },
       [&] { EXPECT_EQ(Masters.CountWarMethods(0), 1); EXPECT_EQ(Masters.CountMethods(0), 10); }},
      {"no card when both groups are full", 35, false,
       [&] { for (int i = 0; i < 10; ++i) Masters.AddMethod(0, i), Masters.AddWarMethod(0, i); },
       [&] { EXPECT_EQ(Masters.CountWarMethods(0), 10); }},
      {"a trap given", 36, true, [] {}, [&] { EXPECT_EQ(Masters.CountTraps(0), 1); }},
      {"a weapon given", 37, false, [] {}, [&] { EXPECT_EQ(Masters.CountWeapons(0), 1); }},
      {"no weapon with ten", 37, false, [&] { for (int i = 0; i < 10; ++i) Masters.AddWeapon(0, i); },
       [&] { EXPECT_EQ(Masters.CountWeapons(0), 10); }},
      {"next turn skipped", 42, false, [] {}, [&] { EXPECT_EQ(r.skipNextTurn, 1); }},
      {"next turn kept when immune", 42, true, [] {}, [&] { EXPECT_EQ(r.skipNextTurn, 0); }},
      {"no event for kind 41", 41, false, [] {}, [&] { EXPECT_EQ(Masters.GetFame(0), 0); }},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // Immunity, the row's own preparation and the influence entry all have to follow SetUp, which
    // rebuilds the board they are written to.
    r.immunityDays = c.immune ? 3 : 0;
    c.before();
    SetList(Here(), 0, {{kSource, c.kind}});
    ApplyCellBuildingEvents();
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST_F(BuildingEventsTest, TollShareShortfallTakesCashThenAFollowerThenTheMaster) {
  // Kind 40 takes 20 % of toll plus bonus, rounded down. It is worked out once, as SetUp builds
  // the same city again for each row.
  const int32_t share = (Cities.GetToll(kSource) + Cities.GetTollBonus(kSource)) * 20 / 100;
  // The short rows carry 40 cash; with a share of 40 or less they would pay in full and never
  // reach the shortfall rules.
  ASSERT_GT(share, 40);
  struct Case {
    const char* what;
    int32_t cash;
    bool follower;
    int32_t paid;
    int32_t eliminated;
  } cases[] = {
      {"pays the whole share", share + 5, true, share, -1},
      {"short: pays his cash and loses his most attached follower", 40, true, 40, -1},
      {"short without a follower: drops out", 40, false, 40, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(c.what);
    MasterRecord& r = MasterRecords[0];
    // Only his own general in slot 0 is left, and he is not given up as a follower would be, so
    // the master himself drops out.
    if (!c.follower) r.party[1] = r.party[2] = -1;
    Masters.SetCash(0, c.cash);
    const int32_t ownerBefore = Masters.GetCash(kOwner);
    // On arrival a marker share is charged only for a city passed on the way; without this flag
    // the call would take nothing.
    CitySiteRecords[kSource].passed = 1;
    SetList(Here(), 1, {{kSource, 40}});
    ApplyCellBuildingEvents();
    EXPECT_EQ(Masters.GetCash(0), c.cash - c.paid);
    EXPECT_EQ(Masters.GetCash(kOwner) - ownerBefore, c.paid);
    EXPECT_EQ(EliminatedMaster, c.eliminated);
    if (c.follower && c.cash < share) {
      EXPECT_EQ(GeneralRecords[1].owner, OWNER_FREE);
      EXPECT_EQ(GeneralRecords[1].place, PLACE_RESERVE);
      EXPECT_EQ(GeneralRecords[1].freedCount, 1);
      EXPECT_EQ(r.party[1], 2);
    }
  }
}

TEST_F(BuildingEventsTest, ArrivalChargesEveryPassedShareButPassingOnlyTheFirst) {
  Masters.SetCash(0, 100000);
  City(8, kOwner, {});
  CitySiteRecords[kSource].passed = 1;
  // Kind 38 takes 5 % and kind 39 takes 10 % of toll plus bonus, each rounded down on its own.
  const int32_t a = (Cities.GetToll(kSource) + Cities.GetTollBonus(kSource)) * 5 / 100;
  const int32_t b = (Cities.GetToll(8) + Cities.GetTollBonus(8)) * 10 / 100;
  SetList(Here(), 1, {{kSource, 38}, {8, 39}});
  // Arriving: the share of the city passed on the way, not of the other.
  ApplyCellBuildingEvents();
  EXPECT_EQ(Masters.GetCash(0), 100000 - a);
  // Passing over the cell: the first matching entry only, passed or not.
  EXPECT_EQ(ChargePassingTollBuilding(0), 1);
  EXPECT_EQ(Masters.GetCash(0), 100000 - 2 * a);
  // A source of -1 is no match, so the charge goes on to city 8 and takes b although that city was
  // not passed.
  SetList(Here(), 1, {{-1, 38}, {8, 39}});
  EXPECT_EQ(ChargePassingTollBuilding(0), 1);
  EXPECT_EQ(Masters.GetCash(0), 100000 - 2 * a - b);
  MasterRecords[0].immunityDays = 1;
  EXPECT_EQ(ChargePassingTollBuilding(0), 0);
}

TEST_F(BuildingEventsTest, HitTableMarksTheSlotsOfTheHittingBuildings) {
  CityRecords[kSource].buildings[0] = 20;
  CityRecords[kSource].buildings[1] = 14;
  CityRecords[kSource].buildings[2] = 20;
  BuildingRuleRecords[20].ruleValue = 3;
  // The entry names a city and a kind but no slot, so both slots holding building 20 are marked
  // and slot 1 with 14 stays 0.
  SetList(Here(), 0, {{kSource, 20}});
  ShowBuildingHits();
  EXPECT_EQ(BuildingHitTable[kSource][0], 1);
  EXPECT_EQ(BuildingHitTable[kSource][1], 0);
  EXPECT_EQ(BuildingHitTable[kSource][2], 1);
  EXPECT_EQ(BuildingHitFlag, 0);  // over when it returns
  // The table is worked out afresh on each call: with no entries on the cell, the mark left in
  // slot 0 has to go.
  SetList(Here(), 0, {});
  ShowBuildingHits();
  EXPECT_EQ(BuildingHitTable[kSource][0], 0);
}

TEST_F(BuildingEventsTest, NetworkDrawIsSentByTheActingMachineAndCheckedWhereReceived) {
  NetGameFlag = 1;
  MasterRecord& r = MasterRecords[0];
  SetList(Here(), 0, {{kSource, 37}});
  BoardCallAnswers.clear();
  r.controller = CONTROL_REMOTE;  // a human's master, played on one of the machines
  // This machine plays the master: it draws and sends 108, then meets the others at point 13.
  OwnMaster = 0;
  ApplyCellBuildingEvents();
  EXPECT_EQ(Masters.CountWeapons(0), 1);
  EXPECT_EQ(r.weapons[0], NetOutcome[0]);
  // The log was not cleared before this call, so only its last two entries are checked. The draw
  // is sent before the barrier, since the other machines wait for it before they get there.
  ASSERT_GE(BoardCallLog.size(), 2u);
  EXPECT_EQ(BoardCallLog[BoardCallLog.size() - 2], "SendNetMessage 108 16");
  EXPECT_EQ(BoardCallLog.back(), "SyncBarrier 13");
  // Another machine's master: it waits and applies what arrived.
  OwnMaster = 1;
  BoardCallLog.clear();
  NetOutcome[0] = 5;
  ApplyCellBuildingEvents();
  EXPECT_EQ(BoardCallLog.front(), "WaitForRemoteAction 1");
  EXPECT_EQ(r.weapons[1], 5);
  // A received value outside the weapon table is refused.
  NetOutcome[0] = 42;
  ApplyCellBuildingEvents();
  // Weapon numbers end at 41, so 42 is one too high; the count stays at the two from the calls
  // before.
  EXPECT_EQ(Masters.CountWeapons(0), 2);
  // The acting player dropped while this machine waited: the server now draws and sends, a client
  // waits on for the server's values instead of using the stale ones.
  for (int server = 1; server >= 0; --server) {
    IsNetServer = server;
    BoardCallLog.clear();
    BoardCallAnswers = {1};
    ApplyCellBuildingEvents();
    // Both paths end at the barrier. After the broken wait the server sends its own draw, while
    // the client waits a second time, now with argument 0 instead of 1, and sends nothing.
    const std::vector<std::string> want =
        server ? std::vector<std::string>{"WaitForRemoteAction 1", "SendNetMessage 108 16", "SyncBarrier 13"}
               : std::vector<std::string>{"WaitForRemoteAction 1", "WaitForRemoteAction 0", "SyncBarrier 13"};
    EXPECT_EQ(BoardCallLog, want) << "server " << server;
  }
}

TEST(BuildingEventValues, ReceivedValuesMustFitTheKindsList) {
  MasterRecord& r = MasterRecords[3];
  for (int32_t& x : r.traps) x = -1;
  for (int32_t& x : r.methods) x = -1;
  for (int32_t& x : r.warMethods) x = -1;
  for (int32_t& x : r.blueprints) x = -1;
  r.traps[0] = 2;
  r.methods[0] = 1;
  r.methods[1] = 2;
  // For 30 to 32 the values point at something held, for 35 to 37 at something to be given. The
  // group number turns round between them: with 32, group 1 is methods, where slots 0 and 1 are
  // held, and 0 is the empty warMethods; with 35, group 0 is methods (0 to 39) and 1 is warMethods
  // (0 to 38). Kind 14 draws nothing, so no values fit it.
  struct Case {
    int32_t kind, first, second;
    bool valid;
  } cases[] = {
      {30, 0, 0, false}, {31, 0, 0, true}, {31, 1, 0, false}, {31, -1, 0, false}, {32, 1, 1, true},
      {32, 1, 2, false}, {32, 0, 0, false}, {32, 2, 0, false}, {35, 0, 39, true}, {35, 0, 40, false},
      {35, 1, 38, true}, {35, 1, 39, false}, {36, 23, 0, true}, {36, 24, 0, false}, {37, 41, 0, true},
      {37, -1, 0, false}, {14, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildingEventValuesValid(3, c.kind, c.first, c.second), c.valid)
        << c.kind << " " << c.first << " " << c.second;
  EXPECT_FALSE(BuildingEventValuesValid(16, 31, 0, 0));
}

}  // namespace
