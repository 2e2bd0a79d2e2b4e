// A network game of three seats in process, without a transport: the message table, the buffers
// and queues emptied, seats 0-2 in use with masters 0-2 (seat 0 the server). Shared by the message
// tests and the game-message fuzz target; the caller sets the master records and its own seat.
// Also the packet another machine would send.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "board/turn/board_chat.h"
#include "board/game_state.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

namespace lrtest {

// A message as it arrives from a machine: the header (type, the sender's seat, the payload's
// length), then the payload.
inline std::vector<char> NetPacket(int32_t type, int32_t seat, const void* payload, size_t size) {
  NetPacketHeader h{};
  h.type = type;
  h.seat = seat;
  h.length = static_cast<uint32_t>(size);
  std::vector<char> b(sizeof h + size);
  std::memcpy(b.data(), &h, sizeof h);
  if (size) std::memcpy(b.data() + sizeof h, payload, size);
  return b;
}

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

// Four seats in use with masters 0-3 and no transport: the message layer's table, the buffers and
// queues emptied; this machine is seat `own` and not the server.
inline void SeatFourMachines(int own) {
  RegisterLayerMessages();
  InitNetBuffers();
  ClearNetQueue();
  ClearNetMailbox();
  UnbindAllSeats();
  for (int s = 0; s < NET_SEATS; ++s) {
    NetSeats[s] = NetSeat{};
    NetSeats[s].inUse = 1;
    NetSeats[s].master = s;
  }
  OwnSeat = own;
  OwnMaster = own;
  IsNetServer.store(0);
  RefreshSeatCopies();
}

}  // namespace lrtest
