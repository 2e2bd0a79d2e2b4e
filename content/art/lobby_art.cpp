// Draws the internet lobby's pictures: the login pages ("csnet/CLogin"), the lobby's frame with its
// panel backgrounds, boxes, arrows and exit button ("csnet/CServer"), and the sets the panels fill
// in later (buttons, portraits and item icons) as complete sets of the right length.
// Usage: lobby_art GAME_DIR [PREVIEW_DIR]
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
const Button kContractButtons[] = {{13, 440, 512, 120, 30, "同意並繼續"}, {14, 568, 512, 76, 30, "不同意"}};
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
  // 28: the message box, around (405, 285).
  Canvas box(330, 120);
  Panel(box, 0, 0, 330, 120);
  put(28, std::move(box), 240, 225);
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

void ServerSet() {
  picset::PicsetWriter w(1, 24);
  std::vector<std::pair<Canvas, std::pair<int, int>>> frames;
  for (int i = 0; i < 69; ++i) frames.push_back({Canvas(1, 1), {-1, -1}});
  auto put = [&](int n, Canvas c, int x, int y) { frames[n] = {std::move(c), {x, y}}; };

  Canvas left = LobbyPanel(270, 600, nullptr, 11);
  Title(left, "燈路天下", 135, 60, 34);
  left.fill_rect(14, 100, 256, 130, Hex(0x120A08));
  left.round_frame(13, 99, 257, 131, 3, 1, kDeepGold);
  left.text("將領", 16, 232, "ukai", 16, kGold);
  put(0, left, 0, 0);
  put(1, LobbyPanel(560, 190, "個人資料", 12, 530), 0, 0);
  put(8, LobbyPanel(560, 190, "建立遊戲", 13, 530), 0, 0);
  Canvas chat = LobbyPanel(560, 190, "聊天", 14, 530);
  chat.fill_rect(14, 34, 516, 146, Hex(0x120A08, 0.9f));
  chat.fill_rect(140, 152, 420, 172, Hex(0x120A08));
  put(11, chat, 0, 0);
  // 14: the strip below the chat panel, where the exit button sits.
  Canvas strip = LobbyPanel(560, 30, nullptr, 15, 530);
  ButtonFace(strip, 434, 2, 90, 24, "離開大廳", 0);  // the exit button's own look while not pointed at
  put(14, std::move(strip), 0, 0);
  // 43, 44: the exit button below the chat panel.
  for (int look = 1; look <= 2; ++look) {
    Canvas b(94, 26);
    ButtonFace(b, 0, 0, 90, 24, "離開大廳", look);
    put(42 + look, std::move(b), 704, 572);
  }
  // 48-51: list arrows (idle down, held down, idle up, held up), 52: the thumb.
  for (int i = 0; i < 4; ++i) {
    Canvas a(14, 13);
    Arrow(a, i >= 2, i % 2 ? Hex(0xFFE8A0) : kGold);
    put(48 + i, std::move(a), 0, 0);
  }
  Canvas thumb(14, 12);
  thumb.round_rect(1, 0, 13, 12, 3, kGold);
  put(52, std::move(thumb), 0, 0);
  // 55-58: the one-button box and its OK button; 59-65: the two-button box.
  for (int two = 0; two < 2; ++two) {
    Canvas box(320, 150);
    Panel(box, 0, 0, 320, 150);
    ButtonFace(box, two ? 55 : 115, 104, 90, 28, "確定", 0);
    if (two) ButtonFace(box, 175, 104, 90, 28, "取消", 0);
    put(two ? 59 : 55, std::move(box), 255, 210);
    for (int look = 0; look < 3; ++look) {
      Canvas ok(94, 32);
      ButtonFace(ok, 0, 0, 90, 28, "確定", look);
      put((two ? 60 : 56) + look, std::move(ok), two ? 310 : 370, 314);
      if (two) {
        Canvas cancel(94, 32);
        ButtonFace(cancel, 0, 0, 90, 28, "取消", look);
        put(63 + look, std::move(cancel), 430, 314);
      }
    }
  }
  for (auto& [c, at] : frames) {
    if (at.first < 0) art::AddBlankFrame(w);
    else art::AddFrame(w, c, at.first, at.second);
  }
  art::SaveSet(GameDir, "csnet/CServer", w);
  Canvas preview(800, 600, Hex(0x000000));
  preview.draw(frames[0].first, 0, 0);
  preview.draw(frames[1].first, 270, 0);
  preview.draw(frames[8].first, 270, 190);
  preview.draw(frames[11].first, 270, 380);
  preview.draw(frames[14].first, 270, 570);
  art::SavePreview(PreviewDir, "lobby-frame", preview);
}

// The sets the panels draw from, complete in length; their pictures come with the panels.
void PlaceholderSet(const char* name, int frames) {
  picset::PicsetWriter w(1, 24);
  for (int i = 0; i < frames; ++i) art::AddBlankFrame(w);
  art::SaveSet(GameDir, name, w);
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
  PlaceholderSet("csnet/CButton", 104);
  PlaceholderSet("csnet/CFellow", 525);
  PlaceholderSet("csnet/trap", 48);
  PlaceholderSet("csnet/weap", 84);
  PlaceholderSet("csnet/build", 94);
  PlaceholderSet("csnet/meth", 158);
  return 0;
}
