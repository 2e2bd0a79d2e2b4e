// Worker threads of the base library, counted so the exit checks can wait for them.
// (The window, display mode, back buffer and movies join this header with the window layer.)
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> a_thread_count;

// Starts proc(arg) on a new thread and counts it; the thread's id, or -1 when none could start.
int64_t a_spawn_thread(void (*proc)(void*), void* arg);
// Called by a spawned procedure as it finishes: uncounts the thread. A procedure that returns
// without calling it is uncounted on return.
void a_end_thread();
