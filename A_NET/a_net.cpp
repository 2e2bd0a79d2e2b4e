/*
 * Routes each call to either the server or the client half by reading mode_, which the start calls
 * set. Sends, waits, closing and state queries then follow that choice, so a start has to come
 * before them. The work itself is done in the halves; apart from mode_ no state is kept here.
 */
#include "A_NET/a_net.h"

#include "A_NET/a_net_thread.h"

// ---- A_EXT_TCP ---------------------------------------------------------------------------------

A_EXT_TCP::~A_EXT_TCP() {
  // Closes and waits for the half that mode_ selects; the other is shut down by its own destructor
  // when the members go.
  close();
  wait_thread_end();
}

int A_EXT_TCP::start_server(uint32_t bind_addr, uint16_t port, A_EXT_TCP_SERVER_PROC proc, int32_t timeout_us,
                            int32_t ring_size) {
  // Set before the start, because a callback on the receive thread may call send before start
  // returns and would otherwise reach client_. A failed start leaves the mode at 1.
  mode_.store(1);
  return server_.start(bind_addr, port, proc, timeout_us, ring_size);
}

int A_EXT_TCP::start_client(uint32_t server_addr, uint16_t port, A_EXT_TCP_CLIENT_PROC proc, int32_t timeout_us,
                            int32_t ring_size) {
  mode_.store(0);
  return client_.start(server_addr, port, proc, timeout_us, ring_size);
}

int A_EXT_TCP::send(int32_t socket, const void* data, int32_t length, int compress, bool wait) {
  if (mode_.load() == 1) return server_.send(socket, data, length, compress, wait);
  return client_.send(data, length, compress, wait);
}

int A_EXT_TCP::wait_send_room(int32_t socket) {
  if (mode_.load() == 1) {
    if (a_net_on_receive_thread(static_cast<A_PURE_TCP_SERVER*>(&server_))) return 1;
    return server_.wait_send_room(socket);
  }
  if (a_net_on_receive_thread(static_cast<A_PURE_TCP_CLIENT*>(&client_))) return 1;
  return client_.wait_send_room();
}

int A_EXT_TCP::receive_here(const std::function<bool()>& done, int64_t timeout_us) {
  // In server mode timeout_us is ignored and done() is asked once, so a 0 can come back at once
  // and the caller has to repeat the call itself.
  return mode_.load() == 1 ? (done() ? 1 : 0) : client_.receive_here(done, timeout_us);
}

int A_EXT_TCP::is_running() { return (mode_.load() == 1 ? server_.state() : client_.state()) == 1; }

void A_EXT_TCP::close() {
  if (mode_.load() == 1)
    server_.close();
  else
    client_.close();
}

void A_EXT_TCP::wait_thread_end() {
  if (mode_.load() == 1)
    server_.wait_thread_end();
  else
    client_.wait_thread_end();
}

// ---- A_PURE_TCP --------------------------------------------------------------------------------

A_PURE_TCP::~A_PURE_TCP() {
  close();
  wait_thread_end();
}

int A_PURE_TCP::start_client(uint32_t server_addr, uint16_t port, A_PACKET_TCP_CLIENT_PROC proc, int32_t timeout_us) {
  mode_.store(0);
  return client_.start(server_addr, port, proc, timeout_us);
}

int A_PURE_TCP::send(int32_t socket, const void* data, int32_t length, int compress) {
  if (mode_.load() == 1) return server_.send(socket, data, length, compress);
  return client_.send(data, length, compress);
}

int A_PURE_TCP::is_running() { return (mode_.load() == 1 ? server_.state() : client_.state()) == 1; }

void A_PURE_TCP::close() {
  if (mode_.load() == 1)
    server_.close();
  else
    client_.close();
}

void A_PURE_TCP::wait_thread_end() {
  if (mode_.load() == 1)
    server_.wait_thread_end();
  else
    client_.wait_thread_end();
}
