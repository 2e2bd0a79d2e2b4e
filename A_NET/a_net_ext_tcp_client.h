// The resend layer's client: one peer for its one connection.
#pragma once

#include "A_NET/a_net_ext_tcp_common.h"

class A_EXT_TCP_CLIENT;
using A_EXT_TCP_CLIENT_PROC = void (*)(A_EXT_TCP_CLIENT* client, int32_t size, char* data);

class A_EXT_TCP_CLIENT : public A_PACKET_TCP_CLIENT {
 public:
  A_EXT_TCP_CLIENT() = default;
  ~A_EXT_TCP_CLIENT() override;

  int start(uint32_t server_addr, uint16_t port, A_EXT_TCP_CLIENT_PROC proc, int32_t timeout_us, int32_t ring_size);
  // Queues one message and sends what is due (up to ten records). 1 when queued. Off the receive
  // thread it then waits until the socket took the bytes, unless `wait` is false (the caller then
  // waits with wait_send_room once it holds no lock of its own).
  int send(const void* data, int32_t length, int compress, bool wait = true);
  // Waits for the thread, then frees the peer.
  void wait_thread_end();
  bool has_peer();

 private:
  friend struct A_EXT_CLIENT_LINK;
  static void reader(A_PACKET_TCP_CLIENT* client, int32_t size, char* data);
  A_EXT_PEER* acquire();
  void free_peer();

  A_EXT_TCP_CLIENT_PROC user_ = nullptr;
  A_EXT_PEER* peer_ = nullptr;
  std::mutex peer_mutex_;
  char* unpack_buf_ = nullptr;  // receive thread only
};
