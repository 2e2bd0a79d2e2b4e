// Game messages: whole packets (header and payload), each a part of the input, through the one
// checked entry of the network layer with every message group registered as the program registers
// them, then applied on the UI thread's side as the input poll would. The first byte of the input
// chooses the side: even a client receiving from the server (seat 0) and the others, odd the
// server receiving from the client bound to connection 1 (seat 2).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/game_state.h"
#include "board/program.h"
#include "foundation/records.h"
#include "fuzz/fuzz_support.h"
#include "netplay/net_fixture.h"
#include "netplay/net_internal.h"
#include "venues/studies/book_store.h"

namespace {

constexpr int32_t kServerConnection = 1;
constexpr size_t kMostPackets = 16;

// The records the appliers write, as they stand after the first set-up: each input starts from them.
struct Records {
  GameStateBlock state;
  int32_t seats[sizeof SeatTable / sizeof SeatTable[0]];
  MasterRecord masters[MASTER_COUNT];
  CityRecord cities[CITY_COUNT];
  GeneralRecord generals[GENERAL_COUNT];
};

Records& Saved() {
  static Records r;
  return r;
}

void Ready() {
  static const bool ready = [] {
    lrfuzz::setup();
    InstallGameServices();
    Records& r = Saved();
    r.state = GameState;
    std::memcpy(r.seats, SeatTable, sizeof r.seats);
    for (int m = 0; m < MASTER_COUNT; ++m) {
      r.masters[m] = MasterRecord{};
      r.masters[m].defined = 1;
      r.masters[m].ownGeneral = -1;
      r.masters[m].walkTarget = -1;
    }
    std::memcpy(r.cities, CityRecords, sizeof r.cities);
    std::memcpy(r.generals, GeneralRecords, sizeof r.generals);
    return true;
  }();
  (void)ready;
}

// The three-seat game with this machine on seat 1 (client) or seat 0 (server).
void StartGame(bool server) {
  Ready();
  lrtest::StartThreeSeatNetGame();
  ResetHandOverState();
  HostFlag = server;
  const Records& r = Saved();
  GameState = r.state;
  std::memcpy(SeatTable, r.seats, sizeof r.seats);
  std::memcpy(MasterRecords, r.masters, sizeof r.masters);
  std::memcpy(CityRecords, r.cities, sizeof r.cities);
  std::memcpy(GeneralRecords, r.generals, sizeof r.generals);
  OwnSeat = server ? 0 : 1;
  OwnMaster = OwnSeat;
  IsNetServer.store(server ? 1 : 0);
  RefreshSeatCopies();
  if (server) BindSeatConnection(2, kServerConnection);
  CurrentMaster = 2;
}

void EndGame() {
  ClearNetQueue();
  UnbindAllSeats();
  NetGameFlag = 0;
  IsNetServer.store(0);
  FreeNetBuffers();
}

// Whether the packet is taken by the layer's checks on that side.
bool Deliver(bool server, const std::string& packet) {
  std::vector<char> bytes(packet.begin(), packet.end());
  const int taken = DispatchNetMessage(server ? kServerConnection : -1, bytes.data(), int32_t(bytes.size()));
  PumpNetMessages();
  return taken == 1;
}

std::string Packet(int32_t type, int32_t seat, const std::string& payload) {
  const std::vector<char> p = lrtest::NetPacket(type, seat, payload.data(), payload.size());
  return std::string(p.begin(), p.end());
}

// Payloads of one size the seed search tries: all zero, words of 1, 2 or -1, words counting 0-3,
// and a short text.
std::vector<std::string> Candidates(int32_t size) {
  std::vector<std::string> out;
  out.emplace_back(size_t(size), '\0');
  for (int32_t word : {1, 2, -1, 3}) {
    std::string s;
    while (int32_t(s.size()) < size) lrfuzz::put32(&s, word);
    s.resize(size_t(size), '\0');
    out.push_back(s);
  }
  std::string counting;
  for (int32_t i = 0; int32_t(counting.size()) + 4 <= size; ++i) lrfuzz::put32(&counting, i % 4);
  counting.resize(size_t(size), '\0');
  out.push_back(counting);
  std::string text = "hello";
  text.resize(size_t(size), '\0');
  out.push_back(text);
  // Plays and results as the game's senders lay them out: a die pair and its flag, a chip on a
  // horse, horses' positions, a study of one general.
  for (const std::vector<int32_t>& words : {std::vector<int32_t>{2, 8, 1}, {0, 17, 1}, {300, 300, 300, 300}}) {
    std::string s;
    for (int32_t w : words) lrfuzz::put32(&s, w);
    s.resize(size_t(size), '\0');
    out.push_back(s);
  }
  if (size == STUDY_RESULT_SIZE) {
    StudyColumns c;
    c.Clear();
    c.general[0] = 10;
    c.item[0] = 3;
    c.gain[0] = 2;
    std::string s(STUDY_RESULT_SIZE, '\0');
    EncodeStudyResult(c, s.data());
    out.push_back(s);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool server = data[0] & 1;
  StartGame(server);
  for (std::string_view part : lrfuzz::parts(data + 1, size - 1, kMostPackets)) {
    if (part.empty()) continue;
    if (Deliver(server, std::string(part))) lrfuzz::accepted();
  }
  EndGame();
  lrfuzz::forget();
  return 0;
}

// For every registered type, the first of a few payloads of its sizes that the layer takes, from a
// sender that may send it on one of the two sides; four packets of one side to an input.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  std::vector<std::string> sides[2];
  for (int32_t type = 0; type < 10000; ++type) {
    Ready();
    const NetMessageEntry* e = FindNetMessage(type);
    if (!e) continue;
    bool found = false;
    for (int32_t length : {e->minSize, e->maxSize}) {
      if (length < 0 || length > NET_MAX_PAYLOAD) continue;
      for (const std::string& payload : Candidates(length)) {
        for (const auto& [server, seat] : {std::pair{false, 0}, std::pair{false, 2}, std::pair{true, 2}}) {
          StartGame(server);
          const std::string packet = Packet(type, seat, payload);
          const bool taken = Deliver(server, packet);
          EndGame();
          if (!taken) continue;
          sides[server ? 1 : 0].push_back(packet);
          found = true;
          break;
        }
        if (found) break;
      }
      if (found) break;
    }
    if (!found) std::fprintf(stderr, "type %d: none of the seed payloads is taken\n", type);
    lrfuzz::forget();
  }
  for (int side = 0; side < 2; ++side)
    for (size_t i = 0; i < sides[side].size(); i += 4) {
      std::vector<std::string> group(sides[side].begin() + long(i),
                                     sides[side].begin() + long(std::min(i + 4, sides[side].size())));
      seeds->push_back(std::string(1, char(side)) + lrfuzz::join(group));
    }
}
