/*
 * Checks how bytes typed into the active text field change its text, covering two-byte characters,
 * backspace, Enter, Tab and the length limit. Each test starts with only field 0 enabled and
 * active. The first byte of a character is passed in directly, while any byte that follows it is
 * fetched through a callback from a shared queue.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "board/program.h"

namespace {

std::deque<int> Queue;
// Gives -1 when nothing is queued, a value no typed byte can have because they are queued as 0 to
// 255.
int Next() {
  if (Queue.empty()) return -1;
  const int c = Queue.front();
  Queue.pop_front();
  return c;
}

class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(TextEntryFields, 0, sizeof TextEntryFields);
    TextEntryFields[0].enabled = 1;
    TextEntryFields[0].maxLength = 8;
    ActiveTextField = 0;
    Queue.clear();
  }
  // Queues the whole string before the first call, so that a lead byte finds its trail waiting in
  // Next.
  static void Type(const char* bytes) {
    for (const char* p = bytes; *p; ++p) Queue.push_back(static_cast<unsigned char>(*p));
    while (!Queue.empty()) TypeIntoActiveField(static_cast<unsigned char>(Next()), Next);
  }
  static const char* Text() { return TextEntryFields[0].text; }
};

TEST_F(TextEntryTest, BackspaceRemovesWholeCharacters) {
  Type("ab\xA4\xA4");  // "ab" and one two-byte character
  EXPECT_STREQ(Text(), "ab\xA4\xA4");
  TypeIntoActiveField(8, Next);
  EXPECT_STREQ(Text(), "ab");
  TypeIntoActiveField(8, Next);
  TypeIntoActiveField(8, Next);
  TypeIntoActiveField(8, Next);  // on an empty text: nothing
  EXPECT_STREQ(Text(), "");
}

TEST_F(TextEntryTest, SpacesAndEnter) {
  Type(" ");
  EXPECT_STREQ(Text(), "");  // no leading space
  TypeIntoActiveField(13, Next);
  EXPECT_STREQ(Text(), "");  // Enter on an empty text adds nothing
  Type("a b");
  EXPECT_STREQ(Text(), "a b");
}

TEST_F(TextEntryTest, FullFieldStillTakesTheCarriageReturnAndNeverOverflows) {
  Type("12345678");
  Type("9");
  EXPECT_STREQ(Text(), "12345678");
  TypeIntoActiveField(13, Next);
  EXPECT_STREQ(Text(), "12345678\r");
  TypeIntoActiveField(13, Next);  // a second CR: the buffer's room decides, never past it
  EXPECT_LT(std::strlen(Text()), sizeof TextEntryFields[0].text);
}

TEST_F(TextEntryTest, TwoByteCharacterMayEndOneBytePastTheMaximum) {
  TextEntryFields[0].maxLength = kTextFieldMax;
  // Stops one byte short of the maximum, so the two-byte character starts within the limit and
  // ends past it.
  for (int i = 0; i < kTextFieldMax - 1; ++i) TypeIntoActiveField('x', Next);
  Type("\xA4\xA4");
  EXPECT_EQ(std::strlen(Text()), static_cast<size_t>(kTextFieldMax + 1));
  Type("\xA4\xA4y");
  EXPECT_EQ(std::strlen(Text()), static_cast<size_t>(kTextFieldMax + 1));
  // The return lands at index kTextFieldMax + 1 and its terminator one further, so the buffer
  // needs at least kTextFieldMax + 3 bytes.
  TypeIntoActiveField(13, Next);
  EXPECT_EQ(Text()[kTextFieldMax + 1], '\r');
  EXPECT_EQ(Text()[kTextFieldMax + 2], 0);
}

TEST_F(TextEntryTest, LeadByteWithoutTrailIsDropped) {
  // SetUp left the queue empty, so Next answers -1 for the trail.
  TypeIntoActiveField(0xA4, Next);
  EXPECT_STREQ(Text(), "");
}

TEST_F(TextEntryTest, TabSwitchesOnlyToAnEnabledField) {
  TypeIntoActiveField(9, Next);
  EXPECT_EQ(ActiveTextField, 0);
  TextEntryFields[1].enabled = 1;
  TypeIntoActiveField(9, Next);
  EXPECT_EQ(ActiveTextField, 1);
  TextEntryFields[1].enabled = 0;
  Type("abc");  // the active field is disabled: nothing is typed anywhere
  EXPECT_STREQ(TextEntryFields[1].text, "");
}

}  // namespace
