/*
 * Draws the small fighters of the war screens from plain shapes and offers a few whole-canvas
 * operations for the finished pictures. StatsByPortrait turns the general table into figures per
 * portrait, LookOf turns a portrait number and those figures into colours, weapon and mount, and
 * GeneralFrame paints one animation frame from that look. GeneralFrame builds each figure from
 * back to front around a hip and a shoulder point, then rims it with Outline. DrawSoldier is
 * independent of that path and paints a simpler figure straight onto the caller's canvas. Figures
 * face right; Mirror gives the left-facing copy. Nothing is kept between calls, so equal arguments
 * give equal pictures.
 */
#include "content/art/war_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

Rgba Argb(uint32_t v) { return Hex(v & 0xFFFFFF); }
// The black end of the mix carries the colour's own alpha, so shading a half-transparent colour
// does not change how transparent it is. Tint does the same towards white.
Rgba Shade(Rgba c, float t) { return Mix(c, Hex(0x000000, c.a), t); }
Rgba Tint(Rgba c, float t) { return Mix(c, Hex(0xFFFFFF, c.a), t); }

const Rgba kInk = Hex(0x1A120E), kSteel = Hex(0xC8CCD4), kDarkSteel = Hex(0x6A6E78), kWoodPole = Hex(0x6A4424),
           kGoldTrim = Hex(0xE0B040), kTassel = Hex(0xC8281E);

struct Pt {
  float x, y;
};
// Canvas y grows downward, so -90 is up and a positive turn runs clockwise: from {10, 10}, angle
// -90 and length 5 give {10, 5}. A negative length steps backwards, which is how pommels and butts
// are placed behind the hand.
Pt Along(Pt p, float angleDeg, float len) {
  const float a = angleDeg * kPi / 180.0f;
  return {p.x + std::cos(a) * len, p.y + std::sin(a) * len};
}

// Draws on a canvas with every coordinate and size multiplied by a scale, so a figure drawn in
// its own units comes out sharp at any size.
struct Pen {
  // Held by reference, so the pens passed by value to the helpers still paint the same canvas,
  // which must outlive them.
  Canvas& c;
  float s;
  void disc(float x, float y, float r, Rgba col) { c.disc(x * s, y * s, r * s, col); }
  void ellipse(float x, float y, float rx, float ry, Rgba col) { c.ellipse(x * s, y * s, rx * s, ry * s, col); }
  void glow(float x, float y, float r, Rgba col) { c.glow(x * s, y * s, r * s, col); }
  void line(float x0, float y0, float x1, float y1, float w, Rgba col) { c.line(x0 * s, y0 * s, x1 * s, y1 * s, w * s, col); }
  void round_rect(float x0, float y0, float x1, float y1, float r, Rgba col) {
    c.round_rect(x0 * s, y0 * s, x1 * s, y1 * s, r * s, col);
  }
  // Takes the list by value because the points are scaled in place; a caller can reuse its own
  // list afterwards.
  void polygon(std::vector<float> xy, Rgba col) {
    for (float& v : xy) v *= s;
    c.polygon(xy, col);
  }
};

// A weapon held at `hand`, pointing at angleDeg (0 right, -90 up).
void DrawWeapon(Pen c, Weapon w, Pt hand, float angle, float drawBow) {
  // Each weapon is laid out by distances along the aim from the hand, with angle + 90 and angle -
  // 90 as its two sides. No case depends on which way is up, so one layout serves all poses.
  switch (w) {
    case Weapon::Sword: {
      const Pt tip = Along(hand, angle, 20), guard = Along(hand, angle, 3), pommel = Along(hand, angle, -4);
      c.line(pommel.x, pommel.y, guard.x, guard.y, 2.2f, Hex(0x3A2A1A));
      const Pt g1 = Along(guard, angle + 90, 3), g2 = Along(guard, angle - 90, 3);
      c.line(g1.x, g1.y, g2.x, g2.y, 2.0f, kGoldTrim);
      c.line(guard.x, guard.y, tip.x, tip.y, 2.4f, kSteel);
      break;
    }
    case Weapon::TwinBlades: {
      // Both blades start at the same hand; the second is turned 28 degrees further clockwise.
      for (int k = 0; k < 2; ++k) {
        const float a = angle + (k ? 28.0f : 0.0f);
        const Pt tip = Along(hand, a, 15), guard = Along(hand, a, 2);
        c.line(hand.x, hand.y, guard.x, guard.y, 2.0f, Hex(0x3A2A1A));
        c.line(guard.x, guard.y, tip.x, tip.y, 2.0f, Tint(kSteel, 0.2f));
      }
      break;
    }
    case Weapon::Glaive: {
      const Pt butt = Along(hand, angle, -16), head = Along(hand, angle, 30), tip = Along(hand, angle, 44);
      c.line(butt.x, butt.y, head.x, head.y, 2.2f, kWoodPole);
      // The blade bulges to the angle + 90 side. Aimed at 0 from a hand at the origin, the head is
      // at (30, 0), the edge at (38, 6) and the tip at (44, 0), so the belly leads when the weapon
      // swings downward.
      const Pt back1 = Along(head, angle + 90, 2), edge = Along(Along(head, angle, 8), angle + 90, 6);
      c.polygon({head.x, head.y, back1.x, back1.y, edge.x, edge.y, tip.x, tip.y}, kSteel);
      c.line(head.x, head.y, tip.x, tip.y, 1.0f, kDarkSteel);
      const Pt t = Along(head, angle, -2);
      c.disc(t.x, t.y, 2.2f, kTassel);
      break;
    }
    case Weapon::Spear: {
      const Pt butt = Along(hand, angle, -18), head = Along(hand, angle, 34), tip = Along(hand, angle, 44);
      c.line(butt.x, butt.y, head.x, head.y, 1.8f, kWoodPole);
      const Pt s1 = Along(head, angle + 90, 2.6f), s2 = Along(head, angle - 90, 2.6f);
      c.polygon({s1.x, s1.y, tip.x, tip.y, s2.x, s2.y}, kSteel);
      const Pt t1 = Along(head, angle, -1), t2 = Along(Along(head, angle, -3), angle + 90, 4);
      c.line(t1.x, t1.y, t2.x, t2.y, 2.4f, kTassel);
      break;
    }
    case Weapon::Bow: {
      // The bow stands across the aim; drawBow pulls the string back toward the body.
      const Pt top = Along(hand, angle - 90, 15), bottom = Along(hand, angle + 90, 15);
      const Pt bend = Along(hand, angle, 5);
      std::vector<float> arc;
      // The sine is 0 at both ends and 1 in the middle, so the ends stay on the string's anchors
      // while the grip bulges 5 units forward. Aimed at 0 from the origin, the curve runs from (0,
      // -15) through (5, 0) to (0, 15).
      for (int i = 0; i <= 8; ++i) {
        const float t = i / 8.0f, s = std::sin(t * kPi);
        const float x = top.x + (bottom.x - top.x) * t + (bend.x - hand.x) * s;
        const float y = top.y + (bottom.y - top.y) * t + (bend.y - hand.y) * s;
        arc.push_back(x);
        arc.push_back(y);
      }
      // Nine points make 18 numbers; the last i is 14, giving eight segments. Testing i + 3 rather
      // than subtracting from the unsigned size cannot wrap.
      for (size_t i = 0; i + 3 < arc.size(); i += 2) c.line(arc[i], arc[i + 1], arc[i + 2], arc[i + 3], 2.2f, Hex(0x5A3418));
      // The string rests 3 units behind the hand and reaches 12 behind it at full draw.
      const Pt nock = Along(hand, angle, -3 - drawBow * 9);
      c.line(top.x, top.y, nock.x, nock.y, 0.8f, Hex(0xE8E0C8));
      c.line(bottom.x, bottom.y, nock.x, nock.y, 0.8f, Hex(0xE8E0C8));
      // A slack string carries no arrow. After the release GeneralFrame passes 0 here and paints
      // the flying arrow itself.
      if (drawBow > 0.05f) {
        const Pt head = Along(hand, angle, 8);
        c.line(nock.x, nock.y, head.x, head.y, 1.2f, Hex(0xD8C8A0));
        c.disc(head.x, head.y, 1.4f, kSteel);
      }
      break;
    }
    case Weapon::Fan: {
      const Pt end = Along(hand, angle, 5);
      c.line(hand.x, hand.y, end.x, end.y, 1.6f, Hex(0x6A4424));
      // The outline starts at the handle's end and adds seven rim points from angle - 40 to about
      // angle + 40, which closes into a wedge.
      std::vector<float> fan{end.x, end.y};
      for (int i = 0; i <= 6; ++i) {
        const Pt p = Along(end, angle - 40 + i * 13.3f, 11);
        fan.push_back(p.x);
        fan.push_back(p.y);
      }
      c.polygon(fan, Hex(0xF4F0E6));
      for (int i = 0; i <= 6; i += 2) {
        const Pt p = Along(end, angle - 40 + i * 13.3f, 10);
        c.line(end.x, end.y, p.x, p.y, 0.7f, Hex(0xA8A090));
      }
      break;
    }
  }
}

// The back banner of a general: a small flag on a pole that flutters with phase.
void DrawBanner(Pen c, Pt base, float phase, Rgba cloth, Rgba trim) {
  const Pt top{base.x - 4, base.y - 30};
  c.line(base.x, base.y, top.x, top.y, 1.6f, Hex(0x4A2E18));
  std::vector<float> flag;
  const int n = 6;
  for (int i = 0; i <= n; ++i) {
    const float t = i / static_cast<float>(n);
    flag.push_back(top.x - t * 16);
    // The wave is multiplied by t, so the cloth stays fixed at the pole and moves by up to 2 units
    // at its free end.
    flag.push_back(top.y + 1 + std::sin(phase + t * 5.0f) * 2.0f * t);
  }
  // The lower edge is walked back towards the pole so that the 14 points form one ring without
  // crossing. It uses the same sine as the upper edge, which keeps the cloth 10 units high along
  // its length.
  for (int i = n; i >= 0; --i) {
    const float t = i / static_cast<float>(n);
    flag.push_back(top.x - t * 16);
    flag.push_back(top.y + 11 + std::sin(phase + t * 5.0f) * 2.0f * t);
  }
  c.polygon(flag, cloth);
  c.line(top.x, top.y + 1, top.x - 1, top.y + 11, 1.6f, trim);
  c.disc(top.x, top.y - 1, 1.6f, kGoldTrim);
}

void DrawHead(Pen c, const GeneralLook& g, Pt head) {
  const float r = 6.2f;
  c.disc(head.x, head.y, r, g.skin);
  // Hair at the back of the head (facing right: the left half).
  c.polygon({head.x - r, head.y + 2, head.x - r + 1, head.y - 4, head.x - 1, head.y - r - 0.5f, head.x + r - 1,
             head.y - r + 2, head.x + 2, head.y - 3, head.x - 2, head.y + 1, head.x - 3, head.y + 4},
            g.hair);
  c.disc(head.x + 3.2f, head.y - 0.5f, 1.0f, kInk);  // eye
  // Beard 0 is a long beard and 1 a moustache; 2, the remaining value LookOf picks, draws nothing.
  if (g.beard == 0) c.polygon({head.x + 1, head.y + 3, head.x + 6, head.y + 3, head.x + 3, head.y + 11}, g.hair);
  if (g.beard == 1) c.line(head.x + 2, head.y + 3.2f, head.x + 6, head.y + 3.8f, 1.2f, g.hair);
  // Drawn after the hair so that it covers the crown. LookOf picks 0 to 3, and 3 falls to the
  // headband.
  switch (g.headwear) {
    case 0:  // topknot
      c.disc(head.x - 1, head.y - r - 2, 3.0f, g.hair);
      c.line(head.x - 3.5f, head.y - r, head.x + 1.5f, head.y - r, 1.4f, kGoldTrim);
      break;
    case 1:  // crested helmet
      c.polygon({head.x - r - 1.5f, head.y + 1, head.x - r, head.y - 4, head.x, head.y - r - 2.5f, head.x + r, head.y - 4,
                 head.x + r + 1, head.y - 1, head.x + 2, head.y - 2, head.x - 3, head.y + 4},
                Hex(0x8A8E98));
      c.line(head.x - r - 1, head.y - 1, head.x + r + 1, head.y - 1.5f, 1.4f, Hex(0x4A4E58));
      c.polygon({head.x - 1, head.y - r - 2, head.x + 1, head.y - r - 2, head.x - 5, head.y - r - 9, head.x - 7,
                 head.y - r - 7},
                Hex(0xC8342A));
      break;
    case 2:  // scholar's cap
      c.round_rect(head.x - r + 0.5f, head.y - r - 4, head.x + r - 0.5f, head.y - 2.5f, 1.5f, Hex(0x22222A));
      c.line(head.x - r - 3, head.y - 3, head.x + r + 3, head.y - 3, 1.6f, Hex(0x22222A));
      break;
    default:  // headband
      c.line(head.x - r + 0.5f, head.y - 2.5f, head.x + r - 0.5f, head.y - 2.5f, 2.2f, Hex(0xB8342A));
      c.line(head.x - r, head.y - 2.5f, head.x - r - 5, head.y + 1, 1.4f, Hex(0xB8342A));
      break;
  }
}

void DrawHorse(Pen c, Pt belly, float phase, bool moving, Rgba coat, Rgba mane) {
  const float bob = moving ? std::sin(phase * 2) * 1.2f : 0;
  // Body, head, tail and legs are all placed from bx and by, so adding the bob here moves the
  // horse as one piece.
  const float bx = belly.x, by = belly.y + bob;
  // Legs: a gallop when moving, a stamp of one hoof when standing.
  const float legs[4] = {bx - 11, bx - 7, bx + 7, bx + 11};
  for (int i = 0; i < 4; ++i) {
    // Moving, the rear pair (0, 1) and the front pair (2, 3) swing half a turn apart, with the
    // second leg of each pair 0.6 radians ahead. Standing, leg 3 alone moves, and the max keeps it
    // still for half of the cycle.
    float swing = moving ? std::sin(phase + (i < 2 ? 0.0f : kPi) + (i % 2) * 0.6f) * 6.0f : (i == 3 ? std::max(0.0f, std::sin(phase)) * 3 : 0);
    const Rgba leg = (i % 2) ? coat : Shade(coat, 0.3f);
    const float kneeX = legs[i] + swing * 0.5f, kneeY = by + 8;
    c.line(legs[i], by + 2, kneeX, kneeY, 3.0f, leg);
    // The hoof rises by 0.3 of its swing in either direction: at the full swing of 6 it is 1.8
    // units higher than at mid-stride.
    c.line(kneeX, kneeY, legs[i] + swing, by + 16 - std::fabs(swing) * 0.3f, 2.2f, leg);
    c.disc(legs[i] + swing, by + 16 - std::fabs(swing) * 0.3f, 1.4f, kInk);
  }
  c.ellipse(bx, by, 15, 7, coat);
  c.ellipse(bx - 2, by + 2, 11, 4, Shade(coat, 0.15f));
  // Neck and head, lifted a little in the gallop.
  const float lift = moving ? std::sin(phase * 2 + 1) * 1.5f : std::sin(phase) * 0.8f;
  // Lift is added to the head and upper neck but not to the points on the chest, so the neck bends
  // without parting from the body.
  c.polygon({bx + 9, by - 4, bx + 14, by - 15 + lift, bx + 19, by - 16 + lift, bx + 25, by - 9 + lift, bx + 23, by - 6 + lift,
             bx + 17, by - 8 + lift, bx + 14, by + 2},
            coat);
  c.disc(bx + 19, by - 12.5f + lift, 0.9f, kInk);
  c.polygon({bx + 10, by - 5, bx + 13, by - 15 + lift, bx + 15, by - 16 + lift, bx + 13, by - 4}, mane);
  // Tail.
  const float sw = std::sin(phase * (moving ? 2 : 1)) * 2.5f;
  c.polygon({bx - 14, by - 3, bx - 20, by + 2 + sw, bx - 19, by + 10 + sw, bx - 15, by + 1}, mane);
  // Saddle cloth.
  c.round_rect(bx - 7, by - 6, bx + 5, by + 1, 2, Hex(0x8C2A22));
  c.line(bx - 7, by + 1, bx + 5, by + 1, 1.2f, kGoldTrim);
}

}  // namespace

// Colours, headwear and beard come from the portrait number alone; weapon, mount, armour and build
// come mostly from the figures. A change in a general's figures therefore never changes his face
// or robe.
GeneralLook LookOf(int portrait, const GeneralStats& s) {
  // The same picks, in the same order, as the portraits make from their number.
  uint32_t h = static_cast<uint32_t>(portrait) * 2654435761u;
  // Steps a linear congruential generator and returns 0 to k - 1. The bits from 16 up are used
  // because the low bits of such a generator repeat after short cycles. Each call moves h on, so
  // adding, dropping or reordering a pick changes all the picks after it, and even an unwanted one
  // has to be made.
  auto pick = [&](int k) {
    h = h * 1103515245u + 12345u;
    return static_cast<int>((h >> 16) % static_cast<uint32_t>(k));
  };
  static const uint32_t skins[] = {0xF2CFA8, 0xE8BE94, 0xDAAA7E, 0xC9956A};
  static const uint32_t hairs[] = {0x1A1410, 0x2A1E16, 0x3A2A1E, 0x6A6A6A, 0xB0B0B0};
  static const uint32_t robes[] = {0x8C2A22, 0x2A4A8C, 0x2A6A3A, 0x5A3A7A, 0x8C6A22, 0x3A3A46};
  (void)pick(6);  // the portrait's backdrop
  GeneralLook g;
  g.portrait = portrait;
  // The argument of pick must not exceed the length of the table it indexes: 4 skins, 5 hairs, 6
  // robes.
  g.skin = Argb(skins[pick(4)]);
  g.hair = Argb(hairs[pick(5)]);
  g.robe = Argb(robes[pick(6)]);
  g.headwear = pick(4);
  g.beard = pick(3);
  g.robe_light = Tint(g.robe, 0.35f);
  g.trim = (portrait % 3 == 0) ? kGoldTrim : (portrait % 3 == 1) ? Hex(0xE8E0D0) : Hex(0x202020);
  // Weapon and mount by what the general is best at.
  const int best = std::max({s.foot, s.bow, s.horse});
  // The first match wins, so the order matters. Force 120, intel 70, foot 95, bow 60 and horse 80
  // fail the first four tests and pass the fifth: an odd portrait gets twin blades, an even one a
  // glaive. When bow and horse tie at 120, the bow is taken.
  if (s.intel >= s.force + 40) g.weapon = Weapon::Fan;
  else if (s.bow == best && s.bow >= 100) g.weapon = Weapon::Bow;
  else if (s.horse == best && s.horse >= 100) g.weapon = Weapon::Spear;
  else if (s.force >= 140) g.weapon = Weapon::Glaive;
  else if (s.force >= 110 && s.foot >= 90) g.weapon = (portrait % 2) ? Weapon::TwinBlades : Weapon::Glaive;
  else g.weapon = Weapon::Sword;
  // Decided apart from the weapon, so a general whose bow and horse tie for best at 110 or more
  // becomes a mounted archer. A fan bearer always goes on foot.
  g.mounted = s.horse == best && s.horse >= 110 && g.weapon != Weapon::Fan;
  g.armoured = s.force >= s.intel;
  // 80 hit points or fewer give 0.85, 140 give 1.025, and 200 or more give 1.2.
  g.build = std::clamp(0.85f + (s.hp - 80) / 120.0f * 0.35f, 0.85f, 1.2f);
  return g;
}

// The result is indexed by portrait number and has exactly that many entries; a portrait with no
// usable row keeps a default-made entry. The count must not be negative, since it is cast to a
// size.
std::vector<GeneralStats> StatsByPortrait(const std::string& generalTable, int portraits) {
  std::vector<GeneralStats> out(static_cast<size_t>(portraits));
  std::vector<bool> seen(static_cast<size_t>(portraits), false);
  for (const auto& row : TableRows(generalTable)) {
    // Column 22 is the last one read, so a row needs at least 23 cells; shorter rows are dropped.
    if (row.size() < 23) continue;
    const int p = std::atoi(row[2].c_str());
    // The first row naming a portrait wins and later ones are ignored. The range tests must stand
    // before seen[p], which they guard.
    if (p < 0 || p >= portraits || seen[p]) continue;
    seen[p] = true;
    GeneralStats& s = out[p];
    // atoi gives 0 for an empty or non-numeric cell, so such a cell counts as a figure of 0.
    s.hp = std::atoi(row[11].c_str());
    s.force = std::atoi(row[14].c_str());
    s.intel = std::atoi(row[16].c_str());
    s.foot = std::atoi(row[18].c_str());
    s.bow = std::atoi(row[20].c_str());
    s.horse = std::atoi(row[22].c_str());
  }
  return out;
}

// State 1 walks, 2 attacks and any other value stands. In an attack the frame indexes tables of
// eight, so it must be 0 to 7; otherwise it feeds only the phase. Parts are painted back to front,
// so moving a block changes what covers what.
Canvas GeneralFrame(const GeneralLook& g, int state, int frame, bool shadow, float scale) {
  Canvas out(static_cast<int>(kFigureW * scale), static_cast<int>(kFigureH * scale));
  Pen c{out, scale};
  // Eight frames make one full turn, so frame 7 leads smoothly back to frame 0; frame 2 is a
  // quarter turn.
  const float phase = frame / 8.0f * 2 * kPi;
  const float ax = kFigureAnchorX, ay = kFigureAnchorY;
  if (shadow) c.ellipse(ax, ay + 1, g.mounted ? 22 : 13 * g.build, g.mounted ? 5 : 4, Hex(0x000000, 0.35f));

  // Attack key frames: weapon angle, body lean and forward reach.
  static const float kSwing[8] = {-60, -115, -145, -35, 30, 38, 10, -40};
  // Forward reach of the spear hand in figure units: drawn back to -9 in frame 2, furthest out at
  // 13 in frame 4.
  static const float kThrust[8] = {0, -5, -9, 8, 13, 9, 4, 0};
  // Share of the full draw. It peaks in frame 3 and drops to 0 in frame 4, the frame in which the
  // loose arrow first appears; the two must change together.
  static const float kDraw[8] = {0.1f, 0.4f, 0.8f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const bool attacking = state == 2;
  const bool walking = state == 1;
  // The absolute sine lifts the walker twice per cycle, once for each step.
  const float bob = walking ? std::fabs(std::sin(phase)) * 1.6f : attacking ? 0 : std::sin(phase) * 0.6f;
  // Frames 0 to 2 lean back for the wind-up, 3 to 5 lean into the blow, and 6 and 7 stand upright
  // again.
  const float lean = attacking ? (frame >= 3 && frame <= 5 ? 3.0f : frame <= 2 ? -1.5f : 0) : walking ? 1.0f : 0;
  const float w = 6.0f * g.build;

  // The rest of the figure hangs on these two points, so the mounted case has to replace them
  // before anything but the shadow and the horse is drawn.
  Pt hip{ax, ay - 20}, shoulder{ax + lean, ay - 35 - bob};
  if (g.mounted) {
    // The horse also gallops during an attack. Its coat follows the portrait number and its mane
    // the rider's hair, so a general keeps the same horse in all his frames.
    DrawHorse(c, {ax - 2, ay - 16}, phase, walking || attacking, g.portrait % 4 == 0   ? Hex(0xE8E2D6)
                                                                : g.portrait % 4 == 1 ? Hex(0x2A2220)
                                                                : g.portrait % 4 == 2 ? Hex(0x8A5A32)
                                                                                      : Hex(0xA8703C),
              g.hair);
    hip = {ax - 3, ay - 25 - (walking ? std::sin(phase * 2) * 1.2f : 0)};
    shoulder = {ax - 2 + lean, hip.y - 14};
  }

  // Banner on the back.
  DrawBanner(c, {shoulder.x - w + 1, shoulder.y + 4}, phase * (walking ? 2.0f : 1.0f), g.robe_light, g.trim);

  // Legs (a rider's leg hangs along the horse).
  const Rgba trousers = Shade(g.robe, 0.45f), boots = Hex(0x2A1C14);
  if (g.mounted) {
    c.line(hip.x + 1, hip.y + 1, hip.x + 4, hip.y + 9, 3.2f, trousers);
    c.line(hip.x + 4, hip.y + 9, hip.x + 3, hip.y + 13, 3.0f, boots);
  } else {
    const float swing = walking ? std::sin(phase) * 7 : attacking ? (frame >= 3 && frame <= 5 ? 5 : 1) : 1.5f;
    // The feet go to opposite sides of the hip; the second leg is darker so that it reads as the
    // far one.
    const float legs[2] = {swing, -swing};
    for (int i = 0; i < 2; ++i) {
      const Rgba col = i ? Shade(trousers, 0.25f) : trousers;
      // A foot leaves the ground only while its own sine is positive. The half-turn offset between
      // the legs makes them lift in turn.
      const float fx = hip.x + legs[i], fy = ay - (walking ? std::max(0.0f, std::sin(phase + i * kPi)) * 2.5f : 0);
      const float kx = hip.x + legs[i] * 0.5f + 1.5f, ky = hip.y + 10;
      c.line(hip.x + (i ? -1.5f : 1.5f), hip.y, kx, ky, 3.6f * g.build, col);
      c.line(kx, ky, fx, fy - 2, 3.2f * g.build, col);
      c.round_rect(fx - 2.5f, fy - 4, fx + 4, fy + 0.5f, 1.2f, boots);
    }
  }

  // Back arm.
  const Pt backHand = Along(shoulder, 110 - (walking ? std::sin(phase) * 30 : 0), 11);
  c.line(shoulder.x - 2, shoulder.y + 2, backHand.x - 2, backHand.y, 3.0f, Shade(g.robe, 0.35f));

  // Body: a robe, longer and wider for scholars, with armour plates on fighters.
  const float skirt = g.armoured ? 8.0f : 12.0f;
  c.polygon({shoulder.x - w, shoulder.y, shoulder.x + w, shoulder.y, hip.x + w + 1.5f, hip.y + skirt * (g.mounted ? 0.3f : 1.0f),
             hip.x - w - 2.5f, hip.y + skirt * (g.mounted ? 0.3f : 1.0f)},
            g.robe);
  c.polygon({shoulder.x - 1.5f, shoulder.y, shoulder.x + 2.5f, shoulder.y, hip.x + 1, hip.y - 2}, g.robe_light);
  if (g.armoured) {
    c.round_rect(shoulder.x - w + 1, shoulder.y + 3, shoulder.x + w - 0.5f, hip.y - 2, 2.0f, Hex(0x6A6E78, 0.9f));
    // The seams stop 3 units above the hip, inside the plate. On foot with no bob the shoulder is
    // 15 above the hip, so two seams are drawn, at 6 and 9.2 below the shoulder.
    for (float y = shoulder.y + 6; y < hip.y - 3; y += 3.2f)
      c.line(shoulder.x - w + 2, y, shoulder.x + w - 1.5f, y, 0.8f, Hex(0x3A3E48));
    c.ellipse(shoulder.x + w - 1, shoulder.y + 2, 3.8f, 2.8f, Hex(0x8A8E98));
  }
  c.line(hip.x - w, hip.y - 1, hip.x + w + 1, hip.y - 1, 2.0f, g.trim);  // belt

  // Head.
  DrawHead(c, g, {shoulder.x + 1, shoulder.y - 8});

  // Front arm and weapon.
  float angle;
  // Each case below must set both hand and angle: the trail, the loose arrow, the weapon and the
  // front arm all read the hand.
  Pt hand;
  float drawBow = 0;
  switch (g.weapon) {
    case Weapon::Spear:
      // A spear is thrust, not swung: the angle stays at -8 through the attack and only the hand
      // moves.
      angle = attacking ? -8.0f : -70.0f + (walking ? std::sin(phase) * 4 : 0);
      hand = {shoulder.x + 7 + (attacking ? kThrust[frame] : 0), shoulder.y + 8};
      break;
    case Weapon::Bow:
      angle = attacking ? -8.0f : -60.0f;
      hand = attacking ? Pt{shoulder.x + 12, shoulder.y + 3} : Pt{shoulder.x + 7, shoulder.y + 11};
      drawBow = attacking ? kDraw[frame] : 0;
      break;
    case Weapon::Fan:
      angle = attacking ? kSwing[frame] * 0.8f - 20 : -50.0f + std::sin(phase) * 6;
      hand = Along(shoulder, attacking ? kSwing[frame] * 0.6f + 20 : 60, 9);
      break;
    case Weapon::Glaive:
      angle = attacking ? kSwing[frame] : -78.0f + (walking ? std::sin(phase) * 5 : 0);
      // The hand is placed 40 degrees clockwise of the shaft around the shoulder, so arm and
      // weapon turn together. In frame 2 the shaft is at -145 and the hand at -105.
      hand = attacking ? Along(shoulder, kSwing[frame] + 40, 10) : Pt{shoulder.x + 7, shoulder.y + 9};
      break;
    // Sword and twin blades share this pose, pointing down and forward at rest.
    default:
      angle = attacking ? kSwing[frame] : 55.0f + (walking ? std::sin(phase) * 10 : std::sin(phase) * 3);
      hand = attacking ? Along(shoulder, kSwing[frame] + 30, 10) : Pt{shoulder.x + 6, shoulder.y + 10};
      break;
  }
  // Slash trail at the blow.
  if (attacking && (frame == 3 || frame == 4) && g.weapon != Weapon::Bow && g.weapon != Weapon::Spear) {
    const float reach = g.weapon == Weapon::Glaive ? 40.0f : g.weapon == Weapon::Fan ? 16.0f : 24.0f;
    // The trail covers the arc travelled since the previous frame: -145 to -35 in frame 3, -35 to
    // 30 in frame 4. The frame test above also keeps frame - 1 a valid index. Ten short strokes
    // grow wider and more opaque towards the present angle, the widest being 4 units.
    const float a0 = kSwing[frame - 1], a1 = kSwing[frame];
    for (int i = 0; i < 10; ++i) {
      const float t0 = i / 10.0f, t1 = (i + 1) / 10.0f;
      const Pt p0 = Along(shoulder, a0 + (a1 - a0) * t0, reach), p1 = Along(shoulder, a0 + (a1 - a0) * t1, reach);
      c.line(p0.x, p0.y, p1.x, p1.y, 1.0f + 3.0f * t1, g.weapon == Weapon::Fan ? Hex(0x9AE0FF, 0.25f + 0.5f * t1)
                                                                               : Hex(0xFFFFFF, 0.2f + 0.6f * t1));
    }
    if (g.weapon == Weapon::Fan) c.glow(hand.x + 14, hand.y - 4, 14, Hex(0x9AE0FF, 0.8f));
  }
  if (attacking && g.weapon == Weapon::Spear && (frame == 3 || frame == 4)) {
    // 46 is just past the spear's own tip at 44, so the three speed lines end close behind the
    // point.
    const Pt tip = Along(hand, angle, 46);
    for (int i = 0; i < 3; ++i)
      c.line(tip.x - 18, tip.y - 3 + i * 3, tip.x - 4, tip.y - 3 + i * 3 + 0.5f, 1.0f, Hex(0xFFFFFF, 0.6f));
  }
  if (attacking && g.weapon == Weapon::Bow && frame >= 4 && frame <= 5) {
    // The arrow moves its own length of 14 each frame: its tail is 6 units ahead of the hand in
    // frame 4 and 20 in frame 5.
    const float x0 = hand.x + 6 + (frame - 4) * 14;
    c.line(x0, hand.y - 1, x0 + 14, hand.y - 3, 1.4f, Hex(0xD8C8A0));
    c.line(x0 - 8, hand.y, x0, hand.y - 1, 1.0f, Hex(0xFFFFFF, 0.5f));
  }
  // The weapon goes first, then the sleeve, then the hand, so that the fingers close over the
  // shaft.
  DrawWeapon(c, g.weapon, hand, angle, drawBow);
  c.line(shoulder.x + 2, shoulder.y + 2, hand.x, hand.y, 3.2f, g.robe);
  c.disc(hand.x, hand.y, 1.9f, g.skin);
  // Runs last because it rims whatever is already on the canvas, the shadow included.
  Outline(out, Hex(0x140C08, 0.85f));
  // A rim is one pixel wide at any scale and would look thin on a large figure. The second pass
  // takes the first rim as part of the figure and adds a fainter pixel around it.
  if (scale >= 1.5f) Outline(out, Hex(0x140C08, 0.6f));
  return out;
}

// The point x, y is on the ground under the figure and s scales all sizes, multiplied in by hand
// since no Pen is used. A negative step stands; steps 0 to 3 make one walking cycle. Attack runs
// from 0 at rest to 1 at the full strike or draw. Kind 0 carries a spear, 1 a bow and 2 rides with
// a lance.
void DrawSoldier(Canvas& c, float x, float y, int kind, int step, float attack, Rgba tunic, float s) {
  const bool walking = step >= 0;
  const float ph = walking ? step / 4.0f * 2 * kPi : 0;
  const Rgba skin = Hex(0xE0B48A), dark = Hex(0x2A1C14);
  c.ellipse(x, y + 0.5f * s, (kind == 2 ? 9 : 4.5f) * s, 1.6f * s, Hex(0x000000, 0.3f));
  float hipY = y - 6 * s;
  float bx = x;
  if (kind == 2) {
    // A small horse under the rider.
    const Rgba coat = Hex(0x7A4E2C);
    const float by = y - 6 * s + (walking ? std::sin(ph * 2) * 0.6f * s : 0);
    for (int i = 0; i < 4; ++i) {
      const float lx = x + (i < 2 ? -5.5f : 4.5f) * s + (i % 2) * 1.5f * s;
      // The upper end of each leg follows the bob, but the hoof ends at y, so the horse does not
      // float off the ground.
      const float sw = walking ? std::sin(ph + (i < 2 ? 0 : kPi) + (i % 2)) * 2.5f * s : 0;
      c.line(lx, by + 1 * s, lx + sw, y, 1.5f * s, i % 2 ? coat : Shade(coat, 0.3f));
    }
    c.ellipse(x, by, 7.5f * s, 3.4f * s, coat);
    c.polygon({x + 4 * s, by - 2 * s, x + 7 * s, by - 8 * s, x + 10.5f * s, by - 6.5f * s, x + 7 * s, by + 0.5f * s}, coat);
    c.line(x - 7 * s, by - 1 * s, x - 10 * s, by + 3 * s, 1.4f * s, dark);
    // Taken from the horse's moving height, so the rider rises and falls with it.
    hipY = by - 3 * s;
    bx = x - 1 * s;
  } else {
    const float sw = walking ? std::sin(ph) * 2.6f * s : 0.8f * s;
    c.line(x, hipY, x + sw, y, 1.8f * s, Shade(tunic, 0.5f));
    c.line(x, hipY, x - sw, y, 1.8f * s, Shade(tunic, 0.65f));
  }
  const float bob = walking ? std::fabs(std::sin(ph)) * 0.7f * s : 0;
  // Torso, head, helmet and weapon are all placed from this shoulder height, so the bob carries
  // them together while the feet stay down.
  const float sh = hipY - 6 * s - bob;
  c.polygon({bx - 2.6f * s, sh, bx + 2.6f * s, sh, bx + 3 * s, hipY + (kind == 2 ? 0 : 1.5f * s), bx - 3 * s,
             hipY + (kind == 2 ? 0 : 1.5f * s)},
            tunic);
  c.line(bx - 2.6f * s, hipY - 0.5f * s, bx + 2.8f * s, hipY - 0.5f * s, 0.9f * s, dark);
  c.disc(bx + 0.4f * s, sh - 2.6f * s, 2.3f * s, skin);
  // Helmet: a conical cap of lacquered leather.
  c.polygon({bx - 2.8f * s, sh - 2.6f * s, bx + 0.4f * s, sh - 6.4f * s, bx + 3.2f * s, sh - 2.6f * s}, Hex(0x3A3430));
  switch (kind) {
    case 0: {  // spear held upright, lowered to strike
      // The shaft sinks from -80, nearly upright, to -5, nearly level, while the hand moves 2
      // units forward.
      const float a = -80 + attack * 75;
      const Pt hand{bx + 2.5f * s + attack * 2 * s, sh + 2.5f * s};
      const Pt top = Along(hand, a, 12 * s), butt = Along(hand, a, -6 * s);
      c.line(butt.x, butt.y, top.x, top.y, 0.9f * s, kWoodPole);
      const Pt tip = Along(top, a, 3 * s);
      c.line(top.x, top.y, tip.x, tip.y, 1.6f * s, kSteel);
      c.disc(hand.x, hand.y, 0.9f * s, skin);
      break;
    }
    case 1: {  // bow in front
      const float cx = bx + 4 * s, cy = sh + 1.5f * s;
      // Six pieces of 0.37 radians run from -1.1 to 1.12, so the curve meets the string's ends at
      // -1.1 and 1.1. Changing the count or the step needs the string changed too.
      for (int i = 0; i < 6; ++i) {
        const float t0 = -1.1f + i * 0.37f, t1 = t0 + 0.37f;
        c.line(cx + std::cos(t0) * 4.5f * s, cy + std::sin(t0) * 5 * s, cx + std::cos(t1) * 4.5f * s, cy + std::sin(t1) * 5 * s,
               1.0f * s, Hex(0x6A3A18));
      }
      const float pull = attack * 3 * s;
      c.line(cx + std::cos(-1.1f) * 4.5f * s, cy + std::sin(-1.1f) * 5 * s, cx - pull, cy, 0.5f * s, Hex(0xE8E0C8));
      c.line(cx + std::cos(1.1f) * 4.5f * s, cy + std::sin(1.1f) * 5 * s, cx - pull, cy, 0.5f * s, Hex(0xE8E0C8));
      c.line(bx - 2.5f * s, sh + 1 * s, bx - 1.5f * s, sh - 4 * s, 1.2f * s, Hex(0x6A4424));  // quiver
      break;
    }
    default: {  // rider's lance, couched forward
      // Lowered from -40 to -5 at the full strike.
      const float a = -40 + attack * 35;
      const Pt hand{bx + 2.5f * s, sh + 2.5f * s};
      const Pt top = Along(hand, a, 11 * s), butt = Along(hand, a, -5 * s);
      c.line(butt.x, butt.y, top.x, top.y, 0.9f * s, kWoodPole);
      const Pt tip = Along(top, a, 3 * s);
      c.line(top.x, top.y, tip.x, tip.y, 1.5f * s, kSteel);
      c.disc(top.x - 1 * s, top.y + 1 * s, 1.0f * s, kTassel);
      break;
    }
  }
}

// Column 0 goes to the last column, so an off-centre anchor moves too: x becomes width - 1 - x.
Canvas Mirror(const Canvas& c) {
  Canvas out(c.width(), c.height());
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) out.at(c.width() - 1 - x, y) = c.at(x, y);
  return out;
}

void Outline(Canvas& c, Rgba ink) {
  const int w = c.width(), h = c.height();
  // Works from a copy of the alpha. Reading the canvas itself would let a freshly painted rim
  // pixel count as figure for the next one, and the rim would spread right and down across the
  // picture.
  std::vector<float> alpha(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = c.at(x, y).a;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float own = alpha[static_cast<size_t>(y) * w + x];
      if (own >= 0.99f) continue;
      float around = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Neighbours beyond the canvas are skipped, so a figure touching the edge gets no rim on
          // that side.
          if ((dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h)
            around = std::max(around, alpha[static_cast<size_t>(ny) * w + nx]);
        }
      // Only a pixel with a more opaque neighbour is painted, which leaves evenly transparent
      // areas alone.
      if (around <= own) continue;
      // Put the rim behind what is there.
      Rgba& p = c.at(x, y);
      Rgba rim = ink;
      // A soft edge gets a soft rim: ink at 0.85 beside a pixel of alpha 0.5 gives 0.425.
      rim.a = ink.a * around;
      // The usual "over" rule with the rim underneath: a pixel at 0.4 over a rim at 0.5 gives 0.4
      // + 0.5 * 0.6 = 0.7. Colours are stored without alpha multiplied in, hence the division by
      // the result.
      const float out = p.a + rim.a * (1 - p.a);
      if (out <= 0) continue;
      p.r = (p.r * p.a + rim.r * rim.a * (1 - p.a)) / out;
      p.g = (p.g * p.a + rim.g * rim.a * (1 - p.a)) / out;
      p.b = (p.b * p.a + rim.b * rim.a * (1 - p.a)) / out;
      p.a = out;
    }
}

// Averages the block of source pixels under each new pixel when shrinking, and repeats source
// pixels when enlarging. The factor must be above 0, because positions are divided by it.
Canvas Scaled(const Canvas& c, float f) {
  const int w = std::max(1, static_cast<int>(std::lround(c.width() * f)));
  const int h = std::max(1, static_cast<int>(std::lround(c.height() * f)));
  Canvas out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int x0 = static_cast<int>(x / f), y0 = static_cast<int>(y / f);
      // At factor 0.5, x = 2 covers source columns 4 and 5. At factor 2 the block would often be
      // empty, so it is held to at least one column: x = 3 reads column 1.
      const int x1 = std::max(x0 + 1, static_cast<int>((x + 1) / f)), y1 = std::max(y0 + 1, static_cast<int>((y + 1) / f));
      float a = 0, r = 0, g = 0, b = 0;
      int n = 0;
      // Rounding the size up can make the last block overhang: 3 columns at 0.5 become 2, and the
      // second would cover columns 2 and 3, so it is cut to column 2.
      for (int sy = y0; sy < std::min(y1, c.height()); ++sy)
        for (int sx = x0; sx < std::min(x1, c.width()); ++sx) {
          const Rgba& p = c.at(sx, sy);
          a += p.a;
          // Weighted by alpha so that the hidden colour of transparent pixels does not tint the
          // edges.
          r += p.r * p.a;
          g += p.g * p.a;
          b += p.b * p.a;
          ++n;
        }
      if (n == 0 || a <= 0) continue;
      // Colour is divided by the alpha sum but alpha by the pixel count: one opaque red pixel and
      // one empty one give pure red at alpha 0.5.
      out.at(x, y) = {r / a, g / a, b / a, a / n};
    }
  return out;
}

namespace {
// Premultiplied bilinear sample; outside the canvas is transparent.
Rgba Sample(const Canvas& c, float x, float y) {
  // Floor is needed because x and y can be negative here; a plain cast would turn -0.3 into 0
  // instead of -1 and make the weights wrong.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  float r = 0, g = 0, b = 0, a = 0;
  // Bit 0 of k picks the left or right column and bit 1 the upper or lower row.
  for (int k = 0; k < 4; ++k) {
    const int sx = x0 + (k & 1), sy = y0 + (k >> 1);
    if (sx < 0 || sy < 0 || sx >= c.width() || sy >= c.height()) continue;
    // The four weights add up to 1. A neighbour outside adds nothing, so the picture fades out at
    // its border.
    const float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
    const Rgba& p = c.at(sx, sy);
    r += p.r * p.a * wgt;
    g += p.g * p.a * wgt;
    b += p.b * p.a * wgt;
    a += p.a * wgt;
  }
  if (a <= 0.0001f) return {};
  return {r / a, g / a, b / a, a};
}
}  // namespace

// Goes through the new pixels and looks up where each came from, which is why the angle is
// negated; moving source pixels forward would leave holes. Positive angles turn clockwise around
// px, py, as in Along. The size stays the same, so parts turned past the border are cut off.
Canvas Rotated(const Canvas& c, float angleDeg, float px, float py) {
  Canvas out(c.width(), c.height());
  const float a = -angleDeg * kPi / 180.0f, ca = std::cos(a), sa = std::sin(a);
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      // Turns pixel centres rather than corners and takes the half pixel off again for Sample.
      // With angle 0 the lookup lands on x, y itself and the picture is unchanged.
      const float dx = x + 0.5f - px, dy = y + 0.5f - py;
      out.at(x, y) = Sample(c, px + dx * ca - dy * sa - 0.5f, py + dx * sa + dy * ca - 0.5f);
    }
  return out;
}

}  // namespace art
