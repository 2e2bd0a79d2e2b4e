/*
 * Holds the siege's card rules: which general may use which card, what the computer picks, how
 * strong a card is and what it does to the model. For the computer, AiPickSiegeCardGeneral must
 * run before AiPickSiegeCard, which reads its candidate; for the local player, the press functions
 * step choiceState from 0 to 2. Both routes leave a card and a user in the side's SiegeCardSide.
 * ComputeSiegeCardValue turns these into a value, and ApplySiegeCard charges the user, removes the
 * card and changes walls, gauges, blocks or traps. Generals are reached through m.view, so the
 * rules do not touch the global records themselves.
 */
#include "battles/siege/siege_cards.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "battles/siege/siege_engine.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

namespace siege {

namespace {

// The single-precision constants of the card values, widened to double where they are used.
constexpr float kLossScale = 0.00066666666f;  // nearest 1/1500
constexpr float kDrainScale = 0.00034188034f;  // nearest 1/2925

// Answers from the global record tables. An index outside them gives 0 HP, 0 intelligence, no own
// card (-1) or a default card info, and AddHp ignores it, so callers may pass -1.
class RecordView : public SiegeGeneralsView {
 public:
  int32_t Hp(int32_t g) const override { return IsGeneralIndex(g) ? Generals.GetHp(g, 1) : 0; }
  int32_t Intelligence(int32_t g) const override { return IsGeneralIndex(g) ? Generals.GetIntelligence(g, 1) : 0; }
  int32_t OwnCard(int32_t g) const override { return IsGeneralIndex(g) ? GeneralRecords[g].ownWarMethod : -1; }
  void AddHp(int32_t g, int32_t delta) override {
    if (IsGeneralIndex(g)) Generals.AddHp(g, delta, 1);
  }
  SiegeCardInfo Card(int32_t c) const override {
    SiegeCardInfo info;
    if (c < 0 || c >= WAR_METHOD_COUNT) return info;
    const MethodRecord& r = WarMethodRecords[c];
    info.type = r.cardType;
    info.hpCost = r.hpCost;
    info.intelligence = r.minIntelligence;
    info.exclusive = r.exclusive;
    return info;
  }
};

// n spread over the blocks: n / m each, the first n mod m one more, in list order. The blocks are
// copied first: losses may empty the list's blocks but the list itself changes only afterwards.
int32_t Spread(const std::vector<SiegeSoldierUnit*>& list, int32_t n, bool add) {
  if (list.empty() || n <= 0) return 0;
  const std::vector<SiegeSoldierUnit*> blocks = list;
  const int32_t m = static_cast<int32_t>(blocks.size());
  // Ten men over four blocks are shared as 3, 3, 2, 2. The sum adds up what the blocks return, not
  // the shares, so it can differ from n.
  const int32_t each = n / m;
  int32_t extra = n % m;
  int32_t sum = 0;
  for (SiegeSoldierUnit* b : blocks) {
    const int32_t share = each + (extra > 0 ? 1 : 0);
    --extra;
    sum += add ? b->AddMen(share) : b->TakeLosses(share);
  }
  return sum;
}

// The product of integers and a single-precision constant, truncated (0 for a negative product).
int32_t ScaledValue(int64_t men, int32_t factor, float constant) {
  const double v = static_cast<double>(men * factor) * static_cast<double>(constant);
  if (!(v > 0.0)) return 0;
  // The limit is tested before the cast, because converting a double beyond the int32_t range is
  // undefined.
  return v >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(v);
}

void ShowAtLaneZero(SiegeModel& m, int32_t side, SiegeNumber kind, int32_t value) {
  // Units are stored three to a side, so 3 * side is that side's lane 0. Without a number callback
  // or a general placed there, no number is shown.
  const size_t i = static_cast<size_t>(3 * side);
  if (!m.number || !m.generalPlaced[i]) return;
  m.number(kind, value, m.generals[i].screenX, m.generals[i].screenY);
}

}  // namespace

SiegeGeneralsView& RecordGeneralsView() {
  static RecordView view;
  return view;
}

void RebuildUsableCards(SiegeCardSide& side) {
  // Clearing first and rebuilding from the slots keeps duplicates right: when one of two equal
  // cards is spent, the other still marks the card usable. Empty slots fall outside the card
  // range.
  for (bool& u : side.usable) u = false;
  for (const int32_t c : side.cards) {
    if (c >= kFirstSiegeCard && c <= kLastSiegeCard) side.usable[c - kFirstSiegeCard] = true;
  }
}

bool IsLaneGeneral(const SiegeCardSide& side, int32_t general) {
  // Negative ids are refused before the search, so -1 cannot match a lane entry that holds -1.
  return general >= 0 && std::find(std::begin(side.laneGeneral), std::end(side.laneGeneral), general) !=
                             std::end(side.laneGeneral);
}

bool PlayerMayUseCard(const SiegeGeneralsView& view, const SiegeCardSide& side, int32_t g, int32_t c) {
  if (g < 0 || c < 0 || IsLaneGeneral(side, g)) return false;
  // An exclusive card needs the general whose own card it is. HP must exceed the cost, so paying
  // leaves at least 1, while intelligence may just equal the requirement.
  const SiegeCardInfo info = view.Card(c);
  return (info.exclusive == 0 || view.OwnCard(g) == c) && view.Hp(g) > info.hpCost &&
         view.Intelligence(g) >= info.intelligence;
}

// Stricter than the player's rule on intelligence, which must exceed the requirement: at a
// requirement of 80 the computer needs 81. Lane generals are not tested here because
// AiPickSiegeCardGeneral has already passed over them.
bool AiCanUseSiegeCard(const SiegeGeneralsView& view, int32_t g, int32_t c) {
  if (g < 0 || c < 0) return false;
  const SiegeCardInfo info = view.Card(c);
  return (info.exclusive == 0 || view.OwnCard(g) == c) && view.Hp(g) > info.hpCost &&
         view.Intelligence(g) > info.intelligence;
}

void AiPickSiegeCardGeneral(SiegeModel& m, int32_t s) {
  SiegeCardSide& cs = m.cardSide[s];
  cs.aiCandidate = -1;
  if (m.view == nullptr) return;
  int32_t best = 0;  // an intelligence of 0 or less never wins
  for (const int32_t g : cs.pool) {
    if (g < 0 || IsLaneGeneral(cs, g) || m.view->Hp(g) <= 50) continue;
    const int32_t intelligence = m.view->Intelligence(g);
    // The strict comparison keeps the earlier general on a tie: intelligences 70, 90, 90 choose
    // the second.
    if (intelligence > best) {
      best = intelligence;
      cs.aiCandidate = g;
    }
  }
}

void AiPickSiegeCard(SiegeModel& m, int32_t s) {
  SiegeCardSide& cs = m.cardSide[s];
  // Cleared up front, so each early return leaves the side with no card chosen.
  cs.card = cs.user = -1;
  const int32_t g = cs.aiCandidate;
  if (g < 0 || m.view == nullptr) return;
  const int32_t o = 1 - s;
  auto may = [&](int32_t c) { return cs.Usable(c) && AiCanUseSiegeCard(*m.view, g, c); };
  int32_t pick = -1;
  // Cards are picked in rounds 1 and 8 only. The order of the tests is the priority, and the first
  // card that passes wins.
  if (m.round == 1) {
    if (m.hasTraps[s] && may(31) && !m.traps[s].boosted) {
      pick = 31;
    } else if (s == 0 && may(33)) {
      pick = 33;
    } else if (s == 0 && may(36)) {
      pick = 36;
    } else if (s == 1 && may(34)) {
      pick = 34;
    } else if (may(37)) {
      pick = 37;
    }
  } else if (m.round == 8) {
    // Side 1 restores the wall once it is below 35, and side 0 razes it only while more than 20 is
    // left. Card 38 is the fallback for both.
    if (s == 1 && m.wall < 35 && may(32)) {
      pick = 32;
    } else if (s == 0 && m.wall > 20 && may(35)) {
      pick = 35;
    } else if (m.hasTraps[o] && may(38)) {
      pick = 38;
    }
  }
  if (pick < 0) return;
  cs.card = pick;
  cs.user = g;
}

namespace {

// Cards 34, 36 and 37: their value by the soldiers of both sides and the user's intelligence; -1
// for another card.
int32_t ScaledCardValue(const SiegeModel& m, int32_t s, int32_t c, int32_t user) {
  // Integer division gives one step per 40 intelligence: 79 yields 1 and 80 yields 2. With 1000
  // enemy soldiers and intelligence 80, card 36 gives 1000 * 77 / 1500, truncated to 51.
  const int32_t k = m.view->Intelligence(user) / 40;
  const int32_t o = 1 - s;
  switch (c) {
    case 36: return ScaledValue(m.soldiers[o], k + 75, kLossScale);
    case 37: return ScaledValue(m.soldiers[o], k + 150, kDrainScale);
    case 34: return ScaledValue(static_cast<int64_t>(m.soldiers[o]) + m.soldiers[s], k + 75, kLossScale);
    default: return -1;
  }
}

}  // namespace

void ComputeSiegeCardValue(SiegeModel& m, int32_t s) {
  SiegeCardSide& cs = m.cardSide[s];
  if (cs.user < 0 || m.view == nullptr) return;
  // For card 38 the value is a starting lane, not an amount, and this is the only card here that
  // uses up a draw. Cards without a computed value leave cs.value as it was.
  if (cs.card == 38) {
    cs.value = m.draw(3);
    return;
  }
  const int32_t v = ScaledCardValue(m, s, cs.card, cs.user);
  if (v >= 0) cs.value = v;
}

int32_t SiegeCardValueBound(const SiegeModel& m, int32_t s, int32_t c, int32_t user) {
  if (c == 38) return 2;
  if (user < 0 || m.view == nullptr || s < 0 || s > 1) return 0;
  // A card without a scaled value comes back as -1 and is reported as 0.
  return std::max(ScaledCardValue(m, s, c, user), 0);
}

bool DestroySiegeTrap(SiegeModel& m, int32_t o, int32_t first) {
  // Folds any number into 0 to 2, negatives included: -1 becomes 2, and the search then tries
  // lanes 2, 0 and 1.
  first = ((first % 3) + 3) % 3;
  for (int32_t i = 0; i < kLanes; ++i) {
    const int32_t l = (first + i) % 3;
    const size_t u = static_cast<size_t>(3 * o + l);
    SiegeTrapUnit& unit = m.trapUnits[u];
    if (!m.trapPlaced[u] || unit.destroyed || m.traps[o].traps[l] == kNoTrap) continue;
    unit.destroyed = true;
    const int32_t cell = CellIndex(unit.column, unit.row);
    // The cell is emptied only if it still points to this unit, so another occupant is not erased.
    if (m.grid.cells[static_cast<size_t>(cell)] == &unit) m.grid.cells[static_cast<size_t>(cell)] = nullptr;
    m.traps[o].traps[l] = kNoTrap;
    m.traps[o].power[l] = 0;
    // The levels must be recomputed after the trap is removed, since hasTraps is derived from
    // them.
    BestTrapLevels(m.traps[o], m.level[o]);
    m.hasTraps[o] = false;
    for (const int32_t lv : m.level[o]) m.hasTraps[o] = m.hasTraps[o] || lv != -1;
    return true;
  }
  return false;
}

void ApplySiegeCard(SiegeModel& m, int32_t s, int32_t c, int32_t n) {
  SiegeCardSide& cs = m.cardSide[s];
  const int32_t o = 1 - s;
  // The cost.
  if (m.view != nullptr && cs.user >= 0) {
    const int32_t cost = m.view->Card(c).hpCost;
    m.view->AddHp(cs.user, -cost);
    for (int32_t k = 0; k < kPoolSlots; ++k) {
      // The gain is a tenth of the cost rounded down: a cost of 45 adds 4.
      if (cs.pool[k] == cs.user) cs.gains[k] += cost / 10;
    }
  }
  // The card leaves its slot.
  --cs.cardCount;
  int32_t slot = -1;
  // With duplicates in hand, the local player loses the copy he clicked; otherwise the first
  // matching slot is emptied.
  if (s == m.localSide && cs.chosenSlot >= 0 && cs.chosenSlot < kCardSlots && cs.cards[cs.chosenSlot] == c) {
    slot = cs.chosenSlot;
  } else {
    for (int32_t k = 0; k < kCardSlots && slot < 0; ++k) {
      if (cs.cards[k] == c) slot = k;
    }
  }
  if (slot >= 0) cs.cards[slot] = -1;
  RebuildUsableCards(cs);
  // The effect.
  switch (c) {
    case 31:
      m.traps[s].boosted = true;
      for (int32_t l = 0; l < kLanes; ++l) m.trapUnits[static_cast<size_t>(3 * s + l)].glow = true;
      break;
    case 32:
      m.wall = m.maxWall;
      break;
    case 33:
      for (int32_t l = 0; l < kLanes; ++l) {
        // Raises the gauge straight to its threshold, only in lanes that have a general.
        if (m.lanes[s][l].hasGeneral) m.gauge[s][l] = m.threshold[s][l];
      }
      break;
    case 34: {
      if (m.field[s].empty()) break;  // nobody on the field to reinforce: the card only costs
      const int32_t added = Spread(m.field[s], n, true);
      ShowAtLaneZero(m, s, SiegeNumber::kReinforcement, added);
      m.CountSoldiers();
      break;
    }
    case 35:
      m.wall = 0;
      break;
    case 36:
    case 37: {
      if (m.field[o].empty()) break;
      const int32_t killed = Spread(m.field[o], n, false);
      // Dead units are removed only after Spread has finished with its copied pointers, and before
      // the soldiers are counted again.
      m.RemoveDeadUnits();
      ShowAtLaneZero(m, o, SiegeNumber::kCardLoss, -killed);
      if (c == 37 && !m.field[s].empty()) {
        // Card 37 hands over the losses actually reported, not n, so the user's side is offered no
        // more men than the enemy lost.
        const int32_t gained = Spread(m.field[s], killed, true);
        ShowAtLaneZero(m, s, SiegeNumber::kReinforcement, gained);
      }
      m.CountSoldiers();
      break;
    }
    case 38:
      // A negative n starts at lane 0 here; passed on unchanged, -1 would start at lane 2.
      DestroySiegeTrap(m, o, n < 0 ? 0 : n);
      break;
    default:
      break;
  }
}

void ApplySiegeSkill(SiegeModel& m, int32_t s, int32_t kind) {
  if (s < 0 || s > 1 || kind < 0 || kind > 3 || !m.cardSide[s].skill[kind]) return;
  const int32_t o = 1 - s;
  switch (kind) {
    case 0:
    case 3:
      // As card 38 from lane 0, but the side's card choice and its user are left alone.
      if (m.hasTraps[o]) DestroySiegeTrap(m, o, 0);
      break;
    case 1:
      // Only side 1 gains from this skill; for side 0 it does nothing.
      if (s == 1) m.wall = m.maxWall;
      break;
    default:
      break;  // skill 28: no effect
  }
}

bool LocalPressCard(SiegeModel& m, int32_t slot) {
  // A card can be picked only in state 0, so a second press cannot replace it until
  // LocalCancelCard returns the state to 0.
  if (m.localSide < 0 || m.localSide > 1 || m.choiceState != 0) return false;
  SiegeCardSide& cs = m.cardSide[m.localSide];
  if (slot < 0 || slot >= kCardSlots || cs.cards[slot] < 0) {
    cs.card = -1;
    return false;
  }
  cs.card = cs.cards[slot];
  cs.chosenSlot = slot;
  m.choiceState = 1;
  return true;
}

bool LocalPressPool(SiegeModel& m, int32_t slot) {
  if (m.localSide < 0 || m.localSide > 1 || m.choiceState != 1 || m.view == nullptr) return false;
  SiegeCardSide& cs = m.cardSide[m.localSide];
  const int32_t g = (slot >= 0 && slot < kPoolSlots) ? cs.pool[slot] : -1;
  // A refused general leaves the card and state 1 untouched, so the player can try another.
  if (g < 0 || !PlayerMayUseCard(*m.view, cs, g, cs.card)) {
    cs.user = -1;
    return false;
  }
  cs.user = g;
  cs.chosenPool = slot;
  m.choiceState = 2;
  return true;
}

bool LocalCancelCard(SiegeModel& m) {
  // Cancelling works only between the two presses; once a general is accepted the state is 2 and
  // this refuses.
  if (m.localSide < 0 || m.localSide > 1 || m.choiceState != 1) return false;
  SiegeCardSide& cs = m.cardSide[m.localSide];
  m.choiceState = 0;
  cs.card = -1;
  cs.chosenSlot = -1;
  return true;
}

}  // namespace siege
