// The duel's rules without a screen: strike damage and gauge computed by hand, every duel card
// before and after and when it runs out, the result over both fighters' states, flight around the
// seventh round, the quick resolution from a seed, the special attack table with its cache, and the
// computer's card choices.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "battles/duel/duel_computer.h"
#include "battles/duel/duel_rules.h"
#include "battles/duel/special_attacks.h"
#include "board/rules_fixture.h"

namespace {

// Draws answered from a script, then 0.
struct ScriptedDraw {
  // Answers are taken from the front, so a test lists them in the order the rules will ask; extra
  // draws get 0 and do not fail by themselves.
  std::deque<int32_t> values;
  // The bound of each draw in order, which lets a test check both how many draws a rule took and
  // over what range.
  std::vector<uint32_t> asked;
  // The returned function keeps a pointer to this object, so the script has to outlive the fight
  // that draws from it. Assigning a fresh ScriptedDraw to the same variable is fine, because the
  // address stays the same.
  DuelDraw Fn() {
    return [this](uint32_t n) {
      asked.push_back(n);
      if (values.empty()) return 0;
      const int32_t v = values.front();
      values.pop_front();
      return v;
    };
  }
};

// Two seated players with one fighter and one card user each. Tests change the records and sides_
// first, call Start to build the fight from them, and then adjust f_ directly.
class DuelRulesTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    Seat(0, 0, CONTROL_LOCAL);
    Seat(1, 1, CONTROL_COMPUTER);
    Fighter(1, 0, 100, 80, 100, 100);
    Fighter(2, 1, 80, 60, 80, 100);
    Fighter(3, 0, 60, 90, 100, 100);  // side 0's card user
    Fighter(4, 1, 40, 95, 100, 100);  // side 1's card user
    // A flat cost of 20 HP for the duel cards is what the later checks count on, such as a card
    // user going from 100 to 80.
    for (int c = 0; c < kDuelCards; ++c) {
      WarMethodRecords[c].cardType = 0;
      WarMethodRecords[c].hpCost = 20;
    }
    // Filling with 0xff turns the 32-bit fields into -1, which stands for an empty pool place or
    // card slot, so a test names just the entries it needs.
    std::memset(sides_, 0xff, sizeof sides_);
    for (int s = 0; s < 2; ++s) {
      sides_[s].controller = s == 0 ? CONTROL_LOCAL : CONTROL_COMPUTER;
      sides_[s].master = s;
      sides_[s].fighter = 1 + s;
      sides_[s].city = 5;
      // Pool slot 0 is the fighter himself and slot 1 the card user: generals 1 and 3 for side 0,
      // 2 and 4 for side 1. Card calls name the user by slot, not by general number.
      sides_[s].pool[0] = 1 + s;
      sides_[s].pool[1] = 3 + s;
      // The experience counters must start from 0, since the fill above left them at -1 and cards
      // add to them.
      for (int32_t& gain : sides_[s].gains) gain = 0;
    }
  }
  // Rewrites a general so that table rows can reuse the same number without inheriting a weapon,
  // skill or special attack from the row before. The special attack chances are not reset here; a
  // test that depends on them sets them itself.
  static GeneralRecord& Fighter(int g, int owner, int force, int intelligence, int hp, int maxHp) {
    GeneralRecord& r = General(g, owner, PLACE_PARTY);
    NegatedSet(r.force, force, STAT_MAX);
    NegatedSet(r.intelligence, intelligence, STAT_MAX);
    NegatedSet(r.maxHp, maxHp, STAT_MAX);
    // HP is bounded by the bare maximum passed in, without any weapon bonus. A test that wants
    // more HP through a weapon has to equip it first and then call SetHp.
    NegatedSet(r.hp, hp, maxHp);
    r.weapon = -1;
    r.specialSkill = -1;
    r.level = 1;
    r.skillLevel = 1;
    // With no war card of his own, this general cannot use a card marked exclusive until a test
    // assigns him one.
    r.ownWarMethod = -1;
    for (int32_t& id : r.specialAttack) id = -1;
    // The HP at or below which the fighter flees once the round counter has reached 7.
    r.duelValue2 = 20;
    return r;
  }
  // Builds the fight anew from sides_ and the general records, dropping effects left from an
  // earlier row. Effects, gauges and round numbers written to f_ therefore belong after this call,
  // record changes before it.
  void Start(DuelDraw draw = nullptr) { SetUpDuelFight(f_, sides_, draw ? draw : script_.Fn()); }

  DuelSideRecord sides_[2];
  DuelFight f_;
  ScriptedDraw script_;
};

// ---- Damage and gauge ---------------------------------------------------------------------------

TEST_F(DuelRulesTest, NormalDamageFollowsTheFormulaTruncatedAfterTheDoubleDivisions) {
  // Weapon 0: force +20, HP +50.
  WeaponRecords[0].forceBonus = 20;
  // The HP bonus raises both the current and the maximum HP terms, so a weapon changes more than
  // force in the formula.
  WeaponRecords[0].hpBonus = 50;
  // Expected damage is 8 x (F + 10)^2 x (H + 50) / (Fd + 50)^2 / (M + 50), truncated, plus the
  // chance. For the even row that is 8 x 100^2 x 150 / 140^2 / 150 = 4.08, so 4. F, H and M belong
  // to the attacker, Fd is the defender's force.
  struct Row {
    const char* name;
    int force, hp, maxHp, weapon;  // attacker
    int defenderForce;
    int attackerEffect, defenderEffect;  // an effect byte set, -1 none
    int chance;                          // RandomBelow(4)
    int expected;
  } rows[] = {
      // 8 x 100^2 x 150 / 140^2 / 150 = 4.08
      {"even", 90, 100, 100, -1, 90, -1, -1, 0, 4},
      // 8 x 160^2 x 150 / 100^2 / 150 = 20.48, + 3
      {"strong against weak", 150, 100, 100, -1, 50, -1, -1, 3, 23},
      // force 75: 8 x 85^2 / 100^2 = 5.78
      {"attacker's force halved (card 5)", 150, 100, 100, -1, 50, 5, -1, 0, 5},
      // defender 100 -> 50: 8 x 100^2 x 150 / 100^2 / 150 = 8
      {"defender's force halved (card 5)", 90, 100, 100, -1, 100, -1, 5, 0, 8},
      // 8 x 100^2 x 60 / 140^2 / 150 = 1.63
      {"wounded attacker", 90, 10, 100, -1, 90, -1, -1, 0, 1},
      // with weapon F 120, H 150, M 150: 8 x 130^2 x 200 / 100^2 / 200 = 13.52
      {"with weapon", 100, 150, 100, 0, 50, -1, -1, 0, 13},
      // card 7: F 100, H 150 (always with weapon), M 100: 8 x 110^2 x 200 / 100^2 / 150 = 12.91
      {"weapon sealed (card 7)", 100, 150, 100, 0, 50, 7, -1, 1, 13},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // HP starts at 0 here because the weapon row needs 150, more than the bare maximum of 100; it
    // is set below, once the weapon is on.
    GeneralRecord& a = Fighter(1, 0, r.force, 80, 0, r.maxHp);
    a.weapon = r.weapon;
    Generals.SetHp(1, r.hp, 1);
    Fighter(2, 1, r.defenderForce, 60, 80, 100);
    script_ = ScriptedDraw{};
    script_.values = {r.chance};
    Start();
    // Effects are set after Start, which would otherwise wipe them. Card 5 can lie on either side:
    // it halves the force of the side that carries it, whether that side strikes or defends.
    if (r.attackerEffect >= 0) f_.side[0].effect[r.attackerEffect] = 1;
    if (r.defenderEffect >= 0) f_.side[1].effect[r.defenderEffect] = 1;
    EXPECT_EQ(NormalHitDamage(f_, 0), r.expected);
    ASSERT_EQ(script_.asked.size(), 1u);
    // A bound of 4 means the chance adds 0 to 3 points to the truncated result.
    EXPECT_EQ(script_.asked[0], 4u);
  }
}

// The gain is (force + intelligence + 200) / 20 in whole numbers. The order of the two effects
// shows in the row with both: 380 / 20 = 19, doubled 38, halved 19, while halving first would give
// 9 and then 18.
TEST_F(DuelRulesTest, GaugeGainIsForcePlusIntelligenceOverTwentyDoubledThenHalved) {
  WeaponRecords[0].forceBonus = 20;
  WeaponRecords[0].intelligenceBonus = 10;
  struct Row {
    const char* name;
    int force, intelligence, weapon;
    bool doubled, halved, sealed;
    int expected;
  } rows[] = {
      {"plain: 360 / 20", 90, 70, -1, false, false, false, 18},
      {"odd: 379 / 20", 109, 70, -1, false, false, false, 18},
      {"doubled (card 1)", 90, 70, -1, true, false, false, 36},
      {"halved (card 12): 19 / 2", 110, 70, -1, false, true, false, 9},
      {"doubled then halved", 110, 70, -1, true, true, false, 19},
      {"with weapon: 400 / 20", 100, 70, 0, false, false, false, 20},
      {"weapon sealed (card 7): 370 / 20", 100, 70, 0, false, false, true, 18},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fighter(1, 0, r.force, r.intelligence, 100, 100).weapon = r.weapon;
    Start();
    f_.side[0].effect[1] = r.doubled;
    f_.side[0].effect[12] = r.halved;
    // The seal takes away both weapon bonuses: 100 + 70 + 200 = 370 gives 18, where the armed
    // general has 120 + 80 + 200 = 400 and gains 20.
    f_.side[0].effect[7] = r.sealed;
    // A starting value other than 0 shows that the gain is added to the gauge and does not replace
    // it.
    f_.side[0].gauge = 5;
    AddSpiritGauge(f_, 0);
    EXPECT_EQ(f_.side[0].gauge, 5 + r.expected);
  }
}

TEST_F(DuelRulesTest, SpecialAttackDrawPicksBySlotChancesAndAnEmptySlotIsANormalStrike) {
  // A base of 10 x id makes the damage reveal which attack was picked: id 4 with a second draw of
  // 2 gives 42.
  for (int k = 0; k < kSpecialAttackCount; ++k) SpecialAttackTable[k] = {"x", k % 10, 10 * k, 5};
  GeneralRecord& g = GeneralRecords[1];
  struct Row {
    const char* name;
    // The roll is compared with running totals, so chances of 30 and 30 give the first slot rolls
    // below 30, the second rolls below 60, and the third the rest. The third slot needs no chance
    // of its own. An empty earlier slot is skipped, and its share falls to the next one.
    int32_t ids[3];
    int32_t p1, p2;
    int32_t r;  // RandomBelow(99); the roll is r + 1
    int32_t expectedId;
  } rows[] = {
      {"first slot: roll 10 < 30", {3, 4, 5}, 30, 30, 9, 3},
      {"second slot: roll 30 < 60", {3, 4, 5}, 30, 30, 29, 4},
      {"third slot: roll 60", {3, 4, 5}, 30, 30, 59, 5},
      {"empty first slot passes on", {-1, 4, 5}, 30, 30, 9, 4},
      {"id above 54 taken as 54", {70, -1, -1}, 50, 0, 0, 54},
      {"empty third slot: no special attack", {3, -1, -1}, 30, 0, 50, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::memcpy(g.specialAttack, r.ids, sizeof r.ids);
    g.specialAttackChance[0] = r.p1;
    g.specialAttackChance[1] = r.p2;
    script_ = ScriptedDraw{};
    // The first answer picks the slot, the second is the random part of the damage.
    script_.values = {r.r, 2};
    Start();
    const int32_t damage = SpecialAttackDamage(f_, 0);
    EXPECT_EQ(f_.side[0].specialId, r.expectedId);
    if (r.expectedId >= 0) {
      EXPECT_EQ(damage, 10 * r.expectedId + 2);
      ASSERT_EQ(script_.asked.size(), 2u);
      // The second draw runs over the attack's range, so with a range of 5 the damage is the base
      // plus 0 to 4.
      EXPECT_EQ(script_.asked[1], 5u);
    } else {
      // A result of -1 tells the caller to make a normal strike instead; 0 would look like a
      // special attack that did no damage.
      EXPECT_EQ(damage, -1);
    }
    EXPECT_EQ(script_.asked[0], 99u);
  }
}

// ---- Cards ------------------------------------------------------------------------------------

TEST_F(DuelRulesTest, EveryCardBeforeAfterAndWhenItRunsOut) {
  // The two checks bracket a card's life: the first runs straight after it is played, the second
  // after the clock has passed the long timer and the counter has gone from round 3 to round 8.
  struct Row {
    int card;
    std::function<void(DuelFight&)> after;    // right after side 0 plays it
    std::function<void(DuelFight&)> expired;  // once its time (or its rounds) ran out
  };
  const int64_t now = 5000;
  const auto none = [](DuelFight&) {};
  Row rows[] = {
      {0,
       [](DuelFight& f) {
         EXPECT_EQ(f.noFlight, 1);
         // The ban is stored as the last round it covers. Played in round 3 it still holds in
         // round 8 and lifts in round 9, which the end of the loop checks.
         EXPECT_EQ(f.noFlightUntilRound, 3 + 5);
       },
       [](DuelFight& f) { EXPECT_EQ(f.noFlight, 1); }},  // still round 8
      {1,
       [](DuelFight& f) {
         EXPECT_EQ(f.side[0].effect[1], 1);
         EXPECT_EQ(f.side[0].effect[12], 0);
       },
       [](DuelFight& f) { EXPECT_EQ(f.side[0].effect[1], 0); }},
      {2, [](DuelFight& f) { EXPECT_EQ(f.side[0].hp, 100); }, none},  // 90 + 25, at most 100
      {3,
       [](DuelFight& f) {
         // The card user, general 3, steps in as the fighter. He brings his own HP, already
         // reduced by the card's price, and the gauge of 40 is lost.
         EXPECT_EQ(f.side[0].general, 3);
         EXPECT_STREQ(f.side[0].name, "G3");
         EXPECT_EQ(f.side[0].hp, 80);  // the user paid 20 first
         EXPECT_EQ(f.side[0].gauge, 0);
       },
       none},
      {4, [](DuelFight& f) { EXPECT_EQ(f.side[1].effect[4], 1); },
       [](DuelFight& f) { EXPECT_EQ(f.side[1].effect[4], 1); }},
      {5, [](DuelFight& f) { EXPECT_EQ(f.side[1].effect[5], 1); },
       [](DuelFight& f) { EXPECT_EQ(f.side[1].effect[5], 1); }},
      {6,
       [](DuelFight& f) {
         // The opponent flees at once, whatever the round or his HP, and that closes the fight.
         EXPECT_EQ(f.side[1].state, DUEL_FLED);
         EXPECT_EQ(f.phase, DUEL_OVER);
       },
       none},
      {7,
       [](DuelFight& f) {
         EXPECT_EQ(f.side[1].effect[7], 1);
         EXPECT_EQ(f.side[1].maxHp, 100);  // without the weapon's 50
       },
       [](DuelFight& f) { EXPECT_EQ(f.side[1].effect[7], 0); }},
      {8,
       [](DuelFight& f) {
         // The exchange is made in the general records themselves, so the maximum HP of both sides
         // moves with the weapon: 100 becomes 150 on one side and 150 becomes 100 on the other.
         EXPECT_EQ(GeneralRecords[1].weapon, 0);
         EXPECT_EQ(GeneralRecords[2].weapon, -1);
         EXPECT_EQ(f.side[0].maxHp, 150);
         EXPECT_EQ(f.side[1].maxHp, 100);
       },
       none},
      {9,
       [](DuelFight& f) {
         // The sides started with 90 and 80 HP. The price was paid by general 3, so it does not
         // enter the exchange.
         EXPECT_EQ(f.side[0].hp, 80);
         EXPECT_EQ(f.side[1].hp, 90);
       },
       none},
      {10,
       [](DuelFight& f) {
         EXPECT_EQ(f.side[0].gauge, 70);
         EXPECT_EQ(f.side[1].gauge, 40);
       },
       none},
      {11,
       [](DuelFight& f) {
         EXPECT_EQ(f.side[1].state, DUEL_ASLEEP);
         // This timer holds a round number, not a time: played in round 3, sleep is set to end
         // with round 7. Code that shifts the clock-based timers has to leave it alone.
         EXPECT_EQ(f.side[1].effectTimer[11], 3 + 4);
       },
       [](DuelFight& f) {
         EXPECT_EQ(f.side[1].state, DUEL_READY);
         EXPECT_EQ(f.side[1].effect[11], 0);
       }},
      {12,
       [](DuelFight& f) {
         EXPECT_EQ(f.side[1].effect[12], 1);
         EXPECT_EQ(f.side[1].effect[1], 0);
       },
       [](DuelFight& f) { EXPECT_EQ(f.side[1].effect[12], 0); }},
      {13, [](DuelFight& f) { EXPECT_EQ(f.side[1].hp, 40); }, none},
      {14, [](DuelFight& f) { EXPECT_EQ(f.side[0].effect[14], 1); },
       [](DuelFight& f) { EXPECT_EQ(f.side[0].effect[14], 1); }},
      {15, [](DuelFight& f) { EXPECT_EQ(f.side[1].effect[15], 1); },
       [](DuelFight& f) { EXPECT_EQ(f.side[1].effect[15], 1); }},
  };
  // Cards move weapons, change HP and swap fighters, so generals, hand and experience are set up
  // again for each card.
  for (const Row& r : rows) {
    SCOPED_TRACE("card " + std::to_string(r.card));
    Fighter(1, 0, 100, 80, 90, 100);
    Fighter(2, 1, 80, 60, 80, 100);
    Fighter(3, 0, 60, 90, 100, 100);
    // Fighter has just cleared the weapon. Giving it back makes side 1's maximum 150, which cards
    // 7 and 8 need to have something to take away.
    GeneralRecords[2].weapon = 0;
    WeaponRecords[0].hpBonus = 50;
    Generals.SetHp(2, 80, 1);
    // Two copies of the card under test sit in slots 1 and 2, so the checks can tell that the slot
    // named in the call is emptied and not the first match.
    sides_[0].warCards[0] = 20;  // not a duel card
    sides_[0].warCards[1] = r.card;
    sides_[0].warCards[2] = r.card;
    sides_[0].gains[1] = 1;
    Start();
    f_.phase = DUEL_FIGHTING;
    f_.round = 3;
    f_.now = now;
    f_.side[0].gauge = 40;
    f_.side[1].gauge = 70;
    f_.side[0].computerCardsLeft = 1;
    const int32_t before = f_.side[0].cardCount;
    // Side 0 plays the card through pool slot 1, with 25 as the card's value and 2 as the hand
    // slot. The value matters for card 2, where 90 + 25 is cut to 100.
    ApplyDuelCard(f_, 0, r.card, 1, 25, 2);
    // Paid for by its user: 20 HP and 2 experience; the played slot (2) emptied, the other kept.
    EXPECT_EQ(Generals.GetHp(3, 1), 80);
    EXPECT_EQ(sides_[0].gains[1], 3);
    EXPECT_EQ(sides_[0].warCards[2], -1);
    EXPECT_EQ(sides_[0].warCards[1], r.card);
    EXPECT_EQ(f_.side[0].cardCount, before - 1);
    // One copy is still in the hand, so the card must go on counting as held.
    EXPECT_EQ(f_.side[0].heldCard[r.card], 1);
    // A card that ends the fight (6) is not one of the fight's cards any more.
    EXPECT_EQ(f_.side[0].computerCardsLeft, r.card == 6 ? 1 : 0);
    r.after(f_);
    // Time and rounds pass.
    f_.now = now + kDuelLongTimer;
    // Some effects end by the clock and others by the round counter, so both have to move before
    // expiry is checked.
    for (int k = 0; k < 5; ++k) BeginDuelRound(f_);
    ExpireDuelEffects(f_);
    EXPECT_EQ(f_.round, 8);
    // Cards 4, 5, 14 and 15 are expected to be still in force here: neither the long timer nor
    // five rounds ends them.
    r.expired(f_);
    if (r.card == 0) {
      BeginDuelRound(f_);
      ExpireDuelEffects(f_);
      EXPECT_EQ(f_.noFlight, 0);
    }
  }
}

TEST_F(DuelRulesTest, CardEdgesCounterHalvingAndPresentationsHoldingTheTimers) {
  Start();
  // Card 13 leaves 1 HP as 1.
  f_.side[1].hp = 1;
  // Half of 1 in whole numbers is 0, which would count as a defeat; the card has to stop at 1.
  ApplyDuelCard(f_, 0, 13, 1, 0);
  EXPECT_EQ(f_.side[1].hp, 1);
  // The counter (card 14 on the defender) never takes the attacker below 1 and ignores specials.
  f_.side[1].hp = 80;
  f_.side[1].effect[14] = 1;
  f_.side[0].hp = 3;
  // The counter works from the damage stored for the last normal strike. With 30 stored and 3 HP
  // left, the attacker would fall below 1 without the lower limit.
  f_.side[0].normalDamage = 30;
  // The last argument tells whether the strike was a special attack; false lets the counter act
  // and lets the gauge keep its gain.
  FinishStrike(f_, 0, false);
  EXPECT_EQ(f_.side[0].hp, 1);
  f_.side[0].hp = 50;
  FinishStrike(f_, 0, true);
  EXPECT_EQ(f_.side[0].hp, 50);
  EXPECT_EQ(f_.side[0].gauge, 0);  // a special attack empties the gauge after its gain
  // A presentation of 700 ms moves running timers on, not card 11's round.
  f_.now = 1000;
  ApplyDuelCard(f_, 0, 12, 1, 0);
  ApplyDuelCard(f_, 0, 11, 1, 0);
  const int64_t t12 = f_.side[1].effectTimer[12], t11 = f_.side[1].effectTimer[11];
  // Time spent on a presentation must not use up an effect, so clock timers move on by its length.
  // Adding 700 to card 11's timer would instead mean 700 more rounds of sleep.
  ShiftDuelEffectTimers(f_, 700);
  EXPECT_EQ(f_.side[1].effectTimer[12], t12 + 700);
  EXPECT_EQ(f_.side[1].effectTimer[11], t11);
}

TEST_F(DuelRulesTest, OpeningSkillsGaugeStunAndHp) {
  struct Row {
    // Skill 14 fills the gauge to 100, skill 15 stuns an opponent who lacks the same skill, and
    // skill 16 adds 30 to both current and maximum HP. Skill 18 stands for one that does nothing
    // at the opening.
    int32_t skill0, skill1;
    int32_t gauge0, state1, hp0, maxHp0;
  } rows[] = {
      {14, -1, 100, DUEL_READY, 100, 100},
      {15, -1, 0, DUEL_STUNNED, 100, 100},
      {15, 15, 0, DUEL_READY, 100, 100},  // both stun-proof
      {16, -1, 0, DUEL_READY, 130, 130},
      {18, -1, 0, DUEL_READY, 100, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.skill0);
    GeneralRecords[1].specialSkill = r.skill0;
    GeneralRecords[2].specialSkill = r.skill1;
    Generals.SetHp(1, 100, 1);
    Start();
    ApplyOpeningSkills(f_, 0);
    EXPECT_EQ(f_.side[0].gauge, r.gauge0);
    EXPECT_EQ(f_.side[1].state, r.state1);
    EXPECT_EQ(f_.side[0].hp, r.hp0);
    EXPECT_EQ(f_.side[0].maxHp, r.maxHp0);
  }
  // A skill counts only from its level on.
  GeneralRecords[1].specialSkill = 14;
  // The fighter is level 1, so a skill that asks for level 5 stays inactive and the gauge remains
  // empty.
  GeneralRecords[1].skillLevel = 5;
  Start();
  ApplyOpeningSkills(f_, 0);
  EXPECT_EQ(f_.side[0].gauge, 0);
}

// ---- Flight and result --------------------------------------------------------------------------

TEST_F(DuelRulesTest, FlightAtTheThresholdFromTheSeventhRoundCounter) {
  // The threshold is 20, from the fixture. It is included: 20 HP flees and 21 stays.
  struct Row {
    const char* name;
    int32_t round;
    int32_t hp;
    int32_t skill;
    uint8_t noFlight;
    int32_t state;
  } rows[] = {
      {"round 6: stays", 6, 20, -1, 0, DUEL_READY},
      {"round 7: flees at the threshold", 7, 20, -1, 0, DUEL_FLED},
      {"round 7: above the threshold stays", 7, 21, -1, 0, DUEL_READY},
      {"skill 17 never flees", 9, 5, 17, 0, DUEL_READY},
      {"card 0 holds both", 9, 5, -1, 1, DUEL_READY},
      {"0 HP is a defeat, not a flight", 9, 0, -1, 0, DUEL_DEFEATED},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GeneralRecords[2].specialSkill = r.skill;
    Start();
    f_.phase = DUEL_FIGHTING;
    f_.round = r.round;
    f_.noFlight = r.noFlight;
    // HP is set directly to the value left after the blow, since FinishStrike judges the outcome
    // of a strike and is not asked to compute its damage here.
    f_.side[1].hp = r.hp;
    FinishStrike(f_, 0, false);
    EXPECT_EQ(f_.side[1].state, r.state);
    EXPECT_EQ(f_.phase, r.state == DUEL_READY ? DUEL_FIGHTING : DUEL_OVER);
    // The struck fighter's HP is written back to his record even when the fight goes on, so the
    // record is current after a strike.
    EXPECT_EQ(Generals.GetHp(2, 1), r.hp);
  }
}

TEST_F(DuelRulesTest, ResultOverBothStates) {
  // Defeat ranks below flight, and both rank below any state of a fighter still in the duel. The
  // side that ranks higher wins; equal ranks are a draw, so striking against asleep decides
  // nothing.
  struct Row {
    int32_t left, right, result;
  } rows[] = {
      {DUEL_READY, DUEL_DEFEATED, DUEL_SIDE0_WINS}, {DUEL_DEFEATED, DUEL_READY, DUEL_SIDE1_WINS},
      {DUEL_ASLEEP, DUEL_FLED, DUEL_SIDE0_WINS},    {DUEL_FLED, DUEL_STUNNED, DUEL_SIDE1_WINS},
      {DUEL_DEFEATED, DUEL_DEFEATED, DUEL_DRAW},    {DUEL_FLED, DUEL_FLED, DUEL_DRAW},
      {DUEL_FLED, DUEL_DEFEATED, DUEL_SIDE0_WINS},  {DUEL_DEFEATED, DUEL_FLED, DUEL_SIDE1_WINS},
      {DUEL_READY, DUEL_READY, DUEL_DRAW},          {DUEL_STRIKING, DUEL_ASLEEP, DUEL_DRAW},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.left) + " " + std::to_string(r.right));
    EXPECT_EQ(DuelResultFromStates(r.left, r.right), r.result);
  }
}

TEST_F(DuelRulesTest, EndPutsBackWeaponsAndTakesBackTheSkill16Bonus) {
  WeaponRecords[0].hpBonus = 50;
  GeneralRecords[1].weapon = 0;
  // 120 HP is possible just because the weapon lifts the maximum from 100 to 150, so the final
  // check also depends on general 1 having his weapon back.
  Generals.SetHp(1, 120, 1);
  GeneralRecords[1].specialSkill = 16;
  Start();
  f_.shown = 1;
  ApplyOpeningSkills(f_, 0);
  EXPECT_EQ(f_.side[0].hp, 150);
  ApplyDuelCard(f_, 0, 8, 1, 0);  // the weapon goes over to side 1's fighter
  EXPECT_EQ(GeneralRecords[2].weapon, 0);
  // The state is set by hand to give side 0 the win without playing the duel out.
  f_.side[1].state = DUEL_FLED;
  EXPECT_EQ(EndDuelRules(f_), DUEL_SIDE0_WINS);
  EXPECT_EQ(GeneralRecords[1].weapon, 0);
  EXPECT_EQ(GeneralRecords[2].weapon, -1);
  EXPECT_EQ(Generals.GetHp(1, 1), 120);  // 150 - 30
  // Side 1's fighter loses the borrowed weapon and its 50 HP of maximum again, so his HP must not
  // be left above the lower limit.
  EXPECT_LE(Generals.GetHp(2, 1), Generals.GetMaxHp(2, 1));
}

// ---- Quick resolution ---------------------------------------------------------------------------

TEST_F(DuelRulesTest, QuickResolutionIsTheSameFromTheSameSeedAndSideZeroStrikesFirst) {
  for (int k = 0; k < kSpecialAttackCount; ++k) SpecialAttackTable[k] = {"x", k % 10, 15, 10};
  GeneralRecords[1].specialAttack[0] = 7;
  GeneralRecords[1].specialAttackChance[0] = 60;
  GeneralRecords[2].specialAttack[2] = 9;
  // Returns the whole outcome as one string: result, round, both sides' HP and states, and the HP
  // in the records. Both fighters are rebuilt first, because a previous run leaves them wounded.
  auto run = [&](uint32_t seed) {
    Fighter(1, 0, 100, 80, 100, 100).specialAttack[0] = 7;
    GeneralRecords[1].specialAttackChance[0] = 60;
    Fighter(2, 1, 95, 60, 100, 100).specialAttack[2] = 9;
    // The game's random generator is seeded before the fight is set up, so no draw of this run can
    // come from the state an earlier run left.
    SeedRandom(seed);
    Start(GameDuelDraw());
    ResolveDuelQuick(f_);
    return std::to_string(EndDuelRules(f_)) + " " + std::to_string(f_.round) + " " +
           std::to_string(f_.side[0].hp) + " " + std::to_string(f_.side[1].hp) + " " +
           std::to_string(f_.side[0].state) + " " + std::to_string(f_.side[1].state) + " " +
           std::to_string(Generals.GetHp(1, 1)) + " " + std::to_string(Generals.GetHp(2, 1));
  };
  // The third run uses another seed but is not compared, since two seeds may well end alike.
  const std::string a = run(11), b = run(11), c = run(12);
  EXPECT_EQ(a, b);
  EXPECT_EQ(f_.phase, DUEL_OVER);
  (void)c;
  // One strike ends it: side 1 at 1 HP never strikes back.
  Fighter(1, 0, 100, 80, 100, 100);
  Fighter(2, 1, 95, 60, 1, 100);
  script_ = ScriptedDraw{};
  Start();
  ResolveDuelQuick(f_);
  // The counter already stands at 2 during the first exchange, so this is a duel of a single
  // strike.
  EXPECT_EQ(f_.round, 2);
  EXPECT_EQ(f_.side[1].state, DUEL_DEFEATED);
  // Full HP shows that side 1, beaten by the first blow, got no strike in return.
  EXPECT_EQ(f_.side[0].hp, 100);
  EXPECT_EQ(Generals.GetHp(2, 1), 0);
  // A second strike or a roll for a special attack would have asked for another draw.
  EXPECT_EQ(script_.asked.size(), 1u);  // side 0's chance only
  EXPECT_EQ(EndDuelRules(f_), DUEL_SIDE0_WINS);
}

TEST_F(DuelRulesTest, QuickResolutionWithoutSpecialAttackKeepsGainingGaugeAndFleesFromRoundSeven) {
  // Nobody dies fast: 2-3 damage a strike, threshold 95 on side 1.
  Fighter(1, 0, 20, 60, 100, 100);
  // Side 1 flees at 95 HP or less, but not before round 7, so the round limit and not the damage
  // decides when this duel ends.
  Fighter(2, 1, 20, 60, 100, 100).duelValue2 = 95;
  // With an empty script the chance is 0, and a strike takes 8 x 30^2 x 150 / 70^2 / 150 = 1.47,
  // so 1 HP. Side 1 is at 95 after round 6 and at 94 after the strike in round 7.
  script_ = ScriptedDraw{};
  Start();
  ResolveDuelQuick(f_);
  EXPECT_EQ(f_.round, 7);
  EXPECT_EQ(f_.side[1].state, DUEL_FLED);
  // Side 0 strikes in rounds 2 to 7, six times. The gauge ends at 84, below the full 100, so no
  // special attack empties it on the way.
  EXPECT_EQ(f_.side[0].gauge, 6 * 14);  // (20 + 60 + 200) / 20 a strike, no special attack
  EXPECT_EQ(EndDuelRules(f_), DUEL_SIDE0_WINS);
}

// ---- Special attack table --------------------------------------------------------------------------

class SpecialAttackTableTest : public DuelRulesTest {
 protected:
  void SetUp() override {
    DuelRulesTest::SetUp();
    // A zeroed table keeps rows set by other tests from passing for loaded ones, and makes the
    // byte comparisons repeatable.
    std::memset(SpecialAttackTable, 0, sizeof SpecialAttackTable);
    // The placeholder files are there so that both folders exist before the loader reads the text
    // or writes the cache.
    lrtest::write_file(dir_ + "/fight/.keep", "");
    lrtest::write_file(dir_ + "/data/.keep", "");
  }
  // Builds n well-formed rows whose values follow from the index. Row 54 has the name cccc (54 %
  // 26 = 2), kind 4, base 74 and range 5, so a check can be worked out by hand.
  static std::string Rows(int n, int nameLength = 4) {
    // The heading is not in brackets, so the loader also has to pass over a line that is no row.
    std::string text = "// index, name, kind, base, range\r\n";
    for (int k = 0; k < n; ++k)
      text += "[" + std::to_string(k) + "," + std::string(nameLength, static_cast<char>('a' + k % 26)) + "," +
              std::to_string(k % 10) + "," + std::to_string(20 + k) + "," + std::to_string(k % 7) + "]\r\n";
    return text;
  }
  std::string Text() const { return dir_ + "/fight/sattack.txt"; }
  std::string Cache() const { return dir_ + "/data/sattack.dat"; }
  // The table's raw memory, to be compared with the cache file, which holds the same bytes. Bytes
  // after a name's end count too.
  static std::string TableBytes() {
    return std::string(reinterpret_cast<const char*>(SpecialAttackTable), sizeof SpecialAttackTable);
  }
};

TEST_F(SpecialAttackTableTest, TextAndCacheRoundTripByteForByte) {
  lrtest::write_file(Text(), Rows(55));
  ASSERT_EQ(LoadSpecialAttackTable(), 1);
  EXPECT_STREQ(SpecialAttackTable[54].name, "cccc");
  EXPECT_EQ(SpecialAttackTable[54].kind, 4);
  EXPECT_EQ(SpecialAttackTable[54].base, 74);
  EXPECT_EQ(SpecialAttackTable[54].range, 54 % 7);
  const std::string fromText = TableBytes();
  ASSERT_EQ(lrtest::read_file(Cache()), fromText);
  // 55 rows of 24 bytes: 12 for the name, then kind, base and range at offsets 12, 16 and 20, four
  // bytes each.
  EXPECT_EQ(fromText.size(), 1320u);
  // The cache wins over an edited text while it is there.
  lrtest::write_file(Text(), Rows(55, 2));
  // Cleared so that matching bytes must come from this load and not from the one before.
  std::memset(SpecialAttackTable, 0, sizeof SpecialAttackTable);
  ASSERT_EQ(LoadSpecialAttackTable(), 1);
  EXPECT_EQ(TableBytes(), fromText);
}

TEST_F(SpecialAttackTableTest, ShortAndOverlongTexts) {
  // Fewer rows: the rest keep what they held, and the cache holds 55 rows.
  SpecialAttackTable[54] = {"keep", 3, 9, 1};
  lrtest::write_file(Text(), Rows(10));
  ASSERT_EQ(LoadSpecialAttackTable(), 1);
  EXPECT_STREQ(SpecialAttackTable[9].name, "jjjj");
  EXPECT_STREQ(SpecialAttackTable[54].name, "keep");
  EXPECT_EQ(lrtest::read_file(Cache()).size(), 1320u);
  // More than 55 rows and names past 11 bytes: cut, never written past.
  std::remove(Cache().c_str());
  // A name field holds 11 bytes and its terminator, so 20 letters are cut to 11. Rows 55 to 69
  // have no place in the table, and the check on row 54 shows they did not land on the last one.
  lrtest::write_file(Text(), Rows(70, 20));
  ASSERT_EQ(LoadSpecialAttackTable(), 1);
  EXPECT_STREQ(SpecialAttackTable[0].name, "aaaaaaaaaaa");
  EXPECT_EQ(SpecialAttackTable[54].base, 74);
  // A two-byte character is never cut in half.
  std::remove(Cache().c_str());
  // Ten letters and a two-byte character make 12 bytes, one too many. Cutting at 11 would leave
  // the first half of the character, so it is dropped whole.
  lrtest::write_file(Text(), "[0,abcdefghij\xa4\x40,1,2,3]\r\n");
  ASSERT_EQ(LoadSpecialAttackTable(), 1);
  EXPECT_STREQ(SpecialAttackTable[0].name, "abcdefghij");
}

TEST_F(SpecialAttackTableTest, MalformedRowsRefuseTheTextAndWriteNoCache) {
  // The bound on damage looks at the largest possible sum: base 9990 with range 11 can draw 10 and
  // reach 10,000, which is refused.
  const char* bad[] = {
      "[0,name,1,2]\r\n",          // four fields
      "[0,name,1,2,3,4]\r\n",      // six
      "[0,name,10,2,3]\r\n",       // kind 10
      "[0,name,-1,2,3]\r\n",       // kind -1
      "[0,name,1,x2,3]\r\n",       // not a number
      "[0,name,1,2,-3]\r\n",       // negative range
      "[0,name,1,9990,11]\r\n",    // damage up to 10,000: past what a duel message carries
      "[0,name,1,99999999,3]\r\n", // a base near the top of the words
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // The marker in row 0 must survive although three good rows come before the bad one, so the
    // loader has to check the whole text before it changes the table.
    SpecialAttackTable[0] = {"old", 2, 3, 4};
    lrtest::write_file(Text(), Rows(3) + text);
    EXPECT_EQ(LoadSpecialAttackTable(), 0);
    EXPECT_STREQ(SpecialAttackTable[0].name, "old");
    // A cache written from a refused text would be preferred at the next load and bring the bad
    // data back.
    EXPECT_FALSE(lrtest::file_exists(Cache()));
  }
  // No text at all: nothing read, no cache.
  std::remove(Text().c_str());
  EXPECT_EQ(LoadSpecialAttackTable(), 0);
  EXPECT_FALSE(lrtest::file_exists(Cache()));
}

TEST_F(SpecialAttackTableTest, ADamagedCacheIsRefusedAndTheTextReadAgain) {
  lrtest::write_file(Text(), Rows(55));
  ASSERT_EQ(LoadSpecialAttackTable(), 1);
  const std::string good = lrtest::read_file(Cache());
  std::string wrongKind = good;
  // Row 7 starts at byte 24 x 7, and its kind lies 12 bytes further, behind the name.
  wrongKind[24 * 7 + 12] = 42;  // row 7's kind
  std::string unterminated = good;
  // Fills all 12 bytes of row 3's name, leaving no terminator; reading such a name as a string
  // would run on into the kind.
  std::memset(&unterminated[24 * 3], 'z', 12);
  // A row's base near 2^31 (its damage sum would overflow) and a range past the damage bound.
  std::string hugeBase = good, hugeRange = good;
  const int32_t nearTop = 2147483600, wide = 10001;
  std::memcpy(&hugeBase[24 * 5 + 16], &nearTop, 4);
  std::memcpy(&hugeRange[24 * 9 + 20], &wide, 4);
  // The size has to match exactly: one byte short, one byte long and an empty file are refused
  // just like bad contents.
  const std::string damaged[] = {good.substr(0, 1319), good + "x", wrongKind, unterminated, "", hugeBase, hugeRange};
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    lrtest::write_file(Cache(), bytes);
    std::memset(SpecialAttackTable, 0, sizeof SpecialAttackTable);
    ASSERT_EQ(LoadSpecialAttackTable(), 1);
    EXPECT_EQ(TableBytes(), good);
    // The refused cache is replaced, not merely ignored, so the next load can use it again. This
    // depends on the good text still being in place.
    EXPECT_EQ(lrtest::read_file(Cache()), good);
  }
}

// ---- The computer's cards -------------------------------------------------------------------------

TEST_F(DuelRulesTest, ComputerCardChoicesAsATable) {
  WeaponRecords[0].forceBonus = 30;
  // Each row gives the two fighters' force and HP, the gauges and the hand, then the expected card
  // or -1. Rows with several cards in the hand also fix which of them is taken.
  struct Row {
    const char* name;
    int phase;
    int F, Fo, H, Ho;   // side 1 (the computer) and its opponent
    int ownGauge, otherGauge;
    std::vector<int> held;
    int expected;
    int userIntelligence = 95, userHp = 100;
    // With -2 the cards are open to any user. Otherwise the held cards are marked exclusive and
    // this becomes the war card of general 4, who can then play that one alone.
    int exclusiveOwn = -2;  // -2: the card is not exclusive; else the user's own war card
    int opponentWeapon = -1;
  } rows[] = {
      {"equal: no opening card", DUEL_TALK, 80, 80, 80, 80, 0, 0, {1, 4, 5, 6, 7, 8, 11, 12, 14, 15}, -1},
      {"card 1, slightly weaker and healthier", DUEL_TALK, 95, 100, 80, 75, 0, 0, {1}, 1},
      {"card 1, slightly stronger and less hurt", DUEL_TALK, 100, 90, 70, 80, 0, 0, {1}, 1},
      {"card 4: stronger and healthier", DUEL_TALK, 90, 80, 90, 80, 0, 0, {1, 4, 5}, 4},
      {"card 5: between half and whole", DUEL_TALK, 60, 100, 90, 80, 0, 0, {5, 6}, 5},
      {"card 6: weaker in both", DUEL_TALK, 40, 100, 50, 80, 0, 0, {6, 11}, 6},
      {"card 8: his weapon would help", DUEL_TALK, 40, 100, 90, 80, 0, 0, {8}, -1},
      // 70 < 60 + 30 and 70 + 30 > 90 + 0
      {"card 8 with the opponent's weapon", DUEL_TALK, 70, 60, 90, 80, 0, 0, {8}, 8, 95, 100, -2, 0},
      {"card 12: weaker", DUEL_TALK, 40, 100, 90, 80, 0, 0, {12, 15}, 12},
      {"card 13: between half and whole HP", DUEL_TALK, 90, 80, 50, 80, 0, 0, {13}, 13},
      {"card 15: hurt more", DUEL_TALK, 90, 80, 50, 80, 0, 0, {15}, 15},
      {"exclusive card not his own", DUEL_TALK, 40, 100, 50, 80, 0, 0, {6}, -1, 95, 100, 5},
      {"exclusive card his own", DUEL_TALK, 40, 100, 50, 80, 0, 0, {6}, 6, 95, 100, 6},
      {"no user: intelligence below 60", DUEL_TALK, 40, 100, 50, 80, 0, 0, {6}, -1, 59},
      {"no user: 50 HP", DUEL_TALK, 40, 100, 50, 80, 0, 0, {6}, -1, 95, 50},
      {"fight card 0: keep a beaten one from fleeing", DUEL_FIGHTING, 100, 80, 100, 30, 0, 0, {0, 2}, 0},
      {"fight card 2: heal", DUEL_FIGHTING, 80, 80, 30, 40, 0, 0, {2, 9}, 2},
      {"fight card 3: fresher general", DUEL_FIGHTING, 80, 80, 30, 50, 0, 0, {3, 9}, 3},
      {"fight card 9: exchange HP", DUEL_FIGHTING, 80, 80, 20, 90, 0, 0, {9}, 9},
      {"fight card 10: exchange gauges", DUEL_FIGHTING, 80, 80, 80, 80, 10, 70, {10}, 10},
      {"fight: nothing fits", DUEL_FIGHTING, 80, 80, 80, 80, 10, 50, {0, 2, 3, 9, 10}, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fighter(2, 1, r.F, 60, r.H, 100);
    // The weapon goes on after the general is rebuilt, so HP is set once more with the weapon
    // counted.
    Fighter(1, 0, r.Fo, 60, r.Ho, 100).weapon = r.opponentWeapon;
    Generals.SetHp(1, r.Ho, 1);
    Fighter(4, 1, 60, r.userIntelligence, r.userHp, 100);
    for (int c = 0; c < kDuelCards; ++c) WarMethodRecords[c].exclusive = 0;
    if (r.exclusiveOwn != -2) {
      for (int c : r.held) WarMethodRecords[c].exclusive = 1;
      GeneralRecords[4].ownWarMethod = r.exclusiveOwn;
    }
    for (int32_t& c : sides_[1].warCards) c = -1;
    // Unused slots stay at -1 from the line before, so no card is carried over from the previous
    // row.
    for (size_t k = 0; k < r.held.size(); ++k) sides_[1].warCards[k] = r.held[k];
    script_ = ScriptedDraw{};
    script_.values = {7};
    Start();
    f_.phase = r.phase;
    f_.side[1].gauge = r.ownGauge;
    f_.side[0].gauge = r.otherGauge;
    // The last argument separates the two ways a choice is made: during the fight the card is
    // returned for the caller to play, while in the opening talk it is applied inside the call and
    // -1 comes back.
    const int32_t card = ComputerDuelCard(f_, 1, r.phase == DUEL_FIGHTING);
    if (r.phase == DUEL_FIGHTING) {
      EXPECT_EQ(card, r.expected);
      if (card >= 0) {
        // The chosen card's value is a draw plus 14; the script answers 7, which gives 21.
        EXPECT_EQ(f_.side[1].cardValue, 7 + 14);
      }
    } else {
      // Applied at once: the card left the hand (and only that one).
      int played = -1;
      // Since the opening call returns -1 in either case, the card played is found as the one no
      // longer held.
      for (int c : r.held)
        if (!f_.side[1].heldCard[c]) played = c;
      EXPECT_EQ(card, -1);
      EXPECT_EQ(played, r.expected);
    }
  }
  // A human side and a sealed side play nothing.
  sides_[1].warCards[0] = 6;
  Start();
  f_.phase = DUEL_TALK;
  f_.computerControlled[1] = 0;
  ComputerDuelCard(f_, 1, false);
  EXPECT_EQ(f_.side[1].heldCard[6], 1);
  f_.computerControlled[1] = 1;
  // Effect 4 on a side seals its hand, and this holds for the computer as it does for a human
  // player.
  f_.side[1].effect[4] = 1;
  ComputerDuelCard(f_, 1, false);
  EXPECT_EQ(f_.side[1].heldCard[6], 1);
}

TEST_F(DuelRulesTest, ComputerPicksTheCleverestFreshUserLaterWinsATie) {
  Fighter(5, 1, 50, 95, 100, 100);
  // 51 HP is just enough and 50 is not, which is why general 7 is passed over despite the highest
  // intelligence.
  Fighter(6, 1, 50, 95, 51, 100);
  Fighter(7, 1, 50, 99, 50, 100);  // 50 HP: not enough
  sides_[1].pool[2] = 5;
  sides_[1].pool[3] = 6;
  sides_[1].pool[4] = 7;
  Start();
  PickCardUser(f_, 1);
  // The result is a pool slot, not a general: slot 3 holds general 6. Generals 4, 5 and 6 tie at
  // intelligence 95, and the last of them in the pool wins.
  EXPECT_EQ(f_.side[1].cardUser, 3);
  sides_[1].pool[1] = sides_[1].pool[2] = sides_[1].pool[3] = sides_[1].pool[4] = -1;
  Start();
  PickCardUser(f_, 1);
  // The fighter has intelligence 60 and 80 HP, yet he is not taken as his own card user, so -1
  // reports that nobody can play.
  EXPECT_EQ(f_.side[1].cardUser, -1);  // only the fighter
}

}  // namespace
