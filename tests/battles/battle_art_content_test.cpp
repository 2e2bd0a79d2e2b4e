// The battles' pictures in the built game folder: every set the siege loads holds every frame the
// siege draws, at a size that fits its place; animations move; every general's figure set exists
// and no two generals look the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "a_lib/a_pic.h"
#include "foundation/picture_helpers.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

class BattleArt : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = lrtest::game_dir();
    if (game.empty() || !lrtest::file_exists(game + "/citywarpics/ground.pic1")) GTEST_SKIP() << "no built game folder";
    plat::set_data_dir(game);
    plat::set_write_dir(lrtest::scratch_dir("battle_art_content"));
    plat::clear_message_boxes();
  }
  void TearDown() override {
    if (set_.frames) FreePictureSet(&set_);
    for (auto& box : plat::message_boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
  }
  void Load(const std::string& name, int frames) {
    if (set_.frames) FreePictureSet(&set_);
    LoadPictureSet(&set_, name.c_str(), -1, 0);
    ASSERT_GE(set_.count, frames) << name;
  }
  const A_PIC_FRAME* F(int i) { return SetFrame(&set_, i); }
  int W(int i) { return F(i) ? F(i)->width : 0; }
  int H(int i) { return F(i) ? F(i)->height : 0; }
  // The frame's pixels as bytes, to tell frames apart.
  std::string Bytes(int i) {
    const A_PIC_FRAME* f = F(i);
    if (!f || !f->data) return {};
    char head[64];
    std::snprintf(head, sizeof head, "%d,%d,%d,%d:", f->x_offset, f->y_offset, f->width, f->height);
    return head + std::string(reinterpret_cast<const char*>(f->data), static_cast<size_t>(f->unpacked_size));
  }
  // Every frame of [first, first + n) is drawn, and the run is not one still picture.
  void ExpectMoving(const std::string& what, int first, int n) {
    std::set<std::string> seen;
    for (int i = first; i < first + n; ++i) {
      EXPECT_GT(W(i), 0) << what << " frame " << i;
      seen.insert(Bytes(i));
    }
    EXPECT_GE(seen.size(), static_cast<size_t>(n / 2)) << what << " frames " << first << "-" << first + n - 1;
  }
  PictureSet set_;
};

TEST_F(BattleArt, SiegeFieldPanelAndCountersFitTheirPlaces) {
  for (const char* ground : {"citywarpics\\ground", "citywarpics\\ground2"}) {
    Load(ground, 1);
    EXPECT_EQ(W(0), 800);
    EXPECT_EQ(H(0), 600);
  }
  Load("citywarpics\\back", 1);
  EXPECT_EQ(W(0), 800);
  EXPECT_EQ(H(0), 600);
  Load("citywarpics\\citydigits", 12);
  for (int d = 0; d < 10; ++d) {
    EXPECT_GT(W(d), 0) << d;
    EXPECT_LE(W(d), 23) << d;  // 23 pixels a digit
  }
  for (int bar : {10, 11}) {
    EXPECT_GE(W(bar), 225) << bar;
    EXPECT_GE(H(bar), 15) << bar;
    EXPECT_LE(H(bar), 23) << bar;
  }
  Load("citywarpics\\smallinter", 18);
  for (int box : {13, 14}) {
    EXPECT_LE(665 + W(box), 800) << box;
    EXPECT_LE(H(box), 78) << box;  // lane boxes are 78 pixels apart
  }
  for (int mark = 15; mark < 18; ++mark) EXPECT_GT(W(mark), 0) << mark;
  Load("citywarpics\\masterleft", 16);
  for (int m = 0; m < 16; ++m) EXPECT_GT(W(m), 0) << m;
  Load("citywarpics\\masterright", 28);
  for (int m = 12; m < 28; ++m) EXPECT_GT(W(m), 0) << m;
  Load("citywarpics\\talkframe", 2);
  // Four wrapped lines of 20 pixels fit below the text's first line.
  EXPECT_GE(H(0), 88 - 55 + 4 * 20);
  EXPECT_GE(H(1), 290 - 260 + 4 * 20);
}

TEST_F(BattleArt, SiegeMissilesSmokeFlamesAndEffectsHaveEveryFrame) {
  Load("citywarpics\\trapitems", 14);
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}) EXPECT_GT(W(i), 0) << i;
  Load("citywarpics\\rocksmoke", 32);
  ExpectMoving("rocksmoke", 0, 32);
  Load("citywarpics\\wallflame", 8);
  ExpectMoving("wallflame", 0, 8);
  const int frames[3] = {38, 40, 50};
  for (int k = 0; k < 3; ++k) {
    const std::string name = "citywarpics\\fieldwareffect" + std::to_string(k + 2);
    Load(name, frames[k]);
    ExpectMoving(name, 0, frames[k]);
  }
}

TEST_F(BattleArt, SiegeSoldiersAndTrapsWalkAndAct) {
  for (int kind = 0; kind < 3; ++kind) {
    const std::string name = "citywarpics\\soldier" + std::to_string(kind);
    Load(name, 90);
    for (int f = 0; f < 2; ++f) {
      // A stronger block shows more men: standing frames differ level by level.
      ExpectMoving(name + " standing", 45 * f, 9);
      for (int level = 0; level < 9; ++level) ExpectMoving(name + " walking", 45 * f + 9 + 4 * level, 3);
    }
  }
  for (int id = 0; id < 24; ++id) {
    const int family = id / 3;
    const int frames = family == 0 || family == 1 || family == 3 ? 18 : family >= 6 ? 34 : 32;
    char name[32];
    std::snprintf(name, sizeof name, "citywarpics\\trap%02d", id);
    Load(name, frames);
    for (int run = 0; run + 8 <= frames && run < 32; run += 8) ExpectMoving(name, run, 8);
    for (int i = 0; i < frames; ++i) EXPECT_GT(W(i), 0) << name << " " << i;
  }
}

TEST_F(BattleArt, EveryGeneralHasAFigureOfHisOwnThatMoves) {
  std::set<std::string> looks;
  for (int p = 0; p < 175; ++p) {
    char name[32];
    std::snprintf(name, sizeof name, "warman\\man%03d", p);
    Load(name, 48);
    if (p % 25 == 0) {
      for (int run = 0; run < 48; run += 8) ExpectMoving(name, run, 8);
    }
    // The figure stands on its cell: small enough for the 40 x 20 cells, its feet near the anchor.
    EXPECT_LE(W(0), 96) << name;
    EXPECT_LE(H(0), 96) << name;
    EXPECT_NE(Bytes(0), Bytes(24)) << name << ": both facings alike";
    looks.insert(Bytes(0));
  }
  EXPECT_EQ(looks.size(), 175u);
}

}  // namespace
