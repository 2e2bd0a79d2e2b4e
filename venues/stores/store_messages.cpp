// The item stores' message groups: 31 weapons, 34 stratagem cards, 35 traps, 36 blueprints.
#include "venues/stores/store_visit.h"
#include "venues/stores/item_stores.h"
#include "venues/stores/weapon_store.h"

// Ties each store's message group to its result size, its check and apply functions and its leave
// flag, and finds a store's state from a board cell kind. The flags are passed by address, so they
// must stay valid while the table is in use; the global store states ensure that. Only the weapon
// store also supplies a fits function.
void RegisterStoreMessages() {
  RegisterVenueGroup({WEAPON_STORE_GROUP, static_cast<int32_t>(sizeof(WeaponStoreResult)), CheckWeaponStoreResult,
                      ApplyWeaponStoreResult, &WeaponStore.leaveFlag, FitsWeaponStoreResult});
  RegisterVenueGroup({METHOD_STORE_GROUP, static_cast<int32_t>(sizeof(MethodStoreResult)), CheckMethodStoreResult,
                      ApplyMethodStoreResult, &MethodStore.leaveFlag});
  RegisterVenueGroup({TRAP_STORE_GROUP, static_cast<int32_t>(sizeof(TrapStoreResult)), CheckTrapStoreResult,
                      ApplyTrapStoreResult, &TrapStore.leaveFlag});
  RegisterVenueGroup({BLUEPRINT_STORE_GROUP, static_cast<int32_t>(sizeof(BlueprintStoreResult)),
                      CheckBlueprintStoreResult, ApplyBlueprintStoreResult, &BlueprintStore.leaveFlag});
}

StoreVisitState* VisitStateOfCellKind(int32_t kind) {
  switch (kind) {
    case 2: return &WeaponStore;
    case 3: return &MethodStore;
    case 4: return &TrapStore;
    case 5: return &BlueprintStore;
    default: return nullptr;
  }
}
