// The flow of one board stratagem use after its user and target are chosen.
#include "board/cards/method_use.h"

#include <cstdio>
#include <initializer_list>

#include "board/board_redraw.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/board_text.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/cards/method_effects.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "platform/platform.h"

namespace {

constexpr const char* kMethodMessages = "msg\\method.msg";
constexpr int32_t kSoundNoEffect = 78;
constexpr int32_t kSoundBlocked = 70;
constexpr int32_t kSoundBlockedByMaster6 = 71;
// Card numbers, used both to find the protector's card and to choose the question: 35 answers
// cards aimed at a master, 36 answers cards aimed at a city.
constexpr int32_t kProtectMasters = 35;
constexpr int32_t kProtectCities = 36;

// The precision caps the copy at the size of the record's name field, so a name that fills the
// field with no terminating zero is not read past its end. A card number out of range gives an
// empty text.
NameText CardNameText(int32_t card) {
  NameText t{};
  if (card >= 0 && card < METHOD_COUNT)
    std::snprintf(t.text, sizeof t.text, "%.*s", static_cast<int>(sizeof MethodRecords[0].name), MethodRecords[card].name);
  return t;
}

bool ValidMaster(int m) { return m >= 0 && m < MASTER_COUNT; }

// Works by slot, not by card number, so SelectedMethodSlot must still point at the played card.
// With no valid slot nothing is taken out, but the list is still packed and the panel redrawn.
void RemovePlayedCard() {
  const int m = CurrentMaster;
  if (!ValidMaster(m)) return;
  if (SelectedMethodSlot >= 0 && SelectedMethodSlot < METHOD_SLOTS) Masters.RemoveMethodAt(m, SelectedMethodSlot);
  Masters.PackMethods(m);
  PanelRedrawFlag = 1;
}

// Steps 2 to 4 of every apply function: the effect, its result or the failure, the card spent.
void RunAndSpend(void (*result)(), bool rivalMaster) {
  // Copied before the effect runs, because the effect routines write to MethodUseState and the
  // choices below must follow the card that was played.
  const int32_t card = MethodUseState.card;
  // The gained card must find room in the list the played card leaves.
  const bool removedFirst = card == 2 || card == 15;
  if (removedFirst && SelectedMethodSlot >= 0 && SelectedMethodSlot < METHOD_SLOTS)
    Masters.RemoveMethodAt(CurrentMaster, SelectedMethodSlot);
  const int32_t target = MethodUseState.targetMaster;
  if (MethodEffectRoutines.RunEffect()) {
    if (NetGameFlag) SendMethodSucceeded();
    if (result) {
      result();
    } else {  // the cell card: the master walks to the picked cell now
      // The cell card has no result step to charge its cost, so it is charged here: no relation
      // cools (-1) and the HP cost applies (0).
      PayMethodCost(card, MethodUseState.userGeneral, -1, 0);
      TurnPhase = 2;
    }
  } else {
    if (NetGameFlag) SendMethodFailed();
    // Only a card aimed at a rival master names someone whose relation cools on failure; the other
    // kinds pass -1.
    FinishMethodUse(rivalMaster ? target : -1);
  }
  // Cards 2 and 15 left their slot before the effect, and the gained card may sit there now, so a
  // second removal by slot could take the wrong card. Card 30 is not removed here either; its list
  // is only packed.
  if (!removedFirst && card != 30) {
    RemovePlayedCard();
  } else {
    Masters.PackMethods(CurrentMaster);
    PanelRedrawFlag = 1;
  }
}

bool CardIn(int32_t card, std::initializer_list<int32_t> cards) {
  for (int32_t c : cards)
    if (c == card) return true;
  return false;
}

// Step 1 of the rival apply functions; true when the use was blocked and is over.
bool BlockedByProtection(int32_t protector, int32_t protectionCard) {
  // A city without an owner arrives here as -1 and so can never be protected.
  if (!ValidMaster(protector) || Masters.FindMethod(protector, protectionCard) < 0) return false;
  if (!AskMethodProtectionAnswer(protector, protectionCard)) return false;
  // ShowMethodFailure reads the protector and the protection card from these two values, so they
  // must be set before it runs. A blocked use takes both cards but goes through no cost routine.
  MethodUseState.value1 = protector;
  MethodUseState.value2 = protectionCard;
  if (NetGameFlag) SendMethodBlocked();
  ShowMethodFailure();
  FullRedraw = 1;
  return true;
}

}  // namespace

// Card 5, for example, plays effect 205 from "snd\205.wav"; a card whose file cannot be found
// stays silent.
void PlayMethodSound(int32_t card) {
  char path[32];
  std::snprintf(path, sizeof path, "snd\\%.3d.wav", card + 200);
  if (!plat::resolve_read(path).empty()) SoundManager.PlaySoundEffect(card + 200, 0);
}

void ShowMethodNoEffect(int32_t master, int32_t card) {
  SoundManager.PlaySoundEffect(kSoundNoEffect, 0);
  ShowMessageLinePopup(kMethodMessages, 8, MasterNameText(master).text, CardNameText(card).text);
  TurnPhase = 0;
}

// The message and the cost need the card and its user, so the targets are reset only after both.
// The card is not taken out of the list here; RunAndSpend does that itself.
void FinishMethodUse(int32_t targetMaster) {
  ShowMethodNoEffect(CurrentMaster, MethodUseState.card);
  PayMethodCostAndReset(MethodUseState.card, MethodUseState.userGeneral, targetMaster);
  PanelRedrawFlag = 1;
  ResetMethodTargets();
  SyncBarrier(32, 6);
}

// Expects the protector in value1 and the protection card in value2. If the protector is not a
// valid master, no protection card is taken, but the played card is still spent and the turn phase
// still ends at 0.
void ShowMethodFailure() {
  const int32_t protector = MethodUseState.value1;
  if (ValidMaster(protector)) {
    // The protector may no longer hold the card when the machines drifted apart.
    const int slot = Masters.FindMethod(protector, MethodUseState.value2);
    if (slot >= 0) Masters.RemoveMethodAt(protector, slot);
  }
  PanelRedrawFlag = 1;
  SoundManager.PlaySoundEffect(protector == 6 ? kSoundBlockedByMaster6 : kSoundBlocked, 0);
  ShowMessageLinePopup(kMethodMessages, 8, MasterNameText(CurrentMaster).text, CardNameText(MethodUseState.card).text);
  TurnPhase = 0;
  FullRedraw = 1;
  RemovePlayedCard();
}

// Returns nonzero when the protector spends the card. A computer protector decides by its own
// rules, a human in a net game is asked over the network, and otherwise a yes/no box opens on this
// machine.
int AskMethodProtectionAnswer(int32_t protector, int32_t protectionCard) {
  const int32_t line = protectionCard == kProtectMasters ? 50 : 51;
  const NameText protection = CardNameText(protectionCard);
  const NameText played = CardNameText(MethodUseState.card);
  const NameText name = MasterNameText(protector);
  if (Masters.IsComputer(protector)) {
    // A remote human's use is answered for the computer on the server only.
    if (NetGameFlag && !DecidesHere(CurrentMaster) && !IsNetServer) return 0;
    const int answer = protectionCard == kProtectMasters
                           ? ComputerChoice.AiProtectAgainstMasterMethod(protector, MethodUseState.card)
                           : ComputerChoice.AiProtectAgainstCityMethod(protector, MethodUseState.card);
    BuildMessageFromLine(kMethodMessages, line, protection.text, played.text, name.text);
    ShowBoardPopup(answer);
    // Kept in the same variable from which the network branch below takes a human's reply.
    if (NetGameFlag) NetAnswer = answer;
    return answer;
  }
  if (NetGameFlag) {
    MethodUseState.value1 = protector;
    MethodUseState.value2 = protectionCard;
    AskMethodProtection();
    BuildMessageFromLine("msg\\net.msg", 10, name.text, protection.text);
    if (WaitForRemoteAction(1, 1, 903, protector) != 0) return 0;  // the player was turned over to the computer
    return NetAnswer;
  }
  BuildMessageFromLine(kMethodMessages, line, protection.text, played.text, name.text);
  return AskYesNo(0, 0);
}

void ApplyMethodNoTarget() {
  PlayMethodSound(MethodUseState.card);
  // A card outside this group is spent without effect or cost, and TurnPhase is left alone;
  // UseMethod then turns a remaining 4 into 0. The other apply functions treat a foreign card the
  // same way.
  if (!CardIn(MethodUseState.card, {0, 1, 2, 3, 4, 38, 39})) return RemovePlayedCard();
  RunAndSpend(MethodResultNoTarget, false);
}

void ApplyMethodCell() {
  PlayMethodSound(MethodUseState.card);
  if (MethodUseState.card != 5) return RemovePlayedCard();
  // The null result marks the cell card: on success RunAndSpend charges the cost itself and sets
  // phase 2.
  RunAndSpend(nullptr, false);
}

void ApplyMethodAnyMaster() {
  PlayMethodSound(MethodUseState.card);
  if (!CardIn(MethodUseState.card, {7, 8})) return RemovePlayedCard();
  RunAndSpend(MethodResultAnyMaster, false);
}

void ApplyMethodGeneral() {
  PlayMethodSound(MethodUseState.card);
  if (MethodUseState.card != 9) return RemovePlayedCard();
  RunAndSpend(MethodResultGeneral, false);
}

void ApplyMethodOwnCity() {
  PlayMethodSound(MethodUseState.card);
  if (!CardIn(MethodUseState.card, {10, 11})) return RemovePlayedCard();
  RunAndSpend(MethodResultOwnCity, false);
}

void ApplyMethodRivalMaster() {
  PlayMethodSound(MethodUseState.card);
  const int32_t card = MethodUseState.card;
  if (!((card >= 12 && card <= 24) || card == 31)) return RemovePlayedCard();
  // Asked before the effect, so a blocked card computes nothing and changes no target.
  if (BlockedByProtection(MethodUseState.targetMaster, kProtectMasters)) return;
  RunAndSpend(MethodResultRivalMaster, true);
}

void ApplyMethodRivalCity() {
  PlayMethodSound(MethodUseState.card);
  const int32_t card = MethodUseState.card;
  if (card < 25 || card > 30) return RemovePlayedCard();
  const int32_t city = MethodUseState.targetCity;
  // A city number out of range counts as unowned, which skips the protection question.
  const int32_t owner = city >= 0 && city < CITY_COUNT ? CityRecords[city].owner : -1;
  if (BlockedByProtection(owner, kProtectCities)) return;
  RunAndSpend(MethodResultRivalCity, false);
}

// Nothing is picked here: the user and targets must already be in MethodUseState. The prompts and
// pick modes only show the players the choice before the matching apply function runs.
void UseMethodAi() {
  const int32_t card = MethodUseState.card;
  // An invalid card gets -2 because -1 is a real kind, the one without a target; -2 falls through
  // to the default case.
  const int32_t kind = card >= 0 && card < METHOD_COUNT ? MethodRecords[card].targetKind : -2;
  auto showPick = [](int32_t line, int32_t mode) {
    ShowMessageLinePopup(kMethodMessages, line);
    MethodPickMode = mode;
    RedrawBoardFor();
  };
  // Tested by card number before the switch, which has no case for the healing card's kind 5.
  if (card == 9) {
    ShowMethodGenerals(CurrentMaster);
    PanelRedrawFlag = 1;
    ApplyMethodGeneral();
  } else {
    switch (kind) {
      case -1: ApplyMethodNoTarget(); break;
      case 4: showPick(2, 3); ApplyMethodOwnCity(); break;
      case 3: showPick(3, 4); ApplyMethodRivalCity(); break;
      case 1:
        showPick(1, 1);
        // Card 14 shows two picks, first the rival and then the cell. Clearing the whole array and
        // setting one entry leaves just the chosen cell marked for the second display.
        if (card == 14 && ReachArray) {
          const int32_t cells = BoardMap.width * BoardMap.height;
          for (int32_t i = 0; i < cells; ++i) ReachArray[i] = 0;
          if (MethodUseState.targetCell >= 0 && MethodUseState.targetCell < cells) ReachArray[MethodUseState.targetCell] = 1;
          showPick(4, 0);
        }
        ApplyMethodRivalMaster();
        break;
      case 2: showPick(1, 2); ApplyMethodAnyMaster(); break;
      case 0: showPick(4, 0); ApplyMethodCell(); break;
      default: TurnPhase = 0; break;
    }
  }
  // Replaces whatever phase the apply step left: 2 for the cell kind, so the master walks, and 0
  // for the rest.
  TurnPhase = kind == 0 ? 2 : 0;
  MethodPickMode = -1;
  DrawBoardPanel();
  FullRedraw = 1;
}
