// Draws the pictures of the field war: the field for each terrain ("fieldwar\ground"), the order
// panel and its pieces ("fieldwar\fieldwar"), the masters' banners ("fieldwar\fieldmaster"), the
// effects ("fieldwar\fieldwareffect0"-"2") and the single soldiers of the three troop kinds
// ("warman\soldier0"-"2"). The generals' figures are the siege's ("warman\man%.3d").
// Frames are drawn at the point the screen names (a cell's anchor for everything on the field):
// figures stand with their feet on it, mines and effects are centred on it.
// Usage: field_art GAME_DIR TEXT_DIR PART (field, pieces)
#include <algorithm>
#include <cmath>
#include <cstdio>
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

Rgba Shade(Rgba c, float t) { return Mix(c, Hex(0x000000, c.a), t); }
void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }

// ---- the field ----------------------------------------------------------------------------------
// Terrain 0 favours foot soldiers (rough ground with brush), 1 archers (rocky hills), 2 riders (an
// open plain). The battle's cells may be mirrored on the screen, so the field has no lanes of its
// own; its decorations keep to the corners outside both layouts.

Canvas Field(int terrain) {
  Canvas c(800, 458);
  const Rgba lo[3] = {Hex(0x4A5E2E), Hex(0x6A6448), Hex(0x9A9A4E)};
  const Rgba hi[3] = {Hex(0x6E843E), Hex(0x8A8262), Hex(0xC8BA6A)};
  for (int y = 0; y < 458; ++y)
    for (int x = 0; x < 800; ++x) {
      const float n = art::Noise(x * 0.025f, y * 0.05f, 10 + terrain) * 0.6f + art::Noise(x * 0.1f, y * 0.2f, 20 + terrain) * 0.4f;
      Rgba p = Mix(lo[terrain], hi[terrain], n);
      if (terrain == 1) {
        // Ridges: bands of light and shade across the hills.
        const float ridge = std::sin((x * 0.5f + y) * 0.035f + art::Noise(x * 0.01f, y * 0.02f, 31) * 4);
        p = Shade(p, -0.08f * ridge);
      }
      if (terrain == 2) {
        const float grass = art::Noise(x * 0.4f, y * 0.08f, 33);
        if (grass > 0.72f) p = Mix(p, Hex(0xE0D488), 0.35f);
      }
      // A trodden middle where the armies meet.
      const float d = std::hypot((x - 400) / 380.0f, (y - 250) / 170.0f);
      if (d < 1) p = Mix(p, Hex(0x8A7448), (1 - d) * 0.25f);
      c.at(x, y) = p;
    }
  // Scattered details: brush and trees, rocks, flowers and grass tufts.
  for (int k = 0; k < 70; ++k) {
    const float x = art::Hash(k, 1, 40 + terrain) * 800, y = art::Hash(k, 2, 40 + terrain) * 458;
    // Keep the middle clear for the troops: details thin out toward it.
    const float d = std::hypot((x - 400) / 400.0f, (y - 250) / 200.0f);
    if (d < 0.85f && art::Hash(k, 3, 40) > 0.25f) continue;
    switch (terrain) {
      case 0:
        if (k % 4 == 0 && d > 0.95f) {
          c.ellipse(x + 6, y + 2, 14, 5, Hex(0x000000, 0.3f));
          c.line(x, y, x, y - 14, 3, Hex(0x4A3020));
          c.disc(x, y - 22, 11, Hex(0x2E4A22));
          c.disc(x - 5, y - 18, 8, Hex(0x3A5A2A));
          c.disc(x + 4, y - 26, 7, Hex(0x4E6E34));
        } else {
          c.disc(x, y, 5, Hex(0x3A5426));
          c.disc(x + 4, y - 2, 4, Hex(0x4E6A30));
        }
        break;
      case 1:
        c.ellipse(x + 2, y + 2, 9, 4, Hex(0x000000, 0.25f));
        c.ellipse(x, y - 2, 8, 5, Hex(0x8A8478));
        c.ellipse(x - 2, y - 4, 4, 2.5f, Hex(0xAAA498));
        break;
      default:
        c.line(x, y, x - 2, y - 7, 1.2f, Hex(0x7A7A3A));
        c.line(x, y, x + 2, y - 6, 1.2f, Hex(0x8A8A44));
        if (k % 3 == 0) c.disc(x + 3, y - 7, 1.6f, k % 2 ? Hex(0xE8E0F0) : Hex(0xE8C040));
        break;
    }
  }
  // Soft light and dark edges.
  for (int y = 0; y < 458; ++y)
    for (int x = 0; x < 800; ++x) {
      const float dx = (x - 400) / 520.0f, dy = (y - 230) / 360.0f;
      Rgba& p = c.at(x, y);
      p = Shade(p, std::min(0.35f, (dx * dx + dy * dy) * 0.45f));
      p.a = 1;
    }
  c.dither_gradients();
  return c;
}

void Ground() {
  picset::PicsetWriter w(0, 16);
  for (int t = 0; t < 3; ++t) art::AddFrame(w, Field(t));
  Save("fieldwar/ground", w);
}

// The terrain sweep of tactics 28-30: a wave of wind and light crosses the whole field.
void Sweep(picset::PicsetWriter& w) {
  for (int f = 0; f < 20; ++f) {
    Canvas c(800, 458);
    const float front = 40 + f * 45.0f;
    for (int k = 0; k < 40; ++k) {
      const float y = art::Hash(k, 1, 50) * 458, len = 60 + art::Hash(k, 2, 50) * 120;
      const float x = front - art::Hash(k, 3, 50) * 160;
      c.line(x - len, y + len * 0.1f, x, y, 2.5f, Hex(0xFFFFFF, 0.45f));
    }
    for (int y = 0; y < 458; y += 4)
      for (int x = std::max(0, static_cast<int>(front - 120)); x < std::min(800, static_cast<int>(front + 20)); ++x) {
        const float t = 1 - std::fabs(x - (front - 50)) / 70.0f;
        if (t > 0) c.fill_rect(static_cast<float>(x), static_cast<float>(y), x + 1.0f, y + 4.0f, Hex(0xFFF4D0, t * 0.3f));
      }
    art::AddFrame(w, c);
  }
}

// ---- effects on the field -----------------------------------------------------------------------

void Explosions(picset::PicsetWriter& w) {
  for (int f = 0; f < 14; ++f) {
    const float t = f / 13.0f;
    Canvas c(120, 110);
    const float cx = 60, cy = 78;
    c.glow(cx, cy - 10, 50 * (0.4f + t), Hex(0xFF9A30, 0.9f * (1 - t)));
    c.disc(cx, cy - 12, 22 * (0.3f + t) * (1 - t * 0.3f), Hex(0xFFE8A0, 1 - t));
    for (int k = 0; k < 12; ++k) {
      const float a = -kPi / 2 + (k - 5.5f) * 0.28f, d = 10 + t * 46;
      c.disc(cx + std::cos(a) * d, cy - 12 + std::sin(a) * d * 0.9f + t * t * 30, 2.5f + (1 - t) * 2, Hex(0x5A4A3A, 1 - t));
    }
    for (int k = 0; k < 5; ++k) {
      const float s = t * (0.6f + k * 0.1f);
      c.disc(cx + (k - 2) * 10 * (1 + t), cy - 20 - s * 30, 8 + s * 14, Hex(0x4A423A, (1 - t) * 0.6f));
    }
    c.ellipse(cx, cy, 30 * (0.5f + t), 8 * (0.5f + t), Hex(0x2A1A10, 0.5f * (1 - t * 0.5f)));
    art::AddFrame(w, c, -60, -78);
  }
}

// A general's volley: a blazing bolt that turns as it flies, the same seen from either side.
void Bolt(picset::PicsetWriter& w) {
  for (int f = 0; f < 12; ++f) {
    Canvas c(64, 64);
    const float a = f / 12.0f * 2 * kPi;
    c.glow(32, 32, 26, Hex(0xFFB040, 0.7f));
    for (int k = 0; k < 3; ++k) {
      const float b = a + k * 2.094f;
      c.line(32 + std::cos(b) * 6, 32 + std::sin(b) * 6, 32 + std::cos(b) * 20, 32 + std::sin(b) * 20, 3, Hex(0xFFE8A0, 0.9f));
    }
    c.disc(32, 32, 7, Hex(0xFFF8E0));
    c.ring(32, 32, 12 + (f % 3) * 2, 1.5f, Hex(0xFFFFFF, 0.6f));
    art::AddFrame(w, c, -32, -32);
  }
}

void Effects() {
  {
    picset::PicsetWriter w(1, 24);
    Explosions(w);
    Save("fieldwar/fieldwareffect0", w);
  }
  {
    picset::PicsetWriter w(1, 24);
    Bolt(w);
    Save("fieldwar/fieldwareffect1", w);
  }
  {
    picset::PicsetWriter w(1, 24);
    Sweep(w);
    Save("fieldwar/fieldwareffect2", w);
  }
}

// ---- panel pieces -------------------------------------------------------------------------------

void Pieces() {
  picset::PicsetWriter w(1, 24);
  {  // 0: the order panel, 396 x 140 at (404, 460)
    Canvas c(396, 140);
    art::WoodBand(c, 0, 0, 396, 140, 12);
    for (int k = 0; k < 7; ++k) art::Well(c, 1 + 56.0f * k, 1, 51 + 56.0f * k, 62);
    art::Well(c, 4, 96, 392, 136);
    c.text("戰術", 8, 92, "ukai", 13, art::kBattleGold);
    art::AddFrame(w, c);
  }
  {  // 1: a general's panel, 91 x 68: his face (48 x 60) at (3, 4); beside it the troop skill and
     // the force (or intelligence) right-aligned to x 88 on the rows at y 13 and 43 after their labels
    Canvas c(91, 68);
    c.round_rect(0, 0, 91, 68, 5, Hex(0x1E140E, 0.85f));
    c.round_frame(1, 1, 90, 67, 5, 2, art::kBattleDeepGold);
    c.round_rect(2, 3, 52, 65, 3, Hex(0x0A0604, 0.8f));
    c.line(54, 34, 88, 34, 1, Hex(0x9A7A4A, 0.7f));
    c.text("兵", 55, 25, "ukai", 11, Hex(0xD8C8A0));
    c.text("武", 55, 55, "ukai", 11, Hex(0xD8C8A0));
    art::AddFrame(w, c);
  }
  {  // 2: a mine, centred on its cell
    Canvas c(28, 20);
    c.ellipse(14, 13, 12, 5, Hex(0x2A1E14, 0.7f));
    c.ellipse(14, 11, 9, 4, Hex(0x5A4630));
    c.round_rect(9, 5, 19, 12, 2, Hex(0x6A4A2A));
    c.line(14, 5, 17, 1, 1.2f, Hex(0x3A2A1A));
    c.disc(17.5f, 1.2f, 1.4f, Hex(0xFF8A30));
    art::Outline(c, Hex(0x140C08, 0.6f));
    art::AddFrame(w, c, -14, -12);
  }
  {  // 3: the field HP bar (cut to the HP when drawn)
    Canvas c(36, 5);
    for (int x = 0; x < 36; ++x)
      for (int y = 0; y < 5; ++y) c.at(x, y) = Mix(Hex(0x8AE070), Hex(0x2A8A2A), y / 4.0f);
    art::AddFrame(w, c, -18, 0);
  }
  {  // 4: the end mark after the last card
    Canvas c(10, 31);
    c.round_rect(2, 2, 8, 29, 2, art::kBattleLacquer);
    c.round_frame(2, 2, 8, 29, 2, 1, art::kBattleGold);
    c.disc(5, 15.5f, 2, art::kBattleGold);
    art::AddFrame(w, c);
  }
  {  // 5: the chosen card's frame, around a 33 x 31 icon
    Canvas c(39, 37);
    c.round_frame(1, 1, 38, 36, 4, 2.5f, Hex(0xFFE070));
    c.glow(19, 18, 22, Hex(0xFFE070, 0.25f));
    art::AddFrame(w, c, -3, -3);
  }
  {  // 6: the mark of a pool general who may play the chosen card, around a 48 x 60 face
    Canvas c(54, 66);
    c.round_frame(1, 1, 53, 65, 4, 2.5f, Hex(0x70E070));
    c.polygon({27, 0, 21, -6 + 6, 33, 0}, Hex(0x70E070));
    art::AddFrame(w, c, -3, -3);
  }
  {  // 7: a card icon's frame
    Canvas c(37, 35);
    c.round_frame(1, 1, 36, 34, 3, 1.5f, Hex(0x8A6A3A));
    art::AddFrame(w, c, -2, -2);
  }
  {  // 8: the area below the field and left of the order panel, 404 x 142 at (0, 458): the two
     // sides' banners at its ends and the city's picture (176 x 56) between them at (114, 476)
    Canvas c(404, 142);
    art::WoodBand(c, 0, 0, 404, 142, 14);
    c.round_rect(110, 14, 294, 78, 4, Hex(0x140C08, 0.5f));
    c.line(176, 92, 228, 136, 4, Hex(0xC8CCD4));
    c.line(228, 92, 176, 136, 4, Hex(0xC8CCD4));
    c.disc(202, 114, 14, art::kBattleLacquer);
    c.ring(202, 114, 14, 2, art::kBattleGold);
    const float tw = c.text_width("野", "ukai", 18);
    c.outlined_text("野", 202 - tw / 2, 120, "ukai", 18, art::kBattlePaper, art::kBattleInk, 1.5f);
    art::AddFrame(w, c);
  }
  Save("fieldwar/fieldwar", w);

  // The masters' banners over the generals' panels: frame = master.
  picset::PicsetWriter b(1, 24);
  for (int m = 0; m < 16; ++m) {
    Canvas c(91, 22);
    const Rgba col = Hex(art::BattleMasterColour(m));
    c.polygon({0, 0, 91, 0, 85, 11, 91, 22, 0, 22, 6, 11}, col);
    c.polygon({0, 0, 91, 0, 89, 4, 2, 4}, Shade(col, 0.3f));
    c.disc(16, 11, 8, art::kBattlePaper);
    const std::string em = art::BattleMasterEmblem(m);
    const float ew = c.text_width(em, "ukai", 12);
    c.text(em, 16 - ew / 2, 15.5f, "ukai", 12, Shade(col, 0.5f));
    c.outlined_text(art::BattleMasterName(m), 28, 16, "ukai", 12, art::kBattlePaper, art::kBattleInk, 1.2f);
    art::AddFrame(b, c);
  }
  // 16 + master: the city's war banner, 32 + master: the attacker's (118 x 128, in the area below
  // the field, drawn at its left or right end by the side's place on the screen).
  for (int m = 0; m < 16; ++m) art::AddFrame(b, art::MasterWarBanner(m, "守", 0x2A4A7A));
  for (int m = 0; m < 16; ++m) art::AddFrame(b, art::MasterWarBanner(m, "攻", 0xA8200E));
  Save("fieldwar/fieldmaster", b);
}

// ---- soldiers -----------------------------------------------------------------------------------
// "warman\soldier%d" (troop kind 0-2), one man a frame, feet on the drawing point: 0-3 marching
// facing left, 4-7 marching facing right, 8-11 a man falling.
void Soldiers() {
  const uint32_t tunics[3] = {0x9A4A2A, 0x4A6A34, 0x3A5A8C};
  for (int kind = 0; kind < 3; ++kind) {
    picset::PicsetWriter w(1, 24);
    auto man = [&](int step, float attack) {
      Canvas c(32, 32);
      art::DrawSoldier(c, 16, 28, kind, step, attack, Hex(tunics[kind]), kind == 2 ? 0.9f : 1.0f);
      art::Outline(c, Hex(0x140C08, 0.6f));
      return c;
    };
    for (int facing = 0; facing < 2; ++facing)
      for (int step = 0; step < 4; ++step) {
        const Canvas c = man(step, 0);
        art::AddFrame(w, facing == 0 ? art::Mirror(c) : c, -16, -28);
      }
    const Canvas stand = man(-1, 0);
    for (int f = 0; f < 4; ++f) {
      Canvas c = art::Rotated(stand, -25.0f * (f + 1), 16, 28);
      for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.at(x, y).a *= 1 - f * 0.22f;
      art::AddFrame(w, c, -16, -28);
    }
    Save("warman/soldier" + std::to_string(kind), w);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return art::RunBattleArt(argc, argv, "field_art",
                           {{"field", [] { Ground(), Effects(); }}, {"pieces", [] { Pieces(), Soldiers(); }}}, &GameDir,
                           &TextDir);
}
