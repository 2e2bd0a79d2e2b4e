// The start of a network game on every machine: the seats from the room's members, the map
// variant the server draws, the stage with every machine's own master in the board's last seat,
// and the start items the server deals in a stage game.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/map/map_view.h"
#include "board/screens/screens.h"
#include "board/turn/walk.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_messages.h"
#include "A_NET/a_net.h"
#include "platform/platform.h"
#include "board/map/board_portraits.h"

namespace {

// Thirty seconds, the fallback that NetWaitMs returns when LR_NET_START_WAIT holds no positive
// number.
constexpr uint64_t kStartWaitMs = 30000;

void WaitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A bounded wait without a box for one result type: 1 when it arrived.
int WaitForStartMessage(int32_t type) {
  const uint64_t start = plat::real_ms();
  ResetInput();
  for (;;) {
    PollInput();
    // The result is looked for before the link, so a message that has already arrived still counts
    // when the connection drops in the same round.
    if (TakeNetResult(type)) return 1;
    if (CheckNetLink()) return 0;
    if (plat::real_ms() - start > NetWaitMs("LR_NET_START_WAIT", kStartWaitMs)) {
      a_log("[net] message %d did not arrive: the game ends", type);
      // Both callers in this file ignore the return value, so after a timeout this flag is what
      // carries the failure on. A lost link returns 0 without setting it here.
      GameOverFlag = 1;
      return 0;
    }
    WaitMs(1);
  }
}

// The masters of the in-use seats, in seat order (-1 for free seats).
void CollectSeatMasters(int32_t out[NET_SEATS]) {
  // A free seat and a seat with an invalid master both become -1, so callers need only test for a
  // negative number.
  for (int s = 0; s < NET_SEATS; ++s) out[s] = NetSeats[s].inUse && IsMasterIndex(NetSeats[s].master) ? NetSeats[s].master : -1;
}

}  // namespace

// Seats the masters as this machine sees them: its own in board seat 3, then the others walking
// backwards from OwnSeat into board seats 2, 1 and 0. With four network seats and OwnSeat 1,
// network seats 0, 3 and 2 land there in that order, so the board reads 2, 3, 0, 1 and the cyclic
// order of play is the same everywhere. Free seats are skipped, which leaves the -1 entries at the
// low end. An invalid OwnSeat leaves the whole table at -1.
void ArrangeNetSeats(const int32_t masters[NET_SEATS]) {
  for (int32_t& s : SeatTable) s = -1;
  if (!IsSeatIndex(OwnSeat)) return;
  SeatTable[3] = OwnMaster;
  int board = 2;
  for (int k = 1; k < NET_SEATS && board >= 0; ++k) {
    // NET_SEATS is added before the remainder because OwnSeat - k can be negative, and C++ would
    // then give a negative index.
    const int32_t s = (OwnSeat - k + NET_SEATS) % NET_SEATS;
    if (masters[s] >= 0 && masters[s] != OwnMaster) SeatTable[board--] = masters[s];
  }
}

// Board seats differ between machines, so this lists them by the network seat of their master,
// which gives every machine the same order of masters. If the board holds network seats 2, 3, 0,
// 1, the result is 2, 3, 0, 1: board seat 2 holds network seat 0 and comes first. Outside a
// network game the order stays 0, 1, 2, 3.
void SharedSeatOrder(int32_t order[4]) {
  int32_t key[4];
  for (int b = 0; b < 4; ++b) {
    order[b] = b;
    // Larger than any network seat number, so a board seat without a matching player sorts behind
    // the players, and several of them keep their board order.
    key[b] = NET_SEATS + b;
    if (!NetGameFlag || SeatTable[b] < 0) continue;
    for (int s = 0; s < NET_SEATS; ++s)
      if (NetSeats[s].inUse && NetSeats[s].master == SeatTable[b]) {
        key[b] = s;
        break;
      }
  }
  std::sort(order, order + 4, [&](int32_t a, int32_t b) { return key[a] < key[b]; });
}

namespace {

void SetStartValues(int m, int32_t fame, int32_t luck, int32_t cash, int32_t soldiers) {
  Masters.SetFame(m, fame);
  MasterRecords[m].baseLuck = luck;
  Masters.SetLuck(m, luck);
  Masters.SetCash(m, cash);
  Masters.SetSoldiers(m, soldiers);
}

// The steps every kind of network game shares after its masters are set: seats, pieces, board,
// the first turn and the timer.
void FinishNetStart(const int32_t masters[NET_SEATS]) {
  // The seats come first: the search for the first turn and CurrentMaster below read SeatTable.
  ArrangeNetSeats(masters);
  LoadMasterPositions(GameState.stage);
  AddSeatPieces();
  SortMapObjects();
  StartStageBoard(0, -1, 0);
  // The type follows from the city index alone (city 7 gets 1), so the machines agree without a
  // draw or a message.
  for (int c = 0; c < CITY_COUNT; ++c) CitySiteRecords[c].cityType = c % 3;
  RefreshBuildingPictures();
  // The master of network seat 0 begins. Each machine finds him in its own SeatTable, so turnSeat
  // may differ between machines while CurrentMaster is the same. The test for a negative entry
  // keeps a free board seat from matching a free network seat 0; turnSeat then stays 0.
  GameState.turnSeat = 0;
  for (int b = 0; b < kSeatCount; ++b)
    if (SeatTable[b] >= 0 && SeatTable[b] == masters[0]) GameState.turnSeat = b;
  CurrentMaster = SeatTable[GameState.turnSeat];
  RefreshGeneralPortraits();
  LocalMaster = OwnMaster;
  GameState.chosenMaster = OwnMaster;
  for (NetSeat& s : NetSeats) s.speedChoice = SessionDecisionSpeed();
  DecisionSpeed = SessionDecisionSpeed();
  DecisionTimeUp = 0;
  if (IsMasterIndex(CurrentMaster)) CenterViewOnCell(MasterRecords[CurrentMaster].cell);
  // The decision timer starts only on the machine whose own master has the first turn.
  if (CurrentMaster == OwnMaster) StartDecisionTimer(0, 5, 5);
  for (NetSeat& s : NetSeats) {
    if (!s.inUse) continue;
    s.startValue = IsMasterIndex(s.master) ? Masters.MasterWorth(s.master, 1) : 0;
    s.state = 0;
  }
  PanelRedrawFlag = 1;
}

void LoadNetStage(int32_t stage) {
  ShowLoadingScreen();
  // Every map object is ended before loading, so no piece of an earlier game stays on the new
  // board.
  for (auto& o : MapObjects) o.kind = kObjEnd;
  LoadBoardPictures();
  Stage.LoadBuildingFrames();
  Stage.LoadSkills();
  LoadLevelGains();
  GameState.stage = stage;
  // Takes off the base that the callers added to the map number to get the stage number.
  GameState.map = stage - kFreeStageBase;
  GameState.extraTurn = 0;
  LoadStageMap(0, 0);
  Stage.LoadBuildings(stage);
  Stage.LoadMethods(stage);
  Stage.LoadWeapons(stage);
  Stage.LoadTraps(stage);
  Stage.LoadGenerals(stage);
  Stage.LoadCities(stage);
  LoadGeneralBaseData();
}

// One weight list of "data\masterstart.txt": item index to weight.
struct WeightList {
  // One size serves all four kinds of item. BUILDING_COUNT must therefore be at least as large as
  // the other three limits, or ReadWeightLists would write past this array and past its buffer of
  // pairs.
  int32_t weight[BUILDING_COUNT] = {};
  // Must stay the sum of weight, because DrawWeighted draws below it and then walks the array
  // until the running sum passes the draw.
  int32_t total = 0;
};

// Fills the lists from lines that begin with a key directly followed by a bracket, holding pairs
// of item and weight. Without the file the lists stay at zero, and DrawWeighted then answers -1
// for every slot.
void ReadWeightLists(WeightList lists[4]) {
  static const char* const kKeys[4] = {"blueprint", "method1", "method2", "trap"};
  static const int kLimits[4] = {BUILDING_COUNT, METHOD_COUNT, WAR_METHOD_COUNT, TRAP_COUNT};
  TextFileHandle h;
  if (!TextReader.OpenTextFile("data\\masterstart.txt", h, ".txt")) {
    a_log("data\\masterstart.txt is missing: no start items");
    return;
  }
  for (int n = 0; n < h.lineCount; ++n) {
    char line[TEXT_LINE_MAX];
    TextReader.ReadTextLine(line, sizeof line, h, n);
    for (int k = 0; k < 4; ++k) {
      const size_t keyLength = std::strlen(kKeys[k]);
      if (std::strncmp(line, kKeys[k], keyLength) != 0 || line[keyLength] != '[') continue;
      int32_t pairs[2 * BUILDING_COUNT];
      const int got = TextFileReader::BracketInts(line, '[', pairs, 2 * kLimits[k], 0);
      // A last number without a partner is ignored.
      for (int i = 0; i + 1 < got; i += 2) {
        const int32_t item = pairs[i], w = pairs[i + 1];
        // A pair with an unknown item or a weight of zero or less is dropped whole, so that it
        // changes neither the array nor the total.
        if (item < 0 || item >= kLimits[k] || w <= 0) continue;
        // Weights add up when an item is named more than once: the pairs 3, 5 and 3, 2 give item 3
        // a weight of 7.
        lists[k].weight[item] += w;
        lists[k].total += w;
      }
    }
  }
  TextReader.CloseTextFile(h);
}

// Picks an item with a chance in proportion to its weight. With weights 2, 0, 3 the total is 5: a
// draw of 0 or 1 gives item 0, a draw of 2 to 4 gives item 2, and item 1 is never chosen because
// it does not raise the sum.
int32_t DrawWeighted(const WeightList& list) {
  if (list.total <= 0) return -1;  // nothing to deal: the slot stays empty
  const int32_t r = RandomBelow(static_cast<uint32_t>(list.total));
  int32_t sum = 0;
  for (int i = 0; i < BUILDING_COUNT; ++i) {
    sum += list.weight[i];
    if (sum > r) return i;
  }
  return -1;
}

// Any value outside 0 to limit - 1 becomes -1, the mark of an empty slot.
int16_t Clip16(int16_t v, int32_t limit) { return v >= 0 && v < limit ? v : -1; }

}  // namespace

void ApplyStageMasterValues(int32_t stage) {
  char path[64];
  std::snprintf(path, sizeof path, "data\\stage%d.txt", stage);
  TextFileHandle h;
  if (TextReader.OpenTextFile(path, h, ".txt")) {
    for (int m = 0; m < MASTER_COUNT && m < h.lineCount; ++m) {
      char line[TEXT_LINE_MAX];
      TextReader.ReadTextLine(line, sizeof line, h, m);
      int32_t v[5] = {0, 0, 0, 0, 0};
      // The line number is the master's index. The first of the five numbers is not used, and a
      // line with fewer than five leaves that master's values as loaded.
      if (TextFileReader::BracketInts(line, '[', v, 5, 0) == 5) SetStartValues(m, v[1], v[2], v[3], v[4]);
    }
    TextReader.CloseTextFile(h);
  } else {
    a_log("%s is missing: the stage's own master values stay", path);
  }
  // Runs for every master whether or not the file was found, so methods that came with the stage's
  // masters never carry over.
  for (MasterRecord& r : MasterRecords) {
    for (int32_t& c : r.methods) c = -1;
    for (int32_t& c : r.warMethods) c = -1;
  }
}


// The server draws among the variants whose files exist and sends the number; a client waits for
// message 170 and returns UseMap as it then stands. If variants 0, 1 and 3 exist, a draw of 2
// picks variant 3. With no file at all the server settles on 0.
int32_t AgreeMapVariant(int32_t map) {
  if (IsNetServer.load()) {
    int32_t variants[16], count = 0;
    for (int v = 0; v < 16; ++v) {
      char name[64];
      std::snprintf(name, sizeof name, HostFlag ? "map\\data\\map%02d_%02d.dat" : "map\\data\\commap%02d_%02d.dat", map, v);
      if (a_file_exists(name)) variants[count++] = v;
    }
    // The k-th variant that exists, so a gap in the numbers never names a missing file.
    UseMap = count > 0 ? variants[RandomBelow(static_cast<uint32_t>(count))] : 0;
    SendNetMessage(170, &UseMap, 4);
  } else {
    WaitForStartMessage(170);
  }
  return UseMap;
}

void SeatNetPlayers() {
  NetGameFlag = 1;
  InitNetBuffers();
  const bool hosted = HostedGameRecord != nullptr;
  for (int i = 0; i < 4; ++i) {
    const int32_t s = MemberSeat[i];
    if (s < 0) continue;
    NetSeat& seat = NetSeats[s];
    // The seat is reset as a whole first, so nothing of an earlier game survives in the fields not
    // set below.
    seat = NetSeat{};
    seat.inUse = 1;
    seat.address = SessionMemberAddress(i);
    seat.id = 0;
    // A nickname may fill its ten bytes: the seat's name is it cut at a character boundary.
    char nickname[sizeof SessionSeats[i].nickname + 1] = {};
    // The buffer is one byte longer than the field and zeroed, so the text is terminated even when
    // the nickname uses every byte.
    std::memcpy(nickname, SessionSeats[i].nickname, sizeof SessionSeats[i].nickname);
    a_copy_cut(seat.name, sizeof seat.name, nickname);
    seat.master = IsMasterIndex(SessionSeats[i].master) ? SessionSeats[i].master : -1;
    seat.isServer = i == SessionServerMember ? 1 : 0;
    seat.speedChoice = SessionDecisionSpeed();
  }
  // The mask keeps the index within the four members: a stored 5 would read member 1. Without a
  // hosted game, JoinedGameRecord must be set here.
  const int32_t own = hosted ? HostedGameRecord->ownMember & 3 : JoinedGameRecord->ownMember & 3;
  OwnSeat = MemberSeat[own];
  OwnAddress = SessionMemberAddress(own);
  a_copy_cut(OwnAddressText, sizeof OwnAddressText, a_inet_ntoa(OwnAddress));
  if (IsSeatIndex(OwnSeat)) {
    std::memcpy(OwnName, NetSeats[OwnSeat].name, sizeof OwnName);
    OwnMaster = NetSeats[OwnSeat].master;
    IsNetServer.store(NetSeats[OwnSeat].isServer);
  }
  // The receive thread reads copies of the own and the server's seat, so they are refreshed once
  // the seat table and OwnSeat are final.
  RefreshSeatCopies();
  ComputeDecisionSpeed();
}

void PrepareNetGameData() {
  const bool hosted = HostedGameRecord != nullptr;
  // Seating comes first because it sets IsNetServer, which decides whether AgreeMapVariant draws
  // or waits. The variant is in turn agreed before either start function loads the stage.
  SeatNetPlayers();
  WaitMs(1000);
  SyncBarrierQuiet(7);
  AgreeMapVariant(GameState.map);
  SyncBarrierQuiet(8);
  if (hosted)
    StartLanGame(GameState.map + kFreeStageBase);
  else
    StartAccountGame();
  GameState.victoryKind = 0;
  GameState.victoryParam = -1;
  if (!hosted) {
    GameState.victoryParam = SessionTarget;
    for (int32_t m : SeatTable)
      if (m >= 0 && MasterRecords[m].controller == CONTROL_COMPUTER) {
        GameState.victoryParam = m;
        break;
      }
  }
  GameState.walkSpeed = 1;
  GameState.messageSpeed = 3;
  GameState.storyGame = 0;
  for (int s = 0; s < NET_SEATS; ++s)
    if (NetSeats[s].inUse) NetGameScores[s] = 0;
}

void StartLanGame(int32_t stage) {
  int32_t masters[NET_SEATS];
  CollectSeatMasters(masters);
  LoadNetStage(stage);
  Stage.LoadMasters(stage);
  // The stage's own masters are all struck out after loading; only those with a seat are defined
  // again below.
  for (MasterRecord& r : MasterRecords) r.defined = 0;
  for (int32_t m : masters) {
    if (m < 0) continue;
    MasterRecord& r = MasterRecords[m];
    r.defined = 1;
    r.inPlay = 1;
    if (IsGeneralIndex(r.ownGeneral)) {
      GeneralRecords[r.ownGeneral].place = PLACE_PARTY;
      GeneralRecords[r.ownGeneral].owner = m;
    }
    r.controller = CONTROL_REMOTE;
  }
  // Must follow LoadMasters, whose values it replaces.
  ApplyStageMasterValues(stage);
  // The loop marked every seated master as remote, so the own one is switched afterwards.
  if (IsMasterIndex(OwnMaster)) MasterRecords[OwnMaster].controller = CONTROL_LOCAL;
  FinishNetStart(masters);
}

void StartAccountGame() {
  JoinedGame* room = JoinedGameRecord;
  if (!room) return;
  int32_t masters[NET_SEATS];
  CollectSeatMasters(masters);
  // The computer's side plays a master of its own without a seat. (The record's entries were
  // checked when it came.)
  uint8_t kinds[4];
  JoinedMemberKinds(*room, kinds);
  int32_t computers[4], computerCount = 0;
  for (int i = 0; i < 4; ++i)
    if (kinds[i] == JOINED_COMPUTER && IsMasterIndex(room->members[i].master)) computers[computerCount++] = room->members[i].master;
  const int32_t stage = room->map + kFreeStageBase;
  LoadNetStage(stage);
  for (GeneralRecord& g : GeneralRecords) g.owner = OWNER_NONE;
  Stage.LoadMasters(stage);
  for (MasterRecord& r : MasterRecords) r.defined = 0;
  // Gives seated and computer masters the same start, fame 100, luck 50, cash 20000 and 7500
  // soldiers, and empties their item slots. The account items are written into those slots further
  // down, so this has to run before them.
  auto list = [&](int32_t m, int32_t controller) {
    MasterRecord& r = MasterRecords[m];
    r.defined = 1;
    r.inPlay = 1;
    r.controller = controller;
    SetStartValues(m, 100, 50, 20000, 7500);
    for (int32_t& v : r.blueprints) v = -1;
    for (int32_t& v : r.methods) v = -1;
    for (int32_t& v : r.warMethods) v = -1;
    for (int32_t& v : r.traps) v = -1;
    for (int32_t& v : r.weapons) v = -1;
  };
  for (int32_t m : masters)
    if (m >= 0) list(m, CONTROL_REMOTE);
  for (int i = 0; i < computerCount; ++i) list(computers[i], CONTROL_COMPUTER);
  if (IsMasterIndex(OwnMaster)) MasterRecords[OwnMaster].controller = CONTROL_LOCAL;

  // Account items and generals of every member, checked before they are taken.
  int32_t nextSlot = 0;
  // Account generals never take the place of a playing master's own general.
  auto skipped = [](int32_t g) {
    if (g == 0 || g == 30 || g == 60 || g == 90 || g == 110 || g == 130 || g == 150) return true;
    for (const MasterRecord& r : MasterRecords)
      if (r.defined && r.ownGeneral == g) return true;
    return false;
  };
  // nextSlot runs on across the members, so no two account generals share a slot in
  // GeneralRecords.
  for (int i = 0; i < 4; ++i) {
    const int32_t m = room->members[i].master;
    if (kinds[i] == JOINED_UNUSED || !IsMasterIndex(m) || !MasterRecords[m].defined) continue;
    const AccountBlock& a = room->accounts[i];
    MasterRecord& r = MasterRecords[m];
    int w = 0;
    // Valid weapons move up to close gaps, while traps and blueprints keep their positions: 4, -1,
    // 9 becomes 4, 9 as weapons but stays 4, -1, 9 as traps.
    for (int k = 0; k < 20 && w < WEAPON_SLOTS; ++k)
      if (Clip16(a.weapons[k], WEAPON_COUNT) >= 0) r.weapons[w++] = a.weapons[k];
    for (int k = 0; k < TRAP_SLOTS; ++k) r.traps[k] = Clip16(a.traps[k], TRAP_COUNT);
    for (int k = 0; k < BLUEPRINT_SLOTS; ++k) r.blueprints[k] = Clip16(a.blueprints[k], BUILDING_COUNT);
    for (int k = 0; k < METHOD_SLOTS; ++k) r.methods[k] = Clip16(a.methods[k], METHOD_COUNT);
    for (int k = 0; k < METHOD_SLOTS; ++k) {
      // War methods start at entry 10 of the account's list and are numbered after the ordinary
      // methods, so METHOD_COUNT + 2 is stored as war method 2.
      const int16_t v = a.methods[10 + k];
      r.warMethods[k] = v >= METHOD_COUNT && v < METHOD_COUNT + WAR_METHOD_COUNT ? v - METHOD_COUNT : -1;
    }
    Masters.PackMethods(m);
    Masters.PackWarMethods(m);
    // His own general, raised by the member's level.
    if (IsGeneralIndex(r.ownGeneral)) {
      const int32_t g = r.ownGeneral;
      GeneralRecords[g].place = PLACE_PARTY;
      GeneralRecords[g].owner = m;
      GeneralRecords[g].experience = 0;
      int32_t level = LevelFromExperience(room->members[i].experience);
      // Held between 0 and 10 before it multiplies the general's gains: level 14 counts as 10, and
      // level 3 with a gain of 20 adds 60.
      level = level > 10 ? 10 : level < 0 ? 0 : level;
      Generals.AddMaxHp(g, level * LevelGainTable[g][0]);
      Generals.AddForce(g, level * LevelGainTable[g][1]);
      Generals.AddIntelligence(g, level * LevelGainTable[g][2]);
      for (int k = 0; k < 3; ++k) Generals.AddTroopSkill(g, level * LevelGainTable[g][3 + k], k);
      // Comes after AddMaxHp, so that the general starts at his raised maximum.
      Generals.SetHp(g, Generals.GetMaxHp(g, 0), 0);
    }
    for (int k = 0; k < 24; ++k) {
      const GeneralRecord& src = a.generals[k];
      // A portrait outside the table of generals marks an entry to pass over.
      if (src.portrait == -1 || src.portrait < 0 || src.portrait >= GENERAL_COUNT) continue;
      while (nextSlot < GENERAL_COUNT && skipped(nextSlot)) ++nextSlot;
      if (nextSlot >= GENERAL_COUNT) break;
      GeneralRecord& dst = GeneralRecords[nextSlot++];
      // The whole account record replaces the stage's general in this slot; weapon, owner and
      // place are then set for this game, since the copied ones cannot be relied on here.
      dst = src;
      // A name may fill its field: the board's copy is cut at a character boundary.
      char name[sizeof src.name + 1] = {};
      std::memcpy(name, src.name, sizeof src.name);
      a_copy_cut(dst.name, sizeof dst.name, name);
      if (!IsWeaponIndex(dst.weapon)) dst.weapon = -1;
      dst.owner = m;
      dst.place = PLACE_RESERVE;
      // nextSlot has already moved on, so the general's index is worked out from his address in
      // the table.
      Generals.SetHp(static_cast<int>(&dst - GeneralRecords), 200, 0);
    }
  }
  // No city keeps the stage's own lord and garrison: every general's owner was cleared above, and
  // the stage's lords may be outside this game, so such a city would be guarded by generals of no
  // master (the other machines refuse a battle record that names them). Only the computer master
  // holds cities, those of "stage\%.4dnpccity.txt".
  for (int c = 0; c < CITY_COUNT; ++c) {
    CityRecord& r = CityRecords[c];
    r.owner = -1;
    for (int32_t& b : r.buildings) b = -1;
    for (int32_t& g : r.garrison) g = -1;
    CitySiteRecords[c].cityType = c % 3;
  }
  if (computerCount > 0) {
    char path[64];
    std::snprintf(path, sizeof path, "stage\\%04dnpccity.txt", stage);
    TextFileHandle h;
    if (TextReader.OpenTextFile(path, h, ".txt")) {
      const int32_t m = computers[0];
      for (int n = 0; n < h.lineCount; ++n) {
        char line[TEXT_LINE_MAX];
        TextReader.ReadTextLine(line, sizeof line, h, n);
        int32_t v[6] = {-1, 0, 0, -1, -1, -1};
        // A line that is not a whole city line, or names a city this map lacks, is left out.
        if (TextFileReader::BracketInts(line, '[', v, 6, 0) < 6 || !IsCityIndex(v[0]) || !CityRecords[v[0]].exists) {
          a_log("%s line %d names no city of this map: left out", path, n);
          continue;
        }
        int32_t reserve[GENERAL_COUNT];
        // Listed anew for each line, because stationing generals for an earlier city can change
        // who is in reserve.
        const int count = Masters.ListReserveGenerals(m, reserve);
        for (int k = 0; k < v[2] && k < count; ++k) Cities.StationGeneral(v[0], reserve[k]);
        CityRecord& r = CityRecords[v[0]];
        // If no general could be stationed, the city keeps owner -1 and gets neither soldiers nor
        // buildings.
        if (r.garrison[0] >= 0) {
          r.owner = m;
          Cities.SetCitySoldiers(v[0], v[1]);
          for (int k = 0; k < 3; ++k) r.buildings[k] = IsBuildingIndex(v[3 + k]) ? v[3 + k] : -1;
        }
      }
      TextReader.CloseTextFile(h);
    }
  }
  // Parties: his own general and his first six reserve generals.
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = MasterRecords[m];
    if (!r.defined) continue;
    // Cleared first, so a master with two reserve generals ends with his own general, those two
    // and -1 in the other places. The cities were garrisoned before this and so had first pick of
    // the reserve.
    for (int32_t& p : r.party) p = -1;
    r.party[0] = r.ownGeneral;
    int32_t reserve[GENERAL_COUNT];
    const int count = Masters.ListReserveGenerals(m, reserve);
    for (int k = 0; k < 6 && k < count; ++k) {
      r.party[1 + k] = reserve[k];
      GeneralRecords[reserve[k]].place = PLACE_PARTY;
    }
  }
  FinishNetStart(masters);
}

// The server deals and sends the items while the clients wait for message 111; then all meet at
// the same barrier. Outside a network game nothing happens.
void DistributeStartItems() {
  if (!NetGameFlag) return;
  if (IsNetServer.load()) {
    DealStartItems();
  } else {
    WaitForStartMessage(111);
  }
  SyncBarrier(5, -1);
}

// Only the server runs this, so its random draws need no matching draws elsewhere. All masters'
// slots are emptied, then those of seated masters are filled. Each slot is drawn on its own, so a
// master can get the same item twice.
void DealStartItems() {
  for (MasterRecord& r : MasterRecords) {
    for (int32_t& v : r.blueprints) v = -1;
    for (int32_t& v : r.methods) v = -1;
    for (int32_t& v : r.warMethods) v = -1;
    for (int32_t& v : r.traps) v = -1;
  }
  WeightList lists[4];
  ReadWeightLists(lists);
  int32_t masters[NET_SEATS];
  CollectSeatMasters(masters);
  for (int32_t m : masters)
    if (m >= 0)
      for (int32_t& v : MasterRecords[m].blueprints) v = DrawWeighted(lists[0]);
  for (int32_t m : masters) {
    if (m < 0) continue;
    MasterRecord& r = MasterRecords[m];
    for (int32_t& v : r.methods) v = DrawWeighted(lists[1]);
    for (int32_t& v : r.warMethods) v = DrawWeighted(lists[2]);
    for (int32_t& v : r.traps) v = DrawWeighted(lists[3]);
  }
  // The table goes out as raw bytes, so MasterRecord must have the same layout on every machine.
  SendNetMessage(111, MasterRecords, sizeof MasterRecords);
}
