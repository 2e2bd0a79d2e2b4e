// Road gates: finding one beside a cell, the offer, opening it and the city it may hand over.
#include "board/events/road_gates.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/turn/arrival.h"
#include "board/map/board_map.h"
#include "board/board_text.h"
#include "board/computer/computer_player.h"
#include "board/events/event_window.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/events/normal_events.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"

// Finds a closed gate beside a cell, offers it to a master at the stage's price, and opens it when
// he pays. The three globals hold the gate in hand: reading the stage's line fills them, the offer
// may halve the price, and opening charges that price and hands over the city. An accepted offer
// must therefore be followed by the opening before another gate is read. In a network game the
// deciding machine sends the answer and the others wait for it.
int32_t OpenRoadCity = -1;
int32_t OpenRoadPrice = 0;
int32_t OpenRoadBuilding = -1;

namespace {

constexpr const char* kBoardMessages = "msg\\hx6v.msg";
constexpr const char* kNetMessages = "msg\\net.msg";
constexpr int32_t kSkillHalfPrice = 12;

// The neighbour in direction d, -1 off the map (a step off a row's end is no neighbour).
int32_t Neighbour(int32_t cell, int d) {
  const int32_t n = NeighbourCell(cell, d);
  if (!BoardCellInMap(n)) return -1;
  // Directions 1 and 3 must stay in the row. On a map 10 wide, a step from cell 9 to cell 10
  // changes the row from 0 to 1 and is refused.
  if ((d == 1 || d == 3) && n / BoardMap.width != cell / BoardMap.width) return -1;
  return n;
}

// The test for a negative cell lets Neighbour's -1 be passed straight in.
bool IsGateCell(int32_t cell, int gate) { return cell >= 0 && MapCells[cell].blocking == gate; }

bool StageFileExists(const char* path) {
  char twin[64];
  std::snprintf(twin, sizeof twin, "%s", path);
  // The twin has the same path with everything from the last dot replaced by TWIN_EXTENSION;
  // either file will do.
  if (char* dot = std::strrchr(twin, '.')) std::snprintf(dot, sizeof twin - (dot - twin), "%s", TWIN_EXTENSION);
  return FileExists(path) || FileExists(twin);
}

}  // namespace

int FindGateNextTo(int32_t cell) {
  if (!BoardCellInMap(cell)) return -1;
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
    const int32_t g = MapObjects[i].cell;
    // A gate object whose cell no longer blocks is passed over, so -1 can only mean that no gate
    // was found.
    if (MapObjects[i].kind != kObjGate || !BoardCellInMap(g) || MapCells[g].blocking == -1) continue;
    for (int d = 0; d < 4; ++d)
      if (Neighbour(cell, d) == g) return MapCells[g].blocking;
  }
  return -1;
}

int ReadOpenRoadCity(int32_t gate) {
  // Only the city is reset. Price and building keep the last gate's values on failure, so callers
  // must heed the return value.
  OpenRoadCity = -1;
  char path[64];
  std::snprintf(path, sizeof path, "stage\\%.3d\\openroadcity.txt", GameState.stage);
  if (!StageFileExists(path)) return 0;
  TextFileHandle h;
  if (!TextReader.OpenTextFile(path, h, TWIN_EXTENSION)) return 0;
  int found = 0;
  for (int32_t i = 0; i < h.lineCount && !found; ++i) {
    char line[TEXT_LINE_MAX];
    TextReader.ReadTextLine(line, sizeof line, h, -1);
    int32_t v[4];
    if (!ParseEventFields(line, v, 4, nullptr, 0) || v[0] != gate) continue;
    // A city outside the table becomes -1 but the line still counts: the gate can be opened at its
    // price and hands over nothing.
    OpenRoadCity = v[1] >= 0 && v[1] < CITY_COUNT ? v[1] : -1;
    OpenRoadPrice = v[2] > 0 ? v[2] : 0;
    OpenRoadBuilding = v[3];
    found = 1;
  }
  TextReader.CloseTextFile(h);
  return found;
}

int OpenRoadGate(int master, int gate) {
  if (master < 0 || master >= MASTER_COUNT) return 0;
  // A gate the stage does not price is not offered (rather than at the last gate's price).
  if (!ReadOpenRoadCity(gate)) return 0;
  // Halved in the global itself, so RemoveRoadGate charges the same price that was offered; 1501
  // becomes 750. The line is read anew for each offer, so the halving does not add up.
  if (Masters.CountPartyWithSkill(master, kSkillHalfPrice)) OpenRoadPrice /= 2;
  if (Masters.GetCash(master) < OpenRoadPrice) return 0;
  char price[32];
  TextFileReader::FormatEvenNumber(OpenRoadPrice, price, sizeof price);
  const NameText name = MasterNameText(master);
  int answer = 0;
  const int32_t controller = MasterRecords[master].controller;
  BuildMessageFromLine(kBoardMessages, 21, price, name.text);
  if (DecidesByComputerHere(master)) {
    answer = Computer.WantsOpenGateAi(master, OpenRoadPrice) ? 1 : 0;
    if (NetGameFlag) SendNetMessage(105, &answer, 4);
    ShowBoardPopup(answer);
  } else if (controller != CONTROL_LOCAL) {
    BuildMessageFromLine(kNetMessages, 3, name.text);
    answer = WaitForRemoteAction(1, 1, 105, master) ? 0 : NetAnswer;
    // The waiting text has replaced the offer, so the offer is built again before it is shown with
    // the answer.
    BuildMessageFromLine(kBoardMessages, 21, price, name.text);
    ShowBoardPopup(answer);
  } else {
    if (NetGameFlag) StartDecisionTimer(2, 5, 5);
    answer = AskYesNo(0, NetGameFlag);
    if (NetGameFlag) SendNetMessage(105, &answer, 4);
  }
  SyncBarrier(16, -1);
  return answer;
}

void RemoveRoadGate(int gate) {
  const int32_t m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT || gate < 0 || !MapCells) return;
  Masters.AddCash(m, -OpenRoadPrice);
  MasterRecord& master = MasterRecords[m];
  int facing = -1;
  // The facing must be found before the cells are cleared, since the gate is recognised by its
  // blocking word.
  for (int d = 0; d < 4 && facing == -1; ++d)
    if (IsGateCell(Neighbour(master.cell, d), gate)) facing = d;
  if (facing != -1) master.facing = facing;

  // The map check refuses a gate on more cells than this list holds.
  int32_t opened[kMaxGateCells];
  int count = 0;
  for (int32_t c = 0; c < BoardCellCount() && count < kMaxGateCells; ++c) {
    if (MapCells[c].blocking != gate) continue;
    MapCells[c].blocking = -1;
    opened[count++] = c;
    for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i)
      if (MapObjects[i].kind == kObjGate && MapObjects[i].cell == c) {
        RemoveMapObject(i);
        SortMapObjects();
        // Removing and sorting changes the list under i, so the search stops here and starts anew
        // for the next cell.
        break;
      }
  }
  ++EventsSeen.gatesOpened;
  AddCityRoadMarkers();
  GiveOpenRoadCity();

  // New junctions at the opened road take a walking direction and a sign.
  for (int i = 0; i < count; ++i)
    for (int d = 0; d < 4; ++d) {
      const int32_t g = Neighbour(opened[i], d);
      if (g < 0 || !IsRoadCell(g)) continue;
      int k = 0, last = -1;
      for (int e = 0; e < 4; ++e) {
        const int32_t n = Neighbour(g, e);
        if (n >= 0 && IsRoadCell(n)) ++k, last = e;
      }
      // Three road neighbours make a junction, or two when the cell has a link. The master's own
      // cell takes the way he faces; another takes its last road direction, so roads at 0, 1 and 3
      // give 3.
      if (k >= 3 || (k >= 2 && CellLinkId(g) != -1)) {
        const int h = g == master.cell ? facing : last;
        SetCellDirection(g, h);
        PlaceSignObject(g, h);
      }
    }
}

void GiveOpenRoadCity() {
  const int32_t city = OpenRoadCity, m = CurrentMaster;
  // A city that already has an owner is not handed over.
  if (city < 0 || city >= CITY_COUNT || m < 0 || m >= MASTER_COUNT || CityRecords[city].owner != -1) return;
  CityRecords[city].owner = m;
  if (OpenRoadBuilding >= 0) Cities.BuildInFreeSlot(city, OpenRoadBuilding);
  SoundManager.PlaySoundEffect(30, 1);
  ArriveAtOwnCity(m, city);
  // The owner is read again because the arrival runs in between; the message appears only if the
  // master still holds the city.
  if (CityRecords[city].owner == m) {
    SoundManager.PlaySoundEffect(81, 1);
    ShowMessageLinePopup(kBoardMessages, 22, MasterNameText(m).text, CityNameText(city).text);
  }
}
