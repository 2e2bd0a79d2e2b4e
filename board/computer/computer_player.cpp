// The computer player's decisions: the walk-by action, the city worth heading for, battle set-ups on
// both sides, weapons, moving generals, road gates and followers.
#include "board/computer/computer_player.h"

#include <algorithm>
#include <vector>

#include "battles/battle_records.h"
#include "board/game_state.h"
#include "board/map/map_area.h"
#include "board/rules/rules.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/ui_utility.h"

int32_t AiSiegeIntent = 0;
ComputerPlayer Computer;
ComputerPlayCounts ComputerCounts;

namespace {

bool Chance(int32_t n) { return RandomBelow(static_cast<uint32_t>(n)) == 0; }

int32_t Hp(int32_t g) { return Generals.GetHp(g, 1); }
// Force counts double: 80 HP and 70 force make 220.
int32_t DuelPower(int32_t g) { return Generals.GetHp(g, 1) + 2 * Generals.GetForce(g, 1); }
// Clamped because the type selects one of three troop skills.
int32_t CityType(int32_t city) { return std::clamp(CitySiteRecords[city].cityType, 0, 2); }
int32_t TroopPower(int32_t g, int32_t city) { return Generals.GetHp(g, 1) + 4 * Generals.GetTroopSkill(g, CityType(city), 1); }
int32_t CitySoldiers(int32_t city) { return Cities.GetCitySoldiers(city); }
// The index is tested first, so an owner of -1 is simply not in play.
bool InPlay(int32_t m) { return IsMasterIndex(m) && MasterRecords[m].inPlay != 0; }

// The best of a list of generals by a score, 0 when the list is empty.
template <typename Score>
int32_t BestOf(const int32_t* list, int count, Score score) {
  int32_t best = 0;
  for (int i = 0; i < count; ++i)
    if (IsGeneralIndex(list[i])) best = std::max(best, score(list[i]));
  return best;
}

// The general of the list with HP above `floor` and the highest troop skill for the city's kind,
// first on ties, skipping `used`; -1 none.
int32_t BestTroopGeneral(const int32_t* list, int count, int32_t city, int32_t floor, const std::vector<int32_t>& used) {
  int32_t best = -1, bestSkill = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t g = list[i];
    if (!IsGeneralIndex(g) || Hp(g) <= floor) continue;
    if (std::find(used.begin(), used.end(), g) != used.end()) continue;
    const int32_t skill = Generals.GetTroopSkill(g, CityType(city), 1);
    if (best == -1 || skill > bestSkill) best = g, bestSkill = skill;
  }
  return best;
}

// Bit 1 of siegeSide marks traps usable by the attacker and bit 2 those usable by the defender, as
// the siege set-ups below read them. An unowned city counts 0.
int CountOwnerTraps(int32_t master, int bit) {
  if (!IsMasterIndex(master)) return 0;
  int n = 0;
  for (int32_t t : MasterRecords[master].traps)
    if (IsTrapIndex(t) && (TrapRecords[t].siegeSide & bit)) ++n;
  return n;
}

// A stable sort of generals by a value, largest first.
template <typename Value>
void SortDescending(std::vector<int32_t>& list, Value value) {
  // Stability keeps generals of equal value in their earlier order, so the result does not depend
  // on how the library sorts ties.
  std::stable_sort(list.begin(), list.end(), [&](int32_t a, int32_t b) { return value(a) > value(b); });
}

// Hands weapons of the pool to generals in order: a general without a weapon whose own stat is
// below 190 gets the next weapon when it gives a bonus of that stat. Used weapons leave the pool.
template <typename Stat, typename Bonus>
void HandOut(const std::vector<int32_t>& generals, std::vector<int32_t>& pool, Stat stat, Bonus bonus) {
  size_t next = 0;
  for (int32_t g : generals) {
    if (next >= pool.size()) break;
    if (GeneralRecords[g].weapon != -1 || stat(g) >= 190) continue;
    // The pool must arrive sorted by this bonus, largest first. Once the front weapon gives none,
    // no later one does either, and the remaining generals pass without taking any.
    if (bonus(pool[next]) <= 0) continue;
    GeneralRecords[g].weapon = pool[next];
    // Erasing moves the following weapon into this position, so the index does not advance.
    pool.erase(pool.begin() + static_cast<long>(next));
  }
}

}  // namespace

// ---- Walk-by ---------------------------------------------------------------------------------------

int32_t ComputerPlayer::ChooseWalkByAction(int32_t master, int32_t city) {
  // A one-time order: it is cleared as it is read and skips all weighing, including the vetoes.
  if (AiSiegeIntent) {
    AiSiegeIntent = 0;
    return 2;
  }
  // One weight for each answer, in the order of the return values. The tests below shift them, the
  // vetoes zero them, and the final draw picks in proportion to what is left.
  int32_t w0 = 20, w1 = 25, w2 = 10, w3 = 15;
  const int32_t cash = Masters.GetCash(master), toll = ComputeToll(master, city);
  const int32_t S = Masters.GetSoldiers(master), CS = CitySoldiers(city);
  const int32_t owner = CityRecords[city].owner;
  const int32_t party = Masters.CountParty(master);
  // Held in 64 bits because the tests below multiply the strengths.
  const int64_t A = Masters.GetArmyStrength(master), B = Cities.GetCityStrength(city);
  const int32_t E = CountExistingCities(), C = Masters.CountCities(master);
  const int32_t day = GameState.DayCounter;
  const int32_t maxHp = MaxPartyHp(master);
  const int32_t myDuel = BestPartyDuelPower(master), theirDuel = BestGarrisonDuelPower(city);

  // Duel.
  if (cash < toll) w3 = 0;
  // The two tests stack: a best HP of 95 leaves 13, while 85 leaves 13 - 13 = 0.
  if (maxHp < 100) w0 = 13;
  if (maxHp < 90) w0 -= 13;
  if (myDuel < theirDuel) w0 -= 15;
  // Adds to the test above: 150 against 200 loses 15 for being weaker and 20 more for being under
  // four fifths, 160.
  if (myDuel < 4 * theirDuel / 5) w0 -= 20;
  // Field war.
  const int32_t h = BestPartyTroopPower(master, city), l = BestGarrisonTroopPower(city);
  // This assigns rather than subtracts, so it has to come before the adjustments. With h = 150 and
  // l = 180 the weight becomes 20, then 12.
  if (h < l) w1 = 20;
  if (h + 20 < l) w1 -= 8;
  if (h > l + 20) w1 += 5;
  if (h > l + 40) w1 += 10;
  if (party < 2) w1 -= 20;
  if (CS < 1000) w1 += 5;
  if (CS < 900) w1 += 15;
  if (InPlay(owner) && Masters.CountParty(owner) < 3) w1 += 5;
  if (!InPlay(owner) && Cities.CountGarrison(city) < 2) w1 += 5;
  // Pay.
  if (cash / 10 > toll) w3 += 12;
  if (cash / 3 < toll) w3 -= 10;
  if (myDuel - 40 > theirDuel) w3 -= 5, w0 += 15;
  if (maxHp < 50) w2 = -5, w3 += 20, w0 -= 20, w1 -= 15;
  // Traps.
  const int ownerTraps = CountOwnerTraps(owner, 2), myTraps = CountOwnerTraps(master, 1);
  // Siege.
  if (day < 5 * E) w2 -= 5;
  if (day < 15) w2 -= 10;
  if (A < 5 * B) w2 -= 30;
  if (A < 2 * B) w2 -= 10;
  if (CountFreeCities() > E / 5) w2 -= 10;
  if (Masters.CountTraps(master) < 2) w2 -= 10;
  if (A / 4 > B) w2 += 2;
  if (S / 10 > CS) w2 += 10;
  // The steps add up as the army outgrows the city. With A = 22000 and B = 1000 all five apply and
  // give 2 + 3 + 4 + 5 + 15 = 29.
  if (party > 2) {
    if (A / 7 > B) w2 += 2;
    if (A / 10 > B) w2 += 3;
    if (A / 12 > B) w2 += 4;
    if (A / 15 > B) w2 += 5;
    if (A / 20 > B) w2 += 15;
  }
  if (S / 10 > CS && party >= 4) w2 += 1;
  if (CS < 1000) w2 += 2;
  if (S < 500) w2 -= 15;
  if (C == 0 && A / 10 > B) w2 += 15;
  if (cash / 4 < toll && party >= 2 && E / 3 > C && A / 20 > B) w2 += 2;
  if (party >= 4 && E / 3 > C && A / 20 > B) w2 += 25;
  if (A / 10 > B) {
    if (day > 300) w2 += 5;
    // With a tenfold army, a computer owner is spared and any other master's city is pressed
    // harder.
    if (IsMasterIndex(owner)) w2 += Masters.IsComputer(owner) ? -15 : 10;
  }
  w2 += myTraps;
  // One trap on the defending side outweighs five of the attacker's own.
  w2 -= 5 * ownerTraps;
  // Further.
  if (A / 5 > B && party > 2 && C > E / 3) w3 -= 5, w0 -= 5;
  if (A / 5 > B && cash > 70000) w3 -= 10, w0 -= 10, w2 += 1;
  if (C < E / 3 && A / 12 > B) w3 -= 10, w0 -= 10, w2 += 5;
  // Vetoes.
  if (maxHp < 80) w0 = 0;
  if (MasterRecords[master].immunityDays == 0 && Cities.HasBuilding(city, 34)) w0 = 0;
  if (S < 1050) w1 = 0;
  if (maxHp < 55) w1 = 0, w2 = 0;
  if (S == 0) w2 = 0;
  // A siege needs about four times the city's soldiers: 8000 against 2001 is refused, since 2000 <
  // 2001.
  if (S / 4 < CS) w2 = 0;
  if (cash < toll) w3 = 0;
  // When siege is weak and duel and pay together are small, both are lifted so that field war does
  // not crowd them out. A vetoed weight of 0 is left at 0.
  if (w3 + w0 < 30 && w2 < 10) {
    if (w3 != 0) w3 += 10;
    if (w0 != 0) w0 += 10;
  }
  const int32_t weights[4] = {std::max(w0, 0), std::max(w1, 0), std::max(w2, 0), std::max(w3, 0)};
  const int32_t sum = weights[0] + weights[1] + weights[2] + weights[3];
  if (sum > 0) {
    // With weights 20, 25, 0 and 15 the sum is 60. A draw of 45 passes 20 and 45, which is not
    // greater than 45, and stops at 60, so the answer is 3.
    const int32_t r = RandomBelow(static_cast<uint32_t>(sum));
    int32_t running = 0;
    for (int i = 0; i < 4; ++i) {
      if (weights[i] <= 0) continue;
      running += weights[i];
      if (running > r) return i;
    }
  }
  // Reached only when every weight is 0. The last answer is still pay, even with too little cash,
  // so the caller always gets one of the four actions.
  if (cash >= toll) return 3;
  if (S >= 1000 && maxHp > 50) return 1;
  if (S > 0 && maxHp > 50) return 2;
  return 3;
}

// Returns the first city that passes in the order collected, not the best one, so that order
// matters.
int32_t ComputerPlayer::ChooseCityTargetAi(int32_t master) {
  int32_t cities[CITY_COUNT];
  const int n = CollectObjectsAround(master, cities);
  const int32_t party = Masters.CountParty(master);
  const int64_t A = Masters.GetArmyStrength(master);
  for (int i = 0; i < n; ++i) {
    const int32_t city = cities[i];
    const int32_t owner = CityRecords[city].owner;
    if (owner == master) continue;
    if (owner == -1) {
      // An unowned city tempts only a master without any city, with more than three generals in
      // party and reserve together and over 4000 soldiers, and then only one time in five.
      if (party + Masters.CountReserveGenerals(master) > 3 && Masters.GetSoldiers(master) > 4000 &&
          Masters.CountCities(master) == 0 && Chance(5))
        return city;
      continue;
    }
    if (Masters.FindMethod(owner, 32) >= 0 || Masters.FindMethod(owner, 33) >= 0 ||
        Masters.FindWarMethod(owner, 36) >= 0 || Masters.FindWarMethod(owner, 37) >= 0)
      continue;
    // A city of strength 1000 needs an army above 15000. Good relations, 40 or more, protect an
    // owner who is still in play.
    if (party > 3 && A > 15LL * Cities.GetCityStrength(city) &&
        (!InPlay(owner) || Masters.GetRelation(master, owner) < 40))
      return city;
  }
  return -1;
}

int32_t ComputerPlayer::MaxPartyHp(int32_t master) {
  return BestOf(MasterRecords[master].party, PARTY_SLOTS, Hp);
}

int32_t ComputerPlayer::BestPartyDuelPower(int32_t master) {
  return BestOf(MasterRecords[master].party, PARTY_SLOTS, DuelPower);
}

int32_t ComputerPlayer::BestGarrisonDuelPower(int32_t city) {
  return BestOf(CityRecords[city].garrison, GARRISON_SLOTS, DuelPower);
}

// The city's type selects the troop skill, so the same party can score differently from one city
// to the next.
int32_t ComputerPlayer::BestPartyTroopPower(int32_t master, int32_t city) {
  return BestOf(MasterRecords[master].party, PARTY_SLOTS, [city](int32_t g) { return TroopPower(g, city); });
}

int32_t ComputerPlayer::BestGarrisonTroopPower(int32_t city) {
  return BestOf(CityRecords[city].garrison, GARRISON_SLOTS, [city](int32_t g) { return TroopPower(g, city); });
}

// ---- Battle set-ups --------------------------------------------------------------------------------

void ComputerPlayer::ChooseDuelGeneralAi(int32_t master, int32_t, int32_t* out) {
  *out = -1;
  const int32_t* party = MasterRecords[master].party;
  if (Masters.CountParty(master) == 0) return;  // nobody to send: the attacker gives up
  // HP never goes below 0, so the floor reaches every general after a few rounds.
  for (int32_t floor = 80; *out == -1 && floor >= -STAT_MAX; floor -= 20) {
    int32_t best = 0;
    for (int i = 0; i < PARTY_SLOTS; ++i) {
      const int32_t g = party[i];
      if (!IsGeneralIndex(g)) continue;
      const bool lord = GeneralRecords[g].lord != 0;
      // A lord is treated as having 20 HP less: with 95 he fails the round at 80, where a follower
      // with 81 is taken, and is considered only from the round at 60.
      if (!(lord ? Hp(g) - 20 > floor : Hp(g) > floor)) continue;
      const int32_t score = DuelPower(g);
      if (*out == -1 || (lord ? score - 20 : score) > best) *out = g, best = score;
    }
  }
}

void ComputerPlayer::ChooseDuelDefenderAi(int32_t city, int32_t, int32_t* out) {
  *out = -1;
  const int32_t* garrison = CityRecords[city].garrison;
  // The floors form bands of health: force decides only among those above the current floor, so a
  // healthy general is taken before a stronger but wounded one.
  for (int32_t floor : {80, 60, 40}) {
    int32_t best = -1;
    for (int i = 0; i < GARRISON_SLOTS; ++i) {
      const int32_t g = garrison[i];
      if (!IsGeneralIndex(g) || Hp(g) <= floor) continue;
      if (best == -1 || Generals.GetForce(g, 1) > Generals.GetForce(best, 1)) best = g;
    }
    if (best != -1) {
      *out = best;
      break;
    }
  }
  if (*out == -1) return;
  // A chosen general below 50 HP never fights, and one from 50 to 69 accepts only one time in
  // three. From 70 up he always does.
  if (Hp(*out) < 50)
    *out = -1;
  else if (Hp(*out) < 70 && RandomBelow(3) != 0)
    *out = -1;
}

void ComputerPlayer::ChooseFieldWarLeaderAi(int32_t master, int32_t city, FieldWarSide* side) {
  side->leader = BestTroopGeneral(MasterRecords[master].party, PARTY_SLOTS, city, 50, {});
  side->onField = 0;
  const int32_t leader = side->leader;
  if (leader == -1) return;
  // Sums how far the leader surpasses each fit defender, ignoring those who surpass him. Against a
  // single defender, leads of 30 in intelligence and 10 in force give onField 0; a tie gives 0
  // too.
  int32_t intMargin = 0, forceMargin = 0;
  for (int32_t g : CityRecords[city].garrison) {
    if (!IsGeneralIndex(g) || Hp(g) <= 50) continue;
    intMargin += std::max(0, Generals.GetIntelligence(leader, 1) - Generals.GetIntelligence(g, 1));
    forceMargin += std::max(0, Generals.GetForce(leader, 1) - Generals.GetForce(g, 1));
  }
  side->onField = intMargin < forceMargin ? 1 : 0;
}

void ComputerPlayer::FillFieldWarDefenceAi(int32_t city, const FieldWarSide* attacker, FieldWarSide* defender) {
  const int32_t CS = CitySoldiers(city);
  defender->leader = -1;
  // Filled in before the early returns, so a side that gives up still reports its soldiers, 1000
  // at most.
  defender->soldiers = std::min(CS, 1000);
  const int32_t leader = BestTroopGeneral(CityRecords[city].garrison, GARRISON_SLOTS, city, 50, {});
  if (leader == -1) return;
  if (CS < 100) return;
  // The chance out of 10 is compared as a signed number: from 100 to 199 soldiers it is -1 and the
  // owner always gives up, as he does below 100.
  int32_t c = CS > 1000 || CS >= 200 ? 10 : 3;
  // From 200 to 799 soldiers the owner fights six times in ten; from 800 up he always does.
  if (CS <= 1000 && CS < 800) c -= 4;
  if (RandomBelow(10) >= c) return;
  defender->leader = leader;
  const int32_t theirs = attacker->leader;
  int32_t d = 0, e = 0;
  // The defender answers the attacker's choice, weighing his lead in one stat against a fifth of
  // his other. With the attacker on the field, force 80 against 70 gives 10 and intelligence 60
  // gives 12, so onField is 0.
  if (attacker->onField) {
    e = IsGeneralIndex(theirs) ? std::max(0, Generals.GetForce(leader, 1) - Generals.GetForce(theirs, 1)) : 0;
    d = Generals.GetIntelligence(leader, 1) / 5;
  } else {
    d = IsGeneralIndex(theirs) ? std::max(0, Generals.GetIntelligence(leader, 1) - Generals.GetIntelligence(theirs, 1)) : 0;
    e = Generals.GetForce(leader, 1) / 5;
  }
  defender->onField = d < e ? 1 : 0;
}

int32_t ComputerPlayer::FillSiegeAttackAi(int32_t master, int32_t city, SiegeSide* side) {
  for (int lane = 0; lane < 3; ++lane) side->lanes[lane] = side->laneTraps[lane] = -1;
  // Keeps a general from being picked for two lanes; the best goes to lane 0.
  std::vector<int32_t> used;
  for (int lane = 0; lane < 3; ++lane) {
    const int32_t g = BestTroopGeneral(MasterRecords[master].party, PARTY_SLOTS, city, 50, used);
    side->lanes[lane] = g;
    if (g != -1) used.push_back(g);
  }
  const int64_t A = Masters.GetArmyStrength(master), B = Cities.GetCityStrength(city);
  // The weaker the city, the fewer traps are committed. With A = 9000 and B = 1000, 900 is too
  // little for the first test but 1125 passes the second, so two lanes may use one.
  const int k = B < A / 10 ? 1 : (B < A / 8 ? 2 : 3);
  for (int lane = 0; lane < k; ++lane) {
    if (side->lanes[lane] == -1) continue;
    // Each lane looks only at the trap slot of its own number; an unsuitable trap there leaves the
    // lane without one.
    const int32_t trap = MasterRecords[master].traps[lane];
    if (IsTrapIndex(trap) && (TrapRecords[trap].siegeSide & 1)) side->laneTraps[lane] = trap;
  }
  side->soldiers = Masters.GetSoldiers(master);
  return side->soldiers;
}

void ComputerPlayer::FillSiegeDefenceAi(int32_t city, const SiegeSide* attacker, SiegeSide* defender) {
  for (int lane = 0; lane < 3; ++lane) defender->lanes[lane] = defender->laneTraps[lane] = -1;
  std::vector<int32_t> used;
  for (int lane = 0; lane < 3; ++lane) {
    // Defenders qualify from 26 HP, where attackers need 51.
    const int32_t g = BestTroopGeneral(CityRecords[city].garrison, GARRISON_SLOTS, city, 25, used);
    defender->lanes[lane] = g;
    if (g != -1) used.push_back(g);
  }
  // Lanes are filled in order, so an empty lane 0 means no general was fit at all.
  if (defender->lanes[0] == -1) {
    defender->soldiers = 0;
    return;
  }
  const int64_t soldiers = attacker->soldiers, B = Cities.GetCityStrength(city);
  // More attackers call for more traps: 3000 soldiers against a strength of 1000 give 1500, then
  // 750 < 1000, so two lanes.
  const int k = soldiers / 2 < B ? 1 : (soldiers / 4 < B ? 2 : 3);
  const int32_t owner = CityRecords[city].owner;
  for (int lane = 0; lane < k; ++lane) {
    if (defender->lanes[lane] == -1 || !IsMasterIndex(owner)) continue;
    const int32_t trap = MasterRecords[owner].traps[lane];
    if (IsTrapIndex(trap) && (TrapRecords[trap].siegeSide & 2)) defender->laneTraps[lane] = trap;
  }
  defender->soldiers = CitySoldiers(city);
}

// ---- Weapons, generals, gates ---------------------------------------------------------------------

void ComputerPlayer::DistributeWeaponsAi(int32_t master) {
  // Collects all weapons from the stock and the generals, then deals them out again: by force, by
  // intelligence, then any leftover to whoever is unarmed. A weapon is thus never tied to its
  // former bearer.
  MasterRecord& r = MasterRecords[master];
  std::vector<int32_t> pool;
  for (int32_t& w : r.weapons) {
    if (IsWeaponIndex(w)) pool.push_back(w);
    w = -1;
  }
  int32_t list[GENERAL_COUNT];
  const int n = Masters.ListGenerals(master, list, 1);
  for (int i = 0; i < n; ++i) {
    int32_t& w = GeneralRecords[list[i]].weapon;
    if (IsWeaponIndex(w)) pool.push_back(w);
    w = -1;
  }
  // Nobody had a weapon and the stock was empty, so there is nothing to deal and no maximum to
  // correct.
  if (pool.empty()) return;
  std::vector<int32_t> generals(list, list + n);
  SortDescending(generals, [](int32_t g) { return Generals.GetForce(g, 1); });
  std::stable_sort(pool.begin(), pool.end(),
                   [](int32_t a, int32_t b) { return WeaponRecords[a].forceBonus > WeaponRecords[b].forceBonus; });
  HandOut(generals, pool, [](int32_t g) { return Generals.GetForce(g, 0); },
          [](int32_t w) { return WeaponRecords[w].forceBonus; });
  SortDescending(generals, [](int32_t g) { return Generals.GetIntelligence(g, 1); });
  std::stable_sort(pool.begin(), pool.end(), [](int32_t a, int32_t b) {
    return WeaponRecords[a].intelligenceBonus > WeaponRecords[b].intelligenceBonus;
  });
  HandOut(generals, pool, [](int32_t g) { return Generals.GetIntelligence(g, 0); },
          [](int32_t w) { return WeaponRecords[w].intelligenceBonus; });
  // Still in order of intelligence from the last sort; here even a weapon without a bonus, or a
  // general with a high stat, is matched.
  size_t next = 0;
  for (int32_t g : generals) {
    if (next >= pool.size()) break;
    if (GeneralRecords[g].weapon == -1) GeneralRecords[g].weapon = pool[next++];
  }
  // Generals are armed first, so what remains is no more than the stock slots held together with
  // them at the start.
  for (int slot = 0; next < pool.size() && slot < WEAPON_SLOTS; ++slot) r.weapons[slot] = pool[next++];
  // A general who ends without the weapon that raised his maximum keeps no HP above the new one.
  Generals.FitAllHpToMax();
}

void ComputerPlayer::PlaceBoughtWeaponsAi(int32_t master, const int32_t* weapons, int32_t count) {
  int32_t list[GENERAL_COUNT];
  const int n = Masters.ListGenerals(master, list, 1);
  int32_t i = 0;
  if (count > 0) ComputerCounts.weaponsBought += count;
  // Only a temporary place: DistributeWeaponsAi gathers these weapons again at the end, so who
  // holds which one here does not matter.
  for (; i < count && i < n; ++i) GeneralRecords[list[i]].weapon = weapons[i];
  for (int slot = 0; i < count && slot < WEAPON_SLOTS; ++slot, ++i) MasterRecords[master].weapons[slot] = weapons[i];
  DistributeWeaponsAi(master);
}

int32_t ComputerPlayer::MoveGeneralToOtherCityAi(int32_t general, int32_t city) {
  const int32_t owner = IsCityIndex(city) ? CityRecords[city].owner : -1;
  int32_t candidates[CITY_COUNT];
  int32_t n = 0;
  // Only cities of the same owner with a free garrison slot qualify, which guarantees that the
  // search below finds a place.
  for (int32_t c = 0; c < CITY_COUNT; ++c)
    if (c != city && CityRecords[c].exists && CityRecords[c].owner == owner && Cities.CountGarrison(c) < GARRISON_SLOTS)
      candidates[n++] = c;
  if (n == 0) return 0;
  UiUtility.Shuffle(candidates, n);
  CityRecord& to = CityRecords[candidates[0]];
  for (int32_t& slot : to.garrison) {
    if (slot == -1) {
      slot = general;
      break;
    }
  }
  // Only the new place is written; the general's slot in the old garrison is not cleared here.
  GeneralRecords[general].place = candidates[0];
  return 1;
}

int32_t ComputerPlayer::WantsOpenGateAi(int32_t master, int32_t cost) {
  const int32_t cash = Masters.GetCash(master);
  if (cost > cash / 2) return 0;
  // The reserve demanded varies from 15000 to 19000. With 27000 in cash and a cost of 10000, 17000
  // remains, which satisfies three of the five possible draws.
  if (cash - cost < 15000 + RandomBelow(5) * 1000) return 0;
  if (Masters.GetSoldiers(master) < 2000) return 0;
  return Masters.CountParty(master) + Masters.CountReserveGenerals(master) > 4 ? 1 : 0;
}

// Followers return to the reserve first, so they compete with everyone there for the slots. Slot 0
// is kept, and those beyond the last slot stay in reserve.
void ComputerPlayer::ReassignFollowersAi(int32_t master) {
  MasterRecord& r = MasterRecords[master];
  for (int slot = 1; slot < PARTY_SLOTS; ++slot) {
    if (IsGeneralIndex(r.party[slot])) GeneralRecords[r.party[slot]].place = PLACE_RESERVE;
    r.party[slot] = -1;
  }
  int32_t list[GENERAL_COUNT];
  const int n = Masters.ListReserveGenerals(master, list);
  Generals.SortGeneralsByKey(list, n, 13, 1);
  for (int i = 0, slot = 1; i < n && slot < PARTY_SLOTS; ++i, ++slot) {
    r.party[slot] = list[i];
    GeneralRecords[list[i]].place = PLACE_PARTY;
  }
  Masters.PackParty(master);
}
