// Settings taken from the environment: the self-play run (mode, seed, days, output folder), each
// from a part of the input.
#include <cstdlib>
#include <string>

#include "board/self_play.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto p = lrfuzz::parts(data, size, 4);
  const char* names[] = {"LR_SELFPLAY", "LR_SEED", "LR_SELFPLAY_DAYS", "LR_SELFPLAY_OUT"};
  for (int i = 0; i < 4; ++i) setenv(names[i], std::string(p[size_t(i)].substr(0, 300)).c_str(), 1);
  SelfPlaySettings s;
  if (ReadSelfPlaySettings(&s) && s.active) lrfuzz::accepted();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  seeds->push_back(lrfuzz::join({"free:3", "12345", "30", "out"}));
  seeds->push_back(lrfuzz::join({"story:2", "4294967295", "100000", ""}));
}
