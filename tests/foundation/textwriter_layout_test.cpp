// Message lines: building with arguments, their positions, and the layout of wrapped lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/textwriter.h"

namespace {

std::string Piece(const MessageLine& line, const TextRun& r) {
  const char* src = r.source < 0 ? line.text : line.args[r.source];
  return std::string(src + r.offset, r.length);
}

TEST(BuildMessageLine, TwoArgumentsTakeTheirPlaces) {
  MessageLine line;
  // "%s" at offsets 0 and 8 of a 10-byte format.
  int n = BuildMessageLine(&line, "%s abcde%s", "AB", "xyz");
  EXPECT_EQ(n, 11);
  EXPECT_EQ(line.arg_count, 2);
  EXPECT_EQ(line.arg_pos[0], 0);
  EXPECT_EQ(line.arg_pos[1], 8);
  EXPECT_STREQ(line.text, "   abcde   ");
  EXPECT_STREQ(line.full, "AB abcdexyz");
}

TEST(BuildMessageLine, CasesWithoutArguments) {
  struct Case {
    const char* format;
    const char* arg;
    const char* text;
  } cases[] = {
      {"no conversion here", "X", "no conversion here"},  // argument without "%s"
      {"plain", nullptr, "plain"},
      {"", nullptr, ""},
  };
  for (const Case& c : cases) {
    MessageLine line;
    int n = BuildMessageLine(&line, c.format, c.arg);
    EXPECT_EQ(line.arg_count, 0) << c.format;
    EXPECT_STREQ(line.text, c.text);
    EXPECT_STREQ(line.full, c.text);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
}

TEST(BuildMessageLine, MissingArgumentsBecomeEmpty) {
  MessageLine line;
  BuildMessageLine(&line, "[%s] and [%s]", "A");
  EXPECT_EQ(line.arg_count, 1);
  EXPECT_STREQ(line.full, "[A] and []");
  EXPECT_STREQ(line.text, "[ ] and []");
}

TEST(BuildMessageLine, PositionsShiftByEarlierArguments) {
  MessageLine line;
  // Big5 arguments of 4 and 6 bytes; the third follows both.
  BuildMessageLine(&line, "%s,%s,%s!", "\xA4\x40\xA4\x41", "\xA4\x42\xA4\x43\xA4\x44", "z");
  EXPECT_EQ(line.arg_pos[0], 0);
  EXPECT_EQ(line.arg_pos[1], 5);
  EXPECT_EQ(line.arg_pos[2], 12);
  EXPECT_STREQ(line.full, "\xA4\x40\xA4\x41,\xA4\x42\xA4\x43\xA4\x44,z!");
  EXPECT_EQ(std::strlen(line.text), std::strlen(line.full));
}

TEST(BuildMessageLine, LongArgumentIsCutBetweenCharacters) {
  MessageLine line;
  // Eight Big5 characters (16 bytes): 15 bytes would split the last one, so 14 remain.
  const char* name = "\xA4\x40\xA4\x41\xA4\x42\xA4\x43\xA4\x44\xA4\x45\xA4\x46\xA4\x47";
  BuildMessageLine(&line, "<%s>", name);
  EXPECT_EQ(std::strlen(line.args[0]), 14u);
  EXPECT_EQ(std::strlen(line.full), 16u);
  EXPECT_EQ(line.full[15], '>');
}

TEST(BuildMessageLine, LongTextIsCutTo127BytesBetweenCharacters) {
  MessageLine line;
  std::string format = "a";
  for (int i = 0; i < 80; ++i) format += "\xA4\x40";  // 161 bytes
  format += "%s";
  int n = BuildMessageLine(&line, format.c_str(), "tail");
  EXPECT_EQ(n, 127);
  EXPECT_EQ(line.arg_count, 0);  // the argument fell past the end
  EXPECT_EQ(std::strlen(line.full), 127u);
  EXPECT_EQ(static_cast<unsigned char>(line.full[125]), 0xA4u);  // last character whole

  // An argument that straddles the limit keeps its first characters.
  std::string f2(120, 'x');
  f2 += "%s.";
  n = BuildMessageLine(&line, f2.c_str(), "\xA4\x40\xA4\x41\xA4\x42\xA4\x43");
  EXPECT_EQ(n, 126);
  EXPECT_EQ(line.arg_count, 1);
  EXPECT_EQ(line.arg_pos[0], 120);
  EXPECT_STREQ(line.args[0], "\xA4\x40\xA4\x41\xA4\x42");
}

TEST(BuildMessageLine, OtherConversionsStayLiteral) {
  MessageLine line;
  BuildMessageLine(&line, "%d%% %s", "ok");
  EXPECT_STREQ(line.full, "%d%% ok");
  EXPECT_EQ(line.arg_pos[0], 5);
}

TEST(WrapStarts, CutsEveryNBytes) {
  struct Case {
    std::string text;
    int per_line;
    std::vector<int32_t> starts;
  } cases[] = {
      {std::string(12, 'a'), 6, {0, 6}},    // exactly 2 x N: two lines
      {std::string(13, 'a'), 6, {0, 6, 12}},
      {"", 6, {0}},                          // empty: one line
      {"abc", 0, {0}},
      // A Big5 character across the cut moves to the next line whole.
      {"abcde\xA4\x40xyz", 6, {0, 5}},
      {"abcdef\xA4\x40xyz", 6, {0, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapStarts(c.text.c_str(), static_cast<int32_t>(c.text.size()), c.per_line), c.starts) << c.text;
  }
}

TEST(LayoutMessageLine, OneLineArgumentsAtGlyphPositions) {
  MessageLine line;
  BuildMessageLine(&line, "ab%scd", "\xA4\x40");
  auto runs = LayoutMessageLine(line, 100, 50, 16, 0, 18);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].source, -1);
  EXPECT_EQ(runs[1].source, 0);
  EXPECT_EQ(runs[1].x, 100 + 2 * 16 / 2);
  EXPECT_EQ(runs[1].y, 50);
  // Odd glyph sizes multiply before halving.
  runs = LayoutMessageLine(line, 0, 0, 13, 0, 18);
  EXPECT_EQ(runs[1].x, 13);
}

TEST(LayoutMessageLine, ArgumentSplitAcrossLines) {
  MessageLine line;
  const int N = 10;
  // A 4-byte argument at position N - 2: one character ends line 0, the other starts line 1.
  BuildMessageLine(&line, "12345678%sABCDEF", "\xA4\x40\xA4\x41");
  auto runs = LayoutMessageLine(line, 10, 20, 16, N, 18);
  std::vector<TextRun> args;
  for (const TextRun& r : runs)
    if (r.source == 0) args.push_back(r);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(Piece(line, args[0]), "\xA4\x40");
  EXPECT_EQ(args[0].x, 10 + 8 * 8);
  EXPECT_EQ(args[0].y, 20);
  EXPECT_EQ(Piece(line, args[1]), "\xA4\x41");
  EXPECT_EQ(args[1].x, 10);
  EXPECT_EQ(args[1].y, 38);
  // The blanked text wraps into two lines of 10 and 8 bytes.
  ASSERT_EQ(runs[0].source, -1);
  EXPECT_EQ(runs[0].length, 10);
  EXPECT_EQ(runs[1].length, 8);
  EXPECT_EQ(runs[1].y, 38);
}

TEST(LayoutMessageLine, ArgumentEndingAtLineEndIsWhole) {
  MessageLine line;
  BuildMessageLine(&line, "123456%sABCDEF", "\xA4\x40\xA4\x41");
  auto runs = LayoutMessageLine(line, 0, 0, 16, 10, 18);
  int pieces = 0;
  for (const TextRun& r : runs) {
    if (r.source != 0) continue;
    ++pieces;
    EXPECT_EQ(r.length, 4);
    EXPECT_EQ(r.x, 6 * 8);
    EXPECT_EQ(r.y, 0);
  }
  EXPECT_EQ(pieces, 1);
}

TEST(LayoutMessageLine, Big5AtWrapPointMovesWithItsArgument) {
  MessageLine line;
  // The cut at 10 bytes would fall inside the argument's second character (bytes 9 and 10):
  // the line ends one byte early and every later byte moves with it.
  BuildMessageLine(&line, "1234567%s\xA4\x42xy", "\xA4\x40\xA4\x41");
  auto runs = LayoutMessageLine(line, 0, 0, 16, 10, 18);
  std::vector<TextRun> text, args;
  for (const TextRun& r : runs) (r.source < 0 ? text : args).push_back(r);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0].length, 9);
  EXPECT_EQ(text[1].offset, 9);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].x, 7 * 8);
  EXPECT_EQ(args[0].y, 0);
  EXPECT_EQ(args[1].x, 0);
  EXPECT_EQ(args[1].y, 18);
  // No piece of the full text ends on a lead byte.
  for (const TextRun& r : text) {
    int end = r.offset + r.length;
    int i = r.offset;
    while (i < end) i += static_cast<unsigned char>(line.full[i]) >= 0x80 ? 2 : 1;
    EXPECT_EQ(i, end);
  }
}

TEST(LayoutMessageLine, ShortTextStaysOnOneLine) {
  MessageLine line;
  BuildMessageLine(&line, "ab%s", "cd");
  auto runs = LayoutMessageLine(line, 0, 0, 16, 36, 18);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].x, 16);
}

}  // namespace
