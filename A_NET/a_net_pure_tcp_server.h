// The lowest network layer: start-up and address functions, a TCP server and a TCP client that run
// their own threads and report everything to one callback, and a UDP listener. Nothing here knows
// about message boundaries: a data event carries whatever one receive call returned.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>

#include "A_NET/a_net_thread.h"
#include "a_lib/a_util.h"

// ---- Socket functions --------------------------------------------------------------------------

int a_net_startup();
void a_net_cleanup();
int32_t a_net_startup_count();
// What the first start-up learnt of this machine.
const char* a_local_host_name();
uint32_t a_local_host_addr();

int a_close_socket(int32_t socket);
int a_wait_readable(int32_t socket, int32_t timeout_us);
uint32_t a_inet_addr(const char* text);
const char* a_inet_ntoa(uint32_t addr);
uint32_t a_resolve_host(const char* name);

// How long one send may wait for a stalled peer before it fails and the connection is dropped.
constexpr int32_t A_NET_SEND_TIMEOUT_MS = 10000;
constexpr int32_t A_NET_CONNECT_TIMEOUT_MS = 10000;
// A time-out in ms from the setting `name` (tests: LR_NET_SEND_TIMEOUT, LR_NET_IDLE_TIMEOUT,
// LR_NET_PARTIAL_TIMEOUT), or `fallback` when it is unset or not a number of at least `least`.
int32_t a_net_setting_ms(const char* name, int32_t fallback, int32_t least = 1);
// Bytes taken by one receive call.
constexpr int32_t A_NET_RECV_SIZE = 102400;
// The longest single wait in a receive call (the sockets' receive time-out): a receive thread
// waits in one only while traffic flows, a user thread receiving in its place while it waits.
constexpr int64_t A_NET_WAIT_SLICE_US = 2000;

// Bytes one connection may hold that its socket has not yet taken. A receive thread that would
// go beyond it drops the connection instead of waiting; a user thread's send waits while more than
// A_NET_SEND_AHEAD bytes are held.
constexpr int64_t A_NET_OUTBOUND_CAP = 1 << 20;
constexpr int64_t A_NET_SEND_AHEAD = 256 << 10;

// Sends the whole buffer, continuing from whatever the socket has not yet taken; gives up after
// timeout_ms without progress, or at once when *state leaves 1. 1 on success, 0 otherwise.
int a_send_all(int32_t socket, const void* data, int32_t length, const std::atomic<uint8_t>* state,
               int32_t timeout_ms);

// Console diagnostics of the network layer: off unless the setting LR_NET_VERBOSE is set (to
// anything but "0") or a_net_set_quiet(false) turns them on.
void a_net_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void a_net_set_quiet(bool quiet);

// What one connection has been handed and its socket has not yet taken, in order. Sends never
// wait on the socket: what it does not take at once waits here for the next chance. Not locked
// itself: its owner holds one mutex around every call but pending() and last_progress().
class A_NET_OUTBOX {
 public:
  A_NET_OUTBOX() = default;
  ~A_NET_OUTBOX();
  A_NET_OUTBOX(const A_NET_OUTBOX&) = delete;
  A_NET_OUTBOX& operator=(const A_NET_OUTBOX&) = delete;

  // Sends data behind whatever waits and keeps what the socket does not take: the bytes still
  // waiting, or -1 once the socket has failed.
  int64_t push(int32_t socket, const void* data, int32_t length);
  // Sends what waits: the bytes still waiting, or -1 once the socket has failed.
  int64_t drain(int32_t socket);
  int64_t pending() const { return pending_.load(std::memory_order_relaxed); }
  // Wall-clock ms at which the socket last took bytes while some were waiting.
  uint64_t last_progress() const { return progress_ms_.load(std::memory_order_relaxed); }
  void clear();

 private:
  // The bytes wait in a chain of fixed blocks: appending never moves what already waits.
  struct BLOCK {
    BLOCK* next;
    int32_t start, end;  // the waiting bytes are data[start, end)
    char data[1];
  };
  static constexpr int32_t kBlockData = 65536 - 64;
  int64_t send_held(int32_t socket);
  void append(const char* p, int32_t n);
  BLOCK* head_ = nullptr;
  BLOCK* tail_ = nullptr;
  int64_t len_ = 0;
  bool failed_ = false;
  std::atomic<int64_t> pending_{0};
  std::atomic<uint64_t> progress_ms_{0};
};

// Waits, holding `m` only for each attempt, until at most `limit` bytes wait in `out`: 1 then; 0
// when the socket took nothing for timeout_ms; -1 when it failed or *state left 1.
int a_net_wait_outbox(std::mutex& m, A_NET_OUTBOX& out, int32_t socket, int64_t limit, int32_t timeout_ms,
                      const std::atomic<uint8_t>* state);

// ---- TCP server --------------------------------------------------------------------------------

class A_PURE_TCP_SERVER;

// One accepted connection. Callbacks get a pointer to it as the client's handle; it stays valid
// until the callback of its -1 event has returned.
struct A_TCP_CLIENT_ENTRY {
  int32_t socket;
  int32_t addr;  // peer address, network byte order
  int16_t port;  // peer port, network byte order
  uint8_t readable;
  std::atomic<uint8_t> flags;  // bit 0 offline, bit 1 removed, bit 2 not yet announced
  void* layer;                 // state of the layer above for this client (frame reassembly)
  std::atomic<int32_t> pins;     // sends or announcements under way; freed only when 0
  std::mutex send_mutex;         // held around every use of `out`: whole sends never interleave
  A_NET_OUTBOX out;              // bytes handed over that the socket has not yet taken
};
constexpr uint8_t A_CLIENT_OFFLINE = 1;
constexpr uint8_t A_CLIENT_REMOVED = 2;
constexpr uint8_t A_CLIENT_PENDING = 4;

// Event codes passed as the size.
constexpr int32_t A_NET_OFFLINE = -1;
constexpr int32_t A_NET_NEW_CLIENT = -2;
constexpr int32_t A_NET_BAD_FRAME = -3;
constexpr int32_t A_NET_IDLE = -4;

using A_PURE_TCP_SERVER_PROC = void (*)(A_PURE_TCP_SERVER* server, A_TCP_CLIENT_ENTRY* client, int32_t size,
                                        char* data);
using A_PURE_TCP_SERVER_HOOK = void (*)(A_PURE_TCP_SERVER* server, int32_t socket);

// The threads run callbacks until wait_thread_end has returned: a derived class whose callbacks use
// its own members closes and waits in its own destructor, as the framed and resend layers do.
class A_PURE_TCP_SERVER {
 public:
  A_PURE_TCP_SERVER() = default;
  virtual ~A_PURE_TCP_SERVER();
  A_PURE_TCP_SERVER(const A_PURE_TCP_SERVER&) = delete;
  A_PURE_TCP_SERVER& operator=(const A_PURE_TCP_SERVER&) = delete;

  // bind_addr in network byte order (0: every local address); port 0 lets the system choose.
  int start(uint32_t bind_addr, uint16_t port, A_PURE_TCP_SERVER_PROC proc, int32_t timeout_us);
  // Hands the bytes to that client's connection: 1 when taken. Never waits on the socket on the
  // receive thread (a client holding more than the outbound cap is dropped there); on any other
  // thread waits while more than A_NET_SEND_AHEAD bytes are held, and drops a client whose
  // socket takes nothing for the send time-out.
  int send(int32_t socket, const void* data, int32_t length);
  // The same without any wait, on every thread; a client holding more than the cap is dropped.
  int send_nowait(int32_t socket, const void* data, int32_t length);
  // Waits (holding no lock) while that client holds more than A_NET_SEND_AHEAD bytes; 0 when it
  // was dropped for taking nothing within the send time-out, or is gone.
  int wait_send_room(int32_t socket);
  void kick(int32_t socket);
  void close();
  void wait_thread_end();

  void set_hooks(A_PURE_TCP_SERVER_HOOK new_client, A_PURE_TCP_SERVER_HOOK offline);
  // Connections beyond this many are closed as they are accepted.
  // Only live clients count: entries already offline do not hold places (the table holds at
  // most twice n entries in all, those on their way out included).
  void set_max_clients(int32_t n) { max_clients_.store(n); }
  // A client whose socket takes nothing for this long while bytes wait for it is dropped.
  void set_send_timeout_ms(int32_t ms) { send_timeout_ms_.store(ms > 0 ? ms : 1); }
  void set_outbound_cap(int64_t bytes) { outbound_cap_.store(bytes < 1 ? 1 : bytes > (1 << 28) ? (1 << 28) : bytes); }
  int32_t send_timeout_ms() const { return send_timeout_ms_.load(); }
  // Wall-clock ms (platform real_ms) read once per receive pass, when its wait ended: the time
  // of every receive and idle tick of that pass.
  uint64_t pass_ms() const { return pass_ms_.load(std::memory_order_relaxed); }
  uint16_t port() const { return port_.load(); }  // the port bound, host order
  int32_t state() const { return state_.load(); }
  int32_t client_count();
  bool threads_running() const { return thread_flags_.load() != 0; }
  A_LOCK& lock() { return lock_; }

 protected:
  // Ends the receive thread's next wait at once (from any thread).
  void wake();
  // The layer above releases its per-client state here, just before the entry is freed. A plain
  // pointer, not a virtual function: the threads call it while a derived destructor may run.
  using RELEASE_PROC = void (*)(A_TCP_CLIENT_ENTRY*);
  void set_release(RELEASE_PROC proc) { release_client_ = proc; }

 private:
  void release_client(A_TCP_CLIENT_ENTRY* e) {
    if (release_client_) release_client_(e);
  }
  A_TCP_CLIENT_ENTRY* pin(int32_t socket);  // the live entry of that socket, pinned, or null
  void drop_entry(A_TCP_CLIENT_ENTRY* e);    // marks it offline and shuts its socket down
  int push(A_TCP_CLIENT_ENTRY* e, const void* data, int32_t length);
  int wait_room(A_TCP_CLIENT_ENTRY* e);
  int32_t live_count();                      // under table_mutex_

  static void receive_thread(void* self);
  static void accept_thread(void* self);
  void receive_loop();
  void accept_loop();
  bool accept_one();  // false when nothing could be accepted
  void report_offline(A_TCP_CLIENT_ENTRY* e);
  void remove_dead_entries();
  void free_all_entries();
  void call(A_TCP_CLIENT_ENTRY* e, int32_t size, char* data);

  A_TCP_CLIENT_ENTRY* find_entry(int32_t socket);  // under table_mutex_

  std::atomic<int32_t> listen_socket_{0};
  uint32_t bind_addr_ = 0;
  std::atomic<uint16_t> port_{0};
  std::atomic<uint8_t> state_{0};
  std::atomic<uint8_t> thread_flags_{0};
  A_LOCK lock_;
  int32_t timeout_us_ = 0;
  A_PURE_TCP_SERVER_PROC proc_ = nullptr;
  A_PURE_TCP_SERVER_HOOK new_client_hook_ = nullptr;
  A_PURE_TCP_SERVER_HOOK offline_hook_ = nullptr;
  // Entries are separate blocks so their addresses stay put while the table grows; the table is
  // changed and copied only under table_mutex_, never while a callback runs.
  A_TCP_CLIENT_ENTRY** table_ = nullptr;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  std::mutex table_mutex_;
  std::atomic<int32_t> max_clients_{1 << 30};
  std::atomic<int32_t> send_timeout_ms_{a_net_setting_ms("LR_NET_SEND_TIMEOUT", A_NET_SEND_TIMEOUT_MS)};
  std::atomic<int64_t> outbound_cap_{A_NET_OUTBOUND_CAP};
  std::atomic<int> wake_{-1};
  std::atomic<bool> again_{false};  // set on the receive thread: its next wait returns at once
  std::atomic<uint64_t> pass_ms_{0};
  RELEASE_PROC release_client_ = nullptr;
};

// Waits for readability on the entries not removed, in groups of 64 (at most 1 ms per group when
// there are more); sets each entry's readable flag. 1 when any entry is readable.
int a_wait_clients_readable(A_TCP_CLIENT_ENTRY** table, int32_t count, int32_t timeout_us);

// ---- TCP client --------------------------------------------------------------------------------

class A_PURE_TCP_CLIENT;
using A_PURE_TCP_CLIENT_PROC = void (*)(A_PURE_TCP_CLIENT* client, int32_t size, char* data);

class A_PURE_TCP_CLIENT {
 public:
  A_PURE_TCP_CLIENT() = default;
  virtual ~A_PURE_TCP_CLIENT();
  A_PURE_TCP_CLIENT(const A_PURE_TCP_CLIENT&) = delete;
  A_PURE_TCP_CLIENT& operator=(const A_PURE_TCP_CLIENT&) = delete;

  // server_addr in network byte order.
  int start(uint32_t server_addr, uint16_t port, A_PURE_TCP_CLIENT_PROC proc, int32_t timeout_us);
  int send(const void* data, int32_t length);
  void close();
  void wait_thread_end();

  // Receives on the calling thread until done() holds or timeout_us has passed: each message goes
  // to the callback on this thread, as the receive thread would hand it, while the receive thread
  // keeps off the socket (and for a moment after, so that a thread waiting for one answer after
  // another keeps the socket and saves the hand-over from the receive thread to itself). The end
  // of the connection is left to the receive thread. On the receive thread, on a second thread
  // while one receives, or on a stopped client it only asks done(). 1 when done() holds.
  int receive_here(const std::function<bool()>& done, int64_t timeout_us);
  // Ends the connection without closing the object: the receive thread reports -1 and closes.
  void drop();
  // The same as send without waiting on the socket (what it does not take is sent by the receive
  // thread); a connection holding more than the outbound cap is dropped.
  int send_nowait(const void* data, int32_t length);
  // Waits (holding no lock) until the socket has taken every byte handed over; 0 when it took
  // nothing for the send time-out (the connection is then dropped) or the client stopped.
  int wait_send_room();
  void set_send_timeout_ms(int32_t ms) { send_timeout_ms_.store(ms > 0 ? ms : 1); }
  void set_outbound_cap(int64_t bytes) { outbound_cap_.store(bytes < 1 ? 1 : bytes > (1 << 28) ? (1 << 28) : bytes); }
  int32_t state() const { return state_.load(); }
  bool threads_running() const { return thread_flag_.load() != 0; }
  A_LOCK& lock() { return lock_; }

 protected:
  // On the receive thread: its next wait returns at once (there is more to send).
  void wake();

 private:
  static void receive_thread(void* self);
  void receive_loop();

  std::atomic<int32_t> socket_{0};
  uint32_t server_addr_ = 0;
  uint16_t port_ = 0;
  std::atomic<uint8_t> state_{0};
  std::atomic<uint8_t> thread_flag_{0};
  A_LOCK lock_;
  int32_t timeout_us_ = 0;
  A_PURE_TCP_CLIENT_PROC proc_ = nullptr;
  std::mutex send_mutex_;    // held around every use of out_; the socket is closed only under it
  std::mutex socket_mutex_;  // shutdown and close of the socket never meet
  A_NET_OUTBOX out_;
  std::atomic<int32_t> send_timeout_ms_{a_net_setting_ms("LR_NET_SEND_TIMEOUT", A_NET_SEND_TIMEOUT_MS)};
  std::atomic<int64_t> outbound_cap_{A_NET_OUTBOUND_CAP};
  std::atomic<bool> again_{false};  // set on the receive thread: its next wait returns at once

  // One reader of the socket at a time, from its receive to the end of the callback (the frames
  // must reach the callback in the order the socket gave them).
  // One receive call and its callback: the bytes read, 0 or -1 at the end, -2 when none came
  // (at once, or with `wait` within the socket's receive time-out).
  int read_one(char* buf, bool wait = false);
  void idle_tick();
  std::mutex reader_mutex_;
  std::mutex here_mutex_;                 // one user thread receives at a time
  std::atomic<int32_t> here_{0};          // a user thread receives now
  std::atomic<int64_t> lease_until_{0};   // steady-clock microseconds: the receive thread keeps off until then
  std::mutex park_mutex_;
  std::condition_variable park_cv_;
  std::atomic<int> wake_{-1};             // wakes a receiving user thread whose answer the receive thread took
  char* here_buf_ = nullptr;              // the receiving user thread's buffer (under here_mutex_)
  A_NET_SPIN here_spin_;                  // the receiving user thread's spin (under here_mutex_)
};

// ---- UDP listener ------------------------------------------------------------------------------

class A_UDP_LISTENER;
// port: the low 16 bits hold the sender's port in network byte order. length -1: the listener failed.
using A_UDP_LISTENER_PROC = void (*)(A_UDP_LISTENER* listener, uint32_t addr, int32_t port, int32_t length,
                                     char* data);

class A_UDP_LISTENER {
 public:
  A_UDP_LISTENER() = default;
  ~A_UDP_LISTENER();
  A_UDP_LISTENER(const A_UDP_LISTENER&) = delete;
  A_UDP_LISTENER& operator=(const A_UDP_LISTENER&) = delete;

  // Binds every local address unless bind_addr (network byte order) names one.
  int start(uint16_t port, A_UDP_LISTENER_PROC proc, int32_t timeout_us, uint32_t bind_addr = 0);
  void close();
  // Closes, then waits for the receive thread to end.
  void wait_thread_end();
  uint16_t port() const { return port_.load(); }
  int32_t state() const { return state_.load(); }

 private:
  static void receive_thread(void* self);
  void receive_loop();

  int32_t socket_ = 0;
  std::atomic<uint16_t> port_{0};
  std::atomic<uint8_t> state_{0};
  std::atomic<uint8_t> thread_flag_{0};
  A_LOCK lock_;
  int32_t timeout_us_ = 0;
  A_UDP_LISTENER_PROC proc_ = nullptr;
};
