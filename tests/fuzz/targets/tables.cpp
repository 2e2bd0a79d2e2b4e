// The table loaders: the first byte of the input chooses a loader, the rest holds the files it
// reads (text tables, raw caches, stage overrides, the string table or a stage's key file) as
// parts. Other files are absent, as in a damaged installation.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/stage_data.h"
#include "fuzz/fuzz_support.h"

namespace {

// One loader and the files it reads; an input is a selector byte and those files as parts.
struct Table {
  std::vector<const char*> files;
  int (*load)();
};

int stage_key() {
  char value[128];
  Stage.GetStageKey(value, sizeof value, 3, "xMap");
  Stage.GetStageKey(value, sizeof value, 3, "StageName");
  return value[0] != 0 && std::strcmp(value, "none") != 0;
}

const std::vector<Table>& tables() {
  static const std::vector<Table> t = {
      {{"data/building.txt", "data/buildingpower.txt", "data/buildingdata.txt"}, [] { return Stage.LoadBuildings(3); }},
      {{"data/trickdata1.txt", "data/trickdata2.txt"}, [] { return Stage.LoadMethods(3); }},
      {{"data/weapondata.txt"}, [] { return Stage.LoadWeapons(3); }},
      {{"data/trap.txt"}, [] { return Stage.LoadTraps(3); }},
      {{"data/genskill.txt"}, [] { return Stage.LoadSkills(); }},
      {{"data/general.txt", "stagetxt/003/general.txt"}, [] { return Stage.LoadGenerals(3); }},
      {{"stagetxt/003/master.txt", "stagetxt/003/masterpos.txt"}, [] { return Stage.LoadMasters(3); }},
      {{"stagetxt/003/citystatic.txt", "stagetxt/003/city.txt"}, [] { return Stage.LoadCities(3); }},
      {{"msg/str.ini"}, [] { return Stage.LoadStrIni(); }},
      {{"stage/003/stage.txt"}, stage_key},
      // Raw caches, read instead of the text when they are sound.
      {{"data/weapon.dat"}, [] { return Stage.LoadWeapons(3); }},
      {{"data/trap.dat"}, [] { return Stage.LoadTraps(3); }},
      {{"data/genskill.dat"}, [] { return Stage.LoadSkills(); }},
      {{"data/method.dat"}, [] { return Stage.LoadMethods(3); }},
      {{"data/mandata.dat", "stage/003/mandata.dat"}, [] { return Stage.LoadGenerals(3); }},
      {{"stage/003/master.dat"}, [] { return Stage.LoadMasters(3); }},
      {{"stage/003/city.dat"}, [] { return Stage.LoadCities(3); }},
  };
  return t;
}

void clear_files() {
  for (const char* folder : {"/data", "/stage", "/stagetxt", "/msg"}) std::filesystem::remove_all(lrfuzz::dir() + folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  if (size < 1) return 0;
  clear_files();  // caches written for earlier inputs go
  const Table& t = tables()[data[0] % tables().size()];
  const auto p = lrfuzz::parts(data + 1, size - 1, t.files.size());
  for (size_t i = 0; i < t.files.size(); ++i) lrfuzz::put(t.files[i], p[i]);
  if (t.load()) lrfuzz::accepted();
  lrfuzz::forget();
  return 0;
}

// Seeds from the built game's tables (LR_GAME_DIR); caches as the loaders write them from those.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const std::string game = lrfuzz::game_dir();
  if (game.empty()) return;
  std::vector<std::pair<std::string, std::string>> caches;
  for (size_t i = 0; i < tables().size(); ++i) {
    const Table& t = tables()[i];
    std::vector<std::string> parts;
    for (const char* f : t.files) parts.push_back(lrfuzz::read(game + "/" + f));
    if (parts[0].empty()) continue;
    seeds->push_back(std::string(1, char(i)) + lrfuzz::join(parts));
    // What the loader cached from the text.
    clear_files();
    for (size_t k = 0; k < t.files.size(); ++k) lrfuzz::put(t.files[k], parts[k]);
    if (t.load())
      for (const char* c : {"data/weapon.dat", "data/trap.dat", "data/genskill.dat", "data/method.dat", "data/mandata.dat"}) {
        const std::string bytes = lrfuzz::read(lrfuzz::dir() + "/" + c);
        if (!bytes.empty()) caches.emplace_back(c, bytes);
      }
  }
  for (size_t i = 0; i < tables().size(); ++i)
    for (const auto& [file, bytes] : caches)
      if (file == tables()[i].files[0]) {
        seeds->push_back(std::string(1, char(i)) + bytes);
        break;
      }
}
