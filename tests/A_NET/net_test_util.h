// Helpers for the loopback tests: bounded waits, raw peers and message patterns.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "A_NET/a_net.h"
#include "platform/net.h"

namespace nettest {

inline uint32_t loopback() { return a_inet_addr("127.0.0.1"); }

// Polls pred every millisecond for at most ms; true when it came true.
inline bool wait_until(const std::function<bool()>& pred, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A raw client socket connected to 127.0.0.1:port, or -1.
inline int raw_connect(uint16_t port) {
  int s = plat::net_tcp_socket();
  if (s < 0) return -1;
  if (!plat::net_connect(s, loopback(), port, 5000)) {
    plat::net_close(s);
    return -1;
  }
  return s;
}

// Closes with a reset instead of an orderly end.
inline void raw_reset(int s) {
  linger l{1, 0};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(s);
}

// Reads exactly n bytes within ms, or returns what came.
inline std::string raw_read(int s, size_t n, int ms = 5000) {
  std::string got;
  char buf[65536];
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.size() < n && std::chrono::steady_clock::now() < end) {
    if (!plat::net_wait_readable(s, 10000)) continue;
    int r = plat::net_recv(s, buf, static_cast<int>(std::min(sizeof buf, n - got.size())));
    if (r <= 0 && r != -2) break;
    if (r > 0) got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

// Message i of a stream: its number, then bytes that depend on number and position.
inline std::string message(uint32_t i, size_t size) {
  if (size < 4) size = 4;
  std::string s(size, '\0');
  std::memcpy(s.data(), &i, 4);
  for (size_t k = 4; k < size; ++k) s[k] = static_cast<char>((i * 131 + k * 7) & 0xFF);
  return s;
}

inline bool check_message(const char* data, int32_t size, uint32_t* number) {
  if (size < 4) return false;
  std::memcpy(number, data, 4);
  for (int32_t k = 4; k < size; ++k)
    if (data[k] != static_cast<char>((*number * 131 + static_cast<uint32_t>(k) * 7) & 0xFF)) return false;
  return true;
}

// Sizes that cover small, mid-sized and large messages, some of which pack well.
inline size_t size_of(uint32_t i) {
  static const size_t sizes[] = {4, 17, 100, 700, 1500, 4000, 12000, 33};
  return sizes[i % 8];
}

}  // namespace nettest
