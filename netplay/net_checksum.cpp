// The turn-start check that every machine's master, city and general tables agree: the clients
// report three sums, the server announces which tables differ, and the machine that owns the turn
// sends compact packs of those tables, which every other machine copies over its own.
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "a_lib/a_util.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/textwriter.h"
#include "board/program.h"
#include "netplay/net_digest.h"
#include "board/turn/board_loop.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"

namespace {

int32_t Agree[NET_SEATS][3];
int32_t Reported[NET_SEATS];
// A client may report before the server has reached the same turn start (it passed the last
// meeting sooner): its sums are kept and compared with the server's own sums of that turn start.
int32_t ReportedSums[NET_SEATS][3];
constexpr uint64_t kReportLimitMs = 30000;

int32_t W(const char* p, int32_t offset) { return PayloadWord(p, offset); }


void ClearAgreement() { std::memset(Agree, 0, sizeof Agree); }

// The pack rounds the last verdict opened and not yet taken: masters, cities, generals.
int32_t PackRoundOpen[3];

// The machine that sends the packs: the one that decides for the current master (his own machine,
// the server for a computer).
bool IsPackSender() {
  if (!IsMasterIndex(CurrentMaster)) return IsNetServer.load() != 0;
  return DecidesHere(CurrentMaster);
}

int32_t PackSenderSeat() {
  if (!IsMasterIndex(CurrentMaster)) {
    for (int s = 0; s < NET_SEATS; ++s)
      if (NetSeats[s].inUse && NetSeats[s].isServer) return s;
    return -1;
  }
  return SeatDecidingFor(CurrentMaster);
}

// Whether a pack of that table may be applied now: its round is open and it comes from the machine
// the verdict's round belongs to. Dropped with the reason otherwise; the round closes when taken.
bool TakePackRound(int32_t table, int32_t type, int32_t seat, int32_t size) {
  if (!PackRoundOpen[table]) {
    DropNetMessage("no verdict asked for this table's packs", type, seat, size);
    return false;
  }
  if (seat != PackSenderSeat()) {
    DropNetMessage("packs from a machine other than the one that sends them this turn", type, seat, size);
    return false;
  }
  PackRoundOpen[table] = 0;
  return true;
}

void PackRound(int32_t type, int32_t size, void (*build)(char*), int32_t point) {
  if (IsPackSender()) {
    std::vector<char> packs(size);
    build(packs.data());
    SendNetMessage(type, packs.data(), size);
  } else {
    BuildMessageLine(&PopupMessage, "");
    WaitForRemoteAction(1, 0, type);
  }
  SyncBarrier(point, -1);
}

bool SlotsOk(const char* p, int32_t at, int n, int32_t lo, int32_t hi) {
  for (int i = 0; i < n; ++i)
    if (!InRange(W(p, at + 4 * i), lo, hi)) return false;
  return true;
}

}  // namespace

namespace {

// The words of one pack, each weighted by its place, so that two words that trade values still
// change the sum. Unsigned: the sum wraps the same way on every machine.
uint32_t SumPack(const char* pack, int32_t size) {
  uint32_t s = 0;
  for (int32_t at = 0; at + 4 <= size; at += 4) s = s * 31u + static_cast<uint32_t>(PayloadWord(pack, at));
  return s;
}

}  // namespace

// Every word the packs carry, and each master's cell, which no pack carries: a piece that stands on
// different cells on two machines makes the sums differ (and the verdict's log line shows it) even
// though no pack can mend it. Read-only: the sums are taken from the records as stored.
void ComputeDataChecksums(int32_t sums[3]) {
  std::vector<char> packs(MASTER_COUNT * MASTER_PACK_SIZE + CITY_COUNT * CITY_PACK_SIZE + GENERAL_COUNT * GENERAL_PACK_SIZE);
  char* masterPacks = packs.data();
  char* cityPacks = masterPacks + MASTER_COUNT * MASTER_PACK_SIZE;
  char* generalPacks = cityPacks + CITY_COUNT * CITY_PACK_SIZE;
  BuildMasterPacks(masterPacks);
  BuildCityPacks(cityPacks);
  BuildGeneralPacks(generalPacks);
  uint32_t masters = 0, cities = 0, generals = 0;
  for (int m = 0; m < MASTER_COUNT; ++m) {
    const MasterRecord& r = MasterRecords[m];
    if (!r.defined) continue;
    masters = masters * 7u + SumPack(masterPacks + m * MASTER_PACK_SIZE, MASTER_PACK_SIZE);
    masters += 1009u * static_cast<uint32_t>(r.cell + 1);
  }
  for (int c = 0; c < CITY_COUNT; ++c)
    if (CityRecords[c].exists) cities = cities * 7u + SumPack(cityPacks + c * CITY_PACK_SIZE, CITY_PACK_SIZE);
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (GeneralRecords[g].owner != -1)
      generals = generals * 7u + SumPack(generalPacks + g * GENERAL_PACK_SIZE, GENERAL_PACK_SIZE);
  sums[0] = static_cast<int32_t>(masters);
  sums[1] = static_cast<int32_t>(cities);
  sums[2] = static_cast<int32_t>(generals);
}

void WaitForAllChecksums() {
  int32_t own[3];
  ComputeDataChecksums(own);
  Reported[OwnSeat & 3] = 1;
  const uint64_t start = plat::real_ms();
  for (;;) {
    PumpNetMessages();
    bool all = true;
    for (int s = 0; s < NET_SEATS; ++s) all = all && (!NetSeats[s].inUse || Reported[s]);
    if (all) break;
    if (plat::real_ms() - start > kReportLimitMs) {
      a_log("[net] checksum reports missing after 30 s: taken as differing");
      break;
    }
    if (TextEntryActive())
      PollMouse();
    else
      PollInput();
    if (CheckNetLink()) break;
    PopupLinks.redrawBoardScreen();
    UpdateNetChat();
    PresentFrame(PopupLinks.cursorPictures, CursorFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int s = 0; s < NET_SEATS; ++s)
    if (Reported[s] && s != OwnSeat)
      for (int k = 0; k < 3; ++k) Agree[s][k] = ReportedSums[s][k] == own[k] ? 1 : 0;
  std::memset(Reported, 0, sizeof Reported);
  CursorVisible = 1;
  FullRedraw = 1;
}

void ExchangeDataChecksums() {
  if (!NetGameFlag) return;
  // Results nobody waited for belong to the last turn.
  ClearNetMailbox();
  if (NetTraceOn()) a_log("[trace] turn start %d, master %d", BoardTurnsPlayed, CurrentMaster);
  WriteNetDigestTurn();
  if (IsNetServer.load()) {
    WaitForAllChecksums();
  } else {
    int32_t sums[3];
    ComputeDataChecksums(sums);
    const ChecksumReport report{OwnSeat, sums[0], sums[1], sums[2]};
    SendNetMessage(116, &report, sizeof report);
  }
  std::memset(NetOutcome, 0, sizeof NetOutcome);
  SyncBarrier(80, -1);
  if (IsNetServer.load()) {
    ChecksumVerdict v{0, 0, 0, 0};
    for (int s = 0; s < NET_SEATS; ++s) {
      if (!NetSeats[s].inUse || s == OwnSeat) continue;
      v.masters |= Agree[s][0] ? 0 : 1;
      v.cities |= Agree[s][1] ? 0 : 1;
      v.generals |= Agree[s][2] ? 0 : 1;
      if (!Agree[s][0] || !Agree[s][1] || !Agree[s][2])
        a_log("[net] seat %d differs: masters %d cities %d generals %d", s, !Agree[s][0], !Agree[s][1], !Agree[s][2]);
    }
    ClearAgreement();
    std::memcpy(NetOutcome, &v, sizeof v);
    // The server's turn ends where it sends the verdict; the clients' where they apply it.
    NoteNetTurnBoundary();
    NoteVerdictPacks(reinterpret_cast<const char*>(&v));
    if (v.masters || v.cities || v.generals)
      a_log("[net] verdict: masters %d cities %d generals %d differ; packs from seat %d", v.masters, v.cities,
            v.generals, PackSenderSeat());
    SendNetMessage(110, &v, sizeof v);
  } else {
    BuildMessageLine(&PopupMessage, "");
    WaitForRemoteAction(1, 0, 110);
  }
  plat::sleep_ms(10);
  SyncBarrier(84, -1);
  if (IsNetServer.load()) ClearAgreement();
  const int32_t verdict[3] = {NetOutcome[0], NetOutcome[1], NetOutcome[2]};
  WriteNetDigestVerdict(verdict);
  if (verdict[0]) PackRound(112, MASTER_COUNT * MASTER_PACK_SIZE, BuildMasterPacks, 81);
  if (verdict[1]) PackRound(113, CITY_COUNT * CITY_PACK_SIZE, BuildCityPacks, 82);
  if (verdict[2]) PackRound(114, GENERAL_COUNT * GENERAL_PACK_SIZE, BuildGeneralPacks, 83);
}

// ---- Packs -----------------------------------------------------------------------------------------

namespace {

// One run of words of a pack: its offset in the pack, its offset in the record, its word count.
struct PackField {
  int32_t pack, record, words;
};
constexpr PackField kMasterPack[] = {{0, 40, 1},   {4, 52, 1},    {8, 56, 1},    {12, 60, 1},   {16, 64, 1},  {20, 76, 7},
                                     {48, 104, 20}, {128, 184, 10}, {168, 224, 10}, {208, 264, 10}, {248, 304, 10}};
constexpr PackField kCityPack[] = {{0, 12, 1}, {4, 16, 1}, {8, 20, 1}, {12, 24, 1}, {16, 28, 1}, {20, 32, 1}, {24, 36, 3}, {36, 60, 5}};
constexpr PackField kGeneralPack[] = {{0, 40, 1}, {4, 48, 1}, {8, 52, 1}, {12, 60, 1}, {16, 64, 1}, {20, 76, 1}, {24, 84, 1}, {28, 92, 3}};

template <size_t N>
void Pack(char* out, const void* records, int count, size_t recordSize, int32_t packSize, const PackField (&fields)[N]) {
  for (int i = 0; i < count; ++i)
    for (const PackField& f : fields)
      std::memcpy(out + i * packSize + f.pack, static_cast<const char*>(records) + i * recordSize + f.record, 4 * f.words);
}

template <size_t N>
void Unpack(const char* in, void* records, int count, size_t recordSize, int32_t packSize, const PackField (&fields)[N]) {
  for (int i = 0; i < count; ++i)
    for (const PackField& f : fields)
      std::memcpy(static_cast<char*>(records) + i * recordSize + f.record, in + i * packSize + f.pack, 4 * f.words);
}

}  // namespace

void BuildMasterPacks(char* out) {
  Pack(out, MasterRecords, MASTER_COUNT, sizeof(MasterRecord), MASTER_PACK_SIZE, kMasterPack);
}
void BuildCityPacks(char* out) { Pack(out, CityRecords, CITY_COUNT, sizeof(CityRecord), CITY_PACK_SIZE, kCityPack); }
void BuildGeneralPacks(char* out) {
  Pack(out, GeneralRecords, GENERAL_COUNT, sizeof(GeneralRecord), GENERAL_PACK_SIZE, kGeneralPack);
}

int CheckMasterPacks(const char* p, int32_t) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    const int32_t at = m * MASTER_PACK_SIZE;
    if (!InRange(W(p, at), 0, 1) || !SlotsOk(p, at + 20, PARTY_SLOTS, -1, GENERAL_COUNT - 1) ||
        !SlotsOk(p, at + 48, BLUEPRINT_SLOTS, -1, BUILDING_COUNT - 1) ||
        !SlotsOk(p, at + 128, METHOD_SLOTS, -1, METHOD_COUNT - 1) ||
        !SlotsOk(p, at + 168, METHOD_SLOTS, -1, WAR_METHOD_COUNT - 1) ||
        !SlotsOk(p, at + 208, TRAP_SLOTS, -1, TRAP_COUNT - 1) || !SlotsOk(p, at + 248, WEAPON_SLOTS, -1, WEAPON_COUNT - 1))
      return 0;
  }
  return 1;
}

int CheckCityPacks(const char* p, int32_t) {
  for (int c = 0; c < CITY_COUNT; ++c) {
    const int32_t at = c * CITY_PACK_SIZE;
    if (!InRange(W(p, at), -1, MASTER_COUNT) || !InRange(W(p, at + 4), 0, 3) ||
        !SlotsOk(p, at + 24, BUILDING_SLOTS, -1, BUILDING_COUNT - 1) ||
        !SlotsOk(p, at + 36, GARRISON_SLOTS, -1, GENERAL_COUNT - 1))
      return 0;
  }
  return 1;
}

int CheckGeneralPacks(const char* p, int32_t) {
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    const int32_t at = g * GENERAL_PACK_SIZE;
    if (!InRange(W(p, at), -1, WEAPON_COUNT - 1) || !InRange(W(p, at + 4), 0, 10)) return 0;
  }
  return 1;
}

void NoteVerdictPacks(const char* verdict) {
  for (int k = 0; k < 3; ++k) PackRoundOpen[k] = W(verdict, 4 * k) ? 1 : 0;
}

void ApplyMasterPacks(int32_t seat, const char* p, int32_t size) {
  if (!TakePackRound(0, 112, seat, size)) return;
  Unpack(p, MasterRecords, MASTER_COUNT, sizeof(MasterRecord), MASTER_PACK_SIZE, kMasterPack);
  PostNetResult(112);
}

void ApplyCityPacks(int32_t seat, const char* p, int32_t size) {
  if (!TakePackRound(1, 113, seat, size)) return;
  Unpack(p, CityRecords, CITY_COUNT, sizeof(CityRecord), CITY_PACK_SIZE, kCityPack);
  PostNetResult(113);
}

void ApplyGeneralPacks(int32_t seat, const char* p, int32_t size) {
  if (!TakePackRound(2, 114, seat, size)) return;
  Unpack(p, GeneralRecords, GENERAL_COUNT, sizeof(GeneralRecord), GENERAL_PACK_SIZE, kGeneralPack);
  PostNetResult(114);
}

void ApplyChecksumReport(int32_t seat, const char* p, int32_t) {
  if (!IsNetServer.load() || seat == OwnSeat || W(p, 0) != seat) return;
  for (int k = 0; k < 3; ++k) ReportedSums[seat][k] = W(p, 4 + 4 * k);
  Reported[seat] = 1;
}
