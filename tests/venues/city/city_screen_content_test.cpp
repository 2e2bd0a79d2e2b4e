// The city screen, the garrison screen and the hotel's party screen on the first story stage with
// the built game's pictures and texts, driven by scripted input: an arrival visit moves soldiers,
// builds from a blueprint, stations a general and leaves; a viewing visit changes nothing; the party
// screen moves a reserve general into the party. Every step keeps a frame in the scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "board/board_links.h"
#include "board/map/board_pictures.h"
#include "board/turn/board_screen.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/screens/screens.h"
#include "board/turn/walk.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"
#include "venues/city/city_screen.h"
#include "venues/city/city_visit.h"
#include "venues/city/general_list_screen.h"
#include "venues/services/bank.h"
#include "venues/services/hospital.h"
#include "venues/services/hotel.h"
#include "venues/services/soldier_draft.h"
#include "board/map/board_portraits.h"

namespace {

constexpr int kMaster = 0;

class CityScreenContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (!lrtest::file_exists(lrtest::game_dir() + "/interface/cityinterface.pic1")) GTEST_SKIP() << "no game folder";
    plat::set_data_dir(lrtest::game_dir());
    plat::set_write_dir(dir_);
    plat::set_backend(plat::Backend::Headless);
    plat::reset_input_state();
    plat::clear_message_boxes();
    window_ = plat::create_window("test", SCREEN_WIDTH, SCREEN_HEIGHT, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(BackSurface.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16), 1);
    ASSERT_EQ(ScreenCopy.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16), 1);
    ASSERT_EQ(CursorBackup.create(CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT, 16), 1);
    InstallBoardLinks();
    Stage.LoadStrIni();
    ASSERT_EQ(LoadGameFonts(), 1);
    InitTextStyles();
    GameState.stage = -1;
    plat::input_key(plat::key::Escape, true);  // the stage intro ends at its first frame
    GameState.chosenMaster = kMaster;
    SeedRandom(4242);  // the same guests and rates every run: the frames can be compared
    ASSERT_EQ(StartGame(0, -1), 1);
    plat::input_key(plat::key::Escape, false);
    plat::reset_input_state();
    LoadPictureSet(&CursorPictures, "interface\\cursor", -1, 0);
    BoardPopwin = BoardPictures[PIC_POPWIN];
    BoardDigital = BoardPictures[PIC_DIGITAL];
    BoardHintBuilding = BoardPictures[PIC_HINTBUILDING];
    InitBoardScreen();
    DrawBoardPanel();
    PopupDelay = 300;
    CurrentMaster = kMaster;
    NetGameFlag = 0;
  }
  void TearDown() override {
    if (!window_) return;
    BoardPopwin = BoardDigital = BoardHintBuilding = PictureSet{};
    if (CursorPictures.frames) FreePictureSet(&CursorPictures);
    FreeBuildingPictures();
    FreeGameResources();
    FreeBoardPictures();
    FreeGameFonts();
    GameState.stage = -1;
    BackSurface.free();
    ScreenCopy.free();
    CursorBackup.free();
    plat::destroy_window(window_);
    plat::reset_input_state();
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  // A city of the master's with an empty building slot, and a reserve general of his.
  int OwnCity() {
    for (int c = 0; c < CITY_COUNT; ++c)
      if (CityRecords[c].exists && CityRecords[c].owner == kMaster && CitySiteRecords[c].slotCount >= 2 &&
          CityRecords[c].buildings[1] == -1)
        return c;
    return -1;
  }
  int ReserveGeneral() {
    for (int g = 0; g < GENERAL_COUNT; ++g)
      if (GeneralRecords[g].owner == kMaster && !GeneralRecords[g].lord && GeneralRecords[g].place == PLACE_RESERVE)
        return g;
    return -1;
  }
  bool Shot(const std::string& name) { return lrtest::file_exists(dir_ + "/" + name); }
  std::string dir_;
  plat::Window* window_ = nullptr;
};

TEST_F(CityScreenContentTest, AnArrivalVisitMovesSoldiersBuildsAndStationsAGeneral) {
  const int city = OwnCity();
  ASSERT_GE(city, 0);
  CityRecord& c = CityRecords[city];
  for (int32_t& g : c.garrison) {
    if (g >= 0) GeneralRecords[g].place = PLACE_RESERVE;
    g = -1;
  }
  c.garrisonCap = Cities.GetCapacity(city);
  Cities.SetCitySoldiers(city, 100);
  Masters.SetSoldiers(kMaster, 2000);
  MasterRecords[kMaster].blueprints[0] = 19;
  MasterRecords[kMaster].blueprints[1] = 14;
  const int32_t fame = Masters.GetFame(kMaster);
  const int32_t kindsBefore = Cities.CountCityBuildings(city);
  // Only reserve generals in the list: the first cell is one of them.
  for (int slot = 1; slot < PARTY_SLOTS; ++slot) {
    const int32_t g = MasterRecords[kMaster].party[slot];
    if (g >= 0) GeneralRecords[g].place = PLACE_RESERVE;
    MasterRecords[kMaster].party[slot] = -1;
  }
  ASSERT_GE(ReserveGeneral(), 0);
  Script(
      "400 shot city.tga\n"
      // The soldier slider dragged to about half of its bar.
      "+100 move 90 198\n+50 down left\n+200 move 140 198\n+200 up left\n+200 shot slider.tga\n"
      // Blueprint 0 taken, held over the first slot (the map previews its area), dropped: yes.
      "+200 click 255 40\n+300 move 598 60\n+300 shot held.tga\n+200 click 598 60\n+600 shot ask.tga\n"
      "+200 click 390 262\n+600 shot built.tga\n"
      // The garrison strip opens the list: the first cell's general into garrison slot 0.
      "+300 click 600 420\n+600 shot garrison.tga\n+200 click 100 120\n+300 move 470 420\n"
      "+300 shot carried.tga\n+200 click 470 420\n+400 shot stationed.tga\n+300 click 700 358\n"
      // Back on the city screen: leave.
      "+600 shot after.tga\n+300 click 780 26\n");
  RunCityScreen(city, 1);
  for (const char* s : {"city.tga", "slider.tga", "held.tga", "ask.tga", "built.tga", "garrison.tga", "carried.tga",
                        "stationed.tga", "after.tga"})
    EXPECT_TRUE(Shot(s)) << s;
  EXPECT_GT(Cities.GetCitySoldiers(city), 100);
  EXPECT_EQ(Cities.GetCitySoldiers(city) + Masters.GetSoldiers(kMaster), 2100);
  EXPECT_EQ(Cities.CountCityBuildings(city), kindsBefore + 1);
  EXPECT_TRUE(Cities.HasBuilding(city, 19));
  EXPECT_EQ(Masters.GetFame(kMaster), std::min(fame + 20, 999));
  EXPECT_EQ(MasterRecords[kMaster].blueprints[0], 14);  // spent and packed
  ASSERT_GE(c.garrison[0], 0);
  EXPECT_EQ(GeneralRecords[c.garrison[0]].place, city);
  EXPECT_EQ(c.owner, kMaster);
}

TEST_F(CityScreenContentTest, AViewingVisitChangesNothing) {
  const int city = OwnCity();
  ASSERT_GE(city, 0);
  const CityRecord before = CityRecords[city];
  const MasterRecord master = MasterRecords[kMaster];
  Script("400 shot view.tga\n+100 click 255 40\n+200 click 600 420\n+200 click 100 198\n+300 click 780 26\n");
  RunCityScreen(city, 0);
  EXPECT_TRUE(Shot("view.tga"));
  EXPECT_EQ(std::memcmp(&CityRecords[city], &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&MasterRecords[kMaster], &master, sizeof master), 0);
}

TEST_F(CityScreenContentTest, ThePartyScreenTakesAReserveGeneralIntoTheParty) {
  MasterRecord& m = MasterRecords[kMaster];
  for (int slot = 1; slot < PARTY_SLOTS; ++slot) {
    if (m.party[slot] >= 0) GeneralRecords[m.party[slot]].place = PLACE_RESERVE;
    m.party[slot] = -1;
  }
  DrawBoardPanel();
  const int g = ReserveGeneral();
  ASSERT_GE(g, 0);
  Script(
      "400 shot party.tga\n+200 click 100 170\n+300 move 470 480\n+200 shot partyheld.tga\n+200 click 470 480\n"
      "+300 shot partydone.tga\n+300 click 720 415\n");
  int leave = 0;
  EXPECT_EQ(RunPartyScreen(0, &leave), -1);
  EXPECT_EQ(leave, 0);
  EXPECT_TRUE(Shot("party.tga"));
  ASSERT_GE(m.party[1], 0);
  EXPECT_EQ(GeneralRecords[m.party[1]].place, PLACE_PARTY);
}

}  // namespace

// ---- The bank, the soldier draft, the hospital and the hotel ----------------------------------------

TEST_F(CityScreenContentTest, TheBankMovesCashIntoTheDeposit) {
  Masters.SetCash(kMaster, 10000);
  Masters.SetDeposit(kMaster, 0);
  Script("400 shot bank.tga\n+100 move 290 400\n+50 down left\n+200 move 400 400\n+200 up left\n+200 shot bankslider.tga\n"
         "+200 click 400 577\n+100 shot bankbye.tga\n");
  RunBank(kMaster);
  EXPECT_TRUE(Shot("bank.tga"));
  EXPECT_GT(Masters.GetDeposit(kMaster), 0);
  EXPECT_EQ(Masters.GetCash(kMaster) + Masters.GetDeposit(kMaster), 10000);
}

TEST_F(CityScreenContentTest, TheDraftRecruitsWithTheFirstGeneral) {
  Masters.SetCash(kMaster, 20000);
  const int32_t soldiers = Masters.GetSoldiers(kMaster);
  Script("400 shot draft.tga\n+100 click 500 258\n+200 move 95 410\n+50 down left\n+200 move 200 410\n+200 up left\n"
         "+200 shot draftslider.tga\n+200 click 343 565\n");
  RunSoldierDraft();
  EXPECT_TRUE(Shot("draftslider.tga"));
  EXPECT_GT(Masters.GetSoldiers(kMaster), soldiers);
  EXPECT_LT(Masters.GetCash(kMaster), 20000);
  EXPECT_EQ(Masters.GetCash(kMaster) + Draft.totalCost, 20000);
}

TEST_F(CityScreenContentTest, TheHospitalHealsAWoundedFollower) {
  const int32_t g = MasterRecords[kMaster].party[1];
  ASSERT_GE(g, 0);
  Generals.SetHp(g, 20, 1);
  Masters.SetCash(kMaster, 5000);
  Script("400 shot hospital.tga\n+100 click 500 244\n+300 shot hospitalpick.tga\n+200 click 116 406\n"
         "+100 shot hospitalbye.tga\n");
  RunHospital();
  EXPECT_TRUE(Shot("hospitalpick.tga"));
  EXPECT_EQ(Generals.GetHp(g, 1), Generals.GetMaxHp(g, 1));
  EXPECT_EQ(Masters.GetCash(kMaster), 4900);
}

TEST_F(CityScreenContentTest, TheHotelHiresAGuest) {
  int freed = 0;
  for (int g = 0; g < GENERAL_COUNT && freed < 3; ++g)
    if (GeneralRecords[g].owner != kMaster && !GeneralRecords[g].lord && GeneralRecords[g].place != PLACE_DEAD) {
      GeneralRecords[g].owner = OWNER_FREE;
      GeneralRecords[g].place = PLACE_RESERVE;
      ++freed;
    }
  Masters.SetCash(kMaster, CASH_MAX);
  Script("400 shot hotel.tga\n+100 click 170 300\n+400 shot hire.tga\n+100 move 450 120\n+100 shot hiretalk.tga\n"
         "+300 shot hirepoint.tga\n"
         "+100 click 590 263\n+100 shot hired.tga\n+1500 shot menuafter.tga\n+200 click 400 571\n");
  RunHotel();
  EXPECT_TRUE(Shot("hire.tga"));
  ASSERT_GE(Hotel.hired, 0);
  EXPECT_EQ(GeneralRecords[Hotel.hired].owner, kMaster);
  EXPECT_LT(Masters.GetCash(kMaster), CASH_MAX + 1);
}

// A guest the purse cannot pay for: his hire button is drawn disabled, and a click on it makes him
// say so and hires nobody.
TEST_F(CityScreenContentTest, TheHotelRefusesAGuestThePurseCannotPayFor) {
  int freed = 0;
  for (int g = 0; g < GENERAL_COUNT && freed < 3; ++g)
    if (GeneralRecords[g].owner != kMaster && !GeneralRecords[g].lord && GeneralRecords[g].place != PLACE_DEAD) {
      GeneralRecords[g].owner = OWNER_FREE;
      GeneralRecords[g].place = PLACE_RESERVE;
      ++freed;
    }
  Masters.SetCash(kMaster, 1);
  Script("400 click 170 300\n+200 move 450 560\n+200 shot refused.tga\n+100 click 719 569\n");
  RunHotel();
  EXPECT_LT(Hotel.hired, 0);
  EXPECT_EQ(Masters.GetCash(kMaster), 1);
  const std::string tga = lrtest::read_file(dir_ + "/refused.tga");
  ASSERT_GE(tga.size(), 18u + 3 * 800 * 600);
  // The upper left guest's hire button, left of its label: the grey face of a disabled button.
  const bool topDown = (static_cast<unsigned char>(tga[17]) & 0x20) != 0;
  const size_t at = 18 + (static_cast<size_t>(topDown ? 303 : 599 - 303) * 800 + 166) * 3;
  const int b = static_cast<unsigned char>(tga[at]), g = static_cast<unsigned char>(tga[at + 1]),
            r = static_cast<unsigned char>(tga[at + 2]);
  EXPECT_LT(r - g, 0x28) << r << " " << g << " " << b;
}

// The screens load whole picture sets: a number left without a frame would show the player a load
// error box each time. The event windows' sets are here too: the event pictures' unused numbers
// between the normal and the personal pictures are frames as well.
TEST_F(CityScreenContentTest, EveryFrameOfTheScreensPictureSetsLoads) {
  for (const char* name : {"interface\\cityinterface", "city\\building", "city\\cityname000", "interface\\citygenlist",
                           "interface\\hotelright", "interface\\bank", "interface\\hospital", "interface\\draft",
                           "interface\\hotel", "interface\\hotelleft", "event\\event", "event\\pevent",
                           "event\\eventpic"}) {
    plat::clear_message_boxes();
    PictureSet set;
    LoadPictureSet(&set, name, -1, 0);
    EXPECT_GT(set.count, 0) << name;
    EXPECT_TRUE(plat::message_boxes().empty()) << name << ": " << plat::message_boxes().size() << " boxes";
    if (set.frames) FreePictureSet(&set);
  }
}
