// The book and skill tables with their stage overrides: the first byte chooses the table (even the
// books, odd the skills), the rest holds four parts: the text table, its cache, the stage's text
// override and the stage's cache override (stage 3). The stores' offers are then drawn and the
// prices scaled over what loaded.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/input_poll.h"
#include "fuzz/fuzz_support.h"
#include "venues/studies/book_store.h"
#include "venues/studies/book_tables.h"

namespace {

constexpr int kStage = 3;

std::vector<std::string> Files(const StudyTableFiles& f) {
  char stageText[64], stageCache[64];
  std::snprintf(stageText, sizeof stageText, f.stageText, kStage);
  std::snprintf(stageCache, sizeof stageCache, f.stageCache, kStage);
  std::vector<std::string> out = {f.text, f.cache, stageText, stageCache};
  for (std::string& s : out)
    for (char& c : s)
      if (c == '\\') c = '/';
  return out;
}

void ClearFiles() {
  for (const char* folder : {"/data", "/stage", "/stagetxt"}) std::filesystem::remove_all(lrfuzz::dir() + folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  if (size < 1) return 0;
  const bool books = (data[0] & 1) == 0;
  const StudyTableFiles& f = books ? BookTableFiles : KongfuTableFiles;
  StudyItemRecord* table = books ? BookRecords : KongfuRecords;
  ClearFiles();
  const std::vector<std::string> files = Files(f);
  const auto p = lrfuzz::parts(data + 1, size - 1, files.size());
  for (size_t i = 0; i < files.size(); ++i)
    if (!p[i].empty()) lrfuzz::put(files[i], p[i]);
  for (int r = 0; r < f.rows; ++r) table[r] = StudyItemRecord{};
  if (LoadStudyTable(table, f, kStage)) lrfuzz::accepted();
  SeedRandom(5);
  int32_t offers[STUDY_OFFERS];
  const int32_t generals[2] = {10, 11};
  if (books) {
    ScaleBookPrices(generals, 2);
    ChooseBookOffer(offers);
  } else {
    ScaleKongfuPrices(generals, 2);
    ChooseKongfuOffer(offers);
  }
  for (int32_t o : offers)
    if (o < -1 || o >= f.rows) __builtin_trap();  // an offer names a row of the table or none
  lrfuzz::forget();
  return 0;
}

// The built game's tables and overrides (LR_GAME_DIR), then the caches the loader writes from them.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const std::string game = lrfuzz::game_dir();
  if (game.empty()) return;
  namespace fs = std::filesystem;
  for (int books = 1; books >= 0; --books) {
    const StudyTableFiles& f = books ? BookTableFiles : KongfuTableFiles;
    const std::vector<std::string> files = Files(f);
    const std::string text = lrfuzz::read(game + "/" + files[0]);
    if (text.empty()) continue;
    // The first stage with an override of this table.
    std::string stageText;
    for (int stage = 0; stage < 60 && stageText.empty(); ++stage) {
      char path[64];
      std::snprintf(path, sizeof path, "%s/stagetxt/%03d/%s", game.c_str(), stage, fs::path(files[2]).filename().c_str());
      stageText = lrfuzz::read(path);
    }
    const char selector = char(books ? 0 : 1);
    seeds->push_back(selector + lrfuzz::join({text, "", "", ""}));
    seeds->push_back(selector + lrfuzz::join({text, "", stageText, ""}));
    ClearFiles();
    lrfuzz::put(files[0], text);
    lrfuzz::put(files[2], stageText);
    StudyItemRecord* table = books ? BookRecords : KongfuRecords;
    LoadStudyTable(table, f, kStage);
    seeds->push_back(selector + lrfuzz::join({"", lrfuzz::read(lrfuzz::dir() + "/" + files[1]), "",
                                              lrfuzz::read(lrfuzz::dir() + "/" + files[3])}));
  }
}
