// One machine of a three-machine network game for the siege test: the real session, message layer,
// siege launch and engine. Seat 0's master besieges seat 1's city; both are players, so their two
// machines play the siege in lock step while seat 2's machine watches. Every machine reports each
// round start it plays (round, state hash, the two soldier counts), the result, the counts it watched
// and a fingerprint of the game afterwards.
//
// Settings: the LR_NET_* of the session, NODE_OUT (report file), NODE_DIE_ROUND (this machine stops
// dead at that round's start, as a machine whose player is killed), NODE_AUTO_SEAT (the player of that
// seat is on automatic play; his side's war card is then played by the computer).
// Side 0 holds war card 37, side 1 card 34: a side on automatic play plays its card at the first round.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battles/battle_records.h"
#include "battles/screens/battle_results.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_entry.h"
#include "battles/siege/siege_net.h"
#include "board/game_state.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "support/net_node_support.h"

namespace {

FILE* Out = nullptr;
int DieRound = -1;
constexpr int32_t kCity = 5;

bool OwnAuto = false;  // this machine's player is on automatic play

int32_t ViewOf(int32_t master) { return master == OwnMaster ? (OwnAuto ? CONTROL_AUTO : CONTROL_LOCAL) : CONTROL_REMOTE; }

// The side's four generals (three for the lanes, one to play a card), all with the same numbers on every machine.
void Party(int32_t m, int32_t strength) {
  MasterRecord& r = MasterRecords[m];
  for (int k = 0; k < 4; ++k) {
    const int32_t g = m * 10 + k;
    GeneralRecord& gr = GeneralRecords[g];
    gr.owner = m;
    gr.place = -1;
    gr.maxHp = gr.hp = -200;
    gr.force = gr.intelligence = -(strength + 5 * k);
    for (int t = 0; t < 3; ++t) {
      gr.troopSkill[t] = -(strength + 7 * k + t);
      gr.troopValue[t] = 3 + k;
    }
    gr.specialSkill = -1;
    r.party[k] = g;
  }
}

void Observe(const siege::SiegeModel& m) {
  std::fprintf(Out, "round %d hash %016" PRIx64 " soldiers %d %d\n", m.round, m.StateHash(), m.soldiers[0],
               m.soldiers[1]);
  if (m.round == DieRound) std::_Exit(0);
}

}  // namespace

int main() {
  Out = lrnode::OpenReport();
  if (!Out) return 3;
  DieRound = lrnode::Env("NODE_DIE_ROUND", -1);
  PopupDelay = 50;
  if (!lrnode::JoinSession(Out, 3000, nullptr)) return 2;
  int32_t masters[NET_SEATS];
  lrnode::SeatMasters(masters);
  for (int m = 0; m < MASTER_COUNT; ++m) lrnode::BlankMaster(m);
  for (int g = 0; g < GENERAL_COUNT; ++g) lrnode::BlankGeneral(g);
  lrnode::SetSeatControllers(masters);
  OwnAuto = lrnode::Env("NODE_AUTO_SEAT", -1) == OwnSeat;
  if (OwnAuto) MasterRecords[OwnMaster].controller = CONTROL_AUTO;
  const int32_t attacker = masters[0], owner = masters[1];
  std::fprintf(Out, "start seat %d master %d server %d\n", OwnSeat, OwnMaster, IsNetServer.load());
  Party(attacker, 90);
  Party(owner, 70);
  CityRecord& c = CityRecords[kCity];
  c.exists = 1;
  c.owner = owner;
  c.garrisonCap = 9000;
  c.defence = -100;
  CitySiteRecords[kCity].cityType = 0;
  for (int s = 0; s < 2; ++s) {
    const int32_t m = s == 0 ? attacker : owner;
    SiegeSide& side = SiegeSetup.sides[s];
    side = SiegeSide{};
    side.master = m;
    side.controller = ViewOf(m);
    for (int k = 0; k < 3; ++k) {
      side.lanes[k] = m * 10 + k;
      side.laneTraps[k] = -1;
    }
    for (int i = 0; i < METHOD_SLOTS; ++i) side.warCards[i] = -1;
    side.warCards[0] = s == 0 ? 37 : 34;
    for (int i = 0; i < PARTY_SLOTS; ++i) side.pool[i] = i < 4 ? m * 10 + i : -1;
    side.soldiers = s == 0 ? 2600 : 1400;
  }
  siege::SiegeRoundObserver = Observe;
  SyncBarrier(4, -1);
  const siege::SiegeBattleRun run = siege::FightSiege(attacker, kCity);
  std::fprintf(Out, "mode %s\n", siege::SiegeRunModeName(siege::LastSiegeRunMode));
  std::fprintf(Out, "result %d defence %d soldiers %d %d\n", run.result, run.defence, SiegeSetup.sides[0].soldiers,
               SiegeSetup.sides[1].soldiers);
  std::fprintf(Out, "watched %d %d\n", SiegeWatch[0], SiegeWatch[1]);
  std::fprintf(Out, "cards %d %d\n", SiegeSetup.sides[0].warCards[0], SiegeSetup.sides[1].warCards[0]);
  SyncBarrier(5, -1);
  std::fprintf(Out, "game %08x\n", lrnode::GameFingerprint());
  std::fprintf(Out, "end dropped %d\n", NetDroppedCount());
  lrnode::LeaveSession(Out);
  return 0;
}
