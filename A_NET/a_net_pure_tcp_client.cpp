// The plain TCP client and the UDP listener.
#include "A_NET/a_net_pure_tcp_server.h"
#include "A_NET/a_net_thread.h"

#include <algorithm>
#include <chrono>

#include "a_lib/a_wingdi.h"
#include "platform/net.h"
#include "platform/platform.h"

// ---- TCP client --------------------------------------------------------------------------------

namespace {

int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// How long the receive thread keeps off the socket after a user thread received on it.
constexpr int64_t kLeaseUs = 2000;
// How often the receive thread looks whether a user thread still receives.
constexpr int64_t kParkSliceUs = 1000;
// How often a receiving user thread does the idle work with nothing asking for it sooner.
constexpr int64_t kHereIdleUs = 10000;

}  // namespace

A_PURE_TCP_CLIENT::~A_PURE_TCP_CLIENT() {
  close();
  wait_thread_end();
  if (here_buf_) A_FREE(here_buf_);
  here_buf_ = nullptr;
  plat::net_wake_close(wake_.exchange(-1));
}

int A_PURE_TCP_CLIENT::start(uint32_t server_addr, uint16_t port, A_PURE_TCP_CLIENT_PROC proc, int32_t timeout_us) {
  wait_thread_end();
  state_.store(1);
  int s = plat::net_tcp_socket();
  if (s < 0) {
    state_.store(0);
    return 0;
  }
  if (!plat::net_connect(s, server_addr, port, A_NET_CONNECT_TIMEOUT_MS)) {
    state_.store(0);
    a_close_socket(s);
    return 0;
  }
  plat::net_set_stream_options(s);
  plat::net_set_recv_timeout(s, A_NET_WAIT_SLICE_US);
  {
    std::lock_guard<std::mutex> g(send_mutex_);
    out_.clear();
  }
  again_.store(false);
  lease_until_.store(0);
  if (!here_buf_) here_buf_ = static_cast<char*>(A_ALLOC(A_NET_RECV_SIZE));
  if (wake_.load() < 0) wake_.store(plat::net_wake_create());
  socket_.store(s);
  server_addr_ = server_addr;
  port_ = port;
  proc_ = proc;
  timeout_us_ = timeout_us < 0 ? 0 : timeout_us;
  thread_flag_.store(1);
  if (a_spawn_thread(receive_thread, this) < 0) {
    thread_flag_.store(0);
    a_net_print("[thread start failed]\n");
    socket_.store(0);
    a_close_socket(s);
    state_.store(0);
    return 0;
  }
  return 1;
}

int A_PURE_TCP_CLIENT::send_nowait(const void* data, int32_t length) {
  if (state_.load() != 1) return 0;
  int64_t left;
  {
    std::lock_guard<std::mutex> g(send_mutex_);
    int32_t s = socket_.load();
    if (s == 0 || state_.load() != 1) return 0;
    // A server that lets this much pile up is not reading: give it up rather than wait.
    left = out_.pending() > outbound_cap_.load() ? -2 : out_.push(s, data, length);
  }
  if (left < 0) {
    a_net_print(left == -2 ? " [server not reading, dropped]\n" : " [send error, dropped]\n");
    drop();
    return 0;
  }
  return 1;
}

int A_PURE_TCP_CLIENT::wait_send_room() {
  if (out_.pending() == 0) return 1;  // all taken (even should the connection end right after)
  int r = a_net_wait_outbox(send_mutex_, out_, socket_.load(), 0, send_timeout_ms_.load(), &state_);
  // A server that takes nothing for the whole time-out is given up: the receive thread reports -1.
  if (r != 1) drop();
  return r == 1;
}

int A_PURE_TCP_CLIENT::send(const void* data, int32_t length) {
  if (!send_nowait(data, length)) return 0;
  // The receive thread never waits on the socket; any other thread waits as a blocking send would.
  return a_net_on_receive_thread(this) ? 1 : wait_send_room();
}

void A_PURE_TCP_CLIENT::wake() {
  if (a_net_on_receive_thread(this)) again_.store(true);
}

void A_PURE_TCP_CLIENT::drop() {
  std::lock_guard<std::mutex> g(socket_mutex_);
  plat::net_shutdown(socket_.load());
}

void A_PURE_TCP_CLIENT::close() {
  uint8_t running = 1;
  if (!state_.compare_exchange_strong(running, 2)) return;
  // The receive thread closes the socket as it ends; shutting down wakes it now.
  drop();
}

void A_PURE_TCP_CLIENT::wait_thread_end() {
  if (state_.load() == 1) {
    const char* text = "A_PURE_TCP_CLIENT::wait_thread_end() without close()\n";
    plat::message_box("error!!", text);
    a_net_print("%s", text);
    a_log("A_PURE_TCP_CLIENT::wait_thread_end() without close()");
    close();  // waiting for a thread that nobody stops would never end
  }
  if (lock_.held()) a_net_print("worning !!  run wait_thread_end() in callback func\n");
  if (a_net_on_own_thread(this)) {
    close();
    return;
  }
  if (thread_flag_.load() == 0 && state_.load() == 0) return;
  a_wait_thread_flags(thread_flag_);
  state_.store(0);
}

void A_PURE_TCP_CLIENT::receive_thread(void* self) {
  auto* c = static_cast<A_PURE_TCP_CLIENT*>(self);
  a_net_set_receive_thread(c);
  c->receive_loop();
}

int A_PURE_TCP_CLIENT::read_one(char* buf, bool wait) {
  std::lock_guard<std::mutex> reader(reader_mutex_);
  const int r = wait ? plat::net_recv_wait(socket_.load(), buf, A_NET_RECV_SIZE)
                     : plat::net_recv(socket_.load(), buf, A_NET_RECV_SIZE);
  if (r > 0) {
    A_LOCK_GUARD g(lock_);
    if (proc_) proc_(this, r, buf);
  }
  return r;
}

void A_PURE_TCP_CLIENT::idle_tick() {
  std::lock_guard<std::mutex> reader(reader_mutex_);
  A_LOCK_GUARD g(lock_);
  if (proc_) proc_(this, A_NET_IDLE, nullptr);
}

void A_PURE_TCP_CLIENT::receive_loop() {
  char* buf = static_cast<char*>(A_ALLOC(A_NET_RECV_SIZE));
  int32_t s = socket_.load();
  int64_t idle_at = 0;
  A_NET_SPIN spin;
  bool busy = false;  // the last pass received something
  while (state_.load() == 1) {
    if (here_.load() > 0 || now_us() < lease_until_.load()) {
      // A user thread receives in this thread's place: keep off the socket, keep the idle work.
      {
        std::unique_lock<std::mutex> lk(park_mutex_);
        const int64_t until = here_.load() > 0 ? now_us() + kParkSliceUs : lease_until_.load();
        park_cv_.wait_for(lk, std::chrono::microseconds(std::max<int64_t>(until - now_us(), 1)));
      }
      if (now_us() >= idle_at) {
        idle_tick();
        idle_at = now_us() + timeout_us_;
      }
      continue;
    }
    // With nothing to send the wait is for the socket alone; bytes waiting for room make it a wait
    // on both directions. The socket is read only while no user thread receives.
    const bool again = again_.exchange(false);
    plat::net_poll_item it{s, out_.pending() > 0, 0, 0};
    int got = -2;  // what this pass read: bytes, 0 or -1 the end, -2 nothing
    if (!again && !it.want_write && spin.armed(busy)) {
      // Reads straight away while it spins; a user thread that begins to receive ends the spin
      // (the socket is its own then).
      spin.spin([&] {
        if (here_.load() > 0) return 1;
        got = read_one(buf);
        return got == -2 ? 0 : 1;
      });
      if (got == -2 && here_.load() > 0) continue;
    }
    if (got == -2 && busy && !again && !it.want_write && here_.load() == 0) {
      // While traffic flows the wait is in the receive call itself (one system call where a poll
      // and a receive would be two), for one slice; a quiet slice ends it, and the next pass waits
      // in a poll again (a quiet connection costs no wake-ups). A user thread that begins to
      // receive meanwhile waits for this read to end.
      got = read_one(buf, true);
      if (got == -2 && state_.load() != 1) break;
    } else if (got == -2) {
      // (At least 1 ms: the loop never spins for ever.)
      plat::net_poll_items(&it, 1, again ? 0 : std::max<int64_t>(timeout_us_, 1000), -1, nullptr);
      if (it.writable) {
        std::lock_guard<std::mutex> g(send_mutex_);
        if (out_.drain(s) < 0) drop();
      }
      if (state_.load() != 1) break;
      if (it.readable && here_.load() == 0) got = read_one(buf);
    }
    busy = got > 0;
    if ((got == 0 || got == -1) && state_.load() != 1) break;  // closed here: nothing to report
    if (got == 0 || got == -1) {
      {
        A_LOCK_GUARD g(lock_);
        if (proc_) proc_(this, A_NET_OFFLINE, nullptr);
      }
      close();
    } else if (got > 0 && here_.load() > 0) {
      plat::net_wake_signal(wake_.load());  // a user thread began to wait: its answer may be here
    }
    uint64_t progress = out_.last_progress();
    if (out_.pending() > 0 && plat::real_ms() > progress + static_cast<uint64_t>(send_timeout_ms_.load())) {
      a_net_print(" [server took nothing, dropped]\n");
      drop();
    }
    idle_tick();
    idle_at = now_us() + timeout_us_;
  }
  A_FREE(buf);
  // A user thread still receiving sees the end of the stream (or its time-out) and leaves.
  while (here_.load() > 0) plat::net_sleep_ms(1);
  {
    // No send is under way once send_mutex_ is ours: the number is not reused under a sender.
    std::lock_guard<std::mutex> gs(send_mutex_);
    std::lock_guard<std::mutex> gk(socket_mutex_);
    a_close_socket(socket_.exchange(0));
  }
  a_end_thread_flag(thread_flag_, 1);
}

int A_PURE_TCP_CLIENT::receive_here(const std::function<bool()>& done, int64_t timeout_us) {
  if (done()) return 1;
  if (state_.load() != 1 || a_net_on_receive_thread(this)) return 0;
  std::unique_lock<std::mutex> one(here_mutex_, std::try_to_lock);
  const int wake = wake_.load();
  if (!one.owns_lock() || wake < 0 || !here_buf_) return done() ? 1 : 0;
  here_.fetch_add(1);
  const int32_t s = socket_.load();
  const int64_t deadline = now_us() + timeout_us;
  int64_t idle_at = now_us() + kHereIdleUs;
  bool busy = true;  // an answer is awaited from the start
  {
    // Sends from the callback behave as on the receive thread (they never wait for room).
    A_NET_STAND_IN stand_in(this);
    while (state_.load() == 1 && s != 0 && !done()) {
      const int64_t left = deadline - now_us();
      if (left <= 0) break;
      const bool again = again_.exchange(false);
      plat::net_poll_item it{s, out_.pending() > 0, 0, 0};
      int got = -2;  // what this pass read: bytes, 0 or -1 the end, -2 nothing
      // This thread waits for an answer: a short spin, reading straight away, may take it
      // without sleeping (or see that the receive thread took it before this wait began).
      if (!again && !it.want_write && here_spin_.armed(busy)) {
        here_spin_.spin([&] {
          got = read_one(here_buf_);
          return got != -2 || done() ? 1 : 0;
        });
      }
      if (got == -2 && !done() && !again && !it.want_write && left >= A_NET_WAIT_SLICE_US) {
        // Nothing to send: the wait is in the receive call itself, as a plain blocking reader's
        // (one system call where a poll and a receive would be two), at most one slice at a time.
        // Should the receive thread have taken the answer just before this wait began, its
        // signal is not seen here: the slice's end shows it.
        got = read_one(here_buf_, true);
      } else if (got == -2 && !done()) {
        bool woken = false;
        plat::net_poll_items(&it, 1, again ? 0 : left, wake, &woken);
        if (woken) plat::net_wake_clear(wake);
        if (it.writable) {
          std::lock_guard<std::mutex> g(send_mutex_);
          if (out_.drain(s) < 0) drop();
        }
        if (it.readable) got = read_one(here_buf_);
      }
      if (got == 0 || got == -1) break;  // the end: the receive thread reports it
      busy = got > 0;
      // The idle work when the layer asks for it at once, else now and then (the receive thread
      // does it after every pass).
      if (again || now_us() >= idle_at) {
        idle_tick();
        idle_at = now_us() + kHereIdleUs;
      }
    }
  }
  lease_until_.store(now_us() + kLeaseUs);
  here_.fetch_sub(1);
  return done() ? 1 : 0;
}

// ---- UDP listener ------------------------------------------------------------------------------

A_UDP_LISTENER::~A_UDP_LISTENER() { wait_thread_end(); }

int A_UDP_LISTENER::start(uint16_t port, A_UDP_LISTENER_PROC proc, int32_t timeout_us, uint32_t bind_addr) {
  for (int i = 0; i < 100 && state_.load() == 2; ++i) plat::net_sleep_ms(10);
  if (state_.load() != 0 || thread_flag_.load() != 0) return 0;
  timeout_us_ = timeout_us < 0 ? 0 : timeout_us;
  state_.store(1);
  int s = plat::net_udp_socket();
  if (s < 0) {
    state_.store(0);
    return 0;
  }
  if (!plat::net_bind(s, bind_addr, port, false)) {
    state_.store(0);
    a_close_socket(s);
    return 0;
  }
  socket_ = s;
  port_.store(plat::net_local_port(s));
  proc_ = proc;
  thread_flag_.store(1);
  if (a_spawn_thread(receive_thread, this) < 0) {
    thread_flag_.store(0);
    a_close_socket(s);
    socket_ = 0;
    state_.store(0);
    return 0;
  }
  return 1;
}

void A_UDP_LISTENER::close() {
  uint8_t running = 1;
  state_.compare_exchange_strong(running, 2);
}

void A_UDP_LISTENER::wait_thread_end() {
  close();
  if (a_net_on_own_thread(this)) return;
  while (thread_flag_.load() != 0) plat::net_sleep_ms(1);
}

void A_UDP_LISTENER::receive_thread(void* self) {
  auto* u = static_cast<A_UDP_LISTENER*>(self);
  a_net_set_own_thread(u);
  u->receive_loop();
}

void A_UDP_LISTENER::receive_loop() {
  char* buf = static_cast<char*>(A_ALLOC(A_NET_RECV_SIZE));
  while (state_.load() == 1) {
    if (plat::net_wait_readable(socket_, timeout_us_)) {
      uint32_t addr = 0;
      uint16_t port_be = 0;
      int r = plat::net_recv_from(socket_, buf, A_NET_RECV_SIZE, &addr, &port_be);
      if (r > 0) {
        A_LOCK_GUARD g(lock_);
        if (proc_) proc_(this, addr, port_be, r, buf);
      } else if (r == -1) {
        A_LOCK_GUARD g(lock_);
        if (proc_) proc_(this, 0, 0, -1, nullptr);
        break;
      }
    } else {
      plat::net_sleep_ms(1);
    }
  }
  A_FREE(buf);
  a_close_socket(socket_);
  socket_ = 0;
  port_.store(0);
  proc_ = nullptr;
  state_.store(0);
  a_end_thread_flag(thread_flag_, 1);
}
