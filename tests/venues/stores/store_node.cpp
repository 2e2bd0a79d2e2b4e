// One machine of a network game for the stores' two-machine test: the real session, game-message
// layer, barriers and waits, and the real store visits. Each turn one master visits a store (the
// four stores in turn): a human visitor's own machine plays a scripted visit through the store's
// hand model and leaves (sending the result), a computer visitor's visit is decided by the server,
// and every other machine waits in the store's waiting view. No checksum exchange runs, so nothing
// repairs a difference: every turn the report gives this machine's checksums.
//
// Settings: the LR_NET_* of the session, NODE_OUT (report file), NODE_TURNS.
#include <cstdio>
#include <cstring>

#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "support/net_node_support.h"
#include "venues/stores/item_stores.h"
#include "venues/stores/weapon_store.h"

namespace {

FILE* Out = nullptr;
constexpr int kComputer = 7;  // a computer master without a seat: the server decides his visits

// The same game on every machine: item tables, masters with cash and items, their generals.
void FixtureRecords(const int32_t masters[NET_SEATS]) {
  for (int w = 0; w < WEAPON_COUNT; ++w) {
    WeaponRecords[w] = WeaponRecord{};
    std::snprintf(WeaponRecords[w].name, sizeof WeaponRecords[w].name, "W%d", w);
    WeaponRecords[w].price = 200 + 37 * w;
    WeaponRecords[w].stock = 3;
    WeaponRecords[w].forceBonus = w % 25;
  }
  for (int t = 0; t < TRAP_COUNT; ++t) {
    TrapRecords[t] = TrapRecord{};
    TrapRecords[t].price = 300 + 11 * t;
    TrapRecords[t].stock = 3;
  }
  for (int c = 0; c < METHOD_COUNT; ++c) {
    MethodRecords[c] = MethodRecord{};
    MethodRecords[c].price = 500 + c;
    MethodRecords[c].stock = 2;
    MethodRecords[c].aiChance = c % 8;
  }
  for (int c = 0; c < WAR_METHOD_COUNT; ++c) {
    WarMethodRecords[c] = MethodRecord{};
    WarMethodRecords[c].price = 450 + c;
    WarMethodRecords[c].stock = 2;
    WarMethodRecords[c].aiChance = (c + 3) % 8;
  }
  for (int b = 0; b < BUILDING_COUNT; ++b) {
    BuildingRecords[b] = BuildingRecord{};
    BuildingRecords[b].price = 900 + 13 * b;
    BuildingRecords[b].stock = 2;
    BuildingRuleRecords[b] = BuildingRuleRecord{};
    BuildingRuleRecords[b].group = b / 3;
    BuildingRuleRecords[b].aiPower = b % 9;
  }
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = lrnode::BlankMaster(m);
    r.party[0] = m * 10;
    r.weapons[0] = m % WEAPON_COUNT;
    r.traps[0] = m % TRAP_COUNT;
    r.methods[0] = m;
    r.warMethods[0] = m;
    r.blueprints[0] = m;
    r.cell = -1;
    r.controller = CONTROL_COMPUTER;
    NegatedSet(r.cash, 20000 + 1000 * m, CASH_MAX);
  }
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecord& r = lrnode::BlankGeneral(g);
    r.specialSkill = g % 7 == 1 ? 10 : -1;
    NegatedSet(r.maxHp, 100, STAT_MAX);
    NegatedSet(r.hp, 100, 100);
    NegatedSet(r.force, 50 + g % 30, STAT_MAX);
  }
  lrnode::SetSeatControllers(masters);
  MasterRecords[kComputer].controller = CONTROL_COMPUTER;
}

// A human's visit as a player would make it: take the first offer he can pay into his list, then
// sell the item of his first slot.
void ScriptedVisit(StoreHand& hand) {
  for (int32_t i = 0; i < hand.offerCount; ++i) {
    if (hand.Buy(i) != BuyResult::Taken) continue;
    const int32_t kind = hand.homeList[hand.heldGroup == 1 ? 1 : 0];
    for (int32_t j = 0; j < 20 && hand.held != -1; ++j) hand.Press(kind, j);
    hand.ReturnHeld();
    break;
  }
}
template <typename Sale>
void SellFirst(StoreHand& hand, Sale value) {
  if (hand.Press(1, 0) == PlaceResult::PickedUp) hand.SellHeld(value(hand.held, hand.heldGroup));
}

void WeaponVisit() {
  InitWeaponStoreVisit();
  ScriptedVisit(WeaponStore.hand);
  // Equip a general with the weapon of slot 0.
  if (WeaponStore.hand.Press(WEAPON_PLACE_SLOT, 0) == PlaceResult::PickedUp)
    WeaponStore.hand.Press(WEAPON_PLACE_GENERAL, 0);
  SellFirst(WeaponStore.hand, [](int32_t w, int32_t) { return WeaponSaleValue(w); });
  FinishWeaponStoreVisit();
}
void TrapVisit() {
  InitTrapStoreVisit();
  ScriptedVisit(TrapStore.hand);
  SellFirst(TrapStore.hand, [](int32_t t, int32_t) { return TrapSaleValue(t); });
  FinishTrapStoreVisit();
}
void MethodVisit() {
  InitMethodStoreVisit();
  ScriptedVisit(MethodStore.hand);
  SellFirst(MethodStore.hand, [](int32_t c, int32_t g) { return CardSaleValue(g, c); });
  FinishMethodStoreVisit();
}
void BlueprintVisit() {
  InitBlueprintStoreVisit();
  ScriptedVisit(BlueprintStore.hand);
  SellFirst(BlueprintStore.hand, [](int32_t b, int32_t) { return BlueprintSaleValue(b); });
  FinishBlueprintStoreVisit();
}

void Visit(int store) {
  switch (store) {
    case 0: RunStoreVisit(WeaponStoreSpec, WeaponStore, WeaponVisit, WeaponStoreAi, WeaponStoreRemote); break;
    case 1: RunStoreVisit(TrapStoreSpec, TrapStore, TrapVisit, TrapStoreAi, TrapStoreRemote); break;
    case 2: RunStoreVisit(MethodStoreSpec, MethodStore, MethodVisit, MethodStoreAi, MethodStoreRemote); break;
    default: RunStoreVisit(BlueprintStoreSpec, BlueprintStore, BlueprintVisit, BlueprintStoreAi, BlueprintStoreRemote);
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
  std::fprintf(Out, "start seat %d master %d server %d\n", OwnSeat, OwnMaster, IsNetServer.load());
  int seat = 0;
  int turn = 0;
  for (; turn < turns && !GameOverFlag; ++turn) {
    // Seated masters in turn, and the computer master every third turn.
    if (turn % 3 == 2) {
      CurrentMaster = kComputer;
      // Rich and poor in turn, so the computer both buys and sells.
      Masters.SetCash(kComputer, turn % 2 ? 500 : 80000);
    } else {
      CurrentMaster = lrnode::NextSeatedMaster(masters, seat);
    }
    Visit(turn % 4);
    SyncBarrier(4, -1);
    int32_t sums[3];
    ComputeDataChecksums(sums);
    std::fprintf(Out, "turn %d master %d store %d sums %d %d %d\n", turn, CurrentMaster, turn % 4, sums[0], sums[1],
                 sums[2]);
  }
  std::fprintf(Out, "end turns %d over %d fingerprint %08x dropped %d\n", turn, GameOverFlag, lrnode::GameFingerprint(),
               NetDroppedCount());
  lrnode::LeaveSession(Out);
  return 0;
}
