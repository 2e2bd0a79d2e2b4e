// TGA images: every type and depth the loader serves, colour maps, run packets and the check that
// the file holds its pixels; a loaded image is drawn once.
#include <string>

#include "a_lib/a_graph.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const std::string path = lrfuzz::put("in.tga", std::string_view(reinterpret_cast<const char*>(data), size));
  A_SURFACE img;
  uint8_t palette[256 * 4];
  const bool loaded = img.load_tga(path.c_str(), palette) == 1;
  if (loaded) lrfuzz::accepted();
  if (loaded && img.bpp == 16) {
    A_SURFACE target;
    target.create(64, 48, 16);
    target.blit(-3, -2, &img, 0, 0, img.width, img.height);
  }
  lrfuzz::forget();
  return 0;
}

namespace {

// A TGA of w x h: type, depth and pixels as given (run packets written by the caller for 9-11).
std::string tga(int type, int bits, int w, int h, const std::string& pixels, bool colour_map = false, int descriptor = 0) {
  std::string s;
  s.push_back(0);                              // id length
  s.push_back(colour_map ? 1 : 0);             // colour map type
  s.push_back(char(type));
  lrfuzz::put16(&s, 0);                        // first map entry
  lrfuzz::put16(&s, colour_map ? 4 : 0);       // map length
  s.push_back(colour_map ? 24 : 0);            // map entry bits
  lrfuzz::put16(&s, 0), lrfuzz::put16(&s, 0);  // origin
  lrfuzz::put16(&s, int16_t(w)), lrfuzz::put16(&s, int16_t(h));
  s.push_back(char(bits));
  s.push_back(char(descriptor));
  if (colour_map) s += std::string("\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff\xff", 12);
  return s + pixels;
}

}  // namespace

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  std::string p16, p24, p32, p8;
  for (int i = 0; i < 12; ++i) {
    p16 += char(i * 20), p16 += char(i * 3);
    p24 += char(i * 20), p24 += char(255 - i * 20), p24 += char(i * 7);
    p32 += char(i * 20), p32 += char(255 - i * 20), p32 += char(i * 7), p32 += char(i * 21);
    p8 += char(i % 4);
  }
  seeds->push_back(tga(2, 16, 4, 3, p16));
  seeds->push_back(tga(2, 24, 4, 3, p24, false, 0x20));  // top row first
  seeds->push_back(tga(2, 32, 4, 3, p32));
  seeds->push_back(tga(1, 8, 4, 3, p8, true));
  seeds->push_back(tga(3, 8, 4, 3, p8));
  // Run-length: a run of 4, then 8 raw pixels.
  seeds->push_back(tga(10, 24, 4, 3, std::string("\x83\x10\x20\x30", 4) + '\x07' + p24.substr(0, 24)));
  seeds->push_back(tga(11, 8, 4, 3, std::string("\x8b\x05", 2)));
  seeds->push_back(tga(9, 8, 4, 3, std::string("\x85\x01\x05", 3) + p8.substr(0, 6), true));
}
