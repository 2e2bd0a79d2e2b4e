// A general's stored HP never stay above his maximum with his weapon, whatever moves the weapons
// or the maximum: the computer's reshuffles and purchases, normal events, the weapon-taking card,
// the information screens' equip and the weapon store's result. Seeded random sequences of these,
// each checked after every step.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/cards/method_effects.h"
#include "board/cards/method_use.h"
#include "board/computer/computer_player.h"
#include "board/events/normal_events.h"
#include "board/rules_fixture.h"
#include "board/screens/info_screens.h"
#include "foundation/record_tables.h"
#include "venues/stores/weapon_store.h"

namespace {

using rulestest::BoardRulesTest;

constexpr int kWeapons = 12;

// The stored HP word's value (the records keep it negated).
int64_t Stored(int32_t word) { return word < 0 ? -int64_t{word} : word; }

class HpLimitTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    std::string text;
    for (int i = 0; i < 70; ++i) text += "[" + std::to_string(i) + " %s %s %s]\r\n";
    lrtest::write_file(dir_ + "/msg/method.msg", text);
    lrtest::write_file(dir_ + "/msg/hx6v.msg", text);
    PopupDelay = 0;
    Seat(0, 1, CONTROL_COMPUTER);
    Seat(1, 2, CONTROL_COMPUTER);
    for (int i = 0; i < 6; ++i) InParty(1, i, 10 + i);
    for (int i = 0; i < 4; ++i) InParty(2, i, 20 + i);
    General(16, 1, PLACE_RESERVE);
  }

  // Weapons with HP bonuses from -10 to +40 and some force and intelligence; generals of master 1
  // and 2 with maxima from 80 to 199, each at full HP with a random weapon.
  void Deal(std::mt19937& rng) {
    for (int w = 0; w < kWeapons; ++w) {
      WeaponRecord& r = WeaponRecords[w];
      r.hpBonus = static_cast<int32_t>(rng() % 51) - 10;
      r.forceBonus = static_cast<int32_t>(rng() % 30);
      r.intelligenceBonus = static_cast<int32_t>(rng() % 30);
    }
    for (int g : Generals_) {
      NegatedSet(GeneralRecords[g].maxHp, 80 + static_cast<int32_t>(rng() % 120), STAT_MAX);
      GeneralRecords[g].weapon = rng() % 3 ? static_cast<int32_t>(rng() % kWeapons) : -1;
      Generals.SetHp(g, STAT_MAX, 1);
    }
    for (int m : {1, 2})
      for (int32_t& w : MasterRecords[m].weapons) w = rng() % 2 ? static_cast<int32_t>(rng() % kWeapons) : -1;
  }

  // Every general's HP up to his maximum with his weapon, so that any later loss of maximum shows.
  void Heal() {
    for (int g : Generals_) Generals.SetHp(g, STAT_MAX, 1);
  }

  int Pick(std::mt19937& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  int AnyGeneral(std::mt19937& rng) { return Generals_[Pick(rng, static_cast<int>(Generals_.size()))]; }

  // One writer, chosen by the generator; returns what it was, for the failure message.
  std::string Step(std::mt19937& rng) {
    const int m = 1 + Pick(rng, 2);
    switch (Pick(rng, 7)) {
      case 0:
        Computer.DistributeWeaponsAi(m);
        return "reshuffle";
      case 1: {
        int32_t bought[3];
        const int n = 1 + Pick(rng, 3);
        for (int i = 0; i < n; ++i) bought[i] = Pick(rng, kWeapons);
        Computer.PlaceBoughtWeaponsAi(m, bought, n);
        return "purchase";
      }
      case 2: {
        NormalEvent = NormalEventRecord{};
        NormalEvent.eventClass = rng() % 2 ? kEventGood : kEventBad;
        NormalEvent.kind = rng() % 2 ? 7 : 19;
        NormalEvent.value1 = AnyGeneral(rng);
        NormalEvent.value2 = NormalEvent.kind == 7 ? Pick(rng, 81) - 40 : Pick(rng, kWeapons);
        NormalEventTarget = GeneralRecords[NormalEvent.value1].owner;
        ApplyNormalEvent();
        return "event " + std::to_string(NormalEvent.kind);
      }
      case 3: {
        // The weapon-taking card, played by master 1 on a general of master 2.
        CurrentMaster = 1;
        MethodUseState.card = 24;
        MethodUseState.userGeneral = 10;
        MethodUseState.targetMaster = 2;
        MethodUseState.value1 = 1;
        MethodUseState.value2 = 20 + Pick(rng, 4);
        MethodResultRivalMaster();
        return "card 24";
      }
      case 4: {
        // The information screens: a few picks and drops among the store slots and the generals.
        int32_t list[GENERAL_COUNT];
        const int n = Masters.ListGenerals(m, list, 1);
        WeaponHand hand;
        for (int k = Pick(rng, 6); k >= 0; --k) {
          const WeaponPlace place = rng() % 2 ? WeaponPlace{1, Pick(rng, WEAPON_SLOTS)} : WeaponPlace{2, list[Pick(rng, n)]};
          WeaponActOn(&hand, m, place);
        }
        WeaponLeave(&hand, m, list, n);
        return "equip";
      }
      case 5: {
        // The weapon store's result from another machine: the weapons as its visitor left them.
        WeaponStore.visitor = m;
        WeaponStoreResult r{};
        r.cash = 100;
        for (int32_t& w : r.slots) w = -1;
        for (int g = 0; g < GENERAL_COUNT; ++g) r.weapons[g] = GeneralRecords[g].weapon;
        for (int g : Generals_) r.weapons[g] = rng() % 3 ? Pick(rng, kWeapons) : -1;
        ApplyWeaponStoreResult(reinterpret_cast<const char*>(&r), sizeof r);
        return "store result";
      }
      default:
        Heal();
        return "heal";
    }
  }

  std::vector<int> Generals_ = {10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23};
};

TEST_F(HpLimitTest, StoredHpNeverAboveTheMaximumAfterAnyWriter) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    Deal(rng);
    for (int step = 0; step < 60; ++step) {
      const std::string what = Step(rng);
      for (int g = 0; g < GENERAL_COUNT; ++g) {
        const int64_t stored = Stored(GeneralRecords[g].hp);
        ASSERT_LE(stored, Generals.GetMaxHp(g, 1))
            << "seed " << seed << " step " << step << " (" << what << "): general " << g << " weapon "
            << GeneralRecords[g].weapon;
      }
    }
  }
}

// The cut keeps what fits: a weapon that leaves takes only the HP above the new maximum, and a
// maximum that rises gives nothing.
TEST_F(HpLimitTest, TheCutTakesOnlyWhatNoLongerFits) {
  WeaponRecords[3].hpBonus = 5;
  NegatedSet(GeneralRecords[10].maxHp, 184, STAT_MAX);
  GeneralRecords[10].weapon = 3;
  Generals.SetHp(10, 189, 1);
  Generals.SetWeapon(10, -1);
  EXPECT_EQ(Stored(GeneralRecords[10].hp), 184);
  Generals.SetWeapon(10, 3);
  EXPECT_EQ(Stored(GeneralRecords[10].hp), 184);
  Generals.SetHp(10, 120, 1);
  Generals.AddMaxHp(10, -60);
  EXPECT_EQ(Stored(GeneralRecords[10].hp), 120);
  Generals.AddMaxHp(10, -10);
  EXPECT_EQ(Stored(GeneralRecords[10].hp), 119);
}

}  // namespace
