// The computer's board stratagem use at the start of its turn: random cards from its hand are asked
// their check until one is wanted, a general who may play it is chosen, the use is announced and
// handed to the stratagem flow like a human's.
#include <cstring>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/board_text.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/cards/method_use.h"
#include "board/rules/rules.h"
#include "board/cards/method_flow.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/sound.h"

namespace {

// Working values of one decision.
struct AiMethodChoice {
  int32_t card = -1;
  int32_t slot = -1;
  int32_t target = -1;
  int32_t user = -1;
};
AiMethodChoice AiChoice;

// The first general of his party, by intelligence, who may play the card; -1 none.
int32_t ChooseUser(int32_t master, int32_t card) {
  int32_t list[PARTY_SLOTS];
  const int n = Masters.CountParty(master);
  std::memcpy(list, MasterRecords[master].party, sizeof list);
  Generals.SortGeneralsByKey(list, n, 6, 1);
  for (int i = 0; i < n; ++i)
    if (CanUseMethod(list[i], card)) return list[i];
  return -1;
}

// Marks the target for the stratagem flow by the card's target kind.
void MarkTarget(int32_t card, int32_t target) {
  if (card == 9) {
    MethodUseState.value1 = target;
    return;
  }
  std::memset(MethodPickHighlight, 0, sizeof MethodPickHighlight);
  const int32_t kind = MethodRecords[card].targetKind;
  if (kind == 3 || kind == 4) {
    for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
      if (MapObjects[i].kind == kObjCity && ObjectCityTable[i].city == target) {
        MethodPickHighlight[i] = 1;
        break;
      }
    }
    MethodUseState.targetCity = target;
  } else if (kind == 1 || kind == 2) {
    for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
      if (MapObjects[i].kind == kObjPiece && MapObjects[i].frame == target) {
        MethodPickHighlight[i] = 1;
        break;
      }
    }
    MethodUseState.targetMaster = target;
  } else if (kind == 0) {
    if (ReachArray) std::memset(ReachArray, 0, sizeof(int32_t) * static_cast<size_t>(BoardCellCount()));
    if (ReachArray && BoardCellInMap(target)) ReachArray[target] = 1;
    MethodUseState.targetCell = target;
  }
}

}  // namespace

void AiUseMethod(int32_t master) {
  AiChoice = AiMethodChoice{};
  Masters.PackMethods(master);
  const MasterRecord& r = MasterRecords[master];
  if (Masters.CountMethods(master) == 0 || r.cardsBarred) return;
  int32_t candidates[METHOD_SLOTS];
  int32_t n = 0;
  for (int slot = 0; slot < METHOD_SLOTS; ++slot) {
    const int32_t card = r.methods[slot];
    if (card >= 0 && card < METHOD_COUNT && MethodRecords[card].boardUse == -1) candidates[n++] = slot;
  }
  if (n == 0) return;
  for (int32_t tries = 0;;) {
    const int32_t slot = candidates[RandomBelow(static_cast<uint32_t>(n))];
    const int32_t card = r.methods[slot];
    int32_t target = -1;
    bool chosen = false;
    if (ComputerChoice.HasMethodCheck(card)) {
      const int32_t answer = ComputerChoice.RunMethodCheck(card, master);
      if (ComputerChoice.IsWantCheck(card))
        chosen = answer == 1;
      else
        chosen = (target = answer) != -1;
    }
    if (chosen) {
      AiChoice.card = card;
      AiChoice.slot = slot;
      AiChoice.target = target;
      break;
    }
    if (++tries > 4 * n) return;
  }
  AiChoice.user = ChooseUser(master, AiChoice.card);
  if (AiChoice.user == -1) return;
  SelectedMethodSlot = AiChoice.slot;
  AnnounceAiMethod();
  MethodUseState.userGeneral = AiChoice.user;
  MethodUseState.card = AiChoice.card;
  SoundManager.PlaySoundEffect(master == 6 ? 71 : 70, 0);
  MarkTarget(AiChoice.card, AiChoice.target);
  ++ComputerCounts.cardsPlayed;
  UseMethodAi();
}

void AnnounceAiMethod() {
  const int32_t card = AiChoice.card;
  char name[sizeof MethodRecords[0].name + 1] = "";
  if (card >= 0 && card < METHOD_COUNT) std::memcpy(name, MethodRecords[card].name, sizeof MethodRecords[0].name);
  BuildMessageFromLine("msg\\ai.msg", 0, MasterNameText(CurrentMaster).text, name);
  // The computer's announcement stays its whole time whatever input arrives.
  ShowMessagePopup(0, 0);
}
