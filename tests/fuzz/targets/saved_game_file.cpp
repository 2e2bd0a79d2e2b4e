// A saved game loaded as a whole file, as the load menu loads it: the input is the slot file of a
// small stage (its map and key file written once); the game is set up from it, and a loaded game
// is ranked and saved again.
#include <string>
#include <vector>

#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map_fixture.h"
#include "board/rules/day_step.h"
#include "board/saved_game.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets/board_scene.h"
#include "platform/input.h"

namespace {

constexpr int kSlot = 7;
constexpr const char* kSlotFile = "history/hx6v.007";

bool Ready() {
  static const bool ready = [] {
    lrfuzz::setup();
    lrfuzz::board_window();
    const bool made = lrtest::StartSmallGame(lrfuzz::dir(), 3);
    FreeStageBuffers();
    // Esc held: any screen a load opens ends at its first frame.
    plat::input_key(plat::key::Escape, true);
    return made;
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) return 0;
  lrfuzz::put(kSlotFile, std::string_view(reinterpret_cast<const char*>(data), size));
  GameState.stage = -1;
  if (StartGame(1, kSlot)) {
    lrfuzz::accepted();
    ComputeRanking(0, 0);
    SaveFileImage();
  }
  FreeGameResources();
  FreeBoardPictures();
  GameState.stage = -1;
  lrfuzz::forget();
  return 0;
}

// The small game as the game saves it: a story game, a free one, and one later in its calendar.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  lrfuzz::setup();
  lrfuzz::board_window();
  if (!lrtest::StartSmallGame(lrfuzz::dir(), 3)) return;
  GameState.DayCounter = 75;
  seeds->push_back(SaveFileImage());
  GameState.storyGame = 0;
  seeds->push_back(SaveFileImage());
  GameState.DayCounter = 4000;
  MasterRecords[2].cash = -50000;
  seeds->push_back(SaveFileImage());
  FreeStageBuffers();
}
