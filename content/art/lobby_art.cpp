// Draws the internet lobby's pictures: the login pages ("csnet/CLogin"), the lobby's frame with its
// panel backgrounds and pages, tabs, boxes, windows, arrows and exit button ("csnet/CServer"), the
// panels' buttons, marks and digits ("csnet/CButton") and the item icons with their large pictures
// ("csnet/weap", "csnet/trap", "csnet/meth", "csnet/build"). The generals' portraits of the lobby
// ("csnet/CFellow") come with the other portraits (content/popups).
// Frames that carry their own place are drawn at (0, 0) of the screen; the others are drawn where
// the panels put them. Text areas the panels write in black are paper, those in white dark wells.
// Usage: lobby_art GAME_DIR [PREVIEW_DIR]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "content/art/item_icons.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kPaper = Hex(0xF3E6C4),
           kInkBox = Hex(0x120A08);

void Centred(Canvas& c, const char* text, float cx, float baseline, const char* font, float size, Rgba colour) {
  c.text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, colour);
}

// The night sky over a lantern-lit road: the backdrop of every login page.
void Backdrop(Canvas& c, int seed) {
  c.vertical_gradient(0, c.height(), Hex(0x0B1430), Hex(0x2A1208));
  for (int i = 0; i < 90; ++i) {
    const float x = art::Hash(i, 1, seed) * c.width(), y = art::Hash(i, 2, seed) * 260;
    c.disc(x, y, 0.6f + art::Hash(i, 3, seed), Hex(0xFFF2D0, 0.35f + 0.5f * art::Hash(i, 4, seed)));
  }
  for (int i = 0; i < 9; ++i) {
    const float x = 40 + i * 92.0f, y = 520 + 18 * art::Hash(i, 5, seed);
    c.glow(x, y, 46, Hex(0xFF9A2E, 0.28f));
    c.ellipse(x, y, 11, 15, Hex(0xD2401E));
    c.ellipse(x, y, 7, 11, Hex(0xFFB04A, 0.8f));
  }
}

// A lacquered panel with a gold frame.
void Panel(Canvas& c, float x0, float y0, float x1, float y1) {
  c.round_rect(x0, y0, x1, y1, 14, Hex(0x2A1610, 0.96f));
  c.round_frame(x0 + 3, y0 + 3, x1 - 3, y1 - 3, 12, 3, kDeepGold);
  c.round_frame(x0 + 9, y0 + 9, x1 - 9, y1 - 9, 9, 1.2f, Hex(0xF2CF6B, 0.6f));
}

void Title(Canvas& c, const char* text, float cx, float baseline, float size) {
  const float w = c.text_width(text, "ukai", size);
  c.glow(cx, baseline - size / 3, size * 2.5f, Hex(0xFFB050, 0.15f));
  c.outlined_text(text, cx - w / 2, baseline, "ukai", size, kGold, Hex(0x2A1006), 2);
}

// A text field's inset box (the game writes the text 5 pixels in).
void FieldBox(Canvas& c, float x0, float y0, float x1, float y1, const char* label) {
  c.fill_rect(x0, y0, x1, y1, kInkBox);
  c.round_frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 2, 1.2f, Hex(0x8A6A3A));
  if (label) c.text(label, x0 - 10 - c.text_width(label, "uming", 15), y0 + 16, "uming", 15, kPaper);
}

// A button face of w x h at (x, y): 0 normal, 1 hover, 2 pressed.
void ButtonFace(Canvas& c, float x, float y, float w, float h, const char* label, int look) {
  const float d = look == 2 ? 1.5f : 0;
  const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : kLacquer;
  c.round_rect(x + d, y + d, x + w + d, y + h + d, 7, face);
  c.round_frame(x + d, y + d, x + w + d, y + h + d, 7, 2, look == 1 ? Hex(0xFFE8A0) : kGold);
  const float size = h * 0.56f;
  Centred(c, label, x + w / 2 + d, y + h / 2 + size * 0.38f + d, "ukai", size, look == 1 ? Hex(0xFFF4D0) : kPaper);
}

struct Button {
  int frame;
  float x, y, w, h;
  const char* label;
};

// ---- Login pages ------------------------------------------------------------------------------------

const Button kLoginButtons[] = {{1, 236, 420, 76, 30, "登入"},
                                {2, 326, 420, 96, 30, "修改資料"},
                                {3, 436, 420, 96, 30, "申請帳號"},
                                {5, 546, 420, 76, 30, "離開"}};
const Button kNameButtons[] = {{10, 300, 500, 96, 30, "檢查帳號"}, {11, 420, 500, 76, 30, "返回"}};
const Button kContractButtons[] = {{13, 412, 512, 120, 30, "同意並繼續"}, {14, 544, 512, 84, 30, "不同意"}};
const Button kNewButtons[] = {{16, 300, 470, 96, 30, "送出申請"}, {17, 420, 470, 76, 30, "返回"}};
const Button kCreatedButtons[] = {{19, 362, 360, 76, 30, "確定"}};
const Button kModifyButtons[] = {{21, 300, 470, 96, 30, "送出修改"}, {22, 420, 470, 76, 30, "返回"}};

Canvas PageBase(const char* heading, int seed, float y0, float y1, float headingDrop = 36) {
  Canvas c(800, 600);
  Backdrop(c, seed);
  Title(c, "燈路天下", 400, 96, 52);
  Centred(c, "網路大廳", 400, 132, "ukai", 22, Hex(0xE8D7A8));
  Panel(c, 150, y0, 650, y1);
  if (heading) Centred(c, heading, 400, y0 + headingDrop, "ukai", 22, kGold);
  c.dither_gradients();
  return c;
}

Canvas FormPage(const char* heading, int seed, const float (&rows)[5], bool nameFixed) {
  Canvas c = PageBase(heading, seed, 165, 520);
  const char* labels[5] = {"帳號", "密碼", "確認密碼", "暱稱", "自我介紹"};
  const float right[5] = {396, 457, 457, 457, 591};
  for (int i = 0; i < 5; ++i) FieldBox(c, 303, rows[i], right[i], rows[i] + 21, labels[i]);
  if (nameFixed) c.text("帳號與暱稱不能更改", 470, 230, "uming", 14, Hex(0xC8B890));
  return c;
}

void LoginSet() {
  picset::PicsetWriter w(1, 24);
  std::vector<std::pair<Canvas, std::pair<int, int>>> frames;
  for (int i = 0; i < 34; ++i) frames.push_back({Canvas(1, 1), {-1, -1}});
  auto put = [&](int n, Canvas c, int x, int y) { frames[n] = {std::move(c), {x, y}}; };
  auto buttons = [&](Canvas& page, const Button* b, int n) {
    for (int i = 0; i < n; ++i) {
      ButtonFace(page, b[i].x, b[i].y, b[i].w, b[i].h, b[i].label, 0);
      Canvas pressed(int(b[i].w) + 4, int(b[i].h) + 4);
      ButtonFace(pressed, 0, 0, b[i].w, b[i].h, b[i].label, 2);
      put(b[i].frame, std::move(pressed), int(b[i].x), int(b[i].y));
    }
  };
  // 0: the login page.
  Canvas login = PageBase("玩家登入", 1, 250, 470);
  FieldBox(login, 281, 327, 374, 348, "帳號");
  FieldBox(login, 281, 368, 435, 389, "密碼");
  buttons(login, kLoginButtons, 4);
  // 9: a new account's name and password.
  Canvas name = PageBase("申請新帳號", 2, 200, 550);
  FieldBox(name, 281, 413, 374, 434, "帳號");
  FieldBox(name, 281, 454, 435, 475, "密碼");
  buttons(name, kNameButtons, 2);
  // 12: the contract, its scroll bar and the tick box.
  Canvas contract = PageBase("使用約定", 3, 142, 560, 30);  // the heading clear of the text box
  contract.fill_rect(178, 180, 606, 466, Hex(0x120A08, 0.95f));
  contract.fill_rect(612, 178, 627, 462, Hex(0x3A2418));
  contract.round_frame(611, 177, 628, 463, 2, 1, kDeepGold);
  contract.fill_rect(180, 480, 197, 497, Hex(0xF3E6C4));
  contract.round_frame(179, 479, 198, 498, 2, 1.5f, kGold);
  contract.text("我已讀過並同意以上約定", 206, 495, "uming", 16, kPaper);
  buttons(contract, kContractButtons, 2);
  // 15 and 20: the new-account and modify forms.
  Canvas form = FormPage("填寫帳號資料", 4, {215, 263, 311, 359, 407}, false);
  buttons(form, kNewButtons, 2);
  Canvas modify = FormPage("修改帳號資料", 5, {218, 263, 311, 361, 407}, true);
  buttons(modify, kModifyButtons, 2);
  // 18: the account-created notice.
  Canvas created = PageBase("完成", 6, 250, 420);
  Centred(created, "帳號資料已經送出。", 400, 318, "ukai", 22, kPaper);
  Centred(created, "請回到登入畫面，用新的資料登入。", 400, 344, "uming", 16, Hex(0xE8D7A8));
  buttons(created, kCreatedButtons, 1);
  art::SavePreview(PreviewDir, "login", login);
  art::SavePreview(PreviewDir, "login-contract", contract);
  art::SavePreview(PreviewDir, "login-form", form);
  put(0, std::move(login), 0, 0);
  put(9, std::move(name), 0, 0);
  put(12, std::move(contract), 0, 0);
  put(15, std::move(form), 0, 0);
  put(18, std::move(created), 0, 0);
  put(20, std::move(modify), 0, 0);
  // 28: the message box, around (405, 285); 29 and 30: the OK button of a box that waits for it,
  // under the text and its hint line.
  Canvas box(330, 116);
  Panel(box, 0, 0, 330, 116);
  put(28, std::move(box), 240, 244);
  for (int look : {0, 2}) {
    Canvas ok(80, 28);
    ButtonFace(ok, 0, 0, 76, 24, "確定", look);
    put(look ? 30 : 29, std::move(ok), 367, 322);
  }
  // 33: the tick, drawn at (178, 478).
  Canvas tick(22, 22);
  tick.line(4, 11, 9, 17, 3, Hex(0xB02010));
  tick.line(9, 17, 19, 4, 3, Hex(0xB02010));
  put(33, std::move(tick), 0, 0);
  for (auto& [c, at] : frames) {
    if (at.first < 0) art::AddBlankFrame(w);
    else art::AddFrame(w, c, at.first, at.second);
  }
  art::SaveSet(GameDir, "csnet/CLogin", w);
}

// ---- The lobby's frame -------------------------------------------------------------------------------

// A panel background of the lobby: dark lacquer with a gold rim and a heading strip. The screen
// shows `shownW` x `shownH` of it (the right-hand panels reach past the screen's edge).
Canvas LobbyPanel(int w, int h, const char* heading, int seed, int shownW = 0, int shownH = 0) {
  Canvas c(w, h);
  const float sw = float(shownW ? shownW : w), sh = float(shownH ? shownH : h);
  c.vertical_gradient(0, float(h), Hex(0x2E1A12), Hex(0x1A0E0A));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.blend(x, y, Hex(0x000000), 0.18f * art::Noise(x / 4.0f, y / 40.0f, seed));
  c.round_frame(2, 2, sw - 2, sh - 2, 6, 2.5f, kDeepGold);
  if (heading) {
    c.fill_rect(8, 6, sw - 8, 30, Hex(0x5A1A14));
    c.text(heading, 16, 25, "ukai", 17, kGold);
  }
  c.dither_gradients();
  return c;
}

void Arrow(Canvas& c, bool up, Rgba colour) {
  const float w = c.width(), h = c.height();
  c.round_rect(0, 0, w, h, 2, Hex(0x3A2418));
  if (up) c.polygon({w / 2, 2, w - 2, h - 3, 2, h - 3}, colour);
  else c.polygon({2, 3, w - 2, 3, w / 2, h - 2}, colour);
}

// A set of `count` frames, each a picture with the place it is drawn at, or blank.
class FrameList {
 public:
  explicit FrameList(int count) : frames_(count, {Canvas(1, 1), {-1, -1}}) {}
  void put(int n, Canvas c, int x = 0, int y = 0) { frames_[n] = {std::move(c), {x, y}}; }
  const Canvas& at(int n) const { return frames_[n].first; }
  void save(const char* name) {
    picset::PicsetWriter w(1, 24);
    for (auto& [c, place] : frames_) {
      if (place.first < 0) art::AddBlankFrame(w);
      else art::AddFrame(w, c, place.first, place.second);
    }
    art::SaveSet(GameDir, name, w);
  }

 private:
  std::vector<std::pair<Canvas, std::pair<int, int>>> frames_;
};

// Frames base + look for the looks from..to of a large button at its own place (x, y).
void ButtonLooks(FrameList& f, int base, int from, int to, float w, float h, const char* label, int x, int y) {
  for (int look = from; look <= to; ++look) {
    Canvas b(static_cast<int>(w) + 4, static_cast<int>(h) + 4);
    ButtonFace(b, 0, 0, w, h, label, look);
    f.put(base + look, std::move(b), x, y);
  }
}

const Rgba kLabel = Hex(0x8A2A1A), kWellEdge = Hex(0x8A6A3A);

// A paper well for texts the panels write in black, and a dark well for white texts.
void PaperWell(Canvas& c, float x0, float y0, float x1, float y1) {
  c.fill_rect(x0, y0, x1, y1, kPaper);
  c.round_frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 2, 1, kWellEdge);
}
void DarkWell(Canvas& c, float x0, float y0, float x1, float y1) {
  c.fill_rect(x0, y0, x1, y1, kInkBox);
  c.round_frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 2, 1, kWellEdge);
}
// A small label: gold on lacquer, red on paper.
void Label(Canvas& c, const char* text, float x, float top, bool onPaper = false, float size = 13) {
  c.text(text, x, top + size - 2, "uming", size, onPaper ? kLabel : kGold);
}
// A square icon slot of 29 x 29 at (x, y).
void SlotWell(Canvas& c, float x, float y) {
  c.fill_rect(x, y, x + 29, y + 29, Hex(0x0C0706));
  c.round_frame(x - 1, y - 1, x + 30, y + 30, 2, 1, kDeepGold);
}
// A drop-down box's button (13 x 12) with its arrow.
void DropButton(Canvas& c, float x, float y) {
  c.round_rect(x, y, x + 13, y + 12, 2, kLacquer);
  c.polygon({x + 3, y + 4, x + 10, y + 4, x + 6.5f, y + 9}, kGold);
}

// A tab: a lacquer tongue with its name, bright when it is the tab shown.
Canvas Tab(float w, float h, const char* label, bool active) {
  Canvas c(static_cast<int>(w), static_cast<int>(h));
  c.round_rect(0, 0, w, h + 6, 6, active ? Hex(0xA8322A) : Hex(0x4A1E16));
  c.round_frame(0.5f, 0.5f, w - 0.5f, h + 6, 6, 1.5f, active ? Hex(0xFFE8A0) : kDeepGold);
  Centred(c, label, w / 2, h / 2 + 6, "ukai", 15, active ? Hex(0xFFF4D0) : Hex(0xC8B08A));
  return c;
}

// A small button face of its own size: 0 normal, 1 pointed at (and the active choice), 2 held.
Canvas SmallButton(float w, float h, const char* label, int look, float size = 0) {
  Canvas c(static_cast<int>(w) + 2, static_cast<int>(h) + 2);
  const float d = look == 2 ? 1 : 0;
  const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : kLacquer;
  c.round_rect(d, d, w + d, h + d, 4, face);
  c.round_frame(d, d, w + d, h + d, 4, 1.3f, look == 1 ? Hex(0xFFE8A0) : kGold);
  const float sz = size > 0 ? size : h * 0.62f;
  Centred(c, label, w / 2 + d, h / 2 + sz * 0.38f + d, "ukai", sz, look == 1 ? Hex(0xFFF4D0) : kPaper);
  return c;
}

// The scroll track of a list in the right-hand panels, at panel x 498 from y0 to y1 (arrows drawn
// over its ends by the panels).
void ScrollTrack(Canvas& c, float y0, float y1) {
  c.fill_rect(499, y0, 513, y1, Hex(0x140C08));
  c.round_frame(498, y0 - 1, 514, y1 + 1, 2, 1, kWellEdge);
}

// ---- The lobby's frame and panels ----------------------------------------------------------------

// Left panel: the server line, the own account, the generals grid and the selected general's detail.
Canvas LeftPanel() {
  Canvas c = LobbyPanel(270, 600, nullptr, 11);
  Title(c, "燈路天下", 135, 60, 34);
  DarkWell(c, 14, 100, 256, 131);
  // The account: nickname, level and experience, money.
  DarkWell(c, 20, 143, 238, 165);
  Label(c, "等級/經驗", 12, 181);
  DarkWell(c, 78, 177, 258, 199);
  Label(c, "金錢", 12, 207);
  DarkWell(c, 78, 203, 258, 225);
  c.vertical_text("將領", 18, 256, "ukai", 16, 20, kGold);
  for (int i = 0; i < 24; ++i) SlotWell(c, 37.0f + 37 * (i % 6), 247.0f + 37 * (i / 6));
  c.line(12, 396, 258, 396, 1, kDeepGold);
  // The detail view: picture, name, level, experience, attributes, skill and weapon.
  DarkWell(c, 4, 410, 102, 532);
  DarkWell(c, 8, 537, 102, 556);
  Label(c, "特技", 196, 409);
  Label(c, "等級", 108, 411);
  Label(c, "經驗", 108, 435);
  c.text("/", 209, 447, "uming", 13, kGold);
  const char* attributes[6] = {"體力", "武力", "智力", "步兵", "騎兵", "弓兵"};
  for (int k = 0; k < 6; ++k) Label(c, attributes[k], k < 3 ? 104.0f : 198.0f, 464.0f + 26 * (k % 3));
  c.vertical_text("武器", 257, 548, "uming", 12, 14, kGold);
  DarkWell(c, 178, 541, 196, 596);
  DarkWell(c, 207, 544, 246, 583);
  c.dither_gradients();
  return c;
}

// The top panel's tab names; tab 5 has no page of its own.
const char* const kTopTabs[7] = {"個人資料", "物品", "快速語", "線上玩家", "好友", "保留", "排行榜"};
// Item kinds of the items tab (the fifth opens the sale stall) and of the shop (the fifth: generals).
const char* const kItemKinds[5] = {"武器", "陷阱", "計策", "藍圖", "攤位"};
const char* const kShopKinds[5] = {"武器", "陷阱", "計策", "藍圖", "將領"};
const char* const kRankKinds[8] = {"經驗", "金錢", "勝場", "勝率", "積分", "敗場", "本週", "本月"};

// A page of the top or middle panel below its tab strip: opaque, so it covers the page before it.
Canvas PageBase(int seed, bool paper) {
  Canvas c = LobbyPanel(560, 190, nullptr, seed, 530);
  if (paper) {
    c.fill_rect(8, 30, 522, 184, Hex(0xE9D9B0));
    c.round_frame(7, 29, 523, 185, 3, 1, kDeepGold);
  }
  return c.crop(0, 28, 560, 162);
}

// The kind buttons' row of the items tab and the shop: five buttons from panel (24, 32).
void KindButtonWells(Canvas& c, const char* const* names) {
  for (int i = 0; i < 5; ++i) {
    Canvas b = SmallButton(62, 22, names[i], 0, 14);
    c.draw(b, 24 + 66 * i, 32 - 28);
  }
}

// The grid of 7 x 2 item cells and the detail well of the items tab and the shop (page coordinates).
void ItemGrid(Canvas& c, float top) {
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 7; ++col) {
      const float x = 28.0f + 50 * col, y = top + 57.0f * r - 28;
      SlotWell(c, x, y);
      c.fill_rect(x - 8, y + 33, x + 37, y + 47, Hex(0x0C0706, 0.6f));
    }
  DarkWell(c, 402, 34 - 28, 522, 182 - 28);
}

void TopPanelPages(FrameList& f) {
  // 1: the panel with its tab strip and the profile page (tab 0).
  Canvas top = LobbyPanel(560, 190, nullptr, 12, 530);
  for (int t = 0; t < 7; ++t) top.draw(Tab(70, 24, kTopTabs[t], false), 11 + 72 * t, 2);
  Canvas profile = PageBase(16, true);
  const char* labels[6] = {"暱稱", "等級", "金錢", "將領數", "場次", "自我介紹"};
  const float rows[6] = {40, 61, 81, 102, 121, 141};
  for (int k = 0; k < 6; ++k) Label(profile, labels[k], 18, rows[k] - 28, true);
  profile.text("勝", 150, 121 - 28 + 11, "uming", 13, kLabel);
  profile.text("勝率", 226, 121 - 28 + 11, "uming", 13, kLabel);
  profile.fill_rect(84, 139 - 28, 364, 155 - 28, Hex(0xFFF8E4));
  profile.round_frame(83, 138 - 28, 365, 156 - 28, 2, 1, kWellEdge);
  DarkWell(profile, 394, 34 - 28, 522, 180 - 28);
  Label(profile, "我的攤位", 424, 40 - 28);
  for (int i = 0; i < 4; ++i) {
    const float x = i % 2 ? 465 : 405, y = 71.0f + 52 * (i / 2) - 28;
    SlotWell(profile, x, y);
  }
  top.draw(profile, 0, 28);
  top.dither_gradients();
  f.put(1, top);
  // 2: the items tab.
  Canvas items = PageBase(17, false);
  KindButtonWells(items, kItemKinds);
  ItemGrid(items, 70);
  f.put(2, items, 0, 28);
  // 3: the phrases tab: three free texts (white) and the twelve quick phrases (black).
  Canvas phrases = PageBase(18, false);
  Label(phrases, "自訂文字（選單用）", 18, 40 - 28);
  DarkWell(phrases, 17, 60 - 28, 263, 75 - 28);
  DarkWell(phrases, 17, 77 - 28, 263, 92 - 28);
  DarkWell(phrases, 265, 60 - 28, 511, 75 - 28);
  Label(phrases, "快速語（F1 至 F12）", 18, 100 - 28);
  for (int col = 0; col < 4; ++col)
    for (int r = 0; r < 3; ++r) {
      const float x = 37.0f + 123 * col, y = 120.0f + 19 * r - 28;
      char key[8];
      std::snprintf(key, sizeof key, "F%d", 3 * col + r + 1);
      phrases.text(key, x - 20, y + 12, "zenhei", 10, kGold);
      PaperWell(phrases, x, y, x + 102, y + 15);
    }
  f.put(3, phrases, 0, 28);
  // 4, 5: the users and friends lists; 6: the tab without content; 7: the ranking.
  const char* heads[5] = {"暱稱", "等級", "號", "狀態", "自我介紹"};
  const float headX[5] = {23, 98, 130, 200, 258};
  for (int list = 0; list < 2; ++list) {
    Canvas page = PageBase(19 + list, false);
    for (int k = 0; k < 5; ++k) Label(page, heads[k], headX[k], 38 - 28);
    PaperWell(page, 12, 57 - 28, 494, 183 - 28);
    for (int k = 1; k < 6; ++k) page.line(14, (list ? 58 : 61) + 20.0f * k - 28, 492, (list ? 58 : 61) + 20.0f * k - 28, 0.6f, Hex(0xC8B890));
    ScrollTrack(page, 56 - 28, 176 - 28);
    f.put(4 + list, page, 0, 28);
  }
  Canvas empty = PageBase(21, true);
  Centred(empty, "燈路天下", 265, 110 - 28, "ukai", 30, Hex(0xC8B48A));
  f.put(6, empty, 0, 28);
  Canvas ranking = PageBase(22, false);
  const char* rankHeads[8] = {"名次", "暱稱", "等級", "金錢", "勝場", "勝率", "積分", "場次"};
  const float rankX[8] = {28, 80, 179, 211, 279, 316, 354, 429};
  for (int k = 0; k < 8; ++k) Label(ranking, rankHeads[k], rankX[k], 61 - 28);
  for (int i = 0; i < 8; ++i) ranking.draw(SmallButton(56, 20, kRankKinds[i], 0, 13), 14 + 60 * i, 32 - 28);
  PaperWell(ranking, 12, 78 - 28, 494, 184 - 28);
  ScrollTrack(ranking, 64 - 28, 176 - 28);
  f.put(7, ranking, 0, 28);
  // 15-21: the tab shown, drawn over the strip at panel (11 + 72 x tab, 0).
  for (int t = 0; t < 7; ++t) {
    Canvas tab(70, 26);
    tab.draw(Tab(70, 24, kTopTabs[t], true), 0, 2);
    f.put(15 + t, tab);
  }
}

void MiddlePanelPages(FrameList& f) {
  const char* tabs[3] = {"建立", "房間", "商店"};
  // 8: the panel with its tab strip and the new-game page (tab 0).
  Canvas mid = LobbyPanel(560, 190, nullptr, 13, 530);
  for (int t = 0; t < 3; ++t) mid.draw(Tab(56, 22, tabs[t], false), 19 + 58 * t, 8);
  Label(mid, "模式", 27, 52);
  PaperWell(mid, 27, 71, 106, 85);
  DropButton(mid, 108, 73);
  Label(mid, "人數", 131, 52);
  PaperWell(mid, 131, 71, 210, 85);
  DropButton(mid, 212, 73);
  Label(mid, "規則", 260, 52);
  for (int i = 0; i < 4; ++i) {
    PaperWell(mid, 260, 71.0f + 26 * i, 317, 85.0f + 26 * i);
    DropButton(mid, 317, 72.0f + 26 * i);
  }
  Label(mid, "房間名稱", 391, 44);
  PaperWell(mid, 391, 62, 499, 77);
  ButtonFace(mid, 402, 140, 96, 26, "建立房間", 0);
  mid.dither_gradients();
  f.put(8, mid);
  // 9: the room list.
  Canvas rooms = PageBase(23, false);
  // Each head over its column: a row reads "lv~lv mode generals", then the host's box from x 120.
  const char* heads[6] = {"等級", "模式", "將數", "房主", "成員", "賭注"};
  const float headX[6] = {20, 56, 86, 125, 214, 426};
  for (int k = 0; k < 6; ++k) Label(rooms, heads[k], headX[k], 36 - 28);
  PaperWell(rooms, 12, 53 - 28, 494, 175 - 28);
  ScrollTrack(rooms, 56 - 28, 176 - 28);
  f.put(9, rooms, 0, 28);
  // 10: the shop.
  Canvas shop = PageBase(24, false);
  KindButtonWells(shop, kShopKinds);
  ItemGrid(shop, 68);
  f.put(10, shop, 0, 28);
  // 29-31: the tab shown, at panel (19 + 58 x tab, 8).
  for (int t = 0; t < 3; ++t) f.put(29 + t, Tab(56, 22, tabs[t], true));
  // 41, 42: the create button pointed at and held; 45-47 the same button while the own room is open.
  ButtonLooks(f, 40, 1, 2, 96, 26, "建立房間", 672, 330);
  ButtonLooks(f, 45, 0, 2, 96, 26, "關閉房間", 672, 330);
  // 66: the generals' page of the shop: the labels of the detail column, drawn at panel (0, 0).
  Canvas generals(120, 148);
  generals.fill_rect(0, 0, 120, 148, kInkBox);
  generals.round_frame(0, 0, 120, 148, 2, 1, kWellEdge);
  const char* labels[6] = {"等級", "體力", "武力", "智力", "兵法", "特技"};
  for (int k = 0; k < 6; ++k) Label(generals, labels[k], 52, 6.0f + 22 * k + (k == 5 ? 0 : 0), false, 12);
  f.put(66, std::move(generals), 402, 34);
}

void ChatPanelPages(FrameList& f) {
  const char* tabs[3] = {"全部", "好友", "其他"};
  Canvas chat = LobbyPanel(560, 190, nullptr, 14, 530);
  for (int t = 0; t < 3; ++t) chat.draw(Tab(70, 22, tabs[t], false), 19 + 72 * t, 7);
  PaperWell(chat, 14, 34, 494, 142);
  ScrollTrack(chat, 35, 133);
  PaperWell(chat, 17, 154, 103, 168);
  DropButton(chat, 105, 155);
  PaperWell(chat, 141, 154, 416, 168);
  DropButton(chat, 418, 155);
  chat.dither_gradients();
  f.put(11, chat);
  for (int t = 0; t < 3; ++t) f.put(35 + t, Tab(70, 22, tabs[t], true));
}

// 53: the sale stall window (drawn at (0, 100)): four slots with their price fields.
Canvas StallWindow() {
  Canvas c(160, 192);
  Panel(c, 0, 0, 158, 190);
  Centred(c, "我的攤位", 79, 32, "ukai", 18, kGold);
  for (int j = 0; j < 4; ++j) {
    const float x = 387.0f + 60 * (j % 2) - 352, y = 262.0f + 52 * (j / 2) - 215;
    SlotWell(c, x, y);
    DarkWell(c, 372.0f + 60 * (j % 2) - 352, 295.0f + 52 * (j / 2) - 215, 428.0f + 60 * (j % 2) - 352,
             307.0f + 52 * (j / 2) - 215);
  }
  ButtonFace(c, 390 - 352, 370 - 215, 80, 24, "確定", 0);
  return c;
}

// 54: another user's profile window.
Canvas ProfileWindow() {
  Canvas c(262, 322);
  Panel(c, 0, 0, 260, 320);
  const float ox = 350, oy = 118;
  auto label = [&](const char* t, float x, float y) { Label(c, t, x - ox, y - oy); };
  DarkWell(c, 400 - ox, 138 - oy, 560 - ox, 160 - oy);
  label("等級", 362, 169);
  label("經驗", 452, 169);
  c.text("/", 538 - ox, 181 - oy, "uming", 13, kGold);
  label("金錢", 362, 189);
  label("點數", 362, 209);
  label("場次", 362, 229);
  label("勝", 458, 229);
  label("勝率", 520, 229);
  label("自我介紹", 362, 249);
  DarkWell(c, 370 - ox, 266 - oy, 600 - ox, 282 - oy);
  c.fill_rect(372 - ox, 292 - oy, 384 - ox, 304 - oy, kPaper);
  c.round_frame(371 - ox, 291 - oy, 385 - ox, 305 - oy, 1, 1, kWellEdge);
  label("拒絕訊息", 390, 291);
  label("攤位", 362, 313);
  for (int i = 0; i < 4; ++i) {
    const float x = 382.0f + 105 * (i % 2), y = 332.0f + 43 * (i / 2);
    DarkWell(c, x - 2 - ox, y - 3 - oy, x + 96 - ox, y + 33 - oy);
    SlotWell(c, x - ox, y - oy);
  }
  c.dither_gradients();
  return c;
}

// 67, 68: the information boxes of a stall entry: an item and a general.
Canvas Tooltip(bool general) {
  Canvas c(142, general ? 142 : 134);
  c.round_rect(0, 0, 140, general ? 140.0f : 132.0f, 6, Hex(0x1A100C, 0.95f));
  c.round_frame(1, 1, 139, general ? 139.0f : 131.0f, 5, 1.5f, kGold);
  c.fill_rect(6, 4, 134, 22, Hex(0x5A1A14));
  if (general) {
    Label(c, "等級", 60, 26, false, 12);
    Label(c, "特技", 60, 46, false, 12);
    const char* labels[6] = {"體", "武", "智", "步", "騎", "弓"};
    for (int k = 0; k < 6; ++k) Label(c, labels[k], k < 3 ? 12.0f : 66.0f, 74.0f + 22 * (k % 3), false, 12);
  }
  return c;
}

void ServerSet() {
  FrameList f(70);
  const Canvas left = LeftPanel();
  f.put(0, left);
  TopPanelPages(f);
  MiddlePanelPages(f);
  ChatPanelPages(f);
  // 14: the strip below the chat panel, where the exit button sits.
  Canvas strip = LobbyPanel(560, 30, nullptr, 15, 530);
  ButtonFace(strip, 434, 2, 90, 24, "離開大廳", 0);  // the exit button's own look while not pointed at
  f.put(14, std::move(strip));
  // 43, 44: the exit button below the chat panel.
  ButtonLooks(f, 42, 1, 2, 90, 24, "離開大廳", 704, 572);
  // 48-51: list arrows (idle down, held down, idle up, held up), 52: the thumb.
  for (int i = 0; i < 4; ++i) {
    Canvas a(14, 13);
    Arrow(a, i >= 2, i % 2 ? Hex(0xFFE8A0) : kGold);
    f.put(48 + i, std::move(a));
  }
  Canvas thumb(14, 12);
  thumb.round_rect(1, 0, 13, 12, 3, kGold);
  f.put(52, std::move(thumb));
  f.put(53, StallWindow(), 352, 115);
  f.put(54, ProfileWindow(), 350, 118);
  // 55-58: the one-button box and its OK button; 59-65: the two-button box.
  for (int two = 0; two < 2; ++two) {
    Canvas box(320, 150);
    Panel(box, 0, 0, 320, 150);
    ButtonFace(box, two ? 55 : 115, 104, 90, 28, "確定", 0);
    if (two) ButtonFace(box, 175, 104, 90, 28, "取消", 0);
    f.put(two ? 59 : 55, std::move(box), 255, 210);
    for (int look = 0; look < 3; ++look) {
      Canvas ok(94, 32);
      ButtonFace(ok, 0, 0, 90, 28, "確定", look);
      f.put((two ? 60 : 56) + look, std::move(ok), two ? 310 : 370, 314);
      if (two) {
        Canvas cancel(94, 32);
        ButtonFace(cancel, 0, 0, 90, 28, "取消", look);
        f.put(63 + look, std::move(cancel), 430, 314);
      }
    }
  }
  f.put(67, Tooltip(false));
  f.put(68, Tooltip(true));
  // 69: a box without a button, for a wait the player cannot end (around (415, 280)).
  Canvas wait(320, 100);
  Panel(wait, 0, 0, 320, 100);
  f.put(69, std::move(wait), 255, 230);
  f.save("csnet/CServer");

  Canvas preview(800, 600, Hex(0x000000));
  preview.draw(left, 0, 0);
  preview.draw(f.at(1), 270, 0);
  preview.draw(f.at(15), 281, 0);
  preview.draw(f.at(8), 270, 190);
  preview.draw(f.at(29), 289, 198);
  preview.draw(f.at(11), 270, 380);
  preview.draw(f.at(35), 289, 387);
  preview.draw(f.at(14), 270, 570);
  art::SavePreview(PreviewDir, "lobby-frame", preview);
  for (int page = 2; page <= 7; ++page) {
    Canvas p(800, 600, Hex(0x000000));
    p.draw(f.at(1), 270, 0);
    p.draw(f.at(page), 270, 28);
    p.draw(f.at(14 + page), 281 + 72 * (page - 1), 0);
    p.draw(f.at(9), 270, 218);
    p.draw(f.at(53), 352, 215);
    char name[32];
    std::snprintf(name, sizeof name, "lobby-top%d", page - 1);
    art::SavePreview(PreviewDir, name, p);
  }
  Canvas windows(800, 600, Hex(0x000000));
  windows.draw(f.at(10), 270, 218);
  windows.draw(f.at(54), 350, 118);
  windows.draw(f.at(67), 20, 20);
  windows.draw(f.at(68), 20, 200);
  windows.draw(f.at(66), 672, 224);
  art::SavePreview(PreviewDir, "lobby-windows", windows);
}

// ---- Buttons, marks and digits ("csnet/CButton") -------------------------------------------------

void ButtonSet() {
  FrameList f(104);
  // 0-14: the items tab's kind buttons at panel (24 + 66 i, 32): normal, pointed at (and the kind
  // shown), held. 15-29: the shop's at the same places of the middle panel.
  for (int look = 0; look < 3; ++look)
    for (int i = 0; i < 5; ++i) {
      f.put(5 * look + i, SmallButton(62, 22, kItemKinds[i], look, 14), 294 + 66 * i, 32);
      f.put(15 + 5 * look + i, SmallButton(62, 22, kShopKinds[i], look, 14), 294 + 66 * i, 222);
    }
  // 30-33: the items tab's page button (first page, held; second page, held); 34-37 the shop's.
  for (int second = 0; second < 2; ++second)
    for (int held = 0; held < 2; ++held) {
      const char* label = second ? "2/2" : "1/2";
      f.put(30 + 2 * second + held, SmallButton(34, 22, label, held ? 2 : 0, 13), 634, 132);
      f.put(34 + 2 * second + held, SmallButton(34, 22, label, held ? 2 : 0, 13), 634, 322);
    }
  // 38-40: the stall window's OK (drawn at (0, 100)).
  ButtonLooks(f, 38, 0, 2, 80, 24, "確定", 390, 270);
  // 41-43: the users tab's next-page button.
  for (int look = 0; look < 3; ++look) f.put(41 + look, SmallButton(74, 19, "下一百人", look, 13), 690, 31);
  // 44-46: a room's join button; 101-103 the same for the own room (leaving it); 47 the host's
  // cell and 48 a member's cell of a room row (drawn at the row).
  for (int look = 0; look < 3; ++look) {
    f.put(44 + look, SmallButton(80, 17, "加入", look, 13), 2, 1);
    f.put(101 + look, SmallButton(80, 17, "離開", look, 13), 2, 1);
  }
  for (int k = 0; k < 2; ++k) {
    Canvas cell(86, 19);
    cell.round_rect(0, 0, 86, 19, 3, k ? Hex(0xE0E8D0) : Hex(0xD8E4EC));
    cell.round_frame(0, 0, 86, 19, 3, 1, kWellEdge);
    f.put(47 + k, std::move(cell));
  }
  // 49-54: the profile window's friend button (not a friend: normal, pointed at, held; a friend:
  // the same); 55, 56 a stall entry's buy button pointed at and held; 84-86 the close button.
  for (int look = 0; look < 3; ++look) {
    f.put(49 + look, SmallButton(84, 22, "加為好友", look, 14), 500, 286);
    f.put(52 + look, SmallButton(84, 22, "解除好友", look, 14), 500, 286);
    f.put(84 + look, SmallButton(80, 24, "關閉", look, 15), 440, 404);
  }
  for (int held = 0; held < 2; ++held) f.put(55 + held, SmallButton(40, 16, "購買", held ? 2 : 1, 12));
  // 58-81: the ranking's kind buttons at panel (14 + 60 i, 32): normal, pointed at (and the kind
  // shown), held; 82, 83 the headings of the losses columns.
  for (int look = 0; look < 3; ++look)
    for (int i = 0; i < 8; ++i) f.put(58 + 8 * look + i, SmallButton(56, 20, kRankKinds[i], look, 13), 284 + 60 * i, 32);
  for (int k = 0; k < 2; ++k) {
    Canvas head(34, 14);
    head.fill_rect(0, 0, 34, 14, Hex(0x2E1A12));
    Label(head, k ? "敗率" : "敗場", 1, 0);
    f.put(82 + k, std::move(head), 270 + (k ? 316 : 279), 33);
  }
  // 87: the selection frame over the edge of a 29 x 29 cell; 88 marked for the next game; 100 on the stall.
  Canvas frame(29, 29);
  frame.round_frame(0.5f, 0.5f, 28.5f, 28.5f, 3, 2.5f, Hex(0xFFE070));
  f.put(87, std::move(frame));
  Canvas mark(29, 29);
  mark.disc(23, 6, 5.5f, Hex(0xC8281E));
  mark.line(20, 6, 22.5f, 9, 1.6f, Hex(0xFFF4D0));
  mark.line(22.5f, 9, 26.5f, 3, 1.6f, Hex(0xFFF4D0));
  f.put(88, std::move(mark));
  Canvas stall(29, 29);
  stall.fill_rect(0, 0, 29, 29, Hex(0x000000, 0.35f));
  stall.round_rect(1, 1, 15, 13, 2, Hex(0x2E7A3A));
  stall.text("售", 2, 11, "uming", 11, Hex(0xFFF4D0));
  f.put(100, std::move(stall));
  // 89-98: digits 0-9 of a general's level (6 pixels apart, over its 11 x 10 box); 99 the point.
  for (int d = 0; d < 10; ++d) {
    Canvas digit(6, 9);
    const char text[2] = {char('0' + d), 0};
    digit.text(text, 0, 8, "zenhei", 9, Hex(0xFFF4D0));
    f.put(89 + d, std::move(digit), 1, 2);
  }
  Canvas point(3, 3);
  point.disc(1.5f, 1.5f, 1.2f, Hex(0xFFF4D0));
  f.put(99, std::move(point), 0, 4);
  f.save("csnet/CButton");

  Canvas preview(800, 600, Hex(0x101010));
  int x = 4, y = 4, rowH = 0;
  for (int n = 0; n < 104; ++n) {
    const Canvas& c = f.at(n);
    if (x + c.width() > 796) {
      x = 4;
      y += rowH + 4;
      rowH = 0;
    }
    preview.draw(c, x, y);
    x += c.width() + 4;
    rowH = std::max(rowH, c.height());
  }
  art::SavePreview(PreviewDir, "lobby-buttons", preview);
}

// ---- Item icons: frame = id (28 x 28 in the lists), then id + count (38 x 38, the large picture) --

void IconSets() {
  picset::PicsetWriter weap(1, 24), trap(1, 24), meth(1, 24), build(1, 24);
  for (int large = 0; large < 2; ++large) {
    const int size = large ? 38 : 28;
    for (int w = 0; w < 42; ++w) art::AddFrame(weap, art::WeaponIcon(w, size));
    for (int t = 0; t < 24; ++t) art::AddFrame(trap, art::TrapIcon(t, size));
    for (int m = 0; m < 79; ++m) art::AddFrame(meth, art::CardIcon(m < 40 ? 0 : 1, m < 40 ? m : m - 40, size / 35.0f));
    for (int b = 0; b < 47; ++b) art::AddFrame(build, art::BlueprintIcon(b, size));
  }
  art::SaveSet(GameDir, "csnet/weap", weap);
  art::SaveSet(GameDir, "csnet/trap", trap);
  art::SaveSet(GameDir, "csnet/meth", meth);
  art::SaveSet(GameDir, "csnet/build", build);
  Canvas preview(640, 200, Hex(0x101010));
  for (int k = 0; k < 12; ++k) {
    preview.draw(art::WeaponIcon(k, 38), 4 + 42 * k, 4);
    preview.draw(art::TrapIcon(k, 38), 4 + 42 * k, 48);
    preview.draw(art::CardIcon(k % 2, k, 38 / 35.0f), 4 + 42 * k, 92);
    preview.draw(art::BlueprintIcon(k, 38), 4 + 42 * k, 136);
  }
  art::SavePreview(PreviewDir, "lobby-icons", preview);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lobby_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  LoginSet();
  ServerSet();
  ButtonSet();
  IconSets();
  return 0;
}
