// The duel's special attacks: 55 rows read from "fight\sattack.txt" and kept in the cache
// "data\sattack.dat" (the 55 records back to back, exactly as they lie in memory). The cache is used
// only when it has the table's exact size and every row is sound; the text is parsed into a staging
// copy and committed, and the cache written, only when the whole parse succeeded.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSpecialAttackCount = 55;
constexpr int32_t kSpecialAttackKinds = 10;  // presentation kinds 0-9

struct SpecialAttackRecord {
  char name[12];  // at most 11 bytes of text, terminated
  int32_t kind;   // presentation 0-9
  int32_t base;   // damage = base + RandomBelow(range)
  int32_t range;
};
static_assert(sizeof(SpecialAttackRecord) == 24);
static_assert(offsetof(SpecialAttackRecord, kind) == 12 && offsetof(SpecialAttackRecord, base) == 16 &&
              offsetof(SpecialAttackRecord, range) == 20);

extern SpecialAttackRecord SpecialAttackTable[kSpecialAttackCount];

extern const char* const kSpecialAttackText;   // "fight\sattack.txt"
extern const char* const kSpecialAttackCache;  // "data\sattack.dat"

// The most damage one strike may deal: what the duel's round message carries.
constexpr int32_t kSpecialAttackDamageMax = 9999;

// 1 when the row can be used: a terminated name, a kind of 0-9, base and range not negative, and
// no damage (base + range - 1) past kSpecialAttackDamageMax.
int IsSpecialAttackSound(const SpecialAttackRecord& r);

// Reads the text into `staging` (which keeps what it held for rows the text does not give): the
// number of rows read, -1 when the file is missing or a row is malformed (a field count other than
// five, a number that is not one, an unsound row). Rows past the 55th are left out and names longer
// than 11 bytes are cut at a character boundary, each with a log line.
int ParseSpecialAttackText(const char* path, SpecialAttackRecord (&staging)[kSpecialAttackCount]);

// The table from the cache when it is sound, else from the text (then the cache is written through a
// temporary file). 1 when the table came from one of them; 0 leaves it as it was.
int LoadSpecialAttackTable();
