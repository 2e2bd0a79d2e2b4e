// Draws the pictures of the screens that close a stage or a month: the ranking panel and its talk
// bubbles, the defeat and victory banners of every master, the story stage score and the score
// board. Frame numbers and positions follow the screens that draw them.
// Usage: end_art GAME_DIR
#include <cmath>
#include <cstdio>
#include <string>

#include "content/art/canvas.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kNight = Hex(0x141A2E), kDusk = Hex(0x2A2346);
// The masters' own colours (the board's flags and emblems use the same ones for 0-7).
const uint32_t kOwnerColours[16] = {0xE08A1E, 0x2E8C7E, 0xB23A2E, 0x5460B8, 0x8A5A2E, 0x3C8C3C, 0xC8502A, 0xB05A9A,
                                    0x4A8AB0, 0x9A8A2E, 0x6A4AA0, 0x2E6A5A, 0x8C3A5A, 0x5A7A2E, 0x7A5A8C, 0x3A5A8C};

void Add(picset::PicsetWriter& w, const Canvas& c, int dx = 0, int dy = 0) { art::AddFrame(w, c, dx, dy); }
void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }

float Centred(Canvas& c, const std::string& s, float cx, float baseline, const char* font, float size, Rgba col) {
  const float w = c.text_width(s, font, size);
  return c.text(s, cx - w / 2, baseline, font, size, col);
}

void OutlinedCentred(Canvas& c, const std::string& s, float cx, float baseline, const char* font, float size,
                     Rgba fill, Rgba outline) {
  const float w = c.text_width(s, font, size);
  c.outlined_text(s, cx - w / 2, baseline, font, size, fill, outline, 2);
}

// A night sky with lanterns: the common ground of the full-screen panels. A faint grain keeps
// the gradient from banding in 15-bit colour.
void NightGround(Canvas& c, int seed) {
  c.vertical_gradient(0, c.height(), kNight, kDusk);
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      c.blend(x, y, art::Hash(x, y, seed) < 0.5f ? Hex(0) : Hex(0xFFFFFF), 0.02f);
  for (int i = 0; i < 60; ++i) {
    const float x = art::Hash(i, 1, seed) * c.width(), y = art::Hash(i, 2, seed) * c.height() * 0.6f;
    c.disc(x, y, 0.6f + art::Hash(i, 3, seed), Hex(0xFFF4D0, 0.5f + 0.4f * art::Hash(i, 4, seed)));
  }
  for (int i = 0; i < 9; ++i) {
    const float x = 40 + i * 92 + 20 * art::Hash(i, 5, seed), y = 30 + 30 * art::Hash(i, 6, seed);
    c.glow(x, y + 10, 26, Hex(0xFF9A3A, 0.35f));
    c.line(x, y - 14, x, y, 1, Hex(0x3A2A1A));
    c.ellipse(x, y + 10, 9, 12, Hex(0xD8442A));
    c.line(x - 7, y + 2, x + 7, y + 2, 1.5f, kDeepGold);
    c.line(x - 7, y + 18, x + 7, y + 18, 1.5f, kDeepGold);
  }
}

// A lacquered button face with its label, for the hover (pressed: darker and one pixel lower).
Canvas Button(const std::string& label, int w, int h, bool pressed) {
  Canvas c(w, h);
  const float d = pressed ? 1.0f : 0.0f;
  c.round_rect(0, d, w, h, 8, pressed ? art::Mix(kLacquer, Hex(0), 0.3f) : art::Mix(kLacquer, kGold, 0.15f));
  c.round_frame(1, 1 + d, w - 1, h - 1, 8, 2, pressed ? kDeepGold : kGold);
  OutlinedCentred(c, label, w / 2.0f, h / 2.0f + 8 + d, "ukai", 22, kPaper, kInk);
  return c;
}

// The button's resting look, part of the screen's background (the button's own frames are its
// hover and pressed looks).
void ButtonFace(Canvas& c, const std::string& label, float x, float y, int w, int h) {
  c.draw(Button(label, w, h, false), static_cast<int>(x), static_cast<int>(y));
  c.round_rect(x, y, x + w, y + h, 8, Hex(0x000000, 0.25f));
}

// A framed dark plate.
void Plate(Canvas& c, float x0, float y0, float x1, float y1, float alpha = 0.78f) {
  c.round_rect(x0, y0, x1, y1, 10, Hex(0x0E0A08, alpha));
  c.round_frame(x0, y0, x1, y1, 10, 2, kDeepGold);
  c.round_frame(x0 + 4, y0 + 4, x1 - 4, y1 - 4, 7, 1, Hex(0xF2CF6B, 0.5f));
}

// ---- interface\month: the ranking panel --------------------------------------------------------

void Month() {
  picset::PicsetWriter w(1, 24);
  {  // 0: the panel; columns c = 0..3 at x = 197 + 168 c
    Canvas c(800, 600);
    NightGround(c, 11);
    OutlinedCentred(c, "月結排行", 400, 66, "ukai", 40, kGold, kInk);
    const char* labels[] = {"本期收入", "名聲", "武將", "兵力", "資產", "城池"};
    const float ys[] = {308, 343, 373, 403, 433, 463};
    for (int col = 0; col < 4; ++col) {
      const float x = 197 + 168 * col;
      Plate(c, x - 140, 80, x + 26, 530);
      c.round_rect(x - 98, 160, x - 80, 270, 4, Hex(0x000000, 0.45f));  // the bar's well
      c.round_frame(x - 79, 146, x + 27, 276, 6, 2, kDeepGold);             // the face's frame
      for (int r = 0; r < 6; ++r) c.line(x - 132, ys[r] + 19, x + 18, ys[r] + 19, 1, Hex(0xB8862E, 0.35f));
      c.round_rect(x - 132, 498, x + 18, 526, 6, Hex(0x7A1D1D, 0.7f));
    }
    // Row names in the left margin.
    for (int r = 0; r < 6; ++r) {
      const std::string& s = labels[r];
      c.text(s, 8, ys[r] + 15, "ukai", r == 0 ? 11 : 15, kPaper);
    }
    c.text("總分", 10, 521, "ukai", 17, kGold);
    ButtonFace(c, "確定", 352, 553, 96, 38);
    Add(w, c);
  }
  Add(w, Button("確定", 96, 38, false));  // 1: button hover
  Add(w, Button("確定", 96, 38, true));   // 2: button pressed
  for (int k = 0; k < 2; ++k) {  // 3: the leader's bar, 4: the others'
    Canvas c(14, 104);
    const Rgba top = k == 0 ? Hex(0xFFE98A) : Hex(0x8AC8FF), bottom = k == 0 ? Hex(0xC0761E) : Hex(0x2A4C9A);
    for (int y = 0; y < 104; ++y) c.fill_rect(1, y, 13, y + 1, art::Mix(top, bottom, y / 103.0f));
    c.round_frame(0, 0, 14, 104, 3, 1, Hex(0xFFFFFF, 0.6f));
    Add(w, c);
  }
  const char* places[] = {"第一名", "第二名", "第三名", "第四名"};
  for (int k = 0; k < 4; ++k) {  // 5-8: the column headers
    Canvas c(150, 56);
    c.round_rect(2, 2, 148, 54, 10, k == 0 ? art::Mix(kLacquer, kGold, 0.35f) : kLacquer);
    c.round_frame(2, 2, 148, 54, 10, 2, kGold);
    if (k == 0) c.glow(75, 28, 60, Hex(0xFFE080, 0.35f));
    OutlinedCentred(c, places[k], 75, 39, "ukai", 26, k == 0 ? Hex(0xFFF0B0) : kPaper, kInk);
    Add(w, c);
  }
  const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (int d = 0; d < 10; ++d) {  // 9-18: digits 11 px apart
    Canvas c(11, 17);
    OutlinedCentred(c, digits[d], 5.5f, 14, "zenhei", 15, Hex(0xFFF2C8), kInk);
    Add(w, c);
  }
  Save("interface/month", w);
}

// ---- interface\talkbubble ----------------------------------------------------------------------

void TalkBubble() {
  picset::PicsetWriter w(1, 24);
  for (int k = 0; k < 2; ++k) {  // 0: the tail down on the left, 1: down on the right
    Canvas c(222, 124);
    const float tx = k == 0 ? 40 : 182;
    c.polygon({tx - 14, 92, tx + 14, 92, tx + (k == 0 ? -10 : 10), 122}, Hex(0xFFF8E4));
    c.round_rect(2, 2, 220, 96, 16, Hex(0xFFF8E4));
    c.round_frame(2, 2, 220, 96, 16, 2, Hex(0x8A6A3A));
    c.line(tx - 14, 95, tx + (k == 0 ? -10 : 10), 121, 2, Hex(0x8A6A3A));
    c.line(tx + 14, 95, tx + (k == 0 ? -10 : 10), 121, 2, Hex(0x8A6A3A));
    Add(w, c);
  }
  Save("interface/talkbubble", w);
}

// ---- interface\masterdead and interface\masterwin ----------------------------------------------

// Frames 8 m .. 8 m + 7 of master m: a banner that unrolls over the board in seven steps, then the
// whole banner with room for the message at (210, 293), 16 characters a line, 24 pixels a line.
void Banners(bool victory) {
  picset::PicsetWriter w(1, 24);
  constexpr int kLeft = 170, kTop = 150, kW = 460, kH = 260;
  for (int m = 0; m < 16; ++m) {
    const Rgba own = Hex(kOwnerColours[m]);
    for (int f = 0; f < 8; ++f) {
      const float t = (f + 1) / 8.0f;
      const int h = std::max(24, static_cast<int>(kH * t));
      Canvas c(kW, h);
      const Rgba cloth = victory ? art::Mix(kLacquer, own, 0.25f) : art::Mix(Hex(0x2A2A30), own, 0.15f);
      c.round_rect(10, 0, kW - 10, h, 12, cloth);
      if (victory) c.glow(kW / 2.0f, h / 2.0f, kW * 0.45f * t, Hex(0xFFD860, 0.35f));
      c.round_frame(14, 4, kW - 14, h - 4, 10, 2, victory ? kGold : Hex(0x9A9AA8));
      // The rollers at both ends of the banner.
      c.round_rect(0, 0, kW, 12, 6, Hex(0x6A4426));
      c.round_rect(0, h - 12, kW, h, 6, Hex(0x6A4426));
      if (f >= 3) {
        const float a = std::min(1.0f, (f - 2) / 4.0f);
        const std::string title = victory ? "勝利" : "敗退";
        const Rgba ink = victory ? Hex(0xFFE98A, a) : Hex(0xE0E0F0, a);
        OutlinedCentred(c, title, kW / 2.0f, 92, "ukai", 64, ink, Hex(0x000000, a));
        c.disc(kW / 2.0f - 110, 64, 16, Hex(kOwnerColours[m], a));
        c.disc(kW / 2.0f + 110, 64, 16, Hex(kOwnerColours[m], a));
      }
      if (f == 7) {
        // The message paper: the text starts at (210, 293) on the screen.
        const float px = 210 - kLeft - 14, py = 293 - kTop - 30;
        c.round_rect(px, py, px + 414, py + 92, 8, victory ? Hex(0xFFF4D4, 0.92f) : Hex(0xE8E8EC, 0.92f));
        c.round_frame(px, py, px + 414, py + 92, 8, 1, victory ? kDeepGold : Hex(0x6A6A72));
      }
      Add(w, c, kLeft, kTop + (kH - h) / 2);
    }
  }
  Save(victory ? "interface/masterwin" : "interface/masterdead", w);
}

// ---- interface\storyscore ----------------------------------------------------------------------

void StoryScore() {
  picset::PicsetWriter w(1, 24);
  {  // 0: the panel at (237, 56); positions below are screen positions minus the panel's
    constexpr int kX = 237, kY = 56;
    Canvas c(330, 452);
    c.round_rect(0, 0, 330, 452, 16, Hex(0x1E1812, 0.94f));
    c.round_frame(2, 2, 328, 450, 14, 3, kGold);
    c.round_frame(9, 9, 321, 443, 10, 1, Hex(0xF2CF6B, 0.5f));
    OutlinedCentred(c, "關卡成績", 165, 52, "ukai", 32, kGold, kInk);
    c.text("關卡", 425 - kX - 40, 142 - kY + 13, "ukai", 15, kPaper);
    c.round_rect(425 - kX, 137 - kY, 565 - kX - 6, 160 - kY, 5, Hex(0x000000, 0.45f));
    c.round_frame(301 - kX, 184 - kY, 407 - kX, 314 - kY, 6, 2, kDeepGold);  // portrait frame
    const char* labels[] = {"名聲", "武將", "兵力", "金錢", "城池"};
    for (int k = 0; k < 5; ++k) {
      const float y = 199 + 30 * k - kY;
      c.round_rect(418 - kX, y - 3, 526 - kX, y + 18, 4, Hex(0x000000, 0.4f));
      c.text(labels[k], 420 - kX, y + 13, "ukai", 14, kPaper);
    }
    c.round_rect(300 - kX, 354 - kY, 459 - kX, 376 - kY, 4, Hex(0x000000, 0.4f));
    c.text("經過天數", 306 - kX, 369 - kY, "ukai", 15, kPaper);
    c.round_rect(300 - kX, 390 - kY, 489 - kX, 416 - kY, 5, Hex(0x7A1D1D, 0.8f));
    c.text("本關得分", 306 - kX, 409 - kY, "ukai", 17, kGold);
    ButtonFace(c, "確定", 371 - kX, 461 - kY, 88, 36);
    Add(w, c);
  }
  Add(w, Button("確定", 88, 36, false));
  Add(w, Button("確定", 88, 36, true));
  Save("interface/storyscore", w);
}

// ---- interface\board: the score board ----------------------------------------------------------

void ScoreBoardPictures() {
  picset::PicsetWriter w(1, 24);
  {  // 0: the background; the two tables of 250 x 279 lie at (140, 233) and (416, 233)
    Canvas c(800, 600);
    NightGround(c, 23);
    OutlinedCentred(c, "英雄榜", 400, 96, "ukai", 56, kGold, kInk);
    Centred(c, "燈路上留名的十位豪傑", 400, 130, "ukai", 18, kPaper);
    const struct {
      int x;
      const char* title;
      const char* c1;
      const char* c2;
    } tables[2] = {{140, "劇情模式", "主公", "天數"}, {416, "自由模式", "主公", "地圖"}};
    for (const auto& t : tables) {
      Plate(c, t.x - 12, 168, t.x + 262, 524, 0.85f);
      OutlinedCentred(c, t.title, t.x + 125, 196, "ukai", 22, kGold, kInk);
      c.text(t.c1, t.x + 40, 224, "ukai", 14, Hex(0xF3E6C4, 0.8f));
      c.text(t.c2, t.x + (t.x == 140 ? 112 : 126), 224, "ukai", 14, Hex(0xF3E6C4, 0.8f));
      c.text("分數", t.x + 206, 224, "ukai", 14, Hex(0xF3E6C4, 0.8f));
      for (int i = 0; i < 10; ++i) {
        const float y = 233 + 28 * i;
        if (i % 2 == 0) c.fill_rect(t.x, y, t.x + 250, y + 27, Hex(0xFFFFFF, 0.06f));
        Centred(c, std::to_string(i + 1), t.x + 18, y + 19, "zenhei", 14, i < 3 ? kGold : Hex(0xC8B890));
      }
    }
    ButtonFace(c, "確定", 353, 532, 94, 38);
    Add(w, c);
  }
  Add(w, Button("確定", 94, 38, false));
  Add(w, Button("確定", 94, 38, true));
  Save("interface/board", w);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: end_art GAME_DIR\n");
    return 2;
  }
  GameDir = argv[1];
  Month();
  TalkBubble();
  Banners(false);
  Banners(true);
  StoryScore();
  ScoreBoardPictures();
  return 0;
}
