#include "battles/siege/siege_entry.h"

#include <algorithm>
#include <string>

#include "battles/battle_records.h"
#include "battles/screens/battle_results.h"
#include "battles/siege/siege_choice.h"
#include "battles/siege/siege_net.h"
#include "battles/siege/siege_run.h"
#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/rules/day_step.h"
#include "board/rules/rules.h"
#include "board/rules/victory.h"
#include "board/turn/arrival.h"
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

namespace siege {

std::vector<int32_t> SiegeEntryTrace;
SiegeOutcome LastSiegeOutcome = SiegeOutcome::Cancelled;
SiegeRunMode LastSiegeRunMode = SiegeRunMode::RunHere;

namespace {

constexpr const char* kFightMessages = "msg\\fight.msg";
constexpr const char* kBoardMessages = "msg\\hx6v.msg";
constexpr int32_t kEntryMusic = 81;
constexpr int32_t kSoundFalls = 82, kSoundTaken = 81, kSoundWon = 93, kSoundToll = 43, kSoundSappers = 31;
constexpr int32_t kLineFalls = 14, kLineWon = 17, kLineDouble = 12, kLineTriple = 13, kLineTaken = 22;
// The sappers' line: the fight messages' line 21 already names the light field war, so the
// sappers' message has a line of its own at the end of the file.
constexpr int32_t kLineSappers = 23;
constexpr int32_t kSapperSkill = 30;
constexpr int32_t kDecisionRow = 4;

// A sync point of the entry: met with the other machines in a network game, recorded everywhere.
void Meet(int32_t point, int32_t line = -1) {
  SiegeEntryTrace.push_back(point);
  SyncBarrier(point, line);
}

int32_t OwnerOf(int city) { return IsCityIndex(city) ? CityRecords[city].owner : -1; }

void ClearSide(SiegeSide& s, int32_t master) {
  s.master = master;
  s.controller = IsMasterIndex(master) ? MasterRecords[master].controller : CONTROL_COMPUTER;
  for (int k = 0; k < BATTLE_LANES; ++k) s.lanes[k] = s.laneTraps[k] = -1;
  std::fill(std::begin(s.warCards), std::end(s.warCards), -1);
  std::fill(std::begin(s.pool), std::end(s.pool), -1);
  std::fill(std::begin(s.gains), std::end(s.gains), 0);
  s.soldiers = 0;
}


// The attacker now stands at a city he may take: he arrives there, and when it is his afterwards
// the board says so.
void ArriveAndAnnounce(int attacker, int city) {
  ArriveAtOwnCity(attacker, city);
  if (CityRecords[city].owner == attacker) {
    ++SiegeTally.taken;
    SoundManager.PlaySoundEffect(kSoundTaken, 1);
    ShowMessageLinePopup(kBoardMessages, kLineTaken, MasterNameText(attacker).text, CityNameText(city).text);
  }
}

bool Local(int32_t c) { return c == CONTROL_LOCAL || c == CONTROL_AUTO; }

}  // namespace

// ---- Committing and giving back --------------------------------------------------------------------

void FillSiegeSide(int master, int city, int side) {
  if (!IsMasterIndex(master) || !IsCityIndex(city) || side < 0 || side > 1) return;
  SiegeSide& s = SiegeSetup.sides[side];
  s.controller = MasterRecords[master].controller;
  // Lanes with a general move to the front with their traps; a trap on an empty lane stays home.
  int32_t lanes[BATTLE_LANES] = {-1, -1, -1}, traps[BATTLE_LANES] = {-1, -1, -1};
  int n = 0;
  for (int k = 0; k < BATTLE_LANES; ++k) {
    if (s.lanes[k] == -1) continue;
    lanes[n] = s.lanes[k];
    traps[n] = s.laneTraps[k];
    ++n;
  }
  for (int k = 0; k < BATTLE_LANES; ++k) {
    s.lanes[k] = lanes[k];
    s.laneTraps[k] = traps[k];
    if (traps[k] != -1) Masters.RemoveTrap(master, traps[k]);
  }
  std::fill(std::begin(s.pool), std::end(s.pool), -1);
  std::fill(std::begin(s.gains), std::end(s.gains), 0);
  int p = 0;
  const bool seated = side == 0 || MasterRecords[master].inPlay != 0;
  if (seated) {
    for (int32_t g : MasterRecords[master].party)
      if (IsGeneralIndex(g) && p < PARTY_SLOTS) s.pool[p++] = g;
  } else {
    for (int32_t g : CityRecords[city].garrison)
      if (IsGeneralIndex(g) && p < PARTY_SLOTS) s.pool[p++] = g;
  }
  if (side == 0) Masters.AddSoldiers(master, -s.soldiers);
  else Cities.AddCitySoldiers(city, -s.soldiers);
  std::fill(std::begin(s.warCards), std::end(s.warCards), -1);
  int c = 0;
  int32_t* cards = MasterRecords[master].warMethods;
  for (int slot = 0; slot < METHOD_SLOTS; ++slot) {
    const int32_t card = cards[slot];
    if (card < 0 || card >= WAR_METHOD_COUNT || WarMethodRecords[card].cardType != WAR_CARD_SIEGE) continue;
    s.warCards[c++] = card;
    cards[slot] = -1;
  }
  Masters.PackWarMethods(master);
}

void RefundSiegeAttacker(int attacker) {
  if (!IsMasterIndex(attacker)) return;
  const SiegeSide& s = SiegeSetup.sides[0];
  for (int32_t t : s.laneTraps)
    if (t != -1) Masters.AddTrap(attacker, t);
  for (int32_t c : s.warCards)
    if (c != -1) Masters.AddWarMethod(attacker, c);
  Masters.AddSoldiers(attacker, s.soldiers);
}

NameText SiegeFallName(int city) {
  const int32_t g = CityRecords[city].garrison[0];
  if (IsGeneralIndex(g)) return GeneralNameText(g);
  const int32_t owner = CityRecords[city].owner;
  return IsMasterIndex(owner) ? MasterNameText(owner) : CityNameText(city);
}

void SiegeCityFalls(int attacker, int city) {
  if (!IsMasterIndex(attacker) || !IsCityIndex(city)) return;
  const int32_t owner = CityRecords[city].owner;
  BuildMessageFromLine(kFightMessages, kLineFalls, SiegeFallName(city).text, MasterNameText(attacker).text);
  SoundManager.PlaySoundEffect(kSoundFalls, 1);
  ShowMessagePopup(0, 1);
  Cities.DisperseGarrison(city);
  if (IsMasterIndex(owner)) Masters.AddSoldiers(owner, Cities.GetCitySoldiers(city) / 2);
  Cities.SetCitySoldiers(city, 0);
  CityRecords[city].owner = -1;
  Masters.AddFame(attacker, 20);
  if (IsMasterIndex(owner)) {
    Masters.AddFame(owner, -24);
    Masters.AddRelation(owner, attacker, -7);
  }
  ArriveAndAnnounce(attacker, city);
}

// ---- The entry -----------------------------------------------------------------------------------

namespace {

const char* OutcomeName(SiegeOutcome outcome) {
  switch (outcome) {
    case SiegeOutcome::Cancelled: return "cancelled";
    case SiegeOutcome::Stopped: return "stopped";
    case SiegeOutcome::GivenUp: return "given up";
    case SiegeOutcome::Falls: return "falls";
    case SiegeOutcome::Battle: return "battle";
  }
  return "?";
}

int RunEntry(int master, int city) {
  PlayMusicTrack(kEntryMusic, 1);
  const int32_t owner = OwnerOf(city);
  SiegeOutcome outcome = SiegeOutcome::Falls;
  if (Cities.GetCitySoldiers(city) != 0) {
    SiegeChoiceResources res;
    ClearSide(SiegeSetup.sides[0], master);
    ClearSide(SiegeSetup.sides[1], owner);
    SiegeSetup.sides[0].soldiers = Masters.GetSoldiers(master);
    SiegeEntryTrace.push_back(24);
    // Each screen's record is awaited before the meeting that leads to it (it may come at once).
    AwaitSiegeSetup(kSetupAttacker, master, city);
    const int32_t attackerCommitted = AttackerSetupScreen(res, master, city);
    AwaitSiegeSetup(kSetupOwnerAnswer, master, city);
    if (attackerCommitted == 0) {
      outcome = SiegeOutcome::Cancelled;
    } else {
      Meet(70);
      FillSiegeSide(master, city, 0);
      if (NetGameFlag && IsMasterIndex(owner) && MasterRecords[owner].controller == CONTROL_LOCAL)
        StartDecisionTimer(kDecisionRow, 5, 5);
      else
        DecisionTimeUp = 0;
      WalkByTimedOut = 0;
      for (;;) {
        const int answer = DefenderChoiceSiege(master, city);
        if (answer == 3) SiegeEntryTrace.push_back(38);  // the owner's card, met inside his answer
        SiegeEntryTrace.push_back(71);
        if (answer == 3) {
          outcome = SiegeOutcome::Stopped;
          break;
        }
        if (answer != 2) {
          outcome = SiegeOutcome::GivenUp;
          break;
        }
        SiegeEntryTrace.push_back(24);
        AwaitSiegeSetup(kSetupOwnerScreen, master, city);
        const int32_t committed = DefenderSetupScreen(res, master, city);
        SiegeEntryTrace.push_back(72);
        if (committed == 1) {
          FillSiegeSide(owner, city, 1);
          outcome = SiegeOutcome::Battle;
          break;
        }
        if (NetGameFlag && CheckNetLink()) {
          outcome = SiegeOutcome::GivenUp;  // the game is over: the board loop ends it
          break;
        }
      }
    }
  }
  AwaitSiegeSetup(kSetupNone, master, city);
  LastSiegeOutcome = outcome;
  Meet(73);
  switch (outcome) {
    case SiegeOutcome::Cancelled: return 0;
    case SiegeOutcome::Stopped:
      ++SiegeTally.stopped;
      RefundSiegeAttacker(master);
      return 1;
    case SiegeOutcome::GivenUp:
      ++SiegeTally.givenUp;
      RefundSiegeAttacker(master);
      SiegeCityFalls(master, city);
      return 1;
    case SiegeOutcome::Falls:
      ++SiegeTally.fell;
      SiegeCityFalls(master, city);
      return 1;
    case SiegeOutcome::Battle: LaunchSiege(master, city); return 1;
  }
  return 1;
}

}  // namespace

int EnterSiege(int master, int city) {
  if (!IsMasterIndex(master) || !IsCityIndex(city)) return 1;
  const size_t from = SiegeEntryTrace.size();
  const int settled = RunEntry(master, city);
  // The path and the meeting points it passed, alike on every machine of a network game.
  std::string points;
  for (size_t i = from; i < SiegeEntryTrace.size(); ++i) points += " " + std::to_string(SiegeEntryTrace[i]);
  a_log("[siege] day %d: master %d at city %d, entry %s, meeting points%s\n", GameState.DayCounter, master, city,
        OutcomeName(LastSiegeOutcome), points.c_str());
  return settled;
}

// ---- Launch --------------------------------------------------------------------------------------

SiegeRunMode SiegeRunOrWait(bool netGame, bool server, int32_t attackerController, int32_t ownerController) {
  if (!netGame) return SiegeRunMode::RunHere;
  const bool computer0 = attackerController == CONTROL_COMPUTER, computer1 = ownerController == CONTROL_COMPUTER;
  // A player on automatic play is this machine's own player: his machine runs his battles, as it
  // decides his other choices (every other machine sees a human elsewhere).
  const bool local0 = Local(attackerController), local1 = Local(ownerController);
  if (computer0 && computer1) return server ? SiegeRunMode::RunSilentAndSend : SiegeRunMode::Watch;
  if (!local0 && !local1) return SiegeRunMode::Watch;
  if (computer0 || computer1) return SiegeRunMode::RunAndSend;
  return local0 ? SiegeRunMode::LockStepAttacker : SiegeRunMode::LockStepDefender;
}

const char* SiegeRunModeName(SiegeRunMode mode) {
  switch (mode) {
    case SiegeRunMode::RunHere: return "run here";
    case SiegeRunMode::RunSilentAndSend: return "run silently and send";
    case SiegeRunMode::Watch: return "watch";
    case SiegeRunMode::RunAndSend: return "run and send";
    case SiegeRunMode::LockStepAttacker: return "lock step, send";
    case SiegeRunMode::LockStepDefender: return "lock step, wait";
  }
  return "?";
}

namespace {

// The meeting the siege's runner passes last before it runs the siege and sends the result.
constexpr int32_t kSiegeRunMeeting = 75;

// While FightSiege waits here for another machine's result, that machine's result may be taken
// (every return closes it), once that machine reached the last meeting before the siege.
struct SiegeResultWindow {
  SiegeResultWindow(int attacker, int32_t owner) {
    const int32_t c0 = SiegeSetup.sides[0].controller, c1 = SiegeSetup.sides[1].controller;
    const SiegeRunMode mode = SiegeRunOrWait(NetGameFlag != 0, IsNetServer.load() != 0, c0, c1);
    const bool lockStep = c0 != CONTROL_COMPUTER && c1 != CONTROL_COMPUTER;
    if (mode == SiegeRunMode::Watch || mode == SiegeRunMode::LockStepDefender)
      OpenSiegeResult(BattleRunnerMaster(attacker, owner, c0, c1), lockStep ? owner : -1,
                      NoteBattleMeeting(kSiegeRunMeeting), mode == SiegeRunMode::LockStepDefender);
  }
  ~SiegeResultWindow() { CloseSiegeResult(); }
  SiegeResultWindow(const SiegeResultWindow&) = delete;
  SiegeResultWindow& operator=(const SiegeResultWindow&) = delete;
};

// This machine watches the machine that runs the siege until its result comes. When that machine
// leaves first, its player passed to the computer and nobody sends that result: the siege is
// decided again by whoever runs it now, from the state every machine still holds (the watchers
// changed nothing). Between two computers now that is the server, silently, sending the result to
// the others; a player's machine that still fights (the owner's when the attacker left a lock
// step) sends the one it finished.
void WatchSiege(int32_t attacker, int32_t owner, int32_t city, int32_t maxDefence, int32_t* result, int32_t* defence) {
  SiegeSide* sides = SiegeSetup.sides;
  for (;;) {
    const int32_t masters[2] = {sides[0].master, sides[1].master};
    const int32_t controllers[2] = {sides[0].controller, sides[1].controller};
    if (WatchBattleRunner(BattleKind::Siege, masters, controllers)) {
      if (TakeNetResult(MSG_SIEGE_RESULT)) {
        *result = NetChoice;
        *defence = NetOutcome[0];
      }
      return;
    }
    if (GameOverFlag || CheckNetLink()) return;
    // The set-up keeps its controllers unless the siege runs here (the aftermath reads them).
    const int32_t c0 = ControllerNow(sides[0].master, sides[0].controller);
    const int32_t c1 = ControllerNow(sides[1].master, sides[1].controller);
    if (SiegeRunOrWait(true, IsNetServer.load() != 0, c0, c1) == SiegeRunMode::RunSilentAndSend) {
      a_log("[siege] its runner left: this machine decides the siege\n");
      sides[0].controller = c0;
      sides[1].controller = c1;
      ShowBattles = 0;
      *result = RunSiegeBattle(GameState.map, city, defence, maxDefence, 0);
      SendSiegeResult(*result, *defence);
      return;
    }
    // Another machine decides it now: its result is the one taken.
    AwaitSiegeResultFrom(BattleRunnerMaster(attacker, owner, c0, c1));
  }
}

}  // namespace

SiegeBattleRun FightSiege(int attacker, int city) {
  const int32_t owner = OwnerOf(city);
  const SiegeResultWindow window(attacker, owner);
  Meet(74);
  int32_t saved[2];
  for (int s = 0; s < 2; ++s) saved[s] = SiegeSoldiersBefore[s] = SiegeSetup.sides[s].soldiers;
  int32_t defence = Cities.GetDefence(city);
  ShowBattles = MayFight(attacker, owner);
  if (ShowBattles) PlayMusicTrack(160 + 10 * RandomBelow(2), 1);
  Meet(kSiegeRunMeeting);
  const SiegeRunMode mode = SiegeRunOrWait(NetGameFlag != 0, IsNetServer.load() != 0, SiegeSetup.sides[0].controller,
                                           SiegeSetup.sides[1].controller);
  LastSiegeRunMode = mode;
  const int32_t maxDefence = Cities.GetMaxDefence(city);
  int32_t result = BATTLE_DEFENDER_WON;
  switch (mode) {
    case SiegeRunMode::RunHere: result = RunSiegeBattle(GameState.map, city, &defence, maxDefence, 0); break;
    case SiegeRunMode::RunSilentAndSend:
      ShowBattles = 0;
      result = RunSiegeBattle(GameState.map, city, &defence, maxDefence, 0);
      SendSiegeResult(result, defence);
      break;
    case SiegeRunMode::Watch: WatchSiege(attacker, owner, city, maxDefence, &result, &defence); break;
    case SiegeRunMode::RunAndSend:
      ShowBattles = 1;
      result = RunSiegeBattle(GameState.map, city, &defence, maxDefence, 0);
      SendSiegeResult(result, defence);
      break;
    case SiegeRunMode::LockStepAttacker:
    case SiegeRunMode::LockStepDefender: {
      ShowBattles = 1;
      result = RunSiegeBattle(GameState.map, city, &defence, maxDefence, 1);
      if (mode == SiegeRunMode::LockStepAttacker) {
        SendSiegeResult(result, defence);
      } else {
        BuildMessageLine(&PopupMessage, "");
        const int waited = WaitForRemoteAction(1, 1, MSG_SIEGE_RESULT);
        const bool over = NetGameFlag && CheckNetLink();
        if (waited == 0 && !over) {
          // Both machines fought the same siege: the result fought here stands, the other's is compared.
          CompareSiegeResult(result, defence);
        } else if (!over && MasterRecords[attacker].controller == CONTROL_COMPUTER) {
          // The attacker's player dropped: no result comes, and this machine's own battle (which
          // finished against the computer) is the one every machine goes on with; the watchers
          // wait for it from here.
          SendSiegeResult(result, defence);
        }
      }
      break;
    }
  }
  Meet(78, 6);
  const bool ended = NetGameFlag && CheckNetLink();
  // The cards the battle did not play go back to their masters.
  for (int slot = 0; slot < METHOD_SLOTS; ++slot) {
    if (SiegeSetup.sides[0].warCards[slot] != -1) Masters.AddWarMethod(attacker, SiegeSetup.sides[0].warCards[slot]);
    if (SiegeSetup.sides[1].warCards[slot] != -1 && IsMasterIndex(owner))
      Masters.AddWarMethod(owner, SiegeSetup.sides[1].warCards[slot]);
  }
  for (int s = 0; s < 2; ++s) SiegeSetup.sides[s].soldiers = std::min(saved[s], SiegeSetup.sides[s].soldiers);
  Masters.AddSoldiers(attacker, SiegeSetup.sides[0].soldiers);
  Cities.AddCitySoldiers(city, SiegeSetup.sides[1].soldiers);
  Cities.AddDefence(city, defence - Cities.GetDefence(city));
  if (result < BATTLE_ATTACKER_WON || result > BATTLE_DRAW) result = BATTLE_DEFENDER_WON;
  return SiegeBattleRun{result, defence, ended};
}

void LaunchSiege(int attacker, int city) {
  const SiegeBattleRun run = FightSiege(attacker, city);
  const int32_t result = run.result;
  const SiegeRunMode mode = LastSiegeRunMode;
  a_log("[siege] day %d: master %d at city %d, %s, result %d\n", GameState.DayCounter, attacker, city,
        SiegeRunModeName(mode), result);
  ++SiegeTally.fought;
  ++(result == BATTLE_ATTACKER_WON ? SiegeTally.won : result == BATTLE_DEFENDER_WON ? SiegeTally.held : SiegeTally.draw);
  // A game the link check ended has no aftermath: the result it stopped at is nobody's.
  if (run.gameEnded) return;
  SiegeResultScreen(result, city);
  SiegeAftermath(attacker, city, result);
  Meet(79);
}

// ---- Aftermath -----------------------------------------------------------------------------------

void SiegeAftermath(int attacker, int city, int32_t result) {
  if (!IsMasterIndex(attacker) || !IsCityIndex(city)) return;
  const int32_t owner = CityRecords[city].owner;
  const SiegeSide* sides = SiegeSetup.sides;
  // Sappers: each of the attacker's lane generals with the skill gives a tenth of a chance to pull
  // a building down. On a network day every machine reads the chance and the building from the day.
  int32_t n = 0;
  for (int32_t g : sides[0].lanes)
    if (IsGeneralIndex(g) && Generals.GetSpecialSkill(g) == kSapperSkill) n += 10;
  const int32_t buildings = Cities.CountCityBuildings(city);
  if (n > 0 && buildings > 0) {
    const int32_t day = GameState.DayCounter;
    const bool hit = NetGameFlag ? day % 100 < n : RandomBelow(100) < n;
    if (hit) {
      const int32_t slot = NetGameFlag ? day % buildings : RandomBelow(static_cast<uint32_t>(buildings));
      const int32_t kind = CityRecords[city].buildings[slot];
      Cities.RemoveBuildingAt(city, slot);
      char building[sizeof BuildingRecords[0].name + 1] = {};
      if (kind >= 0 && kind < BUILDING_COUNT)
        std::copy(std::begin(BuildingRecords[kind].name), std::end(BuildingRecords[kind].name), building);
      BuildMessageFromLine(kFightMessages, kLineSappers, CityNameText(city).text, building);
      SoundManager.PlaySoundEffect(kSoundSappers, 1);
      ShowMessagePopup(0, 1);
    }
  }
  // Money and the message.
  bool shortOfCash = false;
  if (result == BATTLE_ATTACKER_WON) {
    SoundManager.PlaySoundEffect(kSoundWon, 1);
    BuildMessageFromLine(kFightMessages, kLineWon, MasterNameText(attacker).text);
    ShowMessagePopup(0, 1);
  } else if (result == BATTLE_DEFENDER_WON) {
    const int64_t toll = ComputeToll(attacker, city);
    const bool tripled = IsTollTripled(attacker, city) != 0;
    const int32_t amount = static_cast<int32_t>(std::min<int64_t>((tripled ? 3 : 2) * toll, CASH_MAX));
    char text[24];
    TextFileReader::FormatEvenNumber(amount, text, sizeof text);
    BuildMessageFromLine(kFightMessages, tripled ? kLineTriple : kLineDouble, MasterNameText(attacker).text, text);
    const int32_t cash = Masters.GetCash(attacker);
    shortOfCash = cash < amount;
    if (amount != 0) {
      SoundManager.PlaySoundEffect(kSoundToll, 1);
      const int32_t paid = std::min(amount, cash);
      Masters.AddCash(attacker, -paid);
      if (IsMasterIndex(owner)) Masters.AddCash(owner, paid);
    }
    ShowMessagePopup(0, 1);
  }
  PanelRedrawFlag = 1;
  // HP and experience, lane by lane, the attacker's side first; a level-up shows before the next.
  constexpr int32_t kLoss[2] = {40, 20};
  constexpr int32_t kExp[3][2][2] = {{{30, 20}, {10, 6}}, {{10, 6}, {30, 20}}, {{0, 0}, {0, 0}}};
  const int32_t r = result >= 0 && result <= 2 ? result : BATTLE_DRAW;
  for (int s = 0; s < 2; ++s) {
    for (int k = 0; k < BATTLE_LANES; ++k) {
      const int32_t g = sides[s].lanes[k];
      if (!IsGeneralIndex(g)) continue;
      Generals.AddHp(g, -kLoss[s], 1);
      const int32_t exp = kExp[r][s][k == 0 ? 0 : 1];
      if (exp > 0 && Generals.AddGeneralExperience(g, exp)) BattleEntry.levelUp(g);
    }
  }
  if (r != BATTLE_DRAW) {
    const int32_t winner = r == BATTLE_ATTACKER_WON ? attacker : owner;
    const int32_t loser = r == BATTLE_ATTACKER_WON ? owner : attacker;
    if (IsMasterIndex(winner)) Masters.AddFame(winner, 20);
    if (IsMasterIndex(loser)) Masters.AddFame(loser, -24);
    if (IsMasterIndex(owner)) Masters.AddRelation(owner, attacker, -7);
  }
  if (shortOfCash) LoseFollowerOrGame(attacker);
  if (r == BATTLE_ATTACKER_WON) {
    Meet(77);
    Cities.DisperseGarrison(city);
    CityRecords[city].owner = attacker;
    ArriveAndAnnounce(attacker, city);
  }
}

}  // namespace siege
