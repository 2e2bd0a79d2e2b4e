// Loopback benchmark, side by side in one run: round-trip time and one-way throughput of A_EXT_TCP
// (frames, checksums, resend layer) against a plain TCP socket pair doing the same exchange. Rounds
// alternate between the two, so a machine whose load changes affects both alike; each figure is the
// median over the rounds, each ratio the median of the rounds' ratios. The round trips from a user
// thread: it receives on the socket itself while it waits (receive_here), or it sleeps until the
// receive thread's callback wakes it ("receive thread hands"). Not a test; run by hand:
//   build/tests/a_net_bench [rounds]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "A_NET/a_net.h"
#include "platform/net.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kPollUs = 1000000;  // the game's time-out: no figure may depend on it
constexpr int32_t kRing = 1024000;

uint32_t loopback() { return a_inet_addr("127.0.0.1"); }

bool read_exact(int s, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::recv(s, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool write_exact(int s, const char* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::send(s, p, n, MSG_NOSIGNAL);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// ---- Plain TCP: a connected pair, Nagle off on both, the server end served by its own thread ----

struct PlainPair {
  int client = -1, server = -1;
  PlainPair() {
    int l = plat::net_tcp_socket();
    plat::net_bind(l, loopback(), 0, true);
    plat::net_listen(l);
    client = plat::net_tcp_socket();
    plat::net_connect(client, loopback(), plat::net_local_port(l), 5000);
    plat::net_wait_readable(l, 5000000);
    server = plat::net_accept(l, nullptr, nullptr);
    plat::net_close(l);
    int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~PlainPair() {
    plat::net_close(client);
    plat::net_close(server);
  }
};

// Seconds per round trip of n-byte messages.
double plain_round_trip(size_t n, int trips) {
  PlainPair pair;
  std::thread echo([&] {
    std::vector<char> buf(n);
    while (read_exact(pair.server, buf.data(), n) && write_exact(pair.server, buf.data(), n)) {
    }
  });
  std::vector<char> msg(n, 'p'), back(n);
  auto t0 = Clock::now();
  for (int i = 0; i < trips; ++i) {
    write_exact(pair.client, msg.data(), n);
    read_exact(pair.client, back.data(), n);
  }
  double t = seconds_since(t0) / trips;
  ::shutdown(pair.client, SHUT_RDWR);
  echo.join();
  return t;
}

// Bytes per second of `count` n-byte messages one way, until the receiver has them all.
double plain_throughput(size_t n, int count) {
  PlainPair pair;
  std::thread sink([&] {
    std::vector<char> buf(n);
    for (int i = 0; i < count && read_exact(pair.server, buf.data(), n); ++i) {
    }
    char ack = 'a';
    write_exact(pair.server, &ack, 1);
  });
  std::vector<char> msg(n, 't');
  auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) write_exact(pair.client, msg.data(), n);
  char ack;
  read_exact(pair.client, &ack, 1);
  double t = seconds_since(t0);
  sink.join();
  return static_cast<double>(n) * count / t;
}

// ---- A_EXT_TCP: the server echoes from its receive callback (as the game's relay sends) ----------

std::atomic<uint64_t> g_client_got{0};
std::atomic<uint64_t> g_server_got{0};
std::atomic<uint64_t> g_server_target{0};
std::atomic<bool> g_echo{true};
std::atomic<int> g_ping_left{0};
A_EXT_TCP* g_server = nullptr;
A_EXT_TCP* g_client = nullptr;

void server_proc(A_EXT_TCP_SERVER*, A_TCP_CLIENT_ENTRY* c, int32_t size, char* data) {
  if (size <= 0) return;
  if (g_echo.load()) {
    g_server->send(c->socket, data, size, 0);
  } else if (g_server_got.fetch_add(1) + 1 == g_server_target.load()) {
    g_server_got.notify_all();  // only the last: the plain receiver wakes nobody either
  }
}

void client_proc(A_EXT_TCP_CLIENT*, int32_t size, char* data) {
  if (size <= 0) return;
  // Ping-pong driven from the callbacks: the next message leaves from the receive thread, and
  // nobody is woken until the last one (the waiting thread only looks now and then).
  if (g_ping_left.load() > 0) {
    if (g_ping_left.fetch_sub(1) > 1) g_client->send(0, data, size, 0);
    g_client_got.fetch_add(1);
    return;
  }
  g_client_got.fetch_add(1);
  g_client_got.notify_all();
}

struct ExtPair {
  A_EXT_TCP server, client;
  explicit ExtPair(bool echo) {
    g_echo = echo;
    g_server = &server;
    g_client = &client;
    server.start_server(loopback(), 0, server_proc, kPollUs, kRing);
    client.start_client(loopback(), server.server().port(), client_proc, kPollUs, kRing);
  }
  ~ExtPair() {
    client.close();
    client.wait_thread_end();
    server.close();
    server.wait_thread_end();
    g_server = g_client = nullptr;
  }
};

// A user thread sends and waits for the echo to reach the client's callback: receiving on the
// socket itself while it waits (the layer's wait), or asleep until the receive thread's callback
// wakes it (`handed`).
double ext_round_trip(int32_t n, int trips, bool handed = false) {
  ExtPair pair(true);
  std::vector<char> msg(static_cast<size_t>(n), 'e');
  auto t0 = Clock::now();
  for (int i = 0; i < trips; ++i) {
    uint64_t before = g_client_got.load();
    pair.client.send(0, msg.data(), n, 0);
    if (!handed) pair.client.receive_here([&] { return g_client_got.load() != before; }, 5000000);
    while (g_client_got.load() == before) g_client_got.wait(before);
  }
  return seconds_since(t0) / trips;
}

// The same with each next message sent by the client's receive callback: no user thread between.
double ext_callback_round_trip(int32_t n, int trips) {
  ExtPair pair(true);
  std::vector<char> msg(static_cast<size_t>(n), 'c');
  uint64_t target = g_client_got.load() + static_cast<uint64_t>(trips);
  g_ping_left = trips;
  auto t0 = Clock::now();
  pair.client.send(0, msg.data(), n, 0);
  while (g_client_got.load() < target) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return seconds_since(t0) / trips;
}

double ext_throughput(int32_t n, int count) {
  ExtPair pair(false);
  std::vector<char> msg(static_cast<size_t>(n), 't');
  uint64_t target = g_server_got.load() + static_cast<uint64_t>(count);
  g_server_target = target;
  auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) pair.client.send(0, msg.data(), n, 0);
  for (uint64_t got = g_server_got.load(); got < target; got = g_server_got.load()) g_server_got.wait(got);
  return static_cast<double>(n) * count / seconds_since(t0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Row {
  const char* name;
  std::vector<double> plain, ext, ratio;  // ratio: ext / plain for times, ext / plain for rates
};

void print_time(const Row& r) {
  std::printf("%-34s plain %8.1f us   A_EXT_TCP %8.1f us   ratio %5.2f (rounds %.2f-%.2f)\n", r.name,
              median(r.plain) * 1e6, median(r.ext) * 1e6, median(r.ratio),
              *std::min_element(r.ratio.begin(), r.ratio.end()), *std::max_element(r.ratio.begin(), r.ratio.end()));
}

void print_rate(const Row& r) {
  std::printf("%-34s plain %8.2f GB/s A_EXT_TCP %8.2f GB/s ratio %5.2f (rounds %.2f-%.2f)\n", r.name,
              median(r.plain) / 1e9, median(r.ext) / 1e9, median(r.ratio),
              *std::min_element(r.ratio.begin(), r.ratio.end()), *std::max_element(r.ratio.begin(), r.ratio.end()));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  a_net_set_quiet(true);
  a_net_startup();
  if (argc > 2) {
    // One kind alone, for a profiler: "user" or "callback" round trips of 64 B, "stream" 16 KB.
    std::string kind = argv[2];
    double t = 0;
    for (int r = 0; r < rounds; ++r)
      t += kind == "user"       ? ext_round_trip(64, 20000)
           : kind == "handed"   ? ext_round_trip(64, 20000, true)
           : kind == "callback" ? ext_callback_round_trip(64, 20000)
           : kind == "plain"    ? plain_round_trip(64, 20000)
                                : 1 / ext_throughput(16384, 20000);
    std::printf("%s: %.2f us\n", kind.c_str(), t / rounds * 1e6);
    a_net_cleanup();
    return 0;
  }
  Row rt64{"round trip 64 B", {}, {}, {}}, rt1k{"round trip 1 KB", {}, {}, {}}, rt16k{"round trip 16 KB", {}, {}, {}};
  Row cb64{"round trip 64 B, sent from callback", {}, {}, {}};
  Row hd64{"round trip 64 B, receive thread hands", {}, {}, {}};
  Row tp1k{"throughput 1 KB messages", {}, {}, {}}, tp16k{"throughput 16 KB messages", {}, {}, {}};
  for (int r = 0; r < rounds; ++r) {
    auto time_row = [](Row& row, double plain, double ext) {
      row.plain.push_back(plain);
      row.ext.push_back(ext);
      row.ratio.push_back(ext / plain);
    };
    time_row(rt64, plain_round_trip(64, 3000), ext_round_trip(64, 3000));
    time_row(cb64, plain_round_trip(64, 3000), ext_callback_round_trip(64, 3000));
    time_row(hd64, plain_round_trip(64, 3000), ext_round_trip(64, 3000, true));
    time_row(rt1k, plain_round_trip(1024, 3000), ext_round_trip(1024, 3000));
    time_row(rt16k, plain_round_trip(16384, 2000), ext_round_trip(16384, 2000));
    time_row(tp1k, plain_throughput(1024, 20000), ext_throughput(1024, 20000));
    time_row(tp16k, plain_throughput(16384, 4000), ext_throughput(16384, 4000));
  }
  std::printf("%d rounds, loopback, medians:\n", rounds);
  print_time(rt64);
  print_time(cb64);
  print_time(hd64);
  print_time(rt1k);
  print_time(rt16k);
  print_rate(tp1k);
  print_rate(tp16k);
  a_net_cleanup();
  return 0;
}
