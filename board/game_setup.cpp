// Game set-up: the state record, the seats, the stage's map and tables, and the ways into a game.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/main_services.h"
#include "board/map/map_draw.h"
#include "board/map/map_objects.h"
#include "board/map/map_view.h"
#include "board/program.h"
#include "board/saved_game.h"
#include "board/screens/screens.h"
#include "board/screens/stage_text.h"
#include "board/rules/day_step.h"
#include "board/rules/rules.h"
#include "board/turn/walk.h"
#include "board/rules/walk_rules.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "netplay/net_game.h"
#include "platform/platform.h"
#include "venues/studies/book_tables.h"
#include "board/map/board_portraits.h"

// Holds the state shared by the board and builds it for a new story game, the next stage, a free
// game or a saved one. These starts share an order: the map comes first, because positions, pieces
// and saved cells depend on it, then the tables, the seats and their pieces, the board's date and
// options, the pictures, and last the first turn. A stage of -1 means that nothing is loaded. A
// start that fails after loading has begun frees what it loaded and returns to that state.
GameStateBlock GameState = [] {
  GameStateBlock g{};
  g.stage = -1;
  return g;
}();
int32_t SeatTable[kSeatCount] = {-1, -1, -1, -1};
int32_t LevelGainTable[GENERAL_COUNT][kLevelGainWords];
GameDateRecord GameDate;
int32_t MissionPendingFlag = 0;
int32_t LocalMaster = 0;
int32_t CurrentMaster = 0;
int32_t PanelRedrawFlag = 0;
int32_t GameOverFlag = 0;
int32_t NetGameFlag = 0;
int32_t HostFlag = 0;

namespace {

constexpr int32_t kGeneralBytes = 168;

void FailSetUp(const char* text) {
  a_log("%s", text);
  plat::message_box("Error", text);
}

// The general table's cache, whole; empty when it cannot be made or is not 175 records. A
// writable folder no game has used yet has no cache: it is made from the table first, so the first
// game gets the same level gains as every later one (and every machine of a network game alike).
std::vector<unsigned char> ReadGeneralCache() {
  std::vector<unsigned char> bytes;
  Stage.MakeGeneralCache();
  A_FILE f;
  if (!f.open_read("data\\mandata.dat")) return bytes;
  const int32_t size = f.size();
  // The size must match exactly: 175 records of 168 bytes make 29400. A short read also empties
  // the result, so callers only need to test for an empty vector.
  if (size == GENERAL_COUNT * kGeneralBytes) {
    bytes.resize(size);
    if (f.read(bytes.data(), size) != size) bytes.clear();
  } else {
    a_log("data\\mandata.dat has %d bytes, not %d", size, GENERAL_COUNT * kGeneralBytes);
  }
  f.close();
  return bytes;
}

int32_t WordAt(const std::vector<unsigned char>& bytes, int record, int offset) {
  int32_t v;
  // Copied bytewise because the buffer is plain bytes. Nothing checks the range here; callers pass
  // a full cache and an offset inside the record.
  std::memcpy(&v, bytes.data() + record * kGeneralBytes + offset, 4);
  return v;
}

int FirstSeatWithMaster() {
  for (int s = 0; s < kSeatCount; ++s)
    if (SeatTable[s] >= 0) return s;
  // With no master seated this is still a valid seat index, and the caller then finds -1 in the
  // table.
  return 0;
}

// The turn goes to the first seat; a missing or eliminated master passes it on.
// A saved game goes on with the seat whose turn it was.
void FirstTurn(bool nextWhenMissing, bool keepSeat = false) {
  if (!keepSeat) GameState.turnSeat = FirstSeatWithMaster();
  const int m = SeatTable[GameState.turnSeat];
  if (nextWhenMissing && (m < 0 || Masters.IsEliminated(m))) NextTurn();
  LocalMaster = GameState.chosenMaster;
  PanelRedrawFlag = 1;
  // Read from the table again, because NextTurn may have moved the turn to another seat.
  CurrentMaster = SeatTable[GameState.turnSeat];
  if (CurrentMaster >= 0) CenterViewOnCell(MasterRecords[CurrentMaster].cell);
  CursorVisible = CurrentMaster == LocalMaster ? 1 : 0;
}

// The stage tables loaded at every stage start; the map comes first (it ends with the cities).
int LoadStageTables(bool withMasters) {
  if (!LoadStageMap(0, 0)) return 0;
  Stage.LoadBuildings(GameState.stage);
  Stage.LoadMethods(GameState.stage);
  Stage.LoadWeapons(GameState.stage);
  Stage.LoadTraps(GameState.stage);
  Stage.LoadGenerals(GameState.stage);
  Stage.LoadCities(GameState.stage);
  // A free game needs the masters here; the story starts leave them to SeatStageMasters, which
  // clears the old ones first.
  if (withMasters) Stage.LoadMasters(GameState.stage);
  return 1;
}

// A game whose data could not be read leaves nothing loaded behind it.
int AbandonSetUp() {
  FreeGameResources();
  FreeBoardPictures();
  // The -1 also makes FirstGamePictures load the board pictures again at the next start, as they
  // have just been freed.
  GameState.stage = -1;
  return 0;
}

void FirstGamePictures() {
  // Must run before GameState.stage is given its new value, since -1 is the sign that these are
  // not loaded yet.
  if (GameState.stage != -1) return;
  LoadBoardPictures();
  Stage.LoadBuildingFrames();
  Stage.LoadSkills();
  FreeGeneralPortraits();
}

// A saved game as ReadSaveSlot read and checked it whole: its state record and all its bytes.
struct SavedGame {
  GameStateBlock state;
  std::vector<unsigned char> bytes;
};

// Commits a saved game ReadSaveSlot has read and checked whole against its stage's map, now
// loaded. Refused only when the map loaded is not the one it was checked against (its cells and
// objects would not fit).
int CommitSavedGame(int slot, const SavedGame& save) {
  // After the fixed records come the map cells, a 4-byte object count and the objects, so the
  // place of the count depends on the size of the loaded map.
  const size_t cellCount = static_cast<size_t>(BoardCellCount());
  const size_t cellsAt = kSaveRecordBytes, countAt = cellsAt + cellCount * sizeof(MapCellRecord);
  int32_t n = -1;
  if (save.bytes.size() >= countAt + 4) std::memcpy(&n, save.bytes.data() + countAt, 4);
  // A file too short to hold a count leaves n at -1. This is tested before the first table is
  // written, so a refusal changes none of them.
  if (n < 0 || n > kMaxMapObjects || save.bytes.size() != countAt + 4 + sizeof(MapObjectRecord) * n) {
    char name[64], text[256];
    SavedGameName(name, sizeof name, slot);
    std::snprintf(text, sizeof text, "Saved game %s does not fit the map loaded for it", name);
    FailSetUp(text);
    return 0;
  }
  // The state record is skipped because StartGame has already taken it over. The tables must be
  // copied in this order, and after the map is loaded, as loading it also fills the cities.
  const unsigned char* p = save.bytes.data() + sizeof(GameStateBlock);
  std::memcpy(SeatTable, p, sizeof SeatTable);
  p += sizeof SeatTable;
  std::memcpy(MasterRecords, p, sizeof MasterRecords);
  p += sizeof MasterRecords;
  std::memcpy(CityRecords, p, sizeof CityRecords);
  p += sizeof CityRecords;
  std::memcpy(GeneralRecords, p, sizeof GeneralRecords);
  if (cellCount > 0) std::memcpy(MapCells, save.bytes.data() + cellsAt, cellCount * sizeof(MapCellRecord));
  // Ends the list behind the n saved objects, so none from the map file are left after them.
  for (auto& o : MapObjects) o.kind = kObjEnd;
  if (n > 0) std::memcpy(MapObjects, save.bytes.data() + countAt + 4, sizeof(MapObjectRecord) * n);
  return 1;
}

}  // namespace

// Puts a piece on the board for every seated master.
void AddSeatPieces() {
  for (int s = 0; s < kSeatCount; ++s) {
    const int m = SeatTable[s];
    if (m < 0) continue;
    MapObjectRecord piece{};
    piece.kind = kObjPiece;
    piece.frame = m;
    // Taken from the master's record, so positions must be set before the pieces are added.
    piece.cell = MasterRecords[m].cell;
    piece.size = 1;
    piece.animated = 1;
    piece.interval = 160;
    piece.lastChange = static_cast<int32_t>(GameClock());
    piece.frameCount = 8;
    AddMapObject(piece);
  }
}

// Slot 7 gives "history\hx6v.007".
void SavedGameName(char* out, int size, int slot) { std::snprintf(out, size, "history\\hx6v.%03d", slot); }

int StageFileNumber() {
  // A network machine that is not the host finds its stage files by the map number; the others use
  // the stage number.
  return NetGameFlag && !HostFlag ? GameState.map + kFreeStageBase : GameState.stage;
}

// The first stage of the master's story, unless a plotstage file exists. The lowest number wins:
// with 05 and 09 present, stage 5 is used. The master is then worked out from that stage and
// replaces the one passed in.
int StoryStartStage(int master, int* masterOut) {
  int stage = kStagesPerStory * master;
  *masterOut = master;
  for (int n = 0; n < kFreeStageBase; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "plotstage%02d.txt", n);
    if (a_file_exists(name)) {
      stage = n;
      *masterOut = n / kStagesPerStory;
      break;
    }
  }
  return stage;
}

// The king takes seat 3 and the others fill seats 2, 1 and 0 in the order found. Seats {4, 1, -1,
// 2} with king 1 become {-1, 2, 4, 1}. Without a king among them, a fourth master is dropped.
void ArrangeFreeSeats(int32_t seats[kSeatCount], int king) {
  int32_t out[kSeatCount] = {-1, -1, -1, king};
  int next = 2;
  for (int s = 0; s < kSeatCount; ++s)
    if (seats[s] >= 0 && seats[s] != king && next >= 0) out[next--] = seats[s];
  std::memcpy(seats, out, sizeof out);
}

void LoadLevelGains() {
  const std::vector<unsigned char> bytes = ReadGeneralCache();
  // Without a cache the table keeps what it held before.
  if (bytes.empty()) return;
  static const int kOffsets[kLevelGainWords] = {68, 80, 88, 104, 108, 112};
  for (int g = 0; g < GENERAL_COUNT; ++g)
    for (int k = 0; k < kLevelGainWords; ++k) LevelGainTable[g][k] = WordAt(bytes, g, kOffsets[k]);
}

void LoadGeneralBaseData() {
  const std::vector<unsigned char> bytes = ReadGeneralCache();
  if (bytes.empty()) return;
  auto* live = reinterpret_cast<unsigned char*>(GeneralRecords);
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    const unsigned char* src = bytes.data() + g * kGeneralBytes;
    unsigned char* dst = live + g * kGeneralBytes;
    // Only these words and the block from 116 to 159 are replaced; the rest of the live record
    // stays. As StartGame calls this after a save is restored, these fields come from the general
    // table and not from the save.
    for (int offset : {16, 20, 36, 44, 72}) std::memcpy(dst + offset, src + offset, 4);
    std::memcpy(dst + 116, src + 116, 160 - 116);
  }
}

int LoadStageMap(int keepObjects, int keepBuffers) {
  for (auto& o : MapObjects) o.kind = kObjEnd;
  char name[64];
  // A network game already has its map number, while a local one reads it from the stage's key.
  // Stage 3 with map 12 loads "map\data\003_map012.dat".
  if (NetGameFlag) {
    // The variant the server drew for this game; every machine loads it at the same point.
    std::snprintf(name, sizeof name, HostFlag ? "map\\data\\map%02d_%02d.dat" : "map\\data\\commap%02d_%02d.dat",
                  GameState.map, UseMap);
    SyncBarrierQuiet(8);
  } else {
    char key[32];
    Stage.GetStageKey(key, sizeof key, GameState.stage, "xMap");
    GameState.map = TextFileReader::ParseInt(key);
    std::snprintf(name, sizeof name, "map\\data\\%03d_map%03d.dat", GameState.stage, GameState.map);
  }
  if (!LoadBoardMapFile(name, keepObjects, keepBuffers)) return 0;
  RecenterView();
  Stage.LoadCities(StageFileNumber());
  return 1;
}

void LoadMasterPositions(int stage) {
  (void)stage;
  char name[64];
  std::snprintf(name, sizeof name, "stage\\%03d\\masterpos.txt", NetGameFlag && !HostFlag ? GameState.map + kFreeStageBase
                                                                                       : GameState.stage);
  TextFileHandle h;
  if (!TextReader.OpenPlainTextFile(name, h)) return;
  int32_t cells[kSeatCount], facings[kSeatCount];
  int count = 0;
  char line[TEXT_LINE_MAX];
  for (int32_t i = 0; i < h.lineCount; ++i) {
    TextReader.ReadTextLine(line, sizeof line, h, i);
    if (count == kSeatCount) {
      a_log("%s: more than four positions, the rest are ignored", name);
      break;
    }
    // The -1 defaults make a line without coordinates fail the range test. The first number is
    // read but not used.
    int32_t v[4] = {0, -1, -1, 0};
    if (TextFileReader::BracketInts(line, '[', v, 4, 0) < 4 || v[1] < 0 || v[1] >= BoardMap.width || v[2] < 0 ||
        v[2] >= BoardMap.height || v[3] < 0 || v[3] > 3) {
      a_log("%s: line %d is no position", name, i);
      continue;
    }
    // Column plus row times width: on a map 40 wide, column 5 in row 2 is cell 85. The map must be
    // loaded before this.
    cells[count] = v[1] + v[2] * BoardMap.width;
    facings[count] = v[3];
    ++count;
  }
  TextReader.CloseTextFile(h);
  int k = 0;
  // Positions go out by rising master number, not by seat. Masters beyond the last position keep
  // the cell they had.
  for (int m = 0; m < MASTER_COUNT && k < count; ++m) {
    if (!MasterRecords[m].defined || !MasterRecords[m].inPlay) continue;
    MasterRecords[m].cell = cells[k];
    MasterRecords[m].facing = facings[k];
    ++k;
  }
}

void SeatStageMasters() {
  // Cleared before loading, so that a master of the previous stage whom this one does not define
  // is not seated.
  for (auto& m : MasterRecords) m.defined = 0;
  Stage.LoadMasters(GameState.stage);
  for (int32_t& s : SeatTable) s = -1;
  int next = 2;
  for (int m = 0; m < MASTER_COUNT; ++m) {
    const MasterRecord& r = MasterRecords[m];
    if (!r.defined || !r.inPlay) continue;
    // The first master with controller 0 takes seat 3; those with another controller fill seats 2,
    // 1 and 0 by rising number.
    if (r.controller == 0 && SeatTable[3] < 0) {
      SeatTable[3] = m;
    } else if (r.controller != 0) {
      if (next < 0) {
        a_log("stage %d puts more than three computer masters in play; master %d is not seated", GameState.stage, m);
        continue;
      }
      SeatTable[next--] = m;
    }
  }
  AddSeatPieces();
  SortMapObjects();
}

void ReadStageCondition(int stage, int32_t* kind, int32_t* parameter) {
  char value[64];
  // These values stand when the key is missing: kind 0 and parameter -1.
  int32_t condition[2] = {0, -1};
  Stage.GetStageKey(value, sizeof value, stage, "Condition");
  if (TextFileReader::BracketInts(value, '[', condition, 2, 0) < 2) a_log("stage %d has no Condition", stage);
  *kind = condition[0];
  *parameter = condition[1];
}

void StartStageBoard(int fromSave, int previousStage, int keepOptions) {
  MarkCityAreaCells();
  // A save brings back its own cells and objects, so the markers are added only on a fresh start.
  if (!fromSave) AddCityRoadMarkers();
  // A save of the story stage already on the board finds its pictures still loaded, because
  // StartGame frees them only for a free stage or a different one. Other starts load them here.
  if (!(fromSave && previousStage >= 0 && previousStage < kFreeStageBase && previousStage == GameState.stage))
    LoadStagePictures();
  if (!fromSave) {
    const int stage = StageFileNumber();
    char value[64];
    Stage.GetStageKey(value, sizeof value, stage, "Mode");
    GameState.storyGame = 1;
    int32_t date[2] = {0, 1};  // year 0, month 1 when the key is missing
    Stage.GetStageKey(value, sizeof value, stage, "StartDate");
    if (TextFileReader::BracketInts(value, '[', date, 2, 0) < 2) a_log("stage %d has no StartDate", stage);
    // A year or month beyond the calendar is brought to its nearest end, so the game's dates (and
    // a save of it) stay valid.
    const int32_t year = std::clamp(date[0], -kStartYearMost, kStartYearMost), month = std::clamp(date[1], 1, 12);
    if (year != date[0] || month != date[1])
      a_log("stage %d: StartDate %d,%d is outside the calendar; %d,%d used", stage, date[0], date[1], year, month);
    GameState.startYear = year;
    // Months count 30 days, so month 1 gives 0 and month 3 gives 60.
    GameState.startDayOffset = 30 * month - 30;
    ReadStageCondition(stage, &GameState.victoryKind, &GameState.victoryParam);
    GameState.DayCounter = 0;
    // StartCurrentStage keeps the totals and the player's settings from the stage before; the
    // other fresh starts set them here.
    if (!keepOptions) {
      GameState.storyTotal1 = 0;
      GameState.storyTotal2 = 0;
      GameState.walkSpeed = 3;
      GameState.messageSpeed = 3;
      GameState.humanBattles = 1;
      GameState.computerBattles = 1;
    }
    // A local game draws a rate from 3 to 7; a network game has a fixed 3.
    GameState.interestRate = NetGameFlag ? 3 : 3 + RandomBelow(5);
  }
  // Comes after the start date and day counter are set, or restored from the save.
  ComputeGameDate(&GameDate, GameState.DayCounter);
  CheckCellKind10();
  ListExclusiveMethodUsers();
  AnimCount8 = 0;
  AnimCount16 = 0;
  // The default message speed of 3 gives 1800.
  PopupDelay = GameState.messageSpeed * 500 + 300;
}

int StartGame(int load, int slot) {
  // A slot is checked whole before anything of the running game is let go: a refused one leaves
  // that game as it was.
  SavedGame save;
  if (load) {
    if (const std::string fault = ReadSaveSlot(slot, &save.bytes); !fault.empty()) {
      char name[64], text[256];
      SavedGameName(name, sizeof name, slot);
      std::snprintf(text, sizeof text, "Saved game %s cannot be loaded: %s", name, fault.c_str());
      FailSetUp(text);
      return 0;
    }
    // The state record stands at the very start of the saved bytes.
    std::memcpy(&save.state, save.bytes.data(), sizeof save.state);
  }
  ShowLoadingScreen();
  for (auto& o : MapObjects) o.kind = kObjEnd;
  FirstGamePictures();
  LoadLevelGains();
  if (load) {
    const int previous = GameState.stage;
    if (previous != -1 && (previous >= kFreeStageBase || previous != save.state.stage)) FreeGameResources();
    // Tells the map loader to keep its buffers, which holds only when the block above has not
    // freed them.
    const int same = previous >= 0 && previous < kFreeStageBase && previous == save.state.stage;
    // Loading the map reads the stage from GameState, so the saved state goes in first. If that
    // fails the former state returns, and AbandonSetUp then sets only its stage to -1.
    const GameStateBlock before = GameState;
    GameState = save.state;
    // The save is committed only when the map has loaded, because its cells are measured against
    // that map.
    if (!LoadStageMap(1, same) || !CommitSavedGame(slot, save)) {
      GameState = before;
      return AbandonSetUp();
    }
    // Generals, cities and masters are not loaded here, as the save has just supplied them and
    // loading would undo its progress.
    Stage.LoadBuildings(GameState.stage);
    Stage.LoadMethods(GameState.stage);
    Stage.LoadWeapons(GameState.stage);
    Stage.LoadTraps(GameState.stage);
    SortMapObjects();
    StartStageBoard(1, previous, 0);
    RefreshBuildingPictures();
    SoundManager.SetMusicVolume(GameState.musicLevel * 25);
    SoundManager.SetEffectsVolume(GameState.effectsLevel * 25);
  } else {
    int master;
    GameState.stage = StoryStartStage(GameState.chosenMaster, &master);
    // A plotstage file may have led to another master's story, so the choice follows the stage.
    GameState.chosenMaster = master;
    PlayMusicTrack(31, 1);
    ShowStageIntro(GameState.stage);
    MissionPendingFlag = 1;
    GameState.extraTurn = 0;
    if (!LoadStageTables(false)) return AbandonSetUp();
    LoadKongfuData(GameState.stage);
    LoadBookTable(GameState.stage);
    SeatStageMasters();
    StartStageBoard(0, -1, 0);
    RefreshBuildingPictures();
    GameState.turnSeat = FirstSeatWithMaster();
    MasterRecords[GameState.chosenMaster].controller = 0;
  }
  LoadGeneralBaseData();
  RefreshGeneralPortraits();
  // A saved game keeps its turn seat; a new one begins at the first filled seat.
  FirstTurn(true, load != 0);
  return 1;
}

// Starts whatever stage GameState names, with the chosen master as it stands. Board pictures,
// skills and level gains are not loaded, so a game must have been started before.
int StartCurrentStage() {
  ShowLoadingScreen();
  for (auto& o : MapObjects) o.kind = kObjEnd;
  PlayMusicTrack(31, 1);
  ShowStageIntro(GameState.stage);
  MissionPendingFlag = 1;
  GameState.extraTurn = 0;
  if (!LoadStageTables(false)) return AbandonSetUp();
  SeatStageMasters();
  StartStageBoard(0, -1, 1);
  RefreshBuildingPictures();
  MasterRecords[GameState.chosenMaster].controller = 0;
  RefreshGeneralPortraits();
  FirstTurn(true);
  MethodPickMode = -1;
  // Done after FirstTurn, which sets the current master used in the next call.
  RecomputeAllBuildingInfluence();
  RecomputeBuildingInfluence(CurrentMaster);
  return 1;
}

int StartFreeGame(int32_t seats[kSeatCount], int king, int map, int victoryKind, int victoryParam) {
  ArrangeFreeSeats(seats, king);
  ShowLoadingScreen();
  for (auto& o : MapObjects) o.kind = kObjEnd;
  LoadBoardPictures();
  Stage.LoadBuildingFrames();
  Stage.LoadSkills();
  FreeGeneralPortraits();
  LoadLevelGains();
  // Free stages are numbered from kFreeStageBase, which keeps them apart from the story stages.
  GameState.stage = map + kFreeStageBase;
  ShowLoadingScreen();
  GameState.extraTurn = 0;
  if (!LoadStageTables(true)) return AbandonSetUp();
  GameState.chosenMaster = king;
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = MasterRecords[m];
    // Only a defined master's own general belongs to this game's party.
    if (r.defined && r.ownGeneral >= 0 && r.ownGeneral < GENERAL_COUNT) GeneralRecords[r.ownGeneral].place = -1;
    r.defined = 0;
    r.inPlay = 0;
    r.controller = 2;
  }
  std::memcpy(SeatTable, seats, sizeof SeatTable);
  for (int32_t m : SeatTable) {
    if (m < 0) continue;
    MasterRecords[m].defined = 1;
    MasterRecords[m].inPlay = 1;
  }
  if (king >= 0) MasterRecords[king].controller = 0;
  // Needs the inPlay flags set just above, since only masters in play are given a position, and
  // must precede the pieces, which copy the cell.
  LoadMasterPositions(GameState.stage);
  AddSeatPieces();
  SortMapObjects();
  StartStageBoard(0, -1, 0);
  // Set after StartStageBoard, which fills in the stage's own condition and marks the game as a
  // story game; set earlier, the player's choice would be lost.
  GameState.victoryParam = victoryParam;
  GameState.victoryKind = victoryKind;
  GameState.storyGame = 0;
  RefreshBuildingPictures();
  RefreshGeneralPortraits();
  FirstTurn(false);
  CursorVisible = CurrentMaster == GameState.chosenMaster ? 1 : 0;
  return 1;
}

// Frees what belongs to one stage. The board pictures serve all stages and stay; AbandonSetUp
// frees them separately.
void FreeGameResources() {
  FreeGeneralPortraits();
  FreeStagePictures();
  FreeStageBuffers();
}
