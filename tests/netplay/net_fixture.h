// A network game of three seats in process, without a transport: the message table, the buffers
// and queues emptied, seats 0-2 in use with masters 0-2 (seat 0 the server). Shared by the message
// tests and the game-message fuzz target; the caller sets the master records and its own seat.
#pragma once

#include <cstdio>

#include "board/board_chat.h"
#include "board/game_state.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

namespace lrtest {

inline void StartThreeSeatNetGame() {
  RegisterLayerMessages();
  NetGameFlag = 1;
  HostFlag = 1;
  GameOverFlag = 0;
  InitNetBuffers();
  ClearSyncPoints();
  ClearNetQueue();
  ClearNetMailbox();
  UnbindAllSeats();
  ClearChatLog();
  for (int s = 0; s < NET_SEATS; ++s) {
    NetSeats[s] = NetSeat{};
    NetSeats[s].inUse = s < 3;
    NetSeats[s].isServer = s == 0;
    NetSeats[s].master = s;
    NetSeats[s].speedChoice = 4;
    std::snprintf(NetSeats[s].name, sizeof NetSeats[s].name, "P%d", s + 1);
  }
}

}  // namespace lrtest
