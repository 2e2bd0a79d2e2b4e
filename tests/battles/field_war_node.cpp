// One machine of a network game for the lock-step field war test: the real session, message layer
// and field-war link. Seat 0's master attacks seat 1's; both machines fight the battle step by step,
// each player giving scripted orders; a third machine (when there is one) waits for the result.
// Each fighter reports the model's hash at every step and the result.
//
// Settings: the LR_NET_* of the session, NODE_OUT (report file), NODE_DELAY_AT / NODE_DELAY_MS (this
// machine stalls before that step), NODE_DIE_AT (this machine's process ends before that step, as if
// killed).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "battles/battle_records.h"
#include "battles/field/field_war_model.h"
#include "battles/field/field_war_net.h"
#include "battles/field/field_war_run.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "platform/platform.h"
#include "support/net_node_support.h"

namespace {

FILE* Out = nullptr;
constexpr int32_t kCity = 5;

int32_t ViewOf(int32_t master) { return master == OwnMaster ? CONTROL_LOCAL : CONTROL_REMOTE; }

// Generals with stats of their own: the first seven of each master.
void StatGenerals(int32_t m) {
  for (int i = 0; i < 7; ++i) {
    GeneralRecord& g = GeneralRecords[m * 10 + i];
    g.owner = m;
    g.maxHp = g.hp = -(120 + 10 * i);
    g.force = -(80 + 15 * i);
    g.intelligence = -(70 + 18 * i);
    for (int k = 0; k < 3; ++k) g.troopSkill[k] = -(60 + 20 * ((i + k) % 3));
    g.troopValue[0] = 9, g.troopValue[1] = 8, g.troopValue[2] = 10;
    g.personality = i % 3;
    g.specialSkill = -1;
  }
}

void FillSide(int s, int32_t m, int onField, std::initializer_list<int32_t> cards) {
  FieldWarSide& f = FieldWarSetup.sides[s];
  f = FieldWarSide{};
  f.master = m;
  f.controller = ViewOf(m);
  f.leader = m * 10;
  f.onField = onField;
  f.soldiers = 1000;
  for (int32_t& c : f.warCards) c = -1;
  int i = 0;
  for (int32_t c : cards) f.warCards[i++] = c;
  for (int k = 0; k < PARTY_SLOTS; ++k) f.pool[k] = k < 6 ? m * 10 + k : -1;
}

// The scripted player: his side's orders at fixed steps (a card of his list and a pool general).
struct Script {
  int at;
  int32_t card;
  int user;  // pool slot
};

}  // namespace

int main() {
  Out = lrnode::OpenReport();
  if (!Out) return 3;
  PopupDelay = 50;
  if (!lrnode::JoinSession(Out, 3000, nullptr)) return 2;
  int32_t masters[NET_SEATS];
  lrnode::SeatMasters(masters);
  for (int m = 0; m < MASTER_COUNT; ++m) lrnode::BlankMaster(m);
  for (int g = 0; g < GENERAL_COUNT; ++g) lrnode::BlankGeneral(g);
  lrnode::SetSeatControllers(masters);
  const int32_t attacker = masters[0], defender = masters[1];
  StatGenerals(attacker);
  StatGenerals(defender);
  CitySiteRecords[kCity].cityType = 1;
  // The attacker leads on the field; the defender stays behind and lays mines.
  FillSide(0, attacker, 1, {19, 20, 25, 22, 16});
  FillSide(1, defender, 0, {27, 19, 21, 26, 23});
  std::fprintf(Out, "start seat %d master %d server %d\n", OwnSeat, OwnMaster, IsNetServer.load());
  // The battle is under way on every machine, its result awaited (as the field war's entry has it).
  OpenFieldWar(attacker, defender);
  OpenFieldWarResult(NoteBattleMeeting(4), FieldWarOwnSide() >= 0);
  SyncBarrier(4, -1);
  const int delayAt = lrnode::Env("NODE_DELAY_AT", -1), delayMs = lrnode::Env("NODE_DELAY_MS", 0);
  const int dieAt = lrnode::Env("NODE_DIE_AT", -1);
  const int own = FieldWarOwnSide();
  if (own >= 0) {
    FieldWarModel m;
    ConnectFieldWarRecords(m);
    m.CanUse = [](int32_t, int32_t) { return true; };
    FieldWarNetLink link(m, own);
    int32_t troop[2][FIELD_SLOTS], mine[2][FIELD_SLOTS];
    if (!link.Permutations(troop, mine)) return 4;
    m.Setup(FieldWarInputFromRecords(kCity, 1), [](uint32_t n) { return RandomBelow(n); }, troop, mine);
    m.SetLink(&link);
    m.Deploy();
    const std::vector<Script> script = own == 0 ? std::vector<Script>{{3, 20, 1}, {14, 25, 2}, {17, 19, 3}}
                                                : std::vector<Script>{{4, 21, 2}, {15, 27, 1}, {16, 26, 4}};
    const int pos = m.PositionOf(own);
    while (!m.Over()) {
      if (m.stepCount == dieAt) {
        std::fprintf(Out, "dying at step %d\n", m.stepCount);
        std::fflush(Out);
        std::_Exit(0);
      }
      if (m.stepCount == delayAt) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      for (const Script& s : script)
        if (s.at == m.stepCount && m.orderCard[pos] < 0) m.GiveOrder(pos, s.card, m.pool[pos][s.user]);
      m.Step();
      std::fprintf(Out, "step %d hash %08x\n", m.stepCount, m.StateHash());
    }
    const int result = m.Finish();
    m.SetLink(nullptr);
    std::fprintf(Out, "battle over at step %d result %d soldiers %d %d other %d\n", m.stepCount, result,
                 m.SideSoldiers(0), m.SideSoldiers(1), m.controller[m.PositionOf(1 - own)]);
    if (own == 0) SendFieldWarResult(result);
  } else {
    const uint64_t start = plat::real_ms();
    while (!NetResultWaiting(MSG_FIELD_WAR_RESULT) && plat::real_ms() - start < 60000 && !CheckNetLink()) {
      PumpNetMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (TakeNetResult(MSG_FIELD_WAR_RESULT)) std::fprintf(Out, "watched result %d\n", NetChoice);
  }
  std::fprintf(Out, "end dropped %d\n", NetDroppedCount());
  lrnode::LeaveSession(Out);
  return 0;
}
