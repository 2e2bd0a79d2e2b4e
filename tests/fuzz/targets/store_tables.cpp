// The item stores' tables with their stage overrides: the first byte chooses the table (weapons,
// traps, stratagem cards, blueprints), the rest holds its files as parts: the text tables, the
// cache, the stage's text overrides and the stage's cache override (stage 3). The stores' offers
// and the deals' weighted picks are then drawn from the stock that loaded.
#include <filesystem>
#include <string>
#include <vector>

#include "board/rules/rules.h"
#include "foundation/record_tables.h"
#include "foundation/stage_data.h"
#include "foundation/input_poll.h"
#include "fuzz/fuzz_support.h"
#include "venues/venue_visit.h"

namespace {

struct Table {
  std::vector<const char*> files;
  int (*load)();
};

const std::vector<Table>& Tables() {
  static const std::vector<Table> t = {
      {{"data/weapondata.txt", "data/weapon.dat", "stagetxt/003/weapondata.txt", "stage/003/weapon.dat"},
       [] { return Stage.LoadWeapons(3); }},
      {{"data/trap.txt", "data/trap.dat", "stagetxt/003/trap.txt", "stage/003/trap.dat"}, [] { return Stage.LoadTraps(3); }},
      {{"data/trickdata1.txt", "data/trickdata2.txt", "data/method.dat", "stagetxt/003/trickdata1.txt",
        "stagetxt/003/trickdata2.txt", "stage/003/method.dat"},
       [] { return Stage.LoadMethods(3); }},
      {{"data/building.txt", "data/buildingpower.txt", "data/buildingdata.txt", "data/building.dat",
        "stagetxt/003/buildingdata.txt", "stage/003/building.dat"},
       [] { return Stage.LoadBuildings(3); }},
  };
  return t;
}

void ClearFiles() {
  for (const char* folder : {"/data", "/stage", "/stagetxt"}) std::filesystem::remove_all(lrfuzz::dir() + folder);
}

// The stores' draw over one stock column, and the deals' picks.
template <typename Record, size_t N>
void Draw(const Record (&records)[N]) {
  int32_t weights[N], rows[10];
  for (size_t i = 0; i < N; ++i) weights[i] = records[i].stock;
  DrawWeightedOffers(weights, int32_t(N), 1, rows, 10);
  for (int32_t r : rows)
    if (r < -1 || r >= int32_t(N)) __builtin_trap();  // an offer names a record or none
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  if (size < 1) return 0;
  ClearFiles();
  const Table& t = Tables()[data[0] % Tables().size()];
  const auto p = lrfuzz::parts(data + 1, size - 1, t.files.size());
  for (size_t i = 0; i < t.files.size(); ++i)
    if (!p[i].empty()) lrfuzz::put(t.files[i], p[i]);
  if (t.load()) lrfuzz::accepted();
  SeedRandom(3);
  Draw(WeaponRecords);
  Draw(TrapRecords);
  Draw(MethodRecords);
  Draw(WarMethodRecords);
  Draw(BuildingRecords);
  RandomWeapon(-1);
  RandomTrap();
  RandomMethod();
  RandomWarMethod();
  RandomBuilding(-1);
  lrfuzz::forget();
  return 0;
}

// The built game's tables and the first stage override of each (LR_GAME_DIR), then the caches the
// loaders write from them.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const std::string game = lrfuzz::game_dir();
  if (game.empty()) return;
  for (size_t i = 0; i < Tables().size(); ++i) {
    const Table& t = Tables()[i];
    // Stage 3 of the seed stands for the first stage of the game folder that overrides the table.
    std::string stage;
    for (int s = 0; s < 60 && stage.empty(); ++s) {
      char folder[16];
      std::snprintf(folder, sizeof folder, "%03d", s);
      const std::string probe = std::string(t.files[t.files.size() - 2]).replace(9, 3, folder);
      if (!lrfuzz::read(game + "/" + probe).empty()) stage = folder;
    }
    std::vector<std::string> texts, overrides;
    for (const char* f : t.files) {
      std::string name(f);
      const bool staged = name.rfind("stagetxt/", 0) == 0;
      if (staged && !stage.empty()) name.replace(9, 3, stage);
      const std::string bytes = name.find(".dat") == std::string::npos ? lrfuzz::read(game + "/" + name) : std::string();
      texts.push_back(staged ? std::string() : bytes);
      overrides.push_back(bytes);
    }
    if (texts[0].empty()) continue;
    seeds->push_back(std::string(1, char(i)) + lrfuzz::join(texts));
    if (!stage.empty()) seeds->push_back(std::string(1, char(i)) + lrfuzz::join(overrides));
    // The caches the loader writes from the texts and the override.
    ClearFiles();
    for (size_t k = 0; k < t.files.size(); ++k)
      if (!overrides[k].empty()) lrfuzz::put(t.files[k], overrides[k]);
    if (!t.load()) continue;
    std::vector<std::string> caches;
    for (const char* f : t.files) {
      const std::string name(f);
      caches.push_back(name.find(".dat") != std::string::npos || name.rfind("data/building", 0) == 0
                           ? lrfuzz::read(lrfuzz::dir() + "/" + name)
                           : std::string());
    }
    seeds->push_back(std::string(1, char(i)) + lrfuzz::join(caches));
  }
}
