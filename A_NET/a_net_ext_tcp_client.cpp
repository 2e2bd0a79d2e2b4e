#include "A_NET/a_net_ext_tcp_client.h"

#include "A_NET/a_net_thread.h"

struct A_EXT_CLIENT_LINK final : A_EXT_LINK {
  A_EXT_TCP_CLIENT* client;
  explicit A_EXT_CLIENT_LINK(A_EXT_TCP_CLIENT* c) : client(c) {}
  int send_frame(const char* frame, int32_t size) override { return client->send_nowait(frame, size); }
  void drop() override { client->drop(); }
  void deliver(int32_t size, char* data) override {
    if (client->user_) client->user_(client, size, data);
  }
  bool running() override { return client->state() == 1; }
  bool on_receive_thread() override { return a_net_on_receive_thread(static_cast<A_PURE_TCP_CLIENT*>(client)); }
  void more_to_send() override { client->wake(); }
};

A_EXT_TCP_CLIENT::~A_EXT_TCP_CLIENT() {
  close();
  wait_thread_end();
}

int A_EXT_TCP_CLIENT::start(uint32_t server_addr, uint16_t port, A_EXT_TCP_CLIENT_PROC proc, int32_t timeout_us,
                            int32_t ring_size) {
  wait_thread_end();
  user_ = proc;
  // The peer exists before the receive thread can hand over the first message.
  auto* p = new A_EXT_PEER;
  p->init(0, ring_size);
  {
    std::lock_guard<std::mutex> g(peer_mutex_);
    peer_ = p;
  }
  unpack_buf_ = static_cast<char*>(A_ALLOC(ANET_MAX_UNPACKED));
  if (A_PACKET_TCP_CLIENT::start(server_addr, port, reader, timeout_us)) return 1;
  free_peer();
  return 0;
}

void A_EXT_TCP_CLIENT::wait_thread_end() {
  A_PURE_TCP_CLIENT::wait_thread_end();
  if (threads_running()) return;  // called on our own thread: the peer is still in use
  free_peer();
}

void A_EXT_TCP_CLIENT::free_peer() {
  A_EXT_PEER* p;
  {
    std::lock_guard<std::mutex> g(peer_mutex_);
    p = peer_;
    peer_ = nullptr;
  }
  delete p;  // waits until no send uses it
  if (unpack_buf_) A_FREE(unpack_buf_);
  unpack_buf_ = nullptr;
}

bool A_EXT_TCP_CLIENT::has_peer() {
  std::lock_guard<std::mutex> g(peer_mutex_);
  return peer_ != nullptr;
}

A_EXT_PEER* A_EXT_TCP_CLIENT::acquire() {
  std::lock_guard<std::mutex> g(peer_mutex_);
  if (!peer_ || peer_->closing.load()) return nullptr;
  peer_->users.fetch_add(1);
  return peer_;
}

int A_EXT_TCP_CLIENT::send(const void* data, int32_t length, int compress, bool wait) {
  if (state() != 1) return 0;
  A_EXT_PEER* peer = acquire();
  if (!peer) return 0;
  A_EXT_CLIENT_LINK link(this);
  int queued = a_ext_queue(peer, link, data, length, compress);
  if (queued && a_ext_flush(peer, link, 10) < 0) {
    // The connection could not take the frame: give it up, the user then sees -1.
    a_net_print("線路狀況太差, 離線\n");
    drop();
  }
  peer->users.fetch_sub(1);
  // Off the receive thread, wait (holding no lock) until the socket took the bytes, as a blocking
  // send would; a server that takes nothing for the send time-out is given up.
  if (queued && wait && !link.on_receive_thread() && !wait_send_room()) a_net_print("線路狀況太差, 離線\n");
  return queued;
}

void A_EXT_TCP_CLIENT::reader(A_PACKET_TCP_CLIENT* packet, int32_t size, char* data) {
  auto* self = static_cast<A_EXT_TCP_CLIENT*>(packet);
  if (size == A_NET_OFFLINE) {
    if (self->user_) self->user_(self, size, data);
    return;
  }
  A_EXT_PEER* peer = self->acquire();
  if (!peer) return;
  A_EXT_CLIENT_LINK link(self);
  if (size == A_NET_IDLE) {
    a_ext_idle(peer, link);
    peer->users.fetch_sub(1);
    if (self->user_) self->user_(self, size, data);
    return;
  }
  a_ext_receive(peer, link, size, data, self->unpack_buf_);
  peer->users.fetch_sub(1);
}
