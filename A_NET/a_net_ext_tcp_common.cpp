#include "A_NET/a_net_ext_tcp_common.h"

#include <zlib.h>

#include <cstring>

#include "platform/net.h"
#include "platform/platform.h"

namespace {

uint32_t le32(const char* p) {
  auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void put_le32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

int32_t diff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// Rewinds the peer's sending to number n (under its guard); false when n is no longer kept.
bool rewind_to(A_EXT_PEER* peer, uint32_t n, uint64_t now) {
  a_net_print(" [目前送到 %u/%u 重設傳送封包序號 %u]", peer->last_sent, peer->next_seq, n);
  peer->rewound = n;
  peer->rewind_time = now;
  peer->rewind_due = -1;
  const bool kept = peer->rewind(n) != 0;
  // No send may use a ring whose cursor is gone: the peer only waits to be released.
  if (!kept) peer->closing.store(1);
  return kept;
}

void send_request(A_EXT_LINK& link, uint32_t n) {
  char req[A_EXT_HEADER_SIZE];
  char frame[ANET_HEADER_SIZE + A_EXT_HEADER_SIZE];
  a_ext_write_header(req, {a_ext_word(A_EXT_TYPE_RESEND, false, 0), n});
  link.send_frame(frame, anet_build_frame(frame, req, A_EXT_HEADER_SIZE, 0));
}

}  // namespace

uint32_t a_ext_word(uint32_t type, bool packed, uint32_t carried) {
  return (type & 0xFF) | (packed ? A_EXT_PACKED_BIT : 0) | carried << 9;
}

A_EXT_MSG_HEADER a_ext_read_header(const char* p) { return {le32(p), le32(p + 4)}; }

void a_ext_write_header(char* p, A_EXT_MSG_HEADER h) {
  put_le32(p, h.word);
  put_le32(p + 4, h.seq);
}

// ---- Peer and ring -----------------------------------------------------------------------------

int A_EXT_PEER::init(int32_t sock, int32_t ring_size) {
  free();
  closing.store(0);
  ring_size_ = ring_size > 0 ? ring_size : 1;
  ring_ = static_cast<char*>(A_ALLOC(ring_size_ + A_EXT_RING_EXTRA));
  if (!ring_) return 0;
  std::memset(ring_, 0, static_cast<size_t>(ring_size_ + A_EXT_RING_EXTRA));
  reset();
  socket = sock;
  return 1;
}

void A_EXT_PEER::reset() {
  std::lock_guard<std::mutex> g(guard);
  next_seq = expected = last_sent = 0;
  sent_any = false;
  last_asked = damaged_asked = rewound = rewind_due = -1;
  ask_time = damaged_time = rewind_time = 0;
  damaged_ever = false;
  resent_records = 0;
  sent_time = 0;
  tail_repeats = 0;
  last_queued_ = cursor_ = -1;
  head_ = tail_ = kept_ = 0;
  if (ring_) std::memset(ring_, 0, static_cast<size_t>(ring_size_ + A_EXT_RING_EXTRA));
}

void A_EXT_PEER::free() {
  closing.store(1);
  while (users.load() != 0) plat::net_sleep_ms(1);
  std::lock_guard<std::mutex> g(guard);
  if (ring_) A_FREE(ring_);
  ring_ = nullptr;
  ring_size_ = 0;
  last_queued_ = cursor_ = -1;
  head_ = tail_ = kept_ = 0;
  socket = 0;
}

int32_t A_EXT_PEER::next_of(int32_t offset) const {
  int32_t n;
  std::memcpy(&n, ring_ + offset, 4);
  return n;
}

uint32_t A_EXT_PEER::seq_of(int32_t offset) const { return le32(ring_ + offset + A_EXT_HEADER_AT + 4); }

int A_EXT_PEER::queue(const void* data, int32_t length, int compress) {
  if (length > A_EXT_MAX_DATA) {
    a_net_print(" [error!! data size too big]");
    return -1;
  }
  if (closing.load() || !ring_ || length <= 0) return -1;
  const char* body = static_cast<const char*>(data);
  uint32_t carried = static_cast<uint32_t>(length);
  bool packed = false;
  char* scratch = nullptr;
  if (compress) {
    scratch = static_cast<char*>(A_ALLOC(ANET_COMPRESS_ROOM));
    unsigned long n = ANET_COMPRESS_ROOM;
    if (a_compress(reinterpret_cast<unsigned char*>(scratch), &n, static_cast<const unsigned char*>(data),
                   static_cast<unsigned long>(length), 1) == Z_OK &&
        n < static_cast<unsigned long>(length)) {
      body = scratch;
      carried = static_cast<uint32_t>(n);
      packed = true;
    }
  }
  int result = 1;
  // The header travels inside one ANET frame, whose payload has its own limit.
  if (static_cast<int32_t>(carried) + A_EXT_HEADER_SIZE > ANET_MAX_RECEIVED) {
    a_net_print(" [error!! data size too big]");
    result = -1;
  }
  const int32_t size = static_cast<int32_t>(carried) + A_EXT_RECORD_HEADER;
  // Room: drop the oldest records from the span the new one needs, as long as they have been sent.
  // The last one sent stays (the cursor points at it) unless it is the only record left.
  while (result == 1 && kept_ > 0 && head_ >= tail_ && head_ < tail_ + size) {
    bool sent_before_cursor = cursor_ >= 0 && head_ != cursor_;
    bool all_sent = cursor_ >= 0 && head_ == cursor_ && cursor_ == last_queued_;
    if (!sent_before_cursor && !all_sent) {
      a_net_print("B");
      result = 0;
      break;
    }
    if (head_ == cursor_) cursor_ = -1;
    head_ = next_of(head_);
    --kept_;
  }
  if (result == 1) {
    if (kept_ == 0) {
      head_ = tail_;
      last_queued_ = cursor_ = -1;
    }
    int32_t next = tail_ + size >= ring_size_ ? 0 : tail_ + size;
    char* rec = ring_ + tail_;
    std::memcpy(rec, &next, 4);
    a_ext_write_header(rec + A_EXT_HEADER_AT, {a_ext_word(A_EXT_TYPE_DATA, packed, carried), next_seq});
    // The body is summed as it is copied (one pass over it instead of two).
    const uint32_t sum = anet_byte_sum(rec + A_EXT_HEADER_AT, A_EXT_HEADER_SIZE) +
                         anet_copy_sum(rec + A_EXT_RECORD_HEADER, body, static_cast<int32_t>(carried));
    // The frame header last, its checksum over the bytes now in place.
    auto* frame = reinterpret_cast<unsigned char*>(rec + A_EXT_FRAME_AT);
    uint32_t word = carried + A_EXT_HEADER_SIZE;
    std::memcpy(frame, "ANET", 4);
    word = anet_checksum_word_of_sum(frame, word, sum);
    for (int i = 0; i < 4; ++i) frame[4 + i] = static_cast<unsigned char>(word >> (8 * i));
    ++next_seq;
    last_queued_ = tail_;
    tail_ = next;
    ++kept_;
  }
  if (scratch) A_FREE(scratch);
  return result;
}

char* A_EXT_PEER::next_unsent() {
  if (!ring_ || kept_ == 0) return nullptr;
  if (cursor_ < 0) return ring_ + head_;
  if (cursor_ == last_queued_) return nullptr;
  return ring_ + next_of(cursor_);
}

void A_EXT_PEER::mark_sent(char* record) {
  cursor_ = static_cast<int32_t>(record - ring_);
  last_sent = seq_of(cursor_);
  sent_any = true;
}

int A_EXT_PEER::rewind(uint32_t n) {
  int32_t prev = -1;
  int32_t at = head_;
  for (int32_t i = 0; i < kept_; ++i) {
    if (seq_of(at) == n) {
      cursor_ = prev;
      return 1;
    }
    prev = at;
    at = next_of(at);
  }
  cursor_ = -1;
  return 0;
}

// ---- Send and receive steps --------------------------------------------------------------------

int a_ext_queue(A_EXT_PEER* peer, A_EXT_LINK& link, const void* data, int32_t length, int compress) {
  uint64_t start = plat::real_ms();
  uint64_t told = start;
  for (;;) {
    int r;
    {
      std::lock_guard<std::mutex> g(peer->guard);
      r = peer->queue(data, length, compress);
    }
    if (r != 0) return r == 1;
    // Unsent records fill the ring (a rewind, or sends that failed): hand them over, which
    // leaves only sent ones in the way, then try again.
    if (a_ext_flush(peer, link, 1 << 30) >= 0) {
      std::lock_guard<std::mutex> g(peer->guard);
      r = peer->queue(data, length, compress);
    }
    if (r != 0) return r == 1;
    if (link.on_receive_thread()) {
      // Nobody else would make room: waiting here would stop every connection of this thread.
      a_net_print(" [ring full on the receive thread, dropped]");
      peer->closing.store(1);
      link.drop();
      return 0;
    }
    if (!link.running() || peer->closing.load()) return 0;
    plat::net_sleep_ms(1);
    uint64_t now = plat::real_ms();
    if (now - told >= 3000) {
      told = now;
      a_net_print(" [資料等太久送不出去(3秒)..繼續努力中]\n");
    }
  }
}

int a_ext_flush(A_EXT_PEER* peer, A_EXT_LINK& link, int max) {
  std::lock_guard<std::mutex> g(peer->guard);
  int sent = 0;
  const uint64_t now = plat::real_ms();
  while (sent < max && !peer->closing.load()) {
    char* rec = peer->next_unsent();
    if (!rec) break;
    A_EXT_MSG_HEADER h = a_ext_read_header(rec + A_EXT_HEADER_AT);
    int32_t carried = static_cast<int32_t>(h.word >> 9);
    if (!link.send_frame(rec + A_EXT_FRAME_AT, carried + A_EXT_HEADER_SIZE + ANET_HEADER_SIZE)) return -1;
    if (peer->sent_any && diff(h.seq, peer->last_sent) <= 0) ++peer->resent_records;
    peer->mark_sent(rec);
    peer->sent_time = now;
    peer->tail_repeats = 0;
    a_net_print(" [s:%u:%d]", h.seq, carried);
    ++sent;
  }
  return sent;
}

namespace {

// A damaged frame or a message that does not add up: ask for the next expected number, at most
// once per 500 ms, and remember the request so that it is repeated while it stays unanswered.
void on_damaged(A_EXT_PEER* peer, A_EXT_LINK& link) {
  a_net_print(" [收到錯誤封包]");
  uint64_t now = plat::real_ms();
  uint32_t n;
  {
    std::lock_guard<std::mutex> g(peer->guard);
    if (peer->damaged_ever && now - peer->damaged_time < A_EXT_ASK_GAP_MS) {
      // Too soon to ask, yet the number is still owed: the frame may be the last before a pause
      // (the rest of its receive call is dropped with it), so no gap would ever show it. The
      // idle tick asks once the earlier request has had its time.
      peer->damaged_asked = peer->expected;
      return;
    }
    peer->damaged_ever = true;
    peer->damaged_time = now;
    n = peer->expected;
    peer->damaged_asked = n;
  }
  send_request(link, n);
  a_net_print(" [要求重送 %u]", n);
}

// After a quiet spell, the last record once more (under the guard): should it have been lost, the
// receiver takes it now or, missing others before it, sees the gap and asks.
void repeat_tail(A_EXT_PEER* peer, A_EXT_LINK& link) {
  if (peer->closing.load() || peer->sent_time == 0 || peer->tail_repeats >= A_EXT_TAIL_REPEATS) return;
  const uint64_t now = plat::real_ms();
  if (peer->has_unsent() || now - peer->sent_time < A_EXT_TAIL_AGAIN_MS << peer->tail_repeats) return;
  char* rec = peer->last_sent_record();
  if (!rec) return;
  A_EXT_MSG_HEADER h = a_ext_read_header(rec + A_EXT_HEADER_AT);
  const int32_t carried = static_cast<int32_t>(h.word >> 9);
  if (!link.send_frame(rec + A_EXT_FRAME_AT, carried + A_EXT_HEADER_SIZE + ANET_HEADER_SIZE)) return;
  ++peer->tail_repeats;
  ++peer->resent_records;
  peer->sent_time = now;
  a_net_print(" [quiet: last message %u sent again]", h.seq);
}

}  // namespace

void a_ext_receive(A_EXT_PEER* peer, A_EXT_LINK& link, int32_t size, char* data, char* unpack_buf) {
  if (size == A_NET_BAD_FRAME || size < A_EXT_HEADER_SIZE) {
    on_damaged(peer, link);
    return;
  }
  A_EXT_MSG_HEADER h = a_ext_read_header(data);
  uint32_t type = h.word & 0xFF;
  uint32_t carried = h.word >> 9;
  if (carried != static_cast<uint32_t>(size - A_EXT_HEADER_SIZE)) {
    on_damaged(peer, link);
    return;
  }
  if (type == A_EXT_TYPE_DATA) {
    char* body = data + A_EXT_HEADER_SIZE;
    int32_t length = static_cast<int32_t>(carried);
    bool ask = false, deliver = false;
    uint32_t asked = 0;
    {
      std::lock_guard<std::mutex> g(peer->guard);
      int32_t d = diff(h.seq, peer->expected);
      if (d < 0) return;  // a copy sent again after a rewind
      if (d > 0) {
        // A gap: this one is dropped and the missing number asked for.
        uint64_t now = plat::real_ms();
        if (peer->last_asked == peer->expected && now - peer->ask_time < A_EXT_ASK_GAP_MS) return;
        ask = true;
        asked = peer->expected;
        peer->last_asked = asked;
        peer->ask_time = now;
      } else if (h.word & A_EXT_PACKED_BIT) {
        unsigned long n = ANET_MAX_UNPACKED;
        if (a_uncompress(reinterpret_cast<unsigned char*>(unpack_buf), &n,
                         reinterpret_cast<unsigned char*>(body), carried) == Z_OK) {
          body = unpack_buf;
          length = static_cast<int32_t>(n);
          deliver = true;
        }
      } else {
        deliver = true;
      }
      if (deliver) ++peer->expected;
    }
    if (ask) {
      send_request(link, asked);
      a_net_print(" [漏接: 收到 %u 要求重送 %u]", h.seq, asked);
    } else if (deliver) {
      a_net_print(" [r:%u:%d]", h.seq, length);
      link.deliver(length, body);
    } else {
      on_damaged(peer, link);  // the packing is broken
    }
    return;
  }
  if (type == A_EXT_TYPE_RESEND) {
    bool lost = false;
    uint64_t now = plat::real_ms();
    {
      std::lock_guard<std::mutex> g(peer->guard);
      // The last number sent may be asked for too: that is how a damaged last message comes back.
      if (size == A_EXT_HEADER_SIZE && peer->sent_any && diff(peer->last_sent, h.seq) >= 0) {
        if (peer->rewound == static_cast<int64_t>(h.seq) && now - peer->rewind_time < A_EXT_ASK_GAP_MS) {
          // The same number again within the gap: the resend it asked for may have been lost or
          // damaged too. It is honoured once the gap has passed (the idle tick), so a peer that asks
          // on every frame costs one rewind per gap and an honest one loses no request.
          peer->rewind_due = h.seq;
          return;
        }
        lost = !rewind_to(peer, h.seq, now);
      } else {
        a_net_print(" [奇怪的重傳要求 %u , 目前送到 %u/%u]", h.seq, peer->last_sent, peer->next_seq);
      }
    }
    if (lost) {
      a_net_print(" [舊封包不存在,斷線]");
      link.drop();
    }
  }
}

void a_ext_idle(A_EXT_PEER* peer, A_EXT_LINK& link) {
  bool lost = false;
  {
    std::lock_guard<std::mutex> g(peer->guard);
    const uint64_t now = plat::real_ms();
    if (peer->rewind_due >= 0 && now - peer->rewind_time >= A_EXT_ASK_GAP_MS && !peer->closing.load())
      lost = !rewind_to(peer, static_cast<uint32_t>(peer->rewind_due), now);
  }
  if (lost) {
    a_net_print(" [舊封包不存在,斷線]");
    link.drop();
    return;
  }
  a_ext_flush(peer, link, 10);
  uint32_t n;
  {
    std::lock_guard<std::mutex> g(peer->guard);
    // Ten records a tick: the rest follow at the next tick, which comes at once.
    if (!peer->closing.load() && peer->has_unsent()) link.more_to_send();
    repeat_tail(peer, link);
    n = peer->expected;
    if (peer->last_asked != n && peer->damaged_asked != n) return;  // no request waits
    uint64_t now = plat::real_ms();
    bool gap = peer->last_asked == n && now - peer->ask_time > A_EXT_ASK_AGAIN_MS;
    bool damaged = peer->damaged_asked == n && now - peer->damaged_time > A_EXT_ASK_AGAIN_MS;
    if (!gap && !damaged) return;
    peer->last_asked = n;
    peer->ask_time = now;
    peer->damaged_asked = -1;
  }
  send_request(link, n);
  a_net_print(" [上次要求重送的還沒到, 再要求重送 %u]", n);
}
