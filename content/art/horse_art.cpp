// Draws the horse race's pictures, "horseInterface\*": the betting table page, the race track, the
// horses' run frames, the countdown, the cards (small, greyed and large), the seat colours, faces,
// place marks and plates, the round display, hand bar and pass button, the prize and settlement
// pages and the house characters with the speech bubbles. Frame numbers and positions follow
// venues/minigames/horse_race_screen.cpp, which draws them; the horse and card names match
// content/gen/horse_race.py.
// Usage: horse_art GAME_DIR [PREVIEW_DIR]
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
using Writer = picset::PicsetWriter;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kWood = Hex(0x3A2014), kWell = Hex(0x0E0806), kFelt = Hex(0x1E5A3A),
           kFeltDark = Hex(0x123A26);

constexpr float kPi = 3.14159265f;

// The horses: name, coat, mane, silks (the jockey's colours, also the horse's row colour).
struct HorseLook {
  const char* name;
  uint32_t coat, mane, silks, cap;
};
constexpr HorseLook kHorses[4] = {
    {"朱砂", 0x9A3C1E, 0x3A160C, 0xC8342A, 0xF2E0C0},
    {"青驄", 0x8A949E, 0x3A404A, 0x2E5AB8, 0xF2F2F2},
    {"踏雪", 0x2A2420, 0x120E0C, 0x2E8A4A, 0xF2CF6B},
    {"金鬃", 0xD8A24A, 0xF6E6B0, 0xE0A81E, 0x7A1D1D},
};
// Seat colours, seat 0 (the local player, bottom) to 3 (left).
constexpr uint32_t kSeatColours[4] = {0xF2CF6B, 0xC8342A, 0x3A78C8, 0x3CA85A};
// The house characters 7, 8 and 9.
struct HouseLook {
  const char* name;
  const char* emblem;
  uint32_t robe, skin, hair, back;
  int build;  // 0 stout, 1 old, 2 young woman
};
constexpr HouseLook kHouse[3] = {
    {"錢掌櫃", "錢", 0x7A1D1D, 0xF0C8A0, 0x1A1410, 0xB8862E, 0},
    {"馬老伯", "馬", 0x4A5A3A, 0xD8AA80, 0xD0D0D0, 0x6A7A5A, 1},
    {"柳三娘", "柳", 0x8A3A7A, 0xF6D6B8, 0x2A1A14, 0xC86A9A, 2},
};
// Card names (the item file's, content/gen/horse_race.py), their mark and kind (0 bad, 1 good,
// 2 chip).
struct CardLook {
  const char* name;
  const char* mark;
  int kind;
};
constexpr CardLook kCards[20] = {
    {"劣等草料", "劣", 0}, {"蚊蠅成群", "蠅", 0}, {"街頭謠言", "謠", 0}, {"上等草料", "料", 1},
    {"滿場喝采", "采", 1}, {"名師調教", "師", 1}, {"快馬一鞭", "鞭", 1}, {"千年人參", "參", 1},
    {"蹄中石子", "石", 0}, {"暗設絆索", "絆", 0}, {"封盤告示", "封", 0}, {"撤回前令", "撤", 0},
    {"全部作廢", "廢", 0}, {"偷天換日", "換", 0}, {"加倍奉還", "倍", 1}, {"100", "", 2},
    {"200", "", 2},        {"500", "", 2},        {"1000", "", 2},       {"2000", "", 2},
};
constexpr uint32_t kChipColours[5] = {0xE8E8E8, 0xD84A3A, 0x3A7AD8, 0x2E9A4A, 0x2A2A2A};

void Add(Writer& w, const Canvas& c, int dx = 0, int dy = 0) { art::AddFrame(w, c, dx, dy); }
// Frames the screens never draw still hold a picture: the game loads every frame of a set, and an
// empty one would be a load error.
void Pad(Writer& w, int upTo) {
  while (w.count() < upTo) Add(w, Canvas(1, 1, Hex(0x000000)));
}
void Save(const std::string& name, Writer& w) { art::SaveSet(GameDir, name, w); }
void Preview(const std::string& name, const Canvas& c) { art::SavePreview(PreviewDir, name, c); }

void Centred(Canvas& c, const std::string& text, float cx, float baseline, const char* font, float size, Rgba colour) {
  c.text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, colour);
}
void CentredOutlined(Canvas& c, const std::string& text, float cx, float baseline, const char* font, float size,
                     Rgba fill, Rgba outline, float width) {
  c.outlined_text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, fill, outline, width);
}

void Grain(Canvas& c, float x0, float y0, float x1, float y1, float sx, float sy, float amount, int seed) {
  for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
      c.blend(x, y, Hex(0x000000), amount * art::Noise(x / sx, y / sy, seed));
}

void Panel(Canvas& c, float x0, float y0, float x1, float y1, int seed) {
  c.round_rect(x0, y0, x1, y1, 10, kWood);
  Grain(c, x0, y0, x1, y1, 4, 40, 0.22f, seed);
  c.round_frame(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 10, 2.5f, kDeepGold);
  c.round_frame(x0 + 7, y0 + 7, x1 - 7, y1 - 7, 7, 1, Hex(0xF2CF6B, 0.5f));
}
void Well(Canvas& c, float x0, float y0, float x1, float y1) {
  c.round_rect(x0, y0, x1, y1, 4, kWell);
  c.round_frame(x0, y0, x1, y1, 4, 1, Hex(0xB8862E, 0.6f));
}

// ---- Horses --------------------------------------------------------------------------------------

// One leg from the hip: thigh and shin by two angles (radians from straight down, positive
// forward = to the left), with a dark hoof.
void Leg(Canvas& c, float hx, float hy, float a1, float a2, float len, Rgba coat, Rgba hoof) {
  const float kx = hx - std::sin(a1) * len, ky = hy + std::cos(a1) * len;
  const float fx = kx - std::sin(a2) * len, fy = ky + std::cos(a2) * len;
  c.line(hx, hy, kx, ky, 4.2f, coat);
  c.line(kx, ky, fx, fy, 2.8f, coat);
  c.disc(fx, fy, 2.0f, hoof);
}

// A galloping horse with its jockey, facing left, 78 x 54 (hooves near the bottom), run phase n of 8.
Canvas Horse(int h, int n) {
  const HorseLook& look = kHorses[h];
  Canvas c(78, 54);
  const float a = 2 * kPi * n / 8.0f;
  const float bob = 5 + 1.6f * std::sin(2 * a);  // 5 px of room above the jockey's cap
  const Rgba coat = Hex(look.coat), dark = art::Mix(Hex(look.coat), Hex(0), 0.35f), mane = Hex(look.mane);
  const Rgba hoof = h == 2 ? Hex(0xF2F2F2) : Hex(0x1A1410);
  // Far legs first (darker), then the body, then the near legs.
  Leg(c, 26, 25 + bob, 0.7f * std::sin(a + 0.6f), 0.9f * std::sin(a + 0.6f) - 0.4f, 10, dark, hoof);
  Leg(c, 52, 24 + bob, -0.6f * std::sin(a + 2.6f), -0.2f - 0.7f * std::sin(a + 2.6f) * -1, 10, dark, hoof);
  // Tail, streaming back.
  c.line(60, 17 + bob, 70, 14 + bob + 3 * std::sin(a), 3.2f, mane);
  c.line(68, 14 + bob + 3 * std::sin(a), 76, 20 + bob + 4 * std::sin(a + 1), 2.2f, mane);
  // Body and neck.
  c.ellipse(40, 20 + bob, 21, 9, coat);
  c.polygon({22, 14 + bob, 12, 4 + bob, 6, 6 + bob, 18, 24 + bob}, coat);
  // Head.
  c.polygon({12, 3 + bob, 2, 10 + bob, 3, 13 + bob, 12, 10 + bob}, coat);
  c.disc(4, 11.5f + bob, 2.4f, dark);
  c.line(12, 2 + bob, 14, -1 + bob, 2.0f, coat);  // ear
  c.disc(9, 6 + bob, 1.0f, Hex(0x0A0806));        // eye
  // Mane along the neck.
  for (int k = 0; k < 4; ++k)
    c.line(13 + 2.5f * k, 3 + bob + 2.5f * k, 17 + 2.5f * k, 2 + bob + 2.5f * k + std::sin(a + k) * 1.5f, 2.0f, mane);
  if (h == 2) c.polygon({6, 7 + bob, 3, 12 + bob, 7, 11 + bob}, Hex(0xF2F2F2));  // a blaze
  // Near legs.
  Leg(c, 24, 25 + bob, 0.7f * std::sin(a), 0.9f * std::sin(a) - 0.4f, 10, coat, hoof);
  Leg(c, 54, 24 + bob, -0.6f * std::sin(a + 2.0f), 0.5f + 0.6f * std::sin(a + 2.0f), 10, coat, hoof);
  // The jockey crouched over the withers: silks, arm, cap.
  const Rgba silks = Hex(look.silks);
  c.polygon({30, 12 + bob, 40, 4 + bob, 46, 6 + bob, 40, 14 + bob}, silks);
  c.line(34, 9 + bob, 24, 12 + bob, 2.4f, art::Mix(silks, Hex(0), 0.2f));
  c.line(40, 13 + bob, 44, 19 + bob, 2.6f, Hex(0xE8E0D0));  // breeches
  c.disc(38, 2 + bob, 3.6f, Hex(0xF0C8A0));
  c.ellipse(37, 0.5f + bob, 4, 2.4f, Hex(look.cap));
  // Saddle cloth with the horse's number.
  c.round_rect(40, 14 + bob, 52, 24 + bob, 2, Hex(0xF3E6C4));
  char number[4];
  std::snprintf(number, sizeof number, "%d", h + 1);
  Centred(c, number, 46, 23 + bob, "zenhei", 10, kInk);
  return c;
}

// The head of a horse, for rows and pages: w x h.
Canvas HorseHead(int h, int w, int ht) {
  const HorseLook& look = kHorses[h];
  Canvas c(w, ht);
  const float s = ht / 72.0f;
  auto X = [&](float v) { return w * 0.5f + (v - 48) * s; };
  auto Y = [&](float v) { return v * s; };
  const Rgba coat = Hex(look.coat), dark = art::Mix(Hex(look.coat), Hex(0), 0.35f);
  c.polygon({X(60), Y(72), X(66), Y(30), X(56), Y(12), X(40), Y(8), X(22), Y(34), X(16), Y(46), X(24), Y(52),
             X(38), Y(40), X(40), Y(72)},
            coat);
  c.disc(X(19), Y(47), 6 * s, dark);
  c.polygon({X(52), Y(12), X(56), Y(0), X(60), Y(14)}, coat);
  c.disc(X(40), Y(22), 2.6f * s, Hex(0x0A0806));
  c.polygon({X(54), Y(8), X(62), Y(10), X(72), Y(40), X(70), Y(72), X(62), Y(72), X(64), Y(34)}, Hex(look.mane));
  for (int k = 0; k < 5; ++k)
    c.line(X(63 + 1.5f * k), Y(16 + 11 * k), X(71 + 1.2f * k), Y(22 + 11 * k), 2.2f * s, Hex(look.mane));
  if (h == 2) c.polygon({X(36), Y(12), X(22), Y(40), X(28), Y(42)}, Hex(0xF2F2F2));
  c.line(X(30), Y(36), X(50), Y(40), 2 * s, Hex(look.silks));  // bridle
  c.line(X(50), Y(40), X(56), Y(16), 2 * s, Hex(look.silks));
  return c;
}

// ---- Cards ---------------------------------------------------------------------------------------

// A card face at size px: a framed card with the card's mark; chips are coins with their value.
Canvas Card(int card, int px) {
  Canvas c(px, px);
  const float s = px / 32.0f;
  const CardLook& look = kCards[card];
  if (look.kind == 2) {
    const Rgba body = Hex(kChipColours[card - 15]);
    const Rgba text = card == 15 ? kInk : Hex(0xFFFFFF);
    c.disc(16 * s, 16 * s, 15 * s, art::Mix(body, Hex(0), 0.35f));
    c.disc(16 * s, 15.4f * s, 14 * s, body);
    for (int k = 0; k < 8; ++k) {
      const float t = 2 * kPi * k / 8;
      c.line(16 * s + std::cos(t) * 10.5f * s, 15.4f * s + std::sin(t) * 10.5f * s, 16 * s + std::cos(t) * 14 * s,
             15.4f * s + std::sin(t) * 14 * s, 2.6f * s, Hex(0xFFFFFF, card == 15 ? 0.0f : 0.8f));
      if (card == 15)
        c.line(16 * s + std::cos(t) * 10.5f * s, 15.4f * s + std::sin(t) * 10.5f * s, 16 * s + std::cos(t) * 14 * s,
               15.4f * s + std::sin(t) * 14 * s, 2.6f * s, Hex(0xC8342A));
    }
    c.ring(16 * s, 15.4f * s, 10 * s, 1.2f * s, Hex(0xF2CF6B));
    const float size = (card >= 18 ? 9.5f : 11.0f) * s;
    Centred(c, look.name, 16 * s, 15.4f * s + size * 0.36f, "zenhei", size, text);
    return c;
  }
  const Rgba edge = look.kind == 1 ? Hex(0x2E8A4A) : Hex(0x8A2A4A);
  const Rgba face = look.kind == 1 ? Hex(0xF2F0D8) : Hex(0xF0DCD0);
  c.round_rect(1 * s, 0.5f * s, 31 * s, 31.5f * s, 4 * s, Hex(0x1A1410));
  c.round_rect(2 * s, 1.5f * s, 30 * s, 30.5f * s, 3.5f * s, edge);
  c.round_rect(4 * s, 3.5f * s, 28 * s, 28.5f * s, 2.5f * s, face);
  Centred(c, look.mark, 16 * s, 24.5f * s, "ukai", 20 * s, look.kind == 1 ? Hex(0x1E5A2A) : Hex(0x6A1A2A));
  // A corner sign: rating cards an arrow, speed cards chevrons.
  const Rgba sign = look.kind == 1 ? Hex(0x2EA84A) : Hex(0xD8342A);
  auto arrow = [&](float x, float up) {
    const float y0 = up > 0 ? 10 * s : 5 * s, y1 = up > 0 ? 5 * s : 10 * s;
    c.polygon({x - 3 * s, y0, x + 3 * s, y0, x, y1}, sign);
  };
  if (card <= 5) {
    const float up = card >= 3 ? 1 : -1;
    arrow(25 * s, up);
    if (card == 1 || card == 2 || card == 4 || card == 5) arrow(20 * s, up);
  } else if (card <= 9) {
    const int count = (card == 7 || card == 9) ? 2 : 1;
    for (int k = 0; k < count; ++k) {
      const float x = (card <= 7 ? 8 : 22) * s + k * 4 * s;
      const float d = card <= 7 ? -1 : 1;
      c.line(x, 5 * s, x + 3 * d * s, 7.5f * s, 1.4f * s, sign);
      c.line(x + 3 * d * s, 7.5f * s, x, 10 * s, 1.4f * s, sign);
    }
  }
  return c;
}

// Greyed: washed out and darkened (a card the seat cannot afford, a cancelled action).
Canvas Greyed(const Canvas& in) {
  Canvas c = in;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      Rgba& p = c.at(x, y);
      const float l = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
      p.r = p.g = p.b = 0.25f + 0.4f * l;
    }
  return c;
}

// ---- Faces ---------------------------------------------------------------------------------------

// A house character's face, 96 x 120, in one of four looks: 0 plain, 1 pleased, 2 stern, 3 sad.
Canvas HouseFace(int k, int mood) {
  const HouseLook& look = kHouse[k];
  Canvas c(96, 120);
  c.round_rect(0, 0, 96, 120, 4, Hex(look.back));
  c.vertical_gradient(0, 120, Hex(look.back, 0.0f), Hex(0x000000, 0.35f));
  const Rgba skin = Hex(look.skin), hair = Hex(look.hair), robe = Hex(look.robe);
  const Rgba skinDark = art::Mix(skin, Hex(0x5A3020), 0.35f);
  const float faceW = look.build == 0 ? 30 : look.build == 1 ? 24 : 22;
  c.polygon({2, 120, 8, 94, 28, 84, 68, 84, 88, 94, 94, 120}, robe);
  c.polygon({32, 84, 48, 108, 64, 84, 56, 84, 48, 98, 40, 84}, Hex(0xF3E6C4));
  c.fill_rect(41, 72, 55, 88, skinDark);
  if (look.build == 2) {  // long hair behind
    c.ellipse(48, 62, faceW + 10, 42, hair);
  }
  c.ellipse(48, 56, faceW, look.build == 0 ? 32 : 30, skin);
  c.ellipse(48 - faceW + 1, 58, 4, 7, skinDark);
  c.ellipse(48 + faceW - 1, 58, 4, 7, skinDark);
  switch (look.build) {
    case 0:  // a round merchant's cap
      c.ellipse(48, 32, faceW + 2, 12, Hex(0x2A1A12));
      c.fill_rect(48 - faceW - 2, 32, 48 + faceW + 2, 38, Hex(0x2A1A12));
      c.disc(48, 24, 4, kGold);
      break;
    case 1:  // thin white hair and a headcloth
      c.polygon({48 - faceW, 44, 48 - faceW + 2, 30, 48, 26, 48 + faceW - 2, 30, 48 + faceW, 44, 48, 36}, hair);
      c.fill_rect(48 - faceW + 2, 30, 48 + faceW - 2, 35, Hex(0x6A5A3A));
      break;
    default:  // a bun with a hairpin
      c.polygon({48 - faceW - 2, 56, 48 - faceW + 2, 32, 48, 26, 48 + faceW - 2, 32, 48 + faceW + 2, 56,
                 48 + faceW - 6, 40, 48, 36, 48 - faceW + 6, 40},
                hair);
      c.disc(48, 22, 10, hair);
      c.line(36, 18, 62, 26, 2, kGold);
      c.disc(62, 26, 2.5f, Hex(0xC8342A));
      break;
  }
  const Rgba ink = Hex(0x2A1A12);
  const float tilt = mood == 2 ? 4 : mood == 3 ? -3 : 0, lift = mood == 1 ? -2 : 0;
  c.line(35, 47 + lift - tilt * 0.2f, 44, 47 + lift + tilt, 2.4f, look.build == 1 ? Hex(0xC0C0C0) : hair);
  c.line(52, 47 + lift + tilt, 61, 47 + lift - tilt * 0.2f, 2.4f, look.build == 1 ? Hex(0xC0C0C0) : hair);
  if (mood == 1) {
    c.line(36, 56, 39, 53, 2, ink);
    c.line(39, 53, 42, 56, 2, ink);
    c.line(54, 56, 57, 53, 2, ink);
    c.line(57, 53, 60, 56, 2, ink);
  } else {
    const float open = mood == 3 ? 1.6f : 2.6f;
    c.ellipse(39, 55, 3.4f, open, ink);
    c.ellipse(57, 55, 3.4f, open, ink);
  }
  if (mood == 3) c.ellipse(62, 63, 1.6f, 2.6f, Hex(0x8CC8F0, 0.8f));
  c.line(48, 56, 46, 66, 1.6f, skinDark);
  const Rgba lips = look.build == 2 ? Hex(0xC8342A) : Hex(0x8A2A22);
  switch (mood) {
    case 1:
      c.polygon({40, 70, 56, 70, 48, 77}, lips);
      break;
    case 2:
      c.line(41, 74, 55, 74, 2.2f, lips);
      break;
    case 3:
      c.line(41, 76, 48, 73, 2, lips);
      c.line(48, 73, 55, 76, 2, lips);
      break;
    default:
      c.line(42, 73, 54, 73, 1.8f, lips);
      break;
  }
  if (look.build == 0) {  // a merchant's moustache
    c.line(38, 69, 46, 67, 2.2f, hair);
    c.line(50, 67, 58, 69, 2.2f, hair);
  }
  if (look.build == 1) c.polygon({40, 78, 48, 104, 56, 78, 48, 82}, Hex(0xE0E0E0));  // a white beard
  if (look.build == 0) c.disc(30, 66, 4, Hex(0xE86A5A, 0.35f));                      // ruddy cheeks
  c.round_frame(0, 0, 96, 120, 4, 1, Hex(0x1A1410));
  return c;
}

// A participant's small face, 20 x 20: a master's emblem in his colour, a house character's.
Canvas SmallFace(int participant) {
  Canvas c(20, 20);
  const bool house = participant >= 7;
  const uint32_t colour = house ? kHouse[participant - 7].back : art::kMasters[participant].colour;
  const char* emblem = house ? kHouse[participant - 7].emblem : art::kMasters[participant].emblem;
  c.disc(10, 10, 9.5f, Hex(0x1A1410));
  c.disc(10, 10, 8.5f, Hex(colour));
  c.ring(10, 10, 8, 1, kGold);
  Centred(c, emblem, 10, 15, "ukai", 12, Hex(0xFFF6E0));
  return c;
}

// A place medallion, 20 x 20: 1 gold, 2 silver, 3 bronze, 4 plain; 0 a dash.
Canvas PlaceMark(int place) {
  Canvas c(20, 20);
  if (place == 0) {
    c.line(6, 10, 14, 10, 2, Hex(0xB8A888));
    return c;
  }
  constexpr uint32_t metals[4] = {0xF2CF6B, 0xD0D4DC, 0xC8804A, 0x7A6A5A};
  c.disc(10, 10, 9.5f, Hex(0x1A1410));
  c.disc(10, 10, 8.5f, Hex(metals[place - 1]));
  char text[4];
  std::snprintf(text, sizeof text, "%d", place);
  Centred(c, text, 10, 14.5f, "zenhei", 12, kInk);
  return c;
}

// A name plate, 80 x 24, as the board's seat plates look.
Canvas NamePlate(const char* name, uint32_t colour) {
  Canvas c(80, 24);
  c.round_rect(0, 0, 80, 24, 5, Hex(0x1A1410, 0.85f));
  c.round_frame(0.5f, 0.5f, 79.5f, 23.5f, 5, 1.2f, Hex(colour));
  Centred(c, name, 40, 18, "ukai", 15, kPaper);
  return c;
}

// ---- Bubbles -------------------------------------------------------------------------------------

// A speech bubble, 196 x 118 body; tail 0 left, 1 right, 2 up.
Canvas Bubble(int tail) {
  Canvas c(220, 140);
  const float x0 = 12, y0 = 12, x1 = 208, y1 = 128;
  const Rgba paper = Hex(0xFFF8E8), line = Hex(0x5A3A22);
  std::vector<float> tip;
  if (tail == 0) tip = {x0 + 2, y1 - 40, 0, y1 - 8, x0 + 2, y1 - 22};
  if (tail == 1) tip = {x1 - 2, y0 + 40, 220, y0 + 26, x1 - 2, y0 + 58};
  if (tail == 2) tip = {x0 + 34, y0 + 2, x0 + 28, 0, x0 + 54, y0 + 2};
  // Outline by drawing the shapes a little larger in the line colour first.
  c.round_rect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, 18, line);
  std::vector<float> outer = tip;
  for (size_t i = 0; i < outer.size(); i += 2) {
    outer[i] += outer[i] < 110 ? -2 : 2;
    outer[i + 1] += outer[i + 1] < 70 ? -2 : 2;
  }
  c.polygon(outer, line);
  c.round_rect(x0, y0, x1, y1, 16, paper);
  c.polygon(tip, paper);
  c.vertical_gradient(y0 + 70, y1, Hex(0xE8D8B8, 0.0f), Hex(0xE8D8B8, 0.0f));
  return c;
}

// ---- horseInterface\background: the betting table ------------------------------------------------

// Table rows: row i at y 170 + 65 i (60 high); columns on the screen: name 104-208, bettors
// 212-332 (two by two: face and amount), odds 336-392, last places 398-464, actions 470-694.
Canvas TablePage() {
  Canvas c(800, 600);
  // The pavilion: a dusk sky over the stands, a wooden floor.
  c.vertical_gradient(0, 150, Hex(0x2A3A5A), Hex(0x7A5A4A));
  for (int k = 0; k < 40; ++k) {  // banners along the stand
    const float x = 10 + 20.5f * k;
    const uint32_t colours[4] = {0xC8342A, 0xF2CF6B, 0x2E5AB8, 0x2E8A4A};
    c.polygon({x, 116, x + 16, 116, x + 8, 130}, Hex(colours[k % 4], 0.85f));
  }
  c.line(0, 116, 800, 116, 2, Hex(0x3A2014));
  c.vertical_gradient(130, 600, Hex(0x5A3A24), Hex(0x24160E));
  for (int x = -200; x < 800; x += 60) c.line(static_cast<float>(x), 130, static_cast<float>(x) + 200, 600, 1, Hex(0, 0.22f));
  Grain(c, 0, 130, 800, 600, 30, 8, 0.12f, 5);
  for (float x : {60.0f, 740.0f}) {
    c.glow(x, 60, 54, Hex(0xFFB050, 0.35f));
    c.ellipse(x, 60, 14, 20, Hex(0xC8342A));
    c.line(x, 24, x, 40, 2, kInk);
  }
  // The table: a lacquered rim round green felt, 604 x 304 at (96, 152).
  c.round_rect(90, 146, 706, 462, 14, Hex(0x1A0C08));
  c.round_rect(92, 148, 704, 460, 13, kLacquer);
  c.round_frame(95, 151, 701, 457, 12, 2, kGold);
  c.round_rect(100, 160, 696, 450, 8, kFelt);
  Grain(c, 100, 160, 696, 450, 3, 3, 0.18f, 9);
  for (int i = 0; i < 4; ++i) {
    const float y = 170 + 65.0f * i;
    c.round_rect(102, y, 694, y + 60, 6, kFeltDark);
    c.round_frame(102, y, 694, y + 60, 6, 1, Hex(kHorses[i].silks, 0.7f));
    // Name plate with the horse's head and number.
    c.round_rect(104, y + 3, 208, y + 57, 5, Hex(0x0E2418));
    c.draw(HorseHead(i, 44, 44), 106, static_cast<int>(y) + 8);
    c.disc(160, y + 16, 10, Hex(kHorses[i].silks));
    char number[4];
    std::snprintf(number, sizeof number, "%d", i + 1);
    Centred(c, number, 160, y + 21, "zenhei", 14, Hex(0xFFFFFF));
    Centred(c, kHorses[i].name, 176, y + 48, "ukai", 17, kPaper);
    // Bettor cells, odds and places wells.
    for (int k = 0; k < 4; ++k) Well(c, 212 + 61.0f * (k % 2), y + 5 + 26.0f * (k / 2), 270 + 61.0f * (k % 2), y + 29 + 26.0f * (k / 2));
    Well(c, 336, y + 17, 392, y + 43);
    for (int k = 0; k < 3; ++k) c.disc(408 + 22.0f * k, y + 30, 11, Hex(0x0E2418));
    c.line(468, y + 6, 468, y + 54, 1, Hex(0xF2CF6B, 0.3f));
  }
  // Column names along the felt under the rows (the seats' boxes cover the space above the table).
  auto head = [&](const char* text, float cx) { Centred(c, text, cx, 443, "uming", 13, Hex(0xE8F0D8, 0.85f)); };
  head("賽馬", 156);
  head("各家下注", 272);
  head("賠率", 364);
  head("近三場", 431);
  head("出過的牌（先出的在右）", 582);
  // The seats: portrait wells, their plates; the hand bar goes at (330, 466) on top.
  const float boxes[4][2] = {{116, 460}, {703, 218}, {300, 24}, {2, 214}};
  for (int s = 0; s < 4; ++s) {
    const float x = boxes[s][0], y = boxes[s][1];
    c.round_rect(x, y, x + 108, y + 128, 6, Hex(0x1A0C08));
    c.round_frame(x + 1, y + 1, x + 107, y + 127, 6, 2, Hex(kSeatColours[s]));
  }
  // Title plaque between the seats at the top.
  Panel(c, 520, 8, 790, 100, 3);
  CentredOutlined(c, "燈路賽馬場", 655, 54, "ukai", 36, kGold, Hex(0x3A1408), 2);
  Centred(c, "押注五輪，每輪各出一張牌", 655, 84, "uming", 14, kPaper);
  c.dither_gradients();
  return c;
}

// ---- horseInterface\background2: the race track --------------------------------------------------

// The track fills the race window (64, 18)-(776, 280): horse h is drawn at y 88 + 40 h, its hooves on
// the lane line at y 138 + 40 h; start near x 680, finish post at x 125. Below, the race card: per
// horse a row at y 318 + 60 h with the revealed cards at x 462 - 36 t (t the tick 0-9) and the bets
// on the right.
Canvas TrackPage() {
  Canvas c(800, 600);
  c.vertical_gradient(0, 600, Hex(0x3A2418), Hex(0x1A0E08));
  // Sky and far hills.
  Canvas sky(712, 76);
  sky.vertical_gradient(0, 76, Hex(0x6A9AD8), Hex(0xD8C8A0));
  for (int x = 0; x < 712; ++x) {
    const float hill = 50 - 12 * art::Noise(x / 60.0f, 0, 3) - 6 * std::sin(x / 37.0f);
    for (int y = static_cast<int>(hill); y < 76; ++y) sky.blend(x, y, Hex(0x4A7A4A));
  }
  c.draw(sky, 64, 18);
  // The rail.
  c.fill_rect(64, 88, 776, 94, Hex(0xF3E6C4));
  for (int x = 70; x < 776; x += 40) c.fill_rect(static_cast<float>(x), 82, static_cast<float>(x) + 3, 94, Hex(0xE8D8B0));
  // Dirt lanes: horse h runs with its hooves on the line at y 138 + 40 h.
  c.fill_rect(64, 94, 776, 280, Hex(0xA8784A));
  Grain(c, 64, 94, 776, 280, 6, 2, 0.25f, 12);
  for (int h = 0; h <= 4; ++h) c.line(64, 98 + 40.0f * h, 776, 98 + 40.0f * h, 1.2f, Hex(0xF3E6C4, 0.6f));
  for (int h = 0; h < 4; ++h) {  // lane numbers behind the start
    char number[4];
    std::snprintf(number, sizeof number, "%d", h + 1);
    c.disc(764, 120 + 40.0f * h, 9, Hex(kHorses[h].silks));
    Centred(c, number, 764, 125 + 40.0f * h, "zenhei", 12, Hex(0xFFFFFF));
  }
  // Start gate and finish post.
  c.fill_rect(748, 94, 752, 276, Hex(0xF3E6C4, 0.8f));
  for (int y = 96; y < 276; y += 12) {
    c.fill_rect(120, static_cast<float>(y), 126, static_cast<float>(y) + 6, Hex(0xFFFFFF));
    c.fill_rect(120, static_cast<float>(y) + 6, 126, static_cast<float>(y) + 12, Hex(0x1A1410));
  }
  c.fill_rect(112, 40, 116, 96, Hex(0xF3E6C4));
  c.round_rect(96, 28, 148, 46, 3, kLacquer);
  Centred(c, "終點", 122, 43, "ukai", 14, kGold);
  c.round_frame(62, 16, 778, 282, 3, 3, kDeepGold);
  // The race card.
  Panel(c, 40, 290, 790, 566, 14);
  Centred(c, "每一聲鑼響揭曉一張道具牌", 300, 312, "uming", 14, kPaper);
  Centred(c, "各家下注", 650, 312, "uming", 14, kPaper);
  for (int h = 0; h < 4; ++h) {
    const float y = 318 + 60.0f * h;
    c.round_rect(52, y, 778, y + 54, 5, Hex(0x1A0C08));
    c.round_frame(52, y, 778, y + 54, 5, 1, Hex(kHorses[h].silks, 0.8f));
    c.draw(HorseHead(h, 40, 40), 56, static_cast<int>(y) + 7);
    Centred(c, kHorses[h].name, 114, y + 34, "ukai", 17, kPaper);
    for (int t = 0; t < 10; ++t) Well(c, 137 + 36.0f * t, y + 10, 171 + 36.0f * t, y + 44);
    for (int k = 0; k < 4; ++k) Well(c, 540 + 58.0f * k, y + 15, 594 + 58.0f * k, y + 39);
  }
  c.dither_gradients();
  return c;
}

// ---- horseInterface\countDown --------------------------------------------------------------------

Canvas CountDigit(const char* text, int w) {
  Canvas c(w, 140);
  c.glow(w / 2.0f, 70, 70, Hex(0xFFD070, 0.45f));
  CentredOutlined(c, text, w / 2.0f, 112, "ukai", w > 200 ? 96 : 120, Hex(0xFFE890), Hex(0x5A1A08), 4);
  return c;
}

// ---- horseInterface\prize ------------------------------------------------------------------------

Canvas PrizeTop(const char* title, bool places) {
  Canvas c(450, places ? 136 : 266);
  Panel(c, 0, 0, 450, static_cast<float>(c.height()), 21);
  CentredOutlined(c, title, 225, 40, "ukai", 30, kGold, Hex(0x3A1408), 2);
  if (places) {
    const char* names[4] = {"第一名", "第二名", "第三名", "第四名"};
    for (int k = 0; k < 4; ++k) {
      const float x = 22 + 108.0f * k;
      Well(c, x - 1, 62, x + 97, 132);
      Centred(c, names[k], x + 48, 58, "ukai", 15, k == 0 ? kGold : kPaper);
    }
  } else {
    for (int k = 0; k < 4; ++k) {
      const float x = 24 + 106.0f * k;
      Well(c, x - 2, 44, x + 98, 166);
      Well(c, x - 2, 176, x + 98, 204);
    }
    Centred(c, "本場輸贏", 225, 236, "uming", 15, kPaper);
  }
  return c;
}

Canvas PrizeBottom() {
  Canvas c(450, 130);
  Panel(c, 0, 0, 450, 130, 22);
  for (int k = 0; k < 4; ++k) {
    const float x = 22 + 108.0f * k;
    c.text("號", x + 58, 26, "ukai", 15, kPaper);
  }
  Centred(c, "押中頭名的籌碼照賠率派彩", 225, 52, "uming", 14, kPaper);
  // The winner's odds: the digits end at x 261, y 68.
  c.text("頭名賠率", 160, 80, "ukai", 16, kGold);
  Well(c, 232, 64, 274, 86);
  return c;
}

Canvas OkButton(int look) {
  Canvas c(74, 30);
  const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : kLacquer;
  c.round_rect(0, 0, 74, 30, 6, face);
  c.round_frame(0, 0, 74, 30, 6, 2, look == 1 ? Hex(0xFFE8A0) : kGold);
  Centred(c, "確定", 37, 22, "ukai", 18, kPaper);
  return c;
}

// ---- Sets ----------------------------------------------------------------------------------------

// A page of one frame (16 bits, no alpha).
void PageSet(const char* name, const Canvas& page) {
  Writer w(0, 16);
  Preview(name, page);
  Add(w, page);
  Save(std::string("horseInterface/") + name, w);
}

void HorseSet() {
  Writer w(1, 24);
  Canvas strip(78 * 8, 54 * 4);
  for (int h = 0; h < 4; ++h)
    for (int n = 0; n < 8; ++n) {
      Canvas f = Horse(h, n);
      strip.draw(f, 78 * n, 54 * h);
      Add(w, f);
    }
  Preview("horse", strip);
  Save("horseInterface/horse", w);
}

void CountDownSet() {
  Writer w(1, 24);
  const char* digits[5] = {"五", "四", "三", "二", "一"};
  for (int n = 0; n < 5; ++n) Add(w, CountDigit(digits[n], 192));
  Add(w, CountDigit("起跑！", 392));
  Save("horseInterface/countDown", w);
}

void SmallItemSet() {
  Writer w(1, 24);
  Canvas sheet(36 * 20, 72);
  for (int card = 0; card < 20; ++card) {
    Canvas f = Card(card, 32);
    sheet.draw(f, 36 * card, 0);
    sheet.draw(Greyed(f), 36 * card, 36);
    Add(w, f);
  }
  Pad(w, 40);
  for (int card = 0; card < 20; ++card) Add(w, Greyed(Card(card, 32)));
  Preview("smallitem", sheet);
  Save("horseInterface/smallitem", w);
}

// 0 the information panel (240 x 104: the large card at (10, 10), name at (68, 28), price at
// (68, 48), the description from (12, 68)); 1 + card the large card, 48 x 48.
void ItemSet() {
  Writer w(1, 24);
  Canvas panel(240, 104);
  panel.round_rect(0, 0, 240, 104, 8, Hex(0x1A0C08, 0.92f));
  panel.round_frame(1, 1, 239, 103, 8, 2, kGold);
  panel.round_rect(8, 8, 60, 60, 4, kWell);
  panel.text("價格", 132, 50, "uming", 13, Hex(0xE8D7A8));
  Add(w, panel);
  for (int card = 0; card < 20; ++card) Add(w, Card(card, 48));
  Save("horseInterface/item", w);
}

// 0-3 the turn marker round seat s's box (116 x 136, drawn at the box - (4, 4)); 4-13 the small
// faces of participants 0-9; 14-17 place marks 1-4, 18 no place; 19 the money plate (100 x 50:
// stake on the upper line ending at x 92, y 8; money shown on the lower at y 30); 20-22 the house
// characters' name plates; 23 the glow of the horse row under a carried card (592 x 60); 24 the
// glow of a hovered hand slot (36 x 36 at the slot - (2, 2)); 25 the seat-colour bar under a
// bettor's face in the race card.
void ColorFrameSet() {
  Writer w(1, 24);
  for (int s = 0; s < 4; ++s) {
    Canvas c(116, 136);
    c.glow(58, 68, 70, Hex(kSeatColours[s], 0.0f));
    c.round_frame(1, 1, 115, 135, 8, 4, Hex(kSeatColours[s]));
    c.round_frame(4, 4, 112, 132, 6, 1.5f, Hex(0xFFFFFF, 0.8f));
    for (float x : {6.0f, 110.0f})
      for (float y : {6.0f, 130.0f}) c.disc(x, y, 4, Hex(0xFFF4C0));
    Add(w, c, -4, -4);
  }
  for (int p = 0; p < 10; ++p) Add(w, SmallFace(p));
  for (int place = 1; place <= 4; ++place) Add(w, PlaceMark(place));
  Add(w, PlaceMark(0));
  {
    Canvas plate(100, 50);
    plate.round_rect(0, 0, 100, 50, 6, Hex(0x1A0C08, 0.9f));
    plate.round_frame(0.5f, 0.5f, 99.5f, 49.5f, 6, 1.5f, kDeepGold);
    plate.text("現金", 6, 20, "uming", 12, Hex(0xE8D7A8));
    plate.text("下注", 6, 42, "uming", 12, Hex(0xE8D7A8));
    plate.line(6, 25, 94, 25, 1, Hex(0xB8862E, 0.5f));
    Add(w, plate);
  }
  for (int k = 0; k < 3; ++k) Add(w, NamePlate(kHouse[k].name, kHouse[k].back));
  {
    Canvas glow(592, 60);
    glow.round_rect(0, 0, 592, 60, 6, Hex(0xFFE070, 0.22f));
    glow.round_frame(1, 1, 591, 59, 6, 2.5f, Hex(0xFFE070));
    Add(w, glow);
  }
  {
    Canvas ring(36, 36);
    ring.round_frame(1, 1, 35, 35, 4, 2, Hex(0xFFE070));
    Add(w, ring);
  }
  for (int s = 0; s < 4; ++s) {
    Canvas bar(20, 3);
    bar.fill_rect(0, 0, 20, 3, Hex(kSeatColours[s]));
    Add(w, bar);  // 25-28
  }
  Save("horseInterface/colorFrame", w);
}

// 0-4 the round display (131 x 45) of rounds 1-5; 5 the hand bar (370 x 82 at (330, 466): the
// slots at x 35 + 36 j, y 38); 6-8 the pass button (90 x 34): plain, lit, pressed.
void RoundSet() {
  Writer w(1, 24);
  const char* rounds[5] = {"第一輪", "第二輪", "第三輪", "第四輪", "最後一輪"};
  for (int r = 0; r < 5; ++r) {
    Canvas c(131, 45);
    c.round_rect(0, 0, 131, 45, 8, kLacquer);
    c.round_frame(1, 1, 130, 44, 8, 2, kGold);
    for (int k = 0; k < 5; ++k) c.disc(24 + 21.0f * k, 36, 4, k <= r ? kGold : Hex(0x3A1008));
    Centred(c, rounds[r], 65.5f, 25, "ukai", 19, kPaper);
    Add(w, c);
  }
  {
    Canvas bar(370, 82);
    bar.round_rect(0, 0, 370, 82, 10, Hex(0x2A140C, 0.95f));
    bar.round_frame(1, 1, 369, 81, 10, 2, kGold);
    bar.text("我的手牌：拖到賽馬列上出牌，右鍵放回", 14, 24, "uming", 13, kPaper);
    for (int j = 0; j < 8; ++j) Well(bar, 33 + 36.0f * j, 36, 69 + 36.0f * j, 72);
    Add(w, bar);
  }
  for (int look = 0; look < 3; ++look) {
    Canvas c(90, 34);
    const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : kLacquer;
    const float d = look == 2 ? 1 : 0;
    c.round_rect(d, d, 89 + d, 33 + d, 7, face);
    c.round_frame(d, d, 89 + d, 33 + d, 7, 2, look == 1 ? Hex(0xFFE8A0) : kGold);
    Centred(c, "不出牌", 45 + d, 24 + d, "ukai", 18, look == 1 ? Hex(0xFFF4D0) : kPaper);
    Add(w, c);
  }
  Save("horseInterface/round", w);
}

// 0-3 the horses' pictures on the prize page (96 x 66); 12 the prize page's top (450 x 136 at
// (175, 18)); 13 its bottom (450 x 130 at (175, 154)); 14-15 the OK button (74 x 30), plain and pressed;
// 16 the settlement page (450 x 266 at (175, 18)).
void PrizeSet() {
  Writer w(1, 24);
  for (int h = 0; h < 4; ++h) {
    Canvas c(96, 66);
    c.vertical_gradient(0, 66, Hex(kHorses[h].silks, 0.55f), Hex(0x1A0C08, 0.6f));
    c.draw(HorseHead(h, 60, 60), 4, 4);
    c.text(kHorses[h].name, 56, 58, "ukai", 16, kPaper);
    Add(w, c);
  }
  Pad(w, 12);
  Canvas top = PrizeTop("賽 果", true), bottom = PrizeBottom();
  Add(w, top);
  Add(w, bottom);
  Add(w, OkButton(0));
  Add(w, OkButton(2));
  Canvas settle = PrizeTop("結 算", false);
  Add(w, settle);
  Canvas preview(450, 266);
  preview.draw(top, 0, 0);
  preview.draw(bottom, 0, 136);
  Preview("prize", preview);
  Save("horseInterface/prize", w);
}

// 0-11 the house characters 7, 8, 9 in four looks each (4 k + look); 12-14 their name plates
// again for the settlement; 15 the bubble with its tail to the left, 16 to the right, 17 up
// (220 x 140; text from (32..40, 24..38)).
void BossSet() {
  Writer w(1, 24);
  Canvas sheet(96 * 4, 120 * 3);
  for (int k = 0; k < 3; ++k)
    for (int mood = 0; mood < 4; ++mood) {
      Canvas f = HouseFace(k, mood);
      sheet.draw(f, 96 * mood, 120 * k);
      Add(w, f);
    }
  for (int k = 0; k < 3; ++k) Add(w, NamePlate(kHouse[k].name, kHouse[k].back));
  for (int tail = 0; tail < 3; ++tail) Add(w, Bubble(tail));
  Preview("boss", sheet);
  Save("horseInterface/boss", w);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: horse_art GAME_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  if (argc > 2) PreviewDir = argv[2];
  PageSet("background", TablePage());
  PageSet("background2", TrackPage());
  HorseSet();
  CountDownSet();
  SmallItemSet();
  ItemSet();
  ColorFrameSet();
  RoundSet();
  PrizeSet();
  BossSet();
  return 0;
}
