#pragma once
// War cards 31-38 and the special skills 26-29 in a shown siege: who may use a card (the player's
// intelligence test with >=, the computer's with >), the local player's choice of a card and its
// user, the computer's picks at rounds 1 and 8, the card values, the cost and effect of a play, and
// the skills that act by themselves. The records are reached through a SiegeGeneralsView, so tests
// give a small table instead.
#include <cstdint>

namespace siege {

class SiegeModel;

constexpr int32_t kCardSlots = 10;
constexpr int32_t kPoolSlots = 7;
constexpr int32_t kFirstSiegeCard = 31;
constexpr int32_t kLastSiegeCard = 38;
constexpr int32_t kSiegeCardType = 2;

// The war card's record fields the siege reads.
struct SiegeCardInfo {
  int32_t type = -1;
  int32_t hpCost = 0;
  int32_t intelligence = 0;  // needed
  int32_t exclusive = 0;     // nonzero: only the general whose own war card it is
};

// The generals' numbers (with weapon) and the war cards, as the cards and skills read and write them.
class SiegeGeneralsView {
 public:
  virtual ~SiegeGeneralsView() = default;
  virtual int32_t Hp(int32_t general) const = 0;
  virtual int32_t Intelligence(int32_t general) const = 0;
  virtual int32_t OwnCard(int32_t general) const = 0;
  virtual void AddHp(int32_t general, int32_t delta) = 0;
  virtual SiegeCardInfo Card(int32_t card) const = 0;
};

// The records' view (the general and war-card tables of the running game).
SiegeGeneralsView& RecordGeneralsView();

// One side's cards and pool as the siege plays them, and its choice of the round.
struct SiegeCardSide {
  int32_t cards[kCardSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t pool[kPoolSlots] = {-1, -1, -1, -1, -1, -1, -1};
  int32_t gains[kPoolSlots] = {};
  int32_t laneGeneral[3] = {-1, -1, -1};
  bool usable[8] = {};  // cards 31-38 held
  int32_t cardCount = 0;
  int32_t poolCount = 0;
  int32_t card = -1, user = -1, value = -1;  // the round's choice
  int32_t aiCandidate = -1;
  int32_t chosenSlot = -1, chosenPool = -1;  // the local player's buttons
  bool skill[4] = {};                        // a lane general has special skill 26 + k
  bool Usable(int32_t c) const { return c >= kFirstSiegeCard && c <= kLastSiegeCard && usable[c - kFirstSiegeCard]; }
};

// Flags from the slots: each slot holding a card 31-38 marks it usable.
void RebuildUsableCards(SiegeCardSide& side);
bool IsLaneGeneral(const SiegeCardSide& side, int32_t general);

// The player's test (intelligence >= needed, HP > cost, not a lane general, the exclusive rule).
bool PlayerMayUseCard(const SiegeGeneralsView& view, const SiegeCardSide& side, int32_t general, int32_t card);
// The computer's test (intelligence > needed, HP > cost, the exclusive rule).
bool AiCanUseSiegeCard(const SiegeGeneralsView& view, int32_t general, int32_t card);

// The computer's choices for side s at a round start (rounds 1 and 8).
void AiPickSiegeCardGeneral(SiegeModel& m, int32_t s);
void AiPickSiegeCard(SiegeModel& m, int32_t s);
// The chosen card's value for side s (a draw for card 38).
void ComputeSiegeCardValue(SiegeModel& m, int32_t s);
// The value card c played by `user` of side s has in this state: the card values' own rule; for
// card 38 the largest of its draw (2); 0 for a card whose value nothing reads.
int32_t SiegeCardValueBound(const SiegeModel& m, int32_t s, int32_t c, int32_t user);

// The cost and effect of one play of card c with value n by side s.
void ApplySiegeCard(SiegeModel& m, int32_t s, int32_t c, int32_t n);
// Skills: kind 0 skill 26, 1 skill 27, 2 skill 28, 3 skill 29.
void ApplySiegeSkill(SiegeModel& m, int32_t s, int32_t kind);
// Destroys one trap of side o, lanes tried from `first` on; false when none was left.
bool DestroySiegeTrap(SiegeModel& m, int32_t o, int32_t first);

// The local player's choice: a card button pressed (slot, -1 none), a pool button pressed (slot),
// the right button. Each answers whether the state changed.
bool LocalPressCard(SiegeModel& m, int32_t slot);
bool LocalPressPool(SiegeModel& m, int32_t slot);
bool LocalCancelCard(SiegeModel& m);

}  // namespace siege
