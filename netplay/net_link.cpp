// A player leaving a network game: the server's loss of a client's connection (told to the others
// with message 100), every machine's own link check with the election of a new server and the
// reconnect to it, and the keep-alive that keeps idle links open.
#include <chrono>
#include <cstdio>
#include <thread>

#include "a_lib/a_util.h"
#include "board/game_state.h"
#include "foundation/records.h"
#include "netplay/b_net.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "platform/platform.h"
#include "board/turn/board_chat.h"
#include "netplay/net_end.h"

int32_t ServerHandOvers = 0;

namespace {

uint64_t LastKeepAlive = 0;
constexpr int kReconnectTries = 10;
// The clients join after 2 s and try for about 10 s more; past this the new server goes on.
constexpr uint64_t kOffersLimitMs = 14000;
constexpr uint64_t kSettleLimitMs = 16000;

void WaitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits (bounded) until the condition holds; false when the time ran out.
template <typename Done>
bool WaitUntil(Done done, uint64_t limitMs) {
  const uint64_t start = plat::real_ms();
  while (!done()) {
    if (plat::real_ms() - start > limitMs) return false;
    WaitMs(10);
  }
  return true;
}

void DropChatLine(int32_t seat, const char* format, int times) {
  char name[16], line[96];
  a_copy_cut(name, sizeof name, NetSeats[seat].name);
  std::snprintf(line, sizeof line, format, name, StrIni(43));
  for (int i = 0; i < times; ++i) AddChatLine(seat, line, 0);
}

void FreeSeat(int32_t seat) {
  NetSeats[seat].inUse = 0;
  NetSeats[seat].state = SEAT_LEFT;
  const int32_t m = NetSeats[seat].master;
  if (IsMasterIndex(m)) MasterRecords[m].controller = CONTROL_COMPUTER;
  UnbindSeat(seat);
}

int EndGameHere() {
  GameOverFlag = 1;
  ReportNetGameResult();
  return 1;
}

}  // namespace

void NetConnectionLost(int32_t connection) { HandlePlayerLeft(connection); }

void HandlePlayerLeft(int32_t connection) {
  // The connection's seat is found here, while the binding still stands; the seat table changes
  // on the UI thread.
  const int32_t seat = SeatOfConnection(connection);
  if (seat >= 0) BindSeatConnection(-1, connection);
  QueueLocalEvent(kLocalDropEvent, seat, nullptr, 0);
}

void ApplyPlayerLeft(int32_t seat, int32_t fromServerLoss) {
  if (GameOverFlag) return;
  LastLeftMaster = -1;
  const bool found = seat >= 0 && seat < NET_SEATS && NetSeats[seat].inUse && seat != OwnSeat;
  if (found) {
    FreeSeat(seat);
    DropChatLine(seat, "[%s]%s", fromServerLoss ? 2 : 1);
  }
  if (fromServerLoss) {
    const int32_t s = found ? seat : -1;
    SendNetMessage(100, &s, 4);
  }
  if (CountSeatsInUse() < 2) {
    GameOverFlag = 1;
    LastLeftMaster = found ? NetSeats[seat].master : -1;
  } else if (found) {
    if (HostFlag) NetGameScores[seat] = 0;
    ReportNetGameResult();
  }
  if (!HostFlag) {
    GameOverFlag = 1;
    for (int32_t& s : NetGameScores) s = 0;
  }
  if (!GameOverFlag && found && NetSeats[seat].master == CurrentMaster) TurnedToAiMaster.store(CurrentMaster);
  RefreshSeatCopies();
  ComputeDecisionSpeed();
}

int CheckNetLink() {
  if (!NetGameFlag) return 0;
  if (GameOverFlag) return 1;
  if (BNet.IsRunning()) return 0;
  a_log("[net] the link to the game is lost");
  if (IsNetServer.load()) return EndGameHere();  // this machine's own server stopped

  // The lost machine is taken to be the server.
  int32_t oldServer = -1;
  for (int s = 0; s < NET_SEATS && oldServer < 0; ++s)
    if (NetSeats[s].inUse && NetSeats[s].isServer) oldServer = s;
  if (oldServer >= 0) {
    FreeSeat(oldServer);
    NetSeats[oldServer].isServer = 0;
  }
  int32_t elected = -1;
  for (int s = 0; s < NET_SEATS && elected < 0; ++s)
    if (NetSeats[s].inUse && IsDirectAddress(NetSeats[s].address)) elected = s;
  for (int s = 0; s < NET_SEATS && elected < 0; ++s)
    if (NetSeats[s].inUse) elected = s;
  if (elected >= 0) {
    NetSeats[elected].isServer = 1;
    SessionServerMember = SeatMember[elected];
    BNet.SetServerIndex(SeatMember[elected] & 3);
    if (NetSeats[elected].master == OwnMaster) IsNetServer.store(1);
  }
  RefreshSeatCopies();
  ComputeDecisionSpeed();
  if (CountSeatsInUse() < 2) GameOverFlag = 1;
  if (!HostFlag) {
    for (int32_t& s : NetGameScores) s = 0;
    return EndGameHere();
  }
  if (GameOverFlag) return EndGameHere();

  BNet.Shutdown();
  UnbindAllSeats();
  StartSettlement();
  const int32_t ownNumber = BridgeConnectionNumber(BNet.OwnMember(), SessionRoom());
  int ok = 0;
  if (IsNetServer.load()) {
    for (int t = 0; t < kReconnectTries && !ok; ++t) {
      ok = BNet.BridgeConnect(ownNumber, NetBindAddress(), SessionPort(), NetServerReceive, 1000000, 1024000);
      if (!ok) WaitMs(300);
    }
    if (ok) {
      // Every client offers what it kept before anyone goes on: a message the old server passed
      // on to some only, or took from a client and never passed on, reaches everyone first.
      if (!WaitUntil(AllOffersIn, kOffersLimitMs)) a_log("[net] not every client offered its messages in time");
      const int32_t zero = 0;
      SendNetMessage(kOfferEnd, &zero, 4);
    }
  } else {
    // The new server opens first: a client waits before it joins (2 s, or LR_NET_REJOIN_WAIT ms).
    WaitMs(static_cast<int>(NetWaitMs("LR_NET_REJOIN_WAIT", 2000)));
    const int32_t member = SeatMember[elected];
    for (int t = 0; t < kReconnectTries && !ok; ++t) {
      ok = BNet.BridgeJoin(ownNumber, SessionMemberAddress(member), SessionPort(), NetClientReceive, 1000000, 1024000);
      if (ok) {
        const int16_t own = static_cast<int16_t>(BNet.OwnMember());
        SendToServer(4001, &own, 2);
        OfferKeptMessages();
        if (!WaitUntil(Settled, kSettleLimitMs)) a_log("[net] the new server did not confirm the settlement");
      } else {
        WaitMs(1000);
      }
    }
  }
  if (!ok) {
    // Electing one server after another would split the game: this machine ends it here.
    a_log("[net] no new server could be reached: the game ends on this machine");
    return EndGameHere();
  }
  ++ServerHandOvers;
  // The settled messages are applied before any decision is handed over: a result that did arrive
  // is taken, not decided again.
  PumpNetMessages();
  if (oldServer >= 0) {
    DropChatLine(oldServer, "<%s> %s", 3);
    if (NetSeats[oldServer].master == CurrentMaster) TurnedToAiMaster.store(CurrentMaster);
  }
  // A computer's decision the old server was making is now this server's to make.
  if (IsNetServer.load() && IsMasterIndex(CurrentMaster) && MasterRecords[CurrentMaster].controller == CONTROL_COMPUTER)
    TurnedToAiMaster.store(CurrentMaster);
  return 0;
}

void SendKeepAlive() {
  if (!NetGameFlag) return;
  const uint64_t now = plat::real_ms();
  if (now - LastKeepAlive < 30001) return;
  LastKeepAlive = now;
  const int32_t zero = 0;
  SendNetMessageQuiet(160, &zero, 4);
}
