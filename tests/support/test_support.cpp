/*
 * Resolves the folders tests work in from environment variables, each with a fallback, and moves
 * whole files to and from strings in binary mode, so line ends and NUL bytes survive unchanged. A
 * file that cannot be opened throws, which ends the calling test.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace lrtest {

std::string scratch_dir(const std::string& name) {
  const char* base = std::getenv("LR_TEST_TMP");
  fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "lanternroad-tests";
  fs::path dir = root / name;
  std::error_code ec;
  // The error code keeps a failed removal from throwing; create_directories takes none here, so a
  // folder that cannot be made stops the test at once.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir.string();
}

void write_file(const std::string& path, std::string_view bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& path) { return fs::exists(path); }

std::string source_dir() {
  const char* s = std::getenv("LR_SOURCE_DIR");
  return s ? s : ".";
}

std::string game_dir() {
  const char* s = std::getenv("LR_GAME_DIR");
  return s ? s : "build/game";
}

}  // namespace lrtest
