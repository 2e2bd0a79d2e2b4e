// Base library services shared by everything above: the accounted allocator and its exit checks,
// the sleeping lock, the log file, Big5-aware string helpers, key=value settings, file-system
// operations and the one entry point to compression.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// ---- Accounted memory --------------------------------------------------------------------------

// Every block carries this header in front of the caller's bytes. It is counted as 8 bytes in the
// totals; in memory it is padded to 16 so the caller's address keeps 16-byte alignment.
struct A_ALLOC_HEADER {
  int32_t guard;  // 0xAAAA while live, 0 once freed
  int32_t size;   // the size the caller asked for
};
constexpr int32_t A_ALLOC_GUARD = 0xAAAA;
constexpr int32_t A_ALLOC_HEADER_COUNTED = 8;

void* a_alloc(int32_t size, const char* file, int line);
int a_free1(void* p, const char* file, int line);
void* a_realloc1(void* p, int32_t size, const char* file, int line);
int32_t a_block_size(void* p);

#define A_ALLOC(size) a_alloc((size), __FILE__, __LINE__)
#define A_FREE(p) a_free1((p), __FILE__, __LINE__)
#define A_REALLOC(p, size) a_realloc1((p), (size), __FILE__, __LINE__)

struct A_MEM_COUNTERS {
  int32_t live_block_count;
  int32_t alloc_count;
  int32_t free_count;
  // Byte totals pass 2 GiB in a long session.
  int64_t alloc_size;
  int64_t free_size;
};
A_MEM_COUNTERS a_mem_counters();

// The three exit checks. They run from the C runtime's at-exit list once registered; tests call
// them directly. Each only reports (message boxes) and changes nothing.
void a_mem_report();
void a_file_check();
void a_pic_check();
// Registration of the file and picture checks, done by the first open / first owned frame.
void a_register_file_check();
void a_register_pic_check();
// Picture load and free counters, kept by the picture sets.
extern std::atomic<int32_t> picload_count;
extern std::atomic<int32_t> picfree_count;
// How long the memory report waits for worker threads before it reports anyway.
constexpr uint32_t A_EXIT_THREAD_WAIT_MS = 5000;

// ---- Locks -------------------------------------------------------------------------------------

// A sleeping, non-re-entrant lock. The three counters keep their meaning; mutual exclusion comes
// from an atomic exchange on `held`.
class A_LOCK {
 public:
  A_LOCK() { init(); }
  void init();
  void lock();
  void unlock();
  int32_t held() const { return held_.load(std::memory_order_acquire); }
  int32_t entries() const { return entries_.load(std::memory_order_relaxed); }
  int32_t waiters() const { return waiters_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> held_{0};
  std::atomic<int32_t> entries_{0};
  std::atomic<int32_t> waiters_{0};
};

// Holds an A_LOCK for one scope.
class A_LOCK_GUARD {
 public:
  explicit A_LOCK_GUARD(A_LOCK& l) : l_(l) { l_.lock(); }
  ~A_LOCK_GUARD() { l_.unlock(); }
  A_LOCK_GUARD(const A_LOCK_GUARD&) = delete;
  A_LOCK_GUARD& operator=(const A_LOCK_GUARD&) = delete;

 private:
  A_LOCK& l_;
};

// ---- Log and strings ---------------------------------------------------------------------------

// Appends one line to "log.txt" in the writable folder; every line ends in CR LF. With the setting
// LR_LOG_TIME=1 a line starts with the milliseconds since the first line was written.
void a_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Big5: a byte of 0x80 or more begins a two-byte character; a lead byte followed by the NUL ends
// the string. Bytes are always taken as unsigned.
inline bool a_is_lead(unsigned char c) { return c >= 0x80; }

char* a_upper(char* s);
int a_trim(char* dest, const char* src);
char* a_reverse_string(char* s);

// Copies at most dest_size - 1 bytes of src, never leaving a lone lead byte at the end, and
// always terminates. Returns the length written.
int a_copy_cut(char* dest, int dest_size, const char* src);
// The largest length <= max_len at which s can be cut without splitting a two-byte character.
int a_cut_length(const char* s, int max_len);

// ---- Key=value store ---------------------------------------------------------------------------

class A_KEY_VALUE {
 public:
  A_KEY_VALUE() = default;
  ~A_KEY_VALUE() { free(); }
  A_KEY_VALUE(const A_KEY_VALUE&) = delete;
  A_KEY_VALUE& operator=(const A_KEY_VALUE&) = delete;

  void free();
  int load(const char* file_name);
  int set(const char* key, const char* value);
  int remove(const char* key);
  // Copies the value into out (at most out_size - 1 bytes, cut at a character boundary).
  int get(const char* key, char* out, int out_size) const;

  int32_t capacity() const { return capacity_; }
  int32_t used() const { return used_; }

 private:
  int32_t find(const char* trimmed_key) const;  // offset of the record, or -1
  char* buffer_ = nullptr;
  int32_t capacity_ = 0;
  int32_t used_ = 0;
};

// ---- Files and folders -------------------------------------------------------------------------

// Names go through the platform's resolver (backslashes, any letter case).
int a_file_exists(const char* path);
int a_delete_file(const char* path);
void a_make_dirs(const char* path);
void a_nop();

// ---- Compression -------------------------------------------------------------------------------

// zlib's compress2 / uncompress under the one compression lock; zlib's result code.
int a_compress(unsigned char* dest, unsigned long* dest_len, const unsigned char* src, unsigned long src_len,
               int level);
int a_uncompress(unsigned char* dest, unsigned long* dest_len, const unsigned char* src, unsigned long src_len);
