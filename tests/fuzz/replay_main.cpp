// The fuzz target without libFuzzer: runs every file named (or found in a named folder, in name
// order) through LLVMFuzzerTestOneInput once. A folder that does not exist is passed over, so a
// target without past crash inputs needs none. `--seeds DIR` writes the target's seed inputs,
// each first checked to be taken as valid.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--seeds") {
    std::vector<std::string> seeds;
    lr_fuzz_seeds(&seeds);
    fs::create_directories(argv[2]);
    for (size_t i = 0; i < seeds.size(); ++i) {
      const int before = lrfuzz::accepted_count();
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(seeds[i].data()), seeds[i].size());
      if (lrfuzz::accepted_count() == before) {
        std::fprintf(stderr, "seed %zu is not taken as valid\n", i);
        return 1;
      }
      char name[32];
      std::snprintf(name, sizeof name, "seed-%02zu", i);
      std::ofstream(fs::path(argv[2]) / name, std::ios::binary).write(seeds[i].data(), std::streamsize(seeds[i].size()));
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), argv[2]);
    return 0;
  }
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path p = argv[i];
    if (fs::is_directory(p)) {
      std::vector<fs::path> in;
      for (const auto& e : fs::directory_iterator(p))
        if (e.is_regular_file()) in.push_back(e.path());
      std::sort(in.begin(), in.end());
      files.insert(files.end(), in.begin(), in.end());
    } else if (fs::is_regular_file(p)) {
      files.push_back(p);
    }
  }
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay %s (%zu bytes)\n", f.string().c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu inputs replayed\n", files.size());
  return files.empty() ? 1 : 0;
}
