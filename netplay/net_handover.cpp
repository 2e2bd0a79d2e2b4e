// What the machines left after a server died settle before they go on. A server can die half-way
// through passing a message on (one client has it, another not), or after a client's message
// reached it and before it passed it on at all (the sender applied it, nobody else did). So every
// game message carries its sender's own running number, every machine keeps the last messages it
// sent or took, and after a hand-over each client offers its kept messages to the new server, which
// takes and passes on what it lacks and sends each client what it has; the running numbers let
// every machine take each message once.
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "a_lib/a_util.h"
#include "netplay/b_net.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"

NetSendCut NetSendCutHook = nullptr;

namespace {

// Several turns of messages, meetings included; a hand-over needs only the last few.
constexpr size_t kKeptMessages = 96;
constexpr int32_t kSequenceAt = 12;  // the first reserved header word
constexpr int32_t kSeatAt = 44;

int32_t PacketSeat(const std::vector<char>& p) {
  int32_t v;
  std::memcpy(&v, p.data() + kSeatAt, 4);
  return v;
}

std::mutex KeptLock;
std::deque<std::vector<char>> Kept;
int32_t OwnSequence = 0;              // UI thread (under the send lock)
int32_t LastSequence[NET_SEATS] = {};  // per sender seat, under KeptLock
std::atomic<int32_t> OfferEnded[NET_SEATS];
std::atomic<int32_t> SettledFlag{0};

void KeepLocked(const char* packet, int32_t size) {
  Kept.emplace_back(packet, packet + size);
  while (Kept.size() > kKeptMessages) Kept.pop_front();
}

}  // namespace

bool CarriesSequence(int32_t type) {
  // The checksum report goes to the server alone; the keep-alive and the layer's own notices carry
  // nothing to settle. A meeting's acknowledgement does: a machine that passed a meeting while its
  // acknowledgement died with the old server would leave the others waiting there.
  return type != 116 && type != 160 && type < 4000;
}

int32_t PacketSequence(const char* packet) {
  int32_t v;
  std::memcpy(&v, packet + kSequenceAt, 4);
  return v;
}

int32_t StampOwnMessage(char* packet, int32_t size, int32_t type) {
  if (!CarriesSequence(type) || OwnSeat < 0 || OwnSeat >= NET_SEATS) return 0;
  std::lock_guard<std::mutex> g(KeptLock);
  const int32_t seq = ++OwnSequence;
  std::memcpy(packet + kSequenceAt, &seq, 4);
  LastSequence[OwnSeat] = seq;
  KeepLocked(packet, size);
  return seq;
}

bool TakeSequence(int32_t seat, int32_t seq, const char* packet, int32_t size) {
  if (seq <= 0 || seat < 0 || seat >= NET_SEATS) return true;  // a sender that numbers nothing
  std::lock_guard<std::mutex> g(KeptLock);
  if (seq <= LastSequence[seat]) return false;
  if (seq != LastSequence[seat] + 1 && LastSequence[seat] != 0)
    a_log("[net] seat %d: messages %d-%d never arrived", seat, LastSequence[seat] + 1, seq - 1);
  LastSequence[seat] = seq;
  KeepLocked(packet, size);
  return true;
}

void ResetHandOverState() {
  std::lock_guard<std::mutex> g(KeptLock);
  Kept.clear();
  OwnSequence = 0;
  std::fill(std::begin(LastSequence), std::end(LastSequence), 0);
  for (auto& e : OfferEnded) e.store(0);
  SettledFlag.store(0);
}

int32_t KeptMessageCount() {
  std::lock_guard<std::mutex> g(KeptLock);
  return static_cast<int32_t>(Kept.size());
}

void SendKeptMessagesTo(int32_t connection, int32_t seat) {
  std::lock_guard s(BNet.SendLock());
  std::deque<std::vector<char>> copy;
  {
    std::lock_guard<std::mutex> g(KeptLock);
    copy = Kept;
  }
  for (const std::vector<char>& p : copy)
    if (PacketSeat(p) != seat) BNet.BridgeSend(connection, p.data(), static_cast<int32_t>(p.size()), 1);
}

void OfferKeptMessages() {
  std::deque<std::vector<char>> copy;
  {
    std::lock_guard<std::mutex> g(KeptLock);
    copy = Kept;
  }
  // A seat still in play offers its own messages itself; the old server's are offered by everyone.
  int32_t count = 0;
  for (const std::vector<char>& p : copy) {
    const int32_t seat = PacketSeat(p);
    if (seat != OwnSeat && NetSeatInUse(seat)) continue;
    SendToServer(kOfferedMessage, p.data(), static_cast<int32_t>(p.size()));
    ++count;
  }
  SendToServer(kOfferEnd, &count, 4);
}

void NoteOfferEnd(int32_t seat) {
  if (seat >= 0 && seat < NET_SEATS) OfferEnded[seat].store(1);
}

void NoteSettled() { SettledFlag.store(1); }

void StartSettlement() {
  for (auto& e : OfferEnded) e.store(0);
  SettledFlag.store(0);
}

bool AllOffersIn() {
  for (int s = 0; s < NET_SEATS; ++s)
    if (NetSeats[s].inUse && s != OwnSeat && !OfferEnded[s].load()) return false;
  return true;
}

bool Settled() { return SettledFlag.load() != 0; }
