// The connection objects the game and the game-service client use: A_EXT_TCP (framing,
// compression and the resend layer, as a server or as a client) and A_PURE_TCP (framing only).
#pragma once

#include "A_NET/a_net_ext_tcp_client.h"
#include "A_NET/a_net_ext_tcp_server.h"
#include "A_NET/a_net_packet.h"
#include "A_NET/a_net_pure_tcp_server.h"

class A_EXT_TCP {
 public:
  A_EXT_TCP() = default;
  ~A_EXT_TCP();
  A_EXT_TCP(const A_EXT_TCP&) = delete;
  A_EXT_TCP& operator=(const A_EXT_TCP&) = delete;

  // Addresses in network byte order; time-out of the receive polls in microseconds.
  int start_server(uint32_t bind_addr, uint16_t port, A_EXT_TCP_SERVER_PROC proc, int32_t timeout_us,
                   int32_t ring_size);
  int start_client(uint32_t server_addr, uint16_t port, A_EXT_TCP_CLIENT_PROC proc, int32_t timeout_us,
                   int32_t ring_size);
  // Server mode: to the client on that socket; client mode: to the server (socket ignored). With
  // `wait` false the message is handed over without waiting for a slow peer to take it.
  int send(int32_t socket, const void* data, int32_t length, int compress, bool wait = true);
  // What a send with `wait` false left out: waits (holding no lock) while that peer holds more than
  // a send may leave behind; returns at once on the receive thread. 0 when the peer was given up.
  int wait_send_room(int32_t socket);
  // Client mode: receives on the calling thread while it waits for done() (see
  // A_PURE_TCP_CLIENT::receive_here); server mode: only asks done(). 1 when done() holds.
  int receive_here(const std::function<bool()>& done, int64_t timeout_us);
  int is_running();
  void close();
  void wait_thread_end();

  A_EXT_TCP_SERVER& server() { return server_; }
  A_EXT_TCP_CLIENT& client() { return client_; }
  int32_t mode() const { return mode_.load(); }

 private:
  A_EXT_TCP_SERVER server_;
  std::atomic<int32_t> mode_{0};  // 1 server, 0 client
  A_EXT_TCP_CLIENT client_;
};

class A_PURE_TCP {
 public:
  A_PURE_TCP() = default;
  ~A_PURE_TCP();
  A_PURE_TCP(const A_PURE_TCP&) = delete;
  A_PURE_TCP& operator=(const A_PURE_TCP&) = delete;

  int start_client(uint32_t server_addr, uint16_t port, A_PACKET_TCP_CLIENT_PROC proc, int32_t timeout_us);
  int send(int32_t socket, const void* data, int32_t length, int compress);
  int is_running();
  void close();
  void wait_thread_end();

  A_PACKET_TCP_CLIENT& client() { return client_; }

 private:
  A_PACKET_TCP_SERVER server_;
  std::atomic<int32_t> mode_{0};
  A_PACKET_TCP_CLIENT client_;
};
