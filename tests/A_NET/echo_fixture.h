// A resend-layer server that echoes every message from its receive callback (as the game's relay
// sends from there), and a probe client that measures round trips through it meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "a_lib/a_wingdi.h"
#include "net_test_util.h"

namespace nettest {

class EchoServer {
 public:
  static constexpr int32_t kRing = 102400;
  static constexpr int32_t kPollUs = 1000000;  // the game's time-out: no wait may depend on it

  EchoServer() {
    current() = this;
    tcp.server().set_send_timeout_ms(1000);
  }
  ~EchoServer() {
    tcp.close();
    tcp.wait_thread_end();
    current() = nullptr;
  }
  bool start() { return tcp.start_server(loopback(), 0, proc, kPollUs, kRing) == 1; }
  uint16_t port() { return tcp.server().port(); }

  // Server sockets in the order their clients were announced.
  int32_t socket_at(size_t i) {
    std::lock_guard<std::mutex> g(m);
    return i < sockets.size() ? sockets[i] : 0;
  }
  int offline_of(int32_t socket) {
    std::lock_guard<std::mutex> g(m);
    return offline.count(socket) ? offline[socket] : 0;
  }
  int64_t echoed_bytes() const { return echoed.load(); }

  A_EXT_TCP tcp;
  std::atomic<int> news{0}, offs{0};
  std::atomic<int64_t> echoed{0};

 private:
  static EchoServer*& current() {
    static EchoServer* s = nullptr;
    return s;
  }
  static void proc(A_EXT_TCP_SERVER*, A_TCP_CLIENT_ENTRY* c, int32_t size, char* data) {
    EchoServer* self = current();
    if (!self) return;
    if (size > 0) {
      self->echoed += size;
      self->tcp.send(c->socket, data, size, 0);
    } else if (size == A_NET_NEW_CLIENT) {
      std::lock_guard<std::mutex> g(self->m);
      self->sockets.push_back(c->socket);
      ++self->news;
    } else if (size == A_NET_OFFLINE) {
      std::lock_guard<std::mutex> g(self->m);
      ++self->offline[c->socket];
      ++self->offs;
    }
  }
  std::mutex m;
  std::vector<int32_t> sockets;
  std::map<int32_t, int> offline;
};

// An honest client doing 64-byte round trips through the echo server on a thread of its own.
class Probe {
 public:
  Probe() {
    std::lock_guard<std::mutex> g(registry_mutex());
    registry()[&tcp.client()] = this;
  }
  ~Probe() {
    stop();
    tcp.close();
    tcp.wait_thread_end();
    std::lock_guard<std::mutex> g(registry_mutex());
    registry().erase(&tcp.client());
  }
  bool start(uint16_t port) {
    return tcp.start_client(loopback(), port, proc, EchoServer::kPollUs, EchoServer::kRing) == 1;
  }
  void run() {
    worker = std::thread([this] {
      std::string m = message(7, 64);
      while (!stopping.load()) {
        uint64_t before = got.load();
        auto t0 = std::chrono::steady_clock::now();
        if (tcp.send(0, m.data(), 64, 0) != 1) {
          ++failures;
          break;
        }
        if (!wait_until([&] { return got.load() > before || stopping.load(); }, 2000) || got.load() == before) {
          if (!stopping.load()) ++failures;
          break;
        }
        int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        if (us > worst_us.load()) worst_us = us;
        ++trips;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  void stop() {
    stopping = true;
    if (worker.joinable()) worker.join();
  }
  // Round trips go on: at least n more complete within ms.
  bool more_trips(int n, int ms = 5000) {
    int target = trips.load() + n;
    return wait_until([&] { return trips.load() >= target || failures.load() > 0; }, ms) && failures.load() == 0;
  }

  A_EXT_TCP tcp;
  std::atomic<uint64_t> got{0};
  std::atomic<int> trips{0}, failures{0}, offline{0};
  std::atomic<int64_t> worst_us{0};

 private:
  // Several probes may run at once: each callback finds its own by its client part.
  static std::map<const A_EXT_TCP_CLIENT*, Probe*>& registry() {
    static std::map<const A_EXT_TCP_CLIENT*, Probe*> r;
    return r;
  }
  static std::mutex& registry_mutex() {
    static std::mutex m;
    return m;
  }
  static void proc(A_EXT_TCP_CLIENT* c, int32_t size, char*) {
    Probe* self;
    {
      std::lock_guard<std::mutex> g(registry_mutex());
      auto it = registry().find(c);
      if (it == registry().end()) return;
      self = it->second;
    }
    if (size > 0) ++self->got;
    if (size == A_NET_OFFLINE) ++self->offline;
  }
  std::atomic<bool> stopping{false};
  std::thread worker;
};

// Memory and threads are all given back by the end of every test.
class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    a_net_set_quiet(std::getenv("LR_NET_VERBOSE") == nullptr);
    live_blocks = a_mem_counters().live_block_count;
  }
  void TearDown() override {
    EXPECT_EQ(a_mem_counters().live_block_count, live_blocks);
    EXPECT_EQ(a_thread_count.load(), 0);
  }
  int32_t live_blocks = 0;
};

}  // namespace nettest
