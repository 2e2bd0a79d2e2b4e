// The global record tables, negated storage, fixed-slot lists and the links to the board engine.
#include "foundation/records.h"

#include <climits>

#include "foundation/game_links.h"

MasterRecord MasterRecords[MASTER_COUNT];
GeneralRecord GeneralRecords[GENERAL_COUNT];
CityRecord CityRecords[CITY_COUNT];
CitySiteRecord CitySiteRecords[CITY_COUNT];
BuildingRecord BuildingRecords[BUILDING_COUNT];
BuildingRuleRecord BuildingRuleRecords[BUILDING_COUNT];
int32_t BuildingGroupTable[BUILDING_COUNT];
BuildingPictureRecord BuildingPictureRecords[BUILDING_COUNT];
WeaponRecord WeaponRecords[WEAPON_COUNT];
TrapRecord TrapRecords[TRAP_COUNT];
MethodRecord MethodRecords[METHOD_COUNT];
MethodRecord WarMethodRecords[WAR_METHOD_COUNT];
SkillRecord SkillRecords[SKILL_COUNT];
char StrIniTable[STR_INI_COUNT][STR_INI_SIZE];

const char* StrIni(int32_t i) {
  if (i < 0 || i >= STR_INI_COUNT) return "";
  return StrIniTable[i];
}

// ---- Negated storage ---------------------------------------------------------------------------

namespace {

// The value a stored word stands for: its absolute value capped at max; the most negative word,
// whose absolute value does not exist in 32 bits, stands for 0.
int32_t StoredValue(int32_t word, int32_t max) {
  if (word == INT32_MIN) return 0;
  int32_t v = word < 0 ? -word : word;
  return v > max ? max : v;
}

int32_t Clamp64(int64_t v, int32_t max) {
  if (v < 0) return 0;
  if (v > max) return max;
  return static_cast<int32_t>(v);
}

// Skips the write when the word already holds the negated value. Callers pass only values clamped
// to 0 or more, so the negation cannot overflow.
void Store(int32_t& word, int32_t value) {
  if (word != -value) word = -value;
}

}  // namespace

// A read also repairs the word: with max 200, a stored 250 reads as 200 and is rewritten as -200.
// That is why the word comes in by non-const reference.
int32_t NegatedGet(int32_t& word, int32_t max) {
  if (max < 0) max = 0;
  int32_t v = StoredValue(word, max);
  Store(word, v);
  return v;
}

void NegatedSet(int32_t& word, int32_t value, int32_t max) {
  if (max < 0) max = 0;
  Store(word, Clamp64(value, max));
}

// The sum is formed in 64 bits, so a large delta cannot wrap before the clamp. With max 100, a
// word of -90 and a delta of 20 give 110, clamped to 100 and stored as -100.
void NegatedAdd(int32_t& word, int32_t delta, int32_t max) {
  if (max < 0) max = 0;
  Store(word, Clamp64(static_cast<int64_t>(StoredValue(word, max)) + delta, max));
}

// ---- Lists -------------------------------------------------------------------------------------

void PackSlots(int32_t* slots, int count) {
  int to = 0;
  for (int i = 0; i < count; ++i) {
    // Packing in place works because the write index never passes the read index, so no unread
    // slot is overwritten.
    if (slots[i] != -1) slots[to++] = slots[i];
  }
  for (; to < count; ++to) slots[to] = -1;
}

// Duplicates are not checked for. Adding 9 to {5, -1, 7, -1} fills the first gap and gives {5, 9,
// 7, -1}.
int AddToSlots(int32_t* slots, int count, int32_t item) {
  for (int i = 0; i < count; ++i) {
    if (slots[i] == -1) {
      slots[i] = item;
      PackSlots(slots, count);
      return 1;
    }
  }
  return 0;
}

// Later items move down one slot: removing slot 1 from {4, 6, 8} leaves {4, 8, -1}, so indexes
// taken before the call may be stale. An index out of range clears nothing, but the list is still
// packed.
void RemoveSlotAt(int32_t* slots, int count, int slot) {
  if (slot >= 0 && slot < count) slots[slot] = -1;
  PackSlots(slots, count);
}

int CountSlots(const int32_t* slots, int count) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += slots[i] != -1;
  return n;
}

// Searching for -1 finds the first empty slot.
int FindInSlots(const int32_t* slots, int count, int32_t item) {
  for (int i = 0; i < count; ++i) {
    if (slots[i] == item) return i;
  }
  return -1;
}

// ---- Links -------------------------------------------------------------------------------------

namespace {
int32_t Zero() { return 0; }
int32_t NoInfluence(int32_t, int32_t) { return 0; }
int32_t NoMove(int32_t, int32_t) { return 0; }
void* NoPictures(int32_t, int32_t, int32_t, int32_t) { return nullptr; }
}  // namespace

// Stubs fill every link from the start, so a call before the real functions are installed yields 0
// or null rather than jumping through a null pointer.
GameLinkTable GameLinks = {Zero, Zero, Zero, Zero, Zero, NoInfluence, NoMove, NoPictures};

void ResetGameLinks() { GameLinks = {Zero, Zero, Zero, Zero, Zero, NoInfluence, NoMove, NoPictures}; }
