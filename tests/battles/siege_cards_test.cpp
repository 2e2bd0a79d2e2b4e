// Siege war cards 31-38 and skills 26-29 on a small shown siege: each card's cost and effect as a
// table of state before and after, card 38's lane order, the exclusive card, the intelligence test
// at equality (the player >=, the computer >), the computer's picks at rounds 1 and 8, the card
// values, and a shown siege with scripted choices that ends the same at any frame step.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "battles/siege/siege_cards.h"
#include "battles/siege/siege_engine.h"

using namespace siege;

namespace {

// Generals 0-2 lead side 0's lanes, 10-12 side 1's; 3-6 and 13-16 are the pools.
struct FakeView : SiegeGeneralsView {
  std::map<int32_t, int32_t> hp, intelligence, own;
  std::map<int32_t, SiegeCardInfo> cards;
  int32_t Hp(int32_t g) const override { return hp.count(g) ? hp.at(g) : 100; }
  int32_t Intelligence(int32_t g) const override { return intelligence.count(g) ? intelligence.at(g) : 80; }
  int32_t OwnCard(int32_t g) const override { return own.count(g) ? own.at(g) : -1; }
  void AddHp(int32_t g, int32_t delta) override { hp[g] = Hp(g) + delta; }
  SiegeCardInfo Card(int32_t c) const override {
    if (cards.count(c)) return cards.at(c);
    SiegeCardInfo info;
    info.type = kSiegeCardType;
    info.hpCost = 20;
    info.intelligence = 50;
    return info;
  }
};

struct Draws {
  std::deque<int32_t> values;
  int32_t asked = 0;
  SiegeDraw Fn() {
    return [this](uint32_t n) {
      ++asked;
      if (n == 0) return 0;
      int32_t v = 0;
      if (!values.empty()) {
        v = values.front();
        values.pop_front();
      }
      return static_cast<int32_t>(static_cast<uint32_t>(v) % n);
    };
  }
};

SiegeInput SmallSiege(std::initializer_list<int32_t> cards0, std::initializer_list<int32_t> cards1) {
  SiegeInput in;
  const int32_t soldiers[2] = {1200, 600};
  for (int32_t s = 0; s < 2; ++s) {
    SiegeSideInput& side = in.sides[s];
    side.soldiers = soldiers[s];
    for (int32_t l = 0; l < kLanes; ++l) {
      SiegeLaneInput& lane = side.lanes[l];
      lane.hasGeneral = true;
      lane.general = 10 * s + l;
      lane.portrait = lane.general;
      lane.troopSkill = 60;
      lane.storedThreshold = 9;
    }
    for (int32_t k = 0; k < 4; ++k) side.cards.pool[k] = 10 * s + 3 + k;
    int32_t k = 0;
    for (int32_t c : s == 0 ? cards0 : cards1) side.cards.cards[k++] = c;
  }
  // Side 0: a siege engine (family 7), fire (5), a ram (6); side 1: the wall trap (3), shields (2),
  // fire (5).
  in.sides[0].traps = SiegeTrapSide{{21, 15, 18}, {30, 30, 30}, false};
  in.sides[1].traps = SiegeTrapSide{{9, 7, 16}, {30, 30, 30}, false};
  in.wall = 200;
  in.maxWall = 500;
  in.localSide = 0;
  return in;
}

// A model set up shown (units placed) with the fake view.
struct Fixture {
  FakeView view;
  Draws draws;
  SiegeModel model{draws.Fn()};
  explicit Fixture(const SiegeInput& in) {
    model.view = &view;
    model.SetUp(in, true);
  }
  int32_t Men(int32_t s) const {
    int32_t men = 0;
    for (const SiegeSoldierUnit* b : model.field[s]) men += b->men;
    return men;
  }
  int32_t TrapsLeft(int32_t s) const {
    int32_t n = 0;
    for (int32_t t : model.traps[s].traps) n += t >= 0 ? 1 : 0;
    return n;
  }
};

}  // namespace

// Each card played by side 0's pool general 3 with value n: the cost, the slot and what it does.
TEST(SiegeCards, EachCardItsCostAndEffect) {
  struct Row {
    int32_t card, value;
    int32_t wall, men0, men1, trapsOf1;  // after
    bool boosted, gaugesFull;
  };
  // Before: wall 200 (max 500), side 0 1,200 men in 12 blocks of 100, side 1 600 in 6 blocks of
  // 100, side 1 three traps.
  const Row rows[] = {
      {31, 0, 200, 1200, 600, 3, true, false},   // traps boosted and glowing
      {32, 0, 500, 1200, 600, 3, false, false},  // the wall rebuilt to its maximum
      {33, 0, 200, 1200, 600, 3, false, true},   // the gauges filled
      {34, 25, 200, 1225, 600, 3, false, false}, // 25 men over 12 blocks: 1 more for the first 1
      {35, 0, 0, 1200, 600, 3, false, false},    // the wall torn down
      {36, 62, 200, 1200, 538, 3, false, false}, // 62 losses over 6 blocks
      {37, 62, 200, 1262, 538, 3, false, false}, // the 62 killed join side 0
      {38, 1, 200, 1200, 600, 2, false, false},  // one trap of side 1 destroyed
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.card);
    Fixture f(SmallSiege({r.card}, {}));
    SiegeModel& m = f.model;
    std::vector<int32_t> numbers;
    m.number = [&numbers](SiegeNumber, int32_t v, int32_t, int32_t) { numbers.push_back(v); };
    ASSERT_EQ(f.Men(0), 1200);
    ASSERT_EQ(f.Men(1), 600);
    SiegeCardSide& cs = m.cardSide[0];
    cs.card = r.card;
    cs.user = 3;
    cs.chosenSlot = 0;
    ApplySiegeCard(m, 0, r.card, r.value);
    EXPECT_EQ(f.view.Hp(3), 80);          // 100 - the cost 20
    EXPECT_EQ(cs.gains[0], 2);            // 20 / 10 on the user's pool slot
    EXPECT_EQ(cs.cards[0], -1);           // the slot cleared
    EXPECT_FALSE(cs.Usable(r.card));      // and the card no longer usable
    EXPECT_EQ(m.wall, r.wall);
    EXPECT_EQ(f.Men(0), r.men0);
    EXPECT_EQ(f.Men(1), r.men1);
    EXPECT_EQ(f.TrapsLeft(1), r.trapsOf1);
    EXPECT_EQ(m.traps[0].boosted, r.boosted);
    EXPECT_EQ(m.trapUnits[0].glow, r.boosted);
    for (int32_t l = 0; l < kLanes; ++l) EXPECT_EQ(m.gauge[0][l] == m.threshold[0][l], r.gaugesFull) << l;
    const std::vector<int32_t> shown = r.card == 36   ? std::vector<int32_t>{-62}
                                       : r.card == 37 ? std::vector<int32_t>{-62, 62}
                                       : r.card == 34 ? std::vector<int32_t>{25}
                                                      : std::vector<int32_t>{};
    EXPECT_EQ(numbers, shown);
  }
}

// Card 36 against a side with no block on the field costs but acts on nobody.
TEST(SiegeCards, SpreadingCardsWithAnEmptyFieldOnlyCost) {
  Fixture f(SmallSiege({36, 34}, {}));
  SiegeModel& m = f.model;
  m.field[1].clear();
  m.cardSide[0].user = 3;
  ApplySiegeCard(m, 0, 36, 500);
  EXPECT_EQ(f.view.Hp(3), 80);
  EXPECT_EQ(m.cardSide[0].cards[0], -1);
  EXPECT_EQ(f.Men(0), 1200);
}

// Card 38 tries the lanes from n on, skipping destroyed ones; with none left nothing happens.
TEST(SiegeCards, TrapDestructionLaneOrder) {
  Fixture f(SmallSiege({38, 38, 38, 38}, {}));
  SiegeModel& m = f.model;
  const auto play = [&m](int32_t n) {
    m.cardSide[0].user = 3;
    ApplySiegeCard(m, 0, 38, n);
  };
  play(2);  // lane 2 (fire, family 5)
  EXPECT_TRUE(m.trapUnits[5].destroyed);
  EXPECT_EQ(m.traps[1].traps[2], -1);
  EXPECT_EQ(m.level[1][5], -1);
  EXPECT_EQ(m.grid.At(0, 10), nullptr);
  play(2);  // lane 2 gone: lane 0 (the wall trap)
  EXPECT_TRUE(m.trapUnits[3].destroyed);
  EXPECT_EQ(m.level[1][3], -1);
  EXPECT_TRUE(m.hasTraps[1]);
  play(0);  // lane 0 gone: lane 1
  EXPECT_TRUE(m.trapUnits[4].destroyed);
  EXPECT_FALSE(m.hasTraps[1]);
  play(1);  // nothing left: the card still costs
  EXPECT_EQ(f.view.Hp(3), 20);
  EXPECT_EQ(m.cardSide[0].cardCount, 0);
}

// The intelligence test at equality, the HP test, lane generals and the exclusive card.
TEST(SiegeCards, WhoMayUseACard) {
  Fixture f(SmallSiege({36, 37}, {}));
  FakeView& v = f.view;
  const SiegeCardSide& cs = f.model.cardSide[0];
  v.cards[37].type = kSiegeCardType;
  v.cards[37].hpCost = 20;
  v.cards[37].intelligence = 50;
  v.cards[37].exclusive = 1;
  struct Row {
    int32_t general, hp, intelligence, card;
    bool player, computer;
  };
  const Row rows[] = {
      {3, 100, 50, 36, true, false},   // intelligence equal to the need: the player may, the computer not
      {3, 100, 51, 36, true, true},
      {3, 100, 49, 36, false, false},
      {3, 20, 80, 36, false, false},   // HP equal to the cost: nobody
      {3, 21, 80, 36, true, true},
      {1, 100, 80, 36, false, true},   // a lane general: never the player's user
      {4, 100, 80, 37, false, false},  // exclusive, not his own card
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.general << " " << r.hp << " " << r.intelligence << " " << r.card);
    v.hp[r.general] = r.hp;
    v.intelligence[r.general] = r.intelligence;
    EXPECT_EQ(PlayerMayUseCard(v, cs, r.general, r.card), r.player);
    EXPECT_EQ(AiCanUseSiegeCard(v, r.general, r.card), r.computer);
  }
  v.own[4] = 37;  // his own war card: the exclusive card is his to use
  EXPECT_TRUE(PlayerMayUseCard(v, cs, 4, 37));
  EXPECT_TRUE(AiCanUseSiegeCard(v, 4, 37));
}

// The computer's user: the pool general off the lanes with HP above 50 and the most intelligence.
TEST(SiegeCards, ComputerPicksItsUser) {
  Fixture f(SmallSiege({}, {}));
  FakeView& v = f.view;
  SiegeModel& m = f.model;
  m.cardSide[1].pool[0] = 10;  // a lane general in the pool is passed over
  v.intelligence = {{10, 200}, {14, 90}, {15, 120}, {16, 120}};
  v.hp = {{15, 50}, {16, 51}};
  AiPickSiegeCardGeneral(m, 1);
  EXPECT_EQ(m.cardSide[1].aiCandidate, 16);  // 15 has HP 50 only
  v.hp = {{13, 10}, {14, 10}, {15, 10}, {16, 10}};
  AiPickSiegeCardGeneral(m, 1);
  EXPECT_EQ(m.cardSide[1].aiCandidate, -1);
}

// The computer's card by round and side (the first rule that holds).
TEST(SiegeCards, ComputerPicksAtRoundsOneAndEight) {
  struct Row {
    int32_t side, round, wall;
    std::vector<int32_t> cards;
    bool boosted, ownTraps;
    int32_t want;
  };
  const Row rows[] = {
      {0, 1, 200, {31, 33, 36, 37}, false, true, 31},
      {0, 1, 200, {31, 33, 36, 37}, true, true, 33},   // boost already on
      {0, 1, 200, {31, 36, 37}, false, false, 36},     // no traps of its own: no 31
      {0, 1, 200, {37}, false, true, 37},
      {0, 1, 200, {34}, false, true, -1},              // 34 is the defender's
      {1, 1, 200, {33, 36, 34, 37}, false, false, 34},
      {1, 1, 200, {33, 36, 37}, false, false, 37},
      {1, 8, 34, {32, 38}, false, false, 32},
      {1, 8, 35, {32, 38}, false, false, 38},          // the wall at 35: no repair
      {0, 8, 21, {35, 38}, false, false, 35},
      {0, 8, 20, {35, 38}, false, false, 38},          // the wall at 20: no tearing down
      {0, 5, 200, {31, 33, 35, 38}, false, true, -1},  // other rounds: nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "side " << r.side << " round " << r.round << " want " << r.want);
    Fixture f(SmallSiege({}, {}));
    SiegeModel& m = f.model;
    SiegeCardSide& cs = m.cardSide[r.side];
    for (int32_t k = 0; k < kCardSlots; ++k) cs.cards[k] = k < static_cast<int32_t>(r.cards.size()) ? r.cards[k] : -1;
    RebuildUsableCards(cs);
    m.round = r.round;
    m.wall = r.wall;
    m.traps[r.side].boosted = r.boosted;
    m.hasTraps[r.side] = r.ownTraps;
    AiPickSiegeCardGeneral(m, r.side);
    AiPickSiegeCard(m, r.side);
    EXPECT_EQ(cs.card, r.want);
    EXPECT_EQ(cs.user, r.want < 0 ? -1 : cs.aiCandidate);
  }
}

// Card values: N[o] x (k + 75) x 0.00066666666f and the others; 1,500 men and k = 0 give 74.
TEST(SiegeCards, CardValues) {
  struct Row {
    int32_t card, intelligence, mine, theirs, want;
  };
  const Row rows[] = {
      {36, 0, 1000, 1500, 74},     // one short of 75
      {36, 80, 1000, 1500, 76},    // k 2: 1500 x 77 / 1500 one short
      {37, 0, 1000, 2925, 149},    // 2925 x 150 x 0.00034188034f
      {34, 0, 1000, 500, 74},      // (500 + 1000) x 75
      {34, 199, 2000, 1000, 157},  // k 4: 3000 x 79 x 0.00066666666f = 157.99...
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.card);
    Fixture f(SmallSiege({}, {}));
    SiegeModel& m = f.model;
    f.view.intelligence[3] = r.intelligence;
    m.soldiers[0] = r.mine;
    m.soldiers[1] = r.theirs;
    m.cardSide[0].card = r.card;
    m.cardSide[0].user = 3;
    ComputeSiegeCardValue(m, 0);
    EXPECT_EQ(m.cardSide[0].value, r.want);
  }
  Fixture f(SmallSiege({}, {}));
  f.draws.values = {5};
  f.model.cardSide[0].card = 38;
  f.model.cardSide[0].user = 3;
  ComputeSiegeCardValue(f.model, 0);
  EXPECT_EQ(f.model.cardSide[0].value, 2);  // the first lane tried: 5 mod 3
  EXPECT_EQ(f.draws.asked, 1);
}

// Skills: 26 and 29 destroy a trap of the other side without touching the card choice; 27 rebuilds
// the defender's wall; 28 does nothing.
TEST(SiegeCards, SkillsActByThemselves) {
  SiegeInput in = SmallSiege({38}, {});
  in.sides[0].lanes[1].specialSkill = 29;
  in.sides[1].lanes[2].specialSkill = 27;
  Fixture f(in);
  SiegeModel& m = f.model;
  ASSERT_TRUE(m.cardSide[0].skill[3]);
  m.cardSide[0].card = 38;
  m.cardSide[0].user = 3;
  m.cardSide[0].chosenSlot = 0;
  ApplySiegeSkill(m, 0, 3);
  EXPECT_TRUE(m.trapUnits[3].destroyed);  // lane 0 first
  EXPECT_EQ(m.cardSide[0].cards[0], 38);  // the player's card and user untouched, nobody paid
  EXPECT_EQ(m.cardSide[0].user, 3);
  EXPECT_EQ(f.view.Hp(3), 100);
  ApplySiegeSkill(m, 0, 0);  // side 0 has no skill 26
  EXPECT_FALSE(m.trapUnits[4].destroyed);
  m.wall = 10;
  ApplySiegeSkill(m, 1, 1);
  EXPECT_EQ(m.wall, 500);
  ApplySiegeSkill(m, 1, 2);
  EXPECT_EQ(m.wall, 500);
}

// The local choice: a card, then a user who may use it; the right button takes the card back.
TEST(SiegeCards, LocalChoiceStates) {
  Fixture f(SmallSiege({36, -1, 33}, {}));
  SiegeModel& m = f.model;
  f.view.intelligence[4] = 10;  // may not use the card
  EXPECT_FALSE(LocalPressCard(m, 1));  // an empty slot: nothing chosen
  EXPECT_EQ(m.choiceState, 0);
  EXPECT_FALSE(LocalPressPool(m, 0));  // no card yet
  EXPECT_TRUE(LocalPressCard(m, 2));
  EXPECT_EQ(m.choiceState, 1);
  EXPECT_EQ(m.cardSide[0].card, 33);
  EXPECT_TRUE(LocalCancelCard(m));
  EXPECT_EQ(m.choiceState, 0);
  EXPECT_EQ(m.cardSide[0].card, -1);
  EXPECT_TRUE(LocalPressCard(m, 0));
  EXPECT_FALSE(LocalPressPool(m, 1));  // general 4 fails the test: the state stays
  EXPECT_EQ(m.choiceState, 1);
  EXPECT_TRUE(LocalPressPool(m, 0));
  EXPECT_EQ(m.choiceState, 2);
  EXPECT_EQ(m.cardSide[0].user, 3);
  EXPECT_FALSE(LocalCancelCard(m));  // chosen with its user: it waits for the round start
}

// A shown siege with the player's choices scripted by round and the computer choosing for the
// defender: the card plays, the charge after card 33 and the result are the same at frame steps of
// 1, 16 and 70 ms.
TEST(SiegeCards, ScriptedShownSiegeIgnoresTheFrameStep) {
  struct Run {
    std::vector<uint64_t> hashes;
    int32_t result = -1, wall = 0, played = 0, charges = 0;
    int32_t soldiers[2] = {0, 0};
  };
  const auto run = [](uint32_t step) {
    SiegeInput in = SmallSiege({36, 33, 38}, {31, 34, 32, 38});
    in.sides[0].soldiers = 6000;
    in.sides[1].soldiers = 2400;
    in.computer[1] = true;
    FakeView view;
    uint32_t seed = 12345;
    SiegeModel m([&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return n == 0 ? 0 : static_cast<int32_t>(((seed >> 16) & 0x7FFF) % n);
    });
    m.view = &view;
    m.SetUp(in, true);
    m.OpeningMarch();
    // The player: card 36 by general 3 in round 2, card 33 by general 4 in round 4.
    m.roundChoices = [](SiegeModel& model) {
      if (model.round == 2 || model.round == 4) {
        LocalPressCard(model, model.round == 2 ? 0 : 1);
        LocalPressPool(model, model.round == 2 ? 0 : 1);
        ComputeSiegeCardValue(model, 0);
      }
    };
    Run r;
    RunSiegeOnVirtualClock(m, step, 100000, [&r](const SiegeModel& model) {
      if (model.tick % kTicksPerRound == 1) r.hashes.push_back(model.StateHash());
    });
    r.result = m.result;
    r.wall = m.wall;
    r.played = m.cardsPlayed;
    r.charges = m.charges;
    r.soldiers[0] = m.soldiers[0];
    r.soldiers[1] = m.soldiers[1];
    return r;
  };
  const Run a = run(1), b = run(16), c = run(70);
  EXPECT_GE(a.played, 3);  // the player's two and at least the computer's boost
  EXPECT_GE(a.charges, 3);
  for (const Run* other : {&b, &c}) {
    EXPECT_EQ(other->hashes, a.hashes);
    EXPECT_EQ(other->result, a.result);
    EXPECT_EQ(other->wall, a.wall);
    EXPECT_EQ(other->played, a.played);
    EXPECT_EQ(other->soldiers[0], a.soldiers[0]);
    EXPECT_EQ(other->soldiers[1], a.soldiers[1]);
  }
}
