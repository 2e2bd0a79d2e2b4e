// Loading runs of frames with their error boxes and counts, surfaces, numbers and value bars.
#include <cstdint>
#include <string>
#include <vector>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "foundation/picture_helpers.h"
#include "screen_fixture.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

using screentest::MemorySet;
using screentest::ScreenTest;

class PictureHelpersTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    dir_ = lrtest::scratch_dir("pictures");
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    // Eight frames; frame i is i + 1 pixels wide.
    picset::PicsetWriter w(0, 16, -1, false);
    for (int i = 0; i < 8; ++i) {
      A_SURFACE img;
      img.create(i + 1, 2, 32);
      img.fill_rect(0, 0, i + 1, 2, 0xFF0000FFu);
      ASSERT_TRUE(w.add(img));
    }
    ASSERT_TRUE(w.write(dir_ + "/interface/eight")) << w.error();
    plat::clear_message_boxes();
  }
  static std::vector<std::string> box_texts() {
    std::vector<std::string> out;
    for (const auto& b : plat::message_boxes()) out.push_back(b.caption + "|" + b.text);
    return out;
  }
  std::string dir_;
};

TEST_F(PictureHelpersTest, RunsAreCutAtTheEndOfTheFile) {
  struct Row {
    int first, count;
    std::vector<int> widths;
  };
  const Row rows[] = {{5, 10, {6, 7, 8}}, {-1, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, {0, 2, {1, 2}}, {7, 1, {8}}};
  const int32_t loads = picload_count, frees = picfree_count;
  for (const auto& r : rows) {
    PictureSet set;
    LoadPictureSet(&set, "Interface\\EIGHT", r.first, r.count);
    std::vector<int> widths;
    for (int i = 0; i < set.count; ++i) widths.push_back(set.frames[i].width);
    EXPECT_EQ(widths, r.widths) << r.first;
    EXPECT_EQ(picload_count - loads - (picfree_count - frees), set.count) << "each frame counts as a load";
    FreePictureSet(&set);
    EXPECT_EQ(set.frames, nullptr);
    EXPECT_EQ(picload_count - loads, picfree_count - frees) << "loads and frees balance";
  }
  EXPECT_TRUE(box_texts().empty());
}

// Kept sets: a set freed and loaded again with the same name and frames comes back without a file
// read; other frames of the same file are read; letting go frees everything, so loads and frees
// balance again.
TEST_F(PictureHelpersTest, FreedSetsAreKeptForTheirNextLoad) {
  const int32_t loads = picload_count, frees = picfree_count;
  KeepFreedPictureSets(size_t{1} << 20);
  PictureSet set;
  LoadPictureSet(&set, "interface\\eight", -1, 0);
  ASSERT_EQ(set.count, 8);
  const A_PIC_FRAME* first = set.frames;
  FreePictureSet(&set);
  EXPECT_EQ(set.frames, nullptr);
  // The files are gone: only a kept set can answer now.
  ASSERT_EQ(a_delete_file("interface\\eight.pic1"), 1);
  LoadPictureSet(&set, "Interface\\Eight", -1, 0);  // another spelling is another name
  EXPECT_EQ(set.frames, nullptr);
  LoadPictureSet(&set, "interface\\eight", -1, 0);
  EXPECT_EQ(set.frames, first);
  EXPECT_EQ(set.count, 8);
  EXPECT_EQ(set.frames[7].width, 8);
  FreePictureSet(&set);
  LoadPictureSet(&set, "interface\\eight", 2, 3);
  EXPECT_EQ(set.frames, nullptr) << "other frames are read from the file";
  KeepFreedPictureSets(0);
  EXPECT_EQ(picload_count - loads, picfree_count - frees);
  plat::clear_message_boxes();
}

// The pixels a frame leaves on a cleared surface.
std::vector<uint16_t> DrawnPixels(const A_PIC_FRAME& f) {
  A_SURFACE s;
  s.create(10, 4, 16);
  s.fill_rect(0, 0, 10, 4, 0);
  f.draw_frame(&s, 1, 1);
  std::vector<uint16_t> out;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) out.push_back(reinterpret_cast<const uint16_t*>(s.rows[y])[x]);
  return out;
}

// Kept single pictures: the next load of a frame comes from the kept copy (the file is gone), as a
// frame with blocks of its own that the caller may free directly or through FreePicture; other
// frames are still read from the file; letting go frees the kept copies.
TEST_F(PictureHelpersTest, SinglePicturesAreKeptAndHandedOutAsCopies) {
  // Frames with alpha, which carry their prepared RGB555 runs as a second block.
  picset::PicsetWriter w(1, 32, -1, false);
  for (int i = 0; i < 3; ++i) {
    A_SURFACE img;
    img.create(6, 2, 32);
    img.fill_rect(0, 0, 6, 2, 0x80FF0000u);
    img.fill_rect(0, 0, 2 + i, 1, 0xFF00FF00u);
    ASSERT_TRUE(w.add(img));
  }
  ASSERT_TRUE(w.write(dir_ + "/interface/alpha")) << w.error();
  const int32_t loads = picload_count, frees = picfree_count;
  KeepFreedPictureSets(size_t{1} << 20);
  A_PIC_FRAME a;
  ASSERT_EQ(LoadPicture(&a, "interface\\alpha", 1), 1);
  ASSERT_NE(a.runs16, nullptr);
  const std::vector<uint16_t> drawn = DrawnPixels(a);
  ASSERT_NE(drawn, std::vector<uint16_t>(drawn.size(), 0));
  ASSERT_EQ(a_delete_file("interface\\alpha.pic1"), 1);
  A_PIC_FRAME b, c;
  ASSERT_EQ(LoadPicture(&b, "interface\\alpha", 1), 1);
  EXPECT_NE(b.data, a.data);
  EXPECT_NE(b.runs16, nullptr);
  EXPECT_NE(b.runs16, a.runs16);
  EXPECT_EQ(b.width, 6);
  EXPECT_EQ(DrawnPixels(b), drawn);
  a.free();  // freed directly, not through FreePicture: the kept copy stays whole
  FreePicture(&b);
  ASSERT_EQ(LoadPicture(&c, "interface\\alpha", 1), 1);
  EXPECT_EQ(DrawnPixels(c), drawn);
  FreePicture(&c);
  A_PIC_FRAME other;
  EXPECT_EQ(LoadPicture(&other, "interface\\alpha", 2), 0) << "other frames are read from the file";
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"error|File not found!! interface\\alpha.pic1"}));
  KeepFreedPictureSets(0);
  EXPECT_EQ(LoadPicture(&c, "interface\\alpha", 1), 0) << "nothing is kept once let go";
  EXPECT_EQ(picload_count - loads, picfree_count - frees);
  plat::clear_message_boxes();
}

// Headers only (a run that shows nothing): the frames keep their boxes, draw nothing, unpack
// nothing and balance their counts; surfaces made while the back buffer discards discard too.
TEST_F(PictureHelpersTest, HeadersOnlyKeepTheBoxesAndDrawNothing) {
  const int32_t loads = picload_count, frees = picfree_count;
  a_pic_load_headers_only(true);
  PictureSet set;
  LoadPictureSet(&set, "interface\\eight", -1, 0);
  A_PIC_FRAME one;
  EXPECT_EQ(LoadPicture(&one, "interface\\eight", 2), 1);
  a_pic_load_headers_only(false);
  ASSERT_EQ(set.count, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(set.frames[i].width, i + 1);
    EXPECT_EQ(set.frames[i].height, 2);
    EXPECT_EQ(DrawnPixels(set.frames[i]), std::vector<uint16_t>(40, 0)) << i;
  }
  EXPECT_EQ(one.width, 3);
  FreePicture(&one);
  FreePictureSet(&set);
  EXPECT_EQ(picload_count - loads, picfree_count - frees);
  LoadPictureSet(&set, "interface\\eight", 0, 1);
  EXPECT_NE(DrawnPixels(set.frames[0]), std::vector<uint16_t>(40, 0)) << "whole frames again once switched off";
  FreePictureSet(&set);
  EXPECT_TRUE(box_texts().empty());

  const int32_t was = BackSurface.discard_draws;
  for (int32_t discard : {1, 0}) {
    BackSurface.discard_draws = discard;
    A_SURFACE s;
    CreateSurface(&s, 4, 4);
    EXPECT_EQ(s.discard_draws, discard);
  }
  BackSurface.discard_draws = was;
}

TEST_F(PictureHelpersTest, FailuresShowTheirBoxesAndLeaveTheSetEmpty) {
  PictureSet set;
  LoadPictureSet(&set, "interface\\eight", 8, 1);
  EXPECT_EQ(set.frames, nullptr);
  LoadPictureSet(&set, "interface\\missing", 0, 1);
  EXPECT_EQ(set.count, 0);
  FreePictureSet(&set);
  A_PIC_FRAME one;
  EXPECT_EQ(LoadPicture(&one, "interface\\eight", 9), 0);
  EXPECT_EQ(LoadPicture(&one, "interface\\eight", 3), 1);
  EXPECT_EQ(one.width, 4);
  FreePicture(&one);
  EXPECT_EQ((box_texts()), (std::vector<std::string>{"error|Out of index!! interface\\eight.pic1",
                                                      "error|File not found!! interface\\missing.pic1",
                                                      "|free null error",
                                                      "error|Out of index!! interface\\eight.pic1"}));
}

TEST_F(PictureHelpersTest, SurfacesAndTgaImages) {
  A_SURFACE s;
  CreateSurface(&s, 20, 10);
  EXPECT_EQ(s.bpp, 16);
  EXPECT_EQ(s.color_key, SURFACE_COLOUR_KEY);
  ASSERT_EQ(s.save_tga((dir_ + "/board.tga").c_str()), 1);
  FreeSurface(&s);
  EXPECT_EQ(s.pixels, nullptr);
  A_SURFACE t;
  LoadTgaSurface(&t, "BOARD.tga");
  EXPECT_EQ(t.width, 20);
  EXPECT_EQ(t.color_key, -1);
  LoadTgaSurface(&t, "none.tga");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"error|File not found!! none.tga"}));
}

class NumberTest : public ScreenTest {
 protected:
  NumberTest() {
    std::vector<screentest::FrameSpec> specs;
    for (int i = 0; i < 12; ++i) specs.push_back({1, 1, 0, 0, static_cast<uint16_t>(100 + i)});
    specs.push_back({80, 4, 0, 0, 0x7C00});  // frame 12: a bar
    set_ = std::make_unique<MemorySet>(specs);
  }
  // The frame drawn at x on row 5 (-1 none).
  static int at(int x) {
    uint16_t p = back_pixel(x, 5);
    return p ? p - 100 : -1;
  }
  std::unique_ptr<MemorySet> set_;
};

TEST_F(NumberTest, DigitsStepFromTheLastOneAndTheSignFollows) {
  DrawSpriteNumber(&BackSurface, set_->set(), -305, 100, 5, 0, -10, 1);
  EXPECT_EQ((std::vector<int>{at(70), at(80), at(90), at(100), at(110)}), (std::vector<int>{11, 3, 0, 5, -1}));
  DrawSpriteNumberFromLeft(&BackSurface, set_->set(), 42, 200, 5, 0, 8, 1);
  EXPECT_EQ((std::vector<int>{at(200), at(208), at(216), at(224)}), (std::vector<int>{10, 4, 2, -1}));
  DrawSpriteNumber(&BackSurface, set_->set(), 0, 300, 5, 0, 5, 0);
  EXPECT_EQ((std::vector<int>{at(300), at(305)}), (std::vector<int>{0, -1}));
  DrawSpriteNumber(&BackSurface, set_->set(), INT32_MIN, 400, 5, 0, 1, 0);
  EXPECT_EQ(at(400), 8) << "the last digit of 2147483648";
  EXPECT_EQ(at(409), 2);
}

TEST_F(NumberTest, ValueBarsShowTheirShareAndRestoreTheClip) {
  BackSurface.set_clip(a_make_rect(0, 0, 700, 500));
  struct Row {
    int value, max, drawn;
  };
  const Row rows[] = {{30, 120, 20}, {150, 120, 80}, {0, 120, 0}, {30, 0, 0}, {-30, 120, 0}};
  for (const auto& r : rows) {
    fill_back(0);
    BackSurface.set_clip(a_make_rect(0, 0, 700, 500));
    EXPECT_EQ(DrawValueBar(&BackSurface, set_->set(), 12, 10, 20, r.value, r.max), r.drawn) << r.value;
    EXPECT_EQ(back_pixel(10 + r.drawn, 20), 0) << r.value;
    if (r.drawn) {
      EXPECT_EQ(back_pixel(9 + r.drawn, 20), 0x7C00) << r.value;
    }
    EXPECT_EQ(BackSurface.clip.right, 700);
  }
  fill_back(0);
  EXPECT_EQ(DrawValueBarVertical(&BackSurface, set_->set(), 12, 10, 20, 1, 2), 2);
  EXPECT_EQ(back_pixel(10, 21), 0);
  EXPECT_EQ(back_pixel(10, 22), 0x7C00);
  EXPECT_EQ(back_pixel(10, 23), 0x7C00);
}

TEST_F(NumberTest, PaintWindowCopiesTheWholeBackBuffer) {
  fill_back(0x1234);
  PaintWindow();
  EXPECT_EQ(window_pixel(0, 0), 0x1234);
  EXPECT_EQ(window_pixel(799, 599), 0x1234);
}

}  // namespace
