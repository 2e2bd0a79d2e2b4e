// A peer of the resend layer written from the wire formats alone (frames, message headers and
// checksum computed here, not by the library), over a plain blocking socket: what a hostile or
// foreign client can send.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net_test_util.h"

namespace nettest {

// One ANET frame around payload: magic, word (length, packed bit, 11-bit checksum), payload. The
// checksum adds every byte of the frame times 2^21, reading the word's own bytes from the sum.
inline std::string anet_frame(const std::string& payload, bool packed = false) {
  std::string f = "ANET" + std::string(4, '\0') + payload;
  uint32_t s = static_cast<uint32_t>(payload.size()) | (packed ? 1u << 20 : 0u);
  for (size_t i = 0; i < f.size(); ++i) {
    uint32_t byte = (i >= 4 && i < 8) ? (s >> (8 * (i - 4))) & 0xFF : static_cast<unsigned char>(f[i]);
    s += byte << 21;
  }
  std::memcpy(&f[4], &s, 4);
  return f;
}

// A message of the resend layer: word (type, packed bit, carried length), number, payload.
inline std::string ext_message(uint32_t type, uint32_t seq, const std::string& payload = {}) {
  std::string m(8, '\0');
  uint32_t word = (type & 0xFF) | static_cast<uint32_t>(payload.size()) << 9;
  std::memcpy(&m[0], &word, 4);
  std::memcpy(&m[4], &seq, 4);
  return m + payload;
}
inline std::string data_frame(uint32_t seq, const std::string& payload) { return anet_frame(ext_message(0, seq, payload)); }
inline std::string request_frame(uint32_t seq) { return anet_frame(ext_message(1, seq)); }

// The same data frame with another number: the payload's bytes only add to the checksum (the
// word's own bytes come before them), so the number's bytes are swapped in the sum too.
inline void renumber(std::string& frame, uint32_t seq) {
  uint32_t word, sum_old = 0, sum_new = 0;
  for (int k = 0; k < 4; ++k) {
    sum_old += static_cast<unsigned char>(frame[12 + k]);
    sum_new += (seq >> (8 * k)) & 0xFF;
  }
  std::memcpy(&frame[12], &seq, 4);
  std::memcpy(&word, &frame[4], 4);
  word += (sum_new - sum_old) << 21;
  std::memcpy(&frame[4], &word, 4);
}

class RawPeer {
 public:
  explicit RawPeer(uint16_t port) : s_(raw_connect(port)) {}
  ~RawPeer() { close(); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool ok() const { return s_ >= 0; }
  void close() {
    if (s_ >= 0) plat::net_close(s_);
    s_ = -1;
  }
  // Writes everything within ms; false when the connection refused it (dropped) or stalled.
  bool write(const std::string& bytes, int ms = 2000) {
    size_t at = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (at < bytes.size()) {
      if (std::chrono::steady_clock::now() > end) return false;
      int r = plat::net_send_some(s_, bytes.data() + at, static_cast<int>(bytes.size() - at), 50);
      if (r < 0) return false;
      at += static_cast<size_t>(r);
    }
    return true;
  }
  // The next data messages' (number, payload), reading at most ms; fewer when they do not come.
  std::vector<std::pair<uint32_t, std::string>> read_data(size_t count, int ms = 3000) {
    std::vector<std::pair<uint32_t, std::string>> got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < count && std::chrono::steady_clock::now() < end) {
      while (got.size() < count && in_.size() >= 8) {
        uint32_t word;
        std::memcpy(&word, in_.data() + 4, 4);
        size_t total = (word & 0xFFFFF) + 8;
        if (in_.size() < total) break;
        std::string payload = in_.substr(8, total - 8);
        in_.erase(0, total);
        if (payload.size() < 8) continue;
        uint32_t mword, seq;
        std::memcpy(&mword, payload.data(), 4);
        std::memcpy(&seq, payload.data() + 4, 4);
        if ((mword & 0xFF) == 0) got.emplace_back(seq, payload.substr(8));
      }
      if (got.size() >= count) break;
      char buf[65536];
      if (!plat::net_wait_readable(s_, 10000)) continue;
      int r = plat::net_recv(s_, buf, sizeof buf);
      if (r == 0 || r == -1) break;
      if (r > 0) in_.append(buf, static_cast<size_t>(r));
    }
    return got;
  }
  // True when the server has ended the connection (reads the rest away meanwhile).
  bool ended(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buf[65536];
    while (std::chrono::steady_clock::now() < end) {
      if (!plat::net_wait_readable(s_, 10000)) continue;
      int r = plat::net_recv(s_, buf, sizeof buf);
      if (r == 0 || r == -1) return true;
    }
    return false;
  }
  int socket() const { return s_; }

 private:
  int s_;
  std::string in_;
};

}  // namespace nettest
