// The information screens: four pages joined by tabs (the map, one master, the generals and the
// cities of one master or of all), opened from a seat's head on the board.
#pragma once

#include <cstdint>

#include "foundation/records.h"

enum InfoPage { INFO_MAP = 0, INFO_MASTER = 1, INFO_GENERAL = 2, INFO_CITY = 3 };

struct InfoScreenStateRecord {
  int32_t shownMaster = -1;  // -1: all masters (general and city pages)
  int32_t buttons[5] = {-1, -1, -1, -1, -1};  // the masters in play, then -1 for "all" when asked
  int32_t buttonCount = 0;
};
extern InfoScreenStateRecord InfoScreenState;

void RunInfoScreens(int master);
// The master buttons: every seated master not eliminated, in seat order, and -1 when withAll.
void CollectPlayingMasters(int withAll);
int RunMapPage();
int RunMasterPage();
int RunGeneralPage();
int RunCityPage();

// ---- Rules the pages use, without their screens --------------------------------------------------

// A master's frame in a picture set that holds masters 0-6 at base + stride x master and masters
// 7-11 (who lead story stages only) at extraBase + stride x (master - 7).
inline int32_t MasterSetFrame(int32_t master, int32_t base, int32_t stride, int32_t extraBase) {
  return master <= 6 ? base + stride * master : extraBase + stride * (master - 7);
}

// The luck face 0 (best) to 4 of a luck value, and the portrait frame of "interface\general" for a
// portrait number and that face.
int32_t LuckFace(int32_t luck);
int32_t LuckPortraitFrame(int32_t portrait, int32_t face);
// The map page's legend: up to 11 entries (-1 after the last): the masters in play up to master 6
// (the overview colours the cities of masters from 7 on alike, under entry 7).
void BuildMapLegend(int32_t legend[11]);
// Message 109's payload: the current master, his ten store slots and every general's weapon.
constexpr int32_t kInfoWeaponsPayload = 4 + 40 + 700;
void BuildInfoWeaponsMessage(unsigned char out[kInfoWeaponsPayload]);

// The lists of the general and city pages: the shown master's (all when -1), stable-sorted by the
// key (ties keep list order). Return the count.
int BuildGeneralListFor(int32_t master, int32_t key, int32_t* out);
int BuildCityListFor(int32_t master, int32_t key, int32_t* out);
// The sort key of each of the twelve sort buttons.
extern const int32_t kGeneralSortKeys[12];

// ---- Weapon equipping on the general page -------------------------------------------------------

// A place a weapon can lie in: slot i of the master's store, or the weapon of general g.
struct WeaponPlace {
  int32_t kind = 0;  // 0 none, 1 store slot, 2 general
  int32_t index = -1;
};
struct WeaponHand {
  int32_t weapon = -1;    // held weapon, -1 none
  WeaponPlace source;     // where it came from; kind 0 after an exchange
  WeaponPlace origin;     // where the first pick of this hold took it from (stays empty while held)
};
// Acts on a place (pick, exchange, drop or nothing); 1 when something moved.
int WeaponActOn(WeaponHand* hand, int32_t master, WeaponPlace place);
// Right click: back to the source when it is known; 1 when it went back.
int WeaponReturn(WeaponHand* hand, int32_t master);
// Leaving the page while holding: the master's first empty store slot, else the first general of
// the list without a weapon, else where the hold began; then the store is packed.
void WeaponLeave(WeaponHand* hand, int32_t master, const int32_t* list, int count);
