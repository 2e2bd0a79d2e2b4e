// The accounted allocator: counters, exit reports, double frees and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "a_lib/a_util.h"
#include "a_lib/a_wingdi.h"
#include "platform/platform.h"

namespace {

// This program also runs under ThreadSanitizer (label tsan), for the threads that allocate and
// free together; there the size test is left to the other builds (the sanitizer's allocator takes
// a minute over 2.5 GiB), and the race of two frees runs fewer rounds.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::clear_message_boxes(); }
  static bool box_shown(const std::string& caption) {
    for (const auto& b : plat::message_boxes())
      if (b.caption == caption) return true;
    return false;
  }
};

TEST_F(MemoryTest, BalancedRunReportsNothingAndLeftBlockIsReported) {
  void* a = A_ALLOC(40);
  void* b = A_ALLOC(0);  // a zero-size block is a real, distinct, counted block
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  EXPECT_EQ(A_FREE(b), 1);

  A_MEM_COUNTERS c = a_mem_counters();
  a_mem_report();
  auto boxes = plat::message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "alloc_sum != free_sum");
  EXPECT_EQ(boxes[0].text, "alloc_count=" + std::to_string(c.alloc_count) +
                               "\nfree_count=" + std::to_string(c.alloc_count - 1));
  EXPECT_EQ(boxes[1].caption, "alloc_size != free_size");
  EXPECT_EQ(c.alloc_size - c.free_size, 48);  // the block's size plus its counted header

  EXPECT_EQ(A_FREE(a), 1);
  plat::clear_message_boxes();
  a_mem_report();
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(MemoryTest, ReallocCountsTheGrowth) {
  A_MEM_COUNTERS before = a_mem_counters();
  char* p = static_cast<char*>(A_ALLOC(100));
  for (int i = 0; i < 100; ++i) p[i] = static_cast<char>(i);
  char* q = static_cast<char*>(A_REALLOC(p, 300));
  ASSERT_NE(q, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(q[i], static_cast<char>(i));
  EXPECT_EQ(a_block_size(q), 300);
  A_MEM_COUNTERS mid = a_mem_counters();
  EXPECT_EQ(mid.alloc_count - before.alloc_count, 1);
  EXPECT_EQ(A_FREE(q), 1);
  A_MEM_COUNTERS after = a_mem_counters();
  EXPECT_EQ(after.alloc_size - before.alloc_size, 308);
  EXPECT_EQ(after.free_size - before.free_size, 308);
}

TEST_F(MemoryTest, SecondFreeIsRefusedAndCountedOnce) {
  void* keep = A_ALLOC(8);  // so the live count stays above 0
  void* p = A_ALLOC(16);
  A_MEM_COUNTERS before = a_mem_counters();
  EXPECT_EQ(A_FREE(p), 1);
  EXPECT_EQ(A_FREE(p), 0);
  EXPECT_TRUE(box_shown("free unknown memory"));
  A_MEM_COUNTERS after = a_mem_counters();
  EXPECT_EQ(after.free_count - before.free_count, 1);
  EXPECT_EQ(A_FREE(keep), 1);
}

TEST_F(MemoryTest, ConcurrentAllocFreeReallocKeepExactTotals) {
  A_MEM_COUNTERS before = a_mem_counters();
  constexpr int kThreads = 8, kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      std::vector<void*> mine;
      for (int i = 0; i < kRounds; ++i) {
        void* p = A_ALLOC((i * 7 + t) % 97);
        if (i % 3 == 0) p = A_REALLOC(p, (i % 50) + 10);
        mine.push_back(p);
        if (mine.size() > 16) {
          A_FREE(mine.front());
          mine.erase(mine.begin());
        }
      }
      for (void* p : mine) A_FREE(p);
    });
  }
  for (auto& th : threads) th.join();
  A_MEM_COUNTERS after = a_mem_counters();
  EXPECT_EQ(after.alloc_count - before.alloc_count, kThreads * kRounds);
  EXPECT_EQ(after.free_count - before.free_count, kThreads * kRounds);
  EXPECT_EQ(after.alloc_size - before.alloc_size, after.free_size - before.free_size);
  EXPECT_EQ(after.live_block_count, before.live_block_count);
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(MemoryTest, TotalsKeepCountingPastTwoGibibytes) {
  // A long session moves more than 2 GiB through the allocator; the totals must not wrap.
  if (kThreadSanitizer) GTEST_SKIP() << "sizes only, no threads: run in the other builds";
  A_MEM_COUNTERS before = a_mem_counters();
  constexpr int32_t kBlock = 64 * 1024 * 1024;
  constexpr int kRounds = 40;  // 2.5 GiB, never touched, so the heap hands it out cheaply
  for (int i = 0; i < kRounds; ++i) {
    void* p = A_ALLOC(kBlock);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(A_FREE(p), 1);
  }
  A_MEM_COUNTERS after = a_mem_counters();
  const int64_t moved = int64_t(kRounds) * (kBlock + A_ALLOC_HEADER_COUNTED);
  EXPECT_EQ(int64_t(after.alloc_size) - int64_t(before.alloc_size), moved);
  EXPECT_EQ(int64_t(after.free_size) - int64_t(before.free_size), moved);
  a_mem_report();
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(MemoryTest, TwoThreadsFreeingOneBlockReleaseItOnce) {
  void* keep = A_ALLOC(8);  // so the live count stays above 0
  constexpr int kRounds = kThreadSanitizer ? 60 : 500;
  std::atomic<void*> block{nullptr};
  std::atomic<int> round{0}, arrived{0}, released{0}, finished{0};
  auto worker = [&] {
    for (int r = 1; r <= kRounds; ++r) {
      while (round.load() < r) std::this_thread::yield();
      arrived.fetch_add(1);
      while (arrived.load() < 2 * r) {  // both threads start their free together
      }
      released.fetch_add(A_FREE(block.load()));
      finished.fetch_add(1);
    }
  };
  std::thread a(worker), b(worker);
  for (int r = 1; r <= kRounds; ++r) {
    block = A_ALLOC(24);
    round = r;
    while (finished.load() < 2 * r) std::this_thread::yield();
  }
  a.join();
  b.join();
  EXPECT_EQ(released.load(), kRounds);
  EXPECT_EQ(A_FREE(keep), 1);
}

TEST_F(MemoryTest, ReportWaitsForSpawnedThreads) {
  static std::atomic<bool> finished{false};
  static void* block = nullptr;
  finished = false;
  block = A_ALLOC(32);
  int32_t threads_before = a_thread_count.load();
  ASSERT_GE(a_spawn_thread(
                [](void*) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  A_FREE(block);
                  finished = true;
                  a_end_thread();
                },
                nullptr),
            0);
  a_mem_report();  // must not report the block the thread is about to free
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(a_thread_count.load(), threads_before);
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST(LockTest, MutualExclusionUnderContention) {
  A_LOCK lock;
  long counter = 0;  // deliberately not atomic: the lock alone must protect it
  constexpr int kThreads = 8, kRounds = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        lock.lock();
        EXPECT_EQ(lock.held(), 1);
        long v = counter;
        if (i % 50 == 0) std::this_thread::yield();
        counter = v + 1;
        lock.unlock();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, kThreads * kRounds);
  EXPECT_EQ(lock.entries(), kThreads * kRounds);
  EXPECT_EQ(lock.waiters(), 0);
  EXPECT_EQ(lock.held(), 0);
}

}  // namespace
