// A TCP relay on 127.0.0.1 that forwards ANET frames between a client and a server and, while
// faults are on, drops, damages or splits some of them (a seeded generator chooses which).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net_test_util.h"

namespace nettest {

class FaultRelay {
 public:
  struct Rates {
    int drop = 0;     // per cent of frames
    int corrupt = 0;  // per cent: one byte of the magic, the checksum or the payload changed
    int split = 0;    // per cent: written in two pieces with a pause between
    // Every n-th frame of a direction while faults are on (0 never), besides the per cents: lost,
    // damaged.
    int dropEvery = 0;
    int corruptEvery = 0;
  };
  std::atomic<int> dropped{0}, corrupted{0}, corrupted_header{0}, split{0}, frames{0};

  FaultRelay(uint16_t target_port, Rates rates, uint32_t seed) : target_(target_port), rates_(rates), seed_(seed) {
    listener_ = plat::net_tcp_socket();
    plat::net_bind(listener_, loopback(), 0, true);
    plat::net_listen(listener_);
    port_ = plat::net_local_port(listener_);
    accepter_ = std::thread([this] { accept_loop(); });
  }
  ~FaultRelay() {
    stop_ = true;
    accepter_.join();
    for (auto& t : pumps_) t.join();
    for (int s : sockets_) plat::net_close(s);
    plat::net_close(listener_);
  }
  uint16_t port() const { return port_; }
  void set_faults(bool on) { faults_ = on; }
  // Frames from the client to the server, counted from 1 while faults are on, that are lost (set
  // before the faults are turned on).
  void lose_up(std::vector<int> frames) { lose_up_ = std::move(frames); }

 private:
  void accept_loop() {
    while (!stop_) {
      if (!plat::net_wait_readable(listener_, 10000)) continue;
      int a = plat::net_accept(listener_, nullptr, nullptr);
      if (a < 0) continue;
      int b = raw_connect(target_);
      if (b < 0) {
        plat::net_close(a);
        continue;
      }
      sockets_.push_back(a);
      sockets_.push_back(b);
      uint32_t n = static_cast<uint32_t>(pumps_.size());
      pumps_.emplace_back([this, a, b, n] { pump(a, b, seed_ + n, true); });
      pumps_.emplace_back([this, a, b, n] { pump(b, a, seed_ + n + 1, false); });
    }
  }

  static bool write_all(int s, const char* p, size_t n) {
    while (n > 0) {
      int r = plat::net_send_some(s, p, static_cast<int>(n), 5000);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }

  // The senders are genuine, so their streams are whole frames back to back.
  void pump(int from, int to, uint32_t seed, bool up) {
    std::mt19937 rng(seed);
    std::string buf;
    int counted = 0;  // frames of this direction while faults are on
    char chunk[65536];
    while (!stop_) {
      if (!plat::net_wait_readable(from, 10000)) continue;
      int r = plat::net_recv(from, chunk, sizeof chunk);
      if (r == -2) continue;
      if (r <= 0) break;
      buf.append(chunk, static_cast<size_t>(r));
      while (buf.size() >= 8) {
        uint32_t word;
        std::memcpy(&word, buf.data() + 4, 4);
        size_t total = (word & 0xFFFFF) + 8;
        if (buf.size() < total) break;
        std::string frame = buf.substr(0, total);
        buf.erase(0, total);
        ++frames;
        int roll = static_cast<int>(rng() % 100);
        bool lose = false, damage = false;
        if (faults_) {
          ++counted;
          lose = rates_.dropEvery > 0 && counted % rates_.dropEvery == 0;
          damage = !lose && rates_.corruptEvery > 0 && counted % rates_.corruptEvery == 0;
          if (up) lose = lose || std::find(lose_up_.begin(), lose_up_.end(), counted) != lose_up_.end();
        }
        if (lose || (faults_ && roll < rates_.drop)) {
          ++dropped;
          continue;
        }
        roll -= rates_.drop;
        if (damage || (faults_ && roll >= 0 && roll < rates_.corrupt)) {
          ++corrupted;
          // A byte of the magic (the frame then reads as garbage), of the checksum bits, or of the
          // payload; never the length, which no receiver could recover from.
          const uint32_t where = rng() % 4;
          size_t at = where == 0 ? rng() % 4 : (where == 1 || total == 8) ? 7 : 8 + rng() % (total - 8);
          if (at < 8) ++corrupted_header;
          frame[at] = static_cast<char>(frame[at] ^ (1 + rng() % 255));
        }
        roll -= rates_.corrupt;
        if (!damage && faults_ && roll >= 0 && roll < rates_.split && total > 1) {
          ++split;
          size_t cut = 1 + rng() % (total - 1);
          if (!write_all(to, frame.data(), cut)) return;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          if (!write_all(to, frame.data() + cut, total - cut)) return;
          continue;
        }
        if (!write_all(to, frame.data(), total)) return;
      }
    }
    plat::net_shutdown(to);
  }

  uint16_t target_;
  Rates rates_;
  std::vector<int> lose_up_;
  uint32_t seed_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> faults_{false};
  std::thread accepter_;
  std::vector<std::thread> pumps_;  // started and joined by the accept thread's owner only
  std::vector<int> sockets_;
};

}  // namespace nettest
