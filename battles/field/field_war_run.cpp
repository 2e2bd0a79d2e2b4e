/*
 * Carries a field war from the game's records into the battle model and back. RunFieldWar resets
 * one shared model, fills it from FieldWarSetup and the record tables, and runs it through the
 * installed screen or at once. In a network battle a link object supplies the troop permutations
 * before setup and stays attached during the run. However the battle ends, soldiers and cards go
 * back into FieldWarSetup, so the outcome lies there as well as in the returned result.
 */
#include "battles/field/field_war_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "battles/field/field_war_entry.h"
#include "battles/field/field_war_net.h"
#include "board/rules/rules.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"

int FieldWarLockStep = 1;
ShownFieldWarFn ShownFieldWar = nullptr;

FieldWarInput FieldWarInputFromRecords(int32_t city, int network) {
  FieldWarInput in;
  in.terrain = IsCityIndex(city) ? std::clamp(CitySiteRecords[city].cityType, 0, 2) : 0;
  in.network = network;
  for (int s = 0; s < 2; ++s) {
    const FieldWarSide& r = FieldWarSetup.sides[s];
    FieldWarSideIn& side = in.sides[s];
    side.controller = r.controller;
    side.soldiers = std::max(0, r.soldiers);
    std::copy(std::begin(r.warCards), std::end(r.warCards), side.cards);
    std::copy(std::begin(r.pool), std::end(r.pool), side.pool);
    const int32_t g = r.leader;
    FieldGeneral& l = side.leader;
    // Without a valid leader the side keeps its soldiers, cards and pool, but the leader is marked
    // -1 and off the field and the troop blocks keep their defaults. The lookups below need a
    // valid index.
    if (!IsGeneralIndex(g)) {
      l.general = -1;
      l.onField = 0;
      continue;
    }
    SplitTroopKinds(g, 0, city, side.blocks);
    l.general = g;
    l.onField = r.onField ? 1 : 0;
    l.hp = Generals.GetHp(g, 1);
    l.maxHp = Generals.GetMaxHp(g, 1);
    l.force = Generals.GetForce(g, 1);
    l.intelligence = Generals.GetIntelligence(g, 1);
    l.personality = GeneralRecords[g].personality;
    l.specialSkill = Generals.GetSpecialSkill(g);
    // A troop value of 0 or less in the record counts as 1.
    for (int k = 0; k < 3; ++k) l.charge[k] = std::max(1, GeneralRecords[g].troopValue[k]);
  }
  return in;
}

void ConnectFieldWarRecords(FieldWarModel& m) {
  m.IntelligenceOf = [](int32_t g) { return IsGeneralIndex(g) ? Generals.GetIntelligence(g, 1) : 0; };
  m.CanUse = [](int32_t g, int32_t card) { return CanUseWarMethod(g, card) != 0; };
}

void WriteFieldWarBack(const FieldWarModel& m) {
  for (int s = 0; s < 2; ++s) {
    FieldWarSide& r = FieldWarSetup.sides[s];
    r.soldiers = m.SideSoldiers(s);
    // The model stores cards by position and the record by side, so PositionOf translates.
    std::copy(std::begin(m.cards[m.PositionOf(s)]), std::end(m.cards[m.PositionOf(s)]), r.warCards);
  }
}

namespace {

// The step hashes of a lock-step battle, appended to the file LR_FIELDWAR_HASHES names.
void WriteStepHashes(const FieldWarNetLink& link, int result) {
  const char* path = std::getenv("LR_FIELDWAR_HASHES");
  if (!path || !*path) return;
  std::FILE* f = std::fopen(path, "ab");
  if (!f) return;
  for (size_t i = 0; i < link.stepHashes.size(); ++i) std::fprintf(f, "step %zu %08x\n", i, link.stepHashes[i]);
  std::fprintf(f, "result %d\n", result);
  std::fclose(f);
}

}  // namespace

int RunFieldWar(int32_t city, int network, int shown) {
  static FieldWarModel model;  // lives for the program: the screen and the link hold on to it
  model = FieldWarModel{};
  ConnectFieldWarRecords(model);
  const FieldDraw draw = [](uint32_t n) { return RandomBelow(n); };
  int result = 2;
  if (network) {
    FieldWarNetLink link(model, FieldWarOwnSide());
    int32_t troop[2][FIELD_SLOTS], mine[2][FIELD_SLOTS];
    // Must come before Setup, which takes both arrays. If it fails, the model is still set up but
    // goes straight to Finish without being run.
    const bool ok = link.Permutations(troop, mine);
    model.Setup(FieldWarInputFromRecords(city, 1), draw, troop, mine);
    model.SetLink(&link);
    if (ok) result = shown && ShownFieldWar ? ShownFieldWar(model, city) : model.RunQuick();
    else result = model.Finish();
    // The model outlives this block and link does not, so the pointer has to go before link is
    // destroyed.
    model.SetLink(nullptr);
    WriteStepHashes(link, result);
    a_log("[fieldwar] lock-step battle over after %zu steps, hash %08x, result %d, soldiers %d %d\n",
          link.stepHashes.size(), link.stepHashes.empty() ? 0u : link.stepHashes.back(), result, model.SideSoldiers(0),
          model.SideSoldiers(1));
  } else {
    model.Setup(FieldWarInputFromRecords(city, 0), draw);
    result = shown && ShownFieldWar ? ShownFieldWar(model, city) : model.RunQuick();
  }
  WriteFieldWarBack(model);
  return result;
}
