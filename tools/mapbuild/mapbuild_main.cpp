// lr_mapbuild DESCRIPTION.txt --map OUT.dat [--picture OUT.pic] [--sites OUT.txt] [--masterpos OUT.txt]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/mapbuild/map_build.h"

namespace {

// A path that cannot be opened leaves the stream failed, the write then does nothing, and the one
// test at the end reports both cases.
bool WriteFile(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const char* input = nullptr;
  // Slot k belongs to kFlags[k] here and to parts[k] below, so the three arrays must keep the same
  // order. A null slot means that output was not asked for.
  const char* outputs[4] = {};
  static const char* const kFlags[4] = {"--map", "--picture", "--sites", "--masterpos"};
  for (int i = 1; i < argc; ++i) {
    bool flag = false;
    for (int k = 0; k < 4; ++k) {
      if (std::strcmp(argv[i], kFlags[k]) == 0 && i + 1 < argc) {
        outputs[k] = argv[++i];
        flag = true;
      }
    }
    // An argument not taken as a flag with its value is the description path; if several are
    // given, the last one wins.
    if (!flag) input = argv[i];
  }
  // Only the map output is required. Wrong usage returns 2, while read, parse and write failures
  // return 1.
  if (!input || !outputs[0]) {
    std::fprintf(stderr, "usage: lr_mapbuild DESCRIPTION --map OUT.dat [--picture OUT.pic] [--sites OUT.txt] [--masterpos OUT.txt]\n");
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", input);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  mapbuild::BoardMapBuild map;
  // An empty string means success, so the map is used only after the check below.
  const std::string faults = mapbuild::BuildBoardMap(text.str(), &map);
  if (!faults.empty()) {
    std::fprintf(stderr, "%s:\n%s", input, faults.c_str());
    return 1;
  }
  // The picture is rendered only when --picture was given; the other three parts are built in
  // every case and simply go unused without a path.
  const std::string parts[4] = {map.mapBytes(), outputs[1] ? mapbuild::RenderBoardPicture(map) : std::string(),
                                map.sitesText(), map.masterposText()};
  // Stops at the first file that fails; files written before it stay on disk.
  for (int k = 0; k < 4; ++k) {
    if (outputs[k] && !WriteFile(outputs[k], parts[k])) {
      std::fprintf(stderr, "%s: cannot write\n", outputs[k]);
      return 1;
    }
  }
  return 0;
}
