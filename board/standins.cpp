#include "board/standins.h"

#include <cstdio>
#include <cstdlib>

#include "a_lib/a_util.h"
#include "board/board_map.h"
#include "board/board_pictures.h"
#include "board/game_state.h"
#include "board/map_draw.h"
#include "board/map_objects.h"
#include "board/map_view.h"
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
std::vector<int> StandinAnswers;

void NoteStandinCall(const char* name, int a, int b) {
  std::string line = name;
  if (a != -1 || b != -1) line += " " + std::to_string(a);
  if (b != -1) line += " " + std::to_string(b);
  StandinCallLog.push_back(line);
}

int32_t MethodPickHighlight[256] = {};

int MasterOnCell(int32_t cell) {
  for (int32_t m : SeatTable)
    if (m >= 0 && m < MASTER_COUNT && !MasterRecords[m].eliminated && MasterRecords[m].cell == cell) return m;
  return -1;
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
void LoadKongfuData(int) {}
void LoadBookTable(int) {}
int LoadMenu(int) { return -1; }
void RunSystemMenu(int) {}
void ShowScoreBoard(int, int) {}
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

// ---- The board loop until it is built: the board shown until a click or Esc ---------------------

namespace {

void DrawBoardView() {
  DrawBoardMap(BoardMap.cameraCell);
  // The board's frame and panel over everything outside the view, with the seated masters' heads.
  const PictureSet* frame = &BoardPictures[PIC_MAINFRAME];
  BackSurface.set_clip(nullptr);
  BackSurface.fill_rect(0, BoardMap.viewBottom, 800, 600 - BoardMap.viewBottom, 0);
  RedrawFrame(frame, 0, 0, 0);
  RedrawFrame(frame, 1, 0, 7);
  RedrawFrame(frame, 2, 793, 7);
  RedrawFrame(frame, 3, 0, 449);
  RedrawFrame(frame, 4, 0, 458);
  for (int s = 0; s < kSeatCount; ++s)
    if (SeatTable[s] >= 0 && HeadPictures[SeatTable[s]].frames)
      RedrawFrame(&HeadPictures[SeatTable[s]], SeatTable[s] == CurrentMaster ? 8 : 0, -19 + 99 * s + 20, 474);
}

}  // namespace

void BoardLoop() {
  DumpGameState(GameState.storyGame ? "story" : "free");
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorVisible = 1;
  plat::async_key_state(plat::key::Escape);  // forget an Esc pressed before the board opened
  const uint32_t start = GameClock();
  for (;;) {
    PollInput();
    if (InputState.LeftButton == 2 || plat::async_key_state(plat::key::Escape)) break;
    // Nothing is played yet: the board closes by itself after half a minute.
    if (GameClock() - start > 30000) break;
    FullRedraw = 1;
    DrawBoardView();
    PresentFrame(&CursorPictures, CursorFrame);
  }
  EndPress();
}

void DumpGameState(const char* label) {
  const char* path = std::getenv("LR_STATE_DUMP");
  if (!path || !*path) return;
  FILE* f = std::fopen(path, "a");
  if (!f) return;
  std::fprintf(f, "game %s\n", label);
  std::fprintf(f, "state story %d master %d stage %d map %d turnSeat %d victoryKind %d victoryParam %d year %d offset %d\n",
               GameState.storyGame, GameState.chosenMaster, GameState.stage, GameState.map, GameState.turnSeat,
               GameState.victoryKind, GameState.victoryParam, GameState.startYear, GameState.startDayOffset);
  std::fprintf(f, "seats %d %d %d %d\n", SeatTable[0], SeatTable[1], SeatTable[2], SeatTable[3]);
  std::fprintf(f, "board width %d height %d columns %d rows %d camera %d picture %d %d\n", BoardMap.width,
               BoardMap.height, BoardMap.columns, BoardMap.rows, BoardMap.cameraCell, BoardMap.pictureWidth,
               BoardMap.pictureHeight);
  for (int32_t m : SeatTable)
    if (m >= 0)
      std::fprintf(f, "master %d cell %d facing %d controller %d\n", m, MasterRecords[m].cell, MasterRecords[m].facing,
                   MasterRecords[m].controller);
  for (int i = 0; i < CountMapObjects(); ++i)
    std::fprintf(f, "object %d kind %d frame %d cell %d size %d city %d\n", i, MapObjects[i].kind, MapObjects[i].frame,
                 MapObjects[i].cell, MapObjects[i].size, ObjectCityTable[i].city);
  if (CellStates) {
    for (int32_t c = 0; c < BoardCellCount(); ++c)
      if (CellStates[c].kind != kCellPlain)
        std::fprintf(f, "cell %d kind %d road %d\n", c, CellStates[c].kind, MapCells[c].roadCode);
  }
  std::fprintf(f, "end\n");
  std::fclose(f);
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

void DrawBoardPanel() {}
void RedrawBoardScreen() { DrawBoardMap(BoardMap.cameraCell); }
void PollChatInput(int32_t) {}
void DrawChatLines() {}
void ShowTileObjectName(int32_t cell) { NoteStandinCall("ShowTileObjectName", cell); }

void RunNormalEvent() { NoteStandinCall("RunNormalEvent"); }
void RunPersonalEvent() { NoteStandinCall("RunPersonalEvent"); }
void CollectPassBonus() { NoteStandinCall("CollectPassBonus"); }
int FindGateNextTo(int32_t cell) {
  if (!BoardCellInMap(cell)) return -1;
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
    const int32_t g = MapObjects[i].cell;
    if (MapObjects[i].kind != kObjGate || !BoardCellInMap(g) || MapCells[g].blocking == -1) continue;
    for (int d = 0; d < 4; ++d)
      if (NeighbourCell(cell, d) == g) return MapCells[g].blocking;
  }
  return -1;
}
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

namespace {

int NextAnswer(int otherwise) {
  if (StandinAnswers.empty()) return otherwise;
  const int a = StandinAnswers.front();
  StandinAnswers.erase(StandinAnswers.begin());
  return a;
}

}  // namespace

// Until the walk-by is built, a rival's city is always paid for.
int RunWalkBy(int master, int city) {
  NoteStandinCall("RunWalkBy", master, city);
  return NextAnswer(3);
}
int RunDuel(int master, int city) {
  NoteStandinCall("RunDuel", master, city);
  return NextAnswer(1);
}
int FieldWarEntry(int master, int city) {
  NoteStandinCall("FieldWarEntry", master, city);
  return NextAnswer(1);
}
int EnterSiege(int master, int city) {
  NoteStandinCall("EnterSiege", master, city);
  return NextAnswer(1);
}

// Until the computer's own-city rules exist it takes an unowned city and does nothing else.
void AiVisitOwnCity(int master, int city) {
  NoteStandinCall("AiVisitOwnCity", master, city);
  if (CityRecords[city].owner == -1) CityRecords[city].owner = master;
}

