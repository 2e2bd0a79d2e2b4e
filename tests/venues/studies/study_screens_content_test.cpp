// The bookstore, the skill store and the study reels with the built game's own pictures, fonts,
// tables and talk files, played by scripted input as a visitor would: take items from the offers,
// give them to generals, study, stop the reels and confirm. The records are checked against what
// the screens showed, and the frames are kept in the test's scratch folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/popup_links.h"
#include "netplay/net_game.h"
#include "venues/screen_fixture.h"
#include "venues/studies/book_store.h"
#include "venues/studies/study_reels.h"

namespace {

class StudyScreensContentTest : public storetest::VenueScreensTest {
 protected:
  void SetUp() override {
    SetUpScreens("interface/bookstore");
    if (IsSkipped()) return;
    GameState.stage = 39;
    redraw_ = PopupLinks.redrawBoardScreen;
  }
  void TearDown() override {
    // Every picture loaded and every table read without a message.
    if (!IsSkipped()) { EXPECT_TRUE(plat::message_boxes().empty()); }
    if (redraw_) PopupLinks.redrawBoardScreen = redraw_;
    VenueScreensTest::TearDown();
  }
  // Generals of the visitor in the reserve (his own in the party), with the given HP.
  void Own(int g, int32_t hp = 100) {
    GeneralRecord& r = GeneralRecords[g];
    r.owner = kVisitor;
    r.place = g == kVisitor ? PLACE_PARTY : PLACE_RESERVE;
    if (g == kVisitor) MasterRecords[kVisitor].party[0] = g;
    NegatedSet(r.maxHp, 150, STAT_MAX);
    NegatedSet(r.hp, hp, STAT_MAX);
  }
  struct Stats {
    int32_t v[4];
  };
  // Every general's stats of the store's kinds and HP before the visit.
  static void Snapshot(const StudyStoreSpec& spec, Stats* stats, int32_t* hp) {
    for (int g = 0; g < GENERAL_COUNT; ++g) {
      stats[g] = Stats{};
      for (int k = 0; k < spec.files->kinds; ++k) stats[g].v[k] = spec.stat(g, k);
      hp[g] = Generals.GetHp(g, 1);
    }
  }
  // Every studied general gained his item's reel value in its stat, lost 20 HP, and the visitor
  // paid the prices the screen showed.
  void ExpectStudy(const StudyStoreSpec& spec, const StudyStore& s, const Stats* before, const int32_t* hpBefore,
                   int32_t cashBefore, int32_t studies) {
    int32_t paid = 0, used = 0;
    for (int k = 0; k < STUDY_COLUMNS; ++k) {
      const int32_t g = s.columns.general[k], item = s.columns.item[k];
      if (g < 0) continue;
      ++used;
      const StudyItemRecord& rec = spec.table[item];
      EXPECT_GE(s.columns.gain[k], rec.minGain);
      EXPECT_LE(s.columns.gain[k], rec.maxGain);
      EXPECT_EQ(spec.stat(g, rec.kind), std::min(before[g].v[rec.kind] + s.columns.gain[k], STAT_MAX)) << g;
      EXPECT_EQ(Generals.GetHp(g, 1), hpBefore[g] - STUDY_HP_COST) << g;
      paid += rec.price;
    }
    EXPECT_EQ(used, studies);
    EXPECT_EQ(Masters.GetCash(kVisitor), cashBefore - paid);
  }
  void (*redraw_)() = nullptr;
};

TEST_F(StudyScreensContentTest, BookstoreVisitStudiesTwoBooksThroughTheReels) {
  for (int g : {kVisitor, 20, 21, 22}) Own(g);
  Stats before[GENERAL_COUNT];
  int32_t hp[GENERAL_COUNT];
  Snapshot(BookstoreSpec, before, hp);
  const int32_t cash = Masters.GetCash(kVisitor);
  // Offer 0 to the first listed general, offer 1 to the second; study; stop; OK.
  Script("1200 shot book_welcome.tga\n"
         "+100 click 80 381\n+60 move 80 381\n+300 move 520 262\n+200 shot book_holding.tga\n"
         "+100 click 520 262\n+60 move 520 262\n"
         "+300 click 80 409\n+60 move 80 409\n+300 click 520 290\n+60 move 520 290\n"
         "+300 move 600 140\n+800 shot book_assigned.tga\n"
         "+100 click 210 531\n+60 move 210 531\n+400 shot reels_spinning.tga\n"
         "+100 click 399 425\n+60 move 399 425\n+400 shot reels_slowing.tga\n"
         "+4000 shot reels_stopped.tga\n+100 click 399 425\n+60 move 399 425\n+300 move 400 300\n");
  RunBookstore();
  for (const char* f : {"book_welcome.tga", "book_holding.tga", "book_assigned.tga", "reels_spinning.tga",
                        "reels_slowing.tga", "reels_stopped.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
  ExpectStudy(BookstoreSpec, Bookstore, before, hp, cash, 2);
  EXPECT_EQ(Bookstore.columns.general[1], Bookstore.generals[0]);
  EXPECT_EQ(Bookstore.columns.general[3], Bookstore.generals[1]);
}

TEST_F(StudyScreensContentTest, SkillStoreRefusesATiredGeneralThenTrainsOne) {
  Own(kVisitor, 20);  // too tired to train
  Own(30);
  Stats before[GENERAL_COUNT];
  int32_t hp[GENERAL_COUNT];
  Snapshot(KongfuStoreSpec, before, hp);
  const int32_t cash = Masters.GetCash(kVisitor);
  // The list is sorted by force: find the tired general's row from the records as the screen will.
  const int tiredRow = Generals.GetForce(kVisitor, 1) >= Generals.GetForce(30, 1) ? 0 : 1;
  const int y0 = 262 + 28 * tiredRow, y1 = 262 + 28 * (1 - tiredRow);
  Script("1200 shot kongfu_welcome.tga\n"
         "+100 click 80 381\n+60 move 80 381\n+300 click 520 " + std::to_string(y0) + "\n+60 move 520 " +
         std::to_string(y0) + "\n+300 shot kongfu_nohp.tga\n"
         "+800 click 520 " + std::to_string(y1) + "\n+60 move 520 " + std::to_string(y1) + "\n"
         "+300 move 600 140\n+800 shot kongfu_assigned.tga\n"
         "+100 click 210 531\n+60 move 210 531\n+400 shot kongfu_reels.tga\n"
         "+100 click 399 425\n+60 move 399 425\n+4000 shot kongfu_stopped.tga\n"
         "+100 click 399 425\n+60 move 399 425\n+300 move 400 300\n");
  RunKongfuStore();
  for (const char* f : {"kongfu_welcome.tga", "kongfu_nohp.tga", "kongfu_assigned.tga", "kongfu_reels.tga",
                        "kongfu_stopped.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
  ExpectStudy(KongfuStoreSpec, KongfuStore, before, hp, cash, 1);
  EXPECT_EQ(KongfuStore.columns.general[2], 30);
}

TEST_F(StudyScreensContentTest, AComputerStudyShowsItsResultPanel) {
  MasterRecords[kVisitor].controller = CONTROL_COMPUTER;
  for (int g : {kVisitor, 20, 21, 22, 23}) Own(g);
  Masters.SetCash(kVisitor, 80000);
  // No board here: the panel shows over a plain backdrop.
  PopupLinks.redrawBoardScreen = [] {
    if (FullRedraw) BackSurface.fill_rect(0, 0, BackSurface.width, BackSurface.height, 0x2108);
  };
  Script("300 shot book_result.tga\n");
  RunBookstore();
  EXPECT_GT(Bookstore.columns.Used(), 0);
  EXPECT_TRUE(Varied(Frame("book_result.tga")));
  EXPECT_LT(Masters.GetCash(kVisitor), 80000);
}

TEST_F(StudyScreensContentTest, TheShippedTablesAreWholeAndSound) {
  LoadBookTable(39);
  LoadKongfuData(39);
  for (int i = 0; i < BOOK_COUNT; ++i) {
    EXPECT_TRUE(IsStudyRowSound(BookRecords[i], BOOK_KINDS)) << i;
    EXPECT_GT(BookRecords[i].weight, 0) << i;
    EXPECT_NE(BookRecords[i].name[0], 0) << i;
  }
  for (int i = 0; i < KONGFU_COUNT; ++i) {
    EXPECT_TRUE(IsStudyRowSound(KongfuRecords[i], KONGFU_KINDS)) << i;
    EXPECT_GT(KongfuRecords[i].weight, 0) << i;
  }
  // A late story stage has its own dearer prices.
  const int32_t base = BookRecords[0].price;
  LoadBookTable(12);
  EXPECT_GT(BookRecords[0].price, base);
  EXPECT_TRUE(plat::message_boxes().empty());
}

}  // namespace
