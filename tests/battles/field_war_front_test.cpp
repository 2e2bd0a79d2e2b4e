// The field war's front end without screens: the give-up fine and its message, the cards and
// soldiers given back after the battle, and the aftermath by result (money, HP, experience, fame,
// relation).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battles/battle_records.h"
#include "battles/field/field_war_entry.h"
#include "board/map/influence.h"
#include "board/rules/rules.h"
#include "battle_front_fixture.h"
#include "foundation/input_poll.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "support/test_support.h"

namespace {

class FieldWarFrontTest : public battletest::BattleFrontTest {
 protected:
  void SetUp() override {
    BattleFrontTest::SetUp();
    // The message file: every line shows its three arguments.
    std::string lines = "// fight\n";
    for (int i = 0; i < 25; ++i) lines += "[" + std::to_string(i) + ":%s/%s/%s]\n";
    lrtest::write_file(dir_ + "/msg/fight.msg", lines);
    Reset();
  }
  // The rivals; the city's first garrison slot empty (its first general is still 21); both
  // leaders chosen.
  void Reset() {
    Rivals();
    CityRecords[kCity].garrison[0] = -1;
    CityRecords[kCity].garrison[1] = 21;
    CityRecords[kCity].garrison[2] = 22;
    for (int s = 0; s < 2; ++s) {
      FieldWarSide& f = FieldWarSetup.sides[s];
      f = FieldWarSide{};
      f.master = s == 0 ? kAttacker : kOwner;
      f.leader = s == 0 ? 11 : 21;
      f.onField = 1;
      for (int32_t& c : f.warCards) c = -1;
      for (int32_t& g : f.pool) g = -1;
    }
  }
};

// Network fines follow the formula; elsewhere a draw of 300-799; never the city's last soldier.
TEST_F(FieldWarFrontTest, GiveUpFine) {
  struct Row {
    int32_t soldiers, network, fine;  // fine -1: the local draw, 300-799 below the city's soldiers
  } rows[] = {{2000, 1, 700}, {5000, 1, 800}, {600, 1, 560}, {300, 1, 299}, {1, 1, 0},
              {5000, 0, -1},  {700, 0, -1},   {400, 0, -1}, {1, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.soldiers) + (r.network ? " network" : ""));
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SeedRandom(seed);
      const int32_t fine = FieldWarGiveUpFine(r.soldiers, r.network);
      if (r.fine >= 0) {
        EXPECT_EQ(fine, r.fine);
      } else {
        EXPECT_GE(fine, std::min(300, r.soldiers - 1));
        EXPECT_LE(fine, std::min(799, r.soldiers - 1));
      }
    }
  }
}

// The fine leaves the city (lost: nobody gets it), and its message names the city's first garrison
// general, or the owner when the garrison is empty.
TEST_F(FieldWarFrontTest, TheFineIsLostAndItsMessageNamesTheGarrisonOrTheOwner) {
  struct Row {
    const char* name;
    bool emptyGarrison;
    const char* named;
  } rows[] = {{"garrison", false, "G21"}, {"empty garrison", true, "M1"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    if (r.emptyGarrison)
      for (int32_t& g : CityRecords[kCity].garrison) g = -1;
    Cities.SetCitySoldiers(kCity, 2000);
    Masters.SetSoldiers(kAttacker, 3000);
    const int32_t fine = FieldWarGiveUp(kCity);
    EXPECT_GE(fine, 300);
    EXPECT_LE(fine, 799);
    EXPECT_EQ(Cities.GetCitySoldiers(kCity), 2000 - fine);
    EXPECT_EQ(Masters.GetSoldiers(kAttacker), 3000);
    char amount[24];
    TextFileReader::FormatEvenNumber(fine, amount, sizeof amount);
    EXPECT_EQ(std::string(PopupMessage.full), std::string("18:") + r.named + "/C5/" + amount);
  }
}

// After the battle the unused cards go back to their masters, the survivors to the attacker and the
// city (within its cap), and the record keeps each side's losses.
TEST_F(FieldWarFrontTest, CardsAndSurvivorsGoBack) {
  struct Row {
    const char* name;
    int32_t survivors[2], cap, cityAfter, losses[2];
  } rows[] = {
      {"both lost some", {640, 310}, 10000, 1500 + 310, {360, 690}},
      {"the city's side wiped out", {1000, 0}, 10000, 1500, {0, 1000}},
      {"the city's cap keeps the rest out", {200, 900}, 2000, 2000, {800, 100}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    CityRecords[kCity].garrisonCap = r.cap;
    Cities.SetCitySoldiers(kCity, 1500);  // what stayed out of the battle
    Masters.SetSoldiers(kAttacker, 500);
    for (int32_t& c : MasterRecords[kAttacker].warMethods) c = -1;
    for (int32_t& c : MasterRecords[kOwner].warMethods) c = -1;
    FieldWarSetup.sides[0].warCards[0] = 17;
    FieldWarSetup.sides[0].warCards[3] = 25;
    FieldWarSetup.sides[1].warCards[1] = 28;
    for (int s = 0; s < 2; ++s) FieldWarSetup.sides[s].soldiers = r.survivors[s];
    const int32_t before[2] = {1000, 1000};
    FieldWarGiveBack(kAttacker, kCity, before);
    EXPECT_EQ(Masters.GetSoldiers(kAttacker), 500 + r.survivors[0]);
    EXPECT_EQ(Cities.GetCitySoldiers(kCity), r.cityAfter);
    EXPECT_EQ(FieldWarSetup.sides[0].soldiers, r.losses[0]);
    EXPECT_EQ(FieldWarSetup.sides[1].soldiers, r.losses[1]);
    EXPECT_GE(Masters.FindWarMethod(kAttacker, 17), 0);
    EXPECT_GE(Masters.FindWarMethod(kAttacker, 25), 0);
    EXPECT_LT(Masters.FindWarMethod(kAttacker, 28), 0);
    EXPECT_GE(Masters.FindWarMethod(kOwner, 28), 0);
  }
}

// The aftermath by result: the attacker pays the owner (nothing, twice or three times the toll, or
// half), the leaders lose HP and gain experience, fame and relation move on a win or a loss.
TEST_F(FieldWarFrontTest, AftermathTable) {
  struct Row {
    const char* name;
    int32_t result;
    bool tripled;
    int32_t paidHalves;  // what the attacker pays, in half tolls
    int32_t hpLoss[2], exp[2];
    int32_t fame[2], relation;
  } rows[] = {
      {"attacker wins", 0, false, 0, {20, 40}, {12, 4}, {105, 93}, 47},
      {"owner wins", 1, false, 4, {40, 20}, {4, 12}, {93, 105}, 47},
      {"owner wins, toll tripled", 1, true, 6, {40, 20}, {4, 12}, {93, 105}, 47},
      {"draw", 2, false, 1, {30, 30}, {8, 8}, {100, 100}, 50},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    if (r.tripled) CityRecords[kCity].buildings[0] = 41;  // the building that triples the toll
    ASSERT_EQ(IsTollTripled(kAttacker, kCity) != 0, r.tripled);
    const int32_t toll = ComputeToll(kAttacker, kCity);
    ASSERT_GT(toll, 0);
    const int32_t leaders[2] = {11, 21};
    int32_t hp[2], exp[2];
    for (int s = 0; s < 2; ++s) {
      Generals.SetHp(leaders[s], 90, 1);
      hp[s] = Generals.GetHp(leaders[s], 1);
      exp[s] = Generals.GetExperience(leaders[s]);
    }
    FieldWarExperience(kAttacker, kCity, r.result);
    const int32_t paid = r.paidHalves == 1 ? toll / 2 : r.paidHalves / 2 * toll;
    EXPECT_EQ(Masters.GetCash(kAttacker), 100000 - paid);
    EXPECT_EQ(Masters.GetCash(kOwner), 1000 + paid);
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(Generals.GetHp(leaders[s], 1), hp[s] - r.hpLoss[s]) << "side " << s;
      EXPECT_EQ(Generals.GetExperience(leaders[s]) - exp[s], r.exp[s]) << "side " << s;
    }
    EXPECT_EQ(Masters.GetFame(kAttacker), r.fame[0]);
    EXPECT_EQ(Masters.GetFame(kOwner), r.fame[1]);
    EXPECT_EQ(Masters.GetRelation(kOwner, kAttacker), r.relation);
  }
}

}  // namespace
