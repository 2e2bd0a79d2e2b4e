// Draws the walk-by screen's pictures ("interface\walkby"): the screen and panel background, the
// owner's panel, the garrison row marker, the city kind badges, the two value bars, the option and
// answer buttons and the building highlight.
// Usage: walkby_art GAME_DIR [PREVIEW_DIR]
#include <algorithm>
#include <cstdio>
#include <string>

#include "content/art/canvas.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kWood = Hex(0x3A2418);

constexpr int kW = 584, kH = 390;  // the screen picture; the panel lies on it 8 pixels in

void Preview(const std::string& name, const Canvas& c) {
  if (PreviewDir.empty()) return;
  A_SURFACE s;
  c.to_surface(&s);
  s.save_tga((PreviewDir + "/" + name + ".tga").c_str());
  s.free();
}

// A framed box on the panel, in picture coordinates.
void Well(Canvas& c, float x0, float y0, float x1, float y1) {
  c.round_rect(x0, y0, x1, y1, 4, Hex(0x140C08, 0.78f));
  c.round_frame(x0, y0, x1, y1, 4, 1.5f, Hex(0x8A6A3A, 0.9f));
}

void Label(Canvas& c, const char* text, float x, float baseline) { c.text(text, x, baseline, "ukai", 14, kGold); }

// Background of either view; owner: the owner's panel (no toll box, a red seal).
Canvas Background(bool owner) {
  Canvas c(kW, kH);
  c.round_rect(0, 0, kW - 1, kH - 1, 12, kWood);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (c.at(x, y).a > 0) {
        const float n = art::Noise(x * 0.02f, y * 0.3f, 7) * 0.12f;
        Rgba& p = c.at(x, y);
        p.r = std::min(1.0f, p.r + n);
        p.g = std::min(1.0f, p.g + n * 0.7f);
        p.b = std::min(1.0f, p.b + n * 0.4f);
      }
  c.round_frame(2, 2, kW - 3, kH - 3, 11, 3, kDeepGold);
  c.round_frame(8, 8, kW - 9, kH - 9, 8, 1, Hex(0xC89A4A, 0.6f));
  // Name plate and city kind.
  Well(c, 24, 15, 172, 47);
  Well(c, 180, 15, 272, 47);
  // Figures: development, revenue, defence, soldiers.
  Well(c, 24, 52, 272, 94);
  Label(c, "開發", 32, 70);
  Label(c, "收入", 150, 70);
  Label(c, "防禦", 32, 94 - 2);
  Label(c, "兵力", 150, 94 - 2);
  // Three building slots.
  for (int i = 0; i < 3; ++i) {
    Well(c, 278 + 98 * i, 18, 364 + 98 * i, 100);
    c.round_frame(304 + 98 * i, 21, 358 + 98 * i, 97, 3, 1, Hex(0x6A5030, 0.8f));
  }
  // Portrait frame and the talk box (or the owner's message box).
  Well(c, 24, 110, 172, 232);
  Well(c, 176, 132, owner ? 392 : 392, 228);
  if (owner) c.disc(370, 150, 12, Hex(0xA8200E, 0.85f));
  // The general's figures.
  Well(c, 176, 234, 392, 374);
  Label(c, "等級", 184, 280);
  Label(c, "體力", 184, 306);
  Label(c, "武力", 184, 336);
  // The figures end at 259, 316 and 373 here (8 px digits right-aligned): each label starts after
  // the figure before it.
  Label(c, "智力", 263, 336);
  Label(c, "步", 196, 360);
  Label(c, "騎", 264, 360);
  Label(c, "弓", 321, 360);
  // Garrison list.
  Well(c, 24, 236, 172, 374);
  for (int i = 0; i < 5; ++i) c.line(32, 262 + 27 * i, 164, 262 + 27 * i, 1, Hex(0x6A5030, 0.6f));
  // The button column.
  Well(c, 392, 160, 566, 374);
  c.dither_gradients();
  return c;
}

// A button face 150 x 42; look 0 normal, 1 and 2 lit, 3 greyed (also pressed).
Canvas Button(const char* text, int look) {
  Canvas c(150, 42);
  const Rgba face = look == 3 ? Hex(0x4A4440) : look == 0 ? kLacquer : Hex(0xB0301C);
  c.round_rect(0, 0, 149, 41, 8, face);
  c.round_frame(1, 1, 148, 40, 7, 2, look == 3 ? Hex(0x7A7068) : look == 2 ? Hex(0xFFF2C0) : kGold);
  if (look == 1 || look == 2) c.glow(75, 21, 60, Hex(0xFFD080, look == 1 ? 0.25f : 0.35f));
  const float w = c.text_width(text, "ukai", 24);
  c.outlined_text(text, 75 - w / 2, 30, "ukai", 24, look == 3 ? Hex(0x9A9088) : kPaper, kInk, 2);
  return c;
}

void AddButton(picset::PicsetWriter& w, const char* text) {
  for (int look = 0; look < 4; ++look) art::AddFrame(w, Button(text, look));
  art::AddFrame(w, Button(text, 3));
}

void WalkBy() {
  picset::PicsetWriter w(1, 24);
  const Canvas passer = Background(false);
  art::AddFrame(w, passer);  // 0
  art::AddFrame(w, Background(true));  // 1
  // 2: row marker, around a garrison row.
  Canvas marker(96, 26);
  marker.round_frame(1, 1, 94, 24, 5, 2, Hex(0xFFB040, 0.95f));
  marker.round_rect(3, 3, 92, 22, 4, Hex(0xFFD080, 0.18f));
  art::AddFrame(w, marker);
  // 3-5: city kind badges.
  const char* kKinds[3] = {"城池", "關隘", "港口"};
  for (const char* k : kKinds) {
    Canvas b(88, 28);
    b.round_rect(0, 0, 87, 27, 6, Hex(0x2A4A6A));
    b.round_frame(1, 1, 86, 26, 5, 1.5f, kGold);
    const float tw = b.text_width(k, "ukai", 18);
    b.text(k, 44 - tw / 2, 21, "ukai", 18, kPaper);
    art::AddFrame(w, b);
  }
  // 6: experience bar, 7: HP bar.
  Canvas exp(120, 8), hp(120, 8);
  exp.fill_rect(0, 0, 120, 8, Hex(0x3A8AD8));
  exp.fill_rect(0, 0, 120, 3, Hex(0x8AC8FF));
  hp.fill_rect(0, 0, 120, 8, Hex(0xD83A2A));
  hp.fill_rect(0, 0, 120, 3, Hex(0xFF9A7A));
  art::AddFrame(w, exp);
  art::AddFrame(w, hp);
  // 8-27: duel, field war, siege, pay; 28-35: meet, give up (four looks each).
  AddButton(w, "單挑");
  AddButton(w, "野戰");
  AddButton(w, "攻城");
  AddButton(w, "付錢");
  for (int look = 0; look < 4; ++look) art::AddFrame(w, Button("迎戰", look));
  for (int look = 0; look < 4; ++look) art::AddFrame(w, Button("投降", look));
  // 36-39 are not drawn; they hold one pixel so that every frame of the set loads.
  for (int i = 36; i < 40; ++i) art::AddFrame(w, Canvas(1, 1, Hex(0x000000)));
  // 40: the building highlight, 2 pixels around a slot.
  Canvas mark(55, 79);
  mark.round_frame(0, 0, 54, 78, 4, 2, Hex(0xFFE070));
  art::AddFrame(w, mark);
  art::SaveSet(GameDir, "interface/walkby", w);
  // Preview: the screen with its buttons.
  Canvas p = passer;
  for (int i = 0; i < 4; ++i) p.draw(Button(i == 1 ? "野戰" : "付錢", i == 2 ? 3 : 0), 399, 172 + 49 * i);
  Preview("walkby", p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: walkby_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  WalkBy();
  return 0;
}
