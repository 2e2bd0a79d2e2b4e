#include "board/standins.h"

#include <cstdio>
#include <cstdlib>

#include "a_lib/a_util.h"
#include "board/board_map.h"
#include "board/board_pictures.h"
#include "board/game_state.h"
#include "board/map_objects.h"
#include "board/screens.h"
#include "board/walk.h"
#include "board/walk_rules.h"
#include "foundation/record_tables.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "platform/input.h"

std::vector<std::string> StandinCallLog;
int32_t OwnMaster = -1;
int32_t IsNetServer = 0;
int32_t NetOutcome[4] = {};
int32_t DecisionTimeUp = 0;

void NoteStandinCall(const char* name, int a, int b) {
  std::string line = name;
  if (a != -1 || b != -1) line += " " + std::to_string(a);
  if (b != -1) line += " " + std::to_string(b);
  StandinCallLog.push_back(line);
}

int32_t ViewOriginX = 0, ViewOriginY = 0, CameraColumn = 0, CameraRow = 0;
int32_t AnimCount8 = 0, AnimCount16 = 0;
void* HostedGameRecord = nullptr;
void* JoinedGameRecord = nullptr;

// ---- Map view ------------------------------------------------------------------------------------

void CenterViewOnCell(int32_t cell) {
  if (cell < 0 || BoardMap.width <= 0) return;
  BoardMap.cameraCell = cell;
  RecenterView();
}

void RecenterView() {
  const int32_t cell = BoardMap.cameraCell;
  CameraColumn = cell & (BoardMap.width - 1);
  CameraRow = cell >> BoardMap.widthShift;
  ViewOriginX = (CameraColumn - CameraRow) * BoardMap.cellHeight;
  ViewOriginY = (((CameraColumn + CameraRow + 1000) * BoardMap.cellHeight) >> 1) - 500 * BoardMap.cellHeight;
}

void PlayMusicTrack(int track, int loop) {
  char path[32];
  std::snprintf(path, sizeof path, "bgm\\%03d.mp3", track);
  SoundManager.PlayMusic(path, loop);
}

// ---- Not in the program yet: nothing to do -----------------------------------------------------

void ShowStageIntro(int) {}
void CheckCellKind10() {}
void ListExclusiveMethodUsers() {}
void RecomputeAllBuildingInfluence() {}
void RecomputeBuildingInfluence(int) {}
void LoadKongfuData(int) {}
void LoadBookTable(int) {}
int LoadMenu(int) { return -1; }
// From the board the system menu's one entry is quit: the game ends and the start menu comes back.
void RunSystemMenu(int fromStartMenu) {
  NoteStandinCall("RunSystemMenu", fromStartMenu);
  if (!fromStartMenu) GameOverFlag = 1;
}
void ShowScoreBoard(int, int) {}
void RunLobby() {}
int StartOnlineSession() { return 0; }
void EndOnlineSession() {}
void PrepareNetGameData() {}
void FreeNetBuffers() {}
void ShowNetGameEnd() {}

int FreeGameSetup(int32_t seats[4], int32_t* king, int32_t* map, int32_t* victoryKind, int32_t* victoryParam) {
  // Until the free-game screen exists: the first four kings on map 0, with the stage's own goal.
  for (int s = 0; s < 4; ++s) seats[s] = s;
  *king = 0;
  *map = 0;
  char value[64];
  Stage.GetStageKey(value, sizeof value, kFreeStageBase, "Condition");
  int32_t condition[2] = {0, -1};
  TextFileReader::BracketInts(value, '[', condition, 2, 0);
  *victoryKind = condition[0];
  *victoryParam = condition[1];
  return 1;
}

// ---- Map drawing until the map view is built: the board picture and the objects in their order --

void DrawBoardMap(int32_t) {
  const int32_t left = ViewOriginX + BoardMap.originPictureX - BoardMap.cameraScreenX + BoardMap.viewLeft;
  const int32_t top = ViewOriginY + BoardMap.originPictureY - BoardMap.cameraScreenY + BoardMap.viewTop;
  // Only inside the rectangles being redrawn, like every redraw routine.
  if (BoardPicture.width > 0) RedrawSurface(&BoardPicture, BoardMap.viewLeft - left, BoardMap.viewTop - top);
  for (int i = 0; i < CountMapObjects(); ++i) {
    const MapObjectRecord& o = MapObjects[i];
    const int32_t c = o.cell & (BoardMap.width - 1), r = o.cell >> BoardMap.widthShift;
    const int32_t sx = (c - r) * BoardMap.cellHeight - ViewOriginX + BoardMap.cameraScreenX;
    const int32_t sy = (c + r) * BoardMap.cellHeight / 2 - ViewOriginY + BoardMap.cameraScreenY;
    if (sx < -200 || sy < -200 || sx > 1000 || sy > 800) continue;
    switch (o.kind) {
      case kObjCity: {
        const int city = ObjectCityTable[i].city;
        const int level = city >= 0 ? CityRecords[city].level : 0;
        RedrawFrame(&BoardPictures[PIC_MAP_GROUND], o.frame + 24 * level, sx, sy);
        RedrawFrame(&BoardPictures[PIC_MAP_GROUND], o.frame + 24 * level + 1, sx, sy);
        break;
      }
      case kObjVenue:
        RedrawFrame(&BoardPictures[PIC_MAP_PUBLIC], o.frame, sx, sy);
        break;
      case kObjSign:
      case kObjGate:
        RedrawFrame(&BoardPictures[PIC_MAP_MAPOBJ], o.animFrame + o.frame, sx, sy);
        break;
      case kObjPiece:
        if (o.frame >= 0 && o.frame < MASTER_COUNT && PiecePictures[o.frame].frames)
          RedrawFrame(&PiecePictures[o.frame], MasterRecords[o.frame].facing * 8, sx, sy);
        break;
      default:
        break;
    }
  }
}

// ---- The turn, the dice, the walk and the arrival: parts not yet in the program ----------------

void AdvanceDay() {
  ++GameState.DayCounter;
  ComputeGameDate(&GameDate, GameState.DayCounter);
  NoteStandinCall("AdvanceDay", GameState.DayCounter);
}

// The quiet walk of the rule queries: the prediction, then its junction turns written.
void WalkQuietly(int32_t cell, int32_t facing, int32_t steps) {
  PredictWalk(cell, facing, steps);
  for (int i = 0; i < WalkTurns.count; ++i) {
    SetCellDirection(WalkTurns.cell[i], WalkTurns.newDirection[i]);
    TurnSignObject(WalkTurns.cell[i], WalkTurns.newDirection[i]);
  }
  FullRedraw = 1;
}

int32_t BestAffinityFollower(int master) {
  if (master < 0 || master >= MASTER_COUNT) return -1;
  for (int s = 1; s < PARTY_SLOTS; ++s) {
    const int32_t g = MasterRecords[master].party[s];
    if (g >= 0 && g < GENERAL_COUNT) return g;
  }
  return -1;
}

int32_t RandomTrap() { return RandomBelow(TRAP_COUNT); }
int32_t RandomWeapon(int32_t) { return RandomBelow(WEAPON_COUNT); }
int32_t RandomMethod() { return RandomBelow(METHOD_COUNT); }
int32_t RandomWarMethod() { return RandomBelow(WAR_METHOD_COUNT); }

void PayToll(int master, int city) {
  NoteStandinCall("PayToll", master, city);
  const int32_t owner = CityRecords[city].owner;
  int32_t toll = Cities.GetToll(city) + Cities.GetTollBonus(city);
  if (toll > Masters.GetCash(master)) toll = Masters.GetCash(master);
  Masters.AddCash(master, -toll);
  if (owner >= 0 && owner < MASTER_COUNT) Masters.AddCash(owner, toll);
}

void CheckGeneralDeath(int32_t general, int32_t cause) {
  NoteStandinCall("CheckGeneralDeath", general, cause);
  if (general < 0 || general >= GENERAL_COUNT || Generals.GetHp(general, 1) > 0) return;
  GeneralRecord& g = GeneralRecords[general];
  if (g.owner >= 0 && g.owner < MASTER_COUNT)
    for (int32_t& slot : MasterRecords[g.owner].party)
      if (slot == general) slot = -1;
  g.place = PLACE_DEAD;
}

void DrawBoardMapMoving(int32_t cell) { DrawBoardMap(cell); }

void RunNormalEvent() { NoteStandinCall("RunNormalEvent"); }
void RunPersonalEvent() { NoteStandinCall("RunPersonalEvent"); }
void CollectPassBonus() { NoteStandinCall("CollectPassBonus"); }
int FindGateNextTo(int32_t) { return -1; }
int OpenRoadGate(int, int) { return 0; }
void RemoveRoadGate(int gate) { NoteStandinCall("RemoveRoadGate", gate); }

void GatherDiceGamblePlayers() { NoteStandinCall("GatherDiceGamblePlayers"); }
void GatherHorseRacePlayers() { NoteStandinCall("GatherHorseRacePlayers"); }
void RunWeaponStore() { NoteStandinCall("RunWeaponStore"); }
void RunMethodStore() { NoteStandinCall("RunMethodStore"); }
void RunTrapStore() { NoteStandinCall("RunTrapStore"); }
void RunBlueprintStore() { NoteStandinCall("RunBlueprintStore"); }
void RunHospital() { NoteStandinCall("RunHospital"); }
void RunKongfuStore() { NoteStandinCall("RunKongfuStore"); }
void RunBookstore() { NoteStandinCall("RunBookstore"); }
void RunHotel() { NoteStandinCall("RunHotel"); }
void RunBank(int master) { NoteStandinCall("RunBank", master); }
void RunSoldierDraft() { NoteStandinCall("RunSoldierDraft"); }
void RunCityScreen(int city, int mode) { NoteStandinCall("RunCityScreen", city, mode); }

// Until the walk-by is built, a rival's city is always paid for.
int RunWalkBy(int master, int city) {
  NoteStandinCall("RunWalkBy", master, city);
  return 3;
}
int RunDuel(int master, int city) {
  NoteStandinCall("RunDuel", master, city);
  return 1;
}
int FieldWarEntry(int master, int city) {
  NoteStandinCall("FieldWarEntry", master, city);
  return 1;
}
int EnterSiege(int master, int city) {
  NoteStandinCall("EnterSiege", master, city);
  return 1;
}

// Until the computer's own-city rules exist it takes an unowned city and does nothing else.
void AiVisitOwnCity(int master, int city) {
  NoteStandinCall("AiVisitOwnCity", master, city);
  if (CityRecords[city].owner == -1) CityRecords[city].owner = master;
}

int NetSeatInUse(int) { return 0; }
int SyncBarrier(int point, int) {
  if (NetGameFlag) NoteStandinCall("SyncBarrier", point);
  return 0;
}
void SendNetMessage(int32_t type, const void*, int32_t length) { NoteStandinCall("SendNetMessage", type, length); }
void SendNetMessage4(int32_t type, const void*, int32_t l1, const void*, int32_t l2, const void*, int32_t l3,
                     const void*, int32_t l4) {
  NoteStandinCall("SendNetMessage4", type, l1 + l2 + l3 + l4);
}
int WaitForRemoteAction(int, int) {
  NoteStandinCall("WaitForRemoteAction");
  return 0;
}
void WaitForRemoteCityVisit(int city) { NoteStandinCall("WaitForRemoteCityVisit", city); }
void StartDecisionTimer(int row, int, int) {
  DecisionTimeUp = 0;
  NoteStandinCall("StartDecisionTimer", row);
}
void UpdateNetChat() {}
