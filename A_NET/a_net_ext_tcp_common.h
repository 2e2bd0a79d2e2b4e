// The resend layer shared by the server and the client: numbered messages delivered exactly once
// and in order over ANET frames. Each data message gets a sequence number per connection and
// direction and is kept in a send ring; the receiver delivers only the next expected number and
// asks for a resend on a gap or a damaged frame; the sender then rewinds its ring to that number.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "A_NET/a_net_packet.h"

// Message header at the start of every ANET payload of this layer (little-endian):
// word bits 0-7 type, bit 8 zlib, bits 9-31 payload length as carried; then the sequence number.
struct A_EXT_MSG_HEADER {
  uint32_t word;
  uint32_t seq;
};
static_assert(sizeof(A_EXT_MSG_HEADER) == 8);

constexpr int32_t A_EXT_HEADER_SIZE = 8;
// A ring record: the next record's offset, then the message as its whole ANET frame (frame header,
// message header, payload), built once when queued and sent as it lies, also when sent again.
constexpr int32_t A_EXT_FRAME_AT = 4;
constexpr int32_t A_EXT_HEADER_AT = A_EXT_FRAME_AT + ANET_HEADER_SIZE;
constexpr int32_t A_EXT_RECORD_HEADER = A_EXT_HEADER_AT + A_EXT_HEADER_SIZE;
constexpr int32_t A_EXT_MAX_DATA = 102300;
constexpr int32_t A_EXT_RING_EXTRA = 102400;  // room past the ring's end for a record that runs over
constexpr uint32_t A_EXT_TYPE_DATA = 0;
constexpr uint32_t A_EXT_TYPE_RESEND = 1;
constexpr uint32_t A_EXT_PACKED_BIT = 1u << 8;
// A server serves at most this many peers; further connections are refused as they are accepted.
constexpr int32_t A_EXT_MAX_PEERS = 16;
// Peer slots: live peers plus those of connections on their way out (refused beyond that too).
constexpr int32_t A_EXT_PEER_SLOTS = 2 * A_EXT_MAX_PEERS;
// Resend requests: at most one per number within kAskGapMs; an unanswered one is repeated after
// kAskAgainMs.
constexpr uint64_t A_EXT_ASK_GAP_MS = 500;
constexpr uint64_t A_EXT_ASK_AGAIN_MS = 1000;
// A lost last message leaves no later number to show the gap, and nothing acknowledges it: once
// the sender has been quiet this long it sends its last message again (a copy the receiver already
// has is dropped there), then after twice and four times as long, at most A_EXT_TAIL_REPEATS times
// per quiet spell.
constexpr uint64_t A_EXT_TAIL_AGAIN_MS = 500;
constexpr int32_t A_EXT_TAIL_REPEATS = 3;

uint32_t a_ext_word(uint32_t type, bool packed, uint32_t carried);
A_EXT_MSG_HEADER a_ext_read_header(const char* p);
void a_ext_write_header(char* p, A_EXT_MSG_HEADER h);

// One connection's send ring and sequence numbers. Ring operations need `guard` held.
class A_EXT_PEER {
 public:
  A_EXT_PEER() = default;
  ~A_EXT_PEER() { free(); }
  A_EXT_PEER(const A_EXT_PEER&) = delete;
  A_EXT_PEER& operator=(const A_EXT_PEER&) = delete;

  int init(int32_t socket, int32_t ring_size);
  // Waits until no thread uses the peer, then releases the ring.
  void free();
  // A new connection on the same socket number: everything back to the start, ring kept.
  void reset();

  // Adds one data record: 1 queued, 0 the ring is full for now, -1 refused (too big or closing).
  int queue(const void* data, int32_t length, int compress);
  // The next record to send (its next-offset word), or null.
  char* next_unsent();
  void mark_sent(char* record);
  // Makes the record numbered n the next unsent one; 0 when the ring no longer holds it.
  int rewind(uint32_t n);
  bool has_unsent() { return next_unsent() != nullptr; }
  // The record last marked sent, or null.
  char* last_sent_record() { return ring_ && kept_ > 0 && cursor_ >= 0 ? ring_ + cursor_ : nullptr; }

  std::mutex guard;               // each ring operation, and next-unsent/send/mark-sent as one unit
  std::atomic<int32_t> users{0};  // threads inside a send or a receive on this peer
  std::atomic<int32_t> closing{0};

  int32_t socket = 0;
  uint32_t next_seq = 0;      // the number the next queued message gets
  uint32_t expected = 0;      // the number the receiver delivers next
  uint32_t last_sent = 0;     // number of the last record marked sent
  bool sent_any = false;
  int64_t last_asked = -1;    // number last asked for (a gap), -1 none
  uint64_t ask_time = 0;
  int64_t damaged_asked = -1;  // number asked for after a damaged frame, -1 none
  uint64_t damaged_time = 0;
  bool damaged_ever = false;
  int64_t rewound = -1;        // number of the last resend request honoured, -1 none
  uint64_t rewind_time = 0;
  // A request repeated sooner than the gap allows, honoured by the idle tick once it is due (the
  // gap limits how often the sender rewinds; it never loses a request); -1 none.
  int64_t rewind_due = -1;
  uint64_t resent_records = 0;  // records sent again after rewinds (for the curious and tests)
  uint64_t sent_time = 0;        // when a data frame last went out (0 none yet)
  int32_t tail_repeats = 0;      // copies of the last record sent since then

  int32_t ring_size() const { return ring_size_; }
  int32_t kept_records() const { return kept_; }

 private:
  int32_t next_of(int32_t offset) const;
  uint32_t seq_of(int32_t offset) const;

  int32_t last_queued_ = -1;  // offset of the last queued record
  int32_t cursor_ = -1;       // offset of the last record marked sent, -1 none
  int32_t head_ = 0;          // oldest kept record
  int32_t tail_ = 0;          // where the next record goes
  int32_t kept_ = 0;          // records in the ring
  int32_t ring_size_ = 0;
  char* ring_ = nullptr;
};

// What the shared receive and flush steps need of their connection.
struct A_EXT_LINK {
  // One whole ANET frame, handed to the connection without waiting on its socket (a connection
  // that cannot take it is dropped): 1 taken, 0 not.
  virtual int send_frame(const char* frame, int32_t size) = 0;
  virtual void drop() = 0;                                        // give the connection up
  virtual void deliver(int32_t size, char* data) = 0;             // to the user callback
  virtual bool running() = 0;
  // True on the connection's receive thread, which must never wait for room in a ring.
  virtual bool on_receive_thread() { return false; }
  // Records remain unsent: the receive thread's next idle tick should come at once.
  virtual void more_to_send() {}

 protected:
  ~A_EXT_LINK() = default;
};

// Queues. A full ring first hands its unsent records to the connection; should that not make
// room, the receive thread drops the peer, any other thread waits in 1 ms steps while the link
// runs. 1 when queued.
int a_ext_queue(A_EXT_PEER* peer, A_EXT_LINK& link, const void* data, int32_t length, int compress);
// Sends up to max unsent records; the number sent, or -1 when a send failed.
int a_ext_flush(A_EXT_PEER* peer, A_EXT_LINK& link, int max);
// One event of the frame layer: a payload (size > 0) or a damaged frame (-3). unpack_buf holds
// ANET_MAX_UNPACKED bytes.
void a_ext_receive(A_EXT_PEER* peer, A_EXT_LINK& link, int32_t size, char* data, char* unpack_buf);
// The idle tick: flush, ask again for a resend that has not come, and send the last message again
// after a quiet spell.
void a_ext_idle(A_EXT_PEER* peer, A_EXT_LINK& link);
