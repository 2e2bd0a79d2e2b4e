// The transport under the game messages: a direct TCP link to the machine acting as server, or a
// relay through a bridge server by connection number when that machine has no direct address.
// Both ways offer the same operations and hand each whole message to the layer's receive
// procedures with a connection number (the socket in direct mode, the bridge number otherwise).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "A_NET/a_net.h"

// 16 bytes in front of every packet exchanged with the bridge server.
struct BridgeHeader {
  int32_t type;
  int32_t sender;
  int32_t target;
  int32_t compressed;
};
static_assert(sizeof(BridgeHeader) == 16);

constexpr int32_t BRIDGE_REGISTER = 1;
constexpr int32_t BRIDGE_DATA = 3;
constexpr int32_t BRIDGE_NEW_CLIENT = 4;
constexpr int32_t BRIDGE_KICKED = 6;
constexpr int32_t BRIDGE_OFFLINE = 8;
constexpr int32_t BRIDGE_NO_SERVER = 97;
constexpr int32_t BRIDGE_SERVER_EXISTS = 99;

constexpr int32_t GAME_PORT = 3794;
constexpr int32_t BRIDGE_PORT_BASE = 3795;
// Messages of this size or more are refused; a received bridge payload unpacks into this much.
constexpr int32_t BRIDGE_SEND_LIMIT = 102301;
constexpr int32_t BRIDGE_UNPACK_SIZE = 102400;
constexpr int32_t BRIDGE_MAX_CLIENTS = 3;

// One room member: its address (0-3: no direct address, reached through the bridge) and its
// connection number (member index + 4 x room number).
struct BridgePair {
  int32_t address;
  int32_t number;
};

// A connection of the server side: the socket (direct) or connection number (bridge), and the
// peer's address.
struct BridgeClientEntry {
  int32_t number;
  int32_t address;
};

// Events use the base library's codes: -1 connection lost, -2 new connection; positive sizes carry
// one message.
using BNetServerProc = void (*)(int32_t connection, int32_t size, char* data);
using BNetClientProc = void (*)(int32_t size, char* data);

class B_NET;

// The transport's send lock: a recursive mutex that also notes, per thread, the connections a send
// under it handed bytes to without waiting for them to be taken. When the thread's outermost hold
// ends, it waits for those connections as a blocking send would (a slow one for at most the send
// time-out), holding no lock: the receive thread's relays never wait behind one slow client.
class BNetSendLock {
 public:
  explicit BNetSendLock(B_NET* owner) : owner_(owner) {}
  void lock();
  void unlock();

 private:
  friend class B_NET;
  B_NET* owner_;
  std::recursive_mutex mutex_;
};

inline int32_t BridgeConnectionNumber(int32_t member, int32_t room) { return member + 4 * room; }
// The bridge port of a connection number; the base may be moved by a setting (LR_BRIDGE_PORT).
int32_t BridgePortFor(int32_t number);
inline bool IsDirectAddress(uint32_t address) { return address > 3; }

class B_NET {
 public:
  // Reads "bridge.ini" (key bridge_ip) and keeps the members' pairs and the two indices.
  void ReadBridgeConfig(const BridgePair pairs[4], int32_t ownMember, int32_t serverIndex);
  // Opens as the game server on the address and port; 1 on success.
  int BridgeConnect(int32_t ownNumber, uint32_t localAddress, uint16_t port, BNetServerProc proc, int32_t timeoutUs,
                    int32_t ringSize);
  // Joins the game server; 1 on success.
  int BridgeJoin(int32_t ownNumber, uint32_t serverAddress, uint16_t port, BNetClientProc proc, int32_t timeoutUs,
                 int32_t ringSize);
  // One message to a connection (server) or to the server (client, target ignored in direct mode).
  int BridgeSend(int32_t target, const void* data, int32_t size, int compressAllowed);
  void BridgeClose();
  // Closes and waits for the transport's threads (not from a receive procedure).
  void Shutdown();
  // Opens again with the saved parameters when the link was lost; 1 when the link is up.
  int BridgeReconnect();

  int IsRunning();
  int32_t Mode() const { return mode_; }
  int32_t ServerIndex() const { return serverIndex_.load(); }
  void SetServerIndex(int32_t i) { serverIndex_.store(i); }
  int32_t OwnMember() const { return ownMember_; }
  int32_t ServerNumber() const { return pairs_[ServerIndex() & 3].number; }
  int32_t LinkFlag() const { return linkFlag_.load(); }
  const BridgePair& Pair(int32_t member) const { return pairs_[member & 3]; }
  uint32_t BridgeAddress() const { return bridgeAddress_; }
  uint16_t BoundPort() { return tcp_ ? tcp_->server().port() : 0; }
  // A copy of the server side's connection table, taken under the send lock.
  int32_t Clients(BridgeClientEntry out[BRIDGE_MAX_CLIENTS + 13]);
  // The send lock: building a message in the one send buffer and handing it over is one
  // critical section for every thread (the layer takes it around its own sends too).
  BNetSendLock& SendLock() { return sendLock_; }
  // Waits for the connections this thread's sends left bytes with (BNetSendLock, once released).
  void WaitForSentBytes();

  // Receive procedures of the underlying object (public for the trampolines only).
  void OnDirectServer(A_TCP_CLIENT_ENTRY* client, int32_t size, char* data);
  void OnDirectClient(int32_t size, char* data);
  void OnBridgeServer(int32_t size, char* data);  // bridge_proc
  void OnBridgeClient(int32_t size, char* data);  // bridge_client_proc

 private:
  bool BridgeModeFor(int32_t member) const { return !IsDirectAddress(static_cast<uint32_t>(pairs_[member & 3].address)); }
  // Notes a connection a send of this thread handed bytes to without waiting.
  static void NoteSentTo(int32_t target);
  int SendBridgePacket(int32_t type, int32_t target, const void* payload, int32_t size, int compressed);
  // Removes a connection; 1 when it was in the table.
  int RemoveClient(int32_t number);
  // The payload behind a bridge header, unpacked when flagged; null when the packet is refused.
  char* UnwrapBridgePacket(int32_t size, char* packet, int32_t* outSize);
  void CloseAndWait();

  A_EXT_TCP& Tcp();

  A_EXT_TCP* tcp_ = nullptr;
  BNetSendLock sendLock_{this};
  std::atomic<int32_t> sentWaiters_{0};  // threads in WaitForSentBytes: the transport stays
  BridgeClientEntry clients_[16] = {};
  int32_t clientCount_ = 0;
  int32_t mode_ = 0;  // 1 opened as server
  int32_t ownNumber_ = 0;
  uint32_t savedAddress_ = 0;
  uint16_t savedPort_ = 0;
  int32_t savedTimeout_ = 0, savedRing_ = 0;
  BNetServerProc serverProc_ = nullptr;
  BNetClientProc clientProc_ = nullptr;
  BridgePair pairs_[4] = {};
  int32_t ownMember_ = 0;
  std::atomic<int32_t> serverIndex_{0};
  std::atomic<int32_t> linkFlag_{1};
  std::atomic<int32_t> joinState_{0};
  std::atomic<int32_t> serverExists_{0};
  uint32_t bridgeAddress_ = 0;
  char unpack_[BRIDGE_UNPACK_SIZE];
};

extern B_NET BNet;
