// The game-service client against the test game service over loopback: logins (good, refused
// password once and never again, service down, wrong version, a reply without addresses), the four
// account requests, the lobby's start requests applied, chat, rooms, a trade and an equip, logout,
// an account reply that comes after its request gave up, and an idle lobby link kept up by the
// keep-alive against a service that drops silent links.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "A_NET/a_net.h"
#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/service/service_client.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "test_game_service.h"

namespace {

// Polls until pred holds (under the lobby's lock) or the time is up.
bool WaitFor(const std::function<bool()>& pred, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    {
      std::lock_guard<std::mutex> g(LobbyLock);
      if (pred()) return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

uint16_t FreeUdpPort() {
  A_UDP_LISTENER l;
  if (!l.start(0, [](A_UDP_LISTENER*, uint32_t, int32_t, int32_t, char*) {}, 0, a_inet_addr("127.0.0.1"))) return 0;
  const uint16_t port = l.port();
  l.wait_thread_end();
  return port;
}

class ServiceClient : public ::testing::Test {
 protected:
  void SetUp() override {
    a_net_set_quiet(true);
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    log_ = std::fopen((dir_ + "/service.log").c_str(), "w");
    service_.SetLog(log_);
    service_.AddAccount("alice", "s3cret-pw", "Alice", 101, 4500, 1000);
    service_.AddAccount("bob", "bobpass", "Bob", 102, 0, 1000);
    service_.AddAccount("ghost", "ghostpw", "Ghost", 103, 0, 1000, "noaddr");
  }
  void TearDown() override {
    ClientShutdown();
    service_.Stop();
    if (log_) std::fclose(log_);
  }
  // The service (with that accepted version) and a client pointed at it.
  void Start(int32_t version = 1100, int32_t timeoutMs = 3000, bool serviceUp = true, int32_t idleDropMs = 0,
             const std::string& moreIni = "") {
    checkIpPort_ = FreeUdpPort();
    TestGameService::Options o;
    o.checkIpPort = checkIpPort_;
    o.version = version;
    o.lobbyIdleDropMs = idleDropMs;
    ASSERT_EQ(service_.Start(o), 1);
    uint16_t loginPort = service_.LoginPort();
    if (!serviceUp) {
      loginPort = FreeUdpPort();  // a port nobody listens on over TCP
      service_.Stop();
    }
    const std::string ini = "login_server=127.0.0.1\nlogin_port=" + std::to_string(loginPort) +
                            "\nlobby_port=" + std::to_string(service_.LobbyPort()) + "\nchat_port=" +
                            std::to_string(service_.ChatPort()) + "\ncheckip_port=" + std::to_string(checkIpPort_) +
                            "\ncheckip_wait_ms=150\nreply_timeout_ms=" + std::to_string(timeoutMs) +
                            "\nchat_poll_ms=100\n" + moreIni;
    lrtest::write_file(dir_ + "/client.ini", ini);
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    {
      std::lock_guard<std::mutex> g(LobbyLock);
      ResetLobbyRecords();
    }
    ASSERT_EQ(ClientInit(LobbyHandlerTable), 1);
  }
  int Login(const char* name, const char* password) {
    std::memset(&OwnLogin, 0, sizeof OwnLogin);
    std::strncpy(OwnLogin.account, name, sizeof OwnLogin.account);
    std::strncpy(OwnLogin.password, password, sizeof OwnLogin.password);
    return ClientLogin(&OwnLogin, &OwnAccount);
  }
  std::string ServiceLog() {
    std::fflush(log_);
    return lrtest::read_file(dir_ + "/service.log");
  }

  TestGameService service_;
  std::string dir_;
  FILE* log_ = nullptr;
  uint16_t checkIpPort_ = 0;
};

}  // namespace

TEST_F(ServiceClient, LoginAndTheLobbyStartRequests) {
  Start();
  ASSERT_EQ(Login("alice", "s3cret-pw"), LOGIN_OK);
  EXPECT_EQ(OwnAccount.userId, 101);
  EXPECT_STREQ(OwnAccount.nickname, "Alice");
  EXPECT_EQ(OwnLogin.checkIp, 1);  // the datagram from the login server's address arrived
  EXPECT_EQ(ClientOwnUserId(), 101);
  RequestOwnAccount(0);
  RequestUserList(0);
  RequestFriendList(0);
  RequestRoomList();
  SendLobbyKeepAlive();
  EXPECT_TRUE(WaitFor([] { return UserList.count == 1 && RoomList.count == ROOM_ENTRIES && Notice.lineCount == 1; }));
  EXPECT_STREQ(UserList.entries[0].nickname, "Alice");
  EXPECT_STREQ(Notice.lines[0], "Test service notice");
  EXPECT_EQ(LobbyLogout(0), 1);
  EXPECT_EQ(service_.Totals().logouts, 1);
  // The password never reached the service's log.
  EXPECT_EQ(ServiceLog().find("s3cret-pw"), std::string::npos);
  EXPECT_NE(ServiceLog().find("login: alice"), std::string::npos);
}

TEST_F(ServiceClient, RefusedPasswordIsSentOnceAndWiped) {
  Start();
  EXPECT_EQ(Login("alice", "wrong-pw"), TestGameService::REFUSED_PASSWORD);
  char zero[16] = {};
  EXPECT_EQ(std::memcmp(OwnLogin.password, zero, sizeof zero), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(service_.Totals().loginAttempts, 1);
  EXPECT_EQ(service_.Totals().loginsRefused, 1);
  EXPECT_EQ(ServiceLog().find("wrong-pw"), std::string::npos);
}

TEST_F(ServiceClient, WrongVersionIsRefused) {
  Start(1200);
  EXPECT_EQ(Login("alice", "s3cret-pw"), TestGameService::REFUSED_VERSION);
  EXPECT_EQ(service_.Totals().loginAttempts, 1);
}

TEST_F(ServiceClient, ServiceDownGivesNoConnection) {
  Start(1100, 3000, false);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(Login("alice", "s3cret-pw"), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST_F(ServiceClient, LoginReplyWithoutAddressesIsDropped) {
  Start(1100, 500);
  EXPECT_EQ(Login("ghost", "ghostpw"), 0);
  EXPECT_NE(OwnAccount.userId, 103);
}

TEST_F(ServiceClient, AccountRequests) {
  Start();
  AccountFormRecord form{};
  std::strcpy(form.account, "carol");
  std::strcpy(form.password, "carolpw");
  std::strcpy(form.nickname, "Carol");
  EXPECT_EQ(CheckAccountName(&form), 1);  // free
  EXPECT_EQ(CreateAccount(&form), 0);     // made
  EXPECT_EQ(CreateAccount(&form), 1);     // taken now
  // A new account holds as many generals as joining a room takes marked.
  const AccountRecord made = service_.AccountOf("carol").record;
  EXPECT_EQ(std::count_if(std::begin(made.generals), std::end(made.generals),
                          [](const GeneralRecord& g) { return g.portrait != -1; }),
            6);
  EXPECT_EQ(CheckAccountName(&form), 0);
  EXPECT_EQ(FetchAccountRecord(&form), 1);
  EXPECT_STREQ(form.freeText, "fetched");
  EXPECT_STREQ(form.password, "carolpw");  // the service's copy of the field is not taken
  std::strcpy(form.password, "wrong");
  EXPECT_EQ(FetchAccountRecord(&form), 0);  // refused
  std::strcpy(form.password, "carolpw");
  LoginRecord login{};
  std::strcpy(login.account, "carol");
  std::strcpy(login.password, "carolpw");
  std::strcpy(form.nickname, "Caro");
  EXPECT_EQ(ModifyAccount(&login, &form), 1);
  EXPECT_EQ(Login("carol", "carolpw"), LOGIN_OK);
  EXPECT_STREQ(OwnAccount.nickname, "Caro");
  EXPECT_EQ(ServiceLog().find("carolpw"), std::string::npos);
}

// A logged-in player who sends nothing keeps his lobby link against a service that drops links
// silent for 1.5 s: request 25 (header only) goes out whenever the link has been quiet for the
// keep-alive time. With the keep-alive slower than the drop the link is lost, as the lobby hears.
TEST_F(ServiceClient, IdleLobbyLinkIsKeptByTheKeepAlive) {
  struct Row {
    const char* what;
    int32_t keepAliveMs;
    bool kept;
  };
  for (const Row& row : {Row{"keep-alive every 0.4 s", 400, true}, Row{"keep-alive slower than the drop", 600000, false}}) {
    SCOPED_TRACE(row.what);
    Start(1100, 3000, true, 1500, "lobby_keepalive_ms=" + std::to_string(row.keepAliveMs) + "\n");
    const auto keepAlivesSeen = [this] {
      const TestGameService::Seen seen = service_.Totals();
      return std::count(seen.lobbyTypes.begin(), seen.lobbyTypes.end(), 25);
    };
    const auto before = keepAlivesSeen();
    ASSERT_EQ(Login("alice", "s3cret-pw"), LOGIN_OK);
    // Idle for three drop times (real time: the service's clock).
    const bool lost = WaitFor([] { return LobbyLinkState == -1; }, 4500);
    EXPECT_EQ(lost, !row.kept);
    const auto keepAlives = keepAlivesSeen() - before;
    if (row.kept) {
      EXPECT_GE(keepAlives, 3);
      // The link still answers.
      RequestRoomList();
      EXPECT_TRUE(WaitFor([] { return RoomList.count == ROOM_ENTRIES; }));
      EXPECT_EQ(ServiceLog().find("link closed"), std::string::npos);
      EXPECT_EQ(LobbyLogout(0), 1);
    } else {
      EXPECT_EQ(keepAlives, 0);
      EXPECT_NE(ServiceLog().find("lobby: user 101's link closed"), std::string::npos);
    }
    ClientShutdown();
    service_.Stop();
  }
}

TEST_F(ServiceClient, ReplyAfterItsTimeOutIsDropped) {
  Start(1100, 300);
  service_.SetDelay("bob", 700);
  AccountFormRecord form{};
  std::strcpy(form.account, "bob");
  std::strcpy(form.password, "bobpass");
  const int32_t dropped = ClientDroppedReplies();
  EXPECT_EQ(FetchAccountRecord(&form), -1);
  // The reply comes on the connection left open, after the request gave up.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ClientDroppedReplies() == dropped && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(service_.Totals().lateReplies, 1);
  EXPECT_EQ(ClientDroppedReplies(), dropped + 1);
  EXPECT_EQ(form.freeText[0], 0);
  // The next request is answered as usual.
  service_.SetDelay("bob", 0);
  EXPECT_EQ(FetchAccountRecord(&form), 1);
  EXPECT_STREQ(form.freeText, "fetched");
}

TEST_F(ServiceClient, ChatIsPolledDeliveredOnceAndNotEchoed) {
  Start();
  ASSERT_EQ(Login("alice", "s3cret-pw"), LOGIN_OK);
  ChatPost post{};
  std::strcpy(post.sender, "Alice");
  std::strcpy(post.text, "my own line");
  EXPECT_EQ(JoinChat(post), 1);
  service_.Post("Bob", "hello alice", 0);
  EXPECT_TRUE(WaitFor([] { return LobbyChatList.count >= 1 && std::strcmp(ServerInfo.name, "TestServi") >= 0; }));
  // Several more polls: the line stays once, the own post never comes back.
  const int32_t polls = service_.Totals().chatPolls;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (service_.Totals().chatPolls < polls + 3 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::lock_guard<std::mutex> g(LobbyLock);
  ASSERT_EQ(LobbyChatList.count, 1);
  EXPECT_EQ(std::string(LobbyChatList.lines[0] + 13), "hello alice");
  EXPECT_EQ(service_.Totals().chatPosts, 1);
  EXPECT_EQ(ServerInfo.usersOnline, 1);
}

TEST_F(ServiceClient, RoomCreatedJoinedAndRemoved) {
  Start();
  ASSERT_EQ(Login("alice", "s3cret-pw"), LOGIN_OK);
  RequestRoomList();
  ASSERT_TRUE(WaitFor([] { return RoomList.count == ROOM_ENTRIES; }));
  RoomSettings settings{};
  std::strcpy(settings.text, "fun");
  RequestCreateGame(settings);
  ASSERT_TRUE(WaitFor([] { return OwnRoomOpen == 1 && RoomList.entries[0].room == 1; }));
  uint8_t marks[MARK_TABLE_SIZE];
  std::memset(marks, 1, sizeof marks);
  RequestJoinGame(0, 1, marks);
  ASSERT_TRUE(WaitFor([] { return InRoom == 1 && InRoomNumber == 1; }));
  SendRoomFlag(0, 0);
  EXPECT_TRUE(WaitFor([] { return RoomList.entries[0].room == -1 && OwnRoomOpen == 0; }));
}

TEST_F(ServiceClient, TradeAndEquip) {
  Start();
  ASSERT_EQ(Login("alice", "s3cret-pw"), LOGIN_OK);
  RequestBuyItem(0, 1, 3);  // a trap of id 3
  ASSERT_TRUE(WaitFor([] { return OwnAccount.traps[0] == 3; }));
  EXPECT_EQ(OwnAccount.money, 1000u - TestGameService::ITEM_PRICE);
  RequestSellItem(0, 0, 0);  // the weapon in slot 0
  ASSERT_TRUE(WaitFor([] { return OwnAccount.weapons[0] == -1; }));
  EXPECT_EQ(OwnAccount.money, 1000u - TestGameService::ITEM_PRICE + TestGameService::SALE_PRICE);
  RequestBuyItem(0, 0, 7);  // weapon 7 into slot 0 again
  ASSERT_TRUE(WaitFor([] { return OwnAccount.weapons[0] == 7; }));
  RequestEquipItem(0, {0, 0}, {5, 1});  // onto general 1
  ASSERT_TRUE(WaitFor([] { return OwnAccount.generals[1].weapon == 7 && OwnAccount.weapons[0] == -1; }));
  // The service's books agree with the client's.
  const TestGameService::Account a = service_.AccountOf("alice");
  EXPECT_EQ(a.record.generals[1].weapon, 7);
  EXPECT_EQ(a.record.money, OwnAccount.money);
  EXPECT_EQ(LobbyLogout(0), 1);
}

// "client.ini": the login server is required, the other keys are optional and checked.
TEST(ServiceConfigFile, KeysDefaultsAndRefusals) {
  const std::string dir = lrtest::scratch_dir("service_config");
  plat::set_data_dir(dir);
  plat::set_write_dir(dir);
  ServiceConfig c;
  EXPECT_EQ(ReadServiceConfig("client.ini", &c), 0);  // no file
  struct Row {
    const char* text;
    int ok;
  };
  const Row rows[] = {
      {"lobby_port=4000\n", 0},                      // no login_server
      {"login_server=127.0.0.1\nlogin_port=70000\n", 0},
      {"login_server=127.0.0.1\nchat_port=abc\n", 0},
      {"login_server=127.0.0.1\nreply_timeout_ms=0\n", 0},
      {"login_server=127.0.0.1\nlobby_keepalive_ms=99\n", 0},
      {"login_server=127.0.0.1\n", 1},
  };
  for (const Row& r : rows) {
    lrtest::write_file(dir + "/client.ini", r.text);
    EXPECT_EQ(ReadServiceConfig("client.ini", &c), r.ok) << r.text;
  }
  EXPECT_EQ(c.loginServer, a_inet_addr("127.0.0.1"));
  EXPECT_EQ(c.loginPort, 3790);
  EXPECT_EQ(c.checkIpPort, 3791);
  EXPECT_EQ(c.lobbyPort, 3792);
  EXPECT_EQ(c.chatPort, 3793);
  EXPECT_EQ(c.checkIpWaitMs, 2000);
  EXPECT_EQ(c.replyTimeoutMs, 10000);
  EXPECT_EQ(c.chatPollMs, 3000);
  EXPECT_EQ(c.lobbyKeepAliveMs, 30000);
  lrtest::write_file(dir + "/client.ini",
                     "login_server=10.1.2.3\nlogin_port=1\ncheckip_port=2\nlobby_port=3\nchat_port=65535\n"
                     "checkip_wait_ms=0\nreply_timeout_ms=60000\nchat_poll_ms=10\n");
  ASSERT_EQ(ReadServiceConfig("client.ini", &c), 1);
  EXPECT_EQ(c.loginServer, a_inet_addr("10.1.2.3"));
  EXPECT_EQ(c.loginPort, 1);
  EXPECT_EQ(c.checkIpPort, 2);
  EXPECT_EQ(c.lobbyPort, 3);
  EXPECT_EQ(c.chatPort, 65535);
  EXPECT_EQ(c.checkIpWaitMs, 0);
  EXPECT_EQ(c.replyTimeoutMs, 60000);
  EXPECT_EQ(c.chatPollMs, 10);
  // Without the file ClientInit refuses and leaves the network layer as it found it.
  std::remove((dir + "/client.ini").c_str());
  const int32_t started = a_net_startup_count();
  EXPECT_EQ(ClientInit(LobbyHandlerTable), 0);
  EXPECT_EQ(a_net_startup_count(), started);
}

// The service as a program: its ports from the command line (0: any free one) written once it
// listens, accounts from a file, a bounded life, and a log without passwords.
TEST(GameServiceProgram, ServesAccountsFromAFileForItsLife) {
  const char* build = std::getenv("LR_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string program = std::string(build) + "/tests/netplay_game_service";
  const std::string dir = lrtest::scratch_dir("game_service_program");
  lrtest::write_file(dir + "/accounts.txt", "# name password nickname id experience money\n"
                                            "dora pw-dora-77 Dora 301 100 2000\n");
  const uint16_t checkIp = FreeUdpPort();
  const std::string command = "timeout 20 " + program + " --login-port 0 --lobby-port 0 --chat-port 0 --checkip-port " +
                              std::to_string(checkIp) + " --accounts " + dir + "/accounts.txt --seconds 2 --ready " +
                              dir + "/ready > " + dir + "/log.txt 2>&1";
  int status = -1;
  std::thread runner([&] { status = std::system(command.c_str()); });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!lrtest::file_exists(dir + "/ready") && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(lrtest::file_exists(dir + "/ready"));
  int login = 0, lobby = 0, chat = 0;
  ASSERT_EQ(std::sscanf(lrtest::read_file(dir + "/ready").c_str(), "%d %d %d", &login, &lobby, &chat), 3);
  EXPECT_GT(login, 0);
  lrtest::write_file(dir + "/client.ini", "login_server=127.0.0.1\nlogin_port=" + std::to_string(login) +
                                              "\nlobby_port=" + std::to_string(lobby) + "\nchat_port=" +
                                              std::to_string(chat) + "\ncheckip_port=" + std::to_string(checkIp) +
                                              "\ncheckip_wait_ms=100\nreply_timeout_ms=3000\n");
  plat::set_data_dir(dir);
  plat::set_write_dir(dir);
  ASSERT_EQ(ClientInit(LobbyHandlerTable), 1);
  LoginRecord l{};
  std::strcpy(l.account, "dora");
  std::strcpy(l.password, "pw-dora-77");
  auto account = std::make_unique<AccountRecord>();
  EXPECT_EQ(ClientLogin(&l, account.get()), LOGIN_OK);
  EXPECT_EQ(account->userId, 301);
  EXPECT_EQ(account->money, 2000u);
  EXPECT_EQ(LobbyLogout(0), 1);
  ClientShutdown();
  runner.join();  // the program ends by itself after its two seconds
  EXPECT_EQ(status, 0);
  const std::string log = lrtest::read_file(dir + "/log.txt");
  EXPECT_NE(log.find("game service: login " + std::to_string(login)), std::string::npos);
  EXPECT_NE(log.find("login: dora"), std::string::npos);
  EXPECT_NE(log.find("logins 1 refused 0"), std::string::npos);
  EXPECT_EQ(log.find("pw-dora-77"), std::string::npos);
}
