/*
 * Turns a line-based text description of a board into the map records, or into a list of
 * everything found wrong with it. BuildBoardMap reads the text line by line and hands each one to
 * a Builder handler, while a shared Reader gathers faults and remembers that one occurred. The
 * size has to come first, then the used area, then the grid, since roads, cities and venues are
 * checked against the grid. Once the lines are read without fault, the whole board is checked,
 * road codes and signs are derived and the view header is filled in. The caller's result is
 * replaced only on success; the last functions turn it into file contents and list the cells of
 * the drawing window.
 */
#include "tools/mapbuild/map_build.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace mapbuild {

namespace {

// The position in this list is the venue kind and goes into the object's frame number, so
// reordering or inserting a name changes the picture of every venue after it.
const char* const kVenueNames[] = {"dice",     "race",  "weapon", "method", "trap",   "building", "hospital",
                                   "skill",    "book",  "hotel",  "bank",   "event1", "event2",   "draft"};
constexpr int kVenueKinds = 14;
// The index is the direction number used in the sign codes, and the kDx/kDy tables below follow
// the same order: down is y + 1, left x - 1, up y - 1, right x + 1.
const char* const kDirNames[] = {"down", "left", "up", "right"};

// One description being read: its words per line, and the faults found so far.
struct Reader {
  std::ostringstream faults;
  // Counts from 1 while lines are read; checks of the whole board set it to 0 so that the fault is
  // reported for the board and not for the last line.
  int line = 0;
  // Never reset. Handlers that test it before storing therefore also store nothing after a fault
  // on an earlier line, but they still report their own faults.
  bool failed = false;

  void fault(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // Longer messages are cut to 255 characters.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (line > 0) faults << "line " << line << ": ";
    else faults << "board: ";
    faults << text << "\n";
    failed = true;
  }
};

// The whole word must be a decimal number: "12x" fails because parsing stops at the x. Values too
// large for long are clamped by strtol and then fail the range test. On failure *out keeps its old
// value.
bool ParseInt(const std::string& word, int* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (*end != 0 || v < -1000000 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

// Accepts a name or a digit 0..3, and returns -1 for anything else.
int ParseDirection(const std::string& word) {
  for (int d = 0; d < 4; ++d)
    if (word == kDirNames[d]) return d;
  int d;
  return ParseInt(word, &d) && d >= 0 && d < 4 ? d : -1;
}

struct Builder {
  Builder(Reader& reader, BoardMapBuild& map) : r(reader), m(map) {}
  Reader& r;
  BoardMapBuild& m;
  // Per-cell description parts, combined into road codes at the end.
  std::vector<int> sign, link, warp, gate;
  bool sized = false, gridRead = false;
  // -1 means that no camera was given; finish then uses the first road cell.
  int cameraX = -1, cameraY = -1;

  int width() const { return m.header.width; }
  // Rows are h.width apart even when fewer columns are used, so narrowing the used area does not
  // move any cell.
  int cell(int x, int y) const { return y * width() + x; }
  bool inUsed(int x, int y) const { return x >= 0 && y >= 0 && x < m.header.columns && y < m.header.rows; }
  // False outside the used area, so callers can probe neighbours of edge cells without a bounds
  // test, and may index a cell once this has returned true.
  bool isRoad(int x, int y) const {
    if (!inUsed(x, y)) return false;
    const Terrain t = m.terrain[cell(x, y)];
    return t == Terrain::Road || t == Terrain::Free1 || t == Terrain::Free2;
  }

  bool needSize() {
    if (!sized) r.fault("\"size\" must come first");
    return sized;
  }

  // Reads the words at `at` and `at + 1`. With `road` set, the cell must also be a road of a grid
  // already read. *x and *y are to be used only when this returns true.
  bool cellArgs(const std::vector<std::string>& w, size_t at, int* x, int* y, bool road) {
    if (w.size() < at + 2 || !ParseInt(w[at], x) || !ParseInt(w[at + 1], y)) {
      r.fault("expected a cell \"x y\"");
      return false;
    }
    if (!inUsed(*x, *y)) {
      r.fault("cell (%d, %d) lies outside the used columns and rows", *x, *y);
      return false;
    }
    if (road && !gridRead) {
      r.fault("roads are described by \"grid\" first");
      return false;
    }
    if (road && !isRoad(*x, *y)) {
      r.fault("cell (%d, %d) is no road", *x, *y);
      return false;
    }
    return true;
  }

  void size(const std::vector<std::string>& w) {
    int wd, ht;
    if (sized || w.size() != 3 || !ParseInt(w[1], &wd) || !ParseInt(w[2], &ht)) {
      r.fault("\"size WIDTH HEIGHT\" once");
      return;
    }
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32.
    // The width can then be stored exactly as a shift as well.
    if (wd < 1 || wd > kMaxMapSide || (wd & (wd - 1)) != 0) r.fault("width %d is not a power of two up to 256", wd);
    if (ht < 1 || ht > kMaxMapSide) r.fault("height %d outside 1..256", ht);
    if (r.failed) return;
    sized = true;
    MapHeader& h = m.header;
    h.width = wd;
    h.height = ht;
    while ((1 << h.widthShift) < wd) ++h.widthShift;
    // The whole map counts as used until a "used" line narrows it.
    h.columns = wd;
    h.rows = ht;
    const size_t n = static_cast<size_t>(wd) * ht;
    m.cells.assign(n, MapCellRecord{-1, -1, -1});
    m.terrain.assign(n, Terrain::Grass);
    m.area.assign(n, -1);
    // For signs and gates -1 means none, because direction 0 and gate 0 are real values; links and
    // warps are numbered from 1, so 0 is free to mean none.
    sign.assign(n, -1);
    link.assign(n, 0);
    warp.assign(n, 0);
    gate.assign(n, -1);
  }

  void used(const std::vector<std::string>& w) {
    int c, rows;
    if (!needSize()) return;
    // Refused after the grid, because the grid rows were measured against the old columns and
    // rows.
    if (gridRead || w.size() != 3 || !ParseInt(w[1], &c) || !ParseInt(w[2], &rows)) {
      r.fault("\"used COLUMNS ROWS\" before the grid");
      return;
    }
    if (c < 1 || c > width() || rows < 1 || rows > m.header.height) {
      r.fault("used area %d x %d does not fit the map", c, rows);
      return;
    }
    m.header.columns = c;
    m.header.rows = rows;
  }

  // A row shorter than the used columns leaves its remaining cells as the grass set by size().
  void gridLine(int row, const std::string& text) {
    if (static_cast<int>(text.size()) > m.header.columns) {
      r.fault("grid row %d is longer than %d columns", row, m.header.columns);
      return;
    }
    for (size_t x = 0; x < text.size(); ++x) {
      const char ch = text[x] == ' ' ? '.' : text[x];
      // The Terrain values are these characters themselves, as the cast below shows, so this set
      // and the enum must change together.
      if (!std::strchr(".#+*~TM", ch)) {
        r.fault("unknown grid character '%c'", ch);
        continue;
      }
      m.terrain[cell(static_cast<int>(x), row)] = static_cast<Terrain>(ch);
    }
  }

  // Only the direction word is checked here. Whether it leads onto a road is left to finish, since
  // links and gates may be described later.
  void signAt(const std::vector<std::string>& w) {
    int x, y;
    if (!needSize() || !cellArgs(w, 1, &x, &y, true)) return;
    const int d = w.size() == 4 ? ParseDirection(w[3]) : -1;
    if (d < 0) {
      r.fault("\"sign X Y DIRECTION\" (down, left, up, right)");
      return;
    }
    if (sign[cell(x, y)] != -1) r.fault("cell (%d, %d) has a sign already", x, y);
    sign[cell(x, y)] = d;
  }

  // Serves both links and warps; `ids` is the table to fill. Each number joins exactly two cells,
  // and is limited to 1..9 because it takes one decimal digit of the road code.
  void pair(const std::vector<std::string>& w, std::vector<int>& ids, const char* what) {
    int id, x1, y1, x2, y2;
    if (!needSize()) return;
    if (w.size() != 6 || !ParseInt(w[1], &id) || id < 1 || id > 9) {
      r.fault("\"%s ID X1 Y1 X2 Y2\" with ID 1..9", what);
      return;
    }
    if (!cellArgs(w, 2, &x1, &y1, true) || !cellArgs(w, 4, &x2, &y2, true)) return;
    if (std::count(ids.begin(), ids.end(), id)) r.fault("%s %d is used twice", what, id);
    if (x1 == x2 && y1 == y2) r.fault("%s %d joins a cell to itself", what, id);
    if (ids[cell(x1, y1)] || ids[cell(x2, y2)]) r.fault("a cell of %s %d is in another %s", what, id, what);
    // The three checks above run together so that one pass reports them all; nothing is stored if
    // any failed.
    if (r.failed) return;
    ids[cell(x1, y1)] = id;
    ids[cell(x2, y2)] = id;
  }

  void gateAt(const std::vector<std::string>& w) {
    int id, x, y;
    if (!needSize()) return;
    // The keyword, the number and whole x y pairs always make an even count of words, at least
    // four.
    if (w.size() < 4 || w.size() % 2 != 0 || !ParseInt(w[1], &id) || id < 0) {
      r.fault("\"gate NUMBER X Y [X Y]...\"");
      return;
    }
    for (size_t at = 2; at + 1 < w.size(); at += 2) {
      if (!cellArgs(w, at, &x, &y, true)) return;
      if (gate[cell(x, y)] != -1) {
        r.fault("cell (%d, %d) is closed twice", x, y);
        return;
      }
      gate[cell(x, y)] = id;
      // A gate cell also gets an object of its own. If the cell is taken, addObject records the
      // fault, so its result is not needed here.
      addObject(kObjGate, 0, x, y, 1);
    }
  }

  // Marks an area of columns x rows ending at (x, y) for object index `object`.
  bool claimArea(int x, int y, int columns, int rows, int object, const char* what) {
    // The area grows left and up from (x, y), its lower right cell: 2 x 2 at (10, 6) covers
    // columns 9..10 and rows 5..6. All cells are tested before any is marked, so an area that does
    // not fit leaves no partial marks.
    for (int j = 0; j < columns; ++j) {
      for (int i = 0; i < rows; ++i) {
        const int cx = x - j, cy = y - i;
        if (!inUsed(cx, cy)) {
          r.fault("%s area reaches (%d, %d) outside the used area", what, cx, cy);
          return false;
        }
        if (isRoad(cx, cy)) {
          r.fault("%s area covers the road at (%d, %d)", what, cx, cy);
          return false;
        }
        if (m.terrain[cell(cx, cy)] != Terrain::Grass) {
          r.fault("%s area covers water, a tree or a hill at (%d, %d)", what, cx, cy);
          return false;
        }
        if (m.area[cell(cx, cy)] != -1) {
          r.fault("%s area overlaps another area at (%d, %d)", what, cx, cy);
          return false;
        }
      }
    }
    // Only the four straight neighbours count, not diagonals. Without a grid there is no road to
    // border, so cities and venues have to follow it.
    bool bordered = false;
    for (int j = 0; j < columns; ++j) {
      for (int i = 0; i < rows; ++i) {
        const int cx = x - j, cy = y - i;
        m.area[cell(cx, cy)] = object;
        bordered = bordered || isRoad(cx - 1, cy) || isRoad(cx + 1, cy) || isRoad(cx, cy - 1) || isRoad(cx, cy + 1);
      }
    }
    if (!bordered) r.fault("%s at (%d, %d) borders no road, so no piece can stop there", what, x, y);
    return bordered;
  }

  // Returns the index of the new object, or -1 if its cell is taken. Areas keep this index, so
  // objects may only be appended, never removed or sorted.
  int addObject(int kind, int frame, int x, int y, int size) {
    for (const MapObjectRecord& o : m.objects) {
      if (o.cell == cell(x, y)) {
        r.fault("two objects stand on (%d, %d)", x, y);
        return -1;
      }
    }
    MapObjectRecord o{};
    o.kind = kind;
    o.frame = frame;
    o.cell = cell(x, y);
    o.size = size;
    // The default for cities, venues, gates and signs; object() replaces it with its own value.
    o.interval = 100;
    m.objects.push_back(o);
    return static_cast<int>(m.objects.size()) - 1;
  }

  void city(const std::vector<std::string>& w) {
    CitySite c{};
    int frame = 0;
    if (!needSize()) return;
    if (w.size() < 7 || w.size() > 8 || !ParseInt(w[1], &c.id) || !ParseInt(w[4], &c.size) || !ParseInt(w[5], &c.kind) ||
        !ParseInt(w[6], &c.slots) || (w.size() == 8 && !ParseInt(w[7], &frame))) {
      r.fault("\"city ID X Y SIZE KIND SLOTS [FRAME]\"");
      return;
    }
    if (!cellArgs(w, 2, &c.x, &c.y, false)) return;
    if (c.id < 0 || c.id >= kMaxCities) r.fault("city number %d outside 0..63", c.id);
    // Gate cells and city-screen entrances exist only for kinds 0 and 3.
    if (c.kind != 0 && c.kind != 3) r.fault("city kind %d: our maps use kinds 0 and 3", c.kind);
    if (c.slots < 0 || c.slots > 3) r.fault("city slots %d outside 0..3", c.slots);
    if (c.size < 1 || c.size > 4) r.fault("city size %d outside 1..4", c.size);
    // The number, kind, slots, size and repetition are all checked before giving up, so one run
    // shows every bad value of the line.
    for (const CitySite& o : m.cities)
      if (o.id == c.id) r.fault("city %d is described twice", c.id);
    if (frame < 0) r.fault("negative frame");
    if (r.failed) return;
    // The object comes first because claimArea marks the cells with its index. If the claim then
    // fails, the object stays in the list, but the recorded fault discards the whole map.
    const int object = addObject(kObjCity, frame, c.x, c.y, c.size);
    if (object < 0) return;
    if (claimArea(c.x, c.y, c.size, CityAreaRows(c.kind, c.slots), object, "city")) m.cities.push_back(c);
  }

  void venue(const std::vector<std::string>& w) {
    int x, y, variant = 0, kind = -1;
    if (!needSize()) return;
    if (w.size() >= 2)
      for (int k = 0; k < kVenueKinds; ++k)
        if (w[1] == kVenueNames[k]) kind = k;
    if (kind < 0 || w.size() < 4 || w.size() > 5 || (w.size() == 5 && (!ParseInt(w[4], &variant) || variant < 0 || variant > 3))) {
      r.fault("\"venue NAME X Y [VARIANT 0..3]\" with a known venue name");
      return;
    }
    if (!cellArgs(w, 2, &x, &y, false)) return;
    // Each kind owns four frames, one per variant: "trap" is kind 4, so variant 2 gives 4 * 4 + 2
    // = 18, and 18 / 4 leads back to the kind.
    const int object = addObject(kObjVenue, 4 * kind + variant, x, y, 1);
    if (object >= 0) claimArea(x, y, 2, 2, object, "venue");
  }

  void object(const std::vector<std::string>& w) {
    int kind, frame, x, y, size = 1;
    if (!needSize()) return;
    if (w.size() < 5 || !ParseInt(w[1], &kind) || !ParseInt(w[2], &frame)) {
      r.fault("\"object KIND FRAME X Y [SIZE] [anim INTERVAL FRAMES]\"");
      return;
    }
    if (kind != 1 && kind != 6 && kind != 7) {
      r.fault("object kind %d: use city, venue, sign or gate for those; decoration is 1, 6 or 7", kind);
      return;
    }
    if (!cellArgs(w, 3, &x, &y, false)) return;
    // Pieces are added onto road cells at the game's start; nothing else may stand there.
    if (isRoad(x, y)) r.fault("object on the road at (%d, %d)", x, y);
    size_t at = 5;
    // `at` moves on only when a size word is present. "object 6 12 5 9 anim 80 4" keeps it at 5,
    // and its 8 words equal at + 3; with a size before "anim" it is 6 of 9 words.
    if (at < w.size() && w[at] != "anim" && !ParseInt(w[at++], &size)) r.fault("bad size");
    // An object extends left from its cell, so at column 3 the largest size is 4.
    if (size < 1 || size > x + 1) r.fault("object size %d does not fit left of column %d", size, x);
    int interval = 0, frames = 0;
    const bool anim = at < w.size();
    if (anim && (w.size() != at + 3 || w[at] != "anim" || !ParseInt(w[at + 1], &interval) || !ParseInt(w[at + 2], &frames) ||
                 interval < 1 || frames < 1))
      r.fault("\"anim INTERVAL FRAMES\" with positive numbers");
    if (frame < 0) r.fault("negative frame");
    if (r.failed) return;
    const int index = addObject(kind, frame, x, y, size);
    if (index < 0) return;
    MapObjectRecord& o = m.objects[index];
    o.animated = anim ? 1 : 0;
    o.interval = anim ? interval : 0;
    o.frameCount = anim ? frames : 0;
    // The projection origin is not known until header() runs; header() computes these two values
    // again, and those are the ones that stay.
    if (kind == 1) {  // drawn at its own picture position: the cell's box on the board picture
      o.x = m.header.originPictureX + (x - y) * 32;
      o.y = m.header.originPictureY + (x + y) * 16;
    }
  }

  void start(const std::vector<std::string>& w) {
    int x, y;
    if (!needSize() || !cellArgs(w, 1, &x, &y, true)) return;
    const int facing = w.size() == 4 ? ParseDirection(w[3]) : -1;
    if (facing < 0) {
      r.fault("\"start X Y FACING\"");
      return;
    }
    if (m.starts.size() == 4) {
      r.fault("at most four start positions");
      return;
    }
    // The order of the lines matters: masterposText numbers the starts by their position in this
    // list.
    m.starts.push_back({x, y, facing});
  }

  // Checks of the whole board, once every line is read.
  // A venue is entered from a road cell beside its plot. The game gives such a cell to whichever
  // area beside it it marks last, so every venue (and event square) needs one that no other area
  // touches: a road cell beside its plot, not closed by a gate, with no cell of a city or of another
  // venue beside it.
  void checkVenueArrivals() {
    static const int kDx[4] = {0, -1, 0, 1}, kDy[4] = {1, 0, -1, 0};
    // `own` is the index of the venue being tested; its own plot does not count as a competitor.
    const auto touchesOther = [&](int x, int y, int own) {
      for (int d = 0; d < 4; ++d) {
        const int ax = x + kDx[d], ay = y + kDy[d];
        if (inUsed(ax, ay) && m.area[cell(ax, ay)] != -1 && m.area[cell(ax, ay)] != own) return true;
      }
      return false;
    };
    for (size_t i = 0; i < m.objects.size(); ++i) {
      const MapObjectRecord& o = m.objects[i];
      if (o.kind != kObjVenue) continue;
      const int vx = o.cell % width(), vy = o.cell / width();
      bool reachable = false;
      // Walks the four plot cells, left and up from the object's cell, and their neighbours.
      // Neighbours inside the plot drop out because claimArea allowed no road there. isRoad comes
      // first in the test, so the gate lookup stays within the map.
      for (int j = 0; j < 2 && !reachable; ++j)
        for (int k = 0; k < 2 && !reachable; ++k)
          for (int d = 0; d < 4 && !reachable; ++d) {
            const int nx = vx - j + kDx[d], ny = vy - k + kDy[d];
            reachable = isRoad(nx, ny) && gate[cell(nx, ny)] == -1 && !touchesOther(nx, ny, static_cast<int>(i));
          }
      if (!reachable) {
        r.line = 0;
        r.fault("venue %s at (%d, %d) has no road cell beside it that no other area takes",
                kVenueNames[std::clamp(o.frame / 4, 0, kVenueKinds - 1)], vx, vy);
      }
    }
  }

  // The order matters: signs need all areas and objects in place, the object count has to include
  // the signs, and cells get their object indices when the list is final.
  void finish() {
    if (!sized) {
      r.fault("no \"size\"");
      return;
    }
    if (!gridRead) r.fault("no \"grid\"");
    if (r.failed) return;
    MapHeader& h = m.header;
    const int cols = h.columns, rows = h.rows;
    // Roads: every open cell needs two ways on (no dead ends), counting a link as one.
    int first = -1, roads = 0;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) {
        if (!isRoad(x, y)) {
          if (sign[cell(x, y)] != -1 || link[cell(x, y)] || warp[cell(x, y)]) r.fault("(%d, %d) is no road", x, y);
          continue;
        }
        ++roads;
        // The first road cell in reading order is both the start of the connection check and the
        // default camera cell.
        if (first < 0) first = cell(x, y);
        // A closed cell is not tested for dead ends, and it does not count as a way on for its
        // neighbours either, so a road leading only to a gate is a dead end.
        if (gate[cell(x, y)] != -1) continue;
        int open = link[cell(x, y)] ? 1 : 0;
        for (auto [dx, dy] : {std::pair{0, 1}, {-1, 0}, {0, -1}, {1, 0}})
          if (isRoad(x + dx, y + dy) && gate[cell(x + dx, y + dy)] == -1) ++open;
        if (open < 2) r.line = 0, r.fault("road at (%d, %d) is a dead end", x, y);
        const int d = sign[cell(x, y)];
        if (d >= 0) {
          static const int kDx[4] = {0, -1, 0, 1}, kDy[4] = {1, 0, -1, 0};
          const bool open = isRoad(x + kDx[d], y + kDy[d]) && gate[cell(x + kDx[d], y + kDy[d])] == -1;
          // On a linked cell the sign may point off the road, since the link itself is a way on.
          if (!open && !link[cell(x, y)])
            r.line = 0, r.fault("sign at (%d, %d) points %s off the road", x, y, kDirNames[d]);
        }
      }
    }
    // Has to return here: `first` is still -1 and checkConnected would use it as an index.
    if (roads == 0) {
      r.line = 0;
      r.fault("the board has no road");
      return;
    }
    checkConnected(first);
    checkVenueArrivals();
    // Road codes, then the signs beside their junctions.
    for (int c = 0; c < h.width * h.height; ++c) {
      const Terrain t = m.terrain[c];
      if (t != Terrain::Road && t != Terrain::Free1 && t != Terrain::Free2) continue;
      // The decimal digits hold, from the right, road type, link, warp and sign direction + 1. A
      // sign to the right on a Free1 cell of link 2 gives 4000 + 20 + 1 = 4021; a plain road in
      // warp 3 gives 300. The + 1 keeps "down" apart from no sign.
      int code = 100 * warp[c] + 10 * link[c] + (t == Terrain::Free1 ? 1 : t == Terrain::Free2 ? 2 : 0);
      if (sign[c] >= 0) code += 1000 * (sign[c] + 1);
      m.cells[c].roadCode = code;
      m.cells[c].blocking = gate[c];
    }
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        if (sign[cell(x, y)] >= 0) placeSign(x, y, sign[cell(x, y)]);
    if (m.objects.size() > static_cast<size_t>(kMaxMapObjects)) {
      r.line = 0;
      r.fault("%zu objects, at most 256", m.objects.size());
    }
    // City numbers are the rows of the stage's city tables: 0 .. n - 1.
    std::sort(m.cities.begin(), m.cities.end(), [](const CitySite& a, const CitySite& b) { return a.id < b.id; });
    for (size_t i = 0; i < m.cities.size(); ++i)
      if (m.cities[i].id != static_cast<int>(i)) r.line = 0, r.fault("city numbers must run 0..%zu without gaps", m.cities.size() - 1);
    header();
    for (const StartPosition& s : m.starts)
      if (gate[cell(s.x, s.y)] != -1) r.line = 0, r.fault("start (%d, %d) is behind a closed gate", s.x, s.y);
    if (cameraX >= 0 && !inUsed(cameraX, cameraY)) r.line = 0, r.fault("camera outside the used area");
    h.cameraCell = cameraX >= 0 ? cell(cameraX, cameraY) : first;
    // addObject lets only one object stand on a cell, so no index overwrites another.
    for (size_t i = 0; i < m.objects.size(); ++i) m.cells[m.objects[i].cell].object = static_cast<int>(i);
  }

  // Flood fill over the road cells from `first`, stepping to straight neighbours and across links
  // and warps. Gates are ignored, so a road behind a closed gate still counts as connected.
  void checkConnected(int first) {
    std::vector<char> seen(m.cells.size(), 0);
    std::vector<int> todo{first};
    seen[first] = 1;
    std::map<int, std::vector<int>> linked;
    for (int c = 0; c < static_cast<int>(m.cells.size()); ++c) {
      // Links and warps share one table: link 3 is key 13 and warp 3 is key 103. With numbers up
      // to 9 the two ranges cannot meet.
      if (link[c]) linked[10 + link[c]].push_back(c);
      if (warp[c]) linked[100 + warp[c]].push_back(c);
    }
    while (!todo.empty()) {
      const int c = todo.back();
      todo.pop_back();
      const int x = c % width(), y = c / width();
      std::vector<int> next;
      for (auto [dx, dy] : {std::pair{0, 1}, {-1, 0}, {0, -1}, {1, 0}})
        if (isRoad(x + dx, y + dy)) next.push_back(cell(x + dx, y + dy));
      if (link[c]) next.insert(next.end(), linked[10 + link[c]].begin(), linked[10 + link[c]].end());
      if (warp[c]) next.insert(next.end(), linked[100 + warp[c]].begin(), linked[100 + warp[c]].end());
      for (int n : next)
        if (!seen[n]) seen[n] = 1, todo.push_back(n);
    }
    for (int y = 0; y < m.header.rows; ++y)
      for (int x = 0; x < m.header.columns; ++x)
        if (isRoad(x, y) && !seen[cell(x, y)]) {
          r.line = 0;
          // Only the first unreached cell is reported, since one cut-off stretch would otherwise
          // name each of its cells.
          r.fault("road at (%d, %d) is not connected to the rest", x, y);
          return;
        }
  }

  // As the game places a sign: the first neighbour (down, left, up, right) without road; a linked
  // junction also skips neighbours that hold an object.
  void placeSign(int x, int y, int d) {
    static const int kDx[4] = {0, -1, 0, 1}, kDy[4] = {1, 0, -1, 0};
    for (int k = 0; k < 4; ++k) {
      const int nx = x + kDx[k], ny = y + kDy[k];
      if (!inUsed(nx, ny) || isRoad(nx, ny) || m.area[cell(nx, ny)] != -1) continue;
      bool taken = false;
      // Includes signs placed for earlier junctions, so two junctions sharing a free neighbour do
      // not both use it.
      for (const MapObjectRecord& o : m.objects) taken = taken || o.cell == cell(nx, ny);
      if (taken) continue;
      // Each direction has eight frames starting at 16: down is 16..23 and right 40..47. This
      // addObject cannot fail, because the cell was just found free.
      const int index = addObject(kObjSign, 8 * d + 16, nx, ny, 1);
      MapObjectRecord& o = m.objects[index];
      o.animated = 1;
      o.frameCount = 8;
      return;
    }
    r.line = 0;
    r.fault("junction (%d, %d) has no free cell beside it for its sign", x, y);
  }

  // The view words of our maps: 64 x 32 cells, the camera box at (369, 227), the board view
  // (3, 3)-(797, 456), a drawing window of 31 strips of 15 cells from 11 columns and 1 row before
  // the camera, and the projection origin placed so the used cells keep a margin on the picture.
  void header() {
    MapHeader& h = m.header;
    h.cellWidth = 64;
    h.cellHeight = 32;
    h.cameraScreenX = 369;
    h.cameraScreenY = 227;
    h.viewLeft = 3;
    h.viewTop = 3;
    h.viewRight = 797;
    h.viewBottom = 456;
    h.stripColumnOffset = -11;
    h.stripRowOffset = -1;
    h.stripCells = 15;
    h.stripCount = 31;
    // Puts the leftmost cell, (0, rows - 1), exactly at the margin. With 20 columns, 12 rows and
    // margins 400 and 230 the origin is 400 + 11 * 32 = 752 and the picture 30 * 32 + 64 + 800 =
    // 1824 by 30 * 16 + 32 + 460 = 972. The rightmost cell then ends at 752 + 19 * 32 + 64 = 1424,
    // again 400 from the edge.
    h.originPictureX = m.marginX + (h.rows - 1) * 32;
    h.originPictureY = m.marginY;
    h.pictureWidth = (h.columns + h.rows - 2) * 32 + 64 + 2 * m.marginX;
    h.pictureHeight = (h.columns + h.rows - 2) * 16 + 32 + 2 * m.marginY;
    for (MapObjectRecord& o : m.objects) {
      if (o.kind != 1) continue;
      const int x = o.cell % width(), y = o.cell / width();
      o.x = h.originPictureX + (x - y) * 32;
      o.y = h.originPictureY + (x + y) * 16;
    }
  }
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

}  // namespace

// Returns an empty string on success, otherwise the faults, one per line of text. *out is
// untouched on failure.
std::string BuildBoardMap(const std::string& text, BoardMapBuild* out) {
  Reader r;
  BoardMapBuild m;
  Builder b(r, m);
  std::istringstream in(text);
  std::string line;
  // -1 outside the grid; inside it, the number of the next row.
  int gridRow = -1;
  while (std::getline(in, line)) {
    ++r.line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Grid lines are taken as they are, before comments and words are looked at, because '#' and
    // spaces are cells there. An empty line is therefore a row of grass, and "end" must stand
    // alone without blanks.
    if (gridRow >= 0) {
      if (line == "end") {
        if (gridRow != m.header.rows) r.fault("grid has %d rows, the used area %d", gridRow, m.header.rows);
        gridRow = -1;
        b.gridRead = true;
        continue;
      }
      if (gridRow >= m.header.rows) {
        r.fault("grid has more than %d rows", m.header.rows);
        continue;
      }
      b.gridLine(gridRow++, line);
      continue;
    }
    const size_t hash = line.find('#');
    // '#' starts a comment only outside the grid, and only at a word's start.
    if (hash != std::string::npos && (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t')) line.resize(hash);
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    const std::string& k = w[0];
    if (k == "size") b.size(w);
    else if (k == "used") b.used(w);
    else if (k == "margin") {
      // The numbers go straight into the map, even out of range; the fault then keeps that map
      // from being returned.
      if (w.size() != 3 || !ParseInt(w[1], &m.marginX) || !ParseInt(w[2], &m.marginY) || m.marginX < 400 || m.marginY < 230)
        r.fault("\"margin X Y\" of at least 400 230");
    } else if (k == "camera") {
      if (w.size() != 3 || !ParseInt(w[1], &b.cameraX) || !ParseInt(w[2], &b.cameraY)) r.fault("\"camera X Y\"");
    } else if (k == "grid") {
      if (b.needSize() && !b.gridRead) gridRow = 0;
      else if (b.gridRead) r.fault("a second grid");
    } else if (k == "sign") b.signAt(w);
    else if (k == "link") b.pair(w, b.link, "link");
    else if (k == "warp") b.pair(w, b.warp, "warp");
    else if (k == "gate") b.gateAt(w);
    else if (k == "city") b.city(w);
    else if (k == "venue") b.venue(w);
    else if (k == "object") b.object(w);
    else if (k == "start") b.start(w);
    else r.fault("unknown word \"%s\"", k.c_str());
  }
  if (gridRow >= 0) r.fault("grid without \"end\"");
  // Skipped after any line fault, so faults of the whole board appear only once every line is
  // accepted.
  if (!r.failed) b.finish();
  if (!r.failed) {
    // The result must pass the game's own loader checks.
    const std::string bytes = m.mapBytes();
    const std::string fault =
        CheckBoardMapImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr);
    if (!fault.empty()) r.line = 0, r.fault("%s", fault.c_str());
  }
  if (r.failed) return r.faults.str();
  *out = std::move(m);
  return {};
}

std::string BoardMapBuild::mapBytes() const {
  return MapFileBytes(header, objects.data(), static_cast<int32_t>(objects.size()), cells.data(), cells.size());
}

// Slots come before the kind here, the reverse of the "city" line. The size is not written. Rows
// run from city 0 upward because finish sorted the list.
std::string BoardMapBuild::sitesText() const {
  std::string out;
  char line[96];
  for (const CitySite& c : cities) {
    std::snprintf(line, sizeof line, "[%d,%d,%d,%d,%d]\r\n", c.id, c.x, c.y, c.slots, c.kind);
    out += line;
  }
  return out;
}

std::string BoardMapBuild::masterposText() const {
  std::string out;
  char line[96];
  for (size_t k = 0; k < starts.size(); ++k) {
    std::snprintf(line, sizeof line, "[%zu,%d,%d,%d]\r\n", k, starts[k].x, starts[k].y, starts[k].facing);
    out += line;
  }
  return out;
}

// Lists the cells of the drawing window in drawing order. Cells may lie outside the board, even at
// negative positions, so the caller has to check them before indexing.
std::vector<std::pair<int, int>> StripCells(const MapHeader& h, int cameraColumn, int cameraRow) {
  std::vector<std::pair<int, int>> out;
  int startColumn = cameraColumn + h.stripColumnOffset - 4, startRow = cameraRow + h.stripRowOffset;
  for (int i = 0; i < h.stripCount; ++i) {
    int c = startColumn, r = startRow;
    // One column on and one row back moves 64 pixels right at the same height, so a strip is a
    // horizontal run. Odd strips are one cell shorter: 16 strips of 15 and 15 of 14 make 450 cells
    // with the values from header().
    for (int k = 0; k < h.stripCells - (i % 2); ++k) out.emplace_back(c++, r--);
    // Stepping the column and the row in turn moves each strip 16 pixels down and alternately 32
    // right and 32 left, so the diamonds interlock. From camera (20, 20) the strips start at (5,
    // 19), (6, 19), (6, 20).
    if (i % 2 == 0) ++startColumn;
    else ++startRow;
  }
  return out;
}

}  // namespace mapbuild
