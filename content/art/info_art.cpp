// Draws the pictures of the free-game set-up, the mission screen and the information screens,
// and writes them as picture sets into the game folder.
// Usage: info_art GAME_DIR [PREVIEW_DIR]
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "content/art/masters.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kPaper = Hex(0xF3E6C4),
           kDim = Hex(0xC8B890), kWell = Hex(0x140C09);

const char* const kMapNames[13] = {"燈火平原", "雙河之地", "北境雪路", "千帆水鄉", "赤原草海", "青崖群山", "長亭古道",
                                   "星河盆地", "霧隱森林", "金鈴商路", "雙塔關隘", "東海諸港", "燈路全境"};

void Add(picset::PicsetWriter& w, const Canvas& c, int dx = 0, int dy = 0) { art::AddFrame(w, c, dx, dy); }
void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }
void Preview(const std::string& name, const Canvas& c) { art::SavePreview(PreviewDir, name, c); }

void Centred(Canvas& c, const std::string& text, float cx, float baseline, const char* font, float size, Rgba colour) {
  c.text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, colour);
}

// A dark wooden backdrop with a faint grain, the whole canvas.
void Backdrop(Canvas& c, int seed) {
  c.vertical_gradient(0, static_cast<float>(c.height()), Hex(0x2C1A12), Hex(0x160D09));
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.blend(x, y, Hex(0x000000), 0.25f * art::Noise(x / 5.0f, y / 60.0f, seed));
}

// A lacquered frame around a dark well: x0..x1, y0..y1.
void Well(Canvas& c, float x0, float y0, float x1, float y1, float radius = 8) {
  c.round_rect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, radius + 2, Hex(0x4A2A1A));
  c.round_rect(x0, y0, x1, y1, radius, kWell);
  c.round_frame(x0 - 2, y0 - 2, x1 + 2, y1 + 2, radius + 1, 1.6f, kDeepGold);
}

// A button face of w x h: 0 normal, 1 hover, 2 pressed, 3 disabled.
void ButtonFace(Canvas& c, float x, float y, float w, float h, const std::string& label, int look, float size = 0) {
  const float d = look == 2 ? 1.5f : 0;
  const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : look == 3 ? Hex(0x4A3A34) : kLacquer;
  c.round_rect(x + d, y + d, x + w + d, y + h + d, 6, face);
  c.round_frame(x + d, y + d, x + w + d, y + h + d, 6, 1.8f, look == 1 ? Hex(0xFFE8A0) : look == 3 ? Hex(0x8A7A60) : kGold);
  if (size <= 0) size = h * 0.6f;
  const Rgba ink = look == 1 ? Hex(0xFFF4D0) : look == 3 ? Hex(0x9A8A78) : kPaper;
  Centred(c, label, x + w / 2 + d, y + h / 2 + size * 0.38f + d, "ukai", size, ink);
}

Canvas Button(float w, float h, const std::string& label, int look, float size = 0) {
  Canvas c(static_cast<int>(w) + 2, static_cast<int>(h) + 2);
  ButtonFace(c, 0, 0, w, h, label, look, size);
  return c;
}

// A small blank frame for numbers no screen draws.
Canvas Blank() { return Canvas(2, 2); }

// ---- interface\freeview: the free-game set-up ---------------------------------------------------

constexpr int kPanelX = 515, kPanelY = 80;
constexpr float kMapButtonW = 84, kMapButtonH = 28;

void FreeView() {
  picset::PicsetWriter w(1, 24);
  Canvas back(800, 600);
  Backdrop(back, 3);
  // Four seats: a header, the portrait well, five value rows and the description well.
  static const char* kSeatTitle[4] = {"玩家", "對手", "對手", "對手"};
  static const char* kRows[5] = {"金錢", "兵力", "名聲", "武將", "城市"};
  for (int k = 0; k < 4; ++k) {
    const float x = 17 + 122.0f * k;
    Well(back, x, 17, x + 108, 440, 7);
    back.round_rect(x + 4, 20, x + 104, 38, 4, k == 0 ? Hex(0x8A2A1E) : Hex(0x3A2A22));
    static const char* kSeatNo[4] = {"一", "二", "三", "四"};
    Centred(back, std::string("第") + kSeatNo[k] + "席　" + kSeatTitle[k], x + 54, 34, "ukai", 14, k == 0 ? kGold : kDim);
    for (int r = 0; r < 5; ++r) {
      const float y = 17 + 154 + 20.0f * r;
      back.round_rect(x + 4, y - 2, x + 104, y + 16, 3, Hex(0x24160F));
      back.text(kRows[r], x + 8, y + 12, "uming", 13, kDim);
    }
    back.line(x + 6, 17 + 256, x + 102, 17 + 256, 1, Hex(0x5A4030));
  }
  // The kings' shelf and its hint.
  Well(back, 14, 461, 500, 596, 6);
  for (int K = 0; K < 7; ++K) back.round_rect(14 + 70.0f * K, 464, 76 + 70.0f * K, 552, 5, Hex(0x24160F));
  back.text("按住君主拖到席位上；第一席是玩家自己，右鍵取消", 30, 590, "uming", 13, kDim);
  // Title over the panel.
  back.glow(655, 40, 120, Hex(0xFFB050, 0.12f));
  back.outlined_text("自由遊戲", 580, 56, "ukai", 36, kGold, Hex(0x2A1006), 2);
  // The information panel with the map buttons' normal looks on its right.
  Well(back, kPanelX, kPanelY, kPanelX + 277, kPanelY + 465, 8);
  const float px = kPanelX, py = kPanelY;
  back.text("大小", px + 14, py + 88, "uming", 13, kDim);
  back.text("城市數", px + 14, py + 109, "uming", 13, kDim);
  back.text("中立城", px + 14, py + 129, "uming", 13, kDim);
  back.text("地圖說明", px + 14, py + 156, "ukai", 15, kGold);
  back.line(px + 14, py + 160, px + 178, py + 160, 1, kDeepGold);
  back.text("勝利條件", px + 14, py + 276, "ukai", 15, kGold);
  back.line(px + 14, py + 280, px + 178, py + 280, 1, kDeepGold);
  back.text("點選一項作為本局目標", px + 16, py + 404, "uming", 12, kDim);
  back.round_rect(px + 34, py + 29, px + 182, py + 77, 5, Hex(0x24160F));
  for (int m = 0; m < 13; ++m) ButtonFace(back, 701, 109 + 32.0f * m, kMapButtonW, kMapButtonH, kMapNames[m], 0, 15);
  // Start, cancel and view-map under the panel.
  ButtonFace(back, 557, 497, 120, 34, "檢視地圖", 0, 18);
  ButtonFace(back, 543, 553, 100, 36, "開始", 0, 20);
  ButtonFace(back, 654, 553, 100, 36, "取消", 0, 20);
  back.dither_gradients();
  Add(w, back);
  // 1 + 3m hover, 2 + 3m pressed, 3 + 3m chosen (drawn on the panel).
  for (int m = 0; m < 13; ++m) {
    Add(w, Button(kMapButtonW, kMapButtonH, kMapNames[m], 1, 15));
    Add(w, Button(kMapButtonW, kMapButtonH, kMapNames[m], 2, 15));
    Canvas chosen(static_cast<int>(kMapButtonW) + 2, static_cast<int>(kMapButtonH) + 2);
    ButtonFace(chosen, 0, 0, kMapButtonW, kMapButtonH, kMapNames[m], 2, 15);
    chosen.round_frame(1, 1, kMapButtonW - 1, kMapButtonH - 1, 5, 2, Hex(0xFFD060));
    Add(w, chosen);
  }
  const struct {
    const char* label;
    float w, h, size;
  } kButtons[3] = {{"檢視地圖", 120, 34, 18}, {"開始", 100, 36, 20}, {"取消", 100, 36, 20}};
  for (const auto& b : kButtons)
    for (int look = 1; look <= 2; ++look) Add(w, Button(b.w, b.h, b.label, look, b.size));
  // 46 hover mark around a map button, 47 the dragged king's place on the shelf, 48 an empty seat.
  Canvas mark(static_cast<int>(kMapButtonW) + 6, static_cast<int>(kMapButtonH) + 6);
  mark.round_frame(1, 1, kMapButtonW + 5, kMapButtonH + 5, 7, 2, Hex(0xFFE08A));
  Add(w, mark);
  Canvas place(64, 16);
  place.round_rect(0, 4, 64, 12, 4, Hex(0xFFB050, 0.85f));
  place.glow(32, 8, 30, Hex(0xFFD080, 0.5f));
  Add(w, place);
  Canvas empty(34, 18);
  empty.round_rect(0, 0, 34, 18, 4, Hex(0x000000, 0.6f));
  Centred(empty, "空位", 17, 14, "ukai", 14, kPaper);
  Add(w, empty);
  for (int f = 49; f < 53; ++f) Add(w, Blank());
  // 53 + K: the king's banner beside his portrait in a seat.
  for (int K = 0; K < 7; ++K) {
    Canvas banner(24, 100);
    const Rgba colour = Hex(art::kMasters[K].colour);
    banner.polygon({0, 0, 24, 0, 24, 100, 12, 92, 0, 100}, colour);
    banner.line(1, 0, 1, 97, 1.2f, kGold);
    banner.line(23, 0, 23, 97, 1.2f, kGold);
    banner.vertical_text(art::kMasters[K].name, 12, 6, "ukai", 18, 24, kPaper);
    Add(w, banner);
  }
  // 60 + m: the map's name plate with a sketch of roads, 144 x 40 at (38, 33) of the panel.
  for (int m = 0; m < 13; ++m) {
    Canvas plate(144, 40);
    plate.round_rect(0, 0, 144, 40, 5, Hex(0x3A2A1E));
    for (int i = 0; i < 6; ++i) {
      const float y = 8 + 24 * art::Hash(i, m, 7), y2 = 8 + 24 * art::Hash(i + 1, m, 7);
      plate.line(8 + 22.0f * i, y, 30 + 22.0f * i, y2, 1.4f, Hex(0x8A6A4A));
    }
    plate.round_frame(0, 0, 144, 40, 5, 1.4f, kDeepGold);
    plate.outlined_text(kMapNames[m], 72 - plate.text_width(kMapNames[m], "ukai", 20) / 2, 28, "ukai", 20, kGold,
                        Hex(0x1A0A04), 1.5f);
    Add(w, plate);
  }
  for (int f = 73; f < 75; ++f) Add(w, Blank());
  // 75 / 76 the win-line mark, unchosen and chosen.
  Canvas off(12, 12), on(12, 12);
  off.ring(6, 6, 4.5f, 1.3f, kDim);
  on.disc(6, 6, 5, Hex(0xFFB050));
  on.glow(6, 6, 8, Hex(0xFFD080, 0.6f));
  Add(w, off);
  Add(w, on);
  // 77 / 78 "view map" and "start" while they take no click (no map yet; not enough seats).
  Add(w, Button(kButtons[0].w, kButtons[0].h, kButtons[0].label, 3, kButtons[0].size));
  Add(w, Button(kButtons[1].w, kButtons[1].h, kButtons[1].label, 3, kButtons[1].size));
  Save("interface/freeview", w);
  Preview("freeview", back);
}

// ---- interface\mission: the mission window -----------------------------------------------------

constexpr int kMissionX = 185, kMissionY = 59;

void Mission() {
  picset::PicsetWriter w(1, 24);
  Canvas win(440, 472);
  win.round_rect(0, 0, 440, 472, 14, Hex(0x2A1610));
  for (int y = 0; y < win.height(); ++y)
    for (int x = 0; x < win.width(); ++x) win.blend(x, y, Hex(0x000000), 0.2f * art::Noise(x / 4.0f, y / 50.0f, 11));
  win.round_frame(3, 3, 437, 469, 12, 3, kDeepGold);
  win.round_frame(9, 9, 431, 463, 9, 1.2f, Hex(0xF2CF6B, 0.6f));
  const float tw = win.text_width("任務", "ukai", 34);
  win.outlined_text("任務", 220 - tw / 2, 52, "ukai", 34, kGold, Hex(0x2A1006), 2);
  // The information panel (205, 142)-(612, 324): portrait well, emblem place and the labels.
  const float px = 205 - kMissionX, py = 142 - kMissionY;
  win.round_rect(px, py, px + 407, py + 182, 6, Hex(0x1A100B));
  win.round_frame(px, py, px + 407, py + 182, 6, 1.2f, Hex(0x6A4A2A));
  win.round_rect(px + 24, py + 6, px + 128, py + 134, 4, kWell);
  // The stake line of a joined network game names itself.
  static const char* kLabels[4] = {"模式", "關卡", "日數", "目標"};
  static const int kLabelY[4] = {19, 48, 80, 140};
  for (int i = 0; i < 4; ++i) win.text(kLabels[i], px + 190, py + kLabelY[i] + 12, "uming", 13, kDim);
  // The shares: six row wells, the tab column and OK.
  for (int i = 0; i < 6; ++i) {
    const float y = 331 - kMissionY + 20.0f * i;
    win.round_rect(32, y - 2, 330, y + 17, 3, Hex(0x1A100B));
    win.round_rect(123, 336 - kMissionY + 20.0f * i, 273, 346 - kMissionY + 20.0f * i, 2, kWell);
  }
  static const char* kTabs[5] = {"金錢", "發展", "兵力", "武將", "城市"};
  for (int k = 0; k < 5; ++k) ButtonFace(win, 340, 269 + 25.0f * k, 84, 22, kTabs[k], 0, 15);
  ButtonFace(win, 168, 426, 100, 34, "確定", 0, 20);
  win.dither_gradients();
  Add(w, win);
  for (int look = 1; look <= 2; ++look) Add(w, Button(100, 34, "確定", look, 20));
  for (int k = 0; k < 5; ++k) {
    Add(w, Button(84, 22, kTabs[k], 1, 15));
    Add(w, Button(84, 22, kTabs[k], 2, 15));
    Canvas current(86, 24);
    ButtonFace(current, 0, 0, 84, 22, kTabs[k], 2, 15);
    current.round_frame(1, 1, 83, 21, 5, 2, Hex(0xFFD060));
    Add(w, current);
  }
  // 18-24 master bars, 25 others, 26 unowned: 150 px for the whole.
  auto bar = [&](Rgba colour) {
    Canvas b(150, 10);
    b.round_rect(0, 0, 150, 10, 2, colour);
    b.fill_rect(0, 1, 150, 3, Hex(0xFFFFFF, 0.35f));
    return b;
  };
  for (int m = 0; m < 7; ++m) Add(w, bar(Hex(art::kMasters[m].colour)));
  Add(w, bar(Hex(0x8A8A8A)));
  Add(w, bar(Hex(0xD8D0C0)));
  // 27-33 master icons, 34 others, 35 unowned: an 80 x 18 tag before the bar.
  auto icon = [&](Rgba colour, const std::string& label) {
    Canvas c(82, 18);
    c.round_rect(0, 0, 82, 18, 4, colour);
    c.round_frame(0, 0, 82, 18, 4, 1, Hex(0x000000, 0.6f));
    Centred(c, label, 41, 14, "ukai", 14, Hex(0xFFFFFF));
    return c;
  };
  for (int m = 0; m < 7; ++m) Add(w, icon(art::Mix(Hex(art::kMasters[m].colour), Hex(0x000000), 0.2f), art::kMasters[m].name));
  Add(w, icon(Hex(0x5A5A5A), "其他勢力"));
  Add(w, icon(Hex(0x8A8070), "無主城市"));
  // 36-40 and 41-45: the bars and icons of masters 7-11, who lead story stages only.
  for (int m = 7; m < 12; ++m) Add(w, bar(Hex(art::kMasters[m].colour)));
  for (int m = 7; m < 12; ++m) Add(w, icon(art::Mix(Hex(art::kMasters[m].colour), Hex(0x000000), 0.2f), art::kMasters[m].name));
  Save("interface/mission", w);
  Canvas preview(800, 600, Hex(0x102030));
  preview.draw(win, kMissionX, kMissionY);
  Preview("mission", preview);
}

// ---- The information pages: interface\infomap, infomaster, infogeneral and infocity ------------

const char* const kTabNames[4] = {"地圖", "主公", "武將", "城市"};

// The page's background: the title, the tab row with the page's own tab lit, and the OK button's
// normal look at (okX, okY).
Canvas PageBackground(int page, const char* title, float okX, float okY) {
  Canvas c(800, 600);
  Backdrop(c, 20 + page);
  c.glow(170, 62, 150, Hex(0xFFB050, 0.12f));
  c.outlined_text(title, 40, 80, "ukai", 36, kGold, Hex(0x2A1006), 2);
  c.line(40, 96, 760, 96, 1.2f, kDeepGold);
  for (int k = 0; k < 4; ++k) ButtonFace(c, 447 + 76.0f * k, 53, 72, 28, kTabNames[k], k == page ? 2 : 0, 17);
  c.round_frame(447 + 76.0f * page - 1, 52, 447 + 76.0f * page + 73, 82, 6, 2, Hex(0xFFD060));
  ButtonFace(c, okX, okY, 100, 34, "確定", 0, 20);
  return c;
}

// Frames 1-2 (OK) and 3-14: a blank, then each tab's hover and pressed looks, a blank between tabs.
void PageButtons(picset::PicsetWriter& w) {
  for (int look = 1; look <= 2; ++look) Add(w, Button(100, 34, "確定", look, 20));
  Add(w, Blank());
  for (int k = 0; k < 4; ++k) {
    Add(w, Button(72, 28, kTabNames[k], 1, 17));
    Add(w, Button(72, 28, kTabNames[k], 2, 17));
    if (k < 3) Add(w, Blank());
  }
}

// A master's button (name on his colour), 76 x 28; look 0 normal, 1 pressed or chosen.
Canvas MasterButton(int m, int look) {
  Canvas c(78, 30);
  const Rgba colour = m < 0 ? Hex(0x6A5A4A) : Hex(art::kMasters[m].colour);
  c.round_rect(0, 0, 76, 28, 6, art::Mix(colour, Hex(0x000000), look ? 0.45f : 0.15f));
  c.round_frame(0, 0, 76, 28, 6, look ? 2.4f : 1.4f, look ? Hex(0xFFE08A) : kDeepGold);
  const std::string name = m < 0 ? "全部" : art::kMasters[m].name;
  Centred(c, name, 38, 20, "ukai", 16, kPaper);
  return c;
}

// A small building of kind k, 40 x 46: the group gives the colour, the kind its roof and number.
Canvas BuildingIcon(int k) {
  static const uint32_t kWalls[6] = {0xB8683A, 0x6E8E4A, 0x4F7BA6, 0x9A5AA0, 0xB89A3A, 0x5E9E96};
  Canvas c(40, 46);
  const Rgba wall = Hex(kWalls[k % 6]);
  c.round_rect(0, 0, 40, 46, 4, Hex(0x24160F));
  const float top = 18 - 4.0f * ((k / 6) % 3);
  c.fill_rect(8, top, 32, 40, wall);
  c.polygon({4, top + 1, 20, top - 10, 36, top + 1}, art::Mix(wall, Hex(0x200808), 0.5f));
  for (int s = 0; top + 6 + 8 * s < 34; ++s) {
    c.fill_rect(11, top + 4 + 8 * s, 16, top + 8 + 8 * s, Hex(0xFCE9A8));
    c.fill_rect(24, top + 4 + 8 * s, 29, top + 8 + 8 * s, Hex(0xFCE9A8));
  }
  c.fill_rect(17, 33, 23, 40, Hex(0x3A2414));
  c.round_frame(0, 0, 40, 46, 4, 1, kDeepGold);
  char tag[8];
  std::snprintf(tag, sizeof tag, "%d", k + 1);
  c.round_rect(1, 1, 17, 12, 3, Hex(0x101828, 0.85f));
  Centred(c, tag, 9, 10.5f, "uming", 10, kGold);
  return c;
}

void InfoMap() {
  picset::PicsetWriter w(1, 24);
  Canvas back = PageBackground(0, "地圖資訊", 640, 536);
  Well(back, 38, 133, 608, 553, 4);
  back.text("圖例", 644, 130, "ukai", 16, kGold);
  Well(back, 628, 430, 754, 505, 5);
  back.text("指向地圖上的城市或設施", 632, 424, "uming", 11, kDim);
  back.dither_gradients();
  Add(w, back);
  PageButtons(w);
  // 15 + entry: masters 0-6, 7 other masters, 8 no owner, 9-13 the board's marks.
  auto entry = [&](Rgba colour, const std::string& label, int shape) {
    Canvas c(130, 20);
    if (shape == 0) c.round_rect(2, 4, 20, 16, 3, colour);
    else if (shape == 1) c.polygon({2, 10, 11, 5, 20, 10, 11, 15}, colour);
    else c.disc(11, 10, 6, colour);
    c.text(label, 26, 15, "uming", 14, kPaper);
    return c;
  };
  for (int m = 0; m < 7; ++m) Add(w, entry(Hex(art::kMasters[m].colour), std::string(art::kMasters[m].name) + "的城", 0));
  // The overview draws the cities of every master from 7 on in one colour, kept in step here.
  Add(w, entry(Hex(art::kOtherMastersColour), "其他主公的城", 0));
  Add(w, entry(Hex(0x9A9A9A), "無主城市", 0));
  Add(w, entry(Hex(0x8A6A3A), "道路", 1));
  Add(w, entry(Hex(0x3A8AC8), "不算步數的格", 1));
  Add(w, entry(Hex(0x2E9AE8), "連通點", 2));
  Add(w, entry(Hex(0xA050D0), "傳送點", 2));
  Add(w, entry(Hex(0xF2CF6B), "設施", 1));
  Save("interface/infomap", w);
  Preview("infomap", back);
}

void InfoMaster() {
  picset::PicsetWriter w(1, 24);
  Canvas back = PageBackground(1, "主公資訊", 351, 550);
  // The portrait column and the page surface (254, 186)-(719, 484).
  Well(back, 60, 196, 236, 410, 6);
  back.round_rect(116, 198, 220, 326, 4, Hex(0x0A0604));
  back.text("運勢", 72, 382, "uming", 13, kDim);
  Well(back, 254, 186, 719, 484, 6);
  const float px = 254, py = 186;
  static const char* kLabels[3][3] = {{"金錢", "兵力", "後備武將"}, {"存款", "城市兵力", "駐守武將"}, {"城市收入", "名聲", "城市數"}};
  const float xs[3] = {135, 294, 454}, ys[3] = {10, 46, 83};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) {
      back.round_rect(px + xs[col] - 128, py + ys[row] - 4, px + xs[col] + 12, py + ys[row] + 18, 3, Hex(0x24160F));
      back.text(kLabels[col][row], px + xs[col] - 124, py + ys[row] + 11, "uming", 13, kDim);
    }
  // Each label stands beside its rows, read top to bottom; the blueprints take both lower rows,
  // which a bracket joins under their one label.
  back.vertical_text("陷阱", px + 18, py + 126, "ukai", 15, 18, kGold);
  back.vertical_text("藍圖", px + 18, py + 229, "ukai", 15, 18, kGold);
  back.line(px + 29, py + 197, px + 33, py + 197, 1.2f, kDeepGold);
  back.line(px + 29, py + 197, px + 29, py + 297, 1.2f, kDeepGold);
  back.line(px + 29, py + 297, px + 33, py + 297, 1.2f, kDeepGold);
  for (int j = 0; j < 10; ++j) {
    back.round_rect(px + 37 + 42 * j, py + 122, px + 79 + 42 * j, py + 164, 3, Hex(0x24160F));
    for (int r = 0; r < 2; ++r) back.round_rect(px + 37 + 42 * j, py + 195 + 56 * r, px + 79 + 42 * j, py + 243 + 56 * r, 3, Hex(0x24160F));
  }
  back.dither_gradients();
  Add(w, back);
  PageButtons(w);
  // 15-19 the luck faces, best first.
  static const char* kFaces[5] = {"大吉", "吉", "平", "凶", "大凶"};
  static const uint32_t kFaceColours[5] = {0xFFD060, 0xE8B050, 0xC8B890, 0x8A9AB0, 0x7A6A9A};
  for (int f = 0; f < 5; ++f) {
    Canvas c(90, 28);
    c.round_rect(0, 0, 90, 28, 6, Hex(0x24160F));
    c.disc(14, 14, 9, Hex(kFaceColours[f]));
    c.line(9, 17 + (f - 2) * 0.8f, 19, 17 + (f - 2) * 0.8f, 1.6f, Hex(0x2A1006));
    c.text(kFaces[f], 30, 20, "ukai", 17, Hex(kFaceColours[f]));
    Add(w, c);
  }
  // 20 + master: his banner beside the portrait.
  auto banner = [&](int m) {
    Canvas b(36, 120);
    b.polygon({0, 0, 36, 0, 36, 120, 18, 110, 0, 120}, Hex(art::kMasters[m].colour));
    b.line(1.5f, 0, 1.5f, 116, 1.5f, kGold);
    b.line(34.5f, 0, 34.5f, 116, 1.5f, kGold);
    b.vertical_text(art::kMasters[m].name, 18, 10, "ukai", 24, 30, kPaper);
    return b;
  };
  for (int m = 0; m < 7; ++m) Add(w, banner(m));
  // 27 + 2m: master buttons (type 3: normal, pressed).
  for (int m = 0; m < 7; ++m) {
    Add(w, MasterButton(m, 0));
    Add(w, MasterButton(m, 1));
  }
  Add(w, Blank());
  Add(w, Blank());
  for (int k = 0; k < 47; ++k) Add(w, BuildingIcon(k));
  Canvas hi(46, 52);  // 90: hover highlight, drawn 2 px up and left of the item
  hi.round_frame(1, 1, 45, 51, 5, 2, Hex(0xFFE08A));
  Add(w, hi);
  // Masters 7-11 (story stages only): banners 91-95, buttons 96 + 2(m - 7).
  for (int m = 7; m < 12; ++m) Add(w, banner(m));
  for (int m = 7; m < 12; ++m) {
    Add(w, MasterButton(m, 0));
    Add(w, MasterButton(m, 1));
  }
  Save("interface/infomaster", w);
  Preview("infomaster", back);
}

// The sort buttons of a list page, labelled over the columns: their normal looks on the
// background; frames 15 + 3i hover, 16 + 3i pressed, 17 + 3i the current key's mark.
void SortButtonFaces(Canvas& back, const int* xs, const char* const* labels) {
  for (int i = 0; i < 12; ++i) {
    const float width = (i < 11 ? xs[i + 1] - xs[i] : 744 - xs[i]) - 3.0f;
    ButtonFace(back, xs[i], 160, width, 20, labels[i], 0, 13);
  }
}
void SortButtons(picset::PicsetWriter& w, const int* xs, const char* const* labels) {
  for (int i = 0; i < 12; ++i) {
    const float width = (i < 11 ? xs[i + 1] - xs[i] : 744 - xs[i]) - 3.0f;
    Add(w, Button(width, 20, labels[i], 1, 13));
    Add(w, Button(width, 20, labels[i], 2, 13));
    Canvas mark(static_cast<int>(width) + 2, 22);
    ButtonFace(mark, 0, 0, width, 20, labels[i], 2, 13);
    mark.polygon({width - 10, 7, width - 3, 7, width - 6.5f, 13}, Hex(0xFFD060));
    mark.round_frame(0.5f, 0.5f, width - 0.5f, 19.5f, 5, 1.6f, Hex(0xFFD060));
    Add(w, mark);
  }
}

Canvas ListRow(int w, bool end) {
  Canvas c(w, 38);
  if (end) {
    c.fill_rect(0, 0, w, 38, kWell);
    c.line(4, 1, w - 4, 1, 1, Hex(0x5A4030));
    return c;
  }
  c.vertical_gradient(0, 38, Hex(0x3A2418), Hex(0x24160F));
  c.line(0, 37.5f, w, 37.5f, 1, Hex(0x5A4030));
  return c;
}

// Scroll arrows (hover, pressed) and the thumb, 14 px wide.
void ScrollParts(picset::PicsetWriter& w, bool withThumb) {
  for (int dir = 0; dir < 2; ++dir)
    for (int look = 1; look <= 2; ++look) {
      Canvas a(14, 13);
      a.round_rect(0, 0, 14, 13, 3, look == 1 ? Hex(0xA8322A) : Hex(0x5A1410));
      if (dir == 0) a.polygon({3, 9, 11, 9, 7, 3}, kPaper);
      else a.polygon({3, 4, 11, 4, 7, 10}, kPaper);
      Add(w, a);
    }
  if (withThumb) {
    Canvas t(14, 14);
    t.round_rect(0, 0, 14, 14, 4, Hex(0xE0A040));
    t.round_frame(0, 0, 14, 14, 4, 1.2f, Hex(0x5A3010));
    Add(w, t);
  }
}

// The scroll column with its arrows' normal looks.
void ScrollColumn(Canvas& back, float bottom) {
  back.round_rect(746, 160, 760, bottom + 13, 4, kWell);
  back.round_rect(746, 160, 760, 173, 3, kLacquer);
  back.polygon({749, 169, 757, 169, 753, 163}, kDim);
  back.round_rect(746, bottom, 760, bottom + 13, 3, kLacquer);
  back.polygon({749, bottom + 4, 757, bottom + 4, 753, bottom + 10}, kDim);
}

void InfoGeneral() {
  Canvas back = PageBackground(2, "武將資訊", 351, 557);
  Well(back, 42, 183, 743, 486, 3);
  ScrollColumn(back, 473);
  back.text("兵器庫", 244, 526, "ukai", 15, kGold);
  for (int i = 0; i < 10; ++i) back.round_rect(306 + 26.0f * i, 509, 332 + 26.0f * i, 535, 3, kWell);
  static const int kXs[12] = {42, 128, 220, 264, 327, 371, 455, 499, 543, 586, 630, 675};
  static const char* kLabels[12] = {"主公", "姓名", "等級", "所在", "兵器", "體力", "武力", "智力", "步兵", "弓兵", "騎兵", "特技"};
  SortButtonFaces(back, kXs, kLabels);
  back.dither_gradients();
  picset::PicsetWriter out(1, 24);
  Add(out, back);
  PageButtons(out);
  SortButtons(out, kXs, kLabels);
  // 51-52 the detail window's OK (hover, pressed), 53 experience bar, 54 HP bar.
  for (int look = 1; look <= 2; ++look) Add(out, Button(100, 34, "確定", look, 20));
  Canvas exp(150, 8), hp(150, 8);
  exp.round_rect(0, 0, 150, 8, 2, Hex(0x4CA8E0));
  hp.round_rect(0, 0, 150, 8, 2, Hex(0xE04C3C));
  Add(out, exp);
  Add(out, hp);
  ScrollParts(out, true);  // 55-58 arrows, 59 thumb
  Add(out, ListRow(701, false));  // 60
  Add(out, ListRow(701, true));   // 61
  for (int m = 0; m < 7; ++m) {   // 62 + 2m masters, 76 all
    Add(out, MasterButton(m, 0));
    Add(out, MasterButton(m, 1));
  }
  Add(out, MasterButton(-1, 0));
  Add(out, MasterButton(-1, 1));
  // 78 the detail window (W = (181, 161)): portrait well, labels and the bars' tracks.
  Canvas win(420, 270);
  win.round_rect(0, 0, 420, 270, 10, Hex(0x2A1610));
  win.round_frame(2, 2, 418, 268, 9, 2.5f, kDeepGold);
  win.round_rect(25, 41, 387, 201, 4, Hex(0x1A100B));
  win.round_rect(36, 48, 134, 172, 4, kWell);
  const float dx = 25, dy = 41;
  win.text("所在", dx + 124, dy + 27, "uming", 12, kDim);
  win.text("特技", dx + 256, dy + 27, "uming", 12, kDim);
  win.text("等級", dx + 124, dy + 63, "uming", 12, kDim);
  win.text("經驗", dx + 124, dy + 79, "uming", 11, kDim);
  win.round_rect(dx + 151, dy + 68, dx + 301, dy + 76, 2, kWell);
  win.text("體力", dx + 124, dy + 91, "uming", 12, kDim);
  win.round_rect(dx + 151, dy + 94, dx + 301, dy + 102, 2, kWell);
  win.text("武力", dx + 124, dy + 121, "uming", 12, kDim);
  win.text("智力", dx + 182, dy + 121, "uming", 12, kDim);
  static const char* kTroops[3] = {"步", "弓", "騎"};
  for (int k = 0; k < 3; ++k) win.text(kTroops[k], dx + 130 + 57 * k, dy + 147, "uming", 12, kDim);
  win.round_rect(dx + 304, dy + 79, dx + 348, dy + 123, 4, kWell);
  win.round_rect(395, 41, 409, 207, 4, kWell);
  ButtonFace(win, 170, 227, 100, 34, "確定", 0, 20);
  Add(out, win);
  Canvas hi(30, 30);  // 79: weapon hover highlight
  hi.round_frame(1, 1, 29, 29, 4, 2, Hex(0xFFE08A));
  Add(out, hi);
  for (int m = 7; m < 12; ++m) {  // 80 + 2(m - 7): buttons of masters 7-11
    Add(out, MasterButton(m, 0));
    Add(out, MasterButton(m, 1));
  }
  Save("interface/infogeneral", out);
  Canvas preview = back;
  preview.draw(win, 181, 161);
  Preview("infogeneral", preview);
}

void InfoCity() {
  picset::PicsetWriter out(1, 24);
  Canvas back = PageBackground(3, "城市資訊", 351, 550);
  Well(back, 42, 183, 744, 525, 3);
  ScrollColumn(back, 511);
  static const int kXs[12] = {42, 111, 166, 209, 252, 316, 366, 431, 473, 539, 567, 633};
  static const char* kLabels[12] = {"主公", "城名", "規模", "類型", "發展", "收入", "過路費", "防禦", "守將", "將數", "兵力", "建築"};
  SortButtonFaces(back, kXs, kLabels);
  back.dither_gradients();
  Add(out, back);
  PageButtons(out);
  SortButtons(out, kXs, kLabels);
  Add(out, ListRow(702, false));  // 51
  ScrollParts(out, true);         // 52-55 arrows, 56 thumb
  Add(out, ListRow(702, true));   // 57
  for (int m = 0; m < 7; ++m) {   // 58 + 2m masters, 72 all
    Add(out, MasterButton(m, 0));
    Add(out, MasterButton(m, 1));
  }
  Add(out, MasterButton(-1, 0));
  Add(out, MasterButton(-1, 1));
  Canvas hi(26, 32);  // 74: building hover highlight
  hi.round_frame(1, 1, 25, 31, 4, 2, Hex(0xFFE08A));
  Add(out, hi);
  for (int m = 7; m < 12; ++m) {  // 75 + 2(m - 7): buttons of masters 7-11
    Add(out, MasterButton(m, 0));
    Add(out, MasterButton(m, 1));
  }
  Save("interface/infocity", out);
  Preview("infocity", back);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: info_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  FreeView();
  Mission();
  InfoMap();
  InfoMaster();
  InfoGeneral();
  InfoCity();
  return 0;
}
