// Draws the event windows' pictures: the normal and the personal event window ("event\event",
// "event\pevent": frame 0 the window, frame 1 the text panel) and the event pictures
// ("event\eventpic": 0-46 one per line of "event\nevent.txt", 78-88 one per type of
// "event\pevent.txt"). The window frame lies over the picture, which shows through its opening.
// Usage: event_art GAME_DIR [PREVIEW_DIR]
#include <cstdio>
#include <string>

#include "content/art/canvas.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kInk = Hex(0x1B1412), kPaper = Hex(0xF3E6C4);

// Window geometry: the window at (99, 32), the picture at (140, 61), the text panel at (224, 479).
constexpr int kWindowW = 602, kWindowH = 548;
constexpr int kPictureW = 520, kPictureH = 400;
constexpr int kPictureX = 140 - 99, kPictureY = 61 - 32;
constexpr int kPanelX = 224 - 99, kPanelY = 479 - 32, kPanelW = 352, kPanelH = 96;

void OutlinedCentred(Canvas& c, const std::string& s, float cx, float baseline, const char* font, float size,
                     Rgba fill, Rgba outline, float width = 2) {
  const float w = c.text_width(s, font, size);
  c.outlined_text(s, cx - w / 2, baseline, font, size, fill, outline, width);
}

// ---- The windows ---------------------------------------------------------------------------------

// Frame 0: a lacquered frame around the picture's opening, a title plaque and the panel's bed.
Canvas Window(Rgba wood, Rgba accent, const std::string& title) {
  Canvas c(kWindowW, kWindowH);
  const float ox0 = kPictureX + 6, oy0 = kPictureY + 6, ox1 = kPictureX + kPictureW - 6, oy1 = kPictureY + kPictureH - 6;
  // The wood, with a faint grain, everywhere but the opening.
  for (int y = 0; y < kWindowH; ++y)
    for (int x = 0; x < kWindowW; ++x) {
      if (x >= ox0 && x < ox1 && y >= oy0 && y < oy1) continue;
      const float grain = 0.08f * art::Noise(x * 0.02f, y * 0.3f, 7) + 0.04f * art::Hash(x, y, 3);
      c.at(x, y) = art::Mix(wood, Hex(0x000000), grain);
      c.at(x, y).a = 1;
    }
  // Round the outer corners off.
  Canvas mask(kWindowW, kWindowH);
  mask.round_rect(0, 0, kWindowW, kWindowH, 18, Hex(0xFFFFFF));
  for (int y = 0; y < kWindowH; ++y)
    for (int x = 0; x < kWindowW; ++x) c.at(x, y).a *= mask.at(x, y).a;
  c.round_frame(3, 3, kWindowW - 3, kWindowH - 3, 16, 3, kGold);
  c.round_frame(10, 10, kWindowW - 10, kWindowH - 10, 12, 1, Hex(0xF2CF6B, 0.5f));
  // The opening's gilt edge.
  c.round_frame(ox0 - 4, oy0 - 4, ox1 + 4, oy1 + 4, 4, 4, kDeepGold);
  c.round_frame(ox0 - 1, oy0 - 1, ox1 + 1, oy1 + 1, 2, 1, Hex(0x000000, 0.6f));
  // Corner knots.
  for (float x : {22.0f, kWindowW - 22.0f})
    for (float y : {22.0f, kWindowH - 22.0f}) {
      c.disc(x, y, 9, accent);
      c.ring(x, y, 9, 2, kGold);
      c.disc(x, y, 3, kGold);
    }
  // The panel's bed below the picture.
  c.round_rect(kPanelX - 10, kPanelY - 8, kPanelX + kPanelW + 10, kPanelY + kPanelH + 8, 10, Hex(0x000000, 0.45f));
  c.round_frame(kPanelX - 10, kPanelY - 8, kPanelX + kPanelW + 10, kPanelY + kPanelH + 8, 10, 2, kDeepGold);
  // Lanterns beside the panel.
  for (float x : {70.0f, kWindowW - 70.0f}) {
    const float y = kPanelY + 40;
    c.glow(x, y, 34, Hex(0xFF9A3A, 0.35f));
    c.line(x, y - 30, x, y - 16, 1.5f, kDeepGold);
    c.ellipse(x, y, 14, 18, Hex(0xD8442A));
    c.ellipse(x - 4, y - 4, 5, 8, Hex(0xFFB070, 0.5f));
    c.line(x - 11, y - 12, x + 11, y - 12, 2, kGold);
    c.line(x - 11, y + 12, x + 11, y + 12, 2, kGold);
    c.line(x, y + 18, x, y + 30, 1.5f, kGold);
  }
  // The title plaque on the top edge, over the picture.
  const float tw = 150, tx = kWindowW / 2.0f;
  c.round_rect(tx - tw / 2, 4, tx + tw / 2, 46, 10, accent);
  c.round_frame(tx - tw / 2, 4, tx + tw / 2, 46, 10, 2, kGold);
  OutlinedCentred(c, title, tx, 36, "ukai", 28, kPaper, kInk);
  c.dither_gradients();
  return c;
}

// Frame 1: the paper the message is written on (black text, red arguments).
Canvas Panel(Rgba tint) {
  Canvas c(kPanelW, kPanelH);
  c.round_rect(0, 0, kPanelW, kPanelH, 6, art::Mix(kPaper, tint, 0.08f));
  for (int y = 0; y < kPanelH; ++y)
    for (int x = 0; x < kPanelW; ++x) c.blend(x, y, Hex(0x8A6A3A), 0.05f * art::Noise(x * 0.05f, y * 0.05f, 5));
  c.round_frame(1, 1, kPanelW - 1, kPanelH - 1, 6, 1.5f, kDeepGold);
  return c;
}

void WindowSet(const char* name, Rgba wood, Rgba accent, const std::string& title) {
  picset::PicsetWriter w(1, 24);
  const Canvas window = Window(wood, accent, title), panel = Panel(accent);
  art::AddFrame(w, window);
  art::AddFrame(w, panel);
  art::SaveSet(GameDir, name, w);
  art::SavePreview(PreviewDir, std::string(name).substr(6), window);
}

// ---- The pictures --------------------------------------------------------------------------------

enum Tone { kBad, kGood, kBank, kPersonal };

struct Scene {
  const char* glyph;    // the event's sign on the medallion
  const char* caption;  // a short title under it
  Tone tone;
};

// One per line of "event\nevent.txt", in line order.
const Scene kNormalScenes[47] = {
    {"息", "利率調降", kBank}, {"息", "利率調高", kBank},  {"燈", "平安燈", kGood},  {"貓", "黑貓", kBad},
    {"橋", "修橋", kGood},     {"名", "傳頌", kGood},      {"鬧", "鬧事", kBad},     {"靴", "神行靴", kGood},
    {"盜", "失竊", kBad},      {"捐", "捐贈", kGood},      {"獻", "百姓獻金", kGood}, {"賞", "犒賞", kGood},
    {"錢", "錢袋", kGood},     {"賊", "山賊", kBad},       {"牆", "修城", kBad},     {"匠", "保管費", kBad},
    {"油", "燈油", kBad},      {"士", "壯士來投", kGood},  {"兵", "從軍", kGood},    {"勇", "鄉勇", kGood},
    {"疫", "疫病", kBad},      {"體", "苦練", kGood},      {"藥", "湯藥", kGood},    {"武", "指點", kGood},
    {"智", "奇書", kGood},     {"步", "步兵", kGood},      {"弓", "箭術", kGood},    {"騎", "烈馬", kGood},
    {"傷", "扭傷", kBad},      {"蛇", "毒蛇", kBad},       {"政", "勤政", kGood},    {"雨", "風調雨順", kGood},
    {"旱", "大旱", kBad},      {"火", "火災", kBad},       {"病", "風寒", kBad},     {"迷", "迷路", kBad},
    {"圖", "藍圖", kGood},     {"匠", "名匠", kGood},      {"壞", "藍圖受損", kBad}, {"計", "舊書攤", kGood},
    {"失", "遺失", kBad},      {"寶", "古墓", kGood},      {"鐵", "打造", kGood},    {"斷", "斷折", kBad},
    {"阱", "撿到陷阱", kGood}, {"阱", "誤觸陷阱", kBad},   {"紅", "存款紅利", kBank},
};
// One per type of "event\pevent.txt".
const Scene kPersonalScenes[11] = {
    {"名", "分享名聲", kPersonal}, {"好", "好感", kPersonal},     {"惡", "反感", kPersonal},
    {"貢", "貢金", kPersonal},     {"譽", "聲望", kPersonal},     {"勇", "義勇", kPersonal},
    {"稅", "重稅", kPersonal},     {"謗", "批評", kPersonal},     {"散", "遣散", kPersonal},
    {"劫", "劫富濟貧", kPersonal}, {"助", "兵多助少", kPersonal},
};

struct Palette {
  Rgba skyTop, skyBottom, hills, ground, medal, ring, glyph;
};
Palette PaletteOf(Tone t) {
  switch (t) {
    case kGood:
      return {Hex(0xF6C27A), Hex(0xFCE9C0), Hex(0x7E9A5A), Hex(0x9AB06A), Hex(0xB8341E), kGold, Hex(0xFFF2C8)};
    case kBad:
      return {Hex(0x2C2A44), Hex(0x6A5A78), Hex(0x3A3A4A), Hex(0x4E4A52), Hex(0x2A2230), Hex(0x9A8AB0), Hex(0xE8DDF5)};
    case kBank:
      return {Hex(0x1E4A5A), Hex(0x6AA8A8), Hex(0x2E5A4E), Hex(0x4A7A5A), Hex(0x8A6A1E), kGold, Hex(0xFFF2C8)};
    default:
      return {Hex(0x3A5A9A), Hex(0xC8D8F0), Hex(0x4A6A8A), Hex(0x6A8A7A), Hex(0x2E6A5A), kGold, Hex(0xF2FFF4)};
  }
}

Canvas Picture(const Scene& s, int seed) {
  const Palette p = PaletteOf(s.tone);
  Canvas c(kPictureW, kPictureH);
  c.vertical_gradient(0, kPictureH * 0.65f, p.skyTop, p.skyBottom);
  // Sun or moon, and clouds.
  const float sx = 80 + 360 * art::Hash(seed, 1), sy = 60 + 40 * art::Hash(seed, 2);
  c.glow(sx, sy, 70, s.tone == kBad ? Hex(0xC8C0E0, 0.35f) : Hex(0xFFF0C0, 0.5f));
  c.disc(sx, sy, 22, s.tone == kBad ? Hex(0xD8D0E8) : Hex(0xFFF4D8));
  for (int i = 0; i < 5; ++i) {
    const float cx = 520 * art::Hash(seed, 10 + i), cy = 40 + 90 * art::Hash(seed, 20 + i);
    for (int k = 0; k < 4; ++k)
      c.ellipse(cx + 22 * k - 33, cy + 4 * (k % 2), 26, 12, Hex(s.tone == kBad ? 0x4A4660 : 0xFFFFFF, 0.45f));
  }
  // Two ranges of hills, then the ground.
  for (int layer = 0; layer < 2; ++layer) {
    std::vector<float> xy = {0, static_cast<float>(kPictureH)};
    const float base = kPictureH * (0.5f + 0.1f * layer);
    for (int x = 0; x <= kPictureW; x += 20)
      xy.insert(xy.end(), {static_cast<float>(x), base - 50 * art::Noise(x * 0.01f, layer * 3.0f, seed)});
    xy.insert(xy.end(), {static_cast<float>(kPictureW), static_cast<float>(kPictureH)});
    c.polygon(xy, art::Mix(p.hills, p.skyBottom, layer ? 0.0f : 0.45f));
  }
  c.fill_rect(0, kPictureH * 0.72f, kPictureW, kPictureH, p.ground);
  // The lantern road running into the distance, lanterns on poles beside it.
  c.polygon({230, 288, 290, 288, 420, 400, 100, 400}, Hex(0xD8C090));
  c.polygon({252, 288, 268, 288, 275, 400, 245, 400}, Hex(0xC8AE7A, 0.6f));
  for (int i = 0; i < 4; ++i) {
    const float t = i / 3.0f, y = 300 + 90 * t, h = 20 + 30 * t;
    for (int side = 0; side < 2; ++side) {
      const float x = side ? 300 + 140 * t : 220 - 140 * t;
      c.line(x, y, x, y - h, 1 + 2 * t, Hex(0x4A3020));
      c.glow(x, y - h, 10 + 10 * t, Hex(0xFFA040, 0.4f));
      c.ellipse(x, y - h + 4, 3 + 4 * t, 4 + 5 * t, Hex(0xE0502A));
    }
  }
  // The medallion with the event's sign and its caption.
  const float mx = kPictureW / 2.0f, my = 150;
  c.glow(mx, my, 120, s.tone == kBad ? Hex(0x000000, 0.35f) : Hex(0xFFF0C0, 0.45f));
  c.disc(mx, my, 78, p.medal);
  c.ring(mx, my, 78, 5, p.ring);
  c.ring(mx, my, 68, 1.5f, Hex(0xFFFFFF, 0.5f));
  OutlinedCentred(c, s.glyph, mx, my + 34, "ukai", 96, p.glyph, kInk, 3);
  const float cw = c.text_width(s.caption, "ukai", 26) + 36;
  c.round_rect(mx - cw / 2, 246, mx + cw / 2, 282, 8, Hex(0x000000, 0.55f));
  c.round_frame(mx - cw / 2, 246, mx + cw / 2, 282, 8, 1.5f, p.ring);
  OutlinedCentred(c, s.caption, mx, 274, "ukai", 26, kPaper, kInk);
  c.dither_gradients();
  return c;
}

void EventPictures() {
  picset::PicsetWriter w(0, 16);
  for (int i = 0; i < 47; ++i) {
    const Canvas c = Picture(kNormalScenes[i], i);
    art::AddFrame(w, c);
    if (i == 2 || i == 3) art::SavePreview(PreviewDir, "eventpic" + std::to_string(i), c);
  }
  // 47-77 are not used by any line.
  for (int i = 47; i < 78; ++i) art::AddBlankFrame(w);
  for (int i = 0; i < 11; ++i) {
    const Canvas c = Picture(kPersonalScenes[i], 100 + i);
    art::AddFrame(w, c);
    if (i == 9) art::SavePreview(PreviewDir, "eventpic" + std::to_string(78 + i), c);
  }
  art::SaveSet(GameDir, "event/eventpic", w);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: event_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  WindowSet("event/event", Hex(0x5A2A1A), Hex(0x8A2A1E), "路上奇遇");
  WindowSet("event/pevent", Hex(0x1E3A3A), Hex(0x2E6A5A), "人物奇緣");
  EventPictures();
  return 0;
}
