// The duel's special attack table: the text "fight\sattack.txt" and the cache "data\sattack.dat" as
// two parts. Whatever loads, each row is then struck with its largest draw (a strike past what a
// duel message carries aborts) and a duel of two fighters who hold the rows is fought out.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battles/battle_records.h"
#include "battles/duel/duel_rules.h"
#include "battles/duel/special_attacks.h"
#include "foundation/input_poll.h"
#include "foundation/records.h"
#include "fuzz/fuzz_support.h"

namespace {

const char* const kFiles[] = {"fight/sattack.txt", "data/sattack.dat"};

void Fighter(int32_t g, int32_t owner) {
  GeneralRecord& r = GeneralRecords[g];
  r = GeneralRecord{};
  r.owner = owner;
  r.force = -90;  // stats are stored negated
  r.intelligence = -70;
  r.maxHp = -100;
  r.hp = -100;
  r.weapon = -1;
  r.specialSkill = -1;
  r.ownWarMethod = -1;
  r.level = 1;
  for (int32_t& id : r.specialAttack) id = -1;
  r.specialAttackChance[0] = 100;
}

void Fight(int32_t row) {
  DuelSideRecord sides[2] = {};
  for (int s = 0; s < 2; ++s) {
    Fighter(1 + s, s);
    GeneralRecords[1 + s].specialAttack[0] = (row + s) % kSpecialAttackCount;
    sides[s].controller = CONTROL_COMPUTER;
    sides[s].master = s;
    sides[s].fighter = 1 + s;
    sides[s].city = 5;
    for (int32_t& c : sides[s].warCards) c = -1;
    for (int32_t& g : sides[s].pool) g = -1;
    sides[s].pool[0] = 1 + s;
  }
  DuelFight strike;
  SetUpDuelFight(strike, sides, [](uint32_t n) { return n == 0 ? 0 : static_cast<int32_t>(n - 1); });
  if (SpecialAttackDamage(strike, 0) > kSpecialAttackDamageMax) std::abort();
  SeedRandom(static_cast<uint32_t>(row) + 1);
  DuelFight f;
  SetUpDuelFight(f, sides, GameDuelDraw());
  ResolveDuelQuick(f);
  EndDuelRules(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const auto p = lrfuzz::parts(data, size, 2);
  for (int i = 0; i < 2; ++i) {
    if (p[size_t(i)].empty()) std::remove((lrfuzz::dir() + "/" + kFiles[i]).c_str());
    else lrfuzz::put(kFiles[i], p[size_t(i)]);
  }
  for (SpecialAttackRecord& r : SpecialAttackTable) r = SpecialAttackRecord{};
  if (LoadSpecialAttackTable()) lrfuzz::accepted();
  for (int32_t row = 0; row < kSpecialAttackCount; row += 6) Fight(row);
  lrfuzz::forget();
  return 0;
}

// The built game's text, then the cache the loader writes from it.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const std::string game = lrfuzz::game_dir();
  if (game.empty()) return;
  const std::string text = lrfuzz::read(game + "/" + kFiles[0]);
  if (text.empty()) return;
  seeds->push_back(lrfuzz::join({text, ""}));
  for (const char* f : kFiles) std::remove((lrfuzz::dir() + "/" + f).c_str());
  lrfuzz::put(kFiles[0], text);
  LoadSpecialAttackTable();
  seeds->push_back(lrfuzz::join({"", lrfuzz::read(lrfuzz::dir() + "/" + kFiles[1])}));
}
