// ANET frames: message boundaries on the byte streams of the plain TCP objects. Each message
// travels as one frame: "ANET", a little-endian word (bits 0-19 payload length, bit 20 zlib,
// bits 21-31 checksum), then the payload.
#pragma once

#include <cstdint>

#include "A_NET/a_net_pure_tcp_server.h"

constexpr int32_t ANET_HEADER_SIZE = 8;
constexpr int32_t ANET_MAX_PAYLOAD = 102300;   // largest payload a framed send takes
// Largest payload accepted on receipt: a message of the resend layer may be ANET_MAX_PAYLOAD bytes
// and travels behind its own 8-byte header inside one frame.
constexpr int32_t ANET_MAX_RECEIVED = ANET_MAX_PAYLOAD + 8;
// A server drops a client that has sent no whole frame for this long (the game's keep-alives come
// every 30 s at most), or that has left a frame unfinished for this long.
constexpr int32_t ANET_IDLE_TIMEOUT_MS = 60000;
constexpr int32_t ANET_PARTIAL_TIMEOUT_MS = 30000;
constexpr int32_t ANET_MAX_UNPACKED = 102400;  // largest unpacked size of a compressed payload
constexpr int32_t ANET_COMPRESS_ROOM = 102500;
constexpr uint32_t ANET_LENGTH_MASK = 0xFFFFF;
constexpr uint32_t ANET_COMPRESSED_BIT = 1u << 20;
constexpr uint32_t ANET_CHECKSUM_MASK = 0xFFE00000u;

// The word to send for a frame whose bytes are in place (the word at offsets 4-7 is ignored):
// length and compression bit from `word`, checksum in bits 21-31.
uint32_t anet_checksum_word(const unsigned char* frame, uint32_t word);
// The same when the sum of the payload's bytes is known (anet_byte_sum, anet_copy_sum).
uint32_t anet_checksum_word_of_sum(const unsigned char* frame, uint32_t word, uint32_t payload_sum);
// The sum of the bytes (wrapping); the copy's does the copy in the same pass.
uint32_t anet_byte_sum(const void* data, int32_t length);
uint32_t anet_copy_sum(void* dst, const void* src, int32_t length);

// Builds one frame of the payload into out, which has room for ANET_HEADER_SIZE +
// ANET_COMPRESS_ROOM bytes when compress is set, else for length + ANET_HEADER_SIZE. Compresses
// (zlib level 1) only when that makes the frame shorter. The frame's size; 0 when refused.
int32_t anet_build_frame(char* out, const void* data, int32_t length, int compress);

// Reassembles frames from the chunks one connection's receive calls return.
class A_FRAME_READER {
 public:
  struct SINK {
    virtual bool running() = 0;
    virtual void frame(int32_t size, char* data) = 0;  // one whole payload (unpacked)
    virtual void damaged(char* payload) = 0;            // a wrong checksum or a broken packing
   protected:
    ~SINK() = default;
  };

  A_FRAME_READER() = default;
  ~A_FRAME_READER();
  A_FRAME_READER(const A_FRAME_READER&) = delete;
  A_FRAME_READER& operator=(const A_FRAME_READER&) = delete;

  // Feeds the bytes of one receive call (frames may be handed on in place, so data is not const). 0 when the stream cannot be read on (a frame length above
  // the limit): the caller drops the connection.
  int feed(char* data, int32_t size, SINK& sink);
  // The same for a reader whose time-outs run: `now` is the wall-clock ms of this receive.
  int feed(char* data, int32_t size, SINK& sink, uint64_t now);
  void reset() { kept_ = 0; }
  int32_t kept() const { return kept_; }

  // Time-outs of a server's client (wall-clock ms): the clock starts when the client is accepted;
  // true when no whole frame came for idle_ms, or an unfinished one has been kept for partial_ms
  // (0: that limit is off).
  void start_clock(uint64_t now);
  bool timed_out(uint64_t now, int32_t idle_ms, int32_t partial_ms) const;

 private:
  int feed_chunk(char* data, int32_t size, SINK& sink);
  int scan(char* base, int32_t end, SINK& sink);

  char* buf_ = nullptr;     // one maximal frame less a byte, plus one receive call
  int32_t kept_ = 0;        // bytes of an unfinished frame kept at buf_'s start
  char* unpacked_ = nullptr;
  uint64_t last_frame_ms_ = 0;     // when the last whole frame (or the connection) came
  uint64_t partial_since_ms_ = 0;  // when the unfinished frame kept began, 0 none
};

// ---- Framed server and client ------------------------------------------------------------------

class A_PACKET_TCP_SERVER;
class A_PACKET_TCP_CLIENT;
using A_PACKET_TCP_SERVER_PROC = void (*)(A_PACKET_TCP_SERVER* server, A_TCP_CLIENT_ENTRY* client, int32_t size,
                                          char* data);
using A_PACKET_TCP_CLIENT_PROC = void (*)(A_PACKET_TCP_CLIENT* client, int32_t size, char* data);

class A_PACKET_TCP_SERVER : public A_PURE_TCP_SERVER {
 public:
  A_PACKET_TCP_SERVER() { set_release(release_reader); }
  ~A_PACKET_TCP_SERVER() override;
  int start(uint32_t bind_addr, uint16_t port, A_PACKET_TCP_SERVER_PROC proc, int32_t timeout_us);
  int send(int32_t socket, const void* data, int32_t length, int compress);
  // Silent and half-sent clients are dropped after these (ms; 0 turns a limit off). Checked at
  // every idle tick, so within one poll time-out after they pass.
  void set_idle_timeout_ms(int32_t ms) { idle_timeout_ms_.store(ms); }
  void set_partial_timeout_ms(int32_t ms) { partial_timeout_ms_.store(ms); }

 private:
  static void release_reader(A_TCP_CLIENT_ENTRY* e);
  static void reader(A_PURE_TCP_SERVER* server, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data);
  A_PACKET_TCP_SERVER_PROC user_ = nullptr;
  std::atomic<int32_t> idle_timeout_ms_{a_net_setting_ms("LR_NET_IDLE_TIMEOUT", ANET_IDLE_TIMEOUT_MS, 0)};
  std::atomic<int32_t> partial_timeout_ms_{a_net_setting_ms("LR_NET_PARTIAL_TIMEOUT", ANET_PARTIAL_TIMEOUT_MS, 0)};
};

class A_PACKET_TCP_CLIENT : public A_PURE_TCP_CLIENT {
 public:
  A_PACKET_TCP_CLIENT() = default;
  ~A_PACKET_TCP_CLIENT() override;
  int start(uint32_t server_addr, uint16_t port, A_PACKET_TCP_CLIENT_PROC proc, int32_t timeout_us);
  int send(const void* data, int32_t length, int compress);

 private:
  static void reader(A_PURE_TCP_CLIENT* client, int32_t size, char* data);
  A_PACKET_TCP_CLIENT_PROC user_ = nullptr;
  A_FRAME_READER frames_;
};
