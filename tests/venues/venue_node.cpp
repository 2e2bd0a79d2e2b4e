// One machine of a network game for the two-machine test of the bank, hospital, soldier draft and
// hotel: the real session, message layer and visits. Each turn one master visits one of the four
// venues (in turn). A human visitor's own machine plays a scripted choice in place of the screen
// and sends the venue's result; a computer visitor is decided by the server's rule; every other
// machine waits and applies the received result. No checksum exchange runs, so nothing repairs a
// difference: every turn the report gives this machine's checksums before and after the visit.
//
// Settings: the LR_NET_* of the session, NODE_OUT (report file), NODE_TURNS.
#include <cstdio>
#include <cstring>

#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "support/net_node_support.h"
#include "venues/services/bank.h"
#include "venues/services/hospital.h"
#include "venues/services/hotel.h"
#include "venues/services/soldier_draft.h"
#include "venues/venue_visit.h"

namespace {

FILE* Out = nullptr;
constexpr int kComputer = 7;  // a computer master without a seat: the server decides his visits
constexpr int kFirstGuest = 160;  // generals from here on are free: the hotel's guests

const char* const kVenueNames[4] = {"bank", "hospital", "draft", "hotel"};

// The same game on every machine. Each master has three party generals and two in reserve (one of
// them wounded), and one general lies captured (redeemable at the hospital).
void FixtureRecords(const int32_t masters[NET_SEATS]) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = lrnode::BlankMaster(m);
    for (int i = 0; i < 3; ++i) r.party[i] = m * 10 + i;
    r.cell = -1;
    r.controller = CONTROL_COMPUTER;
    NegatedSet(r.cash, 20000 + 1000 * m, CASH_MAX);
    NegatedSet(r.soldiers, 1000 + 100 * m, SOLDIERS_MAX);
  }
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecord& r = GeneralRecords[g];
    r = GeneralRecord{};
    std::snprintf(r.name, sizeof r.name, "G%d", g);
    const int k = g % 10;
    r.owner = g < kFirstGuest ? g / 10 : OWNER_FREE;
    r.lord = g < kFirstGuest && k == 0;
    r.place = k < 3 ? PLACE_PARTY : PLACE_RESERVE;
    if (g < kFirstGuest && k == 9) r.place = PLACE_DEAD;  // captured
    r.weapon = -1;
    r.level = 1;
    r.specialSkill = g % 7 == 1 ? 11 : -1;
    r.freedCount = g % 5;
    NegatedSet(r.maxHp, 100, STAT_MAX);
    NegatedSet(r.hp, k == 1 || k == 4 ? 30 : 100, 100);
    NegatedSet(r.force, 50 + g % 30, STAT_MAX);
    NegatedSet(r.intelligence, 60 + g % 20, STAT_MAX);
    for (int t = 0; t < 3; ++t) NegatedSet(r.troopSkill[t], 40 + (g + t) % 40, STAT_MAX);
    for (uint8_t& a : r.affinity) a = static_cast<uint8_t>(g % 4 == 3 ? 2 : g % 3);
  }
  lrnode::SetSeatControllers(masters);
  MasterRecords[kComputer].controller = CONTROL_COMPUTER;
}

// ---- A human's choices, as a player would make them on the screens ----------------------------------

void BankChoice(BankVisit& b) {
  // Puts half his cash in, or takes everything out once something is in.
  SetBankDeposit(b, b.entryDeposit > 0 ? 0 : b.deposit + b.cash / 2);
}

void HospitalChoice(HospitalVisit& h) {
  // Heals the first wounded general; the captured ones come first in the list, so redeeming is
  // left to the computer's rule.
  for (int row = 0; row < h.count; ++row) {
    SelectPatient(h, row);
    if (h.service != 0 || !ServiceAffordable(h)) continue;
    h.bought = 1;
    h.treated = h.list[row];
    return;
  }
  h.service = -1;
}

int DraftChoice(DraftVisit& d) {
  // Half of what the first two able generals may recruit.
  int chosen = 0;
  for (int i = 0; i < d.count && chosen < 2; ++i) {
    if (!DraftSelectable(d, i)) continue;
    SetDraftRecruits(d, i, d.limit[i] / 2);
    RecomputeDraftLimits(d);
    chosen += d.recruits[i] > 0;
  }
  return d.totalRecruits > 0;
}

void HotelChoice(HotelVisit& h) {
  // Hires the first guest he can pay, then (the party screen) swaps the second party slot with
  // the first general in reserve.
  ComputeHireFees(h);
  for (int i = 0; i < kHotelGuests && !HireGuest(h, i); ++i) {
  }
  MasterRecord& r = MasterRecords[h.visitor];
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecord& reserve = GeneralRecords[g];
    if (reserve.owner != h.visitor || reserve.place != PLACE_RESERVE || !IsGeneralIndex(r.party[1])) continue;
    GeneralRecords[r.party[1]].place = PLACE_RESERVE;
    r.party[1] = g;
    reserve.place = PLACE_PARTY;
    break;
  }
}

// Every machine sets the visitor up alike before the visit, so each venue's rule has something to do:
// cash for the hospital's redemption rule and the hotel's fee rule, few soldiers for the draft.
void PrepareVisitor(int32_t master) {
  Masters.SetCash(master, 80000);
  Masters.SetSoldiers(master, 1000);
}

// The visitor's values the test reads the visit's result from.
struct VisitorValues {
  int32_t cash, deposit, soldiers, generals;
};
VisitorValues ValuesOf(int32_t m) {
  return {Masters.GetCash(m), Masters.GetDeposit(m), Masters.GetSoldiers(m), Masters.CountGenerals(m, 1)};
}

void Visit(int venue, int32_t master) {
  CurrentMaster = master;
  switch (venue) {
    case 0: RunBankVisit(master, BankChoice); break;
    case 1: RunHospitalVisit(HospitalChoice); break;
    case 2: RunSoldierDraftVisit(DraftChoice); break;
    default: RunHotelVisit(HotelChoice);
  }
}

}  // namespace

int main() {
  Out = lrnode::OpenReport();
  if (!Out) return 3;
  const int turns = lrnode::Env("NODE_TURNS", 12);
  PopupDelay = 50;
  if (!lrnode::JoinSession(Out, 1000, RegisterVenueMessages)) return 2;
  int32_t masters[NET_SEATS];
  lrnode::SeatMasters(masters);
  FixtureRecords(masters);
  int32_t seated[NET_SEATS], seatedCount = 0;
  for (int32_t m : masters)
    if (m >= 0) seated[seatedCount++] = m;
  std::fprintf(Out, "start seat %d master %d server %d\n", OwnSeat, OwnMaster, IsNetServer.load());
  int turn = 0;
  for (; turn < turns && !GameOverFlag; ++turn) {
    // Venues in turn, and visitors in turn: each seat's human, then the computer. Over twelve turns
    // every venue sees every kind of visitor.
    const int venue = turn % 4, kind = turn % 3;
    const int32_t master = kind < 2 ? seated[kind % seatedCount] : kComputer;
    PrepareVisitor(master);
    int32_t before[3], after[3];
    ComputeDataChecksums(before);
    const VisitorValues entry = ValuesOf(master);
    Visit(venue, master);
    SyncBarrier(4, -1);
    ComputeDataChecksums(after);
    const VisitorValues left = ValuesOf(master);
    std::fprintf(Out, "turn %d %s master %d %s before %d %d %d after %d %d %d", turn, kVenueNames[venue], master,
                 master == kComputer ? "computer" : "human", before[0], before[1], before[2], after[0], after[1],
                 after[2]);
    std::fprintf(Out, " cash %d %d deposit %d %d soldiers %d %d generals %d %d\n", entry.cash, left.cash, entry.deposit,
                 left.deposit, entry.soldiers, left.soldiers, entry.generals, left.generals);
  }
  std::fprintf(Out, "end turns %d over %d fingerprint %08x dropped %d\n", turn, GameOverFlag, lrnode::GameFingerprint(),
               NetDroppedCount());
  lrnode::LeaveSession(Out);
  return 0;
}
