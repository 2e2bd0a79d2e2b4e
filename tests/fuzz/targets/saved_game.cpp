// Saved games: a slot file and the map its stage names, as two parts. The slot list reads every
// slot's header (the save menu), and the whole slot is checked against its map as a load would.
#include <string>

#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/map_fixture.h"
#include "board/saved_game.h"
#include "fuzz/fuzz_support.h"

namespace {

// The slot names stage 5, whose key file names map 0 (both written by StartSmallGame).
constexpr const char* kMapFile = "map/data/005_map000.dat";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  static const bool ready = [] {
    InstallBoardLinks();
    const bool made = lrtest::StartSmallGame(lrfuzz::dir(), 0);  // for its stage file
    FreeStageBuffers();
    return made;
  }();
  (void)ready;
  const auto p = lrfuzz::parts(data, size, 2);
  lrfuzz::put("history/hx6v.007", p[0]);
  lrfuzz::put(kMapFile, p[1]);
  ReadSaveSlotHeaders(0);
  ReadSaveSlotHeaders(1);
  if (CheckSaveSlot(7).empty()) lrfuzz::accepted();
  lrfuzz::forget();
  return 0;
}

// The small game of the saved-game tests, as the game saves it: a story game and a free one.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  lrfuzz::setup();
  InstallBoardLinks();
  if (!lrtest::StartSmallGame(lrfuzz::dir(), 3)) return;
  GameState.DayCounter = 75;
  const std::string map = lrfuzz::read(lrfuzz::dir() + "/" + kMapFile);
  seeds->push_back(lrfuzz::join({SaveFileImage(), map}));
  GameState.storyGame = 0;
  seeds->push_back(lrfuzz::join({SaveFileImage(), map}));
  FreeStageBuffers();
}
