// The package writer: names it refuses, the exact bytes of a package, and the command-line tool
// whose packages the game reads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/apkg/pkg_writer.h"

namespace {

using lrtools::PackageEntry;

TEST(PackageWriter, RefusesNamesTheReaderCouldNotFind) {
  struct Case {
    const char* what;
    std::vector<PackageEntry> entries;
  };
  const Case cases[] = {
      {"empty name", {{"", "x"}}},
      {"32 bytes: no room for the terminator", {{std::string(32, 'n'), "x"}}},
      {"a folder", {{"sub\\a.txt", "x"}}},
      {"a slash", {{"sub/a.txt", "x"}}},
      {"the same name in other letter case", {{"Map.txt", "1"}, {"other", "2"}, {"MAP.TXT", "3"}}},
  };
  for (const Case& c : cases) {
    std::string out = "untouched", error;
    EXPECT_FALSE(lrtools::build_package(c.entries, &out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(out, "untouched") << c.what;
  }
}

TEST(PackageWriter, WritesTheFixedLayoutWithScrambledBytes) {
  std::string p, error;
  ASSERT_TRUE(lrtools::build_package({{"ab", "AB"}, {"e", ""}}, &p, &error)) << error;
  // Header: magic, directory offset, entry count; then the entry bytes XOR 0xA5; then 40-byte
  // directory entries (name padded with NULs, offset, size), all little-endian.
  std::string expected = std::string("APKG") + std::string("\x0E\x00\x00\x00", 4) + std::string("\x02\x00\x00\x00", 4) +
                         "\xE4\xE7";
  expected += std::string("ab") + std::string(30, '\0') + std::string("\x0C\x00\x00\x00\x02\x00\x00\x00", 8);
  expected += std::string("e") + std::string(31, '\0') + std::string("\x0E\x00\x00\x00\x00\x00\x00\x00", 8);
  EXPECT_EQ(p, expected);
}

TEST(PackageTool, PacksFilesTheGameThenReads) {
  const std::string dir = lrtest::scratch_dir("apkg_tool");
  const std::string long_name(31, 'q');
  lrtest::write_file(dir + "/in/Title.TXT", "line one\r\n");
  lrtest::write_file(dir + "/in/" + long_name, std::string("\0\xA5\xFF", 3));
  const std::string tool = LR_APKG;
  auto run = [&](const std::string& args) {
    int status = std::system((tool + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run(dir + "/texts.apkg " + dir + "/in/Title.TXT " + dir + "/in/" + long_name), 0);
  EXPECT_FALSE(lrtest::file_exists(dir + "/texts.apkg.tmp"));
  plat::set_data_dir(dir);
  plat::set_write_dir("");
  A_FILE f;
  ASSERT_EQ(f.open_read("TEXTS\\title.txt"), 1);
  char line[32];
  ASSERT_EQ(f.read_line(line, sizeof line), 1);
  EXPECT_STREQ(line, "line one");
  f.close();
  ASSERT_EQ(f.open_read(("texts\\" + long_name).c_str()), 1);
  char bytes[4] = {};
  EXPECT_EQ(f.read(bytes, 4), 3);
  EXPECT_EQ(std::string(bytes, 3), std::string("\0\xA5\xFF", 3));
  f.close();

  // A missing input or a refused name leaves no package behind; no arguments is a usage error.
  EXPECT_EQ(run(dir + "/bad.apkg " + dir + "/in/missing.txt"), 1);
  EXPECT_EQ(run(dir + "/bad.apkg " + dir + "/in/Title.TXT " + dir + "/in/Title.TXT"), 1);
  EXPECT_FALSE(lrtest::file_exists(dir + "/bad.apkg"));
  EXPECT_EQ(run(dir + "/bad.apkg"), 2);
  plat::set_data_dir(".");
}

}  // namespace
