// The weapon store (board cell kind 2): eight offers, the visitor's ten weapon slots and every
// general he owns, who can be equipped on the spot; the special offer of the rare weapons on one
// machine; the computer's rule; result message 3103.
#pragma once

#include <cstdint>

#include "foundation/records.h"
#include "venues/stores/store_visit.h"

constexpr int32_t WEAPON_OFFERS = 8;
constexpr int32_t WEAPON_STORE_GROUP = 31;
constexpr int32_t WEAPON_STORE_RESULT = 3103;
// Place kinds of the weapon store's hand: the ten slots and the list of generals.
constexpr int32_t WEAPON_PLACE_SLOT = 1;
constexpr int32_t WEAPON_PLACE_GENERAL = 2;
// Talk kinds of "talk\wstoretalk.txt".
enum WeaponTalk { kWeaponWelcome, kWeaponBuy, kWeaponSell, kWeaponGo, kWeaponNoMoney, kWeaponEnough, kWeaponOther };

extern const StoreSpec WeaponStoreSpec;

struct WeaponStoreState : StoreVisitState {
  int32_t slots[WEAPON_SLOTS] = {};       // the working weapon slots
  int32_t generals[GENERAL_COUNT] = {};   // the visitor's generals, strongest (with weapon) first
  int32_t generalCount = 0;
  int32_t specialOfferMade = 0;
};
extern WeaponStoreState WeaponStore;

// The result message: cash, the ten slots, every general's weapon (744 bytes, little-endian).
#pragma pack(push, 1)
struct WeaponStoreResult {
  int32_t cash;
  int32_t slots[WEAPON_SLOTS];
  int32_t weapons[GENERAL_COUNT];
};
#pragma pack(pop)
static_assert(sizeof(WeaponStoreResult) == 744);

// The visit (the board's arrival calls it).
void RunWeaponStore();
// Resets the state, lists and sorts the generals, chooses the offers, counts the talk lines, copies
// the slots and ties the hand's places to them.
void InitWeaponStoreVisit();
// Offers and prices from the stock left over every master's slots and every general's weapon.
void DrawWeaponStoreStock();
// The special offer (one machine, once a visit): every row empty, every slot empty, nothing held.
// 1 when it was made now.
int RestockSpecialWeapons();
void CountWeaponStoreTalkLines();
void SayWeaponStoreLine(int32_t kind);
// Half the catalogue price, truncated.
int32_t WeaponSaleValue(int32_t weapon);
// Leaving: an item in hand is put down, the slots (packed) and the cash become the visitor's; in a
// network game 3103 is sent and the countdown stopped.
void FinishWeaponStoreVisit();
// The computer master's visit.
void WeaponStoreAi();
// The other machines' waiting view.
void WeaponStoreRemote();
// The screen (weapon_store_screen.cpp).
void RunWeaponStoreScreen();

// The result as it stands now for the visitor.
WeaponStoreResult MakeWeaponStoreResult(int32_t visitor);
void SendWeaponStoreResult(int32_t visitor);
int CheckWeaponStoreResult(const char* payload, int32_t size);
// Applies a checked result to WeaponStore.visitor.
void ApplyWeaponStoreResult(const char* payload, int32_t size);
// Whether a result changes only the visitor's own generals' weapons.
int FitsWeaponStoreResult(const char* payload, int32_t size);
