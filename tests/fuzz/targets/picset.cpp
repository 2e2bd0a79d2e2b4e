// Picture sets: index and data files (and a frame sizes file for the cache) as parts of one
// input. The set is loaded whole, frame by frame and through the cache, and every frame is drawn
// every way onto targets of each depth, partly outside them.
#include <string>

#include "a_lib/a_file.h"
#include "a_lib/a_pic.h"
#include "fuzz/fuzz_support.h"
#include "tools/picset_writer.h"
#include "fuzz/targets/frame_claims.h"

namespace {

constexpr int32_t kMostFrames = 64;
// The cache below holds frames up to this size; a set with a frame header claiming more is not
// opened through it (a frame that really unpacks beyond a cache ends the program by design).
constexpr int32_t kCacheUnit = 16 * 1024, kCacheSlots = 16;

void draw_every_way(const A_PIC_FRAME* f) {
  if (!f) return;
  static A_SURFACE t8, t16, t32;
  if (!t16.pixels) t8.create(40, 30, 8), t16.create(40, 30, 16), t32.create(40, 30, 32);
  for (int pos = 0; pos < 3; ++pos) {
    const int x = pos == 0 ? 2 : pos == 1 ? -f->width / 2 : 40 - f->width / 2, y = pos == 2 ? -3 : 1;
    for (A_SURFACE* s : {&t8, &t16, &t32}) {
      f->draw_frame(s, x, y);
      f->draw_frame_half(s, x, y);
      f->draw_frame_tint(s, x, y, 0x1234);
    }
    f->frame_hit(x, y, 10, 5, 5);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const auto p = lrfuzz::parts(data, size, 3);
  lrfuzz::put("set.idx1", p[0]);
  lrfuzz::put("set.pic1", p[1]);
  const std::string ch1 = lrfuzz::dir() + "/set.ch1";
  if (p[2].empty()) {
    std::remove(ch1.c_str());
  } else {
    lrfuzz::put("set.ch1", p[2]);
  }
  const std::string name = lrfuzz::dir() + "/set";
  const int32_t n = a_pic_frame_count(name.c_str());
  {
    A_PIC set;
    if (set.load_pic(name.c_str()) && set.count > 0 && set.get_frame(0)->data) lrfuzz::accepted();
    if (set.count > 0)
      for (int32_t i = 0; i < set.count && i < kMostFrames; ++i) draw_every_way(set.get_frame(i));
  }
  for (int32_t i = -1; i < n && i < kMostFrames; ++i) {
    A_PIC_FRAME f;
    if (f.load_frame(name.c_str(), i)) draw_every_way(&f);
  }
  if (frame_claims_at_most(name.c_str(), kCacheUnit * kCacheSlots)) {
    A_PIC_CACHE cache;
    if (cache.open_pic_cache(name.c_str(), kCacheSlots, kCacheUnit))
      for (int32_t i = 0; i < cache.frame_count && i < kMostFrames; ++i) draw_every_way(cache.get_cached_frame(i));
  }
  lrfuzz::forget();
  return 0;
}

namespace {

// A picture whose alpha and colours vary, w x h.
void picture(A_SURFACE* img, int w, int h, int seed) {
  img->create(w, h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = img->rows[y] + x * 4;
      q[0] = uint8_t(x * 40 + seed), q[1] = uint8_t(y * 50), q[2] = uint8_t(seed * 9);
      q[3] = uint8_t((x + y + seed) % 4 == 0 ? 0 : (x * 60 + y * 7) % 256 < 128 ? 255 : (x * 60 + y * 7) % 256);
    }
}

}  // namespace

// One set as an input: index, data and, when asked, the sizes file the cache writes.
std::string set_input(int mode, int bits, int frames, bool with_sizes) {
  picset::PicsetWriter w(mode, bits);
  for (int i = 0; i < frames; ++i) {
    A_SURFACE img;
    picture(&img, 3 + i * 5, 2 + i * 3, i);
    if (i == 1) {
      w.add_empty();
    } else {
      w.add(img, i - 2, 1 - i);
    }
  }
  const std::string base = lrfuzz::dir() + "/seed";
  w.write(base);
  std::vector<std::string> ps = {lrfuzz::read(base + ".idx1"), lrfuzz::read(base + ".pic1")};
  if (with_sizes) {
    A_PIC_CACHE c;
    c.open_pic_cache(base.c_str(), kCacheSlots, kCacheUnit);
    ps.push_back(lrfuzz::read(base + ".ch1"));
  }
  return lrfuzz::join(ps);
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  lrfuzz::setup();
  const int formats[][2] = {{0, 16}, {0, 8}, {1, 24}, {1, 32}, {0, 24}, {-1, 16}};
  for (auto [mode, bits] : formats) seeds->push_back(set_input(mode, bits, 4, false));
  seeds->push_back(set_input(1, 32, 3, true));
}
