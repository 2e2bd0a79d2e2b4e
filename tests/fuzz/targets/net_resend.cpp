// The resend layer's receive rules: ANET payloads (message header, sequence number, the message,
// packed or not) handed to one peer in turn, as its connection would; a part "damaged" stands for
// a frame whose checksum failed. Resend requests and deliveries go to a recording link.
#include <string>
#include <vector>

#include "A_NET/a_net_ext_tcp_common.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Link : A_EXT_LINK {
  int delivered = 0, sent = 0, drops = 0;
  int send_frame(const char*, int32_t) override { return ++sent, 1; }
  void drop() override { ++drops; }
  void deliver(int32_t size, char* data) override {
    volatile char sum = 0;
    for (int32_t i = 0; i < size; ++i) sum = char(sum + data[i]);
    ++delivered;
  }
  bool running() override { return true; }
};

// Records the payloads of the frames a sending peer puts out (for seeds).
struct Capture : A_EXT_LINK {
  std::vector<std::string> payloads;
  int send_frame(const char* p, int32_t n) override {
    struct One : A_FRAME_READER::SINK {
      std::vector<std::string>* out;
      bool running() override { return true; }
      void frame(int32_t size, char* data) override { out->emplace_back(data, size); }
      void damaged(char*) override {}
    } one;
    one.out = &payloads;
    A_FRAME_READER reader;
    std::string copy(p, size_t(n));
    return reader.feed(copy.data(), n, one);
  }
  void drop() override {}
  void deliver(int32_t, char*) override {}
  bool running() override { return true; }
};

constexpr size_t kMostParts = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (a_net_set_quiet(true), true);
  (void)quiet;
  static std::vector<char> unpack(ANET_MAX_UNPACKED);
  A_EXT_PEER peer;
  if (!peer.init(7, 1 << 16)) return 0;
  Link link;
  for (std::string_view part : lrfuzz::parts(data, size, kMostParts)) {
    if (part.empty()) continue;
    std::vector<char> payload(part.begin(), part.end());
    if (part == "damaged") {
      a_ext_receive(&peer, link, -3, payload.data(), unpack.data());
    } else {
      a_ext_receive(&peer, link, int32_t(payload.size()), payload.data(), unpack.data());
    }
    a_ext_idle(&peer, link);
  }
  if (link.delivered > 0) lrfuzz::accepted();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  a_net_set_quiet(true);
  A_EXT_PEER sender;
  sender.init(5, 1 << 16);
  Capture out;
  const std::string messages[] = {"[turn,2]", std::string(500, 'z'), "[chat,0,hi]", std::string(40, '\1')};
  for (int i = 0; i < 4; ++i) {
    a_ext_queue(&sender, out, messages[i].data(), int32_t(messages[i].size()), i == 1);
    a_ext_flush(&sender, out, 1);
  }
  const std::vector<std::string>& p = out.payloads;
  if (p.size() < 4) return;
  seeds->push_back(lrfuzz::join({p[0], p[1], p[2], p[3]}));
  seeds->push_back(lrfuzz::join({p[0], p[2], p[1], p[2], p[3]}));  // a gap, then the resend
  seeds->push_back(lrfuzz::join({p[0], "damaged", p[1], p[1]}));
}
