/*
 * Runs procedures on platform threads, counting each from before its start until it ends.
 */
#include "a_lib/a_wingdi.h"

#include "platform/platform.h"

std::atomic<int32_t> a_thread_count{0};

namespace {
// Keeps a thread that called a_end_thread from being uncounted again in thread_main.
thread_local bool t_ended = false;

struct SpawnArgs {
  void (*proc)(void*);
  void* arg;
};

void thread_main(void* p) {
  SpawnArgs a = *static_cast<SpawnArgs*>(p);
  delete static_cast<SpawnArgs*>(p);
  a.proc(a.arg);
  if (!t_ended) a_thread_count.fetch_sub(1);
}

std::atomic<int64_t> g_next_id{1};
}  // namespace

int64_t a_spawn_thread(void (*proc)(void*), void* arg, bool awaited) {
  auto* a = new SpawnArgs{proc, arg};
  // Counted before the start, or a quick thread could take the total below zero.
  a_thread_count.fetch_add(1);
  if (!plat::start_thread(thread_main, a, awaited)) {
    a_thread_count.fetch_sub(1);
    delete a;
    return -1;
  }
  return g_next_id.fetch_add(1);
}

void a_end_thread() {
  if (!t_ended) {
    t_ended = true;
    a_thread_count.fetch_sub(1);
  }
}
