// Fonts: the ".fts" header, the glyph set read through the font's cache, and a line of text
// bytes drawn every way (both depths, shadow, scaling, copy, alpha).
#include <string>

#include "a_lib/a_font.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets/frame_claims.h"
#include "tools/picset_writer.h"

namespace {
constexpr int32_t kSlots = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const auto p = lrfuzz::parts(data, size, 4);
  lrfuzz::put("font/f.fts", p[0]);
  lrfuzz::put("font/f.idx1", p[1]);
  lrfuzz::put("font/f.pic1", p[2]);
  std::remove((lrfuzz::dir() + "/font/f.ch1").c_str());
  const std::string text(p[3].substr(0, 200));  // cut at its first NUL, as a C string is
  // The font's cache takes units of at least 64 bytes.
  if (frame_claims_at_most((lrfuzz::dir() + "/font/f").c_str(), 64 * kSlots)) {
    A_FONT font;
    if (font.load("font\\f", kSlots)) {
      lrfuzz::accepted();
      A_SURFACE t16, t32;
      t16.create(120, 40, 16);
      t32.create(120, 40, 32);
      font.draw_text(&t16, -5, 2, text.c_str(), 0x7FFF, 1, 0, 0, 255);
      font.draw_text(&t16, 60, 30, text.c_str(), 0x1F, 0, font.glyph_size * 2, 0, 100);
      font.draw_text(&t32, 3, -4, text.c_str(), 0xFFFFFF, 2, 0, 1, 255);
      font.draw_text(&t32, 100, 10, text.c_str(), 0x00FF00, 0, 7, 0, 30);
    }
  }
  lrfuzz::forget();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  lrfuzz::setup();
  for (int glyph : {8, 16}) {
    picset::PicsetWriter w(0, 8);
    w.set_whole_rows(true);
    for (int code = 0; code < 72; ++code) {
      if (code < 65) {
        w.add_empty();
        continue;
      }
      A_SURFACE cov;
      cov.create(glyph, glyph, 8);
      for (int y = 0; y < glyph; ++y)
        for (int x = 0; x < glyph; ++x) cov.rows[y][x] = uint8_t((x + y + code) % 3 == 0 ? 0 : (x * 40 + code) % 256);
      w.add(cov);
    }
    const std::string base = lrfuzz::dir() + "/seedfont";
    w.write(base);
    std::string fts;
    lrfuzz::put32(&fts, glyph);
    lrfuzz::put32(&fts, glyph == 8 ? 4 : 0);
    seeds->push_back(lrfuzz::join({fts, lrfuzz::read(base + ".idx1"), lrfuzz::read(base + ".pic1"), "ABC\r\nDEF G\x81" "A\xff"}));
  }
}
