// Draws the pictures the battles' shared screens load: the level-up panel ("interface\manlevelup"),
// the watch panel ("interface\fightwait"), the three result panels ("interface\citywarresult",
// "fieldresult", "sfresult"), the contested city's picture ("city\warname000"-"012") and the duel
// choice screens of all three battles ("interface\sfselect", "acselect", "fieldselect").
// Usage: battle_art GAME_DIR TEXT_DIR [PREVIEW_DIR]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/art/canvas.h"
#include "content/art/masters.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, TextDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kWood = Hex(0x3A2418), kDim = Hex(0xC8B48A);

constexpr int kMasterLooks = 16;

void Preview(const std::string& name, const Canvas& c) {
  if (PreviewDir.empty()) return;
  A_SURFACE s;
  c.to_surface(&s);
  s.save_tga((PreviewDir + "/" + name + ".tga").c_str());
  s.free();
}

uint32_t MasterColour(int m) { return m < 12 ? art::kMasters[m].colour : 0x707070; }
const char* MasterName(int m) { return m < 12 ? art::kMasters[m].name : "無名"; }
const char* MasterEmblem(int m) { return m < 12 ? art::kMasters[m].emblem : "無"; }

// A wooden board with a grain, a gold rim and an inner line: the house panel.
void WoodPanel(Canvas& c, float x0, float y0, float x1, float y1, int seed) {
  c.round_rect(x0 + 4, y0 + 6, x1 + 4, y1 + 6, 14, Hex(0x000000, 0.45f));
  c.round_rect(x0, y0, x1, y1, 12, kWood);
  for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
      if (x < 0 || y < 0 || x >= c.width() || y >= c.height() || c.at(x, y).a <= 0) continue;
      const float n = art::Noise(x * 0.02f, y * 0.3f, seed) * 0.12f;
      Rgba& p = c.at(x, y);
      p.r = std::min(1.0f, p.r + n);
      p.g = std::min(1.0f, p.g + n * 0.7f);
      p.b = std::min(1.0f, p.b + n * 0.4f);
    }
  c.round_frame(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 11, 3, kDeepGold);
  c.round_frame(x0 + 8, y0 + 8, x1 - 8, y1 - 8, 8, 1, Hex(0xC89A4A, 0.6f));
}

// A dark recessed box.
void Well(Canvas& c, float x0, float y0, float x1, float y1) {
  c.round_rect(x0, y0, x1, y1, 4, Hex(0x140C08, 0.78f));
  c.round_frame(x0, y0, x1, y1, 4, 1.5f, Hex(0x8A6A3A, 0.9f));
}

void Label(Canvas& c, const char* text, float x, float baseline, float size = 14) {
  c.text(text, x, baseline, "ukai", size, kGold);
}
void Centred(Canvas& c, const std::string& text, float cx, float baseline, const char* font, float size, Rgba fill,
             float outline = 2) {
  const float w = c.text_width(text, font, size);
  c.outlined_text(text, cx - w / 2, baseline, font, size, fill, kInk, outline);
}

// A title ribbon of lacquer across the top of a panel.
void Ribbon(Canvas& c, float cx, float y, float w, const char* title) {
  c.polygon({cx - w / 2 - 18, y + 4, cx - w / 2, y + 4, cx - w / 2, y + 40, cx - w / 2 - 18, y + 40, cx - w / 2 - 8, y + 22},
            Hex(0x5A1212));
  c.polygon({cx + w / 2 + 18, y + 4, cx + w / 2, y + 4, cx + w / 2, y + 40, cx + w / 2 + 18, y + 40, cx + w / 2 + 8, y + 22},
            Hex(0x5A1212));
  c.round_rect(cx - w / 2, y, cx + w / 2, y + 36, 6, kLacquer);
  c.round_frame(cx - w / 2 + 2, y + 2, cx + w / 2 - 2, y + 34, 5, 1.5f, kGold);
  Centred(c, title, cx, y + 28, "ukai", 24, kPaper);
}

// A button face; look 0 plain, 1 pressed.
Canvas Button(const char* text, int w, int h, int look) {
  Canvas c(w, h);
  const Rgba face = look ? Hex(0x5A1410) : kLacquer;
  c.round_rect(0, 0, w - 1, h - 1, 7, face);
  c.round_frame(1, 1 + look, w - 2, h - 2, 6, 2, look ? kDeepGold : kGold);
  if (!look) c.glow(w / 2.0f, h / 2.0f, w * 0.4f, Hex(0xFFD080, 0.18f));
  Centred(c, text, w / 2.0f, h / 2.0f + 8 + look, "ukai", 20, kPaper);
  return c;
}

// A small right-pointing arrow between an old and a new figure.
void Arrow(Canvas& c, float x0, float x1, float y) {
  c.line(x0, y, x1 - 5, y, 2, kGold);
  c.polygon({x1 - 7, y - 5, x1, y, x1 - 7, y + 5}, kGold);
}

// ---- interface\manlevelup ---------------------------------------------------------------------------
// Panel at (148, 80) on the screen; the figures' sheet covers its area (28, 86)-(444, 266); the OK
// button is at (205, 307) in the panel.

constexpr int kLevelW = 504, kLevelH = 356;

Canvas LevelUpPanel() {
  Canvas c(kLevelW + 6, kLevelH + 8);
  WoodPanel(c, 0, 0, kLevelW - 1, kLevelH - 1, 31);
  c.glow(kLevelW / 2.0f, 40, 180, Hex(0xFFD27A, 0.18f));
  Ribbon(c, kLevelW / 2.0f, 26, 170, "升級");
  for (int i = 0; i < 5; ++i) c.disc(110 + 71 * i, 74, 2, Hex(0xF2CF6B, 0.7f));
  const float sx = 28, sy = 86;  // the sheet's corner
  // Portrait frame and name plate.
  Well(c, sx + 29, sy + 21, sx + 137, sy + 153);
  c.round_frame(sx + 33, sy + 25, sx + 133, sy + 149, 3, 1, kDeepGold);
  Well(c, sx + 24, sy + 155, sx + 142, sy + 178);
  // Middle column: level, max HP, force, intelligence.
  const char* rows[4] = {"等級", "體力", "武力", "智力"};
  Well(c, sx + 144, sy + 30, sx + 276, sy + 170);
  for (int r = 0; r < 4; ++r) {
    const float y = sy + 42 + 36 * r;
    Label(c, rows[r], sx + 150, y + 13);
    Arrow(c, sx + 219, sx + 240, y + 7);
    if (r < 3) c.line(sx + 150, y + 24, sx + 270, y + 24, 1, Hex(0x6A5030, 0.6f));
  }
  // Right column: the special skill, then the three troop skills.
  Well(c, sx + 282, sy + 30, sx + 410, sy + 170);
  Label(c, "特技", sx + 290, sy + 40 + 13);
  const char* troops[3] = {"步兵", "騎兵", "弓兵"};
  for (int k = 0; k < 3; ++k) {
    const float y = sy + 78 + 36 * k;
    Label(c, troops[k], sx + 286, y + 13);
    Arrow(c, sx + 346, sx + 370, y + 7);
    c.line(sx + 288, y - 12, sx + 404, y - 12, 1, Hex(0x6A5030, 0.6f));
  }
  c.dither_gradients();
  return c;
}

void ManLevelUp() {
  picset::PicsetWriter w(1, 24);
  const Canvas panel = LevelUpPanel();
  art::AddFrame(w, panel);
  const Canvas ok = Button("確定", 96, 34, 0), pressed = Button("確定", 96, 34, 1);
  art::AddFrame(w, ok, 0, 0);
  art::AddFrame(w, pressed, 0, 0);
  art::SaveSet(GameDir, "interface/manlevelup", w);
  Canvas p = panel;
  p.draw(ok, 205, 307);
  Preview("manlevelup", p);
}

// ---- interface\fightwait ------------------------------------------------------------------------------
// Panels at (242, 198): names at (45 + 145 i, 41), values at (93 + 145 i, 68), duel HP bars at (22, 77)
// and ending at (167 + 120, 77) in the panel.

constexpr int kWaitW = 316, kWaitH = 112;

Canvas WaitPanel(const char* title) {
  Canvas c(kWaitW + 6, kWaitH + 8);
  WoodPanel(c, 0, 0, kWaitW - 1, kWaitH - 1, 17);
  c.round_rect(90, -2, 226, 24, 6, kLacquer);
  c.round_frame(92, 0, 224, 22, 5, 1, kGold);
  Centred(c, title, 158, 18, "ukai", 16, kPaper, 1.5f);
  Well(c, 16, 32, 150, 98);
  Well(c, 166, 32, 300, 98);
  Centred(c, "對", 158, 72, "ukai", 18, kGold, 1.5f);
  c.dither_gradients();
  return c;
}

Canvas Digit(int d, int w, int h, float size, Rgba fill) {
  Canvas c(w, h);
  Centred(c, std::to_string(d), w / 2.0f, h * 0.5f + size * 0.36f, "zenhei", size, fill, 1.5f);
  return c;
}

void FightWait() {
  picset::PicsetWriter w(1, 24);
  const Canvas duel = WaitPanel("單挑觀戰"), field = WaitPanel("野戰觀戰"), siege = WaitPanel("攻城觀戰");
  art::AddFrame(w, duel);
  art::AddFrame(w, field);
  art::AddFrame(w, siege);
  Canvas bar(120, 10);
  bar.round_rect(0, 0, 119, 9, 3, Hex(0xD83A2A));
  bar.fill_rect(2, 1, 118, 4, Hex(0xFF9A7A));
  art::AddFrame(w, bar);
  for (int d = 0; d < 10; ++d) art::AddFrame(w, Digit(d, 18, 24, 22, Hex(0xFFE9A8)));  // 4-13
  for (int d = 0; d < 10; ++d) art::AddFrame(w, Digit(d, 12, 18, 16, Hex(0xFFE9A8)));  // 14-23
  art::SaveSet(GameDir, "interface/fightwait", w);
  Preview("fightwait", siege);
}

// ---- The result panels --------------------------------------------------------------------------------
// Panel at (91, 40), 620 x 440. Heads at (84 + 333 i, 98), names at (106 + 333 i, 227), side banners at
// (35 + 500 i, 97), result marks at (43 + 382 i, 258), the city at (223, 247), the winner's banner at
// (220, 311) (the duel's at (228, 323)), the OK button at (247, 393).

constexpr int kResultW = 620, kResultH = 440;

// labelX: where the loss labels start (-1: no losses row).
Canvas ResultPanel(const char* title, int labelX) {
  Canvas c(kResultW + 6, kResultH + 8);
  WoodPanel(c, 0, 0, kResultW - 1, kResultH - 1, 53);
  c.glow(kResultW / 2.0f, 50, 260, Hex(0xFFD27A, 0.14f));
  Ribbon(c, kResultW / 2.0f, 26, 220, title);
  for (int i = 0; i < 2; ++i) {
    const float hx = 84 + 333 * i, nx = 106 + 333 * i;
    Well(c, hx - 6, 92, hx + 102, 224);
    c.round_frame(hx - 2, 96, hx + 98, 220, 3, 1, kDeepGold);
    Well(c, nx - 16, 224, nx + 76, 246);
  }
  c.line(212, 100, 212, 236, 1, Hex(0x8A6A3A, 0.5f));
  c.line(408, 100, 408, 236, 1, Hex(0x8A6A3A, 0.5f));
  Centred(c, "對", kResultW / 2.0f, 172, "ukai", 40, kGold);
  Well(c, 218, 244, 402, 308);
  if (labelX >= 0) {
    Well(c, 170, 344, 450, 376);
    Label(c, "攻方", labelX, 366, 13);
    Label(c, "守方", labelX + 126, 366, 13);
  }
  c.dither_gradients();
  return c;
}

// A result mark: win, lose or draw, as a seal.
Canvas Mark(const char* text, uint32_t colour) {
  Canvas c(150, 64);
  c.round_rect(4, 4, 146, 60, 10, Hex(colour, 0.92f));
  c.round_frame(6, 6, 144, 58, 8, 2, kGold);
  Centred(c, text, 75, 46, "ukai", 34, kPaper, 2.5f);
  return c;
}

// A master's side banner: a hanging flag in his colour with his emblem.
Canvas SideBanner(int m) {
  Canvas c(50, 150);
  const Rgba col = Hex(MasterColour(m));
  c.fill_rect(2, 0, 48, 5, kDeepGold);
  c.polygon({4, 5, 46, 5, 46, 142, 25, 128, 4, 142}, col);
  c.polygon({8, 9, 42, 9, 42, 134, 25, 122, 8, 134}, Hex(0x000000, 0.18f));
  c.line(8, 9, 8, 132, 1.5f, Hex(0xF2CF6B, 0.8f));
  c.line(42, 9, 42, 132, 1.5f, Hex(0xF2CF6B, 0.8f));
  Centred(c, MasterEmblem(m), 25, 62, "ukai", 30, kPaper);
  c.vertical_text(MasterName(m), 25, 76, "ukai", 13, 15, Hex(0xFFF4D8));
  return c;
}

// The winner's banner: his name and "wins".
Canvas WinnerBanner(int m) {
  Canvas c(180, 34);
  const Rgba col = Hex(MasterColour(m));
  c.round_rect(0, 0, 179, 33, 6, col);
  c.round_frame(1, 1, 178, 32, 5, 2, kGold);
  Centred(c, std::string(MasterName(m)) + " 勝", 90, 25, "ukai", 20, kPaper);
  return c;
}

void ResultSet(const char* name, const char* title, bool duel, int labelX) {
  picset::PicsetWriter w(1, 24);
  const Canvas panel = ResultPanel(title, labelX);
  art::AddFrame(w, panel);  // 0
  art::AddFrame(w, Button("確定", 126, 36, 0));  // 1
  art::AddFrame(w, Button("確定", 126, 36, 1));  // 2
  if (duel) {
    // 3: a fighter who fell, over his head.
    Canvas dead(96, 40);
    dead.round_rect(0, 0, 95, 39, 5, Hex(0x1A1A1E, 0.85f));
    dead.round_frame(1, 1, 94, 38, 4, 1.5f, Hex(0xB8B8C0));
    Centred(dead, "陣亡", 48, 29, "ukai", 24, Hex(0xF0F0F4));
    art::AddFrame(w, dead);
  }
  art::AddFrame(w, Mark("勝利", 0xA8200E));
  art::AddFrame(w, Mark("敗北", 0x2A3A5A));
  art::AddFrame(w, Mark("平手", 0x6A5A2A));
  // Then per master: the winner's banner, the side banner.
  for (int m = 0; m < kMasterLooks; ++m) {
    art::AddFrame(w, WinnerBanner(m));
    art::AddFrame(w, SideBanner(m));
  }
  art::SaveSet(GameDir, std::string("interface/") + name, w);
  Canvas p = panel;
  p.draw(SideBanner(0), 35, 97);
  p.draw(SideBanner(2), 535, 97);
  p.draw(Mark("勝利", 0xA8200E), 43, 258);
  p.draw(Mark("敗北", 0x2A3A5A), 425, 258);
  p.draw(WinnerBanner(0), duel ? 228 : 220, duel ? 323 : 311);
  Preview(name, p);
}

// ---- city\warname%.3d -----------------------------------------------------------------------------------
// Frame = the city's index: a walled town at dusk with the city's name, 176 x 56.

Canvas WarCity(const std::string& name, int city) {
  Canvas c(176, 56);
  c.round_rect(0, 0, 175, 55, 5, Hex(0x2A3A5A));
  c.vertical_gradient(0, 40, Hex(0x3A4E78), Hex(0xD88A4A));
  c.round_frame(0, 0, 175, 55, 5, 1.5f, kDeepGold);
  // Walls and towers; their heights follow the city.
  const float wallTop = 34;
  c.fill_rect(6, wallTop, 170, 50, Hex(0x4A3A2E));
  for (int x = 8; x < 168; x += 10) c.fill_rect(x, wallTop - 4, x + 5, wallTop, Hex(0x4A3A2E));
  for (int t = 0; t < 3; ++t) {
    const float tx = 24 + 56 * t, th = 10 + static_cast<float>((city * 7 + t * 5) % 9);
    c.fill_rect(tx, wallTop - th, tx + 16, wallTop, Hex(0x5A4636));
    c.polygon({tx - 4, wallTop - th, tx + 8, wallTop - th - 9, tx + 20, wallTop - th}, Hex(0x7A2A20));
  }
  c.fill_rect(80, 40, 96, 50, Hex(0x1A120C));
  Centred(c, name, 88, 26, "ukai", 20, kGold, 2);
  return c;
}

void WarNames() {
  for (int map = 0; map < 13; ++map) {
    char path[64];
    std::snprintf(path, sizeof path, "/stagetxt/%03d/city.txt", 39 + map);
    const auto rows = art::TableRows(TextDir + path);
    if (rows.empty()) {
      std::fprintf(stderr, "battle_art: %s not found\n", path);
      std::exit(1);
    }
    picset::PicsetWriter w(1, 24);
    for (int city = 0; city < 64; ++city)
      art::AddFrame(w, WarCity(city < static_cast<int>(rows.size()) ? rows[city][1] : std::string(), city));
    std::snprintf(path, sizeof path, "city/warname%03d", map);
    art::SaveSet(GameDir, path, w);
    if (map == 0) Preview("warname000", WarCity(rows[0][1], 0));
  }
}

// ---- interface\sfselect ---------------------------------------------------------------------------------
// The duel's choice screens: fighter panels 249 x 150 at (53, 88) and (53, 354), the pool list 392 x 398
// at (374, 132) with rows of 57, banners at (124, 42) and (124, 522), OK at (466, 538), Cancel at
// (577, 538), side markers at (46, 82) and (45, 348).

// The labels of a fighter panel, in the panel's own coordinates.
void FighterPanel(Canvas& c, float x, float y) {
  Well(c, x, y, x + 248, y + 149);
  c.round_frame(x + 7, y + 38, x + 59, y + 102, 3, 1.5f, kDeepGold);
  c.line(x + 8, y + 30, x + 240, y + 30, 1, Hex(0x8A6A3A, 0.6f));
  Label(c, "等級", x + 104, y + 54, 13);
  Label(c, "體力", x + 104, y + 80, 13);
  c.text("/", x + 162, y + 80, "zenhei", 13, kDim);
  Label(c, "武力", x + 64, y + 110, 13);
  Label(c, "智力", x + 128, y + 110, 13);
  Label(c, "步", x + 86, y + 136, 13);
  Label(c, "騎", x + 143, y + 136, 13);
  Label(c, "弓", x + 200, y + 136, 13);
  // Empty bar troughs under the experience and HP bars.
  c.round_rect(x + 103, y + 55, x + 234, y + 62, 2, Hex(0x000000, 0.6f));
  c.round_rect(x + 103, y + 81, x + 234, y + 88, 2, Hex(0x000000, 0.6f));
}

Canvas SelectBackground(const char* title, const char* subtitle) {
  Canvas c(800, 600);
  WoodPanel(c, 0, 0, 799, 599, 71);
  c.glow(570, 60, 260, Hex(0xFFD27A, 0.12f));
  Ribbon(c, 570, 44, 200, title);
  Centred(c, subtitle, 570, 112, "ukai", 16, kDim, 1);
  FighterPanel(c, 53, 88);
  FighterPanel(c, 53, 354);
  Label(c, "攻方", 60, 262, 16);
  Label(c, "守方", 60, 528, 16);
  Well(c, 370, 128, 770, 534);
  c.dither_gradients();
  return c;
}

const char* const kTroopNames[3] = {"步", "騎", "弓"};

// The siege's rows carry the force's label, and their troop labels sit where the siege's type
// marker rings them (215 + 57 x type) rather than under it.
Canvas PoolRow(bool siege = false) {
  Canvas c(392, 57);
  c.round_rect(2, 2, 389, 54, 5, Hex(0x3A2A1E, 0.95f));
  c.round_frame(2, 2, 389, 54, 5, 1, Hex(0x8A6A3A, 0.9f));
  c.line(10, 29, 382, 29, 1, Hex(0x6A5030, 0.6f));
  Label(c, "等級", 205, 23, 12);
  Label(c, "體", 276, 23, 12);
  c.text("/", 324, 23, "zenhei", 12, kDim);
  Label(c, "智", 168, 48, 12);
  if (siege) {
    Label(c, "武", 110, 48, 12);
    for (int t = 0; t < 3; ++t) Label(c, kTroopNames[t], 217 + 57 * t, 48, 12);
  } else {
    Label(c, "步", 226, 48, 12);
    Label(c, "騎", 283, 48, 12);
    Label(c, "弓", 340, 48, 12);
  }
  return c;
}

// A glowing lantern beside the deciding side, in three levels of light.
Canvas Lantern(int level) {
  Canvas c(28, 44);
  c.glow(14, 24, 14 + 2 * level, Hex(0xFFB040, 0.25f + 0.15f * level));
  c.line(14, 0, 14, 8, 1.5f, kDeepGold);
  c.ellipse(14, 24, 9, 13, Hex(level == 2 ? 0xE8402A : level == 1 ? 0xC8301E : 0xA8200E));
  c.fill_rect(8, 9, 20, 12, kDeepGold);
  c.fill_rect(8, 36, 20, 39, kDeepGold);
  return c;
}

Canvas MasterBanner(int m) {
  Canvas c(240, 36);
  const Rgba col = Hex(MasterColour(m));
  c.round_rect(0, 0, 239, 35, 6, col);
  c.round_frame(1, 1, 238, 34, 5, 2, kGold);
  c.disc(20, 18, 13, Hex(0x000000, 0.25f));
  Centred(c, MasterEmblem(m), 20, 25, "ukai", 18, kPaper, 1.5f);
  Centred(c, MasterName(m), 130, 26, "ukai", 22, kPaper);
  return c;
}

Canvas Bar(uint32_t top, uint32_t bottom) {
  Canvas c(130, 6);
  c.fill_rect(0, 0, 130, 6, Hex(bottom));
  c.fill_rect(0, 0, 130, 2, Hex(top));
  return c;
}

void SfSelect() {
  picset::PicsetWriter w(1, 24);
  const Canvas back = SelectBackground("單挑", "選出應戰的武將");
  art::AddFrame(w, back);  // 0
  art::AddFrame(w, Button("確定", 100, 36, 0));
  art::AddFrame(w, Button("確定", 100, 36, 1));
  art::AddFrame(w, Button("取消", 100, 36, 0));
  art::AddFrame(w, Button("取消", 100, 36, 1));
  art::AddBlankFrame(w);  // 5
  art::AddBlankFrame(w);  // 6
  Canvas force(16, 16);
  force.round_rect(0, 0, 15, 15, 3, kLacquer);
  Centred(force, "武", 8, 13, "ukai", 12, kPaper, 1);
  art::AddFrame(w, force);  // 7
  for (int i = 8; i < 12; ++i) art::AddBlankFrame(w);
  const Canvas row = PoolRow();
  art::AddFrame(w, row);                         // 12
  art::AddFrame(w, Bar(0x8AC8FF, 0x3A8AD8));     // 13 experience
  art::AddFrame(w, Bar(0xFF9A7A, 0xD83A2A));     // 14 HP
  Canvas filler(392, 14);
  filler.line(20, 6, 372, 6, 1, Hex(0x8A6A3A, 0.6f));
  filler.disc(196, 6, 3, kDeepGold);
  art::AddFrame(w, filler);  // 15
  for (int level = 0; level < 3; ++level) art::AddFrame(w, Lantern(level));  // 16-18
  for (int m = 0; m < kMasterLooks; ++m) art::AddFrame(w, MasterBanner(m));  // 19 + m
  art::SaveSet(GameDir, "interface/sfselect", w);
  Canvas p = back;
  for (int i = 0; i < 4; ++i) p.draw(row, 374, 132 + 57 * i);
  p.draw(MasterBanner(0), 124, 42);
  p.draw(MasterBanner(1), 124, 522);
  Preview("sfselect", p);
}

// ---- interface\acselect and interface\fieldselect ----------------------------------------------------------
// The siege's and the field war's set-up screens share the duel's look: the pool list (392 x 398 at
// (374, 132), rows of 57), banners, lanterns, OK and Cancel. The siege has lane panels 283 x 145 at
// (35, 77) and (35, 344) (lane k at y 19 + 47 k) and soldier panels 283 x 35 at (35, 222) and (35, 489);
// the field war has leader panels 283 x 160 at (36, 88) and (36, 344).

// inset: transparent columns on the left, so that the marker stays clear of the text before it.
Canvas TypeMarker(int type, int size, int inset = 0) {
  Canvas c(size + inset, size);
  static const uint32_t colours[3] = {0x4A7A3A, 0x8A5A2A, 0x3A5A8A};
  c.round_rect(inset, 0, inset + size - 1, size - 1, 3, Hex(colours[type]));
  c.round_frame(inset, 0, inset + size - 1, size - 1, 3, 1, kGold);
  Centred(c, kTroopNames[type], inset + size / 2.0f, size * 0.78f, "ukai", size * 0.7f, kPaper, 1);
  return c;
}

// The pool rows' marker of the city's troop type: a ring around that troop's label.
Canvas TypeRing(int type, int size) {
  Canvas c(size, size);
  static const uint32_t colours[3] = {0x7ACA5A, 0xCA8A4A, 0x6A9ADA};
  c.round_frame(0, 0, size - 1, size - 1, 3, 2, Hex(colours[type]));
  return c;
}

Canvas SiegeBackground() {
  Canvas c(800, 600);
  WoodPanel(c, 0, 0, 799, 599, 73);
  c.glow(570, 60, 260, Hex(0xFFD27A, 0.12f));
  Ribbon(c, 570, 44, 200, "攻城");
  Centred(c, "派遣各路武將、陷阱與兵力", 570, 112, "ukai", 16, kDim, 1);
  for (int side = 0; side < 2; ++side) {
    const float y = side ? 344 : 77;
    Well(c, 35, y, 317, y + 144);
    for (int k = 0; k < 3; ++k) {
      const float ly = y + 19 + 47 * k;
      // Right of the side marker's lantern (29 to 57).
      Label(c, (std::string("第") + (k == 0 ? "一" : k == 1 ? "二" : "三") + "路").c_str(), 62, ly - 4, 11);
      c.round_frame(35 + 233, ly - 15, 35 + 277, ly + 29, 4, 1, Hex(0x8A6A3A, 0.8f));  // the trap spot
      if (k < 2) c.line(43, ly + 30, 300, ly + 30, 1, Hex(0x6A5030, 0.6f));
    }
    const float sy = side ? 489 : 222;
    Well(c, 35, sy, 317, sy + 34);
    Label(c, side ? "守兵" : "兵力", 43, sy + 24, 13);
  }
  Well(c, 370, 128, 770, 534);
  c.dither_gradients();
  return c;
}

Canvas TrapList(bool defender) {
  Canvas c(292, 62);
  c.round_rect(0, 0, 291, 61, 6, Hex(0x2A1A12, 0.95f));
  c.round_frame(1, 1, 290, 60, 5, 1.5f, kDeepGold);
  Label(c, defender ? "守城陷阱" : "攻城陷阱", 12, 20, 13);
  for (int j = 0; j < 10; ++j) c.round_frame(13 + 26 * j, 29, 39 + 26 * j, 55, 3, 1, Hex(0x8A6A3A, 0.8f));
  return c;
}

// The knob rides at the filled end + 67 (panel x 142 to 142 + width): the bar stops short of the
// committed count, whose six digits start at 213.
Canvas SoldierBar() {
  Canvas c(128, 8);
  c.round_rect(0, 0, 127, 7, 3, Hex(0xC83A2A));
  c.fill_rect(2, 1, 126, 3, Hex(0xFF9A7A));
  return c;
}

Canvas Knob() {
  Canvas c(14, 20);
  c.round_rect(0, 0, 13, 19, 4, kGold);
  c.round_frame(0, 0, 13, 19, 4, 1.5f, kInk);
  c.line(7, 4, 7, 15, 1.5f, kDeepGold);
  return c;
}

void AcSelect() {
  picset::PicsetWriter w(1, 24);
  const Canvas back = SiegeBackground();
  art::AddFrame(w, back);  // 0
  art::AddFrame(w, Button("確定", 100, 36, 0));
  art::AddFrame(w, Button("確定", 100, 36, 1));
  art::AddFrame(w, Button("取消", 100, 36, 0));
  art::AddFrame(w, Button("取消", 100, 36, 1));
  const Canvas row = PoolRow(true);
  art::AddFrame(w, row);  // 5
  Canvas filler(392, 14);
  filler.line(20, 6, 372, 6, 1, Hex(0x8A6A3A, 0.6f));
  filler.disc(196, 6, 3, kDeepGold);
  art::AddFrame(w, filler);                                    // 6
  // 7-9 on the lanes at 180, after the skill's name (from 148): drawn from 184.
  for (int t = 0; t < 3; ++t) art::AddFrame(w, TypeMarker(t, 14, 4));
  for (int t = 0; t < 3; ++t) art::AddFrame(w, TypeRing(t, 16));  // 10-12 in the pool rows
  art::AddBlankFrame(w);  // 13
  art::AddBlankFrame(w);  // 14
  art::AddFrame(w, TrapList(false));  // 15
  art::AddFrame(w, TrapList(true));   // 16
  art::AddFrame(w, SoldierBar());     // 17
  art::AddFrame(w, Knob());           // 18
  for (int level = 0; level < 3; ++level) art::AddFrame(w, Lantern(level));  // 19-21
  for (int m = 0; m < kMasterLooks; ++m) art::AddFrame(w, MasterBanner(m));  // 22 + m
  art::SaveSet(GameDir, "interface/acselect", w);
  Canvas p = back;
  p.draw(TrapList(false), 34, 262);
  p.draw(MasterBanner(0), 125, 32);
  p.draw(MasterBanner(1), 125, 532);
  for (int i = 0; i < 3; ++i) p.draw(row, 374, 132 + 57 * i);
  Preview("acselect", p);
}

Canvas FieldBackground() {
  Canvas c(800, 600);
  WoodPanel(c, 0, 0, 799, 599, 79);
  c.glow(570, 60, 260, Hex(0xFFD27A, 0.12f));
  Ribbon(c, 570, 44, 200, "野戰");
  Centred(c, "選出統兵的主將", 570, 112, "ukai", 16, kDim, 1);
  for (int side = 0; side < 2; ++side) {
    const float x = 36, y = side ? 344 : 88;
    Well(c, x, y, x + 282, y + 159);
    c.round_frame(x + 5, y + 12, x + 57, y + 76, 3, 1.5f, kDeepGold);  // the leader's portrait
    // Beside the numbers (right-aligned to x + 118), clear of the on-field icon and the type marker
    // at x + 69: force on the field, intelligence when the leader stays behind.
    Label(c, "武/智", x + 122, y + 83, 13);
    Label(c, "兵種", x + 122, y + 109, 13);
    Label(c, "出戰", x + 20, y + 146, 13);
    Label(c, "餘兵", x + 150, y + 146, 13);
  }
  Well(c, 370, 128, 770, 534);
  c.dither_gradients();
  return c;
}

// The two on-field buttons ("by the flag": the leader takes the field, or stays behind and lays mines).
Canvas FieldButton(const char* text, int look) {
  Canvas c(22, 86);
  const Rgba face = look == 2 ? Hex(0x5A1410) : look == 1 ? Hex(0xB0301C) : kLacquer;
  c.round_rect(0, 0, 21, 85, 5, face);
  c.round_frame(1, 1, 20, 84, 4, 1.5f, look ? Hex(0xFFF2C0) : kGold);
  c.vertical_text(text, 11, 8, "ukai", 14, 18, kPaper);
  return c;
}

void FieldSelect() {
  picset::PicsetWriter w(1, 24);
  const Canvas back = FieldBackground();
  art::AddFrame(w, back);  // 0
  art::AddFrame(w, Button("確定", 100, 36, 0));
  art::AddFrame(w, Button("確定", 100, 36, 1));
  art::AddFrame(w, Button("取消", 100, 36, 0));
  art::AddFrame(w, Button("取消", 100, 36, 1));
  art::AddFrame(w, PoolRow());  // 5
  Canvas filler(392, 14);
  filler.line(20, 6, 372, 6, 1, Hex(0x8A6A3A, 0.6f));
  art::AddFrame(w, filler);                                         // 6
  for (int t = 0; t < 3; ++t) art::AddFrame(w, TypeMarker(t, 18));  // 7-9 on the leader panel
  for (int t = 0; t < 3; ++t) art::AddFrame(w, TypeRing(t, 16));  // 10-12 in the pool rows
  Canvas seal(60, 20), sealOwn(60, 20);
  seal.round_rect(0, 0, 59, 19, 4, Hex(0x4A4440));
  Centred(seal, "主將", 30, 15, "ukai", 13, kDim, 1);
  sealOwn.round_rect(0, 0, 59, 19, 4, kLacquer);
  Centred(sealOwn, "主將", 30, 15, "ukai", 13, kPaper, 1);
  art::AddFrame(w, seal);     // 13 read-only panel
  art::AddFrame(w, sealOwn);  // 14 deciding panel
  for (int level = 0; level < 3; ++level) art::AddFrame(w, Lantern(level));  // 15-17
  for (int m = 0; m < 12; ++m) art::AddFrame(w, MasterBanner(m));            // 18 + m (18-29)
  // 30-32 the field button, 33-34 the read-only marks by the on-field choice, 35-37 the mines button,
  // 38 unused; 39-40 the on-field icon; 41 the troop-type highlight.
  for (int look = 0; look < 3; ++look) art::AddFrame(w, FieldButton("臨陣", look));
  art::AddFrame(w, FieldButton("佈雷", 2));
  art::AddFrame(w, FieldButton("臨陣", 2));
  for (int look = 0; look < 3; ++look) art::AddFrame(w, FieldButton("佈雷", look));
  art::AddBlankFrame(w);
  for (int on = 0; on < 2; ++on) {
    Canvas icon(24, 24);
    icon.disc(12, 12, 11, on ? Hex(0xA8200E) : Hex(0x3A5A3A));
    Centred(icon, on ? "陣" : "雷", 12, 18, "ukai", 15, kPaper, 1);
    art::AddFrame(w, icon);
  }
  Canvas hi(80, 22);
  hi.round_frame(0, 0, 79, 21, 4, 2, Hex(0xFFE070));
  art::AddFrame(w, hi);  // 41
  art::SaveSet(GameDir, "interface/fieldselect", w);
  Canvas p = back;
  p.draw(MasterBanner(2), 126, 42);
  p.draw(MasterBanner(3), 126, 522);
  p.draw(FieldButton("臨陣", 0), 36 + 204, 88 + 26);
  p.draw(FieldButton("佈雷", 0), 36 + 234, 88 + 26);
  Preview("fieldselect", p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: battle_art GAME_DIR TEXT_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  TextDir = argv[2];
  if (argc > 3) PreviewDir = argv[3];
  ManLevelUp();
  FightWait();
  // The losses: right-aligned at 264 + 126 i after a siege, left-aligned from 227 + 126 i after a field war.
  ResultSet("citywarresult", "攻城戰果", false, 178);
  ResultSet("fieldresult", "野戰戰果", false, 192);
  ResultSet("sfresult", "單挑結果", true, -1);
  WarNames();
  SfSelect();
  AcSelect();
  FieldSelect();
  return 0;
}
