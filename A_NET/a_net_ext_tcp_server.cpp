/*
 * Gives each accepted socket its own resend peer and passes frame events through it to the user
 * callback. The hooks fill and empty the slots of peers_ as clients come and go, while reader and
 * send borrow a peer through acquire and hand it back with release. peers_mutex_ protects the
 * slots, and each peer's guard protects its ring and numbers.
 */
#include "A_NET/a_net_ext_tcp_server.h"

#include "A_NET/a_net_thread.h"
#include "platform/net.h"

// Made on the stack for one call. A null client does no harm in send, since only a_ext_receive
// calls deliver.
struct A_EXT_SERVER_LINK final : A_EXT_LINK {
  A_EXT_TCP_SERVER* server;
  A_TCP_CLIENT_ENTRY* client;  // null on a send from the caller's thread
  int32_t socket;
  A_EXT_SERVER_LINK(A_EXT_TCP_SERVER* s, A_TCP_CLIENT_ENTRY* c, int32_t sock) : server(s), client(c), socket(sock) {}
  int send_frame(const char* frame, int32_t size) override { return server->send_nowait(socket, frame, size); }
  void drop() override { server->kick(socket); }
  void deliver(int32_t size, char* data) override {
    if (server->user_) server->user_(server, client, size, data);
  }
  bool running() override { return server->state() == 1; }
  bool on_receive_thread() override { return a_net_on_receive_thread(static_cast<A_PURE_TCP_SERVER*>(server)); }
  void more_to_send() override { server->wake(); }
};

A_EXT_TCP_SERVER::~A_EXT_TCP_SERVER() {
  close();
  wait_thread_end();
}

int A_EXT_TCP_SERVER::start(uint32_t bind_addr, uint16_t port, A_EXT_TCP_SERVER_PROC proc, int32_t timeout_us,
                            int32_t ring_size) {
  // Ends an earlier run first, which frees its peers and unpack buffer before new ones are set up.
  wait_thread_end();
  ring_size_ = ring_size;
  user_ = proc;
  // Hooks, limit and buffer must be in place before the start, as the receive thread may use them
  // at once.
  set_hooks(new_client_hook, offline_hook);
  set_max_clients(A_EXT_MAX_PEERS);  // and at most A_EXT_PEER_SLOTS entries in all
  unpack_buf_ = static_cast<char*>(A_ALLOC(ANET_MAX_UNPACKED));
  if (A_PACKET_TCP_SERVER::start(bind_addr, port, reader, timeout_us)) return 1;
  A_FREE(unpack_buf_);
  unpack_buf_ = nullptr;
  return 0;
}

void A_EXT_TCP_SERVER::wait_thread_end() {
  A_PURE_TCP_SERVER::wait_thread_end();
  if (threads_running()) return;  // called on our own thread: the peers are still in use
  for (int32_t i = 0; i < A_EXT_PEER_SLOTS; ++i) free_slot(i);
  if (unpack_buf_) A_FREE(unpack_buf_);
  unpack_buf_ = nullptr;
}

int32_t A_EXT_TCP_SERVER::peer_count() {
  std::lock_guard<std::mutex> g(peers_mutex_);
  int32_t n = 0;
  for (A_EXT_PEER* p : peers_) n += p != nullptr;
  return n;
}

// The user count rises under the same mutex that free_slot takes to unlink a peer, so a peer found
// here cannot be deleted before its release.
A_EXT_PEER* A_EXT_TCP_SERVER::acquire(int32_t socket) {
  std::lock_guard<std::mutex> g(peers_mutex_);
  if (socket == 0) return nullptr;
  for (A_EXT_PEER* p : peers_) {
    if (p && p->socket == socket && !p->closing.load()) {
      p->users.fetch_add(1);
      return p;
    }
  }
  return nullptr;
}

void A_EXT_TCP_SERVER::free_slot(int32_t slot) {
  A_EXT_PEER* p;
  {
    std::lock_guard<std::mutex> g(peers_mutex_);
    p = peers_[slot];
    peers_[slot] = nullptr;
  }
  // Deleted outside the mutex, because the destructor sleeps until users is 0. A caller that still
  // holds this peer from acquire would wait forever.
  delete p;  // waits until no send uses it
}

int A_EXT_TCP_SERVER::send(int32_t socket, const void* data, int32_t length, int compress, bool wait) {
  A_EXT_PEER* peer = acquire(socket);
  if (!peer) {
    if (socket == 0) {
      a_net_print(" [error!! send to NULL socket]");
    } else {
      a_net_print(" [error!! packet data lost, 踢掉使用者 sock=%d]", socket);
      kick(socket);
    }
    return 0;
  }
  A_EXT_SERVER_LINK link(this, nullptr, socket);
  int queued = a_ext_queue(peer, link, data, length, compress);
  if (queued) {
    // Only one record goes out here and the idle ticks send up to ten each: with 12 unsent, one
    // leaves now, ten at the next tick and the last at the one after. The guard is taken after the
    // flush, which locks it itself.
    a_ext_flush(peer, link, 1);
    std::lock_guard<std::mutex> g(peer->guard);
    if (peer->has_unsent()) link.more_to_send();
  }
  // Released before the wait below, or a slow client would hold up free_slot for as long as the
  // wait lasts.
  release(peer);
  // Off the receive thread a send may wait for a slow client to take its bytes, holding no lock
  // that the receive thread needs; the receive thread never waits.
  if (queued && wait && !link.on_receive_thread()) wait_send_room(socket);
  return queued;
}

void A_EXT_TCP_SERVER::new_client_hook(A_PURE_TCP_SERVER* pure, int32_t socket) {
  auto* self = static_cast<A_EXT_TCP_SERVER*>(pure);
  for (int tries = 0; tries < 1000; ++tries) {
    {
      std::lock_guard<std::mutex> g(self->peers_mutex_);
      for (int32_t i = 0; i < A_EXT_PEER_SLOTS; ++i) {
        if (self->peers_[i] && self->peers_[i]->socket == socket) {
          // Takes the peer's guard while peers_mutex_ is held, so code holding a guard must not
          // lock peers_mutex_.
          self->peers_[i]->reset();
          a_net_print(" [new client:%d:%d]\n", i, socket);
          return;
        }
      }
      // A free slot is used only after no slot matched, which keeps a socket from having two
      // peers.
      for (int32_t i = 0; i < A_EXT_PEER_SLOTS; ++i) {
        if (!self->peers_[i]) {
          auto* p = new A_EXT_PEER;
          p->init(socket, self->ring_size_);
          self->peers_[i] = p;
          a_net_print(" [new client:%d:%d]\n", i, socket);
          return;
        }
      }
    }
    // Accepts are capped at the slot count, so a slot frees as soon as an offline client is removed.
    if (tries == 0) a_net_print("\n[too many client!!..wait for offline client]\n");
    // Sleeps with the mutex free so that a slot can be emptied meanwhile. After 1000 tries the
    // socket stays without a peer.
    plat::net_sleep_ms(1);
  }
}

void A_EXT_TCP_SERVER::offline_hook(A_PURE_TCP_SERVER* pure, int32_t socket) {
  auto* self = static_cast<A_EXT_TCP_SERVER*>(pure);
  int32_t slot = -1;
  {
    std::lock_guard<std::mutex> g(self->peers_mutex_);
    for (int32_t i = 0; i < A_EXT_PEER_SLOTS && slot < 0; ++i)
      if (self->peers_[i] && self->peers_[i]->socket == socket) slot = i;
  }
  if (slot < 0) {
    a_net_print(" [error!! client offline twice]");
    return;
  }
  self->free_slot(slot);
  a_net_print(" [client offline:%d:%d]\n", slot, socket);
}

void A_EXT_TCP_SERVER::reader(A_PACKET_TCP_SERVER* packet, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
  auto* self = static_cast<A_EXT_TCP_SERVER*>(packet);
  if (size == A_NET_OFFLINE || size == A_NET_NEW_CLIENT) {
    if (self->user_) self->user_(self, client, size, data);
    return;
  }
  A_EXT_PEER* peer = self->acquire(client->socket);
  if (!peer) {
    if (size > 0) a_net_print(" [recv offline user's message]");
    // Without a peer, messages are dropped, but the user still gets the idle tick.
    if (size == A_NET_IDLE && self->user_) self->user_(self, client, size, data);
    return;
  }
  A_EXT_SERVER_LINK link(self, client, client->socket);
  if (size == A_NET_IDLE) {
    a_ext_idle(peer, link);
    release(peer);
    if (self->user_) self->user_(self, client, size, data);
    return;
  }
  // The user callback runs inside this call with the guard free, so it may send to the same
  // socket. Unpacked data lies in the one buffer all clients share and is overwritten by a later
  // compressed message.
  a_ext_receive(peer, link, size, data, self->unpack_buf_);
  release(peer);
}
