// One machine of a network game for the study stores' two-machine test: the real session, message
// layer, barriers and waits, and the real bookstore and skill store visits. Each turn one master
// visits one of the two stores: a human visitor's own machine plays a scripted visit through the
// store's rules (items onto his generals, then the reels stopped on the game clock), a computer
// visitor's visit is decided by the server, and every other machine waits. No checksum exchange
// runs, so nothing repairs a difference: every turn the report gives this machine's checksums.
//
// Settings: the LR_NET_* of the session, NODE_OUT (report file), NODE_TURNS. The book and skill
// tables are read from the data folder, as in the game.
#include <cstdio>

#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/game_clock.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "support/net_node_support.h"
#include "venues/studies/book_store.h"
#include "venues/venue_visit.h"
#include "venues/studies/study_reels.h"

namespace {

constexpr int kComputer = 7;  // a computer master without a seat: the server decides his visits

// The same game on every machine: masters with cash, generals with stats to raise.
void FixtureRecords(const int32_t masters[NET_SEATS]) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = lrnode::BlankMaster(m);
    r.party[0] = m * 10;
    r.cell = -1;
    r.controller = CONTROL_COMPUTER;
    NegatedSet(r.cash, 40000 + 1000 * m, CASH_MAX);
  }
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecord& r = lrnode::BlankGeneral(g);
    NegatedSet(r.maxHp, 120 + g % 40, STAT_MAX);
    NegatedSet(r.hp, g % 10 == 9 ? 20 : 100, STAT_MAX);  // some too tired to study
    NegatedSet(r.force, 60 + g % 50, STAT_MAX);
    NegatedSet(r.intelligence, 70 + g % 60, STAT_MAX);
    for (int k = 0; k < 3; ++k) NegatedSet(r.troopSkill[k], 50 + (g * (k + 3)) % 70, STAT_MAX);
  }
  lrnode::SetSeatControllers(masters);
  MasterRecords[kComputer].controller = CONTROL_COMPUTER;
}

// A player's visit: each offer he can pay goes to the next general who can study.
int ScriptedScreen(const StudyStoreSpec& spec, StudyStore& s) {
  int32_t next = 0;
  for (int32_t i = 0; i < STUDY_OFFERS; ++i) {
    if (TakeStudyOffer(spec, s, i) != StudyPress::Taken) continue;
    while (next < s.listCount && PressStudyGeneral(s, next++) != StudyPress::Given) {
    }
    ReturnStudyItem(spec, s);  // still in hand: nobody left to take it
  }
  return s.offersLeft < STUDY_OFFERS;
}

// The reels spun and stopped on the game clock, as the reel screen does.
void ScriptedReels(const StudyStoreSpec& spec, StudyStore& s) {
  StudyReels r;
  StartStudyReels(spec, s.columns, r, GameClock());
  for (int i = 0; i < 40; ++i) StudyReelTick(spec, s.columns, r, r.last + 11);
  StopStudyReels(r);
  while (r.phase != 2) StudyReelTick(spec, s.columns, r, r.last + 1000);
  TakeReelGains(r, s.columns);
}

}  // namespace

int main() {
  FILE* out = lrnode::OpenReport();
  if (!out) return 3;
  const int turns = lrnode::Env("NODE_TURNS", 8);
  PopupDelay = 50;
  if (!lrnode::JoinSession(out, 2000, RegisterVenueMessages)) return 2;
  int32_t masters[NET_SEATS];
  lrnode::SeatMasters(masters);
  FixtureRecords(masters);
  GameState.stage = 39;
  std::fprintf(out, "start seat %d master %d server %d\n", OwnSeat, OwnMaster, IsNetServer.load());
  int seat = 0, turn = 0;
  for (; turn < turns && !GameOverFlag; ++turn) {
    // Seated masters in turn, and the computer master every third turn (poor on every sixth).
    if (turn % 3 == 2) {
      CurrentMaster = kComputer;
      Masters.SetCash(kComputer, turn % 6 == 5 ? 4999 : 60000);
    } else {
      CurrentMaster = lrnode::NextSeatedMaster(masters, seat);
    }
    const int store = turn % 2;
    if (store == 0) RunStudyStoreVisit(BookstoreSpec, Bookstore, ScriptedScreen, ScriptedReels);
    else RunStudyStoreVisit(KongfuStoreSpec, KongfuStore, ScriptedScreen, ScriptedReels);
    SyncBarrier(4, -1);
    int32_t sums[3];
    ComputeDataChecksums(sums);
    std::fprintf(out, "turn %d master %d store %d sums %d %d %d\n", turn, CurrentMaster, store, sums[0], sums[1],
                 sums[2]);
  }
  std::fprintf(out, "end turns %d over %d fingerprint %08x dropped %d studies %d %d\n", turn, GameOverFlag,
               lrnode::GameFingerprint(), NetDroppedCount(), BookStudyCount(), KongfuStudyCount());
  lrnode::LeaveSession(out);
  return 0;
}
