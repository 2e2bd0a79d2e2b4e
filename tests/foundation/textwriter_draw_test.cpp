// The text writer's drawing, checked with a small font whose glyphs are solid blocks: where the
// pixels of numbers, vertical text and message-line arguments land.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "a_lib/a_font.h"
#include "a_lib/a_graph.h"
#include "foundation/presenter.h"
#include "foundation/textwriter.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

constexpr int kGlyph = 16;
constexpr uint16_t kText = 0x0010, kArg = 0x7C00, kBack = 0x0000;

// A 16-pixel font: ASCII glyphs are 7 x 14 blocks, Big5 glyphs (A440-A44F) 15 x 14.
void WriteBlockFont(const std::string& base) {
  picset::PicsetWriter w(0, 8, -1, false);
  auto block = [&](int width) {
    A_SURFACE g;
    g.create(width, 14, 8);
    g.fill_rect(0, 0, width, 14, 255);
    w.add(g, 0, 1);
  };
  for (int code = 0; code <= 0xA44F; ++code) {
    if (code > 0x20 && code < 0x7F)
      block(7);
    else if (code >= 0xA440)
      block(15);
    else
      w.add_empty();
  }
  ASSERT_TRUE(w.write(base)) << w.error();
  const int32_t fts[2] = {kGlyph, 0};
  lrtest::write_file(base + ".fts", std::string(reinterpret_cast<const char*>(fts), sizeof fts));
}

class TextDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plat::set_backend(plat::Backend::Headless);
    std::string dir = lrtest::scratch_dir("textwriter_draw");
    std::filesystem::create_directories(dir + "/font");
    WriteBlockFont(dir + "/font/BLOCK16");
    plat::set_data_dir(dir);
    plat::set_write_dir(dir);
  }
  void SetUp() override {
    ASSERT_EQ(Writer.LoadFont("font\\block16", &font_), 1);
    Writer.SetFont(&font_);
    surface_.create(400, 200, 16);
    surface_.fill_rect(0, 0, 400, 200, kBack);
  }
  void TearDown() override { Writer.FreeFont(&font_); }

  uint16_t At(int x, int y) const { return reinterpret_cast<const uint16_t*>(surface_.row(y))[x]; }
  // Columns of row y holding the colour, as [first, last] runs.
  std::vector<std::pair<int, int>> Runs(int y, uint16_t colour) const {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < surface_.width; ++x) {
      if (At(x, y) != colour) continue;
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.push_back({x, x});
    }
    return runs;
  }
  // Rows holding the colour in column x, as [first, last] runs.
  std::vector<std::pair<int, int>> ColumnRuns(int x, uint16_t colour) const {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < surface_.height; ++y) {
      if (At(x, y) != colour) continue;
      if (!runs.empty() && runs.back().second == y - 1)
        runs.back().second = y;
      else
        runs.push_back({y, y});
    }
    return runs;
  }

  A_FONT font_;
  A_SURFACE surface_;
};

TEST_F(TextDraw, NumberRightAlignedOnItsLastCharacter) {
  Writer.DrawShadowNumberRightOn(123, 100, 10, kText, -1, &surface_, 0);
  // Three digits starting at 100 - 16: blocks at 84, 92, 100.
  EXPECT_EQ(Runs(12, kText), (std::vector<std::pair<int, int>>{{84, 90}, {92, 98}, {100, 106}}));
  Writer.DrawShadowNumberRightOn(123, 100, 40, kText, -1, &surface_, 1);
  EXPECT_EQ(Runs(42, kText).front().first, 76);  // the plus sign at 100 - 24
  Writer.DrawShadowNumberRightOn(-5, 100, 70, kText, -1, &surface_, 1);
  EXPECT_EQ(Runs(72, kText), (std::vector<std::pair<int, int>>{{92, 98}, {100, 106}}));  // no plus
}

TEST_F(TextDraw, VerticalTextAdvancesHalfARowAtASpace) {
  Writer.DrawVerticalText("\xA4\x40 \xA4\x41\xA4", 50, 10, 20, kText, -1, &surface_);
  // Rows 11-24 for the first character, 11 + 30 for the second (a space is half a row); the lone
  // lead byte at the end draws nothing readable past the string.
  auto rows = ColumnRuns(55, kText);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::pair<int, int>{11, 24}));
  EXPECT_EQ(rows[1], (std::pair<int, int>{41, 54}));
}

TEST_F(TextDraw, MessageArgumentsInTheirColourAtTheirPlaces) {
  TextStyle style;
  MakeTextStyle(&style, kText, -1, kArg, -1, nullptr, nullptr);
  MessageLine line;
  BuildMessageLine(&line, "ab%scd", "\xA4\x40");
  Writer.DrawMessageLineOn(&line, 10, 10, &style, &surface_);
  EXPECT_EQ(Runs(12, kArg), (std::vector<std::pair<int, int>>{{26, 40}}));  // at byte 2: 10 + 16
  EXPECT_EQ(Runs(12, kText), (std::vector<std::pair<int, int>>{{10, 16}, {18, 24}, {42, 48}, {50, 56}}));
}

TEST_F(TextDraw, WrappedArgumentSplitsAcrossLines) {
  TextStyle style;
  MakeTextStyle(&style, kText, -1, kArg, -1, nullptr, nullptr);
  MessageLine line;
  BuildMessageLine(&line, "12345678%sABCDEF", "\xA4\x40\xA4\x41");
  Writer.DrawMessageLineWrappedOn(&line, 10, 10, &style, 10, 20, &surface_);
  EXPECT_EQ(Runs(12, kArg), (std::vector<std::pair<int, int>>{{74, 88}}));  // end of line 0
  EXPECT_EQ(Runs(32, kArg), (std::vector<std::pair<int, int>>{{10, 24}}));  // start of line 1
  // The blanked text draws nothing where the argument goes: line 1 has six letters after it.
  EXPECT_EQ(Runs(32, kText).size(), 6u);
  EXPECT_EQ(Runs(32, kText).front().first, 26);
}

TEST_F(TextDraw, WrappedTextReportsItsLines) {
  struct Case {
    std::string text;
    int lines;
  } cases[] = {{std::string(20, 'a'), 2}, {"", 1}, {std::string(21, 'a'), 3}};
  for (const Case& c : cases)
    EXPECT_EQ(Writer.DrawWrappedTextInFontOn(c.text.c_str(), 0, 100, 10, 18, kText, &font_, &surface_), c.lines)
        << c.text.size();
}

TEST_F(TextDraw, ShadowDrawnFirstOneDown) {
  Writer.DrawShadowTextOn("a", 20, 20, kText, kArg, &surface_);
  EXPECT_EQ(At(20, 21), kText);  // the text covers the shadow where they overlap
  EXPECT_EQ(At(27, 22), kArg);   // the shadow shows one pixel right and down
}

TEST_F(TextDraw, BackSurfaceRedrawClipsToActiveRectangles) {
  if (!BackSurface.pixels) BackSurface.create(800, 600, 16);
  BackSurface.set_clip(nullptr);
  BackSurface.fill_rect(0, 0, 800, 600, kBack);
  FullRedraw = 0;
  ClearDirtyRects();
  ActiveDirtyRects.count = 1;
  ActiveDirtyRects.rects[0] = {0, 0, 24, 600};
  EXPECT_EQ(Writer.RedrawWrappedText("aaaaaa", 10, 10, 10, 18, kText), 1);
  const uint16_t* row = reinterpret_cast<const uint16_t*>(BackSurface.row(12));
  EXPECT_EQ(row[10], kText);
  EXPECT_EQ(row[20], kText);
  EXPECT_EQ(row[30], kBack);  // outside the active rectangle
  ActiveDirtyRects.count = 0;
  EXPECT_EQ(Writer.RedrawWrappedText("aaaaaa", 10, 10, 10, 18, kText), 0);  // nothing to draw into
}

}  // namespace
