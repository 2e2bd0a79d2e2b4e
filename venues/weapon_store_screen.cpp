// The weapon store's screen.
#include "venues/weapon_store.h"

void RunWeaponStoreScreen() {
  InitWeaponStoreVisit();
  FinishWeaponStoreVisit();
}
