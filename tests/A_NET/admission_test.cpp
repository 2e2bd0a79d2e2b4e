// Who gets a place on a resend-layer server (silent, half-sent and churning connections beside
// real clients), and messages at the size limits.
#include <gtest/gtest.h>

#include "echo_fixture.h"
#include "raw_peer.h"

using namespace nettest;

namespace {

// Connects a probe again and again until its round trips go through; the time that took, or -1
// when bound_ms passed first.
int64_t time_until_served(uint16_t port, int bound_ms) {
  auto start = std::chrono::steady_clock::now();
  auto spent = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  while (spent() < bound_ms) {
    Probe probe;
    if (probe.start(port)) {
      probe.run();
      if (probe.more_trips(3, 300)) return spent();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

struct Squatter {
  const char* name;
  std::string opening;  // what each of the 16 sockets sends, then nothing more
};

TEST_F(NetFixture, SquattersLoseTheirPlacesToARealClient) {
  const std::vector<Squatter> cases = {
      {"silent", ""},
      {"unfinished frame", data_frame(0, message(0, 1000)).substr(0, 300)},
      {"garbage", std::string(200, 'g')},
  };
  for (const Squatter& c : cases) {
    EchoServer server;
    server.tcp.server().set_idle_timeout_ms(800);
    server.tcp.server().set_partial_timeout_ms(800);
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<RawPeer>> squatters;
    for (int i = 0; i < A_EXT_MAX_PEERS; ++i) {
      squatters.push_back(std::make_unique<RawPeer>(server.port()));
      ASSERT_TRUE(squatters.back()->ok());
      if (!c.opening.empty()) {
        ASSERT_TRUE(squatters.back()->write(c.opening));
      }
    }
    ASSERT_TRUE(wait_until([&] { return server.news.load() == A_EXT_MAX_PEERS; })) << c.name;
    // Every place is taken until the squatters time out; then a real client is served.
    int64_t ms = time_until_served(server.port(), 5000);
    EXPECT_GE(ms, 0) << c.name;
    EXPECT_LT(ms, 3000) << c.name;
    // The rest go at the next idle ticks, which come at least once per poll time-out.
    for (auto& sq : squatters) EXPECT_TRUE(sq->ended(EchoServer::kPollUs / 1000 + 1500)) << c.name;
  }
}

TEST_F(NetFixture, ConnectAbortChurnLeavesRoomForRealClients) {
  EchoServer server;
  ASSERT_TRUE(server.start());
  Probe idle;  // connected and quiet all along: it must keep its place
  ASSERT_TRUE(idle.start(server.port()));
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
  std::atomic<bool> stop{false};
  std::atomic<int> cycles{0};
  std::thread churn([&] {
    while (!stop.load()) {
      int s = raw_connect(server.port());
      if (s >= 0) raw_reset(s);
      ++cycles;
    }
  });
  ASSERT_TRUE(wait_until([&] { return cycles.load() > 200; }, 5000));
  int64_t ms = time_until_served(server.port(), 3000);
  int during = cycles.load();
  stop = true;
  churn.join();
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 1000);
  EXPECT_GT(during, 200);
  EXPECT_EQ(idle.offline.load(), 0);
  // The quiet client is still served afterwards.
  idle.run();
  EXPECT_TRUE(idle.more_trips(3));
}

// A client that records what comes back to it, message by message.
class Recorder {
 public:
  Recorder() { current() = this; }
  ~Recorder() {
    tcp.close();
    tcp.wait_thread_end();
    current() = nullptr;
  }
  A_EXT_TCP tcp;
  std::mutex m;
  std::vector<std::string> got;
  std::atomic<int> count{0}, offline{0};

 private:
  static Recorder*& current() {
    static Recorder* r = nullptr;
    return r;
  }
  static void proc(A_EXT_TCP_CLIENT*, int32_t size, char* data) {
    Recorder* self = current();
    if (size > 0) {
      std::lock_guard<std::mutex> g(self->m);
      self->got.emplace_back(data, static_cast<size_t>(size));
      ++self->count;
    }
    if (size == A_NET_OFFLINE) ++self->offline;
  }

 public:
  bool start(uint16_t port) {
    return tcp.start_client(loopback(), port, proc, EchoServer::kPollUs, EchoServer::kRing) == 1;
  }
};

TEST_F(NetFixture, MessagesAtTheSizeLimitArriveOnceBothWays) {
  struct Edge {
    const char* name;
    int32_t size;
    int compress;
    bool packs_well;
  };
  const std::vector<Edge> edges = {
      {"102,292 plain", 102292, 0, false},
      {"102,293 plain", 102293, 0, false},
      {"102,300 plain", 102300, 0, false},
      {"102,300 compressible", 102300, 1, true},
  };
  EchoServer server;
  ASSERT_TRUE(server.start());
  Recorder client;
  ASSERT_TRUE(client.start(server.port()));
  int n = 0;
  for (const Edge& e : edges) {
    std::string m = e.packs_well ? std::string(static_cast<size_t>(e.size), 'z') : message(static_cast<uint32_t>(n), static_cast<size_t>(e.size));
    ASSERT_EQ(client.tcp.send(0, m.data(), e.size, e.compress), 1) << e.name;
    ++n;
    ASSERT_TRUE(wait_until([&] { return client.count.load() == n; }, 5000)) << e.name;
    std::lock_guard<std::mutex> g(client.m);
    EXPECT_EQ(client.got.back(), m) << e.name;
  }
  // Nothing twice, and the connection kept all along.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(client.count.load(), n);
  EXPECT_EQ(client.offline.load(), 0);
  EXPECT_EQ(server.offs.load(), 0);
  EXPECT_EQ(server.echoed_bytes(), 102292 + 102293 + 102300 + 102300);
  // One byte more is refused by the sender, and the connection goes on.
  std::string over(102301, 'o');
  EXPECT_EQ(client.tcp.send(0, over.data(), 102301, 0), 0);
  std::string small = message(1, 10);
  ASSERT_EQ(client.tcp.send(0, small.data(), 10, 0), 1);
  EXPECT_TRUE(wait_until([&] { return client.count.load() == n + 1; }));
}

TEST_F(NetFixture, ForeignPeerAtTheFrameLimit) {
  // A peer written from the formats sends the largest message a frame can carry with its header.
  EchoServer server;
  ASSERT_TRUE(server.start());
  RawPeer peer(server.port());
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
  std::string m = message(3, 102300);
  ASSERT_TRUE(peer.write(data_frame(0, m)));
  auto got = peer.read_data(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, m);
  EXPECT_EQ(server.offs.load(), 0);
}

}  // namespace
