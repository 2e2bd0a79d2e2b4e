// The resend layer's server: one peer (send ring and sequence numbers) per accepted client.
#pragma once

#include "A_NET/a_net_ext_tcp_common.h"

class A_EXT_TCP_SERVER;
using A_EXT_TCP_SERVER_PROC = void (*)(A_EXT_TCP_SERVER* server, A_TCP_CLIENT_ENTRY* client, int32_t size,
                                       char* data);

class A_EXT_TCP_SERVER : public A_PACKET_TCP_SERVER {
 public:
  A_EXT_TCP_SERVER() = default;
  ~A_EXT_TCP_SERVER() override;

  int start(uint32_t bind_addr, uint16_t port, A_EXT_TCP_SERVER_PROC proc, int32_t timeout_us, int32_t ring_size);
  // Queues one message for the client on that socket and sends what is due. 1 when queued. Off
  // the receive thread it then waits (holding no lock) while the client holds too much, unless
  // `wait` is false: the caller then waits with wait_send_room once it holds no lock of its own.
  int send(int32_t socket, const void* data, int32_t length, int compress, bool wait = true);
  // Waits for the threads, then frees every peer.
  void wait_thread_end();
  int32_t peer_count();

 private:
  friend struct A_EXT_SERVER_LINK;
  static void reader(A_PACKET_TCP_SERVER* server, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data);
  static void new_client_hook(A_PURE_TCP_SERVER* server, int32_t socket);
  static void offline_hook(A_PURE_TCP_SERVER* server, int32_t socket);
  // The peer of a socket, marked in use (release() after), or null.
  A_EXT_PEER* acquire(int32_t socket);
  static void release(A_EXT_PEER* peer) { peer->users.fetch_sub(1); }
  void free_slot(int32_t slot);

  A_EXT_TCP_SERVER_PROC user_ = nullptr;
  A_EXT_PEER* peers_[A_EXT_PEER_SLOTS] = {};
  std::mutex peers_mutex_;
  int32_t ring_size_ = 0;
  char* unpack_buf_ = nullptr;  // receive thread only
};
