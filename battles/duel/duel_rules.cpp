// The duel's rules: see duel_rules.h.
#include "battles/duel/duel_rules.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "battles/duel/special_attacks.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"

namespace {

// Keeps both fighters' numbers in a DuelFight and changes them strike by strike and card by card,
// writing HP into the general records along the way. SetUpDuelFight has to run first, because the
// other functions read the fighters and the side pointer it fills. A strike is cut into steps
// (ComputeRoundStrikes, HitDefender, FinishStrike) for a fight shown over time, while
// ResolveDuelQuick runs whole rounds in one loop with a shorter strike of its own. Defeat or
// flight sets the phase to DUEL_OVER, and EndDuelRules then turns the two states into the result
// and puts the weapons back.
constexpr int32_t kSkillFirst = 14;
constexpr int32_t kSkill16HpBonus = 30;
constexpr int32_t kQuickRoundLimit = 10000;  // no two fighters need this many; past it a draw

DuelFighter& Other(DuelFight& f, int s) { return f.side[1 - s]; }

int WeaponFlag(const DuelFighter& x) { return x.effect[7] ? 0 : 1; }

int32_t FlightThreshold(int32_t general) {
  return IsGeneralIndex(general) ? GeneralRecords[general].duelValue2 : 0;
}

int32_t MaxHpWithSkill(const DuelFighter& x, int withWeapon) {
  return Generals.GetMaxHp(x.general, withWeapon) + (x.skill[2] ? kSkill16HpBonus : 0);
}

// Copies one byte less than the field holds after clearing it, so the name ends in a zero however
// long the record's name is.
void CopyName(DuelFighter& x) {
  std::memset(x.name, 0, sizeof x.name);
  if (IsGeneralIndex(x.general)) std::memcpy(x.name, GeneralRecords[x.general].name, sizeof x.name - 1);
}

int32_t PoolGeneral(const DuelFight& f, int s, int32_t index) {
  if (!f.sides || index < 0 || index >= PARTY_SLOTS) return -1;
  const int32_t g = f.sides[s].pool[index];
  return IsGeneralIndex(g) ? g : -1;
}

}  // namespace

DuelDraw GameDuelDraw() {
  return [](uint32_t n) { return RandomBelow(n); };
}

// Two different counts: cardCount takes every valid war card of the side, while heldCard marks
// just the duel cards (0-15) whose record has type 0. It rebuilds both from the list, so it must
// run again after each change to warCards.
void RecountHeldCards(DuelFight& f, int s) {
  DuelFighter& x = f.side[s];
  std::memset(x.heldCard, 0, sizeof x.heldCard);
  x.cardCount = 0;
  if (!f.sides) return;
  for (int32_t c : f.sides[s].warCards) {
    if (c < 0 || c >= WAR_METHOD_COUNT) continue;
    ++x.cardCount;
    if (c < kDuelCards && WarMethodRecords[c].cardType == 0) x.heldCard[c] = 1;
  }
}

// Sides must be stored before the loop, since RecountHeldCards and PoolGeneral read them through
// f. The weapons are noted here because card 8 exchanges them in the general records themselves;
// EndDuelRules restores them from these copies.
void SetUpDuelFight(DuelFight& f, DuelSideRecord (&sides)[2], DuelDraw draw) {
  f.sides = sides;
  f.draw = draw ? std::move(draw) : GameDuelDraw();
  f.round = 1;
  f.phase = DUEL_INTRO;
  f.noFlight = 0;
  f.noFlightUntilRound = 0;
  f.result = DUEL_DRAW;
  for (int s = 0; s < 2; ++s) {
    DuelFighter& x = f.side[s];
    x = DuelFighter{};
    x.general = IsGeneralIndex(sides[s].fighter) ? sides[s].fighter : -1;
    CopyName(x);
    x.hp = Generals.GetHp(x.general, 1);
    x.maxHp = Generals.GetMaxHp(x.general, 1);
    const int32_t skill = Generals.GetSpecialSkill(x.general);
    // Skill 16 gives k = 2, so skill[2] is the flag for skill 16; a general has at most one of the
    // six flags set.
    for (int k = 0; k < 6; ++k) x.skill[k] = skill == kSkillFirst + k ? 1 : 0;
    RecountHeldCards(f, s);
    for (int i = 0; i < PARTY_SLOTS; ++i) {
      const int32_t g = PoolGeneral(f, s, i);
      x.savedWeapon[i] = g >= 0 ? GeneralRecords[g].weapon : -1;
      if (g >= 0) ++x.poolCount;
    }
    x.fighterWeapon = IsGeneralIndex(x.general) ? GeneralRecords[x.general].weapon : -1;
    f.computerControlled[s] = sides[s].controller == CONTROL_COMPUTER ? 1 : 0;
  }
}

int32_t DuelForce(const DuelFight& f, int s) {
  const DuelFighter& x = f.side[s];
  const int32_t force = Generals.GetForce(x.general, WeaponFlag(x));
  return x.effect[5] ? force / 2 : force;
}

// Works in doubles and truncates once at the end, so no fraction is lost between the divisions.
// With both forces 90 and HP 100 of 100: 100 * 100 * 150 * 8 = 12,000,000, divided by 140 squared
// and by 150 gives 4.08, so 4 plus a draw of 0 to 3. HP comes from the general's record, not from
// x.hp.
int32_t NormalHitDamage(DuelFight& f, int a) {
  const DuelFighter& x = f.side[a];
  const int32_t F = DuelForce(f, a), Fd = DuelForce(f, 1 - a);
  const int32_t H = Generals.GetHp(x.general, 1), M = Generals.GetMaxHp(x.general, WeaponFlag(x));
  const int32_t chance = f.draw(4);
  const double top = static_cast<double>(F + 10) * (F + 10) * (H + 50) * 8;
  const double part = top / (static_cast<double>(Fd + 50) * (Fd + 50)) / (M + 50);
  return chance + static_cast<int32_t>(part);
}

int HasSpecialAttack(const DuelFight& f, int s) {
  const int32_t g = f.side[s].general;
  if (!IsGeneralIndex(g)) return 0;
  const int32_t* id = GeneralRecords[g].specialAttack;
  return id[0] != -1 || id[1] != -1 || id[2] != -1 ? 1 : 0;
}

int32_t SpecialAttackDamage(DuelFight& f, int s) {
  DuelFighter& x = f.side[s];
  x.specialId = -1;
  if (!HasSpecialAttack(f, s)) return -1;
  const GeneralRecord& g = GeneralRecords[x.general];
  // The roll is 1 to 99. With chances 30 and 40, rolls 1-29 take the first attack, 30-69 the
  // second and 70-99 the third. An empty first slot hands its rolls to the second, and an empty
  // second slot hands them to the third.
  const int32_t r = f.draw(99) + 1;
  const int32_t* id = g.specialAttack;
  const int32_t p1 = g.specialAttackChance[0], p2 = g.specialAttackChance[1];
  int32_t pick;
  if (id[0] != -1 && r < p1) pick = id[0];
  else if (id[1] != -1 && r < p1 + p2) pick = id[1];
  else pick = id[2];
  // An empty slot (or a damaged id below it) has no row: the strike stays a normal one.
  if (pick < 0) return -1;
  pick = std::min(pick, kSpecialAttackCount - 1);
  x.specialId = pick;
  const SpecialAttackRecord& row = SpecialAttackTable[pick];
  // The table's rows are checked when they are read; the sum is bounded all the same (in 64 bits).
  const int64_t damage = static_cast<int64_t>(f.draw(static_cast<uint32_t>(std::max(row.range, 0)))) + row.base;
  return static_cast<int32_t>(std::clamp<int64_t>(damage, 0, kSpecialAttackDamageMax));
}

int32_t SpiritGaugeGain(const DuelFight& f, int s) {
  const DuelFighter& x = f.side[s];
  const int w = WeaponFlag(x);
  // Force 90 and intelligence 50 give 340 / 20 = 17 a strike, 34 under card 1 and 8 under card 12.
  // The force is read without the halving of card 5, but card 7 does take the weapon's share away.
  int32_t gain = (Generals.GetForce(x.general, w) + Generals.GetIntelligence(x.general, w) + 200) / 20;
  if (x.effect[1]) gain *= 2;
  if (x.effect[12]) gain /= 2;
  return gain;
}

// The gauge has no upper limit here, so readers must test for 100 or more and not for equality.
void AddSpiritGauge(DuelFight& f, int s) { f.side[s].gauge += SpiritGaugeGain(f, s); }

void ComputeRoundStrikes(DuelFight& f) {
  for (int s = 0; s < 2; ++s) {
    DuelFighter& x = f.side[s];
    x.normalDamage = NormalHitDamage(f, s);
    if (HasSpecialAttack(f, s)) {
      // A draw on an empty slot returns -1, which is stored as damage 0; specialId stays -1, and
      // that is what StrikeIsSpecial checks. The attack is drawn whatever the gauge, so the number
      // of draws does not depend on it.
      x.specialDamage = std::max(SpecialAttackDamage(f, s), 0);
    } else {
      x.specialDamage = 0;
      x.specialId = -1;
    }
  }
}

void BeginDuelRound(DuelFight& f) {
  f.round += 1;
  for (DuelFighter& x : f.side) {
    // A fighter put to sleep in round 3 has timer 7 and wakes when the counter reaches 7. The
    // state is reset only from asleep or stunned, so a defeat or flight is not undone.
    if (!x.effect[11] || f.round < x.effectTimer[11]) continue;
    x.effect[11] = 0;
    if (x.state == DUEL_ASLEEP || x.state == DUEL_STUNNED) x.state = DUEL_READY;
  }
}

int StrikeIsSpecial(const DuelFight& f, int s) {
  const DuelFighter& x = f.side[s];
  return x.gauge >= 100 && HasSpecialAttack(f, s) && !x.effect[15] && x.specialId >= 0 ? 1 : 0;
}

void HitDefender(DuelFight& f, int a, int32_t damage) { Other(f, a).hp -= damage; }

int DuelFlees(const DuelFight& f, int d) {
  const DuelFighter& x = f.side[d];
  return x.hp <= FlightThreshold(x.general) && !x.skill[3] && f.round >= kFlightFromRound && !f.noFlight ? 1 : 0;
}

// Defeat is tested before flight, because a fighter at 0 HP would also be at or below his flight
// threshold. The gauge gain comes before the reset, so a special attack leaves the gauge at
// exactly 0.
void FinishStrike(DuelFight& f, int a, bool special) {
  DuelFighter& x = f.side[a];
  DuelFighter& d = Other(f, a);
  AddSpiritGauge(f, a);
  if (d.hp <= 0) {
    d.hp = 0;
    d.state = DUEL_DEFEATED;
    f.phase = DUEL_OVER;
  } else if (DuelFlees(f, 1 - a)) {
    d.state = DUEL_FLED;
    f.phase = DUEL_OVER;
  }
  // Card 14 on the defender returns half the attacker's normal damage, 7 costing him 3, but leaves
  // him at least 1 HP. A special attack is not countered.
  if (d.effect[14] && !special) x.hp = std::max(1, x.hp - x.normalDamage / 2);
  Generals.SetHp(d.general, d.hp, 1);
  if (special) x.gauge = 0;
  // Only a fighter still striking becomes ready again; one put to sleep by a card during his
  // strike keeps that state.
  if (x.state == DUEL_STRIKING) x.state = DUEL_READY;
}

void ApplyOpeningSkills(DuelFight& f, int s) {
  DuelFighter& x = f.side[s];
  DuelFighter& o = Other(f, s);
  if (x.skill[0]) {
    x.gauge = 100;
  } else if (x.skill[1]) {
    // When both fighters have skill 15 the two cancel out and nobody is stunned.
    if (!o.skill[1]) {
      o.state = DUEL_STUNNED;
      o.effect[11] = 1;
      o.effectTimer[11] = f.round + kSleepRounds;
    }
  } else if (x.skill[2]) {
    x.hp += kSkill16HpBonus;
    x.maxHp += kSkill16HpBonus;
  }
}

void ApplyDuelCard(DuelFight& f, int u, int32_t card, int32_t userIndex, int32_t value, int32_t slot) {
  if (card < 0 || card >= kDuelCards || (u != 0 && u != 1) || !f.sides) return;
  DuelFighter& x = f.side[u];
  DuelFighter& t = Other(f, u);
  DuelSideRecord& rec = f.sides[u];
  // 1. The card leaves the side's list.
  if (slot < 0 || slot >= METHOD_SLOTS || rec.warCards[slot] != card) {
    slot = -1;
    for (int k = 0; k < METHOD_SLOTS && slot < 0; ++k)
      if (rec.warCards[k] == card) slot = k;
  }
  if (slot >= 0) rec.warCards[slot] = -1;
  RecountHeldCards(f, u);
  // 2. Its user pays its HP cost and earns a tenth of it as experience.
  const int32_t user = PoolGeneral(f, u, userIndex);
  if (user >= 0) {
    const int32_t cost = WarMethodRecords[card].hpCost;
    Generals.SetHp(user, Generals.GetHp(user, 1) - cost, 1);
    rec.gains[userIndex] += cost / 10;
  }
  // 3. Its effect.
  const int64_t longTimer = f.now + kDuelLongTimer;
  switch (card) {
    case 0:
      f.noFlight = 1;
      f.noFlightUntilRound = f.round + kNoFlightRounds;
      break;
    case 1:
      x.effect[1] = 1;
      x.effect[12] = 0;
      x.effectTimer[1] = longTimer;
      break;
    case 2:
      x.hp = std::min(x.hp + value, x.maxHp);
      break;
    case 3:
      if (user < 0) break;
      // The skill 16 bonus is taken back from the leaving fighter, to no less than 1 HP, and the
      // flag is cleared so that EndDuelRules does not subtract it again. The user's cost is
      // already paid above, so the HP read for the substitute include it.
      if (x.skill[2]) {
        Generals.SetHp(rec.fighter, std::max(x.hp - kSkill16HpBonus, 1), 1);
        x.skill[2] = 0;
      }
      x.general = user;
      CopyName(x);
      x.hp = Generals.GetHp(user, 1);
      x.maxHp = Generals.GetMaxHp(user, 1);
      x.gauge = 0;
      break;
    case 4: t.effect[4] = 1; break;
    case 5: t.effect[5] = 1; break;
    case 6:
      t.state = DUEL_FLED;
      t.effect[6] = 1;
      f.phase = DUEL_OVER;
      break;
    case 7:
      t.effect[7] = 1;
      t.maxHp = MaxHpWithSkill(t, 0);
      t.effectTimer[7] = longTimer;
      break;
    case 8: {
      const int32_t g0 = f.side[0].general, g1 = f.side[1].general;
      // The exchange is made in the general records, so it would outlast the duel without the
      // weapons saved at set-up.
      if (IsGeneralIndex(g0) && IsGeneralIndex(g1)) std::swap(GeneralRecords[g0].weapon, GeneralRecords[g1].weapon);
      for (DuelFighter& y : f.side) y.maxHp = MaxHpWithSkill(y, 1);
      break;
    }
    case 9: std::swap(f.side[0].hp, f.side[1].hp); break;
    case 10: std::swap(f.side[0].gauge, f.side[1].gauge); break;
    case 11:
      t.effect[11] = 1;
      t.effectTimer[11] = f.round + kSleepRounds;
      t.state = DUEL_ASLEEP;
      break;
    case 12:
      t.effect[12] = 1;
      t.effect[1] = 0;
      t.effectTimer[12] = longTimer;
      break;
    case 13:
      // Halving stops at 1 HP, so this card cannot defeat anyone: 3 becomes 1, and 1 stays 1.
      if (t.hp > 1) t.hp /= 2;
      break;
    case 14: x.effect[14] = 1; break;
    case 15: t.effect[15] = 1; break;
    default: break;
  }
  // 4. The computer's allowance and pending choice.
  if (f.phase == DUEL_FIGHTING) x.computerCardsLeft -= 1;
  if (f.computerControlled[u]) x.cardUser = -1;
}

namespace {
// Card 11 ends by round number in BeginDuelRound and card 0 through noFlight; comparing a round
// number with the clock would end the sleep at once. Cards 4, 5, 14 and 15 have no timer and hold
// to the end of the duel.
bool NeverExpires(int c) { return c == 0 || c == 4 || c == 5 || c == 11 || c == 14 || c == 15; }
}  // namespace

void ExpireDuelEffects(DuelFight& f) {
  // Played in round 8, card 0 holds through round 13, and flight is possible again from round 14.
  if (f.noFlight && f.round > f.noFlightUntilRound) f.noFlight = 0;
  for (DuelFighter& x : f.side)
    for (int c = 0; c < kDuelCards; ++c)
      if (x.effect[c] && !NeverExpires(c) && f.now >= x.effectTimer[c]) x.effect[c] = 0;
}

void ShiftDuelEffectTimers(DuelFight& f, int64_t ms) {
  for (DuelFighter& x : f.side)
    for (int c = 1; c < kDuelCards; ++c)
      if (x.effect[c] && c != 11) x.effectTimer[c] += ms;
}

int32_t DuelResultFromStates(int32_t left, int32_t right) {
  const bool outL = left == DUEL_DEFEATED || left == DUEL_FLED;
  const bool outR = right == DUEL_DEFEATED || right == DUEL_FLED;
  // With both out, the one who fled wins over the one who was defeated; the same end for both is a
  // draw.
  if (outL && outR) {
    if (left == right) return DUEL_DRAW;
    return left == DUEL_FLED ? DUEL_SIDE0_WINS : DUEL_SIDE1_WINS;
  }
  if (outL) return DUEL_SIDE1_WINS;
  if (outR) return DUEL_SIDE0_WINS;
  return DUEL_DRAW;
}

int32_t EndDuelRules(DuelFight& f) {
  f.result = DuelResultFromStates(f.side[0].state, f.side[1].state);
  if (!f.sides) return f.result;
  // The weapons go back first, so that the HP written next are measured against the fighter's own
  // maximum, not the one a card 8 exchange left him.
  for (int s = 0; s < 2; ++s) {
    const int32_t fighter = f.sides[s].fighter;
    if (IsGeneralIndex(fighter)) {
      GeneralRecords[fighter].weapon = f.side[s].fighterWeapon;
      Generals.FitHpToMax(fighter);
    }
  }
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < PARTY_SLOTS; ++i) {
      const int32_t g = PoolGeneral(f, s, i);
      if (g < 0) continue;
      GeneralRecords[g].weapon = f.side[s].savedWeapon[i];
      Generals.FitHpToMax(g);
    }
  for (int s = 0; s < 2; ++s) {
    const DuelFighter& x = f.side[s];
    // Only a shown fight adds the skill 16 bonus, so a quick one has nothing to take back. A
    // defeated fighter keeps his 0 HP instead of being raised to 1.
    if (f.shown && x.skill[2] && x.state != DUEL_DEFEATED)
      Generals.SetHp(f.sides[s].fighter, std::max(x.hp - kSkill16HpBonus, 1), 1);
  }
  return f.result;
}

// Side 0 strikes first in each round, and the round rises before the first blow, so fighting
// starts in round 2. Opening skills and cards are not used. A full gauge whose draw finds no
// attack is kept and the strike becomes a normal one; a special attack empties it and earns
// nothing. Reaching the round limit leaves both fighters standing, which EndDuelRules reads as a
// draw.
void ResolveDuelQuick(DuelFight& f) {
  f.phase = DUEL_FIGHTING;
  while (f.phase != DUEL_OVER) {
    if (f.round >= kQuickRoundLimit) break;
    f.round += 1;
    for (int a = 0; a < 2 && f.phase != DUEL_OVER; ++a) {
      DuelFighter& x = f.side[a];
      DuelFighter& d = Other(f, a);
      int32_t damage = -1;
      if (x.gauge >= 100 && HasSpecialAttack(f, a)) {
        damage = SpecialAttackDamage(f, a);
        if (damage >= 0) x.gauge = 0;
      }
      if (damage < 0) {
        damage = NormalHitDamage(f, a);
        AddSpiritGauge(f, a);
      }
      d.hp -= damage;
      if (d.hp <= 0) {
        d.hp = 0;
        Generals.SetHp(d.general, 0, 1);
        d.state = DUEL_DEFEATED;
        f.phase = DUEL_OVER;
        break;
      }
      Generals.SetHp(d.general, d.hp, 1);
      if (DuelFlees(f, 1 - a)) {
        d.state = DUEL_FLED;
        f.phase = DUEL_OVER;
      }
    }
  }
}
