// Draws the dice gamble's pictures ("dicegame\..."): the gamble house's table, the seven masters
// and the three house characters in every mood, the pot's piles, the dice faces and the tumbling
// roll, the bubbles, digits, markers and result banners, and the money that moves between the
// seats and the pot. Frame numbers and places follow venues/minigames/dice_gamble_screen.cpp.
// Usage: dice_art GAME_DIR [PREVIEW_DIR]
#include <algorithm>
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

// Both are set by main before the first drawing call and read by Save and Preview.
std::string GameDir, PreviewDir;
using Writer = picset::PicsetWriter;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF7ECD0), kSkin = Hex(0xF0C8A0), kBlush = Hex(0xE8766A, 0.45f);

// Places on the screen (see the screen's constants).
constexpr int kManX[4] = {29, 670, 670, 30}, kManY[4] = {28, 32, 391, 390};
// The pot's centre on the screen. The gold rings on the felt and the ends of all money paths
// derive from it, so they move together when it changes.
constexpr float kPotCX = 400, kPotCY = 254;
// The seat frames and the name plates take their size from these. The face and robe inside
// Character use fixed coordinates and would not scale along.
constexpr int kManW = 100, kManH = 150;

void Add(Writer& w, const Canvas& c, int dx = 0, int dy = 0) { art::AddFrame(w, c, dx, dy); }
void Save(const std::string& name, Writer& w) { art::SaveSet(GameDir, name, w); }
void Preview(const std::string& name, const Canvas& c) { art::SavePreview(PreviewDir, name, c); }

void Centred(Canvas& c, const std::string& text, float cx, float baseline, const char* font, float size, Rgba colour) {
  c.text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, colour);
}
void CentredOutlined(Canvas& c, const std::string& text, float cx, float baseline, float size, Rgba fill, Rgba edge,
                     float width) {
  c.outlined_text(text, cx - c.text_width(text, "ukai", size) / 2, baseline, "ukai", size, fill, edge, width);
}

// The weights give the brightness as the eye sees it; it is then darkened, a little less in blue,
// for a cold grey. In steps of 0 to 255, skin of 240, 200, 160 has brightness 207.6 and becomes
// about 176, 176, 187. Opacity is kept.
Rgba Grey(Rgba c) {
  const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {l * 0.85f, l * 0.85f, l * 0.9f, c.a};
}

// ---- Characters ---------------------------------------------------------------------------------

struct Look {
  Rgba robe, trim, hair;
  int hat;    // 0 topknot, 1 scholar's cap, 2 helmet, 3 long hair, 4 round cap, 5 hairpins, 6 hood
  int beard;  // 0 none, 1 moustache, 2 long beard
  // Half the width of the robe at the lower edge: 50 fills the frame of 100, and 54 runs past it
  // on both sides.
  float width;  // shoulders
  // One character, since it has to fit the small badge of radius 10 on the chest.
  std::string emblem;
};

// Robe colour and emblem come from the shared table of masters, while hat, beard and hair are set
// here by the same index. m must be 0 to 6.
Look MasterLook(int m) {
  static const int kHat[7] = {0, 5, 2, 1, 4, 3, 6};
  static const int kBeard[7] = {1, 0, 2, 0, 1, 0, 2};
  static const uint32_t kHair[7] = {0x2A1A12, 0x1A1420, 0x3A2A20, 0x141418, 0x4A3020, 0x1E1A16, 0x5A5048};
  const art::MasterLook& l = art::kMasters[m];
  return {Hex(l.colour), kGold, Hex(kHair[m]), kHat[m], kBeard[m], m == 2 || m == 6 ? 50.0f : 44.0f, l.emblem};
}

// Each value other than 0 and 1 gives the old gambler.
Look HouseLook(int h) {
  switch (h) {
    case 0: return {Hex(0x8A2A1A), kGold, Hex(0x1A1410), 4, 1, 54, "金"};   // the house's owner
    case 1: return {Hex(0x2A5A8A), Hex(0xE8E0F0), Hex(0x141018), 5, 0, 42, "骰"};  // the dealer
    default: return {Hex(0x3A3A3A), Hex(0xB0B0B0), Hex(0x6A6A6A), 6, 2, 46, "算"};  // the old gambler
  }
}

// One character in a 100 x 150 frame with a mood: 0 normal, 1 happy, 2 angry, 3 sad, 4 out (grey,
// eyes shut).
Canvas Character(const Look& look, int mood, int seed) {
  Canvas c(kManW, kManH);
  // Being out of the game is handled as a mood of its own: the figure's colours go through G, and
  // the background takes the grey entry of its table.
  const bool grey = mood == 4;
  auto G = [&](Rgba x) { return grey ? Grey(x) : x; };
  // The frame behind: a lacquered panel lit by the mood.
  const uint32_t back[5] = {0x5A2A1A, 0x8A5A1A, 0x7A1A14, 0x2A3A5A, 0x3A3A3A};
  c.vertical_gradient(0, kManH, Hex(back[mood]), art::Mix(Hex(back[mood]), Hex(0), 0.6f));
  // The seed belongs to the character and not to the mood, so the pattern behind a figure stays
  // still when its mood changes.
  for (int y = 0; y < kManH; ++y)
    for (int x = 0; x < kManW; ++x) c.blend(x, y, Hex(0), 0.18f * art::Noise(x / 8.0f, y / 30.0f, seed));
  // The glow has to come before the figure so that it shines from behind.
  if (mood == 1) c.glow(50, 60, 60, Hex(0xFFE08A, 0.45f));
  if (mood == 2) c.glow(50, 60, 60, Hex(0xFF4A2A, 0.35f));
  // Neck, head, hat and face are all placed relative to headY and move with it. The robe, collar
  // and badge are at fixed heights, so a large change would pull the head off the shoulders.
  const float cx = 50, headY = 62;
  // Shoulders and robe with the emblem.
  c.ellipse(cx, 150, look.width, 52, G(look.robe));
  c.polygon({cx - 16, 104, cx + 16, 104, cx, 132}, G(kPaper));
  c.line(cx - 16, 104, cx, 132, 3, G(look.trim));
  c.line(cx + 16, 104, cx, 132, 3, G(look.trim));
  c.disc(cx + 24, 128, 10, G(look.trim));
  Centred(c, look.emblem, cx + 24, 134, "ukai", 14, G(look.robe));
  // Neck and head.
  c.fill_rect(cx - 8, headY + 22, cx + 8, headY + 38, G(Hex(0xE0B48C)));
  // Hair behind the head.
  if (look.hat == 3) c.ellipse(cx, headY + 2, 30, 31, G(look.hair));
  // The head goes over the long hair, whose ellipse is 5 pixels wider on each side and shows as a
  // rim. The hats come later, so they cover the top of the head.
  c.ellipse(cx, headY, 25, 29, G(kSkin));
  c.ellipse(cx - 25, headY + 2, 4, 7, G(kSkin));
  c.ellipse(cx + 25, headY + 2, 4, 7, G(kSkin));
  // Hair and hats.
  switch (look.hat) {
    case 0:
      c.ellipse(cx, headY - 20, 26, 13, G(look.hair));
      c.disc(cx, headY - 36, 9, G(look.hair));
      c.line(cx - 12, headY - 36, cx + 12, headY - 36, 2.5f, G(look.trim));
      break;
    case 1:
      c.ellipse(cx, headY - 20, 26, 12, G(look.hair));
      c.round_rect(cx - 20, headY - 46, cx + 20, headY - 22, 3, G(kInk));
      c.fill_rect(cx - 30, headY - 30, cx + 30, headY - 26, G(kInk));
      break;
    // The steel has a fixed colour for whoever wears it; just the plume follows the robe.
    case 2:
      c.ellipse(cx, headY - 18, 30, 20, G(Hex(0x8A8A90)));
      c.polygon({cx - 4, headY - 52, cx + 4, headY - 52, cx + 2, headY - 36, cx - 2, headY - 36}, G(look.robe));
      c.fill_rect(cx - 30, headY - 10, cx + 30, headY - 6, G(Hex(0x6A6A70)));
      break;
    case 3:
      c.ellipse(cx, headY - 18, 27, 14, G(look.hair));
      // These strands run down over the sides of the face and join the hair already painted behind
      // the head.
      c.line(cx - 24, headY - 8, cx - 22, headY + 30, 6, G(look.hair));
      c.line(cx + 24, headY - 8, cx + 22, headY + 30, 6, G(look.hair));
      break;
    case 4:
      c.ellipse(cx, headY - 20, 26, 12, G(look.hair));
      c.ellipse(cx, headY - 26, 28, 14, G(look.robe));
      c.disc(cx, headY - 38, 5, G(look.trim));
      break;
    case 5:
      c.ellipse(cx, headY - 20, 27, 14, G(look.hair));
      c.disc(cx, headY - 34, 12, G(look.hair));
      c.line(cx - 18, headY - 40, cx + 18, headY - 28, 2, G(look.trim));
      c.disc(cx + 18, headY - 28, 3, G(Hex(0xE84A6A)));
      break;
    // The hood covers the whole head, ears included, so a slightly smaller face is painted again
    // on top. This must happen before the eyes and mouth are drawn.
    default:
      c.ellipse(cx, headY - 12, 32, 30, G(look.robe));
      c.ellipse(cx, headY + 2, 24, 27, G(kSkin));
      break;
  }
  // The face by mood.
  const Rgba ink = G(kInk);
  // ey is the eye line and ex the distance of each eye from the middle. The loops below run s over
  // -1 and 1 to draw both halves of the face from one set of numbers.
  const float ey = headY - 2, ex = 9;
  switch (mood) {
    case 1:  // happy: closed smiling eyes, open laugh, rosy cheeks
      for (float s : {-1.0f, 1.0f}) {
        c.line(cx + s * ex - 5, ey + 1, cx + s * ex, ey - 3, 2, ink);
        c.line(cx + s * ex, ey - 3, cx + s * ex + 5, ey + 1, 2, ink);
        // The blush skips G because this mood is not the grey one.
        c.disc(cx + s * 15, headY + 9, 5, kBlush);
      }
      c.ellipse(cx, headY + 14, 8, 6, G(Hex(0x8A2A2A)));
      // Skin over the top of the open mouth turns the ellipse into a laugh with a flat upper edge:
      // the mouth spans y 70 to 82 and is covered down to 74.
      c.fill_rect(cx - 8, headY + 8, cx + 8, headY + 12, G(kSkin));
      break;
    case 2:  // angry: brows down to the middle, teeth, a vein
      for (float s : {-1.0f, 1.0f}) {
        // The inner end of each brow is at y 55 and the outer at 50, so they slope down to the
        // middle. The sad face turns this round, with 50 inside and 54 outside.
        c.line(cx + s * 4, ey - 5, cx + s * 15, ey - 10, 3, ink);
        c.disc(cx + s * ex, ey + 1, 2.6f, ink);
      }
      c.round_rect(cx - 8, headY + 10, cx + 8, headY + 16, 2, G(Hex(0xFFFFFF)));
      c.line(cx - 8, headY + 13, cx + 8, headY + 13, 1, ink);
      c.line(cx + 14, headY - 22, cx + 20, headY - 16, 2, G(Hex(0xD02A2A)));
      c.line(cx + 20, headY - 22, cx + 14, headY - 16, 2, G(Hex(0xD02A2A)));
      break;
    case 3:  // sad: brows up in the middle, a tear, the mouth down
      for (float s : {-1.0f, 1.0f}) {
        c.line(cx + s * 4, ey - 10, cx + s * 15, ey - 6, 2, ink);
        c.disc(cx + s * ex, ey + 1, 2.4f, ink);
      }
      // The corners of the mouth lie at y 77 and its middle at 73, and y grows downwards, so the
      // mouth hangs.
      c.line(cx - 7, headY + 15, cx, headY + 11, 1.8f, ink);
      c.line(cx, headY + 11, cx + 7, headY + 15, 1.8f, ink);
      c.ellipse(cx + 11, headY + 8, 2.5f, 4, Hex(0x7AB8FF));
      break;
    case 4:  // out of the game: eyes shut, a sigh
      for (float s : {-1.0f, 1.0f}) c.line(cx + s * ex - 5, ey + 1, cx + s * ex + 5, ey + 1, 2, ink);
      c.line(cx - 5, headY + 13, cx + 5, headY + 13, 1.8f, ink);
      break;
    default:  // normal
      for (float s : {-1.0f, 1.0f}) {
        c.line(cx + s * 4, ey - 8, cx + s * 14, ey - 8, 2, ink);
        c.disc(cx + s * ex, ey + 1, 2.6f, ink);
      }
      c.line(cx - 6, headY + 13, cx + 6, headY + 13, 1.8f, G(Hex(0x8A3A2A)));
      break;
  }
  // The nose is the same in each mood and comes after the switch for that reason.
  c.line(cx, headY + 2, cx - 2, headY + 7, 1.5f, G(Hex(0xC89070)));
  // Beards are painted over the finished mouth. The long one starts at y 80 and covers the lowest
  // part of the happy laugh, which reaches 82.
  if (look.beard == 1) {
    c.line(cx - 10, headY + 9, cx - 2, headY + 8, 2.5f, G(look.hair));
    c.line(cx + 2, headY + 8, cx + 10, headY + 9, 2.5f, G(look.hair));
  } else if (look.beard == 2) {
    c.polygon({cx - 9, headY + 18, cx + 9, headY + 18, cx, headY + 42}, G(look.hair));
  }
  // The border comes last so that it cuts cleanly across the robe, which touches or passes the
  // frame's sides for the broader figures.
  c.round_frame(1, 1, kManW - 1, kManH - 1, 4, 2, grey ? Hex(0x707070) : kDeepGold);
  return c;
}

void Characters() {
  const int kMood[4] = {0, 1, 2, 3};
  const char* const kNames[4] = {"dicegame/peoplenormal", "dicegame/peoplehappy", "dicegame/peopleanger",
                                 "dicegame/peoplesad"};
  // Masters by picture index: picture 4, 5, 6 shows master 6, 4, 5.
  const int kMasterOfPicture[7] = {0, 1, 2, 3, 6, 4, 5};
  // The four mood sets share one frame order, so the same frame number shows the same person in
  // each of them and a mood change is just a change of set.
  for (int k = 0; k < 4; ++k) {
    Writer w(1, 24);
    for (int p = 0; p < 7; ++p) {
      const Canvas c = Character(MasterLook(kMasterOfPicture[p]), kMood[k], p);
      Add(w, c);
      if (p == 0) Preview(std::string("mood") + std::to_string(k), c);
    }
    Save(kNames[k], w);
  }
  // The grey pictures of those who are out go into a fifth set with the same frame order.
  Writer out(1, 24);
  for (int p = 0; p < 7; ++p) Add(out, Character(MasterLook(kMasterOfPicture[p]), 4, p));
  Save("dicegame/people", out);
  // The house characters keep all moods in one set. The frame is 5h + mood, so the dealer (1)
  // angry (2) is frame 7. The seeds from 10 up keep their backgrounds apart from the masters' 0 to
  // 6.
  Writer bosses(1, 24);
  for (int h = 0; h < 3; ++h)
    for (int mood = 0; mood <= 4; ++mood) Add(bosses, Character(HouseLook(h), mood, 10 + h));
  Save("dicegame/bosses", bosses);
  // Name plates over the characters' feet: masters 0-6, then the house characters.
  Writer names(1, 24);
  const char* const kHouse[3] = {"金老闆", "骰娘", "鐵算盤"};
  // The plates are in the order of the masters and not of the pictures. Picture 4 shows master 6,
  // so its plate is frame 6. The house characters follow as 7, 8 and 9.
  for (int i = 0; i < 10; ++i) {
    Canvas c(kManW, 24);
    c.round_rect(2, 1, kManW - 2, 23, 5, Hex(0x1A0E08, 0.82f));
    c.round_frame(2, 1, kManW - 2, 23, 5, 1.2f, kDeepGold);
    CentredOutlined(c, i < 7 ? art::kMasters[i].name : kHouse[i - 7], 50, 18, 15, kPaper, kInk, 1.5f);
    Add(names, c);
  }
  Save("dicegame/names", names);
}

// ---- The table ----------------------------------------------------------------------------------

void Background() {
  // The scene is painted from back to front: wall and lanterns, table, tray and marks, then the
  // seats, whose dark grounds cover whatever lies beneath.
  Canvas c(800, 600);
  c.vertical_gradient(0, 600, Hex(0x3A1C12), Hex(0x140A06));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.blend(x, y, Hex(0), 0.2f * art::Noise(x / 6.0f, y / 70.0f, 5));
  // Screens of the back wall and hanging lanterns.
  for (float x : {200.0f, 400.0f, 600.0f}) {
    c.glow(x, 18, 70, Hex(0xFFB050, 0.3f));
    c.ellipse(x, 16, 13, 17, Hex(0xC8342A));
    c.line(x - 13, 16, x + 13, 16, 1, Hex(0xF2CF6B, 0.6f));
  }
  // The gaming table: dark wood rim, red felt, a gold ring for the pot.
  c.ellipse(400, 300, 286, 196, Hex(0x2A140A));
  // Each ellipse lies inside the one before, and what stays visible of the larger ones forms the
  // bands of the rim.
  c.ellipse(400, 300, 278, 188, Hex(0x6A3A1E));
  c.ellipse(400, 300, 262, 174, Hex(0x3A1A0E));
  c.ellipse(400, 300, 254, 166, Hex(0x8A1C1C));
  // The box is chosen to hold the whole felt, which spans x 146 to 654 and y 134 to 466. The fine,
  // even noise gives it the look of cloth.
  for (int y = 120; y < 480; ++y)
    for (int x = 140; x < 660; ++x) c.blend(x, y, Hex(0x000000), 0.16f * art::Noise(x / 3.0f, y / 3.0f, 9));
  c.glow(400, 280, 220, Hex(0xFF8A5A, 0.18f));
  // Both rings are centred 10 pixels below the pot's point, at y 264, so that the pile seems to
  // stand inside them.
  c.ring(kPotCX, kPotCY + 10, 82, 2.5f, Hex(0xF2CF6B, 0.7f));
  c.ring(kPotCX, kPotCY + 10, 88, 1, Hex(0xF2CF6B, 0.4f));
  // The dice tray in front of the pot.
  c.round_rect(318, 340, 482, 420, 12, Hex(0x2A140A));
  c.round_rect(324, 346, 476, 414, 10, Hex(0x1C5A3A));
  c.round_frame(324, 346, 476, 414, 10, 1.5f, kDeepGold);
  // Painted marks of 7, 8, 9 and 10 on the felt: the house rules.
  const char* const kRules[4] = {"七 賠", "八 取", "九 通吃", "十 出局"};
  // The places pair up with kRules by index: the first two marks stand left and right of the pot,
  // the last two lower down beside the tray.
  const float rx[4] = {250, 550, 232, 568}, ry[4] = {240, 240, 372, 372};
  for (int i = 0; i < 4; ++i) Centred(c, kRules[i], rx[i], ry[i], "ukai", 20, Hex(0xF2CF6B, 0.42f));
  // The four seats: a cushion and a frame where each character sits, a plate for his stake.
  for (int s = 0; s < 4; ++s) {
    // Taking the places from kManX and kManY keeps each seat under its character. Seat 0 at (29,
    // 28) gets a frame from (19, 20) to (139, 186), 10 wider and 8 higher on each side.
    const float x = static_cast<float>(kManX[s]), y = static_cast<float>(kManY[s]);
    c.round_rect(x - 10, y - 8, x + kManW + 10, y + kManH + 8, 8, Hex(0x140A06, 0.85f));
    c.round_frame(x - 10, y - 8, x + kManW + 10, y + kManH + 8, 8, 2, kDeepGold);
  }
  // The house's sign.
  c.round_rect(322, 574, 478, 600, 4, kLacquer);
  c.round_frame(322, 574, 478, 600, 4, 1.5f, kGold);
  Centred(c, "六合骰坊", 400, 595, "ukai", 20, kGold);
  c.dither_gradients();
  Preview("background", c);
  Writer w(1, 24);
  Add(w, c);
  Save("dicegame/background", w);
}

// A silver ingot centred at (x, y), scale s.
void Ingot(Canvas& c, float x, float y, float s) {
  // The parts go from back to front: dark foot, body, bright top, then a faint shine. All sizes
  // grow with s around (x, y), which lies in the body and not at the foot.
  c.ellipse(x, y + 4 * s, 15 * s, 6 * s, Hex(0x6A6A70));
  c.polygon({x - 14 * s, y + 3 * s, x + 14 * s, y + 3 * s, x + 9 * s, y - 6 * s, x - 9 * s, y - 6 * s}, Hex(0xD8D8E0));
  c.ellipse(x, y - 6 * s, 7 * s, 4 * s, Hex(0xF4F4FA));
  c.ellipse(x, y + 1 * s, 12 * s, 2 * s, Hex(0xFFFFFF, 0.35f));
}
// A copper coin with its square hole.
void Coin(Canvas& c, float x, float y, float r) {
  c.disc(x, y, r, Hex(0xC89A3A));
  c.ring(x, y, r * 0.85f, 1, Hex(0x8A6A1A));
  // The hole is a filled square in a dark colour and not a real opening, so what lies under the
  // coin does not show through.
  c.fill_rect(x - r * 0.28f, y - r * 0.28f, x + r * 0.28f, y + r * 0.28f, Hex(0x5A3A10));
}

void Pile(Canvas& c, float cx, float cy, int ingots, int coins, int seed) {
  // Angle and distance come from a hash of the coin's number and the seed, so the same call gives
  // the same heap on each run. The factor 0.45 flattens the circle into an ellipse, as if seen
  // from the side.
  for (int i = 0; i < coins; ++i) {
    const float a = art::Hash(i, seed) * 6.283f, d = art::Hash(seed, i) * 46;
    Coin(c, cx + std::cos(a) * d, cy + 12 + std::sin(a) * d * 0.45f, 7);
  }
  int row = 0, left = ingots;
  while (left > 0) {
    // Rows shrink by one from four, so 9 ingots stack as 4, 3, 2 and 5 as 4, 1. Past ten, each
    // further row holds one. The lower limit of 1 also ends the loop: without it row 4 would place
    // nothing and left would no longer fall.
    const int n = std::min(left, std::max(1, 4 - row));
    // Subtracting (n - 1) / 2 centres a row of any length: four ingots stand at -39, -13, 13 and
    // 39. Each row sits 11 pixels higher and is drawn over the one below.
    for (int i = 0; i < n; ++i) Ingot(c, cx + (i - (n - 1) / 2.0f) * 26, cy + 4 - row * 11.0f, 1.0f);
    left -= n;
    ++row;
  }
}

void Pot() {
  Writer w(1, 24);
  // The two lists go together by frame, from a small pot to a large one. The frame number f also
  // serves as the seed, and the glow grows from 0.2 to 0.4.
  const int ingots[3] = {2, 5, 9}, coins[3] = {6, 12, 20};
  for (int f = 0; f < 3; ++f) {
    Canvas c(140, 80);
    c.glow(70, 50, 60, Hex(0xFFE08A, 0.2f + 0.1f * f));
    Pile(c, 70, 46, ingots[f], coins[f], f);
    Add(w, c);
  }
  Save("dicegame/moneyPile", w);
}

// ---- Dice ---------------------------------------------------------------------------------------------

// A die face of n pips in a square of side s, with its colours: one and four are red, as the
// house's dice have them.
void DieFace(Canvas& c, float x, float y, float s, int n, Rgba body, float angle = 0) {
  // The position and size describe the die before it is turned. It turns about its middle, so the
  // corners of a tilted die reach past this square and the canvas needs room for them.
  const float cx = x + s / 2, cy = y + s / 2, h = s / 2;
  // rot takes a point relative to the die's middle, turns it by angle and returns it in canvas
  // coordinates. Corners and pips both go through it, which keeps the pips fixed to the face.
  auto rot = [&](float px, float py, float* ox, float* oy) {
    *ox = cx + px * std::cos(angle) - py * std::sin(angle);
    *oy = cy + px * std::sin(angle) + py * std::cos(angle);
  };
  std::vector<float> corners;
  const float k[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& q : k) {
    float ox, oy;
    rot(q[0] * h, q[1] * h, &ox, &oy);
    corners.push_back(ox);
    corners.push_back(oy);
  }
  float sx, sy;
  rot(3, 4, &sx, &sy);
  std::vector<float> shadow = corners;
  // The shift is added after the turn, so the shadow falls down and to the right however the die
  // lies. Turned along with the corners, it would circle around the die.
  for (size_t i = 0; i < shadow.size(); i += 2) shadow[i] += 3, shadow[i + 1] += 4;
  c.polygon(shadow, Hex(0, 0.35f));
  c.polygon(corners, body);
  const Rgba pip = (n == 1 || n == 4) ? Hex(0xC81E1E) : kInk;
  // Row n holds the places of n pips in units of half a side, measured from the middle. Row 0 is
  // empty so that n can be used directly as the index; n must not be above 6.
  static const float kPips[7][6][2] = {{},
                                       {{0, 0}},
                                       {{-0.5f, -0.5f}, {0.5f, 0.5f}},
                                       {{-0.5f, -0.5f}, {0, 0}, {0.5f, 0.5f}},
                                       {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}},
                                       {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0}, {-0.5f, 0.5f}, {0.5f, 0.5f}},
                                       {{-0.5f, -0.55f}, {0.5f, -0.55f}, {-0.5f, 0}, {0.5f, 0}, {-0.5f, 0.55f}, {0.5f, 0.55f}}};
  for (int i = 0; i < n; ++i) {
    float px, py;
    // With a side of 52, a pip at 0.5 lies 0.5 x 26 x 1.1 = 14.3 pixels from the middle.
    rot(kPips[n][i][0] * h * 1.1f, kPips[n][i][1] * h * 1.1f, &px, &py);
    // The single pip of a one is larger: radius 7.3 against 4.4 for the others at a side of 52.
    c.disc(px, py, n == 1 ? s * 0.14f : s * 0.085f, pip);
  }
}

void Dice() {
  // The frame is 6 x die + n - 1, so a four on the second die is frame 9. The dice differ slightly
  // in body colour.
  Writer faces(1, 24);
  for (int die = 0; die < 2; ++die)
    for (int n = 1; n <= 6; ++n) {
      Canvas c(60, 60);
      // The face ends at 54 and its shadow at 58, which is why the canvas is larger than the die.
      DieFace(c, 2, 2, 52, n, die == 0 ? Hex(0xFBF6E8) : Hex(0xF4ECD6));
      c.round_frame(2, 2, 54, 54, 5, 1, Hex(0x8A7A5A, 0.6f));
      Add(faces, c);
    }
  Save("dicegame/diceresult", faces);
  // The roll: two dice tumble over the tray, turning and bouncing, ten frames.
  Writer roll(1, 24);
  for (int f = 0; f < 10; ++f) {
    Canvas c(220, 140);
    // Dividing by 9 and not by 10 makes t run from exactly 0 to exactly 1 over the ten frames.
    const float t = f / 9.0f;
    // The height follows the size of a sine wave and shrinks with 1 - t. The dice touch down at t
    // = 0.4 and 0.8 and lie still at t = 1, since the last factor is then 0.
    const float bounce = std::fabs(std::sin(t * 3.1416f * 2.5f)) * 46 * (1 - t);
    const float ax = 20 + 70 * t, bx = 140 - 40 * t;
    // The remainders make the shown value change in each frame: the first die runs 1, 6, 5, 4, 3,
    // 2 and the second 3, 4, 5, 6, 1, 2. They are part of the tumble and carry no result.
    DieFace(c, ax, 70 - bounce, 40, 1 + (f * 5) % 6, Hex(0xFBF6E8), t * 9.0f);
    DieFace(c, bx, 60 - bounce * 0.8f, 40, 1 + (f * 7 + 2) % 6, Hex(0xF4ECD6), -t * 7.5f);
    if (f == 4) c.glow(110, 110, 40, Hex(0xFFF4D0, 0.3f));
    // The offset is a place on the screen: the frame covers x 290 to 510 and y 300 to 440, which
    // holds the painted tray with room for the bounce above it.
    Add(roll, c, 290, 300);
  }
  Save("dicegame/diceani", roll);
}

// ---- Money moving -----------------------------------------------------------------------------------

struct Point {
  float x, y;
};
// The seats run clockwise from the top left, as in kManX and kManY, and the name lists in Money
// use the same order. The x values are the middles of the characters: 29 + 50 = 79.
constexpr Point kSeatPoint[4] = {{79, 150}, {720, 150}, {720, 480}, {80, 480}};
constexpr Point kPotPoint = {kPotCX, kPotCY};

// Eight frames of money flying along an arc from a to b.
void MoneyMove(const std::string& name, Point a, Point b, int ingots) {
  Writer w(1, 24);
  for (int f = 0; f < 8; ++f) {
    // The first frame is already an eighth of the way along and the last lies exactly on the goal,
    // so no frame is spent at the start.
    const float t = (f + 1) / 8.0f;
    // A sine lifts the straight path into an arc, 60 pixels high at halfway. From seat 0 to the
    // pot, frame 3 has t = 0.5, x = 239.5 and y = 150 + 52 - 60 = 142.
    const float x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t - std::sin(t * 3.1416f) * 60;
    Canvas c(90, 70);
    c.glow(45, 35, 34, Hex(0xFFE08A, 0.35f));
    // The frame number is the seed, so the coins scatter anew in each frame and seem to flutter
    // while the ingots keep their shape.
    Pile(c, 45, 38, ingots, ingots > 2 ? 6 : 2, f);
    // Half the canvas is taken off so that the middle of the picture follows the path. The offset
    // alone carries the movement and is cut to whole pixels.
    Add(w, c, static_cast<int>(x - 45), static_cast<int>(y - 35));
  }
  Save(name, w);
}

void Money() {
  const char* const kGive[4] = {"moneyGiveFromTopL", "moneyGiveFromTopR", "moneyGiveFromButtomR", "moneyGiveFromButtomL"};
  const char* const kGet[4] = {"moneygettopleft", "moneygettopright", "moneygetbuttomright", "moneygetbuttomleft"};
  const char* const kGrab[4] = {"grabMoneyTopL", "grabMoneyTopR", "grabMoneyButtomR", "grabMoneyButtomL"};
  // Each seat gets three sets: one ingot from seat to pot, one from pot to seat, and six from pot
  // to seat for a grab. The entries of all three lists must stay in seat order.
  for (int s = 0; s < 4; ++s) {
    MoneyMove(std::string("dicegame/") + kGive[s], kSeatPoint[s], kPotPoint, 1);
    MoneyMove(std::string("dicegame/") + kGet[s], kPotPoint, kSeatPoint[s], 1);
    MoneyMove(std::string("dicegame/") + kGrab[s], kPotPoint, kSeatPoint[s], 6);
  }
}

// ---- Bubbles, digits, markers, banners, button ---------------------------------------------------------

void Bubbles() {
  Writer w(1, 24);
  for (int s = 0; s < 4; ++s) {
    // The seats count clockwise, so 0 and 1 are at the top, and 0 and 3 on the left. The frame
    // number is the seat.
    const bool top = s < 2, left = s == 0 || s == 3;
    Canvas c(230, 130);
    const float y0 = top ? 6 : 20, y1 = top ? 112 : 126;
    // The tail points at the speaker's corner.
    const float tx = left ? 4 : 226, bx = left ? 26 : 204;
    const float ty = top ? 30 : 70;
    // The brown tail and box are painted first and the cream ones inside them, so the brown left
    // showing forms the outline.
    c.polygon({bx, ty - 12, bx, ty + 12, tx, ty - 2}, Hex(0x5A3A1A));
    c.round_rect(18, y0, 212, y1, 16, Hex(0x5A3A1A));
    c.round_rect(21, y0 + 3, 209, y1 - 3, 14, Hex(0xFBF3DC));
    // The cream tail comes after the cream box and starts 3 pixels further in. It covers the box's
    // border where they meet, so tail and bubble look like one shape.
    c.polygon({bx + (left ? 3 : -3), ty - 9, bx + (left ? 3 : -3), ty + 9, tx + (left ? 4 : -4), ty - 2}, Hex(0xFBF3DC));
    Add(w, c);
  }
  Save("dicegame/talkframe", w);
}

void Numbers() {
  Writer w(1, 24);
  const Rgba fills[3] = {Hex(0xFFE08A), Hex(0x9CF08A), Hex(0xFF7A6A)};
  const Rgba edges[3] = {Hex(0x3A2008), Hex(0x0A3A0A), Hex(0x4A0A0A)};
  const char* const kGlyphs[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-"};
  // The frame is 12 x run + g, with plus at 10 and minus at 11 of each run. A plus in the second
  // colour is frame 22.
  for (int run = 0; run < 3; ++run)
    for (int g = 0; g < 12; ++g) {
      Canvas c(14, 20);
      // Each glyph is centred in a cell of the same 14 pixels, so a narrow one takes as much room
      // as a wide one and figures stay in columns.
      const float width = c.text_width(kGlyphs[g], "zenhei", 19);
      c.outlined_text(kGlyphs[g], 7 - width / 2, 17, "zenhei", 19, fills[run], edges[run], 2);
      Add(w, c);
    }
  Save("dicegame/numbers", w);
}

void Markers() {
  Writer marker(1, 24);
  {
    // The frame is 5 pixels wider and 4 higher on each side than a character of 100 x 150, so it
    // runs around the picture without covering it.
    Canvas c(110, 158);
    c.round_frame(1, 1, 109, 157, 8, 4, Hex(0xFFE08A));
    c.round_frame(5, 5, 105, 153, 6, 1.5f, Hex(0xFFF8D8, 0.8f));
    for (float x : {8.0f, 102.0f})
      for (float y : {8.0f, 150.0f}) c.disc(x, y, 4, Hex(0xFFF4C0));
    Add(marker, c);
  }
  {
    Canvas c(124, 30);
    c.round_rect(0, 0, 124, 30, 6, Hex(0x1A0E08, 0.85f));
    c.round_frame(0, 0, 124, 30, 6, 1.5f, kGold);
    // The label stands at the left edge; the rest of the plate stays plain.
    c.text("彩池", 8, 21, "ukai", 16, kGold);
    Add(marker, c);
  }
  Save("dicegame/interface", marker);
  Writer light(1, 24);
  {
    // 126 x 174 leaves 13 pixels at the sides and 12 above and below a character, so the light
    // shows around the picture when centred on it. The glow starts from the canvas's middle.
    Canvas c(126, 174);
    c.glow(63, 87, 84, Hex(0xFFD86A, 0.55f));
    Add(light, c);
  }
  Save("dicegame/imagelight", light);
  Writer others(1, 24);
  {
    // The "out" seal over a seat that left the game.
    Canvas c(80, 80);
    c.round_rect(6, 6, 74, 74, 8, Hex(0xB8201A, 0.85f));
    c.round_frame(10, 10, 70, 70, 6, 2, Hex(0xFFE8D0));
    // The seal's red is slightly see-through, but its text and inner frame are solid, so the words
    // stay clear over any picture.
    CentredOutlined(c, "出局", 40, 50, 26, Hex(0xFFF4E8), Hex(0x6A0A0A), 1.5f);
    Add(others, c);
  }
  {
    // The stake plate under each seat.
    Canvas c(124, 28);
    c.round_rect(0, 0, 124, 28, 6, Hex(0x1A0E08, 0.85f));
    c.round_frame(0, 0, 124, 28, 6, 1.5f, kDeepGold);
    c.text("賭本", 6, 20, "ukai", 15, kGold);
    Add(others, c);
  }
  Save("dicegame/others", others);
}

void Banners() {
  Writer w(1, 24);
  // Texts and colours go together by index, which is also the frame number. The order is ten,
  // seven, eight, nine, then nothing happened, so a throw's sum cannot be turned into a frame by
  // plain subtraction.
  const char* const kText[5] = {"十點 出局", "七點 賠五百", "八點 取五百", "九點 通吃", "平安無事"};
  const uint32_t kColour[5] = {0x4A4A5A, 0x8A2A1A, 0x2A6A2A, 0xB8862E, 0x3A4A6A};
  for (int i = 0; i < 5; ++i) {
    Canvas c(300, 64);
    c.round_rect(4, 6, 296, 58, 10, Hex(kColour[i], 0.92f));
    c.round_frame(4, 6, 296, 58, 10, 2.5f, kGold);
    CentredOutlined(c, kText[i], 150, 46, 32, kPaper, kInk, 2);
    Add(w, c);
    if (i == 3) Preview("banner", c);
  }
  Save("dicegame/resulttext", w);
}

void RollButton() {
  Writer w(1, 24);
  for (int lit = 0; lit < 2; ++lit) {
    Canvas c(110, 46);
    // The glow is painted first and remains visible in the margin of 5 to 6 pixels around the
    // button. That margin is there in both frames, so the button does not shift when it lights up.
    if (lit) c.glow(55, 23, 56, Hex(0xFFE08A, 0.6f));
    c.round_rect(6, 5, 104, 41, 10, lit ? Hex(0xC8342A) : Hex(0x8A1C1C));
    c.round_frame(6, 5, 104, 41, 10, 2, lit ? Hex(0xFFF4C0) : kGold);
    CentredOutlined(c, "擲骰子", 55, 32, 22, lit ? Hex(0xFFFFFF) : kPaper, kInk, 1.5f);
    Add(w, c);
  }
  Save("dicegame/dicelight", w);
}

}  // namespace

// Just the game folder is required. Each of the ten calls writes its own sets and none uses
// another's result, so one can be left out while working on a single picture.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dice_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  Background();
  Characters();
  Pot();
  Dice();
  Money();
  Bubbles();
  Numbers();
  Markers();
  Banners();
  RollButton();
  return 0;
}
