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
