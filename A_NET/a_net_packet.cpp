#include "A_NET/a_net_packet.h"

#include <zlib.h>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <cstring>

#include "platform/platform.h"

namespace {

const unsigned char kMagic[4] = {'A', 'N', 'E', 'T'};

uint32_t read_le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void write_le32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// The sum of n bytes (only its low bits matter), copied to dst on the way when dst is not null.
// With SSE2, 64 bytes a step in four sums (the loads are the limit, not one chain of adds);
// otherwise eight, with pairs of bytes added into four 16-bit lanes that are folded before they
// overflow.
uint32_t sum_bytes(char* dst, const unsigned char* p, uint32_t n) {
  uint32_t sum = 0;
  uint32_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i zero = _mm_setzero_si128();
  __m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
  auto load = [p](uint32_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  auto store = [dst](uint32_t at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), v); };
  for (; n - i >= 64; i += 64) {
    const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
    if (dst) {
      store(i, a);
      store(i + 16, b);
      store(i + 32, c);
      store(i + 48, d);
    }
    acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(a, zero));
    acc1 = _mm_add_epi64(acc1, _mm_sad_epu8(b, zero));
    acc2 = _mm_add_epi64(acc2, _mm_sad_epu8(c, zero));
    acc3 = _mm_add_epi64(acc3, _mm_sad_epu8(d, zero));
  }
  for (; n - i >= 16; i += 16) {
    const __m128i a = load(i);
    if (dst) store(i, a);
    acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(a, zero));
  }
  const __m128i acc = _mm_add_epi64(_mm_add_epi64(acc0, acc1), _mm_add_epi64(acc2, acc3));
  sum = static_cast<uint32_t>(_mm_cvtsi128_si64(acc) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#else
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
  while (n - i >= 8) {
    uint64_t lanes = 0;
    for (int k = 0; k < 128 && n - i >= 8; ++k, i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (dst) std::memcpy(dst + i, &w, 8);
      lanes += (w & kLow) + ((w >> 8) & kLow);
    }
    lanes = (lanes & 0x0000FFFF0000FFFFull) + ((lanes >> 16) & 0x0000FFFF0000FFFFull);
    sum += static_cast<uint32_t>(lanes) + static_cast<uint32_t>(lanes >> 32);
  }
#endif
  for (; i < n; ++i) {
    if (dst) dst[i] = static_cast<char>(p[i]);
    sum += p[i];
  }
  return sum;
}

// Room for one frame less a byte (the longest tail kept) plus the bytes of one receive call.
constexpr int32_t kReaderSize = ANET_HEADER_SIZE + ANET_MAX_RECEIVED - 1 + A_NET_RECV_SIZE;

}  // namespace

uint32_t anet_checksum_word(const unsigned char* frame, uint32_t word) {
  return anet_checksum_word_of_sum(frame, word, sum_bytes(nullptr, frame + ANET_HEADER_SIZE, word & ANET_LENGTH_MASK));
}

uint32_t anet_checksum_word_of_sum(const unsigned char* frame, uint32_t word, uint32_t payload_sum) {
  // Unsigned on purpose: the sum wraps modulo 2^32. The header word's own bytes are read from the
  // running sum, so sender and receiver agree whatever checksum the word carried.
  uint32_t s = word & ~ANET_CHECKSUM_MASK;
  for (int i = 0; i < 4; ++i) s += uint32_t(frame[i]) << 21;
  for (int i = 0; i < 4; ++i) s += ((s >> (8 * i)) & 0xFF) << 21;
  // The payload's bytes only add: one plain sum (wrapping like the running one) does the same.
  return s + (payload_sum << 21);
}

uint32_t anet_byte_sum(const void* data, int32_t length) {
  return length > 0 ? sum_bytes(nullptr, static_cast<const unsigned char*>(data), static_cast<uint32_t>(length)) : 0;
}

uint32_t anet_copy_sum(void* dst, const void* src, int32_t length) {
  if (length <= 0) return 0;
  return sum_bytes(static_cast<char*>(dst), static_cast<const unsigned char*>(src), static_cast<uint32_t>(length));
}

int32_t anet_build_frame(char* out, const void* data, int32_t length, int compress) {
  if (length > ANET_MAX_PAYLOAD) {
    a_net_print(" [send error!! data size too big]");
    return 0;
  }
  if (length <= 0) return 0;
  auto* f = reinterpret_cast<unsigned char*>(out);
  uint32_t word = static_cast<uint32_t>(length);
  bool packed = false;
  if (compress) {
    unsigned long n = ANET_COMPRESS_ROOM;
    if (a_compress(f + ANET_HEADER_SIZE, &n, static_cast<const unsigned char*>(data), length, 1) == Z_OK &&
        static_cast<long>(n) + ANET_HEADER_SIZE < length) {
      word = static_cast<uint32_t>(n) | ANET_COMPRESSED_BIT;
      packed = true;
    }
  }
  if (!packed) std::memcpy(f + ANET_HEADER_SIZE, data, static_cast<size_t>(length));
  std::memcpy(f, kMagic, 4);
  write_le32(f + 4, word);
  write_le32(f + 4, anet_checksum_word(f, word));
  return static_cast<int32_t>(word & ANET_LENGTH_MASK) + ANET_HEADER_SIZE;
}

// ---- Frame reader ------------------------------------------------------------------------------

A_FRAME_READER::~A_FRAME_READER() {
  if (buf_) A_FREE(buf_);
  if (unpacked_) A_FREE(unpacked_);
}

void A_FRAME_READER::start_clock(uint64_t now) {
  last_frame_ms_ = now;
  partial_since_ms_ = 0;
}

bool A_FRAME_READER::timed_out(uint64_t now, int32_t idle_ms, int32_t partial_ms) const {
  // Times are read on two threads: one a little ahead of `now` has not passed anything.
  auto over = [now](uint64_t since, int32_t limit) {
    return limit > 0 && now > since && now - since > static_cast<uint64_t>(limit);
  };
  return over(last_frame_ms_, idle_ms) || (kept_ > 0 && over(partial_since_ms_, partial_ms));
}

int A_FRAME_READER::feed(char* data, int32_t size, SINK& sink) {
  // Larger pieces than one receive call (tests, or a layer above) are read a call's worth at a time.
  while (size > 0) {
    int32_t n = size > A_NET_RECV_SIZE ? A_NET_RECV_SIZE : size;
    if (!feed_chunk(data, n, sink)) return 0;
    data += n;
    size -= n;
  }
  return 1;
}

int A_FRAME_READER::feed(char* data, int32_t size, SINK& sink, uint64_t now) {
  // The clocks of the time-outs: a whole frame restarts the idle one; an unfinished frame's
  // starts when it is first kept.
  struct Timing final : SINK {
    SINK& inner;
    bool any = false;
    explicit Timing(SINK& s) : inner(s) {}
    bool running() override { return inner.running(); }
    void frame(int32_t n, char* d) override {
      any = true;
      inner.frame(n, d);
    }
    void damaged(char* payload) override { inner.damaged(payload); }
  } timing(sink);
  bool had_partial = kept_ > 0;
  int ok = feed(data, size, timing);
  if (timing.any) last_frame_ms_ = now;
  if (kept_ == 0)
    partial_since_ms_ = 0;
  else if (!had_partial || timing.any)
    partial_since_ms_ = now;
  return ok;
}

int A_FRAME_READER::feed_chunk(char* data, int32_t size, SINK& sink) {
  if (!buf_) buf_ = static_cast<char*>(A_ALLOC(kReaderSize));
  if (kept_ >= ANET_HEADER_SIZE) {
    // The kept bytes begin a frame of known length: complete just that frame, and read the rest
    // where it lies.
    int32_t total = static_cast<int32_t>(read_le32(reinterpret_cast<unsigned char*>(buf_) + 4) & ANET_LENGTH_MASK) +
                    ANET_HEADER_SIZE;
    int32_t need = total - kept_;
    if (size < need) {
      std::memcpy(buf_ + kept_, data, static_cast<size_t>(size));
      kept_ += size;
      return 1;
    }
    std::memcpy(buf_ + kept_, data, static_cast<size_t>(need));
    kept_ = 0;
    int r = scan(buf_, total, sink);
    if (r != 1) return r == 0 ? 0 : 1;  // a damaged frame: the rest of this call is dropped
    data += need;
    size -= need;
  } else if (kept_ > 0) {
    std::memcpy(buf_ + kept_, data, static_cast<size_t>(size));
    int32_t end = kept_ + size;
    kept_ = 0;
    return scan(buf_, end, sink) != 0;
  }
  return size == 0 || scan(data, size, sink) != 0;
}

// Reads the frames in base[0, end), which lies in buf_ or in the caller's buffer; an unfinished end
// is kept at buf_'s start. 1 read on, 2 a damaged frame ended the call, 0 the stream cannot go on.
int A_FRAME_READER::scan(char* base, int32_t end, SINK& sink) {
  auto* b = reinterpret_cast<unsigned char*>(base);
  int32_t pos = 0;
  auto keep_from = [&](int32_t from) {
    std::memmove(buf_, base + from, static_cast<size_t>(end - from));
    kept_ = end - from;
  };
  while (pos < end && sink.running()) {
    int32_t found = -1;
    for (int32_t i = pos; i + 4 <= end; ++i) {
      if (std::memcmp(b + i, kMagic, 4) == 0) {
        found = i;
        break;
      }
    }
    if (found < 0) {
      // No whole magic: keep an end that may begin one (a header split between two receive calls).
      int32_t keep = 0;
      for (int32_t k = end - pos < 3 ? end - pos : 3; k > 0 && !keep; --k)
        if (std::memcmp(b + end - k, kMagic, static_cast<size_t>(k)) == 0) keep = k;
      if (end - pos - keep > 0) a_net_print(" [errpacket: %d]", end - pos - keep);
      keep_from(end - keep);
      return 1;
    }
    pos = found;  // bytes before a magic are not part of any frame
    if (end - pos < ANET_HEADER_SIZE) {
      keep_from(pos);
      return 1;
    }
    uint32_t word = read_le32(b + pos + 4);
    int32_t length = static_cast<int32_t>(word & ANET_LENGTH_MASK);
    if (length > ANET_MAX_RECEIVED) {
      // No sender makes such a frame; waiting for its bytes would overrun any buffer.
      a_net_print(" [errpacket: frame length %d]", length);
      return 0;
    }
    if (end - pos < length + ANET_HEADER_SIZE) {
      keep_from(pos);
      return 1;
    }
    char* payload = base + pos + ANET_HEADER_SIZE;
    if ((anet_checksum_word(b + pos, word) ^ word) & ANET_CHECKSUM_MASK) {
      a_net_print(" [error_packet 2: wrong chksum]");
      sink.damaged(payload);
      a_net_print(" [recv wrong msg]");
      return 2;  // where the next frame starts is unknown: the rest of this call is dropped
    }
    if (word & ANET_COMPRESSED_BIT) {
      if (!unpacked_) unpacked_ = static_cast<char*>(A_ALLOC(ANET_MAX_UNPACKED));
      unsigned long n = ANET_MAX_UNPACKED;
      if (a_uncompress(reinterpret_cast<unsigned char*>(unpacked_), &n, b + pos + ANET_HEADER_SIZE,
                       static_cast<unsigned long>(length)) != Z_OK) {
        a_net_print(" [error_packet 3: bad packing]");
        sink.damaged(payload);
        return 2;
      }
      if (n > 0) sink.frame(static_cast<int32_t>(n), unpacked_);
    } else if (length > 0) {
      sink.frame(length, payload);
    }
    pos += length + ANET_HEADER_SIZE;
  }
  return 1;
}

// ---- Framed server -----------------------------------------------------------------------------

namespace {

struct ServerSink final : A_FRAME_READER::SINK {
  A_PACKET_TCP_SERVER* server;
  A_TCP_CLIENT_ENTRY* client;
  A_PACKET_TCP_SERVER_PROC user;
  ServerSink(A_PACKET_TCP_SERVER* s, A_TCP_CLIENT_ENTRY* c, A_PACKET_TCP_SERVER_PROC u)
      : server(s), client(c), user(u) {}
  bool running() override { return server->state() == 1; }
  void frame(int32_t size, char* data) override { user(server, client, size, data); }
  void damaged(char* payload) override { user(server, client, A_NET_BAD_FRAME, payload); }
};

struct ClientSink final : A_FRAME_READER::SINK {
  A_PACKET_TCP_CLIENT* client;
  A_PACKET_TCP_CLIENT_PROC user;
  ClientSink(A_PACKET_TCP_CLIENT* c, A_PACKET_TCP_CLIENT_PROC u) : client(c), user(u) {}
  bool running() override { return client->state() == 1; }
  void frame(int32_t size, char* data) override { user(client, size, data); }
  void damaged(char* payload) override { user(client, A_NET_BAD_FRAME, payload); }
};

// Builds one frame in a block of the accounted heap and hands it to send_bytes.
template <class SendBytes>
int send_framed(int32_t state, const void* data, int32_t length, int compress, SendBytes send_bytes) {
  if (length > ANET_MAX_PAYLOAD) {
    a_net_print(" [send error!! data size too big]");
    return 0;
  }
  if (length <= 0 || state != 1) return 0;
  int32_t room = ANET_HEADER_SIZE + (compress ? ANET_COMPRESS_ROOM : length);
  char* frame = static_cast<char*>(A_ALLOC(room));
  int32_t size = anet_build_frame(frame, data, length, compress);
  int ok = size > 0 && send_bytes(frame, size);
  A_FREE(frame);
  return ok;
}

}  // namespace

A_PACKET_TCP_SERVER::~A_PACKET_TCP_SERVER() {
  // Stop the threads while this layer's reader still exists.
  close();
  wait_thread_end();
}

int A_PACKET_TCP_SERVER::start(uint32_t bind_addr, uint16_t port, A_PACKET_TCP_SERVER_PROC proc,
                               int32_t timeout_us) {
  wait_thread_end();
  user_ = proc;
  return A_PURE_TCP_SERVER::start(bind_addr, port, reader, timeout_us);
}

int A_PACKET_TCP_SERVER::send(int32_t socket, const void* data, int32_t length, int compress) {
  return send_framed(state(), data, length, compress,
                     [&](const char* f, int32_t n) { return A_PURE_TCP_SERVER::send(socket, f, n); });
}

void A_PACKET_TCP_SERVER::release_reader(A_TCP_CLIENT_ENTRY* e) {
  delete static_cast<A_FRAME_READER*>(e->layer);
  e->layer = nullptr;
}

void A_PACKET_TCP_SERVER::reader(A_PURE_TCP_SERVER* pure, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
  auto* self = static_cast<A_PACKET_TCP_SERVER*>(pure);
  if (!self->user_) return;
  // Each client has its own reassembly state: partial frames of two clients never meet. It is
  // made when the client is announced, so its time-outs run from the accept.
  auto* frames = static_cast<A_FRAME_READER*>(client->layer);
  if (!frames && size != A_NET_OFFLINE) {
    client->layer = frames = new A_FRAME_READER;
    frames->start_clock(plat::real_ms());
  }
  if (size == A_NET_IDLE && !(client->flags.load() & A_CLIENT_OFFLINE) &&
      frames->timed_out(self->pass_ms(), self->idle_timeout_ms_.load(), self->partial_timeout_ms_.load())) {
    a_net_print(" [socket %d silent or unfinished too long, dropped]\n", client->socket);
    self->kick(client->socket);
  }
  if (size <= 0) {
    self->user_(self, client, size, data);
    return;
  }
  ServerSink sink(self, client, self->user_);
  if (!frames->feed(data, size, sink, self->pass_ms())) self->kick(client->socket);
}

// ---- Framed client -----------------------------------------------------------------------------

A_PACKET_TCP_CLIENT::~A_PACKET_TCP_CLIENT() {
  close();
  wait_thread_end();
}

int A_PACKET_TCP_CLIENT::start(uint32_t server_addr, uint16_t port, A_PACKET_TCP_CLIENT_PROC proc,
                               int32_t timeout_us) {
  wait_thread_end();
  user_ = proc;
  frames_.reset();
  return A_PURE_TCP_CLIENT::start(server_addr, port, reader, timeout_us);
}

int A_PACKET_TCP_CLIENT::send(const void* data, int32_t length, int compress) {
  return send_framed(state(), data, length, compress,
                     [&](const char* f, int32_t n) { return A_PURE_TCP_CLIENT::send(f, n); });
}

void A_PACKET_TCP_CLIENT::reader(A_PURE_TCP_CLIENT* pure, int32_t size, char* data) {
  auto* self = static_cast<A_PACKET_TCP_CLIENT*>(pure);
  if (!self->user_) return;
  if (size <= 0) {
    self->user_(self, size, data);
    return;
  }
  ClientSink sink(self, self->user_);
  if (!self->frames_.feed(data, size, sink)) self->drop();
}
