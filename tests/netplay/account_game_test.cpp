// The game start of a joined-record (account) game on the real game folder, with a small joined
// record made here: three members (this machine, another player, one played by the computer), their
// account items and generals, some of them out of range, and the computer master's cities from the
// game folder's lists. Nothing is sent: the network services report their calls.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/game_state.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/screens/free_map_info.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

constexpr int32_t kOwn = 2, kOther = 5, kComputer = 4;
constexpr int kComputerGenerals = 20;

class AccountGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(lrtest::game_dir());
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
    plat::set_backend(plat::Backend::Headless);
    window_ = plat::create_window("test", SCREEN_WIDTH, SCREEN_HEIGHT, nullptr);
    ASSERT_NE(window_, nullptr);
    CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
    CreateSurface(&ScreenCopy, SCREEN_WIDTH, SCREEN_HEIGHT);
    InstallBoardLinks();
    NetRecorder = [](const char*, int32_t, int32_t) -> int32_t { return 0; };
    GameState = GameStateBlock{};
    GameState.stage = -1;
    room_ = JoinedGame{};
    room_.ownMember = 0;
    room_.memberCount = 3;
    room_.map = 1;
    const int32_t masters[3] = {kOwn, kOther, kComputer};
    const uint8_t roles[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
      room_.members[i].role = roles[i];
      room_.members[i].master = static_cast<int16_t>(masters[i]);
      room_.members[i].experience = i == 0 ? 12000 : 0;  // level 2 for this machine's player
      AccountBlock& a = room_.accounts[i];
      for (GeneralRecord& g : a.generals) g.portrait = -1;
      for (int16_t& v : a.weapons) v = -1;
      for (int16_t& v : a.methods) v = -1;
      for (int16_t& v : a.traps) v = -1;
      for (int16_t& v : a.blueprints) v = -1;
    }
    AccountBlock& own = room_.accounts[0];
    own.weapons[0] = 3;
    own.weapons[1] = 99;  // no such weapon: dropped
    own.weapons[2] = -1;
    own.weapons[3] = 7;
    own.methods[0] = 1;
    own.methods[1] = 200;              // out of range: an empty slot
    own.methods[10] = METHOD_COUNT + 2;  // the second group's card 2
    own.methods[11] = 5;                 // a first-group number in the second group: empty
    own.traps[0] = 4;
    own.traps[1] = TRAP_COUNT;
    own.blueprints[0] = 6;
    own.blueprints[1] = -5;
    GeneralRecord& g = own.generals[0];
    g.portrait = 12;
    g.weapon = 99;  // no such weapon
    std::memset(g.name, 'A', sizeof g.name);  // no terminator
    own.generals[1].portrait = GENERAL_COUNT;  // out of range: not taken
    // The computer's account: enough generals for every city any stage lists for him.
    for (int k = 0; k < kComputerGenerals; ++k) {
      GeneralRecord& c = room_.accounts[2].generals[k];
      c.portrait = 40 + k;
      c.weapon = -1;
      std::snprintf(c.name, sizeof c.name, "c%d", k);
    }
    for (int i = 0; i < NET_SEATS; ++i) MemberSeat[i] = i < 2 ? i : -1;  // the computer's member has no seat
    for (int i = 0; i < 4; ++i) {
      SessionSeats[i] = SeatRecord{};
      SessionSeats[i].member = static_cast<int16_t>(i);
      SessionSeats[i].master = static_cast<int16_t>(i < 3 ? masters[i] : -1);
      std::snprintf(SessionSeats[i].nickname, sizeof SessionSeats[i].nickname, "p%d", i);
    }
    SessionServerMember = 0;
    HostedGameRecord = nullptr;
    JoinedGameRecord = &room_;
  }
  void TearDown() override {
    JoinedGameRecord = nullptr;
    NetRecorder = nullptr;
    NetGameFlag = HostFlag = 0;
    IsNetServer.store(0);
    FreeGameResources();
    FreeBoardPictures();
    FreeNetBuffers();
    GameState.stage = -1;
    FreeSurface(&BackSurface);
    FreeSurface(&ScreenCopy);
    plat::destroy_window(window_);
  }
  // Starts the account game on a map as this machine, the game's server, would.
  void StartOn(int32_t map) {
    room_.map = static_cast<int16_t>(map);
    plat::clear_message_boxes();
    SeatNetPlayers();
    HostFlag = 0;
    StartAccountGame();
  }
  JoinedGame room_{};
  std::string dir_;
  plat::Window* window_ = nullptr;
};

TEST_F(AccountGameTest, MembersItemsAndGeneralsComeFromTheJoinedRecordChecked) {
  StartOn(1);
  ASSERT_EQ(OwnMaster, kOwn);
  ASSERT_EQ(IsNetServer.load(), 1);
  EXPECT_TRUE(plat::message_boxes().empty()) << plat::message_boxes().front().text;
  EXPECT_EQ(GameState.stage, 1 + kFreeStageBase);
  EXPECT_GT(BoardMap.pictureWidth, 800);
  // Who plays whom, on this machine.
  EXPECT_EQ(MasterRecords[kOwn].controller, CONTROL_LOCAL);
  EXPECT_EQ(MasterRecords[kOther].controller, CONTROL_REMOTE);
  EXPECT_EQ(MasterRecords[kComputer].controller, CONTROL_COMPUTER);
  for (int32_t m : {kOwn, kOther, kComputer}) {
    EXPECT_EQ(MasterRecords[m].defined, 1) << m;
    EXPECT_EQ(MasterRecords[m].inPlay, 1) << m;
  }
  int defined = 0;
  for (const MasterRecord& r : MasterRecords) defined += r.defined;
  EXPECT_EQ(defined, 3);
  // The account's items, every one checked: the valid ones in order, the others left out.
  const MasterRecord& r = MasterRecords[kOwn];
  EXPECT_EQ(r.weapons[0], 3);
  EXPECT_EQ(r.weapons[1], 7);
  EXPECT_EQ(r.weapons[2], -1);
  EXPECT_EQ(r.methods[0], 1);
  EXPECT_EQ(r.methods[1], -1);
  EXPECT_EQ(r.warMethods[0], 2);
  EXPECT_EQ(r.warMethods[1], -1);
  EXPECT_EQ(r.traps[0], 4);
  EXPECT_EQ(r.traps[1], -1);
  EXPECT_EQ(r.blueprints[0], 6);
  EXPECT_EQ(r.blueprints[1], -1);
  // The account's general takes the first slot after general 0 (which the stage keeps), his name
  // terminated inside its field, his unknown weapon dropped; the one out of range is not taken.
  const GeneralRecord& taken = GeneralRecords[1];
  EXPECT_EQ(taken.portrait, 12);
  EXPECT_EQ(taken.owner, kOwn);
  EXPECT_TRUE(taken.place == PLACE_RESERVE || taken.place == PLACE_PARTY) << taken.place;
  EXPECT_EQ(taken.weapon, -1);
  EXPECT_LT(strnlen(taken.name, sizeof taken.name), sizeof taken.name);
  // The computer's account generals come next, passing over the playing masters' own generals.
  EXPECT_EQ(GeneralRecords[3].owner, kComputer);
  for (int32_t m : {kOwn, kOther, kComputer}) {
    const int32_t own = MasterRecords[m].ownGeneral;
    ASSERT_TRUE(IsGeneralIndex(own)) << m;
    EXPECT_EQ(GeneralRecords[own].owner, m) << m;
    EXPECT_EQ(GeneralRecords[own].place, PLACE_PARTY) << m;
    EXPECT_EQ(MasterRecords[m].party[0], own) << m;
  }
  int fromAccount = 0;
  for (int x = 0; x < GENERAL_COUNT; ++x) fromAccount += GeneralRecords[x].owner == kOwn && x != r.ownGeneral;
  EXPECT_EQ(fromAccount, 1);
  // His own general leads his party, raised by the member's level.
  ASSERT_TRUE(IsGeneralIndex(r.ownGeneral));
  EXPECT_EQ(GeneralRecords[r.ownGeneral].place, PLACE_PARTY);
  EXPECT_EQ(Generals.GetHp(r.ownGeneral, 0), Generals.GetMaxHp(r.ownGeneral, 0));
  // Every seated master stands on the road.
  for (int32_t m : SeatTable) {
    if (m >= 0) {
      EXPECT_TRUE(IsRoadCell(MasterRecords[m].cell)) << m;
    }
  }
}

// On every map an account game can be played on, the computer master starts with the cities his
// stage lists: no message box, each listed city his with its garrison, soldiers and buildings as
// listed, every other city without a lord.
TEST_F(AccountGameTest, TheComputerMasterTakesHisListedCitiesOnEveryMap) {
  for (int32_t map = 0; map < kFreeMapCount; ++map) {
    SCOPED_TRACE("map " + std::to_string(map));
    StartOn(map);
    ASSERT_TRUE(plat::message_boxes().empty()) << plat::message_boxes().front().text;
    char path[40];
    std::snprintf(path, sizeof path, "stage\\%04dnpccity.txt", map + kFreeStageBase);
    TextFileHandle h;
    ASSERT_TRUE(TextReader.OpenTextFile(path, h, ".txt"));
    std::set<int32_t> listed;
    int32_t stationed = 0;
    for (int n = 0; n < h.lineCount; ++n) {
      char line[TEXT_LINE_MAX];
      TextReader.ReadTextLine(line, sizeof line, h, n);
      int32_t v[6];
      ASSERT_EQ(TextFileReader::BracketInts(line, '[', v, 6, 0), 6) << line;
      const int32_t c = v[0];
      ASSERT_TRUE(IsCityIndex(c) && CityRecords[c].exists) << line;
      listed.insert(c);
      const CityRecord& r = CityRecords[c];
      EXPECT_EQ(r.owner, kComputer) << line;
      EXPECT_EQ(Cities.GetCitySoldiers(c), v[1]) << line;  // within what the city can hold
      int garrison = 0;
      for (int32_t g : r.garrison) {
        if (g < 0) continue;
        ++garrison;
        EXPECT_EQ(GeneralRecords[g].owner, kComputer) << line;
        EXPECT_EQ(GeneralRecords[g].place, c) << line;
      }
      EXPECT_EQ(garrison, v[2]) << line;
      stationed += garrison;
      for (int k = 0; k < BUILDING_SLOTS; ++k) {
        EXPECT_EQ(r.buildings[k], v[3 + k]) << line;
        if (r.buildings[k] >= 0) {
          EXPECT_LT(k, CitySiteRecords[c].slotCount) << line;
        }
      }
    }
    TextReader.CloseTextFile(h);
    EXPECT_FALSE(listed.empty());
    EXPECT_LE(stationed, kComputerGenerals);
    for (int c = 0; c < CITY_COUNT; ++c) {
      if (!listed.count(c)) {
        EXPECT_EQ(CityRecords[c].owner, -1) << "city " << c;
      }
    }
    // The generals no city took follow his own general in his party.
    EXPECT_EQ(MasterRecords[kComputer].party[0], MasterRecords[kComputer].ownGeneral);
    EXPECT_EQ(MasterRecords[kComputer].party[1] >= 0, stationed < kComputerGenerals);
    FreeGameResources();
    FreeBoardPictures();
    FreeNetBuffers();
  }
}

}  // namespace

namespace {

// A room of players only (the computer's member place taken by a third player): on every map no
// city starts held by a master outside the game or guarded by a general of another master, so a
// battle for any city names only its owner's generals (the other machines refuse anything else).
TEST_F(AccountGameTest, WithoutAComputerSideNoCityBelongsToAMasterOutsideTheGame) {
  room_.memberCount = 4;  // three players
  room_.members[2].role = 1;
  MemberSeat[2] = 2;
  for (int32_t map = 0; map < kFreeMapCount; ++map) {
    SCOPED_TRACE("map " + std::to_string(map));
    StartOn(map);
    ASSERT_TRUE(plat::message_boxes().empty()) << plat::message_boxes().front().text;
    ASSERT_EQ(MasterRecords[kComputer].controller, CONTROL_REMOTE);
    for (int c = 0; c < CITY_COUNT; ++c) {
      const CityRecord& r = CityRecords[c];
      if (!r.exists) continue;
      if (r.owner != -1) {
        ASSERT_TRUE(IsMasterIndex(r.owner)) << "city " << c;
        EXPECT_TRUE(MasterRecords[r.owner].defined && MasterRecords[r.owner].inPlay) << "city " << c << " owner " << r.owner;
      }
      for (int32_t g : r.garrison) {
        if (g >= 0) {
          EXPECT_EQ(GeneralRecords[g].owner, r.owner) << "city " << c << " general " << g;
        }
      }
    }
    FreeGameResources();
    FreeBoardPictures();
    FreeNetBuffers();
  }
}

}  // namespace
