// Strings, the key=value store, folders, the log and compression.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_util.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

struct UpperCase {
  const char* in;
  const char* out;
};

TEST(StringTest, UpperCaseLeavesBig5TrailBytes) {
  const UpperCase cases[] = {
      {"ab\xA4" "a", "AB\xA4" "a"},       // trail byte 'a' of a Big5 pair stays
      {"x\xB1" "b" "c", "X\xB1" "bC"},    // pair, then a letter again
      {"mixed Case 9", "MIXED CASE 9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char buf[32];
    std::strcpy(buf, c.in);
    EXPECT_STREQ(a_upper(buf), c.out) << c.in;
  }
}

TEST(StringTest, LoneLeadByteIsNeverPassed) {
  // A string that ends in a lone lead byte, followed in memory by bytes that must stay untouched.
  char buf[8] = {'a', '\xA4', 0, 'z', 'z', 0, 0, 0};
  a_upper(buf);
  EXPECT_EQ(buf[0], 'A');
  EXPECT_EQ(buf[3], 'z');
  EXPECT_EQ(buf[4], 'z');

  char out[8];
  EXPECT_EQ(a_copy_cut(out, sizeof out, "ab\xA4"), 2);  // the lone lead byte is dropped
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(a_copy_cut(out, 4, "ab\xA4\x40x"), 2);  // a pair that does not fit is cut whole
  EXPECT_EQ(a_copy_cut(out, 5, "ab\xA4\x40x"), 4);
  EXPECT_EQ(a_copy_cut(out, 1, "abc"), 0);
  EXPECT_STREQ(out, "");
}

TEST(StringTest, TrimAndReverse) {
  char d[32] = "untouched";
  EXPECT_EQ(a_trim(d, " \t "), 0);
  EXPECT_STREQ(d, "untouched");
  EXPECT_EQ(a_trim(d, "\t key  x \t"), 6);
  EXPECT_STREQ(d, "key  x");
  char one[] = "q";
  EXPECT_STREQ(a_reverse_string(one), "q");
  char empty[] = "";
  EXPECT_STREQ(a_reverse_string(empty), "");
  char s[] = "abc";
  EXPECT_STREQ(a_reverse_string(s), "cba");
}

class KeyValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir("keyvalue");
    plat::set_data_dir(dir_);
    plat::set_write_dir("");
  }
  std::string dir_;
};

TEST_F(KeyValueTest, LoadKeepsLastValueAndIgnoresEmptyAndJunk) {
  lrtest::write_file(dir_ + "/net.ini", "ip = 10.0.0.1\r\nip=10.0.0.2\r\nname=\r\njunk\r\n");
  A_KEY_VALUE kv;
  ASSERT_EQ(kv.load("net.ini"), 1);
  char out[64];
  ASSERT_EQ(kv.get("ip", out, sizeof out), 1);
  EXPECT_STREQ(out, "10.0.0.2");
  EXPECT_EQ(kv.get("name", out, sizeof out), 0);
  EXPECT_EQ(kv.get("IP", out, sizeof out), 0);  // keys are case-sensitive
  EXPECT_EQ(kv.get("junk", out, sizeof out), 0);
  EXPECT_EQ(kv.load("missing.ini"), 0);
}

TEST_F(KeyValueTest, EqualsInsideBig5CharacterDoesNotSplit) {
  // 0xA4 0x3D is one character whose second byte is '='.
  lrtest::write_file(dir_ + "/b5.ini", "k\xA4=x=value\n");
  A_KEY_VALUE kv;
  ASSERT_EQ(kv.load("b5.ini"), 1);
  char out[64];
  ASSERT_EQ(kv.get("k\xA4=x", out, sizeof out), 1);
  EXPECT_STREQ(out, "value");
}

TEST_F(KeyValueTest, FileValuesAreCutToTheCallersBufferAndLoneLeadBytesEndALine) {
  // Line 2 ends in a lone lead byte and is shorter than line 1, whose second '=' still lies in the
  // line buffer past line 2's terminator: a walker that steps over the terminator would find it.
  const std::string over_long(1500, 'v');
  lrtest::write_file(dir_ + "/cut.ini", "a=bcdefg=1\r\n"
                                         "xy\xA4\r\n"
                                         "long=" + over_long + "\r\n"
                                         "big5=\xA4\x40\xA4\x40\xA4\x40\r\n"
                                         "tail=end\xA4\r\n");
  A_KEY_VALUE kv;
  ASSERT_EQ(kv.load("cut.ini"), 1);
  struct Row {
    const char* key;
    int size;
    int found;
    std::string value;
  };
  const Row rows[] = {
      {"a", 64, 1, "bcdefg=1"},
      {"xy\xA4", 64, 0, ""},
      {"long", 2000, 1, std::string(1024 - 1 - 5, 'v')},  // the first piece of the long line
      {"long", 8, 1, "vvvvvvv"},
      {"long", 1, 1, ""},
      {"big5", 6, 1, "\xA4\x40\xA4\x40"},  // never half a character
      {"big5", 7, 1, "\xA4\x40\xA4\x40\xA4\x40"},
      {"tail", 16, 1, "end"},  // the lone lead byte is dropped
  };
  for (const Row& r : rows) {
    std::vector<char> out(static_cast<size_t>(r.size) + 8, '#');
    EXPECT_EQ(kv.get(r.key, out.data(), r.size), r.found) << r.key << " " << r.size;
    if (!r.found) continue;
    EXPECT_EQ(std::string(out.data()), r.value) << r.key << " " << r.size;
    for (size_t i = static_cast<size_t>(r.size); i < out.size(); ++i)
      ASSERT_EQ(out[i], '#') << r.key << ": written past the buffer at " << i;
  }
}

TEST_F(KeyValueTest, SetReplaceRemoveAndCutValues) {
  A_KEY_VALUE kv;
  EXPECT_EQ(kv.set(" a ", " 1 "), 1);
  EXPECT_EQ(kv.set("b", "2"), 1);
  EXPECT_EQ(kv.set("a", "3"), 1);
  EXPECT_EQ(kv.set("", "x"), 0);
  EXPECT_EQ(kv.used(), 2 * (1 + 1 + 6));
  char out[4] = "zz";
  ASSERT_EQ(kv.get("a", out, sizeof out), 1);
  EXPECT_STREQ(out, "3");
  std::string big(500, 'v');
  EXPECT_EQ(kv.set("long", big.c_str()), 1);
  char small[8];
  std::memset(small, 'X', sizeof small);
  ASSERT_EQ(kv.get("long", small, 6), 1);
  EXPECT_STREQ(small, "vvvvv");
  EXPECT_EQ(small[6], 'X');  // nothing written past the buffer
  EXPECT_EQ(kv.remove("b"), 1);
  EXPECT_EQ(kv.remove("b"), 0);
  EXPECT_EQ(kv.get("b", out, sizeof out), 0);
  ASSERT_EQ(kv.get("a", out, sizeof out), 1);
  kv.free();
  EXPECT_EQ(kv.capacity(), 0);
}

TEST_F(KeyValueTest, MakeDirsCreatesFoldersButNotTheFile) {
  a_make_dirs("history\\sub\\file.sav");
  EXPECT_TRUE(lrtest::file_exists(dir_ + "/history/sub"));
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/history/sub/file.sav"));
  EXPECT_EQ(a_file_exists("HISTORY\\Sub"), 1);
  lrtest::write_file(dir_ + "/history/sub/gone.txt", "x");
  EXPECT_EQ(a_delete_file("history\\sub\\GONE.txt"), 1);
  EXPECT_EQ(a_delete_file("history\\sub\\gone.txt"), 0);

  // A path ending in a lone lead byte ends there: the separators left in memory after its
  // terminator make no folder.
  const char cut[] = {'d', '\xA4', 0, '\\', 'z', '\\', 0};
  a_make_dirs(cut);
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/d\xA4"));
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/d"));
}

TEST_F(KeyValueTest, LogAppendsCrLfLines) {
  a_log("first %d", 1);
  a_log("second");
  EXPECT_EQ(lrtest::read_file(dir_ + "/log.txt"), "first 1\r\nsecond\r\n");
}

TEST(CompressTest, RoundTripAndCorruptStream) {
  std::string src;
  for (int i = 0; i < 5000; ++i) src += static_cast<char>("lantern"[i % 7]);
  unsigned char packed[6000];
  unsigned long packed_len = sizeof packed;
  ASSERT_EQ(a_compress(packed, &packed_len, reinterpret_cast<const unsigned char*>(src.data()), src.size(), 9), Z_OK);
  EXPECT_LT(packed_len, src.size());
  std::string back(src.size(), '\0');
  unsigned long back_len = back.size();
  ASSERT_EQ(a_uncompress(reinterpret_cast<unsigned char*>(back.data()), &back_len, packed, packed_len), Z_OK);
  EXPECT_EQ(back, src);
  packed[packed_len / 2] ^= 0xFF;
  back_len = back.size();
  EXPECT_NE(a_uncompress(reinterpret_cast<unsigned char*>(back.data()), &back_len, packed, packed_len), Z_OK);
}

}  // namespace
