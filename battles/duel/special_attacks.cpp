// The special attack table and its cache: see special_attacks.h.
#include "battles/duel/special_attacks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "foundation/textfile.h"

// Zero until the first successful load, and a zero row is itself sound: empty name, kind 0,
// highest damage 0.
SpecialAttackRecord SpecialAttackTable[kSpecialAttackCount];

const char* const kSpecialAttackText = "fight\\sattack.txt";
const char* const kSpecialAttackCache = "data\\sattack.dat";

namespace {

// A decimal number with an optional sign, spaces around it allowed; false for anything else.
bool ReadNumber(const std::string& field, int32_t* out) {
  size_t a = field.find_first_not_of(" \t");
  size_t b = field.find_last_not_of(" \t");
  if (a == std::string::npos) return false;
  const std::string s = field.substr(a, b - a + 1);
  size_t k = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // Refuses a lone sign, and more than nine digits: 999999999 still fits an int32_t, so the parse
  // cannot overflow.
  if (k == s.size() || s.size() - k > 9) return false;
  for (size_t i = k; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  *out = TextFileReader::ParseInt(s.c_str());
  return true;
}

// Gives one field more than there are commas, empty ones included: "a,,b" gives three, and an
// empty line gives one empty field.
std::vector<std::string> SplitAtCommas(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    if (comma == std::string::npos) break;
    out.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  out.push_back(line.substr(start));
  return out;
}

}  // namespace

int IsSpecialAttackSound(const SpecialAttackRecord& r) {
  // The search stops at the 12 bytes of the field, since a name read raw from the cache may have
  // no terminator.
  if (!std::memchr(r.name, 0, sizeof r.name)) return 0;
  if (r.kind < 0 || r.kind >= kSpecialAttackKinds || r.base < 0 || r.range < 0) return 0;
  // In 64 bits: a damaged row's words may lie anywhere.
  const int64_t most = static_cast<int64_t>(r.base) + std::max<int64_t>(r.range, 1) - 1;
  // A range of 0 counts as 1, so base 9999 passes with range 0 or 1, while range 2 reaches 10000
  // and fails.
  return most <= kSpecialAttackDamageMax ? 1 : 0;
}

// Rows land in staging by their order in the text; the index field is counted but not read. On -1
// the rows before the bad one are already written, so the caller must drop its staging copy.
int ParseSpecialAttackText(const char* path, SpecialAttackRecord (&staging)[kSpecialAttackCount]) {
  if (!a_file_exists(path)) {
    a_log("[duel] %s not found", path);
    return -1;
  }
  TextFileHandle h;
  if (!TextReader.OpenPlainTextFile(path, h)) return -1;
  int rows = 0;
  int ok = 1;
  for (int32_t i = 0; i < h.lineCount && ok; ++i) {
    char line[TEXT_LINE_MAX];
    const int len = TextReader.ReadTextLine(line, sizeof line, h, -1);
    // Tested before the line is split, so a malformed line after the 55th row does not fail the
    // load.
    if (rows >= kSpecialAttackCount) {
      a_log("[duel] %s: more than %d rows, the rest left out", path, kSpecialAttackCount);
      break;
    }
    // The row is written inside a pair of brackets: its first and last characters go.
    const std::string inner = len >= 2 ? std::string(line + 1, static_cast<size_t>(len - 2)) : std::string();
    // A line under two characters leaves inner empty, which splits into one field and fails the
    // whole parse.
    const std::vector<std::string> f = SplitAtCommas(inner);
    SpecialAttackRecord r = {};
    if (f.size() != 5 || !ReadNumber(f[2], &r.kind) || !ReadNumber(f[3], &r.base) || !ReadNumber(f[4], &r.range)) {
      a_log("[duel] %s: row %d is not index, name, kind, base, range", path, rows);
      ok = 0;
      break;
    }
    if (a_copy_cut(r.name, sizeof r.name, f[1].c_str()) < static_cast<int>(f[1].size()))
      a_log("[duel] %s: the name of row %d cut to %d bytes", path, rows, static_cast<int>(sizeof r.name) - 1);
    if (!IsSpecialAttackSound(r)) {
      a_log("[duel] %s: row %d has kind %d, base %d, range %d", path, rows, r.kind, r.base, r.range);
      ok = 0;
      break;
    }
    staging[rows++] = r;
  }
  TextReader.CloseTextFile(h);
  return ok ? rows : -1;
}

int LoadSpecialAttackTable() {
  SpecialAttackRecord staging[kSpecialAttackCount];
  if (a_file_exists(kSpecialAttackCache)) {
    A_FILE f;
    bool ok = false;
    if (f.open_read(kSpecialAttackCache)) {
      ok = f.size() == static_cast<int32_t>(sizeof staging) &&
           f.read(staging, sizeof staging) == static_cast<int32_t>(sizeof staging);
      f.close();
    }
    for (int k = 0; ok && k < kSpecialAttackCount; ++k) ok = IsSpecialAttackSound(staging[k]) != 0;
    if (ok) {
      std::memcpy(SpecialAttackTable, staging, sizeof staging);
      return 1;
    }
    a_log("[duel] %s is not %d sound rows: read the text again", kSpecialAttackCache, kSpecialAttackCount);
  }
  // Overwrites whatever a rejected cache left in staging, so that rows the text lacks come from
  // the live table.
  std::memcpy(staging, SpecialAttackTable, sizeof staging);
  // Returns before the table is touched; a text of zero rows does not count as a failure.
  if (ParseSpecialAttackText(kSpecialAttackText, staging) < 0) return 0;
  // Rows the text did not give keep what the table held; every row of the cache must be sound.
  for (SpecialAttackRecord& r : staging)
    if (!IsSpecialAttackSound(r)) r = SpecialAttackRecord{};
  std::memcpy(SpecialAttackTable, staging, sizeof staging);
  // The table is already committed, so the result is 1 whether or not the cache gets written.
  WriteFileAtomically(kSpecialAttackCache, SpecialAttackTable, sizeof SpecialAttackTable);
  return 1;
}
