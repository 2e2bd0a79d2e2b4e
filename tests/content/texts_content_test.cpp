// Walks the built game folder: every table parses with its exact column count and its references
// stay in range, and every message, talk, key and stage line the game asks for is there with the
// arguments it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The names are written with backslashes as the game spells them. The replacement runs over the
// joined path, so that the files open on systems that separate folders by slashes.
std::string game_path(const std::string& name) {
  std::string p = lrtest::game_dir() + "/" + name;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool exists(const std::string& name) { return fs::exists(game_path(name)); }

// Meaningful lines as the game's reader sees them: pieces of at most 255 bytes, the line end
// dropped, everything from "//" cut, and only texts of 3 bytes or more counted.
Lines meaningful_lines(const std::string& name) {
  Lines out;
  std::string bytes = lrtest::read_file(game_path(name));
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    // The limit of 255 includes the line end. A line of 300 bytes with its newline becomes a piece
    // of 255 and one of 45, and each counts as a line of its own, shifting the numbers of all
    // lines after it.
    size_t take = std::min<size_t>(255, (nl == std::string::npos ? bytes.size() : nl + 1) - pos);
    std::string line = bytes.substr(pos, take);
    pos += take;
    if (size_t lf = line.find('\n'); lf != std::string::npos) line.erase(lf, 1);
    if (size_t cr = line.find('\r'); cr != std::string::npos) line.erase(cr, 1);
    if (size_t c = line.find("//"); c != std::string::npos) line.resize(c);
    // The length is tested after the comment is cut, so a line holding only a comment takes no
    // number. Three bytes at least also mean that load_table may look at the front and back and
    // strip both brackets without testing for an empty line.
    if (line.size() >= 3) out.push_back(line);
  }
  return out;
}

// In Big5 the second byte of a character may be an ASCII value, among them those of '[' and ']'.
// Scans therefore test for a lead byte first and step over the byte that follows it.
bool lead_byte(unsigned char c) { return c >= 0x80; }

// Bracket fields: a field ends at the first ']' (never a Big5 trail byte) followed by the end of
// the line, a '[' or a space.
Lines bracket_fields(const std::string& line) {
  Lines fields;
  size_t i = 0;
  // A line without '[' gives an empty list, so a caller has to rule that out before it takes the
  // first or last field.
  while ((i = line.find('[', i)) != std::string::npos) {
    size_t start = ++i, end = std::string::npos;
    for (size_t k = start; k < line.size(); ++k) {
      if (lead_byte(static_cast<unsigned char>(line[k]))) {
        // Together with the loop's own step this passes both bytes of the character, so a trail
        // byte equal to ']' can't end the field.
        ++k;
        continue;
      }
      // A ']' inside a text is kept when another character follows it: "[a]b] [c]" gives the
      // fields "a]b" and "c".
      if (line[k] == ']' && (k + 1 == line.size() || line[k + 1] == '[' || line[k + 1] == ' ')) {
        end = k;
        break;
      }
    }
    // A bracket that is never closed makes the rest of the line the last field.
    if (end == std::string::npos) {
      fields.push_back(line.substr(start));
      break;
    }
    fields.push_back(line.substr(start, end - start));
    i = end + 1;
  }
  return fields;
}

// A table row: the first and last byte removed, split at commas, empty fields kept (the game
// would skip them and shift every later column, so the test must see them).
Lines table_columns(const std::string& line) {
  Lines cols;
  // The line needs at least two bytes, or the length would wrap round. "[1,,2]" gives "1", "" and
  // "2", and "[]" gives a single empty column, so the result is never an empty list.
  std::string body = line.substr(1, line.size() - 2);
  size_t start = 0;
  for (;;) {
    size_t comma = body.find(',', start);
    cols.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return cols;
}

bool is_int(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  // The test on i rejects both an empty text and a lone '-', for which all_of would see no
  // characters and answer true. Spaces and a leading '+' are refused as well.
  return i < s.size() && std::all_of(s.begin() + i, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int count_args(const std::string& text) {
  int n = 0;
  for (size_t i = 0; (i = text.find("%s", i)) != std::string::npos; i += 2) ++n;
  return n;
}

// Wrapped texts are cut every N bytes; with only two-byte characters (and two-byte arguments)
// every cut falls between characters. Returns the first single-byte character outside "%s".
std::string single_byte_in(const std::string& text) {
  // Pairs are stepped over whole, so an ASCII value in a trail byte is not reported. A '%' that is
  // not followed by 's' is returned like any other single byte.
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (lead_byte(c)) {
      ++i;
    } else if (text.compare(i, 2, "%s") == 0) {
      ++i;
    } else {
      return text.substr(i, 1);
    }
  }
  return "";
}

// One parsed table: rows of integer-or-text columns, with the file's name for messages.
struct Table {
  std::string name;
  std::vector<Lines> rows;
  // Columns are counted from 1, as in the shapes and in the test messages, while rows are counted
  // from 0. A text column read this way gives whatever atoi makes of it, 0 where it has no leading
  // number.
  int num(size_t r, int col) const { return std::atoi(rows[r][col - 1].c_str()); }
  const std::string& text(size_t r, int col) const { return rows[r][col - 1]; }
};

// Equal minimum and maximum demand an exact number of rows. Columns that are not listed in texts
// must hold integers.
struct TableShape {
  int cols;
  int min_rows, max_rows;
  std::vector<std::pair<int, int>> texts;  // column, field size in bytes with its NUL
};

// The checks here are EXPECTs because gtest's fatal assertions can't be used in a function that
// returns a value. A missing file therefore gives a failure and an empty table, and a test that
// goes on to index fixed rows has to assert the row count itself.
Table load_table(const std::string& name, const TableShape& shape) {
  Table t{name, {}};
  EXPECT_TRUE(exists(name)) << name;
  if (!exists(name)) return t;
  Lines lines = meaningful_lines(name);
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::string& line = lines[r];
    EXPECT_TRUE(line.front() == '[' && line.back() == ']') << name << " row " << r << ": " << line;
    Lines cols = table_columns(line);
    EXPECT_EQ(static_cast<int>(cols.size()), shape.cols) << name << " row " << r << ": " << line;
    // A row with the wrong number of columns is reported but not kept, so num and text can rely on
    // shape.cols columns in every row. The rows after it move up by one, and their index no longer
    // matches the row in the file.
    if (static_cast<int>(cols.size()) != shape.cols) continue;
    for (size_t c = 0; c < cols.size(); ++c) {
      bool text = std::any_of(shape.texts.begin(), shape.texts.end(),
                              [&](auto& t) { return t.first == static_cast<int>(c + 1); });
      EXPECT_FALSE(cols[c].empty()) << name << " row " << r << " column " << c + 1;
      if (!text) {
        EXPECT_TRUE(is_int(cols[c])) << name << " row " << r << " column " << c + 1 << ": " << cols[c];
      }
    }
    for (auto [col, size] : shape.texts) {
      // The size includes the closing NUL, hence the strict comparison: {2, 12} lets column 2 hold
      // at most 11 bytes.
      EXPECT_LT(cols[col - 1].size(), static_cast<size_t>(size)) << name << " row " << r << " column " << col;
    }
    t.rows.push_back(cols);
  }
  EXPECT_GE(static_cast<int>(t.rows.size()), shape.min_rows) << name;
  EXPECT_LE(static_cast<int>(t.rows.size()), shape.max_rows) << name;
  return t;
}

const TableShape kGeneralShape{42, 175, 175, {{2, 12}}};
const TableShape kBuildingShape{9, 47, 47, {{2, 8}, {9, 64}}};
// The zero rows are only a placeholder: used as it stands, this shape would fail on the first row.
// Both card tables pass it through with_rows, which sets 40 or 39.
const TableShape kCardShape{16, 0, 0, {{2, 12}, {16, 48}}};

// The shape arrives by value, so the shared constant keeps its own row counts.
TableShape with_rows(TableShape s, int rows) {
  s.min_rows = s.max_rows = rows;
  return s;
}

// The stage number is padded to three digits: "stagetxt" and 7 give "stagetxt\007\", ready for a
// file name to be appended.
std::string stage_dir(const char* folder, int stage) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s\\%03d\\", folder, stage);
  return buf;
}

constexpr int kStages = 52;  // 0-38 story, 39-51 the free maps 0-12
constexpr int kStoryStages = 39;

// ---------------------------------------------------------------------------------------------

TEST(ContentTables, ItemTablesHaveTheirRowsAndColumns) {
  Table data = load_table("data\\buildingdata.txt", kBuildingShape);
  Table rules = load_table("data\\building.txt", {8, 47, 47, {}});
  Table power = load_table("data\\buildingpower.txt", {2, 47, 47, {}});
  Table frames = load_table("map\\data\\citybuilding.txt", {3, 47, 47, {}});
  load_table("data\\trickdata1.txt", with_rows(kCardShape, 40));
  load_table("data\\trickdata2.txt", with_rows(kCardShape, 39));
  Table weapons = load_table("data\\weapondata.txt", {15, 42, 42, {{2, 8}, {15, 64}}});
  Table traps = load_table("data\\trap.txt", {10, 24, 24, {{2, 8}, {10, 32}}});
  load_table("data\\genskill.txt", {3, 35, 35, {{2, 8}, {3, 64}}});
  Table gens = load_table("data\\general.txt", kGeneralShape);

  // The loop below indexes 47 rows, and load_table only reports a short table, so the test has to
  // stop here before it reads past the end.
  ASSERT_EQ(rules.rows.size(), 47u);
  ASSERT_EQ(frames.rows.size(), 47u);
  // Target 2 puts a building's group into the city set, any other target into the cell set. As
  // sets they count a group once however many buildings share it, which is what the limit of 16
  // entries is about.
  std::set<int> cell_groups, city_groups;
  for (size_t k = 0; k < 47; ++k) {
    // One source of the building group: the map frame table must agree with the rules.
    EXPECT_EQ(frames.num(k, 3), rules.num(k, 7)) << "building " << k;
    int target = rules.num(k, 4), kind = rules.num(k, 6);
    EXPECT_TRUE(target >= 0 && target <= 2) << "building " << k;
    EXPECT_TRUE(kind == 0 || kind == 1 || kind == 2 || kind == 4 || kind == 8) << "building " << k;
    EXPECT_TRUE(rules.num(k, 2) >= 0 && rules.num(k, 2) <= 3) << "building " << k;
    (target == 2 ? city_groups : cell_groups).insert(rules.num(k, 7));
    EXPECT_GE(power.num(k, 2), 0);
    EXPECT_TRUE(data.num(k, 3) >= 0 && data.num(k, 4) > 0 && data.num(k, 5) > 0) << "building " << k;
  }
  // A cell's or a city's influence list holds 16 entries, one per group.
  EXPECT_LE(cell_groups.size(), 16u);
  EXPECT_LE(city_groups.size(), 16u);

  for (size_t w = 0; w < weapons.rows.size(); ++w) {
    // The card shows up to three bonus kinds; each must name a bonus the weapon has.
    for (int c = 12; c <= 14; ++c) {
      int kind = weapons.num(w, c);
      EXPECT_TRUE(kind >= -1 && kind <= 5) << "weapon " << w;
      // Kinds 0 to 5 stand for the bonus columns 6 to 11, so kind 2 must find a value above 0 in
      // column 8. A kind of -1 shows nothing and has no column to check.
      if (kind >= 0) {
        EXPECT_GT(weapons.num(w, 6 + kind), 0) << "weapon " << w << " shows an empty bonus";
      }
    }
  }
  for (size_t t = 0; t < traps.rows.size(); ++t) {
    EXPECT_TRUE(traps.num(t, 8) >= 1 && traps.num(t, 8) <= 3) << "trap " << t << " can be laid by nobody";
  }
  for (size_t g = 0; g < gens.rows.size(); ++g) {
    for (int c : {12, 15, 17, 19, 21, 23}) {
      EXPECT_TRUE(gens.num(g, c) >= 0 && gens.num(g, c) <= 200) << g;
    }
    for (int c = 36; c <= 42; ++c) {
      EXPECT_TRUE(gens.num(g, c) >= 0 && gens.num(g, c) <= 3) << g;
    }
  }
}

TEST(ContentTables, CardColumnsFitTheirUse) {
  Table cards = load_table("data\\trickdata1.txt", with_rows(kCardShape, 40));
  Table war = load_table("data\\trickdata2.txt", with_rows(kCardShape, 39));
  ASSERT_EQ(cards.rows.size(), 40u);
  // Target kinds by card: what the board's use flow asks the player to pick.
  const int kTarget[40] = {-1, -1, -1, -1, -1, 0, -1, 2, 2, 5, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1,
                           1,  1,  1,  1,  1,  3, 3,  3, 3, 3, 3, 1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (size_t c = 0; c < 40; ++c) {
    // Cards 6 and 32 to 37 are the ones not used on the board. The next two checks compare truth
    // values, so they work both ways: a board card with a type other than 0 fails, and so does one
    // of these seven with type 0.
    bool board_card = !(c == 6 || (c >= 32 && c <= 37));
    EXPECT_EQ(cards.num(c, 3) == 0, board_card) << "card " << c << " type";
    EXPECT_EQ(cards.num(c, 4) == -1, board_card) << "card " << c << " board use";
    EXPECT_EQ(cards.num(c, 5), kTarget[c]) << "card " << c << " target";
  }
  ASSERT_EQ(war.rows.size(), 39u);
  std::set<int> own_war;
  Table gens = load_table("data\\general.txt", kGeneralShape);
  // Column 26 of a general names a war card. All of them are gathered first, so that each
  // exclusive card below can be looked up among the cards that somebody owns.
  for (size_t g = 0; g < gens.rows.size(); ++g) own_war.insert(gens.num(g, 26));
  for (size_t c = 0; c < 39; ++c) {
    // The table is ordered by use: cards 0 to 15 have type 0, 16 to 30 type 1 and 31 to 38 type 2.
    // A card inserted in the middle would shift these bounds.
    int want = c < 16 ? 0 : c < 31 ? 1 : 2;  // duel, field war, siege
    EXPECT_EQ(war.num(c, 3), want) << "war card " << c;
    // An exclusive card nobody owns could never be played.
    if (war.num(c, 14) != 0) {
      EXPECT_TRUE(own_war.count(static_cast<int>(c))) << "war card " << c;
    }
  }
}

TEST(ContentTables, StageTablesHaveTheirColumnsAndAgree) {
  for (int s = 0; s < kStages; ++s) {
    SCOPED_TRACE("stage " + std::to_string(s));
    const std::string d = stage_dir("stagetxt", s);
    Table masters = load_table(d + "master.txt", {16, 1, 16, {}});
    Table gens = load_table(d + "general.txt", kGeneralShape);
    Table sites = load_table(d + "citystatic.txt", {5, 1, 64, {}});
    Table cities = load_table(d + "city.txt", {15, 1, 64, {{2, 8}}});
    Table pos = load_table(d + "masterpos.txt", {4, 1, 16, {}});
    // A minimum of 0 lets this table, the traps and the blueprints be empty, but the files
    // themselves must exist.
    Table methods = load_table(d + "mastermethod.txt", {21, 0, 16, {}});
    Table trapsof = load_table(d + "mastertrap.txt", {11, 0, 16, {}});
    Table prints = load_table(d + "masterblueprint.txt", {21, 0, 16, {}});
    load_table(stage_dir("stage", s) + "masterpos.txt", {4, 1, 4, {}});
    // A stage's own prices, where it has them, keep the layout of the item tables.
    const std::pair<const char*, TableShape> priced[] = {
        {"buildingdata.txt", kBuildingShape},
        {"weapondata.txt", {15, 42, 42, {{2, 8}, {15, 64}}}},
        {"trap.txt", {10, 24, 24, {{2, 8}, {10, 32}}}},
        {"trickdata1.txt", with_rows(kCardShape, 40)},
        {"trickdata2.txt", with_rows(kCardShape, 39)},
    };
    for (auto& [file, shape] : priced) {
      // These files are optional. A stage without one is not a failure, but one that is there must
      // have every row, not just the changed ones.
      if (exists(d + file)) load_table(d + file, shape);
    }
    // City c is row c in both tables, and the loops below read both with the same index, so
    // differing lengths must end the test here.
    ASSERT_EQ(cities.rows.size(), sites.rows.size());
    ASSERT_EQ(gens.rows.size(), 175u);

    std::set<int> defined, with_pos;
    int humans = 0;
    for (size_t r = 0; r < masters.rows.size(); ++r) {
      int m = masters.num(r, 1), own = masters.num(r, 5);
      ASSERT_TRUE(m >= 0 && m < 16);
      // The insert tells whether the number was new, so this line both collects the masters and
      // finds duplicates. The set is then the reference for every owner and master number in the
      // stage's other tables.
      EXPECT_TRUE(defined.insert(m).second) << "master " << m << " twice";
      // A master is counted when column 2 is 0 and column 3 is 1; a stage may have none or one of
      // these.
      humans += masters.num(r, 2) == 0 && masters.num(r, 3) == 1;
      ASSERT_TRUE(own >= 0 && own < 175);
      // The own general is a lord of his master, so that the party fill never adds him twice.
      EXPECT_EQ(gens.num(own, 5), 1) << "master " << m;
      EXPECT_EQ(gens.num(own, 7), m) << "master " << m;
    }
    EXPECT_LE(humans, 1);
    for (size_t r = 0; r < pos.rows.size(); ++r) with_pos.insert(pos.num(r, 1));
    for (int m : defined) {
      EXPECT_TRUE(with_pos.count(m)) << "master " << m << " has no start position";
    }

    for (const Table* t : {&methods, &trapsof, &prints}) {
      for (size_t r = 0; r < t->rows.size(); ++r) {
        EXPECT_TRUE(defined.count(t->num(r, 1))) << t->name;
        // A method row holds two lists of ten: columns 2 to 11 name cards of the first card table,
        // below 40, and columns 12 to 21 cards of the second, below 39. For traps and blueprints
        // the limit is settled before half is looked at, so the 99 has no effect.
        int half = t == &methods ? 10 : 99;
        for (int c = 2; c <= static_cast<int>(t->rows[r].size()); ++c) {
          int v = t->num(r, c);
          int limit = t == &trapsof ? 24 : t == &prints ? 47 : (c - 2 < half ? 40 : 39);
          EXPECT_TRUE(v >= -1 && v < limit) << t->name << " row " << r << " column " << c;
        }
      }
    }

    for (size_t c = 0; c < sites.rows.size(); ++c) {
      int slots = sites.num(c, 4), kind = sites.num(c, 5);
      EXPECT_TRUE(slots >= 0 && slots <= 3);
      // Gate cells exist for city kinds 0 and 3 only.
      if (slots > 0) {
        EXPECT_TRUE(kind == 0 || kind == 3) << "city " << c;
      }
      int owner = cities.num(c, 3);
      EXPECT_TRUE(owner == -1 || defined.count(owner)) << "city " << c << " owner " << owner;
      int dev = cities.num(c, 5);
      EXPECT_TRUE(dev >= 0 && dev <= 100000);
      // The division drops the remainder: a development of 10004 allows 2000 soldiers. The account
      // game's city lists are held to the same rule.
      EXPECT_LE(cities.num(c, 6), dev / 5) << "city " << c << " holds more soldiers than it can";
      for (int b = 8; b <= 10; ++b) {
        int kind_b = cities.num(c, b);
        EXPECT_TRUE(kind_b >= -1 && kind_b < 47);
        if (kind_b >= 0) {
          // Columns 8 to 10 are slots 0 to 2. With two slots, columns 8 and 9 may name a building,
          // while column 10 must stay at -1.
          EXPECT_LT(b - 8, slots) << "city " << c << " building beyond its slots";
        }
      }
      for (int k = 11; k <= 15; ++k) {
        int g = cities.num(c, k);
        // A negative number is an empty garrison place. The upper bound is then asserted, because
        // g is used as a row of the general table right after.
        if (g < 0) continue;
        ASSERT_LT(g, 175);
        // The garrison is recorded twice, in the city's row and in the general's. Here each listed
        // general must point back to this city and its owner; the loop over the generals checks
        // the other direction, so an edit has to change both files.
        EXPECT_EQ(gens.num(g, 7), owner) << "city " << c << " garrison " << g;
        EXPECT_EQ(gens.num(g, 8), static_cast<int>(c)) << "city " << c << " garrison " << g;
      }
    }
    for (size_t g = 0; g < gens.rows.size(); ++g) {
      int owner = gens.num(g, 7), place = gens.num(g, 8);
      EXPECT_TRUE(owner == -1 || owner == 16 || defined.count(owner)) << "general " << g;
      EXPECT_TRUE(place >= -3 && place < static_cast<int>(sites.rows.size())) << "general " << g;
      EXPECT_TRUE(gens.num(g, 9) >= -1 && gens.num(g, 9) < 42) << "general " << g;
      EXPECT_TRUE(gens.num(g, 10) >= -1 && gens.num(g, 10) < 35) << "general " << g;
      // Negative places are not city numbers and need no entry in a garrison. A place of 0 or more
      // is a row of the city table, whose five garrison columns must contain this general.
      if (place >= 0) {
        bool listed = false;
        for (int k = 11; k <= 15; ++k) listed |= cities.num(place, k) == static_cast<int>(g);
        EXPECT_TRUE(listed) << "general " << g << " stationed in city " << place << " but not in its garrison";
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Message files: the numbered lines the game shows, with the number of arguments each is given.

struct MessageFile {
  const char* name;
  // Only the listed lines have their arguments counted. The others still matter, since each takes
  // a number, and the test of wrapped texts reads them too.
  std::map<int, int> lines;  // line number -> arguments
};

// The lines of the stores, battles and gambles are listed as well.
const std::vector<MessageFile> kMessageFiles = {
    {"msg\\hx6v.msg",
     {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 1}, {5, 1}, {12, 1}, {13, 1}, {14, 2}, {15, 2}, {16, 2},
      {17, 1}, {19, 1}, {21, 2}, {22, 2}, {23, 2}, {24, 3}, {26, 2}, {27, 2}, {29, 0}, {30, 0},
      {32, 2},
      // the city screen, the battles' deaths and the gambles' gathering
      {6, 1}, {7, 1}, {9, 0}, {10, 0}, {20, 1}, {25, 1}, {28, 1}}},
    {"msg\\net.msg", {{0, 0}, {1, 2}, {3, 1}, {6, 0}, {10, 2}, {14, 0}}},
    {"msg\\method.msg",
     {{0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {8, 2},  {9, 1},  {10, 1}, {11, 2},
      {12, 3}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 1}, {18, 2}, {19, 3}, {20, 2}, {21, 2},
      {22, 2}, {23, 3}, {24, 2}, {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2}, {30, 2}, {31, 2},
      {32, 2}, {33, 2}, {34, 3}, {35, 2}, {36, 3}, {37, 2}, {38, 0}, {39, 0}, {40, 2}, {41, 2},
      {42, 1}, {43, 2}, {44, 2}, {45, 2}, {46, 2}, {47, 1}, {48, 2}, {49, 2}, {50, 3}, {51, 3},
      {52, 2}, {53, 1}, {54, 1}, {55, 1}, {56, 1}, {57, 1}, {59, 1}}},
    {"msg\\building.msg",
     {{14, 2}, {15, 2}, {16, 2}, {19, 2}, {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2}, {25, 2},
      {26, 3}, {30, 2}, {31, 2}, {32, 2}, {35, 2}, {36, 2}, {37, 2}, {38, 2}, {39, 2}, {40, 2},
      {42, 1}}},
    {"msg\\fight.msg",
     {{0, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 1}, {9, 2}, {10, 2}, {11, 2},
      {12, 2}, {13, 2}, {14, 2}, {15, 2}, {16, 1}, {17, 1}, {18, 3}, {19, 2}, {21, 2}}},
    {"msg\\ai.msg",
     {{0, 2},  {1, 2},  {2, 2},  {3, 2},  {4, 2},  {5, 2},  {6, 2},  {7, 2},  {8, 2},  {9, 1}, {10, 1},
      {11, 2}, {12, 3}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 1}, {18, 2}, {19, 2}, {20, 1}}},
    {"msg\\cheat.txt", {{0, 0}}},
};

TEST(ContentMessages, EveryNumberedLineExistsWithItsArguments) {
  for (const MessageFile& f : kMessageFiles) {
    ASSERT_TRUE(exists(f.name)) << f.name;
    Lines lines = meaningful_lines(f.name);
    for (auto [n, args] : f.lines) {
      // The numbers start at 0 and count meaningful lines, not lines of the file: a comment line
      // may be added freely, but a new text in the middle renumbers all that follow.
      ASSERT_LT(static_cast<size_t>(n), lines.size()) << f.name << " has no line " << n;
      Lines fields = bracket_fields(lines[n]);
      ASSERT_FALSE(fields.empty()) << f.name << " line " << n;
      // The count is compared exactly, since the caller passes a fixed number of arguments: a "%s"
      // too many would have nothing to show, and one too few would lose a name or an amount.
      EXPECT_EQ(count_args(fields[0]), args) << f.name << " line " << n << ": " << fields[0];
    }
  }
}

TEST(ContentMessages, WrappedTextsUseTwoByteCharactersOnly) {
  std::vector<std::string> files;
  for (const MessageFile& f : kMessageFiles) files.push_back(f.name);
  files.push_back("msg\\winlose.msg");
  for (const std::string& name : files) {
    Lines lines = meaningful_lines(name);
    for (size_t n = 0; n < lines.size(); ++n) {
      Lines fields = bracket_fields(lines[n]);
      ASSERT_FALSE(fields.empty()) << name << " line " << n;
      // The last field is the shown text: the only field in a plain message, and the one after the
      // key in winlose.msg.
      const std::string& text = fields.back();
      EXPECT_EQ(single_byte_in(text), "") << name << " line " << n << ": " << text;
      // An argument is at most 15 bytes and the built text at most 127.
      EXPECT_LE(text.size() + 13 * count_args(text), 127u) << name << " line " << n;
    }
  }
}

TEST(ContentMessages, StringTableHasEveryEntry) {
  Lines lines = meaningful_lines("msg\\str.ini");
  // Entries are found by position, so the count must be exact. It is asserted because fixed
  // entries up to 74 are read further down.
  ASSERT_EQ(lines.size(), 128u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].front() == '[' && lines[i].back() == ']') << i;
    // The two brackets are taken off, so the limit is on the text alone.
    EXPECT_LE(lines[i].size() - 2, 31u) << "entry " << i;
  }
  // The window title is cut to 15 bytes; a cut must not split a character.
  std::string title = lines[0].substr(1, lines[0].size() - 2);
  EXPECT_LE(title.size(), 15u);
  EXPECT_EQ(single_byte_in(title), "");
  // Entries shown as message formats take one argument.
  for (int i : {68, 69, 70, 72, 73, 74}) {
    EXPECT_EQ(count_args(lines[i]), 1) << "entry " << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Talk and key files

std::map<std::string, int> key_counts(const std::string& name, size_t fields_per_line) {
  // Callers look keys up with the map's operator, which adds a missing key with the count 0. A key
  // without lines therefore shows up as a failed check with its name, not as an exception.
  std::map<std::string, int> keys;
  for (const std::string& line : meaningful_lines(name)) {
    Lines f = bracket_fields(line);
    EXPECT_EQ(f.size(), fields_per_line) << name << ": " << line;
    // A line with the wrong number of fields is reported and not counted, so a key whose lines are
    // all malformed is also reported as missing.
    if (f.size() == fields_per_line) keys[f[0]]++;
  }
  return keys;
}

// Texts whose first character is a face digit 0-3 that the screen removes before showing.
void expect_face_lines(const std::string& name) {
  for (const std::string& line : meaningful_lines(name)) {
    Lines f = bracket_fields(line);
    // A fatal failure leaves this helper at the first bad line, and the calling test continues
    // with its next file.
    ASSERT_EQ(f.size(), 3u) << name << ": " << line;
    ASSERT_FALSE(f[2].empty());
    EXPECT_TRUE(f[2][0] >= '0' && f[2][0] <= '3') << name << ": " << line;
    // The face digit is a single byte itself, so the check for two-byte characters starts after
    // it.
    EXPECT_EQ(single_byte_in(f[2].substr(1)), "") << name << ": " << line;
  }
}

TEST(ContentTalk, EveryKeyTheGameAsksForHasLines) {
  std::set<int> personalities;
  Table gens = load_table("data\\general.txt", kGeneralShape);
  // Column 6 gives the personality. Taking the numbers from the table means that a general with a
  // new personality at once requires lines for it in the walk, field, siege and duel files.
  for (size_t g = 0; g < gens.rows.size(); ++g) personalities.insert(gens.num(g, 6));
  auto walkby = key_counts("talk\\walkbytalk.txt", 3);
  auto field = key_counts("talk\\fieldtalk.txt", 3);
  for (int p : personalities) {
    char key[16];
    // The number is padded to two digits, so personality 5 asks for "charge05". An unpadded key in
    // the file would not be found.
    std::snprintf(key, sizeof key, "charge%02d", p);
    EXPECT_GT(walkby[key], 0) << key;
    for (const char* word : {"Batk", "Bhold", "Settrap", "Intrap", "Nohp", "Win", "Lose", "Draw"}) {
      std::snprintf(key, sizeof key, "%s%02d", word, p);
      EXPECT_GT(field[key], 0) << key;
    }
  }
  expect_face_lines("talk\\walkbytalk.txt");
  expect_face_lines("talk\\fieldtalk.txt");
  expect_face_lines("talk\\hoteltalk.txt");
  expect_face_lines("talk\\racefieldtalk.txt");
  expect_face_lines("talk\\angertalk.txt");

  // Bubbles wrap their lines, and the kings' descriptions are drawn one character per row.
  for (const char* name : {"talk\\monthtalk.txt", "talk\\banktalk.txt", "talk\\booktalk.txt", "talk\\kongfutalk.txt",
                           "talk\\hospitaltalk.txt", "talk\\wstoretalk.txt", "talk\\mstoretalk.txt",
                           "talk\\tstoretalk.txt", "talk\\bstoretalk.txt", "one\\AllKing.TXT"}) {
    for (const std::string& line : meaningful_lines(name)) {
      EXPECT_EQ(single_byte_in(bracket_fields(line).back()), "") << name << ": " << line;
    }
  }
  auto month = key_counts("talk\\monthtalk.txt", 2);
  for (int m = 0; m < 16; ++m) {
    for (const char* word : {"win", "draw", "lose"}) {
      // These keys are not padded, unlike those with a personality: the sixteen numbers run from
      // "win0" to "win15".
      EXPECT_GT(month[word + std::to_string(m)], 0) << word << m;
    }
  }
  auto winlose = key_counts("msg\\winlose.msg", 2);
  EXPECT_GT(winlose["die"], 0);
  EXPECT_GT(winlose["win"], 0);

  // Field-war charges: key 10 with the general's number.
  std::set<int> charging;
  for (const std::string& line : meaningful_lines("talk\\angertalk.txt")) {
    Lines f = bracket_fields(line);
    // The second field is the general's number. A set is filled, so several lines for one general
    // count once and can't make up for a general without any.
    if (f.size() == 3 && f[0] == "10") charging.insert(std::atoi(f[1].c_str()));
  }
  EXPECT_EQ(charging.size(), 175u);

  // The siege's lines: every key by every personality, each fitting a 64-byte talk buffer.
  auto siege = key_counts("citywarpics\\citytalk.txt", 3);
  for (int p : personalities) {
    for (const char* word : {"Batk", "Bhold", "attack", "defend", "win", "lose"}) {
      char key[16];
      std::snprintf(key, sizeof key, "%s%02d", word, p);
      EXPECT_GT(siege[key], 0) << key;
    }
  }
  expect_face_lines("citywarpics\\citytalk.txt");
  // The duel's lines (no face: the duel shows none) and its 55 special attacks.
  auto duel = key_counts("fight\\fighttalk.txt", 3);
  for (int p : personalities) {
    for (const char* word : {"Before", "Win", "Die", "Run"}) {
      char key[16];
      std::snprintf(key, sizeof key, "%s%02d", word, p);
      EXPECT_GT(duel[key], 0) << key;
    }
  }
  const std::vector<std::string> attacks = meaningful_lines("fight\\sattack.txt");
  EXPECT_EQ(attacks.size(), 55u);
  for (const std::string& line : attacks) {
    // These rows are split at commas like a table, but f is a plain list counted from 0: f[1] is
    // the second column, where Table::num would call it 2.
    const Lines f = table_columns(line);
    ASSERT_EQ(f.size(), 5u) << line;
    EXPECT_LE(f[1].size(), 11u) << line;
    EXPECT_EQ(single_byte_in(f[1]), "") << line;
    EXPECT_TRUE(std::atoi(f[2].c_str()) >= 0 && std::atoi(f[2].c_str()) <= 9) << line;
    EXPECT_GT(std::atoi(f[3].c_str()), 0) << line;
    EXPECT_GT(std::atoi(f[4].c_str()), 0) << line;
  }
  for (const char* name : {"citywarpics\\citytalk.txt", "talk\\angertalk.txt", "talk\\fieldtalk.txt"}) {
    for (const std::string& line : meaningful_lines(name)) {
      // The strict limit leaves a byte for the closing NUL in the 64. The face digit at the front
      // is part of the measured text.
      EXPECT_LT(bracket_fields(line).back().size(), 64u) << name << ": " << line;
    }
  }
  auto anger = key_counts("talk\\angertalk.txt", 3);
  for (int k = 0; k < 350; ++k) {
    char key[8];
    // Keys 000 to 349 are compared as text, so the charge lines above, whose key is "10", don't
    // count for "010".
    std::snprintf(key, sizeof key, "%03d", k);
    EXPECT_GT(anger[key], 0) << key;
  }

  // Store lines have two fields, a key and a text. The talks in the next list have three, and
  // key_counts is told so, because a line with another number of fields is an error.
  const std::vector<std::pair<std::string, std::vector<std::string>>> stores = {
      {"talk\\wstoretalk.txt", {"welcome", "buy", "sell", "go", "nomoney", "enough", "other"}},
      {"talk\\mstoretalk.txt", {"welcome", "buy", "sell", "other", "nomoney", "go", "full"}},
      {"talk\\tstoretalk.txt", {"welcome", "buy", "sell", "other", "nomoney", "go", "full"}},
      {"talk\\bstoretalk.txt", {"welcome", "buy", "sell", "other", "nomoney", "go", "full"}},
  };
  for (auto& [name, keys] : stores) {
    auto have = key_counts(name, 2);
    for (auto& k : keys) {
      EXPECT_GT(have[k], 0) << name << " " << k;
    }
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> talks = {
      {"talk\\banktalk.txt", {"welcome", "leave", "deposit", "withdraw", "takeall"}},
      {"talk\\booktalk.txt", {"welcome", "1prompt", "2prompt", "nomoney", "function", "leave", "nohp"}},
      {"talk\\kongfutalk.txt", {"welcome", "1prompt", "2prompt", "nomoney", "function", "leave", "nohp"}},
      {"talk\\hospitaltalk.txt", {"welcome", "1prompt", "2prompt", "nomoney", "leave", "1function", "3function"}},
      {"talk\\hoteltalk.txt",
       {"1friendship", "2friendship", "3friendship", "4friendship", "1nomoney", "2nomoney", "1employ",
        "2employ", "3employ", "1miss", "2miss", "3miss"}},
  };
  for (auto& [name, keys] : talks) {
    auto have = key_counts(name, 3);
    for (auto& k : keys) {
      EXPECT_GT(have[k], 0) << name << " " << k;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Stage key files and the free-game texts

// The value of a key as the stage reader finds it: the first line whose first field starts with
// the key, the text after the key and one separator byte, without the line's last byte.
std::vector<std::string> stage_values(const Lines& lines, const std::string& key) {
  // Every matching line is returned in file order, so a test can demand exactly one value and
  // notice a key given twice; element 0 is the first line found.
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    Lines f = bracket_fields(line);
    // The comparison is by prefix, so a key that begins with another key would match both. A field
    // that ends right after the key is skipped, since it has no separator and no value to cut out.
    if (f.empty() || f[0].compare(0, key.size(), key) != 0 || f[0].size() <= key.size()) continue;
    // For "[Mode=3]" the key is found at 1, so at is 1 + 4 + 1 = 6, and the 8 - 1 - 6 = 1 byte
    // from there is "3". The separator is stepped over without a look at which character it is.
    size_t at = line.find(key) + key.size() + 1;
    out.push_back(line.substr(at, line.size() - 1 - at));
  }
  return out;
}

std::vector<int> ints(const std::string& s) {
  std::vector<int> v;
  // The brackets are put back because table_columns strips the first and last byte. "3,12" gives 3
  // and 12, while an empty text gives one column that fails the integer check.
  for (const std::string& c : table_columns("[" + s + "]")) {
    EXPECT_TRUE(is_int(c)) << s;
    v.push_back(std::atoi(c.c_str()));
  }
  return v;
}

TEST(ContentStages, EveryStageHasItsKeys) {
  for (int s = 0; s < kStages; ++s) {
    SCOPED_TRACE("stage " + std::to_string(s));
    std::string name = stage_dir("stage", s) + "stage.txt";
    ASSERT_TRUE(exists(name));
    Lines lines = meaningful_lines(name);
    for (const char* key : {"xMap", "Mode", "StartDate", "Condition", "NextSNo", "StageName"}) {
      // Exactly one is wanted: none would leave the key without a value, and two would make it
      // depend on the order of the lines.
      EXPECT_EQ(stage_values(lines, key).size(), 1u) << key;
    }
    auto map = stage_values(lines, "xMap");
    ASSERT_FALSE(map.empty());
    int m = std::atoi(map[0].c_str());
    EXPECT_TRUE(m >= 0 && m <= 12);
    auto stage_name = stage_values(lines, "StageName");
    ASSERT_FALSE(stage_name.empty());
    EXPECT_LE(stage_name[0].size(), 15u);
    EXPECT_EQ(single_byte_in(stage_name[0]), "");
    EXPECT_EQ(ints(stage_values(lines, "StartDate")[0]).size(), 2u);
    std::vector<int> cond = ints(stage_values(lines, "Condition")[0]);
    ASSERT_EQ(cond.size(), 2u);
    EXPECT_TRUE(cond[0] >= 0 && cond[0] <= 7);
    // The free maps have passed the checks common to all stages; what follows holds for stages 0
    // to 38 only.
    if (s >= kStoryStages) continue;

    // The story runs thirteen stages per master, the last one ending the run.
    int next = std::atoi(stage_values(lines, "NextSNo")[0].c_str());
    // Stages 12, 25 and 38 close a run and must give -1. Any other leads to the next number, for
    // example 13 to 14.
    EXPECT_EQ(next, s % 13 == 12 ? -1 : s + 1);
    // These three kinds of condition also need a Mission text; for the others its absence is not
    // an error.
    if (cond[0] == 0 || cond[0] == 1 || cond[0] == 5) {
      EXPECT_EQ(stage_values(lines, "Mission").size(), 1u);
    }
    // No stage may be won before its first turn.
    Table masters = load_table(stage_dir("stagetxt", s) + "master.txt", {16, 1, 16, {}});
    Table cities = load_table(stage_dir("stagetxt", s) + "city.txt", {15, 1, 64, {{2, 8}}});
    int human = -1;
    size_t human_row = 0;
    for (size_t r = 0; r < masters.rows.size(); ++r) {
      // The row is kept next to the master's number because the two need not be equal: the number
      // is compared with owners, the row is used to read his starting values.
      if (masters.num(r, 2) == 0) human = masters.num(r, 1), human_row = r;
    }
    ASSERT_GE(human, 0) << "a story stage needs the player's master";
    int human_cities = 0;
    for (size_t c = 0; c < cities.rows.size(); ++c) human_cities += cities.num(c, 3) == human;
    // For kinds 2, 3, 4 and 6 the goal must lie strictly above what the player starts with: with
    // three cities at the start, kind 3 needs a goal of 4 or more. Kinds 5 and 7 have no starting
    // value checked here.
    switch (cond[0]) {
      case 0: {
        bool found = false;
        for (size_t r = 0; r < masters.rows.size(); ++r) found |= masters.num(r, 1) == cond[1];
        EXPECT_TRUE(found) << "the master to defeat is not in the stage";
        EXPECT_NE(cond[1], human);
        break;
      }
      case 1:
        // The second number is a row of the city table for this kind, so its range is asserted
        // before the owner is read.
        ASSERT_TRUE(cond[1] >= 0 && cond[1] < static_cast<int>(cities.rows.size()));
        EXPECT_NE(cities.num(cond[1], 3), human) << "the city to take is the player's already";
        break;
      case 2: EXPECT_GT(cond[1], masters.num(human_row, 6)); break;
      case 3: EXPECT_GT(cond[1], human_cities); break;
      case 4: EXPECT_GT(cond[1], masters.num(human_row, 8)); break;
      case 6: EXPECT_GT(cond[1], masters.num(human_row, 9)); break;
      default: break;
    }
    for (const char* key : {"TitlePNo", "TitlePos", "EndPNo", "EndPos", "Wordspeed", "Scrspeed"}) {
      EXPECT_EQ(stage_values(lines, key).size(), 1u) << key;
    }
    for (const char* key : {"TitleText", "EndText"}) {
      size_t n = stage_values(lines, key).size();
      // At least one line of text is needed and no more than 20 are accepted, for the title and
      // for the ending alike.
      EXPECT_TRUE(n >= 1 && n <= 20) << key;
    }
    EXPECT_GT(std::atoi(stage_values(lines, "Wordspeed")[0].c_str()), 0);
    EXPECT_EQ(ints(stage_values(lines, "TitlePos")[0]).size(), 2u);
  }
}

// Little-endian words of a board map file: the 88-byte header, the object count and 44-byte
// objects, then 12-byte cells.
int32_t word_at(const std::string& b, size_t offset) {
  // Reading past the end gives -1, which the road check below takes for a cell without road. A
  // file cut short thus fails its checks and is never read beyond its last byte.
  if (offset + 4 > b.size()) return -1;
  // Each byte is made unsigned first; otherwise a byte of 0x80 or more would be extended with its
  // sign and spoil the higher bytes.
  return static_cast<int32_t>(static_cast<uint8_t>(b[offset]) | static_cast<uint8_t>(b[offset + 1]) << 8 |
                              static_cast<uint8_t>(b[offset + 2]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[offset + 3])) << 24);
}

TEST(ContentStages, CitiesAndStartsLieWhereTheBoardHasThem) {
  int checked = 0;
  for (int s = 0; s < kStages; ++s) {
    Lines keys = meaningful_lines(stage_dir("stage", s) + "stage.txt");
    auto map = stage_values(keys, "xMap");
    ASSERT_FALSE(map.empty());
    char name[40];
    std::snprintf(name, sizeof name, "map\\data\\%03d_map%03d.dat", s, std::atoi(map[0].c_str()));
    // A stage without a board file is passed over, so a green result alone doesn't mean that all
    // were compared. The count printed at the end tells how many were.
    if (!exists(name)) continue;  // a board still to be drawn
    SCOPED_TRACE(std::string(name));
    ++checked;
    std::string b = lrtest::read_file(game_path(name));
    int width = word_at(b, 0), height = word_at(b, 4), objects = word_at(b, 88);
    // These values come straight from the file and drive the loop and the offsets below, so they
    // are bounded before use.
    ASSERT_TRUE(width > 0 && height > 0 && objects >= 0 && objects <= 256);
    // Multisets keep repeats, so two cities placed on one cell by mistake are not taken for a
    // single one.
    std::multiset<int> board_cities, site_cities;
    for (int k = 0; k < objects; ++k) {
      // Objects start at byte 92, after the 88-byte header and the 4-byte count. An object whose
      // first word is 0 is a city, and its third word, 8 bytes in, is its cell: for object 2 these
      // lie at 180 and 188.
      if (word_at(b, 92 + 44 * k) == 0) board_cities.insert(word_at(b, 92 + 44 * k + 8));
    }
    Table sites = load_table(stage_dir("stagetxt", s) + "citystatic.txt", {5, 1, 64, {}});
    // Cells are numbered row by row, so a site at column 4, row 5 of a board 16 wide is 4 + 5 * 16
    // = 84. The order of the sites doesn't matter to the comparison.
    for (size_t c = 0; c < sites.rows.size(); ++c) site_cities.insert(sites.num(c, 2) + sites.num(c, 3) * width);
    EXPECT_EQ(site_cities, board_cities) << "the stage's city sites differ from the board's cities";
    size_t cells = 92 + 44 * static_cast<size_t>(objects);
    auto road = [&](int x, int y) {
      // The limits come first because a column beyond the width would otherwise read a cell of the
      // next row. On the board, a first word of -1 marks a cell that is not road.
      return x >= 0 && y >= 0 && x < width && y < height && word_at(b, cells + 12 * (x + y * width)) != -1;
    };
    for (const std::string& file : {stage_dir("stagetxt", s) + "masterpos.txt", stage_dir("stage", s) + "masterpos.txt"}) {
      Table pos = load_table(file, {4, 1, 16, {}});
      for (size_t r = 0; r < pos.rows.size(); ++r) {
        EXPECT_TRUE(road(pos.num(r, 2), pos.num(r, 3))) << file << " row " << r << " starts off the road";
      }
    }
  }
  std::printf("%d stages checked against their board\n", checked);
}

TEST(ContentStages, GateTablesNameRealCities) {
  for (int s = 0; s < kStages; ++s) {
    std::string name = stage_dir("stage", s) + "openroadcity.txt";
    // The gate table is optional, and stages without one have nothing to check.
    if (!exists(name)) continue;
    Table gates = load_table(name, {4, 1, 16, {}});
    Table sites = load_table(stage_dir("stagetxt", s) + "citystatic.txt", {5, 1, 64, {}});
    for (size_t r = 0; r < gates.rows.size(); ++r) {
      int city = gates.num(r, 2), building = gates.num(r, 4);
      // A value of -1 is accepted for the city and for the building; anything else must be a row
      // of its table.
      EXPECT_TRUE(city >= -1 && city < static_cast<int>(sites.rows.size())) << name;
      EXPECT_TRUE(building >= -1 && building < 47) << name;
      EXPECT_GT(gates.num(r, 3), 0) << name;
    }
  }
}

// An account game plays a free map's stage; its computer master starts with the cities listed for
// that stage: real cities of the map, each once, with soldiers the city can hold, a garrison of one
// to five generals and buildings only in the city's slots.
TEST(ContentStages, AccountGameComputerCitiesFitTheirStage) {
  for (int s = kStoryStages; s < kStages; ++s) {
    char name[40];
    // The stage is padded to four digits here and the file lies directly in the stage folder:
    // stage 39 reads "stage\0039npccity.txt".
    std::snprintf(name, sizeof name, "stage\\%04dnpccity.txt", s);
    SCOPED_TRACE(name);
    Table listed = load_table(name, {6, 1, 64, {}});
    Table sites = load_table(stage_dir("stagetxt", s) + "citystatic.txt", {5, 1, 64, {}});
    Table cities = load_table(stage_dir("stagetxt", s) + "city.txt", {15, 1, 64, {{2, 8}}});
    ASSERT_EQ(cities.rows.size(), sites.rows.size());
    std::set<int> seen;
    for (size_t r = 0; r < listed.rows.size(); ++r) {
      const int c = listed.num(r, 1), soldiers = listed.num(r, 2), generals = listed.num(r, 3);
      ASSERT_TRUE(c >= 0 && c < static_cast<int>(sites.rows.size())) << "row " << r << ": no city " << c;
      EXPECT_TRUE(seen.insert(c).second) << "city " << c << " listed twice";
      // The limit uses the development from the stage's own city table, the same fifth that bounds
      // the soldiers there. Lowering a city's development can therefore break this list too.
      EXPECT_TRUE(soldiers > 0 && soldiers <= cities.num(c, 5) / 5) << "city " << c << " soldiers " << soldiers;
      EXPECT_TRUE(generals >= 1 && generals <= 5) << "city " << c << " generals " << generals;
      std::set<int> built;
      for (int k = 0; k < 3; ++k) {
        const int b = listed.num(r, 4 + k);
        EXPECT_TRUE(b >= -1 && b < 47) << "city " << c << " building " << b;
        if (b < 0) continue;
        // Columns 4 to 6 are slots 0 to 2, so a city with one slot may have a building in column 4
        // only.
        EXPECT_LT(k, sites.num(c, 4)) << "city " << c << " building beyond its slots";
        EXPECT_TRUE(built.insert(b).second) << "city " << c << " building " << b << " twice";
      }
    }
  }
}

TEST(ContentStages, FreeGameTextsAndOverviews) {
  for (int m = 0; m <= 12; ++m) {
    // The number follows a fixed "Map0" without padding: map 3 is Map03.txt and map 12 is
    // Map012.txt. The map views further down are padded to three digits, mapview003 and
    // mapview012, so the two names can't be built alike.
    std::string name = "one\\Map0" + std::to_string(m) + ".txt";
    ASSERT_TRUE(exists(name)) << name;
    int wins = 0, notices = 0;
    std::set<std::string> keys;
    for (const std::string& line : meaningful_lines(name)) {
      Lines f = bracket_fields(line);
      ASSERT_FALSE(f.empty());
      if (f[0] == "win") {
        ASSERT_EQ(f.size(), 5u) << line;
        EXPECT_TRUE(is_int(f[1]) && is_int(f[2]) && is_int(f[3])) << line;
        ++wins;
      } else if (f[0] == "notice") {
        ASSERT_EQ(f.size(), 3u) << line;
        ++notices;
      } else {
        // The part before the first comma is the key, so "size,2" is kept as "size". The set is
        // compared as a whole after the loop, and an unknown or misspelt key fails just as a
        // missing one does.
        keys.insert(f[0].substr(0, f[0].find(',')));
      }
    }
    EXPECT_TRUE(wins >= 1 && wins <= 5) << name;
    EXPECT_LE(notices, 5) << name;
    EXPECT_EQ(keys, (std::set<std::string>{"castle", "neutral", "size"})) << name;
    Lines view = meaningful_lines("map\\data\\mapview0" + std::string(m < 10 ? "0" : "") + std::to_string(m) + ".txt");
    EXPECT_GE(view.size(), 3u) << "map view " << m;
  }
  EXPECT_EQ(meaningful_lines("one\\AllKing.TXT").size(), 7u);
}

TEST(ContentEvents, EventTablesCoverEveryKindTheyDraw) {
  Table normal = load_table("event\\nevent.txt", {12, 1, 1000, {{12, 128}}});
  std::set<std::pair<int, int>> have;
  for (size_t r = 0; r < normal.rows.size(); ++r) {
    int cls = normal.num(r, 2), kind = normal.num(r, 3);
    // Class and kind are stored as a pair, because the same kind can be needed in one class and
    // not in another: kind 14 is wanted in class 0 but not in class 1.
    have.insert({cls, kind});
    for (int c = 7; c <= 10; ++c) EXPECT_GE(normal.num(r, c), 0) << "event " << r;  // divisions are unsigned
    EXPECT_EQ(single_byte_in(normal.text(r, 12)), "") << "event " << r;
    // Arguments per kind: amount; general and amount; city and amount; item names.
    int args = kind <= 3 || kind == 5 || kind == 6 || kind == 21 ? 1
               : kind == 4 || kind == 16                          ? 0
               : kind == 17                                       ? 1
                                                                  : 2;
    EXPECT_EQ(count_args(normal.text(r, 12)), args) << "event " << r << " kind " << kind;
  }
  std::vector<std::pair<int, int>> needed = {{2, 0}, {2, 1}};
  for (int k : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21}) needed.push_back({1, k});
  for (int k : {2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 19, 20}) needed.push_back({0, k});
  for (auto ck : needed) {
    // At least one event is needed for each pair. Pairs outside the list are allowed and pass
    // without notice.
    EXPECT_TRUE(have.count(ck)) << "class " << ck.first << " kind " << ck.second;
  }

  Table personal = load_table("event\\pevent.txt", {11, 1, 1000, {{11, 128}}});
  std::set<int> types;
  for (size_t r = 0; r < personal.rows.size(); ++r) {
    int type = personal.num(r, 3), rule = personal.num(r, 5);
    types.insert(type);
    EXPECT_TRUE(rule >= 0 && rule <= 5) << "event " << r;
    // Types 0, 9 and 10 take three arguments, the rest two. The text is compared with this number
    // exactly, so changing an event's type may require a new text.
    int args = type == 0 || type == 9 || type == 10 ? 3 : 2;
    EXPECT_EQ(single_byte_in(personal.text(r, 11)), "") << "personal event " << r;
    for (int c = 6; c <= 9; ++c) {
      EXPECT_GE(personal.num(r, c), 0) << "personal event " << r;
    }
    EXPECT_EQ(count_args(personal.text(r, 11)), args) << "personal event " << r;
  }
  for (int t = 0; t <= 10; ++t) {
    // Each type from 0 to 10 must have at least one event, so removing the last one of a type
    // fails here.
    EXPECT_TRUE(types.count(t)) << "personal event type " << t;
  }
}

}  // namespace
