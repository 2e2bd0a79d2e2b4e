// The plain TCP objects, the UDP listener and ANET frames over real loopback connections.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "net_test_util.h"
#include "a_lib/a_wingdi.h"
#include "platform/platform.h"

using namespace nettest;

namespace {

// A server that records what its callback and hooks saw.
// Each recorder stops its threads in its own destructor: callbacks must not run on a half-destroyed
// object.
struct RecordingServer : A_PURE_TCP_SERVER {
  ~RecordingServer() override {
    close();
    wait_thread_end();
  }
  std::mutex m;
  std::map<int32_t, std::string> bytes;  // per socket
  std::set<int32_t> announced;
  std::map<int32_t, int> offline;       // -1 events per socket
  std::map<int32_t, int> offline_hooks;
  std::map<int32_t, int> new_hooks;
  std::atomic<int> idle{0};
  std::atomic<int> news{0};
  std::atomic<int> offs{0};
  std::atomic<int64_t> received{0};

  static void proc(A_PURE_TCP_SERVER* s, A_TCP_CLIENT_ENTRY* c, int32_t size, char* data) {
    auto* self = static_cast<RecordingServer*>(s);
    if (size == A_NET_IDLE) {
      self->idle++;
      return;
    }
    std::lock_guard<std::mutex> g(self->m);
    if (size > 0) {
      self->bytes[c->socket].append(data, static_cast<size_t>(size));
      self->received += size;
    } else if (size == A_NET_NEW_CLIENT) {
      self->announced.insert(c->socket);
      self->news++;
    } else if (size == A_NET_OFFLINE) {
      self->offline[c->socket]++;
      self->offs++;
    }
  }
  static void on_new(A_PURE_TCP_SERVER* s, int32_t sock) {
    auto* self = static_cast<RecordingServer*>(s);
    std::lock_guard<std::mutex> g(self->m);
    self->new_hooks[sock]++;
  }
  static void on_offline(A_PURE_TCP_SERVER* s, int32_t sock) {
    auto* self = static_cast<RecordingServer*>(s);
    std::lock_guard<std::mutex> g(self->m);
    self->offline_hooks[sock]++;
  }
  int start_here(int32_t timeout_us = 2000) {
    set_hooks(on_new, on_offline);
    return start(loopback(), 0, proc, timeout_us);
  }
  std::vector<int32_t> sockets() {
    std::lock_guard<std::mutex> g(m);
    return {announced.begin(), announced.end()};
  }
};

struct RecordingClient : A_PURE_TCP_CLIENT {
  ~RecordingClient() override {
    close();
    wait_thread_end();
  }
  std::mutex m;
  std::string bytes;
  std::atomic<int> offline{0};
  std::atomic<int> data_events{0};
  static void proc(A_PURE_TCP_CLIENT* c, int32_t size, char* data) {
    auto* self = static_cast<RecordingClient*>(c);
    if (size > 0) {
      std::lock_guard<std::mutex> g(self->m);
      self->bytes.append(data, static_cast<size_t>(size));
      self->data_events++;
    } else if (size == A_NET_OFFLINE) {
      self->offline++;
    }
  }
};

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    a_net_set_quiet(true);
    ASSERT_EQ(a_net_startup(), 1);
    live_blocks = a_mem_counters().live_block_count;
  }
  void TearDown() override {
    a_net_cleanup();
    // Every connection object has ended its threads and given its memory back.
    EXPECT_EQ(a_mem_counters().live_block_count, live_blocks);
    EXPECT_EQ(a_thread_count.load(), 0);
  }
  int32_t live_blocks = 0;
};

TEST_F(Loopback, StartupIsCounted) {
  int32_t before = a_net_startup_count();
  EXPECT_EQ(a_net_startup(), 1);
  EXPECT_EQ(a_net_startup(), 1);
  a_net_cleanup();
  EXPECT_EQ(a_net_startup_count(), before + 1);
  a_net_cleanup();
  EXPECT_EQ(a_net_startup_count(), before);
  EXPECT_EQ(a_close_socket(0), 0);
  EXPECT_STREQ(a_inet_ntoa(a_inet_addr("10.1.2.3")), "10.1.2.3");
  EXPECT_EQ(a_resolve_host("localhost"), loopback());
}

TEST_F(Loopback, ServerWithMoreThan64Clients) {
  RecordingServer server;
  ASSERT_EQ(server.start_here(), 1);
  ASSERT_NE(server.port(), 0);
  constexpr int kClients = 70;
  std::vector<int> clients;
  for (int i = 0; i < kClients; ++i) {
    int s = raw_connect(server.port());
    ASSERT_GE(s, 0);
    clients.push_back(s);
  }
  ASSERT_TRUE(wait_until([&] { return server.news.load() == kClients; }));
  for (int i = 0; i < kClients; ++i) {
    std::string m = message(static_cast<uint32_t>(i), 64);
    ASSERT_EQ(plat::net_send_some(clients[i], m.data(), 64, 1000), 64);
  }
  ASSERT_TRUE(wait_until([&] { return server.received.load() == kClients * 64; }));
  {
    // Every client's bytes arrived under its own entry.
    std::lock_guard<std::mutex> g(server.m);
    std::set<uint32_t> numbers;
    for (auto& [sock, b] : server.bytes) {
      uint32_t n;
      ASSERT_EQ(b.size(), 64u);
      ASSERT_TRUE(check_message(b.data(), 64, &n));
      numbers.insert(n);
    }
    EXPECT_EQ(numbers.size(), size_t(kClients));
  }
  // Answers reach every client, the last ones of the table included.
  for (int32_t sock : server.sockets()) EXPECT_EQ(server.send(sock, "pong", 4), 1);
  for (int s : clients) EXPECT_EQ(raw_read(s, 4), "pong");
  EXPECT_GT(server.idle.load(), 0);
  for (int s : clients) plat::net_close(s);
  ASSERT_TRUE(wait_until([&] { return server.offs.load() == kClients; }));
  ASSERT_TRUE(wait_until([&] { return server.client_count() == 0; }));
  std::lock_guard<std::mutex> g(server.m);
  for (auto& [sock, n] : server.offline) EXPECT_EQ(n, 1) << sock;
  for (auto& [sock, n] : server.offline_hooks) EXPECT_EQ(n, 1) << sock;
}

TEST_F(Loopback, KickReportsOfflineOnceAndCallsTheHookOnce) {
  RecordingServer server;
  ASSERT_EQ(server.start_here(), 1);
  RecordingClient client;
  ASSERT_EQ(client.start(loopback(), server.port(), RecordingClient::proc, 2000), 1);
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
  int32_t sock = server.sockets()[0];
  server.kick(sock);
  server.kick(sock);
  ASSERT_TRUE(wait_until([&] { return server.offs.load() == 1 && client.offline.load() == 1; }));
  // The peer saw an orderly end: one -1, no data.
  ASSERT_TRUE(wait_until([&] { return client.state() != 1; }));
  EXPECT_EQ(client.data_events.load(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard<std::mutex> g(server.m);
  EXPECT_EQ(server.offline[sock], 1);
  EXPECT_EQ(server.offline_hooks[sock], 1);
  EXPECT_EQ(server.new_hooks[sock], 1);
  EXPECT_EQ(client.offline.load(), 1);
}

TEST_F(Loopback, ResetByPeerEndsOnlyThatConnection) {
  RecordingServer server;
  ASSERT_EQ(server.start_here(), 1);
  int keep = raw_connect(server.port());
  int doomed = raw_connect(server.port());
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 2; }));
  plat::net_send_some(doomed, "abc", 3, 1000);
  raw_reset(doomed);
  ASSERT_TRUE(wait_until([&] { return server.offs.load() == 1; }));
  // Sending to the survivor still works; sending after a reset does not raise a signal.
  for (int32_t sock : server.sockets()) server.send(sock, "x", 1);
  EXPECT_EQ(raw_read(keep, 1), "x");
  plat::net_close(keep);
}

TEST_F(Loopback, ClientSendingIntoAResetConnectionFailsWithoutASignal) {
  int listener = plat::net_tcp_socket();
  ASSERT_TRUE(plat::net_bind(listener, loopback(), 0, true));
  ASSERT_TRUE(plat::net_listen(listener));
  RecordingClient client;
  ASSERT_EQ(client.start(loopback(), plat::net_local_port(listener), RecordingClient::proc, 2000), 1);
  ASSERT_TRUE(wait_until([&] { return plat::net_wait_readable(listener, 1000) == 1; }));
  int peer = plat::net_accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  raw_reset(peer);
  std::vector<char> block(65536, 'k');
  int sent = 1;
  for (int i = 0; i < 100 && sent; ++i) sent = client.send(block.data(), static_cast<int32_t>(block.size()));
  EXPECT_EQ(sent, 0);
  ASSERT_TRUE(wait_until([&] { return client.offline.load() == 1; }));
  client.close();
  client.wait_thread_end();
  EXPECT_EQ(client.send("a", 1), 0);  // a stopped object sends nothing
  plat::net_close(listener);
}

TEST_F(Loopback, StalledPeerSendTimesOutInsteadOfBlocking) {
  // A client that never reads: the server's send gives up after its time-out, drops the
  // connection, and the process goes on. Shortened by closing the server meanwhile.
  RecordingServer server;
  ASSERT_EQ(server.start_here(), 1);
  int lazy = raw_connect(server.port());
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
  int32_t sock = server.sockets()[0];
  std::vector<char> block(1 << 20, 's');
  std::atomic<int> result{-1};
  std::thread sender([&] {
    int r = 1;
    for (int i = 0; i < 64 && r; ++i) r = server.send(sock, block.data(), static_cast<int32_t>(block.size()));
    result = r;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server.close();  // a send waiting for room notices within a tenth of its time-out
  ASSERT_TRUE(wait_until([&] { return result.load() == 0; }, 3000));
  sender.join();
  server.wait_thread_end();
  plat::net_close(lazy);
}

TEST_F(Loopback, WaitThreadEndWithoutCloseShowsTheBoxAndReturns) {
  RecordingServer server;
  ASSERT_EQ(server.start_here(), 1);
  RecordingClient client;
  ASSERT_EQ(client.start(loopback(), server.port(), RecordingClient::proc, 2000), 1);
  plat::clear_message_boxes();
  client.wait_thread_end();
  server.wait_thread_end();
  auto boxes = plat::message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "error!!");
  EXPECT_EQ(boxes[0].text, "A_PURE_TCP_CLIENT::wait_thread_end() without close()\n");
  EXPECT_EQ(boxes[1].caption, "error!");
  EXPECT_EQ(boxes[1].text, "A_PURE_TCP_SERVER::wait_thread_end() without close()\n");
  EXPECT_EQ(client.state(), 0);
  EXPECT_EQ(server.state(), 0);
}

TEST_F(Loopback, ServerRestartsAfterWaitThreadEnd) {
  RecordingServer server;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(server.start_here(), 1) << round;
    int s = raw_connect(server.port());
    ASSERT_TRUE(wait_until([&] { return server.news.load() == round + 1; }));
    server.close();
    server.wait_thread_end();
    EXPECT_EQ(server.send(s, "x", 1), 0);
    plat::net_close(s);
  }
}

TEST_F(Loopback, UdpListenerReportsSenderAndData) {
  static std::mutex m;
  static std::string got;
  static uint32_t from_addr;
  static int32_t from_port;
  got.clear();
  A_UDP_LISTENER listener;
  auto proc = [](A_UDP_LISTENER*, uint32_t addr, int32_t port, int32_t length, char* data) {
    std::lock_guard<std::mutex> g(m);
    if (length > 0) got.assign(data, static_cast<size_t>(length));
    from_addr = addr;
    from_port = port;
  };
  ASSERT_EQ(listener.start(0, proc, 1000, loopback()), 1);
  EXPECT_EQ(listener.start(0, proc, 1000, loopback()), 0);  // already running
  int u = plat::net_udp_socket();
  ASSERT_TRUE(plat::net_bind(u, loopback(), 0, false));
  ASSERT_EQ(plat::net_send_to(u, "datagram", 8, loopback(), listener.port()), 8);
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard<std::mutex> g(m);
    return !got.empty();
  }));
  {
    std::lock_guard<std::mutex> g(m);
    EXPECT_EQ(got, "datagram");
    EXPECT_EQ(from_addr, loopback());
    EXPECT_EQ(plat::net_ntohs(static_cast<uint16_t>(from_port & 0xFFFF)), plat::net_local_port(u));
  }
  listener.close();
  listener.wait_thread_end();
  EXPECT_EQ(listener.state(), 0);
  EXPECT_EQ(listener.start(0, proc, 0, loopback()), 1);  // again, polling without a wait
  listener.close();
  plat::net_close(u);
}

// ---- ANET frames over loopback -----------------------------------------------------------------

struct FrameServer : A_PACKET_TCP_SERVER {
  ~FrameServer() override {
    close();
    wait_thread_end();
  }
  std::mutex m;
  std::map<int32_t, std::vector<std::string>> frames;
  std::atomic<int> count{0};
  std::atomic<int> damaged{0};
  std::atomic<int> news{0};
  std::vector<int32_t> sockets;
  static void proc(A_PACKET_TCP_SERVER* s, A_TCP_CLIENT_ENTRY* c, int32_t size, char* data) {
    auto* self = static_cast<FrameServer*>(s);
    std::lock_guard<std::mutex> g(self->m);
    if (size > 0) {
      self->frames[c->socket].emplace_back(data, static_cast<size_t>(size));
      self->count++;
    } else if (size == A_NET_BAD_FRAME) {
      self->damaged++;
    } else if (size == A_NET_NEW_CLIENT) {
      self->sockets.push_back(c->socket);
      self->news++;
    }
  }
};

struct FrameClientLog {
  std::mutex m;
  std::vector<std::string> frames;
  std::atomic<int> count{0};
};
FrameClientLog g_client_log;

void frame_client_proc(A_PACKET_TCP_CLIENT*, int32_t size, char* data) {
  if (size <= 0) return;
  std::lock_guard<std::mutex> g(g_client_log.m);
  g_client_log.frames.emplace_back(data, static_cast<size_t>(size));
  g_client_log.count++;
}

TEST_F(Loopback, FramesArriveWholeAndInOrder) {
  FrameServer server;
  ASSERT_EQ(server.start(loopback(), 0, FrameServer::proc, 2000), 1);
  A_PURE_TCP chat;
  ASSERT_EQ(chat.start_client(loopback(), server.port(), frame_client_proc, 2000), 1);
  EXPECT_EQ(chat.is_running(), 1);
  std::vector<std::string> sent;
  for (uint32_t i = 0; i < 40; ++i) sent.push_back(message(i, size_of(i)));
  sent.push_back(std::string(ANET_MAX_PAYLOAD, 'm'));
  sent.push_back(message(99, ANET_MAX_PAYLOAD));
  for (size_t i = 0; i < sent.size(); ++i)
    ASSERT_EQ(chat.send(0, sent[i].data(), static_cast<int32_t>(sent[i].size()), static_cast<int>(i % 2)), 1);
  EXPECT_EQ(chat.send(0, sent[0].data(), ANET_MAX_PAYLOAD + 1, 0), 0);
  ASSERT_TRUE(wait_until([&] { return server.count.load() == static_cast<int>(sent.size()); }));
  {
    std::lock_guard<std::mutex> g(server.m);
    ASSERT_EQ(server.frames.size(), 1u);
    EXPECT_EQ(server.frames.begin()->second, sent);
    EXPECT_EQ(server.damaged.load(), 0);
  }
  // And back.
  int32_t sock = server.sockets[0];
  ASSERT_EQ(server.send(sock, "reply", 5, 1), 1);
  ASSERT_TRUE(wait_until([&] { return g_client_log.count.load() == 1; }));
  EXPECT_EQ(g_client_log.frames[0], "reply");
  chat.close();
  chat.wait_thread_end();
  EXPECT_EQ(chat.is_running(), 0);
}

TEST_F(Loopback, TwoClientsPartialFramesNeverMix) {
  FrameServer server;
  ASSERT_EQ(server.start(loopback(), 0, FrameServer::proc, 1000), 1);
  constexpr int kFrames = 30;
  std::vector<std::thread> senders;
  for (int c = 0; c < 2; ++c) {
    senders.emplace_back([&, c] {
      A_PACKET_TCP_CLIENT client;
      ASSERT_EQ(client.start(loopback(), server.port(), frame_client_proc, 1000), 1);
      for (uint32_t i = 0; i < kFrames; ++i) {
        std::string m = message(static_cast<uint32_t>(c * 1000) + i, 40000 + 77 * i);
        ASSERT_EQ(client.send(m.data(), static_cast<int32_t>(m.size()), 0), 1);
      }
      wait_until([&] { return server.count.load() == 2 * kFrames; });
      client.close();
      client.wait_thread_end();
    });
  }
  for (auto& t : senders) t.join();
  ASSERT_EQ(server.count.load(), 2 * kFrames);
  EXPECT_EQ(server.damaged.load(), 0);
  std::lock_guard<std::mutex> g(server.m);
  for (auto& [sock, list] : server.frames) {
    ASSERT_EQ(list.size(), size_t(kFrames));
    uint32_t first;
    ASSERT_TRUE(check_message(list[0].data(), static_cast<int32_t>(list[0].size()), &first));
    for (uint32_t i = 0; i < kFrames; ++i) {
      uint32_t n;
      ASSERT_TRUE(check_message(list[i].data(), static_cast<int32_t>(list[i].size()), &n));
      EXPECT_EQ(n, first + i);
    }
  }
}

TEST_F(Loopback, HostileFrameLengthDropsTheConnection) {
  FrameServer server;
  ASSERT_EQ(server.start(loopback(), 0, FrameServer::proc, 1000), 1);
  int s = raw_connect(server.port());
  ASSERT_TRUE(wait_until([&] { return server.news.load() == 1; }));
  // The length is refused before any checksum could be computed over it.
  unsigned char header[8] = {'A', 'N', 'E', 'T', 0xFF, 0xFF, 0x0F, 0x00};
  std::string bytes(reinterpret_cast<char*>(header), 8);
  bytes += std::string(100000, 'h');
  plat::net_send_some(s, bytes.data(), static_cast<int>(bytes.size()), 1000);
  // The server ends the connection: the raw peer sees the end of the stream.
  std::string rest = raw_read(s, 1, 5000);
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(server.count.load(), 0);
  ASSERT_TRUE(wait_until([&] { return server.client_count() == 0; }));
  plat::net_close(s);
}

}  // namespace

namespace {

// A client that also notes on which thread each message reached its callback.
struct ThreadNotingClient : RecordingClient {
  std::vector<std::thread::id> readers;  // under m, one per data event
  static void proc(A_PURE_TCP_CLIENT* c, int32_t size, char* data) {
    RecordingClient::proc(c, size, data);
    auto* self = static_cast<ThreadNotingClient*>(c);
    if (size > 0) {
      std::lock_guard<std::mutex> g(self->m);
      self->readers.push_back(std::this_thread::get_id());
    }
  }
  std::string text() {
    std::lock_guard<std::mutex> g(m);
    return bytes;
  }
  std::thread::id last_reader() {
    std::lock_guard<std::mutex> g(m);
    return readers.empty() ? std::thread::id() : readers.back();
  }
};

}  // namespace

// A user thread that waits for an answer receives it on its own thread, through the callback, while
// the receive thread keeps off the socket; the bytes stay in order however the two take turns, the
// receive thread takes over again after the wait, a wait with no answer ends at its time-out, and
// a close ends a wait at once.
TEST_F(Loopback, AUserThreadReceivesInTheReceiveThreadsPlace) {
  RecordingServer server;
  ASSERT_EQ(server.start_here(), 1);
  ThreadNotingClient client;
  ASSERT_EQ(client.start(loopback(), server.port(), ThreadNotingClient::proc, 1000000), 1);
  ASSERT_TRUE(wait_until([&] { return server.sockets().size() == 1; }));
  const int32_t sock = server.sockets()[0];
  const auto me = std::this_thread::get_id();

  // Without a waiting user thread the receive thread reads.
  ASSERT_EQ(server.send(sock, "a", 1), 1);
  ASSERT_TRUE(wait_until([&] { return client.text() == "a"; }));
  EXPECT_NE(client.last_reader(), me);

  // The answer to a waiting user thread reaches the callback on that thread.
  std::thread answer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    server.send(sock, "b", 1);
  });
  EXPECT_EQ(client.receive_here([&] { return client.text() == "ab"; }, 5000000), 1);
  answer.join();
  EXPECT_EQ(client.last_reader(), me);

  // A stream of numbered messages while the user thread waits in short spells: every byte once,
  // in order.
  std::string expected = "ab";
  for (uint32_t i = 0; i < 300; ++i) expected += message(i, 40);
  std::thread stream([&] {
    for (uint32_t i = 0; i < 300; ++i) {
      const std::string m = message(i, 40);
      server.send(sock, m.data(), static_cast<int32_t>(m.size()));
      if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (client.text().size() < expected.size() && std::chrono::steady_clock::now() < until)
    client.receive_here([&] { return client.text().size() >= expected.size(); }, 700);
  stream.join();
  EXPECT_EQ(client.text(), expected);

  // After the wait the receive thread reads again.
  ASSERT_EQ(server.send(sock, "c", 1), 1);
  ASSERT_TRUE(wait_until([&] { return client.text() == expected + "c"; }, 2000));
  EXPECT_NE(client.last_reader(), me);

  // No answer: the wait ends at its time-out.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(client.receive_here([] { return false; }, 50000), 0);
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(waited, std::chrono::milliseconds(45));
  EXPECT_LT(waited, std::chrono::milliseconds(900));

  // A close from another thread ends a long wait at once; the threads end.
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.close();
  });
  t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(client.receive_here([] { return false; }, 10000000), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  closer.join();
  client.wait_thread_end();
  EXPECT_FALSE(client.threads_running());
}

// The short spin of a receive wait learns from what it saw: one that found nothing makes the next
// ones rarer (one wait in 2, 4, ... 1024 spins), one that saw its answer come spins at the next
// wait again, one whose answer was already there changes nothing, and a thread without traffic
// never spins.
TEST(ReceiveSpin, SpinsRarerAfterEachMissAndAgainOnceAnAnswerCameDuringOne) {
  A_NET_SPIN spin;
  EXPECT_FALSE(spin.armed(false));
  auto never = [] { return 0; };
  // Waits armed in the next `span` waits after a miss (the spin itself happens on the last).
  auto armed_in = [&](int span) {
    int armed = 0;
    for (int i = 0; i < span; ++i) armed += spin.armed(true) ? 1 : 0;
    return armed;
  };
  ASSERT_TRUE(spin.armed(true));
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_LE(spin.spin(never), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::microseconds(A_NET_SPIN::kSpinUs));
  // After n misses in a row the next 2^n - 1 waits block at once; the one after spins.
  for (int misses = 1; misses <= 12; ++misses) {
    const int skip = (1 << (misses < 10 ? misses : 10)) - 1;
    EXPECT_EQ(armed_in(skip), 0) << misses;
    ASSERT_TRUE(spin.armed(true)) << misses;
    if (misses < 12) spin.spin(never);
  }
  // The answer already there: no lesson, the skip stays as it was.
  EXPECT_EQ(spin.spin([] { return 1; }), 1);
  spin.spin(never);
  EXPECT_EQ(armed_in(1023), 0);
  ASSERT_TRUE(spin.armed(true));
  // An answer that came during the spin: the next wait spins again.
  int calls = 0;
  EXPECT_EQ(spin.spin([&] { return ++calls >= 3 ? 1 : 0; }), 1);
  EXPECT_TRUE(spin.armed(true));
  EXPECT_TRUE(spin.armed(true));
}
