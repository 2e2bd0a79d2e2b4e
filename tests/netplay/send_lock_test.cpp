// The game server's sends to a client that reads nothing: a user thread sending to every client
// until the slow one's socket holds no more (loopback takes some 3 MB) and more than a send may leave
// behind is waiting for it, waits for the slow one holding no lock, so the receive thread's relays between the other
// clients keep arriving while it waits; the slow client is given up after the send time-out. Shown by
// the order of events (a relay came while the waiting send had not returned), not by how fast.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "netplay/b_net.h"
#include "netplay/net_layer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a loaded machine still relays many notes while the send waits.
constexpr int32_t kSendTimeoutMs = 8000;
constexpr int kBigLimit = 80;  // messages of 100,000 bytes at most

std::atomic<int32_t> Offline{0};
std::atomic<int32_t> NewClients{0};
// The user thread's sends to every client: those returned, and whether it has stopped sending.
std::atomic<int> BigSent{0};
std::atomic<bool> UserDone{false};

// The server relays whatever a client sends to every client, on its receive thread, as the game does.
void ServerProc(int32_t, int32_t size, char* data) {
  if (size == -1) ++Offline;
  if (size == -2) ++NewClients;
  if (size > 0) RelayToClients(data, size);
}

// What stood when a relayed note arrived: which of the user thread's sends was under way.
struct Arrival {
  int32_t note;
  int sendsReturned;
  bool userDone;
  int32_t offline;
};

// An honest client: notes what stood when each relayed note (a 4-byte number) arrived.
struct Listener {
  A_EXT_TCP tcp;
  std::mutex lock;
  std::vector<Arrival> notes;
  std::atomic<int64_t> bigBytes{0};
};
Listener* Listeners[2] = {};

template <int I>
void ListenerProc(A_EXT_TCP_CLIENT*, int32_t size, char* data) {
  Listener& l = *Listeners[I];
  if (size == 4) {
    int32_t n;
    std::memcpy(&n, data, 4);
    std::lock_guard<std::mutex> g(l.lock);
    l.notes.push_back({n, BigSent.load(), UserDone.load(), Offline.load()});
  } else if (size > 0) {
    l.bigBytes += size;
  }
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

TEST(SendLock, ASlowClientHoldsNeitherTheRelaysNorTheOtherClients) {
  setenv("LR_NET_SEND_TIMEOUT", std::to_string(kSendTimeoutMs).c_str(), 1);  // sooner than in a game
  const uint32_t loopback = a_inet_addr("127.0.0.1");
  BridgePair pairs[4] = {{static_cast<int32_t>(loopback), 0}, {static_cast<int32_t>(loopback), 1},
                         {static_cast<int32_t>(loopback), 2}, {static_cast<int32_t>(loopback), 3}};
  BNet.ReadBridgeConfig(pairs, 0, 0);
  ASSERT_EQ(BNet.BridgeConnect(0, loopback, 0, ServerProc, 2000, 1024000), 1);
  IsNetServer.store(1);
  const uint16_t port = BNet.BoundPort();

  Listener a, b;
  Listeners[0] = &a;
  Listeners[1] = &b;
  ASSERT_EQ(a.tcp.start_client(loopback, port, ListenerProc<0>, 2000, 1024000), 1);
  ASSERT_EQ(b.tcp.start_client(loopback, port, ListenerProc<1>, 2000, 1024000), 1);
  // The slow one: a small receive buffer, and it never reads.
  const int slow = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(slow, 0);
  const int small = 4096;
  setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = loopback;
  ASSERT_EQ(connect(slow, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ASSERT_TRUE(WaitUntil([] { return NewClients.load() == 3; }, 5000));

  // The user thread: 100,000 bytes to every client at a time, in messages that do not pack smaller,
  // until a send has waited for the slow client.
  Clock::duration sendTime{};
  std::thread user([&] {
    std::mt19937 rng(7);
    std::vector<char> bytes(100000);
    while (BigSent < kBigLimit && sendTime < std::chrono::milliseconds(kSendTimeoutMs / 2)) {
      for (char& c : bytes) c = static_cast<char>(rng());
      const auto start = Clock::now();
      ServerSendToAll(bytes.data(), static_cast<int32_t>(bytes.size()));
      sendTime = Clock::now() - start;
      ++BigSent;
    }
    UserDone = true;
  });

  // Once the slow client's socket is full, client a sends a note every 20 ms until the user thread
  // has stopped; the server relays each to a and b.
  ASSERT_TRUE(WaitUntil([&] { return BigSent.load() >= 25 || UserDone.load(); }, 20000));
  int32_t notes = 0;
  for (; notes < 2000 && !UserDone.load(); ++notes) {
    ASSERT_EQ(a.tcp.send(0, &notes, 4, 0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  user.join();
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> g(b.lock);
    return b.notes.size() == static_cast<size_t>(notes);
  }, 30000));

  // The user thread did wait for the slow client (its last send was held back), and gave it up.
  const int big = BigSent.load();
  std::printf("%d sends of 100,000 bytes to every client; the last waited %.2f s\n", big,
              std::chrono::duration<double>(sendTime).count());
  EXPECT_GE(sendTime, std::chrono::milliseconds(kSendTimeoutMs / 2));
  EXPECT_TRUE(WaitUntil([] { return Offline.load() == 1; }, 30000));
  // Both honest clients have every byte, every note came in order, and relays kept coming while
  // the last send waited: notes arrived before it returned and before the slow client was given up.
  // Had the wait held the relays, they would all have come after.
  EXPECT_TRUE(WaitUntil([&] { return a.bigBytes.load() == big * 100000LL && b.bigBytes.load() == big * 100000LL; }, 30000));
  {
    std::lock_guard<std::mutex> g(b.lock);
    int duringWait = 0;
    for (size_t i = 0; i < b.notes.size(); ++i) {
      const Arrival& got = b.notes[i];
      EXPECT_EQ(got.note, static_cast<int32_t>(i));
      if (got.sendsReturned == big - 1 && !got.userDone && got.offline == 0) ++duringWait;
    }
    std::printf("%d notes relayed, %d of them while the last send waited\n", notes, duringWait);
    EXPECT_GE(duringWait, 10);
  }

  close(slow);
  a.tcp.close();
  b.tcp.close();
  a.tcp.wait_thread_end();
  b.tcp.wait_thread_end();
  BNet.Shutdown();
  IsNetServer.store(0);
  unsetenv("LR_NET_SEND_TIMEOUT");
}

}  // namespace
