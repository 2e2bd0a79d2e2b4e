// Draws the pictures of the bank, the soldier draft, the hospital and the hotel's menu and hire
// screen: "interface\bank", "interface\draft", "interface\hospital", "interface\hotel" and
// "interface\hotelleft". Frame numbers and positions follow the screens that draw them.
// Usage: venue_art GAME_DIR [PREVIEW_DIR]
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kWood = Hex(0x2A1610), kLabel = Hex(0xE8D7A8), kWell = Hex(0x0E0806);

using Writer = picset::PicsetWriter;

void Add(Writer& w, const Canvas& c, int dx = 0, int dy = 0) { art::AddFrame(w, c, dx, dy); }
void Pad(Writer& w, int upTo) {
  while (w.count() < upTo) art::AddBlankFrame(w);
}
void Save(const std::string& name, Writer& w) { art::SaveSet(GameDir, name, w); }
void Preview(const std::string& name, const Canvas& c) { art::SavePreview(PreviewDir, name, c); }

void Centred(Canvas& c, const std::string& text, float cx, float baseline, const char* font, float size, Rgba colour) {
  c.text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, colour);
}

void Panel(Canvas& c, float x0, float y0, float x1, float y1, int seed) {
  c.round_rect(x0, y0, x1, y1, 10, kWood);
  for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
      c.blend(x, y, Hex(0x000000), 0.22f * art::Noise(x / 4.0f, y / 40.0f, seed));
  c.round_frame(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 10, 2.5f, kDeepGold);
  c.round_frame(x0 + 7, y0 + 7, x1 - 7, y1 - 7, 7, 1, Hex(0xF2CF6B, 0.5f));
}

// A room: a warm wall, a floor and a counter, the venue's sign above (centred on signX).
Canvas Room(const char* sign, uint32_t wall, int seed, float signX = 400) {
  Canvas c(800, 600);
  c.vertical_gradient(0, 360, Hex(wall), art::Mix(Hex(wall), Hex(0), 0.45f));
  c.vertical_gradient(360, 600, Hex(0x4A2E1C), Hex(0x24160E));
  for (int x = 0; x < 800; x += 64) c.line(static_cast<float>(x), 360, static_cast<float>(x) - 120, 600, 1, Hex(0, 0.25f));
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 800; ++x) c.blend(x, y, Hex(0x000000), 0.12f * art::Noise(x / 30.0f, y / 30.0f, seed));
  // Lanterns.
  for (float x : {120.0f, 680.0f}) {
    c.glow(x, 70, 60, Hex(0xFFB050, 0.35f));
    c.ellipse(x, 70, 16, 22, Hex(0xC8342A));
    c.line(x, 30, x, 48, 2, kInk);
  }
  c.round_rect(signX - 120, 8, signX + 120, 56, 6, kLacquer);
  c.round_frame(signX - 120, 8, signX + 120, 56, 6, 2, kGold);
  Centred(c, sign, signX, 46, "ukai", 32, kGold);
  c.fill_rect(0, 0, 800, 3, kDeepGold);
  c.dither_gradients();
  return c;
}

// Looks: 0 normal, 1 hover, 2 pressed, 3 disabled.
void ButtonFace(Canvas& c, float x, float y, float w, float h, const char* label, int look, float size = 20) {
  const float d = look == 2 ? 1 : 0;
  const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : look == 3 ? Hex(0x4A3A34) : kLacquer;
  c.round_rect(x + d, y + d, x + w + d, y + h + d, 6, face);
  c.round_frame(x + d, y + d, x + w + d, y + h + d, 6, 2,
                look == 1 ? Hex(0xFFE8A0) : look == 3 ? Hex(0x8A7A60) : kGold);
  const Rgba ink = look == 1 ? Hex(0xFFF4D0) : look == 3 ? Hex(0x9A8A78) : kPaper;
  Centred(c, label, x + w / 2 + d, y + h / 2 + size * 0.38f + d, "ukai", size, ink);
}
Canvas Button(int w, int h, const char* label, int look, float size = 20) {
  Canvas c(w, h);
  ButtonFace(c, 0, 0, static_cast<float>(w), static_cast<float>(h), label, look, size);
  return c;
}
void AddButton(Writer& w, int width, int height, const char* label, float size = 20) {
  for (int look = 1; look <= 2; ++look) Add(w, Button(width, height, label, look, size));
}

// The visitor's corner: a frame for the portrait at (668, 15), the emblem at (671, 136), the cash.
void VisitorCorner(Canvas& c) {
  Panel(c, 652, 6, 794, 196, 3);
  c.round_rect(664, 11, 768, 139, 4, kWell);
  c.text("現金", 664, 186, "uming", 14, kLabel);
}

void Label(Canvas& c, const char* text, float x, float baseline, float size = 15) {
  c.text(text, x, baseline, "uming", size, kLabel);
}
void Well(Canvas& c, float x0, float y0, float x1, float y1) {
  c.round_rect(x0, y0, x1, y1, 4, kWell);
  c.round_frame(x0, y0, x1, y1, 4, 1, Hex(0xB8862E, 0.6f));
}

// ---- The people behind the counters -------------------------------------------------------------

// A half figure in the portraits' manner (a robe with a crossed collar, a face with ears, brows,
// eyes, nose and mouth, hair and headwear), drawn large behind a counter. Coordinates follow the
// portraits' 96 x 120 face box, scaled by s, with the head's centre line at cx and the box's top at
// top; the robe runs on below the box to `bottom`.
struct Person {
  uint32_t skin, hair, robe, trim;
  int headwear;  // 0 a merchant's round cap, 1 a physician's tall cap, 2 a knotted head cloth
  int beard;     // 0 none, 1 a moustache, 2 a long beard
  float faceW;   // half the face's width in box units
};

void Arc(Canvas& c, float cx, float cy, float rx, float ry, float a0, float a1, float width, Rgba col) {
  const int steps = 10;
  for (int i = 0; i < steps; ++i) {
    const float t0 = a0 + (a1 - a0) * i / steps, t1 = a0 + (a1 - a0) * (i + 1) / steps;
    c.line(cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1), cy + ry * std::sin(t1), width, col);
  }
}

void DrawPerson(Canvas& c, const Person& p, float cx, float top, float s, float bottom) {
  auto X = [&](float x) { return cx + (x - 48) * s; };
  auto Y = [&](float y) { return top + y * s; };
  const Rgba skin = Hex(p.skin), hair = Hex(p.hair), robe = Hex(p.robe), trim = Hex(p.trim);
  const Rgba skinDark = art::Mix(skin, Hex(0x5A3020), 0.35f), ink = Hex(0x2A1A12);
  const Rgba robeDark = art::Mix(robe, Hex(0), 0.35f), robeLight = art::Mix(robe, Hex(0xFFFFFF), 0.18f);
  const float fw = p.faceW;
  // Shoulders and sleeves down to the counter, with a fold down each side.
  const float low = (bottom - top) / s;
  c.polygon({X(-6), Y(low), X(2), Y(100), X(26), Y(86), X(70), Y(86), X(94), Y(100), X(102), Y(low)}, robe);
  c.polygon({X(-6), Y(low), X(2), Y(100), X(12), Y(94), X(14), Y(low)}, robeDark);
  c.polygon({X(102), Y(low), X(94), Y(100), X(84), Y(94), X(82), Y(low)}, robeDark);
  c.line(X(30), Y(104), X(26), Y(low), 1.2f * s, robeLight);
  c.line(X(66), Y(104), X(70), Y(low), 1.2f * s, robeLight);
  // The crossed collar with its trim, and the sash.
  c.polygon({X(28), Y(86), X(48), Y(118), X(68), Y(86), X(60), Y(86), X(48), Y(104), X(36), Y(86)}, trim);
  c.polygon({X(36), Y(86), X(48), Y(104), X(60), Y(86)}, art::Mix(skin, Hex(0xFFFFFF), 0.1f));
  c.line(X(48), Y(104), X(40), Y(low), 2.0f * s, art::Mix(trim, Hex(0), 0.25f));
  c.fill_rect(X(14), Y(126), X(82), Y(133), art::Mix(trim, Hex(0), 0.2f));
  // Neck, head and ears.
  c.fill_rect(X(41), Y(70), X(55), Y(88), skinDark);
  c.ellipse(X(48), Y(56), fw * s, 30 * s, skin);
  c.ellipse(X(48 - fw + 1), Y(58), 4 * s, 7 * s, skinDark);
  c.ellipse(X(48 + fw - 1), Y(58), 4 * s, 7 * s, skinDark);
  c.ellipse(X(38), Y(66), 5 * s, 3 * s, Hex(0xE07060, 0.25f));  // cheeks
  c.ellipse(X(58), Y(66), 5 * s, 3 * s, Hex(0xE07060, 0.25f));
  // Hair over the brow.
  c.polygon({X(48 - fw - 1), Y(52), X(48 - fw + 2), Y(34), X(48), Y(25), X(48 + fw - 2), Y(34), X(48 + fw + 1), Y(52),
             X(48 + fw - 5), Y(40), X(48), Y(36), X(48 - fw + 5), Y(40)},
            hair);
  switch (p.headwear) {
    case 0:  // a round merchant's cap with a gold button
      c.ellipse(X(48), Y(30), (fw + 3) * s, 13 * s, Hex(0x22181A));
      c.fill_rect(X(48 - fw - 3), Y(30), X(48 + fw + 3), Y(37), Hex(0x22181A));
      c.fill_rect(X(48 - fw - 3), Y(34), X(48 + fw + 3), Y(37), trim);
      c.disc(X(48), Y(19), 3.5f * s, kGold);
      break;
    case 1:  // a physician's tall black cap with side flaps
      c.fill_rect(X(48 - fw + 1), Y(12), X(48 + fw - 1), Y(36), Hex(0x1E1E26));
      c.fill_rect(X(48 - fw - 5), Y(31), X(48 + fw + 5), Y(36), Hex(0x1E1E26));
      c.line(X(48 - fw + 1), Y(22), X(48 + fw - 1), Y(22), 1.0f * s, Hex(0x4A4A5A));
      break;
    default:  // a knotted head cloth, its ends behind the head
      c.fill_rect(X(48 - fw + 1), Y(34), X(48 + fw - 1), Y(41), trim);
      c.polygon({X(48 + fw - 2), Y(36), X(48 + fw + 10), Y(46), X(48 + fw + 6), Y(50), X(48 + fw - 2), Y(42)}, trim);
      c.disc(X(48), Y(22), 8 * s, hair);
      break;
  }
  // Brows, smiling eyes, nose and a smile.
  c.line(X(34), Y(46), X(44), Y(45), 2.4f * s, hair);
  c.line(X(52), Y(45), X(62), Y(46), 2.4f * s, hair);
  Arc(c, X(39), Y(56), 4 * s, 3 * s, 3.4f, 6.0f, 1.8f * s, ink);
  Arc(c, X(57), Y(56), 4 * s, 3 * s, 3.4f, 6.0f, 1.8f * s, ink);
  c.line(X(48), Y(56), X(46), Y(66), 1.5f * s, skinDark);
  if (p.beard == 1) {  // a thin moustache above the smile
    c.line(X(47), Y(67), X(40), Y(70), 1.5f * s, hair);
    c.line(X(49), Y(67), X(56), Y(70), 1.5f * s, hair);
  } else if (p.beard == 2) {  // a long beard
    c.polygon({X(38), Y(76), X(48), Y(112), X(58), Y(76), X(52), Y(80), X(48), Y(78), X(44), Y(80)}, hair);
    c.line(X(47), Y(67), X(39), Y(72), 1.8f * s, hair);
    c.line(X(49), Y(67), X(57), Y(72), 1.8f * s, hair);
  }
  Arc(c, X(48), Y(70), 6 * s, 4 * s, 0.3f, 2.84f, 1.7f * s, Hex(0x8A2A22));
}

// Two hands resting on the counter's edge at y.
void Hands(Canvas& c, const Person& p, float cx, float y, float s) {
  for (float side : {-1.0f, 1.0f}) {
    c.ellipse(cx + side * 24 * s, y - 2 * s, 9 * s, 6 * s, Hex(p.skin));
    c.line(cx + side * 18 * s, y - 4 * s, cx + side * 30 * s, y - 4 * s, 0.8f * s, art::Mix(Hex(p.skin), Hex(0x5A3020), 0.4f));
  }
}

// An abacus lying on the counter, frame at (x, y), w wide.
void Abacus(Canvas& c, float x, float y, float w) {
  const float h = w * 0.42f;
  c.round_rect(x, y, x + w, y + h, 3, Hex(0x4A2614));
  c.round_rect(x + 4, y + 4, x + w - 4, y + h - 4, 2, Hex(0x1A0E08));
  c.fill_rect(x + 4, y + h * 0.32f, x + w - 4, y + h * 0.32f + 3, Hex(0x6A3A1E));
  const int rods = 9;
  for (int i = 0; i < rods; ++i) {
    const float rx = x + 10 + (w - 20) * i / (rods - 1);
    c.line(rx, y + 5, rx, y + h - 5, 1.0f, Hex(0xB8862E));
    c.ellipse(rx, y + h * 0.18f + (i % 3 == 0 ? 4 : 0), 4, 2.6f, Hex(0xC8342A));
    for (int b = 0; b < 4; ++b) c.ellipse(rx, y + h * 0.5f + b * 5.5f + (i % 2 ? 3 : 0), 4, 2.6f, Hex(0xC8342A));
  }
}

// ---- interface\bank ----------------------------------------------------------------------------

void Bank() {
  Writer w(1, 24);
  Canvas c = Room("錢 莊", 0x5A3A22, 1);
  // Behind the counter: shelves of strongboxes and strings of coins; the clerk with his abacus.
  // The clerk's bubble goes at (333, 138).
  c.fill_rect(430, 160, 790, 166, Hex(0x4A2A18));
  c.fill_rect(430, 244, 790, 250, Hex(0x4A2A18));
  for (int k = 0; k < 6; ++k) {
    for (int row = 0; row < 2; ++row) {
      const float x = 446 + 56.0f * k + (row ? 20 : 0), y = row ? 206 : 122;
      if (row && k == 5) continue;
      c.round_rect(x, y, x + 42, y + 38, 3, Hex(row ? 0x5A2A1A : 0x6A3220));
      c.fill_rect(x, y + 12, x + 42, y + 16, Hex(0xB8862E));
      c.disc(x + 21, y + 24, 3, kGold);
    }
  }
  for (float x : {60.0f, 84.0f, 108.0f}) {  // strings of coins on pegs
    c.line(x, 110, x, 250, 1.5f, Hex(0x8A5A2E));
    for (float y = 120; y < 246; y += 9) c.ellipse(x, y, 6, 3.4f, Hex(0xC8A040));
  }
  const Person clerk{0xF2CFA8, 0x1A1410, 0x2E4A6A, 0xB8862E, 0, 1, 24};
  DrawPerson(c, clerk, 240, 88, 1.5f, 306);
  c.fill_rect(0, 300, 800, 330, Hex(0x6A4426));
  c.fill_rect(0, 300, 800, 305, Hex(0x8A6238));
  c.fill_rect(0, 330, 800, 336, Hex(0x2A1610));
  for (float x = 40; x < 800; x += 160) c.round_frame(x, 308, x + 120, 327, 3, 1, Hex(0x3A2010));
  Abacus(c, 262, 270, 96);
  Hands(c, clerk, 240, 304, 1.5f);
  Panel(c, 240, 340, 560, 480, 11);
  Label(c, "利率", 392, 365);
  Label(c, "%", 470, 365);
  Well(c, 285, 390, 522, 402);
  Label(c, "現金", 258, 432);
  Label(c, "存款", 470, 432);
  Well(c, 250, 438, 324, 458);
  Well(c, 465, 438, 539, 458);
  // How the slider moves the money, between the two wells it moves it between (above them it ran
  // into the deposit's own label).
  const char* kHint = "← 提款　存款 →";
  Label(c, kHint, (324 + 465) / 2.0f - c.text_width(kHint, "uming", 13) / 2, 453, 13);
  ButtonFace(c, 353, 560, 96, 34, "確定", 0);
  Preview("bank", c);
  Add(w, c);
  AddButton(w, 96, 34, "確定");  // 1-2
  Canvas bar(233, 8);
  bar.vertical_gradient(0, 8, Hex(0xFFE070), Hex(0xC8902E));
  Add(w, bar);  // 3
  Canvas knob(14, 18);
  knob.round_rect(0, 0, 14, 18, 3, kGold);
  knob.round_frame(0, 0, 14, 18, 3, 1, kInk);
  Add(w, knob, 0, -12);  // 4
  Save("interface/bank", w);
}

// ---- interface\draft ---------------------------------------------------------------------------

void Draft() {
  Writer w(1, 24);
  Canvas c = Room("募 兵 所", 0x4A3A2A, 2);
  VisitorCorner(c);
  Panel(c, 404, 200, 790, 520, 21);
  Label(c, "武將", 435, 228);
  Label(c, "體力", 505, 228);
  Label(c, "武力", 562, 228);
  Label(c, "上限", 632, 228);
  Label(c, "募兵", 720, 228);
  Panel(c, 30, 200, 380, 480, 22);
  Label(c, "每名兵價", 60, 230);
  Well(c, 230, 210, 270, 236);
  Label(c, "剩餘金錢", 48, 362);
  Well(c, 50, 365, 118, 385);
  Label(c, "此將募兵", 250, 362);
  Well(c, 286, 365, 354, 385);
  Well(c, 77, 396, 326, 425);
  Label(c, "總花費", 48, 446);
  Well(c, 50, 449, 118, 469);
  Label(c, "總兵數", 250, 446);
  Well(c, 286, 449, 354, 469);
  c.wrapped_text("點選右方武將，拖動下方的拉桿決定募兵的人數。每名武將募兵會損失十點體力。", 56, 268, 290, 22,
                 "uming", 15, kPaper);
  ButtonFace(c, 295, 548, 96, 34, "確定", 0);
  ButtonFace(c, 406, 548, 96, 34, "取消", 0);
  Preview("draft", c);
  Add(w, c);
  AddButton(w, 96, 34, "確定");  // 1-2
  AddButton(w, 96, 34, "取消");  // 3-4
  Canvas row(350, 36);
  row.round_rect(0, 0, 350, 36, 4, Hex(0x3A2418));
  row.round_frame(0, 0, 350, 36, 4, 1, Hex(0xB8862E, 0.6f));
  row.round_rect(300, 6, 344, 30, 3, kWell);
  Add(w, row);  // 5
  Canvas bar(220, 10);
  bar.vertical_gradient(0, 10, Hex(0xFFE070), Hex(0xC8702E));
  Add(w, bar);  // 6
  Canvas knob(12, 20);
  knob.round_rect(0, 0, 12, 20, 3, kGold);
  knob.round_frame(0, 0, 12, 20, 3, 1, kInk);
  Add(w, knob, -6, -16);  // 7
  art::AddBlankFrame(w);  // 8
  Canvas mark(358, 44);
  mark.round_frame(1, 1, 357, 43, 6, 2.5f, Hex(0xFFE070));
  Add(w, mark);  // 9
  Save("interface/draft", w);
}

// ---- interface\hospital ------------------------------------------------------------------------

void Hospital() {
  Writer w(1, 24);
  Canvas c = Room("醫 館", 0x3A4A3A, 3);
  VisitorCorner(c);
  // The doctor behind his counter before the cabinets of herb drawers; his bubble goes at (305, 53).
  for (float x0 : {14.0f, 262.0f}) {
    c.round_rect(x0, 92, x0 + 112, 300, 4, Hex(0x4A2E1C));
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 3; ++col) {
        const float x = x0 + 6 + 35.0f * col, y = 98 + 33.0f * row;
        c.round_rect(x, y, x + 31, y + 29, 2, Hex(0x6A4426));
        c.round_frame(x, y, x + 31, y + 29, 2, 1, Hex(0x3A2010));
        c.fill_rect(x + 9, y + 5, x + 22, y + 13, kPaper);
        c.disc(x + 15.5f, y + 20, 2.4f, kGold);
      }
  }
  c.line(230, 40, 230, 70, 1.5f, kInk);  // a gourd of remedies on a cord
  c.ellipse(230, 84, 11, 13, Hex(0xC89A3A));
  c.ellipse(230, 108, 16, 18, Hex(0xC89A3A));
  c.fill_rect(222, 94, 238, 97, Hex(0xC8342A));
  const Person doctor{0xF0CCA4, 0x9A9A9A, 0xE4E0D2, 0x3A6A5A, 1, 2, 23};
  DrawPerson(c, doctor, 180, 86, 1.5f, 306);
  c.fill_rect(0, 300, 384, 330, Hex(0x5A3A22));
  c.fill_rect(0, 300, 384, 305, Hex(0x7A5632));
  c.fill_rect(0, 330, 384, 336, Hex(0x2A1610));
  c.ellipse(290, 294, 22, 8, Hex(0x8A8A8A));  // a mortar and its pestle
  c.fill_rect(270, 282, 310, 296, Hex(0x9A9A9A));
  c.ellipse(290, 282, 20, 6, Hex(0x5A5A5A));
  c.line(296, 282, 312, 256, 4, Hex(0x7A7A7A));
  c.ellipse(100, 296, 18, 6, Hex(0xF3E6C4));  // a bowl of medicine
  c.ellipse(100, 294, 13, 3.5f, Hex(0x5A3A1A));
  Hands(c, doctor, 180, 304, 1.5f);
  Panel(c, 396, 206, 790, 540, 31);
  for (auto [text, x] : {std::pair{"姓名", 418.0f}, {"位置", 478.0f}, {"體力", 520.0f}, {"武", 598.0f}, {"智", 632.0f},
                         {"步", 668.0f}, {"弓", 700.0f}, {"騎", 732.0f}})
    Label(c, text, x, 226, 13);
  Well(c, 406, 228, 760, 530);
  Panel(c, 40, 360, 360, 540, 32);
  Label(c, "醫治", 90, 450);
  Label(c, "贖回", 228, 450);
  Label(c, "價格", 110, 520);
  Label(c, "價格", 245, 520);
  c.wrapped_text("選一名武將：傷者可醫治，陣亡或被俘者可贖回。", 60, 476, 290, 20, "uming", 13, kPaper);
  ButtonFace(c, 353, 562, 96, 32, "離開", 0);
  Preview("hospital", c);
  Add(w, c);
  AddButton(w, 96, 32, "離開");  // 1-2
  art::AddBlankFrame(w);         // 3
  AddButton(w, 100, 40, "醫治");  // 4-5
  // 6: the service button's face before it is pointed at (the same plate for healing and for
  // redeeming, the service's name is written under it): it says what a click does.
  Canvas area(100, 40);
  ButtonFace(area, 0, 0, 100, 40, "辦理", 0);
  Add(w, area);
  AddButton(w, 100, 40, "贖回");  // 7-8
  for (uint32_t tint : {0x2A3A2Au, 0x4A2A2Au}) {
    Canvas row(349, 28);
    row.round_rect(0, 0, 349, 28, 3, Hex(tint));
    row.round_frame(0, 0, 349, 28, 3, 1, Hex(0xB8862E, 0.5f));
    Add(w, row);  // 9 own patient, 10 redeemable
  }
  Pad(w, 15);
  Canvas thumb(14, 14);
  thumb.round_rect(0, 0, 14, 14, 4, kDeepGold);
  thumb.round_frame(0, 0, 14, 14, 4, 1, kGold);
  Add(w, thumb);  // 15
  art::AddBlankFrame(w);  // 16
  Canvas mark(357, 36);
  mark.round_frame(1, 1, 356, 35, 5, 2.5f, Hex(0xFFE070));
  Add(w, mark);  // 17
  Save("interface/hospital", w);
}

// ---- interface\hotel and interface\hotelleft ---------------------------------------------------

void HotelMenu() {
  Writer w(1, 24);
  for (int lit = 0; lit < 3; ++lit) {
    Canvas c = Room("客 棧", 0x5A3A2A, 4);
    // The host behind his counter between the two boards, wine jars on the shelf behind him.
    c.fill_rect(290, 150, 522, 156, Hex(0x4A2A18));
    for (int k = 0; k < 4; ++k) {
      const float x = 312 + 56.0f * k;
      c.ellipse(x, 126, 17, 22, Hex(0x6A3A22));
      c.fill_rect(x - 9, 100, x + 9, 108, Hex(0x4A2414));
      c.round_rect(x - 10, 118, x + 10, 136, 2, Hex(0xC8342A));
      c.text("酒", x - 7, 133, "ukai", 14, kPaper);
    }
    const Person host{0xF2CFA8, 0x2A1E16, 0x7A4A26, 0xE8DCC0, 2, 0, 25};
    DrawPerson(c, host, 406, 132, 1.25f, 334);
    c.round_rect(286, 326, 526, 372, 4, Hex(0x5A3A22));
    c.fill_rect(286, 326, 526, 332, Hex(0x8A6238));
    c.ellipse(470, 320, 16, 12, Hex(0x3A5A6A));  // a teapot and two cups
    c.line(484, 316, 496, 308, 3, Hex(0x3A5A6A));
    c.ellipse(470, 308, 6, 3, Hex(0x2A4A5A));
    for (float x : {340.0f, 362.0f}) c.round_rect(x, 316, x + 14, 326, 2, Hex(0xF3E6C4));
    Hands(c, host, 406, 330, 1.25f);
    for (int side = 0; side < 2; ++side) {
      const float x0 = side == 0 ? 74 : 540, x1 = side == 0 ? 272 : 724, cx = (x0 + x1) / 2;
      const bool on = lit == side + 1;
      // A lacquered board in a carved frame, its title read downwards, an emblem beneath.
      c.round_rect(x0, 80, x1, 518, 8, on ? Hex(0x8A5A2A) : Hex(0x4A2E1C));
      for (int y = 86; y < 512; ++y)
        for (int x = static_cast<int>(x0) + 6; x < static_cast<int>(x1) - 6; ++x)
          c.blend(x, y, Hex(0x000000), 0.18f * art::Noise(x / 4.0f, y / 40.0f, 40 + side));
      c.round_frame(x0, 80, x1, 518, 8, on ? 3 : 2, on ? Hex(0xFFE070) : kDeepGold);
      c.round_frame(x0 + 9, 89, x1 - 9, 509, 6, 1, Hex(0xF2CF6B, on ? 0.8f : 0.45f));
      for (float fx : {x0 + 18, x1 - 18})
        for (float fy : {98.0f, 500.0f}) c.disc(fx, fy, 4, on ? Hex(0xFFE070) : kDeepGold);
      c.round_rect(cx - 44, 104, cx + 44, 128, 4, kLacquer);
      c.round_frame(cx - 44, 104, cx + 44, 128, 4, 1.5f, kGold);
      Centred(c, side == 0 ? "聘請" : "隊伍", cx, 123, "ukai", 18, kGold);
      c.vertical_text(side == 0 ? "招募武將" : "整編隊伍", cx, 160, "ukai", 40, 52, on ? Hex(0xFFF4D0) : kPaper);
      const Rgba mark = on ? Hex(0xFFE070) : Hex(0xD8B060);
      if (side == 0) {  // two crossed swords
        c.line(cx - 34, 470, cx + 34, 402, 4, mark);
        c.line(cx + 34, 470, cx - 34, 402, 4, mark);
        c.line(cx - 38, 454, cx - 18, 474, 3, mark);
        c.line(cx + 38, 454, cx + 18, 474, 3, mark);
      } else {  // three banners on their poles
        for (int k = -1; k <= 1; ++k) {
          const float px = cx + 26.0f * k;
          c.line(px, 398, px, 478, 3, mark);
          c.polygon({px, 400, px + 22, 408, px, 420}, k == 0 ? Hex(0xC8342A) : mark);
        }
      }
    }
    c.wrapped_text("往來的豪傑在此歇腳，花錢就能請他們同行。", 300, 410, 212, 26, "uming", 17, kPaper);
    ButtonFace(c, 353, 554, 96, 34, "離開", 0);
    if (lit == 0) Preview("hotel", c);
    Add(w, c);
  }
  AddButton(w, 96, 34, "離開");  // 3-4
  Save("interface/hotel", w);
}

void HotelHire() {
  Writer w(1, 24);
  // The guests' cards cover the middle of the top (the upper right one from x 400, y 40), so the
  // sign hangs above the upper left card.
  Canvas c = Room("客 棧", 0x4A3426, 5, 202);
  c.round_rect(563, 13, 790, 40, 6, Hex(0x0E0806));
  ButtonFace(c, 420, 552, 96, 34, "整編", 0);
  ButtonFace(c, 521, 552, 96, 34, "選單", 0);
  ButtonFace(c, 671, 552, 96, 34, "離開", 0);
  Preview("hotelleft", c);
  Add(w, c);                     // 0
  AddButton(w, 96, 34, "離開");  // 1-2
  AddButton(w, 96, 34, "整編");  // 3-4
  AddButton(w, 96, 34, "選單");  // 5-6
  AddButton(w, 90, 30, "聘請", 18);  // 7-8
  Canvas exp(100, 6);
  exp.vertical_gradient(0, 6, Hex(0x9CD0FF), Hex(0x3A78C8));
  Add(w, exp);  // 9
  Canvas hp(100, 6);
  hp.vertical_gradient(0, 6, Hex(0x9CF0A0), Hex(0x2E8A3A));
  Add(w, hp);  // 10
  Canvas panel(380, 245);
  Panel(panel, 0, 0, 380, 245, 7);
  panel.round_rect(56, 38, 156, 162, 4, kWell);
  Label(panel, "等級", 210, 58, 13);
  Label(panel, "經驗", 165, 68, 12);
  Well(panel, 200, 59, 304, 69);
  Label(panel, "體力", 165, 84, 13);
  panel.text("/", 256, 84, "uming", 13, kLabel);
  Well(panel, 200, 85, 304, 95);
  Label(panel, "武", 178, 115, 13);
  Label(panel, "智", 235, 115, 13);
  Label(panel, "步", 178, 141, 13);
  Label(panel, "弓", 235, 141, 13);
  Label(panel, "騎", 292, 141, 13);
  Label(panel, "聘金", 228, 178, 13);
  ButtonFace(panel, 147, 210, 90, 30, "聘請", 0, 18);
  Add(w, panel);  // 11
  Canvas plate(230, 28);
  plate.round_rect(0, 0, 230, 28, 6, kLacquer);
  plate.round_frame(0, 0, 230, 28, 6, 1.5f, kGold);
  plate.text("現金", 10, 20, "ukai", 15, kGold);
  Add(w, plate);  // 12
  Add(w, Button(90, 30, "聘請", 3, 18));  // 13: the hire button of a guest the purse cannot pay for
  Save("interface/hotelleft", w);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: venue_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  Bank();
  Draft();
  Hospital();
  HotelMenu();
  HotelHire();
  return 0;
}
