// The login screens: fixed fields cut at character boundaries and never spilling, the contract file
// and its bounds, the remembered account name, and scripted logins against the test game service
// (a good one, and a refused password shown once and never sent again).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "A_NET/a_net.h"
#include "board/program.h"
#include "foundation/screen_fixture.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/login_screens.h"
#include "netplay/service/service_client.h"
#include "platform/input.h"
#include "support/test_support.h"
#include "lobby_service_fixture.h"
#include "test_game_service.h"
#include "tools/picset_writer.h"

namespace {

// ---- Fields ----------------------------------------------------------------------------------------

TEST(LoginFields, PutCutsAtACharacterBoundaryAndNeverSpillsIntoTheNextField) {
  struct Case { std::string text; std::string field; };
  // An 8-byte field followed by a 16-byte one, as the account name and the password lie.
  const Case cases[] = {
      {"alice", std::string("alice\0\0\0", 8)},
      {"abcdefgh", "abcdefgh"},                                      // full: no terminator
      {"abcdefghi", "abcdefgh"},                                     // one past the field
      {"abcdefg\xA4\x40", std::string("abcdefg\0", 8)},              // a character across the end
      {"\xA4\x40\xA4\x41\xA4\x42\xA4\x43\xA4\x44", "\xA4\x40\xA4\x41\xA4\x42\xA4\x43"},
  };
  for (const Case& c : cases) {
    struct { char name[8]; char password[16]; } r;
    std::memset(r.password, 'p', sizeof r.password);
    std::memset(r.name, 'x', sizeof r.name);
    PutFixedField(r.name, sizeof r.name, c.text.c_str());
    EXPECT_EQ(std::string(r.name, 8), c.field) << c.text;
    EXPECT_EQ(std::string(r.password, 16), std::string(16, 'p')) << c.text;
  }
  char full[8];
  std::memcpy(full, "abcdefgh", 8);
  char out[20];
  CopyFixedField(out, sizeof out, full, sizeof full);
  EXPECT_STREQ(out, "abcdefgh");
  MaskPassword(out, sizeof out, full, sizeof full);
  EXPECT_STREQ(out, "********");
  char name[8] = {'a', 'b', char(0xA4), char(0x40)};
  EXPECT_EQ(RejectNonAscii(name, sizeof name), 1);
  EXPECT_EQ(std::string(name, 8), std::string(8, '\0'));
  char plain[8] = "bob";
  EXPECT_EQ(RejectNonAscii(plain, sizeof plain), 0);
}

// ---- Files -----------------------------------------------------------------------------------------

class LoginFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(std::string("login_files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
    lrtest::write_file(dir_ + "/csnet/keep", "");
  }
  void TearDown() override { FreeContract(); }
  std::string dir_;
};

TEST_F(LoginFiles, AContractTextOfTwelveLinesCountsThirteenAndBecomesTheTable) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "line " + std::to_string(i) + "\r\n";
  lrtest::write_file(dir_ + "/csnet/jcon.ini", text);
  LoadContract();
  ASSERT_NE(Contract, nullptr);
  EXPECT_EQ(Contract->lineCount, 13);
  EXPECT_STREQ(Contract->lines[11], "line 11");
  EXPECT_EQ(lrtest::read_file(dir_ + "/csnet/jcon.dat").size(), sizeof(ContractTextData));
  // Lines past 150 are not read.
  text.clear();
  for (int i = 0; i < 200; ++i) text += "l" + std::to_string(i) + "\n";
  std::filesystem::remove(dir_ + "/csnet/jcon.dat");
  lrtest::write_file(dir_ + "/csnet/jcon.ini", text);
  LoadContract();
  EXPECT_EQ(Contract->lineCount, 150);
  EXPECT_STREQ(Contract->lines[149], "l149");
}

TEST_F(LoginFiles, AContractTableIsBroughtIntoRangeAndADamagedOneReadAgainFromItsText) {
  lrtest::write_file(dir_ + "/csnet/jcon.ini", "from the text\n");
  struct Case { int16_t count, top, countAfter, topAfter; };
  const Case cases[] = {{-5, 3, 0, 0}, {0, 0, 0, 0}, {500, 999, 150, 140}, {12, 7, 12, 2}, {12, -4, 12, 0}};
  for (const Case& c : cases) {
    ContractTextData t{};
    t.lineCount = c.count;
    t.topLine = c.top;
    std::memset(t.lines[0], 'A', 64);  // no terminator
    lrtest::write_file(dir_ + "/csnet/jcon.dat", std::string(reinterpret_cast<const char*>(&t), sizeof t));
    LoadContract();
    EXPECT_EQ(Contract->lineCount, c.countAfter) << c.count;
    EXPECT_EQ(Contract->topLine, c.topAfter) << c.count << "," << c.top;
    EXPECT_EQ(std::strlen(Contract->lines[0]), 63u);
  }
  lrtest::write_file(dir_ + "/csnet/jcon.dat", "short");
  LoadContract();
  EXPECT_STREQ(Contract->lines[0], "from the text");
  EXPECT_EQ(Contract->lineCount, 2);
}

TEST_F(LoginFiles, NoContractShowsItsMessageAndAnEmptyPage) {
  LoadContract();
  ASSERT_NE(Contract, nullptr);
  EXPECT_EQ(Contract->lineCount, 0);
  ASSERT_EQ(plat::message_boxes().size(), 1u);
  EXPECT_EQ(plat::message_boxes()[0].text, "Cannot found contract.");
  EXPECT_EQ(plat::message_boxes()[0].caption, "Warnning");
}

TEST_F(LoginFiles, TheRememberedAccountNameIsExactlyEightBytes) {
  std::memset(&OwnLogin, 0, sizeof OwnLogin);
  std::memcpy(OwnLogin.account, "bobby123", 8);
  SaveAccountName();
  EXPECT_EQ(lrtest::read_file(dir_ + "/csnet/acc.dat"), "bobby123");
  std::memset(&OwnLogin, 0, sizeof OwnLogin);
  LoadAccountName();
  EXPECT_EQ(std::string(OwnLogin.account, 8), "bobby123");
  lrtest::write_file(dir_ + "/csnet/acc.dat", "toolongname");
  std::memset(&OwnLogin, 0, sizeof OwnLogin);
  LoadAccountName();
  EXPECT_EQ(OwnLogin.account[0], 0);
}

// ---- Scripted logins ---------------------------------------------------------------------------------

// "csnet\CLogin": every frame a small opaque box at its own place; the login page's buttons on a
// row at y 420 (log in 300, modify 380, new account 460, leave 540).
void WriteLoginSet(const std::string& base) {
  picset::PicsetWriter w(0, 32);
  for (int i = 0; i < 34; ++i) {
    A_SURFACE px;
    const bool button = i == 1 || i == 2 || i == 3 || i == 5;
    const int x = i == 1 ? 300 : i == 2 ? 380 : i == 3 ? 460 : i == 5 ? 540 : 0;
    px.create(button ? 60 : 4, button ? 20 : 4, 32);
    px.fill_rect(0, 0, px.width, px.height, 0xFF305070);
    ASSERT_TRUE(w.add(px, x, button ? 420 : 0)) << w.error();
  }
  ASSERT_TRUE(w.write(base)) << w.error();
}

class LoginRun : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    plat::set_window_proc(window_, MainWindowProc);
    a_net_set_quiet(true);
    dir_ = lrtest::scratch_dir(std::string("login_run_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    WriteLoginSet(dir_ + "/csnet/CLogin");
    service_.AddAccount("alice", "s3cret-pw", "Alice", 101, 4500, 1000);
    ASSERT_EQ(lobbytest::StartServiceFor(service_, dir_), 1);
    std::memset(&OwnLogin, 0, sizeof OwnLogin);
    std::memset(&OwnAccount, 0, sizeof OwnAccount);
    LobbyInput = LobbyInputRecord{};
    ResetTextEntry();
    ASSERT_EQ(ClientInit(LobbyHandlerTable), 1);
  }
  void TearDown() override {
    ClientShutdown();
    service_.Stop();
    TextEntryFields[0].enabled = 0;
    ScreenTest::TearDown();
  }
  static void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, ".", &error)) << error;
  }
  TestGameService service_;
  std::string dir_;
};

TEST_F(LoginRun, ANameAndPasswordTypedOnTheLoginPageLogIn) {
  // The page starts in the empty name field; Enter moves on to the password after 300 ms.
  Script("+300 text alice\n+100 press Enter\n+600 text s3cret-pw\n+100 press Enter\n+300 click 310 430\n");
  ASSERT_EQ(RunLoginScreens(), 1);
  EXPECT_EQ(OwnAccount.userId, 101);
  EXPECT_EQ(lrtest::read_file(dir_ + "/csnet/acc.dat"), std::string("alice\0\0\0", 8));
  EXPECT_EQ(service_.Totals().loginsOk, 1);
}

TEST_F(LoginRun, ARefusedPasswordIsShownOnceAndNotSentAgain) {
  // Remembered name: the page starts in the password field.
  lrtest::write_file(dir_ + "/csnet/acc.dat", std::string("alice\0\0\0", 8));
  Script("+300 text wrong\n+100 press Enter\n+300 click 310 430\n+1500 click 100 100\n+300 click 550 430\n");
  EXPECT_EQ(RunLoginScreens(), 0) << "left through the leave button";
  EXPECT_EQ(service_.Totals().loginAttempts, 1);
  EXPECT_EQ(service_.Totals().loginsOk, 0);
  EXPECT_EQ(OwnLogin.password[0], 0) << "a refused password is wiped";
}

// A refused login's message closed and the page left: a failing run ends instead of waiting.
constexpr const char* kLeaveAfterARefusal = "+1500 click 100 100\n+300 click 550 430\n";

TEST_F(LoginRun, TypingOverARememberedNameReplacesIt) {
  // The page starts in the password field; a click on the name field selects the remembered name,
  // and the name typed then stands alone (not "bob" with "alice" after it).
  lrtest::write_file(dir_ + "/csnet/acc.dat", std::string("bob\0\0\0\0\0", 8));
  Script(std::string("+300 move 320 337\n+100 down left\n+100 up left\n+300 text alice\n+100 press Enter\n"
                     "+600 text s3cret-pw\n+100 press Enter\n+300 click 310 430\n") +
         kLeaveAfterARefusal);
  ASSERT_EQ(RunLoginScreens(), 1);
  EXPECT_EQ(OwnAccount.userId, 101);
  EXPECT_EQ(lrtest::read_file(dir_ + "/csnet/acc.dat"), std::string("alice\0\0\0", 8));
}

TEST_F(LoginRun, EnterOnASelectedNameKeepsIt) {
  lrtest::write_file(dir_ + "/csnet/acc.dat", std::string("alice\0\0\0", 8));
  Script(std::string("+300 move 320 337\n+100 down left\n+100 up left\n+300 press Enter\n"
                     "+600 text s3cret-pw\n+100 press Enter\n+300 click 310 430\n") +
         kLeaveAfterARefusal);
  ASSERT_EQ(RunLoginScreens(), 1);
  EXPECT_EQ(OwnAccount.userId, 101);
}

TEST_F(LoginRun, ANewAccountFormStartsWithTheNameJustChecked) {
  // New account: the name checked on the name page is not typed again on the form; the account
  // made under it then logs in. The test pictures put the check, accept, send and OK buttons at
  // (0, 0); the contract's tick box is at (180, 480).
  Script(std::string("+300 click 490 430\n"
                     "+500 text newbie\n+100 press Enter\n+600 text pw-newbie1\n+100 press Enter\n"
                     "+500 click 2 2\n+800 click 188 488\n+300 click 2 2\n"
                     "+500 click 320 273\n+300 text pw-newbie1\n+100 press Enter\n+600 text pw-newbie1\n"
                     "+100 press Enter\n+600 text Newbie\n+100 press Enter\n+600 text hi\n+100 press Enter\n"
                     "+500 click 2 2\n+800 click 2 2\n"
                     "+500 text newbie\n+100 press Enter\n+600 text pw-newbie1\n+100 press Enter\n"
                     "+300 click 310 430\n") +
         kLeaveAfterARefusal);
  ASSERT_EQ(RunLoginScreens(), 1);
  EXPECT_GE(OwnAccount.userId, 9000) << "logged in as the account just made";
}

}  // namespace
