// Empty record tables for the tests and fuzz targets that play rules on a bare board: no master
// defined, every list and slot empty, every general unowned in the reserve, no city, no seat, a
// fresh game state.
#pragma once

#include <cstring>

#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"

namespace rulestest {

inline void ClearRecordTables() {
  std::memset(MasterRecords, 0, sizeof MasterRecords);
  std::memset(GeneralRecords, 0, sizeof GeneralRecords);
  std::memset(CityRecords, 0, sizeof CityRecords);
  std::memset(CitySiteRecords, 0, sizeof CitySiteRecords);
  std::memset(MethodRecords, 0, sizeof MethodRecords);
  std::memset(WarMethodRecords, 0, sizeof WarMethodRecords);
  std::memset(WeaponRecords, 0, sizeof WeaponRecords);
  std::memset(TrapRecords, 0, sizeof TrapRecords);
  std::memset(BuildingRecords, 0, sizeof BuildingRecords);
  for (MasterRecord& m : MasterRecords) {
    for (int32_t& v : m.party) v = -1;
    for (int32_t& v : m.blueprints) v = -1;
    for (int32_t& v : m.methods) v = -1;
    for (int32_t& v : m.warMethods) v = -1;
    for (int32_t& v : m.traps) v = -1;
    for (int32_t& v : m.weapons) v = -1;
    m.ownGeneral = -1;
  }
  for (GeneralRecord& g : GeneralRecords) {
    g.owner = -1;
    g.place = PLACE_RESERVE;
    g.weapon = -1;
    g.ownMethod = g.ownWarMethod = -1;
    g.specialSkill = -1;
    g.level = 1;
  }
  for (CityRecord& c : CityRecords) {
    c.owner = -1;
    for (int32_t& v : c.buildings) v = -1;
    for (int32_t& v : c.garrison) v = -1;
  }
  for (int32_t& s : SeatTable) s = -1;
  GameState = GameStateBlock{};
  GameState.stage = -1;
  GameState.humanBattles = GameState.computerBattles = 1;
  CurrentMaster = 0;
  NetGameFlag = 0;
  StageWon = StageLost = 0;
  StageWinner = -1;
  ClearEliminated();
}

}  // namespace rulestest
