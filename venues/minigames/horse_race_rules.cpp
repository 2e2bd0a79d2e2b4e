// The horse race's rules over HorseRaceState and the horse table: dealing, the cards' effects and
// their undo, the computer's plays, the race on its 1 ms step grid, the places and the payout.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/input_poll.h"
#include "venues/minigames/horse_race.h"

// Runs one race over the shared HorseRaceState and the global HorseTable, in a fixed order:
// seating, dealing, betting turns, the run, the places, the payout. Seating wipes the state, so it
// comes before dealing. Each betting turn goes through ApplyRacePlay, which writes cards into a
// horse's row of actions and changes its bets, rating or betting flag at once. Speed cards wait in
// the row until the race tick with their slot number. PlaceHorses must run before PayRaceWinnings,
// which reads the winner from finishOrder.
HorseRaceState HorseRace;
int32_t RaceRotation = 0;

// Milliseconds a horse waits between steps, picked by seed % 30. RaceTick raises each seed by one,
// so a horse walks through this table and wraps at its end. The wait must be exceeded, so an entry
// of 58 gives a step every 59 ms.
const int32_t RaceStepIntervals[30] = {200, 200, 200, 200, 100, 100, 100, 100, 100, 142, 142, 142, 58,  142, 111,
                                       111, 111, 111, 111, 153, 153, 153, 153, 153, 111, 111, 111, 111, 111, 200};

namespace {

constexpr int32_t kChipValues[5] = {100, 200, 500, 1000, 2000};
constexpr int32_t kStartChip = 17;
constexpr int32_t kCancelLast = 11, kCancelAll = 12, kSwap = 13, kDouble = 14, kNoBets = 10;

// Upper bounds (inclusive) of DealRaceCard's draw ranges and their cards.
struct DealRange {
  int32_t last, card;
};
// The ranges must stay in ascending order, since the first one that reaches the draw wins. Their
// width is the card's weight: card 17 covers 45 to 59, 15 draws of 74, while card 12 has the
// single draw 41.
constexpr DealRange kDeal[] = {{4, 0},   {8, 1},   {10, 2},  {15, 3},  {19, 4},  {21, 5},
                               {25, 6},  {28, 7},  {32, 8},  {35, 9},  {37, 10}, {40, 11},
                               {41, 12}, {42, 13}, {44, 14}, {59, 17}, {69, 18}, {73, 19}};

int32_t Next(int32_t h, int32_t n) { return (h + n) % HORSE_COUNT; }

// The sum is not clamped, so an undo restores the exact old value even after the rating went below
// zero. Readers clamp it at zero when they use it.
void AddRating(int32_t h, int32_t delta) { HorseTable[h].rating += delta; }

// The rating change of items 0-5 on horse h (sign +1 when played, -1 when undone).
void RatingEffect(int32_t card, int32_t h, int32_t sign) {
  // Cards 1 and 4 also change the following horse, wrapping to horse 0 after the last. Any other
  // card falls to the default, so callers may pass one without checking.
  switch (card) {
    case 0: AddRating(h, -10 * sign); break;
    case 1: AddRating(h, -10 * sign); AddRating(Next(h, 1), -10 * sign); break;
    case 2: AddRating(h, -20 * sign); break;
    case 3: AddRating(h, 10 * sign); break;
    case 4: AddRating(h, 10 * sign); AddRating(Next(h, 1), 10 * sign); break;
    case 5: AddRating(h, 20 * sign); break;
    default: break;
  }
}

// Undoes action k of horse h and marks it cancelled. A cancelled action is never undone twice.
void CancelAction(HorseRaceState& r, int32_t h, int32_t k) {
  RaceAction& a = r.actions[h][k];
  if (!a.active) return;
  // Clearing the flag is all that cards 6 to 9 need, because RaceTick skips inactive actions. A
  // chip is marked too, but its bet stays on the horse.
  a.active = 0;
  RatingEffect(a.card, h, -1);
  if (a.card == kNoBets) HorseTable[h].betsAllowed = 1;
  // The doubled amount is not stored; it is read again from the chip in the slot before, whose
  // card number stays there even when it is cancelled.
  if (a.card == kDouble && k > 0 && IsRaceSeatIndex(a.seat))
    HorseTable[h].bets[a.seat] -= RaceChipValue(r.actions[h][k - 1].card);
}

void SwapHorses(HorseRaceState& r, int32_t a, int32_t b) {
  // Ratings and past places stay with their horse; bets, the betting flag and the whole row of
  // actions change sides. The swap card was appended before this call, so it ends up in the other
  // horse's row.
  std::swap(HorseTable[a].bets, HorseTable[b].bets);
  std::swap(HorseTable[a].betsAllowed, HorseTable[b].betsAllowed);
  std::swap(r.actions[a], r.actions[b]);
  std::swap(r.actionCount[a], r.actionCount[b]);
}

int32_t AppendAction(HorseRaceState& r, int32_t seat, int32_t horse, int32_t card) {
  // There is no bounds check here: CanPlayRaceCard must have accepted the horse first, which
  // guarantees a free slot.
  const int32_t k = r.actionCount[horse]++;
  r.actions[horse][k] = RaceAction{card, seat, 1};
  return k;
}

// The slot of the chip a walk over the hand keeps: a chip is taken when there is no choice yet,
// when the choice is slot 0, or when `better` prefers it to the chosen one.
template <typename Better>
int32_t WalkChips(const int32_t* hand, Better better) {
  // Stays -1 when the hand has no chip. A chip in slot 0 gives way to any later chip: with 17 in
  // slot 0 and 19 in slot 3, slot 3 is kept even by a walk that prefers small chips.
  int32_t choice = -1;
  for (int32_t j = 0; j < RACE_HAND_SLOTS; ++j) {
    if (!IsRaceChip(hand[j])) continue;
    if (choice < 0 || choice == 0 || better(hand[j], hand[choice])) choice = j;
  }
  return choice;
}

int32_t LastSlot(const int32_t* hand, bool (*wanted)(int32_t)) {
  for (int32_t j = RACE_HAND_SLOTS - 1; j >= 0; --j)
    if (wanted(hand[j])) return j;
  return -1;
}

bool IsGoodItem(int32_t c) { return IsRaceItem(c) && !IsBadRaceItem(c); }
bool IsBadItem(int32_t c) { return IsRaceItem(c) && IsBadRaceItem(c); }
bool IsChip(int32_t c) { return IsRaceChip(c); }

void StepHorse(HorseRaceState& r, int32_t h, uint32_t t) {
  const int32_t s = r.speed[h];
  // Positions fall towards the finish line, so a smaller position is further ahead. A fast step is
  // 15, a slow one 4 and a normal one 8.
  r.position[h] -= (s == SPEED_FAST_LAST || s == SPEED_FAST) ? 15 : (s == SPEED_SLOW_LAST || s == SPEED_SLOW) ? 4 : 8;
  r.lastStep[h] = t;
}

void RaceTick(HorseRaceState& r) {
  // Tick k reveals slot k of every horse's row, so the order in which cards were played on a horse
  // decides when they act.
  const int32_t k = r.ticks++;
  for (int32_t h = 0; h < HORSE_COUNT; ++h) {
    if (k <= RACE_LAST_TICK) {
      int32_t& s = r.speed[h];
      // Old speeds decay before the new card is read, so a fresh card keeps its full length. Card
      // 7 at tick 2 gives FAST_LAST, tick 3 turns it into FAST and tick 4 into NORMAL, unless
      // later cards intervene. Past RACE_LAST_TICK the speed no longer changes here.
      s = s == SPEED_FAST_LAST ? SPEED_FAST : s == SPEED_SLOW_LAST ? SPEED_SLOW : SPEED_NORMAL;
    }
    if (k < HORSE_ACTION_SLOTS && k < r.actionCount[h] && r.actions[h][k].active) {
      switch (r.actions[h][k].card) {
        case 6: r.speed[h] = SPEED_FAST; break;
        case 7: r.speed[h] = SPEED_FAST_LAST; break;
        case 8: r.speed[h] = SPEED_SLOW; break;
        case 9: r.speed[h] = SPEED_SLOW_LAST; break;
        default: break;
      }
    }
    ++r.seed[h];
  }
}

}  // namespace

bool IsRaceSeatIndex(int32_t s) { return s >= 0 && s < RACE_SEATS; }

// Gives 0 for anything that is not a chip, so the stake checks can test price and chip value
// together for any card.
int32_t RaceChipValue(int32_t card) { return IsRaceChip(card) ? kChipValues[card - RACE_ITEM_CARDS] : 0; }

bool IsBadRaceItem(int32_t card) {
  switch (card) {
    case 0: case 1: case 2: case 8: case 9: case 10: case 11: case 12: case 13: return true;
    default: return false;
  }
}

int32_t RaceCardPrice(int32_t card) { return IsRaceCard(card) ? HorseItems[card].price : 0; }

int32_t RaceCardOfDraw(int32_t v) {
  // A draw of 43 passes the range ending at 42 and stops at the one ending at 44, card 14. Draws
  // above the last range get the last card.
  for (const DealRange& d : kDeal)
    if (v <= d.last) return d.card;
  return kDeal[std::size(kDeal) - 1].card;
}

int32_t DealRaceCard() {
  int32_t v = 0;
  // Only the eighth draw counts; the seven before it just move the random sequence on.
  for (int i = 0; i < 8; ++i) v = RandomBelow(74);
  return RaceCardOfDraw(v);
}

void DealRaceHand(int32_t hand[RACE_HAND_SLOTS]) {
  for (int j = 0; j < 4; ++j) hand[j] = DealRaceCard();
  // Slot 4 is card 3, 7 or 9 or stays empty, with equal chances, and slot 5 is always card 17, so
  // every hand starts with a chip.
  constexpr int32_t kSlot4[4] = {3, 7, 9, -1};
  hand[4] = kSlot4[RandomBelow(4)];
  hand[5] = kStartChip;
  for (int j = 6; j < RACE_HAND_SLOTS; ++j) hand[j] = DealRaceCard();
}

// The inverse of RaceGatheredSeat, so turns follow the gathered order whatever the rotation. With
// rotation 1, turn 0 belongs to seat 3, and seat 3 maps back to gathered seat 0. The second modulo
// keeps the result in 0 to 3.
int32_t RaceTurnSeat(const HorseRaceState& r, int32_t turn) { return ((turn + 4 - r.rotation) % 4 + 4) % 4; }
int32_t RaceGatheredSeat(const HorseRaceState& r, int32_t seat) { return ((seat + r.rotation) % 4 + 4) % 4; }

void SeatHorseRace(HorseRaceState& r, const int32_t participants[RACE_SEATS], const int32_t stakes[RACE_SEATS],
                   const int32_t kinds[RACE_SEATS]) {
  r = HorseRaceState{};
  // The first local participant is rotated to seat 0, where the screens show the hand. Without
  // one, RaceRotation keeps the value it had.
  for (int g = 0; g < RACE_SEATS; ++g)
    if (kinds[g] == RACE_LOCAL) {
      RaceRotation = g;
      break;
    }
  r.rotation = RaceRotation;
  for (int s = 0; s < RACE_SEATS; ++s) {
    const int g = RaceGatheredSeat(r, s);
    const int32_t k = kinds[g];
    r.seats[s] = RaceSeat{k == RACE_LOCAL || k == RACE_REMOTE ? k : RACE_COMPUTER, participants[g], stakes[g]};
    // Kept apart from the running stake so that the settlement page can show the net change.
    r.startStake[s] = stakes[g];
  }
  r.lastPlaySeat = -1;
  for (int h = 0; h < HORSE_COUNT; ++h) r.finishOrder[h] = -1;
}

void DealHorseRace(HorseRaceState& r) {
  for (int s = 0; s < RACE_SEATS; ++s) r.personality[s] = RandomBelow(2);
  for (int s = 0; s < RACE_SEATS; ++s) r.favourite[s] = -1;
  // Unused slots are dealt as active, because CanPlayRaceCard wants that flag on the next free
  // slot before it accepts an item.
  for (auto& row : r.actions)
    for (RaceAction& a : row) a = RaceAction{-1, -1, 1};
  for (int h = 0; h < HORSE_COUNT; ++h) {
    std::memset(HorseTable[h].bets, 0, sizeof HorseTable[h].bets);
    HorseTable[h].betsAllowed = 1;
    r.actionCount[h] = 0;
    r.speed[h] = SPEED_NORMAL;
    r.finishOrder[h] = -1;
  }
  for (int s = 0; s < RACE_SEATS; ++s) {
    r.moneyShown[s] = 0;
    r.winnings[s] = 0;
  }
  r.turn = 0;
  // Fixed at the deal and not updated when cards change ratings. On a tie the lower horse number
  // stays.
  r.highest = r.lowest = 0;
  for (int h = 1; h < HORSE_COUNT; ++h) {
    if (HorseTable[h].rating > HorseTable[r.highest].rating) r.highest = h;
    if (HorseTable[h].rating < HorseTable[r.lowest].rating) r.lowest = h;
  }
  for (int s = 0; s < RACE_SEATS; ++s) DealRaceHand(r.hand[s]);
  r.phase = RACE_PHASE_BETTING;
}

void SetUpHorseRace(HorseRaceState& r, const int32_t participants[RACE_SEATS], const int32_t stakes[RACE_SEATS],
                    const int32_t kinds[RACE_SEATS]) {
  SeatHorseRace(r, participants, stakes, kinds);
  DealHorseRace(r);
}

// ---- Betting ------------------------------------------------------------------------------------

bool CanPickUpRaceCard(const HorseRaceState& r, int32_t seat, int32_t card) {
  return IsRaceSeatIndex(seat) && IsRaceCard(card) && r.seats[seat].stake >= RaceCardPrice(card) &&
         r.seats[seat].stake >= RaceChipValue(card);
}

bool CanPlayRaceCard(const HorseRaceState& r, int32_t card, int32_t h) {
  // The horse is checked before it is used as an index, and the action count before it selects a
  // slot below.
  if (h < 0 || h >= HORSE_COUNT || !IsRaceCard(card)) return false;
  const int32_t n = r.actionCount[h];
  if (n < 0 || n >= HORSE_ACTION_SLOTS) return false;
  if (IsRaceChip(card)) return HorseTable[h].betsAllowed != 0;
  if (!r.actions[h][n].active) return false;
  // Cancel-last and double act on slot n - 1, so both need an earlier action of the right kind.
  if (card == kCancelLast) return n > 0 && IsRaceItem(r.actions[h][n - 1].card);
  if (card == kDouble) return n > 0 && IsRaceChip(r.actions[h][n - 1].card);
  return true;
}

void PlaceRaceBet(HorseRaceState& r, int32_t seat, int32_t h, int32_t card) {
  AppendAction(r, seat, h, card);
  const int32_t v = RaceChipValue(card);
  // The chip leaves the stake now, so a losing bet needs no further booking at the payout.
  r.seats[seat].stake -= v;
  r.moneyShown[seat] += v;
  HorseTable[h].bets[seat] += v;
}

void UseRaceItem(HorseRaceState& r, int32_t seat, int32_t h, int32_t card) {
  const int32_t k = AppendAction(r, seat, h, card);
  r.seats[seat].stake -= RaceCardPrice(card);
  if (!r.actions[h][k].active) return;
  switch (card) {
    case kNoBets: HorseTable[h].betsAllowed = 0; break;
    case kCancelLast: CancelAction(r, h, k - 1); break;
    case kCancelAll:
      // Runs from newest to oldest, then marks the card itself inactive as well.
      for (int32_t j = k - 1; j >= 0; --j) CancelAction(r, h, j);
      r.actions[h][k].active = 0;
      break;
    case kSwap: SwapHorses(r, h, Next(h, 2)); break;
    // The bet goes to the seat that played the double, whoever owns the chip. After a 500 chip of
    // seat 0, a double by seat 2 adds 500 to seat 2's bet, and seat 2 pays only the card's price.
    case kDouble: HorseTable[h].bets[seat] += RaceChipValue(r.actions[h][k - 1].card); break;
    default: RatingEffect(card, h, 1); break;
  }
}

int ApplyRacePlay(HorseRaceState& r, int32_t seat, const RacePlay& play) {
  int played = 0;
  if (IsRaceSeatIndex(seat) && play.horse >= 0) {
    if (CanPlayRaceCard(r, play.card, play.horse) && CanPickUpRaceCard(r, seat, play.card)) {
      int32_t* hand = r.hand[seat];
      if (play.slot >= 0 && play.slot < RACE_HAND_SLOTS) {
        if (hand[play.slot] == play.card || hand[play.slot] == -1) hand[play.slot] = -1;
      } else {
        // Without a usable slot only the first match is removed, so duplicates of the card stay in
        // the hand.
        for (int j = 0; j < RACE_HAND_SLOTS; ++j)
          if (hand[j] == play.card) {
            hand[j] = -1;
            break;
          }
      }
      if (IsRaceChip(play.card)) PlaceRaceBet(r, seat, play.horse, play.card);
      else UseRaceItem(r, seat, play.horse, play.card);
      played = 1;
    }
  }
  r.lastPlaySeat = seat;
  r.lastPlay = played ? play : RacePlay{};
  // A pass or a refused play also uses up the turn; only lastPlay and the return value tell them
  // apart from an accepted one.
  ++r.turn;
  return played;
}

RacePlay ChooseRacePlayAi(const HorseRaceState& r, int32_t seat) {
  RacePlay play;
  if (!IsRaceSeatIndex(seat)) return play;
  const int32_t s = r.seats[seat].stake, cycle = r.turn / 4;
  const int32_t* hand = r.hand[seat];
  int32_t horse = -1, slot = -1;
  if (r.personality[seat] == 1) {
    if (s < 2000) return play;
    horse = r.lowest;
    // Prefers the smaller chip, and on equal chips the later slot. Good items are tried only when
    // the hand has no chip.
    slot = WalkChips(hand, [](int32_t next, int32_t chosen) { return chosen >= next; });
    if (slot < 0)
      for (int32_t j = 0; j < RACE_HAND_SLOTS && slot < 0; ++j)
        if (IsGoodItem(hand[j])) slot = j;
  } else {
    if (s < 1000) return play;
    if (cycle == 0) {
      horse = r.highest;
      slot = LastSlot(hand, IsChip);
    } else if (cycle == 4) {
      horse = r.highest;
      slot = WalkChips(hand, [](int32_t next, int32_t chosen) { return next >= chosen; });
    } else {
      // Horses 0-2 only; two of the three are never the highest, so a few draws always do.
      horse = RandomBelow(3);
      for (int i = 0; i < 64 && horse == r.highest; ++i) horse = RandomBelow(3);
      if (horse == r.highest) horse = (horse + 1) % 3;
      slot = LastSlot(hand, IsBadItem);
    }
  }
  if (slot < 0) return play;
  // One candidate is tried each turn; if it cannot be paid for or played, the seat passes.
  const int32_t card = hand[slot];
  // The pick-up rule holds for the computer too, and a chip is never worth more than the stake.
  if (!CanPickUpRaceCard(r, seat, card) || RaceChipValue(card) > s || !CanPlayRaceCard(r, card, horse)) return play;
  play.horse = horse;
  play.card = card;
  play.slot = slot;
  return play;
}

// ---- The race -----------------------------------------------------------------------------------

void DrawRaceSeeds(uint32_t seeds[HORSE_COUNT]) {
  for (int h = 0; h < HORSE_COUNT; ++h) {
    // Drawn in its own statement because C++ does not fix the order in which the two operands of a
    // sum are evaluated. The sum lies in 0 to 28.
    const int32_t a = RandomBelow(20);
    seeds[h] = static_cast<uint32_t>(a + RandomBelow(10));
  }
}

void StartRaceRun(HorseRaceState& r) {
  for (int h = 0; h < HORSE_COUNT; ++h) {
    r.position[h] = RACE_START_POSITION;
    r.speed[h] = SPEED_NORMAL;
    r.lastStep[h] = 0;
    r.finishOrder[h] = -1;
  }
  // The caller must have set silent already, and the seeds too, since neither is set here. A
  // silent race gets its first tick one RACE_TICK_MS later than a shown one.
  r.finishLine = r.silent ? RACE_FINISH_SILENT : RACE_FINISH_SHOWN;
  r.firstTickMs = r.silent ? RACE_TICK_MS : 0;
  r.raceMs = 0;
  r.stepped = 0;
  r.ticks = 0;
  r.over = 0;
  r.phase = RACE_PHASE_RUN;
}

int AdvanceRace(HorseRaceState& r, uint32_t ms) {
  // Every millisecond up to and including ms is worked through once, so the result does not depend
  // on how often this is called.
  while (!r.over && r.raceMs <= ms) {
    const uint32_t t = r.raceMs;
    if (t >= r.firstTickMs + RACE_TICK_MS * static_cast<uint32_t>(r.ticks)) RaceTick(r);
    for (int32_t h = 0; h < HORSE_COUNT; ++h) {
      const uint32_t interval = static_cast<uint32_t>(RaceStepIntervals[r.seed[h] % 30]);
      // All horses step in the first millisecond, whatever their interval.
      if (!r.stepped || t - r.lastStep[h] > interval) StepHorse(r, h, t);
    }
    r.stepped = 1;
    // Checked after all horses have moved, so several may cross in the same millisecond;
    // PlaceHorses then ranks them by position.
    for (int32_t h = 0; h < HORSE_COUNT && !r.over; ++h)
      if (r.position[h] <= r.finishLine) r.over = 1;
    ++r.raceMs;
  }
  return r.over;
}

void PlaceHorses(HorseRaceState& r) {
  // Shifts the history by one race, so this must run once per race.
  for (HorseRecord& h : HorseTable) {
    h.places[2] = h.places[1];
    h.places[1] = h.places[0];
  }
  bool placed[HORSE_COUNT] = {};
  for (int32_t k = 0; k < HORSE_COUNT; ++k) {
    int32_t best = -1;
    // The strict comparison gives a tie to the lower horse number.
    for (int32_t h = 0; h < HORSE_COUNT; ++h)
      if (!placed[h] && (best < 0 || r.position[h] < r.position[best])) best = h;
    placed[best] = true;
    HorseTable[best].places[0] = k + 1;
    r.finishOrder[k] = best;
  }
}

void PayRaceWinnings(HorseRaceState& r) {
  const int32_t w = r.finishOrder[0];
  for (int32_t d = 0; d < RACE_SEATS; ++d) {
    int64_t win = 0;
    // Ratings count in tenths: a bet of 500 at rating 25 pays 500 * 25 / 10 = 1250. The product is
    // 64 bits wide so it cannot overflow before the clamp.
    if (w >= 0 && w < HORSE_COUNT)
      win = static_cast<int64_t>(HorseTable[w].bets[d]) * std::max<int32_t>(0, HorseTable[w].rating) / 10;
    win = std::clamp<int64_t>(win, 0, INT32_MAX / 2);
    r.winnings[d] = static_cast<int32_t>(win);
    r.seats[d].stake = static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.seats[d].stake} + win, INT32_MIN, INT32_MAX));
  }
}
