// Event files: "event\nevent.txt" and "event\pevent.txt" as two parts. Every class and kind of
// normal event the file offers is then chosen, computed, written as its message and applied to a
// seated master, and every personal event type is drawn, computed and applied, as the board does
// when a master stops on an event square.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/events/normal_events.h"
#include "board/events/personal_events.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets/board_scene.h"

namespace {

constexpr const char* kNormal = "event/nevent.txt";
constexpr const char* kPersonal = "event/pevent.txt";

void PlayNormalEvents() {
  for (int32_t cls : {kEventBad, kEventGood, kEventBank}) {
    CountNormalEventLines(cls);
    int32_t counts[kNormalEventKinds];
    std::copy(NormalEventCounts, NormalEventCounts + kNormalEventKinds, counts);
    for (int32_t kind = 0; kind < kNormalEventKinds; ++kind) {
      if (counts[kind] <= 0) continue;
      NormalEventTarget = NormalEventLander = 1;
      GetNormalEventData(cls, kind);
      ComputeNormalEventValues();
      BuildNormalEventMessage();
      ApplyNormalEvent();
    }
  }
  NormalEventTarget = NormalEventLander = 2;
  ChooseNormalEvent();
  if (NormalEvent.kind >= 0) {
    ComputeNormalEventValues();
    BuildNormalEventMessage();
    ApplyNormalEvent();
  }
}

void PlayPersonalEvents() {
  PersonalEventMaster = 1;
  CountPersonalEventLines();
  int32_t counts[kPersonalEventTypes];
  std::copy(PersonalEventCounts, PersonalEventCounts + kPersonalEventTypes, counts);
  for (int32_t type = 0; type < kPersonalEventTypes; ++type) {
    if (counts[type] <= 0) continue;
    ReadPersonalEventLine(type);
    if (ComputePersonalEvent()) ApplyPersonalEvent();
  }
  if (DrawPersonalEvent()) ApplyPersonalEvent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const auto p = lrfuzz::parts(data, size, 2);
  lrfuzz::put(kNormal, p[0]);
  lrfuzz::put(kPersonal, p[1]);
  lrfuzz::board_scene(17);
  if (CountNormalEventLines(kEventGood) + CountNormalEventLines(kEventBad) > 0 || CountPersonalEventLines() > 0)
    lrfuzz::accepted();
  PlayNormalEvents();
  PlayPersonalEvents();
  lrfuzz::forget();
  return 0;
}

// The built game's event files (LR_GAME_DIR): both, and each alone.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const std::string game = lrfuzz::game_dir();
  if (game.empty()) return;
  const std::string normal = lrfuzz::read(game + "/" + kNormal);
  const std::string personal = lrfuzz::read(game + "/" + kPersonal);
  if (normal.empty() || personal.empty()) return;
  seeds->push_back(lrfuzz::join({normal, personal}));
  seeds->push_back(lrfuzz::join({normal, ""}));
  seeds->push_back(lrfuzz::join({"", personal}));
}
