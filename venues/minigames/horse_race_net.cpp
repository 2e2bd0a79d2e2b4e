// Message group 3 of the horse race: every type's size and ranges checked before anything reads
// it, the appliers (UI thread) that queue what the race's loops take, and the sends.
#include <cstring>
#include <iterator>

#include "a_lib/a_util.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/minigames/horse_race.h"
#include "venues/minigames/horse_race_net.h"

// The appliers below write this state and the race's loops read it, so a message that arrives
// before this machine reaches the race waits here.
HorseNetState HorseNet;
int32_t HorseReady[7];

namespace {

constexpr int32_t kLinkLost = 300, kTable = 303, kChip = 304, kItem = 305, kPass = 306, kSeeds = 307,
                  kPositions = 308, kReady = 310;
// Four 40-byte horse records followed by four 4-byte seeds, 176 bytes in all. SendHorseTable must
// send them in this order.
constexpr int32_t kTableSize = static_cast<int32_t>(sizeof(HorseRecord) * HORSE_COUNT + 4 * HORSE_COUNT);
// A finished race leaves every horse within one step (15) of the line or behind it.
constexpr int32_t kLowestPosition = RACE_FINISH_SHOWN - 15;

// A play carries the turn number as it stands after the play, so the first play of a race says 1
// and the last says 20; 0 is never valid.
bool IsTurnAfterPlay(int32_t t) { return InRange(t, 1, RACE_BET_TURNS); }

// For types whose content has no range to check: message 300 is empty, and a seed may be any
// 32-bit value.
int CheckAny(const char*, int32_t) { return 1; }
// The server's horse table, read into a staging copy: every record as sound as one from a file.
bool StageTable(const char* p, HorseRecord (&staging)[HORSE_COUNT]) {
  std::memcpy(staging, p, sizeof staging);
  for (const HorseRecord& h : staging)
    if (!IsHorseRecordSound(h)) return false;
  return true;
}
// Only the records are checked, since the seeds behind them may hold any value. The staging copy
// is thrown away, so ApplyTable stages the payload again.
int CheckTable(const char* p, int32_t) {
  HorseRecord staging[HORSE_COUNT];
  return StageTable(p, staging) ? 1 : 0;
}
// Words are horse, card and turn after the play. The card must be 15-19 here and 0-14 in
// CheckItem, so the message type and the kind of card cannot disagree.
int CheckChip(const char* p, int32_t) {
  return InRange(PayloadWord(p, 0), 0, HORSE_COUNT - 1) && IsRaceChip(PayloadWord(p, 4)) && IsTurnAfterPlay(PayloadWord(p, 8));
}
int CheckItem(const char* p, int32_t) {
  return InRange(PayloadWord(p, 0), 0, HORSE_COUNT - 1) && IsRaceItem(PayloadWord(p, 4)) && IsTurnAfterPlay(PayloadWord(p, 8));
}
int CheckPass(const char* p, int32_t) { return IsTurnAfterPlay(PayloadWord(p, 0)); }
// Horses run down from 680 towards the line at 125, so the accepted range is 110-680.
int CheckPositions(const char* p, int32_t) {
  for (int h = 0; h < HORSE_COUNT; ++h)
    if (!InRange(PayloadWord(p, 4 * h), kLowestPosition, RACE_START_POSITION)) return 0;
  return 1;
}
// The master indexes HorseReady, which has seven entries.
int CheckReady(const char* p, int32_t) { return InRange(PayloadWord(p, 0), 0, 6); }

bool FromServer(int32_t seat) { return IsSeatIndex(seat) && NetSeats[seat].isServer; }

void ApplyLinkLost(int32_t, const char*, int32_t) {
  a_log("[horse] message 300: the race's link counts as lost");
  HorseNet.linkLost = 1;
}

// Only a client takes the table, and only the first one from the server before it stopped waiting.
// A second table would otherwise replace ratings and bets in the middle of a race.
void ApplyTable(int32_t seat, const char* p, int32_t) {
  if (IsNetServer.load() || !FromServer(seat) || HorseNet.tableClosed || HorseNet.tableCame) return;
  HorseRecord staging[HORSE_COUNT];
  if (!StageTable(p, staging)) return;
  std::memcpy(HorseTable, staging, sizeof HorseTable);
  // The seeds start right behind the table, at byte 160.
  for (int h = 0; h < HORSE_COUNT; ++h)
    HorseNet.seeds[h] = static_cast<uint32_t>(PayloadWord(p, static_cast<int32_t>(sizeof HorseTable) + 4 * h));
  HorseNet.tableCame = 1;
}

// When all 32 places are taken the new play is dropped and the queued ones stay.
void QueuePlay(int32_t type, int32_t seat, int32_t horse, int32_t card, int32_t turn) {
  if (HorseNet.playCount >= static_cast<int32_t>(std::size(HorseNet.plays))) {
    a_log("[horse] play %d for turn %d dropped: too many plays waiting", type, turn);
    return;
  }
  HorseNet.plays[HorseNet.playCount++] = HorseNetPlay{type, seat, horse, card, turn};
}
void ApplyChip(int32_t seat, const char* p, int32_t) { QueuePlay(kChip, seat, PayloadWord(p, 0), PayloadWord(p, 4), PayloadWord(p, 8)); }
void ApplyItem(int32_t seat, const char* p, int32_t) { QueuePlay(kItem, seat, PayloadWord(p, 0), PayloadWord(p, 4), PayloadWord(p, 8)); }
// Horse and card -1 are how RacePlay marks a pass.
void ApplyPass(int32_t seat, const char* p, int32_t) { QueuePlay(kPass, seat, -1, -1, PayloadWord(p, 0)); }

void ApplySeeds(int32_t seat, const char* p, int32_t) {
  if (!FromServer(seat)) return;
  for (int h = 0; h < HORSE_COUNT; ++h) {
    HorseNet.seeds[h] = static_cast<uint32_t>(PayloadWord(p, 4 * h));
    // Once the race is running its own copy of the seeds is in use, so that one is replaced as
    // well.
    if (HorseRace.phase == RACE_PHASE_RUN) HorseRace.seed[h] = HorseNet.seeds[h];
  }
}

void ApplyPositions(int32_t seat, const char* p, int32_t) {
  if (IsNetServer.load() || !FromServer(seat)) return;
  for (int h = 0; h < HORSE_COUNT; ++h) HorseNet.positions[h] = PayloadWord(p, 4 * h);
  HorseNet.positionsCame = 1;
}

void ApplyReady(int32_t seat, const char* p, int32_t) {
  const int32_t m = PayloadWord(p, 0);
  // A machine speaks only for its own master.
  if (!IsSeatIndex(seat) || NetSeats[seat].master != m) return;
  HorseReady[m] = 1;
}

// Both flags come from serverOnly: a type is either relayed or meant for the server alone.
void Register(int32_t type, int32_t minSize, int32_t maxSize, int (*check)(const char*, int32_t),
              void (*apply)(int32_t, const char*, int32_t), bool serverOnly = false) {
  NetMessageEntry e{};
  e.type = type;
  e.minSize = minSize;
  e.maxSize = maxSize;
  e.check = check;
  e.apply = apply;
  e.relay = serverOnly ? 0 : 1;
  e.serverOnly = serverOnly ? 1 : 0;
  RegisterNetMessage(e);
}

}  // namespace

void RegisterHorseMessages() {
  Register(kLinkLost, 0, 0, CheckAny, ApplyLinkLost);
  // 301 and 302 carry nothing the race uses: they have no entry, so they are dropped, never relayed.
  Register(kTable, kTableSize, kTableSize, CheckTable, ApplyTable);
  Register(kChip, 12, 12, CheckChip, ApplyChip);
  Register(kItem, 12, 12, CheckItem, ApplyItem);
  Register(kPass, 4, 4, CheckPass, ApplyPass);
  Register(kSeeds, 16, 16, CheckAny, ApplySeeds);
  Register(kPositions, 16, 16, CheckPositions, ApplyPositions);
  Register(kReady, 4, 4, CheckReady, ApplyReady, true);
}

void ResetHorseNet() { HorseNet = HorseNetState{}; }

void BeginHorseNet() { HorseNet.linkLost = 0; }

// One pass takes the match and closes up the queue in place. With turns 3, 5, 4 queued and
// turnAfter 4, the 3 is dropped, the 4 goes to out and the 5 stays. A second play for turn 4 is
// dropped too, and out is left untouched when nothing matches.
int TakeHorseNetPlay(int32_t turnAfter, HorseNetPlay* out) {
  int found = 0, kept = 0;
  for (int i = 0; i < HorseNet.playCount; ++i) {
    const HorseNetPlay& p = HorseNet.plays[i];
    if (!found && p.turn == turnAfter) {
      *out = p;
      found = 1;
    } else if (p.turn > turnAfter) {
      HorseNet.plays[kept++] = p;
    }
  }
  HorseNet.playCount = kept;
  return found;
}

void SendHorseTable(const uint32_t seeds[HORSE_COUNT]) {
  SendNetMessage2(kTable, HorseTable, sizeof HorseTable, seeds, 4 * HORSE_COUNT);
}

// A negative horse means a pass, which sends the turn alone. Otherwise the card picks the type,
// matching what CheckChip and CheckItem accept.
void SendHorsePlay(const RacePlay& play, int32_t turnAfter) {
  if (play.horse < 0) {
    SendNetMessage(kPass, &turnAfter, 4);
    return;
  }
  const int32_t words[3] = {play.horse, play.card, turnAfter};
  SendNetMessage(IsRaceChip(play.card) ? kChip : kItem, words, sizeof words);
}

void SendHorsePositions(const int32_t positions[HORSE_COUNT]) { SendNetMessage(kPositions, positions, 4 * HORSE_COUNT); }

void SendHorseReady(int32_t master) { SendNetMessage(kReady, &master, 4); }
