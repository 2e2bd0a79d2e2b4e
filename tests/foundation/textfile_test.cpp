// The text reader: meaningful lines, bracket fields, lookups and their fallbacks, twins.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "foundation/textfile.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Runs the text reader against small files written byte by byte, checking the lines, bracket
// fields and counts it returns and what it gives when a lookup fails. A test writes a file under
// its own scratch directory, which is both the data and the write directory, then reads it back
// through the shared reader by a backslash path. Some tests make a scrambled twin from the plain
// file and expect the same text from both. Handles opened in a test must be closed before it ends,
// because teardown expects no open files.
class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    // Boxes are kept outside the fixture, and later tests check their exact number or that there
    // are none, so leftovers from an earlier test would break them.
    plat::clear_message_boxes();
  }
  void TearDown() override { EXPECT_EQ(a_open_file_count(), 0); }
  void Write(const std::string& name, const std::string& bytes) { lrtest::write_file(dir_ + "/" + name, bytes); }

  std::string Fetch(const char* path, int n) {
    char dst[TEXT_LINE_MAX];
    TextReader.FetchMessage(dst, sizeof dst, path, n);
    return dst;
  }

  std::string dir_;
};

// A line counts when at least three bytes remain after its comment and line end are removed. Of
// the seven lines here, three pass: "  [ab]", "[xy] " and "[last]". Indexes run over those three,
// not over the physical lines.
TEST_F(Text, MeaningfulLinesAndComments) {
  Write("msg/a.msg",
        "  [ab]\r\n"       // 6 bytes: meaningful
        "ab\r\n"           // too short
        "[]\n"             // too short
        "// only a note\n"  // nothing before the comment
        "\n"
        "[xy] // note\r\n"  // the field and its space remain
        "[last]");          // no line end at all
  EXPECT_EQ(TextReader.CountMessages("msg\\a.msg"), 3);
  TextFileHandle h;
  ASSERT_EQ(TextReader.OpenTextFile("msg\\a.msg", h, TWIN_EXTENSION), 1);
  char line[TEXT_LINE_MAX];
  TextReader.ReadTextLine(line, sizeof line, h, 1);
  EXPECT_STREQ(line, "[xy] ");
  TextReader.ReadTextLine(line, sizeof line, h, 0);  // backwards: rewinds
  EXPECT_STREQ(line, "  [ab]");
  // An index of -1 reads on from the current position. After "  [ab]" it passes over the two short
  // lines, the comment and the blank line, and stops at "[xy] ".
  TextReader.ReadTextLine(line, sizeof line, h, -1);
  EXPECT_STREQ(line, "[xy] ");
  TextReader.ReadTextLine(line, sizeof line, h, -1);
  EXPECT_STREQ(line, "[last]");
  // Reading on past the last line gives an empty string, so the old contents of the buffer do not
  // remain.
  TextReader.ReadTextLine(line, sizeof line, h, -1);
  EXPECT_STREQ(line, "");
  TextReader.CloseTextFile(h);

  // The message is the text inside the brackets, so the two leading spaces that ReadTextLine kept
  // are gone here.
  EXPECT_EQ(Fetch("msg\\a.msg", 0), "ab");
  EXPECT_EQ(Fetch("msg\\a.msg", 1), "xy");
  EXPECT_EQ(Fetch("msg\\a.msg", 2), "last");
  EXPECT_EQ(Fetch("msg\\a.msg", 3), "out of index");
  // For messages, -1 is simply out of range; it does not mean "next" as it does in ReadTextLine.
  EXPECT_EQ(Fetch("msg\\a.msg", -1), "out of index");
}

TEST_F(Text, OnlyTheFirstCarriageReturnIsDroppedAndItDoesNotEndTheLine) {
  // A line loses its first LF, then its first CR, wherever it stands; the rest of the line stays,
  // in the plain file and in its twin alike.
  Write("talk/cr.txt",
        "ab\rcd\n"        // "abcd": meaningful
        "[k]\r[v]\n"       // "[k][v]"
        "x\r\ry\n"        // "x\ry": the second CR is text
        "a/\r/note\n"     // "a//note" is cut at its comment: "a", too short
        "[m]\r\n");       // the usual line end
  const char* expected[] = {"abcd", "[k][v]", "x\ry", "[m]"};
  // The plain pass must come first: once the twin exists, OpenTextFile prefers it, and the plain
  // file would no longer be the one tested.
  for (bool twin : {false, true}) {
    SCOPED_TRACE(twin ? "twin" : "plain");
    if (twin) TextReader.ScrambleTextFile("talk\\cr.txt", ".txt", ".zt3");
    TextFileHandle h;
    ASSERT_EQ(TextReader.OpenTextFile("talk\\cr.txt", h, TWIN_EXTENSION), 1);
    EXPECT_EQ(h.twin, twin ? 1 : 0);
    // Five lines were written, but "a//note" shrinks to one byte and is not counted.
    ASSERT_EQ(h.lineCount, 4);
    for (int i = 0; i < 4; ++i) {
      char line[TEXT_LINE_MAX];
      TextReader.ReadTextLine(line, sizeof line, h, i);
      EXPECT_STREQ(line, expected[i]) << i;
    }
    TextReader.CloseTextFile(h);
    char dst[16];
    TextReader.GetKeyLine(dst, sizeof dst, "talk\\cr.txt", 0, "k");
    EXPECT_STREQ(dst, "v");
  }
}

// The short line "xy" follows the last meaningful line, so a sequential read finds nothing better
// before the end of the file and returns it.
TEST_F(Text, ShortTrailingLineAfterTheLastMeaningfulOne) {
  Write("t.txt", "[one]\nxy\n");
  TextFileHandle h;
  ASSERT_EQ(TextReader.OpenPlainTextFile("t.txt", h), 1);
  char line[TEXT_LINE_MAX];
  TextReader.ReadTextLine(line, sizeof line, h, 0);
  TextReader.ReadTextLine(line, sizeof line, h, -1);
  EXPECT_STREQ(line, "xy");
  TextReader.CloseTextFile(h);
}

// The first line holds 302 bytes with its brackets. It is read as a piece of 255 bytes and one of
// 47, which is 46 letters and the closing bracket. Each piece counts as a line, so with "[next]"
// the count is 3.
TEST_F(Text, LongLinesComeInPieces) {
  std::string longLine(300, 'a');
  Write("long.txt", "[" + longLine + "]\n[next]\n");
  TextFileHandle h;
  ASSERT_EQ(TextReader.OpenPlainTextFile("long.txt", h), 1);
  EXPECT_EQ(h.lineCount, 3);
  char line[TEXT_LINE_MAX];
  EXPECT_EQ(TextReader.ReadTextLine(line, sizeof line, h, 0), 255);
  TextReader.ReadTextLine(line, sizeof line, h, 1);
  EXPECT_EQ(std::string(line), std::string(46, 'a') + "]");
  TextReader.CloseTextFile(h);
}

TEST_F(Text, KeyLinesFallBackToTheLastLinesKey) {
  Write("k.txt", "[k][one]\n[j][two]\n[k][three]\n");
  char dst[64];
  TextReader.GetKeyLine(dst, sizeof dst, "k.txt", 1, "k");
  EXPECT_STREQ(dst, "three");
  // A negative index gives the first line with the key.
  TextReader.GetKeyLine(dst, sizeof dst, "k.txt", -4, "k");
  EXPECT_STREQ(dst, "one");
  TextReader.GetKeyLine(dst, sizeof dst, "k.txt", 2, "k");
  EXPECT_STREQ(dst, "k");  // no third line: the first field of the last line
  // Keys are compared whole, so "kk" matches nothing. The "k" that comes back is the fallback, the
  // last line's first field, and not a partial match.
  TextReader.GetKeyLine(dst, sizeof dst, "k.txt", 0, "kk");
  EXPECT_STREQ(dst, "k");
  EXPECT_EQ(TextReader.CountKeyLines("k.txt", "k"), 2);
  EXPECT_EQ(TextReader.CountKeyLines("k.txt", "x"), 0);
}

// A talk line holds a key, a number and a text, and spaces may stand between the fields. The index
// counts lines that match both key and number, while the number -1 matches any number.
TEST_F(Text, TalkLinesByKeyAndNumber) {
  Write("talk/w.txt", "[k] [1] [a]\n[k][0][b]\n[m][0][c]\n");
  char dst[64];
  TextReader.GetTalkLine(dst, sizeof dst, "talk\\w.txt", 0, "k", 0);
  EXPECT_STREQ(dst, "b");
  TextReader.GetTalkLine(dst, sizeof dst, "talk\\w.txt", 1, "k", -1);
  EXPECT_STREQ(dst, "b");
  // A single line has key k and number 0, so index 1 finds none and the result falls back to the
  // last line's key, "m".
  TextReader.GetTalkLine(dst, sizeof dst, "talk\\w.txt", 1, "k", 0);
  EXPECT_STREQ(dst, "m");
  EXPECT_EQ(TextReader.CountTalkLines("talk\\w.txt", "k", 0), 1);
  EXPECT_EQ(TextReader.CountTalkLines("talk\\w.txt", "k", -1), 2);
}

TEST_F(Text, LookupsAreBoundedByTheDestination) {
  // Eleven two-byte characters: a 10-byte destination takes four of them and never half of one.
  std::string big5;
  for (int i = 0; i < 11; ++i) big5 += "\xA4\x40";
  Write("msg/b.msg", "[" + big5 + "]\n");
  char dst[10];
  // Ten bytes leave nine for text after the terminator. Nine would split the fifth character, so
  // the copy stops at eight.
  TextReader.FetchMessage(dst, sizeof dst, "msg\\b.msg", 0);
  EXPECT_EQ(std::string(dst), big5.substr(0, 8));
  char small[4];
  // Index 5 is out of range, and the fallback text obeys the same bound: three bytes of "out of
  // index" and the terminator.
  TextReader.FetchMessage(small, sizeof small, "msg\\b.msg", 5);
  EXPECT_STREQ(small, "out");
}

TEST_F(Text, MissingFilesShowTheirNameAndGiveNothing) {
  EXPECT_EQ(Fetch("msg\\none.msg", 0), "out of index");
  EXPECT_EQ(TextReader.CountKeyLines("nothing.txt", "k"), 0);
  TextFileHandle h;
  EXPECT_EQ(TextReader.OpenPlainTextFile("gone.txt", h), 0);
  auto boxes = plat::message_boxes();
  // The three failed calls above leave three boxes in total, which is why setup has to start from
  // an empty list.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "msg\\none.msg not found");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[2].caption, "");
}

TEST_F(Text, BracketFields) {
  char dst[64];
  // A closing bracket ends the field when a space or another opening bracket follows it, but not
  // when a letter does: in "[a]b] [c]" the first one belongs to the text. If no closing bracket is
  // found, the field runs to the end of the string.
  struct Case {
    const char* text;
    int open;
    const char* field;
  } cases[] = {
      {"[a]b] [c]", '[', "a]b"},
      {"[a][b]", '[', "a"},
      {"x[abc", '[', "abc"},
      {"(12)(3)", '(', "12"},
      {"abc", '[', "bc"},          // no bracket: only the first byte goes
      {"[\xA5\x5D] ]", '[', "\xA5\x5D"},  // a trail byte equal to ']' never closes
  };
  for (const Case& c : cases) {
    TextFileReader::BracketText(dst, sizeof dst, c.text, c.open, 0);
    EXPECT_STREQ(dst, c.field) << c.text;
  }
  int32_t v[4] = {};
  // A limit of -1 takes all the numbers in the field, so the array must have room for them; here
  // three go into four slots.
  EXPECT_EQ(TextFileReader::BracketInts("[3,4,5]", '[', v, -1, 0), 3);
  EXPECT_EQ(v[2], 5);
  int32_t w[4] = {};
  // The limit of 2 stops the parse before the 5, and w[2] keeps its initial zero.
  EXPECT_EQ(TextFileReader::BracketInts("[3,4,5]", '[', w, 2, 0), 2);
  EXPECT_EQ(w[1], 4);
  EXPECT_EQ(w[2], 0);
  // The last argument is a byte offset, not a field number: "[k]" takes three bytes, so the search
  // starts at the second bracket.
  EXPECT_EQ(TextFileReader::BracketInts("[k][-1,20]", '[', w, -1, 3), 2);
  EXPECT_EQ(w[0], -1);
  EXPECT_EQ(TextFileReader::BracketInt("[x][42]", '[', 3), 42);
  EXPECT_EQ(TextFileReader::BracketInt("[x]", '[', 0), 0);
}

TEST_F(Text, StringHelpers) {
  char buf[TEXT_LINE_MAX];
  auto set = [&](const char* s) { snprintf(buf, sizeof buf, "%s", s); };
  set("abcdef");
  // DeleteChars returns the new length. These calls work on the same buffer in turn, so each
  // expected text depends on the call before it.
  EXPECT_EQ(TextFileReader::DeleteChars(buf, 2, 2), 4);
  EXPECT_STREQ(buf, "abef");
  EXPECT_EQ(TextFileReader::DeleteChars(buf, 3, 10), 3);
  EXPECT_STREQ(buf, "abe");
  EXPECT_EQ(TextFileReader::DeleteChars(buf, 3, 1), 3);
  // A negative start is taken as 0 and the count stays as given, so one character goes and "abe"
  // becomes "be".
  EXPECT_EQ(TextFileReader::DeleteChars(buf, -2, 1), 2);
  EXPECT_STREQ(buf, "be");
  set("a,b,c");
  // The search starts at index 2 and removes the first comma from there, the one at index 3. The
  // result is the new length, or -1 when the character is not found.
  EXPECT_EQ(TextFileReader::RemoveChar(buf, ',', 2), 4);
  EXPECT_STREQ(buf, "a,bc");
  EXPECT_EQ(TextFileReader::RemoveChar(buf, ';', 0), -1);
  EXPECT_EQ(TextFileReader::FindText("msg\\a.txt", ".txt", 0), 5);
  EXPECT_EQ(TextFileReader::FindText("abab", "ab", 1), 2);
  EXPECT_EQ(TextFileReader::FindChar("abab", 'a', 1), 2);
  char out[4];
  // A count of -1 asks for the rest of the string, here five characters, but the four-byte
  // destination holds three and the terminator.
  EXPECT_EQ(TextFileReader::CopyTextRange(out, sizeof out, "abcdef", 1, -1), 3);
  EXPECT_STREQ(out, "bcd");
  EXPECT_EQ(TextFileReader::CopyTextRange(out, sizeof out, "abcdef", 9, 2), 0);
  set("x.txt y.txt");
  TextFileReader::ReplaceText(buf, ".txt", ".zt3");
  EXPECT_STREQ(buf, "x.zt3 y.zt3");
  char num[16];
  struct {
    int n;
    const char* text;
  } numbers[] = {{7, " 7"}, {42, "42"}, {-5, "-5"}, {-42, " -42"}, {0, " 0"}};
  for (auto& c : numbers) {
    // The text is padded with one leading space when its length is odd, and the minus sign counts:
    // "-5" is already even, while "-42" becomes four characters.
    TextFileReader::FormatEvenNumber(c.n, num, sizeof num);
    EXPECT_STREQ(num, c.text);
  }
  EXPECT_EQ(TextFileReader::ParseInt(" -17x"), -17);
  EXPECT_EQ(TextFileReader::ParseInt("abc"), 0);
  // A value too large for 32 bits is held at the maximum and does not wrap.
  EXPECT_EQ(TextFileReader::ParseInt("99999999999"), INT32_MAX);
}

TEST_F(Text, TwinMappingIsAPermutationThatMakesNoLineBreaks) {
  std::set<int> images;
  for (int b = 0; b < 256; ++b) {
    unsigned char s = TwinScramble(static_cast<unsigned char>(b));
    EXPECT_EQ(TwinUnscramble(s), b);
    images.insert(s);
    // NUL, LF, CR and the slash map among themselves, and no other byte maps to one of them.
    // Scrambled text therefore gains no line end, terminator or comment mark that the plain text
    // did not have.
    bool special = b == 0 || b == '\n' || b == '\r' || b == '/';
    EXPECT_EQ(s == 0 || s == '\n' || s == '\r' || s == '/', special) << b;
  }
  EXPECT_EQ(images.size(), 256u);
}

TEST_F(Text, TwinRoundTripOverEveryByte) {
  // Every byte value but NUL, CR and LF stands in some line's text; the pairs keep Big5 whole.
  std::string plain;
  std::string text;
  for (int b = 1; b < 256; ++b) {
    // Two slashes in a row would start a comment and cut the line, so a second one is left out.
    if (b == '\n' || b == '\r' || (b == '/' && !text.empty() && text.back() == '/')) continue;
    text += static_cast<char>(b);
    // Text is cut into short lines so that none reaches the 255-byte piece size, which would split
    // it and change the line count.
    if (text.size() >= 40) {
      plain += "[" + text + "]\r\n";
      text.clear();
    }
  }
  plain += "[" + text + "] // comment kept as it is\n";
  plain += "ab\n\n[tail]";
  Write("talk/all.txt", plain);
  TextReader.ScrambleTextFile("talk\\all.txt", ".txt", ".zt3");
  std::string twin = lrtest::read_file(dir_ + "/talk/all.zt3");
  EXPECT_NE(twin.find("// comment kept as it is\n"), std::string::npos);
  EXPECT_EQ(twin.find("ab\n"), std::string::npos);  // short lines are dropped
  // The four missing bytes are "ab\n" and the blank line's "\n". Line ends, the comment and the
  // unterminated last line keep their lengths.
  EXPECT_EQ(twin.size(), plain.size() - 4);

  TextFileHandle p, t;
  ASSERT_EQ(TextReader.OpenPlainTextFile("talk\\all.txt", p), 1);
  ASSERT_EQ(TextReader.OpenTextFile("talk\\all.txt", t, TWIN_EXTENSION), 1);
  EXPECT_EQ(t.twin, 1);
  // Equal counts let one index address the same line in both files, so the loop can compare them
  // in step.
  ASSERT_EQ(p.lineCount, t.lineCount);
  for (int i = 0; i < p.lineCount; ++i) {
    char a[TEXT_LINE_MAX], b[TEXT_LINE_MAX];
    TextReader.ReadTextLine(a, sizeof a, p, i);
    TextReader.ReadTextLine(b, sizeof b, t, i);
    EXPECT_STREQ(a, b) << i;
  }
  TextReader.CloseTextFile(p);
  TextReader.CloseTextFile(t);
}

TEST_F(Text, TwinIsPreferredAndNeverRewritten) {
  Write("talk/x.txt", "[k][0][from the first text]\n");
  TextReader.ScrambleTextFile("talk\\x.txt", ".txt", ".zt3");
  Write("talk/x.txt", "[k][0][edited later]\n");
  TextReader.ScrambleTextFile("talk\\x.txt", ".txt", ".zt3");  // the twin exists: kept
  char dst[64];
  // The old text comes back, which shows both that the twin is read before the plain file and that
  // the second scramble left it alone.
  TextReader.GetTalkLine(dst, sizeof dst, "talk\\x.txt", 0, "k", 0);
  EXPECT_STREQ(dst, "from the first text");
  TextReader.ScrambleTextFile("talk\\missing.txt", ".txt", ".zt3");
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/talk/missing.zt3"));
  // Scrambling a missing source is silent, unlike opening or looking up a missing file.
  EXPECT_TRUE(plat::message_boxes().empty());
}

// A file is read once and its lines come from the kept bytes; whoever changes it (the program in
// place with the same size, another program, a write through a temporary file, a removal), the
// next lookup reads what it holds now.
TEST_F(Text, AFileIsReadOnceUntilItChanges) {
  Write("msg/k.msg", "[first]\n[second]\n");
  EXPECT_EQ(Fetch("msg\\k.msg", 1), "second");
  // The count is taken after the first lookup, so the open that loaded the file is not included.
  // The ten lookups below must leave it unchanged.
  const int64_t opened = a_files_opened();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Fetch("msg\\k.msg", 0), "first");
    EXPECT_EQ(TextReader.CountMessages("msg\\k.msg"), 2);
  }
  EXPECT_EQ(a_files_opened(), opened);

  // Both texts are 17 bytes long, so a check of the file size alone would miss this change and
  // return "second".
  const std::string sameSize = "[FIRST]\n[SECOND]\n";
  A_FILE f;
  ASSERT_EQ(f.open_write("msg\\k.msg"), 1);
  f.write(sameSize.data(), static_cast<int32_t>(sameSize.size()));
  f.close();
  EXPECT_EQ(Fetch("msg\\k.msg", 1), "SECOND");

  Write("msg/k.msg", "[other]\n");
  EXPECT_EQ(Fetch("msg\\k.msg", 0), "other");
  EXPECT_EQ(TextReader.CountMessages("msg\\k.msg"), 1);

  const std::string swapped = "[swap]\n";
  ASSERT_EQ(WriteFileAtomically("msg\\k.msg", swapped.data(), static_cast<int32_t>(swapped.size())), 1);
  EXPECT_EQ(Fetch("msg\\k.msg", 0), "swap");

  a_delete_file("msg\\k.msg");
  // The kept bytes must not outlive the file: after the removal the lookup fails just as for a
  // file that never existed, and a box is shown.
  EXPECT_EQ(Fetch("msg\\k.msg", 0), "out of index");
  EXPECT_FALSE(plat::message_boxes().empty());
}

}  // namespace
