// Draws the pictures of the start-up screens (start menu, loading screen, story master choice,
// cursor) and the masters' pieces and heads, and writes them as picture sets into the game folder.
// Usage: screens_art GAME_DIR [PREVIEW_DIR]
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "content/art/masters.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::kMasters;
using art::MasterLook;
using art::Rgba;

namespace {

std::string GameDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kLantern = Hex(0xFF9A2E), kNight = Hex(0x10163A);

void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }

void Add(picset::PicsetWriter& w, const Canvas& c, int dx = 0, int dy = 0) { art::AddFrame(w, c, dx, dy); }

void Preview(const std::string& name, const Canvas& c) { art::SavePreview(PreviewDir, name, c); }

// ---- The night road behind the start-up screens --------------------------------------------------

// The moon stands where the screen's own title and lantern leave the sky free.
struct Moon {
  float x, y, r;
};

void NightScene(Canvas& c, int seed, Moon moon) {
  c.vertical_gradient(0, 360, kNight, Hex(0x3A2A52));
  c.vertical_gradient(360, 600, Hex(0x3A2A52), Hex(0x24182E));
  for (int i = 0; i < 220; ++i) {
    const float x = art::Hash(i, 1, seed) * 800, y = art::Hash(i, 2, seed) * 330;
    const float b = 0.35f + 0.65f * art::Hash(i, 3, seed);
    c.disc(x, y, 0.6f + art::Hash(i, 4, seed) * 0.9f, Rgba{1, 0.95f, 0.85f, b * (1 - y / 400)});
  }
  const float k = moon.r / 38;
  c.glow(moon.x, moon.y, 120 * k, Hex(0xFFF1C8, 0.25f));
  c.disc(moon.x, moon.y, moon.r, Hex(0xFFF4D8));
  c.disc(moon.x + 14 * k, moon.y - 8 * k, 34 * k, Hex(0x26204A, 0.55f));  // the moon's shadowed side
  // Hills, far to near.
  for (int layer = 0; layer < 3; ++layer) {
    std::vector<float> hill{0, 600};
    for (int x = 0; x <= 800; x += 10) {
      const float h = 330 + layer * 45 + 40 * art::Noise(x / (160.0f - layer * 30), layer * 3.0f, seed) -
                      25 * std::sin(x / 140.0f + layer);
      hill.push_back(static_cast<float>(x));
      hill.push_back(h);
    }
    hill.push_back(800);
    hill.push_back(600);
    c.polygon(hill, art::Mix(Hex(0x2A2448), Hex(0x120E1E), layer / 2.0f));
  }
  // The lantern road winding into the distance.
  std::vector<float> left, right;
  for (int i = 0; i <= 40; ++i) {
    const float t = i / 40.0f, y = 600 - t * 230;
    const float cx = 400 + 210 * std::sin(t * 3.4f) * (1 - t), half = 120 * (1 - t) + 4;
    left.push_back(cx - half);
    left.push_back(y);
    right.insert(right.begin(), {cx + half, y});
  }
  std::vector<float> road = left;
  for (size_t i = 0; i + 1 < right.size(); i += 2) {
    road.push_back(right[i]);
    road.push_back(right[i + 1]);
  }
  c.polygon(road, Hex(0x6A5446));
  for (int i = 1; i <= 12; ++i) {
    const float t = i / 13.0f, y = 600 - t * 230;
    const float cx = 400 + 210 * std::sin(t * 3.4f) * (1 - t), half = 120 * (1 - t) + 4;
    for (int side = -1; side <= 1; side += 2) {
      const float lx = cx + side * (half + 10 * (1 - t)), s = 1.4f * (1 - t) + 0.25f;
      c.glow(lx, y - 18 * s, 30 * s, Hex(0xFFB04A, 0.55f));
      c.line(lx, y, lx, y - 16 * s, 1.5f * s + 0.5f, Hex(0x2A1C14));
      c.ellipse(lx, y - 18 * s, 5 * s + 0.6f, 6 * s + 0.6f, kLantern);
    }
  }
}

// A hanging paper lantern; phase 0..2 changes its light.
void HangingLantern(Canvas& c, float cx, float top, float phase) {
  c.line(cx, top, cx, top + 70, 3, Hex(0x2A1C14));
  const float cy = top + 165, light = 0.8f + 0.12f * phase;
  c.glow(cx, cy, 150 + 10 * phase, Hex(0xFF9A3A, 0.32f + 0.05f * phase));
  c.round_rect(cx - 34, top + 66, cx + 34, top + 84, 5, Hex(0x3A2014));
  c.round_rect(cx - 34, top + 246, cx + 34, top + 264, 5, Hex(0x3A2014));
  c.ellipse(cx, cy, 78, 92, art::Mix(Hex(0xC8301E), Hex(0xFF6A2A), light - 0.6f));
  for (int k = -3; k <= 3; ++k) c.ellipse(cx, cy, 78 * std::fabs(k) / 3.4f + 1.5f, 92, Hex(0x7A1810, 0.12f));
  c.glow(cx - 10, cy - 8, 70, Hex(0xFFE2A0, 0.35f + 0.1f * phase));
  c.vertical_text("燈", cx, cy - 30, "ukai", 58, 60, Hex(0x2A0C06, 0.85f));
  for (int t = -2; t <= 2; ++t) c.line(cx + t * 6, top + 264, cx + t * 7, top + 300 + 4 * std::fabs(t), 2, Hex(0xD8A040));
}

void StartMenu() {
  static const char* kLabels[7] = {"劇情", "自由", "連線", "讀取", "系統", "排行", "離開"};
  picset::PicsetWriter w(0, 16);
  Canvas bg(800, 600, Hex(0));
  NightScene(bg, 3, {282, 56, 32});  // between the lantern and the title
  // Title.
  bg.glow(560, 120, 230, Hex(0xFFC870, 0.12f));
  bg.outlined_text("燈路天下", 345, 150, "ukai", 100, kGold, Hex(0x2A1006), 3);
  bg.text("LANTERN ROAD", 455, 182, "uming", 22, Hex(0xE8D7A8, 0.85f));
  // The menu board behind the seven tablets.
  bg.round_rect(318, 196, 706, 414, 10, Hex(0x1A0E0A, 0.72f));
  bg.round_frame(318, 196, 706, 414, 10, 2, kDeepGold);
  auto tablet = [&](Canvas& c, int k, bool lit) {
    const float x = 641 - 51 * k, y = 208;
    c.round_rect(x, y, x + 46, y + 194, 6, lit ? kGold : kLacquer);
    c.round_frame(x + 2, y + 2, x + 44, y + 192, 5, 2, lit ? Hex(0xFFF2C0) : kDeepGold);
    c.disc(x + 23, y + 22, 9, lit ? Hex(0xFF7A1E) : Hex(0xE0892E));
    c.glow(x + 23, y + 22, 18, Hex(0xFFC060, lit ? 0.6f : 0.3f));
    c.vertical_text(kLabels[k], x + 23, y + 48, "ukai", 34, 62, lit ? Hex(0x5A1008) : kPaper);
  };
  for (int k = 0; k < 7; ++k) tablet(bg, k, false);
  const Canvas base = bg;  // everything but the lantern, under the animation frames
  HangingLantern(bg, 160, 68, 0);
  bg.dither_gradients();
  Add(w, bg);
  Preview("startmenu", bg);
  for (int k = 0; k < 7; ++k) {
    Canvas one(800, 600);
    tablet(one, k, true);
    one.glow(641 - 51 * k + 23, 305, 60, Hex(0xFFD080, 0.15f));
    const int x = 641 - 51 * k - 6, y = 200;
    Canvas piece = bg.crop(x, y, 58, 212);
    piece.draw(one.crop(x, y, 58, 212), 0, 0);
    Add(w, piece, x - (641 - 51 * k), y - 208);
    if (k == 0) {
      Canvas p = bg;
      p.draw(one, 0, 0);
      Preview("startmenu_hover", p);
    }
  }
  // The lantern's light, in three phases, over the same piece of the scene.
  for (int phase = 0; phase < 3; ++phase) {
    Canvas frame = base;
    HangingLantern(frame, 160, 68, static_cast<float>(phase == 0 ? 0 : phase == 1 ? 1.5f : 0.7f));
    frame.dither_gradients();  // over the whole scene, so the piece matches the picture under it
    Add(w, frame.crop(0, 68, 330, 332), 0, 0);
  }
  Save("interface/startmenu", w);
}

void Loading() {
  picset::PicsetWriter w(0, 16);
  Canvas c(800, 600);
  NightScene(c, 11, {705, 92, 38});
  HangingLantern(c, 400, 60, 1);
  c.outlined_text("燈路天下", 262, 470, "ukai", 72, kGold, Hex(0x2A1006), 3);
  const float tw = c.text_width("旅途準備中，請稍候……", "uming", 24);
  c.text("旅途準備中，請稍候……", 400 - tw / 2, 520, "uming", 24, kPaper);
  // The corner under the version number stays plain and dark.
  c.fill_rect(0, 568, 120, 600, Hex(0x140E18));
  c.dither_gradients();
  Add(w, c);
  Preview("loading", c);
  Save("interface/loading", w);
}

// ---- Story master choice -------------------------------------------------------------------------

void Emblem(Canvas& c, float cx, float cy, float r, const MasterLook& m, float bright = 1) {
  const Rgba col = Hex(m.colour);
  c.glow(cx, cy, r * 1.5f, Rgba{col.r, col.g, col.b, 0.25f * bright});
  c.disc(cx, cy, r, art::Mix(Hex(0x1A1010), col, 0.85f * bright));
  c.ring(cx, cy, r - 4, 3, kGold);
  c.ring(cx, cy, r - 10, 1.2f, Hex(0xFFF0C0, 0.7f));
  const float w = c.text_width(m.emblem, "ukai", r * 1.15f);
  c.outlined_text(m.emblem, cx - w / 2, cy + r * 0.42f, "ukai", r * 1.15f, kPaper, Hex(0x1A0A04), 2);
}

// The chosen card's highlight: the card's whole box (203..748) seen from x = 307 - the reach.
constexpr int kHighlightReach = 307 - 203;
Canvas CardHighlight(bool withLabel) {
  Canvas c(kHighlightReach + 446, 158);
  const float right = kHighlightReach + 441;
  c.round_rect(0, 3, right, 153, 8, Hex(0xFFD060, 0.22f));
  c.round_frame(1, 4, right - 1, 152, 8, 3, Hex(0xFF9A1E, 0.95f));
  // The emblem keeps its own colours: the glow leaves its disc (centre (252, 118) on the screen).
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (std::hypot(x - (252.0f - 203), y - 78.0f) < 45) c.at(x, y) = {};
  if (withLabel) c.text("出征", kHighlightReach + 380, 140, "ukai", 26, Hex(0xA8200E, 0.9f));
  return c;
}

void SelectMaster() {
  picset::PicsetWriter w(1, 24);
  Canvas bg(800, 600, Hex(0x000000));
  bg.vertical_gradient(0, 600, Hex(0x2A1810), Hex(0x120A08));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      bg.blend(x, y, Hex(0x000000), 0.25f * art::Noise(x / 3.0f, y / 60.0f, 5));  // wood grain
  // Left banner.
  bg.round_rect(20, 30, 178, 520, 8, kLacquer);
  bg.round_frame(26, 36, 172, 514, 6, 2, kGold);
  bg.vertical_text("選擇主公", 99, 70, "ukai", 64, 80, kGold);
  bg.wrapped_text("點選一位主公，", 40, 450, 130, 24, "uming", 18, kPaper);
  bg.wrapped_text("再按確定出發。", 40, 474, 130, 24, "uming", 18, kPaper);
  for (int i = 0; i < 3; ++i) {
    const float y0 = 43 + 162 * i, y1 = 193 + 162 * i;
    bg.round_rect(203, y0, 748, y1, 8, Hex(0xF0E0BC));
    bg.round_frame(203, y0, 748, y1, 8, 3, kDeepGold);
    for (int y = static_cast<int>(y0); y < y1; ++y)
      for (int x = 203; x < 748; ++x) bg.blend(x, y, Hex(0x8A6A3A), 0.12f * art::Noise(x / 7.0f, y / 5.0f, i));
    Emblem(bg, 252, (y0 + y1) / 2, 44, kMasters[i]);
    bg.text(kMasters[i].name, 322, y0 + 52, "ukai", 40, kInk);
    bg.line(322, y0 + 64, 730, y0 + 64, 1.5f, kDeepGold);
    bg.wrapped_text(kMasters[i].text, 322, y0 + 94, 400, 26, "uming", 20, Hex(0x3A2A20));
  }
  // 0 normal, 1 hover, 2 pressed, 3 disabled.
  auto button = [&](Canvas& c, float x, const char* label, int look) {
    const float d = look == 2 ? 1.5f : 0;
    const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : look == 3 ? Hex(0x4A3A34) : kLacquer;
    c.round_rect(x + d, 555 + d, x + 96 + d, 591 + d, 7, face);
    c.round_frame(x + d, 555 + d, x + 96 + d, 591 + d, 7, 2,
                  look == 1 ? Hex(0xFFE8A0) : look == 3 ? Hex(0x8A7A60) : kGold);
    const float tw = c.text_width(label, "ukai", 26);
    const Rgba ink = look == 1 ? Hex(0xFFF4D0) : look == 3 ? Hex(0x9A8A78) : kPaper;
    c.text(label, x + 48 - tw / 2 + d, 582 + d, "ukai", 26, ink);
  };
  button(bg, 297, "確定", 0);
  button(bg, 408, "取消", 0);
  Add(w, bg);
  Preview("selectmaster", bg);
  const char* labels[2] = {"確定", "取消"};
  for (int b = 0; b < 2; ++b) {
    for (int look = 1; look <= 2; ++look) {
      Canvas c(800, 600);
      const float x = b == 0 ? 297 : 408;
      button(c, x, labels[b], look);
      Add(w, c.crop(static_cast<int>(x) - 2, 553, 102, 42), -2, -2);
    }
  }
  // Highlights of masters 0..2, drawn at (307, 40 + 162c): a warm glow over the whole card, emblem
  // included (the frame reaches 104 pixels left of where it is drawn), so the card keeps one tone.
  for (int i = 0; i < 3; ++i) Add(w, CardHighlight(true), -kHighlightReach, 0);
  // The marker at (197, 37 + 162c): a vermilion ring round the emblem.
  {
    Canvas c(112, 162);
    c.ring(55, 81, 50, 5, Hex(0xD82A18, 0.95f));
    c.ring(55, 81, 56, 1.5f, Hex(0xFFD070, 0.9f));
    for (int k = 0; k < 4; ++k) {
      const float a = 0.785f + 1.5708f * k;
      c.disc(55 + std::cos(a) * 56, 81 + std::sin(a) * 56, 4, kGold);
    }
    Add(w, c);
  }
  {  // 9: OK while no master is chosen yet (it takes no click then)
    Canvas c(800, 600);
    button(c, 297, "確定", 3);
    Add(w, c.crop(295, 553, 102, 42), -2, -2);
  }
  Save("interface/selectmaster", w);
  Canvas preview = bg;
  preview.draw(CardHighlight(false), 307 - kHighlightReach, 40 + 162);
  Preview("selectmaster_chosen", preview);
}

void Cursor() {
  picset::PicsetWriter w(1, 24);
  for (int f = 0; f < 4; ++f) {
    Canvas c(32, 40);
    const std::vector<float> arrow{2, 2, 2, 30, 9, 24, 14, 36, 19, 34, 14, 22, 24, 22};
    c.polygon(arrow, Hex(0x1A0E08));
    const std::vector<float> inner{4.5f, 6.5f, 4.5f, 25.5f, 9.5f, 20.5f, 14.8f, 32.5f, 16.5f, 31.5f, 11.5f, 20, 19.5f, 20};
    c.polygon(inner, f == 0 ? kGold : art::Mix(kGold, kLantern, f / 3.0f));
    c.line(5, 7, 5, 22, 1.2f, Hex(0xFFF8E0, 0.8f));
    Add(w, c);
  }
  Save("interface/cursor", w);
}

// ---- Pieces and heads ----------------------------------------------------------------------------

// A traveller carrying a lantern, facing d (0 down, 1 left, 2 up, 3 right); bob 0..7.
Canvas Figure(const MasterLook& m, int d, int bob, bool boat) {
  Canvas c(48, 64);
  const Rgba robe = Hex(m.colour), dark = art::Mix(robe, Hex(0), 0.45f);
  const float lift = std::fabs(std::sin(bob * 0.785f)) * 2.5f;
  const float cx = 24, feet = 58 - lift;
  c.ellipse(cx, 58, 13, 4, Hex(0, 0.35f));  // shadow
  if (boat) {
    c.polygon({4, 50, 44, 50, 38, 60, 10, 60}, Hex(0x6A4426));
    c.line(4, 50, 44, 50, 2, Hex(0x3A2414));
  }
  const float stride = std::sin(bob * 0.785f) * 3;
  c.line(cx - 4, feet - 14, cx - 4 - (d % 2 ? stride : 0), feet, 4, dark);
  c.line(cx + 4, feet - 14, cx + 4 + (d % 2 ? stride : 0), feet, 4, dark);
  c.polygon({cx - 11, feet - 12, cx + 11, feet - 12, cx + 8, feet - 34, cx - 8, feet - 34}, robe);
  c.line(cx - 10, feet - 22, cx + 10, feet - 22, 2, kGold);
  c.disc(cx, feet - 40, 8, Hex(0xF0C8A0));
  c.ellipse(cx, feet - 46, 12, 4, dark);  // hat brim
  c.ellipse(cx, feet - 49, 6, 4, dark);
  if (d == 0) {
    c.disc(cx - 3, feet - 40, 1.2f, kInk);
    c.disc(cx + 3, feet - 40, 1.2f, kInk);
  } else if (d == 2) {
    c.disc(cx, feet - 41, 7, dark);
  }
  // The lantern on a pole, held to the side it faces.
  const float side = d == 1 ? -1 : 1;
  const float lx = cx + side * 16, ly = feet - 30 + std::sin(bob * 0.785f) * 1.5f;
  c.line(cx + side * 6, feet - 26, lx, ly - 8, 2, Hex(0x3A2414));
  c.glow(lx, ly, 14, Hex(0xFFB040, 0.6f));
  c.ellipse(lx, ly, 4.5f, 5.5f, kLantern);
  return c;
}

void Pieces() {
  for (int g = 0; g < 12; ++g) {
    picset::PicsetWriter w(1, 24);
    // 0..31 standing, 32..63 walking, 64..95 the same, 96..127 on a ferry or bridge, 128..131 sliding.
    for (int part = 0; part < 4; ++part)
      for (int d = 0; d < 4; ++d)
        for (int f = 0; f < 8; ++f) Add(w, Figure(kMasters[g], d, part == 0 ? f / 2 : f, part == 3), 8, -34);
    for (int d = 0; d < 4; ++d) Add(w, Figure(kMasters[g], d, 0, true), 8, -34);
    char name[64];
    std::snprintf(name, sizeof name, "man/master%03d", g);
    Save(name, w);
  }
}

// The seat heads of the board panel: 104 x 104 frames drawn at the seat's head position, the
// medallion itself in the panel's free corner left of the soldier and cash numbers (centre
// (43, 62), radius 17). Frames: 0-7 the head turning to the board at the turn's start; 8-11 the
// current master with two dice (8 still, 9-11 rolling); 12-15 another seat while the dice roll;
// 16-23 the seats waiting (19 after the current one, 23 before it, with a small tick); 24-27 the
// current master with one die (24 still, 25-27 rolling).
void Heads() {
  constexpr float cx = 43, cy = 62, r = 17;
  for (int g = 0; g < 12; ++g) {
    picset::PicsetWriter w(1, 24);
    for (int f = 0; f < 28; ++f) {
      Canvas c(104, 104);
      const bool current = f >= 24 || (f >= 8 && f < 12);
      const bool turning = f < 8;
      const bool rolling = (f >= 9 && f < 12) || (f >= 25) || (f >= 12 && f < 16);
      const float bright = current ? 1.0f : turning ? 0.62f + 0.05f * f : 0.6f;
      const float wobble = rolling ? ((f % 2) ? -2.0f : 2.0f) : 0.0f;
      if (current || turning) {
        const float glow = current ? 0.55f + 0.1f * (f % 4) : 0.06f * f;
        c.glow(cx, cy, r * 1.9f, Hex(0xFFE080, glow));
        c.ring(cx, cy, r + 3, 2, Hex(0xFFE080, current ? 0.9f : 0.1f * f));
      }
      Emblem(c, cx + wobble, cy, r, kMasters[g], bright);
      if (f >= 8 && f < 12) {  // two dice
        for (int d = 0; d < 2; ++d) {
          const float x = cx + 8 + 9 * d, y = cy + 8 - 5 * d;
          c.round_rect(x, y, x + 8, y + 8, 1.5f, Hex(0xFFFFFF));
          c.disc(x + 4, y + 4, 1.3f, kLacquer);
        }
      }
      if (f == 23) c.line(cx + 8, cy + 12, cx + 12, cy + 16, 2, kGold), c.line(cx + 12, cy + 16, cx + 19, cy + 6, 2, kGold);
      Add(w, c);
    }
    char name[64];
    std::snprintf(name, sizeof name, "man/masterhead%03d", g);
    Save(name, w);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: screens_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  StartMenu();
  Loading();
  SelectMaster();
  Cursor();
  Pieces();
  Heads();
  return 0;
}
