// Draws the pictures of the save and load menus, the system menu and the stage intro and ending
// screens, and writes them as picture sets into the game folder.
// Usage: menus_art GAME_DIR [PREVIEW_DIR]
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
           kPaper = Hex(0xF3E6C4), kLantern = Hex(0xFF9A2E), kDark = Hex(0x1E120E);

void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }
void Add(picset::PicsetWriter& w, const Canvas& c, int dx = 0, int dy = 0) { art::AddFrame(w, c, dx, dy); }

void Preview(const std::string& name, const Canvas& c) { art::SavePreview(PreviewDir, name, c); }

void Centred(Canvas& c, const char* text, float cx, float baseline, const char* font, float size, Rgba colour) {
  c.text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, colour);
}

// A lacquered panel with a gold frame and a wood grain, filling the canvas.
void Panel(Canvas& c, int seed) {
  const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
  c.round_rect(0, 0, w, h, 14, Hex(0x2A1610));
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.blend(x, y, Hex(0x000000), 0.22f * art::Noise(x / 4.0f, y / 50.0f, seed));
  c.round_frame(3, 3, w - 3, h - 3, 12, 3, kDeepGold);
  c.round_frame(9, 9, w - 9, h - 9, 9, 1.2f, Hex(0xF2CF6B, 0.6f));
  for (float cx : {22.0f, w - 22}) {
    for (float cy : {22.0f, h - 22}) {
      c.disc(cx, cy, 5, kGold);
      c.glow(cx, cy, 14, Hex(0xFFC060, 0.3f));
    }
  }
}

void Title(Canvas& c, const char* text, float baseline) {
  const float w = c.text_width(text, "ukai", 40);
  c.glow(c.width() / 2.0f, baseline - 14, 110, Hex(0xFFB050, 0.15f));
  c.outlined_text(text, c.width() / 2.0f - w / 2, baseline, "ukai", 40, kGold, Hex(0x2A1006), 2);
}

// A button face of w x h at (x, y): 0 normal, 1 hover, 2 pressed, 3 disabled.
void ButtonFace(Canvas& c, float x, float y, float w, float h, const char* label, int look) {
  const float d = look == 2 ? 1.5f : 0;
  const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : look == 3 ? Hex(0x4A3A34) : kLacquer;
  c.round_rect(x + d, y + d, x + w + d, y + h + d, 7, face);
  c.round_frame(x + d, y + d, x + w + d, y + h + d, 7, 2, look == 1 ? Hex(0xFFE8A0) : look == 3 ? Hex(0x8A7A60) : kGold);
  const float size = h * 0.66f;
  const Rgba ink = look == 1 ? Hex(0xFFF4D0) : look == 3 ? Hex(0x9A8A78) : kPaper;
  Centred(c, label, x + w / 2 + d, y + h / 2 + size * 0.38f + d, "ukai", size, ink);
}

// ---- Save and load menus ----------------------------------------------------------------------

constexpr int kMenuX = 111, kListX = 131, kListW = 544, kRowH = 28;

void SlotMenu(const char* name, const char* title, int panelY, int listY, int rows, int buttonY) {
  picset::PicsetWriter w(1, 24);
  const int panelH = buttonY + 52 - panelY;
  Canvas panel(584, panelH);
  Panel(panel, rows);
  Title(panel, title, 62);
  // Column heads over the list, at the x of each row text.
  const float lx = kListX - kMenuX, ly = static_cast<float>(listY - panelY);
  struct Head {
    const char* text;
    float x;
  };
  for (const Head& hd : {Head{"類型", 15}, Head{"主公", 95}, Head{"關卡", 200}, Head{"遊戲日期", 290}, Head{"存檔時間", 432}})
    panel.text(hd.text, lx + hd.x, ly - 8, "uming", 16, Hex(0xE8D7A8));
  panel.line(lx, ly - 3, lx + kListW, ly - 3, 1.2f, kDeepGold);
  panel.round_rect(lx - 2, ly - 1, lx + kListW + 2, ly + rows * kRowH + 1, 3, Hex(0x0E0806));
  // The buttons' normal looks are part of the panel; the set holds the hover and pressed looks.
  ButtonFace(panel, 298 - kMenuX, buttonY - panelY, 96, 36, "確定", 0);
  ButtonFace(panel, 409 - kMenuX, buttonY - panelY, 96, 36, "取消", 0);
  Add(w, panel);
  const char* labels[2] = {"確定", "取消"};
  for (int b = 0; b < 2; ++b)
    for (int look = 1; look <= 2; ++look) {
      Canvas c(100, 40);
      ButtonFace(c, 0, 0, 96, 36, labels[b], look);
      Add(w, c);
    }
  // Rows: selected (5) and plain (6), each with the slot's frame line.
  for (int selected = 1; selected >= 0; --selected) {
    Canvas row(kListW, kRowH);
    row.fill_rect(0, 0, kListW, kRowH, selected ? Hex(0x6A2A18) : Hex(0x24160F));
    row.vertical_gradient(0, kRowH / 2.0f, selected ? Hex(0x8A3A20) : Hex(0x2E1C14), selected ? Hex(0x6A2A18) : Hex(0x24160F));
    row.line(0, kRowH - 0.5f, kListW, kRowH - 0.5f, 1, Hex(0x5A4030));
    if (selected) {
      row.round_frame(1, 1, kListW - 1, kRowH - 1, 3, 1.5f, Hex(0xFFC060));
      row.glow(8, kRowH / 2.0f, 10, Hex(0xFFC060, 0.7f));
    }
    Add(w, row);
  }
  // Hover mark, drawn 3 pixels up and left of the row.
  Canvas mark(kListW + 6, kRowH + 6);
  mark.round_frame(1, 1, kListW + 5, kRowH + 5, 5, 2, Hex(0xFFE08A, 0.95f));
  Add(w, mark);
  // 8: the confirm button while it takes no click (no row chosen, or an empty row to load).
  Canvas off(100, 40);
  ButtonFace(off, 0, 0, 96, 36, "確定", 3);
  Add(w, off);
  Save(name, w);
  Canvas preview(800, 600, Hex(0x102030));
  preview.draw(panel, kMenuX, panelY);
  Preview(std::string(name).substr(10), preview);
}

// ---- System menu ------------------------------------------------------------------------------

constexpr int kSysX = 237, kSysY = 15;
constexpr int kSwitchW = 100;  // a battle switch's box

float BarWidth(int level) { return 28.0f * level - 14; }

void SystemMenu() {
  picset::PicsetWriter w(1, 24);
  Canvas panel(326, 560);
  Panel(panel, 7);
  Title(panel, "系統設定", 66);
  static const char* kRows[5] = {"音樂", "音效", "訊息速度", "行走速度", "決定速度"};
  for (int k = 0; k < 5; ++k) {
    const float y = 125 + 45 * k - kSysY;
    panel.text(kRows[k], 262 - kSysX, y + 25, "ukai", 20, kPaper);
    // The empty track and the level ticks.
    panel.round_rect(411 - kSysX, y + 16, 411 - kSysX + BarWidth(5) + 7, y + 22, 3, Hex(0x0E0806));
    for (int l = 0; l <= 5; ++l) panel.line(411 - kSysX + 28 * l - 7, y + 26, 411 - kSysX + 28 * l - 7, y + 30, 1, kDeepGold);
    if (k >= 2) {
      panel.text("慢", 390 - kSysX, y + 8, "uming", 12, Hex(0xC8B890));
      panel.text("快", 530 - kSysX, y + 8, "uming", 12, Hex(0xC8B890));
    }
  }
  // The two battle switches: a box each, lit by frame 24 when on; narrow enough that the right one
  // stays clear of the panel's border.
  const char* switches[2] = {"玩家交戰", "電腦交戰"};
  for (int s = 0; s < 2; ++s) {
    const float x = (s == 0 ? 289 : 426) - kSysX, y = 353 - kSysY;
    panel.round_rect(x, y, x + kSwitchW, y + 16, 3, Hex(0x0E0806));
    panel.round_frame(x + 2, y + 2, x + 16, y + 14, 2, 1.2f, kDeepGold);
    panel.text(switches[s], x + 24, y + 14, "uming", 14, kPaper);
  }
  // The switches' heading, in the rows' own face, centred over the two boxes. Its word avoids the
  // character for "fight", which at this size looks like the one for "gate".
  Centred(panel, "戰役畫面", (289 + 426 + kSwitchW) / 2.0f - kSysX, 349 - kSysY, "ukai", 18, kPaper);
  // The buttons' normal looks are part of the panel; the set holds hover, pressed and disabled.
  static const char* kButtons[5] = {"儲存進度", "讀取進度", "重新本關", "返回遊戲", "結束遊戲"};
  for (int b = 0; b < 5; ++b) ButtonFace(panel, 356 - kSysX, 403 + 34 * b - kSysY, 88, 30, kButtons[b], 0);
  Add(w, panel);
  // 1 knob, 2 decision-speed mark.
  Canvas knob(14, 14);
  knob.glow(7, 7, 9, Hex(0xFFB050, 0.6f));
  knob.disc(7, 7, 6, kLantern);
  knob.ring(7, 7, 6, 1.2f, Hex(0x5A1008));
  Add(w, knob);
  Canvas mark(14, 10);
  mark.polygon({7, 0, 14, 10, 0, 10}, Hex(0xFF6A3A));
  Add(w, mark);
  // 3-17: the five buttons, each hovered, pressed and disabled.
  for (int b = 0; b < 5; ++b)
    for (int look : {1, 2, 3}) {
      Canvas c(90, 31);
      ButtonFace(c, 0, 0, 88, 30, kButtons[b], look);
      Add(w, c);
    }
  // 18-22: the slider bars for levels 1-5.
  for (int level = 1; level <= 5; ++level) {
    Canvas bar(static_cast<int>(BarWidth(level)), 24);
    bar.round_rect(0, 15, BarWidth(level), 21, 3, Hex(0xE08A1E));
    bar.fill_rect(0, 15, BarWidth(level), 17, Hex(0xFFD890, 0.7f));
    Add(w, bar);
  }
  // 23 the switch's whole box (only its size is used: a flip repaints it), 24 the switch lit.
  Canvas off(kSwitchW, 16);
  off.fill_rect(0, 0, kSwitchW, 16, Hex(0x0E0806));
  off.round_frame(2, 2, 16, 14, 2, 1.2f, kDeepGold);
  Add(w, off);
  Canvas on(kSwitchW, 14);
  on.round_rect(2, 0, 16, 12, 2, Hex(0xFFB050));
  on.line(5, 6, 8, 10, 2, Hex(0x5A1008));
  on.line(8, 10, 14, 2, 2, Hex(0x5A1008));
  on.glow(9, 6, 14, Hex(0xFFC060, 0.35f));
  Add(w, on);
  Save("interface/systemmenu", w);
  Canvas preview(800, 600, Hex(0x102030));
  preview.draw(panel, kSysX, kSysY);
  Preview("systemmenu", preview);
}

// ---- Stage pictures ---------------------------------------------------------------------------

// A scene for story master m's run: dusk at the start (intro), dawn at the end (ending); phase
// 0..2 changes the lanterns' light. The text window (x from 200, y 280-440) stays dark and plain.
Canvas StagePicture(int m, bool ending, int phase) {
  static const uint32_t kSky[3][2] = {{0x1A1A48, 0x6A3A58}, {0x10304A, 0x3A6A6A}, {0x2A1030, 0x7A3A30}};
  Canvas c(800, 600);
  const Rgba top = Hex(kSky[m][0]), low = Hex(kSky[m][1]);
  c.vertical_gradient(0, 380, ending ? art::Mix(top, Hex(0x6A88B8), 0.6f) : top,
                      ending ? art::Mix(low, Hex(0xFFC890), 0.6f) : low);
  c.vertical_gradient(380, 600, Hex(0x24182A), Hex(0x100A12));
  for (int i = 0; i < (ending ? 40 : 160); ++i) {
    const float x = art::Hash(i, 1, m) * 800, y = art::Hash(i, 2, m) * 300;
    c.disc(x, y, 0.7f + art::Hash(i, 4, m), Rgba{1, 0.95f, 0.85f, 0.6f * (1 - y / 360)});
  }
  if (ending) c.glow(620, 360, 260, Hex(0xFFD090, 0.35f));
  else c.disc(660, 110, 34, Hex(0xFFF0D0, 0.9f));
  for (int layer = 0; layer < 3; ++layer) {
    std::vector<float> hill{0, 600};
    for (int x = 0; x <= 800; x += 10) {
      hill.push_back(static_cast<float>(x));
      hill.push_back(340 + layer * 50 + 35 * art::Noise(x / (150.0f - layer * 30), layer * 2.0f, m + 5) -
                     20 * std::sin(x / 120.0f + layer + m));
    }
    hill.push_back(800);
    hill.push_back(600);
    c.polygon(hill, art::Mix(Hex(0x2A2440), Hex(0x0E0A14), layer / 2.0f));
  }
  // Lanterns along the lower edge, their light by phase.
  const float light = phase == 0 ? 0.45f : phase == 1 ? 0.7f : 0.58f;
  for (int i = 0; i < 9; ++i) {
    const float x = 40 + 90 * i, y = 520 + 18 * std::sin(i * 1.3f);
    c.glow(x, y - 20, 46, Hex(0xFFA040, light));
    c.line(x, y + 30, x, y - 10, 2, Hex(0x1A100A));
    c.ellipse(x, y - 20, 9, 11, kLantern);
  }
  // The text window: a soft dark band so the rising lines read on every frame.
  for (int y = 240; y < 480; ++y) {
    const float a = 0.45f * std::sin((y - 240) / 240.0f * 3.14159f);
    for (int x = 120; x < 800; ++x) c.blend(x, y, kDark, a * std::sin((x - 120) / 700.0f * 3.14159f));
  }
  static const char* kMasterMark[3] = {"燈", "硯", "棠"};
  c.outlined_text(kMasterMark[m], 40, 200, "ukai", 96, Hex(0xF2CF6B, 0.85f), Hex(0x2A1006), 3);
  c.dither_gradients();  // the sky and the glows without bands in 16 bits
  return c;
}

void StagePictures() {
  for (int m = 0; m < 3; ++m)
    for (int ending = 0; ending < 2; ++ending) {
      picset::PicsetWriter w(0, 16);
      for (int phase = 0; phase < 3; ++phase) {
        const Canvas c = StagePicture(m, ending != 0, phase);
        Add(w, c);
        if (phase == 1) Preview("winpic0" + std::to_string(2 * m + ending), c);
      }
      Save("stagepic/winpic0" + std::to_string(2 * m + ending), w);
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: menus_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  SlotMenu("interface/loadmenu", "讀取進度", 67, 178, 10, 476);
  SlotMenu("interface/savemenu", "儲存進度", 68, 179, 9, 448);
  SystemMenu();
  StagePictures();
  return 0;
}
