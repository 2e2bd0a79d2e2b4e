// One machine of a two-machine network game for the battle result test: the real session and
// message layer. The server's machine fights a siege, a field war and a duel for the others (here:
// fills each record as a battle leaves it) and sends each result; the other machine waits for each
// result type in turn and takes it. Each machine reports every record it holds afterwards: a hash of
// its bytes without the controller words, and the controller words themselves.
//
// Settings: the LR_NET_* of the session, NODE_OUT (report file).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "battles/battle_records.h"
#include "battles/duel/duel_net.h"
#include "battles/field/field_war_net.h"
#include "battles/siege/siege_net.h"
#include "board/game_state.h"
#include "foundation/game_clock.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "platform/platform.h"
#include "support/net_node_support.h"

namespace {

FILE* Out = nullptr;

uint32_t Hash(const void* p, size_t n, uint32_t h = 2166136261u) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  return h;
}

// Each machine's own view of who plays each side: 0 here, 1 on another machine.
int32_t ViewOf(int32_t master) { return master == OwnMaster ? CONTROL_LOCAL : CONTROL_REMOTE; }

void FillSides(int32_t a, int32_t d) {
  for (int s = 0; s < 2; ++s) {
    const int32_t m = s == 0 ? a : d;
    SiegeSide& ss = SiegeSetup.sides[s];
    FieldWarSide& fs = FieldWarSetup.sides[s];
    DuelSideRecord& ds = DuelSide[s];
    ss.master = fs.master = ds.master = m;
    for (int i = 0; i < METHOD_SLOTS; ++i) ss.warCards[i] = fs.warCards[i] = ds.warCards[i] = i < 2 ? 3 + i + s : -1;
    for (int i = 0; i < PARTY_SLOTS; ++i) {
      const int32_t g = i < 3 ? m * 10 + i : -1;
      ss.pool[i] = fs.pool[i] = ds.pool[i] = g;
      ss.gains[i] = fs.gains[i] = ds.gains[i] = i == 1 ? 7 + s : 0;
    }
    for (int k = 0; k < 3; ++k) ss.lanes[k] = m * 10 + k, ss.laneTraps[k] = k == 0 ? 2 + s : -1;
    ss.soldiers = 1500 - 400 * s;
    fs.leader = m * 10;
    fs.onField = s;
    fs.soldiers = 620 + 55 * s;
    ds.fighter = m * 10 + 1;
    ds.city = 5;
  }
}

// Every record holds this machine's controller words, whatever else it holds.
void OwnControllers() {
  for (int s = 0; s < 2; ++s) {
    SiegeSetup.sides[s].controller = ViewOf(SiegeSetup.sides[s].master);
    FieldWarSetup.sides[s].controller = ViewOf(FieldWarSetup.sides[s].master);
    DuelSide[s].controller = ViewOf(DuelSide[s].master);
  }
}

template <typename T>
uint32_t HashWithoutControllers(T copy, size_t sideBytes, size_t controllerAt) {
  auto* b = reinterpret_cast<unsigned char*>(&copy);
  for (int s = 0; s < 2; ++s) std::memset(b + s * sideBytes + controllerAt, 0, 4);
  return Hash(&copy, sizeof copy);
}

void Report(const char* kind, int32_t result) {
  uint32_t h = 0;
  int32_t c0 = 0, c1 = 0;
  if (std::strcmp(kind, "siege") == 0) {
    h = HashWithoutControllers(SiegeSetup, sizeof(SiegeSide), 4);
    c0 = SiegeSetup.sides[0].controller, c1 = SiegeSetup.sides[1].controller;
    std::fprintf(Out, "siege result %d defence %d", result, NetOutcome[0]);
  } else if (std::strcmp(kind, "field") == 0) {
    h = HashWithoutControllers(FieldWarSetup, sizeof(FieldWarSide), 4);
    c0 = FieldWarSetup.sides[0].controller, c1 = FieldWarSetup.sides[1].controller;
    std::fprintf(Out, "field result %d", result);
  } else {
    DuelSideRecord copy[2];
    std::memcpy(copy, DuelSide, sizeof copy);
    copy[0].controller = copy[1].controller = 0;
    h = Hash(copy, sizeof copy);
    for (const GeneralRecord& g : GeneralRecords) h = Hash(&g.hp, 4, Hash(&g.weapon, 4, h));
    c0 = DuelSide[0].controller, c1 = DuelSide[1].controller;
    std::fprintf(Out, "duel result %d", result);
  }
  std::fprintf(Out, " record %08x controllers %d %d\n", h, c0, c1);
}

// Waits (bounded) for a result of the type; 1 when it was taken.
int WaitFor(int32_t type) {
  const uint64_t start = plat::real_ms();
  while (!NetResultWaiting(type)) {
    if (plat::real_ms() - start > 20000 || CheckNetLink()) return 0;
    PumpNetMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return TakeNetResult(type);
}

}  // namespace

int main() {
  Out = lrnode::OpenReport();
  if (!Out) return 3;
  PopupDelay = 50;
  if (!lrnode::JoinSession(Out, 2000, nullptr)) return 2;
  int32_t masters[NET_SEATS];
  lrnode::SeatMasters(masters);
  for (int m = 0; m < MASTER_COUNT; ++m) lrnode::BlankMaster(m);
  for (int g = 0; g < GENERAL_COUNT; ++g) lrnode::BlankGeneral(g);
  lrnode::SetSeatControllers(masters);
  const int32_t attacker = masters[0], defender = masters[1];
  std::fprintf(Out, "start seat %d master %d server %d\n", OwnSeat, OwnMaster, IsNetServer.load());
  // Before the battles every machine holds the same set-up, with its own controller words.
  FillSides(attacker, defender);
  OwnControllers();
  // As the battles' entries do on a machine that waits: each result comes from its runner's seat (the
  // server's player here), once that seat reached the meeting before the battles.
  int32_t runner = -1;
  for (const NetSeat& s : NetSeats)
    if (s.inUse && s.isServer) runner = s.master;
  OpenDuelResult(runner, -1, NoteBattleMeeting(4), false);
  OpenFieldWar(attacker, defender);
  OpenFieldWarResult(NoteBattleMeeting(4), false);
  siege::OpenSiegeResult(runner, -1, NoteBattleMeeting(4), false);
  SyncBarrier(4, -1);
  if (IsNetServer.load()) {
    // The battles as they end here: survivors, gains, wounds and a lost weapon.
    SiegeSetup.sides[0].soldiers = 1180;
    SiegeSetup.sides[1].soldiers = 0;
    SiegeSetup.sides[1].gains[0] = 30;
    FieldWarSetup.sides[0].soldiers = 380;
    FieldWarSetup.sides[1].warCards[0] = -1;  // a card played
    DuelSide[1].gains[2] = 12;
    GeneralRecords[defender * 10 + 1].hp = 0;
    GeneralRecords[attacker * 10 + 1].hp = -57;
    GeneralRecords[attacker * 10 + 1].weapon = 4;
    NetOutcome[0] = 275;  // the city's defence after the siege, as this machine computed it
    SendSiegeResult(BATTLE_ATTACKER_WON, NetOutcome[0]);
    Report("siege", BATTLE_ATTACKER_WON);
    SendFieldWarResult(BATTLE_DRAW);
    Report("field", BATTLE_DRAW);
    SendDuelResult(BATTLE_DEFENDER_WON);
    Report("duel", BATTLE_DEFENDER_WON);
  } else {
    // Taken in another order than they were sent: each wait takes only its own type.
    if (WaitFor(MSG_DUEL_RESULT)) Report("duel", NetChoice);
    if (WaitFor(MSG_SIEGE_RESULT)) Report("siege", NetChoice);
    if (WaitFor(MSG_FIELD_WAR_RESULT)) Report("field", NetChoice);
  }
  SyncBarrier(5, -1);
  std::fprintf(Out, "end dropped %d\n", NetDroppedCount());
  lrnode::LeaveSession(Out);
  return 0;
}
