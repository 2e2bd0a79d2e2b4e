// The game-message layer: seats and identity, the send paths, the receive procedures, the one
// checked entry with the relay and the seat binding, and the queue the UI thread applies.
#include "netplay/net_layer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "netplay/b_net.h"
#include "netplay/net_messages.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"

NetSeat NetSeats[NET_SEATS];
NetCallRecorder NetRecorder = nullptr;
int32_t NetHeaderSize = 52;
std::atomic<int32_t> IsNetServer{0};
int32_t OwnSeat = -1;
int32_t OwnMaster = -1;
uint32_t OwnAddress = 0;
int32_t OwnId = 0;
char OwnName[16];
char OwnAddressText[16];
int32_t SeatMember[NET_SEATS] = {-1, -1, -1, -1};
int32_t MemberSeat[NET_SEATS] = {-1, -1, -1, -1};

std::atomic<int32_t> TurnedToAiMaster{-1};
int32_t RemoteActionReplaying = 0;
int32_t NetAnswer = 0;
int32_t NetChoice = 0;
int32_t NetOutcome[4] = {};
int32_t UseMap = 0;
int32_t LastLeftMaster = -1;

namespace {

char* NetSendBuffer = nullptr;
// The connection each seat is bound to on the server (-1 none): a message that claims a seat is
// accepted only from that seat's connection.
int32_t SeatConnection[NET_SEATS] = {-1, -1, -1, -1};

// Seat bindings and the server's own seat are read on the receive thread and changed by the UI
// thread (game start, hand-over, drop): they are guarded by this lock.
std::mutex BindingLock;
int32_t ServerSeatCopy = -1;  // the seat marked as server, for the receive thread
int32_t OwnSeatCopy = -1;
int32_t InUseCopy[NET_SEATS] = {};
int32_t MasterCopy[NET_SEATS] = {-1, -1, -1, -1};

// ---- Who may send, judged before a message is relayed or queued (the receive thread) -------------
// The moments open on this machine, as far as the receive thread can know them without racing the
// UI thread. The UI thread opens a visit and a mini game before it announces the meeting that comes
// ahead of them on every machine, so no honest sender can have sent a result or a play before the
// moment opened here; a turn's boundary is the verdict (110) in the message stream, and the seat
// that decides the new turn's mover is published when the UI thread opens that turn (until then the
// turn's actions are left to the UI thread, which keeps them aside). The UI thread judges every
// message again when it applies it, with the whole game's state. A seat that left speaks only
// through a hand-over's offered messages, and the server decides in place of a seat that dropped
// (possibly before this machine has applied the drop): their messages pass the seat tests here.
constexpr int32_t kAnySeat = NET_SEATS;  // an open moment whose deciding seat is not known
constexpr int32_t kNothingOpen = -1;
constexpr int32_t kResultTaken = -2;
struct ReceiveGate {
  std::atomic<int32_t> turnDecider{kNothingOpen};  // kNothingOpen: the turn is not opened yet
  std::atomic<uint32_t> rolled{0};                 // seats whose roll of this turn was taken
  std::atomic<int32_t> visitDecider[10];           // venue groups 30-39
  std::atomic<uint32_t> playingSeats[10];          // mini game groups 0-9; 0: none runs
  void Reset() {
    turnDecider.store(kNothingOpen);
    rolled.store(0);
    for (auto& v : visitDecider) v.store(kNothingOpen);
    for (auto& m : playingSeats) m.store(0);
  }
  void NewTurn() {
    turnDecider.store(kNothingOpen);
    rolled.store(0);
    for (auto& v : visitDecider) v.store(kNothingOpen);
  }
};
ReceiveGate Gate;

struct QueuedMessage {
  int32_t type;
  int32_t seat;
  int32_t connection;
  std::vector<char> payload;
  bool action = false;  // its applier leaves a remote action for the board loop
};
std::mutex QueueLock;
std::deque<QueuedMessage> Queue;
std::atomic<int32_t> Dropped{0};

// A remote action (a roll, a card played, the weapons handed out) leaves its effect in one set of
// globals that the board loop acts out later (ReplayRemoteAction). A second action applied before
// that would overwrite the first, which one machine would then never act out: it stays at the
// front of the queue, and everything behind it with it (a later message may depend on the action's
// effect), until the first has been acted out. Acknowledgements and chat lines change no record
// and pass it, so that a barrier never waits for a held action. A wait for a message held behind
// it, or a hold past the barrier limit, lets it through as before (logged), so no wait hangs on it.
constexpr uint32_t kLongestHoldMs = 30000;
bool ReleaseHeldAction = false;  // UI thread only
bool Holding = false;
std::chrono::steady_clock::time_point HeldSince;

bool ActionPending() { return RemoteActionKind.load() != -1 || RemoteActionReplaying; }
bool PassesHeldAction(int32_t type) { return type == 101 || type == 103; }

constexpr int32_t kMaxType = 4100;
uint16_t Results[kMaxType + 1];  // UI thread only
// The values of results that carry one word (an answer, a choice), in arrival order, and the word
// a wait reads them in: a wait takes the value of the very result it takes, also when a second
// result of the type arrived before it looked. UI thread only.
struct ResultValue {
  int32_t value, seat;
};
struct ResultValues {
  std::deque<ResultValue> values;
  int32_t* slot = nullptr;
};
// Results of one type nobody has taken yet, at most: more from a peer are dropped.
constexpr uint16_t kMostResultsWaiting = 16;
std::map<int32_t, ResultValues> Values;

// The header of a message to send, written into the front of the send buffer.
void FillHeader(int32_t type, int32_t length) {
  NetPacketHeader h{};
  h.type = type;
  h.address = OwnAddress;
  h.id = OwnId;
  h.seat = OwnSeat;
  h.length = static_cast<uint32_t>(length);
  std::memcpy(NetSendBuffer, &h, sizeof h);
}

void Drop(const char* why, int32_t type, int32_t seat, int32_t size) { DropNetMessage(why, type, seat, size); }

struct Piece {
  const void* data;
  int32_t length;
};

int SendPieces(int32_t type, const Piece* pieces, int count, bool quiet, bool toServer) {
  if (NetTraceOn() && type != 160) {
    const int32_t first = count > 0 && pieces[0].length >= 4 ? *static_cast<const int32_t*>(pieces[0].data) : 0;
    a_log("[trace] send %d (%d)", type, first);
  }
  if (NetRecorder) {
    int32_t total = 0;
    for (int i = 0; i < count; ++i) total += pieces[i].length;
    char name[24];
    std::snprintf(name, sizeof name, count == 1 ? "SendNetMessage" : "SendNetMessage%d", count);
    NetRecorder(name, type, total);
    return 1;
  }
  std::lock_guard g(BNet.SendLock());
  if (!NetSendBuffer) return 1;
  int32_t total = 0;
  for (int i = 0; i < count; ++i) total += pieces[i].length > 0 ? pieces[i].length : 0;
  if (total > NET_MAX_PAYLOAD) {
    a_log("[net] message %d of %d bytes does not fit the send buffer", type, total);
    return 1;
  }
  FillHeader(type, total);
  int32_t at = NetHeaderSize;
  for (int i = 0; i < count; ++i) {
    if (pieces[i].length <= 0) continue;
    std::memcpy(NetSendBuffer + at, pieces[i].data, pieces[i].length);
    at += pieces[i].length;
  }
  StampOwnMessage(NetSendBuffer, at, type);
  if (toServer) return quiet ? ClientSendToServerQuiet(NetSendBuffer, at) : ClientSendToServer(NetSendBuffer, at);
  return quiet ? SendNetPacketQuiet(NetSendBuffer, at) : SendNetPacket(NetSendBuffer, at);
}

int SendAll(const void* packet, int32_t size, bool quiet) {
  BridgeClientEntry clients[16];
  std::lock_guard g(BNet.SendLock());
  const int32_t n = BNet.Clients(clients);
  for (int32_t i = 0; i < n; ++i) {
    if (NetSendCutHook) NetSendCutHook(packet, size, i);
    if (!BNet.BridgeSend(clients[i].number, packet, size, 1) && !quiet)
      a_net_print("[net] send to connection %d failed\n", clients[i].number);
  }
  return 1;
}

}  // namespace

int NetSeatInUse(int seat) { return seat >= 0 && seat < NET_SEATS && NetSeats[seat].inUse ? 1 : 0; }

int CountSeatsInUse() {
  int n = 0;
  for (const NetSeat& s : NetSeats) n += s.inUse ? 1 : 0;
  return n;
}

bool NetTraceOn() {
  static const bool on = [] {
    const char* v = std::getenv("LR_NET_TRACE");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

int32_t SeatDecidingFor(int32_t master) {
  if (!NetGameFlag) return OwnSeat;
  int32_t server = -1;
  for (int s = 0; s < NET_SEATS; ++s) {
    if (!NetSeats[s].inUse) continue;
    if (NetSeats[s].master == master && IsMasterIndex(master)) return s;
    if (NetSeats[s].isServer) server = s;
  }
  return server;
}

Decider DeciderOf(int32_t master) {
  if (!IsMasterIndex(master)) return Decider::Remote;
  switch (MasterRecords[master].controller) {
    case CONTROL_LOCAL: return Decider::Human;
    case CONTROL_AUTO: return Decider::Computer;
    case CONTROL_COMPUTER: return !NetGameFlag || IsNetServer.load() ? Decider::Computer : Decider::Remote;
    default: return Decider::Remote;  // a human on another machine
  }
}

bool DecidesHere(int32_t master) { return DeciderOf(master) != Decider::Remote; }
bool DecidesByComputerHere(int32_t master) { return DeciderOf(master) == Decider::Computer; }

void InitNetBuffers() {
  for (NetSeat& s : NetSeats) s.inUse = 0;
  NetHeaderSize = 52;
  OwnSeat = -1;
  std::lock_guard g(BNet.SendLock());
  if (!NetSendBuffer) NetSendBuffer = new char[NET_SEND_BUFFER_SIZE];
}

void FreeNetBuffers() {
  std::lock_guard g(BNet.SendLock());
  delete[] NetSendBuffer;
  NetSendBuffer = nullptr;
}

void RefreshSeatCopies() {
  std::lock_guard<std::mutex> g(BindingLock);
  OwnSeatCopy = OwnSeat;
  ServerSeatCopy = -1;
  for (int s = 0; s < NET_SEATS; ++s) {
    InUseCopy[s] = NetSeats[s].inUse;
    MasterCopy[s] = NetSeats[s].master;
    if (NetSeats[s].inUse && NetSeats[s].isServer) ServerSeatCopy = s;
  }
}

void BindSeatConnection(int32_t seat, int32_t connection) {
  std::lock_guard<std::mutex> g(BindingLock);
  for (int s = 0; s < NET_SEATS; ++s)
    if (SeatConnection[s] == connection) SeatConnection[s] = -1;
  if (IsSeatIndex(seat)) SeatConnection[seat] = connection;
}

int32_t SeatConnectionOf(int32_t seat) {
  std::lock_guard<std::mutex> g(BindingLock);
  return seat >= 0 && seat < NET_SEATS ? SeatConnection[seat] : -1;
}

void UnbindSeat(int32_t seat) {
  std::lock_guard<std::mutex> g(BindingLock);
  if (seat >= 0 && seat < NET_SEATS) SeatConnection[seat] = -1;
}

void UnbindAllSeats() {
  std::lock_guard<std::mutex> g(BindingLock);
  for (int32_t& c : SeatConnection) c = -1;
}

int32_t SeatOfConnection(int32_t connection) {
  std::lock_guard<std::mutex> g(BindingLock);
  for (int s = 0; s < NET_SEATS; ++s)
    if (SeatConnection[s] == connection && connection != -1) return s;
  return -1;
}

// ---- Sending -------------------------------------------------------------------------------------

int SendNetMessage(int32_t type, const void* data, int32_t length) {
  const Piece p[] = {{data, length}};
  return SendPieces(type, p, 1, false, false);
}
int SendNetMessage2(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2) {
  const Piece p[] = {{p1, l1}, {p2, l2}};
  return SendPieces(type, p, 2, false, false);
}
int SendNetMessage3(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2, const void* p3, int32_t l3) {
  const Piece p[] = {{p1, l1}, {p2, l2}, {p3, l3}};
  return SendPieces(type, p, 3, false, false);
}
int SendNetMessage4(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2, const void* p3, int32_t l3,
                    const void* p4, int32_t l4) {
  const Piece p[] = {{p1, l1}, {p2, l2}, {p3, l3}, {p4, l4}};
  return SendPieces(type, p, 4, false, false);
}
int SendNetMessage5(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2, const void* p3, int32_t l3,
                    const void* p4, int32_t l4, const void* p5, int32_t l5) {
  const Piece p[] = {{p1, l1}, {p2, l2}, {p3, l3}, {p4, l4}, {p5, l5}};
  return SendPieces(type, p, 5, false, false);
}
int SendNetMessageQuiet(int32_t type, const void* data, int32_t length) {
  const Piece p[] = {{data, length}};
  return SendPieces(type, p, 1, true, false);
}
int SendToServer(int32_t type, const void* data, int32_t length) {
  const Piece p[] = {{data, length}};
  return SendPieces(type, p, 1, false, true);
}

int SendNetPacket(const void* packet, int32_t size) {
  return IsNetServer.load() ? ServerSendToAll(packet, size) : ClientSendToServer(packet, size);
}
int SendNetPacketQuiet(const void* packet, int32_t size) {
  return IsNetServer.load() ? ServerSendToAllQuiet(packet, size) : ClientSendToServerQuiet(packet, size);
}
int ServerSendToAll(const void* packet, int32_t size) { return SendAll(packet, size, false); }
int ServerSendToAllQuiet(const void* packet, int32_t size) { return SendAll(packet, size, true); }

int ClientSendToServer(const void* packet, int32_t size) {
  std::lock_guard g(BNet.SendLock());
  if (!BNet.BridgeSend(BNet.ServerNumber(), packet, size, 1)) a_net_print("[net] send to the server failed\n");
  return 1;
}
int ClientSendToServerQuiet(const void* packet, int32_t size) {
  std::lock_guard g(BNet.SendLock());
  BNet.BridgeSend(BNet.ServerNumber(), packet, size, 1);
  return 1;
}

int RelayToClients(const void* packet, int32_t size) {
  if (IsNetServer.load()) ServerSendToAll(packet, size);
  return 1;
}
int RelayToClientsQuiet(const void* packet, int32_t size) {
  if (IsNetServer.load()) ServerSendToAllQuiet(packet, size);
  return 1;
}

// ---- Receiving -----------------------------------------------------------------------------------

void NetServerReceive(int32_t connection, int32_t size, char* data) {
  if (size == -1) {
    NetConnectionLost(connection);
    return;
  }
  if (size <= 0) return;
  DispatchNetMessage(connection, data, size);
}

void NetClientReceive(int32_t size, char* data) {
  if (size <= 0) return;  // a client notices a lost link in the link check
  DispatchNetMessage(-1, data, size);
}

namespace {

// The size and header checks of a whole message; false (dropped with a log line) when it fails.
bool CheckPacket(const char* packet, int32_t size, NetPacketHeader* h) {
  if (size < 52) {
    Drop("shorter than the header", -1, -1, size);
    return false;
  }
  std::memcpy(h, packet, sizeof *h);
  if (h->length > static_cast<uint32_t>(NET_MAX_PAYLOAD) || static_cast<int64_t>(h->length) + 52 != size) {
    Drop("size differs from the header's length", h->type, h->seat, size);
    return false;
  }
  if (h->type < 0 || h->type / 100 > 40) {
    Drop("no such group", h->type, h->seat, size);
    return false;
  }
  return true;
}

// The seat sitting with the master (from the receive thread's copies), -1 none.
int32_t SeatOfMasterCopy(int32_t master) {
  std::lock_guard<std::mutex> g(BindingLock);
  for (int s = 0; s < NET_SEATS; ++s)
    if (InUseCopy[s] && MasterCopy[s] == master && master >= 0) return s;
  return -1;
}

// The receive thread's part of the layer's rule (see ReceiveGate): whether the message may be
// relayed and queued; *why says why not. Taking a turn's roll or a visit's result here closes it.
bool GateAdmits(const NetMessageEntry& e, int32_t type, int32_t seat, const char* payload, int32_t serverSeat,
                bool senderInUse, const char** why) {
  const bool standsIn = !senderInUse || seat == serverSeat;
  switch (e.decision) {
    case kTurnAction:
    case kTurnRoll: {
      const int32_t decider = Gate.turnDecider.load();
      if (decider >= 0 && decider != kAnySeat && seat != decider && !standsIn) {
        *why = "not the seat that decides the moving master";
        return false;
      }
      if (e.decision == kTurnRoll) {
        const uint32_t bit = 1u << seat;
        if (Gate.rolled.fetch_or(bit) & bit) {
          *why = "a second roll in one turn";
          return false;
        }
      }
      return true;
    }
    case kVisitResult: {
      const int32_t group = type / 100 - 30;
      if (group < 0 || group >= 10) return true;
      int32_t decider = Gate.visitDecider[group].load();
      if (decider == kNothingOpen) {
        *why = "no visit of its venue is open";
        return false;
      }
      if (decider == kResultTaken) {
        *why = "a second result of one visit";
        return false;
      }
      if (decider != kAnySeat && seat != decider && !standsIn) {
        *why = "not the seat that decides the visitor";
        return false;
      }
      if (!Gate.visitDecider[group].compare_exchange_strong(decider, kResultTaken)) {
        *why = "a second result of one visit";
        return false;
      }
      return true;
    }
    case kMiniGamePlay: {
      const int32_t group = type / 100;
      const uint32_t seats = group >= 0 && group < 10 ? Gate.playingSeats[group].load() : 0;
      if (!seats) {
        *why = "its game is not running";
        return false;
      }
      if (!(seats >> seat & 1u) && !standsIn) {
        *why = "a seat that does not play in this game";
        return false;
      }
      return true;
    }
    case kMasterNamed: {
      const int32_t sitting = SeatOfMasterCopy(PayloadWord(payload, 0));
      if (!standsIn && sitting != seat) {
        // A master nobody sits with is the server's to decide.
        *why = "speaks for a master another seat decides";
        return false;
      }
      return true;
    }
    default:
      return true;
  }
}

// A game message (offered: passed on again by a client after a hand-over): its checks, the
// repeat check by running number, the relay and the queue.
int AcceptMessage(int32_t connection, const NetPacketHeader& h, const char* packet, int32_t size, bool offered) {
  const int32_t length = static_cast<int32_t>(h.length);
  const char* payload = packet + 52;
  const bool server = IsNetServer.load() != 0;
  const NetMessageEntry* e = FindNetMessage(h.type);
  if (!e) {
    Drop("no handler for the type", h.type, h.seat, size);
    return 0;
  }
  if (length < e->minSize || length > e->maxSize) {
    Drop("payload size", h.type, h.seat, size);
    return 0;
  }
  if (!IsSeatIndex(h.seat)) {
    Drop("sender seat out of range", h.type, h.seat, size);
    return 0;
  }
  int32_t ownSeat, serverSeat, senderInUse;
  {
    std::lock_guard<std::mutex> g(BindingLock);
    ownSeat = OwnSeatCopy;
    serverSeat = ServerSeatCopy;
    senderInUse = InUseCopy[h.seat];
  }
  if (server) {
    // A client speaks only for the seat bound to its connection; after a hand-over it may also pass
    // on what it got from a seat that has left (the old server).
    const int32_t bound = connection == -1 ? -1 : SeatOfConnection(connection);
    if (bound == -1 || (bound != h.seat && !(offered && !senderInUse))) {
      Drop("sender seat is not the connection's seat", h.type, h.seat, size);
      return 0;
    }
  }
  if (e->senderSeatAt >= 0 && PayloadWord(payload, e->senderSeatAt) != h.seat) {
    Drop("speaks for another seat", h.type, h.seat, size);
    return 0;
  }
  if (e->check && !e->check(payload, length)) {
    Drop("payload refused by its checks", h.type, h.seat, size);
    return 0;
  }
  if (e->serverOnly && !server) {
    Drop("only the server takes it", h.type, h.seat, size);
    return 0;
  }
  // A seat that has left reaches this machine only through a hand-over (the old server's messages
  // that a client kept): the server takes those only as offered messages, from a bound connection.
  if (e->decision == kFromServer && h.seat != serverSeat && senderInUse) {
    Drop("only the server sends it", h.type, h.seat, size);
    return 0;
  }
  if (!e->quietRelay && !TakeSequence(h.seat, PacketSequence(packet), packet, size)) {
    if (NetTraceOn() && h.seat != ownSeat) a_log("[trace] repeat %d from seat %d taken before", h.type, h.seat);
    return 1;
  }
  if (h.type == 110 && !server) Gate.NewTurn();  // the verdict: where a turn ends in the stream
  const char* why = "";
  if (h.seat != ownSeat && !GateAdmits(*e, h.type, h.seat, payload, serverSeat, senderInUse != 0, &why)) {
    Drop(why, h.type, h.seat, size);
    return 0;
  }
  if (server && (e->relay || e->quietRelay) && (h.seat != serverSeat || offered)) {
    if (e->quietRelay)
      RelayToClientsQuiet(packet, size);
    else
      RelayToClients(packet, size);
  }
  if (e->quietRelay) return 1;
  if (h.seat == ownSeat) return 1;  // the echo of this machine's own message
  QueuedMessage q{h.type, h.seat, connection, std::vector<char>(payload, payload + length), e->remoteAction != 0};
  std::lock_guard<std::mutex> g(QueueLock);
  Queue.push_back(std::move(q));
  return 1;
}

// The messages of a hand-over's settlement (not relayed).
int TakeHandOverMessage(int32_t connection, const NetPacketHeader& h, const char* payload, int32_t size) {
  const bool server = IsNetServer.load() != 0;
  const int32_t length = static_cast<int32_t>(h.length);
  const int32_t bound = server && connection != -1 ? SeatOfConnection(connection) : -1;
  if (h.type == kOfferEnd) {
    if (length != 4) {
      Drop("settlement notice size", h.type, h.seat, size);
      return 0;
    }
    if (server) {
      if (bound < 0) {
        Drop("offer end from a connection without a seat", h.type, h.seat, size);
        return 0;
      }
      NoteOfferEnd(bound);
    } else {
      int32_t serverSeat;
      {
        std::lock_guard<std::mutex> g(BindingLock);
        serverSeat = ServerSeatCopy;
      }
      if (h.seat != serverSeat) {
        Drop("settlement notice not from the server", h.type, h.seat, size);
        return 0;
      }
      NoteSettled();
    }
    return 1;
  }
  if (!server || bound < 0) {
    Drop("offered message refused", h.type, h.seat, size);
    return 0;
  }
  NetPacketHeader inner;
  if (!CheckPacket(payload, length, &inner)) return 0;
  if (inner.type >= 4000) {
    Drop("offered message of the layer's own", inner.type, inner.seat, length);
    return 0;
  }
  return AcceptMessage(connection, inner, payload, length, true);
}

}  // namespace

int DispatchNetMessage(int32_t connection, const char* packet, int32_t size) {
  NetPacketHeader h;
  if (!CheckPacket(packet, size, &h)) return 0;
  const int32_t length = static_cast<int32_t>(h.length);
  const char* payload = packet + 52;
  const bool server = IsNetServer.load() != 0;
  if (h.type == 4001) {
    // The reconnect notice binds the connection to the member's seat; it is not relayed.
    if (!server || length != 2 || connection == -1) {
      Drop("reconnect notice refused", h.type, h.seat, size);
      return 0;
    }
    int16_t member;
    std::memcpy(&member, payload, 2);
    const int32_t seat = SessionBindMember(member, connection);
    if (seat < 0) {
      Drop("reconnect notice names no member of this game", h.type, h.seat, size);
      return 0;
    }
    BindSeatConnection(seat, connection);
    // What this server kept may include what the client missed while the old server died.
    SendKeptMessagesTo(connection, seat);
    return 1;
  }
  if (h.type == kOfferedMessage || h.type == kOfferEnd) return TakeHandOverMessage(connection, h, payload, size);
  return AcceptMessage(connection, h, packet, size, false);
}

// ---- The UI thread's side --------------------------------------------------------------------------

void QueueLocalEvent(int32_t type, int32_t seat, const void* payload, int32_t length) {
  QueuedMessage q{type, seat, -1, std::vector<char>(static_cast<const char*>(payload),
                                                    static_cast<const char*>(payload) + length)};
  std::lock_guard<std::mutex> g(QueueLock);
  Queue.push_back(std::move(q));
}

namespace {

// ---- Who may send: the moments open on this machine (UI thread only) ------------------------------

bool TurnBoundary = false;  // the turn-start verdict passed, the new turn not yet opened
bool RollTaken = false;     // the moving master's roll of this turn was taken
std::deque<QueuedMessage> EarlyTurnMessages;
constexpr size_t kMostEarlyMessages = 16;
int32_t VisitorOfGroup[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

enum class Verdict { Apply, Drop, Aside };

int32_t VenueGroupOf(int32_t type) { return type / 100; }

// Whether the seat decides for the master. A message of a seat that has left (the old server) is
// one a machine kept and passed on after a hand-over: it was taken from the seat that decided then.
bool SpeaksFor(const QueuedMessage& q, int32_t master) {
  return q.seat == SeatDecidingFor(master) || !NetSeatInUse(q.seat);
}

// The layer's one rule: may the seat say this now? Changes nothing (Admit acts on the verdict).
Verdict Judge(const QueuedMessage& q, const NetMessageEntry& e, const char** why) {
  switch (e.decision) {
    case kTurnAction:
    case kTurnRoll:
      if (TurnBoundary) return Verdict::Aside;
      if (!SpeaksFor(q, CurrentMaster)) {
        *why = "not the seat that decides the moving master";
        return Verdict::Drop;
      }
      if (e.decision == kTurnRoll && RollTaken) {
        *why = "a second roll in one turn";
        return Verdict::Drop;
      }
      return Verdict::Apply;
    case kVisitResult: {
      const int32_t visitor = OpenVisitor(VenueGroupOf(q.type));
      if (visitor < 0) {
        *why = "no visit of its venue is open";
        return Verdict::Drop;
      }
      if (!SpeaksFor(q, visitor)) {
        *why = "not the seat that decides the visitor";
        return Verdict::Drop;
      }
      return Verdict::Apply;
    }
    case kMasterNamed: {
      const int32_t master = q.payload.size() >= 4 ? PayloadWord(q.payload.data(), 0) : -1;
      if (!SpeaksFor(q, master)) {
        *why = "speaks for a master another seat decides";
        return Verdict::Drop;
      }
      return Verdict::Apply;
    }
    default:
      return Verdict::Apply;
  }
}

// Judges a message about to be applied and acts on the verdict; true when it may be applied.
bool Admit(QueuedMessage& q, const NetMessageEntry& e) {
  const char* why = "";
  switch (Judge(q, e, &why)) {
    case Verdict::Drop:
      DropNetMessage(why, q.type, q.seat, static_cast<int32_t>(q.payload.size()));
      return false;
    case Verdict::Aside:
      if (EarlyTurnMessages.size() >= kMostEarlyMessages) {
        DropNetMessage("too many early actions", q.type, q.seat, static_cast<int32_t>(q.payload.size()));
        return false;
      }
      if (NetTraceOn()) a_log("[trace] keep %d from seat %d until the turn opens", q.type, q.seat);
      EarlyTurnMessages.push_back(std::move(q));
      return false;
    case Verdict::Apply:
      break;
  }
  if (e.decision == kTurnRoll) RollTaken = true;
  return true;
}

// Whether the message would be dropped or kept aside rather than applied: it holds nothing up.
bool WouldNotApply(const QueuedMessage& q) {
  const NetMessageEntry* e = FindNetMessage(q.type);
  const char* why = "";
  return e && Judge(q, *e, &why) != Verdict::Apply;
}

// Takes the next message the UI thread may apply now; false when there is none.
bool NextMessage(QueuedMessage& out) {
  const bool pending = ActionPending();
  std::lock_guard<std::mutex> g(QueueLock);
  if (Queue.empty()) {
    Holding = false;
    return false;
  }
  auto at = Queue.begin();
  if (at->action && pending && !WouldNotApply(*at)) {
    const auto now = std::chrono::steady_clock::now();
    if (!Holding) {
      Holding = true;
      HeldSince = now;
      if (NetTraceOn()) a_log("[trace] hold %d from seat %d until the action before it is acted out", at->type, at->seat);
    }
    const bool tooLong = now - HeldSince > std::chrono::milliseconds(kLongestHoldMs);
    if (ReleaseHeldAction || tooLong) {
      a_log("[net] message %d from seat %d applied before the remote action waiting to be acted out (%s)", at->type,
            at->seat, tooLong ? "held too long" : "a wait needs a message behind it");
    } else {
      while (at != Queue.end() && !PassesHeldAction(at->type)) ++at;
      if (at == Queue.end()) return false;
    }
  }
  if (at == Queue.begin()) {
    Holding = false;
    ReleaseHeldAction = false;
  }
  out = std::move(*at);
  Queue.erase(at);
  return true;
}

// Whether a message of that type is queued behind a remote action held at the front.
bool HeldBehindAction(int32_t type) {
  std::lock_guard<std::mutex> g(QueueLock);
  if (Queue.empty() || !Queue.front().action) return false;
  for (const QueuedMessage& q : Queue)
    if (q.type == type) return true;
  return false;
}

void ForgetEarlyMessages(const char* why) {
  for (const QueuedMessage& q : EarlyTurnMessages)
    DropNetMessage(why, q.type, q.seat, static_cast<int32_t>(q.payload.size()));
  EarlyTurnMessages.clear();
}

void ResetMoments() {
  Gate.Reset();
  TurnBoundary = false;
  RollTaken = false;
  EarlyTurnMessages.clear();
  for (int32_t& v : VisitorOfGroup) v = -1;
}

}  // namespace

void NoteNetTurnBoundary() {
  // The server's receive thread meets the boundary here, before the verdict is sent; a client's met
  // it when the verdict arrived (forgetting the new turn's first roll again here only leaves a
  // second one to the check when it is applied).
  Gate.NewTurn();
  ForgetEarlyMessages("an action of a turn that has ended");
  TurnBoundary = true;
  RollTaken = false;
  for (int32_t& v : VisitorOfGroup) v = -1;
}

void OpenNetTurn() {
  TurnBoundary = false;
  RollTaken = false;
  const int32_t seat = SeatDecidingFor(CurrentMaster);
  Gate.turnDecider.store(IsSeatIndex(seat) ? seat : kAnySeat);
  if (EarlyTurnMessages.empty()) return;
  const int32_t decider = SeatDecidingFor(CurrentMaster);
  std::deque<QueuedMessage> passed;
  for (QueuedMessage& q : EarlyTurnMessages) {
    if (q.seat == decider || !NetSeatInUse(q.seat))
      passed.push_back(std::move(q));
    else
      DropNetMessage("not the seat that decides the moving master", q.type, q.seat,
                     static_cast<int32_t>(q.payload.size()));
  }
  EarlyTurnMessages.clear();
  std::lock_guard<std::mutex> g(QueueLock);
  Queue.insert(Queue.begin(), std::make_move_iterator(passed.begin()), std::make_move_iterator(passed.end()));
}

void OpenNetVisit(int32_t group, int32_t visitor) {
  if (group < 30 || group >= 40) return;
  VisitorOfGroup[group - 30] = IsMasterIndex(visitor) ? visitor : -1;
  const int32_t seat = SeatDecidingFor(visitor);
  Gate.visitDecider[group - 30].store(!IsMasterIndex(visitor) ? kNothingOpen : IsSeatIndex(seat) ? seat : kAnySeat);
}

void CloseNetVisit(int32_t group) {
  if (group < 30 || group >= 40) return;
  VisitorOfGroup[group - 30] = -1;
  int32_t open = Gate.visitDecider[group - 30].load();
  if (open != kResultTaken) Gate.visitDecider[group - 30].compare_exchange_strong(open, kNothingOpen);
}

void OpenNetMiniGame(int32_t group) {
  if (group >= 0 && group < 10) Gate.playingSeats[group].store((1u << NET_SEATS) - 1);
}

void NarrowNetMiniGame(int32_t group, uint32_t seatMask) {
  // Never to nothing: an open game with no seat named stays open to the server alone.
  if (group >= 0 && group < 10 && Gate.playingSeats[group].load())
    Gate.playingSeats[group].store((seatMask & ((1u << NET_SEATS) - 1)) | (1u << NET_SEATS));
}

void CloseNetMiniGame(int32_t group) {
  if (group >= 0 && group < 10) Gate.playingSeats[group].store(0);
}

int32_t OpenVisitor(int32_t group) { return group >= 30 && group < 40 ? VisitorOfGroup[group - 30] : -1; }

void DropNetMessage(const char* why, int32_t type, int32_t seat, int32_t size) {
  Dropped.fetch_add(1);
  a_log("[net] dropped message type %d seat %d size %d: %s", type, seat, size, why);
}

void PumpNetMessages() {
  QueuedMessage q;
  while (NextMessage(q)) {
    if (q.type == kLocalDropEvent) {
      ApplyPlayerLeft(q.seat, 1);
      continue;
    }
    const NetMessageEntry* e = FindNetMessage(q.type);
    if (!e || !Admit(q, *e)) continue;
    if (NetTraceOn() && q.type != 160)
      a_log("[trace] apply %d from seat %d (%d)", q.type, q.seat,
            q.payload.size() >= 4 ? *reinterpret_cast<const int32_t*>(q.payload.data()) : 0);
    if (e->apply) e->apply(q.seat, q.payload.data(), static_cast<int32_t>(q.payload.size()));
  }
}

int QueuedTypeWaiting(int32_t type) {
  std::lock_guard<std::mutex> g(QueueLock);
  for (const QueuedMessage& q : Queue)
    if (q.type == type) return 1;
  return 0;
}

void ClearNetMailbox() {
  // Answers nobody asked for before the turn ended are forgotten: they never answer a later wait.
  for (auto& [type, v] : Values)
    for (const ResultValue& r : v.values) DropNetMessage("an answer no wait took", type, r.seat, 4);
  std::memset(Results, 0, sizeof Results);
  for (auto& [type, v] : Values) v.values.clear();
}
void ClearNetQueue() {
  {
    std::lock_guard<std::mutex> g(QueueLock);
    Queue.clear();
    Holding = false;
    ReleaseHeldAction = false;
  }
  ResetMoments();
  ResetHandOverState();
}

int NetResultWaiting(int32_t type) { return type >= 0 && type <= kMaxType ? Results[type] : 0; }
int TakeNetResult(int32_t type, int32_t fromSeat) {
  auto it = Values.find(type);
  if (fromSeat >= 0 && it != Values.end()) {
    // A wait asks one machine: an answer of another seat ahead of it answers nothing here.
    std::deque<ResultValue>& values = it->second.values;
    while (!values.empty() && values.front().seat >= 0 && values.front().seat != fromSeat) {
      DropNetMessage("an answer from a seat that was not asked", type, values.front().seat, 4);
      values.pop_front();
      if (Results[type] > 0) --Results[type];
    }
  }
  if (!NetResultWaiting(type)) {
    // A wait's own message held behind a remote action not yet acted out would never come.
    if (ActionPending() && HeldBehindAction(type)) ReleaseHeldAction = true;
    return 0;
  }
  --Results[type];
  if (it != Values.end() && !it->second.values.empty()) {
    *it->second.slot = it->second.values.front().value;
    it->second.values.pop_front();
  }
  return 1;
}
void PostNetResult(int32_t type) {
  if (type >= 0 && type <= kMaxType && Results[type] < kMostResultsWaiting) ++Results[type];
}
void PostNetResultValue(int32_t type, int32_t value, int32_t* slot, int32_t seat) {
  if (type < 0 || type > kMaxType || !slot) return;
  if (Results[type] >= kMostResultsWaiting) {
    DropNetMessage("too many answers waiting", type, seat, 4);
    return;
  }
  ResultValues& v = Values[type];
  v.slot = slot;
  v.values.push_back(ResultValue{value, seat});
  ++Results[type];
}

int32_t NetDroppedCount() { return Dropped.load(); }
