// One machine of a network game for the multi-process tests: the real session, game-message layer,
// barriers, waits, checksum exchange, drop and hand-over, driven by a small turn loop in place of the
// board (which the board's own issues bring). Each turn: the checksum exchange, the current master's
// machine (the server's for a computer master) draws a roll and sends it, every other machine waits
// for it and acts it out, chat now and then, and all meet at the end of the turn.
//
// Settings: the LR_NET_* of the session, plus NODE_OUT (report file), NODE_TURNS, NODE_KILL_TURN (this
// machine dies when it should decide at or after that turn), NODE_KILL_AFTER_ROLL (it dies just after
// sending that turn's roll, which may have reached the server only), NODE_DAMAGE_TURN (this machine corrupts
// its records before that turn's exchange), NODE_CUT_TURN and NODE_CUT_AFTER (this machine, the
// server, dies while it passes on the first roll from that turn on, after NODE_CUT_AFTER clients
// got it), NODE_HOSTILE=1 (this seated client sends, every turn, well-formed messages that are not its
// to send: rolls out of turn and twice, answers nobody asked for, venue results outside a visit, a
// dice roll, race blobs, start items, packs and weapons for another seat's master).
//
// The report ends with the turns per second this machine played.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "support/net_node_support.h"
#include "board/turn/board_chat.h"
#include "venues/services/hotel.h"
#include "venues/services/soldier_draft.h"
#include "venues/stores/weapon_store.h"
#include "venues/studies/book_store.h"
#include "venues/venue_visit.h"

namespace {

FILE* Out = nullptr;
std::atomic<int> CutArmed{0};
int CutAfter = 0;

// The server dies half-way through passing a roll on.
void CutRoll(const void* packet, int32_t, int32_t index) {
  int32_t type;
  std::memcpy(&type, packet, 4);
  if (CutArmed.load() && type == 102 && index == CutAfter) std::raise(SIGKILL);
}

void FixtureRecords() {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = lrnode::BlankMaster(m);
    r.party[0] = m * 10;
    r.cash = -20000;
    r.fame = -100;
    r.soldiers = -7500;
    r.cell = -1;
  }
  for (int c = 0; c < CITY_COUNT; ++c) {
    CityRecord& r = CityRecords[c];
    r = CityRecord{};
    r.exists = c < 8;
    r.owner = -1;
    r.development = -1000 * (c + 1);
    for (int32_t& v : r.buildings) v = -1;
    for (int32_t& v : r.garrison) v = -1;
  }
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecord& r = GeneralRecords[g];
    r = GeneralRecord{};
    r.owner = g < 160 ? g / 10 : -1;
    r.place = g % 10 == 0 ? PLACE_PARTY : PLACE_RESERVE;
    r.weapon = -1;
    r.level = 1;
    r.maxHp = -100;
    r.hp = -100;
    r.force = -(50 + g % 30);
    r.intelligence = -(40 + g % 20);
  }
}

// What a roll does to the game, the same on every machine.
void ActOut(int32_t master, int32_t steps, int32_t turn) {
  Masters.AddCash(master, steps * 100);
  CityRecords[(turn + steps) % 8].owner = master;
  Generals.AddForce(master * 10 + steps % 10, 1);
}

void Decide(int32_t master, int32_t turn) {
  if (MasterRecords[master].controller == CONTROL_COMPUTER) std::fprintf(Out, "computer decides %d master %d\n", turn, master);
  const int32_t roll[3] = {RandomBelow(6), RandomBelow(6), 1 + RandomBelow(12)};
  SendNetMessage(102, roll, sizeof roll);
  ActOut(master, roll[2], turn);
  if (turn % 5 == 0) {
    char text[64] = {};
    std::snprintf(text, sizeof text, "turn %d from %d", turn, OwnSeat);
    SendNetMessage(101, text, sizeof text);
    AddChatLine(OwnSeat, text, 1);
  }
}

// Well-formed messages a seated client has no right to send now. Each is sent as any message, so
// the server checks it as it arrives and again when it would apply it.
void SendHostileMessages(int32_t otherMaster, bool ownTurn) {
  const int32_t roll[3] = {5, 5, 12};
  if (!ownTurn) SendNetMessage(102, roll, sizeof roll);  // a roll out of turn
  const int32_t yes = 1;
  SendNetMessage(105, &yes, 4);  // answers no wait asked for
  SendNetMessage(106, &yes, 4);
  SendNetMessage(903, &yes, 4);
  const int32_t bank[2] = {9999999, 9999999};
  SendNetMessage(3002, bank, sizeof bank);  // venue results outside any visit
  WeaponStoreResult weapons{};
  weapons.cash = 999999;
  for (int32_t& w : weapons.slots) w = -1;
  for (int32_t& w : weapons.weapons) w = -1;
  SendNetMessage(3103, &weapons, sizeof weapons);
  SendNetMessage(3102, &yes, 4);
  const int32_t hospital[3] = {999999, otherMaster * 10, 1};
  SendNetMessage(3703, hospital, sizeof hospital);
  std::vector<int32_t> hotel(kHotelResultBytes / 4, -2);
  hotel[0] = 999999;
  for (int i = 1; i <= PARTY_SLOTS; ++i) hotel[i] = otherMaster * 10;
  hotel.back() = otherMaster * 10;
  SendNetMessage(3903, hotel.data(), kHotelResultBytes);
  std::vector<int32_t> draft(kDraftResultBytes / 4, 0);
  draft[0] = 999999;
  SendNetMessage(3803, draft.data(), kDraftResultBytes);
  std::vector<int32_t> study(STUDY_RESULT_SIZE / 4, 0);
  for (int k = 0; k < STUDY_COLUMNS; ++k) study[k] = study[STUDY_COLUMNS + k] = -1;
  SendNetMessage(3203, study.data(), STUDY_RESULT_SIZE);
  char dice[9] = {};
  const int32_t a = 3, b = 11;
  std::memcpy(dice, &a, 4);
  std::memcpy(dice + 4, &b, 4);
  dice[8] = 1;
  SendNetMessage(201, dice, sizeof dice);  // a dice-gamble roll from a machine that rolls nothing
  std::vector<char> blob(16384, 'x');
  SendNetMessage(301, blob.data(), static_cast<int32_t>(blob.size()));  // race blobs
  SendNetMessage(302, blob.data(), static_cast<int32_t>(blob.size()));
  SendNetMessage(111, MasterRecords, sizeof MasterRecords);  // start items come from the server only
  std::vector<char> packs(MASTER_COUNT * MASTER_PACK_SIZE);
  BuildMasterPacks(packs.data());
  SendNetMessage(112, packs.data(), static_cast<int32_t>(packs.size()));  // packs nobody asked this machine for
  std::vector<int32_t> armoury(1 + WEAPON_SLOTS + GENERAL_COUNT, -1);
  armoury[0] = otherMaster;  // weapons handed out for another seat's master
  SendNetMessage3(109, &armoury[0], 4, &armoury[1], 40, &armoury[1 + WEAPON_SLOTS], 700);
}

}  // namespace

int main() {
  Out = lrnode::OpenReport();
  if (!Out) return 3;
  const int turns = lrnode::Env("NODE_TURNS", 20);
  const int killTurn = lrnode::Env("NODE_KILL_TURN", -1);
  const int killAfterRoll = lrnode::Env("NODE_KILL_AFTER_ROLL", -1);
  const int damageTurn = lrnode::Env("NODE_DAMAGE_TURN", -1);
  const int cutTurn = lrnode::Env("NODE_CUT_TURN", -1);
  const bool hostile = lrnode::Env("NODE_HOSTILE", 0) == 1;
  const int turnFloorMs = lrnode::Env("NODE_TURN_MS", 0);  // each turn lasts this long at least
  CutAfter = lrnode::Env("NODE_CUT_AFTER", 0);
  if (cutTurn >= 0) NetSendCutHook = CutRoll;
  if (!lrnode::JoinSession(Out, 1000, RegisterVenueMessages)) return 2;
  AgreeMapVariant(GameState.map);
  SyncBarrierQuiet(8);
  FixtureRecords();
  int32_t masters[NET_SEATS];
  lrnode::SeatMasters(masters);
  for (int32_t m : masters)
    if (m >= 0) MasterRecords[m].controller = m == OwnMaster ? CONTROL_LOCAL : CONTROL_REMOTE;
  std::fprintf(Out, "start seat %d master %d server %d map %d board %d %d %d %d\n", OwnSeat, OwnMaster,
               IsNetServer.load(), UseMap, SeatTable[0], SeatTable[1], SeatTable[2], SeatTable[3]);

  int seat = 0;
  int turn = 0;
  const auto started = std::chrono::steady_clock::now();
  std::vector<double> turnMs;  // each whole turn's time, for a pace one stalled turn does not skew
  for (; turn < turns && !GameOverFlag; ++turn) {
    const auto turnStart = std::chrono::steady_clock::now();
    while (masters[seat] < 0) seat = (seat + 1) % NET_SEATS;
    CurrentMaster = masters[seat];
    if (turn == cutTurn) {
      std::fprintf(Out, "cut armed %d\n", turn);
      std::fflush(Out);
      CutArmed.store(1);
    }
    if (turn == damageTurn) {
      // A record drifts on this machine alone: the next exchange must find and repair it.
      MasterRecords[CurrentMaster].traps[3] = 11;
      CityRecords[2].owner = 3;
      GeneralRecords[7].weapon = 5;
      std::fprintf(Out, "damaged %d\n", turn);
    }
    ExchangeDataChecksums();
    if (GameOverFlag) break;
    OpenNetTurn();  // the board opens the turn once it knows whose it is
    int32_t sums[3];
    ComputeDataChecksums(sums);
    std::fprintf(Out, "turn %d master %d sums %d %d %d\n", turn, CurrentMaster, sums[0], sums[1], sums[2]);
    const int32_t controller = MasterRecords[CurrentMaster].controller;
    if (hostile) {
      int32_t other = -1;
      for (int32_t m : masters)
        if (m >= 0 && m != OwnMaster && other < 0) other = m;
      SendHostileMessages(other, CurrentMaster == OwnMaster);
    }
    if (controller == CONTROL_LOCAL || (controller == CONTROL_COMPUTER && IsNetServer.load())) {
      if (killTurn >= 0 && turn >= killTurn) {
        std::fprintf(Out, "killed %d\n", turn);
        std::raise(SIGKILL);
      }
      Decide(CurrentMaster, turn);
      if (hostile) {
        const int32_t again[3] = {5, 5, 12};
        SendNetMessage(102, again, sizeof again);  // a second roll in its own turn
      }
      if (turn == killAfterRoll) {
        std::fprintf(Out, "killed after roll %d\n", turn);
        std::fflush(Out);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the roll leaves this machine
        std::raise(SIGKILL);
      }
    } else {
      BuildMessageLine(&PopupMessage, "");
      int r = WaitForRemoteAction(0, 1, 102);
      if (r == 1) {
        std::fprintf(Out, "takeover %d master %d server %d\n", turn, CurrentMaster, IsNetServer.load());
        if (IsNetServer.load())
          Decide(CurrentMaster, turn);
        else
          r = WaitForRemoteAction(0, 0, 102) == 0 && !GameOverFlag ? 2 : -1;
      }
      if (r == 0 || r == 2) {
        if (GameOverFlag) break;
        // The board would walk the piece here (ReplayRemoteAction); this loop acts the roll out itself.
        RemoteActionKind.store(-1);
        ActOut(CurrentMaster, StepsLeft, turn);
      }
    }
    while (std::chrono::steady_clock::now() - turnStart < std::chrono::milliseconds(turnFloorMs)) {
      PumpNetMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SyncBarrier(4, -1);
    seat = (seat + 1) % NET_SEATS;
    turnMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - turnStart).count());
  }
  int32_t sums[3];
  ComputeDataChecksums(sums);
  std::fprintf(Out, "end turns %d over %d left %d sums %d %d %d fingerprint %08x\n", turn, GameOverFlag, LastLeftMaster,
               sums[0], sums[1], sums[2], lrnode::GameFingerprint());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(Out, "rate %.2f turns per second\n", seconds > 0 ? turn / seconds : 0.0);
  if (!turnMs.empty()) {
    std::sort(turnMs.begin(), turnMs.end());
    std::fprintf(Out, "pace median %.3f ms a turn\n", turnMs[turnMs.size() / 2]);
  }
  std::fprintf(Out, "seats %d %d %d %d server %d dropped %d\n", NetSeats[0].inUse, NetSeats[1].inUse, NetSeats[2].inUse,
               NetSeats[3].inUse, IsNetServer.load(), NetDroppedCount());
  // Every machine writes its report before any of them leaves: a leaving machine is a drop.
  lrnode::LeaveSession(Out);
  return 0;
}
