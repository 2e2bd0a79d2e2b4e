// The ANET frame builder and reader, fed byte chunks directly (no sockets).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "A_NET/a_net_packet.h"

namespace {

// One callback of the reader, kept in the order it came; a damaged frame leaves bytes empty, so a
// test tells the two kinds apart by size.
struct Event {
  int32_t size;  // > 0 a payload, -3 damaged
  std::string bytes;
};

// Copies each payload out during the callback, so the events can be compared after feed returns. A
// test clears run to play an owner that has been stopped.
struct RecordingSink : A_FRAME_READER::SINK {
  std::vector<Event> events;
  bool run = true;
  bool running() override { return run; }
  void frame(int32_t size, char* data) override { events.push_back({size, std::string(data, size)}); }
  void damaged(char*) override { events.push_back({A_NET_BAD_FRAME, {}}); }
};

// Gives an empty string when the builder refuses the message. The buffer has room for a packed
// payload even when compress is 0.
std::string frame_of(const std::string& payload, int compress = 0) {
  std::vector<char> out(ANET_HEADER_SIZE + ANET_COMPRESS_ROOM);
  int32_t n = anet_build_frame(out.data(), payload.data(), static_cast<int32_t>(payload.size()), compress);
  return std::string(out.data(), n > 0 ? n : 0);
}

// The word sits at bytes 4 to 7: length in the low 20 bits, the compressed flag among the low 21,
// the checksum in the 11 above. The copy takes the host's byte order, so 03 00 40 5C reads as
// 0x5C400003 on a little-endian machine.
uint32_t word_of(const std::string& frame) {
  uint32_t w;
  std::memcpy(&w, frame.data() + 4, 4);
  return w;
}

// Repeatable noise: the same n and seed give the same bytes, so a test can build the expected text
// a second time instead of keeping it.
std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after very few steps.
    c = static_cast<char>(x >> 24);
  }
  return s;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { a_net_set_quiet(true); }
  // Takes the bytes by value, so the reader works on a copy and a test can feed the same string
  // again.
  int feed(std::string bytes) { return reader.feed(bytes.data(), static_cast<int32_t>(bytes.size()), sink); }
  A_FRAME_READER reader;
  RecordingSink sink;
};

TEST_F(FrameTest, ExampleFrameIsByteExact) {
  const unsigned char expected[] = {0x41, 0x4E, 0x45, 0x54, 0x03, 0x00, 0x40, 0x5C, 0x61, 0x62, 0x63};
  std::string f = frame_of("abc");
  ASSERT_EQ(f, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
  // Worked through: the magic sums to 296; the word's bytes, read from the running sum, add 3, 0,
  // 0x60 and 49, giving 444; "abc" adds 294, giving 738. 738 << 21 is 0x5C400000, and the length 3
  // stays below it.
  EXPECT_EQ(word_of(f), 0x5C400003u);
  ASSERT_EQ(feed(f), 1);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].bytes, "abc");
}

// The checksum as defined: every byte of the frame added at bit 21, the word's own bytes read
// from the running sum.
uint32_t reference_checksum(const std::string& frame, uint32_t word) {
  // Starts from length and flag alone, with the checksum bits zero. Additions at bit 21 never
  // reach these low bits, and carries out of bit 31 are lost, so the sum counts modulo 2,048.
  uint32_t s = word & 0x1FFFFF;
  for (size_t i = 0; i < (word & 0xFFFFF) + 8u; ++i) {
    uint8_t b = (i >= 4 && i < 8) ? uint8_t(s >> (8 * (i - 4))) : uint8_t(frame[i]);
    s += uint32_t(b) << 21;
  }
  return s;
}

TEST_F(FrameTest, ChecksumMatchesItsDefinitionAtEveryLength) {
  // Lengths lie just below, on and just above 8, 16 and 64, where a sum taken in blocks changes
  // its path. 65,541 is 0x10005, so the word's third byte carries length bits too.
  for (size_t n : std::vector<size_t>{1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 80, 1023, 1029, 8 * 128 + 3, 8 * 256, 65536 + 5,
                                      size_t(ANET_MAX_PAYLOAD)}) {
    std::string payload = pattern(n, static_cast<int>(n));
    if (n > 2000) payload[n / 2] = '\xFF';
    std::string f = frame_of(payload);
    uint32_t w = word_of(f);
    EXPECT_EQ(w, reference_checksum(f, w & 0x1FFFFF)) << n;
  }
  // All bytes 0xFF: the widest sums.
  std::string ff(ANET_MAX_PAYLOAD, '\xFF');
  std::string f = frame_of(ff);
  EXPECT_EQ(word_of(f), reference_checksum(f, word_of(f) & 0x1FFFFF));
}

// The resend layer sums a message while it copies it into its ring: the copy and the sum at every
// length around the steps of 16 and 64 bytes, from and to places off any alignment.
TEST_F(FrameTest, CopyAndSumInOnePassMatchTheBytes) {
  const std::string src = pattern(300, 9) + std::string(40, '\xFF');
  for (size_t from : {size_t(0), size_t(3)}) {
    // Every length up to 140, then strides of 37 up to 325, which reach into the 0xFF tail that
    // begins at 300.
    for (size_t n = 0; n + from <= 340; n += (n < 140 ? 1 : 37)) {
      // One guard byte before the copy and four after it show a write outside the range.
      std::string dst(n + 5, '\x5A');
      uint32_t expected = 0;
      // Without the unsigned cast, bytes from 0x80 up could count as negative.
      for (size_t i = 0; i < n; ++i) expected += static_cast<unsigned char>(src[from + i]);
      EXPECT_EQ(anet_copy_sum(dst.data() + 1, src.data() + from, static_cast<int32_t>(n)), expected) << n;
      EXPECT_EQ(anet_byte_sum(src.data() + from, static_cast<int32_t>(n)), expected) << n;
      EXPECT_EQ(dst.substr(1, n), src.substr(from, n)) << n;
      EXPECT_EQ(dst[0], '\x5A');
      EXPECT_EQ(dst.substr(n + 1), std::string(4, '\x5A')) << n;  // nothing written past the end
    }
  }
}

TEST_F(FrameTest, FrameSplitAtEveryOffsetArrivesOnceWhole) {
  std::string payload = pattern(300, 1);
  std::string f = frame_of(payload) + frame_of("tail");
  // The first frame is 308 bytes long, so the cuts fall inside its header and payload, exactly
  // between the frames at 308, and inside the second frame. A fresh reader each time keeps one cut
  // from affecting the next.
  for (size_t cut = 1; cut < f.size(); ++cut) {
    A_FRAME_READER r;
    RecordingSink s;
    ASSERT_EQ(r.feed(f.data(), static_cast<int32_t>(cut), s), 1);
    ASSERT_EQ(r.feed(f.data() + cut, static_cast<int32_t>(f.size() - cut), s), 1);
    ASSERT_EQ(s.events.size(), 2u) << "cut at " << cut;
    EXPECT_EQ(s.events[0].bytes, payload) << "cut at " << cut;
    EXPECT_EQ(s.events[1].bytes, "tail") << "cut at " << cut;
    EXPECT_EQ(r.kept(), 0);
  }
}

TEST_F(FrameTest, OneByteAtATime) {
  std::string f = frame_of("first") + frame_of(pattern(1000, 2), 1) + frame_of("third");
  for (char c : f) ASSERT_EQ(reader.feed(&c, 1, sink), 1);
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].bytes, "first");
  EXPECT_EQ(sink.events[1].bytes, pattern(1000, 2));
  EXPECT_EQ(sink.events[2].bytes, "third");
}

TEST_F(FrameTest, GarbageBeforeAFrameIsSkipped) {
  // Plain garbage, and false starts of the magic.
  for (const std::string& garbage : {std::string("\x01\x02\x03\x04\x05"), std::string("ANExANE")}) {
    A_FRAME_READER r;
    RecordingSink s;
    std::string bytes = garbage + frame_of("hello");
    ASSERT_EQ(r.feed(bytes.data(), static_cast<int32_t>(bytes.size()), s), 1);
    ASSERT_EQ(s.events.size(), 1u) << garbage;
    EXPECT_EQ(s.events[0].bytes, "hello");
  }
  // Garbage alone is dropped, keeping only what may begin a magic.
  EXPECT_EQ(feed("noise..AN"), 1);
  EXPECT_EQ(reader.kept(), 2);
  // The built frame loses its own magic here, since the kept "AN" and this "ET" make it up.
  EXPECT_EQ(feed("ET" + frame_of("x").substr(4)), 1);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].bytes, "x");
}

TEST_F(FrameTest, HeaderSplitAfterFiveBytesIsKept) {
  std::string f = frame_of("straddle");
  ASSERT_EQ(feed(frame_of("one") + f.substr(0, 5)), 1);
  // Magic plus one byte of the word: the length is not complete, so the reader can only wait.
  EXPECT_EQ(reader.kept(), 5);
  ASSERT_EQ(feed(f.substr(5)), 1);
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[1].bytes, "straddle");
}

TEST_F(FrameTest, DamagedFrameIsReportedAndTheRestOfTheCallLost) {
  std::string bad = frame_of("payload");
  // Flips a bit in the third payload byte, 'y' to 'Y'. The sum drops by 32 while the length stays
  // right. Damage like this is an event, and feed still returns 1.
  bad[10] ^= 0x20;
  ASSERT_EQ(feed(frame_of("before") + bad + frame_of("lost")), 1);
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].bytes, "before");
  EXPECT_EQ(sink.events[1].size, A_NET_BAD_FRAME);
  // The next call reads on normally.
  ASSERT_EQ(feed(frame_of("after")), 1);
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[2].bytes, "after");
  // The same when the damaged frame was begun in an earlier call.
  ASSERT_EQ(feed(bad.substr(0, 12)), 1);
  ASSERT_EQ(feed(bad.substr(12) + frame_of("lost too")), 1);
  ASSERT_EQ(feed(frame_of("last")), 1);
  ASSERT_EQ(sink.events.size(), 5u);
  EXPECT_EQ(sink.events[3].size, A_NET_BAD_FRAME);
  EXPECT_EQ(sink.events[4].bytes, "last");
}

TEST_F(FrameTest, BrokenPackingIsDamaged) {
  std::string f = frame_of(std::string(1000, 'z'), 1);
  ASSERT_TRUE(word_of(f) & ANET_COMPRESSED_BIT);
  // Valid checksum over a payload that is not a zlib stream.
  std::string junk = f;
  // The payload now begins 8, 9. A zlib header must be a multiple of 31, and 0x0809 is 2,057,
  // which leaves 11.
  for (size_t i = 8; i < junk.size(); ++i) junk[i] = static_cast<char>(i);
  // Length and compressed flag stay and the checksum is made anew, so the frame passes the sum and
  // fails only at unpacking.
  uint32_t w = word_of(junk) & ~ANET_CHECKSUM_MASK;
  w = anet_checksum_word(reinterpret_cast<const unsigned char*>(junk.data()), w);
  std::memcpy(&junk[4], &w, 4);
  ASSERT_EQ(feed(junk), 1);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].size, A_NET_BAD_FRAME);
}

TEST_F(FrameTest, CompressionOnlyWhenItPays) {
  std::string repetitive(1000, 'q');
  std::string packed = frame_of(repetitive, 1);
  EXPECT_TRUE(word_of(packed) & ANET_COMPRESSED_BIT);
  EXPECT_LT(packed.size(), 1000u);
  std::string small = frame_of("0123456789", 1);
  EXPECT_FALSE(word_of(small) & ANET_COMPRESSED_BIT);
  // 10 bytes and the 8-byte header: sent plain although compression was asked for.
  EXPECT_EQ(small.size(), 18u);
  ASSERT_EQ(feed(packed + small), 1);
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].bytes, repetitive);
  EXPECT_EQ(sink.events[1].bytes, "0123456789");
}

TEST_F(FrameTest, PayloadLimit) {
  std::vector<char> out(ANET_HEADER_SIZE + ANET_COMPRESS_ROOM);
  std::string over = pattern(ANET_MAX_PAYLOAD + 1, 3);
  EXPECT_EQ(anet_build_frame(out.data(), over.data(), ANET_MAX_PAYLOAD + 1, 0), 0);
  // Asking for compression does not lift the limit.
  EXPECT_EQ(anet_build_frame(out.data(), over.data(), ANET_MAX_PAYLOAD + 1, 1), 0);
  std::string max = pattern(ANET_MAX_PAYLOAD, 4);
  std::string f = frame_of(max);
  ASSERT_EQ(f.size(), size_t(ANET_MAX_PAYLOAD + ANET_HEADER_SIZE));
  // Whole frame in pieces of a receive call, behind a kept tail of almost a frame.
  ASSERT_EQ(feed(f.substr(0, f.size() - 1)), 1);
  // The last byte completes the kept frame and a second full one follows in the same call, so the
  // reader must cope with two largest frames at once.
  ASSERT_EQ(feed(f.substr(f.size() - 1) + f), 1);
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].bytes, max);
  EXPECT_EQ(sink.events[1].bytes, max);
}

TEST_F(FrameTest, HostileLengthsEndTheStream) {
  // The largest value 20 bits can hold, and the first length past the limit. Unlike damage, these
  // make feed return 0.
  for (uint32_t length : {0xFFFFFu, uint32_t(ANET_MAX_RECEIVED + 1)}) {
    A_FRAME_READER r;
    RecordingSink s;
    // Refused on the length alone, before its bytes are waited for.
    std::string f = "ANET" + std::string(4, '\0') + std::string(64, 'x');
    std::memcpy(&f[4], &length, 4);
    EXPECT_EQ(r.feed(f.data(), static_cast<int32_t>(f.size()), s), 0) << length;
    EXPECT_TRUE(s.events.empty());
  }
}

TEST_F(FrameTest, StoppedObjectDeliversNothingMore) {
  sink.run = false;
  // A stopped owner is no stream error: feed still returns 1.
  ASSERT_EQ(feed(frame_of("a") + frame_of("b")), 1);
  EXPECT_TRUE(sink.events.empty());
}

}  // namespace
