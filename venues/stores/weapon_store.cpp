// The weapon store's rules: stock, special offer, leaving, the computer's visit, the waiting view
// and message 3103.
#include "venues/stores/weapon_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

// Runs a weapon store visit for a player at the screen, a computer master or a waiting machine,
// with RunWeaponStore handing the three routines to RunStoreVisit. For the player,
// InitWeaponStoreVisit copies the visitor's slots and cash into WeaponStore and gives the hand
// pointers to the slots and to the generals' weapon fields. Slots and cash reach the records in
// FinishWeaponStoreVisit, while a general's weapon changes in his record at once. WeaponStoreAi
// works on the records directly. In a network game the outcome travels as message 3103, read from
// the records, so these must be final before it is sent.
const StoreSpec WeaponStoreSpec = {
    WEAPON_STORE_GROUP,
    102,
    7,
    {WEAPON_STORE_RESULT, 4, 1, 2, {42, -1}},
    77,
    1,
    "talk\\wstoretalk.txt",
    {"welcome", "buy", "sell", "go", "nomoney", "enough", "other"},
    kWeaponWelcome, kWeaponBuy, kWeaponSell, kWeaponGo, kWeaponNoMoney, kWeaponOther, -1,
};

WeaponStoreState WeaponStore;

namespace {

constexpr int32_t kFirstRareWeapon = 36;  // 36-41 come only with the special offer
constexpr int32_t kRareWeapons = 6;

// Troop bonuses are left out, so a weapon that has nothing else scores 0 and is among the first
// the computer sells.
int32_t BonusSum(int32_t w) {
  const WeaponRecord& r = WeaponRecords[w];
  return r.hpBonus + r.forceBonus + r.intelligenceBonus;
}

// Every weapon of the master, his slots first in slot order, then his generals' in id order; each
// place it came from is emptied.
std::vector<int32_t> GatherWeapons(int32_t master) {
  std::vector<int32_t> list;
  // The loop takes references, so writing -1 empties the record itself. Until PlaceWeapons runs,
  // the returned list is the sole holder of these weapons, and a caller that drops a non-empty
  // list loses them.
  for (int32_t& w : MasterRecords[master].weapons) {
    if (IsWeaponIndex(w)) list.push_back(w);
    w = -1;
  }
  int32_t generals[GENERAL_COUNT];
  const int n = Masters.ListGenerals(master, generals, 1);
  for (int i = 0; i < n; ++i) {
    int32_t& w = GeneralRecords[generals[i]].weapon;
    if (IsWeaponIndex(w)) list.push_back(w);
    w = -1;
  }
  return list;
}

// Needed after each non-empty GatherWeapons, even when nothing was bought or sold, because
// gathering has emptied the slots and the generals' hands.
void PlaceWeapons(int32_t master, const std::vector<int32_t>& list) {
  Computer.PlaceBoughtWeaponsAi(master, list.data(), static_cast<int32_t>(list.size()));
}

// A computer visit ends with exactly one message for the waiting machines.
void EndComputerVisit(int32_t master, bool weaponsMoved) {
  if (!NetGameFlag) return;
  // The result is read from the records at this moment, so weapons must be placed and cash booked
  // before this call.
  if (weaponsMoved)
    SendWeaponStoreResult(master);
  else
    SendVenueNoChange(WEAPON_STORE_GROUP);
}

}  // namespace

void CountWeaponStoreTalkLines() {
  // CountLines takes no arguments, so the file name and the seven keys have to be in place first.
  WeaponStore.talk.file = WeaponStoreSpec.talkFile;
  for (int k = 0; k < 7; ++k) WeaponStore.talk.keys[k] = WeaponStoreSpec.talkKeys[k];
  WeaponStore.talk.CountLines();
}

void SayWeaponStoreLine(int32_t kind) { WeaponStore.talk.Say(kind); }

// Based on the record's price, not on the discounted one paid: 755 gives 377. An empty hand (-1)
// is worth 0.
int32_t WeaponSaleValue(int32_t weapon) { return IsWeaponIndex(weapon) ? WeaponRecords[weapon].price / 2 : 0; }

void DrawWeaponStoreStock() {
  StoreHand& hand = WeaponStore.hand;
  int32_t weights[WEAPON_COUNT];
  // Each weapon starts with its stock as weight, which is then lowered for the copies already out:
  // slots count for defined masters still in the game, generals' weapons whoever owns them.
  for (int w = 0; w < WEAPON_COUNT; ++w) weights[w] = WeaponRecords[w].stock;
  for (int m = 0; m < MASTER_COUNT; ++m)
    if (MasterRecords[m].defined && !Masters.IsEliminated(m))
      LowerWeightsBy(weights, WEAPON_COUNT, MasterRecords[m].weapons, WEAPON_SLOTS);
  for (const GeneralRecord& g : GeneralRecords) LowerWeightsBy(weights, WEAPON_COUNT, &g.weapon, 1);
  // Weight 0 keeps 36 to 41 out of the ordinary draw; RestockSpecialWeapons puts them in the rows
  // directly.
  for (int w = kFirstRareWeapon; w < kFirstRareWeapon + kRareWeapons; ++w) weights[w] = 0;
  DrawWeightedOffers(weights, WEAPON_COUNT, WEAPON_OFFERS, hand.offers, WEAPON_OFFERS);
  const int32_t percent = StoreDiscountPercent(WeaponStore.visitor);
  // An empty row gets price 0, so prices stay parallel to offers and no record is read at index
  // -1.
  for (int i = 0; i < WEAPON_OFFERS; ++i)
    hand.prices[i] = hand.offers[i] >= 0 ? DiscountedPrice(WeaponRecords[hand.offers[i]].price, percent) : 0;
}

void InitWeaponStoreVisit() {
  WeaponStoreState& s = WeaponStore;
  const int32_t v = s.visitor;
  s.specialOfferMade = 0;
  s.leaveFlag = 0;
  s.talk.talking = 0;
  // The hand is reset before the stock is drawn, since DrawWeaponStoreStock writes its offers and
  // prices into it.
  s.hand.Reset(WEAPON_OFFERS);
  s.hand.cash = Masters.GetCash(v);
  s.hand.checkFull = 0;
  s.generalCount = Masters.ListGenerals(v, s.generals, 1);
  // Sorting comes before the cells are built below: cell i must point at the weapon of
  // generals[i], so the list may not be reordered later in the visit.
  Generals.SortGeneralsByKey(s.generals, s.generalCount, 5, 1);
  DrawWeaponStoreStock();
  CountWeaponStoreTalkLines();
  std::memcpy(s.slots, MasterRecords[v].weapons, sizeof s.slots);
  StoreList slots, generals;
  // The cells are addresses inside WeaponStore.slots, so what the hand does to a place shows there
  // directly, while the master's record keeps the old slots until the visit ends.
  for (int32_t& w : s.slots) slots.cells.push_back(&w);
  // A general's weapon changes in his record at once, as he is equipped.
  for (int i = 0; i < s.generalCount; ++i) generals.cells.push_back(&GeneralRecords[s.generals[i]].weapon);
  s.hand.AddList(slots);
  s.hand.AddList(generals);
  s.hand.homeList[0] = s.hand.homeList[1] = WEAPON_PLACE_SLOT;
}

int RestockSpecialWeapons() {
  WeaponStoreState& s = WeaponStore;
  StoreHand& hand = s.hand;
  // The generals' weapons are not tested, so a visitor whose generals are all armed can still get
  // the offer.
  if (hand.held != -1 || NetGameFlag || s.specialOfferMade) return 0;
  for (int i = 0; i < WEAPON_OFFERS; ++i)
    if (hand.offers[i] != -1) return 0;
  for (int32_t w : s.slots)
    if (w != -1) return 0;
  const int32_t percent = StoreDiscountPercent(s.visitor);
  for (int i = 0; i < WEAPON_OFFERS; ++i) {
    // Gives 36 + 0..5. Each row is drawn on its own and stock is ignored, so the eight rows hold
    // six different weapons at most and some weapon repeats.
    hand.offers[i] = kFirstRareWeapon + RandomBelow(kRareWeapons);
    hand.prices[i] = DiscountedPrice(WeaponRecords[hand.offers[i]].price, percent);
  }
  // The screen tries this on each pass, so without the flag the rows would refill whenever the
  // player emptied them again.
  s.specialOfferMade = 1;
  return 1;
}

void FinishWeaponStoreVisit() {
  WeaponStoreState& s = WeaponStore;
  // Goes first because putting the item down can change the slots or the cash, both of which are
  // copied out below.
  s.hand.PutDownAtEnd();
  std::memcpy(MasterRecords[s.visitor].weapons, s.slots, sizeof s.slots);
  Masters.PackWeapons(s.visitor);  // the game keeps every list packed toward the front
  Masters.SetCash(s.visitor, s.hand.cash);
  // Weapons carry an HP bonus, so those moved during the visit can alter a general's maximum HP.
  Generals.FitAllHpToMax();
  if (NetGameFlag) {
    SendWeaponStoreResult(s.visitor);
    StopStoreCountdown();
  }
}

// Below 400 cash the computer sells weak weapons, above 4000 it buys, and from 400 to 4000 it
// leaves without a trade.
void WeaponStoreAi() {
  WeaponStoreState& s = WeaponStore;
  const int32_t v = s.visitor;
  s.hand.Reset(WEAPON_OFFERS);
  DrawWeaponStoreStock();
  const int32_t cash = Masters.GetCash(v);
  if (cash < 400) {
    std::vector<int32_t> list = GatherWeapons(v);
    if (list.empty()) {
      EndComputerVisit(v, false);
      return;
    }
    std::stable_sort(list.begin(), list.end(), [](int32_t a, int32_t b) { return BonusSum(a) > BonusSum(b); });
    int32_t proceeds = 0;
    // The weakest first, from the end of the list, until the proceeds pass 1000.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0 && proceeds <= 1000; --i) {
      // A bonus sum of 20 or more is kept. Proceeds are tested before each sale, so they may
      // overshoot: 600 allows another sale of 500, and 1100 then ends the loop.
      if (BonusSum(list[i]) >= 20) continue;
      proceeds += WeaponRecords[list[i]].price / 2;
      // Erasing while walking down from the end shifts only entries already visited.
      list.erase(list.begin() + i);
    }
    PlaceWeapons(v, list);
    if (proceeds > 0) {
      BuildVenueCashLine(1, v, proceeds);
      Masters.AddCash(v, proceeds);
      EndComputerVisit(v, true);
      ShowVenueAnnouncement();
    } else {
      EndComputerVisit(v, true);  // re-placed weapons must reach the other machines as well
    }
    return;
  }
  if (cash > 4000) {
    // Cash 5000 gives 1500, 60000 gives 7000, and 63000 jumps to 21000. The budget stays below the
    // cash, so buying cannot overdraw it.
    int32_t budget = cash > 60000 ? cash / 3 : cash / 10 + 1000;
    std::vector<int32_t> list = GatherWeapons(v);
    const int32_t gathered = static_cast<int32_t>(list.size());
    const int32_t n = Masters.CountGenerals(v, 1);
    int32_t spent = 0;
    // Stops at one weapon per general or after 33 tries; a try that hits an empty row or one
    // beyond the budget is used up too.
    for (int t = 0; t < 33 && static_cast<int32_t>(list.size()) < n; ++t) {
      const int32_t r = RandomBelow(WEAPON_OFFERS);
      const int32_t w = s.hand.offers[r];
      if (w == -1 || s.hand.prices[r] > budget) continue;
      s.hand.offers[r] = -1;
      list.push_back(w);
      spent += s.hand.prices[r];
      budget -= s.hand.prices[r];
    }
    PlaceWeapons(v, list);
    if (spent > 0) {
      BuildVenueCashLine(2, v, spent);
      Masters.AddCash(v, -spent);
      EndComputerVisit(v, true);
      ShowVenueAnnouncement();
    } else {
      // With nothing bought, the gathered weapons may still have changed hands, so the full result
      // goes out unless there were none.
      EndComputerVisit(v, gathered > 0);
    }
    return;
  }
  EndComputerVisit(v, false);
}

void WeaponStoreRemote() { RunVenueWaitingView(WeaponStore.visitor, WeaponStore.cashAtEntry, WeaponStoreSpec.wait); }

void RunWeaponStore() {
  RunStoreVisit(WeaponStoreSpec, WeaponStore, RunWeaponStoreScreen, WeaponStoreAi, WeaponStoreRemote);
}

// ---- Message 3103 --------------------------------------------------------------------------------

WeaponStoreResult MakeWeaponStoreResult(int32_t visitor) {
  WeaponStoreResult r{};
  r.cash = Masters.GetCash(visitor);
  std::memcpy(r.slots, MasterRecords[visitor].weapons, sizeof r.slots);
  for (int g = 0; g < GENERAL_COUNT; ++g) r.weapons[g] = GeneralRecords[g].weapon;
  return r;
}

void SendWeaponStoreResult(int32_t visitor) {
  const WeaponStoreResult r = MakeWeaponStoreResult(visitor);
  // The three pieces go out in the order of WeaponStoreResult and without gaps: 4 + 40 + 700 = 744
  // bytes, the size the receiver insists on.
  SendNetMessage3(WEAPON_STORE_RESULT, &r.cash, 4, r.slots, sizeof r.slots, r.weapons, sizeof r.weapons);
}

// Looks at size and ranges alone, with -1 allowed as an empty place; whether the result suits the
// current visitor is left to FitsWeaponStoreResult.
int CheckWeaponStoreResult(const char* p, int32_t size) {
  if (size != static_cast<int32_t>(sizeof(WeaponStoreResult))) return 0;
  WeaponStoreResult r;
  std::memcpy(&r, p, sizeof r);
  if (!InRange(r.cash, 0, CASH_MAX)) return 0;
  for (int32_t w : r.slots)
    if (!InRange(w, -1, WEAPON_COUNT - 1)) return 0;
  for (int32_t w : r.weapons)
    if (!InRange(w, -1, WEAPON_COUNT - 1)) return 0;
  return 1;
}

// The visitor hands weapons to his own generals only: every other general keeps his.
int FitsWeaponStoreResult(const char* p, int32_t) {
  // The size argument is ignored, so CheckWeaponStoreResult has to pass the payload first.
  const int32_t v = WeaponStore.visitor;
  if (!IsMasterIndex(v)) return 0;
  WeaponStoreResult r;
  std::memcpy(&r, p, sizeof r);
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (GeneralRecords[g].owner != v && r.weapons[g] != GeneralRecords[g].weapon) return 0;
  return 1;
}

void ApplyWeaponStoreResult(const char* p, int32_t) {
  const int32_t v = WeaponStore.visitor;
  if (!IsMasterIndex(v)) return;
  WeaponStoreResult r;
  std::memcpy(&r, p, sizeof r);
  std::memcpy(MasterRecords[v].weapons, r.slots, sizeof r.slots);
  // Writes all generals, not just the visitor's; FitsWeaponStoreResult has to run before, so that
  // for the others this stores the weapon they already have.
  for (int g = 0; g < GENERAL_COUNT; ++g) GeneralRecords[g].weapon = r.weapons[g];
  Generals.FitAllHpToMax();
  Masters.SetCash(v, r.cash);
}
