// The field war's front end: see field_war_entry.h.
#include "battles/field/field_war_entry.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "battles/field/field_war_choice.h"
#include "battles/field/field_war_net.h"
#include "battles/field/field_war_run.h"
#include "battles/screens/battle_results.h"
#include "board/board_text.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/rules/day_step.h"
#include "board/rules/rules.h"
#include "board/rules/victory.h"
#include "board/self_play.h"
#include "board/turn/battle_entries.h"
#include "board/turn/walk_by.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {

constexpr const char* kFightMessages = "msg\\fight.msg";
constexpr int32_t kCommitted = 1000;
// The last meeting before the battle runs.
constexpr int32_t kRunMeeting = 65;
constexpr int32_t kSoundFine = 82, kSoundPay = 43;

enum class Outcome { Cancelled, GivesUp, Battle };

// The aftermath table by result: attacker won, defender won, draw.
constexpr int32_t kHpLoss[3][2] = {{20, 40}, {40, 20}, {30, 30}};
constexpr int32_t kExperience[3][2] = {{12, 4}, {4, 12}, {8, 8}};

int32_t WatchedRunner = -1;
// The watch ends when the machine that fights the battle left: another takes it up.
bool RunnerLeft() { return FindFieldWarRunner().seat != WatchedRunner; }

int32_t RunOrWait(int32_t attacker, int32_t city) {
  const int32_t owner = FieldWarSetup.sides[1].master;
  if (!NetGameFlag) return RunFieldWar(city, 0, MayFight(attacker, owner));
  for (;;) {
    const FieldWarRunner r = FindFieldWarRunner();
    const bool fighter = r.lockStep ? (OwnSeat == r.seats[0] || OwnSeat == r.seats[1]) : OwnSeat == r.seat;
    if (fighter) {
      const bool shown = r.seats[0] >= 0 || r.seats[1] >= 0;
      const int32_t result = RunFieldWar(city, r.lockStep, shown ? 1 : 0);
      if (!r.lockStep || OwnSeat == r.seats[0]) {
        SendFieldWarResult(result);
        return result;
      }
      // Both machines fought the same battle: the defender's keeps its own result and compares the
      // attacker machine's with it. When that message does not come (the attacker's player dropped)
      // the watchers wait for this machine, the one fighter left by the seat table: it sends its
      // result to them.
      if (WaitForRemoteAction(1, 1, MSG_FIELD_WAR_RESULT) == 0) {
        CompareFieldWarResult(result);
        return result;
      }
      if (result >= 0 && FindFieldWarRunner().seat == OwnSeat) {
        a_log("[fieldwar] the attacker's machine left: this machine's result %d goes to the watchers\n", result);
        SendFieldWarResult(result);
      }
      return result;
    }
    // Neither fighter plays on this machine: watch until the result arrives.
    WatchedRunner = r.seat;
    ShowBattleWait(BattleKind::FieldWar, RunnerLeft);
    NetChoice = -1;
    if (TakeNetResult(MSG_FIELD_WAR_RESULT) && NetChoice >= 0 && NetChoice <= 2) return NetChoice;
    if (GameOverFlag || CheckNetLink() || r.seat < 0) return -1;  // the game ended while waiting
    a_log("[fieldwar] seat %d left before its result: the battle is fought again\n", r.seat);
  }
}

}  // namespace

void FieldWarGiveBack(int32_t attacker, int32_t city, const int32_t before[2]) {
  const int32_t owner = CityRecords[city].owner;
  for (int i = 0; i < METHOD_SLOTS; ++i) {
    const int32_t a = FieldWarSetup.sides[0].warCards[i], b = FieldWarSetup.sides[1].warCards[i];
    if (a >= 0) Masters.AddWarMethod(attacker, a);
    if (b >= 0 && IsMasterIndex(owner)) Masters.AddWarMethod(owner, b);
  }
  Masters.AddSoldiers(attacker, FieldWarSetup.sides[0].soldiers);
  Cities.AddCitySoldiers(city, FieldWarSetup.sides[1].soldiers);
  for (int s = 0; s < 2; ++s) FieldWarSetup.sides[s].soldiers = std::max(0, before[s] - FieldWarSetup.sides[s].soldiers);
}

namespace {

// Whether anyone of the city's side may lead (more than 50 HP): with nobody, meeting the attack
// is giving up.
bool CityMayLead(int32_t owner, int32_t city) {
  int32_t pool[7];
  const int32_t n = FieldWarChoicePool(owner, city, 1, pool);
  for (int i = 0; i < n; ++i)
    if (Generals.GetHp(pool[i], 1) > 50) return true;
  return false;
}

}  // namespace

int32_t FieldWarGiveUp(int32_t city) {
  const int32_t fine = FieldWarGiveUpFine(Cities.GetCitySoldiers(city), NetGameFlag);
  char amount[24];
  TextFileReader::FormatEvenNumber(fine, amount, sizeof amount);
  // The city's first garrison general; the owner when the garrison is empty.
  NameText who = IsMasterIndex(CityRecords[city].owner) ? MasterNameText(CityRecords[city].owner) : NameText{};
  for (int32_t g : CityRecords[city].garrison)
    if (IsGeneralIndex(g)) {
      who = GeneralNameText(g);
      break;
    }
  BuildMessageFromLine(kFightMessages, 18, who.text, CityNameText(city).text, amount);
  SoundManager.PlaySoundEffect(kSoundFine, 0);
  ShowMessagePopup(0, 1);
  Cities.AddCitySoldiers(city, -fine);
  return fine;
}

int32_t FieldWarGiveUpFine(int32_t citySoldiers, int network) {
  int32_t fine = network ? std::min<int32_t>(800, citySoldiers / 10 + 500) : 300 + RandomBelow(500);
  if (fine >= citySoldiers) fine = citySoldiers - 1;
  return std::max(0, fine);
}

void FillFieldWarSide(int32_t attacker, int32_t city, int side) {
  FieldWarSide& s = FieldWarSetup.sides[side];
  const int32_t master = side == 0 ? attacker : CityRecords[city].owner;
  s.master = master;
  s.controller = IsMasterIndex(master) ? MasterRecords[master].controller : CONTROL_COMPUTER;
  for (int i = 0; i < PARTY_SLOTS; ++i) s.pool[i] = -1, s.gains[i] = 0;
  int n = 0;
  if (side == 0) {
    for (int32_t g : MasterRecords[attacker].party)
      if (IsGeneralIndex(g) && n < PARTY_SLOTS) s.pool[n++] = g;
    Masters.AddSoldiers(attacker, -kCommitted);
  } else {
    const bool seated = IsMasterIndex(master) && MasterRecords[master].inPlay != 0;
    if (seated) {
      for (int32_t g : MasterRecords[master].party)
        if (IsGeneralIndex(g) && n < PARTY_SLOTS) s.pool[n++] = g;
    } else {
      for (int32_t g : CityRecords[city].garrison)
        if (IsGeneralIndex(g) && n < PARTY_SLOTS) s.pool[n++] = g;
    }
    Cities.AddCitySoldiers(city, -std::min(kCommitted, Cities.GetCitySoldiers(city)));
  }
  for (int32_t& c : s.warCards) c = -1;
  if (!IsMasterIndex(master)) return;
  int k = 0;
  for (int32_t& card : MasterRecords[master].warMethods) {
    if (card < 0 || card >= WAR_METHOD_COUNT || WarMethodRecords[card].cardType != WAR_CARD_FIELD_WAR) continue;
    s.warCards[k++] = card;
    card = -1;
  }
  Masters.PackWarMethods(master);
}

void FieldWarExperience(int32_t attacker, int32_t city, int32_t result) {
  if (result < 0 || result > 2) return;
  const int32_t owner = CityRecords[city].owner;
  const int32_t toll = ComputeToll(attacker, city);
  const int32_t amount = result == 0 ? 0 : (result == 2 ? toll / 2 : (IsTollTripled(attacker, city) ? 3 : 2) * toll);
  const NameText attackerName = MasterNameText(attacker);
  const char* name = attackerName.text;
  char text[24];
  TextFileReader::FormatEvenNumber(amount, text, sizeof text);
  const int32_t line = result == 0 ? 8 : (result == 2 ? 11 : (IsTollTripled(attacker, city) ? 10 : 9));
  bool short_ = false;
  if (result == 0) {
    BuildMessageFromLine(kFightMessages, line, name);
  } else {
    BuildMessageFromLine(kFightMessages, line, name, text);
    short_ = Masters.GetCash(attacker) < amount;
    if (amount != 0) {
      SoundManager.PlaySoundEffect(kSoundPay, 0);
      const int32_t paid = std::min(amount, Masters.GetCash(attacker));
      Masters.AddCash(attacker, -paid);
      if (IsMasterIndex(owner)) Masters.AddCash(owner, paid);
    }
  }
  ShowMessagePopup(0, 1);
  PanelRedrawFlag = 1;
  // HP and experience of both leaders; in a network game experience only in a hosted-record game,
  // added alike on every machine.
  for (int s = 0; s < 2; ++s) {
    const int32_t g = FieldWarSetup.sides[s].leader;
    if (!IsGeneralIndex(g)) continue;
    Generals.AddHp(g, -kHpLoss[result][s], 1);
    if ((!NetGameFlag || HostFlag) && Generals.AddGeneralExperience(g, kExperience[result][s]))
      BattleEntry.levelUp(g);
  }
  if (result != 2 && IsMasterIndex(owner)) {
    Masters.AddFame(attacker, result == 0 ? 5 : -7);
    Masters.AddFame(owner, result == 0 ? -7 : 5);
    Masters.AddRelation(owner, attacker, -3);
  }
  if (short_) LoseFollowerOrGame(attacker);
}

namespace {

// The field war is under way here for every return of the entry.
struct FieldWarUnderWayHere {
  FieldWarUnderWayHere(int32_t attacker, int32_t owner) { OpenFieldWar(attacker, owner); }
  ~FieldWarUnderWayHere() { CloseFieldWar(); }
};

}  // namespace

int FieldWarEntry(int attacker, int city) {
  if (!IsMasterIndex(attacker) || !IsCityIndex(city)) return 1;
  PlayMusicTrack(81, 1);
  ResetFieldWarExchange();
  const int32_t owner = CityRecords[city].owner;
  const FieldWarUnderWayHere underWay(attacker, owner);
  FieldWarSide& a = FieldWarSetup.sides[0];
  FieldWarSide& d = FieldWarSetup.sides[1];
  // Nothing of an earlier battle stays in the record: the set-up messages name only this one's
  // generals (a receiver refuses a general of another master).
  for (int i = 0; i < 2; ++i) {
    FieldWarSide& s = FieldWarSetup.sides[i];
    const int32_t m = i == 0 ? attacker : owner;
    s = FieldWarSide{};
    s.controller = IsMasterIndex(m) ? MasterRecords[m].controller : CONTROL_COMPUTER;
    s.leader = -1;
    s.onField = 1;
    for (int32_t& c : s.warCards) c = -1;
    for (int32_t& g : s.pool) g = -1;
  }
  a.master = attacker;
  a.soldiers = kCommitted;
  d.master = owner;
  d.soldiers = std::min(kCommitted, Cities.GetCitySoldiers(city));
  Outcome outcome = Outcome::Battle;
  {
    FieldWarChoiceResources res;
    // Each screen's record comes from the machine that decides it; the next screen's is awaited
    // before the meeting that leads to it.
    AwaitFieldWarSetupFrom(attacker);
    const int32_t chosen = SelectFieldWarAttackers(res, attacker, city);
    AwaitFieldWarSetupFrom(owner);
    if (!chosen) {
      outcome = Outcome::Cancelled;
    } else {
      SyncBarrier(60, -1);
      if (NetGameFlag && IsMasterIndex(owner) && MasterRecords[owner].controller == CONTROL_LOCAL)
        StartDecisionTimer(4, 5, 5);
      else
        DecisionTimeUp = 0;
      WalkByTimedOut = 0;
      for (;;) {
        if (DefenderChoiceFieldWar(attacker, city) == 0) {
          outcome = Outcome::GivesUp;
          break;
        }
        AwaitFieldWarOwnersScreen();
        if (SelectFieldWarDefenders(res, attacker, city)) break;
        if (GameOverFlag) {
          outcome = Outcome::Cancelled;
          break;
        }
        // A side with nobody to lead cannot meet the attack (every machine sees the same records):
        // that is giving up, not asking again.
        if (!CityMayLead(owner, city)) {
          outcome = Outcome::GivesUp;
          break;
        }
      }
    }
  }
  AwaitFieldWarSetupFrom(-1);
  SyncBarrier(63, -1);
  if (outcome == Outcome::Cancelled) return GameOverFlag ? 1 : 0;
  if (outcome == Outcome::GivesUp) {
    FieldWarGiveUp(city);
    SelfPlayNoteFieldWar(-1);
    return 1;
  }
  SyncBarrier(64, -1);
  FillFieldWarSide(attacker, city, 0);
  FillFieldWarSide(attacker, city, 1);
  const int32_t before[2] = {a.soldiers, d.soldiers};
  if (MayFight(attacker, owner)) PlayMusicTrack(160 + 10 * RandomBelow(2), 1);
  // The result may come once the machine that tells it reached the meeting (it runs the battle next).
  {
    const FieldWarRunner r = FindFieldWarRunner();
    OpenFieldWarResult(NoteBattleMeeting(kRunMeeting), r.lockStep && (OwnSeat == r.seats[0] || OwnSeat == r.seats[1]));
  }
  SyncBarrier(kRunMeeting, 6);
  const int32_t result = RunOrWait(attacker, city);
  CloseFieldWarResult();
  SyncBarrier(68, 6);
  if (result < 0) return 1;  // the game ended
  FieldWarGiveBack(attacker, city, before);
  SelfPlayNoteFieldWar(result);
  FieldWarResultScreen(result, city);
  FieldWarExperience(attacker, city, result);
  SyncBarrier(69, -1);
  return 1;
}
