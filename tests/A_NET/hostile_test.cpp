// Offending peers beside an honest probe: the resend-layer server echoes from its receive thread
// (as the game's relay does) and must keep serving the probe while it deals with the offender.
#include <gtest/gtest.h>

#include <functional>

#include "echo_fixture.h"
#include "raw_peer.h"

using namespace nettest;

namespace {

struct Offence {
  const char* name;
  // Runs the offender against the server; returns false when the test itself could not go on.
  std::function<bool(EchoServer&, RawPeer&)> act;
  bool dropped;  // the server gives the offender up (otherwise it is served and leaves itself)
};

// Sends n data messages of size bytes numbered from `from` and reads their echoes.
bool exchange(RawPeer& peer, uint32_t from, uint32_t n, size_t size) {
  std::string frames;
  for (uint32_t i = from; i < from + n; ++i) frames += data_frame(i, message(i, size));
  if (!peer.write(frames)) return false;
  auto got = peer.read_data(n);
  if (got.size() != n) return false;
  for (uint32_t k = 0; k < n; ++k)
    if (got[k].first != from + k || got[k].second != message(from + k, size)) return false;
  return true;
}

// 26 echoes of 4,000 bytes (4,020-byte records) fill the 102,400-byte ring without wrapping;
// 40 wrap it, so that number 0 is overwritten.
const std::vector<Offence>& offences() {
  static const std::vector<Offence> list = {
      {"OverwrittenNumberThenData",
       [](EchoServer&, RawPeer& p) {
         if (!exchange(p, 0, 40, 4000)) return false;
         std::string burst = request_frame(0);
         for (uint32_t i = 40; i < 50; ++i) burst += data_frame(i, message(i, 4000));
         p.write(burst);
         return true;
       },
       true},
      {"RingHeadThenData",
       [](EchoServer&, RawPeer& p) {
         if (!exchange(p, 0, 26, 4000)) return false;
         // The head is legal to ask for: the whole ring comes again, then the new echoes, in order.
         std::string burst = request_frame(0);
         for (uint32_t i = 26; i < 30; ++i) burst += data_frame(i, message(i, 4000));
         if (!p.write(burst)) return false;
         auto got = p.read_data(30);
         if (got.size() != 30) return false;
         for (uint32_t k = 0; k < 30; ++k)
           if (got[k].first != k || got[k].second != message(k, 4000)) return false;
         return true;
       },
       false},
      {"NeverReadsLargeEchoes",
       [](EchoServer&, RawPeer& p) {
         std::string frame = data_frame(0, message(1, 16384));
         // Writes until the server gives it up (its writes then fail) or 8 s have passed.
         auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
         for (uint32_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
           renumber(frame, i);
           if (!p.write(frame, 500)) break;
         }
         return true;
       },
       true},
      {"UserThreadSendsToAStalledReader",
       [](EchoServer& server, RawPeer& p) {
         if (!p.write(data_frame(0, message(0, 64)))) return false;  // one echo it never reads
         int32_t sock = server.socket_at(1);
         std::string big = message(2, 16384);
         std::atomic<bool> done{false};
         std::thread user([&] {
           // A user thread (the UI thread in the game) keeps sending; it may wait for room, never
           // for ever, and no lock it holds meanwhile stops the receive thread.
           for (int i = 0; i < 2000 && server.tcp.send(sock, big.data(), 16384, 0); ++i) {
           }
           done = true;
         });
         bool ended = wait_until([&] { return done.load(); }, 10000);
         user.join();
         return ended;
       },
       true},
  };
  return list;
}

class Hostile : public NetFixture, public ::testing::WithParamInterface<Offence> {};

TEST_P(Hostile, ProbeIsServedAndTheOffenderHandledOnce) {
  const Offence& o = GetParam();
  EchoServer server;
  ASSERT_TRUE(server.start());
  Probe probe;
  ASSERT_TRUE(probe.start(server.port()));
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
  probe.run();
  ASSERT_TRUE(probe.more_trips(5));

  RawPeer offender(server.port());
  ASSERT_TRUE(offender.ok());
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 2; }));
  int32_t sock = server.socket_at(1);
  EXPECT_TRUE(o.act(server, offender)) << o.name;
  if (o.dropped) {
    EXPECT_TRUE(wait_until([&] { return server.offline_of(sock) == 1; }, 5000)) << o.name;
    EXPECT_TRUE(offender.ended(3000)) << o.name;
  } else {
    EXPECT_TRUE(probe.more_trips(5));
    EXPECT_EQ(server.offline_of(sock), 0) << o.name;
    offender.close();
    EXPECT_TRUE(wait_until([&] { return server.offline_of(sock) == 1; }, 5000)) << o.name;
  }
  // Still served afterwards; nothing more reported for the offender.
  EXPECT_TRUE(probe.more_trips(10));
  probe.stop();
  EXPECT_EQ(probe.failures.load(), 0) << o.name;
  // The offender never held the probe for anything like a time-out of the server's (the shortest,
  // a send's, is 10 s): a loaded machine stretches a round trip to a fraction of a second, a
  // server waiting on the offender would stretch it to the whole time-out. How fast a round trip
  // is belongs to a_net_bench.
  EXPECT_LT(probe.worst_us.load(), A_NET_SEND_TIMEOUT_MS * 1000LL / 2) << o.name;
  std::printf("%s: probe worst round trip %lld us over %d\n", o.name, static_cast<long long>(probe.worst_us.load()), probe.trips.load());
  EXPECT_EQ(probe.offline.load(), 0);
  EXPECT_EQ(server.offline_of(sock), 1) << o.name;
  EXPECT_EQ(server.offline_of(server.socket_at(0)), 0);
}

INSTANTIATE_TEST_SUITE_P(Offenders, Hostile, ::testing::ValuesIn(offences()),
                         [](const auto& info) { return std::string(info.param.name); });

// Resend requests that no honest receiver sends: ignored, or the connection is dropped.
TEST_F(NetFixture, AbusiveResendRequestsAreIgnoredOrDropped) {
  struct Request {
    const char* name;
    uint32_t sent_before;  // messages echoed before the request
    uint32_t number;       // asked for
    bool dropped;
  };
  const std::vector<Request> cases = {
      {"last+1", 10, 10, false},
      {"far future", 10, 100009, false},
      {"negative", 10, 0xFFFFFFF0u, true},
      {"before any send", 0, 0, false},
      {"before any send, far", 0, 77, false},
  };
  for (const Request& c : cases) {
    EchoServer server;
    ASSERT_TRUE(server.start());
    RawPeer peer(server.port());
    ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
    if (c.sent_before) {
      ASSERT_TRUE(exchange(peer, 0, c.sent_before, 1000)) << c.name;
    }
    ASSERT_TRUE(peer.write(request_frame(c.number))) << c.name;
    if (c.dropped) {
      EXPECT_TRUE(wait_until([&] { return server.offs.load() == 1; }, 3000)) << c.name;
      EXPECT_TRUE(peer.ended(3000)) << c.name;
      continue;
    }
    // Nothing is sent again: the next message's echo is the very next thing to come.
    ASSERT_TRUE(peer.write(data_frame(c.sent_before, message(c.sent_before, 1000)))) << c.name;
    auto got = peer.read_data(5, 300);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].first, c.sent_before) << c.name;
    EXPECT_EQ(server.offs.load(), 0) << c.name;
  }
}

TEST_F(NetFixture, RequestBeforeAnythingWasSentIsIgnored) {
  EchoServer server;
  ASSERT_TRUE(server.start());
  RawPeer peer(server.port());
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
  ASSERT_TRUE(peer.write(request_frame(0) + request_frame(5)));
  ASSERT_TRUE(exchange(peer, 0, 3, 100));
  EXPECT_EQ(server.offs.load(), 0);
}

TEST_F(NetFixture, SameNumberIsSentAgainAtMostTwiceASecond) {
  EchoServer server;
  ASSERT_TRUE(server.start());
  RawPeer peer(server.port());
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
  ASSERT_TRUE(exchange(peer, 0, 5, 100));
  // 1,000 requests for number 3 spread over one second bring it (and 4) back two or three times.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {
    peer.write(request_frame(3));
    std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * (i + 1)));
  }
  auto elapsed = std::chrono::steady_clock::now() - start;
  auto got = peer.read_data(100, 500);
  size_t allowed = 2 * (1 + static_cast<size_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 500));
  EXPECT_GE(got.size(), 2u);
  EXPECT_LE(got.size(), allowed);
  for (auto& [n, body] : got) EXPECT_TRUE(n == 3 || n == 4) << n;
  EXPECT_EQ(server.offs.load(), 0);
}

}  // namespace
