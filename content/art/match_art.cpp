// Draws the pictures of an online game's two own screens: the match screen where the room's players
// meet before the game ("csnet/CMatch": the two backgrounds, the time bar, the ready marks and
// button, a picture per master) and the network game's end screen ("interface/netend", the ranking
// columns' set). Frame numbers and positions follow the screens that draw them.
// Usage: match_art GAME_DIR [PREVIEW_DIR]
#include <cmath>
#include <cstdio>
#include <string>

#include "content/art/canvas.h"
#include "content/art/masters.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kBronze = Hex(0xA8782A), kPaper = Hex(0xF3E6C4), kInk = Hex(0x140C08),
           kTeal = Hex(0x1E4A4A), kWine = Hex(0x5A1A22);

// Where the match screen puts things (the game draws the values into these places).
constexpr int kPanelTop = 22, kPanelStep = 145;
constexpr int kBarLeft = 92, kBarRight = 362, kBarTop = 545, kBarBottom = 565;
constexpr int kReadyX = 160, kReadyY = 482, kReadyW = 140, kReadyH = 44;
constexpr int kMapX = 86, kMapY = 188;

void Label(Canvas& c, const std::string& s, float x, float baseline, float size, Rgba col) {
  c.text(s, x, baseline, "uming", size, col);
}

void Heading(Canvas& c, const std::string& s, float cx, float baseline, float size) {
  const float w = c.text_width(s, "ukai", size);
  c.outlined_text(s, cx - w / 2, baseline, "ukai", size, kGold, kInk, 2);
}

// A dusk sky over a harbour of lanterns: the ground of both screens.
void Ground(Canvas& c, Rgba top, Rgba bottom, int seed) {
  c.vertical_gradient(0, c.height(), top, bottom);
  for (int i = 0; i < 70; ++i) {
    const float x = art::Hash(i, 7, seed) * c.width(), y = art::Hash(i, 8, seed) * 200;
    c.disc(x, y, 0.5f + art::Hash(i, 9, seed), Hex(0xFFF0C8, 0.3f + 0.5f * art::Hash(i, 10, seed)));
  }
  for (int i = 0; i < 14; ++i) {  // lanterns on a string across the top
    const float x = 20 + 58.0f * i, y = 14 + 8 * std::abs(i - 6.5f) / 6.5f;
    c.glow(x, y + 8, 20, Hex(0xFF8C30, 0.3f));
    c.ellipse(x, y + 8, 6, 8, Hex(0xC83A22));
  }
  c.line(0, 14, 800, 14, 1, Hex(0x3A2A1A));
}

// A dark lacquer plate with a bronze edge.
void Plate(Canvas& c, float x0, float y0, float x1, float y1) {
  c.round_rect(x0, y0, x1, y1, 9, Hex(0x0C0806, 0.8f));
  c.round_frame(x0, y0, x1, y1, 9, 2, kBronze);
}

// ---- csnet/CMatch ---------------------------------------------------------------------------------

Canvas MatchBackground(bool account) {
  Canvas c(800, 600);
  Ground(c, account ? Hex(0x101C2C) : Hex(0x1A1230), account ? kTeal : kWine, account ? 5 : 3);
  Heading(c, account ? "帳號對局　整備" : "連線對局　整備", 215, 70, 34);
  // The map's plate and its texts.
  Plate(c, 40, 150, 420, 460);
  Label(c, "對局地圖", 60, 178, 16, kGold);
  c.round_rect(kMapX - 3, kMapY - 3, kMapX + 147, kMapY + 43, 5, Hex(0x000000, 0.5f));
  const char* rows[3] = {"地圖規模", "城池數目", "無主城池"};
  for (int r = 0; r < 3; ++r) {
    Label(c, rows[r], 60, 264 + 28 * r, 15, kPaper);
    c.line(148, 268 + 28 * r, 400, 268 + 28 * r, 1, Hex(0xA8782A, 0.4f));
  }
  Label(c, "地圖說明", 60, 350, 15, kGold);
  c.round_rect(52, 356, 408, 450, 6, Hex(0x000000, 0.35f));
  // The ready button's resting place and the time bar's well.
  c.round_rect(kReadyX, kReadyY, kReadyX + kReadyW, kReadyY + kReadyH, 10, Hex(0x000000, 0.4f));
  Label(c, "等候時間", 14, kBarBottom - 4, 15, kPaper);
  c.round_rect(kBarLeft - 3, kBarTop - 3, kBarRight + 3, kBarBottom + 3, 5, Hex(0x000000, 0.6f));
  c.round_frame(kBarLeft - 3, kBarTop - 3, kBarRight + 3, kBarBottom + 3, 5, 1.5f, kBronze);
  Label(c, account ? "各自帶著帳號的武將與道具出陣" : "主公的起始道具由伺服器發放", 60, 585, 14,
        Hex(0xF3E6C4, 0.8f));
  // Four member panels; the game fills them as the records arrive.
  const char* left[5] = {"金", "兵", "名", "將", "城"};
  const char* right[5] = {"經", "錢", "局", "勝", "率"};
  for (int i = 0; i < 4; ++i) {
    const int y = kPanelTop + kPanelStep * i;
    Plate(c, 436, y - 8, 796, y + 134);
    c.round_rect(441, y - 2, 545, y + 94, 6, Hex(0x000000, 0.45f));
    for (int k = 0; k < 5; ++k) {
      Label(c, left[k], 556, y + 44 + 20 * k, 14, kPaper);
      Label(c, right[k], 655, y + 44 + 20 * k, 14, kPaper);
    }
    Label(c, "席位 " + std::to_string(i + 1), 560, y + 18, 14, Hex(0xF2CF6B, 0.7f));
  }
  c.dither_gradients();
  return c;
}

Canvas TimeBar() {
  Canvas c(kBarRight - kBarLeft, kBarBottom - kBarTop);
  for (int x = 0; x < c.width(); ++x) {
    const float t = static_cast<float>(x) / c.width();
    c.fill_rect(x, 1, x + 1, c.height() - 1, art::Mix(Hex(0x4CC87A), Hex(0xE0502E), t));
  }
  c.fill_rect(0, 2, c.width(), 6, Hex(0xFFFFFF, 0.25f));
  return c;
}

Canvas ReadyMark(bool ready) {
  Canvas c(46, 24);
  c.round_rect(1, 1, 45, 23, 6, ready ? Hex(0x2E8C4A) : Hex(0x5A3A2A));
  c.round_frame(1, 1, 45, 23, 6, 1.5f, ready ? Hex(0xB8F0C0) : Hex(0xA8782A));
  const std::string s = ready ? "就緒" : "未備";
  c.text(s, 23 - c.text_width(s, "uming", 15) / 2, 18, "uming", 15, kPaper);
  return c;
}

Canvas ReadyButton() {
  Canvas c(kReadyW, kReadyH);
  c.round_rect(0, 0, kReadyW, kReadyH, 10, Hex(0x8A2A1E));
  c.glow(kReadyW / 2.0f, kReadyH / 2.0f, 60, Hex(0xFFB050, 0.25f));
  c.round_frame(1, 1, kReadyW - 1, kReadyH - 1, 10, 2, kGold);
  const std::string s = "準備完成";
  c.outlined_text(s, kReadyW / 2.0f - c.text_width(s, "ukai", 24) / 2, 31, "ukai", 24, kPaper, kInk, 2);
  return c;
}

// A master's banner picture for his member panel.
Canvas MasterPicture(int m) {
  Canvas c(100, 94);
  const bool known = m < 12;
  const Rgba colour = Hex(known ? art::kMasters[m].colour : art::kOtherMastersColour);
  c.vertical_gradient(0, 94, art::Mix(colour, Hex(0xFFFFFF), 0.2f), art::Mix(colour, Hex(0x000000), 0.55f));
  c.round_frame(1, 1, 99, 93, 5, 2, kGold);
  const std::string emblem = known ? art::kMasters[m].emblem : std::to_string(m + 1);
  c.glow(50, 40, 40, Hex(0xFFF0C0, 0.25f));
  c.outlined_text(emblem, 50 - c.text_width(emblem, "ukai", 46) / 2, 58, "ukai", 46, kPaper, kInk, 2);
  const std::string name = known ? art::kMasters[m].name : "主公" + std::to_string(m + 1);
  c.text(name, 50 - c.text_width(name, "uming", 14) / 2, 86, "uming", 14, kPaper);
  return c;
}

void MatchSet() {
  picset::PicsetWriter w(1, 24);
  const Canvas hosted = MatchBackground(false), account = MatchBackground(true);
  art::AddFrame(w, hosted);                                  // 0
  art::AddFrame(w, TimeBar(), kBarLeft, kBarTop);           // 1
  art::AddFrame(w, ReadyMark(false));                       // 2
  art::AddFrame(w, ReadyMark(true));                        // 3
  art::AddFrame(w, ReadyButton(), kReadyX, kReadyY);        // 4
  art::AddBlankFrame(w);                                    // 5
  for (int f = 6; f <= 21; ++f) {                           // 6 + master; 13 is the account background
    if (f == 13) art::AddFrame(w, account);
    else art::AddFrame(w, MasterPicture(f - 6));
  }
  art::AddFrame(w, MasterPicture(7));  // 22: master 7 (frame 13 is taken by the background)
  art::SaveSet(GameDir, "csnet/CMatch", w);
  if (PreviewDir.empty()) return;
  Canvas preview = hosted;
  for (int i = 0; i < 3; ++i) {
    const int y = kPanelTop + kPanelStep * i;
    preview.draw(MasterPicture(i), 443, y);
    preview.draw(ReadyMark(i == 0), 748, y - 5);
  }
  preview.draw(ReadyButton(), kReadyX, kReadyY);
  preview.draw(TimeBar().crop(0, 0, 120, kBarBottom - kBarTop), kBarLeft, kBarTop);
  art::SavePreview(PreviewDir, "match", preview);
  art::SavePreview(PreviewDir, "match-account", account);
}

// ---- interface/netend -----------------------------------------------------------------------------
// The ranking columns' set for the end screen: the same frame numbers as the month's ranking panel
// (0 the panel, 3 and 4 the bars, 5-8 the column heads, 9-18 the digits); it has no button.

void NetEndSet() {
  picset::PicsetWriter w(1, 24);
  Canvas c(800, 600);
  Ground(c, Hex(0x0E1424), Hex(0x3A1424), 9);
  Heading(c, "對局結束", 400, 62, 40);
  const char* labels[] = {"玩家", "名聲", "武將", "兵力", "資產", "城池"};
  const float ys[] = {308, 343, 373, 403, 433, 463};
  for (int col = 0; col < 4; ++col) {
    const float x = 197 + 168.0f * col;
    // The column's plate holds the portrait's box (the face lies at x - 74 .. x + 22) with room to spare.
    Plate(c, x - 136, 80, x + 30, 530);
    c.round_rect(x - 98, 160, x - 80, 270, 4, Hex(0x000000, 0.5f));
    c.round_frame(x - 78, 146, x + 26, 276, 6, 2, kBronze);
    for (int r = 0; r < 6; ++r) c.line(x - 130, ys[r] + 19, x + 20, ys[r] + 19, 1, Hex(0xA8782A, 0.35f));
    c.round_rect(x - 130, 498, x + 20, 526, 6, Hex(0x5A1A22, 0.75f));
  }
  for (int r = 0; r < 6; ++r) Label(c, labels[r], 8, ys[r] + 15, 15, kPaper);
  Label(c, "得分", 10, 521, 17, kGold);
  Label(c, "成績已記下，稍後回到大廳", 300, 580, 16, Hex(0xF3E6C4, 0.85f));
  c.dither_gradients();
  art::AddFrame(w, c);
  art::AddBlankFrame(w);  // 1, 2: the month panel's button, not on this screen
  art::AddBlankFrame(w);
  for (int k = 0; k < 2; ++k) {  // 3 the leader's bar, 4 the others'
    Canvas b(14, 104);
    const Rgba top = k == 0 ? Hex(0xFFE07A) : Hex(0x9AD0F0), bottom = k == 0 ? Hex(0xB8601E) : Hex(0x2A5A8A);
    for (int y = 0; y < 104; ++y) b.fill_rect(1, y, 13, y + 1, art::Mix(top, bottom, y / 103.0f));
    b.round_frame(0, 0, 14, 104, 3, 1, Hex(0xFFFFFF, 0.5f));
    art::AddFrame(w, b);
  }
  const char* places[] = {"冠軍", "第二", "第三", "第四"};
  for (int k = 0; k < 4; ++k) {  // 5-8
    Canvas h(150, 56);
    h.round_rect(2, 2, 148, 54, 10, k == 0 ? art::Mix(kWine, kGold, 0.4f) : kWine);
    h.round_frame(2, 2, 148, 54, 10, 2, kGold);
    const std::string s = places[k];
    h.outlined_text(s, 75 - h.text_width(s, "ukai", 26) / 2, 39, "ukai", 26, kPaper, kInk, 2);
    art::AddFrame(w, h);
  }
  for (int d = 0; d < 10; ++d) {  // 9-18: digits 11 px apart
    Canvas g(11, 17);
    const std::string s(1, static_cast<char>('0' + d));
    g.outlined_text(s, 5.5f - g.text_width(s, "zenhei", 15) / 2, 14, "zenhei", 15, Hex(0xFFF2C8), kInk, 1);
    art::AddFrame(w, g);
  }
  art::SaveSet(GameDir, "interface/netend", w);
  art::SavePreview(PreviewDir, "netend", c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: match_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  MatchSet();
  NetEndSet();
  return 0;
}
