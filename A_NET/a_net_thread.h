// Thread bookkeeping shared by the connection objects (internal to the network library).
#pragma once

#include <atomic>
#include <cstdint>

// Marks the calling thread as one of obj's threads, so that obj's wait_thread_end called from a
// callback on it can tell that it would wait for itself.
void a_net_set_own_thread(const void* obj);
bool a_net_on_own_thread(const void* obj);
// Marks the calling thread as obj's receive thread, the one that must never wait on a peer.
void a_net_set_receive_thread(const void* obj);
bool a_net_on_receive_thread(const void* obj);

// The last act of an object's thread: uncounts the thread, then clears its flag bit (after that the
// object may be freed by the thread waiting for it).
void a_end_thread_flag(std::atomic<uint8_t>& flags, uint8_t bit);

// Waits in 10 ms steps until every flag bit is clear, with the console lines of a long wait.
void a_wait_thread_flags(const std::atomic<uint8_t>& flags);

// For the scope of a user thread receiving in an object's place (A_PURE_TCP_CLIENT::receive_here):
// the thread counts as that object's own and receive thread, as the thread it stands in for.
class A_NET_STAND_IN {
 public:
  explicit A_NET_STAND_IN(const void* obj);
  ~A_NET_STAND_IN();
  A_NET_STAND_IN(const A_NET_STAND_IN&) = delete;
  A_NET_STAND_IN& operator=(const A_NET_STAND_IN&) = delete;

 private:
  const void* own_;
  const void* receive_;
};
