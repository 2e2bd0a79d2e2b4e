/*
 * Gives a fuzz target its scratch folder, splits one input into several byte strings and builds
 * seed inputs. setup() has to run before put() or forget(), since both build their paths from the
 * folder name it stores. The folder name and the count of accepted inputs are plain globals
 * without locking, one set per process.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/platform.h"

namespace lrfuzz {

namespace {
std::string g_dir;
int g_accepted = 0;
}  // namespace

void accepted() { ++g_accepted; }
int accepted_count() { return g_accepted; }

// The views point into data and are valid only as long as it is. Once most - 1 parts are split
// off, the rest stays whole, even if it holds further marks.
std::vector<std::string_view> parts(const uint8_t* data, size_t size, size_t most) {
  std::vector<std::string_view> out;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (out.size() + 1 < most) {
    const size_t at = rest.find(kPartMark);
    if (at == std::string_view::npos) break;
    out.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartMark.size());
  }
  out.push_back(rest);
  while (out.size() < most) out.emplace_back();
  return out;
}

std::string join(const std::vector<std::string>& ps) {
  std::string out;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (i) out += kPartMark;
    out += ps[i];
  }
  return out;
}

void setup() {
  if (!g_dir.empty()) return;
  // Every input is written to files and read back: memory-backed files keep that from waiting on
  // the disk, which would slow fuzzing down several times.
  const char* base = std::getenv("LR_TEST_TMP");
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "lr_fuzz";
  // Shared memory, when writable, wins even over LR_TEST_TMP.
  if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) root = "/dev/shm/lr_fuzz";
  // The process id keeps parallel runs out of each other's files. A folder left by an earlier
  // process with the same id is emptied first.
  g_dir = (root / ("p" + std::to_string(getpid()))).string();
  fs::remove_all(g_dir);
  fs::create_directories(g_dir);
  setenv("LR_BACKEND", "headless", 1);
  plat::set_backend(plat::Backend::Headless);
  plat::set_data_dir(g_dir);
  plat::set_write_dir(g_dir);
  // The folder goes when the process ends normally; a crash leaves it for a look.
  std::atexit([] { std::filesystem::remove_all(g_dir); });
}

const std::string& dir() { return g_dir; }

std::string put(const std::string& name, std::string_view bytes) {
  const std::filesystem::path p = std::filesystem::path(g_dir) / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return p.string();
}

std::string game_dir() {
  setup();
  const char* game = std::getenv("LR_GAME_DIR");
  return game ? game : "";
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void forget() {
  plat::clear_message_boxes();
  std::remove((g_dir + "/log.txt").c_str());
}

// The unsigned cast makes negative values shift in zeros: -2 gives the bytes FE FF FF FF.
void put32(std::string* s, int32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(char(uint32_t(v) >> (8 * i)));
}
void put16(std::string* s, int16_t v) {
  for (int i = 0; i < 2; ++i) s->push_back(char(uint16_t(v) >> (8 * i)));
}

}  // namespace lrfuzz
