// The duel between two machines: the group-4 payloads through their checks (every field one past
// its range, short and long), who may send them, and two duel models joined by a direct link that
// play one duel with identical round traces, a card played on one machine shown on both, the HP for
// the watchers from one machine only, and a side whose player left finished against the computer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "battles/duel/duel_match.h"
#include "battles/duel/duel_net.h"
#include "battles/duel/special_attacks.h"
#include "battles/screens/battle_results.h"
#include "board/rules_fixture.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

namespace {

std::string Bytes(const DuelRoundState& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

DuelRoundState GoodRound() {
  DuelRoundState r = {};
  r.normalDamage[0] = 12;
  r.normalDamage[1] = 9;
  r.strikeAnim[1] = 1;
  r.specialId[0] = 54;
  r.specialId[1] = -1;
  r.specialDamage[0] = 40;
  r.round = 99;
  r.card = 12;
  r.cardUser = 6;
  r.cardValue = 30;
  return r;
}

TEST(DuelNetChecks, EveryFieldOnePastItsRangeAndWrongSizes) {
  EXPECT_EQ(CheckDuelRound(Bytes(GoodRound()).data(), 52), 1);
  struct Row {
    const char* name;
    void (*spoil)(DuelRoundState&);
  } rows[] = {
      {"round 100", [](DuelRoundState& r) { r.round = 100; }},
      {"round -1", [](DuelRoundState& r) { r.round = -1; }},
      {"card 16", [](DuelRoundState& r) { r.card = 16; }},
      {"card -2", [](DuelRoundState& r) { r.card = -2; }},
      {"user 7", [](DuelRoundState& r) { r.cardUser = 7; }},
      {"user -2", [](DuelRoundState& r) { r.cardUser = -2; }},
      {"card without user", [](DuelRoundState& r) { r.cardUser = -1; }},
      {"special 55", [](DuelRoundState& r) { r.specialId[1] = 55; }},
      {"special -2", [](DuelRoundState& r) { r.specialId[0] = -2; }},
      {"strike choice 2", [](DuelRoundState& r) { r.strikeAnim[0] = 2; }},
      {"strike choice -1", [](DuelRoundState& r) { r.strikeAnim[1] = -1; }},
      {"negative damage", [](DuelRoundState& r) { r.normalDamage[1] = -1; }},
      {"huge damage", [](DuelRoundState& r) { r.specialDamage[1] = 10000; }},
      {"negative card value", [](DuelRoundState& r) { r.cardValue = -1; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DuelRoundState r = GoodRound();
    row.spoil(r);
    EXPECT_EQ(CheckDuelRound(Bytes(r).data(), 52), 0);
  }
  const std::string good = Bytes(GoodRound());
  EXPECT_EQ(CheckDuelRound(good.data(), 51), 0);
  EXPECT_EQ(CheckDuelRound((good + "x").data(), 53), 0);
  const int32_t ready[2] = {1, 3}, badSide[2] = {2, 3}, badSeat[2] = {0, 4};
  EXPECT_EQ(CheckDuelReady(reinterpret_cast<const char*>(ready), 8), 1);
  EXPECT_EQ(CheckDuelReady(reinterpret_cast<const char*>(ready), 4), 0);
  EXPECT_EQ(CheckDuelReady(reinterpret_cast<const char*>(badSide), 8), 0);
  EXPECT_EQ(CheckDuelReady(reinterpret_cast<const char*>(badSeat), 8), 0);
  const int32_t hp[2] = {0, 230}, badHp[2] = {-1, 5};
  EXPECT_EQ(CheckDuelWatch(reinterpret_cast<const char*>(hp), 8), 1);
  EXPECT_EQ(CheckDuelWatch(reinterpret_cast<const char*>(badHp), 8), 0);
  EXPECT_EQ(CheckDuelWatch(reinterpret_cast<const char*>(hp), 12), 0);
}

class DuelNetTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    NetGameFlag = 1;
    for (int s = 0; s < NET_SEATS; ++s) NetSeats[s] = NetSeat{};
    // Seat 0 (the server) plays master 0, seat 2 master 1; seat 1 watches with master 2.
    const int32_t seatMaster[3][2] = {{0, 0}, {1, 2}, {2, 1}};
    for (const auto& sm : seatMaster) {
      NetSeats[sm[0]].inUse = 1;
      NetSeats[sm[0]].master = sm[1];
      Seat(sm[0], sm[1], CONTROL_REMOTE);
    }
    NetSeats[0].isServer = 1;
    OwnSeat = 0;
    for (int k = 0; k < kSpecialAttackCount; ++k) SpecialAttackTable[k] = {"blow", k % 10, 30, 10};
    const int32_t generals[2][2] = {{10, 11}, {20, 21}};
    std::memset(DuelSide, 0xff, sizeof DuelSide);
    for (int s = 0; s < 2; ++s) {
      DuelSide[s].master = s;
      DuelSide[s].controller = CONTROL_REMOTE;
      DuelSide[s].city = 3;
      for (int k = 0; k < 2; ++k) {
        GeneralRecord& g = InParty(s, k, generals[s][k]);
        NegatedSet(g.force, 90 + 5 * s, STAT_MAX);
        NegatedSet(g.intelligence, 80, STAT_MAX);
        NegatedSet(g.maxHp, 120, STAT_MAX);
        NegatedSet(g.hp, 120, 120);
        g.weapon = -1;
        g.specialSkill = -1;
        g.duelValue2 = 15;
        g.level = 1;
        for (int32_t& id : g.specialAttack) id = -1;
        DuelSide[s].pool[k] = generals[s][k];
      }
      GeneralRecords[generals[s][0]].specialAttack[0] = 4 + s;
      GeneralRecords[generals[s][0]].specialAttackChance[0] = 60;
      for (int32_t& gain : DuelSide[s].gains) gain = 0;
      DuelSide[s].fighter = generals[s][0];
    }
    for (int c = 0; c < 16; ++c) {
      WarMethodRecords[c].cardType = 0;
      WarMethodRecords[c].hpCost = 10;
    }
    DuelSide[1].warCards[0] = 12;
  }
  void TearDown() override {
    EndDuelNet();
    NetGameFlag = 0;
    BoardRulesTest::TearDown();
  }
  static GeneralRecord& InParty(int master, int slot, int g) {
    BoardRulesTest::InParty(master, slot, g);
    return GeneralRecords[g];
  }
};

TEST_F(DuelNetTest, SeatsAndWhoMaySend) {
  BeginDuelNet(DuelSide, 0, true);
  EXPECT_EQ(DuelNet.seat[0], 0);
  EXPECT_EQ(DuelNet.seat[1], 2);
  EXPECT_EQ(DuelNet.decidingSeat, 0);  // the server fights
  DuelRoundState r = GoodRound();
  r.round = 4;
  const std::string bytes = Bytes(r);
  const int32_t before = DuelNet.dropped;
  ApplyDuelRound(1, bytes.data(), 52);  // the watcher's seat
  ApplyDuelRound(0, bytes.data(), 52);  // our own side's seat (an echo)
  r.card = 3;                           // a card side 1 does not hold
  ApplyDuelRound(2, Bytes(r).data(), 52);
  EXPECT_EQ(DuelNet.dropped, before + 3);
  DuelRoundState out;
  EXPECT_FALSE(TakeDuelRound(4, &out));
  // From the other side's seat: kept; it is not the deciding seat, so its numbers are not.
  ApplyDuelRound(2, bytes.data(), 52);
  ASSERT_TRUE(TakeDuelRound(4, &out));
  EXPECT_EQ(out.card, 12);
  EXPECT_EQ(out.cardUser, 6);
  EXPECT_EQ(out.normalDamage[0], 0);
  EXPECT_FALSE(TakeDuelRound(4, &out));  // taken once
  // 401: only the other side, naming its own side.
  const int32_t lie[2] = {0, 0}, ready[2] = {1, 0};
  ApplyDuelReady(2, reinterpret_cast<const char*>(lie), 8);
  EXPECT_FALSE(AllSidesReady());
  SendRoundReady();
  ApplyDuelReady(2, reinterpret_cast<const char*>(ready), 8);
  EXPECT_TRUE(AllSidesReady());
  // 420: from a fighting seat while the duel runs, never from the watcher.
  const int32_t hp[2] = {70, 50};
  WatchHp[0] = WatchHp[1] = -1;
  ApplyDuelWatch(1, reinterpret_cast<const char*>(hp), 8);
  EXPECT_EQ(WatchHp[0], -1);
  ApplyDuelWatch(2, reinterpret_cast<const char*>(hp), 8);
  EXPECT_EQ(WatchHp[0], 70);
  EXPECT_EQ(WatchHp[1], 50);
  EndDuelNet();
  ApplyDuelWatch(2, reinterpret_cast<const char*>(hp), 8);
  ApplyDuelRound(2, bytes.data(), 52);
  EXPECT_EQ(DuelNet.dropped, before + 7);  // with the 401 that lied about its side
  // A watcher: the fighters' traffic reaches him through the relay and is passed over quietly; a
  // stranger's is dropped.
  BeginDuelNet(DuelSide, -1, false);
  ApplyDuelRound(2, bytes.data(), 52);
  ApplyDuelReady(0, reinterpret_cast<const char*>(lie), 8);
  EXPECT_EQ(DuelNet.dropped, before + 7);
  EXPECT_FALSE(TakeDuelRound(4, &out));
  ApplyDuelRound(1, bytes.data(), 52);
  EXPECT_EQ(DuelNet.dropped, before + 8);
  EXPECT_EQ(GameOverFlag, 0);
}

// Two machines in one process: each model's messages go straight into the other's inbox.
struct Wire {
  bool ready[2] = {};
  std::map<int32_t, DuelRoundState> inbox[2];
  int watches[2] = {};
};
class PairLink : public DuelLink {
 public:
  PairLink(Wire* w, int me, bool deciding) : w_(w), me_(me), deciding_(deciding) {}
  void SendReady() override { w_->ready[me_] = true; }
  bool AllReady() override { return w_->ready[0] && w_->ready[1]; }
  void SendRound(const DuelRoundState& r) override { w_->inbox[1 - me_][r.round] = r; }
  bool TakeRound(int32_t round, DuelRoundState* out) override {
    auto it = w_->inbox[me_].find(round);
    if (it == w_->inbox[me_].end()) return false;
    *out = it->second;
    w_->inbox[me_].erase(it);
    return true;
  }
  bool Deciding() override { return deciding_; }
  void SendWatch(int32_t, int32_t) override { w_->watches[me_] += 1; }

 private:
  Wire* w_;
  int me_;
  bool deciding_;
};

DuelDraw OwnGenerator(uint32_t seed) {
  auto state = std::make_shared<uint32_t>(seed);
  return [state](uint32_t n) {
    *state = *state * 1103515245u + 12345u;
    return n ? static_cast<int32_t>((*state >> 16) % n) : 0;
  };
}

// Machine A plays side 0 and decides; machine B plays side 1. Each has its own copy of the side
// records and its own generator.
struct TwoMachines {
  explicit TwoMachines(const DuelSideRecord (&from)[2]) : linkA(&wire, 0, true), linkB(&wire, 1, false) {
    std::memcpy(sides[0], from, sizeof sides[0]);
    std::memcpy(sides[1], from, sizeof sides[1]);
    sides[0][0].controller = CONTROL_LOCAL;
    sides[1][1].controller = CONTROL_LOCAL;
    a.Start(sides[0], OwnGenerator(1), 0, true, &linkA);
    b.Start(sides[1], OwnGenerator(777), 1, true, &linkB);
  }
  auto parts() { return std::tie(sides, wire, a, b); }
  DuelSideRecord sides[2][2];
  Wire wire;
  PairLink linkA, linkB;
  DuelMatch a, b;
};

TEST_F(DuelNetTest, TwoMachinesPlayOneDuelWithIdenticalTracesAndACardShownOnBoth) {
  TwoMachines m(DuelSide);
  auto [sides, wire, a, b] = m.parts();
  bool cardChosen = false;
  for (int step = 0; step < 400000 && !(a.finished && b.finished); ++step) {
    if (!a.finished) a.Step();
    if (!b.finished) b.Step();
    // B's player chooses card 12 and its user once the fight is on.
    if (!cardChosen && b.f.phase == DUEL_FIGHTING && b.f.round >= 3) {
      ASSERT_TRUE(b.PickCard(0));
      EXPECT_FALSE(b.PickUser(0));  // the fighter himself may not play it
      ASSERT_TRUE(b.PickUser(1));
      cardChosen = true;
    }
  }
  ASSERT_TRUE(a.finished && b.finished);
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_GE(a.trace.size(), 3u);
  EXPECT_EQ(a.f.side[0].state, b.f.side[0].state);
  EXPECT_EQ(a.f.side[1].state, b.f.side[1].state);
  EXPECT_EQ(DuelResultFromStates(a.f.side[0].state, a.f.side[1].state),
            DuelResultFromStates(b.f.side[0].state, b.f.side[1].state));
  // The card left side 1's hand on both machines, and side 0's gauge gain was halved on both.
  EXPECT_EQ(sides[0][1].warCards[0], -1);
  EXPECT_EQ(sides[1][1].warCards[0], -1);
  EXPECT_EQ(a.f.side[0].effect[12], 1);
  EXPECT_EQ(b.f.side[0].effect[12], 1);
  // The watchers heard from machine A only (side 0 is the first side a person plays), once a round.
  EXPECT_EQ(wire.watches[1], 0);
  const auto rounds = std::count_if(a.trace.begin(), a.trace.end(),
                                    [](const std::string& line) { return line.find("plays card") == std::string::npos; });
  EXPECT_GE(wire.watches[0], static_cast<int>(rounds));
}

// A card whose user is chosen after this machine sent its round (while it waits for the other
// machine's) is not in that round's record: it goes with the next round, on both machines.
TEST_F(DuelNetTest, ACardChosenWhileTheRoundWaitsForTheOtherMachineGoesWithTheNextRoundOnBoth) {
  TwoMachines m(DuelSide);
  auto [sides, wire, a, b] = m.parts();
  int step = 0;
  for (; step < 400000 && !(a.f.round >= 3 && b.f.round >= 3); ++step) {
    a.Step();
    b.Step();
  }
  for (; step < 800000 && !b.awaitingRound; ++step) b.Step();
  ASSERT_TRUE(b.awaitingRound);
  ASSERT_EQ(b.f.phase, DUEL_FIGHTING);
  ASSERT_TRUE(b.PickCard(0));
  ASSERT_TRUE(b.PickUser(1));
  for (; step < 2000000 && !(a.finished && b.finished); ++step) {
    if (!a.finished) a.Step();
    if (!b.finished) b.Step();
  }
  ASSERT_TRUE(a.finished && b.finished);
  EXPECT_EQ(a.trace, b.trace);
  const auto plays = [](const std::vector<std::string>& trace) {
    return std::count_if(trace.begin(), trace.end(),
                         [](const std::string& line) { return line.find("side 1 plays card 12") != std::string::npos; });
  };
  EXPECT_EQ(plays(a.trace), 1);
  EXPECT_EQ(plays(b.trace), 1);
  EXPECT_EQ(sides[0][1].warCards[0], -1);
  EXPECT_EQ(sides[1][1].warCards[0], -1);
}

TEST_F(DuelNetTest, APlayerWhoLeftMidDuelLeavesTheOtherToFinishAgainstTheComputer) {
  TwoMachines m(DuelSide);
  auto [sides, wire, a, b] = m.parts();
  int step = 0;
  for (; step < 400000 && a.f.round < 4; ++step) {
    a.Step();
    b.Step();
  }
  ASSERT_EQ(a.f.phase, DUEL_FIGHTING);
  // A's machine is gone: B marks side 0 as the computer's and plays on alone.
  b.f.computerControlled[0] = 1;
  for (; step < 800000 && !b.finished; ++step) b.Step();
  EXPECT_TRUE(b.finished);
  EXPECT_TRUE(b.f.side[0].state == DUEL_DEFEATED || b.f.side[0].state == DUEL_FLED ||
              b.f.side[1].state == DUEL_DEFEATED || b.f.side[1].state == DUEL_FLED);
}

TEST_F(DuelNetTest, ANetworkDuelThatReachesTheLastRoundIsADraw) {
  TwoMachines m(DuelSide);
  auto [sides, wire, a, b] = m.parts();
  // Nobody is hurt: both fighters at full HP stay so.
  for (int step = 0; step < 2000000 && !(a.finished && b.finished); ++step) {
    if (a.f.phase == DUEL_FIGHTING) {
      a.f.side[0].hp = a.f.side[1].hp = b.f.side[0].hp = b.f.side[1].hp = 120;
      a.f.side[0].gauge = a.f.side[1].gauge = b.f.side[0].gauge = b.f.side[1].gauge = 0;
    }
    if (!a.finished) a.Step();
    if (!b.finished) b.Step();
  }
  ASSERT_TRUE(a.finished && b.finished);
  EXPECT_EQ(a.f.round, kNetRoundLimit - 1);
  EXPECT_EQ(DuelResultFromStates(a.f.side[0].state, a.f.side[1].state), DUEL_DRAW);
  EXPECT_EQ(a.trace, b.trace);
}

}  // namespace
