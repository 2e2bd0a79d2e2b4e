// GeneralTable: guarded stats with weapon bonuses, experience and levels, sorting.
#include <algorithm>
#include <utility>

#include "foundation/game_links.h"
#include "foundation/record_tables.h"

// Reads and changes a general's guarded stats, adds the bonus of his weapon on request, and
// handles experience and sorting. Base stats are limited to STAT_MAX, and the sum with a weapon
// bonus is limited again. HP depends on the maximum, so the methods here that change the maximum
// or the weapon end with FitHpToMax. Experience is counted from the last level, not in total, and
// is spent when a level is gained. The city table relies on the skill, force and sorting answers
// given here.
GeneralTable Generals;

namespace {
GeneralRecord* G(int g) { return IsGeneralIndex(g) ? &GeneralRecords[g] : nullptr; }

// The lower bound matters as well: a negative weapon bonus cannot take a stat below 0.
int32_t CapStat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, STAT_MAX)); }
}  // namespace

// Fields 0 to 2 are HP, force and intelligence; 3 to 5 are the three troop kinds, which is why
// GetTroopSkill asks for 3 + kind. Without a valid weapon the bonus is 0.
int32_t GeneralTable::WeaponBonus(int g, int field) {
  GeneralRecord* r = G(g);
  if (!r || !IsWeaponIndex(r->weapon)) return 0;
  const WeaponRecord& w = WeaponRecords[r->weapon];
  switch (field) {
    case 0: return w.hpBonus;
    case 1: return w.forceBonus;
    case 2: return w.intelligenceBonus;
    case 3:
    case 4:
    case 5: return w.troopBonus[field - 3];
    default: return 0;
  }
}

int32_t GeneralTable::GetMaxHp(int g, int withWeapon) {
  GeneralRecord* r = G(g);
  if (!r) return 0;
  int32_t v = NegatedGet(r->maxHp, STAT_MAX);
  return withWeapon ? CapStat(static_cast<int64_t>(v) + WeaponBonus(g, 0)) : v;
}

void GeneralTable::AddMaxHp(int g, int32_t delta) {
  GeneralRecord* r = G(g);
  if (!r) return;
  NegatedAdd(r->maxHp, delta, STAT_MAX);
  // A negative delta can leave the HP above the new maximum.
  FitHpToMax(g);
}

void GeneralTable::SetWeapon(int g, int32_t weapon) {
  GeneralRecord* r = G(g);
  if (!r) return;
  // An invalid weapon index disarms the general. The new maximum may be lower than with the old
  // weapon, hence the fit that follows.
  r->weapon = IsWeaponIndex(weapon) ? weapon : -1;
  FitHpToMax(g);
}

void GeneralTable::FitHpToMax(int g) {
  GeneralRecord* r = G(g);
  if (!r) return;
  // Measured with the weapon, so HP that only the weapon allows is kept.
  const int32_t max = GetMaxHp(g, 1);
  // Only a word above the maximum changes; any other stays as it is.
  const int64_t stored = r->hp < 0 ? -static_cast<int64_t>(r->hp) : r->hp;
  if (stored > max) NegatedSet(r->hp, max, max);
}

void GeneralTable::FitAllHpToMax() {
  for (int g = 0; g < GENERAL_COUNT; ++g) FitHpToMax(g);
}

int32_t GeneralTable::GetHp(int g, int withWeapon) {
  GeneralRecord* r = G(g);
  if (!r) return 0;
  // The stored word is repaired against the general's highest maximum (with or without his
  // weapon): a reader that asks without the weapon must not cut the HP the weapon allows, or
  // merely looking would lose them (and on one machine of a network game only).
  const int32_t highest = std::max(GetMaxHp(g, 0), GetMaxHp(g, 1));
  return std::min(NegatedGet(r->hp, highest), GetMaxHp(g, withWeapon));
}

void GeneralTable::AddHp(int g, int32_t delta, int withWeapon) {
  GeneralRecord* r = G(g);
  if (!r) return;
  // The flag chooses the ceiling: the stat alone, or the stat with the weapon's bonus.
  int32_t max = GetMaxHp(g, withWeapon);
  NegatedAdd(r->hp, delta, max);
}

void GeneralTable::SetHp(int g, int32_t value, int withWeapon) {
  GeneralRecord* r = G(g);
  if (!r) return;
  int32_t max = GetMaxHp(g, withWeapon);
  NegatedSet(r->hp, value, max);
}

int32_t GeneralTable::GetHpPercent(int g, int withWeapon) {
  int32_t max = GetMaxHp(g, withWeapon);
  // Guards the division below, which truncates: 1 HP of 300 shows as 0 percent.
  if (max <= 0) return 0;
  return GetHp(g, withWeapon) * 100 / max;
}

int32_t GeneralTable::GetForce(int g, int withWeapon) {
  GeneralRecord* r = G(g);
  if (!r) return 0;
  int32_t v = NegatedGet(r->force, STAT_MAX);
  return withWeapon ? CapStat(static_cast<int64_t>(v) + WeaponBonus(g, 1)) : v;
}

void GeneralTable::AddForce(int g, int32_t delta) {
  if (GeneralRecord* r = G(g)) NegatedAdd(r->force, delta, STAT_MAX);
}

int32_t GeneralTable::GetIntelligence(int g, int withWeapon) {
  GeneralRecord* r = G(g);
  if (!r) return 0;
  int32_t v = NegatedGet(r->intelligence, STAT_MAX);
  return withWeapon ? CapStat(static_cast<int64_t>(v) + WeaponBonus(g, 2)) : v;
}

void GeneralTable::AddIntelligence(int g, int32_t delta) {
  if (GeneralRecord* r = G(g)) NegatedAdd(r->intelligence, delta, STAT_MAX);
}

int32_t GeneralTable::GetTroopSkill(int g, int kind, int withWeapon) {
  GeneralRecord* r = G(g);
  if (!r || kind < 0 || kind > 2) return 0;
  int32_t v = NegatedGet(r->troopSkill[kind], STAT_MAX);
  return withWeapon ? CapStat(static_cast<int64_t>(v) + WeaponBonus(g, 3 + kind)) : v;
}

void GeneralTable::AddTroopSkill(int g, int32_t delta, int kind) {
  GeneralRecord* r = G(g);
  if (!r || kind < 0 || kind > 2) return;
  NegatedAdd(r->troopSkill[kind], delta, STAT_MAX);
}

int32_t GeneralTable::GetExperience(int g) {
  GeneralRecord* r = G(g);
  return r ? NegatedGet(r->experience, INT32_MAX) : 0;
}

int32_t GeneralTable::GetSpecialSkill(int g) {
  GeneralRecord* r = G(g);
  // The skill sleeps until the general reaches skillLevel; until then he counts as having none.
  if (!r || r->level < r->skillLevel) return -1;
  return r->specialSkill;
}

int GeneralTable::IsActiveGeneral(int g) {
  GeneralRecord* r = G(g);
  // Compares the order of the place values: anything below PLACE_RESERVE is inactive, whoever the
  // owner is.
  if (!r || !IsMasterIndex(r->owner) || r->place < PLACE_RESERVE) return 0;
  const MasterRecord& m = MasterRecords[r->owner];
  return m.defined && !m.eliminated ? 1 : 0;
}

// A damaged record's level past the range's tenth asks for no more than the most a word holds.
int32_t GeneralTable::ExperienceToLevel(int32_t level) {
  // Ten points per level, so level 7 needs 70. The product is taken in 64 bits because from level
  // 214748365 on it passes INT32_MAX.
  return level < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(int64_t{10} * level, INT32_MAX));
}

// Returns 1 when the general gains a level, at most one per call. At level 3 with 25 points, a
// gain of 20 makes 45; 30 are spent, and he stands at level 4 with 15.
int GeneralTable::AddGeneralExperience(int g, int32_t amount) {
  GeneralRecord* r = G(g);
  if (!r) return 0;
  // On the other machines of a joined game the host's result arrives with the game's messages.
  if (GameLinks.netGame() && !GameLinks.hostFlag()) return 0;
  int64_t gain = amount;
  // Skill 1 doubles the gain and rules out the party bonus. For others in the party of a master in
  // play, skill 34 in that party adds a fifth, so 10 becomes 12 and 4 stays 4.
  if (GetSpecialSkill(g) == 1) {
    gain *= 2;
  } else if (r->place == PLACE_PARTY && IsMasterIndex(r->owner) && MasterRecords[r->owner].inPlay &&
             Masters.CountPartyWithSkill(r->owner, 34)) {
    gain += gain / 5;
  }
  int64_t sum = static_cast<int64_t>(GetExperience(g)) + gain;
  sum = std::clamp<int64_t>(sum, 0, INT32_MAX);
  int32_t need = ExperienceToLevel(r->level);
  if (sum >= need) {
    if (r->level >= LEVEL_MAX) {
      // At the top level the points stop at the need, so the bar stays full and no level is
      // reported.
      NegatedSet(r->experience, need, INT32_MAX);
      return 0;
    }
    NegatedSet(r->experience, static_cast<int32_t>(sum - need), INT32_MAX);
    ++r->level;
    return 1;
  }
  NegatedSet(r->experience, static_cast<int32_t>(sum), INT32_MAX);
  return 0;
}

// Keys 7 to 9 are the troop skills and 14 to 16 the same skills plus maximum HP. Stats include the
// weapon. A bad index sorts as 0.
int32_t GeneralTable::SortKey(int g, int key) {
  GeneralRecord* r = G(g);
  if (!r) return 0;
  switch (key) {
    case 0: return r->owner;
    case 1: return g;
    case 2: return r->place;
    case 3: return r->level;
    case 4: return GetHp(g, 1);
    case 5: return GetForce(g, 1);
    case 6: return GetIntelligence(g, 1);
    case 7:
    case 8:
    case 9: return GetTroopSkill(g, key - 7, 1);
    case 10: return r->weapon;
    case 11: return GetMaxHp(g, 1);
    case 12: return r->specialSkill;
    case 13: return GetMaxHp(g, 1) + GetForce(g, 1);
    case 14:
    case 15:
    case 16: return GetTroopSkill(g, key - 14, 1) + GetMaxHp(g, 1);
    default: return 0;
  }
}

// Sorts the list of indices in place and leaves the records where they are. Generals with equal
// keys may change their order.
void GeneralTable::SortGeneralsByKey(int32_t* list, int count, int key, int descending) {
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      int32_t a = SortKey(list[i], key);
      int32_t b = SortKey(list[j], key);
      if (descending ? a < b : a > b) std::swap(list[i], list[j]);
    }
  }
}

int GeneralTable::HasDefaultVoice(int g) {
  GeneralRecord* r = G(g);
  // Personalities 5 and 10 are the exceptions; a bad index gets the default voice.
  return r && (r->personality == 5 || r->personality == 10) ? 0 : 1;
}

int32_t GeneralTable::GetAffinity(int g, int master) {
  GeneralRecord* r = G(g);
  // 2 stands in when there is no general or no relation slot for the master.
  if (!r || master < 0 || master >= RELATION_SLOTS) return 2;
  return r->affinity[master];
}
