// The lobby's account and top panels in the real lobby loop with the built game's pictures and fonts,
// against the test game service, driven by scripted input: every tab, a general's detail, a mark,
// the sale stall window (a general dragged on, its price typed, OK), another user's profile window
// (its stall's information box, a purchase, a friend added on closing); and the same lobby fed
// replies with out-of-range ids, kinds and counts, which draws and leaves without a crash. Each
// frame looked at is kept in the test's scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "A_NET/a_net.h"
#include "board/program.h"
#include "board/turn/board_chat.h"
#include "foundation/records.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_loop.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/service/service_client.h"
#include "foundation/screen_fixture.h"
#include "support/test_support.h"
#include "lobby_service_fixture.h"
#include "test_game_service.h"

namespace {

int LoginAsAlice() {
  std::strncpy(OwnLogin.account, "alice", sizeof OwnLogin.account);
  std::strncpy(OwnLogin.password, "s3cret-pw", sizeof OwnLogin.password);
  OwnLogin.version = CLIENT_VERSION;
  return ClientLogin(&OwnLogin, &OwnAccount) == LOGIN_OK;
}

// Screen points of the panels.
std::string Tab(int i) { return std::to_string(281 + 72 * i + 35) + " 13"; }
std::string Cell(int i) { return std::to_string(37 + 37 * (i % 6) + 14) + " " + std::to_string(247 + 37 * (i / 6) + 14); }

class LobbyPanelsRun : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    plat::set_window_proc(window_, MainWindowProc);  // typed text reaches the text fields
    if (!lrtest::file_exists(lrtest::game_dir() + "/csnet/CServer.pic1")) GTEST_SKIP() << "no game folder";
    a_net_set_quiet(true);
    dir_ = lrtest::scratch_dir(std::string("lobby_panels_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(lrtest::game_dir());
    plat::set_write_dir(dir_);
    ASSERT_EQ(LoadGameFonts(), 1);
    Stage.LoadStrIni();
    service_.AddAccount("alice", "s3cret-pw", "Alice", 101, 4500, 1000);
    service_.AddAccount("bob", "pw-of-bob", "Bob", 102, 90000, 700);
    service_.AddAccount("carol", "pw-carol", "Carol", 103, 300, 50);
    service_.EditAccount("alice", [](AccountRecord& r) {
      const char* names[6] = {"First", "Second", "Third", "First", "Fifth", "Sixth"};
      for (int i = 0; i < 6; ++i) {
        GeneralRecord& g = r.generals[i];
        g.portrait = 10 + 7 * i;
        std::strcpy(g.name, names[i]);
        g.level = -(2 + i);
        g.experience = -(150 * (i + 1));
        g.maxHp = -(60 + 5 * i);
        g.force = -(70 + 3 * i);
        g.intelligence = -(50 + 4 * i);
        for (int k = 0; k < 3; ++k) g.troopSkill[k] = -(40 + 10 * k + i);
        g.specialSkill = i;
        g.weapon = i == 0 ? 7 : -1;
      }
      r.weapons[1] = 12;
      r.traps[0] = 3;
      r.traps[1] = 3;
      r.methods[10] = 45;
      r.blueprints[0] = 9;
      r.gamesPlayed = 12;
      r.gamesWon = 5;
    });
    service_.EditAccount("bob", [](AccountRecord& r) {
      r.stall[0] = {0, 0};  // his weapon 5
      r.stallPrices[0] = 30;
      r.stall[1] = {4, 1};  // his general "Second"
      r.stallPrices[1] = 80;
      std::strcpy(r.intro, "Fair prices at my stall");
    });
    ASSERT_EQ(lobbytest::StartServiceFor(service_, dir_), 1);
    LoginKept = GameResultKept = 0;
    SetLoginScreens(LoginAsAlice);
  }
  void TearDown() override {
    SetLoginScreens(nullptr);
    service_.Stop();
    FreeGameFonts();
    ScreenTest::TearDown();
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  std::string Frame(const std::string& name) const { return lrtest::read_file(dir_ + "/" + name); }
  static bool Varied(const std::string& tga) {
    if (tga.size() < 18 + 3 * 800 * 600) return false;
    for (size_t i = 18 + 3; i < tga.size(); i += 3)
      if (std::memcmp(&tga[18], &tga[i], 3) != 0) return true;
    return false;
  }
  std::vector<int32_t> Requests() { return service_.Totals().lobbyTypes; }
  static int Count(const std::vector<int32_t>& v, int32_t t) { return int(std::count(v.begin(), v.end(), t)); }
  // The exit button, pressed again and again until the lobby has left.
  static std::string Leave() {
    std::string text = "+200 move 750 585\n";
    for (int i = 0; i < 50; ++i) text += "+300 click 750 585\n";
    return text;
  }

  TestGameService service_;
  std::string dir_;
};

TEST_F(LobbyPanelsRun, TabsStallAndProfileWindow) {
  Script("3000 shot tab0_profile.tga\n"
         "+100 click " + Tab(1) + "\n+1500 shot tab1_items.tga\n"
         "+100 move 351 86\n+800 shot tab1_item_selected.tga\n"
         "+100 click right 351 86\n"
         "+100 click " + Tab(2) + "\n+800 shot tab2_phrases.tga\n"
         "+100 click " + Tab(3) + "\n+1500 shot tab3_users.tga\n"
         "+100 click " + Tab(4) + "\n+800 shot tab4_friends.tga\n"
         "+100 click " + Tab(5) + "\n+800 shot tab5_empty.tga\n"
         "+100 click " + Tab(6) + "\n+1500 shot tab6_ranking.tga\n"
         // A general's detail, then another one's mark taken off.
         "+100 move " + Cell(0) + "\n+100 down left\n+100 up left\n+800 shot general_detail.tga\n"
         "+100 click right " + Cell(3) + "\n+800 shot general_unmarked.tga\n"
         // The stall window: the second general dragged onto slot 0, its price typed, OK.
         "+100 click " + Tab(1) + "\n+800 click 589 43\n+1000 shot stall_open.tga\n"
         "+100 move " + Cell(1) + "\n+100 down left\n+200 move 300 280\n+100 move 401 276\n+200 up left\n"
         "+800 shot stall_dropped.tga\n"
         "+100 click 400 301\n+300 text 250\n+100 press Enter\n+800 shot stall_priced.tga\n"
         "+100 click 430 382\n+1500 shot stall_committed.tga\n"
         // Bob's profile from the ranking: the first click picks him, the second asks for it.
         "+100 click " + Tab(6) + "\n+1500 click 400 87\n+600 click 400 87\n+3000 shot profile_window.tga\n"
         "+100 move 396 346\n+800 shot profile_tooltip_item.tga\n"
         "+100 move 501 346\n+800 shot profile_tooltip_general.tga\n"
         "+100 move 445 353\n+300 click 445 353\n+2000 shot profile_bought.tga\n"
         "+100 click 542 297\n+800 shot profile_friend.tga\n"
         "+100 click 480 416\n+2000 shot after_profile.tga\n"
         "+100 click " + Tab(4) + "\n+1500 shot tab4_friend_added.tga\n" +
         Leave());
  // Bob is second in the ranking, after nobody with more experience: rows are by experience.
  EXPECT_EQ(RunLobby(), 0);
  for (const char* f : {"tab0_profile.tga", "tab1_items.tga", "tab2_phrases.tga", "tab3_users.tga", "tab6_ranking.tga",
                        "general_detail.tga", "stall_open.tga", "stall_committed.tga", "profile_window.tga",
                        "profile_tooltip_item.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
  const auto seen = Requests();
  EXPECT_GE(Count(seen, 6), 1);
  EXPECT_GE(Count(seen, 1), 1) << "the profile asked for";
  EXPECT_GE(Count(seen, 2020), 1) << "the stall sent";
  EXPECT_EQ(Count(seen, 2073), 1) << "one purchase";
  EXPECT_EQ(Count(seen, 2000), 1) << "the friend added on closing";
  const TestGameService::Account alice = service_.AccountOf("alice"), bob = service_.AccountOf("bob");
  EXPECT_EQ(alice.record.stall[0].kind, 4);
  EXPECT_EQ(alice.record.stall[0].index, 1);
  EXPECT_EQ(alice.record.stallPrices[0], 250u);
  EXPECT_EQ(alice.record.money, 1000u - 30u);
  EXPECT_EQ(alice.record.weapons[2], 5) << "bob's weapon in alice's first free weapon slot";
  EXPECT_EQ(bob.record.money, 700u + 30u);
  EXPECT_EQ(bob.record.weapons[0], -1);
  EXPECT_EQ(bob.record.stall[0].kind, -1);
  ASSERT_EQ(alice.friends.size(), 1u);
  EXPECT_EQ(alice.friends[0], "Bob");
}

TEST_F(LobbyPanelsRun, TheIntroductionAndThePhrasesAreEditedInPlace) {
  Script("3000 move 400 146\n+100 down left\n+100 up left\n+500 text Trades welcome\n+200 press Enter\n"
         "+1000 shot intro_edited.tga\n"
         "+100 click " + Tab(2) + "\n+800 move 320 127\n+100 down left\n+100 up left\n+500 text GoodGame\n"
         "+200 press Enter\n+1000 shot phrase_edited.tga\n" +
         Leave());
  std::memset(QuickPhrases, 0, sizeof QuickPhrases);
  EXPECT_EQ(RunLobby(), 0);
  // Typed after the text the field held, and sent with the profile (2020).
  EXPECT_STREQ(service_.AccountOf("alice").record.intro, "test accountTrades welcome");
  EXPECT_EQ(std::string(QuickPhrases[0], strnlen(QuickPhrases[0], 16)), "GoodGame");
  EXPECT_TRUE(Varied(Frame("phrase_edited.tga")));
}

TEST_F(LobbyPanelsRun, TheNextHundredUsersAreAskedForFromTheStartAgain) {
  // One user online: the next hundred lie past him, so the page starts at 0 again. A cancel click
  // on the reconnect question's place would end a lost link's question (none is expected).
  Script("3000 click " + Tab(3) + "\n+1500 move 727 40\n+100 down left\n+100 up left\n+1500 shot next_page.tga\n"
         "+100 click 475 328\n" + Leave());
  EXPECT_EQ(RunLobby(), 0);
  EXPECT_GE(Count(Requests(), 2), 2) << "the tab's list and the next page";
  EXPECT_EQ(LobbyLinkState, 0);
  EXPECT_EQ(service_.Totals().logouts, 1);
}

TEST_F(LobbyPanelsRun, RepliesOutOfEveryRangeDrawNothingBadAndCrashNothing) {
  service_.SetHostile(true);
  const int32_t droppedBefore = LobbyDroppedReplies() + ClientDroppedReplies();
  Script("3000 shot hostile_tab0.tga\n"
         "+100 move " + Cell(0) + "\n+100 down left\n+100 up left\n"
         "+100 move " + Cell(1) + "\n+100 down left\n+100 up left\n+800 shot hostile_generals.tga\n"
         "+100 move " + Cell(2) + "\n+100 down left\n+100 up left\n+800 shot hostile_general2.tga\n"
         "+100 click " + Tab(1) + "\n+800 shot hostile_items.tga\n"
         "+100 click " + Tab(3) + "\n+2000 shot hostile_users.tga\n"
         "+100 click " + Tab(6) + "\n+2000 shot hostile_ranking.tga\n"
         "+100 click 400 87\n+600 click 400 87\n+3000 shot hostile_profile.tga\n"
         "+100 move 396 346\n+600 shot hostile_tip0.tga\n+100 move 501 346\n+600 shot hostile_tip1.tga\n"
         "+100 move 396 389\n+600 shot hostile_tip2.tga\n+100 move 501 389\n+600 shot hostile_tip3.tga\n"
         "+100 click 480 416\n+1500 shot hostile_after.tga\n" +
         Leave());
  EXPECT_EQ(RunLobby(), 0);
  for (const char* f : {"hostile_tab0.tga", "hostile_generals.tga", "hostile_users.tga", "hostile_ranking.tga",
                        "hostile_profile.tga", "hostile_tip1.tga", "hostile_after.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
  // The account with a weapon out of range, the user list longer than the list and the short
  // ranking were refused.
  EXPECT_GE(LobbyDroppedReplies() + ClientDroppedReplies() - droppedBefore, 3);
  EXPECT_GE(Count(Requests(), 1), 1);
}

}  // namespace
