// The siege entry over a free game on map 0 with the built game's pictures: which machine runs the
// battle, every path through the entry with the sync points it passes, the refund, the city that
// falls, the aftermath by result (money, fame, HP, experience, the city's owner), an attacker short
// of the toll with and without a follower, the sappers on a network day and two masters put out in
// one aftermath. The set-up screens are played with scripted clicks and kept as pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_board_fixture.h"
#include "battles/battle_records.h"
#include "battles/siege/siege_choice.h"
#include "battles/siege/siege_entry.h"
#include "battles/screens/battle_results.h"
#include "battles/siege/siege_net.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/rules/rules.h"
#include "board/turn/battle_entries.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {

using siege::SiegeRunMode;

// ---- Run or wait ------------------------------------------------------------------------------------

struct RunRow {
  bool net, server;
  int32_t attacker, owner;  // controller words on this machine
  SiegeRunMode mode;
};

TEST(SiegeRunOrWait, ByControllersServerAndNetwork) {
  constexpr int32_t L = CONTROL_LOCAL, R = CONTROL_REMOTE, C = CONTROL_COMPUTER, A = CONTROL_AUTO;
  const RunRow rows[] = {
      // One machine: whoever plays, the battle runs here.
      {false, false, L, C, SiegeRunMode::RunHere},
      {false, false, C, C, SiegeRunMode::RunHere},
      {false, false, C, L, SiegeRunMode::RunHere},
      {false, false, L, L, SiegeRunMode::RunHere},
      // Two computers: the server resolves and sends, every client watches.
      {true, true, C, C, SiegeRunMode::RunSilentAndSend},
      {true, false, C, C, SiegeRunMode::Watch},
      // Nobody of this machine takes part: it watches, server or not.
      {true, true, R, C, SiegeRunMode::Watch},
      {true, false, C, R, SiegeRunMode::Watch},
      {true, true, R, R, SiegeRunMode::Watch},
      {true, false, R, R, SiegeRunMode::Watch},
      // This machine's player against a computer: played here and sent, server or client.
      {true, false, L, C, SiegeRunMode::RunAndSend},
      {true, true, C, L, SiegeRunMode::RunAndSend},
      {true, false, C, L, SiegeRunMode::RunAndSend},
      // A player on automatic play is still this machine's: his machine runs his battles.
      {true, false, A, C, SiegeRunMode::RunAndSend},
      {true, true, C, A, SiegeRunMode::RunAndSend},
      // Two players: lock step; the attacker's machine sends, the owner's waits.
      {true, true, L, R, SiegeRunMode::LockStepAttacker},
      {true, false, L, R, SiegeRunMode::LockStepAttacker},
      {true, false, R, L, SiegeRunMode::LockStepDefender},
      {true, true, R, L, SiegeRunMode::LockStepDefender},
      {true, false, A, R, SiegeRunMode::LockStepAttacker},
  };
  for (const RunRow& r : rows)
    EXPECT_EQ(siege::SiegeRunOrWait(r.net, r.server, r.attacker, r.owner), r.mode)
        << "net " << r.net << " server " << r.server << " controllers " << r.attacker << " " << r.owner << ": "
        << siege::SiegeRunModeName(siege::SiegeRunOrWait(r.net, r.server, r.attacker, r.owner));
}

// Both machines of every pair agree: one runs (or two in lock step) and the others wait, for the
// result of the very seat that sends it.
TEST(SiegeRunOrWait, EveryMachineOfAGameAgreesWhoRuns) {
  // Masters 0 (attacker) and 1 (owner), each a computer or the human of seat 0 or 1 of a two-seat
  // game; seat 0 is the server.
  for (int a = -1; a <= 1; ++a) {
    for (int o = -1; o <= 1; ++o) {
      if (a >= 0 && a == o) continue;
      int runs = 0, sends = 0, waits = 0, sender = -1, awaited = -1;
      for (int seat = 0; seat < 2; ++seat) {
        const auto word = [&](int who) { return who < 0 ? CONTROL_COMPUTER : who == seat ? CONTROL_LOCAL : CONTROL_REMOTE; };
        const SiegeRunMode m = siege::SiegeRunOrWait(true, seat == 0, word(a), word(o));
        runs += m != SiegeRunMode::Watch;
        if (m == SiegeRunMode::RunSilentAndSend || m == SiegeRunMode::RunAndSend || m == SiegeRunMode::LockStepAttacker) {
          ++sends;
          sender = seat;
        }
        if (m == SiegeRunMode::Watch || m == SiegeRunMode::LockStepDefender) {
          ++waits;
          // The seat the waiting machine takes the result from: the runner's own, the server's for a computer.
          const int32_t runner = BattleRunnerMaster(0, 1, word(a), word(o));
          const int who = runner == 0 ? a : o;
          awaited = who < 0 ? 0 : who;
        }
      }
      EXPECT_EQ(sends, 1) << "attacker " << a << " owner " << o;
      EXPECT_EQ(waits, 1) << "attacker " << a << " owner " << o;
      EXPECT_EQ(awaited, sender) << "attacker " << a << " owner " << o;
      EXPECT_GE(runs, 1);
    }
  }
}

// ---- The entry and the aftermath over a game ------------------------------------------------------

class SiegeEntryTest : public battletest::BattleBoardTest {
 protected:
  static constexpr int kAttacker = 0, kOwner = 1;
  void SetUp() override {
    SetUpBoard("interface/acselect");
    if (IsSkipped() || HasFatalFailure()) return;
    GameState.computerBattles = GameState.humanBattles = 0;
    for (int m : {kAttacker, kOwner}) MasterRecords[m].controller = CONTROL_COMPUTER;
    // The owner's city with two of his party in the garrison and a thousand soldiers.
    CityRecords[city_].owner = kOwner;
    for (int32_t& g : CityRecords[city_].garrison) g = -1;
    for (int i = 0; i < 2; ++i) {
      const int32_t g = MasterRecords[kOwner].party[i + 1];
      CityRecords[city_].garrison[i] = g;
      GeneralRecords[g].owner = kOwner;
      GeneralRecords[g].place = city_;
      MasterRecords[kOwner].party[i + 1] = -1;
    }
    Masters.PackParty(kOwner);
    Cities.SetCitySoldiers(city_, 1000);
    siege::SiegeEntryTrace.clear();
    SiegeTally = {};
    ClearEliminated();
  }
  // The attacker's lanes from his party's first generals.
  void Lanes(int n) {
    SiegeSide& a = SiegeSetup.sides[0];
    SiegeSide& d = SiegeSetup.sides[1];
    a = SiegeSide{};
    d = SiegeSide{};
    a.master = kAttacker;
    d.master = kOwner;
    for (int k = 0; k < 3; ++k) {
      a.lanes[k] = k < n ? MasterRecords[kAttacker].party[k] : -1;
      d.lanes[k] = k < 2 ? CityRecords[city_].garrison[k] : -1;
      a.laneTraps[k] = d.laneTraps[k] = -1;
    }
    for (int32_t& c : a.warCards) c = -1;
    for (int32_t& c : d.warCards) c = -1;
  }
  std::vector<int32_t> Trace() const { return siege::SiegeEntryTrace; }
};

TEST_F(SiegeEntryTest, AftermathByResult) {
  for (int32_t result = 0; result <= 2; ++result) {
    if (result > 0) {
      TearDown();
      SetUp();
    }
    Lanes(2);
    // No special skill changes the experience (double, a fifth more) or pulls a building down.
    for (int32_t g : MasterRecords[kAttacker].party)
      if (g >= 0) GeneralRecords[g].specialSkill = -1;
    for (int32_t g : CityRecords[city_].garrison)
      if (g >= 0) GeneralRecords[g].specialSkill = -1;
    for (int m : {kAttacker, kOwner}) {
      Masters.SetCash(m, 50000);
      Masters.SetFame(m, 100);
    }
    const int32_t toll = ComputeToll(kAttacker, city_);
    const int32_t amount = result == 1 ? toll * (IsTollTripled(kAttacker, city_) ? 3 : 2) : 0;
    const int32_t relation = Masters.GetRelation(kOwner, kAttacker);
    int32_t hp[2][3], exp[2][3];
    for (int s = 0; s < 2; ++s)
      for (int k = 0; k < 3; ++k) {
        const int32_t g = SiegeSetup.sides[s].lanes[k];
        hp[s][k] = g >= 0 ? Generals.GetHp(g, 1) : 0;
        exp[s][k] = g >= 0 ? Generals.GetExperience(g) : 0;
      }
    siege::SiegeAftermath(kAttacker, city_, result);
    SCOPED_TRACE("result " + std::to_string(result));
    EXPECT_EQ(Masters.GetCash(kAttacker), 50000 - amount);
    EXPECT_EQ(Masters.GetCash(kOwner), 50000 + amount);
    const int32_t fameA[3] = {120, 76, 100}, fameO[3] = {76, 120, 100};
    EXPECT_EQ(Masters.GetFame(kAttacker), fameA[result]);
    EXPECT_EQ(Masters.GetFame(kOwner), fameO[result]);
    EXPECT_EQ(Masters.GetRelation(kOwner, kAttacker), result == 2 ? relation : std::max(0, relation - 7));
    const int32_t gain[3][2][2] = {{{30, 20}, {10, 6}}, {{10, 6}, {30, 20}}, {{0, 0}, {0, 0}}};
    for (int s = 0; s < 2; ++s)
      for (int k = 0; k < 2; ++k) {
        const int32_t g = SiegeSetup.sides[s].lanes[k];
        ASSERT_GE(g, 0);
        EXPECT_EQ(Generals.GetHp(g, 1), std::max(0, hp[s][k] - (s == 0 ? 40 : 20))) << "side " << s << " lane " << k;
        if (GeneralRecords[g].level == 1) {
          EXPECT_EQ(Generals.GetExperience(g), exp[s][k] + gain[result][s][k]) << "side " << s << " lane " << k;
        }
      }
    if (result == 0) EXPECT_NE(CityRecords[city_].owner, kOwner);
    else EXPECT_EQ(CityRecords[city_].owner, kOwner);
    EXPECT_EQ(Trace(), result == 0 ? std::vector<int32_t>{77} : std::vector<int32_t>{});
  }
}

// An attacker who loses and cannot pay the double toll pays all he has; his most attached follower
// leaves him, or without one he is marked out, after a master marked earlier in the turn: both stay
// marked.
TEST_F(SiegeEntryTest, ShortOfCashWithAndWithoutAFollower) {
  for (int withFollower = 1; withFollower >= 0; --withFollower) {
    if (withFollower == 0) {
      TearDown();
      SetUp();
    }
    SCOPED_TRACE(withFollower ? "with a follower" : "without a follower");
    Lanes(1);
    MasterRecord& a = MasterRecords[kAttacker];
    if (!withFollower)
      for (int k = 1; k < PARTY_SLOTS; ++k) a.party[k] = -1;
    const int32_t follower = BestAffinityFollower(kAttacker);
    ASSERT_EQ(follower >= 0, withFollower == 1);
    const int32_t freed = follower >= 0 ? GeneralRecords[follower].freedCount : 0;
    ASSERT_GT(ComputeToll(kAttacker, city_), 0);
    Masters.SetCash(kAttacker, 1);
    Masters.SetCash(kOwner, 0);
    MarkEliminated(3);  // put out earlier in the turn
    siege::SiegeAftermath(kAttacker, city_, BATTLE_DEFENDER_WON);
    EXPECT_EQ(Masters.GetCash(kAttacker), 0);
    EXPECT_EQ(Masters.GetCash(kOwner), 1);
    if (withFollower) {
      for (int32_t g : a.party) EXPECT_NE(g, follower);
      EXPECT_EQ(GeneralRecords[follower].owner, OWNER_FREE);
      EXPECT_EQ(GeneralRecords[follower].place, PLACE_RESERVE);
      EXPECT_EQ(GeneralRecords[follower].freedCount, freed + 1);
      EXPECT_EQ(EliminatedMaster, 3);
      EXPECT_EQ(NextEliminated(), -1);
    } else {
      EXPECT_EQ(EliminatedMaster, 3);
      EXPECT_EQ(NextEliminated(), kAttacker);
    }
  }
}

// Three sappers give a 30 % chance. On a network day the day decides the chance and the building,
// the same on every machine, and the game's random draws are not touched.
TEST_F(SiegeEntryTest, SappersOnANetworkDay) {
  Lanes(3);
  for (int k = 0; k < 3; ++k) {
    GeneralRecords[SiegeSetup.sides[0].lanes[k]].specialSkill = 30;
    GeneralRecords[SiegeSetup.sides[0].lanes[k]].skillLevel = 0;
  }
  for (int k = 0; k < 3; ++k) ASSERT_EQ(Generals.GetSpecialSkill(SiegeSetup.sides[0].lanes[k]), 30);
  struct Row {
    int32_t day;
    bool removed;
  };
  for (const Row& r : {Row{129, true}, Row{130, false}, Row{0, true}, Row{99, false}}) {
    SCOPED_TRACE("day " + std::to_string(r.day));
    for (int s = 0; s < BUILDING_SLOTS; ++s) CityRecords[city_].buildings[s] = -1;
    CityRecords[city_].buildings[0] = 3;
    CityRecords[city_].buildings[1] = 5;
    const int n = Cities.CountCityBuildings(city_);
    ASSERT_EQ(n, CitySiteRecords[city_].slotCount >= 2 ? 2 : n);
    if (n < 2) GTEST_SKIP() << "the first city has fewer than two building slots";
    GameState.DayCounter = r.day;
    NetGameFlag = 1;
    NetRecorder = [](const char*, int32_t, int32_t) -> int32_t { return 0; };
    SeedRandom(11);
    siege::SiegeAftermath(kAttacker, city_, BATTLE_DRAW);
    const int32_t next = RandomBelow(1000000);
    NetRecorder = nullptr;
    NetGameFlag = 0;
    SeedRandom(11);
    EXPECT_EQ(next, RandomBelow(1000000)) << "no random draw on a network day";
    if (r.removed) {
      EXPECT_EQ(Cities.CountCityBuildings(city_), 1);
      EXPECT_EQ(CityRecords[city_].buildings[0], r.day % 2 == 0 ? 5 : 3);
    } else {
      EXPECT_EQ(Cities.CountCityBuildings(city_), 2);
    }
  }
}

// ---- Every path through the entry --------------------------------------------------------------

TEST_F(SiegeEntryTest, PathsAndTheirSyncPoints) {
  using V = std::vector<int32_t>;
  const int32_t soldiers = 5000;
  struct Row {
    const char* name;
    int32_t citySoldiers;
    bool blockCard, emptyGarrison;
    int32_t attackerSoldiers;
    siege::SiegeOutcome outcome;
    V trace;
  };
  const Row rows[] = {
      {"falls at once", 0, false, false, soldiers, siege::SiegeOutcome::Falls, V{73}},
      {"stopped by the card", 1000, true, false, 20000, siege::SiegeOutcome::Stopped, V{24, 70, 38, 71, 73}},
      {"given up", 1000, false, true, soldiers, siege::SiegeOutcome::GivenUp, V{24, 70, 71, 73}},
      {"met and won", 100, false, false, 30000, siege::SiegeOutcome::Battle, V{24, 70, 71, 24, 72, 73, 74, 75, 78, 77, 79}},
      {"met and held", 5000, false, false, 200, siege::SiegeOutcome::Battle, V{24, 70, 71, 24, 72, 73, 74, 75, 78, 79}},
  };
  bool first = true;
  for (const Row& r : rows) {
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    SCOPED_TRACE(r.name);
    Masters.SetSoldiers(kAttacker, r.attackerSoldiers);
    Cities.SetCitySoldiers(city_, r.citySoldiers);
    Masters.SetCash(kAttacker, 90000);
    if (r.emptyGarrison) {
      for (int32_t& g : CityRecords[city_].garrison) g = -1;
    }
    if (r.blockCard) Masters.AddMethod(kOwner, 33);
    const int32_t traps = Masters.CountTraps(kAttacker), cards = Masters.CountWarMethods(kAttacker);
    const int32_t fameA = Masters.GetFame(kAttacker), fameO = Masters.GetFame(kOwner);
    const int32_t ownerSoldiers = Masters.GetSoldiers(kOwner);
    EXPECT_EQ(siege::EnterSiege(kAttacker, city_), 1);
    EXPECT_EQ(siege::LastSiegeOutcome, r.outcome);
    EXPECT_EQ(Trace(), r.trace);
    // Nothing of the attacker's commitment is lost when no battle follows.
    if (r.outcome == siege::SiegeOutcome::Stopped || r.outcome == siege::SiegeOutcome::GivenUp) {
      EXPECT_EQ(Masters.CountTraps(kAttacker), traps);
      EXPECT_EQ(Masters.CountWarMethods(kAttacker), cards);
    }
    if (r.outcome == siege::SiegeOutcome::Stopped) {
      EXPECT_EQ(Masters.GetSoldiers(kAttacker), r.attackerSoldiers);
    }
    if (r.outcome == siege::SiegeOutcome::Falls || r.outcome == siege::SiegeOutcome::GivenUp) {
      // The owner takes half the city's soldiers; the attacker gains 20 fame, the owner loses 24.
      EXPECT_NE(CityRecords[city_].owner, kOwner);
      EXPECT_EQ(Masters.GetSoldiers(kOwner), ownerSoldiers + r.citySoldiers / 2);
      EXPECT_EQ(Masters.GetFame(kAttacker), std::min(FAME_MAX, fameA + 20));
      EXPECT_EQ(Masters.GetFame(kOwner), std::max(0, fameO - 24));
    }
    if (r.outcome == siege::SiegeOutcome::Battle) {
      EXPECT_EQ(SiegeTally.fought, 1);
      EXPECT_EQ(CityRecords[city_].owner == kOwner, r.trace.size() == 10u) << "held: the owner keeps the city";
    }
  }
}

// The fall message names the first garrison general; with nobody in the garrison the owner, and the
// city itself only when it has no owner.
TEST_F(SiegeEntryTest, FallMessageNamesTheGarrisonOrTheOwner) {
  const std::string general = GeneralNameText(CityRecords[city_].garrison[0]).text;
  EXPECT_EQ(std::string(siege::SiegeFallName(city_).text), general);
  for (int32_t& g : CityRecords[city_].garrison) g = -1;
  EXPECT_EQ(std::string(siege::SiegeFallName(city_).text), std::string(MasterNameText(kOwner).text));
  CityRecords[city_].owner = -1;
  EXPECT_EQ(std::string(siege::SiegeFallName(city_).text), std::string(CityNameText(city_).text));
}

// Cancelling the attacker's set-up asks the walk-by again and takes nothing.
TEST_F(SiegeEntryTest, AComputerWithNobodyToSendCancels) {
  for (int32_t& g : MasterRecords[kAttacker].party) g = -1;
  const int32_t soldiers = Masters.GetSoldiers(kAttacker);
  EXPECT_EQ(siege::EnterSiege(kAttacker, city_), 0);
  EXPECT_EQ(siege::LastSiegeOutcome, siege::SiegeOutcome::Cancelled);
  EXPECT_EQ(Trace(), (std::vector<int32_t>{24, 73}));
  EXPECT_EQ(Masters.GetSoldiers(kAttacker), soldiers);
}


// ---- The set-up screens as a player uses them ------------------------------------------------------

int32_t FirstTrapFor(int side) {
  for (int32_t t = 0; t < TRAP_COUNT; ++t)
    if (TrapRecords[t].siegeSide & (1 << side)) return t;
  return -1;
}

// The attacker picks his strongest general, puts him on the second lane (he fights on lane 0), a
// trap on the first lane (it stays home: no general there) and one on the second, drags the soldier
// bar to about a third and commits; then the owner meets him with one garrison general.
TEST_F(SiegeEntryTest, SetUpScreensPlayedWithTheMouse) {
  MasterRecords[kAttacker].controller = CONTROL_LOCAL;
  const int32_t trap = FirstTrapFor(0);
  ASSERT_GE(trap, 0);
  for (int32_t& t : MasterRecords[kAttacker].traps) t = -1;
  Masters.AddTrap(kAttacker, trap);
  Masters.AddTrap(kAttacker, trap);
  Masters.SetSoldiers(kAttacker, 9000);
  for (int32_t g : MasterRecords[kAttacker].party)
    if (g >= 0) Generals.SetHp(g, 200, 1);
  siege::SiegeChoiceResources res;
  SiegeSetup.sides[0] = SiegeSide{};
  SiegeSetup.sides[0].master = kAttacker;
  SiegeSetup.sides[1] = SiegeSide{};
  SiegeSetup.sides[1].master = kOwner;
  // Pool row 0, lane 1; trap slot 0 to lane 0's spot, trap slot 1 to lane 1's spot; the bar.
  Script(Click(450, 160) + "+200 move 300 140\n+200 shot siege_attacker_held.tga\n" + Click(150, 77 + 47 + 25) +
         Click(48 + 5, 292 + 5) + Click(270 + 5, 83 + 5) + Click(48 + 26 + 5, 292 + 5) + Click(270 + 5, 83 + 47 + 5) +
         "+300 move 112 238\n+100 down left\n+100 move 150 238\n+100 move 190 238\n+100 up left\n"
         "+300 shot siege_attacker.tga\n" + Click(510, 555));
  ASSERT_EQ(siege::AttackerSetupScreen(res, kAttacker, city_), 1);
  const SiegeSide& a = SiegeSetup.sides[0];
  EXPECT_EQ(a.lanes[0], -1);
  EXPECT_GE(a.lanes[1], 0);
  EXPECT_EQ(a.laneTraps[0], trap);
  EXPECT_EQ(a.laneTraps[1], trap);
  EXPECT_GT(a.soldiers, 0);
  EXPECT_LT(a.soldiers, 9000);
  EXPECT_TRUE(Varied(Frame("siege_attacker.tga")));
  EXPECT_NE(Frame("siege_attacker.tga"), Frame("siege_attacker_held.tga"));
  // Committed: the general fights on lane 0 with lane 1's trap; lane 0's trap stays home.
  const int32_t general = a.lanes[1], committed = a.soldiers;
  siege::FillSiegeSide(kAttacker, city_, 0);
  EXPECT_EQ(a.lanes[0], general);
  EXPECT_EQ(a.laneTraps[0], trap);
  EXPECT_EQ(a.lanes[1], -1);
  EXPECT_EQ(a.laneTraps[1], -1);
  EXPECT_EQ(Masters.CountTraps(kAttacker), 1);
  EXPECT_EQ(Masters.GetSoldiers(kAttacker), 9000 - committed);
  // The owner's screen: a garrison general on his first lane, all the city's soldiers.
  MasterRecords[kAttacker].controller = CONTROL_COMPUTER;
  MasterRecords[kOwner].controller = CONTROL_LOCAL;
  for (int32_t g : CityRecords[city_].garrison)
    if (g >= 0) Generals.SetHp(g, 200, 1);
  Script(Click(450, 160) + Click(150, 344 + 25) + "+300 shot siege_defender.tga\n" + Click(510, 555));
  ASSERT_EQ(siege::DefenderSetupScreen(res, kAttacker, city_), 1);
  EXPECT_GE(SiegeSetup.sides[1].lanes[0], 0);
  EXPECT_EQ(SiegeSetup.sides[1].soldiers, Cities.GetCitySoldiers(city_));
  EXPECT_TRUE(Varied(Frame("siege_defender.tga")));
  EXPECT_EQ(SiegeSetup.sides[0].soldiers, committed) << "the owner's screen leaves the attacker's side as it is";
}

// A general with exactly 50 HP cannot be placed by the attacker; with 51 he can.
TEST_F(SiegeEntryTest, FiftyHpCannotBePlaced) {
  MasterRecords[kAttacker].controller = CONTROL_LOCAL;
  for (int32_t hp : {50, 51}) {
    SCOPED_TRACE(hp);
    for (int32_t g : MasterRecords[kAttacker].party)
      if (g >= 0) Generals.SetHp(g, hp, 1);
    siege::SiegeChoiceResources res;
    SiegeSetup.sides[0] = SiegeSide{};
    SiegeSetup.sides[0].master = kAttacker;
    // Try the first row onto lane 0, then Cancel (OK stays disabled without a general).
    Script(Click(450, 160) + Click(150, 77 + 25) + "+300 shot hp.tga\n" + Click(600, 555));
    EXPECT_EQ(siege::AttackerSetupScreen(res, kAttacker, city_), 0);
    EXPECT_EQ(SiegeSetup.sides[0].lanes[0] != -1, hp == 51);
  }
}

}  // namespace
