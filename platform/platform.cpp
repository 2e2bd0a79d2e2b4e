#include "platform/platform.h"

#include <SDL.h>
#include <dirent.h>
#include <iconv.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/window_backend.h"

namespace plat {

namespace {

std::atomic<int> g_backend{-1};

Backend read_backend_env() {
  const char* v = std::getenv("LR_BACKEND");
  if (v && strcasecmp(v, "headless") == 0) return Backend::Headless;
  return Backend::Sdl;
}

// ---- clock state
const auto g_start = std::chrono::steady_clock::now();
std::atomic<uint32_t> g_virtual_now{0};
std::atomic<uint32_t> g_virtual_step{1};
// Threads started by start_thread that have not returned yet.
std::atomic<int> g_threads_running{0};

// ---- folders
std::mutex g_dir_mutex;
std::string g_data_dir = ".";
std::string g_write_dir = ".";
bool g_write_dir_set = false;

// ---- message boxes
std::mutex g_box_mutex;
std::vector<MessageBoxRecord> g_boxes;
MessageBoxHandler g_box_handler = nullptr;
RetryCancelHandler g_retry_handler = nullptr;

// ---- instance lock
int g_lock_fd = -1;

bool is_sep(char c) { return c == '\\' || c == '/'; }

// Splits a resource name at either kind of slash.
std::vector<std::string> components(const char* name) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = name; *p; ++p) {
    if (is_sep(*p)) {
      if (!cur.empty() && cur != ".") out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty() && cur != ".") out.push_back(cur);
  return out;
}

// Folder listings, kept so that a name looked up again does not list its folder again: per folder,
// its entries by their lower-case spelling (the first in listing order), with the folder's change
// time when it was read; a folder whose change time moved (an entry added, renamed or removed, by
// this program or another) is read again; forget_listings drops them all.
struct Listing {
  struct timespec changed {};
  std::unordered_map<std::string, std::string> entries;
};
std::mutex g_listing_mutex;
std::unordered_map<std::string, Listing> g_listings;
std::atomic<bool> g_listings_stale{false};
std::atomic<uint64_t> g_listings_read{0};

std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The entry of dir that equals name without regard to ASCII case (an exact match first).
bool match_component(const std::string& dir, const std::string& name, std::string* found) {
  std::string probe = dir + "/" + name;
  struct stat st;
  if (::lstat(probe.c_str(), &st) == 0) {
    *found = name;
    return true;
  }
  struct stat folder;
  if (::stat(dir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return false;
  std::lock_guard<std::mutex> g(g_listing_mutex);
  if (g_listings_stale.exchange(false)) g_listings.clear();
  auto it = g_listings.find(dir);
  if (it == g_listings.end() || it->second.changed.tv_sec != folder.st_mtim.tv_sec ||
      it->second.changed.tv_nsec != folder.st_mtim.tv_nsec) {
    Listing listing;
    listing.changed = folder.st_mtim;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (struct dirent* e = ::readdir(d)) listing.entries.emplace(lower(e->d_name), e->d_name);
      ::closedir(d);
    }
    g_listings_read.fetch_add(1);
    it = g_listings.insert_or_assign(dir, std::move(listing)).first;
  }
  auto entry = it->second.entries.find(lower(name));
  if (entry == it->second.entries.end()) return false;
  *found = entry->second;
  return true;
}

// Walks name below root; existing components are matched without regard to case. With
// allow_missing, the first missing component and everything after keep their spelling.
std::string walk(const std::string& root, const char* name, bool allow_missing) {
  std::string path = root.empty() ? "." : root;
  bool missing = false;
  for (const std::string& c : components(name)) {
    if (c == "..") return {};  // resource names stay inside their folder
    std::string found;
    if (!missing && match_component(path, c, &found)) {
      path += "/" + found;
    } else {
      if (!allow_missing) return {};
      missing = true;
      path += "/" + c;
    }
  }
  return path;
}

}  // namespace

std::string big5_to_utf8(const std::string& big5) {
  iconv_t cd = iconv_open("UTF-8", "CP950");
  if (cd == reinterpret_cast<iconv_t>(-1)) return big5;
  std::string out;
  char buf[512];
  char* in = const_cast<char*>(big5.data());
  size_t in_left = big5.size();
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, o - buf);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // An unconvertible byte: show a question mark and go on.
      out += '?';
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

Backend backend() {
  int b = g_backend.load();
  if (b < 0) {
    b = static_cast<int>(read_backend_env());
    int expected = -1;
    if (!g_backend.compare_exchange_strong(expected, b)) b = expected;
  }
  return static_cast<Backend>(b);
}

void set_backend(Backend b) { g_backend.store(static_cast<int>(b)); }

uint32_t ticks() {
  if (headless()) return g_virtual_now.fetch_add(g_virtual_step.load()) + g_virtual_step.load();
  auto d = std::chrono::steady_clock::now() - g_start;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

uint32_t ticks_peek() {
  if (headless()) return g_virtual_now.load();
  return ticks();
}

void sleep_ms(uint32_t ms) {
  if (headless()) {
    g_virtual_now.fetch_add(ms);
    // Give other threads their turn without spending real time. With none of ours running that the
    // program waits on, the yield only hands the core to other processes: on a busy machine each
    // one costs a whole time slice, and a loop of short sleeps would crawl.
    if (g_threads_running.load() > 0) std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void set_virtual_step(uint32_t ms) { g_virtual_step.store(ms); }
void advance_virtual(uint32_t ms) { g_virtual_now.fetch_add(ms); }

uint64_t real_ms() {
  auto d = std::chrono::steady_clock::now() - g_start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

LocalTime local_time() {
  LocalTime t{2000, 1, 1, 0, 0};
  if (headless()) {
    const char* fixed = std::getenv("LR_LOCAL_TIME");
    LocalTime v{};
    if (fixed && std::sscanf(fixed, "%d-%d-%d %d:%d", &v.year, &v.month, &v.day, &v.hour, &v.minute) == 5 &&
        v.month >= 1 && v.month <= 12 && v.day >= 1 && v.day <= 31 && v.hour >= 0 && v.hour <= 23 && v.minute >= 0 &&
        v.minute <= 59)
      t = v;
    return t;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return t;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

void forget_listings() { g_listings_stale.store(true); }

uint64_t listings_read() { return g_listings_read.load(); }

void set_data_dir(const std::string& dir) {
  forget_listings();
  std::lock_guard<std::mutex> g(g_dir_mutex);
  g_data_dir = dir.empty() ? "." : dir;
  if (!g_write_dir_set) g_write_dir = g_data_dir;
}

void set_write_dir(const std::string& dir) {
  forget_listings();
  std::lock_guard<std::mutex> g(g_dir_mutex);
  g_write_dir = dir.empty() ? g_data_dir : dir;
  g_write_dir_set = !dir.empty();
}

const std::string& data_dir() { return g_data_dir; }
const std::string& write_dir() { return g_write_dir; }

bool is_host_path(const char* name) {
  return name && (name[0] == '/' || (name[0] == '.' && (name[1] == '/' || (name[1] == '.' && name[2] == '/'))));
}

std::string resolve_read(const char* name) {
  if (!name || !*name) return {};
  if (is_host_path(name)) {
    struct stat st;
    return ::stat(name, &st) == 0 ? std::string(name) : std::string();
  }
  std::string w, d;
  {
    std::lock_guard<std::mutex> g(g_dir_mutex);
    w = g_write_dir;
    d = g_data_dir;
  }
  std::string p = walk(w, name, false);
  if (!p.empty()) return p;
  if (d != w) return walk(d, name, false);
  return {};
}

std::string resolve_write(const char* name) {
  if (!name || !*name) return {};
  if (is_host_path(name)) return name;
  std::string w;
  {
    std::lock_guard<std::mutex> g(g_dir_mutex);
    w = g_write_dir;
  }
  return walk(w, name, true);
}

namespace {
// Every box is kept for the tests and written to stderr.
void record_box(const char*& caption, const char*& text) {
  caption = caption ? caption : "";
  text = text ? text : "";
  {
    std::lock_guard<std::mutex> g(g_box_mutex);
    g_boxes.push_back({caption, text});
  }
  std::fprintf(stderr, "[box] %s: %s\n", caption, text);
}
}  // namespace

void message_box(const char* caption, const char* text) {
  record_box(caption, text);
  if (headless()) return;
  if (g_box_handler) {
    g_box_handler(caption, text);
    return;
  }
  // Texts are Big5; the desktop dialog wants UTF-8.
  std::string c = big5_to_utf8(caption), t = big5_to_utf8(text);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c.c_str(), t.c_str(), nullptr);
}

namespace detail {
bool show_retry_cancel(SDL_Window* owner, const char* caption, const char* text) {
  std::string c = big5_to_utf8(caption ? caption : ""), t = big5_to_utf8(text ? text : "");
  const SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Retry"}, {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"}};
  SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, owner, c.c_str(), t.c_str(), 2, buttons, nullptr};
  int chosen = 0;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    // Nobody can be asked (on X11 the box needs the core fonts of xfonts-base): as if cancelled.
    std::fprintf(stderr, "lanternroad: the desktop cannot show the question (%s): taken as Cancel\n", SDL_GetError());
    return false;
  }
  return chosen == 1;
}
}  // namespace detail

bool ask_retry_cancel(const char* caption, const char* text) {
  record_box(caption, text);
  if (headless()) {
    static int retries = [] {
      const char* v = std::getenv("LR_BOX_RETRIES");
      return v ? std::atoi(v) : 0;
    }();
    if (retries <= 0) return false;
    --retries;
    return true;
  }
  if (g_retry_handler) return g_retry_handler(caption, text);
  return detail::show_retry_cancel(nullptr, caption, text);
}

std::vector<MessageBoxRecord> message_boxes() {
  std::lock_guard<std::mutex> g(g_box_mutex);
  return g_boxes;
}

void clear_message_boxes() {
  std::lock_guard<std::mutex> g(g_box_mutex);
  g_boxes.clear();
}

void set_message_box_handler(MessageBoxHandler handler) { g_box_handler = handler; }
void set_retry_cancel_handler(RetryCancelHandler handler) { g_retry_handler = handler; }

bool start_thread(void (*proc)(void*), void* arg, bool awaited) {
  const int counted = awaited ? 1 : 0;
  g_threads_running.fetch_add(counted);
  try {
    std::thread t([proc, arg, counted] {
      proc(arg);
      g_threads_running.fetch_sub(counted);
    });
    t.detach();
    return true;
  } catch (...) {
    g_threads_running.fetch_sub(counted);
    return false;
  }
}

bool acquire_instance_lock(const char* name) {
  if (g_lock_fd >= 0) return true;
  std::string file;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    file += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  }
  std::string path = resolve_write((file + ".lock").c_str());
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Not another copy: the writable folder itself is missing or read-only. Say so.
    std::fprintf(stderr, "cannot create the lock file %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  g_lock_fd = fd;
  return true;
}

void release_instance_lock() {
  if (g_lock_fd >= 0) {
    ::flock(g_lock_fd, LOCK_UN);
    ::close(g_lock_fd);
    g_lock_fd = -1;
  }
}

}  // namespace plat
