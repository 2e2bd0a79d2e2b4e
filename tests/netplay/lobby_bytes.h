// Byte helpers for the lobby's tests: hex fixtures and little-endian pieces written independently of
// the codecs under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lobbytest {

using Bytes = std::vector<uint8_t>;

// "01 02 0a" (spaces and line breaks ignored) as bytes.
inline Bytes Hex(const std::string& text) {
  Bytes out;
  int hi = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (hi < 0) hi = v;
    else {
      out.push_back(static_cast<uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

inline void Put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutText(Bytes& b, size_t at, const char* text, size_t field) {
  if (b.size() < at + field) b.resize(at + field);
  std::memset(&b[at], 0, field);
  std::memcpy(&b[at], text, std::min(field, std::strlen(text)));
}
inline uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// A lobby reply: {type, 0, a, b} then the payload (types 0, 1 and 4-26).
inline Bytes Reply(int32_t type, int32_t a, int32_t b, const Bytes& payload) {
  Bytes m(16);
  Put32(m, 0, static_cast<uint32_t>(type));
  Put32(m, 8, static_cast<uint32_t>(a));
  Put32(m, 12, static_cast<uint32_t>(b));
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

}  // namespace lobbytest
