// One machine of a network game for the horse race's two-machine test: the real session, message
// layer and race. Each machine seeds its own random source differently and starts from its own horse
// table; the server's table and seeds (303), the plays of each seat's machine (304-306), the ready
// marks (310) and the server's positions (308) must still give every machine the same race. There is
// no screen here: ShowBattles is 0, so a human's seat is played by the computer's rule on his own
// machine and sent from there, as his screen would. After every race the report gives the finish
// order, the stakes, the ratings and this machine's checksums.
//
// Settings: the LR_NET_* of the session (tests/support/node_runner.h), NODE_OUT, NODE_RACES, NODE_AUTO.
#include <cstdio>

#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "support/net_node_support.h"
#include "venues/minigames/horse_race.h"
#include "venues/venue_visit.h"

namespace {

FILE* Out = nullptr;

void FixtureRecords(const int32_t masters[NET_SEATS]) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = lrnode::BlankMaster(m);
    r.cell = -1;
    r.controller = CONTROL_COMPUTER;
    NegatedSet(r.cash, 20000 + 1000 * m, CASH_MAX);
  }
  lrnode::SetSeatControllers(masters);
}
// The gathering's part: seats, kinds from this machine's controllers, the race, then the money.
void Race(int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
  int32_t participants[4] = {p0, p1, p2, p3}, stakes[4], kinds[4];
  for (int g = 0; g < 4; ++g) {
    stakes[g] = RACE_FEE;
    kinds[g] = participants[g] < RACE_HOUSE_FIRST ? MasterRecords[participants[g]].controller : CONTROL_COMPUTER;
  }
  CurrentMaster = p0;
  ShowBattles = 0;
  RunHorseRace(p0, participants, stakes, kinds);
  for (int g = 0; g < 4; ++g)
    if (participants[g] < RACE_HOUSE_FIRST) Masters.AddCash(participants[g], stakes[g] - RACE_FEE);
  std::fprintf(Out, "race %d%d%d%d order %d %d %d %d stakes %d %d %d %d ratings %d %d %d %d", p0, p1, p2, p3,
               HorseRace.finishOrder[0], HorseRace.finishOrder[1], HorseRace.finishOrder[2], HorseRace.finishOrder[3],
               stakes[0], stakes[1], stakes[2], stakes[3], HorseTable[0].rating, HorseTable[1].rating,
               HorseTable[2].rating, HorseTable[3].rating);
}

}  // namespace

int main() {
  Out = lrnode::OpenReport();
  if (!Out) return 3;
  const int races = lrnode::Env("NODE_RACES", 3);
  // Each machine draws from its own sequence: nothing shared may depend on a local draw.
  if (!lrnode::JoinSession(Out, 1000 + 77 * lrnode::Env("LR_NET_MEMBER", 0), RegisterVenueMessages)) return 2;
  PopupDelay = 50;
  int32_t masters[NET_SEATS];
  lrnode::SeatMasters(masters);
  FixtureRecords(masters);
  std::fprintf(Out, "start seat %d master %d server %d\n", OwnSeat, OwnMaster, IsNetServer.load());
  // Masters 1 and 4 are the two machines' players; 2, 5 and 6 computers.
  const int32_t plan[][4] = {{2, 5, 7, 8}, {1, 4, 2, 7}, {4, 6, 1, 9}, {5, 1, 4, 2}};
  int race = 0;
  for (; race < races && !GameOverFlag; ++race) {
    SyncBarrier(4, -1);
    const int32_t* p = plan[race % 4];
    Race(p[0], p[1], p[2], p[3]);
    int32_t sums[3];
    ComputeDataChecksums(sums);
    std::fprintf(Out, " sums %d %d %d\n", sums[0], sums[1], sums[2]);
  }
  std::fprintf(Out, "end races %d over %d fingerprint %08x dropped %d\n", race, GameOverFlag, lrnode::GameFingerprint(),
               NetDroppedCount());
  lrnode::LeaveSession(Out);
  return 0;
}
