// POSIX sockets behind a small interface, so that the network library above never includes socket
// headers. Sockets are plain ints (-1: none). Addresses are IPv4 in network byte order; ports are
// in host order unless a name says otherwise. Every wait takes a bound; sends never raise SIGPIPE.
#pragma once

#include <cstdint>

namespace plat {

// New sockets, -1 on failure. Never descriptor 0, which the layers above keep for "no socket".
int net_tcp_socket();
int net_udp_socket();

// Stream options for a connected socket: no Nagle delay, keep-alive on, and no lingering close
// (a close never blocks its caller).
void net_set_stream_options(int s);
bool net_set_blocking(int s, bool blocking);

// Binds to the address and port (port 0: the system picks one); reuse allows a quick restart.
bool net_bind(int s, uint32_t addr_be, uint16_t port, bool reuse);
bool net_listen(int s);
// The port a socket is bound to, host order; 0 when unknown.
uint16_t net_local_port(int s);
// Connects within timeout_ms; the socket is blocking again afterwards.
bool net_connect(int s, uint32_t addr_be, uint16_t port, int timeout_ms);
// Accepts one waiting connection: the new socket (blocking), or -1 when none was waiting.
int net_accept(int s, uint32_t* addr_be, uint16_t* port_be);
// True when a connected socket has already been reset or closed by its peer with nothing left
// to read (asked without waiting).
bool net_is_dead(int s);

// 1 when s becomes readable (data, end of stream or error) within timeout_us, else 0.
int net_wait_readable(int s, int64_t timeout_us);
// One wait over n sockets; readable[i] is set from the result. The number readable, -1 on error.
int net_poll_readable(const int* s, int n, uint8_t* readable, int64_t timeout_us);

// Receives: bytes (> 0), 0 on an orderly close, -1 on an error, -2 when nothing is there now.
int net_recv(int s, void* buf, int len);
int net_recv_from(int s, void* buf, int len, uint32_t* addr_be, uint16_t* port_be);
int net_send_to(int s, const void* buf, int len, uint32_t addr_be, uint16_t port);
// Waits at most timeout_ms for room, then sends what the socket takes: bytes sent (> 0),
// 0 when no room came in time, -1 on an error (a broken connection included).
int net_send_some(int s, const void* buf, int len, int timeout_ms);

// Sends what the socket takes now without waiting: bytes sent (0 when its buffer is full), -1 on
// an error (a broken connection included).
int net_send_now(int s, const void* buf, int len);
// 1 when s has room for more bytes within timeout_ms, 0 when not, -1 on an error.
int net_wait_writable(int s, int timeout_ms);
// A blocking receive that gives up after timeout_us (at least 1 ms): bytes (> 0), 0 on an orderly
// close, -1 on an error, -2 when nothing came in time. Sets the socket's receive time-out.
void net_set_recv_timeout(int s, int64_t timeout_us);
int net_recv_wait(int s, void* buf, int len);

// One wait over many sockets, with no limit on their number. want_write asks for room to send.
struct net_poll_item {
  int s;
  bool want_write;
  uint8_t readable;  // data, end of stream or an error
  uint8_t writable;
};
// The number of items ready, 0 on a time-out, -1 on an error. A wake handle (below) passed as
// wake_handle (or -1 for none) ends the wait early when it is signalled; *woken tells.
int net_poll_items(net_poll_item* items, int n, int64_t timeout_us, int wake_handle, bool* woken);

// A wake handle: another thread signals it to end a net_poll_items wait at once.
int net_wake_create();  // -1 on failure
void net_wake_signal(int h);
void net_wake_clear(int h);
void net_wake_close(int h);

// Ends both directions: a thread waiting on the socket wakes and sees the end of the stream.
void net_shutdown(int s);
void net_close(int s);

// Dotted text to address (0xFFFFFFFF when it is not an address) and back.
uint32_t net_inet_addr(const char* text);
void net_inet_ntoa(uint32_t addr_be, char* out, int out_size);
// The first IPv4 address of a host name, 0 when unknown.
uint32_t net_resolve_host(const char* name);
bool net_host_name(char* out, int out_size);

uint16_t net_htons(uint16_t v);
uint16_t net_ntohs(uint16_t v);
uint32_t net_htonl(uint32_t v);

// A real sleep, also on the headless backend: network pacing runs in wall-clock time.
void net_sleep_ms(uint32_t ms);

}  // namespace plat
