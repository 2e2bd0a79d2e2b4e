// Wave files: the RIFF chunks, the format block with its extra bytes and the data chunk.
#include <string>

#include "a_lib/a_util.h"
#include "a_lib/wave.h"
#include "fuzz/fuzz_support.h"

// Loads the input as a wave file and, when the loader returns 0, reads the last byte of each
// returned block before freeing both. The seeds are small files built from nested chunks, varying
// in channels, sample width, extra format bytes and data length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const std::string path = lrfuzz::put("in.wav", std::string_view(reinterpret_cast<const char*>(data), size));
  int32_t bytes = 0;
  A_WAVEFORMATEX* format = nullptr;
  uint8_t* samples = nullptr;
  if (a_wave_load(path.c_str(), &bytes, &format, &samples) == 0) {
    lrfuzz::accepted();
    // The caller owns both blocks: touch their ends so a wrong size shows.
    volatile uint8_t sink = 0;
    if (bytes > 0) sink = samples[bytes - 1];
    // The extra bytes follow the structure directly: extra_size 2 reads the second of them, 0 the
    // structure's own last byte.
    sink = reinterpret_cast<uint8_t*>(format)[sizeof(A_WAVEFORMATEX) - 1 + format->extra_size];
    (void)sink;
    A_FREE(format);
    A_FREE(samples);
  }
  lrfuzz::forget();
  return 0;
}

namespace {

std::string chunk(const char* id, const std::string& body) {
  std::string s(id, 4);
  lrfuzz::put32(&s, int32_t(body.size()));
  s += body;
  // The size field leaves out the pad byte: a 7-byte body is stored with size 7 but takes 8 bytes.
  if (body.size() % 2) s.push_back(0);
  return s;
}

std::string wave(int channels, int rate, int bits, const std::string& samples, const std::string& extra_chunk = "",
                 int extra_bytes = -1) {
  std::string fmt;
  lrfuzz::put16(&fmt, 1);
  lrfuzz::put16(&fmt, int16_t(channels));
  lrfuzz::put32(&fmt, rate);
  lrfuzz::put32(&fmt, rate * channels * bits / 8);
  lrfuzz::put16(&fmt, int16_t(channels * bits / 8));
  lrfuzz::put16(&fmt, int16_t(bits));
  // -1 leaves the extra-size field out, 0 writes it alone and 2 adds two filler bytes: blocks of
  // 16, 18 and 20 bytes.
  if (extra_bytes >= 0) {
    lrfuzz::put16(&fmt, int16_t(extra_bytes));
    fmt += std::string(size_t(extra_bytes), '\x11');
  }
  return chunk("RIFF", "WAVE" + chunk("fmt ", fmt) + extra_chunk + chunk("data", samples));
}

}  // namespace

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  std::string s8, s16;
  for (int i = 0; i < 40; ++i) s8.push_back(char(128 + (i % 8) * 10)), lrfuzz::put16(&s16, int16_t(i * 700 - 9000));
  seeds->push_back(wave(1, 11025, 8, s8));
  seeds->push_back(wave(2, 22050, 16, s16, chunk("LIST", "INFOtext"), 0));
  // 7 bytes end inside the fourth 16-bit sample and also need the pad byte.
  seeds->push_back(wave(1, 8000, 16, s16.substr(0, 7), "", 2));
}
