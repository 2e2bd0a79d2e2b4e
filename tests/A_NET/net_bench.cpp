// Loopback benchmark: round-trip latency and one-way throughput of A_EXT_TCP (frames, resend layer)
// beside a plain TCP socket pair doing the same exchange. Not a test; run by hand:
//   build/tests/a_net_bench
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "A_NET/a_net.h"
#include "platform/net.h"

namespace {

constexpr int32_t kPollUs = 100000;
constexpr int32_t kRing = 1024000;
constexpr int kBatch = 256;  // messages per throughput iteration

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

// A connected pair of plain TCP sockets on loopback, Nagle off on both.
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

void BM_RoundTrip_PlainTcp(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  PlainPair pair;
  std::thread echo([&] {
    std::vector<char> buf(n);
    while (read_exact(pair.server, buf.data(), n) && write_exact(pair.server, buf.data(), n)) {
    }
  });
  std::vector<char> msg(n, 'p'), back(n);
  for (auto _ : state) {
    write_exact(pair.client, msg.data(), n);
    read_exact(pair.client, back.data(), n);
  }
  ::shutdown(pair.client, SHUT_RDWR);
  echo.join();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * 2));
}

// ---- A_EXT_TCP ---------------------------------------------------------------------------------

std::atomic<uint64_t> g_client_got{0};
std::atomic<uint64_t> g_server_got{0};
std::atomic<bool> g_echo{true};
A_EXT_TCP* g_server = nullptr;

void server_proc(A_EXT_TCP_SERVER*, A_TCP_CLIENT_ENTRY* c, int32_t size, char* data) {
  if (size <= 0) return;
  if (g_echo.load()) {
    g_server->send(c->socket, data, size, 0);
  } else {
    g_server_got.fetch_add(1);
    g_server_got.notify_all();
  }
}

void client_proc(A_EXT_TCP_CLIENT*, int32_t size, char*) {
  if (size <= 0) return;
  g_client_got.fetch_add(1);
  g_client_got.notify_all();
}

struct ExtPair {
  A_EXT_TCP server, client;
  ExtPair(bool echo) {
    a_net_set_quiet(true);
    g_echo = echo;
    g_server = &server;
    server.start_server(loopback(), 0, server_proc, kPollUs, kRing);
    client.start_client(loopback(), server.server().port(), client_proc, kPollUs, kRing);
  }
  ~ExtPair() {
    client.close();
    client.wait_thread_end();
    server.close();
    server.wait_thread_end();
    g_server = nullptr;
  }
};

void BM_RoundTrip_ExtTcp(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  ExtPair pair(true);
  std::vector<char> msg(static_cast<size_t>(n), 'e');
  for (auto _ : state) {
    uint64_t before = g_client_got.load();
    pair.client.send(0, msg.data(), n, 0);
    while (g_client_got.load() == before) g_client_got.wait(before);
  }
  state.SetBytesProcessed(state.iterations() * n * 2);
}

void BM_Throughput_PlainTcp(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  PlainPair pair;
  std::thread sink([&] {
    std::vector<char> buf(n * kBatch);
    char ack = 'a';
    while (read_exact(pair.server, buf.data(), buf.size()) && write_exact(pair.server, &ack, 1)) {
    }
  });
  std::vector<char> msg(n, 't');
  char ack;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) write_exact(pair.client, msg.data(), n);
    read_exact(pair.client, &ack, 1);
  }
  ::shutdown(pair.client, SHUT_RDWR);
  sink.join();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * kBatch));
}

void BM_Throughput_ExtTcp(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  ExtPair pair(false);
  std::vector<char> msg(static_cast<size_t>(n), 't');
  for (auto _ : state) {
    uint64_t target = g_server_got.load() + kBatch;
    for (int i = 0; i < kBatch; ++i) pair.client.send(0, msg.data(), n, 0);
    for (uint64_t got = g_server_got.load(); got < target; got = g_server_got.load()) g_server_got.wait(got);
  }
  state.SetBytesProcessed(state.iterations() * n * kBatch);
}

BENCHMARK(BM_RoundTrip_PlainTcp)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();
BENCHMARK(BM_RoundTrip_ExtTcp)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();
BENCHMARK(BM_Throughput_PlainTcp)->Arg(1024)->Arg(16384)->UseRealTime();
BENCHMARK(BM_Throughput_ExtTcp)->Arg(1024)->Arg(16384)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
