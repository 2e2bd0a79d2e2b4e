// Arrival at a cell.
#include "board/turn/arrival.h"

#include <cstring>
#include <vector>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/board_text.h"
#include "board/events/building_events.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/rules/day_step.h"
#include "board/rules/victory.h"
#include "board/self_play.h"
#include "board/turn/walk_by.h"
#include "netplay/net_layer.h"
#include "venues/city/city_screen.h"
#include "venues/city/city_visit.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "board/events/normal_events.h"
#include "board/events/personal_events.h"
#include "board/events/road_gates.h"
#include "board/turn/battle_entries.h"
#include "board/turn/board_chat.h"
#include "netplay/net_game.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/minigames/minigame_gathering.h"
#include "venues/services/bank.h"
#include "venues/services/hospital.h"
#include "venues/services/hotel.h"
#include "venues/services/soldier_draft.h"
#include "venues/stores/item_stores.h"
#include "venues/stores/weapon_store.h"
#include "venues/studies/book_store.h"

namespace {

// Decides what a stop on a cell means for the current master and carries it through. ArriveAtCell
// settles building events and a road gate first, then chooses by the cell's kind: a plain cell
// gets a normal event, a city goes to CityStop, and the low kinds go to VenueStop. CityStop sends
// an own or unowned city to ArriveAtOwnCity and a rival's to the walk-by loop. The numbered
// SyncBarrier calls stand between these stages, so their place and order matter to a network game.
constexpr const char* kBoardMessages = "msg\\hx6v.msg";

// The range test comes first, so an owner of -1 gives false instead of indexing MasterRecords.
bool IsComputerControlled(int m) { return m >= 0 && m < MASTER_COUNT && MasterRecords[m].controller == CONTROL_COMPUTER; }

// The stop on a plain cell: a normal event.
void NormalEventStop() {
  RunNormalEvent();
  ResetInput();
  // ArriveAtCell ends a city or venue stop on barrier 4 too, so the short path of a plain cell
  // closes with the same number.
  SyncBarrier(4, -1);
}

// Kinds 11 and 12 share the personal event, and a number without a case does nothing.
void VenueStop(int32_t kind) {
  switch (kind) {
    case 0: GatherDiceGamblePlayers(); break;
    case 1: GatherHorseRacePlayers(); break;
    case 2: RunWeaponStore(); break;
    case 3: RunMethodStore(); break;
    case 4: RunTrapStore(); break;
    case 5: RunBlueprintStore(); break;
    case 6: RunHospital(); break;
    case 7: RunKongfuStore(); break;
    case 8: RunBookstore(); break;
    case 9: RunHotel(); break;
    case 10: RunBank(CurrentMaster); break;
    case 11:
    case 12: RunPersonalEvent(); break;
    case 13: RunSoldierDraft(); break;
    default: break;
  }
}

// The walk-by at a rival's city: the choice comes back after a battle that asks for it again.
void WalkByStop(int m, int city) {
  // Only a locally controlled master in a network game gets the timer; otherwise the time-up flag
  // is cleared, so a value left from earlier does not carry into this choice.
  if (NetGameFlag && MasterRecords[m].controller == CONTROL_LOCAL) StartDecisionTimer(3, 5, 5);
  else DecisionTimeUp = 0;
  SoundManager.PlaySoundEffect(Generals.HasDefaultVoice(CityRecords[city].garrison[0]) ? 41 : 40, 1);
  WalkByTimedOut = 0;
  // Rounds count from 1: with kWalkByRounds at 8 the choice is offered at most eight times, and
  // round 9 comes only when the eighth battle also returned 0.
  for (int round = 1;; ++round) {
    if (round > kWalkByRounds) {
      // Battles that keep asking again (a side that cannot fight, an empty city that cannot be
      // taken) would turn this loop forever: the passer pays the toll, without the fame of a
      // chosen payment. Every machine counts the same rounds.
      a_log("[WalkByStop] %d battles asked again; master %d pays at city %d\n", kWalkByRounds, m, city);
      PayToll(m, city);
      break;
    }
    const int choice = RunWalkBy(m, city);
    SyncBarrier(10, -1);
    int again = 0;
    // A battle entry's 0 asks for another round. Paying, or a number without a case, leaves again
    // at 0 and so ends the walk-by.
    switch (choice) {
      case 0: again = BattleEntry.duel(m, city) == 0; break;
      case 1: again = BattleEntry.fieldWar(m, city) == 0; break;
      case 2: again = BattleEntry.siege(m, city) == 0; break;
      case 3:
        PayToll(m, city);
        Masters.AddFame(m, NetGameFlag ? 1 : 10);
        break;
      default: break;
    }
    if (!again) break;
  }
  // Each way out of the loop passes here, so the timeout flag does not outlive the walk-by and the
  // board's track is asked for again.
  WalkByTimedOut = 0;
  PlayMusicTrack(BoardMusicTrack, 1);
}

void CityStop(int m, int city) {
  // The owner must be read before the visit, which can change it. Comparing the two values tells
  // what happened: -1 to m is a city gained, m to -1 a city given up, and no change is not
  // announced.
  const int32_t before = CityRecords[city].owner;
  if (before == -1 || before == m) {
    ArriveAtOwnCity(m, city);
    const int32_t after = CityRecords[city].owner;
    if (before == -1 && after == m) {
      SoundManager.PlaySoundEffect(81, 1);
      ShowMessageLinePopup(kBoardMessages, 22, MasterNameText(m).text, CityNameText(city).text);
    } else if (before == m && after == -1) {
      SoundManager.PlaySoundEffect(231, 1);
      ShowMessageLinePopup(kBoardMessages, 23, MasterNameText(m).text, CityNameText(city).text);
    }
    return;
  }
  WalkByStop(m, city);
}

}  // namespace

void ArriveAtCell() {
  const int m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT) return;
  // Read once, before the building events, so the gate search, the name and the kind below all
  // refer to the cell he stopped on.
  const int32_t cell = MasterRecords[m].cell;
  ShowBuildingHits();
  ApplyCellBuildingEvents();
  SyncBarrier(1, -1);

  const int gate = FindGateNextTo(cell);
  // An opened gate uses up the stop: the method returns here, and the cell's own event, city or
  // venue does not run. OpenRoadGate is asked only when a gate was found.
  if (gate >= 0 && OpenRoadGate(m, gate)) {
    SoundManager.PlaySoundEffect(46, 1);
    RemoveRoadGate(gate);
    FullRedraw = 1;
    TurnPhase = 0;
    ResetInput();
    return;
  }

  ShowTileObjectName(cell);
  TurnPhase = 0;
  // A cell off the map, or a board without cell states, counts as plain, so the table is not
  // indexed and the stop still gives a normal event.
  const int32_t kind = BoardCellInMap(cell) && CellStates ? CellStates[cell].kind : kCellPlain;
  if (kind == kCellPlain) {
    NormalEventStop();
    return;
  }
  // A gamble's rolls may come as soon as the machines have met here.
  if (NetGameFlag && kind == 0) OpenDiceGamblePlays();
  SyncBarrier(3, -1);

  // City kinds begin at kCellCityBase, so kCellCityBase + 5 is city 5; -1 means the cell is no
  // city.
  const int city = kind >= kCellCityBase && kind - kCellCityBase < CITY_COUNT ? kind - kCellCityBase : -1;
  if (NetGameFlag && !HostFlag && !IsComputerControlled(m) && city >= 0) {
    // On a joined game a human meets another human's city as a plain cell.
    const int32_t owner = CityRecords[city].owner;
    if (owner >= 0 && owner < MASTER_COUNT && owner != m && !IsComputerControlled(owner)) {
      NormalEventStop();
      return;
    }
  }
  if (city >= 0) CityStop(m, city);
  else if (kind >= 0 && kind <= 13) VenueStop(kind);

  ResetInput();
  ResetMethodTargets();
  SyncBarrier(4, -1);
}

// Makes the visit in one of three ways: on screen for a local master, by computer when this
// machine decides for him, or by waiting for the machine that does. All three then share the same
// upkeep of pictures and influence.
void ArriveAtOwnCity(int master, int city) {
  if (master < 0 || master >= MASTER_COUNT || city < 0 || city >= CITY_COUNT) return;
  MasterRecord& r = MasterRecords[master];
  if (r.controller == CONTROL_LOCAL) {
    RunCityScreen(city, 1);
  } else if (DecidesByComputerHere(master)) {
    AiVisitOwnCity(master, city);
    if (SelfPlayRunning()) ShowCityScreenOnce(city);
    SendCityVisitResult(master, city);
  } else {
    if (r.controller == CONTROL_COMPUTER) BuildMessageLine(&PopupMessage, "");
    else BuildMessageFromLine("msg\\net.msg", 1, MasterNameText(master).text, CityNameText(city).text);
    PopupStyle = MessageStyle;
    if (WaitForRemoteCityVisit(city)) {
      // His machine left before the visit came: this machine makes it by computer for everyone.
      AiVisitOwnCity(master, city);
      SendCityVisitResult(master, city);
    }
  }
  // Tested after the visit, since the city may have been given up in it. The buildings are cleared
  // before the pictures are loaded and the influence is recomputed, so both work from the cleared
  // city.
  if (CityRecords[city].owner == -1) Cities.ClearBuildings(city);
  Cities.LoadCityBuildingPictures(city);
  RecomputeAllBuildingInfluence();
  RecomputeBuildingInfluence(master);
  SyncBarrier(2, -1);
}
