/*
 * Wraps the system's IPv4 TCP and UDP calls and an eventfd wake handle in functions that take
 * plain descriptors and turn errno into small return codes. A client makes a socket, connects it
 * within a time limit, then alternates waits with receives and sends; a server binds, listens and
 * accepts. The timed waits go through poll_retry, except net_recv_wait, which relies on the
 * time-out stored on the socket. No state is kept here: blocking mode, time-outs and pending wakes
 * live in the descriptors, so a setting made by one call governs the later ones.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace plat {

namespace {

// Descriptor 0 means "no socket" above; should stdin be closed, move a new socket off it and keep
// 0 occupied so it is never handed out again.
int off_zero(int fd) {
  // A failed call's -1 passes through unchanged, so callers test one value for both kinds of
  // failure.
  if (fd != 0) return fd;
  int moved = fcntl(0, F_DUPFD_CLOEXEC, 3);
  return moved;
}

// Rounds up, so a short wait does not become a poll of 0 ms that makes the caller's loop spin: 1
// us gives 1 ms and 1500 us gives 2 ms. The cap keeps the result within an int.
int poll_ms(int64_t timeout_us) {
  if (timeout_us <= 0) return 0;
  int64_t ms = (timeout_us + 999) / 1000;
  return ms > 2000000000 ? 2000000000 : static_cast<int>(ms);
}

// Hides signal interruptions from the callers; when the time has run out by then, the answer is 0,
// just like an ordinary time-out.
int poll_retry(pollfd* fds, nfds_t n, int timeout_ms) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int r = poll(fds, n, timeout_ms);
    if (r >= 0 || errno != EINTR) return r;
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (spent.count() >= timeout_ms) return 0;
    timeout_ms -= static_cast<int>(spent.count());
  }
}

sockaddr_in make_addr(uint32_t addr_be, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = addr_be;
  a.sin_port = htons(port);
  return a;
}

}  // namespace

int net_tcp_socket() { return off_zero(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)); }
int net_udp_socket() { return off_zero(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

void net_set_stream_options(int s) {
  int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  linger l{};  // off: close returns at once and the system sends what is left
  setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

bool net_set_blocking(int s, bool blocking) {
  int fl = fcntl(s, F_GETFL, 0);
  if (fl < 0) return false;
  // Only the one flag changes; the descriptor's other status flags are written back as they were
  // read.
  fl = blocking ? (fl & ~O_NONBLOCK) : (fl | O_NONBLOCK);
  return fcntl(s, F_SETFL, fl) == 0;
}

bool net_bind(int s, uint32_t addr_be, uint16_t port, bool reuse) {
  if (reuse) {
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  sockaddr_in a = make_addr(addr_be, port);
  return bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

bool net_listen(int s) { return listen(s, SOMAXCONN) == 0; }

// Useful after net_bind with port 0, when the system has chosen the number.
uint16_t net_local_port(int s) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

// The socket is made non-blocking so that connect returns at once and poll can bound the wait. On
// failure the socket stays open and the caller still has to close it.
bool net_connect(int s, uint32_t addr_be, uint16_t port, int timeout_ms) {
  sockaddr_in a = make_addr(addr_be, port);
  if (!net_set_blocking(s, false)) return false;
  bool ok = false;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS || errno == EINTR) {
    pollfd p{s, POLLOUT, 0};
    if (poll_retry(&p, 1, timeout_ms) == 1) {
      // A refused connection also makes the socket writable, so only SO_ERROR tells success from
      // failure.
      int err = 0;
      socklen_t len = sizeof err;
      ok = getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
  }
  // The mode is restored first: with ok on the left, a failed connect would skip the call and
  // leave the socket non-blocking.
  return net_set_blocking(s, true) && ok;
}

int net_accept(int s, uint32_t* addr_be, uint16_t* port_be) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int fd;
  do {
    fd = accept4(s, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  fd = off_zero(fd);
  if (fd < 0) return -1;
  net_set_blocking(fd, true);
  if (addr_be) *addr_be = a.sin_addr.s_addr;
  // Stored in network order as the name says, unlike the host-order result of net_local_port.
  if (port_be) *port_be = a.sin_port;
  return fd;
}

bool net_is_dead(int s) {
  pollfd p{s, POLLIN, 0};
  if (poll(&p, 1, 0) != 1) return false;
  if (p.revents & (POLLERR | POLLNVAL)) return true;
  char c;
  // Peeking leaves the byte for the next real receive. Unread data gives 1 and counts as alive,
  // even when the peer has already closed behind it.
  ssize_t r = recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

int net_wait_readable(int s, int64_t timeout_us) {
  pollfd p{s, POLLIN, 0};
  return poll_retry(&p, 1, poll_ms(timeout_us)) > 0 ? 1 : 0;
}

int net_poll_readable(const int* s, int n, uint8_t* readable, int64_t timeout_us) {
  constexpr int kMax = 64;
  pollfd p[kMax];
  // More than 64 sockets are refused before readable is touched, so the caller's array keeps its
  // old contents; net_poll_items has no such limit.
  if (n > kMax) return -1;
  for (int i = 0; i < n; ++i) p[i] = pollfd{s[i], POLLIN, 0};
  int r = poll_retry(p, static_cast<nfds_t>(n), poll_ms(timeout_us));
  int count = 0;
  for (int i = 0; i < n; ++i) {
    readable[i] = r > 0 && (p[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ? 1 : 0;
    count += readable[i];
  }
  return r < 0 ? -1 : count;
}

int net_recv(int s, void* buf, int len) {
  for (;;) {
    ssize_t r = recv(s, buf, static_cast<size_t>(len), MSG_DONTWAIT);
    if (r >= 0) return static_cast<int>(r);
    if (errno == EINTR) continue;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? -2 : -1;
  }
}

// On a UDP socket, 0 means an empty datagram arrived, not that the peer closed.
int net_recv_from(int s, void* buf, int len, uint32_t* addr_be, uint16_t* port_be) {
  sockaddr_in a{};
  socklen_t alen = sizeof a;
  for (;;) {
    ssize_t r = recvfrom(s, buf, static_cast<size_t>(len), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &alen);
    if (r >= 0) {
      if (addr_be) *addr_be = a.sin_addr.s_addr;
      if (port_be) *port_be = a.sin_port;
      return static_cast<int>(r);
    }
    if (errno == EINTR) continue;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? -2 : -1;
  }
}

int net_send_to(int s, const void* buf, int len, uint32_t addr_be, uint16_t port) {
  sockaddr_in a = make_addr(addr_be, port);
  ssize_t r = sendto(s, buf, static_cast<size_t>(len), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return r < 0 ? -1 : static_cast<int>(r);
}

int net_send_some(int s, const void* buf, int len, int timeout_ms) {
  // Try at once; wait for room only when the socket's buffer is full.
  for (bool waited = false;; waited = true) {
    ssize_t n = send(s, buf, static_cast<size_t>(len), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno == EINTR) continue;
    // Sending nothing, as with a len of 0, is reported as an error, since 0 already stands for no
    // room in time.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return -1;
    if (waited) return 0;
    pollfd p{s, POLLOUT, 0};
    int r = poll_retry(&p, 1, timeout_ms);
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (p.revents & (POLLERR | POLLNVAL)) return -1;
  }
}

int net_send_now(int s, const void* buf, int len) {
  for (;;) {
    ssize_t n = send(s, buf, static_cast<size_t>(len), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  }
}

// A negative time-out becomes 0, because poll would take it as a wait without end.
int net_wait_writable(int s, int timeout_ms) {
  pollfd p{s, POLLOUT, 0};
  int r = poll_retry(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
  if (r < 0) return -1;
  if (r == 0) return 0;
  return (p.revents & (POLLERR | POLLNVAL | POLLHUP)) ? -1 : 1;
}

void net_set_recv_timeout(int s, int64_t timeout_us) {
  // A zero time-out would mean "wait for ever" to the system.
  if (timeout_us < 1000) timeout_us = 1000;
  timeval tv{};
  // Whole seconds and the rest are stored apart: 1,500,000 us becomes 1 s and 500,000 us.
  tv.tv_sec = static_cast<time_t>(timeout_us / 1000000);
  tv.tv_usec = static_cast<suseconds_t>(timeout_us % 1000000);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Needs a blocking socket with net_set_recv_timeout called beforehand; without a stored time-out,
// recv waits until something happens.
int net_recv_wait(int s, void* buf, int len) {
  ssize_t r = recv(s, buf, static_cast<size_t>(len), 0);
  if (r >= 0) return static_cast<int>(r);
  // An interrupted wait counts as a time-out: the caller's loop comes back at once.
  return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? -2 : -1;
}

int net_poll_items(net_poll_item* items, int n, int64_t timeout_us, int wake_handle, bool* woken) {
  constexpr int kOnStack = 64;
  pollfd local[kOnStack + 1];
  // Up to 64 items plus the wake slot fit on the stack; from 65 items on, the array comes from the
  // heap and is freed before the return.
  pollfd* p = n + 1 <= kOnStack + 1 ? local : new pollfd[static_cast<size_t>(n) + 1];
  int k = 0;
  if (wake_handle >= 0) p[k++] = pollfd{wake_handle, POLLIN, 0};
  for (int i = 0; i < n; ++i)
    p[k++] = pollfd{items[i].s, static_cast<short>(POLLIN | (items[i].want_write ? POLLOUT : 0)), 0};
  int r = poll_retry(p, static_cast<nfds_t>(k), poll_ms(timeout_us));
  // A wake handle takes slot 0 and shifts the items by one, so items[0] is then found at p[1].
  int base = wake_handle >= 0 ? 1 : 0;
  // The signal is only reported, not consumed: until net_wake_clear is called, the next wait ends
  // at once too. A wake alone gives a count of 0 with *woken true.
  if (woken) *woken = r > 0 && base && (p[0].revents & POLLIN);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    short ev = r > 0 ? p[base + i].revents : 0;
    items[i].readable = (ev & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ? 1 : 0;
    // An error or hang-up marks an item writable only if it asked to write, but readable in either
    // case; the item still counts once.
    items[i].writable = (ev & (POLLOUT | POLLERR | POLLHUP)) && items[i].want_write ? 1 : 0;
    count += items[i].readable || items[i].writable;
  }
  if (p != local) delete[] p;
  return r < 0 ? -1 : count;
}

// Non-blocking, so that neither signalling a full counter nor clearing an empty one can stall a
// thread.
int net_wake_create() { return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void net_wake_signal(int h) {
  if (h < 0) return;
  uint64_t one = 1;
  ssize_t r = write(h, &one, sizeof one);
  (void)r;  // a full counter is still signalled
}

void net_wake_clear(int h) {
  if (h < 0) return;
  uint64_t v;
  // One read resets the counter to zero, so several signals sent before it merge into one wake.
  ssize_t r = read(h, &v, sizeof v);
  (void)r;
}

void net_wake_close(int h) {
  // Descriptor 0 is accepted here, unlike in net_close, because eventfd's result does not pass
  // through off_zero.
  if (h >= 0) close(h);
}

void net_shutdown(int s) {
  if (s > 0) shutdown(s, SHUT_RDWR);
}

void net_close(int s) {
  if (s > 0) close(s);
}

uint32_t net_inet_addr(const char* text) {
  in_addr a{};
  if (!text || inet_pton(AF_INET, text, &a) != 1) return 0xFFFFFFFFu;
  return a.s_addr;
}

void net_inet_ntoa(uint32_t addr_be, char* out, int out_size) {
  in_addr a{};
  a.s_addr = addr_be;
  if (out_size <= 0) return;
  // The longest address needs 16 bytes with its terminator; text that does not fit leaves an empty
  // string.
  if (!inet_ntop(AF_INET, &a, out, static_cast<socklen_t>(out_size))) out[0] = 0;
}

uint32_t net_resolve_host(const char* name) {
  if (!name || !*name) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) return 0;
  // The address is copied out before freeaddrinfo releases the list that holds it.
  uint32_t addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(res);
  return addr;
}

bool net_host_name(char* out, int out_size) {
  if (out_size <= 0) return false;
  if (gethostname(out, static_cast<size_t>(out_size)) != 0) {
    out[0] = 0;
    return false;
  }
  // A name cut short to fit may come back without a terminator, so the last byte is set in any
  // case.
  out[out_size - 1] = 0;
  return true;
}

uint16_t net_htons(uint16_t v) { return htons(v); }
uint16_t net_ntohs(uint16_t v) { return ntohs(v); }
uint32_t net_htonl(uint32_t v) { return htonl(v); }

void net_sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace plat
