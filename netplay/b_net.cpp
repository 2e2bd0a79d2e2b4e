// The bridge transport: direct mode over the resend layer's server and client, bridge mode as a
// client of the bridge server with its 16-byte header, both behind one send lock.
#include "netplay/b_net.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "a_lib/a_util.h"

// Carries game messages either straight over TCP or through a relay server, chosen by whether the
// member acting as server has a direct address. ReadBridgeConfig must run before an open, since it
// supplies the pairs and relay address that choice rests on. BridgeConnect and BridgeJoin save
// their arguments for a later reopen, BridgeSend routes what goes out, and the On procedures turn
// incoming events into calls of the game's callback. The connection table changes only under the
// send lock, and the game's callbacks run after these procedures have released it.
B_NET BNet;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The transport calls plain functions, so these four forward to the one global BNet; events of
// another B_NET object would arrive there too.
void DirectServerTrampoline(A_EXT_TCP_SERVER*, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
  BNet.OnDirectServer(client, size, data);
}
void DirectClientTrampoline(A_EXT_TCP_CLIENT*, int32_t size, char* data) { BNet.OnDirectClient(size, data); }
void BridgeServerTrampoline(A_EXT_TCP_CLIENT*, int32_t size, char* data) { BNet.OnBridgeServer(size, data); }
void BridgeClientTrampoline(A_EXT_TCP_CLIENT*, int32_t size, char* data) { BNet.OnBridgeClient(size, data); }

// A decimal connection number from a bounded, terminated copy of the text; -1 when it is none.
int32_t ParseNumber(const char* text, int32_t size) {
  // Holds 15 characters and the terminator: longer text is cut, and a negative size gives an empty
  // copy, which strtol rejects by leaving end at its start.
  char copy[16];
  const int32_t n = size < 15 ? (size < 0 ? 0 : size) : 15;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  char* end = nullptr;
  const long v = std::strtol(copy, &end, 10);
  // Text after the digits is ignored, so "12x" gives 12; no digits, a negative number or one above
  // 134217727 gives -1.
  if (end == copy || v < 0 || v > 0x7FFFFFF) return -1;
  return static_cast<int32_t>(v);
}

// Connections this thread's sends handed bytes to without waiting, and its depth in the send lock.
constexpr int kSentToLimit = 32;
// Kept per thread, so each thread waits only for its own sends and the list needs no lock.
thread_local int32_t SentTo[kSentToLimit];
thread_local int SentToCount = 0;
thread_local int SendLockDepth = 0;

}  // namespace

void BNetSendLock::lock() {
  mutex_.lock();
  ++SendLockDepth;
}

void BNetSendLock::unlock() {
  --SendLockDepth;
  mutex_.unlock();
  // Only the outermost release waits. When BridgeSend calls SendBridgePacket the depth is 2: the
  // inner release brings it to 1 and passes on, the outer one brings it to 0 and waits with the
  // mutex already free.
  if (SendLockDepth == 0 && SentToCount > 0) owner_->WaitForSentBytes();
}

// Each connection is listed once however many messages went to it; when 32 are listed, a further
// one is left out and not waited for.
void B_NET::NoteSentTo(int32_t target) {
  for (int i = 0; i < SentToCount; ++i)
    if (SentTo[i] == target) return;
  if (SentToCount < kSentToLimit) SentTo[SentToCount++] = target;
}

void B_NET::WaitForSentBytes() {
  int32_t targets[kSentToLimit];
  const int n = SentToCount;
  // The list is copied and emptied first, so nothing noted from here on is mixed with this wait.
  std::memcpy(targets, SentTo, sizeof(int32_t) * n);
  SentToCount = 0;
  A_EXT_TCP* tcp;
  {
    // Takes the inner mutex directly, which leaves the thread's lock depth alone and does not run
    // the waiting step of BNetSendLock::unlock.
    std::lock_guard<std::recursive_mutex> g(sendLock_.mutex_);
    tcp = tcp_;
    if (!tcp) return;
    sentWaiters_.fetch_add(1);  // the transport is not deleted until this wait has ended
  }
  // Runs without the lock so other threads can go on sending; the count raised above is what keeps
  // CloseAndWait from deleting tcp under it.
  for (int i = 0; i < n; ++i) tcp->wait_send_room(targets[i]);
  sentWaiters_.fetch_sub(1);
}

// Spreads rooms over four neighbouring ports by the room part of the number: 22 is member 2 of
// room 5, 5 & 3 is 1, so with the default base the port is 3796.
int32_t BridgePortFor(int32_t number) {
  int32_t base = BRIDGE_PORT_BASE;
  if (const char* p = std::getenv("LR_BRIDGE_PORT"); p && *p) base = std::atoi(p);
  return base + ((number >> 2) & 3);
}

void B_NET::ReadBridgeConfig(const BridgePair pairs[4], int32_t ownMember, int32_t serverIndex) {
  A_KEY_VALUE ini;
  if (ini.load("bridge.ini")) {
    char value[64];
    if (ini.get("bridge_ip", value, sizeof value)) bridgeAddress_ = a_inet_addr(value);
  } else {
    a_net_print("Cannot find bridge.ini.\n");
  }
  // Tests and trials on one machine name their own bridge.
  if (const char* ip = std::getenv("LR_BRIDGE_IP"); ip && *ip) bridgeAddress_ = a_inet_addr(ip);
  linkFlag_.store(1);
  std::memcpy(pairs_, pairs, sizeof pairs_);
  // The mask keeps both indices within the four pairs.
  ownMember_ = ownMember & 3;
  serverIndex_.store(serverIndex & 3);
}

int B_NET::IsRunning() { return tcp_ && tcp_->is_running() ? 1 : 0; }

// Creates the transport on first use and again after CloseAndWait deleted it; the lock keeps two
// threads from each creating one.
A_EXT_TCP& B_NET::Tcp() {
  std::lock_guard g(sendLock_);
  if (!tcp_) tcp_ = new A_EXT_TCP;
  return *tcp_;
}

// The caller's array must have room for 16 entries, the size of the whole table.
int32_t B_NET::Clients(BridgeClientEntry out[]) {
  std::lock_guard g(sendLock_);
  std::memcpy(out, clients_, sizeof(BridgeClientEntry) * clientCount_);
  return clientCount_;
}

int B_NET::RemoveClient(int32_t number) {
  std::lock_guard g(sendLock_);
  for (int32_t i = 0; i < clientCount_; ++i) {
    if (clients_[i].number != number) continue;
    // The last entry fills the gap, so order is not kept: removing 5 from 5, 6, 7 leaves 7, 6. The
    // result lets callers report a loss only for a connection that was still listed.
    clients_[i] = clients_[--clientCount_];
    return 1;
  }
  return 0;
}

int B_NET::BridgeConnect(int32_t ownNumber, uint32_t localAddress, uint16_t port, BNetServerProc proc,
                         int32_t timeoutUs, int32_t ringSize) {
  ownNumber_ = ownNumber;
  savedAddress_ = localAddress;
  savedPort_ = port;
  serverProc_ = proc;
  savedTimeout_ = timeoutUs;
  savedRing_ = ringSize;
  mode_ = 1;
  linkFlag_.store(0);
  {
    std::lock_guard g(sendLock_);
    clientCount_ = 0;
  }
  // The server's own address decides here, while a joining client looks at the server's address,
  // so both ends settle on the same way.
  if (!BridgeModeFor(ownMember_))
    return Tcp().start_server(localAddress, port, DirectServerTrampoline, timeoutUs, ringSize) ? 1 : 0;
  if (!Tcp().start_client(bridgeAddress_, static_cast<uint16_t>(BridgePortFor(ownNumber)), BridgeServerTrampoline,
                         timeoutUs, ringSize))
    return 0;
  // In bridge mode the server is itself a client of the relay and registers under its own number.
  // Success means the packet was handed over; no answer is awaited.
  return SendBridgePacket(BRIDGE_REGISTER, ownNumber, nullptr, 0, 0);
}

int B_NET::BridgeJoin(int32_t ownNumber, uint32_t serverAddress, uint16_t port, BNetClientProc proc, int32_t timeoutUs,
                      int32_t ringSize) {
  ownNumber_ = ownNumber;
  savedAddress_ = serverAddress;
  savedPort_ = port;
  clientProc_ = proc;
  savedTimeout_ = timeoutUs;
  savedRing_ = ringSize;
  mode_ = 0;
  joinState_.store(0);
  // Cleared before the connection opens, because the receive thread may set it as soon as an
  // answer arrives.
  serverExists_.store(0);
  linkFlag_.store(0);
  if (!BridgeModeFor(ServerIndex()))
    return Tcp().start_client(serverAddress, port, DirectClientTrampoline, timeoutUs, ringSize) ? 1 : 0;
  if (!Tcp().start_client(bridgeAddress_, static_cast<uint16_t>(BridgePortFor(ownNumber)), BridgeClientTrampoline,
                         timeoutUs, ringSize))
    return 0;
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%d", ownNumber);
  // Registers up to twenty times, one second apart, looking for the answer half a second after
  // each send.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // The whole text travels (16 + its length), so the bridge can read the number.
    if (!SendBridgePacket(BRIDGE_REGISTER, ServerNumber(), text, n, 0)) {
      CloseAndWait();
      return 0;
    }
    Sleep(500);
    if (serverExists_.load()) break;
    Sleep(500);
  }
  // A late answer gets up to five more seconds, so a join without one gives up after about 25
  // seconds of sleeping.
  for (int waited = 0; waited < 5000 && !serverExists_.load(); waited += 50) Sleep(50);
  if (serverExists_.load()) {
    joinState_.store(2);
    return 1;
  }
  // The offline notice needs the open transport, so it goes out before CloseAndWait deletes it.
  BridgeClose();
  CloseAndWait();
  return 0;
}

int B_NET::SendBridgePacket(int32_t type, int32_t target, const void* payload, int32_t size, int compressed) {
  // One buffer per thread, since the packet is built before the lock is taken. Callers must keep
  // size within BRIDGE_SEND_LIMIT.
  static thread_local char packet[sizeof(BridgeHeader) + BRIDGE_SEND_LIMIT];
  BridgeHeader h{type, ownNumber_, target, compressed};
  std::memcpy(packet, &h, sizeof h);
  if (size > 0) std::memcpy(packet + sizeof h, payload, size);
  std::lock_guard g(sendLock_);
  // The relay is this end's only peer, hence connection 0; the real target travels in the header.
  if (!tcp_ || !tcp_->send(0, packet, static_cast<int32_t>(sizeof h) + size, 0, false)) return 0;
  NoteSentTo(0);
  return 1;
}

int B_NET::BridgeSend(int32_t target, const void* data, int32_t size, int compressAllowed) {
  if (size >= BRIDGE_SEND_LIMIT || size < 0) {
    a_net_print(" [send error!! data size too big]\n");
    return 0;
  }
  // Held from the choice of mode to the handover, so the transport cannot be deleted in between.
  std::lock_guard g(sendLock_);
  const bool bridge = mode_ == 1 ? BridgeModeFor(ownMember_) : BridgeModeFor(ServerIndex());
  if (!bridge) {
    if (!tcp_ || !tcp_->send(target, data, size, compressAllowed, false)) return 0;
    NoteSentTo(target);
    return 1;
  }
  // A client talks only to the server, so whatever target the caller gave is replaced.
  if (mode_ == 0) target = ServerNumber();
  if (compressAllowed) {
    static thread_local unsigned char packed[BRIDGE_SEND_LIMIT + 1024];
    unsigned long packedSize = sizeof packed;
    // The packed form is used only when it saves more than 16 bytes: 1000 bytes packed to 983 go
    // compressed, packed to 984 they go plain. A failed compression also falls through to the
    // plain send.
    if (a_compress(packed, &packedSize, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size), 1) ==
            0 &&
        static_cast<int32_t>(packedSize) + 16 < size)
      return SendBridgePacket(BRIDGE_DATA, target, packed, static_cast<int32_t>(packedSize), 1);
  }
  return SendBridgePacket(BRIDGE_DATA, target, data, size, 0);
}

void B_NET::BridgeClose() {
  linkFlag_.store(1);
  {
    // The block ends the hold before the close below, so when it is the outermost one, its release
    // waits for the notices to be taken while the connection is still open.
    std::lock_guard g(sendLock_);
    const bool bridge = mode_ == 1 ? BridgeModeFor(ownMember_) : BridgeModeFor(ServerIndex());
    if (bridge && IsRunning()) {
      if (mode_ == 0) {
        SendBridgePacket(BRIDGE_OFFLINE, ServerNumber(), nullptr, 0, 0);
      } else {
        // A packet names a single target, so the server tells each client separately.
        for (int32_t i = 0; i < clientCount_; ++i) SendBridgePacket(BRIDGE_OFFLINE, clients_[i].number, nullptr, 0, 0);
      }
    }
  }
  if (tcp_) tcp_->close();
}

void B_NET::Shutdown() {
  BridgeClose();
  CloseAndWait();
}

void B_NET::CloseAndWait() {
  if (!tcp_) return;
  tcp_->close();
  // Waited for before taking the send lock: the receive procedures take that lock themselves, and
  // holding it here could leave both sides waiting for each other.
  tcp_->wait_thread_end();
  // A fresh object for every open: the old one's buffers are given back now, not at exit.
  std::lock_guard g(sendLock_);
  // A thread waiting for its sent bytes sees the connection closed and leaves; no other starts
  // while the lock is held.
  while (sentWaiters_.load() != 0) Sleep(1);
  delete tcp_;
  tcp_ = nullptr;
  clientCount_ = 0;
}

int B_NET::BridgeReconnect() {
  if (linkFlag_.load()) return 1;
  BridgeClose();
  CloseAndWait();
  int ok;
  // The mode, saved arguments and callback of the last open are still in place, so the same role
  // is opened again.
  if (mode_ == 1) {
    ok = BridgeConnect(ownNumber_, savedAddress_, savedPort_, serverProc_, savedTimeout_, savedRing_);
    a_net_print(ok ? "Server Reconnect Success!!!\n" : "Server Reconnect Fail!!!\n");
  } else {
    ok = BridgeJoin(ownNumber_, savedAddress_, savedPort_, clientProc_, savedTimeout_, savedRing_);
    a_net_print(ok ? "Client Reconnect Success!!!\n" : "Client Reconnect Fail!!!\n");
  }
  if (ok) linkFlag_.store(1);
  return ok;
}

// ---- Receive procedures ----------------------------------------------------------------------------

void B_NET::OnDirectServer(A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
  if (!client) return;
  if (size == A_NET_NEW_CLIENT) {
    {
      std::lock_guard g(sendLock_);
      if (clientCount_ < 16) clients_[clientCount_++] = {client->socket, client->addr};
    }
    if (serverProc_) serverProc_(client->socket, size, data);
    return;
  }
  if (size == A_NET_OFFLINE) {
    // The table changes under the lock; the game hears of it after the lock is released.
    if (RemoveClient(client->socket) && serverProc_) serverProc_(client->socket, size, data);
    return;
  }
  if (size > 0 && serverProc_) serverProc_(client->socket, size, data);
}

void B_NET::OnDirectClient(int32_t size, char* data) {
  // Lowered before the callback, so the game already sees the link as down when it hears of the
  // loss.
  if (size == A_NET_OFFLINE) linkFlag_.store(0);
  if (clientProc_ && (size > 0 || size == A_NET_OFFLINE)) clientProc_(size, data);
}

// Expects at least a full header. A plain payload is returned in place inside the packet, an
// unpacked one in the shared unpack_ buffer, which the next compressed packet overwrites; the
// receiver must use or copy it during the callback.
char* B_NET::UnwrapBridgePacket(int32_t size, char* packet, int32_t* outSize) {
  BridgeHeader h;
  std::memcpy(&h, packet, sizeof h);
  if (!h.compressed) {
    *outSize = size - static_cast<int32_t>(sizeof h);
    return packet + sizeof h;
  }
  // Goes in as the room in unpack_ and comes back as the unpacked length.
  unsigned long n = sizeof unpack_;
  if (a_uncompress(reinterpret_cast<unsigned char*>(unpack_), &n, reinterpret_cast<unsigned char*>(packet + sizeof h),
                   static_cast<unsigned long>(size - static_cast<int32_t>(sizeof h))) != 0 ||
      n == 0) {
    a_net_print("bridge packet could not be unpacked\n");
    return nullptr;
  }
  *outSize = static_cast<int32_t>(n);
  return unpack_;
}

void B_NET::OnBridgeServer(int32_t size, char* packet) {
  if (size == A_NET_OFFLINE) {
    linkFlag_.store(0);
    // Losing the relay means losing every client. Entries are taken out one at a time, so each
    // loss is reported once and the callback runs without the lock.
    for (;;) {
      int32_t number;
      {
        std::lock_guard g(sendLock_);
        if (clientCount_ == 0) break;
        number = clients_[0].number;
        clients_[0] = clients_[--clientCount_];
      }
      if (serverProc_) serverProc_(number, A_NET_OFFLINE, nullptr);
    }
    return;
  }
  if (size <= 0) return;
  if (size < static_cast<int32_t>(sizeof(BridgeHeader))) {
    a_net_print("bridge_proc packet error!\n");
    return;
  }
  BridgeHeader h;
  std::memcpy(&h, packet, sizeof h);
  if (h.type == BRIDGE_NEW_CLIENT) {
    const int32_t number = ParseNumber(packet + sizeof h, size - static_cast<int32_t>(sizeof h));
    // Stays -1 unless the number belongs to one of the four stored pairs, which turns strangers
    // away below.
    int32_t address = -1;
    for (const BridgePair& p : pairs_)
      if (p.number == number) address = p.address;
    {
      std::lock_guard g(sendLock_);
      if (number < 0 || address == -1 || clientCount_ >= BRIDGE_MAX_CLIENTS) return;
      // A joining client may register several times, so a number already listed is ignored and the
      // game hears of it once.
      for (int32_t i = 0; i < clientCount_; ++i)
        if (clients_[i].number == number) return;
      clients_[clientCount_++] = {number, address};
    }
    if (serverProc_) serverProc_(number, A_NET_NEW_CLIENT, nullptr);
    return;
  }
  // Handled before the payload check below, because this notice is a bare header.
  if (h.type == BRIDGE_OFFLINE) {
    if (RemoveClient(h.sender) && serverProc_) serverProc_(h.sender, A_NET_OFFLINE, nullptr);
    return;
  }
  if (size <= static_cast<int32_t>(sizeof h)) {
    a_net_print("bridge_proc packet error!\n");
    return;
  }
  bool known = false;
  {
    std::lock_guard g(sendLock_);
    for (int32_t i = 0; i < clientCount_; ++i) known = known || clients_[i].number == h.sender;
  }
  if (!known) return;  // not a connection of this game
  int32_t n = 0;
  char* payload = UnwrapBridgePacket(size, packet, &n);
  if (payload && serverProc_) serverProc_(h.sender, n, payload);
}

void B_NET::OnBridgeClient(int32_t size, char* packet) {
  if (size == A_NET_IDLE) return;
  if (size == A_NET_OFFLINE) {
    linkFlag_.store(0);
    if (clientProc_) clientProc_(A_NET_OFFLINE, nullptr);
    return;
  }
  if (size <= 0) return;
  if (size < static_cast<int32_t>(sizeof(BridgeHeader))) {
    a_net_print("bridge_client_proc packet error!\n");
    return;
  }
  BridgeHeader h;
  std::memcpy(&h, packet, sizeof h);
  switch (h.type) {
    case BRIDGE_SERVER_EXISTS:
      serverExists_.store(1);
      return;
    case BRIDGE_NO_SERVER:
      // The exchange reports the loss once. While BridgeJoin is still waiting the flag is 0, so
      // this answer is ignored and the join keeps trying.
      if (serverExists_.exchange(0)) {
        if (clientProc_) clientProc_(A_NET_OFFLINE, nullptr);
        BridgeClose();
      }
      return;
    case BRIDGE_OFFLINE:
    case BRIDGE_KICKED:
      // Only closes: waiting for the threads from a receive procedure would mean waiting for
      // itself. BridgeClose sets linkFlag_ to 1, so the 0 must come after it or BridgeReconnect
      // would return at once.
      BridgeClose();
      linkFlag_.store(0);
      if (clientProc_) clientProc_(A_NET_OFFLINE, nullptr);
      return;
    // Every other type is taken as data and needs a payload behind the header.
    default:
      break;
  }
  if (size <= static_cast<int32_t>(sizeof h)) {
    a_net_print("bridge_client_proc packet error!\n");
    return;
  }
  int32_t n = 0;
  char* payload = UnwrapBridgePacket(size, packet, &n);
  if (payload && clientProc_) clientProc_(n, payload);
}
