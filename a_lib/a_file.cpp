#include "a_lib/a_file.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "a_lib/a_util.h"
#include "platform/platform.h"

namespace {
std::atomic<int32_t> g_open_files{0};
std::atomic<int64_t> g_opened{0};

void count_open() {
  g_open_files.fetch_add(1);
  g_opened.fetch_add(1);
  a_register_file_check();
}

FILE* stream(void* h) { return static_cast<FILE*>(h); }

// The files open for writing, by stream, with their full paths: their close is told to the watch.
std::atomic<A_FILE_WRITE_WATCH> g_write_watch{nullptr};
std::mutex g_writers_mutex;
std::unordered_map<const void*, std::string> g_writers;

void note_writer(const void* handle, const std::string& path) {
  if (!g_write_watch.load()) return;
  std::lock_guard<std::mutex> g(g_writers_mutex);
  g_writers[handle] = path;
}

std::string take_writer(const void* handle) {
  std::lock_guard<std::mutex> g(g_writers_mutex);
  auto it = g_writers.find(handle);
  if (it == g_writers.end()) return {};
  std::string path = std::move(it->second);
  g_writers.erase(it);
  return path;
}
A_FILE_PKG* pkg(void* h) { return static_cast<A_FILE_PKG*>(h); }

// Shared line reader over any byte source; see A_FILE::read_line for the rules.
template <class Next>
int read_line_from(Next next, char* buffer, int max) {
  int c = next();
  if (c < 0) return 0;
  int stored = 0;
  bool cr_seen = false;
  for (;;) {
    if (c == '\r' || c == '\n') {
      if (stored > 0 || cr_seen) break;
      if (c == '\r') cr_seen = true;
    } else {
      if (max > 0) buffer[stored] = static_cast<char>(c);
      ++stored;
      if (stored >= max - 1) break;
    }
    c = next();
    if (c < 0) break;
  }
  if (max > 0) buffer[stored < max ? stored : max - 1] = 0;
  return 1;
}
}  // namespace

int32_t a_open_file_count() { return g_open_files.load(); }
int64_t a_files_opened() { return g_opened.load(); }

void a_set_file_write_watch(A_FILE_WRITE_WATCH watch) { g_write_watch.store(watch); }

void a_note_file_written(const char* path) {
  if (A_FILE_WRITE_WATCH watch = g_write_watch.load(); watch && path && *path) watch(path);
}

int A_FILE::open_write(const char* path) {
  package_ = 0;
  handle_ = nullptr;
  std::string p = plat::resolve_write(path);
  FILE* f = p.empty() ? nullptr : std::fopen(p.c_str(), "w+b");
  if (!f) {
    a_make_dirs(path);
    p = plat::resolve_write(path);
    f = p.empty() ? nullptr : std::fopen(p.c_str(), "w+b");
  }
  if (!f) return 0;
  handle_ = f;
  count_open();
  note_writer(f, p);
  return 1;
}

int A_FILE::open_update(const char* path) {
  package_ = 0;
  handle_ = nullptr;
  std::string p = plat::resolve_read(path);
  FILE* f = p.empty() ? nullptr : std::fopen(p.c_str(), "r+b");
  if (!f) return open_read(path);
  handle_ = f;
  count_open();
  note_writer(f, p);
  return 1;
}

int A_FILE::open_read(const char* path) {
  package_ = 0;
  handle_ = nullptr;
  if (!path) return 0;
  std::string p = plat::resolve_read(path);
  FILE* f = p.empty() ? nullptr : std::fopen(p.c_str(), "rb");
  if (f) {
    handle_ = f;
    count_open();
    return 1;
  }
  // Not on disk: look for the file as an entry of the package that stands for its folder.
  char copy[256];
  std::strncpy(copy, path, sizeof copy - 1);
  copy[sizeof copy - 1] = 0;
  char* slash = std::strrchr(copy, '\\');
  if (!slash) return 0;
  *slash = 0;
  std::string package = std::string(copy) + ".apkg";
  const char* entry = slash + 1;
  auto* reader = static_cast<A_FILE_PKG*>(A_ALLOC(sizeof(A_FILE_PKG)));
  if (!reader) return 0;
  new (reader) A_FILE_PKG();
  if (!reader->open(package.c_str(), entry)) {
    reader->~A_FILE_PKG();
    A_FREE(reader);
    return 0;
  }
  handle_ = reader;
  package_ = 1;
  count_open();
  return 1;
}

int A_FILE::close() {
  if (!handle_) return 0;
  g_open_files.fetch_sub(1);
  int ok = 1;
  if (package_) {
    A_FILE_PKG* r = pkg(handle_);
    r->close();
    r->~A_FILE_PKG();
    A_FREE(r);
  } else {
    std::fflush(stream(handle_));
    // The handle is gone even when the close reports an error, so it is counted down once only.
    const std::string written = take_writer(handle_);
    ok = std::fclose(stream(handle_)) == 0 ? 1 : 0;
    if (!written.empty()) a_note_file_written(written.c_str());
  }
  handle_ = nullptr;
  package_ = 0;
  return ok;
}

int32_t A_FILE::size() {
  if (!handle_) return 0;
  if (package_) return pkg(handle_)->size();
  FILE* f = stream(handle_);
  long cur = std::ftell(f);
  if (cur < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(f);
  std::fseek(f, cur, SEEK_SET);
  return end < 0 ? 0 : static_cast<int32_t>(end);
}

int A_FILE::seek(int32_t offset) {
  if (!handle_) return 0;
  if (package_) return pkg(handle_)->seek(offset);
  return std::fseek(stream(handle_), offset, SEEK_SET) == 0 ? 1 : 0;
}

int32_t A_FILE::read(void* buffer, int32_t n) {
  if (!handle_ || n <= 0) return 0;
  if (package_) return pkg(handle_)->read(buffer, n);
  return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(n), stream(handle_)));
}

int A_FILE::write(const void* buffer, int32_t n) {
  if (!handle_ || package_ || n < 0) return 0;
  if (n == 0) return 1;
  return std::fwrite(buffer, static_cast<size_t>(n), 1, stream(handle_)) == 1 ? 1 : 0;
}

int A_FILE::getc() {
  if (!handle_) return -1;
  if (package_) return pkg(handle_)->getc();
  // An A_FILE belongs to one thread at a time: the stream's own lock would only cost time on the
  // text readers' byte-at-a-time reads.
  int c = getc_unlocked(stream(handle_));
  return c == EOF ? -1 : c;
}

// Reads one line without its break. A CR or LF ends the line once a byte is stored, or when a CR
// came before any byte; otherwise it is skipped (so the LF of a CR LF pair is consumed at the start
// of the next call, and with LF endings empty lines are skipped). A line longer than max - 1 comes
// back in pieces.
int A_FILE::read_line(char* buffer, int max) {
  if (!handle_) return 0;
  return read_line_from([this] { return getc(); }, buffer, max);
}

int A_FILE_PKG::read_line(char* buffer, int max) {
  return read_line_from([this] { return getc(); }, buffer, max);
}
