// The book and skill tables: cache or text, then the stage's price and weight override.
#include "venues/studies/book_tables.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"

BookRecord BookRecords[BOOK_COUNT];
KongfuRecord KongfuRecords[KONGFU_COUNT];

const StudyTableFiles BookTableFiles = {"data\\book.dat", "data\\bookstore.txt", "stage\\%.3d\\book.dat",
                                        "stagetxt\\%.3d\\bookstore.txt", BOOK_COUNT, BOOK_KINDS};
const StudyTableFiles KongfuTableFiles = {"data\\kongfu.dat", "data\\kongfu.txt", "stage\\%.3d\\kongfu.dat",
                                          "stagetxt\\%.3d\\kongfu.txt", KONGFU_COUNT, KONGFU_KINDS};

namespace {

std::string StagePath(const char* pattern, int32_t stage) {
  char path[128];
  std::snprintf(path, sizeof path, pattern, stage);
  return path;
}

int32_t Num(const char* field) { return TextFileReader::ParseInt(field); }

// The first unsound row, -1 when all are sound.
int32_t FirstUnsoundRow(const std::vector<StudyItemRecord>& rows, int32_t kinds) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (!IsStudyRowSound(rows[i], kinds)) return static_cast<int32_t>(i);
  return -1;
}

// Base records: the cache when it has exactly the table's size and only sound rows, else the text
// (fields: row, name, price, weight, group, kind, minimum gain, maximum gain), cached when clean.
int LoadBase(std::vector<StudyItemRecord>& staging, const StudyTableFiles& f) {
  const int32_t bytes = static_cast<int32_t>(sizeof(StudyItemRecord)) * f.rows;
  std::vector<StudyItemRecord> cached(staging.size());
  if (ReadTableCache(f.cache, cached.data(), bytes)) {
    const int32_t bad = FirstUnsoundRow(cached, f.kinds);
    if (bad < 0) {
      staging = cached;
      return 1;
    }
    a_log("[table] cache %s: row %d is not usable, parsed again", f.cache, bad);
  }
  int ok = ParseTableRows(f.text, 8, f.rows, [&](int r, char** fields) {
    StudyItemRecord& rec = staging[static_cast<size_t>(r)];
    std::memset(&rec, 0, sizeof rec);
    // Names hold 11 bytes: a longer one is cut at a character boundary.
    const int n = a_copy_cut(rec.name, sizeof rec.name, fields[1]);
    if (fields[1][n]) a_log("[table] %s: name \"%s\" cut to %d bytes", f.text, fields[1], n);
    rec.price = Num(fields[2]);
    rec.weight = Num(fields[3]);
    rec.group = Num(fields[4]);
    rec.kind = Num(fields[5]);
    rec.minGain = Num(fields[6]);
    rec.maxGain = Num(fields[7]);
  });
  const int32_t bad = FirstUnsoundRow(staging, f.kinds);
  if (bad >= 0) {
    a_log("[table] %s: row %d has gains outside %d-%d, an unknown kind, a negative price or a weight above %d; "
          "never offered", f.text, bad, STUDY_GAIN_MIN, STUDY_GAIN_MAX, STUDY_WEIGHT_MAX);
    ok = 0;
  }
  // A failed parse writes no cache: the next load parses again instead of keeping a broken table.
  if (ok) WriteTableCache(f.cache, staging.data(), bytes);
  return ok;
}

// The stage's prices and weights: its cache (N prices, then N weights) when it has exactly that
// size, else its text (fields: row, price, weight), whose lines override the first rows and which
// then writes the whole columns as the cache.
int LoadStageOverride(std::vector<StudyItemRecord>& staging, const StudyTableFiles& f, int32_t stage) {
  const size_t n = static_cast<size_t>(f.rows);
  std::vector<int32_t> columns(2 * n);
  for (size_t i = 0; i < n; ++i) {
    columns[i] = staging[i].price;
    columns[n + i] = staging[i].weight;
  }
  const int32_t bytes = static_cast<int32_t>(columns.size() * sizeof(int32_t));
  int ok = 1;
  if (!ReadTableCache(StagePath(f.stageCache, stage).c_str(), columns.data(), bytes)) {
    const std::string text = StagePath(f.stageText, stage);
    if (!a_file_exists(text.c_str())) return 1;  // no override for this stage
    for (size_t i = 0; i < n; ++i) {  // a refused cache may have filled part of the columns
      columns[i] = staging[i].price;
      columns[n + i] = staging[i].weight;
    }
    ok = ParseTableRows(text.c_str(), 3, f.rows, [&](int r, char** fields) {
      columns[static_cast<size_t>(r)] = Num(fields[1]);
      columns[n + static_cast<size_t>(r)] = Num(fields[2]);
    });
    if (ok) WriteTableCache(StagePath(f.stageCache, stage).c_str(), columns.data(), bytes);
  }
  for (size_t i = 0; i < n; ++i) {
    staging[i].price = columns[i];
    staging[i].weight = columns[n + i];
  }
  return ok;
}

}  // namespace

bool IsStudyRowSound(const StudyItemRecord& r, int32_t kinds) {
  return r.minGain >= STUDY_GAIN_MIN && r.minGain <= r.maxGain && r.maxGain <= STUDY_GAIN_MAX && r.kind >= 0 &&
         r.kind < kinds && r.price >= 0 && r.weight <= STUDY_WEIGHT_MAX;
}

int LoadStudyTable(StudyItemRecord* table, const StudyTableFiles& f, int32_t stage) {
  std::vector<StudyItemRecord> staging(table, table + f.rows);
  int ok = LoadBase(staging, f);
  ok &= LoadStageOverride(staging, f, stage);
  // A row the reels cannot show (or a stage price below 0) is never offered.
  for (StudyItemRecord& r : staging)
    if (!IsStudyRowSound(r, f.kinds)) r.weight = 0;
  std::memcpy(table, staging.data(), sizeof(StudyItemRecord) * static_cast<size_t>(f.rows));
  return ok;
}

void LoadBookTable(int stage) { LoadStudyTable(BookRecords, BookTableFiles, stage); }

void LoadKongfuData(int stage) { LoadStudyTable(KongfuRecords, KongfuTableFiles, stage); }
