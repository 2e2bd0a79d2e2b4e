/*
 * Builds a small board in memory, writes it as a map file and reads it back through the game's own
 * loader. Callers change the header, roads and objects first, since load packs whatever is there
 * at that moment. StartSmallGame does this and then fills the global game state around the board.
 */
#include "board/map_fixture.h"

#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "foundation/records.h"

#include "support/test_support.h"

namespace lrtest {

// widthShift is the smallest power of two that holds a row: width 8 gives 3, and so does width 5.
MapFixture::MapFixture(int width, int height) {
  header.width = width;
  header.height = height;
  int shift = 0;
  while ((1 << shift) < width) ++shift;
  header.widthShift = shift;
  header.columns = width;
  header.rows = height;
  header.cellWidth = 64;
  header.cellHeight = 32;
  header.stripCells = 15;
  header.stripCount = 31;
  cells.assign(static_cast<size_t>(width) * height, MapCellRecord{-1, -1, -1});
}

// The reference points into the vector, so it is valid only until the next add.
MapObjectRecord& MapFixture::add(int kind, int x, int y, int size, int frame) {
  MapObjectRecord o{};
  o.kind = kind;
  o.frame = frame;
  o.cell = y * header.width + x;
  o.size = size;
  objects.push_back(o);
  return objects.back();
}

std::string MapFixture::bytes() const {
  return MapFileBytes(header, objects.data(), static_cast<int32_t>(objects.size()), cells.data(), cells.size());
}

bool MapFixture::load(const std::string& dir, const std::string& name) const {
  const std::string path = dir + "/" + name;
  write_file(path, bytes());
  return LoadBoardMapFile(path.c_str(), 0, 0) == 1;
}

bool StartSmallGame(const std::string& dir, int objects) {
  MapFixture m(8, 4);
  for (int x = 0; x < 8; ++x) m.road(x, 1);
  // Signs wrap along row 0, so the ninth shares cell 0 with the first.
  for (int i = 0; i < objects; ++i) m.add(kObjSign, i % 8, 0).animated = 1;
  if (!m.load(dir, "map/data/005_map000.dat")) return false;
  write_file(dir + "/stage/005/stage.txt", "[xMap,000]\r\n[StageName,Small Road]\r\n");
  GameState = GameStateBlock{};
  GameState.stage = 5;
  GameState.storyGame = 1;
  GameState.chosenMaster = 2;
  GameState.turnSeat = 3;
  GameState.startYear = 190;
  GameState.startDayOffset = 60;
  GameState.walkSpeed = GameState.messageSpeed = 3;
  GameState.musicLevel = GameState.effectsLevel = 2;
  for (auto& r : MasterRecords) r = MasterRecord{};
  for (auto& c : CityRecords) c = CityRecord{};
  for (auto& g : GeneralRecords) g = GeneralRecord{};
  for (int i = 0; i < MASTER_COUNT; ++i) std::snprintf(MasterRecords[i].name, sizeof MasterRecords[i].name, "M%d", i);
  // Seat 2 holds master 6 and seat 3 master 2, who has the turn. Their cells, 14 and 10, lie on
  // the road in row 1.
  const int32_t seats[4] = {-1, -1, 6, 2};
  std::memcpy(SeatTable, seats, sizeof seats);
  for (int master : {2, 6}) {
    MasterRecords[master].defined = MasterRecords[master].inPlay = 1;
    MasterRecords[master].cell = 8 + master;
    MasterRecords[master].walkTarget = -1;
    // A zeroed slot would name weapon 0; -1 leaves it empty.
    for (auto& slot : MasterRecords[master].weapons) slot = -1;
  }
  MasterRecords[6].controller = 2;
  return true;
}

}  // namespace lrtest
