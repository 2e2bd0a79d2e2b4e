// Battle messages as a receiving machine takes them: whole packets through the layer's one checked
// entry, with every message type registered as the game registers them, on a running three-seat
// game in which masters 0 (seat 0, the server) and 1 (seat 1) meet at city 5: the siege's and the
// field war's set-up screens awaited, their results awaited, a duel under way and a lock-step siege
// set up. The first byte of the input chooses this machine: even seat 1 (the owner's player, who
// fights), odd seat 2 (a watcher). Then the battles are run on what came: the siege's model round by
// round with the round records that arrived, and the duel of the two sides' records.
#include <cstring>
#include <string>
#include <vector>

#include "battles/battle_records.h"
#include "battles/duel/duel_net.h"
#include "battles/duel/duel_rules.h"
#include "battles/duel/special_attacks.h"
#include "battles/field/field_war_net.h"
#include "battles/siege/siege_cards.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_net.h"
#include "battles/siege/siege_run.h"
#include "battles/siege/siege_setup.h"
#include "board/game_state.h"
#include "board/program.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "fuzz/fuzz_support.h"
#include "netplay/net_fixture.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"

namespace {

// A meeting this machine has passed: the battle's runner began it, so its result may come.
BattleMeeting Begun(int32_t point) { return BattleMeeting{point, PassCounter[point] - 1}; }

constexpr int32_t kAttacker = 0, kOwner = 1, kCity = 5;
constexpr size_t kMostPackets = 24;

void Ready() {
  static const bool ready = [] {
    lrfuzz::setup();
    InstallGameServices();
    return true;
  }();
  (void)ready;
}

void General(int32_t g, int32_t owner) {
  GeneralRecord& r = GeneralRecords[g];
  r = GeneralRecord{};
  r.owner = owner;
  r.place = -1;
  r.force = -80;  // stored negated
  r.intelligence = -90;
  r.maxHp = -100;
  r.hp = -100;
  r.weapon = -1;
  r.specialSkill = -1;
  r.ownWarMethod = -1;
  r.level = 1;
  for (int32_t& id : r.specialAttack) id = -1;
  r.specialAttack[0] = g % kSpecialAttackCount;
  r.specialAttackChance[0] = 50;
}

// Both sides' records as this machine holds them when the battles' messages may come.
void SetUpBattles(int32_t own) {
  for (int32_t g = 0; g < GENERAL_COUNT; ++g) General(g, g >= 10 && g < 17 ? kAttacker : g >= 20 && g < 27 ? kOwner : -1);
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = MasterRecords[m];
    r = MasterRecord{};
    r.defined = 1;
    r.inPlay = m < 3;
    r.ownGeneral = r.walkTarget = -1;
    r.controller = m == own ? CONTROL_LOCAL : CONTROL_REMOTE;
    for (int32_t& g : r.party) g = -1;
    for (int32_t& t : r.traps) t = -1;
    for (int32_t& c : r.warMethods) c = -1;
  }
  for (int i = 0; i < 7; ++i) MasterRecords[kAttacker].party[i] = 10 + i, MasterRecords[kOwner].party[i] = 20 + i;
  MasterRecords[kAttacker].traps[0] = 3;
  MasterRecords[kOwner].traps[0] = 4;
  Masters.SetSoldiers(kAttacker, 20000);
  CityRecords[kCity].owner = kOwner;
  CityRecords[kCity].development = -100000;  // stored negated
  CityRecords[kCity].garrisonCap = 5000;
  CityRecords[kCity].soldiers = -5000;
  for (int t = 0; t < TRAP_COUNT; ++t) TrapRecords[t].siegeSide = 3;
  for (int c = 31; c <= 38; ++c) WarMethodRecords[c].cardType = WAR_CARD_SIEGE;

  // The siege: a lock-step one between seats 0 and 1, each side with its cards 34 and 38.
  for (int s = 0; s < 2; ++s) {
    SiegeSide& side = SiegeSetup.sides[s];
    side = SiegeSide{};
    side.master = s ? kOwner : kAttacker;
    side.controller = MasterRecords[side.master].controller;
    for (int k = 0; k < BATTLE_LANES; ++k) side.lanes[k] = (s ? 20 : 10) + k, side.laneTraps[k] = -1;
    for (int32_t& c : side.warCards) c = -1;
    side.warCards[0] = 34;
    side.warCards[1] = 38;
    for (int i = 0; i < PARTY_SLOTS; ++i) side.pool[i] = (s ? 20 : 10) + i;
    side.soldiers = s ? 2000 : 5000;
  }
  siege::SiegeLockStep = 1;
  siege::LocalSiegeSide = own == kOwner ? 1 : -1;
  siege::SetUpSiegeNetRoles();
  siege::AwaitSiegeSetup(siege::kSetupAttacker, kAttacker, kCity);
  siege::OpenSiegeResult(kAttacker, -1, Begun(75), false);

  // The field war: its attacker's screen open, its result awaited.
  for (int s = 0; s < 2; ++s) {
    FieldWarSide& side = FieldWarSetup.sides[s];
    side = FieldWarSide{};
    side.master = s ? kOwner : kAttacker;
    side.controller = MasterRecords[side.master].controller;
    side.leader = -1;
    side.onField = 1;
    side.soldiers = 1000;
    for (int32_t& c : side.warCards) c = -1;
    for (int32_t& g : side.pool) g = -1;
  }
  OpenFieldWar(kAttacker, kOwner);
  AwaitFieldWarSetupFrom(kAttacker);
  OpenFieldWarResult(Begun(65), false);

  // The duel: fought between seats 0 and 1, watched by seat 2.
  for (int s = 0; s < 2; ++s) {
    DuelSideRecord& d = DuelSide[s];
    d = DuelSideRecord{};
    d.controller = MasterRecords[s].controller;
    d.master = s;
    d.fighter = s ? 20 : 10;
    d.city = kCity;
    for (int32_t& c : d.warCards) c = -1;
    d.warCards[0] = s;
    for (int i = 0; i < PARTY_SLOTS; ++i) d.pool[i] = i < 3 ? (s ? 20 : 10) + i : -1;
  }
  for (int c = 0; c < kDuelCards; ++c) WarMethodRecords[c].cardType = WAR_CARD_DUEL;
  BeginDuelNet(DuelSide, own == kOwner ? 1 : -1, own == kOwner);
  OpenDuelResult(kAttacker, kOwner, Begun(55), false);
  for (int k = 0; k < kSpecialAttackCount; ++k) SpecialAttackTable[k] = {"strike", k % 10, 18 + k % 29, 10 + k % 15};
}

void StartGame(int32_t own) {
  Ready();
  lrtest::StartThreeSeatNetGame();
  ResetHandOverState();
  OwnSeat = OwnMaster = own;
  IsNetServer.store(0);
  RefreshSeatCopies();
  CurrentMaster = kAttacker;
  SeedRandom(5);
  SetUpBattles(own);
}

void EndGame() {
  siege::AwaitSiegeSetup(siege::kSetupNone, -1, -1);
  siege::CloseSiegeResult();
  siege::EndSiegeNet();
  siege::SiegeLockStep = 0;
  siege::LocalSiegeSide = -1;
  CloseFieldWar();
  CloseDuelResult();
  EndDuelNet();
  ClearNetQueue();
  UnbindAllSeats();
  NetGameFlag = 0;
  FreeNetBuffers();
}

bool Deliver(const std::string& packet) {
  std::vector<char> bytes(packet.begin(), packet.end());
  const int taken = DispatchNetMessage(-1, bytes.data(), int32_t(bytes.size()));
  PumpNetMessages();
  return taken == 1;
}

// The siege of the record that came, shown on no screen: each round start takes the round record
// that arrived for it, as the lock-step exchange does once it has waited.
void RunSiege() {
  siege::SiegeModel model(siege::GameDraw());
  model.view = &siege::RecordGeneralsView();
  const siege::SiegeInput input = siege::SiegeInputFromSetup(SiegeSetup, kCity, 300, 600);
  model.SetUp(input, true);
  model.OpeningMarch();
  model.roundChoices = [](siege::SiegeModel& m) {
    if (siege::LocalSiegeSide >= 0) siege::TakeArrivedSiegeRound(m);
  };
  siege::RunSiegeOnVirtualClock(model, siege::kTickMs + 1, 20 * siege::kLastRound + 20);
  if (!model.Over()) model.EndSiege(false);
}

// The duel of the two sides' records as they stand.
void RunDuel() {
  DuelSideRecord sides[2];
  std::memcpy(sides, DuelSide, sizeof sides);
  for (DuelSideRecord& s : sides)
    if (!IsGeneralIndex(s.fighter)) return;
  DuelFight f;
  SetUpDuelFight(f, sides, GameDuelDraw());
  ResolveDuelQuick(f);
  EndDuelRules(f);
}

std::string Packet(int32_t type, int32_t seat, const std::string& payload) {
  const std::vector<char> p = lrtest::NetPacket(type, seat, payload.data(), payload.size());
  return std::string(p.begin(), p.end());
}

template <typename T>
std::string Bytes(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  StartGame((data[0] & 1) ? 2 : kOwner);
  for (std::string_view part : lrfuzz::parts(data + 1, size - 1, kMostPackets)) {
    if (part.empty()) continue;
    if (Deliver(std::string(part))) lrfuzz::accepted();
  }
  RunSiege();
  RunDuel();
  EndGame();
  lrfuzz::forget();
  return 0;
}

// Each battle message as its honest sender lays it out, to the owner's machine and to a watcher.
void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  for (int watcher = 0; watcher < 2; ++watcher) {
    StartGame(watcher ? 2 : kOwner);
    std::vector<std::string> packets;
    SiegeSetupRecord siege = SiegeSetup;
    siege.sides[0].lanes[2] = -1;
    siege.sides[0].laneTraps[0] = 3;
    siege.sides[0].soldiers = 20000;
    packets.push_back(Packet(MSG_SIEGE_SETUP, 0, Bytes(siege)));
    FieldWarSetupRecord field = FieldWarSetup;
    field.sides[0].leader = 12;
    packets.push_back(Packet(MSG_FIELD_WAR_SETUP, 0, Bytes(field)));
    for (int32_t round = 1; round < 4; ++round) {
      siege::SiegeRoundState r{};
      r.round = round;
      r.card = round == 1 ? 34 : -1;
      r.cardUser = round == 1 ? 13 : -1;
      r.cardValue = round == 1 ? 300 : 0;
      r.marchSpeed = 2;
      r.arrived = 1;
      packets.push_back(Packet(siege::MSG_SIEGE_ROUND, 0, Bytes(r)));
    }
    const int32_t ready[2] = {0, kOwner};
    packets.push_back(Packet(siege::MSG_SIEGE_READY, 0, Bytes(ready)));
    const int32_t charge[3] = {120, 0, 1};
    packets.push_back(Packet(siege::MSG_SIEGE_CHARGE, 0, Bytes(charge)));
    DuelRoundState d{};
    d.round = 1;
    d.normalDamage[0] = d.normalDamage[1] = 12;
    d.specialId[0] = d.specialId[1] = -1;
    d.card = 0;
    d.cardUser = 1;
    d.cardValue = 20;
    d.arrived = 1;
    packets.push_back(Packet(MSG_DUEL_ROUND, 0, Bytes(d)));
    const int32_t duelReady[2] = {0, kOwner};
    packets.push_back(Packet(MSG_DUEL_READY, 0, Bytes(duelReady)));
    const int32_t hp[2] = {90, 70};
    packets.push_back(Packet(MSG_DUEL_WATCH, 0, Bytes(hp)));
    const int32_t counts[2] = {4800, 1900};
    packets.push_back(Packet(siege::MSG_SIEGE_COUNTS, 0, Bytes(counts)));
    EndGame();
    seeds->push_back(std::string(1, char(watcher)) + lrfuzz::join(packets));
  }
}
