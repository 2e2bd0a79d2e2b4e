// Group 9 senders: a stratagem used, used without effect, the protection question to the target's
// player and the blocked use. The receivers are entries of the message table.
#include "board/board_globals.h"
#include "board/game_state.h"
#include "netplay/net_game.h"

namespace {

void FillMethodUse(int32_t out[10]) {
  out[0] = SelectedMethodSlot;
  out[1] = MethodUseState.card;
  out[2] = MethodUseState.userGeneral;
  out[3] = MethodUseState.targetMaster;
  out[4] = MethodUseState.targetCity;
  out[5] = MethodUseState.targetCell;
  out[6] = MethodUseState.value1;
  out[7] = MethodUseState.value2;
  out[8] = MethodUseState.value3;
  out[9] = MethodUseState.value4;
}

}  // namespace

void SendMethodSucceeded() {
  if (!NetGameFlag) return;
  int32_t use[10];
  FillMethodUse(use);
  SendNetMessage(900, use, sizeof use);
}

void SendMethodFailed() {
  if (!NetGameFlag) return;
  int32_t use[10];
  FillMethodUse(use);
  SendNetMessage(901, use, sizeof use);
}

void AskMethodProtection() {
  if (!NetGameFlag) return;
  int32_t use[10];
  FillMethodUse(use);
  SendNetMessage(902, use, 32);
}

void SendMethodBlocked() {
  if (!NetGameFlag) return;
  int32_t use[10];
  FillMethodUse(use);
  const int32_t blocked[6] = {use[0], use[1], use[2], use[3], use[6], use[7]};
  SendNetMessage(904, blocked, sizeof blocked);
}
