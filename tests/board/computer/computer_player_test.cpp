// The computer player: invariants of its weapon, soldier, general and building moves over many random
// states, and its choices at their thresholds, with the draws they make checked against a replay of
// the game's generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "board/board_globals.h"
#include "board/rules/rules.h"
#include "battles/battle_records.h"
#include "board/computer/computer_player.h"
#include "board/rules/game_checks.h"
#include "board/game_state.h"
#include "board/rules_fixture.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

namespace {

// The tests write a game state straight into the global record tables, run one computer move on it
// and read the tables back. StateBuilder makes the state from a seed, and a test then overwrites
// the few fields its rule depends on. The property tests repeat this over 1,000 seeds, while most
// threshold tests go through ExpectSameDraws, which compares both the answer and the number of
// draws. The builder has its own generator, apart from the game's, so SeedRandom alone fixes the
// draws of the move under test.
constexpr int kMasters = 4;

// A random but consistent game: four seated masters with parties, reserves, stored weapons, traps,
// blueprints and cards; cities with garrisons and buildings; item tables with random bonuses.
class StateBuilder {
 public:
  explicit StateBuilder(uint32_t seed) : rng_(seed) {}

  // Both bounds are included, which is why index picks end at COUNT - 1. The standard fixes the
  // sequence of mt19937 but not how the distribution maps it, so a seed printed by a failure names
  // the same state only with the same standard library.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // The order of the sections matters: the generals come last because their placing reads the city
  // owners and fills the garrisons. All picks share one generator, so a Pick added or removed here
  // changes everything drawn after it, and with it the states behind the fixed seeds of the
  // threshold tests.
  void Build() {
    rulestest::ClearRecordTables();
    for (int w = 0; w < WEAPON_COUNT; ++w) {
      WeaponRecords[w].forceBonus = Pick(0, 2) ? Pick(0, 20) : 0;
      WeaponRecords[w].intelligenceBonus = Pick(0, 2) ? Pick(0, 20) : 0;
    }
    for (int b = 0; b < BUILDING_COUNT; ++b) {
      BuildingRecords[b].tier = Pick(0, 3);
      // Three neighbouring kinds share a group: kinds 0, 1 and 2 are group 0, kinds 3, 4 and 5 are
      // group 1. The city loop below and the building checks of the city visit test both compare
      // these groups.
      BuildingRuleRecords[b].group = b / 3;
      BuildingRuleRecords[b].aiPower = Pick(0, 12);
    }
    for (int t = 0; t < TRAP_COUNT; ++t) TrapRecords[t].siegeSide = Pick(0, 3);
    for (int m = 0; m < kMasters; ++m) {
      SeatTable[m] = m;
      MasterRecord& r = MasterRecords[m];
      r.defined = r.inPlay = 1;
      r.controller = CONTROL_COMPUTER;
      NegatedSet(r.cash, Pick(0, 300000), CASH_MAX);
      NegatedSet(r.soldiers, Pick(0, 60000), SOLDIERS_MAX);
      // The count is drawn once, in the loop's initialiser. Slots fill from 0 without gaps and the
      // rest keep the -1 of the clear. The same weapon number may come up twice, so weapons must
      // be compared as lists with repeats, not as sets.
      for (int i = 0, n = Pick(0, 10); i < n; ++i) r.weapons[i] = Pick(0, WEAPON_COUNT - 1);
      for (int i = 0, n = Pick(0, 10); i < n; ++i) r.traps[i] = Pick(0, TRAP_COUNT - 1);
      for (int i = 0, n = Pick(0, 20); i < n; ++i) r.blueprints[i] = Pick(0, BUILDING_COUNT - 1);
      // The clear leaves 0 here, which is itself a cell number, so having no walk target has to be
      // written as -1.
      r.walkTarget = -1;
    }
    for (int g = 0; g < GENERAL_COUNT; ++g) {
      GeneralRecord& r = GeneralRecords[g];
      NegatedSet(r.maxHp, Pick(60, 200), STAT_MAX);
      // maxHp is stored with its sign flipped, so -r.maxHp gives the plain upper bound: a maximum
      // of 120 is held as -120 and hp is drawn from 0 to 120. This needs maxHp to be set first.
      NegatedSet(r.hp, Pick(0, -r.maxHp), STAT_MAX);
      NegatedSet(r.force, Pick(40, 200), STAT_MAX);
      NegatedSet(r.intelligence, Pick(40, 200), STAT_MAX);
      for (int k = 0; k < 3; ++k) NegatedSet(r.troopSkill[k], Pick(0, 200), STAT_MAX);
    }
    // Cities 0-15: every fourth one per master, a few without owner.
    for (int c = 0; c < 16; ++c) {
      CityRecord& r = CityRecords[c];
      r.exists = 1;
      // One city in five has no owner; the others go round the masters, so city 6 belongs to
      // master 2. Master m can therefore own only cities m, m + 4, m + 8 and m + 12, and the
      // placing of generals below picks from that series.
      r.owner = Pick(0, 4) == 4 ? -1 : c % kMasters;
      NegatedSet(r.development, Pick(0, 100000), DEVELOPMENT_MAX);
      r.garrisonCap = Pick(0, 20000);
      NegatedSet(r.soldiers, Pick(0, r.garrisonCap), CITY_SOLDIERS_MAX);
      CitySiteRecords[c].slotCount = Pick(0, 3);
      CitySiteRecords[c].cityType = Pick(0, 2);
      for (int s = 0; s < CitySiteRecords[c].slotCount; ++s) {
        const int kind = Pick(0, BUILDING_COUNT - 1);
        bool sameGroup = false;
        // Only the slots before s are compared, as later ones are still empty. The test for -1 has
        // to come first, because an empty slot would index in front of the rule table.
        for (int o = 0; o < s; ++o)
          sameGroup |= r.buildings[o] != -1 && BuildingRuleRecords[r.buildings[o]].group == BuildingRuleRecords[kind].group;
        // The coin is tossed before sameGroup is looked at, so the number of picks does not depend
        // on the outcome. A slot left empty may be followed by a filled one, which gives the
        // building moves lists with gaps.
        if (Pick(0, 1) && !sameGroup) r.buildings[s] = kind;
      }
    }
    // Generals: master m's own general is 10 m (a lord in party slot 0); the next ones in random places.
    int g = 0;
    // g runs on from one master to the next: if master 0 gets five followers he has generals 0 to
    // 5, and master 1's own general is 6. Four masters with at most 15 generals use numbers 0 to
    // 59, so the tests that need an untouched general take 60 or higher.
    for (int m = 0; m < kMasters; ++m) {
      MasterRecords[m].ownGeneral = g;
      Join(g++, m, PLACE_PARTY, true);
      for (int i = 0, n = Pick(0, 14); i < n; ++i) {
        // The picked place is only a wish. A full party, a city that is not his or a full garrison
        // sends the general to the reserve instead, so no slot list is overfilled and no garrison
        // stands in an unowned city.
        const int where = Pick(0, 2);
        const int city = m + kMasters * Pick(0, 3);
        if (where == 0 && Masters.CountParty(m) < PARTY_SLOTS)
          Join(g, m, PLACE_PARTY, false);
        else if (where == 1 && CityRecords[city].owner == m && Cities.CountGarrison(city) < GARRISON_SLOTS)
          Join(g, m, city, false);
        else
          Join(g, m, PLACE_RESERVE, false);
        // One follower in three carries a weapon. The master's own general starts unarmed, because
        // g has already moved past him.
        if (Pick(0, 2) == 0) GeneralRecords[g].weapon = Pick(0, WEAPON_COUNT - 1);
        ++g;
      }
    }
    GameState.DayCounter = Pick(0, 600);
  }

 private:
  // A general's place is recorded twice, in his own record and in the slot list of the party or
  // garrison, and both must agree for the invariant check to pass. A place of 0 or more is a city
  // number; party and reserve are marked by other values, and the reserve has no list to fill.
  void Join(int g, int m, int place, bool lord) {
    GeneralRecord& r = GeneralRecords[g];
    r.owner = m;
    r.place = place;
    r.lord = lord;
    if (place == PLACE_PARTY) AddToSlots(MasterRecords[m].party, PARTY_SLOTS, g);
    if (place >= 0) AddToSlots(CityRecords[place].garrison, GARRISON_SLOTS, g);
  }
  std::mt19937 rng_;
};

// Every weapon the master owns, stored or carried, sorted.
std::vector<int32_t> WeaponsOf(int m) {
  // Sorting makes two results equal when they hold the same weapons the same number of times,
  // whoever carries them. Generals count wherever they stand, in party, garrison or reserve.
  std::vector<int32_t> all;
  for (int32_t w : MasterRecords[m].weapons)
    if (w != -1) all.push_back(w);
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (GeneralRecords[g].owner == m && GeneralRecords[g].weapon != -1) all.push_back(GeneralRecords[g].weapon);
  std::sort(all.begin(), all.end());
  return all;
}

class ComputerPlayerTest : public ::testing::Test {
 protected:
  // The tables are global and outlive a test. ClearRecordTables does not touch AiSiegeIntent, so
  // an intent left set here would reach the next test even after a new Build.
  void TearDown() override {
    for (int& s : SeatTable) s = -1;
    AiSiegeIntent = 0;
  }
};

TEST_F(ComputerPlayerTest, WeaponMovesKeepEveryWeapon) {
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    StateBuilder b(seed);
    b.Build();
    SeedRandom(seed);
    const int m = b.Pick(0, kMasters - 1);
    const std::vector<int32_t> before = WeaponsOf(m);
    // Odd seeds redistribute what the master has; even seeds play a store visit, which ends with
    // its own comparison and skips the checks at the bottom of the loop.
    if (seed % 2) {
      Computer.DistributeWeaponsAi(m);
    } else {
      // A store visit gathers every weapon he has, adds what he bought while some general is
      // unarmed, and hands the list over.
      std::vector<int32_t> list;
      // The weapons are taken by reference and their slots emptied on the way. If they stayed in
      // place, they would be counted twice after the list is handed over.
      for (int32_t& w : MasterRecords[m].weapons) {
        if (w != -1) list.push_back(w);
        w = -1;
      }
      int32_t generals[GENERAL_COUNT];
      const int n = Masters.ListGenerals(m, generals, 1);
      for (int i = 0; i < n; ++i) {
        int32_t& w = GeneralRecords[generals[i]].weapon;
        if (w != -1) list.push_back(w);
        w = -1;
      }
      while (static_cast<int>(list.size()) < n && b.Pick(0, 3)) list.push_back(b.Pick(0, WEAPON_COUNT - 1));
      // The call gets a pointer to the list itself and could reorder or change it, so the expected
      // contents are copied beforehand.
      std::vector<int32_t> expected = list;
      std::sort(expected.begin(), expected.end());
      Computer.PlaceBoughtWeaponsAi(m, list.data(), static_cast<int32_t>(list.size()));
      ASSERT_EQ(WeaponsOf(m), expected) << "seed " << seed;
      continue;
    }
    ASSERT_EQ(WeaponsOf(m), before) << "seed " << seed;
    ASSERT_LE(Masters.CountWeapons(m), WEAPON_SLOTS);
    // A force weapon reaches a general of force 190 or more only when every weaker general is armed.
    bool weakUnarmed = false;
    // This looks at the state after the move. One unarmed general with force under 190 is enough
    // to forbid a force weapon in the hands of a strong one; weapons without a force bonus are
    // exempt from the rule.
    for (int g = 0; g < GENERAL_COUNT; ++g)
      if (GeneralRecords[g].owner == m && Generals.GetForce(g, 0) < 190 && GeneralRecords[g].weapon == -1) weakUnarmed = true;
    for (int g = 0; g < GENERAL_COUNT; ++g) {
      const int32_t w = GeneralRecords[g].weapon;
      if (GeneralRecords[g].owner == m && w != -1 && Generals.GetForce(g, 0) >= 190 && WeaponRecords[w].forceBonus > 0) {
        ASSERT_FALSE(weakUnarmed) << "seed " << seed << " general " << g;
      }
    }
    ASSERT_EQ(CheckGameInvariants(), "") << "seed " << seed;
  }
}

TEST_F(ComputerPlayerTest, CityVisitKeepsRecordsConsistent) {
  // The counters add up over all seeds, and Build does not reset them. They are cleared once here
  // so that the two closing checks speak of this test alone.
  ComputerCounts = ComputerPlayCounts{};
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    StateBuilder b(seed);
    b.Build();
    SeedRandom(seed);
    const int m = b.Pick(0, kMasters - 1);
    // The city comes from the series the builder reserves for m, so it is his or nobody's. An
    // unowned one starts with an empty garrison.
    const int city = m + kMasters * b.Pick(0, 3);
    if (CityRecords[city].owner != m) CityRecords[city].owner = -1;
    ASSERT_EQ(CheckGameInvariants(), "") << "seed " << seed;

    // Generals: places agree with the lists, garrisons of at most five, best force and intelligence kept.
    // Without more than three generals besides his own nobody is stationed.
    const int followers = Masters.CountGenerals(m, 0);
    std::vector<int32_t> garrisonBefore(std::begin(CityRecords[city].garrison), std::end(CityRecords[city].garrison));
    const int64_t stationsBefore = ComputerCounts.stations;
    Computer.ArrangeCityGeneralsAi(m, city);
    // The count takes only generals new to the garrison.
    int64_t newcomers = 0;
    // With generals 5 and 9 before and 9 and 12 after, only 12 is new and the counter must rise by
    // 1. General 9 stayed and 5 left, and neither counts as a station.
    for (int32_t g : CityRecords[city].garrison)
      newcomers += g != -1 && std::find(garrisonBefore.begin(), garrisonBefore.end(), g) == garrisonBefore.end();
    ASSERT_EQ(ComputerCounts.stations - stationsBefore, newcomers) << "seed " << seed;
    // Generals may have been stationed in a city without owner. The test makes m the owner before
    // the records are checked, so that garrison and owner agree.
    if (CityRecords[city].owner == -1 && Cities.CountGarrison(city) > 0) CityRecords[city].owner = m;
    ASSERT_EQ(CheckGameInvariants(), "") << "seed " << seed;
    ASSERT_LE(Cities.CountGarrison(city), GARRISON_SLOTS);
    if (followers <= 3) { ASSERT_EQ(Cities.CountGarrison(city), 0) << "seed " << seed; }

    // Soldiers: the total is kept whenever the city's cap (set anew from its development) can hold
    // all of them; above that the cap clips the city's share.
    const int64_t total = int64_t{Masters.GetSoldiers(m)} + Cities.GetCitySoldiers(city);
    // This must be worked out before the call, which changes both numbers. The city's soldiers are
    // stored negated, hence the minus sign. With 30,000 men, 2,000 in the city and a capacity of
    // 20,000 the sum does not fit, and the total is not compared.
    const bool fits = -int64_t{CityRecords[city].soldiers} + Masters.GetSoldiers(m) <= Cities.GetCapacity(city);
    Computer.AdjustGarrisonSoldiersAi(m, city);
    const int64_t after = int64_t{Masters.GetSoldiers(m)} + Cities.GetCitySoldiers(city);
    if (fits) { ASSERT_EQ(after, total) << "seed " << seed; }
    ASSERT_LE(Cities.GetCitySoldiers(city), Cities.GetGarrisonCap(city)) << "seed " << seed;

    // Building: never beyond the city's slots, never two of one group.
    if (Cities.CountGarrison(city) > 0) {
      CityRecords[city].owner = m;
      std::vector<int32_t> buildingsBefore(std::begin(CityRecords[city].buildings), std::end(CityRecords[city].buildings));
      const int64_t buildsBefore = ComputerCounts.builds;
      Computer.AiBuildInCity(m, city);
      // One building put up counts once; one taken down counts nothing (slots may close up).
      int64_t added = 0;
      for (int kind = 0; kind < BUILDING_COUNT; ++kind) {
        // Counting by kind ignores the slot a building stands in. From 4, 7, empty to 7, 9, empty,
        // kind 4 gives -1, which is raised to 0, kind 7 gives 0 and kind 9 gives 1, so one build
        // is expected.
        const auto after = std::count(std::begin(CityRecords[city].buildings), std::end(CityRecords[city].buildings), kind);
        added += std::max<int64_t>(0, after - std::count(buildingsBefore.begin(), buildingsBefore.end(), kind));
      }
      ASSERT_EQ(ComputerCounts.builds - buildsBefore, added) << "seed " << seed;
      const int slots = CitySiteRecords[city].slotCount;
      for (int s = slots; s < BUILDING_SLOTS; ++s) ASSERT_EQ(CityRecords[city].buildings[s], -1);
      ASSERT_LE(Cities.CountCityBuildings(city), slots);
      for (int i = 0; i < slots; ++i)
        for (int j = i + 1; j < slots; ++j) {
          const int32_t x = CityRecords[city].buildings[i], y = CityRecords[city].buildings[j];
          if (x != -1 && y != -1 && x != y) { ASSERT_NE(BuildingRuleRecords[x].group, BuildingRuleRecords[y].group); }
        }
    }
    ASSERT_EQ(CheckGameInvariants(), "") << "seed " << seed;
  }
  // The states do station and build, so the counts above were tried.
  EXPECT_GT(ComputerCounts.stations, 0);
  EXPECT_GT(ComputerCounts.builds, 0);
}

TEST_F(ComputerPlayerTest, BestForceAndIntelligenceStayWithTheMaster) {
  StateBuilder b(7);
  b.Build();
  const int m = 0, city = 0;
  CityRecords[city].owner = m;
  // Ten more reserves lift him well above three followers, so the city does get a garrison.
  // Without that, the two checks on generals 25 and 26 would hold for the wrong reason.
  for (int g = 20; g < 30; ++g) {
    GeneralRecords[g].owner = m;
    GeneralRecords[g].place = PLACE_RESERVE;
  }
  // 200 is the top of the builder's range for both values, so no other general of his can beat
  // these two.
  NegatedSet(GeneralRecords[25].force, 200, STAT_MAX);
  NegatedSet(GeneralRecords[26].intelligence, 200, STAT_MAX);
  Computer.ArrangeCityGeneralsAi(m, city);
  EXPECT_GT(Cities.CountGarrison(city), 0);
  EXPECT_NE(GeneralRecords[25].place, city);
  EXPECT_NE(GeneralRecords[26].place, city);
}

TEST_F(ComputerPlayerTest, FewReservesLeaveTheCityWithoutOwner) {
  StateBuilder b(3);
  b.Build();
  const int m = 1, city = 1;
  CityRecords[city].owner = m;
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (GeneralRecords[g].owner == m && !GeneralRecords[g].lord) {
      // The general is taken off his list while his place still tells which list that is;
      // resetting the place first would leave his number behind in the garrison or party.
      if (GeneralRecords[g].place >= 0) RemoveSlotAt(CityRecords[GeneralRecords[g].place].garrison, GARRISON_SLOTS,
                                                     FindInSlots(CityRecords[GeneralRecords[g].place].garrison, GARRISON_SLOTS, g));
      if (GeneralRecords[g].place == PLACE_PARTY)
        RemoveSlotAt(MasterRecords[m].party, PARTY_SLOTS, FindInSlots(MasterRecords[m].party, PARTY_SLOTS, g));
      GeneralRecords[g].owner = OWNER_NONE;
      GeneralRecords[g].place = PLACE_RESERVE;
    }
  // Three reserves besides the lord are the largest number with which nobody is stationed. The
  // visit must then give the city up and hand its 700 soldiers back to the master.
  for (int g = 170; g < 173; ++g) GeneralRecords[g].owner = m, GeneralRecords[g].place = PLACE_RESERVE;
  Cities.SetCitySoldiers(city, 700);
  const int32_t soldiers = Masters.GetSoldiers(m);
  Computer.AiVisitOwnCity(m, city);
  EXPECT_EQ(CityRecords[city].owner, -1);
  EXPECT_EQ(Cities.GetCitySoldiers(city), 0);
  EXPECT_EQ(Masters.GetSoldiers(m), soldiers + 700);
  EXPECT_EQ(CheckGameInvariants(), "");
}

// ---- Choices at their thresholds -------------------------------------------------------------------

// What the choice does with the generator seeded so; the replay gives the same outcome from the draws
// the rule says it makes.
void ExpectSameDraws(const std::function<int32_t()>& choice, const std::function<int32_t()>& replay) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SeedRandom(seed);
    const int32_t got = choice();
    // One extra draw shows where the generator stands. If the choice took two draws and the replay
    // one, this compares the third number with the second, which is bound to differ for some of
    // the 200 seeds. The choice runs 200 times on the same state, so it must not change anything
    // its own answer depends on.
    const int32_t next = RandomBelow(32768);
    SeedRandom(seed);
    const int32_t want = replay();
    ASSERT_EQ(got, want) << "seed " << seed;
    ASSERT_EQ(next, RandomBelow(32768)) << "seed " << seed << ": another number of draws";
  }
}

TEST_F(ComputerPlayerTest, FieldWarDefenceOfSmallCities) {
  StateBuilder b(11);
  b.Build();
  const int city = 4;
  CityRecords[city].garrisonCap = 5000;
  CityRecords[city].owner = 0;
  NegatedSet(CityRecords[city].development, DEVELOPMENT_MAX, DEVELOPMENT_MAX);
  const int32_t leader = CityRecords[city].garrison[0] != -1 ? CityRecords[city].garrison[0] : 60;
  GeneralRecords[leader].owner = CityRecords[city].owner;
  GeneralRecords[leader].place = city;
  CityRecords[city].garrison[0] = leader;
  NegatedSet(GeneralRecords[leader].hp, std::min(90, Generals.GetMaxHp(leader, 0)), STAT_MAX);
  NegatedSet(GeneralRecords[leader].maxHp, 200, STAT_MAX);
  NegatedSet(GeneralRecords[leader].hp, 200, STAT_MAX);
  // 200 and 799 are the ends of the band where the draw decides. At 199 and 800 the outcome is
  // fixed but a number is still drawn, and at 90 none is. The leader's health is held at 200, so
  // the rows differ in soldiers alone.
  struct Row {
    int32_t soldiers;
    int draws;    // draws the rule makes
    int32_t meets;  // -1: by the draw (6 in 10)
  } rows[] = {{90, 0, 0}, {150, 1, 0}, {199, 1, 0}, {200, 1, -1}, {799, 1, -1}, {800, 1, 1}, {1000, 1, 1}, {4000, 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.soldiers);
    Cities.SetCitySoldiers(city, row.soldiers);
    // Both sides are reused for all 200 seeds. The call has to write the defender's leader whether
    // he meets the attacker or not, or the answer of the seed before would show through.
    FieldWarSide attacker{}, defender{};
    attacker.leader = -1;
    int met = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      SeedRandom(seed);
      Computer.FillFieldWarDefenceAi(city, &attacker, &defender);
      const int32_t next = RandomBelow(32768);
      SeedRandom(seed);
      const int32_t draw = row.draws ? RandomBelow(10) : -1;
      ASSERT_EQ(next, RandomBelow(32768));
      const bool meets = defender.leader != -1;
      met += meets;
      if (row.meets == -1) ASSERT_EQ(meets, draw < 6);
      else ASSERT_EQ(meets, row.meets == 1);
      // The field takes at most 1,000 men: a city with 4,000 reports 1,000, one with 90 reports
      // 90. This holds even when the defender stays away.
      ASSERT_EQ(defender.soldiers, std::min(row.soldiers, 1000));
    }
  }
}

TEST_F(ComputerPlayerTest, DuelDefenderAtSixtyHpStaysOneTimeInThree) {
  StateBuilder b(5);
  b.Build();
  const int city = 8;
  std::fill(std::begin(CityRecords[city].garrison), std::end(CityRecords[city].garrison), -1);
  CityRecords[city].garrison[0] = 100;
  NegatedSet(GeneralRecords[100].maxHp, 200, STAT_MAX);
  for (int32_t hp : {45, 60, 75}) {
    SCOPED_TRACE(hp);
    NegatedSet(GeneralRecords[100].hp, hp, STAT_MAX);
    // At 45 HP he is refused and at 75 he is sent, both without a draw. At 60 one number below 3
    // is drawn and only 0 sends him, so the short-circuit in the replay is what keeps the draw
    // count right.
    ExpectSameDraws(
        [&] {
          int32_t out;
          Computer.ChooseDuelDefenderAi(city, -1, &out);
          return out;
        },
        [&] { return hp < 50 ? -1 : (hp < 70 && RandomBelow(3) != 0 ? -1 : 100); });
  }
}

TEST_F(ComputerPlayerTest, DuelAttackerWithoutPartyGivesUp) {
  StateBuilder b(9);
  b.Build();
  std::fill(std::begin(MasterRecords[2].party), std::end(MasterRecords[2].party), -1);
  // The start value is neither -1 nor a general of the emptied party, so the check proves that the
  // call wrote the answer.
  int32_t out = 5;
  Computer.ChooseDuelGeneralAi(2, 0, &out);
  EXPECT_EQ(out, -1);
  // A lone wounded lord is still sent once the floor has come down to him.
  MasterRecords[2].party[0] = 40;
  GeneralRecords[40].lord = 1;
  NegatedSet(GeneralRecords[40].hp, 10, STAT_MAX);
  Computer.ChooseDuelGeneralAi(2, 0, &out);
  EXPECT_EQ(out, 40);
}

TEST_F(ComputerPlayerTest, SiegeIntentAnswersSiegeOnceAndClears) {
  StateBuilder b(2);
  b.Build();
  AiSiegeIntent = 1;
  SeedRandom(1);
  EXPECT_EQ(Computer.ChooseWalkByAction(0, 1), 2);
  EXPECT_EQ(AiSiegeIntent, 0);
}

TEST_F(ComputerPlayerTest, WeakPartyPaysOrFightsByTheFallback) {
  StateBuilder b(4);
  b.Build();
  const int m = 0, city = 1;
  // Every party general below 55 HP: no field war and no siege weight.
  for (int32_t g : MasterRecords[m].party)
    if (g != -1) NegatedSet(GeneralRecords[g].hp, 30, STAT_MAX);
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    SeedRandom(seed);
    const int32_t a = Computer.ChooseWalkByAction(m, city);
    ASSERT_TRUE(a == 0 || a == 3) << "seed " << seed << " action " << a;
  }
}

TEST_F(ComputerPlayerTest, SiegeAttackerTenTimesStrongerUsesOneTrapLane) {
  StateBuilder b(6);
  b.Build();
  const int m = 1, city = 2;
  Cities.SetCitySoldiers(city, 100);
  CityRecords[city].defence = 0;
  Masters.SetSoldiers(m, 50000);
  // Three traps with the same side and three generals at full health are at hand. Lanes 1 and 2
  // staying empty is therefore owed to the odds of 50,000 against 100, not to a lack of traps.
  for (int i = 0; i < 3; ++i) MasterRecords[m].traps[i] = i;
  for (int t = 0; t < 3; ++t) TrapRecords[t].siegeSide = 1;
  for (int i = 0; i < 3; ++i) {
    const int g = 150 + i;
    GeneralRecords[g].owner = m;
    NegatedSet(GeneralRecords[g].maxHp, 200, STAT_MAX);
    NegatedSet(GeneralRecords[g].hp, 200, STAT_MAX);
    // Clearing the last three slots makes room even in a full party. PackParty then closes the
    // gaps before the new generals are added.
    MasterRecords[m].party[PARTY_SLOTS - 1 - i] = -1;
  }
  Masters.PackParty(m);
  for (int i = 0; i < 3; ++i) {
    GeneralRecords[150 + i].place = PLACE_PARTY;
    AddToSlots(MasterRecords[m].party, PARTY_SLOTS, 150 + i);
  }
  SiegeSide side{};
  EXPECT_EQ(Computer.FillSiegeAttackAi(m, city, &side), 50000);
  EXPECT_NE(side.laneTraps[0], -1);
  EXPECT_EQ(side.laneTraps[1], -1);
  EXPECT_EQ(side.laneTraps[2], -1);
}

TEST_F(ComputerPlayerTest, SupportingChecksAtTheirThresholds) {
  StateBuilder b(8);
  b.Build();
  const int m = 3;
  // The rows come in pairs around a limit. With 12,000 cash, 1,999 soldiers ask for a draft and
  // 3,001 do not; with 80,000 cash, 19,999 soldiers leave it to one draw in three and 27,000
  // refuse. Only the row marked -1 may use the generator.
  struct Row {
    int32_t cash, soldiers;
    int32_t draft;  // -1: chance(3)
  } rows[] = {{11999, 100, 0}, {12000, 3001, 0}, {12000, 1999, 1}, {100001, 25000, 1}, {80000, 19999, -1}, {80000, 27000, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cash);
    Masters.SetCash(m, row.cash);
    Masters.SetSoldiers(m, row.soldiers);
    ExpectSameDraws([&] { return ComputerChoice.WantsSoldierDraftAi(m); },
                    [&] { return row.draft == -1 ? int32_t{RandomBelow(3) == 0} : row.draft; });
  }
}

TEST_F(ComputerPlayerTest, AverageCashCardAtItsThresholds) {
  StateBuilder b(12);
  b.Build();
  for (int m = 0; m < kMasters; ++m) {
    for (int32_t g : MasterRecords[m].party)
      if (g != -1) NegatedSet(GeneralRecords[g].hp, Generals.GetMaxHp(g, 0), STAT_MAX);
    Masters.SetCash(m, 20000);
  }
  // Average of 20,000 x 3 + own over four masters: own 6,000 gives 16,500, 10,500 below it.
  struct Row {
    int32_t own;
    int32_t bound;  // 0: always, -1: never
  } rows[] = {{6000, 0}, {15333, 10}, {17000, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.own);
    Masters.SetCash(0, row.own);
    ExpectSameDraws([&] { return ComputerChoice.RunMethodCheck(38, 0); },
                    [&] { return row.bound == 0 ? 1 : (row.bound < 0 ? 0 : int32_t{RandomBelow(row.bound) == 0}); });
  }
}

TEST_F(ComputerPlayerTest, ProtectionQuestions) {
  // Below 3 the answer is no and nothing is drawn. A chance of 3 draws below 2 and protects half
  // the time; a chance of 6 draws below 5 and protects four times in five.
  for (int32_t chance : {0, 2, 3, 6}) {
    SCOPED_TRACE(chance);
    MethodRecords[20].aiChance = chance;
    ExpectSameDraws([] { return ComputerChoice.AiProtectAgainstCityMethod(-1, 20); },
                    [&] { return chance >= 3 ? int32_t{RandomBelow(chance - 1) != 0} : 0; });
  }
  // In a net game the answer is yes even with a chance of 0. The flag is put back at once because
  // the fixture's TearDown leaves it alone.
  NetGameFlag = 1;
  MethodRecords[13].aiChance = 0;
  EXPECT_EQ(ComputerChoice.AiProtectAgainstMasterMethod(-1, 13), 1);
  NetGameFlag = 0;
  EXPECT_EQ(ComputerChoice.AiProtectAgainstMasterMethod(-1, 13), 0);
}

TEST_F(ComputerPlayerTest, CardUseWithoutChecksDrawsItsBoundAndChangesNothing) {
  StateBuilder b(13);
  b.Build();
  const int m = 2;
  const int32_t hand[] = {6, 30, 32, 33};
  for (int i = 0; i < METHOD_SLOTS; ++i) MasterRecords[m].methods[i] = i < 4 ? hand[i] : -1;
  for (int32_t card : hand) MethodRecords[card].boardUse = -1;
  // The copies are taken after the hand is set up, so the byte comparison below sees only what the
  // card use itself changed.
  MasterRecord masters[MASTER_COUNT];
  GeneralRecord generals[GENERAL_COUNT];
  std::memcpy(masters, MasterRecords, sizeof masters);
  std::memcpy(generals, GeneralRecords, sizeof generals);
  ExpectSameDraws(
      [&] {
        AiUseMethod(m);
        return 0;
      },
      [] {
        // Both sides return 0, so the comparison rests on the generator's position alone: 4 x 4 +
        // 1 = 17 draws for the four cards.
        for (int i = 0; i < 4 * 4 + 1; ++i) RandomBelow(4);
        return 0;
      });
  EXPECT_EQ(std::memcmp(masters, MasterRecords, sizeof masters), 0);
  EXPECT_EQ(std::memcmp(generals, GeneralRecords, sizeof generals), 0);
  // Barred cards: no draw at all.
  MasterRecords[m].cardsBarred = 1;
  ExpectSameDraws(
      [&] {
        AiUseMethod(m);
        return 0;
      },
      [] { return 0; });
}

TEST_F(ComputerPlayerTest, OpenGateAnswer) {
  StateBuilder b(14);
  b.Build();
  const int m = 1;
  Masters.SetSoldiers(m, 3000);
  // The cash left after the cost must reach 15,000 to 19,000, depending on the draw. 19,000 -
  // 1,000 = 18,000 passes for draws 0 to 3 and fails for 4. 30,000 passes whatever is drawn, but
  // the draw is still made; 4,000 is refused before it.
  struct Row {
    int32_t cash, cost;
    bool drawn;
  } rows[] = {{10000, 6000, false}, {40000, 10000, true}, {19000, 1000, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cash);
    Masters.SetCash(m, row.cash);
    const int32_t people = Masters.CountParty(m) + Masters.CountReserveGenerals(m);
    ExpectSameDraws([&] { return Computer.WantsOpenGateAi(m, row.cost); },
                    [&] {
                      if (!row.drawn) return 0;
                      if (row.cash - row.cost < 15000 + RandomBelow(5) * 1000) return 0;
                      return people > 4 ? 1 : 0;
                    });
  }
}

// ---- Every yes/no question and want check at its threshold -----------------------------------------

// The master's party: generals 150, 151, ... with 100 max HP and these HP, nothing else.
void SetParty(int m, std::initializer_list<int32_t> hps) {
  // The old party goes to the reserve and stays his, so repeated calls do not lose generals. With
  // a maximum of 100 the HP figures can be read as percentages, and the weapon is removed so that
  // no bonus of its own comes in.
  for (int32_t& g : MasterRecords[m].party) {
    if (g != -1) GeneralRecords[g].place = PLACE_RESERVE;
    g = -1;
  }
  int slot = 0;
  for (int32_t hp : hps) {
    const int g = 150 + slot;
    GeneralRecords[g].owner = m;
    GeneralRecords[g].place = PLACE_PARTY;
    GeneralRecords[g].weapon = -1;
    NegatedSet(GeneralRecords[g].maxHp, 100, STAT_MAX);
    NegatedSet(GeneralRecords[g].hp, hp, STAT_MAX);
    MasterRecords[m].party[slot++] = g;
  }
}

// Takes exactly one draw. In a rule such as Chance(4) || Chance(3) the second draw happens only
// when the first fails, so the order of the terms is part of what is tested; that rule says yes
// half the time, 1/4 + 3/4 x 1/3.
bool Chance(int32_t n) { return RandomBelow(static_cast<uint32_t>(n)) == 0; }
int32_t Draw(int32_t n) { return RandomBelow(static_cast<uint32_t>(n)); }

struct ThresholdRow {
  const char* what;
  std::function<void()> set;
  std::function<int32_t()> ask;
  std::function<int32_t()> rule;  // the answer from the draws the rule makes, in its order
};

TEST_F(ComputerPlayerTest, QuestionsAndWantChecksAtTheirThresholds) {
  StateBuilder b(21);
  b.Build();
  const int m = 1, city = 2, owner = 3;
  CityRecords[city].owner = owner;
  // Without defence the city's strength equals its soldiers, which makes B a round 1,000 for the
  // rows below. The cap is raised first so that it cannot cut the soldiers down.
  CityRecords[city].defence = 0;
  CityRecords[city].garrisonCap = 20000;
  Cities.SetCitySoldiers(city, 1000);  // B = 1,000
  ASSERT_EQ(Cities.GetCityStrength(city), 1000);
  Masters.SetCash(owner, 3000);
  SetParty(m, {100, 50, 50, 50});
  const int32_t toll = ComputeToll(m, city);
  ASSERT_GT(toll, 0);
  auto forcePay = [&] { return ComputerChoice.AiPlayForcePayCard(m, city); };
  auto freePass = [&] { return ComputerChoice.AiPlayFreePassCard(m, city); };
  auto eventBlock = [&] { return ComputerChoice.AiPlayEventBlockCard(m); };
  // The card is captured by value because the parameter is gone once want returns; everything else
  // refers to locals that live as long as the rows.
  auto want = [&](int32_t card) { return [&, card] { return ComputerChoice.RunMethodCheck(card, m); }; };
  // The master himself has 0 soldiers, so his gap is the mean itself. Others at 6,668 give 5,001;
  // 6,667 gives 5,000 after rounding down and a bound of 10 - 5 = 5; 2,668 gives 2,001 and a bound
  // of 8; 2,667 gives 2,000, where the card is no longer wanted.
  auto soldiersAround = [&](int32_t others) {  // the four masters' mean is 3 x others / 4
    for (int x = 0; x < kMasters; ++x) Masters.SetSoldiers(x, x == m ? 0 : others);
  };
  // The rows build on one another: a row sets only what differs from the row before and keeps the
  // rest, as A = 4B keeps the 9,000,000 cash of the first row. Moving or removing a row can change
  // what later ones test.
  const ThresholdRow rows[] = {
      // Card 32: 4B < A, or the passer short of the toll, or 3B < A and chance(4), or the owner at
      // 2,999 or less, or chance(3).
      {"force pay, A = 4B + 1", [&] { Masters.SetSoldiers(m, 4001), Masters.SetCash(m, 9000000); }, forcePay,
       [] { return 1; }},
      {"force pay, A = 4B", [&] { Masters.SetSoldiers(m, 4000); }, forcePay,
       [] { return int32_t{Chance(4) || Chance(3)}; }},
      {"force pay, A = 3B", [&] { Masters.SetSoldiers(m, 3000); }, forcePay, [] { return int32_t{Chance(3)}; }},
      {"force pay, owner at 2,999", [&] { Masters.SetCash(owner, 2999); }, forcePay, [] { return 1; }},
      {"force pay, passer one short of the toll", [&] { Masters.SetCash(owner, 3000), Masters.SetCash(m, toll - 1); },
       forcePay, [] { return 1; }},
      // Card 34: 10B < A and a draw skip it; short of cash / 10 and A < 6B play it; else a party under
      // 4, cash / 5 short, or chance(5).
      {"free pass, A = 10B + 1", [&] { Masters.SetSoldiers(m, 10001), Masters.SetCash(m, 10 * toll); }, freePass,
       [] { return Draw(2) != 0 ? 0 : int32_t{Chance(5)}; }},
      {"free pass, A = 10B, cash / 10 one short", [&] { Masters.SetSoldiers(m, 10000), Masters.SetCash(m, 10 * toll - 1); },
       freePass, [] { return int32_t{Chance(5)}; }},
      {"free pass, A = 6B - 1, cash / 10 one short", [&] { Masters.SetSoldiers(m, 5999); }, freePass, [] { return 1; }},
      {"free pass, A = 6B - 1, cash / 10 at the toll", [&] { Masters.SetCash(m, 10 * toll); }, freePass,
       [] { return int32_t{Chance(5)}; }},
      {"free pass, party of 3", [&] { SetParty(m, {100, 50, 50}); }, freePass, [] { return 1; }},
      // Card 37: cash under 10,000, soldiers under 5,000, or chance(3).
      {"event block, 10,000 and 5,000", [&] { SetParty(m, {100, 50, 50, 50}), Masters.SetCash(m, 10000), Masters.SetSoldiers(m, 5000); },
       eventBlock, [] { return int32_t{Chance(3)}; }},
      {"event block, cash 9,999", [&] { Masters.SetCash(m, 9999); }, eventBlock, [] { return 1; }},
      {"event block, soldiers 4,999", [&] { Masters.SetCash(m, 10000), Masters.SetSoldiers(m, 4999); }, eventBlock,
       [] { return 1; }},
      // Cards 1-3 need a party general above 80 % HP.
      {"card 3, best 81 %", [&] { SetParty(m, {81, 50}); }, want(3), [] { return 1; }},
      {"card 1, best 81 %", [] {}, want(1), [] { return int32_t{Chance(3)}; }},
      {"card 3, best 80 %", [&] { SetParty(m, {80, 50}); }, want(3), [] { return 0; }},
      {"card 1, best 80 %", [] {}, want(1), [] { return 0; }},
      {"card 2, 15 cards", [&] {
         SetParty(m, {100});
         // Ten cards here and five war cards make 15, the last count at which card 2 is still
         // considered. The next row adds the sixteenth. Any number other than -1 fills a slot, so
         // card 0 serves for all of them.
         for (int i = 0; i < 10; ++i) MasterRecords[m].methods[i] = 0;
         for (int i = 0; i < 10; ++i) MasterRecords[m].warMethods[i] = i < 5 ? 0 : -1;
       }, want(2), [] { return int32_t{Chance(5)}; }},
      {"card 2, 16 cards", [&] { MasterRecords[m].warMethods[5] = 0; }, want(2), [] { return 0; }},
      // Card 39: soldiers 5,000 below the mean: always; 2,000 to 5,000 below: chance(10 - gap / 1,000).
      {"card 39, 5,001 below", [&] { soldiersAround(6668); }, want(39), [] { return 1; }},
      {"card 39, 5,000 below", [&] { soldiersAround(6667); }, want(39), [] { return int32_t{Chance(5)}; }},
      {"card 39, 2,001 below", [&] { soldiersAround(2668); }, want(39), [] { return int32_t{Chance(8)}; }},
      {"card 39, 2,000 below", [&] { soldiersAround(2667); }, want(39), [] { return 0; }},
      // Card 9: a party general under 60 % is healed at once, one under 70 % by chance(5).
      {"card 9, 59 %", [&] { SetParty(m, {100, 59, 65}); }, want(9), [] { return 151; }},
      {"card 9, 60 %", [&] { SetParty(m, {100, 60, 65}); }, want(9), [] { return Chance(5) ? 151 : -1; }},
      {"card 9, 70 %", [&] { SetParty(m, {100, 70, 75}); }, want(9), [] { return -1; }},
  };
  // The setting is applied once per row, outside the loop over the seeds, so the questions must
  // leave the state as they found it. The card 9 rows answer with a general's number: 151 is the
  // second in the party, the one with the lowest HP.
  for (const ThresholdRow& r : rows) {
    SCOPED_TRACE(r.what);
    r.set();
    ExpectSameDraws(r.ask, r.rule);
  }
}

TEST_F(ComputerPlayerTest, SiegeBlockCardAtItsThresholds) {
  StateBuilder b(22);
  b.Build();
  const int city = 4;
  CityRecords[city].owner = 0;
  CityRecords[city].garrisonCap = 20000;
  Cities.SetCitySoldiers(city, 100);
  ASSERT_EQ(Cities.GetCitySoldiers(city), 100);
  // Against 100 soldiers, 500 is five times and 1,500 fifteen times their number. One man over
  // five times, or a defence of 49, adds the first draw; one over fifteen times makes the answer
  // certain. Even there the draw is made, which is why that rule keeps it in front of true.
  struct Row {
    int32_t strength, defence;
    std::function<int32_t()> rule;
  } rows[] = {
      {500, 50, [] { return int32_t{Chance(7)}; }},
      {501, 50, [] { return int32_t{Draw(2) != 0 || Chance(7)}; }},
      {1500, 50, [] { return int32_t{Draw(2) != 0 || Chance(7)}; }},
      {1501, 50, [] { return int32_t{Draw(2) != 0 || true}; }},
      {500, 49, [] { return int32_t{Draw(2) != 0 || Chance(7)}; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.strength << " against defence " << r.defence);
    // The set is bounded by the city's own maximum defence, so the value is read back to make sure
    // the row really tests the figure it names.
    NegatedSet(CityRecords[city].defence, r.defence, Cities.GetMaxDefence(city));
    ASSERT_EQ(Cities.GetDefence(city), r.defence);
    ExpectSameDraws([&] { return ComputerChoice.AiPlaySiegeBlockCard(r.strength, city); }, r.rule);
  }
}

}  // namespace
