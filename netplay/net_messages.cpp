// The message table and the layer's own entries: group 1 (game data), group 9 (stratagem cards)
// and the drop-state x00 type of the groups that carry one. Each entry checks every size and index
// before its applier, which runs on the UI thread, reads anything.
#include "netplay/net_messages.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <mutex>

#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "board/board_globals.h"
#include "board/turn/board_loop.h"
#include "board/map/board_map.h"
#include "board/computer/computer_player.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/events/normal_events.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "board/turn/battle_entries.h"
#include "board/turn/board_chat.h"

namespace {

std::mutex TableLock;
std::map<int32_t, NetMessageEntry>& Table() {
  static std::map<int32_t, NetMessageEntry> table;
  return table;
}

int32_t W(const char* p, int32_t offset) { return PayloadWord(p, offset); }

bool ColumnInRange(const char* p, int32_t offset, int32_t lo, int32_t hi) {
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (!InRange(W(p, offset + 4 * g), lo, hi)) return false;
  return true;
}

bool SlotsInRange(const int32_t* slots, int count, int32_t lo, int32_t hi) {
  for (int i = 0; i < count; ++i)
    if (!InRange(slots[i], lo, hi)) return false;
  return true;
}

// Copies a received master record over ours, keeping this machine's controller word.
void TakeMasterRecord(int32_t m, const MasterRecord& r) {
  const int32_t controller = MasterRecords[m].controller;
  MasterRecords[m] = r;
  MasterRecords[m].controller = controller;
}

// ---- Group 7: a normal event decided on another machine (the tables message 700 is not taken) -----

int CheckNormalEvent(const char* p, int32_t) {
  return IsTerminated(p, sizeof NormalEvent.text) &&
         InRange(W(p, offsetof(NormalEventRecord, eventClass)), 0, 2) &&
         InRange(W(p, offsetof(NormalEventRecord, kind)), -1, kNormalEventKinds - 1);
}
void ApplyNormalEvent(int32_t, const char* p, int32_t size) { HandleNormalEventMessage(701, p, size); }

// ---- Group 1 ---------------------------------------------------------------------------------------

int CheckSeatLeft(const char* p, int32_t) { return InRange(W(p, 0), -1, 3); }
void ApplySeatLeft(int32_t seat, const char* p, int32_t) {
  // Only the server announces a drop.
  if (!NetSeatInUse(seat) || !NetSeats[seat].isServer || W(p, 0) == seat) {
    a_log("[net] player-left notice from seat %d, which is not the server: ignored", seat);
    return;
  }
  if (W(p, 0) == OwnSeat && OwnSeat >= 0) {
    // The server gave this machine up (it did not answer in time): its game is over here.
    a_log("[net] the server dropped this machine from the game");
    GameOverFlag = 1;
    return;
  }
  ApplyPlayerLeft(W(p, 0), 0);
}

int CheckChat(const char* p, int32_t size) { return (size == 24 || size == 64) && IsTerminated(p, size); }
void ApplyChat(int32_t seat, const char* p, int32_t size) {
  AddReceivedChatLine(seat, p, static_cast<size_t>(size));
  a_log("[chat] seat %d: %s", seat, p);  // checked: terminated inside the payload
}

int CheckDice(const char* p, int32_t) {
  return InRange(W(p, 0), 0, 5) && InRange(W(p, 4), 0, 5) && InRange(W(p, 8), 1, 12);
}
void ApplyDice(int32_t, const char* p, int32_t) {
  DieFace1 = W(p, 0);
  DieFace2 = W(p, 4);
  StepsLeft = W(p, 8);
  RemoteActionKind.store(0);
  PostNetResult(102);
}

int CheckAck(const char* p, int32_t) {
  return IsSeatIndex(W(p, 0)) && InRange(W(p, 4), 0, SYNC_POINTS - 1) && W(p, 8) >= 0;
}
void ApplyAck(int32_t seat, const char* p, int32_t) {
  const int32_t s = W(p, 0), point = W(p, 4), counter = W(p, 8);
  if (s != seat) return;  // a machine announces only its own seat
  NoteSyncAnnouncement(s, point, counter);
}

constexpr int32_t kCityVisitSize = 424 + 4 + 80 + 700;
int CheckCityVisit(const char* p, int32_t) {
  MasterRecord m;
  CityRecord c;
  std::memcpy(&m, p, sizeof m);
  std::memcpy(&c, p + 428, sizeof c);
  return CheckMasterRecord(m) && IsCityIndex(W(p, 424)) && CheckCityRecord(c) && ColumnInRange(p, 508, -3, CITY_COUNT - 1);
}
// A city visit is kept as it came and written over the tables only when the wait for it takes it:
// it may arrive while this machine is still in the step before the visit (a taken city's garrison
// is dispersed there), which would otherwise write over the visit's stationed generals.
std::vector<char> HeldCityVisit;
void ApplyCityVisit(int32_t, const char* p, int32_t) {
  HeldCityVisit.assign(p, p + kCityVisitSize);
  PostNetResult(104);
}

int AnyWord(const char*, int32_t) { return 1; }
void ApplyAnswer(int32_t seat, const char* p, int32_t) { PostNetResultValue(105, W(p, 0), &NetAnswer, seat); }
void ApplyChoice(int32_t seat, const char* p, int32_t) { PostNetResultValue(106, W(p, 0), &NetChoice, seat); }

int CheckSpeed(const char* p, int32_t) { return IsSeatIndex(W(p, 0)) && InRange(W(p, 4), 0, 5); }
void ApplySpeed(int32_t seat, const char* p, int32_t) {
  const int32_t s = W(p, 0), choice = W(p, 4);
  if (s != seat || !NetSeatInUse(s)) return;
  AddChatLine(s, StrIni(choice < NetSeats[s].speedChoice ? 103 : 104), 1);
  NetSeats[s].speedChoice = choice;
  ComputeDecisionSpeed();
}

void ApplyOutcome(int32_t, const char* p, int32_t) {
  std::memcpy(NetOutcome, p, 16);
  PostNetResult(108);
}

int CheckWeapons(const char* p, int32_t) {
  if (!IsMasterIndex(W(p, 0))) return 0;
  for (int i = 0; i < WEAPON_SLOTS; ++i)
    if (!InRange(W(p, 4 + 4 * i), -1, WEAPON_COUNT - 1)) return 0;
  return ColumnInRange(p, 44, -1, WEAPON_COUNT - 1);
}
void ApplyWeapons(int32_t seat, const char* p, int32_t size) {
  // A player hands out weapons among his own generals only: every other general keeps his.
  const int32_t master = W(p, 0);
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (GeneralRecords[g].owner != master && W(p, 44 + 4 * g) != GeneralRecords[g].weapon) {
      DropNetMessage("changes the weapon of another master's general", 109, seat, size);
      return;
    }
  std::memcpy(MasterRecords[master].weapons, p + 4, 40);
  for (int g = 0; g < GENERAL_COUNT; ++g) GeneralRecords[g].weapon = W(p, 44 + 4 * g);
  Generals.FitAllHpToMax();  // as the sender did when the weapons were put down
  RemoteActionKind.store(5);
}

int CheckVerdict(const char* p, int32_t) {
  return InRange(W(p, 0), 0, 1) && InRange(W(p, 4), 0, 1) && InRange(W(p, 8), 0, 1);
}
void ApplyVerdict(int32_t, const char* p, int32_t) {
  // The verdict is where every machine's turn ends in the message stream.
  NoteNetTurnBoundary();
  NoteVerdictPacks(p);
  std::memcpy(NetOutcome, p, 16);
  PostNetResult(110);
}

int CheckAllMasters(const char* p, int32_t) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord r;
    std::memcpy(&r, p + m * static_cast<int32_t>(sizeof r), sizeof r);
    if (!CheckMasterRecord(r)) return 0;
  }
  return 1;
}
void ApplyAllMasters(int32_t, const char* p, int32_t) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord r;
    std::memcpy(&r, p + m * static_cast<int32_t>(sizeof r), sizeof r);
    if (!IsCellOrNone(r.cell)) return;
  }
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord r;
    std::memcpy(&r, p + m * static_cast<int32_t>(sizeof r), sizeof r);
    TakeMasterRecord(m, r);
  }
  PostNetResult(111);
}

int CheckReport(const char* p, int32_t) { return IsSeatIndex(W(p, 0)); }

int CheckVariant(const char* p, int32_t) { return InRange(W(p, 0), 0, 15); }
void ApplyVariant(int32_t, const char* p, int32_t) {
  UseMap = W(p, 0);
  PostNetResult(170);
}

// ---- Group 9 ---------------------------------------------------------------------------------------

bool CheckMethodHead(const char* p) {
  return InRange(W(p, 0), 0, METHOD_SLOTS - 1) && InRange(W(p, 4), 0, METHOD_COUNT - 1) && IsGeneralOrNone(W(p, 8)) &&
         IsMasterOrNone(W(p, 12));
}
// The four result words are the card's own outcome (cash and soldier amounts, slots, picks): the
// replay of each card checks the ones it uses as an index where it uses them.
int CheckMethodUse(const char* p, int32_t) {
  return CheckMethodHead(p) && IsCityOrNone(W(p, 16)) && W(p, 20) >= -1;
}
void TakeMethodUse(const char* p, int32_t words) {
  SelectedMethodSlot = W(p, 0);
  MethodUseState.card = W(p, 4);
  MethodUseState.userGeneral = W(p, 8);
  MethodUseState.targetMaster = W(p, 12);
  MethodUseState.targetCity = W(p, 16);
  MethodUseState.targetCell = W(p, 20);
  int32_t* values[4] = {&MethodUseState.value1, &MethodUseState.value2, &MethodUseState.value3, &MethodUseState.value4};
  for (int i = 0; i < 4 && 6 + i < words; ++i) *values[i] = W(p, 24 + 4 * i);
}
void ApplyMethodUsed(int32_t, const char* p, int32_t) {
  if (!IsCellOrNone(W(p, 20))) return;
  TakeMethodUse(p, 10);
  RemoteActionKind.store(1);
}
void ApplyMethodFailed(int32_t, const char* p, int32_t) {
  if (!IsCellOrNone(W(p, 20))) return;
  TakeMethodUse(p, 10);
  RemoteActionKind.store(2);
}
int CheckProtectionQuestion(const char* p, int32_t) {
  return CheckMethodHead(p) && IsCityOrNone(W(p, 16)) && W(p, 20) >= -1 && IsMasterIndex(W(p, 24)) &&
         InRange(W(p, 28), 0, METHOD_COUNT - 1);
}
void ApplyProtectionQuestion(int32_t, const char* p, int32_t) {
  if (!IsCellOrNone(W(p, 20))) return;
  TakeMethodUse(p, 8);
  if (DecidesHere(MethodUseState.value1)) RemoteActionKind.store(3);
}
int CheckProtectionAnswer(const char* p, int32_t) { return InRange(W(p, 0), 0, 1); }
void ApplyProtectionAnswer(int32_t seat, const char* p, int32_t) {
  // Only the user's machine waits for the answer.
  if (DecidesHere(CurrentMaster))
    PostNetResultValue(903, W(p, 0), &NetAnswer, seat);
  else
    NetAnswer = W(p, 0);
}
int CheckMethodBlocked(const char* p, int32_t) {
  return CheckMethodHead(p) && IsMasterIndex(W(p, 16)) && InRange(W(p, 20), 0, METHOD_COUNT - 1);
}
void ApplyMethodBlocked(int32_t, const char* p, int32_t) {
  SelectedMethodSlot = W(p, 0);
  MethodUseState.card = W(p, 4);
  MethodUseState.userGeneral = W(p, 8);
  MethodUseState.targetMaster = W(p, 12);
  MethodUseState.value1 = W(p, 16);
  MethodUseState.value2 = W(p, 20);
  RemoteActionKind.store(4);
}

// ---- The drop state of groups 2, 5, 6, 10, 11 and 30-39 -------------------------------------------

int CheckDropState(const char* p, int32_t) {
  PlayerDropState d;
  std::memcpy(&d, p, sizeof d);
  if (!IsSeatIndex(d.seat)) return 0;
  for (const NetSeat& s : d.seats)
    if (!InRange(s.inUse, 0, 1) || !IsMasterOrNone(s.master) || !InRange(s.speedChoice, 0, 5) ||
        !InRange(s.state, 0, 2) || !IsTerminated(s.name, sizeof s.name))
      return 0;
  for (const MasterRecord& m : d.masters)
    if (!CheckMasterRecord(m)) return 0;
  return 1;
}
void ApplyDropState(const char* p) {
  auto d = std::make_unique<PlayerDropState>();
  std::memcpy(d.get(), p, sizeof *d);
  for (const MasterRecord& m : d->masters)
    if (!IsCellOrNone(m.cell)) return;
  // Controller words and the own seat stay this machine's own view.
  for (int s = 0; s < NET_SEATS; ++s)
    if (s != OwnSeat) NetSeats[s] = d->seats[s];
  for (int m = 0; m < MASTER_COUNT; ++m) TakeMasterRecord(m, d->masters[m]);
  RefreshSeatCopies();
}
template <int32_t Type>
void ApplyDropStateOf(int32_t, const char* p, int32_t) {
  ApplyDropState(p);
}

// The whole message again (header and payload), for the board's handlers of groups 10 and 11.
std::vector<unsigned char> WholeMessage(int32_t type, int32_t seat, const char* p, int32_t size) {
  std::vector<unsigned char> packet(52 + size);
  NetPacketHeader h{};
  h.type = type;
  h.seat = seat;
  h.length = static_cast<uint32_t>(size);
  std::memcpy(packet.data(), &h, sizeof h);
  std::memcpy(packet.data() + 52, p, size);
  return packet;
}
// Group 10 belongs to the board's master-table handler, which takes the whole message and checks
// it again itself; the layer has relayed it already.
template <int32_t Type>
void ApplyMasterTableMessage(int32_t seat, const char* p, int32_t size) {
  const std::vector<unsigned char> packet = WholeMessage(Type, seat, p, size);
  HandleMasterTableMessage(packet.data(), static_cast<int32_t>(packet.size()));
}
// The board state: the drop state's shape and the board's own rules for the masters on it.
int CheckBoardState(const char* p, int32_t size) { return CheckDropState(p, size) && BoardStateFits(p, size); }
int CheckSeatWord(const char* p, int32_t) { return IsSeatIndex(W(p, 0)); }

NetMessageEntry Fixed(int32_t type, int32_t size, int (*check)(const char*, int32_t),
                      void (*apply)(int32_t, const char*, int32_t)) {
  return NetMessageEntry{type, size, size, check, apply, 1, 0, 0};
}

NetMessageEntry Action(NetMessageEntry e) {
  e.remoteAction = 1;
  return e;
}

NetMessageEntry Decided(NetMessageEntry e, NetDecision who) {
  e.decision = who;
  return e;
}

NetMessageEntry BySender(NetMessageEntry e, int32_t offset) {
  e.senderSeatAt = offset;
  return e;
}

template <int32_t... Types>
void RegisterDropStates(std::integer_sequence<int32_t, Types...>) {
  (RegisterNetMessage(Fixed(Types, sizeof(PlayerDropState), CheckDropState, ApplyDropStateOf<Types>)), ...);
}

}  // namespace

// ---- Shared checks ---------------------------------------------------------------------------------

int32_t PayloadWord(const char* payload, int32_t offset) {
  int32_t v;
  std::memcpy(&v, payload + offset, 4);
  return v;
}

bool IsTerminated(const char* text, int32_t size) { return size > 0 && std::memchr(text, 0, size) != nullptr; }

bool IsCellOrNone(int32_t cell) { return cell == -1 || (cell >= 0 && (!MapCells || cell < BoardCellCount())); }

bool CheckMasterRecord(const MasterRecord& m) {
  return InRange(m.defined, 0, 1) && IsGeneralOrNone(m.ownGeneral) && InRange(m.controller, 0, 3) &&
         SlotsInRange(m.party, PARTY_SLOTS, -1, GENERAL_COUNT - 1) &&
         SlotsInRange(m.blueprints, BLUEPRINT_SLOTS, -1, BUILDING_COUNT - 1) &&
         SlotsInRange(m.methods, METHOD_SLOTS, -1, METHOD_COUNT - 1) &&
         SlotsInRange(m.warMethods, METHOD_SLOTS, -1, WAR_METHOD_COUNT - 1) &&
         SlotsInRange(m.traps, TRAP_SLOTS, -1, TRAP_COUNT - 1) &&
         SlotsInRange(m.weapons, WEAPON_SLOTS, -1, WEAPON_COUNT - 1) && m.cell >= -1 && InRange(m.facing, -1, 7);
}

bool CheckCityRecord(const CityRecord& c) {
  return InRange(c.exists, 0, 1) && InRange(c.owner, -1, MASTER_COUNT) && InRange(c.level, 0, 3) &&
         SlotsInRange(c.buildings, BUILDING_SLOTS, -1, BUILDING_COUNT - 1) &&
         SlotsInRange(c.garrison, GARRISON_SLOTS, -1, GENERAL_COUNT - 1);
}

void RegisterNetMessage(const NetMessageEntry& entry) {
  std::lock_guard<std::mutex> g(TableLock);
  Table()[entry.type] = entry;
}

const NetMessageEntry* FindNetMessage(int32_t type) {
  std::lock_guard<std::mutex> g(TableLock);
  auto it = Table().find(type);
  return it == Table().end() ? nullptr : &it->second;  // entries are never removed
}

void RegisterLayerMessages() {
  RegisterNetMessage(Fixed(100, 4, CheckSeatLeft, ApplySeatLeft));
  RegisterNetMessage({101, 24, 64, CheckChat, ApplyChat, 1, 0, 0});  // a quick phrase or a typed line
  RegisterNetMessage(Decided(Action(Fixed(102, 12, CheckDice, ApplyDice)), kTurnRoll));
  RegisterNetMessage(BySender(Fixed(103, 12, CheckAck, ApplyAck), 0));
  RegisterNetMessage(Decided(Fixed(104, kCityVisitSize, CheckCityVisit, ApplyCityVisit), kTurnAction));
  RegisterNetMessage(Decided(Fixed(105, 4, AnyWord, ApplyAnswer), kAnswer));
  RegisterNetMessage(Decided(Fixed(106, 4, AnyWord, ApplyChoice), kAnswer));
  RegisterNetMessage(BySender(Fixed(107, 8, CheckSpeed, ApplySpeed), 0));
  // A building event's drawn values: from the machine that decides the master on the cell, in his turn.
  RegisterNetMessage(Decided(Fixed(108, 16, AnyWord, ApplyOutcome), kTurnAction));
  RegisterNetMessage(Decided(Action(Fixed(109, 4 + 40 + 700, CheckWeapons, ApplyWeapons)), kMasterNamed));
  RegisterNetMessage(Decided(Fixed(110, 16, CheckVerdict, ApplyVerdict), kFromServer));
  RegisterNetMessage(Decided(Fixed(111, MASTER_COUNT * 424, CheckAllMasters, ApplyAllMasters), kFromServer));
  RegisterNetMessage(Fixed(112, MASTER_COUNT * MASTER_PACK_SIZE, CheckMasterPacks, ApplyMasterPacks));
  RegisterNetMessage(Fixed(113, CITY_COUNT * CITY_PACK_SIZE, CheckCityPacks, ApplyCityPacks));
  RegisterNetMessage(Fixed(114, GENERAL_COUNT * GENERAL_PACK_SIZE, CheckGeneralPacks, ApplyGeneralPacks));
  RegisterNetMessage({116, 16, 16, CheckReport, ApplyChecksumReport, 0, 0, 1, 0});
  // The battle records and results (120, 130, 131, 140, 141) are the battles' own entries.
  RegisterBattleMessages();
  RegisterNetMessage({160, 4, 4, AnyWord, nullptr, 0, 1, 0});
  RegisterNetMessage(Decided(Fixed(170, 4, CheckVariant, ApplyVariant), kFromServer));

  RegisterNetMessage(Decided(Fixed(701, sizeof(NormalEventRecord), CheckNormalEvent, ApplyNormalEvent), kTurnAction));

  RegisterNetMessage(Decided(Action(Fixed(900, 40, CheckMethodUse, ApplyMethodUsed)), kTurnAction));
  RegisterNetMessage(Decided(Action(Fixed(901, 40, CheckMethodUse, ApplyMethodFailed)), kTurnAction));
  RegisterNetMessage(Decided(Action(Fixed(902, 32, CheckProtectionQuestion, ApplyProtectionQuestion)), kTurnAction));
  RegisterNetMessage(Decided(Fixed(903, 4, CheckProtectionAnswer, ApplyProtectionAnswer), kAnswer));
  RegisterNetMessage(Decided(Action(Fixed(904, 24, CheckMethodBlocked, ApplyMethodBlocked)), kTurnAction));

  RegisterDropStates(std::integer_sequence<int32_t, 200, 500, 600, 3000, 3100, 3200, 3300, 3400, 3500, 3600, 3700,
                                           3800, 3900>{});
  RegisterNetMessage(Fixed(1000, sizeof(PlayerDropState), CheckDropState, ApplyMasterTableMessage<1000>));
  RegisterNetMessage(Fixed(1001, 4, CheckSeatWord, ApplyMasterTableMessage<1001>));
  RegisterNetMessage(Fixed(1100, sizeof(PlayerDropState), CheckBoardState, ApplyBoardState));
  RegisterNetMessage(Fixed(1101, 4, CheckSeatWord, nullptr));  // a seat notice: relayed, nothing else
}

int TakeCityVisit() {
  if (!TakeNetResult(104)) return 0;
  std::vector<char> visit;
  visit.swap(HeldCityVisit);
  if (visit.size() != static_cast<size_t>(kCityVisitSize) || !IsMasterIndex(CurrentMaster)) return 1;
  const char* p = visit.data();
  MasterRecord m;
  std::memcpy(&m, p, sizeof m);
  if (!IsCellOrNone(m.cell)) return 1;
  TakeMasterRecord(CurrentMaster, m);
  std::memcpy(&CityRecords[W(p, 424)], p + 428, sizeof(CityRecord));
  for (int g = 0; g < GENERAL_COUNT; ++g) GeneralRecords[g].place = W(p, 508 + 4 * g);
  return 1;
}
