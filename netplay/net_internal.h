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

// Seat bindings, read and changed under the layer's binding lock.
int32_t SeatConnectionOf(int32_t seat);
void UnbindSeat(int32_t seat);
void UnbindAllSeats();
// Whether a message of that type waits in the queue (not yet applied).
int QueuedTypeWaiting(int32_t type);
// Set while the board loop acts out a remote action: no further action is applied meanwhile.
extern int32_t RemoteActionReplaying;

// The running session (net_session.cpp).
int32_t SessionRoom();
uint16_t SessionPort();
uint32_t SessionMemberAddress(int32_t member);
