// Game messages: whole packets (header and payload), each a part of the input, through the one
// checked entry of the network layer as a client receives them from the server, then applied on
// the UI thread's side as the input poll would. The first byte of a part chooses client or server.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/game_state.h"
#include "foundation/records.h"
#include "fuzz/fuzz_support.h"
#include "netplay/net_fixture.h"

namespace {

// The three-seat game with this machine on seat 1 (client) or seat 0 (server).
void start_game(bool server) {
  lrtest::StartThreeSeatNetGame();
  HostFlag = server;
  for (MasterRecord& m : MasterRecords) {
    m = MasterRecord{};
    m.defined = 1;
    m.ownGeneral = -1;
    m.walkTarget = -1;
  }
  OwnSeat = server ? 0 : 1;
  OwnMaster = OwnSeat;
  IsNetServer.store(server ? 1 : 0);
  RefreshSeatCopies();
  CurrentMaster = 2;
}

constexpr size_t kMostPackets = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const bool server = size > 0 && (data[0] & 1);
  start_game(server);
  for (std::string_view part : lrfuzz::parts(data, size, kMostPackets)) {
    if (part.empty()) continue;
    std::vector<char> packet(part.begin(), part.end());
    if (DispatchNetMessage(server ? 1 : -1, packet.data(), int32_t(packet.size())) == 1) lrfuzz::accepted();
    PumpNetMessages();
  }
  NetGameFlag = 0;
  IsNetServer.store(0);
  FreeNetBuffers();
  lrfuzz::forget();
  return 0;
}

// For every registered type of a fixed size, a packet from seat 2 with a zero payload of that size.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  lrfuzz::setup();
  start_game(false);
  std::vector<std::string> packets;
  for (int32_t type = 0; type < 10000; ++type) {
    const NetMessageEntry* e = FindNetMessage(type);
    if (!e || e->minSize > 4096) continue;
    NetPacketHeader h{};
    h.type = type;
    h.seat = 2;
    h.length = uint32_t(e->minSize);
    std::string p(sizeof h + size_t(e->minSize), '\0');
    std::memcpy(p.data(), &h, sizeof h);
    packets.push_back(p);
  }
  // A few packets to an input, the client's side (first byte even).
  for (size_t i = 0; i < packets.size(); i += 4) {
    std::vector<std::string> group(packets.begin() + long(i), packets.begin() + long(std::min(i + 4, packets.size())));
    seeds->push_back(lrfuzz::join(group));
  }
  NetGameFlag = 0;
  FreeNetBuffers();
}
