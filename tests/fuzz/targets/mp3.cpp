// The MP3 stream's opening: the first frame found (after any tag or junk), its format and the
// timing figures taken from it. Decoding itself is the library's.
#include <string>

#include "a_lib/a_dsound.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  static const int sound = a_init_sound(nullptr);
  (void)sound;
  const std::string path = lrfuzz::put("in.mp3", std::string_view(reinterpret_cast<const char*>(data), size));
  {
    A_MP3_STREAM s;
    if (s.open(path.c_str())) {
      lrfuzz::accepted();
      s.duration();
      s.get_position();
    }
    s.close();
  }
  lrfuzz::forget();
  return 0;
}

namespace {

// n silent frames: a four-byte header, then zeros (empty side information and main data).
std::string frames(const char header[4], int length, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(header, 4) + std::string(size_t(length - 4), '\0');
  return s;
}

}  // namespace

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono: 144 x 128,000 / 44,100 = 417 bytes a frame.
  seeds->push_back(frames("\xFF\xFB\x90\xC0", 417, 3));
  // MPEG-2 layer III, 32 kbit/s, 22.05 kHz, joint stereo: 72 x 32,000 / 22,050 = 104 bytes.
  seeds->push_back(frames("\xFF\xF3\x40\x40", 104, 4));
  // An ID3v2 tag of 10 bytes in front, and junk before the first frame.
  seeds->push_back(std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'T') + "junk" +
                   frames("\xFF\xFB\x90\xC0", 417, 2));
}
