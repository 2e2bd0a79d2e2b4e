// A_FILE over plain files and package entries: line reading, the package fallback (nested too),
// letter case, and damaged packages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/apkg/pkg_writer.h"

namespace {

std::string package(const std::vector<lrtools::PackageEntry>& entries) {
  std::string bytes, error;
  EXPECT_TRUE(lrtools::build_package(entries, &bytes, &error)) << error;
  return bytes;
}

// Overwrites four existing bytes, lowest byte first, so 0x7FFFFFFF becomes FF FF FF 7F. The string
// never grows, so at + 4 must lie within it.
void put32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir("");
    plat::clear_message_boxes();
    // The count is compared with this baseline, not with zero, so a file left open by one test
    // does not also fail the tests after it.
    open_before_ = a_open_file_count();
  }
  void TearDown() override { EXPECT_EQ(a_open_file_count(), open_before_) << "a file was left open"; }

  // Reads every line with read_line(max) until it returns 0.
  static std::vector<std::string> lines(const char* name, int max) {
    A_FILE f;
    std::vector<std::string> out;
    // A failed open comes back as a marker line, because an empty list is the correct result for
    // an empty file.
    if (!f.open_read(name)) return {"<open failed>"};
    // The '#' fill ensures that a zero found in the first max bytes was put there by read_line and
    // was not left by the allocation.
    std::vector<char> buf(static_cast<size_t>(max) + 8, '#');
    while (f.read_line(buf.data(), max)) {
      EXPECT_EQ(std::memchr(buf.data(), 0, static_cast<size_t>(max)) != nullptr, true);
      out.emplace_back(buf.data());
    }
    f.close();
    return out;
  }

  std::string dir_;
  int32_t open_before_ = 0;
};

struct LineCase {
  const char* name;
  std::string text;
  int max;
  std::vector<std::string> expected;
};

TEST_F(FileTest, ReadLineTableOnPlainFilesAndPackageEntries) {
  // An ending CR LF yields one more empty line, while an ending LF does not, and runs of LF
  // collapse. With max 5 a piece holds four characters plus the terminator, so "1234567890abc"
  // splits into 1234, 5678, 90ab and c. When "1234" fills the piece exactly, the CR LF behind it
  // is read as an empty line of its own.
  const std::vector<LineCase> cases = {
      {"crlf", "ab\r\ncd\r\n", 16, {"ab", "cd", ""}},
      {"crlf_empty_line", "ab\r\n\r\ncd", 16, {"ab", "", "cd"}},
      {"lf_skips_empty", "ab\n\n\ncd\n", 16, {"ab", "cd"}},
      {"cr_only", "ab\rcd", 16, {"ab", "cd"}},
      {"no_final_break", "last", 16, {"last"}},
      {"fits_max_minus_2", "12345678\r\nnext\r\n", 10, {"12345678", "next", ""}},
      {"pieces", "1234567890abc\n", 5, {"1234", "5678", "90ab", "c"}},
      {"piece_before_crlf", "1234\r\nx", 5, {"1234", "", "x"}},
      {"empty_file", "", 8, {}},
      {"big5", "\xA4\xA4\xA4\xE5\r\n", 16, {"\xA4\xA4\xA4\xE5", ""}},
  };
  std::vector<lrtools::PackageEntry> entries;
  for (const auto& c : cases) {
    // Each text is stored twice, as a plain file and as a package entry, so both ways of reading
    // are held to the same expected lines.
    lrtest::write_file(dir_ + "/plain/" + c.name + ".txt", c.text);
    entries.push_back({std::string(c.name) + ".txt", c.text});
  }
  lrtest::write_file(dir_ + "/packed.apkg", package(entries));
  for (const auto& c : cases) {
    EXPECT_EQ(lines(("plain\\" + std::string(c.name) + ".txt").c_str(), c.max), c.expected) << "plain " << c.name;
    EXPECT_EQ(lines(("packed\\" + std::string(c.name) + ".txt").c_str(), c.max), c.expected) << "entry " << c.name;
  }
}

TEST_F(FileTest, PackageEntryFoundWithoutRegardToCaseAndUnscrambled) {
  lrtest::write_file(dir_ + "/data.apkg", package({{"X.TXT", "hello entry"}, {"other.bin", "zz"}}));
  A_FILE f;
  ASSERT_EQ(f.open_read("data\\x.txt"), 1);
  EXPECT_TRUE(f.is_package());
  EXPECT_EQ(f.size(), 11);
  // Zeroed so that the 11 bytes read, which carry no terminator, can be compared as a C string.
  char buf[32] = {};
  EXPECT_EQ(f.read(buf, sizeof buf), 11);
  EXPECT_STREQ(buf, "hello entry");
  // An entry opened from a package refuses writes.
  EXPECT_EQ(f.write("x", 1), 0);
  EXPECT_EQ(f.close(), 1);
  EXPECT_EQ(f.close(), 0);
}

TEST_F(FileTest, ReadsStopAtTheEntryEnd) {
  std::string body(50, 'q');
  // The second entry gives a read that overruns the first one real bytes to pick up, so a missing
  // limit would show in the counts.
  lrtest::write_file(dir_ + "/pk.apkg", package({{"a.bin", body}, {"b.bin", "NEXTENTRY"}}));
  A_FILE f;
  ASSERT_EQ(f.open_read("pk\\a.bin"), 1);
  // Positions count from the start of the entry, not of the package: 50 - 40 leaves 10 bytes,
  // although 100 are asked for.
  ASSERT_EQ(f.seek(40), 1);
  char buf[100];
  EXPECT_EQ(f.read(buf, 100), 10);
  EXPECT_EQ(f.read(buf, 100), 0);
  EXPECT_EQ(f.read_line(buf, 100), 0);
  EXPECT_EQ(f.getc(), -1);
  f.close();
}

TEST_F(FileTest, NestedPackageFallback) {
  // The inner package is itself an entry of a.apkg, stored as "B.apkg" but asked for as "b", so
  // letter case must be ignored at the inner level too.
  std::string inner = package({{"c.txt", "deep line\r\n"}});
  lrtest::write_file(dir_ + "/a.apkg", package({{"B.apkg", inner}}));
  EXPECT_EQ(lines("a\\b\\c.txt", 64), (std::vector<std::string>{"deep line", ""}));
  EXPECT_EQ(lines("a\\b\\missing.txt", 64), (std::vector<std::string>{"<open failed>"}));
}

TEST_F(FileTest, PlainFilesMatchAnyLetterCaseAndOpenWriteMakesFolders) {
  A_FILE w;
  ASSERT_EQ(w.open_write("history\\new\\x.sav"), 1);
  ASSERT_EQ(w.write("saved", 5), 1);
  w.close();
  EXPECT_EQ(lrtest::read_file(dir_ + "/history/new/x.sav"), "saved");
  A_FILE r;
  ASSERT_EQ(r.open_read("HISTORY\\New\\X.SAV"), 1);
  EXPECT_EQ(r.size(), 5);
  r.close();
  A_FILE u;
  // Opening for update keeps the old content: one byte written at position 0 turns "saved" into
  // "Saved" and leaves the other four alone.
  ASSERT_EQ(u.open_update("history\\new\\x.sav"), 1);
  ASSERT_EQ(u.seek(0), 1);
  ASSERT_EQ(u.write("S", 1), 1);
  u.close();
  EXPECT_EQ(lrtest::read_file(dir_ + "/history/new/x.sav"), "Saved");
  A_FILE missing;
  // Update does not create a missing file. The object then stays unopened, and read must return 0
  // without touching the null buffer.
  EXPECT_EQ(missing.open_update("nothing\\here.sav"), 0);
  EXPECT_EQ(missing.read(nullptr, 4), 0);
  EXPECT_EQ(missing.size(), 0);
}

TEST_F(FileTest, FileLeftOpenIsReportedAtExitCheck) {
  lrtest::write_file(dir_ + "/open.txt", "x");
  A_FILE f;
  ASSERT_EQ(f.open_read("open.txt"), 1);
  a_file_check();
  ASSERT_EQ(plat::message_boxes().size(), 1u);
  EXPECT_EQ(plat::message_boxes()[0].text, "Some file is not close");
  f.close();
  // Boxes accumulate until cleared, so without this the first report would still be there for the
  // second check.
  plat::clear_message_boxes();
  a_file_check();
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(FileTest, DamagedPackagesAreRefused) {
  const std::string good = package({{"e.txt", "entry bytes"}});
  // Directory entry 0 begins at the directory offset; its offset and size follow the 32-byte name.
  auto dir_at = [&](const std::string& p) {
    return static_cast<size_t>(static_cast<unsigned char>(p[4]) | static_cast<unsigned char>(p[5]) << 8);
  };
  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::vector<Damage> cases;
  {
    std::string p = good;
    put32(&p, 8, 0x7FFFFFFF);
    cases.push_back({"lying count", p});
  }
  {
    std::string p = good;
    // 0x10000000 x 40 is 0x280000000, which truncates to 0x80000000, negative as a signed number,
    // so a 32-bit bounds check could let it pass.
    put32(&p, 8, 0x10000000);  // count x 40 overflows 32 bits
    cases.push_back({"overflowing count", p});
  }
  {
    std::string p = good;
    put32(&p, 4, static_cast<uint32_t>(p.size()) + 100);
    cases.push_back({"directory past the end", p});
  }
  {
    std::string p = good;
    put32(&p, dir_at(p) + 32, 0x7FFFFFF0);
    cases.push_back({"entry offset past the end", p});
  }
  {
    std::string p = good;
    put32(&p, dir_at(p) + 36, 0x7FFFFFFF);
    cases.push_back({"entry size past the end", p});
  }
  {
    std::string p = good;
    // All 32 name bytes are filled, so a search for the terminator would run on into the offset
    // field behind them.
    for (int i = 0; i < 32; ++i) p[dir_at(p) + i] = 'e';  // a name without terminator
    cases.push_back({"name without terminator", p});
  }
  // Ten bytes end in the middle of the count field, which occupies bytes 8 to 11.
  cases.push_back({"short file", good.substr(0, 10)});
  cases.push_back({"bad magic", "APKX" + good.substr(4)});
  for (const auto& c : cases) {
    lrtest::write_file(dir_ + "/bad.apkg", c.bytes);
    A_FILE f;
    EXPECT_EQ(f.open_read("bad\\e.txt"), 0) << c.what;
    // Asks for a name made of the same letter as the unterminated one, since "e.txt" could miss
    // that entry merely by not matching.
    EXPECT_EQ(f.open_read("bad\\eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"), 0) << c.what;
  }
  // Guards against the refusals above having some other cause, such as a wrong path.
  lrtest::write_file(dir_ + "/bad.apkg", good);
  A_FILE f;
  ASSERT_EQ(f.open_read("bad\\e.txt"), 1);  // the same package, undamaged, opens
  f.close();
}

}  // namespace
