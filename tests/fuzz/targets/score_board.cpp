// The score board file ("history\board.sav"): read, a new score placed in it, and its tables
// drawn (without fonts or pictures, which only leaves the texts and digits out).
#include <string>

#include "board/screens/end_screens.h"
#include "board/game_state.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  lrfuzz::put("history/board.sav", std::string_view(reinterpret_cast<const char*>(data), size));
  GameState.storyGame = size % 2;
  GameState.chosenMaster = 1;
  GameState.DayCounter = 40;
  if (size == sizeof(ScoreBoardFile)) lrfuzz::accepted();
  const int32_t rank = LoadSaveScoreBoard(1, 5000);
  DrawScoreTables(rank < 10 ? 1 : -1);
  lrfuzz::forget();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  ScoreBoardFile board{};
  for (int i = 0; i < 6; ++i) {
    board.story[i] = {1, 100 + i * 30, 9000 - i * 700, i % 3};
    board.free[i] = {1, i % 13, 8000 - i * 500, (i + 1) % 3};
  }
  seeds->push_back(std::string(reinterpret_cast<const char*>(&board), sizeof board));
  ScoreBoardFile full{};
  for (int i = 0; i < kScoreBoardRows; ++i) full.story[i] = full.free[i] = {1, 12, 10000 - i, 2};
  seeds->push_back(std::string(reinterpret_cast<const char*>(&full), sizeof full));
}
