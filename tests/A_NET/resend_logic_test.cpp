// The resend layer's ring and its receive rules, driven through a recording link (no sockets).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "A_NET/a_net_ext_tcp_common.h"

namespace {

struct FakeLink : A_EXT_LINK {
  std::vector<std::string> frames;     // payloads of the frames sent
  std::vector<std::string> delivered;  // messages handed to the user
  int drops = 0;
  std::atomic<bool> fail{false};
  int send_frame(const char* p, int32_t n) override {
    if (fail) return 0;
    // Every send must be one whole, valid ANET frame; the tests look at its payload.
    struct One : A_FRAME_READER::SINK {
      std::vector<std::string> got;
      bool running() override { return true; }
      void frame(int32_t size, char* data) override { got.emplace_back(data, size); }
      void damaged(char*) override { got.emplace_back("damaged"); }
    } one;
    A_FRAME_READER reader;
    std::string copy(p, static_cast<size_t>(n));
    EXPECT_EQ(reader.feed(copy.data(), n, one), 1);
    EXPECT_EQ(one.got.size(), 1u);
    EXPECT_EQ(reader.kept(), 0);
    if (one.got.size() != 1) return 0;
    frames.push_back(one.got[0]);
    return 1;
  }
  void drop() override { ++drops; }
  void deliver(int32_t size, char* data) override { delivered.emplace_back(data, size); }
  bool running() override { return true; }

  // Resend requests among the frames sent, by number.
  std::vector<uint32_t> requests() const {
    std::vector<uint32_t> r;
    for (const auto& f : frames) {
      A_EXT_MSG_HEADER h = a_ext_read_header(f.data());
      if ((h.word & 0xFF) == A_EXT_TYPE_RESEND) r.push_back(h.seq);
    }
    return r;
  }
};

std::string msg(int i, size_t size = 40) {
  std::string s(size, static_cast<char>('a' + i % 26));
  std::memcpy(s.data(), &i, sizeof i);
  return s;
}

class ResendLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    a_net_set_quiet(true);
    unpack.resize(ANET_MAX_UNPACKED);
    ASSERT_TRUE(sender.init(5, 1 << 20));
    ASSERT_TRUE(receiver.init(6, 1 << 20));
  }
  // Queues and sends messages from `sender`; returns the frames that went out.
  std::vector<std::string> send_messages(int from, int to, int compress = 0) {
    for (int i = from; i < to; ++i) {
      EXPECT_EQ(a_ext_queue(&sender, out, msg(i).data(), 40, compress), 1);
      EXPECT_EQ(a_ext_flush(&sender, out, 1), 1);
    }
    std::vector<std::string> sent(out.frames.end() - (to - from), out.frames.end());
    return sent;
  }
  void receive(std::string frame) {
    a_ext_receive(&receiver, in, static_cast<int32_t>(frame.size()), frame.data(), unpack.data());
  }
  // Hands the sender a resend request for n, as its receive thread would.
  void request_at_sender(uint32_t n) {
    char req[A_EXT_HEADER_SIZE];
    a_ext_write_header(req, {a_ext_word(A_EXT_TYPE_RESEND, false, 0), n});
    a_ext_receive(&sender, out, A_EXT_HEADER_SIZE, req, unpack.data());
  }
  // Frames the sender sends from now on, flushing up to max records.
  std::vector<std::string> flush(int max = 10) {
    size_t before = out.frames.size();
    a_ext_flush(&sender, out, max);
    return std::vector<std::string>(out.frames.begin() + before, out.frames.end());
  }
  void damaged() {
    char dummy = 0;
    a_ext_receive(&receiver, in, A_NET_BAD_FRAME, &dummy, unpack.data());
  }
  A_EXT_PEER sender, receiver;
  FakeLink out, in;  // out: the sender's link; in: the receiver's
  std::vector<char> unpack;
};

TEST_F(ResendLogic, DamagedMiddleMessageIsRecoveredOnceAndInOrder) {
  auto f = send_messages(0, 3);
  receive(f[0]);
  damaged();      // message 1 damaged in transit
  receive(f[2]);  // a gap: dropped, and 1 asked for again
  EXPECT_EQ(in.requests(), (std::vector<uint32_t>{1, 1}));
  request_at_sender(1);
  auto again = flush();
  ASSERT_EQ(again.size(), 2u);
  for (const auto& frame : again) receive(frame);
  for (const auto& frame : f) receive(frame);  // late copies are duplicates
  ASSERT_EQ(in.delivered.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(in.delivered[i], msg(i));
}

TEST_F(ResendLogic, GapRequestsAtMostOncePer500ms) {
  auto f = send_messages(0, 6);
  receive(f[0]);
  for (int i = 2; i < 6; ++i) receive(f[i]);
  EXPECT_EQ(in.requests(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(in.delivered.size(), 1u);
}

TEST_F(ResendLogic, UnansweredRequestsAreRepeatedAfterASecond) {
  auto f = send_messages(0, 3);
  receive(f[0]);
  receive(f[2]);  // gap: ask for 1
  a_ext_idle(&receiver, in);
  EXPECT_EQ(in.requests().size(), 1u);  // not yet
  std::this_thread::sleep_for(std::chrono::milliseconds(1050));
  a_ext_idle(&receiver, in);
  EXPECT_EQ(in.requests(), (std::vector<uint32_t>{1, 1}));
}

TEST_F(ResendLogic, DamagedLastMessageIsAskedForAgain) {
  auto f = send_messages(0, 2);
  receive(f[0]);
  damaged();  // the last message, and nothing follows it
  EXPECT_EQ(in.requests(), (std::vector<uint32_t>{1}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1050));
  a_ext_idle(&receiver, in);
  EXPECT_EQ(in.requests(), (std::vector<uint32_t>{1, 1}));
  // The sender honours a request for the very last number it sent.
  request_at_sender(1);
  auto again = flush();
  ASSERT_EQ(again.size(), 1u);
  receive(again[0]);
  ASSERT_EQ(in.delivered.size(), 2u);
  EXPECT_EQ(in.delivered[1], msg(1));
  EXPECT_EQ(out.drops, 0);
}

TEST_F(ResendLogic, DamagedFrameSoonAfterAnotherIsStillAskedFor) {
  auto f = send_messages(0, 4);
  receive(f[0]);
  damaged();  // message 1: asked for at once
  request_at_sender(1);
  auto again = flush();
  ASSERT_EQ(again.size(), 3u);
  receive(again[0]);
  // The copy of 2 is damaged too, well within 500 ms of the first request; the copy of 3 went
  // with the rest of its receive call and nothing follows, so no gap ever shows the loss.
  damaged();
  std::this_thread::sleep_for(std::chrono::milliseconds(1050));
  a_ext_idle(&receiver, in);
  ASSERT_FALSE(in.requests().empty());
  EXPECT_EQ(in.requests().back(), 2u);
  request_at_sender(2);
  for (const auto& frame : flush()) receive(frame);
  ASSERT_EQ(in.delivered.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(in.delivered[i], msg(i));
  EXPECT_EQ(out.drops, 0);
}

TEST_F(ResendLogic, AQuietSenderSendsItsLastMessageAgain) {
  auto f = send_messages(0, 3);
  receive(f[0]);
  receive(f[1]);  // message 2 is lost, and nothing follows it
  a_ext_idle(&sender, out);
  EXPECT_TRUE(flush().empty());
  size_t before = out.frames.size();
  std::this_thread::sleep_for(std::chrono::milliseconds(A_EXT_TAIL_AGAIN_MS + 20));
  a_ext_idle(&sender, out);
  ASSERT_EQ(out.frames.size(), before + 1);
  EXPECT_EQ(out.frames.back(), f[2]);
  receive(out.frames.back());
  // The next copy comes only after twice the wait, and the receiver drops it as one it has.
  a_ext_idle(&sender, out);
  EXPECT_EQ(out.frames.size(), before + 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * A_EXT_TAIL_AGAIN_MS + 20));
  a_ext_idle(&sender, out);
  ASSERT_EQ(out.frames.size(), before + 2);
  receive(out.frames.back());
  ASSERT_EQ(in.delivered.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(in.delivered[i], msg(i));
  EXPECT_TRUE(in.requests().empty());
}

TEST_F(ResendLogic, RequestsThatCannotBeRewound) {
  send_messages(0, 3);
  request_at_sender(3);  // not sent yet: nothing to do
  request_at_sender(7);
  EXPECT_TRUE(flush().empty());
  EXPECT_EQ(out.drops, 0);
  // A fresh peer that has sent nothing ignores a request for 0.
  A_EXT_PEER idle;
  ASSERT_TRUE(idle.init(9, 1000));
  FakeLink link;
  char req[A_EXT_HEADER_SIZE];
  a_ext_write_header(req, {a_ext_word(A_EXT_TYPE_RESEND, false, 0), 0});
  a_ext_receive(&idle, link, A_EXT_HEADER_SIZE, req, unpack.data());
  EXPECT_EQ(link.drops, 0);
}

TEST_F(ResendLogic, HostileMessagesAreTreatedAsDamaged) {
  auto f = send_messages(0, 1);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string longer = f[0] + "x";                  // carried length below the payload
  std::string shorter = f[0].substr(0, 20);         // carried length above it
  std::string broken_packing(48, 'j');
  a_ext_write_header(broken_packing.data(), {a_ext_word(A_EXT_TYPE_DATA, true, 40), 0});
  std::vector<Case> cases = {{"4 bytes", std::string(4, '\0')},
                             {"longer", longer},
                             {"shorter", shorter},
                             {"broken packing", broken_packing}};
  for (const auto& c : cases) {
    A_EXT_PEER r;
    ASSERT_TRUE(r.init(1, 1000));
    FakeLink link;
    std::string b = c.bytes;
    a_ext_receive(&r, link, static_cast<int32_t>(b.size()), b.data(), unpack.data());
    EXPECT_TRUE(link.delivered.empty()) << c.name;
    EXPECT_EQ(link.requests(), (std::vector<uint32_t>{0})) << c.name;
    EXPECT_EQ(r.expected, 0u) << c.name;
  }
  // A resend request with a body is not one: it changes nothing.
  std::string request_with_body(12, '\0');
  a_ext_write_header(request_with_body.data(), {a_ext_word(A_EXT_TYPE_RESEND, false, 4), 0});
  a_ext_receive(&sender, out, 12, request_with_body.data(), unpack.data());
  EXPECT_TRUE(flush().empty());
  EXPECT_EQ(out.drops, 0);
}

TEST_F(ResendLogic, CompressedMessagesArriveUnpacked) {
  std::string big(5000, 'r');
  ASSERT_EQ(a_ext_queue(&sender, out, big.data(), 5000, 1), 1);
  auto f = flush();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_TRUE(a_ext_read_header(f[0].data()).word & A_EXT_PACKED_BIT);
  EXPECT_LT(f[0].size(), 200u);
  receive(f[0]);
  ASSERT_EQ(in.delivered.size(), 1u);
  EXPECT_EQ(in.delivered[0], big);
}

TEST_F(ResendLogic, SizeLimits) {
  std::vector<char> data(A_EXT_MAX_DATA + 1, 7);
  EXPECT_EQ(sender.queue(data.data(), A_EXT_MAX_DATA + 1, 0), -1);
  // The frame limit leaves room for the message header: every size up to the limit is taken.
  EXPECT_EQ(sender.queue(data.data(), ANET_MAX_PAYLOAD - A_EXT_HEADER_SIZE + 1, 0), 1);
  EXPECT_EQ(sender.queue(data.data(), A_EXT_MAX_DATA, 0), 1);
  // Well-packing data up to the full size goes compressed.
  EXPECT_EQ(sender.queue(data.data(), A_EXT_MAX_DATA, 1), 1);
}

// A ring of 1,000 bytes with 300-byte messages (320-byte records: frame and message headers kept).
class SmallRing : public ResendLogic {
 protected:
  void SetUp() override {
    ResendLogic::SetUp();
    ASSERT_TRUE(ring.init(3, 1000));
  }
  int queue(int i) {
    std::lock_guard<std::mutex> g(ring.guard);
    return ring.queue(msg(i, 300).data(), 300, 0);
  }
  A_EXT_PEER ring;
  FakeLink link;
};

TEST_F(SmallRing, KeepsWorkingWhenEachMessageIsSent) {
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(queue(i), 1) << i;
    ASSERT_EQ(a_ext_flush(&ring, link, 10), 1) << i;
    ASSERT_LE(ring.kept_records(), 4);
  }
  EXPECT_EQ(a_ext_read_header(link.frames.back().data()).seq, 39u);
  // The oldest record still kept can be asked for; an overwritten one drops the connection.
  uint32_t oldest = 40 - static_cast<uint32_t>(ring.kept_records());
  char req[A_EXT_HEADER_SIZE];
  a_ext_write_header(req, {a_ext_word(A_EXT_TYPE_RESEND, false, 0), oldest});
  a_ext_receive(&ring, link, A_EXT_HEADER_SIZE, req, unpack.data());
  EXPECT_EQ(link.drops, 0);
  EXPECT_EQ(a_ext_flush(&ring, link, 10), ring.kept_records());
  a_ext_write_header(req, {a_ext_word(A_EXT_TYPE_RESEND, false, 0), oldest - 1});
  a_ext_receive(&ring, link, A_EXT_HEADER_SIZE, req, unpack.data());
  EXPECT_EQ(link.drops, 1);
}

TEST_F(SmallRing, FullOfUnsentRecordsRefusesUntilSent) {
  link.fail = true;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(queue(i), 1) << i;
    EXPECT_EQ(a_ext_flush(&ring, link, 10), -1);
  }
  EXPECT_EQ(queue(4), 0);  // back at the ring's start, only unsent records in the way
  link.fail = false;
  EXPECT_EQ(a_ext_flush(&ring, link, 10), 4);
  EXPECT_EQ(queue(4), 1);
  EXPECT_EQ(a_ext_flush(&ring, link, 10), 1);
}

TEST_F(SmallRing, OneRecordLargerThanTheRing) {
  std::vector<char> big(5000, 1);
  for (int i = 0; i < 3; ++i) {
    {
      std::lock_guard<std::mutex> g(ring.guard);
      ASSERT_EQ(ring.queue(big.data(), 5000, 0), 1) << i;
    }
    ASSERT_EQ(a_ext_flush(&ring, link, 10), 1);
  }
}

TEST_F(SmallRing, SendWaitsForRoomAndGoesOnOnceRecordsAreSent) {
  link.fail = true;
  for (int i = 0; i < 4; ++i) ASSERT_EQ(queue(i), 1);
  // Timed from before the flusher exists: however late this thread runs on, the send can only
  // return 100 ms after this point.
  auto start = std::chrono::steady_clock::now();
  std::thread flusher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    link.fail = false;
    a_ext_flush(&ring, link, 10);
  });
  std::string fifth = msg(4, 300);
  EXPECT_EQ(a_ext_queue(&ring, link, fifth.data(), 300, 0), 1);  // waits in 1 ms steps meanwhile
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
  flusher.join();
  EXPECT_EQ(a_ext_flush(&ring, link, 10), 1);
  EXPECT_EQ(a_ext_read_header(link.frames.back().data()).seq, 4u);
}

}  // namespace
