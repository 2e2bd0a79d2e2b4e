// The chat overlay every waiting loop draws: the board chat's keys, its quick-phrase list and its
// lines (the board chat owns the log, its lock and its ageing).
#include "board/turn/board_chat.h"
#include "board/game_state.h"
#include "netplay/net_game.h"

void UpdateNetChat() {
  if (!NetGameFlag) return;
  PollChatInput(0);
  DrawNetChat();
}

void DrawNetChat() { DrawChatLines(); }
