// The movies' pictures, drawn by code: the opening (a night road lined with lanterns that light one
// by one as we walk on), the endings (sky lanterns rising at dawn) and the defeats (a lantern going
// out in the rain). 800 x 600 at 25 frames a second.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "soundgen.h"
#include "synth.h"

namespace soundgen {
namespace {

constexpr int W = kMovieWidth, H = kMovieHeight;

// Channels use a 0..255 scale but have no ceiling: overlapping glows may push them past 255, and
// Canvas::write does the clamping.
struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
  float k = static_cast<float>(std::clamp(t, 0.0, 1.0));
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k};
}

// The picture is stored row by row and starts black. Each shape goes on top of what is there, so
// the order of calls decides what hides what.
struct Canvas {
  std::vector<Rgb> px = std::vector<Rgb>(static_cast<size_t>(W) * H);
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * W + x]; }
  // A soft round glow added on top: colour times a falloff over `radius`.
  void glow(double cx, double cy, double radius, Rgb c, double strength) {
    int x0 = std::max(0, static_cast<int>(cx - radius)), x1 = std::min(W - 1, static_cast<int>(cx + radius));
    int y0 = std::max(0, static_cast<int>(cy - radius)), y1 = std::min(H - 1, static_cast<int>(cy + radius));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        double d = std::hypot(x - cx, y - cy) / radius;
        if (d >= 1) continue;
        // Squaring makes the light drop fast near the centre and meet zero smoothly at the rim:
        // halfway out, a strength of 0.4 leaves 0.1.
        double f = strength * (1 - d) * (1 - d);
        Rgb& p = at(x, y);
        p.r += static_cast<float>(c.r * f);
        p.g += static_cast<float>(c.g * f);
        p.b += static_cast<float>(c.b * f);
      }
  }
  // A filled ellipse blended over the picture.
  void ellipse(double cx, double cy, double rx, double ry, Rgb c, double alpha) {
    int x0 = std::max(0, static_cast<int>(cx - rx - 1)), x1 = std::min(W - 1, static_cast<int>(cx + rx + 1));
    int y0 = std::max(0, static_cast<int>(cy - ry - 1)), y1 = std::min(H - 1, static_cast<int>(cy + ry + 1));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        double d = std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2);
        if (d > 1) continue;
        // d is a squared distance. For a circle of radius 32 the blend is full once 1 - d reaches
        // 1/22.4, so the soft rim is about 0.7 pixel wide.
        double edge = std::clamp((1 - d) * std::min(rx, ry) * 0.7, 0.0, 1.0);  // anti-aliased rim
        at(x, y) = mix(at(x, y), c, alpha * edge);
      }
  }
  void rect(double x0, double y0, double x1, double y1, Rgb c, double alpha) {
    // Corners are cut to whole pixels and the far edge is left out, so a rectangle from 10.2 to
    // 10.8 draws nothing.
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(H, static_cast<int>(y1)); ++y)
      for (int x = std::max(0, static_cast<int>(x0)); x < std::min(W, static_cast<int>(x1)); ++x)
        at(x, y) = mix(at(x, y), c, alpha);
  }
  bool write(FILE* out, double brightness) {
    std::vector<unsigned char> bytes(static_cast<size_t>(W) * H * 3);
    for (size_t i = 0; i < px.size(); ++i) {
      // Brightness is applied before the clamp, so a glow at 400 faded by half gives 200 rather
      // than 127. The clamp has to come before the cast, since converting an out-of-range value to
      // a byte is undefined.
      bytes[3 * i] = static_cast<unsigned char>(std::clamp(px[i].r * brightness, 0.0, 255.0));
      bytes[3 * i + 1] = static_cast<unsigned char>(std::clamp(px[i].g * brightness, 0.0, 255.0));
      bytes[3 * i + 2] = static_cast<unsigned char>(std::clamp(px[i].b * brightness, 0.0, 255.0));
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  }
};

// Rows count downwards, so subtracting turns positive waves into peaks. The weights sum to 1,
// which keeps the result within amp of base.
double hills(double x, double seed, double base, double amp) {
  return base - amp * (0.6 * std::sin(x * 0.006 + seed) + 0.3 * std::sin(x * 0.017 + seed * 2.3) +
                       0.1 * std::sin(x * 0.041 + seed * 5.1));
}

void sky(Canvas& c, Rgb top, Rgb horizon, int horizon_y) {
  for (int y = 0; y < horizon_y; ++y) {
    Rgb col = mix(top, horizon, std::pow(static_cast<double>(y) / horizon_y, 1.6));
    for (int x = 0; x < W; ++x) c.at(x, y) = col;
  }
}

void stars(Canvas& c, double t, int horizon_y, double fade) {
  // A fresh generator with a fixed seed gives the same stars in each frame; t alone makes them
  // twinkle. A draw added inside the loop would move the stars that follow.
  synth::Rng rng(42);
  for (int i = 0; i < 140; ++i) {
    double x = rng.range(0, W), y = rng.range(0, horizon_y - 40);
    double tw = 0.6 + 0.4 * std::sin(t * rng.range(1.5, 4.0) + rng.range(0, 6.28));
    double s = fade * tw * rng.range(0.4, 1.0) * (1 - y / horizon_y);
    c.glow(x, y, 2.5, Rgb{255, 250, 230}, s * 1.2);
  }
}

void hill_layers(Canvas& c, int horizon_y, Rgb far_col, Rgb near_col) {
  for (int x = 0; x < W; ++x) {
    int far_top = static_cast<int>(hills(x, 1.3, horizon_y - 25, 35));
    int near_top = static_cast<int>(hills(x, 4.1, horizon_y + 5, 22));
    for (int y = std::max(0, far_top); y < H; ++y) c.at(x, y) = y < near_top ? far_col : near_col;
  }
}

// One hanging lantern: post, cap, glowing paper body and its light on the surroundings.
void lantern(Canvas& c, double x, double y, double scale, double lit, double flicker) {
  Rgb post{30, 22, 20}, paper_dark{90, 20, 18}, paper_lit{255, 120, 50};
  c.rect(x - 1.2 * scale, y - 10 * scale, x + 1.2 * scale, y + 60 * scale, post, 1.0);
  c.rect(x - 10 * scale, y - 12 * scale, x + 1.2 * scale, y - 9 * scale, post, 1.0);
  // The body hangs from the arm, left of the post, so x is the post's position. The wide glow goes
  // down before the paper and the small one after it, which leaves a bright core on a solid body.
  double lx = x - 9 * scale, ly = y + 2 * scale;
  double on = lit * (0.92 + 0.08 * flicker);
  c.glow(lx, ly, 70 * scale, Rgb{255, 140, 60}, 0.55 * on);
  c.ellipse(lx, ly, 6 * scale, 8 * scale, mix(paper_dark, paper_lit, on), 1.0);
  c.rect(lx - 4 * scale, ly - 9 * scale, lx + 4 * scale, ly - 7 * scale, Rgb{40, 25, 15}, 1.0);
  c.rect(lx - 4 * scale, ly + 7 * scale, lx + 4 * scale, ly + 9 * scale, Rgb{40, 25, 15}, 1.0);
  c.glow(lx, ly, 9 * scale, Rgb{255, 230, 160}, 0.8 * on);
}

void opening_frame(Canvas& c, double t, double total) {
  const int horizon = 330;
  sky(c, Rgb{8, 12, 38}, Rgb{92, 52, 96}, horizon);
  stars(c, t, horizon, 1.0);
  // The moon, high on the right.
  c.glow(640, 110, 120, Rgb{120, 120, 170}, 0.35);
  c.ellipse(640, 110, 32, 32, Rgb{245, 238, 210}, 1.0);
  hill_layers(c, horizon, Rgb{30, 28, 62}, Rgb{16, 20, 34});
  // The road, winding away to the horizon; its stones slide by as we walk.
  double walk = t * 2.2;
  for (int y = horizon + 1; y < H; ++y) {
    double d = static_cast<double>(y - horizon) / (H - horizon);  // 0 far .. 1 near
    // The reciprocal bunches the stripes toward the horizon, and the floor of 0.02 caps it at 50.
    // At y = 465, d is 0.5, depth 2 and the half width 175.
    double depth = 1.0 / std::max(d, 0.02);
    // The squared factor fades the bend out toward the viewer: up to 110 pixels near the horizon,
    // 27.5 at d = 0.5, next to none at the bottom edge.
    double centre = W / 2 + 110 * std::sin(0.9 + depth * 0.25 - walk * 0.25) * (1 - d) * (1 - d);
    double half = 10 + 330 * d;
    double stripe = 0.85 + 0.15 * std::sin(depth * 3.0 + walk * 3.0);
    Rgb road = mix(Rgb{62, 52, 50}, Rgb{150, 120, 90}, d * 0.8);
    for (int x = std::max(0, static_cast<int>(centre - half)); x < std::min(W, static_cast<int>(centre + half)); ++x) {
      double edge = std::min(1.0, (half - std::fabs(x - centre)) / 4);
      c.at(x, y) = mix(c.at(x, y), Rgb{road.r * static_cast<float>(stripe), road.g * static_cast<float>(stripe),
                                       road.b * static_cast<float>(stripe)}, edge);
    }
  }
  // Lanterns on both sides, far to near, each lit a moment after the one before.
  const double spacing = 1.6, speed = 1.1;
  // Counting down paints the far lanterns first, so nearer ones cover them.
  for (int i = 23; i >= 0; --i) {
    // Neighbours are 0.8 apart and alternate sides. When fmod wraps, positions jump back by 1.6,
    // which is two places, so lantern i - 2 takes over the spot i had reached, on the same side.
    double z = 1.2 + i * spacing / 2 - std::fmod(t * speed, spacing);
    if (z < 1.0) continue;
    double d = 1.0 / z;  // 0 far .. 1 near, as for the road
    double y = horizon + d * (H - horizon) - 4;
    double depth = 1.0 / std::max(d, 0.02);
    // These formulas repeat the road's; change both together, or the lanterns leave its edge.
    double centre = W / 2 + 110 * std::sin(0.9 + depth * 0.25 - walk * 0.25) * (1 - d) * (1 - d);
    double half = 10 + 330 * d;
    double scale = 0.25 + 2.0 * d;
    int side = i % 2 ? 1 : -1;
    double x = centre + side * (half + 14 * scale);
    int index = static_cast<int>(std::floor(t * speed / spacing)) + i;
    double lit_at = 0.8 + (23 - i) * 0.22;
    double lit = std::clamp((t - lit_at) / 0.4, 0.0, 1.0);
    if (index > 30) lit = 1;
    // The post reaches 60 * scale below the lantern's own y, so lifting it by that much stands its
    // foot at y.
    lantern(c, x, y - 60 * scale, scale, lit, std::sin(t * 9 + i * 1.7));
  }
  // Toward the end a great lantern rises into the sky.
  double rise = std::clamp((t - (total - 4.5)) / 2.5, 0.0, 1.0);
  if (rise > 0) {
    double y = 420 - rise * 250;
    double s = 0.6 + 0.5 * rise;
    c.glow(400, y, 230 * s, Rgb{255, 150, 70}, 0.5 * rise);
    c.ellipse(400, y, 48 * s, 62 * s, mix(Rgb{120, 30, 20}, Rgb{255, 130, 55}, rise), rise);
    c.rect(400 - 30 * s, y - 66 * s, 400 + 30 * s, y - 58 * s, Rgb{60, 30, 15}, rise);
    c.rect(400 - 30 * s, y + 58 * s, 400 + 30 * s, y + 66 * s, Rgb{60, 30, 15}, rise);
    c.glow(400, y, 60 * s, Rgb{255, 235, 170}, 0.9 * rise);
  }
}

Rgb tint_of(int who) {
  static const Rgb tints[3] = {{255, 190, 90}, {120, 230, 170}, {255, 110, 110}};
  return tints[std::clamp(who, 0, 2)];
}

void ending_frame(Canvas& c, double t, double total, int who) {
  const int horizon = 400;
  double dawn = std::clamp(t / total, 0.0, 1.0);
  Rgb tint = tint_of(who);
  sky(c, mix(Rgb{20, 24, 70}, Rgb{70, 110, 180}, dawn),
      mix(Rgb{150, 80, 90}, Rgb{tint.r, tint.g * 0.85f, tint.b * 0.7f}, dawn), horizon);
  stars(c, t, horizon, 1 - dawn);
  // The sun climbs from row 440 to 290; the hills must be drawn after it so that it comes up from
  // behind them.
  double sun_y = horizon + 40 - dawn * 150;
  c.glow(400, sun_y, 260, Rgb{255, 180, 90}, 0.45 + 0.3 * dawn);
  c.ellipse(400, sun_y, 46, 46, Rgb{255, 236, 180}, 1.0);
  hill_layers(c, horizon, mix(Rgb{40, 36, 70}, Rgb{80, 70, 110}, dawn), mix(Rgb{20, 22, 36}, Rgb{40, 50, 60}, dawn));
  synth::Rng rng(100 + static_cast<uint64_t>(who));
  for (int i = 0; i < 36; ++i) {
    // The four draws come before the skip below, so each lantern keeps its values from frame to
    // frame. Negative starts can put some in the air at t = 0.
    double x0 = rng.range(40, W - 40), start = rng.range(-2, total * 0.6), speed = rng.range(35, 70);
    double size = rng.range(0.5, 1.3);
    double y = horizon + 60 - (t - start) * speed;
    if (t < start || y < -40) continue;
    double x = x0 + 14 * std::sin(t * 0.8 + i);
    c.glow(x, y, 40 * size, Rgb{255, 150, 70}, 0.45);
    c.ellipse(x, y, 9 * size, 12 * size, Rgb{255, 150, 70}, 1.0);
    c.glow(x, y + 2 * size, 8 * size, Rgb{255, 240, 190}, 0.7);
  }
}

void defeat_frame(Canvas& c, double t, double total, int who) {
  const int horizon = 360;
  Rgb tint = tint_of(who);
  sky(c, Rgb{30, 34, 44}, mix(Rgb{70, 72, 80}, tint, 0.12), horizon);
  hill_layers(c, horizon, Rgb{38, 40, 48}, Rgb{22, 24, 28});
  // The lantern dims and gutters out.
  double life = std::clamp(1.0 - t / (total * 0.8), 0.0, 1.0);
  double flicker = life > 0 ? 0.5 + 0.5 * std::sin(t * 23) * std::sin(t * 7.3) : 0;
  lantern(c, 430, 300, 2.4, life * (0.6 + 0.4 * flicker), flicker);
  // Rain: slanted streaks falling.
  synth::Rng rng(7);
  for (int i = 0; i < 260; ++i) {
    double x0 = rng.range(-100, W), y0 = rng.range(0, H), v = rng.range(500, 800);
    // The wrap is 40 rows taller than the picture, so a drop re-enters above the top edge: from y0
    // = 100 at 600 a second it is at row 20 after one second.
    double y = std::fmod(y0 + t * v, H + 40) - 40;
    // x follows the distance fallen at the streak's own slope, so the streak slides along its
    // length.
    double x = x0 + (y - y0) * 0.25;
    for (int k = 0; k < 14; ++k) {
      int px = static_cast<int>(x + k * 0.25), py = static_cast<int>(y + k);
      if (px >= 0 && px < W && py >= 0 && py < H) c.at(px, py) = mix(c.at(px, py), Rgb{170, 180, 200}, 0.35);
    }
  }
}

}  // namespace

// Apart from "open", names are matched by prefix; 0 marks an unknown one, which make_movie_frames
// refuses.
double movie_seconds(const std::string& movie) {
  if (movie == "open") return 12;
  if (movie.rfind("end", 0) == 0) return 8;
  if (movie.rfind("lose", 0) == 0) return 6;
  return 0;
}

bool make_movie_frames(const std::string& movie, FILE* out) {
  double total = movie_seconds(movie);
  if (total <= 0) return false;
  // The final digit picks the tint: "end02" gives 2. For "open" the result means nothing and is
  // not passed on.
  int who = movie.size() >= 2 ? movie.back() - '0' : 0;
  int frames = static_cast<int>(total * kMovieFps);
  for (int f = 0; f < frames; ++f) {
    double t = static_cast<double>(f) / kMovieFps;
    Canvas c;
    if (movie == "open") opening_frame(c, t, total);
    else if (movie.rfind("end", 0) == 0) ending_frame(c, t, total, who);
    else defeat_frame(c, t, total, who);
    // One second of fade at each end: frame 0 is black, and the last of the opening's 300 frames,
    // at 11.96 s, has brightness 0.04.
    double fade = std::min({1.0, t / 1.0, (total - t) / 1.0});
    if (!c.write(out, std::max(0.0, fade))) return false;
  }
  return true;
}

}  // namespace soundgen
