// Map files: the whole image checked (header geometry, objects, cells, road codes, links and
// warps), then, when it passes, loaded as the running board and asked about every cell.
#include <string>

#include "board/map/board_map.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  BoardMapImage image;
  if (CheckBoardMapImage(data, size, &image).empty()) {
    lrfuzz::accepted();
    const std::string path = lrfuzz::put("map.dat", std::string_view(reinterpret_cast<const char*>(data), size));
    if (LoadBoardMapFile(path.c_str(), 0, 0) == 1) {
      // Every query of the cell model over the loaded map.
      for (int32_t cell = 0; cell < BoardCellCount(); ++cell) {
        IsRoadCell(cell), CellForcedDirection(cell), IsFreeStepCell1(cell), IsFreeStepCell2(cell);
        FindLinkPartner(cell), FindWarpPartner(cell), CityAtCell(cell), CanHoldInfluence(cell);
        for (int d = 0; d < 4; ++d) IsRoadEndAhead(cell, d);
      }
      FreeStageBuffers();
    }
  }
  lrfuzz::forget();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const char* game = std::getenv("LR_GAME_DIR");
  if (!game) return;
  for (const char* m : {"/map/data/002_map002.dat", "/map/data/012_map012.dat"}) {
    const std::string bytes = lrfuzz::read(std::string(game) + m);
    if (!bytes.empty()) seeds->push_back(bytes);
  }
}
