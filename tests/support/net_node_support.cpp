/*
 * Runs one machine of a network game without a screen, working on the game's own global seats and
 * records. The report is opened first because joining writes its failure there. After joining, the
 * seat array filled by SeatMasters is what the controller and turn helpers take. The fingerprint
 * lets machines compare their records, and leaving comes last since it closes the report.
 */
#include "support/net_node_support.h"

#include <cstdlib>

#include "A_NET/a_net.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/popup_links.h"
#include "foundation/record_tables.h"
#include "netplay/net_layer.h"
#include "netplay/online_session.h"
#include "platform/platform.h"
#include "foundation/input_poll.h"

namespace lrnode {

// Text that does not start with a number gives 0 through atoi, not the fallback.
int Env(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

FILE* OpenReport() {
  if (const char* d = std::getenv("LR_DATA_DIR"); d && *d) plat::set_data_dir(d);
  if (const char* d = std::getenv("LR_WRITE_DIR"); d && *d) plat::set_write_dir(d);
  const char* path = std::getenv("NODE_OUT");
  FILE* out = path ? std::fopen(path, "w") : stdout;
  // The buffering mode has to be set before anything is written to the stream.
  if (out) setvbuf(out, nullptr, _IOLBF, 0);
  return out;
}

bool JoinSession(FILE* out, uint32_t seedBase, void (*moreLinks)()) {
  // The member number shifts the seed, so base 100 gives 100 on member 0 and 102 on member 2, and
  // the machines draw different sequences.
  SeedRandom(seedBase + static_cast<uint32_t>(Env("LR_NET_MEMBER", 0)));
  InstallNetLinks();
  // The caller's links go in after the network layer's and so can replace them, but the empty
  // board redraw set next overrides whatever they put there.
  if (moreLinks) moreLinks();
  PopupLinks.redrawBoardScreen = [] {};
  a_net_set_quiet(true);  // the transport's trace would drown the test's output
  a_net_startup();
  EnterConfiguredRoom();
  SessionWithoutScreen = true;  // no window: the session's states without its screen
  if (StartOnlineSession() != 1) {
    std::fprintf(out, "session failed\n");
    return false;
  }
  HostFlag = HostedGameRecord ? 1 : 0;
  ClearSyncPoints();
  ClearNetMailbox();
  TurnedToAiMaster.store(-1);
  GameOverFlag = 0;
  SeatNetPlayers();
  SyncBarrierQuiet(7);
  return true;
}

void SeatMasters(int32_t masters[NET_SEATS]) {
  for (int s = 0; s < NET_SEATS; ++s) masters[s] = NetSeats[s].inUse ? NetSeats[s].master : -1;
  ArrangeNetSeats(masters);
  LocalMaster = OwnMaster;
}

MasterRecord& BlankMaster(int m) {
  MasterRecord& r = MasterRecords[m];
  r = MasterRecord{};
  r.defined = 1;
  r.inPlay = 1;
  r.ownGeneral = m * 10;
  std::snprintf(r.name, sizeof r.name, "M%d", m);
  // The reset above leaves zeros, while an empty slot is marked by -1, so every slot array is
  // filled explicitly.
  for (int32_t& v : r.party) v = -1;
  for (int32_t& v : r.blueprints) v = -1;
  for (int32_t& v : r.methods) v = -1;
  for (int32_t& v : r.warMethods) v = -1;
  for (int32_t& v : r.traps) v = -1;
  for (int32_t& v : r.weapons) v = -1;
  return r;
}

GeneralRecord& BlankGeneral(int g) {
  GeneralRecord& r = GeneralRecords[g];
  r = GeneralRecord{};
  // General 30 belongs to master 3 and is in his party, matching the ownGeneral BlankMaster gives
  // him; 37 is his too but in reserve; 165 has no owner.
  r.owner = g < 160 ? g / 10 : -1;
  r.place = g % 10 == 0 ? PLACE_PARTY : PLACE_RESERVE;
  r.weapon = -1;
  r.level = 1;
  return r;
}

// Call this after BlankMaster, whose reset would wipe the controller again.
void SetSeatControllers(const int32_t masters[NET_SEATS]) {
  for (int s = 0; s < NET_SEATS; ++s)
    if (masters[s] >= 0) MasterRecords[masters[s]].controller = masters[s] == OwnMaster ? CONTROL_LOCAL : CONTROL_REMOTE;
  if (Env("NODE_AUTO", 0)) MasterRecords[OwnMaster].controller = CONTROL_AUTO;
}

// At least one seat must be taken, or the search never ends. With seats 4, -1, 2, -1 and seat 1 it
// returns 2 and leaves seat at 3; the next call wraps round and returns 4.
int32_t NextSeatedMaster(const int32_t masters[NET_SEATS], int& seat) {
  while (masters[seat] < 0) seat = (seat + 1) % NET_SEATS;
  const int32_t m = masters[seat];
  seat = (seat + 1) % NET_SEATS;
  return m;
}

// This is 32-bit FNV-1a over the raw bytes of the records, so layout and padding count as well as
// values, and the machines compared need the same record layout.
uint32_t GameFingerprint() {
  uint32_t h = 2166136261u;
  auto mix = [&](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 16777619u;
  };
  // The loop takes each record by value, so clearing the controller does not touch the live game.
  for (MasterRecord r : MasterRecords) {
    r.controller = 0;
    mix(&r, sizeof r);
  }
  mix(CityRecords, sizeof CityRecords);
  mix(GeneralRecords, sizeof GeneralRecords);
  return h;
}

void LeaveSession(FILE* out) {
  SyncBarrier(15, -1);
  EndOnlineSession();
  NetGameFlag = 0;
  a_net_cleanup();
  if (out != stdout) std::fclose(out);
}

}  // namespace lrnode
