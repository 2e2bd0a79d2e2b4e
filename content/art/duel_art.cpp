// Draws the pictures of the duel: the arena with its opening ("fight\background"), the panel
// ("fight\back"), banners ("fight\masterleft", "masterright"), the face frames ("fight\interface"),
// talk bubbles ("fight\talkframe"), force digits ("fight\sfdigit"), the masters' cut-ins of a special
// attack ("fight\masterlight"), the fighters ("fight\man000left" to "man031right") and the special
// attacks' effects ("fight\effects\...").
// Every picture whose place the duel's layout does not fix is drawn at (0, 0) and carries its
// screen position in its frame offsets (fighters, effects, cut-ins).
// Usage: duel_art GAME_DIR TEXT_DIR PART (screen, fighters, effects1, effects2)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "content/art/battle_pieces.h"
#include "content/art/canvas.h"
#include "content/art/war_figures.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Mix;
using art::Rgba;

namespace {

std::string GameDir, TextDir;
constexpr float kPi = 3.14159265f;
constexpr int kFigures = 32;


// Where the fighters stand: feet on y 400, the left one at x 260, the right one at x 540.
constexpr float kGroundY = 400, kLeftX = 260, kRightX = 540;
// Where the duel screen draws the fighters' sets.
constexpr float kLeftDrawX = 90, kRightDrawX = 410, kDrawY = 120;

Rgba Shade(Rgba c, float t) { return Mix(c, Hex(0x000000, c.a), t); }
Rgba Alpha(Rgba c, float a) {
  c.a *= std::clamp(a, 0.0f, 1.0f);
  return c;
}
void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }
float Ease(float t) { return t * t * (3 - 2 * t); }

// ---- the arena ---------------------------------------------------------------------------------

Canvas Arena() {
  Canvas c(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      Rgba p;
      if (y < 300) {
        // Dusk sky with soft clouds.
        const float t = y / 300.0f;
        p = Mix(Hex(0x2A2E5A), Hex(0xE89A5A), t * t);
        const float cl = art::Noise(x * 0.008f, y * 0.03f, 3) * art::Noise(x * 0.02f, y * 0.05f, 4);
        p = Mix(p, Hex(0xF4C8A0), std::max(0.0f, cl - 0.25f) * 0.8f * t);
      } else {
        // Packed earth of the duelling ground, lighter toward the middle.
        const float d = std::fabs(x - 400) / 400.0f, t = (y - 300) / 300.0f;
        p = Mix(Hex(0x8A7450), Hex(0x5A4A34), std::min(1.0f, d * 0.8f + t * 0.3f));
        p = Shade(p, -0.05f + art::Noise(x * 0.05f, y * 0.12f, 5) * 0.12f);
      }
      c.at(x, y) = p;
    }
  // Far hills and the city wall on the horizon.
  std::vector<float> hills{0, 300};
  for (int x = 0; x <= 800; x += 20) {
    hills.push_back(static_cast<float>(x));
    hills.push_back(250 + std::sin(x * 0.011f) * 18 + std::sin(x * 0.037f) * 8);
  }
  hills.push_back(800);
  hills.push_back(300);
  c.polygon(hills, Hex(0x4A4A6A));
  c.fill_rect(0, 268, 800, 302, Hex(0x6A6058));
  for (int x = 0; x < 800; x += 16) c.fill_rect(static_cast<float>(x), 262, x + 9.0f, 270, Hex(0x6A6058));
  c.fill_rect(0, 296, 800, 302, Hex(0x4A4038));
  // A gate tower in the middle of the wall.
  c.fill_rect(350, 226, 450, 300, Hex(0x7A7066));
  c.polygon({340, 230, 400, 196, 460, 230}, Hex(0x4A2A22));
  c.round_rect(384, 262, 416, 300, 12, Hex(0x2A1E18));
  // The ring: a rope of red posts on both sides and lanterns on poles.
  for (int side = 0; side < 2; ++side) {
    const float x0 = side ? 720.0f : 80.0f;
    for (int k = 0; k < 4; ++k) {
      const float x = x0 + (side ? 1 : -1) * k * 26, y = 330 + k * 60;
      c.ellipse(x + 6, y + 4, 10, 3, Hex(0x000000, 0.3f));
      c.line(x, y, x, y - 56 - k * 10, 5, Hex(0x5A2418));
      c.disc(x, y - 60 - k * 10, 9, Hex(0xE8501A));
      c.glow(x, y - 60 - k * 10, 28, Hex(0xFFB040, 0.5f));
      c.disc(x, y - 60 - k * 10, 5, Hex(0xFFE0A0));
    }
  }
  // Banners planted behind the ring.
  for (int k = 0; k < 6; ++k) {
    const float x = 140 + k * 104, y = 318;
    c.line(x, y, x, y - 90, 3, Hex(0x4A2E18));
    const Rgba cloth = k % 2 ? Hex(0x8C2A22) : Hex(0x2A4A8C);
    c.polygon({x + 1, y - 88, x + 30, y - 84, x + 28, y - 48, x + 1, y - 52}, cloth);
    c.line(x + 1, y - 70, x + 28, y - 66, 1.5f, art::kBattleGold);
  }
  // Footprints and scuffs where the fighters stand.
  for (int k = 0; k < 40; ++k) {
    const float x = 180 + art::Hash(k, 1, 9) * 440, y = 360 + art::Hash(k, 2, 9) * 80;
    c.ellipse(x, y, 5 + art::Hash(k, 3, 9) * 6, 1.5f, Hex(0x3A2E20, 0.25f));
  }
  c.ellipse(400, 405, 260, 36, Hex(0xC8A870, 0.12f));
  c.dither_gradients();
  return c;
}

void Background() {
  const Canvas arena = Arena();
  picset::PicsetWriter w(0, 16);
  for (int f = 0; f < 32; ++f) {
    // The opening: the arena comes out of the night, lanterns first, and a seal flashes "單挑".
    Canvas c = arena;
    const float t = std::min(1.0f, f / 28.0f), dark = 1 - Ease(t);
    if (dark > 0) {
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
          Rgba& p = c.at(x, y);
          p = Shade(p, dark * 0.85f);
        }
    }
    if (f < 31) {
      const float s = f < 8 ? f / 8.0f : f > 24 ? (31 - f) / 7.0f : 1.0f;
      if (s > 0) {
        const float r = 70 * (0.6f + 0.4f * s);
        c.disc(400, 200, r, Alpha(art::kBattleLacquer, s * 0.9f));
        c.ring(400, 200, r - 4, 3, Alpha(art::kBattleGold, s));
        const float tw = c.text_width("單挑", "ukai", 56 * (0.6f + 0.4f * s));
        c.outlined_text("單挑", 400 - tw / 2, 222, "ukai", 56 * (0.6f + 0.4f * s), Alpha(art::kBattlePaper, s), Alpha(art::kBattleInk, s), 2);
      }
    }
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) c.at(x, y).a = 1;
    art::AddFrame(w, c);
  }
  Save("fight/background", w);
}

void Back() {
  Canvas c(800, 600);
  art::WoodBand(c, 0, 0, 800, 74, 7);
  // Name plates, HP and spirit wells (the screen's bars: 200 wide from x 150 and 451, HP at y 26-34,
  // spirit at 38-42), force plates under the names.
  art::Well(c, 72, 18, 146, 38);
  art::Well(c, 656, 18, 727, 38);
  art::Well(c, 147, 23, 353, 37);
  art::Well(c, 448, 23, 654, 37);
  art::Well(c, 147, 36, 353, 44);
  art::Well(c, 448, 36, 654, 44);
  art::Well(c, 118, 40, 146, 58);
  art::Well(c, 703, 40, 732, 58);
  c.text("武", 100, 55, "ukai", 14, art::kBattleGold);
  c.text("武", 686, 55, "ukai", 14, art::kBattleGold);
  c.disc(400, 37, 27, art::kBattleLacquer);
  c.ring(400, 37, 27, 2.5f, art::kBattleGold);
  const float w = c.text_width("對決", "ukai", 20);
  c.outlined_text("對決", 400 - w / 2, 44, "ukai", 20, art::kBattlePaper, art::kBattleInk, 1.5f);
  // Bottom: banners and the city's name on the left, cards and the pool on the right. The seal is
  // the duel's own word (the character for "fight" reads as "gate" at this size).
  art::BottomPanel(c, "決");
  picset::PicsetWriter pw(1, 24);
  art::AddFrame(pw, c);
  Save("fight/back", pw);
}

void Banners() {
  // Frame m: the city's side (master m); frame m + 12: the challenger (master m).
  for (int right = 0; right < 2; ++right) {
    picset::PicsetWriter w(1, 24);
    const int dx = right ? 61 : -18;
    for (int f = 0; f < 28; ++f) art::AddFrame(w, f < 12 ? art::MasterWarBanner(f, "守", 0x2A4A7A) : art::MasterWarBanner(f - 12, "挑", 0xA8200E), dx, 68);
    Save(right ? "fight/masterright" : "fight/masterleft", w);
  }
}

void Interface() {
  picset::PicsetWriter w(1, 24);
  for (int k = 0; k < 2; ++k) {
    Canvas c(60, 70);
    c.round_rect(0, 0, 60, 70, 6, Hex(0x140C08, 0.9f));
    c.round_frame(1, 1, 59, 69, 6, 3, art::kBattleGold);
    c.round_frame(5, 3, 55, 66, 3, 1, k ? Hex(0xE07050) : Hex(0x70A0E0));
    for (int i = 0; i < 4; ++i) c.disc(i % 2 ? 56.0f : 4.0f, i / 2 ? 66.0f : 4.0f, 3, art::kBattleLacquer);
    art::AddFrame(w, c);
  }
  Save("fight/interface", w);
}

Canvas BubbleFrame(bool right) {
  Canvas c(214, 150);
  c.round_rect(4, 6, 212, 126, 16, Hex(0x000000, 0.3f));
  const float tx = right ? 170.0f : 40.0f;
  c.polygon({tx - 14, 118, tx + 14, 118, tx + (right ? 26 : -26), 148}, art::kBattlePaper);
  c.round_rect(0, 2, 208, 122, 16, art::kBattlePaper);
  c.round_frame(1, 3, 207, 121, 15, 2.5f, art::kBattleDeepGold);
  c.round_frame(6, 8, 202, 116, 11, 1, Hex(0xC8A060, 0.6f));
  return c;
}

void TalkFrame() {
  picset::PicsetWriter w(1, 24);
  art::AddFrame(w, BubbleFrame(false));
  art::AddFrame(w, BubbleFrame(true));
  Save("fight/talkframe", w);
}

void SfDigit() {
  picset::PicsetWriter w(1, 24);
  for (int d = 0; d < 10; ++d) {
    Canvas c(12, 18);
    const std::string s(1, static_cast<char>('0' + d));
    const float tw = c.text_width(s, "zenhei", 16);
    c.outlined_text(s, 6 - tw / 2, 15, "zenhei", 16, Hex(0xFFE9A8), Hex(0x3A1A08), 1.5f);
    art::AddFrame(w, c);
  }
  Save("fight/sfdigit", w);
}

// The master's cut-in of a special attack: a band of the master's colour with speed lines, the
// emblem and the name; frames 0-15 face right (left side), 16-31 face left (right side).
void MasterLight() {
  picset::PicsetWriter w(1, 24);
  for (int right = 0; right < 2; ++right)
    for (int m = 0; m < 16; ++m) {
      Canvas c(470, 170);
      const Rgba col = Hex(art::BattleMasterColour(m));
      c.polygon({0, 20, 470, 0, 470, 150, 0, 170}, Alpha(Shade(col, 0.45f), 0.92f));
      for (int k = 0; k < 18; ++k) {
        const float y = 14 + art::Hash(k, m, 3) * 140, len = 80 + art::Hash(k, m, 4) * 200;
        const float x = art::Hash(k, m, 5) * 300;
        c.line(x, y, x + len, y - len * 0.04f, 1.5f, Hex(0xFFFFFF, 0.35f));
      }
      c.line(0, 20, 470, 0, 3, art::kBattleGold);
      c.line(0, 170, 470, 150, 3, art::kBattleGold);
      if (right) c = art::Mirror(c);
      // The emblem toward the screen's edge, the name toward the middle (text never mirrored).
      const float ex = right ? 370.0f : 100.0f;
      c.disc(ex, 86, 56, Hex(0xF3E6C4));
      c.ring(ex, 86, 56, 4, col);
      const std::string em = art::BattleMasterEmblem(m);
      const float ew = c.text_width(em, "ukai", 72);
      c.text(em, ex - ew / 2, 112, "ukai", 72, Shade(col, 0.5f));
      const std::string name = art::BattleMasterName(m);
      const float nw = c.text_width(name, "ukai", 40);
      const float nx = right ? 290 - nw : 180.0f;
      c.outlined_text(name, nx, 100, "ukai", 40, art::kBattlePaper, art::kBattleInk, 2.5f);
      c.outlined_text("必殺", right ? nx + nw - 44 : 190.0f, 140, "ukai", 22, art::kBattleGold, art::kBattleInk, 1.5f);
      art::AddFrame(w, c, 0, 150);
    }
  Save("fight/masterlight", w);
}

// ---- the fighters ------------------------------------------------------------------------------

// Frames of "fight\man%.3dleft" (facing right; "right" sets are the mirror image, facing left):
// 0-32 entry (walks in from the edge), 33-38 strike A (a lunge), 39-44 strike B (a leaping blow),
// 45-56 the fall (tipping over during 50-53), 57 standing, 58 fallen. The left sets are drawn at
// (90, 120), the right ones at (410, 120); the frames' offsets put the feet at (260, 400) and (540, 400).
void Fighters() {
  const auto stats = art::StatsByPortrait(TextDir + "/data/general.txt", 175);
  for (int fig = 0; fig < kFigures; ++fig) {
    const art::GeneralLook look = art::LookOf(fig, stats[fig]);
    std::vector<Canvas> frames;
    std::vector<std::pair<float, float>> places;  // feet position of each frame (left fighter)
    auto add = [&](const Canvas& c, float x, float y) {
      frames.push_back(c);
      places.push_back({x, y});
    };
    auto big = [&](int state, int f) { return art::GeneralFrame(look, state, f, true, 2.0f); };
    for (int f = 0; f < 33; ++f) {
      if (f < 26) add(big(1, f % 8), -120 + (kLeftX + 120) * Ease(f / 25.0f), kGroundY);
      else add(big(0, f - 26), kLeftX, kGroundY);
    }
    // Six frames a strike, from the blow's key poses.
    static const int kPose[6] = {1, 2, 3, 4, 5, 7};
    static const float kLunge[6] = {-12, -20, 110, 160, 120, 20};
    static const float kLeap[6] = {30, 90, 150, 170, 130, 40};
    static const float kRise[6] = {-18, -56, -40, 0, 0, 0};
    for (int f = 0; f < 6; ++f) add(big(2, kPose[f]), kLeftX + kLunge[f], kGroundY);
    for (int f = 0; f < 6; ++f) add(big(2, kPose[f]), kLeftX + kLeap[f], kGroundY + kRise[f]);
    // The fall: reeling back (45-49), toppling over slowly (50-53), down (54-56).
    static const float kTilt[12] = {-3, -6, -8, -10, -12, -20, -32, -46, -60, -76, -86, -90};
    const Canvas bare = art::GeneralFrame(look, 0, 0, false, 2.0f);
    const float px = art::kFigureAnchorX * 2.0f, py = art::kFigureAnchorY * 2.0f;
    auto toppled = [&](float tilt) {
      // Turned about the feet, with its shadow spreading on the ground.
      Canvas c(bare.width(), bare.height());
      const float spread = std::fabs(tilt) / 90.0f;
      c.ellipse(px - spread * 50, py + 2, 26 + spread * 40, 8, Hex(0x000000, 0.35f));
      c.draw(art::Rotated(bare, tilt, px, py), 0, 0);
      return c;
    };
    for (int f = 0; f < 12; ++f) add(toppled(kTilt[f]), kLeftX - 6 - std::min(f, 6) * 4, kGroundY);
    add(big(0, 0), kLeftX, kGroundY);
    add(toppled(-90), kLeftX - 30, kGroundY);
    for (int right = 0; right < 2; ++right) {
      picset::PicsetWriter w(1, 24);
      for (size_t i = 0; i < frames.size(); ++i) {
        const float ax = art::kFigureAnchorX * 2.0f, ay = art::kFigureAnchorY * 2.0f;
        const float x = places[i].first, y = places[i].second;
        if (!right) {
          art::AddFrame(w, frames[i], static_cast<int>(x - ax - kLeftDrawX), static_cast<int>(y - ay - kDrawY));
        } else {
          const Canvas m = art::Mirror(frames[i]);
          const float mx = 800 - x, max = m.width() - ax;
          art::AddFrame(w, m, static_cast<int>(mx - max - kRightDrawX), static_cast<int>(y - ay - kDrawY));
        }
      }
      char name[64];
      std::snprintf(name, sizeof name, "fight/man%03d%s", fig, right ? "right" : "left");
      Save(name, w);
    }
  }
}

// ---- the special attacks ------------------------------------------------------------------------
// Each is drawn as the left fighter's attack on the right one (attacker at kLeftX, defender at
// kRightX); the "right" sets are the mirror image. Effects without a side play over the middle.

constexpr float kBodyY = kGroundY - 60;  // the defender's chest

void Burst(Canvas& c, float x, float y, float r, float t, Rgba col) {
  const float fade = 1 - t;
  c.glow(x, y, r * (0.6f + t), Alpha(Hex(0xFFFFFF), fade));
  c.glow(x, y, r * (1.0f + t * 1.5f), Alpha(col, fade * 0.8f));
  for (int k = 0; k < 12; ++k) {
    const float a = k * 0.5236f + 0.2f, d0 = r * 0.3f + t * r * 0.8f, d1 = d0 + r * 0.6f * fade;
    c.line(x + std::cos(a) * d0, y + std::sin(a) * d0, x + std::cos(a) * d1, y + std::sin(a) * d1, 3 * fade + 0.5f,
           Alpha(Hex(0xFFF4C0), fade));
  }
}

Canvas Dragon(int f) {  // 83 frames, hit 54: a dragon circles the arena and dives on the middle
  Canvas c(800, 600);
  const int n = 40;
  auto path = [&](float s) {
    // s in frames: a loop above the arena, then the dive to the middle at frame 54.
    if (s < 40) {
      const float a = s / 40.0f * 2 * kPi * 0.9f - kPi;
      return std::pair<float, float>{400 + std::cos(a) * 330, 170 + std::sin(a) * 90};
    }
    const float t = std::min(1.0f, (s - 40) / 14.0f);
    const float sx = 400 + std::cos(0.8f * kPi) * 330, sy = 170 + std::sin(0.8f * kPi) * 90;
    return std::pair<float, float>{sx + (400 - sx) * t, sy + (kBodyY - sy) * t * t};
  };
  if (f <= 56) {
    for (int k = n - 1; k >= 0; --k) {
      const float s = f - k * 0.45f;
      if (s < 0) continue;
      const auto [x, y] = path(std::min(s, 54.0f));
      const float r = 16 - k * 0.3f;
      c.disc(x, y, r + 2, Hex(0x1A3A1A));
      c.disc(x, y, r, Mix(Hex(0x3AA05A), Hex(0xE8C040), k / static_cast<float>(n)));
      if (k % 3 == 0) c.disc(x, y - r * 0.5f, r * 0.3f, Hex(0xF8E8A0));
    }
    const auto [hx, hy] = path(std::min<float>(f, 54.0f));
    c.disc(hx, hy, 20, Hex(0x2A8A4A));
    c.disc(hx + 6, hy - 6, 4, Hex(0xFFE040));
    c.line(hx, hy - 14, hx - 20, hy - 34, 3, Hex(0xE8C040));
    c.line(hx + 6, hy - 14, hx - 6, hy - 38, 3, Hex(0xE8C040));
    c.glow(hx, hy, 60, Hex(0x80FFA0, 0.35f));
  }
  if (f >= 50) {
    const float t = std::min(1.0f, (f - 50) / 32.0f);
    Burst(c, 400, kBodyY, 160, t, Hex(0x60E080));
    for (int k = 0; k < 3; ++k)
      c.ring(400, kGroundY, 60 + t * 300 + k * 30, 6 * (1 - t), Alpha(Hex(0xC8FFD0), (1 - t) * 0.7f));
  }
  return c;
}

Canvas Tiger(int f) {  // 90 frames, fading in, hit 76: a spirit tiger rises and pounces
  Canvas c(800, 600);
  const float fade = std::min(1.0f, f / 50.0f);
  const float t = f < 60 ? 0.0f : std::min(1.0f, (f - 60) / 16.0f);
  const float x = kLeftX + 20 + (kRightX - kLeftX - 40) * Ease(t), y = kBodyY - 80 + std::sin(t * kPi) * -60;
  if (f < 82) {
    const float s = 1.2f + 0.2f * std::sin(f * 0.3f);
    const Rgba body = Alpha(Hex(0xF0A030), fade * 0.75f), stripe = Alpha(Hex(0x402010), fade * 0.75f);
    c.glow(x, y, 150 * s, Alpha(Hex(0xFFC060), fade * 0.3f));
    c.ellipse(x - 30 * s, y + 30 * s, 70 * s, 34 * s, body);
    c.ellipse(x + 40 * s, y, 44 * s, 38 * s, body);
    c.polygon({x + 14 * s, y - 30 * s, x + 24 * s, y - 56 * s, x + 36 * s, y - 34 * s}, body);
    c.polygon({x + 50 * s, y - 34 * s, x + 64 * s, y - 58 * s, x + 72 * s, y - 30 * s}, body);
    for (int k = 0; k < 5; ++k) c.line(x - 80 * s + k * 22 * s, y + 4 * s, x - 70 * s + k * 22 * s, y + 50 * s, 5 * s, stripe);
    c.disc(x + 32 * s, y - 8 * s, 6 * s, Alpha(Hex(0xFFFFA0), fade));
    c.disc(x + 58 * s, y - 8 * s, 6 * s, Alpha(Hex(0xFFFFA0), fade));
    c.polygon({x + 36 * s, y + 18 * s, x + 64 * s, y + 18 * s, x + 50 * s, y + 34 * s}, Alpha(Hex(0x8A1A10), fade));
  }
  if (f >= 72) {
    const float k = std::min(1.0f, (f - 72) / 17.0f);
    for (int i = 0; i < 4; ++i) {
      const float ox = kRightX - 40 + i * 18;
      c.line(ox, kBodyY - 60 + k * 10, ox + 30, kBodyY + 40 + k * 10, 7 * (1 - k) + 1, Alpha(Hex(0xFFFFFF), 1 - k));
    }
    Burst(c, kRightX, kBodyY, 80, k, Hex(0xFFA040));
  }
  return c;
}

Canvas Stars(int f) {  // 79 frames, hit 46, small hits at 17, 22, 26, 33, 37
  Canvas c(800, 600);
  const int hits[6] = {17, 22, 26, 33, 37, 46};
  for (int i = 0; i < 6; ++i) {
    const float big = i == 5 ? 2.2f : 1.0f;
    const float start = hits[i] - 10, t = (f - start) / 10.0f;
    const float tx = kRightX + (i - 2.5f) * 16 * (i < 5), ty = kBodyY + (i % 2) * 20 - 10;
    const float sx = tx - 220, sy = ty - 360;
    if (t >= 0 && t < 1) {
      const float x = sx + (tx - sx) * t, y = sy + (ty - sy) * t;
      for (int k = 0; k < 8; ++k) c.disc(x - k * 9, y - k * 14, (8 - k) * big, Alpha(Hex(0xA0C8FF), 0.8f - k * 0.1f));
      c.glow(x, y, 26 * big, Hex(0xFFFFFF, 0.9f));
      std::vector<float> star;
      for (int k = 0; k < 10; ++k) {
        const float a = k * kPi / 5 - kPi / 2 + f * 0.3f, r = (k % 2 ? 5.0f : 13.0f) * big;
        star.push_back(x + std::cos(a) * r);
        star.push_back(y + std::sin(a) * r);
      }
      c.polygon(star, Hex(0xFFF8C0));
    } else if (t >= 1 && t < 2.5f) {
      Burst(c, tx, ty, 50 * big, (t - 1) / 1.5f, Hex(0x80A8FF));
    }
  }
  if (f >= 46) {
    const float t = (f - 46) / 32.0f;
    for (int k = 0; k < 20; ++k) {
      const float a = k * 0.314f, d = t * 220;
      c.disc(kRightX + std::cos(a) * d, kBodyY + std::sin(a) * d * 0.6f, 3 * (1 - t) + 1, Alpha(Hex(0xFFF8C0), 1 - t));
    }
  }
  return c;
}

void Bolt(Canvas& c, float x0, float y0, float x1, float y1, int seed, float width, float alpha) {
  std::vector<std::pair<float, float>> pts{{x0, y0}};
  const int n = 9;
  for (int i = 1; i < n; ++i) {
    const float t = i / static_cast<float>(n);
    pts.push_back({x0 + (x1 - x0) * t + (art::Hash(i, seed, 17) - 0.5f) * 60, y0 + (y1 - y0) * t});
  }
  pts.push_back({x1, y1});
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    c.line(pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second, width * 3, Alpha(Hex(0x8AB0FF), alpha * 0.5f));
    c.line(pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second, width, Alpha(Hex(0xFFFFFF), alpha));
  }
}

Canvas Thunder(int f) {  // 70 frames, hit 56: clouds gather over the arena, bolts strike
  Canvas c(800, 600);
  const float gather = std::min(1.0f, f / 25.0f), leave = f > 60 ? (f - 60) / 9.0f : 0;
  for (int k = 0; k < 14; ++k) {
    const float x = 60 + k * 52 + std::sin(f * 0.05f + k) * 10, y = 90 + art::Hash(k, 1, 21) * 50;
    c.disc(x, y, 50 + art::Hash(k, 2, 21) * 30, Alpha(Hex(0x2A2A3A), gather * (1 - leave) * 0.85f));
  }
  if (f >= 28 && f < 34) Bolt(c, 200 + (f % 3) * 150, 110, 150 + (f % 3) * 180, 300, f, 2, 0.8f);
  if (f >= 44 && f < 48) Bolt(c, 600, 110, 660, 330, f, 2, 0.7f);
  if (f >= 54 && f < 62) {
    const float a = f < 58 ? 1.0f : (62 - f) / 4.0f;
    Bolt(c, 420, 100, 400, kGroundY, f / 2, 5, a);
    Bolt(c, 360, 100, kRightX, kBodyY, f / 2 + 7, 4, a);
    Bolt(c, 440, 100, kLeftX, kBodyY, f / 2 + 13, 4, a);
  }
  if (f >= 56) Burst(c, 400, kBodyY, 200, std::min(1.0f, (f - 56) / 13.0f), Hex(0x8AB0FF));
  return c;
}

Canvas Blast(int f) {  // 99 frames, hit 81: a sphere of force grows over the middle and bursts
  Canvas c(800, 600);
  if (f < 81) {
    const float t = f / 80.0f, r = 10 + 70 * t * t;
    for (int k = 0; k < 10; ++k) {  // motes drawn in
      const float a = k * 0.628f + f * 0.2f, d = 260 * (1 - std::fmod(t * 3 + k * 0.1f, 1.0f));
      c.disc(400 + std::cos(a) * d, 200 + std::sin(a) * d * 0.5f, 3, Hex(0xFFC870, 0.8f));
    }
    c.glow(400, 200, r * 2.2f, Hex(0xFF8A30, 0.6f));
    c.disc(400, 200, r, Hex(0xFFE0A0, 0.9f));
    c.disc(400, 200, r * 0.6f, Hex(0xFFFFFF));
  } else {
    const float t = (f - 81) / 17.0f;
    c.glow(400, kBodyY - 40, 420 * (0.5f + t), Alpha(Hex(0xFF9A40), (1 - t) * 0.9f));
    c.disc(400, kBodyY - 40, 200 * (0.4f + t), Alpha(Hex(0xFFF0C0), (1 - t) * 0.8f));
    for (int k = 0; k < 3; ++k) c.ring(400, kGroundY, 80 + t * 380 + k * 40, 10 * (1 - t), Alpha(Hex(0xFFD080), 1 - t));
    for (int k = 0; k < 24; ++k) {
      const float a = k * 0.2618f, d = 60 + t * 320;
      c.disc(400 + std::cos(a) * d, kBodyY - 40 + std::sin(a) * d * 0.5f - t * 40, 12 * (1 - t) + 4, Alpha(Hex(0x5A4A40), (1 - t) * 0.7f));
    }
  }
  return c;
}

void Flame(Canvas& c, float x, float y, float h, float ph, float a) {
  const float sway = std::sin(ph) * h * 0.12f;
  c.polygon({x - h * 0.25f, y, x - h * 0.12f + sway * 0.5f, y - h * 0.5f, x + sway, y - h, x + h * 0.15f + sway * 0.4f, y - h * 0.45f,
             x + h * 0.25f, y},
            Alpha(Hex(0xE8501A), a * 0.9f));
  c.polygon({x - h * 0.12f, y, x + sway * 0.6f, y - h * 0.6f, x + h * 0.12f, y}, Alpha(Hex(0xFFD040), a));
}

Canvas Fire(int f) {  // 58 frames, hit 24: a stream of fire crosses to the defender and burns
  Canvas c(800, 600);
  const float reach = std::min(1.0f, f / 22.0f);
  if (f < 34) {
    for (int k = 0; k < 24; ++k) {
      const float t = k / 24.0f * reach, x = kLeftX + 40 + (kRightX - kLeftX - 40) * t;
      const float y = kBodyY - 20 - std::sin(t * kPi) * 60 + std::sin(f * 0.8f + k) * 6;
      c.glow(x, y, 24, Hex(0xFF7A20, 0.6f));
      c.disc(x, y, 9 - t * 3, Hex(0xFFD060, 0.9f));
    }
  }
  if (f >= 22) {
    const float t = (f - 22) / 35.0f, a = t < 0.8f ? 1.0f : (1 - t) * 5;
    c.glow(kRightX, kBodyY, 100, Alpha(Hex(0xFF6A20), a * 0.6f));
    for (int k = 0; k < 7; ++k) Flame(c, kRightX - 45 + k * 15, kGroundY + 4, 70 + 30 * std::sin(f * 0.7f + k), f * 0.9f + k, a);
  }
  return c;
}

Canvas Wind(int f) {  // 55 frames, hit 36: a whirlwind travels to the defender and lifts him
  Canvas c(800, 600);
  const float t = std::min(1.0f, f / 36.0f), x = kLeftX + 30 + (kRightX - kLeftX - 30) * Ease(t);
  const float a = f < 46 ? 1.0f : (54 - f) / 8.0f;
  for (int k = 0; k < 14; ++k) {
    const float h = k / 14.0f, w = 20 + h * 70, y = kGroundY - h * 240;
    const float ph = f * 0.6f + k * 0.7f;
    for (int s = 0; s < 10; ++s) {
      const float b = ph + s * 0.628f;
      c.disc(x + std::cos(b) * w + std::sin(h * 6 + f * 0.2f) * 10, y + std::sin(b) * w * 0.2f, 3, Alpha(Hex(0xD8E8F0), a * 0.55f));
    }
  }
  for (int k = 0; k < 8; ++k) {  // leaves and dust
    const float b = f * 0.3f + k, r = 40 + k * 8;
    c.disc(x + std::cos(b) * r, kGroundY - 40 - k * 22 - std::sin(b) * 10, 3, Alpha(Hex(0x6A8A3A), a));
  }
  if (f >= 36) Burst(c, kRightX, kBodyY - 30, 70, (f - 36) / 18.0f, Hex(0xC8E8FF));
  return c;
}

Canvas AirBlade(int f) {  // 27 frames, hit 17: a crescent of force flies across
  Canvas c(800, 600);
  if (f < 18) {
    const float t = f / 17.0f, x = kLeftX + 50 + (kRightX - kLeftX - 50) * t;
    for (int k = 0; k < 4; ++k) {
      const float xx = x - k * 26;
      for (int i = 0; i < 12; ++i) {
        const float a0 = -1.1f + i * 0.183f, a1 = a0 + 0.183f;
        c.line(xx + std::cos(a0) * 40, kBodyY + std::sin(a0) * 60, xx + std::cos(a1) * 40, kBodyY + std::sin(a1) * 60,
               (6 - std::fabs(i - 6.0f) * 0.8f) * (1 - k * 0.22f), Alpha(Hex(0xC8F0FF), 0.9f - k * 0.22f));
      }
    }
    c.glow(x + 30, kBodyY, 40, Hex(0xFFFFFF, 0.4f));
  } else {
    Burst(c, kRightX, kBodyY, 70, (f - 17) / 9.0f, Hex(0x9AD8FF));
  }
  return c;
}

void WolfShape(Canvas& c, float x, float y, float s, float ph, float a) {
  const Rgba body = Alpha(Hex(0xB8C8E0), a * 0.8f);
  c.ellipse(x, y, 30 * s, 11 * s, body);
  c.polygon({x + 24 * s, y - 8 * s, x + 50 * s, y - 12 * s, x + 54 * s, y - 2 * s, x + 28 * s, y + 6 * s}, body);
  c.polygon({x + 34 * s, y - 10 * s, x + 38 * s, y - 24 * s, x + 42 * s, y - 11 * s}, body);
  c.polygon({x - 28 * s, y - 4 * s, x - 52 * s, y - 14 * s, x - 30 * s, y + 4 * s}, body);
  for (int k = 0; k < 4; ++k) {
    const float lx = x + (k < 2 ? -18 : 16) * s + (k % 2) * 6 * s, sw = std::sin(ph + k * 1.5f) * 10 * s;
    c.line(lx, y + 6 * s, lx + sw, y + 24 * s, 4 * s, body);
  }
  c.disc(x + 44 * s, y - 6 * s, 2.5f * s, Alpha(Hex(0xFF4030), a));
}

Canvas Wolves(int f) {  // 51 frames, hit 28: a pack of spirit wolves runs at the defender
  Canvas c(800, 600);
  for (int k = 0; k < 4; ++k) {
    const float start = k * 3.0f, t = (f - start) / 24.0f;
    if (t < 0) continue;
    const float y = kGroundY - 30 + (k % 2) * 24 - k * 6;
    if (t < 1.1f) {
      const float x = kLeftX - 40 + (kRightX - kLeftX + 40) * t;
      WolfShape(c, x, y - std::fabs(std::sin(t * 8)) * 16, 1.0f + (k == 0) * 0.3f, f * 0.9f, std::min(1.0f, t * 4));
    }
  }
  if (f >= 28) {
    const float t = (f - 28) / 22.0f;
    for (int i = 0; i < 3; ++i)
      c.line(kRightX - 30 + i * 20, kBodyY - 40, kRightX - 10 + i * 20, kBodyY + 20, 6 * (1 - t) + 1, Alpha(Hex(0xFF5040), 1 - t));
    Burst(c, kRightX, kBodyY, 60, t, Hex(0xB8C8E0));
  }
  return c;
}

void Crow(Canvas& c, float x, float y, float s, float ph, float a) {
  const float flap = std::sin(ph) * 10 * s;
  const Rgba col = Alpha(Hex(0x141018), a);
  c.ellipse(x, y, 9 * s, 4 * s, col);
  c.polygon({x - 2 * s, y, x - 14 * s, y - 8 * s - flap, x - 24 * s, y - 2 * s - flap * 0.5f, x - 4 * s, y + 2 * s}, col);
  c.polygon({x + 2 * s, y, x + 12 * s, y - 9 * s - flap, x + 22 * s, y - 3 * s - flap * 0.5f, x + 4 * s, y + 2 * s}, col);
  c.disc(x + 10 * s, y - 2 * s, 3.5f * s, col);
  c.disc(x + 11 * s, y - 3 * s, 1 * s, Alpha(Hex(0xFF3020), a));
}

Canvas Crows(int f) {  // 91 frames, hit 50: a flock rises from the attacker and swarms the defender
  Canvas c(800, 600);
  const float a = f < 80 ? 1.0f : (90 - f) / 10.0f;
  for (int k = 0; k < 26; ++k) {
    const float delay = art::Hash(k, 1, 31) * 14, t = std::clamp((f - delay) / 40.0f, 0.0f, 1.3f);
    if (f < delay) continue;
    const float ang = k * 0.9f + f * 0.12f, rad = 30 + art::Hash(k, 2, 31) * 60;
    const float cx = kLeftX + (kRightX - kLeftX) * Ease(std::min(1.0f, t)), cy = kBodyY - 140 * std::sin(std::min(1.0f, t) * kPi) - 20;
    const float scatter = f > 55 ? (f - 55) * 6.0f : 0;
    Crow(c, cx + std::cos(ang) * (rad + scatter), cy + std::sin(ang) * rad * 0.5f - scatter * 0.6f, 1.0f + art::Hash(k, 3, 31) * 0.5f,
         f * 0.9f + k, a);
  }
  if (f >= 50 && f < 70) Burst(c, kRightX, kBodyY, 60, (f - 50) / 20.0f, Hex(0x8A2A6A));
  for (int k = 0; k < 10 && f > 20; ++k) {  // feathers drifting
    const float x = kLeftX + art::Hash(k, 4, 31) * 320, y = 150 + std::fmod(f * 4.0f + k * 40, 260.0f);
    c.line(x, y, x + 6, y + 3, 2, Alpha(Hex(0x241A28), 0.7f * a));
  }
  return c;
}

struct Effect {
  const char* name;
  int frames;
  Canvas (*draw)(int);
  bool sided;
};
const Effect kEffects[] = {
    {"dragon", 83, Dragon, false}, {"tiger", 90, Tiger, true},  {"star", 79, Stars, true},
    {"thunder", 70, Thunder, false}, {"explo", 99, Blast, false}, {"fire", 58, Fire, true},
    {"wind", 55, Wind, true},     {"air", 27, AirBlade, true},  {"wolf", 51, Wolves, true},
    {"crow", 91, Crows, true},
};

// The attacker's aura, pulsing through the whole attack (the middle of the arena for the effects
// without a side), so no frame of an attack is empty.
Canvas WithAura(Canvas c, const Effect& fx, int f) {
  const float pulse = 0.22f + 0.1f * std::sin(f * 0.5f);
  const float x = fx.sided ? kLeftX : 400.0f, y = fx.sided ? kBodyY : kGroundY;
  Canvas aura(800, 600);
  aura.glow(x, y, fx.sided ? 70.0f : 120.0f, Hex(0xFFE8A0, pulse));
  aura.draw(c, 0, 0);
  return aura;
}

void Effects(int from, int to) {
  for (int e = from; e < to; ++e) {
    const Effect& fx = kEffects[e];
    if (!fx.sided) {
      picset::PicsetWriter w(1, 24);
      for (int f = 0; f < fx.frames; ++f) art::AddFrame(w, WithAura(fx.draw(f), fx, f));
      Save(std::string("fight/effects/") + fx.name, w);
      continue;
    }
    picset::PicsetWriter left(1, 24), right(1, 24);
    for (int f = 0; f < fx.frames; ++f) {
      const Canvas c = WithAura(fx.draw(f), fx, f);
      art::AddFrame(left, c);
      art::AddFrame(right, art::Mirror(c));
    }
    Save(std::string("fight/effects/") + fx.name + "left", left);
    Save(std::string("fight/effects/") + fx.name + "right", right);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return art::RunBattleArt(argc, argv, "duel_art",
                           {{"screen", [] { Background(), Back(), Banners(), Interface(), TalkFrame(), SfDigit(), MasterLight(); }},
                            {"fighters", [] { Fighters(); }},
                            {"effects1", [] { Effects(0, 4); }},
                            {"effects2", [] { Effects(4, 10); }}},
                           &GameDir, &TextDir);
}
