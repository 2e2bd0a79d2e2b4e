// The frame cache: unit choice, eviction order, multi-unit placement, the sizes file, and frames
// that stay intact under heavy reuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "a_lib/a_pic.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

// An 8-bit frame of `rows` rows of `w` pixels unpacks to rows x (6 + w) bytes.
void add_sized(picset::PicsetWriter& w, int width, int rows, int seed) {
  A_SURFACE img;
  img.create(width, rows, 8);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) img.rows[y][x] = uint8_t(1 + (x * 7 + y * 3 + seed) % 250);
  ASSERT_TRUE(w.add(img));
}

class Cache : public ::testing::Test {
 protected:
  std::string dir = lrtest::scratch_dir("cache");
  std::string base(const char* n) { return dir + "/" + n; }
};

TEST_F(Cache, AutomaticUnitAndTooSmall) {
  picset::PicsetWriter w(0, 8);
  add_sized(w, 94, 1, 0);   // 100 bytes
  add_sized(w, 94, 1, 1);   // 100 bytes
  add_sized(w, 94, 50, 2);  // 5,000 bytes
  ASSERT_TRUE(w.write(base("units")));
  A_PIC_CACHE c;
  ASSERT_EQ(c.open_pic_cache(base("units").c_str(), 40, 0), 1);
  EXPECT_EQ(c.unit_size, 128);
  EXPECT_EQ(c.units[2], 40);
  // The sizes file was written beside the set.
  const std::string ch1 = lrtest::read_file(base("units") + ".ch1");
  ASSERT_EQ(ch1.size(), 12u);
  int32_t sizes[3];
  std::memcpy(sizes, ch1.data(), 12);
  EXPECT_EQ(sizes[0], 100);
  EXPECT_EQ(sizes[2], 5000);
  A_PIC_FRAME* big = c.get_cached_frame(2);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(big->data, nullptr);
  EXPECT_EQ(big->height, 50);
  c.free();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        A_PIC_CACHE small;
        small.open_pic_cache(base("units").c_str(), 39, 0);
      },
      ::testing::ExitedWithCode(1), "cache too small");
}

TEST_F(Cache, OldestFrameIsEvicted) {
  picset::PicsetWriter w(0, 8);
  for (int i = 0; i < 5; ++i) add_sized(w, 10, 1, i);
  ASSERT_TRUE(w.write(base("lru")));
  A_PIC_CACHE c;
  ASSERT_EQ(c.open_pic_cache(base("lru").c_str(), 4, 64), 1);
  for (int i = 0; i < 4; ++i) ASSERT_NE(c.get_cached_frame(i), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.frame_slot[i], i);
  c.get_cached_frame(4);
  EXPECT_EQ(c.frame_slot[0], -1);
  EXPECT_EQ(c.frame_slot[4], 0);
  // Touch 1 again: the next miss takes the oldest, frame 2 at slot 2.
  c.get_cached_frame(1);
  c.get_cached_frame(0);
  EXPECT_EQ(c.frame_slot[2], -1);
  EXPECT_EQ(c.frame_slot[0], 2);
}

TEST_F(Cache, TwoUnitFrameTakesOldestStartWithRoom) {
  picset::PicsetWriter w(0, 8);
  for (int i = 0; i < 4; ++i) add_sized(w, 10, 1, i);
  add_sized(w, 94, 1, 9);  // 100 bytes: two units of 64
  ASSERT_TRUE(w.write(base("two")));
  A_PIC_CACHE c;
  ASSERT_EQ(c.open_pic_cache(base("two").c_str(), 4, 64), 1);
  EXPECT_EQ(c.units[4], 2);
  for (int i = 0; i < 4; ++i) c.get_cached_frame(i);
  for (int i = 0; i < 3; ++i) c.get_cached_frame(i);  // slot 3 is now the oldest, then 0
  A_PIC_FRAME* f = c.get_cached_frame(4);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(c.frame_slot[4], 0);
  EXPECT_EQ(c.frame_slot[0], -1);
  EXPECT_EQ(c.frame_slot[1], -1);
  EXPECT_EQ(c.frame_slot[2], 2);
  EXPECT_EQ(c.frame_slot[3], 3);
  EXPECT_EQ(c.slots[0].run, 2);
  EXPECT_EQ(f->width, 94);
}

TEST_F(Cache, IndexOutsideTheSet) {
  picset::PicsetWriter w(0, 8);
  add_sized(w, 4, 1, 0);
  w.add_empty();
  ASSERT_TRUE(w.write(base("range")));
  A_PIC_CACHE c;
  ASSERT_EQ(c.open_pic_cache(base("range").c_str(), 8, 0), 1);
  EXPECT_EQ(c.get_cached_frame(-1), nullptr);
  EXPECT_EQ(c.get_cached_frame(-32768), nullptr);
  EXPECT_EQ(c.get_cached_frame(2), nullptr);
  A_PIC_FRAME* empty = c.get_cached_frame(1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->data, nullptr);
  A_PIC_CACHE none;
  EXPECT_EQ(none.open_pic_cache(base("absent").c_str(), 8, 0), 0);
  EXPECT_EQ(none.get_cached_frame(0), nullptr);
}

TEST_F(Cache, StaleOrShortSizesFileIsRebuilt) {
  picset::PicsetWriter w(0, 8);
  add_sized(w, 10, 1, 0);
  add_sized(w, 94, 50, 1);
  ASSERT_TRUE(w.write(base("stale")));
  // Sizes that claim the big frame is small: the fetch finds out, rebuilds and goes on.
  const int32_t lies[2] = {16, 16};
  lrtest::write_file(base("stale") + ".ch1", std::string(reinterpret_cast<const char*>(lies), 8));
  A_PIC_CACHE c;
  ASSERT_EQ(c.open_pic_cache(base("stale").c_str(), 100, 64), 1);
  EXPECT_EQ(c.units[1], 1);
  A_PIC_FRAME* f = c.get_cached_frame(1);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->data, nullptr);
  EXPECT_EQ(c.units[1], (5000 + 63) / 64);
  int32_t sizes[2];
  std::memcpy(sizes, lrtest::read_file(base("stale") + ".ch1").data(), 8);
  EXPECT_EQ(sizes[1], 5000);
  // A file shorter than the frame count is rebuilt at open.
  lrtest::write_file(base("stale") + ".ch1", std::string(4, '\0'));
  ASSERT_EQ(c.open_pic_cache(base("stale").c_str(), 100, 64), 1);
  EXPECT_EQ(c.units[1], (5000 + 63) / 64);
  EXPECT_EQ(lrtest::read_file(base("stale") + ".ch1").size(), 8u);
}

TEST_F(Cache, SizesFileClaimingHugeFramesIsCheckedNotObeyed) {
  picset::PicsetWriter w(0, 8);
  add_sized(w, 10, 1, 0);
  add_sized(w, 10, 2, 1);
  ASSERT_TRUE(w.write(base("huge")));
  const int32_t lies[2] = {16, 50000000};
  lrtest::write_file(base("huge") + ".ch1", std::string(reinterpret_cast<const char*>(lies), 8));
  A_PIC_CACHE c;
  ASSERT_EQ(c.open_pic_cache(base("huge").c_str(), 8, 0), 1);  // no "cache too small" exit
  EXPECT_EQ(c.units[1], 1);
  A_PIC_FRAME* f = c.get_cached_frame(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->height, 2);
  int32_t sizes[2];
  std::memcpy(sizes, lrtest::read_file(base("huge") + ".ch1").data(), 8);
  EXPECT_EQ(sizes[1], 2 * 16);
}

// Rewrites frame `index`'s header in "<base>.pic1" to claim `unpacked` bytes from `packed` bytes.
void claim_frame_size(const std::string& base, int index, int32_t unpacked, int32_t packed) {
  const std::string idx = lrtest::read_file(base + ".idx1");
  std::string pic = lrtest::read_file(base + ".pic1");
  int32_t offset;
  std::memcpy(&offset, idx.data() + 4 + 4 * index, 4);
  std::memcpy(&pic[offset + 14], &unpacked, 4);
  if (packed >= 0) std::memcpy(&pic[offset + 18], &packed, 4);
  lrtest::write_file(base + ".pic1", pic);
}

TEST_F(Cache, FrameClaimingMoreThanItsDataHoldsIsDamagedNotFatal) {
  // Frame 1 claims 4 MB: once with a 1-byte stream, once with its own 5,000 bytes of noise, which
  // zlib could in principle unpack that far but which do not. Neither may end the program; the
  // frame comes back empty and the others are untouched.
  for (int32_t packed : {1, -1}) {
    SCOPED_TRACE(packed);
    picset::PicsetWriter w(0, 8);
    add_sized(w, 10, 1, 0);
    A_SURFACE noise;
    noise.create(100, 50, 8);
    std::mt19937 rng(7);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) noise.rows[y][x] = uint8_t(1 + rng() % 250);
    ASSERT_TRUE(w.add(noise));
    add_sized(w, 12, 2, 2);
    ASSERT_TRUE(w.write(base("liar")));
    claim_frame_size(base("liar"), 1, 4 * 1024 * 1024, packed);
    std::remove((base("liar") + ".ch1").c_str());
    A_PIC_CACHE c;
    ASSERT_EQ(c.open_pic_cache(base("liar").c_str(), 8, 0), 1);
    A_PIC_FRAME* f = c.get_cached_frame(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->data, nullptr);
    EXPECT_EQ(f->span_count, 0);
    for (int i : {0, 2}) {
      A_PIC_FRAME* good = c.get_cached_frame(i);
      ASSERT_NE(good, nullptr);
      EXPECT_NE(good->data, nullptr) << i;
    }
    EXPECT_EQ(c.get_cached_frame(1)->data, nullptr);
    c.free();
  }
}

TEST_F(Cache, FramesStayIntactUnderReuse) {
  picset::PicsetWriter w(0, 8);
  std::mt19937 rng(11);
  const int n = 40;
  for (int i = 0; i < n; ++i) add_sized(w, 4 + int(rng() % 60), 1 + int(rng() % 6), i);
  ASSERT_TRUE(w.write(base("mix")));
  std::vector<std::vector<uint8_t>> want(n);
  for (int i = 0; i < n; ++i) {
    A_PIC_FRAME f;
    ASSERT_EQ(f.load_frame(base("mix").c_str(), i), 1);
    want[i].assign(f.data, f.data + f.unpacked_size);
  }
  A_PIC_CACHE c;
  ASSERT_EQ(c.open_pic_cache(base("mix").c_str(), 24, 0), 1);
  for (int round = 0; round < 600; ++round) {
    const int i = int(rng() % n);
    A_PIC_FRAME* f = c.get_cached_frame(i);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(size_t(f->unpacked_size), want[i].size());
    ASSERT_EQ(0, std::memcmp(f->data, want[i].data(), want[i].size())) << "frame " << i << " round " << round;
    EXPECT_EQ(f->owned, 0);
  }
  // Every cached frame's slots are consistent: frame_slot points at a run start holding it.
  for (int i = 0; i < n; ++i)
    if (c.frame_slot[i] >= 0) {
      EXPECT_EQ(c.slots[c.frame_slot[i]].index, i);
      EXPECT_EQ(c.slots[c.frame_slot[i]].run, c.units[i]);
    }
}

}  // namespace
