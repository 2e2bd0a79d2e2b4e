// The lobby's entry and frame loop against the test game service over loopback: a first visit logs
// in through the login screens and sends the start requests, the exit button logs out and forgets
// the login; a visit after a game logs in again silently, reports the result once and frees the
// game records (no second trip to the game); a refused re-login leaves at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "A_NET/a_net.h"
#include "foundation/screen_fixture.h"
#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_loop.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/net_game.h"
#include "netplay/service/service_client.h"
#include "platform/input.h"
#include "support/test_support.h"
#include "lobby_service_fixture.h"
#include "test_game_service.h"
#include "tools/picset_writer.h"

namespace {

// "csnet\CServer" with the frames the loop draws: backgrounds, and the exit button (43, 44) as a
// box at (740, 560).
void WriteServerSet(const std::string& base) {
  picset::PicsetWriter w(0, 32);
  for (int i = 0; i < 66; ++i) {
    A_SURFACE px;
    const bool exit = i == 43 || i == 44;
    px.create(exit ? 40 : 2, exit ? 20 : 2, 32);
    px.fill_rect(0, 0, px.width, px.height, 0xFF406080);  // opaque: a see-through frame has no box
    ASSERT_TRUE(w.add(px, exit ? 740 : 0, exit ? 560 : 0)) << w.error();
  }
  ASSERT_TRUE(w.write(base)) << w.error();
}

void WriteSmallSet(const std::string& base) {
  picset::PicsetWriter w(0, 32);
  A_SURFACE px;
  px.create(2, 2, 32);
  px.clear();
  ASSERT_TRUE(w.add(px)) << w.error();
  ASSERT_TRUE(w.write(base)) << w.error();
}

int LoginAsAlice() {
  std::strncpy(OwnLogin.account, "alice", sizeof OwnLogin.account);
  std::strncpy(OwnLogin.password, "s3cret-pw", sizeof OwnLogin.password);
  OwnLogin.version = CLIENT_VERSION;
  return ClientLogin(&OwnLogin, &OwnAccount) == LOGIN_OK;
}

class LobbyLoop : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    a_net_set_quiet(true);
    dir_ = lrtest::scratch_dir(std::string("lobby_loop_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    WriteServerSet(dir_ + "/csnet/CServer");
    for (const char* s : {"csnet/CButton", "csnet/CFellow", "interface/general", "csnet/trap", "csnet/weap",
                          "csnet/build", "csnet/meth"})
      WriteSmallSet(dir_ + "/" + s);
    std::string skills;
    for (int i = 0; i < SKILL_COUNT; ++i) skills += "[" + std::to_string(i) + ",S,t]\r\n";
    lrtest::write_file(dir_ + "/data/genskill.txt", skills);
    service_.AddAccount("alice", "s3cret-pw", "Alice", 101, 4500, 1000);
    ASSERT_EQ(lobbytest::StartServiceFor(service_, dir_), 1);
    LoginKept = GameResultKept = 0;
    SetLoginScreens(LoginAsAlice);
  }
  void TearDown() override {
    SetLoginScreens(nullptr);
    FreeRoomRecordsForTest();
    service_.Stop();
    ScreenTest::TearDown();
  }
  static void FreeRoomRecordsForTest() {
    delete HostedGameRecord;
    HostedGameRecord = nullptr;
    delete JoinedGameRecord;
    JoinedGameRecord = nullptr;
  }
  static void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, ".", &error)) << error;
  }
  // Clicks on the exit button every 200 ms (the lobby drops input that came before it started).
  static void ClickExitRepeatedly() {
    std::string text = "+100 move 750 565\n";
    for (int i = 0; i < 100; ++i) text += "+200 click 750 565\n";
    Script(text);
  }
  std::vector<int32_t> Requests() { return service_.Totals().lobbyTypes; }
  static bool Has(const std::vector<int32_t>& v, int32_t t) { return std::find(v.begin(), v.end(), t) != v.end(); }

  TestGameService service_;
  std::string dir_;
};

TEST_F(LobbyLoop, AFirstVisitLogsInSendsTheStartRequestsAndTheExitButtonLogsOut) {
  ClickExitRepeatedly();
  EXPECT_EQ(RunLobby(), 0);
  const auto seen = Requests();
  for (int32_t t : {3, 15, 6, 2070, 20, 25}) EXPECT_TRUE(Has(seen, t)) << "request " << t;
  EXPECT_EQ(service_.Totals().keepAlivesWithPayload, 0) << "request 25 is the header alone";
  EXPECT_EQ(service_.Totals().logouts, 1);
  EXPECT_EQ(LoginKept, 0) << "left for good: the next visit shows the login screens";
  EXPECT_EQ(OwnLogin.password[0], 0);
}

TEST_F(LobbyLoop, AVisitAfterAGameLogsInSilentlyReportsTheResultOnceAndStays) {
  // First visit: a room's game starts (its record appears): the lobby leaves keeping the login.
  SetLoginScreens([]() -> int {
    if (!LoginAsAlice()) return 0;
    HostedGameRecord = new HostedGame{};
    return 1;
  });
  EXPECT_EQ(RunLobby(), 0);
  ASSERT_NE(HostedGameRecord, nullptr);
  EXPECT_EQ(LoginKept, 1);
  EXPECT_EQ(service_.Totals().loginsOk, 1);

  // The game was played; the next visit logs in without the login screens and reports it.
  GameResultKept = 1;
  GameResult = GameResultRecord{};
  GameResult.cities = 7;
  lrtest::write_file(dir_ + "/stnet_data.tmp", "x");
  SetLoginScreens([]() -> int {
    ADD_FAILURE() << "the login screens are not shown after a game";
    return 0;
  });
  ClickExitRepeatedly();
  EXPECT_EQ(RunLobby(), 0);
  EXPECT_EQ(service_.Totals().loginsOk, 2);
  const auto seen = Requests();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 2030), 1) << "the hosted game's result, once";
  EXPECT_FALSE(Has(seen, 2031));
  // The login's account predates the result: the own account is asked for again after it.
  const auto reported = std::find(seen.begin(), seen.end(), 2030);
  EXPECT_NE(std::find(reported, seen.end(), 0), seen.end()) << "request 0 after the result";
  EXPECT_EQ(HostedGameRecord, nullptr) << "freed, so the lobby does not leave for the game again";
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/stnet_data.tmp"));
  EXPECT_EQ(GameResultKept, 0);
  EXPECT_EQ(LoginKept, 0) << "left through the exit button";
}

TEST_F(LobbyLoop, ARefusedReloginLeavesAtOnceWithoutRetrying) {
  std::strncpy(OwnLogin.account, "alice", sizeof OwnLogin.account);
  std::strncpy(OwnLogin.password, "wrong", sizeof OwnLogin.password);
  OwnLogin.version = CLIENT_VERSION;
  LoginKept = 1;
  JoinedGameRecord = new JoinedGame{};
  EXPECT_EQ(RunLobby(), 0);
  EXPECT_EQ(service_.Totals().loginAttempts, 1) << "a refused password is not sent again";
  EXPECT_EQ(LoginKept, 0);
  EXPECT_EQ(JoinedGameRecord, nullptr);
}

TEST_F(LobbyLoop, NoServiceSettingsMeanTheClientCannotStart) {
  std::filesystem::remove(dir_ + "/client.ini");
  EXPECT_EQ(RunLobby(), -1);
  ASSERT_FALSE(plat::message_boxes().empty());
  EXPECT_EQ(plat::message_boxes().back().text, "Cannot connect to server.");
}

}  // namespace
