// A_EXT_TCP over loopback, through a relay that drops, damages and splits frames: every message
// arrives exactly once and in order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "a_lib/a_wingdi.h"
#include "fault_relay.h"
#include "net_test_util.h"

using namespace nettest;

namespace {

// Checks a numbered stream as it arrives: each number once, in order, bytes intact.
struct StreamCheck {
  std::atomic<uint32_t> next{0};
  std::atomic<int> errors{0};
  void take(const char* data, int32_t size) {
    uint32_t n;
    if (!check_message(data, size, &n) || n != next.load() || static_cast<size_t>(size) != size_of(n)) {
      ++errors;
      return;
    }
    ++next;
  }
};

struct Side {
  StreamCheck in;
  std::atomic<int> news{0}, offline{0}, idle{0};
  std::atomic<int32_t> client_socket{0};
};
Side g_server, g_client;

void server_proc(A_EXT_TCP_SERVER*, A_TCP_CLIENT_ENTRY* c, int32_t size, char* data) {
  if (size > 0) g_server.in.take(data, size);
  if (size == A_NET_NEW_CLIENT) {
    g_server.client_socket = c->socket;
    ++g_server.news;
  }
  if (size == A_NET_OFFLINE) ++g_server.offline;
  if (size == A_NET_IDLE) ++g_server.idle;
}

void client_proc(A_EXT_TCP_CLIENT*, int32_t size, char* data) {
  if (size > 0) g_client.in.take(data, size);
  if (size == A_NET_OFFLINE) ++g_client.offline;
  if (size == A_NET_IDLE) ++g_client.idle;
}

void reset_sides() {
  for (Side* s : {&g_server, &g_client}) {
    s->in.next = 0;
    s->in.errors = 0;
    s->news = s->offline = s->idle = 0;
    s->client_socket = 0;
  }
}

class ExtTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    a_net_set_quiet(std::getenv("LR_NET_VERBOSE") == nullptr);  // the layer's console lines, on request
    reset_sides();
    live_blocks = a_mem_counters().live_block_count;
  }
  void TearDown() override {
    // Peers, rings and client entries are all given back once the objects have ended.
    EXPECT_EQ(a_mem_counters().live_block_count, live_blocks);
    EXPECT_EQ(a_thread_count.load(), 0);
  }
  int32_t live_blocks = 0;
  static constexpr int32_t kRing = 1024000;
  static constexpr int32_t kPollUs = 2000;
};

void send_stream(A_EXT_TCP& t, int32_t socket, uint32_t from, uint32_t to) {
  for (uint32_t i = from; i < to; ++i) {
    std::string m = message(i, size_of(i));
    ASSERT_EQ(t.send(socket, m.data(), static_cast<int32_t>(m.size()), i % 3 == 0), 1) << i;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

struct FaultCase {
  const char* name;
  FaultRelay::Rates rates;
  uint32_t seed;
};

class ExtTcpFaults : public ExtTcp, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ExtTcpFaults, EveryMessageOnceAndInOrder) {
  const FaultCase& fc = GetParam();
  A_EXT_TCP server;
  ASSERT_EQ(server.start_server(loopback(), 0, server_proc, kPollUs, kRing), 1);
  FaultRelay relay(server.server().port(), fc.rates, fc.seed);
  A_EXT_TCP client;
  ASSERT_EQ(client.start_client(loopback(), relay.port(), client_proc, kPollUs, kRing), 1);
  ASSERT_TRUE(wait_until([] { return g_server.news.load() == 1; }));
  int32_t sock = g_server.client_socket.load();

  constexpr uint32_t kMessages = 250;
  relay.set_faults(true);
  std::thread up([&] { send_stream(client, 12345, 0, kMessages); });  // client mode ignores the socket
  std::thread down([&] { send_stream(server, sock, 0, kMessages); });
  up.join();
  down.join();
  // Traffic goes on after the faults, as the game's keep-alive does; a loss at the very end is
  // found only when a later message shows the gap.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  relay.set_faults(false);
  send_stream(client, 0, kMessages, kMessages + 1);
  send_stream(server, sock, kMessages, kMessages + 1);

  bool done = wait_until(
      [] { return g_server.in.next.load() == kMessages + 1 && g_client.in.next.load() == kMessages + 1; }, 60000);
  EXPECT_TRUE(done) << "server got " << g_server.in.next.load() << ", client got " << g_client.in.next.load();
  EXPECT_EQ(g_server.in.errors.load(), 0);
  EXPECT_EQ(g_client.in.errors.load(), 0);
  EXPECT_EQ(relay.dropped.load() > 0, fc.rates.drop > 0);
  EXPECT_EQ(relay.corrupted.load() > 0, fc.rates.corrupt > 0);
  EXPECT_EQ(relay.corrupted_header.load() > 0, fc.rates.corrupt > 0);  // magic or checksum bits too
  EXPECT_EQ(relay.split.load() > 0, fc.rates.split > 0);
  // Nothing more arrives afterwards (duplicates of a rewind are dropped).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(g_server.in.next.load(), kMessages + 1);
  EXPECT_EQ(g_client.in.next.load(), kMessages + 1);
  EXPECT_EQ(g_server.offline.load(), 0);
  EXPECT_GT(g_server.idle.load(), 0);
  EXPECT_GT(g_client.idle.load(), 0);
  client.close();
  client.wait_thread_end();
  server.close();
  server.wait_thread_end();
}

// Recovery as a game's traffic meets it: the sender keeps at most 8 messages ahead of what the
// receiver has taken (a game waits for answers), so a frame lost or damaged near the end of a burst
// is found only by the receiver's own asking, and an ask lost or answered with a damaged frame must
// be asked and answered again. Each row: every message once and in order, without a stall: 300
// messages here, LR_RESEND_MESSAGES=1000 by hand (each row well within 20 s on an idle machine).
TEST_F(ExtTcp, AWindowOfEightRecoversFromPeriodicLossAndDamage) {
  struct Row {
    const char* name;
    int dropEvery, corruptEvery;
  };
  for (const Row row : {Row{"lose every 23rd", 23, 0}, Row{"damage every 37th", 0, 37}, Row{"both", 23, 37}}) {
    SCOPED_TRACE(row.name);
    reset_sides();
    A_EXT_TCP server;
    ASSERT_EQ(server.start_server(loopback(), 0, server_proc, kPollUs, kRing), 1);
    FaultRelay::Rates rates;
    rates.dropEvery = row.dropEvery;
    rates.corruptEvery = row.corruptEvery;
    FaultRelay relay(server.server().port(), rates, 21);
    A_EXT_TCP client;
    ASSERT_EQ(client.start_client(loopback(), relay.port(), client_proc, kPollUs, kRing), 1);
    ASSERT_TRUE(wait_until([] { return g_server.news.load() == 1; }));
    const char* count = std::getenv("LR_RESEND_MESSAGES");
    const uint32_t kMessages = count && std::atoi(count) > 0 ? static_cast<uint32_t>(std::atoi(count)) : 300;
    constexpr uint32_t kWindow = 8;
    // A stalled resend waits a minute before the idle tick repeats anything; a run that recovers
    // takes a few seconds alone and stays well under this on a loaded machine or a sanitizer build.
    constexpr int kLimitMs = 45000;
    relay.set_faults(true);
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < kMessages; ++i) {
      if (!wait_until([i] { return g_server.in.next.load() + kWindow > i; }, kLimitMs)) break;
      std::string m = message(i, size_of(i));
      ASSERT_EQ(client.send(0, m.data(), static_cast<int32_t>(m.size()), i % 3 == 0), 1) << i;
    }
    const bool done = wait_until([kMessages] { return g_server.in.next.load() == kMessages; }, kLimitMs);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("window 8, %s: %u of %u in %.2f s (%d frames lost, %d damaged)\n", row.name, g_server.in.next.load(),
                kMessages, seconds, relay.dropped.load(), relay.corrupted.load());
    EXPECT_TRUE(done) << g_server.in.next.load() << " of " << kMessages;
    EXPECT_LT(seconds, kLimitMs / 1000.0);
    EXPECT_EQ(g_server.in.errors.load(), 0);
    client.close();
    client.wait_thread_end();
    server.close();
    server.wait_thread_end();
  }
}

// The last messages of a burst lost, and nothing sent after them: no later number shows the gap,
// so the sender's own repeat of its last message after a quiet spell must bring them. Each row
// loses frames of the client's direction, counted from the first message.
TEST_F(ExtTcp, LostLastMessagesOfABurstArriveWithoutLaterTraffic) {
  struct Row {
    const char* name;
    std::vector<int> lose;
  };
  constexpr uint32_t kMessages = 6;
  const Row rows[] = {
      {"the last message", {6}},
      {"the last two", {5, 6}},
      {"the last and its first repeat", {6, 7}},
      {"the last, its first and second repeats", {6, 7, 8}},
      {"a middle one and the last", {3, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    reset_sides();
    A_EXT_TCP server;
    ASSERT_EQ(server.start_server(loopback(), 0, server_proc, kPollUs, kRing), 1);
    FaultRelay relay(server.server().port(), FaultRelay::Rates{}, 5);
    relay.lose_up(row.lose);
    A_EXT_TCP client;
    ASSERT_EQ(client.start_client(loopback(), relay.port(), client_proc, kPollUs, kRing), 1);
    ASSERT_TRUE(wait_until([] { return g_server.news.load() == 1; }));
    relay.set_faults(true);
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < kMessages; ++i) {
      std::string m = message(i, size_of(i));
      ASSERT_EQ(client.send(0, m.data(), static_cast<int32_t>(m.size()), 0), 1) << i;
    }
    // Repeats come 0.5, 1 and 2 s into the quiet spell.
    const bool done = wait_until([] { return g_server.in.next.load() == kMessages; }, 10000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(done) << g_server.in.next.load() << " of " << kMessages;
    EXPECT_LT(seconds, 6.0);
    EXPECT_EQ(relay.dropped.load(), static_cast<int>(row.lose.size()));
    EXPECT_EQ(g_server.in.errors.load(), 0);
    EXPECT_EQ(g_server.offline.load(), 0);
    client.close();
    client.wait_thread_end();
    server.close();
    server.wait_thread_end();
  }
}

INSTANTIATE_TEST_SUITE_P(Relay, ExtTcpFaults,
                         ::testing::Values(FaultCase{"dropped", {8, 0, 0}, 11}, FaultCase{"corrupted", {0, 8, 0}, 12},
                                           FaultCase{"split", {0, 0, 60}, 13}, FaultCase{"mixed", {5, 5, 30}, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtTcp, OfflineClientFreesItsPeerOnce) {
  A_EXT_TCP server;
  ASSERT_EQ(server.start_server(loopback(), 0, server_proc, kPollUs, kRing), 1);
  {
    A_EXT_TCP client;
    ASSERT_EQ(client.start_client(loopback(), server.server().port(), client_proc, kPollUs, 4096), 1);
    ASSERT_TRUE(wait_until([] { return g_server.news.load() == 1; }));
    EXPECT_EQ(server.server().peer_count(), 1);
    send_stream(client, 0, 0, 5);
    ASSERT_TRUE(wait_until([] { return g_server.in.next.load() == 5; }));
  }  // the client's destructor closes it
  ASSERT_TRUE(wait_until([&] { return g_server.offline.load() == 1 && server.server().peer_count() == 0; }));
  // No peer any more: the send is refused.
  EXPECT_EQ(server.send(g_server.client_socket.load(), "x", 1, 0), 0);
  EXPECT_EQ(server.send(0, "x", 1, 0), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(g_server.offline.load(), 1);
}

TEST_F(ExtTcp, KickedClientSeesTheConnectionLost) {
  A_EXT_TCP server;
  ASSERT_EQ(server.start_server(loopback(), 0, server_proc, kPollUs, kRing), 1);
  A_EXT_TCP client;
  ASSERT_EQ(client.start_client(loopback(), server.server().port(), client_proc, kPollUs, kRing), 1);
  ASSERT_TRUE(wait_until([] { return g_server.news.load() == 1; }));
  server.server().kick(g_server.client_socket.load());
  ASSERT_TRUE(wait_until([] { return g_client.offline.load() == 1 && g_server.offline.load() == 1; }));
  ASSERT_TRUE(wait_until([&] { return !client.is_running(); }));
  EXPECT_EQ(client.send(0, "x", 1, 0), 0);
  client.wait_thread_end();
  EXPECT_FALSE(client.client().has_peer());
}

TEST_F(ExtTcp, PeerCapRefusesFurtherConnections) {
  A_EXT_TCP server;
  ASSERT_EQ(server.start_server(loopback(), 0, server_proc, kPollUs, 4096), 1);
  std::vector<int> raw;
  for (int i = 0; i < A_EXT_MAX_PEERS; ++i) raw.push_back(raw_connect(server.server().port()));
  ASSERT_TRUE(wait_until([] { return g_server.news.load() == A_EXT_MAX_PEERS; }));
  int extra = raw_connect(server.server().port());
  ASSERT_GE(extra, 0);
  // The extra connection is closed at once; the others stay.
  EXPECT_TRUE(raw_read(extra, 1, 3000).empty());
  EXPECT_EQ(server.server().peer_count(), A_EXT_MAX_PEERS);
  EXPECT_EQ(g_server.news.load(), A_EXT_MAX_PEERS);
  plat::net_close(extra);
  // One leaves, and a new one gets its slot.
  plat::net_close(raw.back());
  raw.pop_back();
  ASSERT_TRUE(wait_until([&] { return server.server().peer_count() == A_EXT_MAX_PEERS - 1; }));
  ASSERT_TRUE(wait_until([&] { return server.server().client_count() == A_EXT_MAX_PEERS - 1; }));
  raw.push_back(raw_connect(server.server().port()));
  ASSERT_TRUE(wait_until([] { return g_server.news.load() == A_EXT_MAX_PEERS + 1; }));
  for (int s : raw) plat::net_close(s);
}

TEST_F(ExtTcp, HostileResendHeadersCostOnlyARequest) {
  A_EXT_TCP server;
  ASSERT_EQ(server.start_server(loopback(), 0, server_proc, kPollUs, kRing), 1);
  // A raw framed client sends frames whose payload is too short for the header, or lies about
  // its length; then a good message 0.
  A_PACKET_TCP_CLIENT raw;
  static std::atomic<int> requests{0};
  requests = 0;
  auto proc = [](A_PACKET_TCP_CLIENT*, int32_t size, char* data) {
    if (size == A_EXT_HEADER_SIZE && (a_ext_read_header(data).word & 0xFF) == A_EXT_TYPE_RESEND) ++requests;
  };
  ASSERT_EQ(raw.start(loopback(), server.server().port(), proc, kPollUs), 1);
  ASSERT_TRUE(wait_until([] { return g_server.news.load() == 1; }));
  ASSERT_EQ(raw.send("abc", 3, 0), 1);
  std::string lying(40, 'l');
  a_ext_write_header(lying.data(), {a_ext_word(A_EXT_TYPE_DATA, false, 4000), 0});
  ASSERT_EQ(raw.send(lying.data(), 40, 0), 1);
  ASSERT_TRUE(wait_until([] { return requests.load() >= 1; }));
  std::string good = message(0, size_of(0));
  std::string frame(A_EXT_HEADER_SIZE, '\0');
  a_ext_write_header(frame.data(), {a_ext_word(A_EXT_TYPE_DATA, false, static_cast<uint32_t>(good.size())), 0});
  frame += good;
  ASSERT_EQ(raw.send(frame.data(), static_cast<int32_t>(frame.size()), 0), 1);
  ASSERT_TRUE(wait_until([] { return g_server.in.next.load() == 1; }));
  EXPECT_EQ(g_server.in.errors.load(), 0);
  EXPECT_EQ(g_server.offline.load(), 0);
  raw.close();
  raw.wait_thread_end();
}

TEST_F(ExtTcp, RequestForAnOverwrittenMessageDropsTheConnection) {
  A_EXT_TCP server;
  ASSERT_EQ(server.start_server(loopback(), 0, server_proc, kPollUs, 1000), 1);
  A_PACKET_TCP_CLIENT raw;
  static std::atomic<int> frames{0}, lost{0};
  frames = lost = 0;
  auto proc = [](A_PACKET_TCP_CLIENT*, int32_t size, char*) {
    if (size > 0) ++frames;
    if (size == A_NET_OFFLINE) ++lost;
  };
  ASSERT_EQ(raw.start(loopback(), server.server().port(), proc, kPollUs), 1);
  ASSERT_TRUE(wait_until([] { return g_server.news.load() == 1; }));
  std::string m(300, 'o');
  for (int i = 0; i < 10; ++i) ASSERT_EQ(server.send(g_server.client_socket.load(), m.data(), 300, 0), 1);
  ASSERT_TRUE(wait_until([] { return frames.load() >= 10; }));
  // Message 9 is still kept and can be sent again; message 0 was overwritten long ago. (After a
  // quiet spell the last message comes again by itself too, so frames are counted from here.)
  const int before = frames.load();
  char req[A_EXT_HEADER_SIZE];
  a_ext_write_header(req, {a_ext_word(A_EXT_TYPE_RESEND, false, 0), 9});
  ASSERT_EQ(raw.send(req, A_EXT_HEADER_SIZE, 0), 1);
  ASSERT_TRUE(wait_until([before] { return frames.load() > before; }));
  EXPECT_EQ(lost.load(), 0);
  a_ext_write_header(req, {a_ext_word(A_EXT_TYPE_RESEND, false, 0), 0});
  ASSERT_EQ(raw.send(req, A_EXT_HEADER_SIZE, 0), 1);
  ASSERT_TRUE(wait_until([] { return lost.load() == 1 && g_server.offline.load() == 1; }));
  raw.wait_thread_end();
}

}  // namespace
