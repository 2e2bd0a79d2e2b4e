// Thread bookkeeping shared by the connection objects (internal to the network library).
#pragma once

#include <atomic>
#include <cstdint>
#include <chrono>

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

// A short spin before a receive thread's blocking wait, while traffic flows: an answer that comes
// within it is taken without the thread going to sleep and being woken again (on a virtual machine
// whose idle processors halt, each such wake-up costs tens of microseconds). It adapts: a spin that
// waited in vain makes the next ones rarer (after n misses in a row only one wait in 2^n spins, at
// most 1 in 1024), so a connection whose answers come slowly, or whose peer shares this processor
// (and cannot answer while this thread spins), soon waits as before; a spin that saw its answer
// come spins again at the next wait. One that found the answer already there proves nothing either
// way. A thread with no traffic never spins.
class A_NET_SPIN {
 public:
  static constexpr int64_t kSpinUs = 40;
  // Whether the next wait spins first: `busy` tells that the pass before it handled traffic.
  bool armed(bool busy) {
    if (!busy) return false;
    if (skip_ > 0) {
      --skip_;
      return false;
    }
    return true;
  }
  // Calls ready() (a wait that returns at once) until it returns a positive count or kSpinUs have
  // passed, and learns from it; that last count.
  template <class Ready>
  int spin(Ready ready) {
    int r = ready();
    if (r > 0) return r;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinUs);
    do {
      r = ready();
    } while (r <= 0 && std::chrono::steady_clock::now() < until);
    if (r > 0) {
      misses_ = 0;
    } else {
      misses_ = misses_ < 10 ? misses_ + 1 : 10;
      skip_ = (1 << misses_) - 1;
    }
    return r;
  }

 private:
  int32_t misses_ = 0;
  int32_t skip_ = 0;
};
