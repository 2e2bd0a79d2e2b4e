// The duel's front end: see duel_front.h.
#include "battles/duel/duel_front.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_util.h"
#include "battles/duel/duel_choice.h"
#include "battles/duel/duel_net.h"
#include "battles/duel/duel_rules.h"
#include "battles/screens/battle_results.h"
#include "board/board_globals.h"
#include "board/board_text.h"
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
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {

constexpr const char* kFightMessages = "msg\\fight.msg";
constexpr int32_t kDeathCause = 20;
constexpr int32_t kSoundFine = 82;
constexpr int32_t kSoundPaid = 43;
// Experience of the attacker's and the defender's fighter by result.
constexpr int32_t kFighterExperience[3][2] = {{12, 4}, {4, 12}, {8, 8}};
constexpr int32_t kWinnerFame = 5, kLoserFame = -7, kRelationLoss = -3;

int32_t OwnerOf(int32_t city) { return IsCityIndex(city) ? CityRecords[city].owner : -1; }

// The name the fine message gives the city's side: its first garrison general, else its owner.
NameText CitySideName(int32_t city) {
  for (int32_t g : CityRecords[city].garrison)
    if (IsGeneralIndex(g)) return GeneralNameText(g);
  return MasterNameText(OwnerOf(city));
}

void GiveExperience(int32_t g, int32_t amount) {
  if (!IsGeneralIndex(g) || amount <= 0 || Generals.GetHp(g, 1) <= 0) return;
  if (Generals.AddGeneralExperience(g, amount)) BattleEntry.levelUp(g);
}

enum class Outcome { Cancelled, GivesUp, Duel };

Outcome ChooseFighters(int32_t attacker, int32_t city) {
  DuelChoiceResources res;
  if (!ChooseDuelGeneral(res, attacker, city)) return Outcome::Cancelled;
  SyncBarrier(50, -1);
  const int32_t owner = OwnerOf(city);
  if (NetGameFlag && IsMasterIndex(owner) && MasterRecords[owner].controller == CONTROL_LOCAL)
    StartDecisionTimer(4, 5, 5);
  else
    DecisionTimeUp = 0;
  WalkByTimedOut = 0;
  for (;;) {
    if (!DefenderChoiceDuel(attacker, city)) return Outcome::GivesUp;
    if (ChooseDuelDefenderGeneral(res, attacker, city)) return Outcome::Duel;
    // Nobody to send (every machine sees the same empty garrison): that is giving up, not a loop.
    int32_t pool[7];
    if (DuelChoicePool(owner, city, 1, pool) == 0 || GameOverFlag) return Outcome::GivesUp;
  }
}

}  // namespace

void FillDuelSide(int32_t attacker, int32_t city, int side) {
  DuelSideRecord& d = DuelSide[side];
  const int32_t master = side == 0 ? attacker : OwnerOf(city);
  d.master = master;
  d.controller = IsMasterIndex(master) ? MasterRecords[master].controller : CONTROL_COMPUTER;
  d.city = city;
  for (int k = 0; k < PARTY_SLOTS; ++k) {
    d.pool[k] = -1;
    d.gains[k] = 0;
  }
  int n = 0;
  if (side == 0 && IsMasterIndex(master)) {
    for (int32_t g : MasterRecords[master].party)
      if (IsGeneralIndex(g)) d.pool[n++] = g;
  } else if (IsMasterIndex(master) && MasterRecords[master].inPlay) {
    for (int32_t g : MasterRecords[master].party)
      if (IsGeneralIndex(g)) d.pool[n++] = g;
  } else if (IsCityIndex(city)) {
    for (int32_t g : CityRecords[city].garrison)
      if (IsGeneralIndex(g) && n < PARTY_SLOTS) d.pool[n++] = g;
  }
  for (int32_t& c : d.warCards) c = -1;
  if (!IsMasterIndex(master)) return;
  int taken = 0;
  for (int32_t& c : MasterRecords[master].warMethods) {
    if (c < 0 || c >= WAR_METHOD_COUNT || WarMethodRecords[c].cardType != 0) continue;
    d.warCards[taken++] = c;
    c = -1;
  }
  Masters.PackWarMethods(master);
}

int32_t DuelGiveUpFine(int32_t citySoldiers) {
  int32_t fine = citySoldiers / 10 + 200;
  if (fine >= citySoldiers) fine = citySoldiers - 1;
  return fine;
}

int DuelGiveUp(int32_t attacker, int32_t city) {
  if (!IsMasterIndex(attacker) || !IsCityIndex(city)) return 0;
  int32_t fine = DuelGiveUpFine(Cities.GetCitySoldiers(city));
  if (fine <= 0) return 0;
  char amount[24];
  TextFileReader::FormatEvenNumber(fine, amount, sizeof amount);
  char format[TEXT_LINE_MAX];
  TextReader.FetchMessage(format, sizeof format, kFightMessages, 3);
  BuildMessageLine(&PopupMessage, format, CitySideName(city).text, CityNameText(city).text, amount,
                   MasterNameText(attacker).text);
  PopupStyle = MessageStyle;
  SoundManager.PlaySoundEffect(kSoundFine, 0);
  ShowMessagePopup(0, 1);
  // The attacker takes what his cap leaves room for; the rest stays in the city.
  fine = Masters.TakeSoldiers(attacker, fine);
  Cities.AddCitySoldiers(city, -fine);
  PanelRedrawFlag = 1;
  return 1;
}

void DuelAftermath(int32_t attacker, int32_t city, int32_t result) {
  if (!IsMasterIndex(attacker) || !IsCityIndex(city) || result < 0 || result > 2) return;
  const int32_t owner = OwnerOf(city);
  // 1. Money and message.
  bool shortOfCash = false;
  const char* name = MasterName(attacker);
  if (result == 0) {
    ShowMessageLinePopup(kFightMessages, 4, name);
  } else {
    const int32_t toll = ComputeToll(attacker, city);
    int32_t amount = toll / 2;
    int32_t line = 7;
    if (result == 1) {
      const bool tripled = IsTollTripled(attacker, city) != 0;
      amount = tripled ? 3 * toll : 2 * toll;
      line = tripled ? 6 : 5;
    }
    char text[24];
    TextFileReader::FormatEvenNumber(amount, text, sizeof text);
    const int32_t cash = Masters.GetCash(attacker);
    shortOfCash = cash < amount;
    if (amount != 0) {
      SoundManager.PlaySoundEffect(kSoundPaid, 0);
      int32_t paid = std::min(amount, cash);
      if (IsMasterIndex(owner)) paid = Masters.TakeCash(owner, paid);
      Masters.AddCash(attacker, -paid);
    }
    ShowMessageLinePopup(kFightMessages, line, name, text);
  }
  PanelRedrawFlag = 1;
  // 2. Deaths: each side's fighter, then its other pool generals (a card's HP cost can kill).
  for (int s = 0; s < 2; ++s) {
    const DuelSideRecord& d = DuelSide[s];
    const auto check = [&](int32_t g) {
      if (!IsGeneralIndex(g)) return;
      const bool lord = GeneralRecords[g].lord != 0;
      if (!CheckGeneralDeath(g, kDeathCause)) return;
      BattleCounts.killed += 1;
      if (lord) MarkEliminated(d.master);
    };
    check(d.fighter);
    for (int32_t g : d.pool)
      if (g != d.fighter) check(g);
  }
  // 3. Experience (in a network game only in a hosted-record game, then on every machine alike).
  if (!NetGameFlag || HostFlag) {
    for (int s = 0; s < 2; ++s) {
      const DuelSideRecord& d = DuelSide[s];
      GiveExperience(d.fighter, kFighterExperience[result][s]);
      for (int k = 0; k < PARTY_SLOTS; ++k) GiveExperience(d.pool[k], d.gains[k]);
    }
  }
  // 4. A city whose last garrison general died has no owner any more.
  AbandonEmptyCity(city);
  // 5. Fame and relation, toward the owner the city had before.
  if (result != 2 && IsMasterIndex(owner)) {
    Masters.AddFame(attacker, result == 0 ? kWinnerFame : kLoserFame);
    Masters.AddFame(owner, result == 0 ? kLoserFame : kWinnerFame);
    Masters.AddRelation(owner, attacker, kRelationLoss);
  }
  // 6. An attacker who could not pay.
  if (shortOfCash) LoseFollowerOrGame(attacker);
}

namespace {

// The duel's result, awaited from just before its last meeting until RunDuel returns.
struct DuelResultWindow {
  DuelResultWindow() = default;
  DuelResultWindow(const DuelResultWindow&) = delete;
  DuelResultWindow& operator=(const DuelResultWindow&) = delete;
  ~DuelResultWindow() { CloseDuelResult(); }
  // Every machine but the runner's waits for it; the owner's machine of a lock step fought it too.
  void Open(int32_t attacker, int32_t owner) {
    const int32_t c0 = DuelSide[0].controller, c1 = DuelSide[1].controller;
    const bool lockStep = c0 != CONTROL_COMPUTER && c1 != CONTROL_COMPUTER;
    OpenDuelResult(BattleRunnerMaster(attacker, owner, c0, c1), lockStep ? owner : -1, NoteBattleMeeting(kLastMeeting),
                   lockStep && (DuelSidePlayedHere(c0) || DuelSidePlayedHere(c1)));
  }
  static constexpr int32_t kLastMeeting = 55;
};

// This machine watches the machine that fights the duel until its result comes. When that machine
// leaves first, its player passed to the computer and nobody sends that result: the server, now
// between two computers, fights it again silently from the state every machine still holds and
// sends it; a player's machine that still fights (the owner's when the attacker left a lock step)
// sends the one it finished.
int32_t WatchDuel(int32_t warNames, int32_t city) {
  BeginDuelNet(DuelSide, -1, false);
  int32_t result = DUEL_DRAW;
  bool decideHere = false;
  for (;;) {
    const int32_t masters[2] = {DuelSide[0].master, DuelSide[1].master};
    const int32_t controllers[2] = {DuelSide[0].controller, DuelSide[1].controller};
    // The wait leaves the result in its mailbox: taking it writes its value into NetChoice.
    if (WatchBattleRunner(BattleKind::Duel, masters, controllers)) {
      if (TakeNetResult(MSG_DUEL_RESULT)) result = NetChoice;
      break;
    }
    if (GameOverFlag || CheckNetLink()) break;
    // The sides keep their controllers unless the duel is fought here (the aftermath reads them).
    decideHere = IsNetServer && ControllerNow(DuelSide[0].master, DuelSide[0].controller) == CONTROL_COMPUTER &&
                 ControllerNow(DuelSide[1].master, DuelSide[1].controller) == CONTROL_COMPUTER;
    if (decideHere) break;
  }
  a_log("[duel] watched: %d updates, last hp %d %d", DuelNet.watchUpdates, WatchHp[0], WatchHp[1]);
  EndDuelNet();
  if (decideHere) {
    a_log("[duel] its fighter left: this machine decides the duel");
    for (DuelSideRecord& side : DuelSide) side.controller = CONTROL_COMPUTER;
    ShowBattles = 0;
    result = FightDuel(warNames, city, DuelSide, 0);
    SendDuelResult(result);
  }
  return result;
}

}  // namespace

int RunDuel(int attacker, int city) {
  if (!IsMasterIndex(attacker) || !IsCityIndex(city)) return 1;
  DuelResultWindow window;
  PlayMusicTrack(81, 1);
  a_log("[duel] master %d challenges city %d", attacker, city);
  const Outcome outcome = ChooseFighters(attacker, city);
  a_log("[duel] outcome %d", static_cast<int>(outcome));
  SyncBarrier(53, -1);
  if (outcome == Outcome::Cancelled) {
    PlayMusicTrack(BoardMusicTrack, 1);
    return 0;
  }
  if (outcome == Outcome::GivesUp) {
    PlayMusicTrack(BoardMusicTrack, 1);
    BattleCounts.duelsRefused += 1;
    DuelGiveUp(attacker, city);
    return 1;
  }
  const int32_t owner = OwnerOf(city);
  SyncBarrier(54, -1);
  FillDuelSide(attacker, city, 0);
  FillDuelSide(attacker, city, 1);
  ShowBattles = MayFight(attacker, owner);
  if (ShowBattles) PlayMusicTrack(160 + 10 * RandomBelow(2), 1);
  if (NetGameFlag) window.Open(attacker, owner);
  SyncBarrier(DuelResultWindow::kLastMeeting, 6);
  int32_t result = DUEL_DRAW;
  const int32_t warNames = GameState.map;
  if (!NetGameFlag) {
    result = FightDuel(warNames, city, DuelSide, 0);
  } else {
    const int32_t c0 = DuelSide[0].controller, c1 = DuelSide[1].controller;
    const bool computer0 = c0 == CONTROL_COMPUTER, computer1 = c1 == CONTROL_COMPUTER;
    if (computer0 && computer1 && IsNetServer) {
      ShowBattles = 0;
      result = FightDuel(warNames, city, DuelSide, 0);
      SendDuelResult(result);
    } else if (!DuelSidePlayedHere(c0) && !DuelSidePlayedHere(c1)) {
      result = WatchDuel(warNames, city);
    } else if (computer0 || computer1) {
      ShowBattles = 1;
      result = FightDuel(warNames, city, DuelSide, 0);
      SendDuelResult(result);
    } else {
      ShowBattles = 1;
      result = FightDuel(warNames, city, DuelSide, 1);
      // The attacker's machine tells the result; when it left during the fight, the owner's machine,
      // which finished the fight against the computer, tells it instead (the watchers wait for it).
      const bool attackerLeft = MasterRecords[attacker].controller == CONTROL_COMPUTER;
      if (DuelSidePlayedHere(c0) || (attackerLeft && DuelSidePlayedHere(c1) && !GameOverFlag)) {
        SendDuelResult(result);
      } else if (WaitForRemoteAction(1, 1, MSG_DUEL_RESULT, attacker) == 0 && !GameOverFlag) {
        // Both machines fought the same duel: the result fought here stands, the other's is compared.
        CompareDuelResult(result);
      }
      // Otherwise the attacker's machine left before its result came: the result fought here stands.
    }
  }
  if (result < 0 || result > 2) result = DUEL_DRAW;
  a_log("[duel] result %d (controllers %d %d)", result, DuelSide[0].controller, DuelSide[1].controller);
  SyncBarrier(58, 6);
  // The cards nobody played go back to their masters.
  for (int k = 0; k < METHOD_SLOTS; ++k) {
    if (DuelSide[0].warCards[k] >= 0) Masters.AddWarMethod(attacker, DuelSide[0].warCards[k]);
    if (DuelSide[1].warCards[k] >= 0 && IsMasterIndex(owner)) Masters.AddWarMethod(owner, DuelSide[1].warCards[k]);
  }
  // The board's music again, as after every visit; a game that ended during the fight has no
  // aftermath.
  PlayMusicTrack(BoardMusicTrack, 1);
  if (GameOverFlag) return 1;
  BattleCounts.duels += 1;
  BattleCounts.duelResults[result] += 1;
  ShowDuelResult(result);
  DuelAftermath(attacker, city, result);
  SyncBarrier(59, -1);
  return 1;
}
