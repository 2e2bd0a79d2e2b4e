#include "A_NET/a_net_pure_tcp_server.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "A_NET/a_net_thread.h"
#include "a_lib/a_wingdi.h"
#include "platform/net.h"
#include "platform/platform.h"

// ---- Socket functions --------------------------------------------------------------------------

namespace {
std::mutex g_startup_mutex;
int32_t g_startup_count = 0;
char g_host_name[256];
uint32_t g_host_addr = 0;
// Diagnostics cost time on every message: off unless asked for.
bool verbose_setting() {
  const char* v = std::getenv("LR_NET_VERBOSE");
  return v && *v && std::strcmp(v, "0") != 0;
}
std::atomic<bool> g_quiet{!verbose_setting()};
std::mutex g_print_mutex;
}  // namespace

int32_t a_net_setting_ms(const char* name, int32_t fallback, int32_t least) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long ms = std::strtol(v, &end, 10);
  return *end == 0 && ms >= least && ms <= (1L << 30) ? static_cast<int32_t>(ms) : fallback;
}

int a_net_startup() {
  std::lock_guard<std::mutex> g(g_startup_mutex);
  if (g_startup_count == 0) {
    // POSIX sockets need no start-up; learn this machine's name and first address once.
    if (plat::net_host_name(g_host_name, sizeof g_host_name)) g_host_addr = plat::net_resolve_host(g_host_name);
  }
  ++g_startup_count;
  return 1;
}

void a_net_cleanup() {
  std::lock_guard<std::mutex> g(g_startup_mutex);
  if (g_startup_count > 0) --g_startup_count;
}

int32_t a_net_startup_count() {
  std::lock_guard<std::mutex> g(g_startup_mutex);
  return g_startup_count;
}

const char* a_local_host_name() { return g_host_name; }
uint32_t a_local_host_addr() { return g_host_addr; }

int a_close_socket(int32_t socket) {
  if (socket == 0) return 0;
  plat::net_shutdown(socket);
  plat::net_close(socket);
  return 1;
}

int a_wait_readable(int32_t socket, int32_t timeout_us) { return plat::net_wait_readable(socket, timeout_us); }

uint32_t a_inet_addr(const char* text) { return plat::net_inet_addr(text); }

const char* a_inet_ntoa(uint32_t addr) {
  static thread_local char text[32];
  plat::net_inet_ntoa(addr, text, sizeof text);
  return text;
}

uint32_t a_resolve_host(const char* name) { return plat::net_resolve_host(name); }

void a_net_set_quiet(bool quiet) { g_quiet.store(quiet); }

void a_net_print(const char* format, ...) {
  if (g_quiet.load()) return;
  va_list ap;
  va_start(ap, format);
  std::lock_guard<std::mutex> g(g_print_mutex);
  std::vfprintf(stdout, format, ap);
  std::fflush(stdout);
  va_end(ap);
}

int a_send_all(int32_t socket, const void* data, int32_t length, const std::atomic<uint8_t>* state,
               int32_t timeout_ms) {
  if (socket <= 0 || length < 0) return 0;
  // The wait is cut into ten slices so that a close is noticed while a peer stalls.
  int32_t slice = timeout_ms > 10 ? timeout_ms / 10 : 1;
  const char* p = static_cast<const char*>(data);
  int32_t left = length;
  int idle = 0;
  while (left > 0) {
    int r = plat::net_send_some(socket, p, left, slice);
    // A close stops a send that has more to go; a send that went out whole has succeeded.
    if (state && state->load() != 1 && r < left) return 0;
    if (r < 0) {
      a_net_print("send error!!\n");
      return 0;
    }
    if (r == 0) {
      a_net_print("R");
      if (++idle >= 10) {
        a_net_print("send error!!\n");
        return 0;
      }
      continue;
    }
    idle = 0;
    p += r;
    left -= r;
  }
  return 1;
}

// ---- Outbound bytes ----------------------------------------------------------------------------

A_NET_OUTBOX::~A_NET_OUTBOX() { clear(); }

void A_NET_OUTBOX::clear() {
  while (head_) {
    BLOCK* next = head_->next;
    A_FREE(head_);
    head_ = next;
  }
  tail_ = nullptr;
  len_ = 0;
  failed_ = false;
  pending_.store(0);
}

void A_NET_OUTBOX::append(const char* p, int32_t n) {
  while (n > 0) {
    if (!tail_ || tail_->end == kBlockData) {
      auto* b = static_cast<BLOCK*>(A_ALLOC(static_cast<int32_t>(offsetof(BLOCK, data)) + kBlockData));
      b->next = nullptr;
      b->start = b->end = 0;
      (tail_ ? tail_->next : head_) = b;
      tail_ = b;
    }
    int32_t room = kBlockData - tail_->end;
    int32_t k = n < room ? n : room;
    std::memcpy(tail_->data + tail_->end, p, static_cast<size_t>(k));
    tail_->end += k;
    p += k;
    n -= k;
    len_ += k;
  }
  pending_.store(len_, std::memory_order_relaxed);
}

int64_t A_NET_OUTBOX::send_held(int32_t socket) {
  while (head_) {
    int32_t n = head_->end - head_->start;
    if (n > 0) {
      int r = plat::net_send_now(socket, head_->data + head_->start, n);
      if (r < 0) {
        failed_ = true;
        return -1;
      }
      if (r == 0) break;
      progress_ms_.store(plat::real_ms(), std::memory_order_relaxed);
      head_->start += r;
      len_ -= r;
      if (r < n) break;  // the socket is full
    }
    // A block sent whole is given back; the last one is kept for the next bytes.
    if (head_ == tail_) {
      head_->start = head_->end = 0;
      break;
    }
    BLOCK* next = head_->next;
    A_FREE(head_);
    head_ = next;
  }
  pending_.store(len_, std::memory_order_relaxed);
  return len_;
}

int64_t A_NET_OUTBOX::drain(int32_t socket) {
  if (failed_) return -1;
  return send_held(socket);
}

int64_t A_NET_OUTBOX::push(int32_t socket, const void* data, int32_t length) {
  if (failed_) return -1;
  const char* p = static_cast<const char*>(data);
  if (length <= 0) return len_;
  if (len_ > 0 && send_held(socket) < 0) return -1;
  if (len_ == 0) {
    // Nothing waits: straight to the socket, keeping only what it does not take.
    int r = plat::net_send_now(socket, p, length);
    if (r < 0) {
      failed_ = true;
      return -1;
    }
    if (r == length) return 0;
    // The wait for room starts now.
    progress_ms_.store(plat::real_ms(), std::memory_order_relaxed);
    p += r;
    length -= r;
  }
  append(p, length);
  return len_;
}

int a_net_wait_outbox(std::mutex& m, A_NET_OUTBOX& out, int32_t socket, int64_t limit, int32_t timeout_ms,
                      const std::atomic<uint8_t>* state) {
  for (;;) {
    {
      // The state is read under m: a socket is closed only under m once its object has stopped.
      std::lock_guard<std::mutex> g(m);
      if (state && state->load() != 1) return -1;
      int64_t left = out.drain(socket);
      if (left < 0) return -1;
      if (left <= limit) return 1;
    }
    uint64_t progress = out.last_progress();
    uint64_t now = plat::real_ms();
    uint64_t idle = now > progress ? now - progress : 0;
    if (idle >= static_cast<uint64_t>(timeout_ms)) return 0;
    // Short slices: a close, or the receive thread sending for us, is noticed soon.
    uint64_t slice = static_cast<uint64_t>(timeout_ms) - idle;
    if (plat::net_wait_writable(socket, static_cast<int>(slice < 50 ? slice : 50)) < 0) return -1;
  }
}

// ---- Client table ------------------------------------------------------------------------------

int a_wait_clients_readable(A_TCP_CLIENT_ENTRY** table, int32_t count, int32_t timeout_us) {
  constexpr int kGroup = 64;
  int64_t wait_us = count > kGroup && timeout_us > 1000 ? 1000 : timeout_us;
  int sockets[kGroup];
  uint8_t readable[kGroup];
  A_TCP_CLIENT_ENTRY* group[kGroup];
  int any = 0;
  int n = 0;
  auto flush = [&] {
    if (n == 0) return;
    if (plat::net_poll_readable(sockets, n, readable, wait_us) > 0) any = 1;
    for (int k = 0; k < n; ++k) group[k]->readable = readable[k];
    n = 0;
  };
  for (int32_t i = 0; i < count; ++i) {
    A_TCP_CLIENT_ENTRY* e = table[i];
    if (e->flags.load() & A_CLIENT_REMOVED) continue;
    group[n] = e;
    sockets[n++] = e->socket;
    if (n == kGroup) flush();
  }
  flush();
  return any;
}

// ---- TCP server --------------------------------------------------------------------------------

A_PURE_TCP_SERVER::~A_PURE_TCP_SERVER() {
  close();
  wait_thread_end();
}

void A_PURE_TCP_SERVER::set_hooks(A_PURE_TCP_SERVER_HOOK new_client, A_PURE_TCP_SERVER_HOOK offline) {
  new_client_hook_ = new_client;
  offline_hook_ = offline;
}

int32_t A_PURE_TCP_SERVER::client_count() {
  std::lock_guard<std::mutex> g(table_mutex_);
  return count_;
}

void A_PURE_TCP_SERVER::call(A_TCP_CLIENT_ENTRY* e, int32_t size, char* data) {
  A_LOCK_GUARD g(lock_);
  if (proc_) proc_(this, e, size, data);
}

int A_PURE_TCP_SERVER::start(uint32_t bind_addr, uint16_t port, A_PURE_TCP_SERVER_PROC proc, int32_t timeout_us) {
  wait_thread_end();
  timeout_us_ = timeout_us < 0 ? 0 : timeout_us;
  state_.store(1);
  int s = plat::net_tcp_socket();
  if (s < 0) {
    state_.store(0);
    return 0;
  }
  if (!plat::net_bind(s, bind_addr, port, true) || !plat::net_listen(s)) {
    state_.store(0);
    a_close_socket(s);
    return 0;
  }
  plat::net_set_blocking(s, false);
  plat::net_wake_close(wake_.exchange(plat::net_wake_create()));
  again_ = false;
  table_ = static_cast<A_TCP_CLIENT_ENTRY**>(A_ALLOC(10 * sizeof(A_TCP_CLIENT_ENTRY*)));
  capacity_ = 10;
  count_ = 0;
  listen_socket_.store(s);
  bind_addr_ = bind_addr;
  port_.store(plat::net_local_port(s));
  proc_ = proc;
  // Each thread's flag is raised before it is spawned, so a failed spawn is known at once.
  thread_flags_.store(3);
  bool receive_ok = a_spawn_thread(receive_thread, this) >= 0;
  if (!receive_ok) thread_flags_.fetch_and(static_cast<uint8_t>(~1u));
  bool accept_ok = receive_ok && a_spawn_thread(accept_thread, this) >= 0;
  if (!accept_ok) {
    thread_flags_.fetch_and(static_cast<uint8_t>(~2u));
    a_net_print("[thread start failed]\n");
    close();
    wait_thread_end();
    return 0;
  }
  return 1;
}

A_TCP_CLIENT_ENTRY* A_PURE_TCP_SERVER::find_entry(int32_t socket) {
  for (int32_t i = 0; i < count_; ++i)
    if (table_[i]->socket == socket && !(table_[i]->flags.load() & A_CLIENT_REMOVED)) return table_[i];
  return nullptr;
}

int32_t A_PURE_TCP_SERVER::live_count() {
  int32_t n = 0;
  for (int32_t i = 0; i < count_; ++i) n += !(table_[i]->flags.load() & (A_CLIENT_OFFLINE | A_CLIENT_REMOVED));
  return n;
}

void A_PURE_TCP_SERVER::wake() {
  if (a_net_on_receive_thread(this))
    again_ = true;
  else
    plat::net_wake_signal(wake_.load());
}

A_TCP_CLIENT_ENTRY* A_PURE_TCP_SERVER::pin(int32_t socket) {
  if (state_.load() != 1) return nullptr;
  // The entry cannot be freed (nor its socket closed) while it is pinned.
  std::lock_guard<std::mutex> g(table_mutex_);
  A_TCP_CLIENT_ENTRY* e = find_entry(socket);
  if (!e || (e->flags.load() & A_CLIENT_OFFLINE)) return nullptr;
  e->pins.fetch_add(1);
  return e;
}

void A_PURE_TCP_SERVER::drop_entry(A_TCP_CLIENT_ENTRY* e) {
  // Shut down only: the receive thread reports -1 and closes the socket when it removes the entry,
  // so the number cannot be reused by a new connection while the old entry is still listed.
  if (e->flags.fetch_or(A_CLIENT_OFFLINE) & A_CLIENT_OFFLINE) return;
  plat::net_shutdown(e->socket);
  wake();
}

int A_PURE_TCP_SERVER::push(A_TCP_CLIENT_ENTRY* e, const void* data, int32_t length) {
  int64_t before, left;
  {
    std::lock_guard<std::mutex> g(e->send_mutex);
    before = e->out.pending();
    // A client that lets this much pile up is not reading: it is dropped, nobody waits for it.
    left = before > outbound_cap_.load() ? -2 : e->out.push(e->socket, data, length);
  }
  if (left < 0) {
    a_net_print(left == -2 ? " [client %d not reading, dropped]\n" : " [send error, socket %d dropped]\n", e->socket);
    drop_entry(e);
    return 0;
  }
  // The receive thread sends the rest as room comes; tell it when there is something new to watch.
  if (left > 0 && before == 0) wake();
  return 1;
}

int A_PURE_TCP_SERVER::send_nowait(int32_t socket, const void* data, int32_t length) {
  A_TCP_CLIENT_ENTRY* e = pin(socket);
  if (!e) return 0;
  int ok = push(e, data, length);
  e->pins.fetch_sub(1);
  return ok;
}

int A_PURE_TCP_SERVER::wait_room(A_TCP_CLIENT_ENTRY* e) {
  int64_t ahead = outbound_cap_.load() / 2 < A_NET_SEND_AHEAD ? outbound_cap_.load() / 2 : A_NET_SEND_AHEAD;
  if (e->out.pending() <= ahead) return 1;
  int r = a_net_wait_outbox(e->send_mutex, e->out, e->socket, ahead, send_timeout_ms_.load(), &state_);
  if (r != 1 && state_.load() == 1) {
    a_net_print(" [send error!! socket %d took nothing, dropped]\n", e->socket);
    drop_entry(e);
  }
  return r == 1;
}

int A_PURE_TCP_SERVER::wait_send_room(int32_t socket) {
  A_TCP_CLIENT_ENTRY* e = pin(socket);
  if (!e) return 0;
  int r = wait_room(e);
  e->pins.fetch_sub(1);
  return r;
}

int A_PURE_TCP_SERVER::send(int32_t socket, const void* data, int32_t length) {
  A_TCP_CLIENT_ENTRY* e = pin(socket);
  if (!e) return 0;
  int ok = push(e, data, length);
  // The receive thread never waits on a client; any other thread waits while too much is held.
  if (ok && !a_net_on_receive_thread(this)) ok = wait_room(e);
  e->pins.fetch_sub(1);
  return ok;
}

void A_PURE_TCP_SERVER::kick(int32_t socket) {
  std::lock_guard<std::mutex> g(table_mutex_);
  A_TCP_CLIENT_ENTRY* e = find_entry(socket);
  if (e) drop_entry(e);
}

void A_PURE_TCP_SERVER::close() {
  uint8_t running = 1;
  if (!state_.compare_exchange_strong(running, 2)) return;
  std::lock_guard<std::mutex> g(table_mutex_);
  for (int32_t i = count_ - 1; i >= 0; --i) {
    if (table_[i]->flags.load() & A_CLIENT_REMOVED) continue;
    table_[i]->flags.fetch_or(A_CLIENT_OFFLINE);
    plat::net_shutdown(table_[i]->socket);
  }
  plat::net_shutdown(listen_socket_.load());
  plat::net_wake_signal(wake_.load());
}

void A_PURE_TCP_SERVER::wait_thread_end() {
  if (state_.load() == 1) {
    const char* text = "A_PURE_TCP_SERVER::wait_thread_end() without close()\n";
    plat::message_box("error!", text);
    a_net_print("%s", text);
    a_log("A_PURE_TCP_SERVER::wait_thread_end() without close()");
    // Waiting for threads that nobody stops would never end.
    close();
  }
  if (lock_.held()) a_net_print("worning !! run wait_thread_end() in callback func\n");
  if (a_net_on_own_thread(this)) {
    close();
    return;  // a thread cannot wait for itself; it ends after this callback
  }
  if (thread_flags_.load() == 0 && state_.load() == 0) return;
  a_wait_thread_flags(thread_flags_);
  listen_socket_.store(0);
  // Closed only when no thread can signal it any more.
  plat::net_wake_close(wake_.exchange(-1));
  state_.store(0);
}

void A_PURE_TCP_SERVER::accept_thread(void* self) {
  auto* s = static_cast<A_PURE_TCP_SERVER*>(self);
  a_net_set_own_thread(s);
  s->accept_loop();
}

void A_PURE_TCP_SERVER::accept_loop() {
  while (state_.load() == 1) {
    // Also pause when the accept itself failed (out of descriptors): the socket stays readable.
    if (!(plat::net_wait_readable(listen_socket_.load(), timeout_us_) && state_.load() == 1 && accept_one()))
      plat::net_sleep_ms(1);
  }
  a_net_print(" [accept thread end]\n");
  {
    std::lock_guard<std::mutex> g(table_mutex_);
    plat::net_close(listen_socket_.load());
  }
  a_end_thread_flag(thread_flags_, 2);
}

bool A_PURE_TCP_SERVER::accept_one() {
  uint32_t addr = 0;
  uint16_t port_be = 0;
  int fd = plat::net_accept(listen_socket_.load(), &addr, &port_be);
  if (fd < 0) return false;
  if (plat::net_is_dead(fd)) {
    // Connected and aborted before we came to it (connect-and-reset churn): costs no entry.
    a_close_socket(fd);
    return true;
  }
  plat::net_set_stream_options(fd);
  plat::net_set_recv_timeout(fd, A_NET_WAIT_SLICE_US);
  {
    // Live clients count against the cap; entries on their way out only against a wider bound,
    // so quick connect-and-abort cycles cannot fill the table.
    std::lock_guard<std::mutex> g(table_mutex_);
    int32_t cap = max_clients_.load();
    int32_t wide = cap < (1 << 29) ? cap * 2 : cap;
    if (live_count() >= cap || count_ >= wide) {
      a_net_print(" [too many clients, refused socket %d]\n", fd);
      a_close_socket(fd);
      return true;
    }
  }
  auto* e = new (A_ALLOC(sizeof(A_TCP_CLIENT_ENTRY))) A_TCP_CLIENT_ENTRY{};
  e->socket = fd;
  e->addr = static_cast<int32_t>(addr);
  e->port = static_cast<int16_t>(port_be);
  e->flags.store(A_CLIENT_PENDING);
  {
    std::lock_guard<std::mutex> g(table_mutex_);
    if (state_.load() != 1) {
      a_close_socket(fd);
      e->~A_TCP_CLIENT_ENTRY();
      A_FREE(e);
      return true;
    }
    if (count_ == capacity_) {
      capacity_ *= 2;
      table_ = static_cast<A_TCP_CLIENT_ENTRY**>(A_REALLOC(table_, capacity_ * int32_t(sizeof(A_TCP_CLIENT_ENTRY*))));
    }
    e->pins.store(1);
    table_[count_++] = e;
  }
  // Listed but not yet polled: the hook and -2 come before any data of this client.
  if (new_client_hook_) new_client_hook_(this, fd);
  call(e, A_NET_NEW_CLIENT, nullptr);
  e->flags.fetch_and(static_cast<uint8_t>(~A_CLIENT_PENDING));
  e->pins.fetch_sub(1);
  // The receive thread may be waiting on the table without this client: it polls it from now on.
  plat::net_wake_signal(wake_.load());
  a_net_print("[accept done]\n");
  return true;
}

void A_PURE_TCP_SERVER::receive_thread(void* self) {
  auto* s = static_cast<A_PURE_TCP_SERVER*>(self);
  a_net_set_receive_thread(s);
  s->receive_loop();
}

void A_PURE_TCP_SERVER::report_offline(A_TCP_CLIENT_ENTRY* e) {
  call(e, A_NET_OFFLINE, nullptr);
  a_net_print("[socket %d offline]\n", e->socket);
  if (offline_hook_) offline_hook_(this, e->socket);
  e->flags.fetch_or(A_CLIENT_REMOVED);
}

void A_PURE_TCP_SERVER::remove_dead_entries() {
  std::lock_guard<std::mutex> g(table_mutex_);
  for (int32_t i = count_ - 1; i >= 0; --i) {
    A_TCP_CLIENT_ENTRY* e = table_[i];
    if (!(e->flags.load() & A_CLIENT_REMOVED) || e->pins.load() != 0) continue;
    a_net_print("[remove socket %d frome cs]\n", e->socket);
    release_client(e);
    a_close_socket(e->socket);
    e->~A_TCP_CLIENT_ENTRY();
    A_FREE(e);
    table_[i] = table_[--count_];
  }
}

void A_PURE_TCP_SERVER::free_all_entries() {
  // Sends still under way fail at once on their shut-down sockets; wait for them to leave.
  for (;;) {
    {
      std::lock_guard<std::mutex> g(table_mutex_);
      bool busy = false;
      for (int32_t i = 0; i < count_; ++i) {
        plat::net_shutdown(table_[i]->socket);
        if (table_[i]->pins.load() != 0) busy = true;
      }
      if (!busy) {
        for (int32_t i = 0; i < count_; ++i) {
          release_client(table_[i]);
          a_close_socket(table_[i]->socket);
          table_[i]->~A_TCP_CLIENT_ENTRY();
          A_FREE(table_[i]);
        }
        count_ = 0;
        A_FREE(table_);
        table_ = nullptr;
        capacity_ = 0;
        return;
      }
    }
    plat::net_sleep_ms(1);
  }
}

void A_PURE_TCP_SERVER::receive_loop() {
  char* buf = static_cast<char*>(A_ALLOC(A_NET_RECV_SIZE));
  A_TCP_CLIENT_ENTRY** snap = nullptr;
  plat::net_poll_item* items = nullptr;
  int32_t snap_capacity = 0;
  const int wake = wake_.load();
  A_NET_SPIN spin;
  bool busy = false;  // the last pass received something
  while (state_.load() == 1) {
    // Work on a copy of the table: callbacks may kick or send while this pass runs.
    int32_t n = 0;
    {
      std::lock_guard<std::mutex> g(table_mutex_);
      if (snap_capacity < count_) {
        if (snap) A_FREE(snap);
        if (items) A_FREE(items);
        snap_capacity = capacity_;
        snap = static_cast<A_TCP_CLIENT_ENTRY**>(A_ALLOC(snap_capacity * int32_t(sizeof(A_TCP_CLIENT_ENTRY*))));
        items = static_cast<plat::net_poll_item*>(A_ALLOC(snap_capacity * int32_t(sizeof(plat::net_poll_item))));
      }
      for (int32_t i = 0; i < count_; ++i)
        if (!(table_[i]->flags.load() & (A_CLIENT_REMOVED | A_CLIENT_PENDING))) snap[n++] = table_[i];
    }
    for (int32_t i = 0; i < n; ++i) {
      A_TCP_CLIENT_ENTRY* e = snap[i];
      items[i] = {e->socket, e->out.pending() > 0 && !(e->flags.load() & A_CLIENT_OFFLINE), 0, 0};
    }
    // One wait over every client; an accept, a close, a drop or a send that left bytes behind
    // ends it early, so nothing waits for a whole time-out.
    bool woken = false;
    bool was_again = again_.exchange(false);
    int ready = 0;
    int taken = -2;  // what a lone client's receive during the spin returned (-2 nothing)
    // One client with nothing to send: it is received from directly. (Should it be dropped
    // meanwhile, its socket is shut down and the receive returns at once.)
    const bool lone = n == 1 && !items[0].want_write && !(snap[0]->flags.load() & A_CLIENT_OFFLINE);
    if (!was_again && spin.armed(busy)) {
      if (lone) {
        // One client: its receive call is the spin's look (one system call where a poll and a
        // receive would be two).
        spin.spin([&] {
          taken = plat::net_recv(snap[0]->socket, buf, A_NET_RECV_SIZE);
          return taken == -2 ? 0 : 1;
        });
        ready = taken == -2 ? 0 : 1;
      } else {
        ready = spin.spin([&] { return plat::net_poll_items(items, n, 0, wake, &woken) + (woken ? 1 : 0); });
        ready -= woken ? 1 : 0;
      }
    }
    if (taken == -2 && !woken && busy && !was_again && lone) {
      // One client while traffic flows: the wait is in its receive call itself (one system call
      // where a poll and a receive would be two), for one slice of the socket's receive time-out.
      // After a quiet slice the wait goes on in the poll below; an accept or a wake-up waits for
      // the slice's end, a close or a drop ends it at once (the socket is shut down).
      taken = plat::net_recv_wait(snap[0]->socket, buf, A_NET_RECV_SIZE);
      ready = taken == -2 ? 0 : 1;
    }
    if (ready <= 0 && !woken && taken == -2)
      ready = plat::net_poll_items(items, n, was_again ? 0 : timeout_us_, wake, &woken);
    if (woken) plat::net_wake_clear(wake);
    busy = false;
    const uint64_t now = plat::real_ms();
    pass_ms_.store(now, std::memory_order_relaxed);
    if (ready <= 0 && !woken && !was_again && timeout_us_ < 1000) plat::net_sleep_ms(1);  // never spin
    for (int32_t i = n - 1; i >= 0; --i) {
      A_TCP_CLIENT_ENTRY* e = snap[i];
      e->readable = items[i].readable;
      if (state_.load() != 1) goto end;
      if (items[i].writable) {
        int64_t left;
        {
          std::lock_guard<std::mutex> g(e->send_mutex);
          left = e->out.drain(e->socket);
        }
        if (left < 0) drop_entry(e);
      }
      int r = taken;
      if (taken == -2) {
        if (!e->readable) continue;
        e->readable = 0;
        if (e->flags.load() & A_CLIENT_OFFLINE) continue;
        r = plat::net_recv(e->socket, buf, A_NET_RECV_SIZE);
      }
      if (r > 0) {
        busy = true;
        call(e, r, buf);
      } else if (r == 0 || r == -1) {
        e->flags.fetch_or(A_CLIENT_OFFLINE);
        plat::net_shutdown(e->socket);
      }
    }
    {
      uint64_t limit = static_cast<uint64_t>(send_timeout_ms_.load());
      for (int32_t i = n - 1; i >= 0; --i) {
        A_TCP_CLIENT_ENTRY* e = snap[i];
        call(e, A_NET_IDLE, nullptr);
        // A client whose socket has taken nothing for the send time-out is not reading.
        uint64_t progress = e->out.last_progress();
        if (e->out.pending() > 0 && now > progress && now - progress > limit && !(e->flags.load() & A_CLIENT_OFFLINE)) {
          a_net_print(" [socket %d took nothing for %u ms, dropped]\n", e->socket, static_cast<unsigned>(limit));
          drop_entry(e);
        }
        uint8_t f = e->flags.load();
        if ((f & A_CLIENT_OFFLINE) && !(f & A_CLIENT_REMOVED)) report_offline(e);
      }
    }
    remove_dead_entries();
  }
end:
  a_net_print(" [server thread end]\n");
  if (snap) A_FREE(snap);
  if (items) A_FREE(items);
  A_FREE(buf);
  free_all_entries();
  a_end_thread_flag(thread_flags_, 1);
}

// ---- Thread bookkeeping ------------------------------------------------------------------------

namespace {
thread_local const void* t_own_object = nullptr;
thread_local const void* t_receive_object = nullptr;
}  // namespace

void a_net_set_own_thread(const void* obj) { t_own_object = obj; }
bool a_net_on_own_thread(const void* obj) { return obj && t_own_object == obj; }
void a_net_set_receive_thread(const void* obj) {
  t_own_object = obj;
  t_receive_object = obj;
}
bool a_net_on_receive_thread(const void* obj) { return obj && t_receive_object == obj; }

A_NET_STAND_IN::A_NET_STAND_IN(const void* obj) : own_(t_own_object), receive_(t_receive_object) {
  t_own_object = obj;
  t_receive_object = obj;
}
A_NET_STAND_IN::~A_NET_STAND_IN() {
  t_own_object = own_;
  t_receive_object = receive_;
}

void a_end_thread_flag(std::atomic<uint8_t>& flags, uint8_t bit) {
  t_own_object = nullptr;
  t_receive_object = nullptr;
  a_end_thread();
  flags.fetch_and(static_cast<uint8_t>(~bit));
}

void a_wait_thread_flags(const std::atomic<uint8_t>& flags) {
  a_net_print("[wait thread end]\n");
  for (int checks = 1; flags.load() != 0; ++checks) {
    plat::net_sleep_ms(10);
    if (checks % 101 == 0) a_net_print("[thread still running]\n");
  }
  a_net_print("[thread end]\n");
}
