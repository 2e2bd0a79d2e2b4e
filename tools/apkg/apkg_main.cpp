// lr_apkg OUT.apkg FILE...: packs the files (entry names are their file names) into a package.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/apkg/pkg_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lr_apkg OUT.apkg FILE...\n");
    return 2;
  }
  // Every input is read into memory before anything is written, so an unreadable one exits with 1
  // and leaves OUT.apkg untouched.
  std::vector<lrtools::PackageEntry> entries;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "lr_apkg: cannot read %s\n", argv[i]);
      return 1;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string path = argv[i];
    // "art/a.pic" is stored as "a.pic", so equal file names from two folders collide and
    // build_package refuses them.
    size_t slash = path.find_last_of('/');
    entries.push_back({slash == std::string::npos ? path : path.substr(slash + 1), ss.str()});
  }
  std::string error;
  if (!lrtools::write_package(argv[1], entries, &error)) {
    std::fprintf(stderr, "lr_apkg: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
