// Draws the item stores' pictures: each store's room (background with the clerk at the sale
// counter, the offer board, the visitor's slots, portrait frame, cash box and the leave button's
// normal look), the row frames, highlights, scroll parts and bubble, and the item icons of weapons,
// stratagem cards and blueprints. Frame numbers and positions follow the store screens.
// Usage: store_art GAME_DIR [PREVIEW_DIR]
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "content/art/item_icons.h"
#include "tools/picset_writer.h"

using art::BlueprintIcon;
using art::Canvas;
using art::CardIcon;
using art::Hex;
using art::Rgba;
using art::WeaponIcon;

namespace {

std::string GameDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kWood = Hex(0x5A3A22), kDarkWood = Hex(0x2E1D12), kPanel = Hex(0x1E2438),
           kPanelEdge = Hex(0x8A7A5A), kCream = Hex(0xFFF4DA);

struct Rect {
  float x0, y0, x1, y1;
};

void Add(picset::PicsetWriter& w, const Canvas& c) { art::AddFrame(w, c); }

void Centred(Canvas& c, const std::string& s, float cx, float baseline, const char* font, float size, Rgba col) {
  c.text(s, cx - c.text_width(s, font, size) / 2, baseline, font, size, col);
}

// Wooden planks with a faint grain.
void Planks(Canvas& c, Rect r, Rgba base, int seed) {
  for (int y = static_cast<int>(r.y0); y < static_cast<int>(r.y1); ++y)
    for (int x = static_cast<int>(r.x0); x < static_cast<int>(r.x1); ++x) {
      const float plank = std::floor((y - r.y0) / 22.0f);
      const float grain = art::Noise(x * 0.03f, y * 0.4f + plank * 7, seed) * 0.18f;
      const float edge = std::fmod(y - r.y0, 22.0f) < 1.2f ? 0.35f : 0.0f;
      Rgba col = art::Mix(base, Hex(0x000000), grain + edge);
      c.blend(x, y, col);
    }
}

// A dark lacquered panel with a gold rim.
void Panel(Canvas& c, Rect r, float radius = 8) {
  c.round_rect(r.x0 + 3, r.y0 + 4, r.x1 + 3, r.y1 + 4, radius, Hex(0x000000, 0.45f));
  c.round_rect(r.x0, r.y0, r.x1, r.y1, radius, kPanel);
  c.round_frame(r.x0, r.y0, r.x1, r.y1, radius, 2, kPanelEdge);
  c.round_frame(r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3, radius - 2, 1, Hex(0xD8C08A, 0.35f));
}

// A titled plaque above an area.
void Plaque(Canvas& c, float x, float y, const std::string& title) {
  const float w = c.text_width(title, "ukai", 18) + 28;
  c.round_rect(x, y, x + w, y + 26, 6, kLacquer);
  c.round_frame(x, y, x + w, y + 26, 6, 1.5f, kGold);
  c.text(title, x + 14, y + 20, "ukai", 18, kGold);
}

// Empty slot wells of a grid.
void SlotWells(Canvas& c, float x, float y, int cols, int rows, float pitchX, float pitchY, float w, float h) {
  for (int j = 0; j < cols * rows; ++j) {
    const float sx = x + pitchX * (j % cols), sy = y + pitchY * (j / cols);
    c.round_rect(sx, sy, sx + w, sy + h, 3, Hex(0x0C0E18));
    c.round_frame(sx, sy, sx + w, sy + h, 3, 1, Hex(0x6A5E44));
  }
}

// The clerk behind the sale counter in the sell area, with the sign that says items are bought back.
void ClerkCounter(Canvas& c, Rect r, Rgba robe, int seed) {
  const float cx = (r.x0 + r.x1) / 2, w = r.x1 - r.x0, h = r.y1 - r.y0;
  c.round_rect(r.x0, r.y0, r.x1, r.y1, 10, Hex(0x3A2616));
  Planks(c, {r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4}, Hex(0x6A4A2E), seed);
  // A hanging lantern glow behind the clerk.
  c.glow(cx, r.y0 + h * 0.30f, w * 0.45f, Hex(0xFFB04A, 0.35f));
  // The clerk: robe, head, cap and a friendly face.
  const float headY = r.y0 + h * 0.34f, s = std::min(w, h * 1.4f) / 200.0f;
  c.ellipse(cx, headY + 62 * s, 46 * s, 40 * s, robe);
  c.polygon({cx - 14 * s, headY + 24 * s, cx + 14 * s, headY + 24 * s, cx, headY + 52 * s}, kCream);
  c.disc(cx, headY, 24 * s, Hex(0xF0C8A0));
  c.ellipse(cx, headY - 20 * s, 26 * s, 10 * s, kInk);
  c.disc(cx - 8 * s, headY - 2 * s, 2.4f * s, kInk);
  c.disc(cx + 8 * s, headY - 2 * s, 2.4f * s, kInk);
  c.line(cx - 7 * s, headY + 9 * s, cx, headY + 12 * s, 1.6f * s, Hex(0x8A3A2A));
  c.line(cx, headY + 12 * s, cx + 7 * s, headY + 9 * s, 1.6f * s, Hex(0x8A3A2A));
  // The counter in front of him.
  const float top = r.y1 - h * 0.30f;
  c.fill_rect(r.x0 + 4, top, r.x1 - 4, r.y1 - 4, Hex(0x4A2C18));
  c.fill_rect(r.x0 + 4, top, r.x1 - 4, top + 6, Hex(0x8A6238));
  const std::string sign = "收購處";
  const float sw = c.text_width(sign, "ukai", 20) + 20;
  c.round_rect(cx - sw / 2, top + 12, cx + sw / 2, top + 40, 5, kLacquer);
  c.round_frame(cx - sw / 2, top + 12, cx + sw / 2, top + 40, 5, 1.5f, kGold);
  Centred(c, sign, cx, top + 33, "ukai", 20, kGold);
}

// The room every store shares: wall with shelves, floor, and the framed places of the layout.
struct StoreLayout {
  const char* title;
  Rect sell;
  Rgba robe;
  float portraitX, portraitY;
  float bannerX, bannerY;  // < 0: no banner
  Rect cashBox;
  float leaveX, leaveY;
  int seed;
  bool cashLabelAbove;
};

void Room(Canvas& c, const StoreLayout& l) {
  c.vertical_gradient(0, 600, Hex(0x3A2418), Hex(0x1A100A));
  Planks(c, {0, 0, 800, 600}, Hex(0x4A3020), l.seed);
  // Shelves of goods along the wall behind everything.
  for (int row = 0; row < 3; ++row) {
    const float y = 60 + row * 150;
    c.fill_rect(0, y, 800, y + 8, Hex(0x2A180C));
    c.fill_rect(0, y + 8, 800, y + 12, Hex(0x000000, 0.4f));
    for (int k = 0; k < 22; ++k) {
      const float x = 10 + k * 37 + 8 * art::Hash(k, row, l.seed);
      const float hh = 18 + 22 * art::Hash(k, row + 9, l.seed);
      const Rgba col = art::Mix(Hex(0x6A5A3A), Hex(0xA08050), art::Hash(k, row + 3, l.seed));
      c.round_rect(x, y - hh, x + 22, y, 3, art::Mix(col, Hex(0x000000), 0.35f));
    }
  }
  ClerkCounter(c, l.sell, l.robe, l.seed);
  // The store's name on a board above the clerk.
  const float nameW = c.text_width(l.title, "ukai", 22) + 32, cx = (l.sell.x0 + l.sell.x1) / 2;
  c.round_rect(cx - nameW / 2, l.sell.y0 + 6, cx + nameW / 2, l.sell.y0 + 36, 6, kDarkWood);
  c.round_frame(cx - nameW / 2, l.sell.y0 + 6, cx + nameW / 2, l.sell.y0 + 36, 6, 2, kGold);
  Centred(c, l.title, cx, l.sell.y0 + 29, "ukai", 22, kGold);
  // Portrait frame (96 x 120) and the banner's place below it.
  c.round_rect(l.portraitX - 6, l.portraitY - 6, l.portraitX + 102, l.portraitY + 126, 6, kDarkWood);
  c.round_frame(l.portraitX - 6, l.portraitY - 6, l.portraitX + 102, l.portraitY + 126, 6, 2, kGold);
  c.fill_rect(l.portraitX, l.portraitY, l.portraitX + 96, l.portraitY + 120, Hex(0x101018));
  if (l.bannerX >= 0) {
    c.round_rect(l.bannerX - 4, l.bannerY - 4, l.bannerX + 92, l.bannerY + 26, 4, kDarkWood);
  }
  // Cash box with its label on the left.
  const Rect& b = l.cashBox;
  const float left = l.cashLabelAbove ? b.x0 - 3 : b.x0 - 44, top = l.cashLabelAbove ? b.y0 - 22 : b.y0 - 3;
  c.round_rect(left, top, b.x1 + 3, b.y1 + 3, 5, kLacquer);
  c.round_frame(left, top, b.x1 + 3, b.y1 + 3, 5, 1.5f, kGold);
  c.fill_rect(b.x0, b.y0, b.x1, b.y1, Hex(0x0A0A12));
  if (l.cashLabelAbove)
    c.text("金錢", b.x0 + 2, b.y0 - 4, "ukai", 16, kGold);
  else
    c.text("金錢", b.x0 - 40, b.y1 - 5, "ukai", 16, kGold);
  // The leave button's normal look (the set holds its hover and pressed looks).
  c.round_rect(l.leaveX, l.leaveY, l.leaveX + 84, l.leaveY + 32, 7, kLacquer);
  c.round_frame(l.leaveX, l.leaveY, l.leaveX + 84, l.leaveY + 32, 7, 2, kGold);
  Centred(c, "離開", l.leaveX + 42, l.leaveY + 23, "ukai", 20, kGold);
}

Canvas LeaveLook(int look) {
  Canvas c(84, 32);
  const Rgba face = look == 0 ? Hex(0xA02A24) : Hex(0x5A1410);
  c.round_rect(0, 0, 84, 32, 7, face);
  c.round_frame(0, 0, 84, 32, 7, 2, look == 0 ? Hex(0xFFE28A) : kDeepGold);
  Centred(c, "離開", 42 + look, 23 + look, "ukai", 20, look == 0 ? Hex(0xFFF2C0) : kGold);
  return c;
}

// An offer or list row: a dark plate with a thin gold line and a slot well for the icon.
Canvas RowFrame(int w, int h, float iconX, float iconW) {
  Canvas c(w, h);
  c.round_rect(0, 0, w, h, 4, Hex(0x262C44));
  c.vertical_gradient(1, h - 1, Hex(0x2C3350, 0.0f), Hex(0x000000, 0.0f));
  c.round_frame(0, 0, w, h, 4, 1, Hex(0x8A7A5A));
  if (iconW > 0) {
    c.round_rect(iconX, 3, iconX + iconW, h - 3, 3, Hex(0x0C0E18));
    c.round_frame(iconX, 3, iconX + iconW, h - 3, 3, 1, Hex(0x6A5E44));
  }
  return c;
}

Canvas Highlight(int w, int h) {
  Canvas c(w, h);
  c.round_frame(0, 0, w, h, 5, 2.5f, Hex(0xFFE070));
  c.round_frame(2.5f, 2.5f, w - 2.5f, h - 2.5f, 4, 1, Hex(0xFFFFFF, 0.6f));
  return c;
}

Canvas Bubble() {
  Canvas c(222, 124);
  const float tx = 24;
  c.polygon({tx + 4, 90, tx + 30, 90, tx - 8, 120}, Hex(0xFFF8E4));
  c.round_rect(2, 2, 220, 96, 16, Hex(0xFFF8E4));
  c.round_frame(2, 2, 220, 96, 16, 2, Hex(0x8A6A3A));
  c.line(tx + 4, 94, tx - 8, 120, 2, Hex(0x8A6A3A));
  c.line(tx + 30, 94, tx - 8, 120, 2, Hex(0x8A6A3A));
  return c;
}

Canvas Arrow(bool up, bool pressed) {
  Canvas c(15, 13);
  c.round_rect(0, 0, 15, 13, 3, pressed ? Hex(0x5A1410) : kLacquer);
  c.round_frame(0, 0, 15, 13, 3, 1, kGold);
  if (up)
    c.polygon({7.5f, 3, 12, 10, 3, 10}, kGold);
  else
    c.polygon({3, 3, 12, 3, 7.5f, 10}, kGold);
  return c;
}

void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }

// ---- The sets ----------------------------------------------------------------------------------

void WeaponStorePictures() {
  picset::PicsetWriter w(1, 24);
  Canvas bg(800, 600);
  const StoreLayout l = {"兵器店", {21, 22, 277, 182}, Hex(0x2E5A8A), 668, 15, -1, -1, {673, 167, 760, 183}, 353, 562,
                         11, true};
  Room(bg, l);
  // The offer board and the general list, with their column heads.
  Panel(bg, {14, 192, 396, 535});
  const char* offerHeads[] = {"兵器", "價格", "加成"};
  const float offerX[] = {47, 100, 156};
  for (int k = 0; k < 3; ++k) bg.text(offerHeads[k], 22 + offerX[k], 218, "ukai", 14, kGold);
  Panel(bg, {406, 192, 790, 535});
  const char* genHeads[] = {"姓名", "所在", "兵器", "體", "武", "智", "兵一", "兵二", "兵三"};
  const float genX[] = {8, 68, 117, 155, 188, 221, 246, 279, 311};
  for (int k = 0; k < 9; ++k) bg.text(genHeads[k], 414 + genX[k], 218, "ukai", 13, kGold);
  // The scroll track.
  bg.round_rect(766, 226, 781, 528, 4, Hex(0x0C0E18));
  bg.round_frame(766, 226, 781, 528, 4, 1, Hex(0x6A5E44));
  // The ten slots (5 x 2 of 27) with their plaque.
  Panel(bg, {493, 114, 644, 184}, 6);
  bg.text("行囊", 434, 140, "ukai", 18, kGold);
  SlotWells(bg, 501, 122, 5, 2, 27, 27, 25, 25);
  // Arrows' normal looks.
  Add(w, bg);
  Add(w, LeaveLook(0));
  Add(w, LeaveLook(1));
  Add(w, RowFrame(350, 36, 115, 27));  // 3 general row
  Add(w, RowFrame(366, 36, 6, 27));    // 4 offer row
  Add(w, Highlight(27, 27));           // 5 hover highlight on an icon box
  Add(w, Arrow(true, false));
  Add(w, Arrow(true, true));
  Add(w, Arrow(false, false));
  Add(w, Arrow(false, true));
  Canvas thumb(15, 14);
  thumb.round_rect(0, 0, 15, 14, 3, kDeepGold);
  thumb.round_frame(0, 0, 15, 14, 3, 1, kGold);
  Add(w, thumb);    // 10
  Add(w, Bubble());  // 11
  Save("interface/weaponstore", w);
  art::SavePreview(PreviewDir, "weaponstore0", bg);

  picset::PicsetWriter icons(1, 24);
  for (int k = 0; k < 42; ++k) {
    Add(icons, WeaponIcon(k, 40));  // 2 w: the card picture
    Add(icons, WeaponIcon(k, 25));  // 2 w + 1: the list icon
  }
  Save("interface/weapon", icons);
}

void TrapStorePictures() {
  picset::PicsetWriter w(1, 24);
  Canvas bg(800, 600);
  const StoreLayout l = {"陷阱店", {437, 10, 637, 294}, Hex(0x5A3A6A), 655, 177, 658, 298, {656, 325, 751, 349}, 566,
                         534, 23, false};
  Room(bg, l);
  Panel(bg, {50, 120, 422, 548});
  Plaque(bg, 60, 86, "本店貨品");
  Panel(bg, {498, 398, 734, 504}, 6);
  bg.text("陷阱欄", 430, 432, "ukai", 18, kGold);
  SlotWells(bg, 510, 409, 5, 2, 43, 43, 40, 40);
  Add(w, bg);
  Add(w, LeaveLook(0));
  Add(w, LeaveLook(1));
  Add(w, RowFrame(349, 36, 60, 28));
  Save("interface/trapstore", w);
  art::SavePreview(PreviewDir, "trapstore0", bg);
}

void MethodStorePictures() {
  picset::PicsetWriter w(1, 24);
  Canvas bg(800, 600);
  const StoreLayout l = {"計策店", {460, 5, 660, 280}, Hex(0x2E6A4A), 668, 169, 671, 290, {669, 317, 764, 341}, 589,
                         554, 37, false};
  Room(bg, l);
  Panel(bg, {22, 60, 454, 580});
  Plaque(bg, 32, 30, "本店計策");
  Panel(bg, {552, 360, 758, 446}, 6);
  Panel(bg, {552, 450, 758, 536}, 6);
  bg.text("計策", 505, 400, "ukai", 18, kGold);
  bg.text("戰策", 505, 488, "ukai", 18, kGold);
  SlotWells(bg, 562, 369, 5, 2, 38, 36, 35, 33);
  SlotWells(bg, 562, 456, 5, 2, 38, 36, 35, 33);
  Add(w, bg);
  Add(w, LeaveLook(0));
  Add(w, LeaveLook(1));
  Add(w, RowFrame(414, 38, 2, 35));  // 3
  Add(w, Canvas(1, 1));              // 4 unused
  Add(w, Highlight(422, 46));        // 5 offer row highlight
  Add(w, Highlight(43, 41));         // 6 slot highlight
  for (int c = 0; c < 40; ++c) Add(w, CardIcon(0, c));  // 7-46
  for (int c = 0; c < 39; ++c) Add(w, CardIcon(1, c));  // 47-85
  Save("interface/methodstore", w);
  art::SavePreview(PreviewDir, "methodstore0", bg);
}

void BuildingStorePictures() {
  picset::PicsetWriter w(1, 24);
  Canvas bg(800, 600);
  const StoreLayout l = {"建築商", {475, 9, 680, 292}, Hex(0x8A5A2E), 685, 204, 688, 325, {686, 352, 781, 376}, 586,
                         530, 41, false};
  Room(bg, l);
  Panel(bg, {8, 124, 474, 550});
  Plaque(bg, 18, 90, "藍圖");
  Panel(bg, {494, 420, 782, 492}, 6);
  bg.text("藍圖欄", 500, 410, "ukai", 18, kGold);
  SlotWells(bg, 504, 430, 10, 2, 27, 27, 24, 24);
  Add(w, bg);
  Add(w, LeaveLook(0));
  Add(w, LeaveLook(1));
  Add(w, RowFrame(446, 36, 13, 28));
  Save("interface/buildingstore", w);
  art::SavePreview(PreviewDir, "buildingstore0", bg);
  picset::PicsetWriter prints(1, 24);
  for (int b = 0; b < 47; ++b) Add(prints, BlueprintIcon(b));
  Save("interface/blueprint", prints);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: store_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  WeaponStorePictures();
  TrapStorePictures();
  MethodStorePictures();
  BuildingStorePictures();
  return 0;
}
