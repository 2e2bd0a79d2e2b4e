// Stage texts: a stage's key file ("stage\003\stage.txt") read by the intro's and the ending's
// readers, then every line's rise and fade over the whole schedule, as the screens take them.
#include <string>
#include <vector>

#include "board/screens/stage_text.h"
#include "foundation/picture_helpers.h"
#include "fuzz/fuzz_support.h"

namespace {

void Schedule(const StageTextScript& s) {
  for (int k = 0; k < kStageTextLines; ++k)
    for (uint32_t elapsed : {0u, 1u, 999u, 60000u, 2147483648u, 4294967295u}) {
      const int32_t y = StageTextLineY(k, elapsed, s.wordSpeed, s.y);
      StageTextFade(255, y, s.y);
    }
  if (s.x < 0 || s.x > SCREEN_WIDTH || s.y < 0 || s.y > SCREEN_HEIGHT) __builtin_trap();  // read onto the screen
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  lrfuzz::put("stage/003/stage.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  for (const StageTextKeys* keys : {&kIntroKeys, &kEndingKeys}) {
    StageTextScript s{};
    ReadStageTextPicture(&s, 3, *keys);
    ReadStageTextLines(&s, 3, *keys);
    ReadStageTextPos(&s, 3, *keys);
    ReadStageTextSpeeds(&s, 3);
    if (s.lineCount > 0) lrfuzz::accepted();
    Schedule(s);
  }
  lrfuzz::forget();
  return 0;
}

// The built game's stage key files (LR_GAME_DIR) that hold stage texts.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const std::string game = lrfuzz::game_dir();
  if (game.empty()) return;
  for (int stage = 0; stage < 60 && seeds->size() < 4; ++stage) {
    char path[64];
    std::snprintf(path, sizeof path, "%s/stage/%03d/stage.txt", game.c_str(), stage);
    const std::string text = lrfuzz::read(path);
    if (text.find("TitleText") != std::string::npos || text.find("EndText") != std::string::npos) seeds->push_back(text);
  }
}
