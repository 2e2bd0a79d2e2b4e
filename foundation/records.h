// The game's record tables: masters, generals, cities, items and the string table.
//
// Every layout here is a file and wire format (table caches, saved games, game messages), so each
// size and offset is pinned by a static_assert. All words are little-endian int32 unless noted;
// names and texts are NUL-terminated Big5 in fixed fields.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Table sizes -------------------------------------------------------------------------------

constexpr int MASTER_COUNT = 16;
constexpr int GENERAL_COUNT = 175;
constexpr int CITY_COUNT = 64;
constexpr int BUILDING_COUNT = 47;
constexpr int WEAPON_COUNT = 42;
constexpr int TRAP_COUNT = 24;
constexpr int METHOD_COUNT = 40;      // stratagem cards of the first group (board)
constexpr int WAR_METHOD_COUNT = 39;  // stratagem cards of the second group (battles)
constexpr int SKILL_COUNT = 35;
constexpr int STR_INI_COUNT = 128;
constexpr int STR_INI_SIZE = 32;

constexpr int PARTY_SLOTS = 7;
constexpr int BLUEPRINT_SLOTS = 20;
constexpr int METHOD_SLOTS = 10;
constexpr int TRAP_SLOTS = 10;
constexpr int WEAPON_SLOTS = 10;
constexpr int RELATION_SLOTS = 7;   // relations and affinities exist toward masters 0 to 6 only
constexpr int BUILDING_SLOTS = 3;
constexpr int GARRISON_SLOTS = 5;
constexpr int CITY_KINDS = 4;

// Owner and place codes of generals.
constexpr int32_t OWNER_NONE = -1;
constexpr int32_t OWNER_FREE = 16;     // lost by his master
constexpr int32_t PLACE_PARTY = -1;
constexpr int32_t PLACE_RESERVE = -2;
constexpr int32_t PLACE_DEAD = -3;

// Controller kinds of masters.
constexpr int32_t CONTROL_LOCAL = 0;
constexpr int32_t CONTROL_REMOTE = 1;
constexpr int32_t CONTROL_COMPUTER = 2;
constexpr int32_t CONTROL_AUTO = 3;

// ---- Masters (424 bytes) -----------------------------------------------------------------------

struct MasterRecord {
  int32_t defined;
  int32_t ownGeneral;
  int32_t controller;
  int32_t inPlay;
  int32_t reserved1;
  int32_t eliminated;
  char name[16];
  int32_t doubleDice;
  int32_t cell;
  int32_t facing;
  int32_t fame;         // negated, 0..999
  int32_t cash;         // negated, 0..9,999,999
  int32_t soldiers;     // negated, 0..999,999
  int32_t bankDeposit;  // negated, 0..9,999,999
  int32_t baseLuck;     // positive
  int32_t luck;         // negated, 0..100
  int32_t party[PARTY_SLOTS];
  int32_t blueprints[BLUEPRINT_SLOTS];
  int32_t methods[METHOD_SLOTS];
  int32_t warMethods[METHOD_SLOTS];
  int32_t traps[TRAP_SLOTS];
  int32_t weapons[WEAPON_SLOTS];
  int32_t relations[RELATION_SLOTS];  // positive, 0..100
  int32_t walkTarget;
  int32_t eventSitOutTurns;
  int32_t eventSitOutKind;
  int32_t immunityDays;
  int32_t passGainDays;
  int32_t passLossDays;
  int32_t cardSitOutTurns;
  int32_t tollBoostDays;
  int32_t card22Days;
  int32_t moveCancelled;
  int32_t forcedWalk;
  int32_t skipNextTurn;
  int32_t cardsBarred;
};
static_assert(sizeof(MasterRecord) == 424);
static_assert(offsetof(MasterRecord, defined) == 0);
static_assert(offsetof(MasterRecord, ownGeneral) == 4);
static_assert(offsetof(MasterRecord, controller) == 8);
static_assert(offsetof(MasterRecord, inPlay) == 12);
static_assert(offsetof(MasterRecord, reserved1) == 16);
static_assert(offsetof(MasterRecord, eliminated) == 20);
static_assert(offsetof(MasterRecord, name) == 24);
static_assert(offsetof(MasterRecord, doubleDice) == 40);
static_assert(offsetof(MasterRecord, cell) == 44);
static_assert(offsetof(MasterRecord, facing) == 48);
static_assert(offsetof(MasterRecord, fame) == 52);
static_assert(offsetof(MasterRecord, cash) == 56);
static_assert(offsetof(MasterRecord, soldiers) == 60);
static_assert(offsetof(MasterRecord, bankDeposit) == 64);
static_assert(offsetof(MasterRecord, baseLuck) == 68);
static_assert(offsetof(MasterRecord, luck) == 72);
static_assert(offsetof(MasterRecord, party) == 76);
static_assert(offsetof(MasterRecord, blueprints) == 104);
static_assert(offsetof(MasterRecord, methods) == 184);
static_assert(offsetof(MasterRecord, warMethods) == 224);
static_assert(offsetof(MasterRecord, traps) == 264);
static_assert(offsetof(MasterRecord, weapons) == 304);
static_assert(offsetof(MasterRecord, relations) == 344);
static_assert(offsetof(MasterRecord, walkTarget) == 372);
static_assert(offsetof(MasterRecord, eventSitOutTurns) == 376);
static_assert(offsetof(MasterRecord, eventSitOutKind) == 380);
static_assert(offsetof(MasterRecord, immunityDays) == 384);
static_assert(offsetof(MasterRecord, passGainDays) == 388);
static_assert(offsetof(MasterRecord, passLossDays) == 392);
static_assert(offsetof(MasterRecord, cardSitOutTurns) == 396);
static_assert(offsetof(MasterRecord, tollBoostDays) == 400);
static_assert(offsetof(MasterRecord, card22Days) == 404);
static_assert(offsetof(MasterRecord, moveCancelled) == 408);
static_assert(offsetof(MasterRecord, forcedWalk) == 412);
static_assert(offsetof(MasterRecord, skipNextTurn) == 416);
static_assert(offsetof(MasterRecord, cardsBarred) == 420);

// ---- Generals (168 bytes) ----------------------------------------------------------------------

struct GeneralRecord {
  char name[12];
  int32_t lord;
  int32_t portrait;
  int32_t fightFigure;
  int32_t personality;
  int32_t owner;         // master, -1 none, 16 free
  int32_t place;         // -1 party, -2 reserve, 0..63 city, -3 dead
  int32_t skillLevel;
  int32_t weapon;        // -1 none
  int32_t specialSkill;
  int32_t level;         // 1..10
  int32_t experience;    // negated
  int32_t freedCount;
  int32_t maxHp;         // negated, 0..200
  int32_t hp;            // negated, 0..max HP
  int32_t duelValue1;
  int32_t duelValue2;
  int32_t force;         // negated, 0..200
  int32_t spare1;
  int32_t intelligence;  // negated, 0..200
  int32_t spare2;
  int32_t troopSkill[3];  // negated, 0..200 each
  int32_t troopSpare[3];
  int32_t ownMethod;
  int32_t ownWarMethod;
  int32_t specialAttack[3];
  int32_t specialAttackChance[3];
  int32_t troopValue[3];
  uint8_t affinity[RELATION_SLOTS];  // toward masters 0..6, 0 bound .. 3 loosest
  uint8_t padding;
};
static_assert(sizeof(GeneralRecord) == 168);
static_assert(offsetof(GeneralRecord, name) == 0);
static_assert(offsetof(GeneralRecord, lord) == 12);
static_assert(offsetof(GeneralRecord, portrait) == 16);
static_assert(offsetof(GeneralRecord, fightFigure) == 20);
static_assert(offsetof(GeneralRecord, personality) == 24);
static_assert(offsetof(GeneralRecord, owner) == 28);
static_assert(offsetof(GeneralRecord, place) == 32);
static_assert(offsetof(GeneralRecord, skillLevel) == 36);
static_assert(offsetof(GeneralRecord, weapon) == 40);
static_assert(offsetof(GeneralRecord, specialSkill) == 44);
static_assert(offsetof(GeneralRecord, level) == 48);
static_assert(offsetof(GeneralRecord, experience) == 52);
static_assert(offsetof(GeneralRecord, freedCount) == 56);
static_assert(offsetof(GeneralRecord, maxHp) == 60);
static_assert(offsetof(GeneralRecord, hp) == 64);
static_assert(offsetof(GeneralRecord, duelValue1) == 68);
static_assert(offsetof(GeneralRecord, duelValue2) == 72);
static_assert(offsetof(GeneralRecord, force) == 76);
static_assert(offsetof(GeneralRecord, spare1) == 80);
static_assert(offsetof(GeneralRecord, intelligence) == 84);
static_assert(offsetof(GeneralRecord, spare2) == 88);
static_assert(offsetof(GeneralRecord, troopSkill) == 92);
static_assert(offsetof(GeneralRecord, troopSpare) == 104);
static_assert(offsetof(GeneralRecord, ownMethod) == 116);
static_assert(offsetof(GeneralRecord, ownWarMethod) == 120);
static_assert(offsetof(GeneralRecord, specialAttack) == 124);
static_assert(offsetof(GeneralRecord, specialAttackChance) == 136);
static_assert(offsetof(GeneralRecord, troopValue) == 148);
static_assert(offsetof(GeneralRecord, affinity) == 160);
static_assert(offsetof(GeneralRecord, padding) == 167);

// ---- Cities (80 + 200 bytes) -------------------------------------------------------------------

struct CityRecord {
  int32_t exists;
  char name[8];
  int32_t owner;        // master, -1 none
  int32_t level;        // 0..3
  int32_t development;  // negated, 0..100,000
  int32_t soldiers;     // negated, 0..999,999
  int32_t garrisonCap;  // positive
  int32_t defence;      // negated
  int32_t buildings[BUILDING_SLOTS];
  int32_t buildDays[BUILDING_SLOTS];
  int32_t garrison[GARRISON_SLOTS];
};
static_assert(sizeof(CityRecord) == 80);
static_assert(offsetof(CityRecord, exists) == 0);
static_assert(offsetof(CityRecord, name) == 4);
static_assert(offsetof(CityRecord, owner) == 12);
static_assert(offsetof(CityRecord, level) == 16);
static_assert(offsetof(CityRecord, development) == 20);
static_assert(offsetof(CityRecord, soldiers) == 24);
static_assert(offsetof(CityRecord, garrisonCap) == 28);
static_assert(offsetof(CityRecord, defence) == 32);
static_assert(offsetof(CityRecord, buildings) == 36);
static_assert(offsetof(CityRecord, buildDays) == 48);
static_assert(offsetof(CityRecord, garrison) == 60);

constexpr int CITY_INFLUENCE_SLOTS = 16;

struct CitySiteRecord {
  int32_t slotCount;  // 0..3
  int32_t cell;
  int32_t cityKind;   // 0..3
  int32_t cityType;
  int32_t influenceSource[CITY_INFLUENCE_SLOTS];
  int32_t influenceKind[CITY_INFLUENCE_SLOTS];
  int32_t influenceCount;
  int32_t overlayFlags;
  int32_t overlayFrame[3];
  int32_t influenceMark[4];
  int32_t passed;
  int32_t passPending;
  int32_t passChange;
  int32_t passApplied;
  int32_t passRise;
};
static_assert(sizeof(CitySiteRecord) == 200);
static_assert(offsetof(CitySiteRecord, slotCount) == 0);
static_assert(offsetof(CitySiteRecord, cell) == 4);
static_assert(offsetof(CitySiteRecord, cityKind) == 8);
static_assert(offsetof(CitySiteRecord, cityType) == 12);
static_assert(offsetof(CitySiteRecord, influenceSource) == 16);
static_assert(offsetof(CitySiteRecord, influenceKind) == 80);
static_assert(offsetof(CitySiteRecord, influenceCount) == 144);
static_assert(offsetof(CitySiteRecord, overlayFlags) == 148);
static_assert(offsetof(CitySiteRecord, overlayFrame) == 152);
static_assert(offsetof(CitySiteRecord, influenceMark) == 164);
static_assert(offsetof(CitySiteRecord, passed) == 180);
static_assert(offsetof(CitySiteRecord, passPending) == 184);
static_assert(offsetof(CitySiteRecord, passChange) == 188);
static_assert(offsetof(CitySiteRecord, passApplied) == 192);
static_assert(offsetof(CitySiteRecord, passRise) == 196);

// ---- Items -------------------------------------------------------------------------------------

// The stock of an item kind (copies in the stores' and the deals' weighted draws) is read in
// 0-ITEM_STOCK_MAX from every table, cache and stage override, so the draws' totals stay small;
// prices likewise in 0-CASH_MAX.
constexpr int32_t ITEM_STOCK_MAX = 9999;

struct BuildingRecord {
  char name[8];
  int32_t tier;
  int32_t price;  // stage override
  int32_t stock;  // stage override
  char text[64];
};
static_assert(sizeof(BuildingRecord) == 84);
static_assert(offsetof(BuildingRecord, tier) == 8);
static_assert(offsetof(BuildingRecord, price) == 12);
static_assert(offsetof(BuildingRecord, stock) == 16);
static_assert(offsetof(BuildingRecord, text) == 20);

// In memory only (no cache), refilled at every load.
struct BuildingRuleRecord {
  int32_t affects;          // bit 0 own side, bit 1 rivals
  int32_t influenceTarget;  // 0 ground list, 1 marker list, 2 cities in the area
  int32_t area;
  int32_t overlayFrame;
  int32_t overlayKind;      // 1, 2, 4 or 8
  int32_t group;
  int32_t aiPower;
  int32_t ruleValue;        // hit sound "snd\b%.2d.wav", -1 none
};
static_assert(sizeof(BuildingRuleRecord) == 32);
static_assert(offsetof(BuildingRuleRecord, affects) == 0);
static_assert(offsetof(BuildingRuleRecord, influenceTarget) == 4);
static_assert(offsetof(BuildingRuleRecord, area) == 8);
static_assert(offsetof(BuildingRuleRecord, overlayFrame) == 12);
static_assert(offsetof(BuildingRuleRecord, overlayKind) == 16);
static_assert(offsetof(BuildingRuleRecord, group) == 20);
static_assert(offsetof(BuildingRuleRecord, aiPower) == 24);
static_assert(offsetof(BuildingRuleRecord, ruleValue) == 28);

// Map pictures of one building kind, in memory only. `pictures` holds, per city kind, the picture
// set the picture helpers loaded (a PictureSet*), null while not loaded.
struct BuildingPictureRecord {
  int32_t frameCount;  // animation frames of the kind; 0: a single still frame
  int32_t loaded[CITY_KINDS];
  int32_t firstFrame[CITY_KINDS];
  void* pictures[CITY_KINDS];
};

struct WeaponRecord {
  char name[8];
  int32_t price;  // stage override
  int32_t stock;  // stage override
  int32_t tier;
  int32_t hpBonus;
  int32_t forceBonus;
  int32_t intelligenceBonus;
  int32_t troopBonus[3];
  int32_t cardBonusKinds[3];  // 0 HP, 1 force, 2 intelligence, 3..5 troop skills, -1 none
  char text[64];
};
static_assert(sizeof(WeaponRecord) == 120);
static_assert(offsetof(WeaponRecord, price) == 8);
static_assert(offsetof(WeaponRecord, stock) == 12);
static_assert(offsetof(WeaponRecord, tier) == 16);
static_assert(offsetof(WeaponRecord, hpBonus) == 20);
static_assert(offsetof(WeaponRecord, forceBonus) == 24);
static_assert(offsetof(WeaponRecord, intelligenceBonus) == 28);
static_assert(offsetof(WeaponRecord, troopBonus) == 32);
static_assert(offsetof(WeaponRecord, cardBonusKinds) == 44);
static_assert(offsetof(WeaponRecord, text) == 56);

struct TrapRecord {
  char name[8];
  int32_t price;  // stage override
  int32_t stock;  // stage override
  int32_t trapSpare1;
  int32_t trapSpare2;
  int32_t siegePower;
  int32_t siegeSide;
  int32_t trapSpare3;
  char text[32];
};
static_assert(sizeof(TrapRecord) == 68);
static_assert(offsetof(TrapRecord, price) == 8);
static_assert(offsetof(TrapRecord, stock) == 12);
static_assert(offsetof(TrapRecord, trapSpare1) == 16);
static_assert(offsetof(TrapRecord, trapSpare2) == 20);
static_assert(offsetof(TrapRecord, siegePower) == 24);
static_assert(offsetof(TrapRecord, siegeSide) == 28);
static_assert(offsetof(TrapRecord, trapSpare3) == 32);
static_assert(offsetof(TrapRecord, text) == 36);

struct MethodRecord {
  char name[12];
  int32_t cardType;
  int32_t boardUse;
  int32_t targetKind;
  int32_t price;  // stage override
  int32_t stock;  // stage override
  int32_t aiChance;
  int32_t hpCost;
  int32_t minIntelligence;
  int32_t exclusive;
  int32_t methodSpare1;
  int32_t methodSpare2;
  int32_t methodSpare3;
  char text[48];
};
static_assert(sizeof(MethodRecord) == 108);
static_assert(offsetof(MethodRecord, cardType) == 12);
static_assert(offsetof(MethodRecord, boardUse) == 16);
static_assert(offsetof(MethodRecord, targetKind) == 20);
static_assert(offsetof(MethodRecord, price) == 24);
static_assert(offsetof(MethodRecord, stock) == 28);
static_assert(offsetof(MethodRecord, aiChance) == 32);
static_assert(offsetof(MethodRecord, hpCost) == 36);
static_assert(offsetof(MethodRecord, minIntelligence) == 40);
static_assert(offsetof(MethodRecord, exclusive) == 44);
static_assert(offsetof(MethodRecord, methodSpare1) == 48);
static_assert(offsetof(MethodRecord, methodSpare2) == 52);
static_assert(offsetof(MethodRecord, methodSpare3) == 56);
static_assert(offsetof(MethodRecord, text) == 60);

struct SkillRecord {
  char name[8];
  char text[64];
};
static_assert(sizeof(SkillRecord) == 72);
static_assert(offsetof(SkillRecord, text) == 8);

// ---- The global tables -------------------------------------------------------------------------
// They live for the whole run; the loaders fill them, saved games and game messages replace them.

extern MasterRecord MasterRecords[MASTER_COUNT];
extern GeneralRecord GeneralRecords[GENERAL_COUNT];
extern CityRecord CityRecords[CITY_COUNT];
extern CitySiteRecord CitySiteRecords[CITY_COUNT];
extern BuildingRecord BuildingRecords[BUILDING_COUNT];
extern BuildingRuleRecord BuildingRuleRecords[BUILDING_COUNT];
extern int32_t BuildingGroupTable[BUILDING_COUNT];
extern BuildingPictureRecord BuildingPictureRecords[BUILDING_COUNT];
extern WeaponRecord WeaponRecords[WEAPON_COUNT];
extern TrapRecord TrapRecords[TRAP_COUNT];
extern MethodRecord MethodRecords[METHOD_COUNT];        // first group
extern MethodRecord WarMethodRecords[WAR_METHOD_COUNT];  // second group
extern SkillRecord SkillRecords[SKILL_COUNT];
extern char StrIniTable[STR_INI_COUNT][STR_INI_SIZE];

// Index checks for numbers taken from records, files and messages.
inline bool IsMasterIndex(int32_t m) { return m >= 0 && m < MASTER_COUNT; }
inline bool IsGeneralIndex(int32_t g) { return g >= 0 && g < GENERAL_COUNT; }
inline bool IsCityIndex(int32_t c) { return c >= 0 && c < CITY_COUNT; }
inline bool IsBuildingIndex(int32_t b) { return b >= 0 && b < BUILDING_COUNT; }
inline bool IsWeaponIndex(int32_t w) { return w >= 0 && w < WEAPON_COUNT; }
inline bool IsTrapIndex(int32_t t) { return t >= 0 && t < TRAP_COUNT; }
inline bool IsSkillIndex(int32_t s) { return s >= 0 && s < SKILL_COUNT; }

// String i of the string table ("" for an index outside it).
const char* StrIni(int32_t i);

// ---- Negated storage and fixed-slot lists ------------------------------------------------------

// Reads a negated word: its absolute value, capped at max (the most negative word reads 0). The
// normalised word is written back only when it differs, so a read never overwrites a word another
// writer just stored with a valid value.
int32_t NegatedGet(int32_t& word, int32_t max);
void NegatedSet(int32_t& word, int32_t value, int32_t max);
void NegatedAdd(int32_t& word, int32_t delta, int32_t max);

// Lists: filled slots packed to the front in their order, -1 in the rest.
void PackSlots(int32_t* slots, int count);
int AddToSlots(int32_t* slots, int count, int32_t item);  // 1 done, 0 full
void RemoveSlotAt(int32_t* slots, int count, int slot);
int CountSlots(const int32_t* slots, int count);
int FindInSlots(const int32_t* slots, int count, int32_t item);  // slot or -1
