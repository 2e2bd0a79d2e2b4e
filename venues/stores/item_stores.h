// The trap store (cell kind 4), the stratagem-card store (cell kind 3) and the building store (cell
// kind 5): offers drawn from the stock, the visitor's slot lists, the computer's rules and the
// result messages 3503, 3403 and 3603.
#pragma once

#include <cstdint>

#include "foundation/records.h"
#include "venues/stores/store_visit.h"

// Talk kinds shared by the three stores' talk files.
enum ItemStoreTalk { kStoreWelcome, kStoreBuy, kStoreSell, kStoreOther, kStoreNoMoney, kStoreGo, kStoreFull };

// ---- Trap store ----------------------------------------------------------------------------------

constexpr int32_t TRAP_OFFERS = 10;
constexpr int32_t TRAP_STORE_GROUP = 35;
constexpr int32_t TRAP_STORE_RESULT = 3503;
extern const StoreSpec TrapStoreSpec;

struct TrapStoreState : StoreVisitState {
  int32_t slots[TRAP_SLOTS] = {};
};
extern TrapStoreState TrapStore;

#pragma pack(push, 1)
// Packed, so the payload is 4 bytes of cash and ten ids of 4 bytes: 44.
struct TrapStoreResult {
  int32_t cash;
  int32_t traps[TRAP_SLOTS];
};
#pragma pack(pop)
static_assert(sizeof(TrapStoreResult) == 44);

void RunTrapStore();
void InitTrapStoreVisit();
void DrawTrapStoreStock();
void FinishTrapStoreVisit();
void TrapStoreAi();
void TrapStoreRemote();
void RunTrapStoreScreen();
int32_t TrapSaleValue(int32_t trap);
TrapStoreResult MakeTrapStoreResult(int32_t visitor);
int CheckTrapStoreResult(const char* payload, int32_t size);
void ApplyTrapStoreResult(const char* payload, int32_t size);

// ---- Stratagem-card store ------------------------------------------------------------------------

constexpr int32_t METHOD_OFFERS = 12;  // rows 0-5 method cards, 6-11 war method cards
constexpr int32_t METHOD_STORE_GROUP = 34;
constexpr int32_t METHOD_STORE_RESULT = 3403;
// Also the position of the slot list in the hand's AddList order, counted from 1.
constexpr int32_t METHOD_PLACE_CARDS = 1;  // the method-card slots
constexpr int32_t METHOD_PLACE_WAR = 2;    // the war-method-card slots
extern const StoreSpec MethodStoreSpec;

struct MethodStoreState : StoreVisitState {
  // Copies of the visitor's two lists that the screen changes; his record gets them back in
  // FinishMethodStoreVisit. The computer's visit does not use them.
  int32_t methods[METHOD_SLOTS] = {};
  int32_t warMethods[METHOD_SLOTS] = {};
};
extern MethodStoreState MethodStore;

#pragma pack(push, 1)
// The cash and two lists of ten ids: 4 + 40 + 40 = 84 bytes.
struct MethodStoreResult {
  int32_t cash;
  int32_t methods[METHOD_SLOTS];
  int32_t warMethods[METHOD_SLOTS];
};
#pragma pack(pop)
static_assert(sizeof(MethodStoreResult) == 84);

void RunMethodStore();
void InitMethodStoreVisit();
void ChooseMethodOffer();
// Needs InitMethodStoreVisit before it, since it writes the copies and the hand's cash over the
// visitor's record.
void FinishMethodStoreVisit();
void MethodStoreAi();
void MethodStoreRemote();
void RunMethodStoreScreen();
// A card outside its group gives an empty record, so its price and sale value are 0.
const MethodRecord& CardRecord(int32_t group, int32_t card);
int32_t CardSaleValue(int32_t group, int32_t card);
MethodStoreResult MakeMethodStoreResult(int32_t visitor);
// Has to accept a payload before ApplyMethodStoreResult gets it, which copies the ids and the cash
// as they come.
int CheckMethodStoreResult(const char* payload, int32_t size);
void ApplyMethodStoreResult(const char* payload, int32_t size);

// ---- Building store ------------------------------------------------------------------------------

constexpr int32_t BLUEPRINT_OFFERS = 10;
constexpr int32_t BLUEPRINT_STORE_GROUP = 36;
constexpr int32_t BLUEPRINT_STORE_RESULT = 3603;
extern const StoreSpec BlueprintStoreSpec;

struct BlueprintStoreState : StoreVisitState {
  int32_t slots[BLUEPRINT_SLOTS] = {};
};
extern BlueprintStoreState BlueprintStore;

#pragma pack(push, 1)
// 84 bytes like MethodStoreResult, so the message number, not the size, tells the two apart.
struct BlueprintStoreResult {
  int32_t cash;
  int32_t blueprints[BLUEPRINT_SLOTS];
};
#pragma pack(pop)
static_assert(sizeof(BlueprintStoreResult) == 84);

void RunBlueprintStore();
void InitBlueprintStoreVisit();
void ChooseBlueprintOffer();
void FinishBlueprintStoreVisit();
void BlueprintStoreAi();
void BlueprintStoreRemote();
void RunBlueprintStoreScreen();
// Half the price, rounded down: 1501 gives 750. An id outside the buildings gives 0.
int32_t BlueprintSaleValue(int32_t kind);
BlueprintStoreResult MakeBlueprintStoreResult(int32_t visitor);
int CheckBlueprintStoreResult(const char* payload, int32_t size);
void ApplyBlueprintStoreResult(const char* payload, int32_t size);
