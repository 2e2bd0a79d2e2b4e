// What the files of the network layer share among themselves and tests look at; the board uses
// net_layer.h and net_game.h.
#pragma once

#include <cstdint>

// LR_NET_TRACE=1 logs every game message sent and applied, every sync point met and every turn
// start (not the keep-alive), to follow where the machines of a game part ways.
bool NetTraceOn();

// Counts the new servers this machine reconnected to. Announcements and reports sent to a server
// that died were lost with it: a wait that sees the count change sends its own again.
extern int32_t ServerHandOvers;

// A queued event of this machine's own (not a message): the server lost a client's connection.
constexpr int32_t kLocalDropEvent = -100;

// Copies of the own and the server's seat that the receive thread reads; refreshed by the UI
// thread whenever the seat table or the own seat changes.
void RefreshSeatCopies();
void BindSeatConnection(int32_t seat, int32_t connection);
int32_t SeatOfConnection(int32_t connection);
void QueueLocalEvent(int32_t type, int32_t seat, const void* payload, int32_t length);
void ClearNetQueue();

// The session's answer to a reconnect notice: the seat of that member when the connection may
// speak for him, else -1.
int32_t SessionBindMember(int32_t member, int32_t connection);

// The drop of a seat on the UI thread: fromServerLoss 1 when this server lost the seat's
// connection (it then tells the others with message 100).
void ApplyPlayerLeft(int32_t seat, int32_t fromServerLoss);

// Receivers of the checksum exchange (net_checksum.cpp).
int CheckMasterPacks(const char* payload, int32_t size);
int CheckCityPacks(const char* payload, int32_t size);
int CheckGeneralPacks(const char* payload, int32_t size);
void ApplyMasterPacks(int32_t seat, const char* payload, int32_t size);
void ApplyCityPacks(int32_t seat, const char* payload, int32_t size);
void ApplyGeneralPacks(int32_t seat, const char* payload, int32_t size);
void ApplyChecksumReport(int32_t seat, const char* payload, int32_t size);
// The verdict opens one pack round per table it names (masters, cities, generals); each round takes
// one pack, from the machine that sends the packs of this turn start.
void NoteVerdictPacks(const char* verdict);

// Seat bindings, read and changed under the layer's binding lock.
int32_t SeatConnectionOf(int32_t seat);
void UnbindSeat(int32_t seat);
void UnbindAllSeats();
// Whether a message of that type waits in the queue (not yet applied).
int QueuedTypeWaiting(int32_t type);
// Set while the board loop acts out a remote action: no further action is applied meanwhile.
extern int32_t RemoteActionReplaying;

// The address the game server listens on: every interface (0), or LR_NET_BIND (tests: 127.0.0.1).
uint32_t NetBindAddress();
// A wait of the session in milliseconds: the setting `name` when it holds a positive number (tests:
// LR_NET_START_WAIT, LR_NET_REJOIN_WAIT), else `fallback`.
uint64_t NetWaitMs(const char* name, uint64_t fallback);
// Every seat's decision speed at a game's start: 4, or LR_NET_DECISION_SPEED (tests; 0 to 5, where 5
// turns the decision countdowns off, for players scripted on a virtual clock).
int32_t SessionDecisionSpeed();

// The running session (net_session.cpp).
int32_t SessionRoom();
uint16_t SessionPort();
uint32_t SessionMemberAddress(int32_t member);

// ---- What the machines settle after a server hand-over (net_handover.cpp) ----------------------
// Every game message a machine sends carries its own running number (per sender seat) in the first
// reserved header word; every machine keeps its last messages sent or taken. After a hand-over each
// client offers the kept ones to the new server (4002, the whole message as payload, then 4003); the
// new server takes what it lacks and passes it on, sends each joining client what it keeps, and
// tells all with 4003 once every client has offered. A running number seen before is a repeat.
constexpr int32_t kOfferedMessage = 4002;
constexpr int32_t kOfferEnd = 4003;
// Whether messages of the type carry a running number.
bool CarriesSequence(int32_t type);
int32_t PacketSequence(const char* packet);
// Numbers and keeps a message this machine is about to send (the whole packet, header filled).
int32_t StampOwnMessage(char* packet, int32_t size, int32_t type);
// Whether a message of the seat with that running number is new here (then noted and kept); a
// message without a number always is.
bool TakeSequence(int32_t seat, int32_t seq, const char* packet, int32_t size);
void ResetHandOverState();
int32_t KeptMessageCount();
// The new server sends a client that joined (at that seat) every message it keeps from others.
void SendKeptMessagesTo(int32_t connection, int32_t seat);
// A client that joined a new server offers every message it keeps, then says it is done.
void OfferKeptMessages();
void NoteOfferEnd(int32_t seat);
void NoteSettled();
void StartSettlement();
bool AllOffersIn();
bool Settled();

// A test's hook into the server's sends to its clients, called before each client's copy (index in
// the transport's order of clients): a test kills the server there to cut a message half-way.
using NetSendCut = void (*)(const void* packet, int32_t size, int32_t index);
extern NetSendCut NetSendCutHook;
