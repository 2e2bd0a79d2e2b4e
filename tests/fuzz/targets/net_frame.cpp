// ANET frames reassembled from a byte stream handed over in receive-sized chunks: the first byte
// of the input chooses the chunk size, the rest is the stream.
#include <string>
#include <vector>

#include "A_NET/a_net_packet.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Sink : A_FRAME_READER::SINK {
  int frames = 0, damaged_frames = 0;
  bool running() override { return true; }
  void frame(int32_t size, char* data) override {
    // Every byte of a handed payload is read, so a wrong size shows.
    volatile char sum = 0;
    for (int32_t i = 0; i < size; ++i) sum = char(sum + data[i]);
    ++frames;
  }
  void damaged(char*) override { ++damaged_frames; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (a_net_set_quiet(true), true);
  (void)quiet;
  if (size < 1) return 0;
  const int32_t chunk = 1 + data[0] * 53;
  std::vector<char> stream(data + 1, data + size);
  A_FRAME_READER reader;
  Sink sink;
  int32_t at = 0, ok = 1;
  uint64_t now = 1000;
  while (ok && at < int32_t(stream.size())) {
    const int32_t n = int32_t(stream.size()) - at < chunk ? int32_t(stream.size()) - at : chunk;
    ok = reader.feed(stream.data() + at, n, sink, now);
    at += n;
    now += 7;
    reader.timed_out(now, ANET_IDLE_TIMEOUT_MS, ANET_PARTIAL_TIMEOUT_MS);
  }
  if (sink.frames > 0) lrfuzz::accepted();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  auto frame = [](const std::string& payload, int compress) {
    std::string out(size_t(ANET_HEADER_SIZE + ANET_COMPRESS_ROOM), '\0');
    const int32_t n = anet_build_frame(out.data(), payload.data(), int32_t(payload.size()), compress);
    out.resize(size_t(n));
    return out;
  };
  const std::string text = "[chat,1,hello there]", zeros(3000, '\0');
  seeds->push_back(std::string(1, '\0') + frame(text, 0));
  seeds->push_back(std::string(1, '\x02') + frame(text, 0) + frame(zeros, 1) + frame("x", 0));
  seeds->push_back(std::string(1, '\xff') + frame(zeros + text, 1) + frame(text, 1));
}
