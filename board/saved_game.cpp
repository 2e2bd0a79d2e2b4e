// Saved games: writing a slot, the slot list of the menus and the checks a slot passes before it
// replaces the running game.
#include "board/saved_game.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "board/map/map_objects.h"
#include "foundation/records.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "platform/platform.h"

// Turns the running game's global records into one flat byte image, writes it to a numbered slot,
// and checks a slot file's bytes against its map. The image is the state block, seats, masters,
// cities, generals, map cells, an object count and the objects, in that order; SaveFileImage
// writes it and CheckImageRecords reads it by the same offsets, so the two must change together.
// The state block is checked first because its stage names the map, whose width and height tell
// where the object count lies. Checkers return an empty string for good data, else the reason.
SaveSlotEntry SaveSlotTable[kSaveSlots];

namespace {

// kSaveRecordBytes is a plain number in the header, while the offsets below come from sizeof. A
// record that grows or shrinks stops the build here instead of silently moving the cells within
// the file.
static_assert(kSaveRecordBytes == sizeof(GameStateBlock) + sizeof SeatTable + sizeof MasterRecords +
                                      sizeof CityRecords + sizeof GeneralRecords);

constexpr size_t kSeatsAt = sizeof(GameStateBlock);
constexpr size_t kMastersAt = kSeatsAt + sizeof SeatTable;
constexpr size_t kCitiesAt = kMastersAt + sizeof MasterRecords;
constexpr size_t kGeneralsAt = kCitiesAt + sizeof CityRecords;

void Append(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

bool AllInRange(const int32_t* values, int count, int32_t lo, int32_t hi) {
  for (int i = 0; i < count; ++i)
    if (!InRange(values[i], lo, hi)) return false;
  return true;
}

std::string Fault(const char* what, int index) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %d", what, index);
  return text;
}

std::string CheckStateBlock(const GameStateBlock& g) {
  if (!Terminated(g.saveDate, sizeof g.saveDate)) return "an unterminated save date";
  if (!InRange(g.stage, 0, kStageCount - 1)) return "a bad stage";
  if (!InRange(g.map, 0, 999)) return "a bad map";
  if (!InRange(g.storyGame, 0, 1)) return "a bad game kind";
  if (!InRange(g.chosenMaster, 0, MASTER_COUNT - 1)) return "a bad chosen master";
  if (!InRange(g.turnSeat, 0, kSeatCount - 1)) return "a bad turn seat";
  // Far beyond any game, and small enough that every sum of days stays inside 32 bits.
  if (!InRange(g.DayCounter, 0, 3600000) || !InRange(g.startDayOffset, 0, 330) || !InRange(g.startYear, -kStartYearMost, kStartYearMost))
    return "a bad calendar";
  for (int32_t level : {g.walkSpeed, g.messageSpeed, g.effectsLevel, g.musicLevel})
    if (!InRange(level, 0, 5)) return "a bad option level";
  if (!InRange(g.humanBattles, 0, 1) || !InRange(g.computerBattles, 0, 1)) return "a bad battle option";
  return {};
}

// The most turns a saved master may still have to sit out (cards and events give a few).
constexpr int32_t kSitOutTurnsMax = 99;

// Expects turnSeat already checked by CheckStateBlock, since it indexes seats directly. cells is
// the map's cell count; with 0 cells a seated master cannot pass, because no position lies in 0 to
// -1.
std::string CheckMasters(const MasterRecord* masters, const int32_t* seats, int32_t turnSeat, int32_t cells) {
  bool seated[MASTER_COUNT] = {};
  // A seat holds a master index or -1 for empty. The seated flags catch a master sitting twice:
  // with masters 0 and 1 defined, seats that begin 1, 0, 1 fail as "a bad seat 2".
  for (int s = 0; s < kSeatCount; ++s) {
    const int32_t m = seats[s];
    if (m == -1) continue;
    if (!InRange(m, 0, MASTER_COUNT - 1) || seated[m] || !masters[m].defined) return Fault("a bad seat", s);
    seated[m] = true;
  }
  if (seats[turnSeat] < 0) return "an empty turn seat";
  for (int i = 0; i < MASTER_COUNT; ++i) {
    const MasterRecord& r = masters[i];
    if (!Terminated(r.name, sizeof r.name)) return Fault("an unterminated name of master", i);
    // An undefined record gets only the name test; its indices are not looked at, and the seat
    // loop has made sure that it is not seated.
    if (!r.defined) continue;
    const bool ok =
        InRange(r.ownGeneral, -1, GENERAL_COUNT - 1) && InRange(r.controller, 0, 3) &&
        AllInRange(r.party, PARTY_SLOTS, -1, GENERAL_COUNT - 1) &&
        AllInRange(r.blueprints, BLUEPRINT_SLOTS, -1, BUILDING_COUNT - 1) &&
        AllInRange(r.methods, METHOD_SLOTS, -1, METHOD_COUNT - 1) &&
        AllInRange(r.warMethods, METHOD_SLOTS, -1, WAR_METHOD_COUNT - 1) &&
        AllInRange(r.traps, TRAP_SLOTS, -1, TRAP_COUNT - 1) && AllInRange(r.weapons, WEAPON_SLOTS, -1, WEAPON_COUNT - 1);
    // Only a seated master stands on the board.
    const bool placed = !seated[i] || (InRange(r.cell, 0, cells - 1) && InRange(r.facing, 0, 3) &&
                                       InRange(r.walkTarget, -1, cells - 1));
    if (!ok || !placed) return Fault("a bad index in master", i);
    // Each turn a master sits out shows its message: billions of them would never let a turn come.
    // Cards and events set a few turns; below 0 counts as none.
    if (r.cardSitOutTurns > kSitOutTurnsMax || r.eventSitOutTurns > kSitOutTurnsMax)
      return Fault("too many turns to sit out for master", i);
  }
  return {};
}

// Cities are checked whether or not their exists flag is set, so an unused record must hold
// indices in range too. Whether an owner is seated is not compared.
std::string CheckCities(const CityRecord* cities) {
  for (int i = 0; i < CITY_COUNT; ++i) {
    const CityRecord& c = cities[i];
    if (!Terminated(c.name, sizeof c.name)) return Fault("an unterminated name of city", i);
    if (!InRange(c.owner, -1, MASTER_COUNT - 1) || !InRange(c.level, 0, 3) ||
        !AllInRange(c.buildings, BUILDING_SLOTS, -1, BUILDING_COUNT - 1) ||
        !AllInRange(c.garrison, GARRISON_SLOTS, -1, GENERAL_COUNT - 1))
      return Fault("a bad index in city", i);
  }
  return {};
}

// place holds either a city index or a special state, and the accepted span runs from PLACE_DEAD
// up to the last city. A new special value below PLACE_DEAD would make saves that hold it fail
// here.
std::string CheckGenerals(const GeneralRecord* generals) {
  for (int i = 0; i < GENERAL_COUNT; ++i) {
    const GeneralRecord& g = generals[i];
    if (!Terminated(g.name, sizeof g.name)) return Fault("an unterminated name of general", i);
    if (!InRange(g.owner, OWNER_NONE, OWNER_FREE) || !InRange(g.place, PLACE_DEAD, CITY_COUNT - 1) ||
        !InRange(g.weapon, -1, WEAPON_COUNT - 1))
      return Fault("a bad index in general", i);
  }
  return {};
}

// The map file a stage plays on, as set-up loads it for a game on one machine.
std::string StageMapName(int stage) {
  // For stage 7 whose xMap key reads 12 the name is map\data\007_map012.dat.
  char key[32], name[64];
  Stage.GetStageKey(key, sizeof key, stage, "xMap");
  std::snprintf(name, sizeof name, "map\\data\\%03d_map%03d.dat", stage, TextFileReader::ParseInt(key));
  return name;
}

// An empty file counts as read and gives an empty vector; the length is judged afterwards. A
// negative size or a read shorter than the size fails.
bool ReadWholeFile(const char* name, std::vector<unsigned char>* out) {
  A_FILE f;
  if (!f.open_read(name)) return false;
  const int32_t size = f.size();
  out->assign(size > 0 ? size : 0, 0);
  const int32_t got = size > 0 ? f.read(out->data(), size) : 0;
  f.close();
  return size >= 0 && got == size;
}

}  // namespace

// March 7 at 9:05 gives " 3/ 7/09:05", so the text stays 11 characters wide for any real date.
void FormatSaveDate(char* out, int outSize, int month, int day, int hour, int minute) {
  std::snprintf(out, outSize, "%2d/%2d/%.2d:%.2d", month, day, hour, minute);
}

GameDateRecord GameDateOfBlock(const GameStateBlock& block) {
  // Worked through: startDayOffset 330 and DayCounter 45 make n = 375, which is one year on (375 /
  // 360), month 12 % 12 + 1 = 1 and day 375 % 30 + 1 = 16. Days and months count from 0 inside n,
  // hence the + 1 on both.
  const int32_t n = block.DayCounter + block.startDayOffset;
  return {block.startYear + n / 360, (n / 30) % 12 + 1, n % 30 + 1};
}

std::string SaveFileImage() {
  std::string out;
  const size_t cellCount = MapCells ? static_cast<size_t>(BoardCellCount()) : 0;
  const int32_t n = CountMapObjects();
  out.reserve(kSaveFixedBytes + cellCount * sizeof(MapCellRecord) + n * sizeof(MapObjectRecord));
  Append(out, &GameState, sizeof GameState);
  Append(out, SeatTable, sizeof SeatTable);
  Append(out, MasterRecords, sizeof MasterRecords);
  Append(out, CityRecords, sizeof CityRecords);
  Append(out, GeneralRecords, sizeof GeneralRecords);
  if (cellCount) Append(out, MapCells, cellCount * sizeof(MapCellRecord));
  Append(out, &n, sizeof n);
  for (int32_t i = 0; i < n; ++i) {
    // Works on a copy so that zeroing the clock words does not disturb the animation on the live
    // board. The frame of an object that is not animated is kept, since there it is not part of a
    // running cycle.
    MapObjectRecord o = MapObjects[i];
    o.lastChange = 0;
    if (o.animated) o.animFrame = 0;
    Append(out, &o, sizeof o);
  }
  return out;
}

int WriteSaveFile(int slot) {
  if (slot < 0 || slot >= kSaveSlots || !MapCells || GameState.stage < 0) return 0;
  const plat::LocalTime t = plat::local_time();
  char date[16];
  FormatSaveDate(date, sizeof date, t.month, t.day, t.hour, t.minute);
  // Only the text and its terminator: the bytes behind it keep what they held.
  std::memcpy(GameState.saveDate, date, std::strlen(date) + 1);
  // Taken only after the date is in GameState, because the image copies the block as it stands at
  // this moment.
  const std::string image = SaveFileImage();
  char name[32];
  SavedGameName(name, sizeof name, slot);
  if (!WriteFileAtomically(name, image.data(), static_cast<int32_t>(image.size()))) {
    a_log("saved game %s could not be written", name);
    return 0;
  }
  return 1;
}

// Reads just the state block of each file, which is enough for a row. A file damaged further on
// still shows normal figures here; finding that takes the full check of ReadSaveSlot.
void ReadSaveSlotHeaders(int saveMode) {
  char units[128];
  std::snprintf(units, sizeof units, "%s   %s   %s", StrIni(34), StrIni(35), StrIni(36));
  const int last = saveMode ? kAutoSaveSlot - 1 : kAutoSaveSlot;
  for (int slot = 0; slot < kSaveSlots; ++slot) {
    SaveSlotEntry& e = SaveSlotTable[slot];
    // Cleared before the file is looked for, so a slot whose file is gone since the last listing,
    // or that lies past last, ends with present 0.
    e = SaveSlotEntry{};
    char name[32];
    SavedGameName(name, sizeof name, slot);
    A_FILE f;
    if (slot > last || !a_file_exists(name) || !f.open_read(name)) continue;
    GameStateBlock block{};
    const bool whole = f.read(&block, sizeof block) == static_cast<int32_t>(sizeof block);
    f.close();
    e.present = 1;
    a_copy_cut(e.unitLine, sizeof e.unitLine, units);
    // A damaged block is listed without its figures: its calendar words could overflow the date
    // sums and its master or stage name nothing.
    if (!whole || !CheckStateBlock(block).empty()) {
      a_copy_cut(e.stageName, sizeof e.stageName, "none");
      continue;
    }
    e.storyGame = block.storyGame;
    e.chosenMaster = block.chosenMaster;
    block.saveDate[sizeof block.saveDate - 1] = 0;
    a_copy_cut(e.saveDate, sizeof e.saveDate, block.saveDate);
    char stageName[TEXT_LINE_MAX] = "none";
    Stage.GetStageKey(stageName, sizeof stageName, block.stage, "StageName");
    a_copy_cut(e.stageName, sizeof e.stageName, stageName);
    const GameDateRecord d = GameDateOfBlock(block);
    e.year = d.year;
    e.month = d.month;
    e.day = d.day;
  }
}

namespace {

// Everything of an image after its state block (already checked), against the map header.
std::string CheckImageRecords(const unsigned char* data, size_t size, const MapHeader& map, const GameStateBlock& state) {
  const size_t cellCount = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
  const size_t countAt = kSaveRecordBytes + cellCount * sizeof(MapCellRecord);
  // The length must reach past the count before the count is read. That also covers the copies of
  // the records and cells below, which end at or before countAt.
  if (size < countAt + 4) return "short";
  int32_t n;
  std::memcpy(&n, data + countAt, 4);
  // Bounded before it is used as a size, so a negative or huge count does not reach the
  // multiplication or the vector.
  if (n < 0 || n > kMaxMapObjects) return "a bad object count";
  if (size != countAt + 4 + static_cast<size_t>(n) * sizeof(MapObjectRecord)) return "its size";
  // Aligned staging copies of the records: the file's bytes are checked where they will live.
  std::vector<MasterRecord> masters(MASTER_COUNT);
  std::vector<CityRecord> cities(CITY_COUNT);
  std::vector<GeneralRecord> generals(GENERAL_COUNT);
  std::vector<MapCellRecord> cells(cellCount);
  std::vector<MapObjectRecord> objects(n);
  int32_t seats[kSeatCount];
  std::memcpy(seats, data + kSeatsAt, sizeof seats);
  std::memcpy(masters.data(), data + kMastersAt, sizeof MasterRecords);
  std::memcpy(cities.data(), data + kCitiesAt, sizeof CityRecords);
  std::memcpy(generals.data(), data + kGeneralsAt, sizeof GeneralRecords);
  if (cellCount > 0) std::memcpy(cells.data(), data + kSaveRecordBytes, cellCount * sizeof(MapCellRecord));
  if (n > 0) std::memcpy(objects.data(), data + countAt + 4, n * sizeof(MapObjectRecord));
  std::string fault = CheckMasters(masters.data(), seats, state.turnSeat, static_cast<int32_t>(cellCount));
  if (fault.empty()) fault = CheckCities(cities.data());
  if (fault.empty()) fault = CheckGenerals(generals.data());
  if (fault.empty()) fault = CheckMapCells(map, cells.data());
  if (fault.empty()) fault = CheckMapObjects(map, objects.data(), n);
  return fault;
}

}  // namespace

std::string CheckSavedGameImage(const unsigned char* data, size_t size, const MapHeader& map) {
  if (size < kSaveFixedBytes) return "short";
  GameStateBlock state;
  std::memcpy(&state, data, sizeof state);
  if (std::string f = CheckStateBlock(state); !f.empty()) return f;
  return CheckImageRecords(data, size, map, state);
}

// bytes can keep the file's content even when a fault is returned, so a caller must go by the
// returned text and not by whether bytes is empty.
std::string ReadSaveSlot(int slot, std::vector<unsigned char>* bytes) {
  bytes->clear();
  if (slot < 0 || slot >= kSaveSlots) return "no such slot";
  char name[32];
  SavedGameName(name, sizeof name, slot);
  if (!ReadWholeFile(name, bytes)) return "not found";
  if (bytes->size() < sizeof(GameStateBlock)) return "short";
  GameStateBlock state;
  std::memcpy(&state, bytes->data(), sizeof state);
  if (std::string f = CheckStateBlock(state); !f.empty()) return f;
  std::vector<unsigned char> mapBytes;
  // The stage was range-checked just above, so the map name is built from a valid stage number.
  // The save carries no map size of its own; the map file's header supplies it.
  const std::string mapName = StageMapName(state.stage);
  BoardMapImage image;
  if (!ReadWholeFile(mapName.c_str(), &mapBytes)) return "its map " + mapName + " is missing";
  if (std::string f = CheckBoardMapImage(mapBytes.data(), mapBytes.size(), &image); !f.empty())
    return "its map " + mapName + ": " + f;
  if (bytes->size() < kSaveFixedBytes) return "short";
  return CheckImageRecords(bytes->data(), bytes->size(), image.header, state);
}

std::string CheckSaveSlot(int slot) {
  std::vector<unsigned char> bytes;
  return ReadSaveSlot(slot, &bytes);
}
