// The stateless accessor objects of the record tables: masters, generals and cities. Each has one
// global instance; every operation takes the record number first and works on the global tables
// of records.h. Guarded fields are stored negated and clamped to their range on every access.
#pragma once

#include <cstdint>

#include "foundation/records.h"

// Ranges of the guarded fields.
constexpr int32_t FAME_MAX = 999;
constexpr int32_t CASH_MAX = 9999999;
constexpr int32_t SOLDIERS_MAX = 999999;
constexpr int32_t DEPOSIT_MAX = 9999999;
constexpr int32_t LUCK_MAX = 100;
constexpr int32_t RELATION_MAX = 100;
constexpr int32_t STAT_MAX = 200;
constexpr int32_t LEVEL_MAX = 10;
constexpr int32_t DEVELOPMENT_MAX = 100000;
constexpr int32_t CITY_SOLDIERS_MAX = 999999;

class MasterTable {
 public:
  virtual ~MasterTable() = default;

  int32_t GetFame(int m);
  void AddFame(int m, int32_t delta);
  void SetFame(int m, int32_t value);
  int32_t GetCash(int m);
  void AddCash(int m, int32_t delta);
  void SetCash(int m, int32_t value);
  int32_t GetSoldiers(int m);
  void AddSoldiers(int m, int32_t delta);
  void SetSoldiers(int m, int32_t value);
  // Add as much of a non-negative amount as the cap leaves room for and return what was added:
  // the caller keeps the rest where it came from instead of losing it to the cap.
  int32_t TakeCash(int m, int32_t amount);
  int32_t TakeSoldiers(int m, int32_t amount);
  int32_t GetDeposit(int m);
  void AddDeposit(int m, int32_t delta);
  void SetDeposit(int m, int32_t value);
  // The stored luck plus 10 per party general with special skill 6, capped at 100.
  int32_t GetLuck(int m);
  void AddLuck(int m, int32_t delta);
  void SetLuck(int m, int32_t value);

  int AddMethod(int m, int32_t card);  // 1 done, 0 full
  void RemoveMethodAt(int m, int slot);
  void PackMethods(int m);
  int FindMethod(int m, int32_t card);
  int CountMethods(int m);
  int AddWarMethod(int m, int32_t card);
  void RemoveWarMethodAt(int m, int slot);
  void PackWarMethods(int m);
  int FindWarMethod(int m, int32_t card);
  int CountWarMethods(int m);
  void AddTrap(int m, int32_t trap);
  void RemoveTrapAt(int m, int slot);
  void RemoveTrap(int m, int32_t trap);
  void PackTraps(int m);
  int CountTraps(int m);
  void AddWeapon(int m, int32_t weapon);
  void RemoveWeaponAt(int m, int slot);
  void PackWeapons(int m);
  int CountWeapons(int m);
  void AddBlueprint(int m, int32_t kind);
  void RemoveBlueprintAt(int m, int slot);
  void PackBlueprints(int m);
  void PackParty(int m);
  int CountParty(int m);

  int IsComputer(int m);
  int IsEliminated(int m);
  int CountCities(int m);
  int ListCities(int m, int32_t* out);  // out holds CITY_COUNT
  int ListGenerals(int m, int32_t* out, int withLords);  // out holds GENERAL_COUNT
  int CountGenerals(int m, int withLords);
  int ListReserveGenerals(int m, int32_t* out);
  int CountReserveGenerals(int m);
  int CountBlueprintsUpTo(int m, int32_t limit);
  int CountBlueprintsInGroup(int m, int32_t kind);
  int CountBuildingsOwned(int m, int32_t kind);
  int CountPartyByHp(int m, int32_t percent, int above);
  int CountPartyWithSkill(int m, int32_t skill);
  int CountArmedPartyGenerals(int m);
  int CountUnarmedGenerals(int m);
  int CountWeaponsOwned(int m);
  int32_t GetArmyStrength(int m);
  int32_t GetTotalSoldiers(int m);
  void AddGeneral(int m, int32_t general);
  int GetParty(int m, int32_t* out, int withLeader);  // out holds PARTY_SLOTS
  // Masters above 6 have no relation slot: the call is ignored.
  void AddRelation(int m, int other, int32_t delta);
  // The relation toward another master; masters above 6 read as a neutral 50.
  int32_t GetRelation(int m, int other);
  int32_t HasDoubleDice(int m);
  // Largest first by key 0 cash, 1 soldiers, 2 fame, 3 cities; ties keep the exchange order.
  void SortMastersByKey(int32_t* list, int count, int key);
  // Mode 1: ranking score; mode 0: worth.
  int32_t MasterWorth(int m, int mode);

 private:
  int32_t SortKey(int m, int key);
};

class GeneralTable {
 public:
  virtual ~GeneralTable() = default;

  int32_t GetMaxHp(int g, int withWeapon);
  // The maximum changes; stored HP above the new maximum (with the weapon) are cut to it.
  void AddMaxHp(int g, int32_t delta);
  // The general's weapon (-1 none); stored HP above the new maximum are cut to it. Every change of
  // a general's weapon that stays goes through here; a reshuffle that takes weapons off and hands
  // them out again calls FitHpToMax for each general afterwards.
  void SetWeapon(int g, int32_t weapon);
  // Stored HP above the maximum with the weapon are cut to it: of one general, of every general.
  void FitHpToMax(int g);
  void FitAllHpToMax();
  int32_t GetHp(int g, int withWeapon);
  void AddHp(int g, int32_t delta, int withWeapon);
  void SetHp(int g, int32_t value, int withWeapon);
  int32_t GetHpPercent(int g, int withWeapon);  // 0 for a max HP of 0
  int32_t GetForce(int g, int withWeapon);
  void AddForce(int g, int32_t delta);
  int32_t GetIntelligence(int g, int withWeapon);
  void AddIntelligence(int g, int32_t delta);
  int32_t GetTroopSkill(int g, int kind, int withWeapon);
  void AddTroopSkill(int g, int32_t delta, int kind);
  int32_t GetExperience(int g);

  int32_t GetSpecialSkill(int g);
  int IsActiveGeneral(int g);
  static int32_t ExperienceToLevel(int32_t level);
  int AddGeneralExperience(int g, int32_t amount);  // 1 when he rose a level
  void SortGeneralsByKey(int32_t* list, int count, int key, int descending);
  int HasDefaultVoice(int g);
  // Affinity toward a master; masters above 6 read as 2 (neutral, whole fee).
  int32_t GetAffinity(int g, int master);

 private:
  int32_t WeaponBonus(int g, int field);  // field 0 HP, 1 force, 2 intelligence, 3..5 troop skills
  int32_t SortKey(int g, int key);
};

class CityTable {
 public:
  virtual ~CityTable() = default;

  int32_t GetDevelopment(int c);
  void AddDevelopment(int c, int32_t delta);
  void SetDevelopment(int c, int32_t value);
  int32_t GetCapacity(int c);
  int32_t GetGarrisonCap(int c);
  int32_t GetCitySoldiers(int c);
  void SetCitySoldiers(int c, int32_t value);
  void AddCitySoldiers(int c, int32_t delta);
  int32_t UpdateCityLevel(int c);  // returns level + 1
  int32_t GetMaxDefence(int c);
  int32_t GetDefence(int c);
  void AddDefence(int c, int32_t delta);
  int32_t GetCityStrength(int c);

  int32_t GetDevelopmentGrowth(int c);
  int32_t GetDevelopmentBonus(int c);
  int32_t GetSoldierGrowth(int c);
  int32_t GetRevenue(int c);
  int32_t GetRevenueBonus(int c);
  int32_t GetToll(int c);
  int32_t GetTollBonus(int c);

  int BuildInFreeSlot(int c, int32_t kind);  // slot, -1 when full
  int BuildInSlot(int c, int32_t kind, int slot);
  void RemoveBuildingAt(int c, int slot);
  void ClearBuildings(int c);
  int HasBuilding(int c, int32_t kind);
  int CountCityBuildings(int c);
  void LoadCityBuildingPictures(int c);

  int CountGarrison(int c);
  void PackGarrison(int c);
  int32_t StationGeneral(int c, int32_t general);  // the general pushed out, -1 none
  void DisperseGarrison(int c);

  int CountOwnCitiesNear(int c, int32_t distance);
  int CountRivalCitiesNear(int c, int32_t distance);
  // Largest first; keys 0 owner .. 11 building count.
  void SortCitiesByKey(int32_t* list, int count, int key);

  // The first influence on the city whose building kind lies in [lo, hi], -1 none.
  int32_t FirstInfluenceIn(int c, int32_t lo, int32_t hi);

 private:
  int SlotCount(int c);
  int CountGarrisonWithSkill(int c, int32_t skill);
  int32_t SortKey(int c, int key);
};

extern MasterTable Masters;
extern GeneralTable Generals;
extern CityTable Cities;

// First frame in "map\citybuilding" of building kind `kind` for city kind `cityKind`, from the
// frame counts in BuildingPictureRecords (runs of frame count x 8 + 1 frames).
int32_t BuildingFirstFrame(int kind, int cityKind);
// Loads the map pictures of one building kind for one city kind when not yet loaded.
void LoadBuildingPicture(int kind, int cityKind);
