#include "a_lib/a_util.h"

#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "a_lib/a_file.h"
#include "a_lib/a_wingdi.h"
#include "platform/input.h"
#include "platform/platform.h"

// ---- Accounted memory --------------------------------------------------------------------------

namespace {

// The header in memory is padded to 16 bytes so the caller's address keeps the heap's alignment;
// the totals still count 8 bytes per block.
constexpr size_t kHeaderSpace = 16;
static_assert(sizeof(A_ALLOC_HEADER) == 8);

// One lock for every counter update keeps the totals exact against concurrent alloc, free and
// realloc; the heap calls themselves need no lock.
A_LOCK& counter_lock() {
  static A_LOCK lock;
  return lock;
}

A_MEM_COUNTERS g_mem{};
std::atomic<bool> g_mem_report_registered{false};
std::atomic<bool> g_file_check_registered{false};
std::atomic<bool> g_pic_check_registered{false};

#ifndef NDEBUG
// A debug build also keeps the set of live blocks, so a second free of a reused address is caught
// even when the guard word happens to look valid again.
std::mutex g_live_mutex;
std::unordered_set<void*>& live_set() {
  static auto* s = new std::unordered_set<void*>();
  return *s;
}
#endif

A_ALLOC_HEADER* header_of(void* p) {
  return reinterpret_cast<A_ALLOC_HEADER*>(static_cast<char*>(p) - kHeaderSpace);
}

void box_printf(const char* caption, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void box_printf(const char* caption, const char* fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  plat::message_box(caption, text);
}

bool guard_ok(void* p) {
#ifndef NDEBUG
  {
    std::lock_guard<std::mutex> g(g_live_mutex);
    if (!live_set().count(p)) return false;
  }
#endif
  return header_of(p)->guard == A_ALLOC_GUARD;
}

}  // namespace

std::atomic<int32_t> picload_count{0};
std::atomic<int32_t> picfree_count{0};

void* a_alloc(int32_t size, const char* file, int line) {
  if (size < 0) size = 0;
  char* block = static_cast<char*>(std::malloc(kHeaderSpace + static_cast<size_t>(size)));
  if (!block) {
    int32_t an, ac;
    {
      A_LOCK_GUARD g(counter_lock());
      an = g_mem.live_block_count;
      ac = g_mem.alloc_count;
    }
    box_printf("alloc failure", "size=%d an=%d as=%d", size, an, ac);
    std::printf("alloc fail in %s %d\n", file, line);
    a_log("error!! a_alloc(%d,%s,%d)", size, file, line);
    return nullptr;
  }
  auto* h = reinterpret_cast<A_ALLOC_HEADER*>(block);
  h->guard = A_ALLOC_GUARD;
  h->size = size;
  void* user = block + kHeaderSpace;
  {
    A_LOCK_GUARD g(counter_lock());
    g_mem.live_block_count += 1;
    g_mem.alloc_count += 1;
    g_mem.alloc_size += size + A_ALLOC_HEADER_COUNTED;
  }
#ifndef NDEBUG
  {
    std::lock_guard<std::mutex> g(g_live_mutex);
    live_set().insert(user);
  }
#endif
  if (!g_mem_report_registered.exchange(true)) std::atexit(a_mem_report);
  return user;
}

int a_free1(void* p, const char* file, int line) {
  // The check and the release are one step, so of two threads freeing one block only one wins.
  bool released = false;
  A_ALLOC_HEADER* h = p ? header_of(p) : nullptr;
  if (p) {
    A_LOCK_GUARD g(counter_lock());
    if (g_mem.live_block_count > 0 && guard_ok(p)) {
      g_mem.free_size += h->size + A_ALLOC_HEADER_COUNTED;
      g_mem.free_count += 1;
      g_mem.live_block_count -= 1;
#ifndef NDEBUG
      {
        std::lock_guard<std::mutex> live(g_live_mutex);
        live_set().erase(p);
      }
#endif
      h->guard = 0;
      released = true;
    }
  }
  if (!released) {
    box_printf("free unknown memory", "ptr:%lx", reinterpret_cast<unsigned long>(p));
    std::printf("free fail in %s %d size:%d\n", file, line, p ? a_block_size(p) : 0);
    a_log("error!! a_free1(%lx,%s,%d) size:%d", reinterpret_cast<unsigned long>(p), file, line,
          p ? a_block_size(p) : 0);
    return 0;
  }
  std::free(h);
  return 1;
}

void* a_realloc1(void* p, int32_t size, const char* file, int line) {
  if (!p) return nullptr;
  if (size < 0) size = 0;
  A_ALLOC_HEADER* h = header_of(p);
  int32_t old_size = h->size;
  void* user = nullptr;
  {
#ifndef NDEBUG
    // Released before the counter lock is taken: a_free1 takes the two in the other order.
    std::lock_guard<std::mutex> live_guard(g_live_mutex);
#endif
    char* block = static_cast<char*>(std::realloc(h, kHeaderSpace + static_cast<size_t>(size)));
    if (block) {
      reinterpret_cast<A_ALLOC_HEADER*>(block)->size = size;
      user = block + kHeaderSpace;
#ifndef NDEBUG
      live_set().erase(p);
      live_set().insert(user);
#endif
    }
  }
  if (!user) {
    std::printf("realloc fail in %s %d\n", file, line);
    a_log("error!! a_realloc1(%lx,%d,%s,%d)", reinterpret_cast<unsigned long>(p), size, file, line);
    return nullptr;
  }
  {
    A_LOCK_GUARD g(counter_lock());
    g_mem.alloc_size += size - old_size;
  }
  return user;
}

int32_t a_block_size(void* p) {
  if (!p || !guard_ok(p)) {
    box_printf("unknown memory block", "ptr:%lx", reinterpret_cast<unsigned long>(p));
    return 0;
  }
  return header_of(p)->size;
}

A_MEM_COUNTERS a_mem_counters() {
  A_LOCK_GUARD g(counter_lock());
  return g_mem;
}

void a_mem_report() {
  // Worker threads may still free blocks; wait for them, but never for ever.
  uint64_t start = plat::real_ms();
  while (a_thread_count.load() != 0 && plat::real_ms() - start < A_EXIT_THREAD_WAIT_MS) {
    struct timespec ts = {0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  if (int32_t left = a_thread_count.load()) {
    a_log("exit report: %d worker thread(s) still running", left);
    std::fprintf(stderr, "exit report: %d worker thread(s) still running\n", left);
  }
  A_MEM_COUNTERS c = a_mem_counters();
  if (c.alloc_count != c.free_count)
    box_printf("alloc_sum != free_sum", "alloc_count=%d\nfree_count=%d", c.alloc_count, c.free_count);
  if (c.alloc_size != c.free_size)
    box_printf("alloc_size != free_size", "alloc_size=%lld\nfree_size=%lld", static_cast<long long>(c.alloc_size),
               static_cast<long long>(c.free_size));
}

void a_file_check() {
  extern int32_t a_open_file_count();
  if (a_open_file_count() != 0) plat::message_box("error", "Some file is not close");
}

void a_pic_check() {
  int32_t l = picload_count.load(), f = picfree_count.load();
  if (l != f) box_printf("a_pic_load_count != free_count !!", "picload_count=%d\npicfree_count=%d", l, f);
}

void a_register_file_check() {
  if (!g_file_check_registered.exchange(true)) std::atexit(a_file_check);
}

void a_register_pic_check() {
  if (!g_pic_check_registered.exchange(true)) std::atexit(a_pic_check);
}

// ---- Locks -------------------------------------------------------------------------------------

void A_LOCK::init() {
  held_.store(0);
  entries_.store(0);
  waiters_.store(0);
}

void A_LOCK::lock() {
  waiters_.fetch_add(1);
  for (;;) {
    int32_t expected = 0;
    if (held_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) break;
    // Never spin: at least 1 ms, one more for every ten waiters.
    uint32_t ms = static_cast<uint32_t>(waiters_.load() / 10 + 1);
    struct timespec ts = {0, static_cast<long>(ms) * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  waiters_.fetch_sub(1);
  entries_.fetch_add(1);
}

void A_LOCK::unlock() { held_.fetch_sub(1, std::memory_order_release); }

// ---- Log and strings ---------------------------------------------------------------------------

void a_log(const char* format, ...) {
  static std::mutex log_mutex;
  // With LR_LOG_TIME=1 each line starts with the milliseconds since the program's first log line
  // (for following several machines' logs side by side); the line itself is unchanged.
  static const bool timed = [] {
    const char* v = std::getenv("LR_LOG_TIME");
    return v && std::strcmp(v, "1") == 0;
  }();
  static const uint64_t started = plat::real_ms();
  char line[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  plat::input_script_note(line);
  std::lock_guard<std::mutex> g(log_mutex);
  // The file stays open between lines (a busy game logs several lines a day); it is opened again
  // when the writable folder changes or the file was removed under it, and each line is flushed,
  // so a reader or a crash sees every line written.
  static FILE* f = nullptr;
  static std::string open_dir;
  struct stat st;
  if (f && (open_dir != plat::write_dir() || fstat(fileno(f), &st) != 0 || st.st_nlink == 0)) {
    std::fclose(f);
    f = nullptr;
  }
  if (!f) {
    std::string path = plat::resolve_write("log.txt");
    f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    open_dir = plat::write_dir();
  }
  if (timed) std::fprintf(f, "%llu ", static_cast<unsigned long long>(plat::real_ms() - started));
  std::fputs(line, f);
  std::fputs("\r\n", f);  // the log keeps CR LF lines as a text-mode append would
  std::fflush(f);
}

char* a_upper(char* s) {
  auto* p = reinterpret_cast<unsigned char*>(s);
  while (*p) {
    if (a_is_lead(*p)) {
      if (!p[1]) break;  // a lone lead byte ends the string
      p += 2;
      continue;
    }
    if (*p >= 'a' && *p <= 'z') *p = static_cast<unsigned char>(*p - 'a' + 'A');
    ++p;
  }
  return s;
}

int a_trim(char* dest, const char* src) {
  const char* b = src;
  while (*b == ' ' || *b == '\t') ++b;
  const char* e = b + std::strlen(b);
  while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
  int n = static_cast<int>(e - b);
  if (n == 0) return 0;
  std::memmove(dest, b, static_cast<size_t>(n));
  dest[n] = 0;
  return n;
}

char* a_reverse_string(char* s) {
  size_t n = std::strlen(s);
  for (size_t i = 0, j = n ? n - 1 : 0; i < j; ++i, --j) std::swap(s[i], s[j]);
  return s;
}

int a_cut_length(const char* s, int max_len) {
  auto* p = reinterpret_cast<const unsigned char*>(s);
  int i = 0;
  while (i < max_len && p[i]) {
    if (a_is_lead(p[i])) {
      if (!p[i + 1] || i + 2 > max_len) break;  // lone lead byte, or a pair that does not fit
      i += 2;
    } else {
      ++i;
    }
  }
  return i;
}

int a_copy_cut(char* dest, int dest_size, const char* src) {
  if (dest_size <= 0) return 0;
  int n = a_cut_length(src, dest_size - 1);
  std::memmove(dest, src, static_cast<size_t>(n));
  dest[n] = 0;
  return n;
}

// ---- Key=value store ---------------------------------------------------------------------------

void A_KEY_VALUE::free() {
  if (buffer_) A_FREE(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
  used_ = 0;
}

int A_KEY_VALUE::load(const char* file_name) {
  A_FILE f;
  if (!f.open_read(file_name)) return 0;
  char line[1024];
  while (f.read_line(line, sizeof line)) {
    // The first '=' that is not the second byte of a Big5 pair splits key and value.
    auto* p = reinterpret_cast<unsigned char*>(line);
    for (size_t i = 0; p[i];) {
      if (a_is_lead(p[i])) {
        if (!p[i + 1]) break;
        i += 2;
        continue;
      }
      if (p[i] == '=') {
        p[i] = 0;
        set(line, line + i + 1);
        break;
      }
      ++i;
    }
  }
  f.close();
  return 1;
}

int32_t A_KEY_VALUE::find(const char* key) const {
  int32_t off = 0;
  while (off + 4 <= used_) {
    int32_t len;
    std::memcpy(&len, buffer_ + off, 4);
    if (std::strcmp(buffer_ + off + 4, key) == 0) return off;
    off += len;
  }
  return -1;
}

int A_KEY_VALUE::set(const char* key, const char* value) {
  char k[1024], v[1024];
  // Inputs longer than the buffers are cut at a character boundary first.
  char kc[1024], vc[1024];
  a_copy_cut(kc, sizeof kc, key);
  a_copy_cut(vc, sizeof vc, value);
  int kl = a_trim(k, kc);
  int vl = a_trim(v, vc);
  if (kl == 0 || vl == 0) return 0;
  remove(k);
  int32_t rec = kl + vl + 6;
  if (capacity_ - used_ < rec) {
    if (!buffer_) {
      int32_t cap = 2 * rec;
      char* b = static_cast<char*>(A_ALLOC(cap));
      if (!b) return 0;
      buffer_ = b;
      capacity_ = cap;
    } else {
      int32_t cap = 2 * std::max(capacity_, rec);
      char* b = static_cast<char*>(A_REALLOC(buffer_, cap));
      if (!b) return 0;
      buffer_ = b;
      capacity_ = cap;
    }
  }
  char* r = buffer_ + used_;
  std::memcpy(r, &rec, 4);
  std::memcpy(r + 4, k, static_cast<size_t>(kl) + 1);
  std::memcpy(r + 4 + kl + 1, v, static_cast<size_t>(vl) + 1);
  used_ += rec;
  return 1;
}

int A_KEY_VALUE::remove(const char* key) {
  char k[1024], kc[1024];
  a_copy_cut(kc, sizeof kc, key);
  if (a_trim(k, kc) == 0 || !buffer_) return 0;
  int32_t off = find(k);
  if (off < 0) return 0;
  int32_t len;
  std::memcpy(&len, buffer_ + off, 4);
  std::memmove(buffer_ + off, buffer_ + off + len, static_cast<size_t>(used_ - off - len));
  used_ -= len;
  return 1;
}

int A_KEY_VALUE::get(const char* key, char* out, int out_size) const {
  char k[1024], kc[1024];
  a_copy_cut(kc, sizeof kc, key);
  if (a_trim(k, kc) == 0 || !buffer_) return 0;
  int32_t off = find(k);
  if (off < 0) return 0;
  const char* value = buffer_ + off + 4 + std::strlen(buffer_ + off + 4) + 1;
  a_copy_cut(out, out_size, value);
  return 1;
}

// ---- Files and folders -------------------------------------------------------------------------

int a_file_exists(const char* path) { return plat::resolve_read(path).empty() ? 0 : 1; }

int a_delete_file(const char* path) {
  std::string p = plat::resolve_read(path);
  if (p.empty()) return 0;
  const int removed = std::remove(p.c_str()) == 0 ? 1 : 0;
  plat::forget_listings();
  a_note_file_written(p.c_str());
  return removed;
}

void a_make_dirs(const char* path) {
  auto* p = reinterpret_cast<const unsigned char*>(path);
  std::string prefix;
  for (size_t i = 0; p[i];) {
    if (a_is_lead(p[i])) {
      if (!p[i + 1]) break;
      prefix += static_cast<char>(p[i]);
      prefix += static_cast<char>(p[i + 1]);
      i += 2;
      continue;
    }
    if ((p[i] == '\\' || p[i] == '/') && !prefix.empty()) {
      std::string dir = plat::resolve_write(prefix.c_str());
      ::mkdir(dir.c_str(), 0755);  // failures ignored: it may exist already
    }
    prefix += static_cast<char>(p[i]);
    ++i;
  }
}

void a_nop() {}

// ---- Compression -------------------------------------------------------------------------------

namespace {
A_LOCK& compression_lock() {
  static A_LOCK lock;
  return lock;
}
}  // namespace

int a_compress(unsigned char* dest, unsigned long* dest_len, const unsigned char* src, unsigned long src_len,
               int level) {
  A_LOCK_GUARD g(compression_lock());
  uLongf dl = *dest_len;
  int r = compress2(dest, &dl, src, src_len, level);
  *dest_len = dl;
  return r;
}

int a_uncompress(unsigned char* dest, unsigned long* dest_len, const unsigned char* src, unsigned long src_len) {
  A_LOCK_GUARD g(compression_lock());
  uLongf dl = *dest_len;
  int r = uncompress(dest, &dl, src, src_len);
  *dest_len = dl;
  return r;
}
