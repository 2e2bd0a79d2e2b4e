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

// Loads picture sets from a built game folder one at a time and checks frame counts, sizes and
// differences between frames. Load() frees the previous set and fills the shared set_, which F(),
// W(), H(), Bytes() and ExpectMoving() read, so frame pointers must not be kept across a Load().
// TearDown frees the last set and turns each message box still recorded into a failure. Without
// the game folder the tests are skipped.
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
    // TearDown also runs after a skip, when nothing has been loaded yet.
    if (set_.frames) FreePictureSet(&set_);
    for (auto& box : plat::message_boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
  }
  void Load(const std::string& name, int frames) {
    if (set_.frames) FreePictureSet(&set_);
    LoadPictureSet(&set_, name.c_str(), -1, 0);
    // A failed ASSERT leaves only this helper; the calling test goes on with the short set.
    ASSERT_GE(set_.count, frames) << name;
  }
  const A_PIC_FRAME* F(int i) { return SetFrame(&set_, i); }
  // A missing frame counts as 0 wide, so a check for more than 0 fails with its message instead of
  // reading through a null pointer.
  int W(int i) { return F(i) ? F(i)->width : 0; }
  int H(int i) { return F(i) ? F(i)->height : 0; }
  // The frame's pixels as bytes, to tell frames apart.
  std::string Bytes(int i) {
    const A_PIC_FRAME* f = F(i);
    if (!f || !f->data) return {};
    char head[64];
    // Offsets and size are part of the key: the same pixels placed one pixel further left count as
    // another frame.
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
    // Half the run, rounded down, must differ: 8 frames need 4 looks and 33 need 16, so a cycle
    // may repeat frames. Missing frames share one empty key.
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
    // The boxes start at x = 665, which leaves 135 pixels to the screen's right edge.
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
  // This frame needs 30 + 80 = 110 pixels; the one before needs 33 + 80 = 113.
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
      // A facing takes 45 frames: 9 standing, then 4 for each of 9 levels. The last group starts
      // at 45 + 9 + 4 * 8 = 86; the first three frames of each group are compared.
      for (int level = 0; level < 9; ++level) ExpectMoving(name + " walking", 45 * f + 9 + 4 * level, 3);
    }
  }
  for (int id = 0; id < 24; ++id) {
    const int family = id / 3;
    // Three ids share a family: ids 0 to 5 and 9 to 11 have 18 frames, 18 to 23 have 34, and 6 to
    // 8 and 12 to 17 have 32.
    const int frames = family == 0 || family == 1 || family == 3 ? 18 : family >= 6 ? 34 : 32;
    char name[32];
    std::snprintf(name, sizeof name, "citywarpics\\trap%02d", id);
    Load(name, frames);
    // Only whole runs of 8 are compared: 18 frames give runs at 0 and 8, and frames 16 and 17 are
    // left to the loop below, which asks only that they are drawn.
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
    // Movement is checked for generals 0, 25 and so on up to 150, seven in all; size, facings and
    // looks for all 175.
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

namespace {

TEST_F(BattleArt, DuelScreenFightersAndEffectsHaveEveryFrame) {
  Load("fight\\background", 32);
  EXPECT_EQ(W(31), 800);
  EXPECT_EQ(H(31), 600);
  ExpectMoving("fight\\background", 0, 31);
  Load("fight\\back", 1);
  EXPECT_EQ(W(0), 800);
  for (const char* banners : {"fight\\masterleft", "fight\\masterright"}) {
    Load(banners, 28);
    for (int f = 0; f < 28; ++f) EXPECT_GT(W(f), 0) << banners << " " << f;
  }
  Load("fight\\interface", 2);
  Load("fight\\talkframe", 2);
  EXPECT_GE(H(0), 32 + 4 * 20);
  Load("fight\\sfdigit", 10);
  for (int d = 0; d < 10; ++d) EXPECT_LE(W(d), 12) << d;  // digits 12 pixels apart
  Load("fight\\masterlight", 32);
  for (const char* faces : {"fight\\face", "fight\\face2"}) {
    Load(faces, 175);
    // Steps of 29 test seven faces, including the first and the last: 6 * 29 = 174.
    for (int p = 0; p < 175; p += 29) EXPECT_GT(W(p), 0) << faces << " " << p;
  }
  for (int fig = 0; fig < 32; ++fig) {
    for (const char* side : {"left", "right"}) {
      char name[40];
      std::snprintf(name, sizeof name, "fight\\man%03d%s", fig, side);
      Load(name, 59);
      // Figures 0, 8, 16 and 24 are followed through their moves: 33 + 6 + 6 + 12 = 57 frames,
      // which puts the two standing frames at 57 and 58.
      if (fig % 8 == 0) {
        ExpectMoving(name, 0, 33);   // entry
        ExpectMoving(name, 33, 6);   // strike A
        ExpectMoving(name, 39, 6);   // strike B
        ExpectMoving(name, 45, 12);  // the fall
      }
      EXPECT_NE(Bytes(57), Bytes(58)) << name;
      // Standing frames, drawn at (90, 120) and (410, 120), put the fighters on either side of the middle.
      const A_PIC_FRAME* stand = F(57);
      ASSERT_NE(stand, nullptr);
      // A frame with offset 100 and width 120 has its middle at 160: drawn at 90 it lies at 250,
      // left of 400, and drawn at 410 it lies at 570, right of it.
      const int middle = stand->x_offset + stand->width / 2 + (side[0] == 'l' ? 90 : 410);
      if (side[0] == 'l') EXPECT_LT(middle, 400) << name;
      else EXPECT_GT(middle, 400) << name;
    }
  }
  const struct {
    const char* name;
    int frames;
    bool sided;
  } effects[] = {{"dragon", 83, false}, {"tiger", 90, true}, {"star", 79, true}, {"thunder", 70, false},
                 {"explo", 99, false},  {"fire", 58, true},  {"wind", 55, true}, {"air", 27, true},
                 {"wolf", 51, true},    {"crow", 91, true}};
  for (const auto& e : effects) {
    for (const char* side : {"left", "right"}) {
      // An effect without sides has one file with no suffix, so it is tested once, in the left
      // pass.
      if (!e.sided && side[0] == 'r') continue;
      const std::string name = std::string("fight\\effects\\") + e.name + (e.sided ? side : "");
      Load(name, e.frames);
      ExpectMoving(name, 0, e.frames);
    }
  }
}

}  // namespace

namespace {

TEST_F(BattleArt, FieldWarFieldPanelSoldiersAndEffectsHaveEveryFrame) {
  Load("fieldwar\\ground", 3);
  for (int terrain = 0; terrain < 3; ++terrain) {
    EXPECT_EQ(W(terrain), 800) << terrain;
    EXPECT_EQ(H(terrain), 458) << terrain;
  }
  Load("fieldwar\\fieldwar", 8);
  EXPECT_EQ(W(0), 396);
  EXPECT_EQ(H(0), 140);
  EXPECT_EQ(W(1), 91);
  EXPECT_EQ(H(1), 68);
  for (int f = 2; f < 8; ++f) EXPECT_GT(W(f), 0) << f;
  Load("fieldwar\\fieldmaster", 16);
  for (int m = 0; m < 16; ++m) EXPECT_LE(W(m), 91) << m;
  const int effects[3] = {14, 12, 20};
  for (int e = 0; e < 3; ++e) {
    const std::string name = "fieldwar\\fieldwareffect" + std::to_string(e);
    Load(name, effects[e]);
    ExpectMoving(name, 0, effects[e]);
  }
  for (int kind = 0; kind < 3; ++kind) {
    const std::string name = "warman\\soldier" + std::to_string(kind);
    // Three groups of 4 frames; each group needs at least 2 different ones.
    Load(name, 12);
    ExpectMoving(name + " marching left", 0, 4);
    ExpectMoving(name + " marching right", 4, 4);
    ExpectMoving(name + " falling", 8, 4);
    // Men stand about 12 pixels apart in their formation: a man is little wider than that.
    EXPECT_LE(W(0), 24) << name;
  }
}

}  // namespace
