// The game-message layer: one 52-byte header, the seat table and this machine's identity, the
// send paths behind one send lock, the receive procedures, and the one checked entry through
// which every message passes before anything reads it.
//
// Threads: the transport's receive thread checks each message (size and every index), relays it
// when this machine is the server, and queues it. The UI thread applies queued messages in
// arrival order in the input poll and in every wait loop (PumpNetMessages), so the game's records
// change only on the UI thread. A wait names the message type it waits for and takes only that.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/records.h"

// ---- Wire layouts -------------------------------------------------------------------------------

struct NetPacketHeader {
  int32_t type;  // the message group is type / 100
  uint32_t address;
  int32_t id;
  char reserved[32];
  int32_t seat;
  uint32_t length;  // payload bytes behind the header
};
static_assert(sizeof(NetPacketHeader) == 52);
static_assert(offsetof(NetPacketHeader, seat) == 44);
static_assert(offsetof(NetPacketHeader, length) == 48);

struct NetSeat {
  int32_t inUse;
  int32_t isServer;
  uint32_t address;  // 0-3: no direct address (reached through the bridge)
  int32_t id;
  char name[16];
  int32_t master;
  int32_t speedChoice;  // decision speed choice 0-4, 5 no time limit
  int32_t startValue;   // the worth the network ranking subtracts
  int32_t state;        // 0 in play, 1 out of the game, 2 left
};
static_assert(sizeof(NetSeat) == 48);
static_assert(offsetof(NetSeat, name) == 16);
static_assert(offsetof(NetSeat, state) == 44);

constexpr int NET_SEATS = 4;
constexpr int32_t NET_SEND_BUFFER_SIZE = 32768;
constexpr int32_t NET_MAX_PAYLOAD = NET_SEND_BUFFER_SIZE - 52;
constexpr int32_t SEAT_LEFT = 2;

struct PlayerDropState {
  int32_t seat;
  NetSeat seats[NET_SEATS];
  MasterRecord masters[MASTER_COUNT];
};
static_assert(sizeof(PlayerDropState) == 6980);

// ---- Seats and identity -------------------------------------------------------------------------

extern NetSeat NetSeats[NET_SEATS];
extern int32_t NetHeaderSize;
extern std::atomic<int32_t> IsNetServer;
extern int32_t OwnSeat;
extern int32_t OwnMaster;
extern uint32_t OwnAddress;
extern int32_t OwnId;
extern char OwnName[16];
extern char OwnAddressText[16];
// Member index of the room record behind each seat (-1 none) and the seat of each member.
extern int32_t SeatMember[NET_SEATS];
extern int32_t MemberSeat[NET_SEATS];

int NetSeatInUse(int seat);
int CountSeatsInUse();

// ---- Who decides for a master ---------------------------------------------------------------------
// One machine decides each master's choices and sends them; the others wait for the result. A
// human's machine decides for him, also while he is on automatic play (the other machines see a
// remote human either way, and holding Esc takes control back on his machine alone); the server
// decides for a computer master, also for one handed to the computer after its player left.
// Outside a network game this machine decides for everyone.
enum class Decider { Human, Computer, Remote };
Decider DeciderOf(int32_t master);
// This machine decides for the master (with a screen or with the computer's rules).
bool DecidesHere(int32_t master);
// This machine decides for the master with the computer's rules.
bool DecidesByComputerHere(int32_t master);

// The network seat whose machine decides for the master: the seat he sits at (also while he is on
// automatic play), else the server's (a computer master, or one whose player left); -1 none.
int32_t SeatDecidingFor(int32_t master);

// ---- The moments a message may speak for (UI thread) ---------------------------------------------
// Every machine crosses a turn's boundary at the same place of the message stream: the turn-start
// verdict (110), applied by a client and sent by the server. From there until the new turn is
// opened (its master known), the moving master's actions that arrive early are kept aside; the
// opening passes on those of the seat that decides him, in order, and drops the others.
void NoteNetTurnBoundary();
void OpenNetTurn();
// A venue visit is open from its start (before the visit's meeting) until its one result is taken
// or the turn ends; only the seat that decides the visitor may send that result.
void OpenNetVisit(int32_t group, int32_t visitor);
void CloseNetVisit(int32_t group);
// The visitor of the open visit of venue group 30-39, -1 when none is open.
int32_t OpenVisitor(int32_t group);
// A mini game of message group 1-9 (the dice gamble: group 2) runs from before the meeting that
// comes ahead of it on every machine until it ends: its plays are taken only meanwhile, from any seat
// until its players are known, then only from the seats its table lets play (and the server).
void OpenNetMiniGame(int32_t group);
void NarrowNetMiniGame(int32_t group, uint32_t seatMask);
void CloseNetMiniGame(int32_t group);
// Drops a message with its reason (a log line and the count): also for an applier's own checks of
// what depends on the running game.
void DropNetMessage(const char* why, int32_t type, int32_t seat, int32_t size);

// ---- Flags the board and the waits read --------------------------------------------------------

// The master whose player dropped while it was his turn (-1 none).
extern std::atomic<int32_t> TurnedToAiMaster;
extern int32_t NetAnswer;
extern int32_t NetChoice;
extern int32_t NetOutcome[4];
extern int32_t UseMap;
extern int32_t LastLeftMaster;

// ---- Buffers -------------------------------------------------------------------------------------

void InitNetBuffers();
void FreeNetBuffers();

// ---- Sending (every path takes the send lock around filling the buffer and the send) ------------

int SendNetMessage(int32_t type, const void* data, int32_t length);
int SendNetMessage2(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2);
int SendNetMessage3(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2, const void* p3, int32_t l3);
int SendNetMessage4(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2, const void* p3, int32_t l3,
                    const void* p4, int32_t l4);
int SendNetMessage5(int32_t type, const void* p1, int32_t l1, const void* p2, int32_t l2, const void* p3, int32_t l3,
                    const void* p4, int32_t l4, const void* p5, int32_t l5);
int SendNetMessageQuiet(int32_t type, const void* data, int32_t length);
int SendNetPacket(const void* packet, int32_t size);
int SendNetPacketQuiet(const void* packet, int32_t size);
int ServerSendToAll(const void* packet, int32_t size);
int ServerSendToAllQuiet(const void* packet, int32_t size);
int ClientSendToServer(const void* packet, int32_t size);
int ClientSendToServerQuiet(const void* packet, int32_t size);
int SendToServer(int32_t type, const void* data, int32_t length);
// The server passes a client's message on to every client, sender included, exactly as received.
int RelayToClients(const void* packet, int32_t size);
int RelayToClientsQuiet(const void* packet, int32_t size);

// ---- Receiving ---------------------------------------------------------------------------------

void NetServerReceive(int32_t connection, int32_t size, char* data);
void NetClientReceive(int32_t size, char* data);
// The one checked entry: size, header, seat binding and the type's own checks; relays and queues
// an accepted message. Returns 1 when accepted, 0 when dropped (with a log line).
int DispatchNetMessage(int32_t connection, const char* packet, int32_t size);

// ---- The UI thread's side ------------------------------------------------------------------------

// Applies every queued message in arrival order (UI thread only). Called by the input poll and
// by every wait loop.
void PumpNetMessages();
// Forgets queued messages and undelivered results (before a game and at each turn start).
void ClearNetMailbox();
// Results applied and not yet taken by a wait, by message type.
int NetResultWaiting(int32_t type);
// Takes the oldest applied result of that type; 1 when there was one. With a seat (>= 0) only an
// answer from that seat is taken, and answers of the type from other seats ahead of it are dropped:
// a wait asks one machine.
int TakeNetResult(int32_t type, int32_t fromSeat = -1);
// Marks a result of that type as applied (the appliers of the message table call it).
void PostNetResult(int32_t type);
// The same for a result that carries one word: TakeNetResult writes that result's own value into
// *slot (results of one type are taken in arrival order, each with its value and sender's seat).
void PostNetResultValue(int32_t type, int32_t value, int32_t* slot, int32_t seat = -1);

// Counts of dropped messages, for tests and the log.
int32_t NetDroppedCount();

// The per-poll work the input poll runs: keep-alive and the queued messages.
void NetPollHook();
// Installs the layer's services into the foundation's link tables and the input poll.
void InstallNetLinks();
