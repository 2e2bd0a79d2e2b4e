// Event files: two bytes, then "event\nevent.txt" and "event\pevent.txt" as two parts. The normal
// event of the class (first byte) and kind (second byte) is read, computed, written as its message
// and applied to a seated master, then one the board chooses; the personal event of the type (second
// byte) likewise, then one drawn; as the board does when a master stops on an event square.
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

// One normal event of the class and kind, then the one the board would choose.
void PlayNormalEvent(int32_t cls, int32_t kind) {
  NormalEventTarget = NormalEventLander = 1;
  if (CountNormalEventLines(cls) > 0 && NormalEventCounts[kind] > 0) {
    GetNormalEventData(cls, kind);
    ComputeNormalEventValues();
    BuildNormalEventMessage();
    ApplyNormalEvent();
  }
  NormalEventTarget = NormalEventLander = 2;
  ChooseNormalEvent();
  if (NormalEvent.kind >= 0) {
    ComputeNormalEventValues();
    BuildNormalEventMessage();
    ApplyNormalEvent();
  }
}

// One personal event of the type, then one drawn as the board draws it.
void PlayPersonalEvent(int32_t type) {
  PersonalEventMaster = 1;
  if (CountPersonalEventLines() > 0 && PersonalEventCounts[type] > 0) {
    ReadPersonalEventLine(type);
    if (ComputePersonalEvent()) ApplyPersonalEvent();
  }
  if (DrawPersonalEvent()) ApplyPersonalEvent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  if (size < 2) return 0;
  const auto p = lrfuzz::parts(data + 2, size - 2, 2);
  lrfuzz::put(kNormal, p[0]);
  lrfuzz::put(kPersonal, p[1]);
  lrfuzz::board_scene(17);
  if (CountNormalEventLines(kEventGood) + CountNormalEventLines(kEventBad) > 0 || CountPersonalEventLines() > 0)
    lrfuzz::accepted();
  PlayNormalEvent(data[0] % 3, data[1] % kNormalEventKinds);
  PlayPersonalEvent(data[1] % kPersonalEventTypes);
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
  // Every class with a few kinds and types each.
  for (int cls = 0; cls < 3; ++cls)
    for (int kind : {cls, 5 + cls, 10 + cls, 15 + cls, 19 + cls})
      seeds->push_back(std::string{char(cls), char(kind)} + lrfuzz::join({normal, personal}));
  // Every class, kind and personal type with its numbers at the edge of their range.
  std::string edgeNormal, edgePersonal;
  for (int cls = 0; cls < 3; ++cls)
    for (int kind = 0; kind < kNormalEventKinds; ++kind)
      for (int sub = 0; sub < 13; sub += 6)
        edgeNormal += "[0," + std::to_string(cls) + "," + std::to_string(kind) + ",0,0," + std::to_string(sub) +
                      ",1000000,1000000,1000000,-1000000,-1,%s and %s]\r\n";
  for (int type = 0; type < kPersonalEventTypes; ++type)
    for (int rule = 0; rule < 6; ++rule)
      edgePersonal += "[0,0," + std::to_string(type) + ",0," + std::to_string(rule) + ",1000000,1000000,1000000,-1000000,-1,%s %s %s]\r\n";
  for (int cls = 0; cls < 3; ++cls)
    seeds->push_back(std::string{char(cls), char(7 * cls + 5)} + lrfuzz::join({edgeNormal, edgePersonal}));
  seeds->push_back(std::string{char(1), char(2)} + lrfuzz::join({normal, ""}));
  seeds->push_back(std::string{char(0), char(3)} + lrfuzz::join({"", personal}));
}
