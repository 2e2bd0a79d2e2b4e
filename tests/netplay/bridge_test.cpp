// The bridge transport against the test bridge server over loopback: connection numbers and
// ports, registering and joining, compression only when it saves, repeated new-client notices,
// off-line notices, and the size limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "a_lib/a_util.h"
#include "netplay/b_net.h"
#include "support/test_support.h"
#include "test_bridge.h"
#include "platform/platform.h"

namespace {

struct Event {
  int32_t connection;
  int32_t size;
  std::vector<char> data;
};
std::mutex EventLock;
std::vector<Event> Events;

void ServerProc(int32_t connection, int32_t size, char* data) {
  std::lock_guard<std::mutex> g(EventLock);
  Events.push_back({connection, size, size > 0 ? std::vector<char>(data, data + size) : std::vector<char>()});
}
void ClientProc(int32_t size, char* data) { ServerProc(-99, size, data); }

// Waits (bounded) until an event matches.
bool WaitFor(std::function<bool(const Event&)> match, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 5) {
    {
      std::lock_guard<std::mutex> g(EventLock);
      for (const Event& e : Events)
        if (match(e)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A raw peer of the bridge: what another machine's transport would send and receive.
struct RawPeer {
  A_EXT_TCP tcp;
  static std::mutex lock;
  static std::vector<std::vector<char>> received;
  static void Proc(A_EXT_TCP_CLIENT*, int32_t size, char* data) {
    if (size <= 0) return;
    std::lock_guard<std::mutex> g(lock);
    received.emplace_back(data, data + size);
  }
  int Start(uint16_t port) { return tcp.start_client(a_inet_addr("127.0.0.1"), port, Proc, 1000000, 1024000); }
  void Send(int32_t type, int32_t sender, int32_t target, const std::string& payload, int32_t compressed = 0) {
    std::vector<char> p(16 + payload.size());
    const BridgeHeader h{type, sender, target, compressed};
    std::memcpy(p.data(), &h, 16);
    std::memcpy(p.data() + 16, payload.data(), payload.size());
    tcp.send(0, p.data(), static_cast<int32_t>(p.size()), 0);
  }
  std::vector<char> WaitPacket(int32_t type) {
    for (int waited = 0; waited < 5000; waited += 5) {
      {
        std::lock_guard<std::mutex> g(lock);
        for (const auto& p : received) {
          BridgeHeader h;
          std::memcpy(&h, p.data(), 16);
          if (h.type == type) return p;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }
  ~RawPeer() {
    tcp.close();
    tcp.wait_thread_end();
  }
};
std::mutex RawPeer::lock;
std::vector<std::vector<char>> RawPeer::received;

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_net_set_quiet(true);
    a_net_startup();
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    ASSERT_EQ(bridge_.Start(0), 1);
    setenv("LR_BRIDGE_IP", "127.0.0.1", 1);
    setenv("LR_BRIDGE_PORT", std::to_string(bridge_.Port()).c_str(), 1);
    std::lock_guard<std::mutex> g(EventLock);
    Events.clear();
    std::lock_guard<std::mutex> r(RawPeer::lock);
    RawPeer::received.clear();
  }
  void TearDown() override {
    BNet.Shutdown();
    bridge_.Stop();
    unsetenv("LR_BRIDGE_PORT");
    unsetenv("LR_BRIDGE_IP");
    a_net_cleanup();
  }
  // Every member without a direct address, room 0: connection numbers 0-3.
  void Configure(int32_t ownMember) {
    BridgePair pairs[4];
    for (int i = 0; i < 4; ++i) pairs[i] = {i, BridgeConnectionNumber(i, 0)};
    BNet.ReadBridgeConfig(pairs, ownMember, 0);
  }
  bool ServerAnnounced() {
    for (int waited = 0; waited < 5000; waited += 5) {
      if (bridge_.Totals().registers > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  TestBridge bridge_;
  std::string dir_;
};

TEST(BridgeNumbers, ConnectionNumberAndBridgePort) {
  unsetenv("LR_BRIDGE_PORT");
  EXPECT_EQ(BridgeConnectionNumber(2, 7), 30);
  EXPECT_EQ(BridgePortFor(30), 3795 + 3);
  EXPECT_EQ(BridgePortFor(BridgeConnectionNumber(0, 4)), 3795);
  EXPECT_FALSE(IsDirectAddress(3));
  EXPECT_TRUE(IsDirectAddress(a_inet_addr("127.0.0.1")));
}

TEST_F(BridgeTest, AServerRegistersTakesClientsOnceAndCompressesOnlyWhenItSaves) {
  Configure(0);
  ASSERT_EQ(BNet.BridgeConnect(0, 0, 0, ServerProc, 1000000, 1024000), 1);
  // The server's announcement travels on its own connection: a client announced before the bridge
  // took it would be told there is no server yet (a real client asks again; this one does not).
  ASSERT_TRUE(ServerAnnounced());
  RawPeer client;
  ASSERT_EQ(client.Start(bridge_.Port()), 1);
  client.Send(BRIDGE_REGISTER, 1, 0, std::string("1"));
  ASSERT_FALSE(client.WaitPacket(BRIDGE_SERVER_EXISTS).empty());
  ASSERT_TRUE(WaitFor([](const Event& e) { return e.connection == 1 && e.size == -2; }));
  // The same client announced again adds nothing.
  client.Send(BRIDGE_REGISTER, 1, 0, std::string("1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  BridgeClientEntry table[16];
  ASSERT_EQ(BNet.Clients(table), 1);
  EXPECT_EQ(table[0].number, 1);
  EXPECT_EQ(table[0].address, 1);

  // 40,000 bytes that shrink a lot travel compressed; random bytes travel as they are.
  std::string text;
  while (text.size() < 40000) text += "lantern road " + std::to_string(text.size() % 97) + " ";
  text.resize(40000);
  std::string noise(40000, 0);
  uint32_t x = 12345;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  ASSERT_EQ(BNet.BridgeSend(1, text.data(), 40000, 1), 1);
  ASSERT_EQ(BNet.BridgeSend(1, noise.data(), 40000, 1), 1);
  ASSERT_EQ(BNet.BridgeSend(1, text.data(), 40000, 0), 1);
  for (int waited = 0; waited < 5000 && bridge_.PassedPackets().size() < 3; waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto passed = bridge_.PassedPackets();
  ASSERT_EQ(passed.size(), 3u);
  EXPECT_EQ(passed[0].compressed, 1);
  EXPECT_LT(passed[0].size, 20000);
  EXPECT_EQ(passed[1].compressed, 0);
  EXPECT_EQ(passed[1].size, 40016);
  EXPECT_EQ(passed[2].compressed, 0);  // compression not allowed
  EXPECT_EQ(passed[2].size, 40016);
  // The compressed packet unpacks to what was sent.
  const std::vector<char> first = client.WaitPacket(BRIDGE_DATA);
  ASSERT_FALSE(first.empty());
  std::vector<unsigned char> out(BRIDGE_UNPACK_SIZE);
  unsigned long n = out.size();
  ASSERT_EQ(a_uncompress(out.data(), &n, reinterpret_cast<const unsigned char*>(first.data() + 16), first.size() - 16), 0);
  ASSERT_EQ(n, 40000u);
  EXPECT_EQ(std::memcmp(out.data(), text.data(), 40000), 0);

  // Too big for the transport.
  std::vector<char> huge(BRIDGE_SEND_LIMIT);
  EXPECT_EQ(BNet.BridgeSend(1, huge.data(), BRIDGE_SEND_LIMIT, 0), 0);

  // A client's data reach the game with its connection number; a stranger's do not.
  client.Send(BRIDGE_DATA, 1, 0, "hello");
  client.Send(BRIDGE_DATA, 3, 0, "stranger");
  ASSERT_TRUE(WaitFor([](const Event& e) { return e.connection == 1 && e.size == 5; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(WaitFor([](const Event& e) { return e.connection == 3; }, 50));

  // Its off-line notice removes it and tells the game.
  client.Send(BRIDGE_OFFLINE, 1, 0, "");
  ASSERT_TRUE(WaitFor([](const Event& e) { return e.connection == 1 && e.size == -1; }));
  EXPECT_EQ(BNet.Clients(table), 0);
}

TEST_F(BridgeTest, AClientJoinsAServerThroughTheBridgeAndHearsItClose) {
  RawPeer server;
  ASSERT_EQ(server.Start(bridge_.Port()), 1);
  server.Send(BRIDGE_REGISTER, 0, 0, "");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Configure(1);
  ASSERT_EQ(BNet.BridgeJoin(1, 0, 0, ClientProc, 1000000, 1024000), 1);
  ASSERT_FALSE(server.WaitPacket(BRIDGE_NEW_CLIENT).empty());
  ASSERT_EQ(BNet.BridgeSend(0, "abc", 3, 1), 1);
  const std::vector<char> data = server.WaitPacket(BRIDGE_DATA);
  ASSERT_EQ(data.size(), 19u);
  BridgeHeader h;
  std::memcpy(&h, data.data(), 16);
  EXPECT_EQ(h.sender, 1);
  EXPECT_EQ(h.target, 0);
  EXPECT_EQ(h.compressed, 0);  // three bytes never shrink
  server.Send(BRIDGE_DATA, 0, 1, "reply");
  ASSERT_TRUE(WaitFor([](const Event& e) { return e.size == 5 && std::string(e.data.begin(), e.data.end()) == "reply"; }));
  server.Send(BRIDGE_OFFLINE, 0, 1, "");
  ASSERT_TRUE(WaitFor([](const Event& e) { return e.size == -1; }));
}

}  // namespace
