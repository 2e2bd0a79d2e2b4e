// Draws the bookstore's and the skill store's pictures: "interface\bookstore" and "interface\kongfu"
// (the room with the clerk, the offer and general panels, buttons, rows, scroll parts, and the
// study reels' panel, plates, window and digits) and the item name pictures "interface\bookname"
// and "interface\kongfuname" from the tables' names. Frame numbers and positions follow the screens.
// Usage: study_art GAME_DIR TEXT_DIR [PREVIEW_DIR]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, TextDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kCream = Hex(0xFFF4DA), kWell = Hex(0x0E0806), kLabel = Hex(0xE8D7A8);

using Writer = picset::PicsetWriter;

void Add(Writer& w, const Canvas& c) { art::AddFrame(w, c); }

void Centred(Canvas& c, const std::string& text, float cx, float baseline, const char* font, float size, Rgba colour) {
  c.text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, colour);
}

// What differs between the two stores' pictures.
struct Look {
  const char* set;        // "interface/bookstore"
  const char* preview;
  const char* sign;       // the store's name board
  uint32_t wall, robe;    // the room's wall and the clerk's robe
  const char* itemLabel;  // the offer column heads
  std::vector<std::pair<const char*, float>> statHeads;  // general column heads and their right edges
  float nameX, placeX;
  bool books;             // shelves of books, else a training hall with weapon racks
};

// ---- The room --------------------------------------------------------------------------------

void Shelves(Canvas& c, int seed) {
  for (int row = 0; row < 4; ++row) {
    const float y = 70 + row * 62;
    c.fill_rect(0, y, 660, y + 7, Hex(0x3A2212));
    c.fill_rect(0, y + 7, 660, y + 10, Hex(0x000000, 0.45f));
    float x = 6;
    for (int k = 0; x < 650; ++k) {
      const float w = 9 + 8 * art::Hash(k, row, seed), h = 34 + 18 * art::Hash(k, row + 7, seed);
      const Rgba spine = art::Mix(Hex(0x6A2A22), Hex(0x2A4A6A), art::Hash(k, row + 3, seed));
      c.fill_rect(x, y - h, x + w, y, art::Mix(spine, Hex(0x000000), 0.25f * art::Hash(k, row + 5, seed)));
      c.fill_rect(x + 1, y - h + 6, x + w - 1, y - h + 8, Hex(0xE0C080, 0.6f));
      x += w + 1 + (art::Hash(k, row + 11, seed) > 0.85f ? 10 : 0);
    }
  }
}

void WeaponRacks(Canvas& c, int seed) {
  // A wooden hall: pillars, a rack of staves and spears, a banner.
  for (float x : {20.0f, 330.0f, 640.0f}) {
    c.fill_rect(x, 0, x + 22, 330, Hex(0x5A2A18));
    c.fill_rect(x + 3, 0, x + 6, 330, Hex(0xFFFFFF, 0.08f));
  }
  c.fill_rect(60, 230, 310, 240, Hex(0x3A2212));
  for (int k = 0; k < 9; ++k) {
    const float x = 78 + k * 26;
    c.line(x, 60 + 20 * art::Hash(k, 1, seed), x, 236, 4, Hex(0x8A6A3A));
    if (k % 3 == 0) c.polygon({x - 5, 70, x + 5, 70, x, 46}, Hex(0xC8C8D0));
  }
  c.round_rect(460, 40, 560, 220, 4, kLacquer);
  c.vertical_text("以武會友", 510, 80, "ukai", 30, 36, kGold);
}

void Clerk(Canvas& c, float cx, float top, uint32_t robe, bool books) {
  c.glow(cx, top + 60, 110, Hex(0xFFB04A, 0.30f));
  c.ellipse(cx, top + 150, 62, 70, Hex(robe));
  c.polygon({cx - 16, top + 90, cx + 16, top + 90, cx, top + 124}, kCream);
  c.disc(cx, top + 62, 30, Hex(0xF0C8A0));
  c.ellipse(cx, top + 36, 32, 12, kInk);
  c.disc(cx - 10, top + 60, 3, kInk);
  c.disc(cx + 10, top + 60, 3, kInk);
  if (books) {
    c.line(cx - 8, top + 76, cx + 8, top + 76, 2, Hex(0x8A3A2A));
    c.line(cx - 14, top + 88, cx - 4, top + 100, 2, Hex(0xD8D8D8));  // a thin beard
    c.line(cx + 14, top + 88, cx + 4, top + 100, 2, Hex(0xD8D8D8));
    c.round_rect(cx - 40, top + 160, cx + 40, top + 186, 3, Hex(0xE8D8A8));  // an open book
    c.line(cx, top + 160, cx, top + 186, 1.5f, Hex(0x8A6A3A));
  } else {
    c.line(cx - 9, top + 78, cx + 9, top + 74, 2.5f, Hex(0x8A3A2A));
    c.fill_rect(cx - 34, top + 14, cx + 34, top + 20, Hex(0xC8342A));  // a headband
    c.line(cx + 46, top + 100, cx + 84, top + 20, 5, Hex(0x8A6A3A));    // a staff
  }
}

void Panel(Canvas& c, float x0, float y0, float x1, float y1, int seed) {
  c.round_rect(x0 + 3, y0 + 4, x1 + 3, y1 + 4, 9, Hex(0x000000, 0.45f));
  c.round_rect(x0, y0, x1, y1, 9, Hex(0x2A1610));
  for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
      c.blend(x, y, Hex(0x000000), 0.20f * art::Noise(x / 4.0f, y / 40.0f, seed));
  c.round_frame(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 9, 2.5f, kDeepGold);
  c.round_frame(x0 + 7, y0 + 7, x1 - 7, y1 - 7, 6, 1, Hex(0xF2CF6B, 0.5f));
}

void Label(Canvas& c, const char* text, float x, float baseline, float size = 14) {
  c.text(text, x, baseline, "uming", size, kLabel);
}
void LabelRight(Canvas& c, const char* text, float right, float baseline, float size = 14) {
  c.text(text, right - c.text_width(text, "uming", size), baseline, "uming", size, kLabel);
}

Canvas StoreRoom(const Look& l) {
  Canvas c(800, 600);
  c.vertical_gradient(0, 340, Hex(l.wall), art::Mix(Hex(l.wall), Hex(0), 0.5f));
  c.vertical_gradient(340, 600, Hex(0x4A2E1C), Hex(0x1E120A));
  for (int x = 0; x < 800; x += 58) c.line(static_cast<float>(x), 340, static_cast<float>(x) - 110, 600, 1, Hex(0, 0.25f));
  if (l.books) Shelves(c, 5);
  else WeaponRacks(c, 6);
  // The clerk at the left, his bubble appears at (187, 82) to his right.
  Clerk(c, 100, 70, l.robe, l.books);
  // The counter in front of him, with the store's name.
  c.fill_rect(0, 300, 400, 320, Hex(0x6A4426));
  c.fill_rect(0, 320, 400, 326, Hex(0x2A1610));
  c.round_rect(230, 8, 420, 52, 6, kLacquer);
  c.round_frame(230, 8, 420, 52, 6, 2, kGold);
  Centred(c, l.sign, 325, 43, "ukai", 30, kGold);
  // The visitor's corner: portrait (96 x 120 at (669, 35)), emblem at (671, 155), the cash.
  Panel(c, 652, 20, 794, 212, 3);
  c.round_rect(665, 31, 769, 159, 4, kWell);
  // What the visitor still has to spend: his cash less the items he has taken from the offers
  // (they are paid when the study starts).
  c.text("可用", 664, 201, "uming", 14, kLabel);
  c.round_rect(700, 186, 784, 206, 3, kWell);
  // The offers: 5 rows at (26, 367), 28 apart; the study button below at (162, 515).
  Panel(c, 14, 334, 404, 556, 21);
  Label(c, l.itemLabel, 34, 360);
  LabelRight(c, "學費", 128 + 26, 360);
  Label(c, "屬性", 164 + 26, 360);
  Label(c, "增加", 204 + 26, 360);
  for (int i = 0; i < 5; ++i) c.round_rect(26, 367 + 28.0f * i, 393, 394 + 28.0f * i, 3, Hex(0x120A06, 0.7f));
  // The generals: 10 rows at (413, 248), the scroll bar at x 766 (arrows at 249 and 514).
  Panel(c, 402, 214, 792, 540, 22);
  Label(c, "姓名", 413 + l.nameX, 240);
  Label(c, "位置", 413 + l.placeX, 240);
  for (auto& [text, right] : l.statHeads) LabelRight(c, text, 413 + right, 240);
  Label(c, l.books ? "要讀的書" : "要練的功", 413 + 258, 240);
  c.round_rect(413, 248, 764, 528, 3, Hex(0x120A06, 0.7f));
  c.round_rect(766, 263, 781, 514, 4, kWell);
  c.round_frame(766, 263, 781, 514, 4, 1, Hex(0xB8862E, 0.6f));
  // How a pick works, under the offers.
  c.text(l.books ? "按住書拖到武將那一行放下；右鍵放回原處，學費退還。" : "按住武藝拖到武將那一行放下；右鍵放回原處，學費退還。",
         20, 586, "uming", 13, kLabel);
  c.dither_gradients();
  return c;
}

void ButtonFace(Canvas& c, float w, float h, const char* label, int look) {
  const float d = look == 1 ? 1 : 0;
  const Rgba face = look == 0 ? kLacquer : Hex(0x5A1410);
  c.round_rect(d, d, w - 1 + d, h - 1 + d, 6, face);
  c.round_frame(d, d, w - 1 + d, h - 1 + d, 6, 2, look == 0 ? kGold : kDeepGold);
  Centred(c, label, w / 2 + d, h / 2 + 7 + d, "ukai", 20, look == 0 ? kPaper : kGold);
}
void AddButton(Writer& w, const char* label, float width = 96, float height = 32) {
  for (int look = 0; look < 2; ++look) {
    Canvas c(static_cast<int>(width), static_cast<int>(height));
    ButtonFace(c, width, height, label, look);
    Add(w, c);
  }
}

Canvas Arrow(bool up, bool pressed) {
  Canvas c(15, 14);
  c.round_rect(0, 0, 15, 14, 3, pressed ? Hex(0x5A1410) : kLacquer);
  c.round_frame(0, 0, 15, 14, 3, 1, kGold);
  if (up) c.polygon({3.5f, 10, 11.5f, 10, 7.5f, 3.5f}, kGold);
  else c.polygon({3.5f, 4, 11.5f, 4, 7.5f, 10.5f}, kGold);
  return c;
}

Canvas Row(int w) {
  Canvas c(w, 28);
  c.fill_rect(0, 0, static_cast<float>(w), 28, Hex(0x2E1A10));
  c.vertical_gradient(1, 27, Hex(0x3E2416), Hex(0x24140C));
  c.fill_rect(0, 0, static_cast<float>(w), 1, Hex(0xB8862E));
  c.fill_rect(0, 27, static_cast<float>(w), 28, Hex(0x120A06));
  return c;
}

// ---- The study reels -------------------------------------------------------------------------

constexpr int kPanelW = 576, kPanelH = 330;

Canvas ReelPanel(const Look& l) {
  Canvas c(kPanelW, kPanelH);
  c.round_rect(4, 6, kPanelW, kPanelH, 14, Hex(0x000000, 0.5f));
  c.round_rect(0, 0, kPanelW - 4, kPanelH - 6, 14, Hex(0x3A2214));
  for (int y = 0; y < kPanelH - 6; ++y)
    for (int x = 0; x < kPanelW - 4; ++x) c.blend(x, y, Hex(0x000000), 0.18f * art::Noise(x / 5.0f, y / 50.0f, 9));
  c.round_frame(3, 3, kPanelW - 7, kPanelH - 9, 12, 3, kDeepGold);
  c.round_frame(10, 10, kPanelW - 14, kPanelH - 16, 9, 1, Hex(0xF2CF6B, 0.6f));
  c.round_rect(188, 8, 384, 38, 6, kLacquer);
  c.round_frame(188, 8, 384, 38, 6, 1.5f, kGold);
  Centred(c, l.books ? "讀 書 成 果" : "練 功 成 果", 286, 31, "ukai", 22, kGold);
  // A faint well behind each column's portrait.
  for (int k = 0; k < 5; ++k) c.round_rect(105.0f * k + 24, 72, 105.0f * k + 128, 200, 5, Hex(0x000000, 0.25f));
  c.dither_gradients();
  return c;
}

Canvas NamePlate() {
  Canvas c(84, 22);
  c.round_rect(0, 0, 84, 22, 5, kLacquer);
  c.round_frame(0, 0, 84, 22, 5, 1.5f, kGold);
  return c;
}

// The item plate: the item's name at (5, 5), the stat name at (11, 34) and the reel's white strip at
// (48, 32), 38 x 18.
Canvas ItemPlate() {
  Canvas c(102, 58);
  c.round_rect(0, 0, 102, 58, 6, kPaper);
  c.round_frame(0, 0, 102, 58, 6, 1.5f, kDeepGold);
  c.round_rect(3, 3, 87, 27, 3, Hex(0x3A2214));
  c.fill_rect(48, 32, 86, 50, Hex(0xFFFDF4));
  return c;
}

// The reel window over the strip: a frame, shaded at top and bottom; the middle stays clear.
Canvas ReelWindow() {
  Canvas c(38, 18);
  c.vertical_gradient(0, 5, Hex(0x000000, 0.55f), Hex(0x000000, 0.0f));
  c.vertical_gradient(13, 18, Hex(0x000000, 0.0f), Hex(0x000000, 0.55f));
  c.round_frame(0, 0, 38, 18, 2, 1.5f, kLacquer);
  return c;
}

Canvas Digit(int v) {
  Canvas c(18, 14);
  Centred(c, std::to_string(v), 9, 13, "zenhei", 16, kLacquer);
  return c;
}

Canvas RangeMark() {
  Canvas c(12, 12);
  c.line(1, 7, 4, 4, 1.6f, kLabel);
  c.line(4, 4, 8, 8, 1.6f, kLabel);
  c.line(8, 8, 11, 5, 1.6f, kLabel);
  return c;
}

Canvas Bubble() {
  Canvas c(222, 104);
  c.polygon({22, 60, 22, 86, 2, 98}, Hex(0xFFF8E4));
  c.round_rect(12, 2, 220, 96, 16, Hex(0xFFF8E4));
  c.round_frame(12, 2, 220, 96, 16, 2, Hex(0x8A6A3A));
  c.line(13, 62, 2, 98, 2, Hex(0x8A6A3A));
  c.line(13, 86, 2, 98, 2, Hex(0x8A6A3A));
  return c;
}

void StoreSet(const Look& l) {
  Writer w(1, 24);
  Canvas room = StoreRoom(l);
  art::SavePreview(PreviewDir, l.preview, room);
  Add(w, room);                                 // 0
  AddButton(w, l.books ? "讀書" : "練功");      // 1-2 study
  AddButton(w, "離開");                         // 3-4 leave
  Add(w, Row(367));                             // 5 offer row
  Add(w, Row(351));                             // 6 general row
  AddButton(w, "停止");                         // 7-8 stop
  AddButton(w, "確定");                         // 9-10 OK
  Canvas mark(351, 28);                         // 11: a row's outline (every frame must load)
  mark.round_frame(1, 1, 350, 27, 4, 2, Hex(0xFFE070));
  Add(w, mark);
  for (bool up : {true, false})
    for (bool pressed : {false, true}) Add(w, Arrow(up, pressed));  // 12-15
  Canvas thumb(15, 18);
  thumb.round_rect(0, 0, 15, 18, 4, kDeepGold);
  thumb.round_frame(0, 0, 15, 18, 4, 1, kGold);
  Add(w, thumb);            // 16
  Add(w, NamePlate());      // 17
  Add(w, ItemPlate());      // 18
  Add(w, ReelWindow());     // 19
  for (int v = 1; v <= 5; ++v) Add(w, Digit(v));  // 20-24
  Add(w, RangeMark());      // 25
  Add(w, ReelPanel(l));     // 26
  Add(w, Bubble());         // 27
  art::SaveSet(GameDir, l.set, w);
}

// ---- Item name pictures ----------------------------------------------------------------------

void NameSet(const std::string& table, const char* set, int rows, Rgba common, Rgba rare) {
  Writer w(1, 24);
  const auto lines = art::TableRows(TextDir + table);
  for (int r = 0; r < rows; ++r) {
    // A title slip: the name on a paper tag with a coloured edge, which reads as one thing in the
    // rows and as the item in hand where it hangs at the pointer over the lists.
    Canvas c(78, 20);
    if (r < static_cast<int>(lines.size()) && lines[r].size() >= 5) {
      const std::string& name = lines[r][1];
      const bool isRare = std::atoi(lines[r][4].c_str()) != 0;
      c.round_rect(0, 0, 78, 20, 3, kPaper);
      c.round_frame(0.5f, 0.5f, 77.5f, 19.5f, 3, 1, Hex(0x6A4A2A));
      c.fill_rect(1, 1, 5, 19, isRare ? rare : common);
      float size = 15;
      while (size > 10 && c.text_width(name, "ukai", size) > 68) size -= 1;
      const float x = 5 + (73 - c.text_width(name, "ukai", size)) / 2;
      c.text(name, x, 15, "ukai", size, kInk);
    }
    Add(w, c);
  }
  art::SaveSet(GameDir, set, w);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: study_art GAME_DIR TEXT_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  TextDir = argv[2];
  if (argc > 3) PreviewDir = argv[3];
  StoreSet({"interface/bookstore", "bookstore", "書 店", 0x4A3A2A, 0x2A4A6A, "書名",
            {{"智", 147}, {"步", 180}, {"弓", 213}, {"騎", 246}}, 12, 82, true});
  StoreSet({"interface/kongfu", "kongfu", "武 館", 0x5A3424, 0x8C2A22, "武藝",
            {{"體力", 196}, {"武力", 238}}, 22, 110, false});
  NameSet("/data/bookstore.txt", "interface/bookname", 48, kLacquer, kGold);
  NameSet("/data/kongfu.txt", "interface/kongfuname", 24, kLacquer, kGold);
  return 0;
}
