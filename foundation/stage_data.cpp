// The table loaders: text tables, raw caches, per-stage overrides, the string table, stage keys.
#include "foundation/stage_data.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "a_lib/a_util.h"
#include "foundation/game_links.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "platform/platform.h"

// Fills the global record tables from bracketed, comma-separated text files and from raw binary
// caches of the finished tables. A load tries its cache first and takes it only when size and
// numbers pass; otherwise it parses the text into a staging copy, checks it, publishes it and
// writes a new cache if nothing was refused. Buildings, cards, weapons, traps and generals load a
// base table first and then lay the stage's own values over it, while masters and cities exist per
// stage only. Generals must be loaded before masters, because names and parties are taken from the
// general records, and the map width must be set before masters and cities. Loaders return 1 for a
// clean load and 0 otherwise, joined with &= so that later steps still run after a refusal.
StageData Stage;

namespace {

// Upper limit for the columns of a TableSpec. Fields past it are counted but not stored, so a spec
// asking for more would hand fill() pointers that were never set; the widest table here has 42.
constexpr int MAX_COLUMNS = 48;

// Formats once, then sends the same text to the log and to a message box. Anything past 399
// characters is cut. The attribute lets the compiler check the arguments against the format.
__attribute__((format(printf, 1, 2))) void Refuse(const char* format, ...) {
  char text[400];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  a_log("[table] %s", text);
  plat::message_box("Error", text);
}

// The pattern must hold exactly one integer conversion. With "%.3d" stage 7 becomes "007", so
// "stage\%.3d\city.dat" gives "stage\007\city.dat". A result longer than 127 characters would be
// cut.
std::string StagePath(const char* pattern, int stage) {
  char path[128];
  std::snprintf(path, sizeof path, pattern, stage);
  return path;
}

// A comment after a closing bracket leaves the spaces before it in the line's text; they go, so
// that the last byte is the bracket again.
int TrimRight(char* line, int len) {
  while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t')) line[--len] = 0;
  return len;
}

// The path is borrowed, not owned: whoever fills it with the c_str() of a string must keep that
// string alive until ParseTable returns. In the override specs it holds a pattern that StagePath
// must expand first.
struct TableSpec {
  const char* path;
  int columns;   // exact column count of every row
  int rows;      // records of the table
  bool exact;    // the file must hold exactly `rows` rows
  bool twin;     // opened with the twin rule
  bool byNumber; // column 1 selects the record (else line order)
};

// Reads a table file row by row and hands each well-formed row to fill(record, fields, count).
// Returns 1 when the file was read and every row was taken, 0 after a message (missing file, a row
// with the wrong column count, a wrong row count). A refused row never moves another row.
template <typename Fill>
int ParseTable(const TableSpec& spec, Fill fill) {
  TextFileHandle h;
  int open = spec.twin ? TextReader.OpenTextFile(spec.path, h, TWIN_EXTENSION) : TextReader.OpenPlainTextFile(spec.path, h);
  if (!open) return 0;
  int ok = 1;
  int32_t lines = h.lineCount;
  for (int32_t row = 0; row < lines; ++row) {
    // The fields are pointers into this buffer, which is overwritten on the next row, so fill()
    // must convert or copy what it wants to keep.
    char line[TEXT_LINE_MAX];
    int len = TrimRight(line, TextReader.ReadTextLine(line, sizeof line, h, -1));
    // The enclosing brackets go; the rest splits at commas, empty fields skipped.
    if (len >= 2) {
      // The last byte is dropped whatever it is, and the scan below starts at the second one.
      // "[3,12,,5]" becomes "3,12,,5" and yields three fields: 3, 12 and 5. A line shorter than
      // two bytes yields none and is refused for its column count.
      line[len - 1] = 0;
    } else {
      line[0] = 0;
    }
    char* fields[MAX_COLUMNS];
    int count = 0;
    char* p = len >= 2 ? line + 1 : line;
    while (*p) {
      while (*p == ',') ++p;
      if (!*p) break;
      // Surplus fields are still counted so that the message below gives the row's true width.
      if (count < MAX_COLUMNS) fields[count] = p;
      ++count;
      while (*p && *p != ',') ++p;
      // Overwriting the comma ends the field, which makes each one a C string of its own. Since
      // empty fields are skipped, a column left blank in the text makes the count one short and
      // the row is refused instead of read shifted.
      if (*p) *p++ = 0;
    }
    if (count != spec.columns) {
      Refuse("%s: row %d has %d columns, %d expected", spec.path, row + 1, count, spec.columns);
      ok = 0;
      // The remaining rows are still read, so one run reports every bad row, and the refused
      // record keeps what the caller had put there.
      continue;
    }
    // Without byNumber the record is the line's position, and column 1 is only counted. With it
    // the rows may stand in any order or be absent, and a number used twice is filled twice, the
    // later row last.
    int record = spec.byNumber ? TextFileReader::ParseInt(fields[0]) : row;
    if (record < 0 || record >= spec.rows) {
      if (spec.byNumber) {
        Refuse("%s: row %d names record %d of %d", spec.path, row + 1, record, spec.rows);
        ok = 0;
      } else {
        // Surplus rows in a line-ordered table are only logged and leave ok alone; a table that
        // must not have them sets exact, which refuses the file below.
        a_log("[table] %s: row %d beyond the table's %d records ignored", spec.path, row + 1, spec.rows);
      }
      continue;
    }
    fill(record, fields);
  }
  TextReader.CloseTextFile(h);
  // Compares the lines of the file, refused rows included, so a table with a bad row but the right
  // length gives only the message about that row.
  if (spec.exact && lines != spec.rows) {
    Refuse("%s: %d rows, %d expected", spec.path, lines, spec.rows);
    ok = 0;
  }
  return ok;
}

int32_t Num(char* field) { return TextFileReader::ParseInt(field); }

// A stock column: a value outside 0-ITEM_STOCK_MAX is brought to the nearest end and logged.
int32_t Stock(char* field, const char* path) {
  const int32_t v = Num(field);
  // A stock of -5 becomes 0 and one past the limit becomes the limit. The row is still accepted,
  // so a bounded value does not keep the table from being cached.
  const int32_t bounded = std::clamp<int32_t>(v, 0, ITEM_STOCK_MAX);
  if (bounded != v) a_log("[table] %s: stock %d outside 0-%d, %d used", path, v, ITEM_STOCK_MAX, bounded);
  return bounded;
}

// A price column: a value outside 0-CASH_MAX (no price pays the buyer, none passes the most cash a
// master can hold) is brought to the nearest end and logged.
int32_t Price(char* field, const char* path) {
  const int32_t v = Num(field);
  const int32_t bounded = std::clamp<int32_t>(v, 0, CASH_MAX);
  if (bounded != v) a_log("[table] %s: price %d outside 0-%d, %d used", path, v, CASH_MAX, bounded);
  return bounded;
}

// A row's price and stock. A price below 0 refuses the row, as the book tables do: it is never
// offered (stock 0, price 0) rather than sold free or paying the buyer; one past the most cash a
// master can hold is brought down to it.
void PriceAndStock(char* priceField, char* stockField, const char* path, int32_t& price, int32_t& stock) {
  stock = Stock(stockField, path);
  // The sign has to be tested before Price() sees the field: Price() would turn -1 into 0 and
  // leave the stock standing, which puts the item on offer for nothing. Here the stock just read
  // is put back to 0 as well.
  if (Num(priceField) < 0) {
    a_log("[table] %s: a row priced %d is never offered", path, Num(priceField));
    price = 0;
    stock = 0;
    return;
  }
  price = Price(priceField, path);
}

// The same ranges that Stock() and Price() enforce on text, so values that came through them pass
// when they are read back from a cache.
bool PriceAndStockIn(int32_t price, int32_t stock) {
  return price >= 0 && price <= CASH_MAX && stock >= 0 && stock <= ITEM_STOCK_MAX;
}

// The first record of a cache whose price or stock lies outside its range, -1 when none.
template <typename Record, int Count>
int BadPriceOrStock(const Record* r) {
  // Count is a template argument so that the function has the plain signature LoadItemTable takes
  // for its checker. It must equal the number of records in the staging array.
  for (int i = 0; i < Count; ++i)
    if (!PriceAndStockIn(r[i].price, r[i].stock)) return i;
  return -1;
}

void Text(char* dst, int size, const char* src, const char* path) {
  int n = a_copy_cut(dst, size, src);
  // n is the number of bytes copied, so src[n] is the terminator when everything fitted and the
  // first lost byte when it did not.
  if (src[n]) a_log("[table] %s: text \"%s\" cut to %d bytes", path, src, n);
}

// ---- Index checks: a record whose numbers index nothing is never taken from a file ----

bool In(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// -1 marks an empty slot and is accepted. For a table of 40 the values -1 and 39 pass, while -2
// and 40 fail.
bool SlotsIn(const int32_t* slots, int n, int32_t tableSize) {
  for (int i = 0; i < n; ++i) {
    if (!In(slots[i], -1, tableSize - 1)) return false;
  }
  return true;
}

// Holds the three numbers a stage may override, so the base table and the stage overrides are
// tested by one rule. A weapon of -1 means none.
bool GeneralSound(int32_t owner, int32_t place, int32_t weapon) {
  return In(owner, OWNER_NONE, OWNER_FREE) && In(place, PLACE_DEAD, CITY_COUNT - 1) && In(weapon, -1, WEAPON_COUNT - 1);
}

// Each returns the first unsound record, -1 when all are sound.
int BadGeneral(const GeneralRecord* g) {
  // The level must be at least 1, which is why the text parser sets it explicitly after the record
  // has been zeroed.
  for (int i = 0; i < GENERAL_COUNT; ++i) {
    const GeneralRecord& r = g[i];
    if (!GeneralSound(r.owner, r.place, r.weapon) || !In(r.specialSkill, -1, SKILL_COUNT - 1) ||
        !In(r.level, 1, LEVEL_MAX)) {
      return i;
    }
  }
  return -1;
}

int BadMaster(const MasterRecord* m) {
  // Tests all master records, also those no text row defined; these pass because LoadMasters gives
  // them empty lists of -1 beforehand.
  for (int i = 0; i < MASTER_COUNT; ++i) {
    const MasterRecord& r = m[i];
    if (!In(r.controller, CONTROL_LOCAL, CONTROL_AUTO) || !In(r.ownGeneral, -1, GENERAL_COUNT - 1) ||
        !SlotsIn(r.party, PARTY_SLOTS, GENERAL_COUNT) || !SlotsIn(r.blueprints, BLUEPRINT_SLOTS, BUILDING_COUNT) ||
        !SlotsIn(r.methods, METHOD_SLOTS, METHOD_COUNT) || !SlotsIn(r.warMethods, METHOD_SLOTS, WAR_METHOD_COUNT) ||
        !SlotsIn(r.traps, TRAP_SLOTS, TRAP_COUNT) || !SlotsIn(r.weapons, WEAPON_SLOTS, WEAPON_COUNT)) {
      return i;
    }
  }
  return -1;
}

int BadCity(const CityRecord* c, const CitySiteRecord* s) {
  // c and s are parallel arrays: the same index is the same city in both, so one returned number
  // names the pair.
  for (int i = 0; i < CITY_COUNT; ++i) {
    if (!In(c[i].owner, -1, MASTER_COUNT - 1) || !SlotsIn(c[i].buildings, BUILDING_SLOTS, BUILDING_COUNT) ||
        !SlotsIn(c[i].garrison, GARRISON_SLOTS, GENERAL_COUNT) || !In(s[i].slotCount, 0, BUILDING_SLOTS) ||
        !In(s[i].cityKind, 0, CITY_KINDS - 1) || !In(s[i].influenceCount, 0, CITY_INFLUENCE_SLOTS)) {
      return i;
    }
  }
  return -1;
}

// Reads a cache whose size must equal the table's bytes; a short, stale or unsound one is not used.
int ReadCache(const std::string& path, void* data, int32_t size, const std::function<int()>& bad = nullptr) {
  // A cache that does not exist is the normal first run and is passed over without a log line.
  if (!a_file_exists(path.c_str())) return 0;
  A_FILE f;
  if (!f.open_read(path.c_str())) return 0;
  // The size is compared before anything is read, so a file of the wrong length leaves data
  // untouched. This also drops raw caches written when a record had another size, but not ones
  // where fields only changed places.
  int ok = f.size() == size && f.read(data, size) == size;
  f.close();
  if (!ok) {
    a_log("[table] cache %s has the wrong size, parsed again", path.c_str());
    return 0;
  }
  // The check runs after the bytes are in data and looks at that same buffer. A refusal therefore
  // leaves the refused values behind, and a caller that goes on to parse has to set its buffer up
  // again.
  int record = bad ? bad() : -1;
  if (record >= 0) {
    a_log("[table] cache %s: record %d holds a number outside its table, parsed again", path.c_str(), record);
    return 0;
  }
  return 1;
}

// A parsed table whose record indexes nothing is reported and not cached.
int CheckParsed(const char* path, int record) {
  // Turns a record number into an ok flag. The number cannot serve as one directly, since record 0
  // is a failure and -1 is success.
  if (record < 0) return 1;
  Refuse("%s: record %d holds a number outside its table", path, record);
  return 0;
}

int WriteCache(const std::string& path, const void* data, int32_t size) {
  // The loaders ignore this result: a failed write leaves the loaded table in use and costs
  // another parse next time. MakeGeneralCache, which needs the file itself, looks for it
  // afterwards.
  return WriteFileAtomically(path.c_str(), data, size);
}

// Price and stock overrides of an item table: the arrays start from the base records, then either
// the stage's cache or its text fills them.
template <typename Record>
int LoadPriceOverride(int stage, int cacheStage, const char* cachePattern, const std::vector<TableSpec>& specs,
                      const std::vector<std::pair<Record*, int>>& tables, int priceColumn, int stockColumn) {
  // The cache is looked up under cacheStage but the text under stage. specs[t] fills tables[t], so
  // both lists must have the same order and row counts, and priceColumn and stockColumn count from
  // 1.
  int total = 0;
  for (auto& t : tables) total += t.second;
  // This flat array is also the exact content of the cache file. Changing the order of the tables
  // would give old caches a new meaning without changing their size.
  std::vector<int32_t> values(static_cast<size_t>(total) * 2);
  // Layout: per table, its prices then its stocks.
  auto slot = [&](size_t table, int i, int which) -> int32_t& {
    // For the cards, with tables of 40 and 39 records, the stock of war card 5 is slot(1, 5, 1):
    // 80 values of the first table, plus 39 prices of the second, plus 5, which is index 124 of
    // 158.
    size_t base = 0;
    for (size_t k = 0; k < table; ++k) base += static_cast<size_t>(tables[k].second) * 2;
    return values[base + static_cast<size_t>(which) * tables[table].second + i];
  };
  // Starting from the base values lets a stage text list fewer rows than the table: items without
  // a row keep their base price and stock.
  for (size_t t = 0; t < tables.size(); ++t) {
    for (int i = 0; i < tables[t].second; ++i) {
      slot(t, i, 0) = tables[t].first[i].price;
      slot(t, i, 1) = tables[t].first[i].stock;
    }
  }
  int32_t bytes = static_cast<int32_t>(values.size() * sizeof(int32_t));
  int ok = 1;
  // A cached price or stock outside its range refuses the cache (the text is read again).
  auto badStock = [&] {
    for (size_t t = 0; t < tables.size(); ++t)
      for (int i = 0; i < tables[t].second; ++i)
        if (!PriceAndStockIn(slot(t, i, 0), slot(t, i, 1))) return i;
    return -1;
  };
  if (!ReadCache(StagePath(cachePattern, cacheStage), values.data(), bytes, badStock)) {
    std::string first = StagePath(specs[0].path, stage);
    // Only the first text decides whether the stage has an override. The records then stay at
    // their base values, which counts as success. Once the first text exists, a missing second one
    // makes the parse fail.
    if (!a_file_exists(first.c_str())) return 1;  // no override for this stage
    for (size_t t = 0; t < tables.size(); ++t) {  // a refused cache may have filled part of the arrays
      for (int i = 0; i < tables[t].second; ++i) {
        slot(t, i, 0) = tables[t].first[i].price;
        slot(t, i, 1) = tables[t].first[i].stock;
      }
    }
    for (size_t t = 0; t < specs.size(); ++t) {
      std::string path = StagePath(specs[t].path, stage);
      // The shared spec keeps its pattern; only this copy gets the expanded path, which lives as
      // long as the loop pass and so outlasts the parse.
      TableSpec spec = specs[t];
      spec.path = path.c_str();
      ok &= ParseTable(spec, [&](int r, char** f) {
        PriceAndStock(f[priceColumn - 1], f[stockColumn - 1], spec.path, slot(t, r, 0), slot(t, r, 1));
      });
    }
    // Written under the stage whose text was parsed, even when the cache was looked for under
    // another number.
    if (ok) WriteCache(StagePath(cachePattern, stage), values.data(), bytes);
  }
  // Runs for cache and text alike, and also after a failed parse, where a refused row leaves its
  // item at the base values.
  for (size_t t = 0; t < tables.size(); ++t) {
    for (int i = 0; i < tables[t].second; ++i) {
      tables[t].first[i].price = slot(t, i, 0);
      tables[t].first[i].stock = slot(t, i, 1);
    }
  }
  return ok;
}

// An item table from its cache, else from its text files (then cached when the parse was clean).
template <typename Record, typename Fill>
int LoadItemTable(const char* cache, Record* table, int32_t count, const std::vector<TableSpec>& specs, Fill fill,
                  int (*bad)(const Record*) = nullptr) {
  // Starts as a copy of the current table, so a record whose row is missing or refused keeps what
  // it held before.
  std::vector<Record> staging(table, table + count);
  int32_t bytes = static_cast<int32_t>(sizeof(Record)) * count;
  // Evaluated only when called, so the same check serves the cache bytes inside ReadCache and
  // later the parsed rows.
  auto check = [&] { return bad ? bad(staging.data()) : -1; };
  if (ReadCache(cache, staging.data(), bytes, check)) {
    std::copy(staging.begin(), staging.end(), table);
    return 1;
  }
  staging.assign(table, table + count);  // a refused cache may have filled it
  int ok = 1;
  // The first record of the current text. For the cards, row 0 of the second text lands on record
  // 40.
  int base = 0;
  for (const TableSpec& spec : specs) {
    ok &= ParseTable(spec, [&](int r, char** f) {
      Record& rec = staging[static_cast<size_t>(base + r)];
      // Clears text tails and the fields fill() does not set, so nothing of the old record mixes
      // with the new row or reaches the cache. It requires Record to be a plain struct without
      // members that own memory.
      std::memset(&rec, 0, sizeof rec);
      fill(rec, f, spec.path);
    });
    // Advances by the records the text stands for, not by the rows found, so a short first text
    // does not shift the second one.
    base += spec.rows;
  }
  ok &= CheckParsed(specs[0].path, check());
  std::copy(staging.begin(), staging.end(), table);
  // A failed parse writes no cache: the next run parses again instead of keeping a broken table.
  if (ok) WriteCache(cache, staging.data(), bytes);
  return ok;
}

// LoadBuildings sets the first flag and LoadBuildingFrames the second. Either may run first;
// whichever comes second triggers the comparison, because before that one side would still be
// unfilled.
bool GroupsLoaded = false;
bool FramesLoaded = false;

// Only logs differences and changes neither table, so a mismatch does not fail the load.
void CheckGroups() {
  if (!GroupsLoaded || !FramesLoaded) return;
  for (int k = 0; k < BUILDING_COUNT; ++k) {
    if (BuildingGroupTable[k] != BuildingRuleRecords[k].group) {
      a_log("[table] building %d: group %d in the frame table, %d in the rules", k, BuildingGroupTable[k],
            BuildingRuleRecords[k].group);
    }
  }
}

}  // namespace

int StageData::OverrideCacheStage(int stage) {
  // A guest in a net game looks for override caches under the map number plus 39: map 2 uses stage
  // 41. The host and a local game use the stage's own number.
  if (GameLinks.netGame() && !GameLinks.hostFlag()) return GameLinks.mapNumber() + 39;
  return stage;
}

int ParseTableRows(const char* path, int columns, int rows, const std::function<void(int, char**)>& fill) {
  // Rows go by line order; a shorter file is accepted and surplus rows are only logged.
  return ParseTable({path, columns, rows, false, false, false}, fill);
}

// Only the size is tested here, so a caller whose records hold indices must check their ranges
// before using them.
int ReadTableCache(const char* path, void* data, int32_t size) { return ReadCache(path, data, size); }

int WriteTableCache(const char* path, const void* data, int32_t size) { return WriteCache(path, data, size); }

// ---- Buildings ---------------------------------------------------------------------------------

int StageData::LoadBuildings(int stage) {
  // The rules go straight into the live records, without staging or cache. f[0], the row's own
  // number, is counted but not read, since the line order selects the building.
  int ok = ParseTable({"data\\building.txt", 8, BUILDING_COUNT, true, true, false}, [](int r, char** f) {
    BuildingRuleRecord& rule = BuildingRuleRecords[r];
    rule.affects = Num(f[1]);
    rule.area = Num(f[2]);
    rule.influenceTarget = Num(f[3]);
    rule.overlayFrame = Num(f[4]);
    rule.overlayKind = Num(f[5]);
    rule.group = Num(f[6]);
    rule.ruleValue = Num(f[7]);
  });
  GroupsLoaded = true;
  // Must follow the parse above, which fills the group it compares.
  CheckGroups();
  ok &= ParseTable({"data\\buildingpower.txt", 2, BUILDING_COUNT, true, true, false},
                   [](int r, char** f) { BuildingRuleRecords[r].aiPower = Num(f[1]); });
  // The base table has to come before the override, which reads its starting prices from it and
  // writes onto it. Reloading it also removes the prices of the stage played before. The other
  // item loaders keep this order for the same reason.
  ok &= LoadBuildingTable();
  static const std::vector<TableSpec> over = {{"stagetxt\\%.3d\\buildingdata.txt", 9, BUILDING_COUNT, false, false, false}};
  // Columns 4 and 5 counted from 1 are f[3] and f[4], the same fields LoadBuildingTable reads.
  // Override rows carry the full nine columns although only these two are used.
  ok &= LoadPriceOverride<BuildingRecord>(stage, OverrideCacheStage(stage), "stage\\%.3d\\building.dat", over,
                                          {{BuildingRecords, BUILDING_COUNT}}, 4, 5);
  return ok;
}

int StageData::LoadBuildingTable() {
  static const std::vector<TableSpec> specs = {{"data\\buildingdata.txt", 9, BUILDING_COUNT, false, false, false}};
  return LoadItemTable("data\\building.dat", BuildingRecords, BUILDING_COUNT, specs,
                      [](BuildingRecord& b, char** f, const char* path) {
                        // f[5] to f[7] count towards the nine columns but are not stored.
                        Text(b.name, sizeof b.name, f[1], path);
                        b.tier = Num(f[2]);
                        PriceAndStock(f[3], f[4], path, b.price, b.stock);
                        Text(b.text, sizeof b.text, f[8], path);
                      },
                      BadPriceOrStock<BuildingRecord, BUILDING_COUNT>);
}

// ---- Stratagem cards ---------------------------------------------------------------------------

int StageData::LoadMethods(int stage) {
  int ok = LoadMethodTable();
  // The order of the two texts must match the order of the two tables in the call below, since
  // they are paired by position.
  static const std::vector<TableSpec> over = {{"stagetxt\\%.3d\\trickdata1.txt", 16, METHOD_COUNT, false, false, false},
                                              {"stagetxt\\%.3d\\trickdata2.txt", 16, WAR_METHOD_COUNT, false, false, false}};
  ok &= LoadPriceOverride<MethodRecord>(stage, OverrideCacheStage(stage), "stage\\%.3d\\method.dat", over,
                                        {{MethodRecords, METHOD_COUNT}, {WarMethodRecords, WAR_METHOD_COUNT}}, 9, 10);
  return ok;
}

int StageData::LoadMethodTable() {
  // One cache holds both groups, the first 40 then the 39, as one array of records.
  static MethodRecord all[METHOD_COUNT + WAR_METHOD_COUNT];
  // LoadItemTable works on one contiguous table, so the two live groups are joined first. Copying
  // their current values in keeps the rule that a refused row leaves its record as it was.
  std::copy(MethodRecords, MethodRecords + METHOD_COUNT, all);
  std::copy(WarMethodRecords, WarMethodRecords + WAR_METHOD_COUNT, all + METHOD_COUNT);
  static const std::vector<TableSpec> specs = {{"data\\trickdata1.txt", 16, METHOD_COUNT, false, false, false},
                                               {"data\\trickdata2.txt", 16, WAR_METHOD_COUNT, false, false, false}};
  int ok = LoadItemTable("data\\method.dat", all, METHOD_COUNT + WAR_METHOD_COUNT, specs,
                         [](MethodRecord& m, char** f, const char* path) {
                           Text(m.name, sizeof m.name, f[1], path);
                           m.cardType = Num(f[2]);
                           m.boardUse = Num(f[3]);
                           m.targetKind = Num(f[4]);
                           m.methodSpare2 = Num(f[6]);
                           m.methodSpare3 = Num(f[7]);
                           PriceAndStock(f[8], f[9], path, m.price, m.stock);
                           m.aiChance = Num(f[10]);
                           m.hpCost = Num(f[11]);
                           m.minIntelligence = Num(f[12]);
                           m.exclusive = Num(f[13]);
                           m.methodSpare1 = Num(f[14]);
                           Text(m.text, sizeof m.text, f[15], path);
                         },
                         BadPriceOrStock<MethodRecord, METHOD_COUNT + WAR_METHOD_COUNT>);
  // The split uses the same boundary as the join above and is done after a failed load too, so the
  // good rows still reach the live tables.
  std::copy(all, all + METHOD_COUNT, MethodRecords);
  std::copy(all + METHOD_COUNT, all + METHOD_COUNT + WAR_METHOD_COUNT, WarMethodRecords);
  return ok;
}

// ---- Weapons, traps, skills --------------------------------------------------------------------

int StageData::LoadWeapons(int stage) {
  int ok = LoadWeaponTable();
  // The weapon override always comes from the stage being loaded.
  static const std::vector<TableSpec> over = {{"stagetxt\\%.3d\\weapondata.txt", 15, WEAPON_COUNT, false, false, false}};
  ok &= LoadPriceOverride<WeaponRecord>(stage, stage, "stage\\%.3d\\weapon.dat", over, {{WeaponRecords, WEAPON_COUNT}}, 3, 4);
  return ok;
}

int StageData::LoadWeaponTable() {
  static const std::vector<TableSpec> specs = {{"data\\weapondata.txt", 15, WEAPON_COUNT, false, false, false}};
  return LoadItemTable("data\\weapon.dat", WeaponRecords, WEAPON_COUNT, specs,
                         [](WeaponRecord& w, char** f, const char* path) {
                           Text(w.name, sizeof w.name, f[1], path);
                           PriceAndStock(f[2], f[3], path, w.price, w.stock);
                           w.tier = Num(f[4]);
                           w.hpBonus = Num(f[5]);
                           w.forceBonus = Num(f[6]);
                           w.intelligenceBonus = Num(f[7]);
                           // The two loops read f[8] to f[10] and f[11] to f[13], which leaves
                           // f[14], the fifteenth column, for the text.
                           for (int k = 0; k < 3; ++k) w.troopBonus[k] = Num(f[8 + k]);
                           for (int k = 0; k < 3; ++k) w.cardBonusKinds[k] = Num(f[11 + k]);
                           Text(w.text, sizeof w.text, f[14], path);
                         },
                         BadPriceOrStock<WeaponRecord, WEAPON_COUNT>);
}

int StageData::LoadTraps(int stage) {
  int ok = LoadTrapTable();
  static const std::vector<TableSpec> over = {{"stagetxt\\%.3d\\trap.txt", 10, TRAP_COUNT, false, false, false}};
  // The texts name price and stock as columns 3 and 4, matching f[2] and f[3] in LoadTrapTable.
  ok &= LoadPriceOverride<TrapRecord>(stage, OverrideCacheStage(stage), "stage\\%.3d\\trap.dat", over,
                                      {{TrapRecords, TRAP_COUNT}}, 3, 4);
  return ok;
}

int StageData::LoadTrapTable() {
  static const std::vector<TableSpec> specs = {{"data\\trap.txt", 10, TRAP_COUNT, false, false, false}};
  return LoadItemTable("data\\trap.dat", TrapRecords, TRAP_COUNT, specs, [](TrapRecord& t, char** f, const char* path) {
    Text(t.name, sizeof t.name, f[1], path);
    PriceAndStock(f[2], f[3], path, t.price, t.stock);
    t.trapSpare1 = Num(f[4]);
    t.trapSpare2 = Num(f[5]);
    t.siegePower = Num(f[6]);
    t.siegeSide = Num(f[7]);
    t.trapSpare3 = Num(f[8]);
    Text(t.text, sizeof t.text, f[9], path);
  }, BadPriceOrStock<TrapRecord, TRAP_COUNT>);
}

int StageData::LoadSkills() {
  static const std::vector<TableSpec> specs = {{"data\\genskill.txt", 3, SKILL_COUNT, false, false, false}};
  // No checker is passed: the parser stores nothing but two texts, so there is no index or price
  // to test and a cache is judged by its size alone.
  return LoadItemTable("data\\genskill.dat", SkillRecords, SKILL_COUNT, specs, [](SkillRecord& s, char** f, const char* path) {
    Text(s.name, sizeof s.name, f[1], path);
    Text(s.text, sizeof s.text, f[2], path);
  });
}

// ---- Generals ----------------------------------------------------------------------------------

namespace {

// Bounds before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would wrap 256
// round to 0.
uint8_t AffinityByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The 14 override arrays of "stage\%.3d\mandata.dat", one int32 per general each.
enum GeneralOverride { OV_LORD, OV_OWNER, OV_PLACE, OV_WEAPON, OV_MAXHP, OV_FORCE, OV_INT, OV_AFFINITY, OV_ARRAYS = 14 };

constexpr const char* kGeneralCache = "data\\mandata.dat";
constexpr const char* kGeneralText = "data\\general.txt";

// The general table into `table`: from its cache, else parsed from its text and cached.
int LoadGeneralTable(GeneralRecord* table) {
  // The target may be the live table or a private copy, so LoadGenerals and MakeGeneralCache share
  // one parser and one cache.
  static const std::vector<TableSpec> specs = {{kGeneralText, 42, GENERAL_COUNT, false, false, false}};
  return LoadItemTable(kGeneralCache, table, GENERAL_COUNT, specs,
                       [](GeneralRecord& g, char** f, const char* path) {
                         Text(g.name, sizeof g.name, f[1], path);
                         g.portrait = Num(f[2]);
                         g.fightFigure = Num(f[3]);
                         g.lord = Num(f[4]);
                         g.personality = Num(f[5]);
                         g.owner = Num(f[6]);
                         g.place = Num(f[7]);
                         g.weapon = Num(f[8]);
                         g.specialSkill = Num(f[9]);
                         g.skillLevel = Num(f[10]);
                         NegatedSet(g.maxHp, Num(f[11]), STAT_MAX);
                         // Taken from the stored maximum and not from the text, so both fields
                         // hold the value in the same form. It must therefore follow the
                         // NegatedSet above.
                         g.hp = g.maxHp;
                         g.duelValue1 = Num(f[12]);
                         g.duelValue2 = Num(f[13]);
                         NegatedSet(g.force, Num(f[14]), STAT_MAX);
                         g.spare1 = Num(f[15]);
                         NegatedSet(g.intelligence, Num(f[16]), STAT_MAX);
                         g.spare2 = Num(f[17]);
                         for (int k = 0; k < 3; ++k) {
                           // Skills and spares alternate: k = 0 reads f[18] and f[19], k = 2 reads
                           // f[22] and f[23]. The special attacks below interleave the same way
                           // from f[26] to f[31].
                           NegatedSet(g.troopSkill[k], Num(f[18 + 2 * k]), STAT_MAX);
                           g.troopSpare[k] = Num(f[19 + 2 * k]);
                         }
                         g.ownMethod = Num(f[24]);
                         g.ownWarMethod = Num(f[25]);
                         for (int k = 0; k < 3; ++k) {
                           g.specialAttack[k] = Num(f[26 + 2 * k]);
                           g.specialAttackChance[k] = Num(f[27 + 2 * k]);
                         }
                         for (int k = 0; k < 3; ++k) g.troopValue[k] = Num(f[32 + k]);
                         for (int k = 0; k < RELATION_SLOTS; ++k) g.affinity[k] = AffinityByte(Num(f[35 + k]));
                         // 1 is the lowest level BadGeneral accepts; the zero left by the cleared
                         // record would make the whole table count as unsound.
                         g.level = 1;
                         g.experience = 0;
                         g.freedCount = 0;
                       },
                       BadGeneral);
}

}  // namespace

int StageData::MakeGeneralCache() {
  // An existing cache is enough and is not opened here; LoadGenerals judges its content when it
  // reads it.
  if (a_file_exists(kGeneralCache)) return 1;
  if (!a_file_exists(kGeneralText)) return 0;
  // Parsed into a copy: the live records belong to the game being set up or played.
  std::vector<GeneralRecord> staging(GeneralRecords, GeneralRecords + GENERAL_COUNT);
  // A clean parse alone does not prove that the file was written, so its existence is tested as
  // well.
  return LoadGeneralTable(staging.data()) && a_file_exists(kGeneralCache);
}

int StageData::LoadGenerals(int stage) {
  // Fills the live records with the base table; the stage's values below replace only some of
  // their fields.
  int ok = LoadGeneralTable(GeneralRecords);

  // One block of GENERAL_COUNT values per field, in enum order, which is also the layout of the
  // stage's cache file. The affinities take the blocks from OV_AFFINITY, 7, up to 13, so
  // RELATION_SLOTS may not exceed 7.
  std::vector<int32_t> ov(static_cast<size_t>(OV_ARRAYS) * GENERAL_COUNT);
  auto at = [&](int array, int g) -> int32_t& { return ov[static_cast<size_t>(array) * GENERAL_COUNT + g]; };
  // Seeded from the base table, so that with no cache file present a general without a row in the
  // stage text keeps its base values.
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    const GeneralRecord& r = GeneralRecords[g];
    at(OV_LORD, g) = r.lord;
    at(OV_OWNER, g) = r.owner;
    at(OV_PLACE, g) = r.place;
    at(OV_WEAPON, g) = r.weapon;
    at(OV_MAXHP, g) = r.maxHp;
    at(OV_FORCE, g) = r.force;
    at(OV_INT, g) = r.intelligence;
    for (int k = 0; k < RELATION_SLOTS; ++k) at(OV_AFFINITY + k, g) = r.affinity[k];
  }
  int32_t bytes = static_cast<int32_t>(ov.size() * sizeof(int32_t));
  auto badOverride = [&] {
    for (int g = 0; g < GENERAL_COUNT; ++g) {
      if (!GeneralSound(at(OV_OWNER, g), at(OV_PLACE, g), at(OV_WEAPON, g))) return g;
    }
    return -1;
  };
  if (!ReadCache(StagePath("stage\\%.3d\\mandata.dat", OverrideCacheStage(stage)), ov.data(), bytes, badOverride)) {
    std::string path = StagePath("stagetxt\\%.3d\\general.txt", stage);
    // The live records already hold the base table, so the result of that load is the whole
    // answer.
    if (!a_file_exists(path.c_str())) return ok;  // no override for this stage
    int parsed = ParseTable({path.c_str(), 42, GENERAL_COUNT, false, false, false}, [&](int g, char** f) {
      at(OV_LORD, g) = Num(f[4]);
      at(OV_OWNER, g) = Num(f[6]);
      at(OV_PLACE, g) = Num(f[7]);
      at(OV_WEAPON, g) = Num(f[8]);
      NegatedSet(at(OV_MAXHP, g), Num(f[11]), STAT_MAX);
      NegatedSet(at(OV_FORCE, g), Num(f[14]), STAT_MAX);
      NegatedSet(at(OV_INT, g), Num(f[16]), STAT_MAX);
      for (int k = 0; k < RELATION_SLOTS; ++k) at(OV_AFFINITY + k, g) = AffinityByte(Num(f[35 + k]));
    });
    // badOverride reads the same arrays the parse has just filled, so text and cache are held to
    // the same ranges.
    parsed &= CheckParsed(path.c_str(), badOverride());
    if (parsed) WriteCache(StagePath("stage\\%.3d\\mandata.dat", stage), ov.data(), bytes);
    ok &= parsed;
  }
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecord& r = GeneralRecords[g];
    r.lord = at(OV_LORD, g);
    r.owner = at(OV_OWNER, g);
    r.place = at(OV_PLACE, g);
    r.weapon = at(OV_WEAPON, g);
    r.maxHp = at(OV_MAXHP, g);
    // Follows the new maximum; otherwise hp would still be the one set for the base table.
    r.hp = r.maxHp;
    r.force = at(OV_FORCE, g);
    r.intelligence = at(OV_INT, g);
    // Bounded again because badOverride does not look at affinities, and a cached int32 could lie
    // outside a byte.
    for (int k = 0; k < RELATION_SLOTS; ++k) r.affinity[k] = AffinityByte(at(OV_AFFINITY + k, g));
  }
  return ok;
}

// ---- Masters -----------------------------------------------------------------------------------

int StageData::LoadMasters(int stage) {
  constexpr int32_t bytes = static_cast<int32_t>(sizeof(MasterRecord)) * MASTER_COUNT;
  std::vector<MasterRecord> staging(MASTER_COUNT);
  // The cache was written after names and parties had been worked out, so a hit skips the text
  // files and the scan of the generals altogether.
  if (ReadCache(StagePath("stage\\%.3d\\master.dat", OverrideCacheStage(stage)), staging.data(), bytes,
                [&] { return BadMaster(staging.data()); })) {
    // A record built from text has 0 here through the memset below, so clearing it gives both
    // paths the same start.
    for (MasterRecord& m : staging) m.doubleDice = 0;
    std::copy(staging.begin(), staging.end(), MasterRecords);
    return 1;
  }
  // Every master starts from a clean record, so nothing of an earlier game survives into this one.
  for (MasterRecord& m : staging) {
    std::memset(&m, 0, sizeof m);
    m.controller = CONTROL_COMPUTER;
    m.ownGeneral = -1;
    m.walkTarget = -1;
    // -1 has to replace the zeros in every list, because 0 is a valid index and would give each
    // master the first record of each table.
    std::fill(std::begin(m.party), std::end(m.party), -1);
    std::fill(std::begin(m.blueprints), std::end(m.blueprints), -1);
    std::fill(std::begin(m.methods), std::end(m.methods), -1);
    std::fill(std::begin(m.warMethods), std::end(m.warMethods), -1);
    std::fill(std::begin(m.traps), std::end(m.traps), -1);
    std::fill(std::begin(m.weapons), std::end(m.weapons), -1);
  }
  std::string path = StagePath("stagetxt\\%.3d\\master.txt", stage);
  // Column 1 selects the master, so the text may list only some of them. Those it leaves out keep
  // defined at 0 and are skipped when names and parties are filled.
  int ok = ParseTable({path.c_str(), 16, MASTER_COUNT, false, false, true}, [&](int i, char** f) {
    MasterRecord& m = staging[static_cast<size_t>(i)];
    m.defined = 1;
    m.controller = Num(f[1]);
    m.inPlay = Num(f[2]);
    m.reserved1 = Num(f[3]);
    m.ownGeneral = Num(f[4]);
    NegatedSet(m.fame, Num(f[5]), FAME_MAX);
    // The same column feeds both fields: baseLuck keeps the number as written, while luck goes
    // through NegatedSet with its limit.
    m.baseLuck = Num(f[6]);
    NegatedSet(m.luck, Num(f[6]), LUCK_MAX);
    NegatedSet(m.cash, Num(f[7]), CASH_MAX);
    NegatedSet(m.soldiers, Num(f[8]), SOLDIERS_MAX);
    for (int k = 0; k < RELATION_SLOTS; ++k) m.relations[k] = std::clamp(Num(f[9 + k]), 0, RELATION_MAX);
    m.bankDeposit = 0;
    // Slot 0 belongs to the master's own general, or stays -1 without one. The party scan further
    // down relies on this and starts at slot 1.
    m.party[0] = IsGeneralIndex(m.ownGeneral) ? m.ownGeneral : -1;
  });
  // The optional list files; a master they do not list keeps empty lists.
  struct ListFile {
    const char* pattern;
    int columns;
    int slots;
  };
  // The position in this array picks the target list in the loop below: 0 methods, 1 traps, 2
  // blueprints. Reordering the entries would load the wrong lists. The columns must cover the
  // master number plus every slot read.
  static const ListFile lists[] = {
      {"stagetxt\\%.3d\\mastermethod.txt", 21, METHOD_SLOTS},
      {"stagetxt\\%.3d\\mastertrap.txt", 11, TRAP_SLOTS},
      {"stagetxt\\%.3d\\masterblueprint.txt", 21, BLUEPRINT_SLOTS},
  };
  for (int which = 0; which < 3; ++which) {
    std::string p = StagePath(lists[which].pattern, stage);
    // Skipping leaves ok alone, in contrast to master.txt and masterpos.txt, whose absence fails
    // the load.
    if (!a_file_exists(p.c_str())) continue;
    ok &= ParseTable({p.c_str(), lists[which].columns, MASTER_COUNT, false, false, true}, [&](int i, char** f) {
      MasterRecord& m = staging[static_cast<size_t>(i)];
      int32_t* a = which == 0 ? m.methods : which == 1 ? m.traps : m.blueprints;
      for (int s = 0; s < lists[which].slots; ++s) a[s] = Num(f[1 + s]);
      PackSlots(a, lists[which].slots);
      if (which == 0) {
        // The method text carries both card lists in one row: f[1] onwards for methods and f[11]
        // onwards for war methods. This fits only while METHOD_SLOTS is 10, giving 21 columns with
        // the master number.
        for (int s = 0; s < METHOD_SLOTS; ++s) m.warMethods[s] = Num(f[11 + s]);
        PackSlots(m.warMethods, METHOD_SLOTS);
      }
    });
  }
  std::string pos = StagePath("stagetxt\\%.3d\\masterpos.txt", stage);
  // Must already be the width of this stage's map, since cells are stored as one number: column 5,
  // row 3 on a map 40 wide is 5 + 3 * 40 = 125.
  int32_t width = GameLinks.mapWidth();
  ok &= ParseTable({pos.c_str(), 4, MASTER_COUNT, false, false, true}, [&](int i, char** f) {
    MasterRecord& m = staging[static_cast<size_t>(i)];
    m.cell = Num(f[1]) + Num(f[2]) * width;
    m.facing = Num(f[3]);
  });
  for (int i = 0; i < MASTER_COUNT; ++i) {
    MasterRecord& m = staging[static_cast<size_t>(i)];
    if (!m.defined) continue;
    // Reads the general records as LoadGenerals left them, so loading masters first would give
    // names from an earlier state.
    if (IsGeneralIndex(m.ownGeneral)) a_copy_cut(m.name, sizeof m.name, GeneralRecords[m.ownGeneral].name);
    // A master not in play gets a name but no further party members.
    if (!m.inPlay) continue;
    int slot = 1;
    // Goes through the generals in number order and stops when the party is full. The own general
    // is passed over because slot 0 already holds him, so he cannot appear twice.
    for (int g = 0; g < GENERAL_COUNT && slot < PARTY_SLOTS; ++g) {
      const GeneralRecord& r = GeneralRecords[g];
      if (g != m.ownGeneral && r.owner == i && !r.lord && r.place == PLACE_PARTY) m.party[slot++] = g;
    }
  }
  // Placed after the lists and the party scan so that it covers every index that goes into the
  // records and the cache.
  ok &= CheckParsed(path.c_str(), BadMaster(staging.data()));
  std::copy(staging.begin(), staging.end(), MasterRecords);
  if (ok) WriteCache(StagePath("stage\\%.3d\\master.dat", stage), staging.data(), bytes);
  return ok;
}

// ---- Cities ------------------------------------------------------------------------------------

int StageData::LoadCities(int stage) {
  constexpr int32_t cityBytes = static_cast<int32_t>(sizeof(CityRecord)) * CITY_COUNT;
  constexpr int32_t siteBytes = static_cast<int32_t>(sizeof(CitySiteRecord)) * CITY_COUNT;
  // The cache is one file: all city records followed directly by all site records. Both halves are
  // tested by a single size.
  std::vector<char> image(static_cast<size_t>(cityBytes + siteBytes));
  // The image is plain bytes, so its two halves are copied into typed arrays before BadCity reads
  // them as records.
  auto badImage = [&] {
    std::vector<CityRecord> c(CITY_COUNT);
    std::vector<CitySiteRecord> s(CITY_COUNT);
    std::memcpy(c.data(), image.data(), cityBytes);
    std::memcpy(s.data(), image.data() + cityBytes, siteBytes);
    return BadCity(c.data(), s.data());
  };
  if (ReadCache(StagePath("stage\\%.3d\\city.dat", OverrideCacheStage(stage)), image.data(), cityBytes + siteBytes,
                badImage)) {
    std::memcpy(CityRecords, image.data(), cityBytes);
    std::memcpy(CitySiteRecords, image.data() + cityBytes, siteBytes);
    return 1;
  }
  std::vector<CityRecord> cities(CITY_COUNT);
  std::vector<CitySiteRecord> sites(CITY_COUNT);  // zeroed: site state belongs to the stage
  // A city without a row keeps exists at 0, no owner and empty slots, all of which BadCity
  // accepts.
  for (CityRecord& c : cities) {
    c.owner = -1;
    std::fill(std::begin(c.buildings), std::end(c.buildings), -1);
    std::fill(std::begin(c.garrison), std::end(c.garrison), -1);
  }
  int32_t width = GameLinks.mapWidth();
  std::string stat = StagePath("stagetxt\\%.3d\\citystatic.txt", stage);
  // The fill callback returns nothing, so ParseTable cannot see a row refused inside it. This flag
  // carries the refusal out and is joined to ok afterwards.
  int kindsOk = 1;
  int ok = ParseTable({stat.c_str(), 5, CITY_COUNT, false, false, false}, [&](int i, char** f) {
    CitySiteRecord& s = sites[static_cast<size_t>(i)];
    int32_t slots = std::clamp(Num(f[3]), 0, BUILDING_SLOTS);
    int32_t kind = Num(f[4]);
    // Gates and city-screen entrances exist for kinds 0 and 3 only.
    if (kind < 0 || kind >= CITY_KINDS || (slots > 0 && (kind == 1 || kind == 2))) {
      // Kind 1 with 0 slots passes, kind 1 with 2 slots is refused. A refused site keeps its
      // zeros: no slots and kind 0.
      Refuse("%s: city %d has city kind %d with %d building slots", stat.c_str(), i, kind, slots);
      kindsOk = 0;
      return;
    }
    s.cell = Num(f[1]) + Num(f[2]) * width;
    s.slotCount = slots;
    s.cityKind = kind;
  });
  ok &= kindsOk;
  std::string city = StagePath("stagetxt\\%.3d\\city.txt", stage);
  ok &= ParseTable({city.c_str(), 15, CITY_COUNT, false, false, false}, [&](int i, char** f) {
    CityRecord& c = cities[static_cast<size_t>(i)];
    c.exists = 1;
    Text(c.name, sizeof c.name, f[1], city.c_str());
    c.owner = Num(f[2]);
    // The one field of the city text that belongs to the site record, which is why both arrays are
    // finished before they are checked together.
    sites[static_cast<size_t>(i)].cityType = Num(f[3]);
    NegatedSet(c.development, Num(f[4]), DEVELOPMENT_MAX);
    NegatedSet(c.soldiers, Num(f[5]), CITY_SOLDIERS_MAX);
    for (int k = 0; k < BUILDING_SLOTS; ++k) {
      // f[6] is counted but not stored; buildings start at f[7] and the garrison at f[10].
      c.buildings[k] = Num(f[7 + k]);
      c.buildDays[k] = 0;
    }
    for (int k = 0; k < GARRISON_SLOTS; ++k) c.garrison[k] = Num(f[10 + k]);
  });
  ok &= CheckParsed(city.c_str(), BadCity(cities.data(), sites.data()));
  // Published before the loop below and also after a refusal, so the derived values are worked out
  // on the new tables and not on those of the previous stage.
  std::copy(cities.begin(), cities.end(), CityRecords);
  std::copy(sites.begin(), sites.end(), CitySiteRecords);
  // The derived values need the accessors, which work on the global tables.
  for (int c = 0; c < CITY_COUNT; ++c) {
    CityRecord& r = CityRecords[c];
    if (!r.exists) continue;
    r.garrisonCap = Cities.GetCapacity(c);
    // Defence is stored with its sign turned: a city whose maximum is 500 starts with -500.
    r.defence = -Cities.GetMaxDefence(c);
    Cities.UpdateCityLevel(c);
  }
  if (ok) {
    // Taken from the global tables, not from the staging arrays, because only the globals hold the
    // derived values. A later cache hit returns without computing them.
    std::memcpy(image.data(), CityRecords, cityBytes);
    std::memcpy(image.data() + cityBytes, CitySiteRecords, siteBytes);
    WriteCache(StagePath("stage\\%.3d\\city.dat", stage), image.data(), cityBytes + siteBytes);
  }
  return ok;
}

// ---- Building frames, string table, stage keys -------------------------------------------------

int StageData::LoadBuildingFrames() {
  int ok = ParseTable({"map\\data\\citybuilding.txt", 3, BUILDING_COUNT, true, false, false}, [](int k, char** f) {
    // A negative frame count is taken as 0, so code that loops over the frames never gets a count
    // below zero.
    BuildingPictureRecords[k].frameCount = std::max(Num(f[1]), 0);
    BuildingGroupTable[k] = Num(f[2]);
  });
  // Done for every building and city kind even when the parse failed, so no loaded mark from an
  // earlier call survives.
  for (int k = 0; k < BUILDING_COUNT; ++k) {
    for (int c = 0; c < CITY_KINDS; ++c) {
      BuildingPictureRecords[k].loaded[c] = 0;
      BuildingPictureRecords[k].firstFrame[c] = BuildingFirstFrame(k, c);
    }
  }
  FramesLoaded = true;
  CheckGroups();
  return ok;
}

int StageData::LoadStrIni() {
  const char* path = "msg\\str.ini";
  TextFileHandle h;
  if (!TextReader.OpenTextFile(path, h, TWIN_EXTENSION)) return 0;
  // Cleared only after the file has been opened: if it is missing, the strings already loaded stay
  // in place.
  std::memset(StrIniTable, 0, sizeof StrIniTable);
  if (h.lineCount > STR_INI_COUNT) a_log("[table] %s: %d lines, the last %d ignored", path, h.lineCount, h.lineCount - STR_INI_COUNT);
  for (int i = 0; i < h.lineCount && i < STR_INI_COUNT; ++i) {
    char line[TEXT_LINE_MAX];
    int len = TrimRight(line, TextReader.ReadTextLine(line, sizeof line, h, i));
    // The entry number is the line number, so a blank line leaves its own entry empty and does not
    // shift the strings after it.
    if (len < 2) continue;
    line[len - 1] = 0;
    // The first and last bytes are the brackets. The rest is taken whole, without splitting, so a
    // string may contain commas.
    Text(StrIniTable[i], STR_INI_SIZE, line + 1, path);
  }
  TextReader.CloseTextFile(h);
  return 1;
}

void StageData::GetStageKey(char* dst, int dstSize, int stage, const char* key) {
  // Set before anything can fail, so a missing file and an unknown key both leave "none" in dst.
  a_copy_cut(dst, dstSize, "none");
  std::string path = StagePath("stage\\%.3d\\stage.txt", stage);
  TextFileHandle h;
  if (!TextReader.OpenTextFile(path.c_str(), h, TWIN_EXTENSION)) return;
  int keyLen = static_cast<int>(std::strlen(key));
  for (int i = 0; i < h.lineCount; ++i) {
    char line[TEXT_LINE_MAX];
    int len = TrimRight(line, TextReader.ReadTextLine(line, sizeof line, h, i));
    // Text before the first bracket is passed over, and a line without a bracket is ignored.
    int open = TextFileReader::FindChar(line, '[', 0);
    if (open < 0) continue;
    int start = open + 1;
    // strncmp stops at the end of a short line, so past this point the whole key is present and
    // the byte after it is at worst the terminator.
    if (std::strncmp(line + start, key, static_cast<size_t>(keyLen)) != 0) continue;
    // The key must stand whole: "Mode" does not answer for "ModeX".
    unsigned char after = static_cast<unsigned char>(line[start + keyLen]);
    if (after && (std::isalnum(after) || after == '_')) continue;
    // For "[Mode=3]" and key "Mode", start is 1 and len is 8, so from is 6, to is 7 and the value
    // is "3". For "[Mode]" both come to 6 and the value is empty. The separator is one byte of any
    // kind that cannot belong to a key.
    int from = std::min(start + keyLen + 1, len);
    int to = std::max(len - 1, from);
    TextFileReader::CopyTextRange(dst, dstSize, line, from, to - from);
    // The first matching line wins; later lines with the same key are not read.
    break;
  }
  TextReader.CloseTextFile(h);
}
