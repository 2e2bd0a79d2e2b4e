// The book and skill tables of the bookstore and the skill store: 48 books (intelligence, troop
// skills) and 24 martial-art skills (max HP, force), one 36-byte record each, kept in memory
// exactly as the cache files store them. Each table comes from its cache ("data\book.dat"), else
// from its text ("data\bookstore.txt"), which then writes the cache; a stage may override the price
// and weight columns ("stage\NNN\book.dat", else "stagetxt\NNN\bookstore.txt", which writes it).
// Both stores reload their table at every visit, so a visit starts from the stage's unscaled prices.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct StudyItemRecord {
  char name[12];     // zero-terminated
  int32_t price;     // one study; stage-overridable, rescaled per visit
  int32_t weight;    // copies in the offer draw, 0 or below: never offered; stage-overridable
  int32_t group;     // 0 the first offer group, else the second
  int32_t kind;      // the stat raised: books 0 intelligence, 1-3 troop skill 0-2; skills 0 max HP, 1 force
  int32_t minGain;   // lowest value of the study reel
  int32_t maxGain;   // highest
};
#pragma pack(pop)
static_assert(sizeof(StudyItemRecord) == 36);
using BookRecord = StudyItemRecord;
using KongfuRecord = StudyItemRecord;

constexpr int32_t BOOK_COUNT = 48;
constexpr int32_t KONGFU_COUNT = 24;
constexpr int32_t BOOK_KINDS = 4;
constexpr int32_t KONGFU_KINDS = 2;
// The reels have digit pictures for these gains only.
constexpr int32_t STUDY_GAIN_MIN = 1;
constexpr int32_t STUDY_GAIN_MAX = 5;
// A row's weight (copies in the offer draw) is at most this; the draw's totals stay small.
constexpr int32_t STUDY_WEIGHT_MAX = 9999;

extern BookRecord BookRecords[BOOK_COUNT];
extern KongfuRecord KongfuRecords[KONGFU_COUNT];

// Where one table lives.
struct StudyTableFiles {
  const char* cache;       // "data\book.dat"
  const char* text;        // "data\bookstore.txt"
  const char* stageCache;  // "stage\%.3d\book.dat"
  const char* stageText;   // "stagetxt\%.3d\bookstore.txt"
  int32_t rows;
  int32_t kinds;
};
extern const StudyTableFiles BookTableFiles;
extern const StudyTableFiles KongfuTableFiles;

// A row the stores can use: gains within the reel's digits (min <= max), a known kind, a price not
// below 0, a weight not above STUDY_WEIGHT_MAX. Any other row is never offered (its weight reads 0).
bool IsStudyRowSound(const StudyItemRecord& r, int32_t kinds);

// Fills a table for a stage. Returns 1 when every file it needed was read cleanly. A missing text
// leaves the table as it was; a failed parse, or a row that is not sound, writes no cache.
int LoadStudyTable(StudyItemRecord* table, const StudyTableFiles& files, int32_t stage);
void LoadBookTable(int stage);
void LoadKongfuData(int stage);
