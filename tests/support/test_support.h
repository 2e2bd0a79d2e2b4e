// Small helpers shared by every test program: scratch folders and whole-file reads and writes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lrtest {

// A fresh, empty folder for one test (under LR_TEST_TMP, else the system temp folder).
std::string scratch_dir(const std::string& name);

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// The source tree and the built game folder, as CTest passes them.
std::string source_dir();
std::string game_dir();

}  // namespace lrtest
