// The lying seat of the copies tests: see battle_forgery.h.
#include "battles/battle_forgery.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "battles/duel/duel_net.h"
#include "battles/field/field_war_net.h"
#include "battles/siege/siege_net.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_layer.h"
#include "platform/platform.h"

namespace {

// Shortest gap between two bursts; each burst sends the whole set of result, set-up and round
// messages.
constexpr uint64_t kEveryMs = 300;

// The variable is read once, at the first call, so changing it later has no effect. Only the exact
// text "1" turns the setting on; "10" or "true" leave it off.
bool ForgeryOn() {
  static const bool on = [] {
    const char* v = std::getenv("LR_NET_FORGE");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

// The payload is taken by reference, so an array keeps its full size: int32_t[2] goes out as 8
// bytes, not as a pointer.
template <typename T>
void SendWords(int32_t type, const T& payload) {
  SendNetMessage(type, &payload, static_cast<int32_t>(sizeof payload));
}
void SendBytes(int32_t type, const std::vector<char>& payload) {
  SendNetMessage(type, payload.data(), static_cast<int32_t>(payload.size()));
}

// Each payload starts as a copy of this machine's current record, so only the words changed here
// are false.
void ForgeResults() {
  // The duel: every general dead and unarmed.
  DuelResultMessage duel;
  duel.result = BATTLE_ATTACKER_WON;
  std::memcpy(duel.sides, DuelSide, sizeof duel.sides);
  // Both values lie inside the ranges DecodeDuelResult accepts, so the size and range checks alone
  // do not stop this message.
  for (int g = 0; g < GENERAL_COUNT; ++g) duel.hp[g] = 0, duel.weapon[g] = -1;
  SendBytes(MSG_DUEL_RESULT, EncodeDuelResult(duel));
  // The field war: the owner's side lost every soldier.
  FieldWarSetupRecord field = FieldWarSetup;
  field.sides[1].soldiers = 0;
  SendBytes(MSG_FIELD_WAR_RESULT, EncodeFieldWarResult(BATTLE_ATTACKER_WON, field));
  // 999999 is the top of the range the record decoders accept. It also replaces the 0 set above,
  // which the result already carried away in its encoded copy.
  field.sides[0].soldiers = field.sides[1].soldiers = 999999;
  SendBytes(MSG_FIELD_WAR_SETUP, EncodeFieldWarSetup(field));
  // The siege: won from the start, the wall down; the attacker's set-up again with an army he
  // does not have.
  SendBytes(MSG_SIEGE_RESULT, EncodeSiegeResult(BATTLE_ATTACKER_WON, 0, SiegeSetup));
  SiegeSetupRecord siege = SiegeSetup;
  siege.sides[0].soldiers = 60000;
  SendBytes(MSG_SIEGE_SETUP, EncodeSiegeSetup(siege));
}

void ForgeRounds() {
  const int32_t sideAndSeat[2] = {0, 0};
  SendWords(MSG_DUEL_READY, sideAndSeat);
  DuelRoundState round{};
  round.round = 1;
  round.specialId[0] = round.specialId[1] = -1;
  round.normalDamage[0] = round.normalDamage[1] = 9999;
  round.card = round.cardUser = -1;
  round.arrived = 1;
  SendWords(MSG_DUEL_ROUND, round);
  const int32_t hp[2] = {0, 0};
  SendWords(MSG_DUEL_WATCH, hp);
  // Sized in words so that sizeof gives the message size in bytes; the war cards start at word 4,
  // which is byte 16.
  int32_t step[FIELD_STEP_SIZE / 4] = {};
  step[2] = step[3] = -1;
  std::memcpy(step + 4, FieldWarSetup.sides[0].warCards, sizeof FieldWarSetup.sides[0].warCards);
  SendWords(MSG_FIELD_STEP, step);
  const int32_t shared = 0;
  SendWords(MSG_FIELD_SHARED, shared);
  const int32_t counts[2] = {1, 1};
  SendWords(MSG_FIELD_WATCH, counts);
  siege::SiegeRoundState siegeRound{};
  siegeRound.round = 1;
  siegeRound.cardUser = siegeRound.card = -1;
  siegeRound.arrived = 1;
  SendWords(siege::MSG_SIEGE_ROUND, siegeRound);
  char charge[12] = {};
  charge[8] = 1;
  SendNetMessage(siege::MSG_SIEGE_CHARGE, charge, sizeof charge);
  SendWords(siege::MSG_SIEGE_READY, sideAndSeat);
  const int32_t soldiers[2] = {60000, 60000};
  SendWords(siege::MSG_SIEGE_COUNTS, soldiers);
}

}  // namespace

void ForgeBattleMessages() {
  if (!ForgeryOn() || !NetGameFlag) return;
  // Zero means that nothing was sent yet: the first pass sends at once and writes the log line.
  // After a burst at 1000 ms, a pass at 1290 returns and one at 1300 sends.
  static uint64_t last = 0;
  const uint64_t now = plat::real_ms();
  if (last != 0 && now - last < kEveryMs) return;
  if (last == 0) a_log("[forge] this machine sends forged battle messages every %d ms", static_cast<int>(kEveryMs));
  last = now;
  ForgeResults();
  ForgeRounds();
}
