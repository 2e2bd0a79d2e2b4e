// The horse race's two tables and their files: the raw ".dat" tables, the text sources read when a
// table is missing, and the ratings written back after each race through a temporary file.
#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "foundation/textfile.h"
#include "venues/minigames/horse_race.h"

HorseRecord HorseTable[HORSE_COUNT];
HorseItemRecord HorseItems[HORSE_ITEM_COUNT];

namespace {

constexpr const char* kHorseDat = "horseData\\horseData.dat";
constexpr const char* kHorseTxt = "horseData\\horseData.txt";
constexpr const char* kItemDat = "horseData\\horseItem.dat";
constexpr const char* kItemTxt = "horseData\\horseItem.txt";

// The whole raw file when its size is exactly `size`; a short or long one is not used.
bool ReadRaw(const char* path, void* out, int32_t size) {
  if (!a_file_exists(path)) return false;
  A_FILE f;
  if (!f.open_read(path)) return false;
  const bool ok = f.size() == size && f.read(out, size) == size;
  f.close();
  if (!ok) a_log("[horse] %s does not hold %d bytes: not used", path, size);
  return ok;
}

// The meaningful lines of a text source, each without its first and last characters.
std::vector<std::string> ReadBracketLines(const char* path) {
  std::vector<std::string> lines;
  if (!a_file_exists(path)) return lines;
  TextFileHandle h;
  if (!TextReader.OpenTextFile(path, h, TWIN_EXTENSION)) return lines;
  for (int32_t i = 0; i < h.lineCount; ++i) {
    char line[TEXT_LINE_MAX];
    int len = TextReader.ReadTextLine(line, sizeof line, h, -1);
    while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t')) line[--len] = 0;
    lines.emplace_back(len >= 2 ? std::string(line + 1, static_cast<size_t>(len - 2)) : std::string());
  }
  TextReader.CloseTextFile(h);
  return lines;
}

// Splits at commas; the last field keeps the rest of the line (a description may hold commas).
std::vector<std::string> Fields(const std::string& line, size_t count) {
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() + 1 < count) {
    const size_t comma = line.find(',', start);
    if (comma == std::string::npos) break;
    out.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  out.push_back(line.substr(start));
  return out;
}

int32_t Int(const std::string& s) { return TextFileReader::ParseInt(s.c_str()); }

// A fixed text field read raw ends inside its field.
void Terminate(char* field, size_t size) {
  if (!memchr(field, 0, size)) field[size - 1] = 0;
}

// The rows of a text source of six fields a line into `staging` (cleared first), each filled by
// `parse`, which returns false to refuse its row: how many rows were taken, -1 when the source has
// no lines. Lines of another width are logged and passed over; rows beyond the table are not read.
template <class Record, size_t N, class Parse>
int ReadSixFieldRows(const char* path, Record (&staging)[N], Parse parse) {
  const std::vector<std::string> lines = ReadBracketLines(path);
  if (lines.empty()) return -1;
  std::memset(staging, 0, sizeof staging);
  int rows = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = Fields(line, 6);
    if (f.size() != 6) {
      a_log("[horse] %s: a line has %zu fields, 6 expected", path, f.size());
      continue;
    }
    if (rows >= static_cast<int>(N)) break;
    if (parse(staging[rows], f)) ++rows;
    else std::memset(&staging[rows], 0, sizeof staging[rows]);
  }
  return rows;
}

// The first horse record that is not sound, -1 when all are.
int FirstUnsoundHorse(const HorseRecord* table) {
  for (int h = 0; h < HORSE_COUNT; ++h)
    if (!IsHorseRecordSound(table[h])) return h;
  return -1;
}

// The first card whose price is not sound (a chip at its value, an item at 0-HORSE_ITEM_PRICE_MAX),
// -1 when all are.
int FirstMispricedCard(const HorseItemRecord* items) {
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c) {
    const int32_t price = items[c].price;
    if (IsRaceChip(c) ? price != RaceChipValue(c) : price < 0 || price > HORSE_ITEM_PRICE_MAX) return c;
  }
  return -1;
}

bool WriteHorseTable() {
  for (HorseRecord& h : HorseTable) std::memset(h.padding, 0, sizeof h.padding);
  return WriteFileAtomically(kHorseDat, HorseTable, sizeof HorseTable) != 0;
}

}  // namespace

bool IsHorseRecordSound(const HorseRecord& h) {
  if (h.rating < 0 || h.rating > HORSE_RATING_MAX || h.betsAllowed > 1) return false;
  for (int32_t p : h.places)
    if (p < 0 || p > HORSE_COUNT) return false;
  for (int32_t b : h.bets)
    if (b < 0) return false;
  return true;
}

int LoadHorseData() {
  HorseRecord staging[HORSE_COUNT];
  if (ReadRaw(kHorseDat, staging, sizeof staging)) {
    const int bad = FirstUnsoundHorse(staging);
    if (bad < 0) {
      std::memcpy(HorseTable, staging, sizeof staging);
      return 1;
    }
    a_log("[horse] %s: horse %d has a rating outside 0-%d or a place outside 0-%d: not used", kHorseDat, bad,
          HORSE_RATING_MAX, HORSE_COUNT);
  }
  const int rows = ReadSixFieldRows(kHorseTxt, staging, [](HorseRecord& h, const std::vector<std::string>& f) {
    h.rating = Int(f[2]);
    for (int k = 0; k < 3; ++k) h.places[k] = Int(f[3 + k]);
    h.betsAllowed = 1;
    if (IsHorseRecordSound(h)) return true;
    a_log("[horse] %s: a horse with rating %d or a place outside 0-%d: refused", kHorseTxt, h.rating, HORSE_COUNT);
    return false;
  });
  if (rows < 0) return 0;
  if (rows != HORSE_COUNT) {
    a_log("[horse] %s holds %d horses, %d expected: the table stays as it is", kHorseTxt, rows, HORSE_COUNT);
    return 0;
  }
  std::memcpy(HorseTable, staging, sizeof staging);
  WriteHorseTable();
  return 1;
}

int LoadHorseItems() {
  HorseItemRecord staging[HORSE_ITEM_COUNT];
  if (ReadRaw(kItemDat, staging, sizeof staging)) {
    const int bad = FirstMispricedCard(staging);
    if (bad < 0) {
      for (HorseItemRecord& r : staging) {
        Terminate(r.name, sizeof r.name);
        Terminate(r.description, sizeof r.description);
      }
      std::memcpy(HorseItems, staging, sizeof staging);
      return 1;
    }
    a_log("[horse] %s: card %d costs %d, outside its price: not used", kItemDat, bad, staging[bad].price);
  }
  const int rows = ReadSixFieldRows(kItemTxt, staging, [](HorseItemRecord& r, const std::vector<std::string>& f) {
    if (a_copy_cut(r.name, sizeof r.name, f[1].c_str()) < static_cast<int>(f[1].size()))
      a_log("[horse] %s: name \"%s\" cut", kItemTxt, f[1].c_str());
    r.price = Int(f[2]);
    r.value1 = Int(f[3]);
    r.value2 = Int(f[4]);
    if (a_copy_cut(r.description, sizeof r.description, f[5].c_str()) < static_cast<int>(f[5].size()))
      a_log("[horse] %s: description of \"%s\" cut", kItemTxt, r.name);
    return true;
  });
  if (rows < 0) return 0;
  if (rows != HORSE_ITEM_COUNT) {
    a_log("[horse] %s holds %d cards, %d expected: the table stays as it is", kItemTxt, rows, HORSE_ITEM_COUNT);
    return 0;
  }
  if (const int bad = FirstMispricedCard(staging); bad >= 0) {
    a_log("[horse] %s: card %d costs %d, outside its price: the table stays as it is", kItemTxt, bad,
          staging[bad].price);
    return 0;
  }
  std::memcpy(HorseItems, staging, sizeof staging);
  WriteFileAtomically(kItemDat, HorseItems, sizeof HorseItems);
  return 1;
}

int32_t RatingFromPlaces(const int32_t places[3]) {
  constexpr int32_t kPoints[4] = {21, 38, 44, 49};
  int32_t sum = 0;
  for (int k = 0; k < 3; ++k) sum += places[k] >= 1 && places[k] <= 4 ? kPoints[places[k] - 1] : 11;
  return sum / 3;
}

int SaveHorseRatings() {
  for (HorseRecord& h : HorseTable) h.rating = RatingFromPlaces(h.places);
  return WriteHorseTable() ? 1 : 0;
}
