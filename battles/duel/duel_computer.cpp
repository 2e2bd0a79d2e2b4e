// The computer's duel cards: see duel_computer.h.
#include "battles/duel/duel_computer.h"

#include "foundation/record_tables.h"

namespace {

constexpr int32_t kUserMinIntelligence = 60;
constexpr int32_t kUserMinHp = 50;

// Gives 0 for no general or no weapon, so callers can add it unchecked.
int32_t WeaponForceBonus(int32_t general) {
  if (!IsGeneralIndex(general)) return 0;
  const int32_t w = GeneralRecords[general].weapon;
  return IsWeaponIndex(w) ? WeaponRecords[w].forceBonus : 0;
}

// cardUser is a slot in the side's pool, not a general; this turns it into one, or -1 when there
// is no pool, slot or general.
int32_t UserGeneral(const DuelFight& f, int s) {
  const int32_t i = f.side[s].cardUser;
  if (!f.sides || i < 0 || i >= PARTY_SLOTS) return -1;
  const int32_t g = f.sides[s].pool[i];
  return IsGeneralIndex(g) ? g : -1;
}

// The four numbers every rule reads: own and opponent force (with weapon) and HP.
struct Sizes {
  int32_t F, Fo, H, Ho;
};
Sizes SizesOf(const DuelFight& f, int s) {
  const int32_t g = f.side[s].general, o = f.side[1 - s].general;
  return {Generals.GetForce(g, 1), Generals.GetForce(o, 1), Generals.GetHp(g, 1), Generals.GetHp(o, 1)};
}

}  // namespace

void PickCardUser(DuelFight& f, int s) {
  DuelFighter& x = f.side[s];
  x.cardUser = -1;
  if (!f.sides) return;
  int32_t best = kUserMinIntelligence;
  for (int i = 0; i < PARTY_SLOTS; ++i) {
    const int32_t g = f.sides[s].pool[i];
    if (!IsGeneralIndex(g) || g == x.general || Generals.GetHp(g, 1) <= kUserMinHp) continue;
    const int32_t intelligence = Generals.GetIntelligence(g, 1);
    // best starts at the minimum and the test accepts equality, so exactly 60 qualifies and the
    // later of two equals wins: 60, 75, 75 picks the third.
    if (intelligence >= best) {
      best = intelligence;
      x.cardUser = i;
    }
  }
}

int DuelCardAllowed(const DuelFight& f, int s, int32_t card) {
  if (card < 0 || card >= kDuelCards || !f.side[s].heldCard[card]) return 0;
  if (!WarMethodRecords[card].exclusive) return 1;
  // An exclusive card depends on cardUser, so PickCardUser must have run first. Other cards pass
  // without a user.
  const int32_t user = UserGeneral(f, s);
  return user >= 0 && GeneralRecords[user].ownWarMethod == card ? 1 : 0;
}

// The order is the priority, since the first rule that holds wins. Cards 6, 11 and 14 share one
// condition, so 11 is reached only when 6 is not allowed, and 14 only when neither is.
int32_t ChooseOpeningCard(const DuelFight& f, int s) {
  const auto [F, Fo, H, Ho] = SizesOf(f, s);
  const auto allowed = [&](int32_t c) { return DuelCardAllowed(f, s, c) != 0; };
  const double f1 = F, fo = Fo, h = H, ho = Ho;
  // Both halves describe a close fight in which each side leads in one value. Force 95 against 100
  // with HP 80 against 70 passes the first: 104.5 > 100 and 70 > 64.
  if (allowed(1) && ((F < Fo && f1 * 1.1 > fo && ho > h * 0.8 && Ho < H) ||
                     (fo > f1 * 0.8 && Fo < F && H < Ho && h * 1.3 > ho)))
    return 1;
  if (allowed(4) && F > Fo && H > Ho) return 4;
  // The halving is in integers: against force 61 the limit is 30, so 31 to 60 qualify.
  if (allowed(5) && Fo / 2 < F && F < Fo) return 5;
  if (allowed(6) && F < Fo && H < Ho) return 6;
  if (allowed(7) && Generals.GetForce(f.side[1 - s].general, 0) < F && F < Fo) return 7;
  // Each force is raised by the other side's weapon bonus. With 80 against 90 and bonuses of 5 and
  // 20, 100 > 95 holds.
  if (allowed(8) && F < Fo &&
      F + WeaponForceBonus(f.side[1 - s].general) > Fo + WeaponForceBonus(f.side[s].general))
    return 8;
  if (allowed(11) && F < Fo && H < Ho) return 11;
  if (allowed(12) && (F < Fo || H < Ho)) return 12;
  if (allowed(13) && Ho / 2 < H && H < Ho) return 13;
  if (allowed(14) && F < Fo && H < Ho) return 14;
  if (allowed(15) && (F < Fo || H < Ho)) return 15;
  return -1;
}

int32_t ChooseFightCard(const DuelFight& f, int s) {
  const auto [F, Fo, H, Ho] = SizesOf(f, s);
  const auto allowed = [&](int32_t c) { return DuelCardAllowed(f, s, c) != 0; };
  const int32_t g = f.side[s].general;
  // T is the low-HP limit for cards 2, 3 and 9: a duelValue2 of 20 makes it 35.
  const int32_t T = (IsGeneralIndex(g) ? GeneralRecords[g].duelValue2 : 0) + 15;
  if (allowed(0) && H * 0.9 > Ho && F * 0.9 > Fo && Ho < 40 && H > Ho) return 0;
  if (allowed(2) && H < T && Ho < H + 15) return 2;
  const int32_t user = UserGeneral(f, s);
  if (allowed(3) && H < T && H < Ho && Generals.GetHp(user, 1) > Ho + 40 && Generals.GetForce(user, 1) > 50) return 3;
  if (allowed(9) && ((H < T && H < Ho + 15) || H + 50 < Ho)) return 9;
  if (allowed(10) && f.side[s].gauge + 50 < f.side[1 - s].gauge) return 10;
  return -1;
}

int32_t ComputerDuelCard(DuelFight& f, int s, bool animated) {
  DuelFighter& x = f.side[s];
  if (!f.computerControlled[s] || x.effect[4]) return -1;
  // Must come before the choice, because the exclusive-card test and the rule for card 3 read
  // cardUser.
  PickCardUser(f, s);
  if (f.phase == DUEL_TALK) {
    x.computerCard = ChooseOpeningCard(f, s);
  } else {
    x.computerCard = -1;
    x.computerCard = ChooseFightCard(f, s);
  }
  // A card needs someone to play it, so even an allowed one is dropped when no pool general
  // qualifies.
  if (x.computerCard < 0 || x.cardUser < 0) return -1;
  if (!animated) {
    ApplyDuelCard(f, s, x.computerCard, x.cardUser, 0);
    return -1;
  }
  x.cardValue = f.draw(30) + 14;
  return x.computerCard;
}
