// Writes the running game's state as text for headless runs (LR_STATE_DUMP).
#include "board/state_dump.h"

#include <cstdio>
#include <cstdlib>

#include "board/turn/board_loop.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

namespace {

// Turns the global game tables into lines of text, each led by a keyword, so that a headless run
// can be read afterwards. Both dump functions get their file from OpenDump, which returns null
// when the variable is unset or empty or the file cannot be opened, and they then return without
// writing. The file is opened for append and closed again within each call, so dumps follow one
// another in call order and each is written out before the game goes on.
FILE* OpenDump() {
  const char* path = std::getenv("LR_STATE_DUMP");
  if (!path || !*path) return nullptr;
  return std::fopen(path, "a");
}

}  // namespace

void DumpGameState(const char* label) {
  FILE* f = OpenDump();
  if (!f) return;
  std::fprintf(f, "game %s\n", label);
  std::fprintf(f, "state story %d master %d stage %d map %d turnSeat %d victoryKind %d victoryParam %d year %d offset %d\n",
               GameState.storyGame, GameState.chosenMaster, GameState.stage, GameState.map, GameState.turnSeat,
               GameState.victoryKind, GameState.victoryParam, GameState.startYear, GameState.startDayOffset);
  std::fprintf(f, "seats %d %d %d %d\n", SeatTable[0], SeatTable[1], SeatTable[2], SeatTable[3]);
  std::fprintf(f, "board width %d height %d columns %d rows %d camera %d picture %d %d\n", BoardMap.width,
               BoardMap.height, BoardMap.columns, BoardMap.rows, BoardMap.cameraCell, BoardMap.pictureWidth,
               BoardMap.pictureHeight);
  // SeatTable holds a master's number for each seat, and a negative entry is an empty seat;
  // skipping it keeps the index into MasterRecords in range.
  for (int32_t m : SeatTable)
    if (m >= 0)
      std::fprintf(f, "master %d cell %d facing %d controller %d\n", m, MasterRecords[m].cell, MasterRecords[m].facing,
                   MasterRecords[m].controller);
  for (int i = 0; i < CountMapObjects(); ++i)
    std::fprintf(f, "object %d kind %d frame %d cell %d size %d city %d\n", i, MapObjects[i].kind, MapObjects[i].frame,
                 MapObjects[i].cell, MapObjects[i].size, ObjectCityTable[i].city);
  // Without a cell table the block just has no cell lines. Plain cells are left out as well.
  if (CellStates) {
    for (int32_t c = 0; c < BoardCellCount(); ++c)
      if (CellStates[c].kind != kCellPlain)
        std::fprintf(f, "cell %d kind %d road %d\n", c, CellStates[c].kind, MapCells[c].roadCode);
  }
  std::fprintf(f, "end\n");
  std::fclose(f);
}

void DumpGameProgress() {
  FILE* f = OpenDump();
  if (!f) return;
  std::fprintf(f, "progress turns %d day %d turnSeat %d current %d year %d month %d date %d\n", BoardTurnsPlayed,
               GameState.DayCounter, GameState.turnSeat, CurrentMaster, GameDate.year, GameDate.month, GameDate.day);
  // A seated master is listed even when his eliminated flag is set; only an empty seat is skipped.
  for (int32_t m : SeatTable)
    if (m >= 0)
      std::fprintf(f, "reached %d cell %d controller %d eliminated %d soldiers %d cash %d\n", m, MasterRecords[m].cell,
                   MasterRecords[m].controller, MasterRecords[m].eliminated, Masters.GetSoldiers(m), Masters.GetCash(m));
  // The cities the masters hold when the loop ends.
  for (int c = 0; c < CITY_COUNT; ++c)
    if (CityRecords[c].exists && CityRecords[c].owner >= 0)
      std::fprintf(f, "city %d owner %d soldiers %d defence %d\n", c, CityRecords[c].owner, Cities.GetCitySoldiers(c),
                   Cities.GetDefence(c));
  std::fclose(f);
}
