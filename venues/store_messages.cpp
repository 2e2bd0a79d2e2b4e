// The item stores' message groups: 31 weapons (and 34, 35, 36 as their stores arrive).
#include "venues/store_visit.h"
#include "venues/weapon_store.h"

void RegisterStoreMessages() {
  RegisterVenueGroup({WEAPON_STORE_GROUP, static_cast<int32_t>(sizeof(WeaponStoreResult)), CheckWeaponStoreResult,
                      ApplyWeaponStoreResult, &WeaponStore.leaveFlag});
}

StoreVisitState* VisitStateOfCellKind(int32_t kind) {
  switch (kind) {
    case 2: return &WeaponStore;
    default: return nullptr;
  }
}
