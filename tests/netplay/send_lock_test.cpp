// The game server's sends to a client that reads nothing: a user thread sending to every client
// until the slow one's socket holds no more (loopback takes some 3 MB) and more than a send may leave
// behind is waiting for it, waits for the slow one holding no lock, so the receive thread's relays between the other
// clients keep arriving at once; the slow client is given up after the send time-out.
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

constexpr int32_t kSendTimeoutMs = 2000;
constexpr int kBigLimit = 80;  // messages of 100,000 bytes at most

std::atomic<int32_t> Offline{0};
std::atomic<int32_t> NewClients{0};

// The server relays whatever a client sends to every client, on its receive thread, as the game does.
void ServerProc(int32_t, int32_t size, char* data) {
  if (size == -1) ++Offline;
  if (size == -2) ++NewClients;
  if (size > 0) RelayToClients(data, size);
}

// An honest client: notes when each relayed note (a 4-byte number) arrives.
struct Listener {
  A_EXT_TCP tcp;
  std::mutex lock;
  std::vector<std::pair<int32_t, Clock::time_point>> notes;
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
    l.notes.emplace_back(n, Clock::now());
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
  setenv("LR_NET_SEND_TIMEOUT", "2000", 1);  // the slow client is given up sooner than in a game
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
  std::atomic<bool> sent{false};
  Clock::duration sendTime{};
  std::atomic<int> big{0};
  std::thread user([&] {
    std::mt19937 rng(7);
    std::vector<char> bytes(100000);
    while (big < kBigLimit && sendTime < std::chrono::milliseconds(kSendTimeoutMs / 2)) {
      for (char& c : bytes) c = static_cast<char>(rng());
      const auto start = Clock::now();
      ServerSendToAll(bytes.data(), static_cast<int32_t>(bytes.size()));
      sendTime = Clock::now() - start;
      ++big;
    }
    sent = true;
  });

  // Once the slow client's socket is full, client a sends a note every 20 ms; the server relays each to a and b.
  ASSERT_TRUE(WaitUntil([&] { return big.load() >= 25 || sent.load(); }, 20000));
  std::vector<Clock::time_point> sentAt;
  for (int32_t n = 0; n < 200 && !sent.load(); ++n) {
    sentAt.push_back(Clock::now());
    ASSERT_EQ(a.tcp.send(0, &n, 4, 0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  user.join();
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> g(b.lock);
    return b.notes.size() == sentAt.size();
  }, 5000));

  // The user thread did wait for the slow client (its sends were held back), and gave it up.
  std::printf("%d sends of 100,000 bytes to every client; the last waited %.2f s\n", big.load(),
              std::chrono::duration<double>(sendTime).count());
  EXPECT_GE(sendTime, std::chrono::milliseconds(kSendTimeoutMs / 2));
  EXPECT_TRUE(WaitUntil([] { return Offline.load() == 1; }, 5000));
  // Both honest clients have every byte, and every relay came within 200 ms of its note.
  EXPECT_TRUE(WaitUntil([&] { return a.bigBytes.load() == big.load() * 100000 && b.bigBytes.load() == big.load() * 100000; }, 5000));
  ASSERT_GE(sentAt.size(), 10u);
  {
    std::lock_guard<std::mutex> g(b.lock);
    for (const auto& [n, at] : b.notes) {
      ASSERT_GE(n, 0);
      ASSERT_LT(static_cast<size_t>(n), sentAt.size());
      EXPECT_LT(at - sentAt[n], std::chrono::milliseconds(200)) << "note " << n;
    }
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
