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

// ---- interface\bank ----------------------------------------------------------------------------

void Bank() {
  Writer w(1, 24);
  Canvas c = Room("錢 莊", 0x5A3A22, 1);
  // The counter with the clerk, the bubble goes at (333, 138).
  c.fill_rect(0, 300, 800, 330, Hex(0x6A4426));
  c.fill_rect(0, 330, 800, 336, Hex(0x2A1610));
  c.ellipse(240, 250, 46, 56, Hex(0x2E4A6A));
  c.disc(240, 180, 30, Hex(0xF2CFA8));
  c.fill_rect(214, 150, 266, 166, Hex(0x22222A));
  Panel(c, 240, 340, 560, 480, 11);
  Label(c, "利率", 392, 365);
  Label(c, "%", 470, 365);
  Well(c, 285, 390, 522, 402);
  Label(c, "現金", 258, 432);
  Label(c, "存款", 470, 432);
  Well(c, 250, 438, 324, 458);
  Well(c, 465, 438, 539, 458);
  Label(c, "← 提款          存款 →", 300, 424, 13);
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
  // The doctor behind the counter; the bubble goes at (305, 53).
  c.ellipse(180, 250, 50, 60, Hex(0xE8E0D0));
  c.disc(180, 176, 30, Hex(0xF2CFA8));
  c.fill_rect(154, 146, 206, 160, Hex(0x3A3A46));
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
  c.wrapped_text("選一名武將：受傷的可醫治，陣亡或被俘的可贖回。", 60, 476, 290, 20, "uming", 13, kPaper);
  ButtonFace(c, 353, 562, 96, 32, "離開", 0);
  Preview("hospital", c);
  Add(w, c);
  AddButton(w, 96, 32, "離開");  // 1-2
  art::AddBlankFrame(w);         // 3
  AddButton(w, 100, 40, "醫治");  // 4-5
  Canvas area(100, 40);
  ButtonFace(area, 0, 0, 100, 40, "", 0);
  Add(w, area);  // 6: the service button's plate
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
    for (int side = 0; side < 2; ++side) {
      const float x0 = side == 0 ? 74 : 540, x1 = side == 0 ? 272 : 724;
      const bool on = lit == side + 1;
      c.round_rect(x0, 80, x1, 518, 8, on ? Hex(0x8A5A2A) : Hex(0x4A2E1C));
      c.round_frame(x0, 80, x1, 518, 8, on ? 3 : 2, on ? Hex(0xFFE070) : kDeepGold);
      c.vertical_text(side == 0 ? "招募武將" : "整編隊伍", (x0 + x1) / 2, 170, "ukai", 40, 52,
                      on ? Hex(0xFFF4D0) : kPaper);
    }
    c.wrapped_text("往來的豪傑在此歇腳，花錢就能請他們同行。", 300, 300, 200, 26, "uming", 17, kPaper);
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
