// The horse race's files: the raw tables and their text sources ("horseData\horseData.dat" and
// ".txt", "horseData\horseItem.dat" and ".txt") as four parts. Whatever loads, a race of four
// computer seats is then bet, run, placed and paid over it, and the ratings written back, so a
// number the readers let through meets every sum the rules take with it.
#include <string>
#include <vector>

#include "foundation/input_poll.h"
#include "fuzz/fuzz_support.h"
#include "venues/minigames/horse_race.h"

namespace {

const char* const kFiles[] = {"horseData/horseData.dat", "horseData/horseData.txt", "horseData/horseItem.dat",
                              "horseData/horseItem.txt"};

void RunRace() {
  SeedRandom(11);
  HorseRaceState r{};
  const int32_t participants[RACE_SEATS] = {0, 7, 8, 9}, stakes[RACE_SEATS] = {5000, 5000, 5000, 5000},
                kinds[RACE_SEATS] = {RACE_COMPUTER, RACE_COMPUTER, RACE_COMPUTER, RACE_COMPUTER};
  r.silent = 1;
  SetUpHorseRace(r, participants, stakes, kinds);
  for (int32_t turn = 0; turn < RACE_BET_TURNS; ++turn) {
    const int32_t seat = RaceTurnSeat(r, turn);
    ApplyRacePlay(r, seat, ChooseRacePlayAi(r, seat));
  }
  // Every item once more on each horse, as far as the rules allow it.
  for (int32_t card = 0; card < RACE_ITEM_CARDS; ++card)
    for (int32_t h = 0; h < HORSE_COUNT; ++h)
      if (CanPlayRaceCard(r, card, h) && CanPickUpRaceCard(r, h, card)) UseRaceItem(r, h, h, card);
  DrawRaceSeeds(r.seed);
  StartRaceRun(r);
  AdvanceRace(r, 600000);
  PlaceHorses(r);
  PayRaceWinnings(r);
  SaveHorseRatings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const auto p = lrfuzz::parts(data, size, 4);
  for (int i = 0; i < 4; ++i) {
    if (p[size_t(i)].empty()) std::remove((lrfuzz::dir() + "/" + kFiles[i]).c_str());
    else lrfuzz::put(kFiles[i], p[size_t(i)]);
  }
  HorseRecord table{};
  for (HorseRecord& h : HorseTable) h = table;
  for (HorseItemRecord& c : HorseItems) c = HorseItemRecord{};
  const int horses = LoadHorseData(), items = LoadHorseItems();
  if (horses || items) lrfuzz::accepted();
  RunRace();
  lrfuzz::forget();
  return 0;
}

// The built game's text sources (LR_GAME_DIR), then the raw tables the loaders write from them.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const std::string game = lrfuzz::game_dir();
  if (game.empty()) return;
  const std::string horses = lrfuzz::read(game + "/" + kFiles[1]);
  const std::string items = lrfuzz::read(game + "/" + kFiles[3]);
  if (horses.empty() || items.empty()) return;
  seeds->push_back(lrfuzz::join({"", horses, "", items}));
  for (const char* f : kFiles) std::remove((lrfuzz::dir() + "/" + f).c_str());
  lrfuzz::put(kFiles[1], horses);
  lrfuzz::put(kFiles[3], items);
  LoadHorseData();
  LoadHorseItems();
  const std::string horseDat = lrfuzz::read(lrfuzz::dir() + "/" + kFiles[0]);
  const std::string itemDat = lrfuzz::read(lrfuzz::dir() + "/" + kFiles[2]);
  seeds->push_back(lrfuzz::join({horseDat, "", itemDat, ""}));
  // After a race the ratings file holds the places and bets of that race.
  RunRace();
  seeds->push_back(lrfuzz::join({lrfuzz::read(lrfuzz::dir() + "/" + kFiles[0]), "", itemDat, ""}));
}
