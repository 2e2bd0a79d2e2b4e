// Blitter benchmark: our row functions against SDL2's software blitter, on the same RGB555 (and
// 32-bit blue, green, red, alpha) pixels, each pair measured in one run.
//   lr_blit_bench [GAME_DIR] [benchmark flags]   GAME_DIR holds the built fonts (glyph benchmarks)
// Pixel throughput is reported as items per second; compare the _ours / _sdl pairs.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "a_lib/a_font.h"
#include "a_lib/a_pic.h"
#include "platform/platform.h"
#include "tools/picset_writer.h"

namespace {

constexpr int W = 800, H = 600;
constexpr uint16_t KEY = 0x7C1F;
std::string g_game_dir;
std::string g_work_dir;

// A screen-sized picture: gradients with holes of the key colour (about a third of the pixels in
// runs of varying length), and a 32-bit twin whose alpha is 0 in the holes, 255 on most of the rest
// and graded along the holes' edges.
struct Pictures {
  A_SURFACE back16, pic16, pic32;
  Pictures() {
    back16.create(W, H, 16);
    pic16.create(W, H, 16);
    pic32.create(W, H, 32);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint16_t c = a_rgb555(x * 255 / W, y * 255 / H, (x ^ y) & 255);
        std::memcpy(back16.rows[y] + x * 2, &c, 2);
        const int phase = (x + (y / 8) * 37) % 96;
        const bool hole = phase < 32;
        const int edge = phase < 40 ? (phase - 32) : (phase > 88 ? 96 - phase : 8);
        const uint16_t p = hole ? KEY : a_rgb555(255 - x * 255 / W, (x + y) & 255, y * 255 / H);
        std::memcpy(pic16.rows[y] + x * 2, &p, 2);
        uint8_t* q = pic32.rows[y] + x * 4;
        q[0] = uint8_t(y * 255 / H), q[1] = uint8_t((x + y) & 255), q[2] = uint8_t(255 - x * 255 / W);
        q[3] = hole ? 0 : edge >= 8 ? 255 : uint8_t(edge * 32);
      }
  }
};

Pictures& pictures() {
  static Pictures p;
  return p;
}

SDL_Surface* wrap(const A_SURFACE& s, Uint32 format) {
  return SDL_CreateRGBSurfaceWithFormatFrom(s.pixels, s.width, s.height, s.bpp, s.stride, format);
}

void restore(A_SURFACE& target) { std::memcpy(target.pixels, pictures().back16.pixels, size_t(target.stride) * H); }

struct Target {
  A_SURFACE s;
  SDL_Surface* sdl;
  Target() {
    s.create(W, H, 16);
    restore(s);
    sdl = wrap(s, SDL_PIXELFORMAT_RGB555);
  }
  ~Target() { SDL_FreeSurface(sdl); }
};

void done(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * W * H); }

// Runs draw once per iteration; blends that change their target get it restored (untimed) first.
template <class Draw>
void timed(benchmark::State& state, Target& t, bool restore_each, Draw draw) {
  for (auto _ : state) {
    if (restore_each) {
      state.PauseTiming();
      restore(t.s);
      state.ResumeTiming();
    }
    draw();
  }
  done(state);
}

// SDL_BlitSurface of the whole of src (which this takes over) onto the screen-sized target.
void sdl_blit(benchmark::State& state, SDL_Surface* src, bool restore_each) {
  Target t;
  timed(state, t, restore_each, [&] { SDL_BlitSurface(src, nullptr, t.sdl, nullptr); });
  SDL_FreeSurface(src);
}

A_SURFACE& pic16(int32_t key) {
  pictures().pic16.set_color_key(key);
  return pictures().pic16;
}

void BM_copy_ours(benchmark::State& state) {
  Target t;
  A_SURFACE& src = pic16(-1);
  timed(state, t, false, [&] { t.s.blit(0, 0, &src, 0, 0, W, H); });
}
void BM_copy_sdl(benchmark::State& state) {
  SDL_Surface* src = wrap(pictures().pic16, SDL_PIXELFORMAT_RGB555);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  sdl_blit(state, src, false);
}

void BM_keyed_ours(benchmark::State& state) {
  Target t;
  A_SURFACE& src = pic16(KEY);
  timed(state, t, false, [&] { t.s.blit(0, 0, &src, 0, 0, W, H); });
  pic16(-1);
}
void BM_keyed_sdl(benchmark::State& state) {
  SDL_Surface* src = wrap(pictures().pic16, SDL_PIXELFORMAT_RGB555);
  SDL_SetColorKey(src, SDL_TRUE, KEY);
  sdl_blit(state, src, false);
}

// Per-pixel alpha, 32-bit onto RGB555.
void BM_alpha_ours(benchmark::State& state) {
  Target t;
  timed(state, t, true, [&] { t.s.blit_alpha(0, 0, &pictures().pic32, 0, 0, W, H); });
}
void BM_alpha_sdl(benchmark::State& state) {
  SDL_Surface* src = wrap(pictures().pic32, SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  sdl_blit(state, src, true);
}

// 50% blend, RGB555 onto RGB555 (SDL: surface alpha 128, which it serves with its own 50% path).
void BM_half_ours(benchmark::State& state) {
  Target t;
  A_SURFACE& src = pic16(-1);
  timed(state, t, false, [&] { t.s.blit_half(0, 0, &src, 0, 0, W, H); });
}
void BM_half_sdl(benchmark::State& state) {
  SDL_Surface* src = wrap(pictures().pic16, SDL_PIXELFORMAT_RGB555);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(src, 128);
  sdl_blit(state, src, false);
}

// ---- Picture frames: our run-length frames against SDL's run-length acceleration ----
std::string frame_set(int mode, int bits) {
  const std::string base = g_work_dir + "/frame" + std::to_string(mode) + "_" + std::to_string(bits);
  if (!std::filesystem::exists(base + ".pic1")) {
    picset::PicsetWriter w(mode, bits, mode == 0 ? 0xFF00FF : -1);  // the key colour widened to 8 bits
    A_SURFACE img;
    picset::to_bgra(mode == 0 ? pictures().pic16 : pictures().pic32, &img);
    w.add(img);
    w.write(base);
  }
  return base;
}

void frame_ours(benchmark::State& state, int mode, int bits) {
  Target t;
  A_PIC_FRAME f;
  if (!f.load_frame(frame_set(mode, bits).c_str(), 0)) {
    state.SkipWithError("frame not loaded");
    return;
  }
  timed(state, t, mode == 1, [&] { f.draw_frame(&t.s, 0, 0); });
}
void BM_frame_keyed_ours(benchmark::State& state) { frame_ours(state, 0, 16); }
void BM_frame_alpha_ours(benchmark::State& state) { frame_ours(state, 1, 32); }
void BM_frame_alpha24_ours(benchmark::State& state) { frame_ours(state, 1, 24); }

void BM_frame_keyed_sdl_rle(benchmark::State& state) {
  SDL_Surface* src = wrap(pictures().pic16, SDL_PIXELFORMAT_RGB555);
  SDL_SetColorKey(src, SDL_TRUE, KEY);
  SDL_SetSurfaceRLE(src, 1);
  sdl_blit(state, src, false);
}
void BM_frame_alpha_sdl_rle(benchmark::State& state) {
  SDL_Surface* src = wrap(pictures().pic32, SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceRLE(src, 1);
  sdl_blit(state, src, true);
}

// ---- Small frames, the size of icons and buttons: 48 draws of a 100 x 80 piece per iteration,
// spread over the screen, where the cost of each run counts more than memory speed ----
constexpr int SW = 100, SH = 80, kSmallDraws = 48;

// The top-left piece of a picture, as a surface of its own.
void crop(const A_SURFACE& from, A_SURFACE* to) {
  to->create(SW, SH, from.bpp);
  for (int y = 0; y < SH; ++y) std::memcpy(to->rows[y], from.rows[y], size_t(SW) * from.bpp / 8);
}

std::string small_set(int mode, int bits) {
  const std::string base = g_work_dir + "/small" + std::to_string(mode) + "_" + std::to_string(bits);
  if (!std::filesystem::exists(base + ".pic1")) {
    picset::PicsetWriter w(mode, bits, mode == 0 ? 0xFF00FF : -1);
    A_SURFACE piece, img;
    crop(mode == 0 ? pictures().pic16 : pictures().pic32, &piece);
    picset::to_bgra(piece, &img);
    w.add(img);
    w.write(base);
  }
  return base;
}

template <class Draw>
void small_draws(benchmark::State& state, bool restore_each, Draw draw) {
  Target t;
  for (auto _ : state) {
    if (restore_each) {
      state.PauseTiming();
      restore(t.s);
      state.ResumeTiming();
    }
    for (int i = 0; i < kSmallDraws; ++i) draw(t, (i % 8) * SW - 10 + i % 3, (i / 8) * SH + i % 5);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSmallDraws * SW * SH);
}

void small_ours(benchmark::State& state, int mode, int bits) {
  A_PIC_FRAME f;
  if (!f.load_frame(small_set(mode, bits).c_str(), 0)) {
    state.SkipWithError("frame not loaded");
    return;
  }
  small_draws(state, mode == 1, [&](Target& t, int x, int y) { f.draw_frame(&t.s, x, y); });
}
void BM_small_keyed_ours(benchmark::State& state) { small_ours(state, 0, 16); }
void BM_small_alpha_ours(benchmark::State& state) { small_ours(state, 1, 32); }
void BM_small_alpha24_ours(benchmark::State& state) { small_ours(state, 1, 24); }

void small_sdl(benchmark::State& state, bool alpha) {
  A_SURFACE piece;
  crop(alpha ? pictures().pic32 : pictures().pic16, &piece);
  SDL_Surface* src = wrap(piece, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB555);
  if (alpha) {
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  } else {
    SDL_SetColorKey(src, SDL_TRUE, KEY);
  }
  SDL_SetSurfaceRLE(src, 1);
  small_draws(state, alpha, [&](Target& t, int x, int y) {
    SDL_Rect r{x, y, SW, SH};
    SDL_BlitSurface(src, nullptr, t.sdl, &r);
  });
  SDL_FreeSurface(src);
}
void BM_small_keyed_sdl_rle(benchmark::State& state) { small_sdl(state, false); }
void BM_small_alpha_sdl_rle(benchmark::State& state) { small_sdl(state, true); }

// ---- Glyphs: a line of 40 Big5 characters, 16 x 16 cells ----
// Ours: A_FONT::draw_text through the glyph cache (coverage to colour, then alpha blit per glyph).
// SDL: the same 40 glyphs prepared once as 32-bit colour + alpha surfaces, alpha-blitted.
const char* kLine =
    "\xbf\x4f\xc5\xa2\xb8\xf4\xa4\x57\xa4\x54\xb0\xea\xab\xb0\xa6\xc0\xaa\xf7\xb9\xf4\xbf\x4f\xc5\xa2\xb8\xf4\xa4\x57"
    "\xa4\x54\xb0\xea\xab\xb0\xa6\xc0\xaa\xf7\xb9\xf4\xbf\x4f\xc5\xa2\xb8\xf4\xa4\x57\xa4\x54\xb0\xea\xab\xb0\xa6\xc0"
    "\xaa\xf7\xb9\xf4\xbf\x4f\xc5\xa2\xb8\xf4\xa4\x57\xa4\x54\xb0\xea\xab\xb0\xa6\xc0\xaa\xf7\xb9\xf4";
constexpr int kGlyphs = 40;

bool load_font(A_FONT* f) {
  if (g_game_dir.empty()) return false;
  plat::set_data_dir(g_game_dir);
  plat::set_write_dir(g_work_dir);
  return f->load("font\\pop16_2", 512) == 1;
}

void BM_glyphs_ours(benchmark::State& state) {
  Target t;
  A_FONT f;
  if (!load_font(&f)) {
    state.SkipWithError("no fonts: pass the game folder");
    return;
  }
  for (auto _ : state) f.draw_text(&t.s, 10, 100, kLine, 0x7FFF, 0, 0, 0, 255);
  state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphs);
}

void BM_glyphs_sdl(benchmark::State& state) {
  Target t;
  A_FONT f;
  if (!load_font(&f)) {
    state.SkipWithError("no fonts: pass the game folder");
    return;
  }
  // Prepare each glyph as white with the coverage as alpha, the way a TTF renderer hands them over.
  std::vector<SDL_Surface*> glyphs;
  const auto* p = reinterpret_cast<const unsigned char*>(kLine);
  for (int i = 0; i < kGlyphs; ++i, p += 2) {
    A_SURFACE cov;
    cov.create(16, 16, 8);
    A_PIC_FRAME* fr = f.glyphs.get_cached_frame(p[0] * 256 + p[1]);
    if (fr) fr->draw_frame(&cov, 0, 0);
    SDL_Surface* g = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        static_cast<Uint32*>(g->pixels)[y * g->pitch / 4 + x] = Uint32(cov.rows[y][x]) << 24 | 0xFFFFFF;
    SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_BLEND);
    glyphs.push_back(g);
  }
  for (auto _ : state)
    for (int i = 0; i < kGlyphs; ++i) {
      SDL_Rect r{10 + 16 * i, 100, 16, 16};
      SDL_BlitSurface(glyphs[i], nullptr, t.sdl, &r);
    }
  for (SDL_Surface* g : glyphs) SDL_FreeSurface(g);
  state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphs);
}

BENCHMARK(BM_copy_ours);
BENCHMARK(BM_copy_sdl);
BENCHMARK(BM_keyed_ours);
BENCHMARK(BM_keyed_sdl);
BENCHMARK(BM_alpha_ours);
BENCHMARK(BM_alpha_sdl);
BENCHMARK(BM_half_ours);
BENCHMARK(BM_half_sdl);
BENCHMARK(BM_frame_keyed_ours);
BENCHMARK(BM_frame_keyed_sdl_rle);
BENCHMARK(BM_frame_alpha_ours);
BENCHMARK(BM_frame_alpha24_ours);
BENCHMARK(BM_frame_alpha_sdl_rle);
BENCHMARK(BM_small_keyed_ours);
BENCHMARK(BM_small_keyed_sdl_rle);
BENCHMARK(BM_small_alpha_ours);
BENCHMARK(BM_small_alpha24_ours);
BENCHMARK(BM_small_alpha_sdl_rle);
BENCHMARK(BM_glyphs_ours);
BENCHMARK(BM_glyphs_sdl);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    g_game_dir = argv[1];
    --argc;
    ++argv;
    argv[0] = argv[-1];
  }
  g_work_dir = (std::filesystem::temp_directory_path() / "lr_blit_bench").string();
  std::filesystem::create_directories(g_work_dir);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
