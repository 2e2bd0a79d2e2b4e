// The cards' emblems: a main picture of what the card does and, for cards that share a picture, a
// small badge in the lower right (up, down, plus, barred, swapped and so on).
#include "content/art/card_faces.h"

#include <cmath>
#include <vector>

namespace art {

namespace {

// Shared opaque palette, since Hex leaves alpha at 1 unless told otherwise. 0xF2CF6B, for example,
// splits into 242, 207 and 107, which become about 0.95, 0.81 and 0.42.
const Rgba kGold = Hex(0xF2CF6B), kInk = Hex(0x1B1412), kPaper = Hex(0xF3E6C4), kSteel = Hex(0xDCE4EC),
           kWood = Hex(0xA8743E), kFire = Hex(0xFF6A24), kFlame = Hex(0xFFD25A), kWater = Hex(0x6AB8F0),
           kLeaf = Hex(0x6AC04A), kRed = Hex(0xE0402E), kCoin = Hex(0xF6C640), kStone = Hex(0xB8A890);

// The enum is unscoped, so its names share the namespace with the colours above: kFlame is already
// a colour, hence the motif is kFlameM. A new value needs a case in DrawMotif, because that switch
// has no default and would silently draw nothing.
enum Motif {
  kFeet, kDice, kPouch, kBanner, kBell, kCoins, kStar, kBroom, kGourd, kHammer, kSpear, kLock, kFlameM, kMountain,
  kHand, kCard, kSun, kScroll, kBubble, kSnow, kVial, kArrow, kSword, kHouse, kBolt, kMoon, kCastle, kPerson,
  kWall, kTablet, kCharm, kWaves, kScales, kFist, kEye, kDagger, kShield, kBow, kHorseshoe, kMine, kTree, kGear,
  kDrum, kRam, kNotes, kArrows, kNone
};
// Small signs drawn by DrawBadge. Unscoped like Motif, so a name must differ from the motifs and
// the colours too.
enum Badge { kNoBadge, kUp, kDown, kPlus, kBarred, kSwap, kRound, kFireBadge, kLockBadge, kHandBadge, kBoltBadge, kShieldBadge };

// One row of the card tables. The rows are filled by position, so the field order must stay motif,
// badge, second. CardFace picks its layout from `second`: kNone gives one large picture, another
// value gives two smaller ones.
struct Emblem {
  Motif motif;
  Badge badge;
  Motif second;  // a smaller picture beside the main one (kNone: none)
};

// Board cards 0-39.
const Emblem kBoardCards[40] = {
    {kFeet, kRound, kNone},      {kDice, kSwap, kNone},         {kPouch, kNoBadge, kStar},   {kBanner, kUp, kNone},
    {kBell, kNoBadge, kNone},    {kFeet, kBoltBadge, kNone},    {kCoins, kPlus, kNone},      {kStar, kNoBadge, kHouse},
    {kBroom, kNoBadge, kHouse},  {kGourd, kPlus, kNone},        {kHouse, kUp, kHammer},      {kSpear, kPlus, kNone},
    {kPerson, kLockBadge, kNone}, {kFlameM, kBarred, kNone},    {kMountain, kNoBadge, kArrow}, {kCard, kHandBadge, kNone},
    {kScroll, kFireBadge, kNone}, {kCoins, kHandBadge, kNone},  {kSun, kSwap, kNone},        {kScroll, kHandBadge, kHouse},
    {kBubble, kDown, kNone},     {kSnow, kNoBadge, kCoins},     {kVial, kNoBadge, kNone},    {kArrow, kNoBadge, kPerson},
    {kSword, kHandBadge, kNone}, {kHouse, kBarred, kNone},      {kBolt, kNoBadge, kHouse},   {kMoon, kNoBadge, kSword},
    {kScroll, kNoBadge, kBanner}, {kHouse, kFireBadge, kNone},  {kCastle, kSwap, kNone},     {kPerson, kNoBadge, kPerson},
    {kCoins, kUp, kTablet},      {kWall, kShieldBadge, kNone},  {kTablet, kNoBadge, kNone},  {kCharm, kNoBadge, kPerson},
    {kCharm, kNoBadge, kCastle}, {kWaves, kNoBadge, kArrow},    {kScales, kNoBadge, kCoins}, {kScales, kNoBadge, kSpear},
};

// War cards 0-38: 0-15 the duel's, 16-30 the field war's, 31-38 the siege's.
const Emblem kWarCards[39] = {
    {kWaves, kNoBadge, kSword},  {kFlameM, kUp, kNone},         {kGourd, kNoBadge, kNone},   {kPerson, kSwap, kNone},
    {kScroll, kLockBadge, kNone}, {kFist, kDown, kNone},        {kEye, kNoBadge, kNone},     {kSword, kBarred, kNone},
    {kSword, kSwap, kNone},      {kMoon, kSwap, kPerson},       {kFlameM, kHandBadge, kNone}, {kNotes, kNoBadge, kMoon},
    {kFlameM, kDown, kNone},     {kDagger, kNoBadge, kNone},    {kShield, kNoBadge, kSword}, {kFist, kLockBadge, kNone},
    {kSpear, kNoBadge, kMountain}, {kBow, kNoBadge, kMountain}, {kHorseshoe, kNoBadge, kMountain}, {kArrow, kNoBadge, kBanner},
    {kMine, kBarred, kNone},     {kVial, kPlus, kNone},         {kSpear, kBoltBadge, kNone}, {kBow, kBoltBadge, kNone},
    {kHorseshoe, kBoltBadge, kNone}, {kSpear, kShieldBadge, kNone}, {kBow, kShieldBadge, kNone}, {kHorseshoe, kShieldBadge, kNone},
    {kWaves, kNoBadge, kBow},    {kTree, kFireBadge, kNone},    {kWall, kNoBadge, kSpear},   {kGear, kUp, kNone},
    {kWall, kNoBadge, kHammer},  {kDrum, kNoBadge, kNone},      {kBanner, kPlus, kNone},     {kRam, kNoBadge, kWall},
    {kArrows, kNoBadge, kNone},  {kBanner, kNoBadge, kPerson},  {kGear, kBarred, kNone},
};

// Draws in a 32 x 32 design square: (x, y) of the design to the canvas through scale and origin.
struct Pen {
  // A reference, so the canvas must outlive the pen. It also lets the const methods below draw, as
  // constness of the pen does not reach the canvas.
  Canvas& c;
  // Canvas pixels per design unit, then the canvas position of the design's (0, 0). With s = 0.84
  // and origin (4, 3), design point (16, 16) lands at (17.44, 16.44), close to the middle of a 35
  // x 33 card.
  float s, ox, oy;
  float X(float x) const { return ox + x * s; }
  float Y(float y) const { return oy + y * s; }
  // Positions go through X and Y, while widths and radii are only multiplied by s; adding the
  // origin to a length would change its size.
  void line(float x0, float y0, float x1, float y1, float w, Rgba col) const {
    c.line(X(x0), Y(y0), X(x1), Y(y1), w * s, col);
  }
  void disc(float x, float y, float r, Rgba col) const { c.disc(X(x), Y(y), r * s, col); }
  void ring(float x, float y, float r, float w, Rgba col) const { c.ring(X(x), Y(y), r * s, w * s, col); }
  void ellipse(float x, float y, float rx, float ry, Rgba col) const { c.ellipse(X(x), Y(y), rx * s, ry * s, col); }
  void rect(float x0, float y0, float x1, float y1, Rgba col) const { c.fill_rect(X(x0), Y(y0), X(x1), Y(y1), col); }
  void round(float x0, float y0, float x1, float y1, float r, Rgba col) const {
    c.round_rect(X(x0), Y(y0), X(x1), Y(y1), r * s, col);
  }
  // Approximates an arc by 16 straight chords, each starting where the previous one ended. Angles
  // are in radians, and as y grows downward, a rising angle turns clockwise on the canvas.
  void arc(float x, float y, float r, float a0, float a1, float w, Rgba col) const {
    constexpr int kSteps = 16;
    for (int k = 0; k < kSteps; ++k) {
      // Start and end angle of chord k. From -1.4 to 1.4 a chord spans 0.175, so the first runs
      // from -1.4 to -1.225. The float factor comes first, so the division by kSteps is not an
      // integer one.
      const float u = a0 + (a1 - a0) * k / kSteps, v = a0 + (a1 - a0) * (k + 1) / kSteps;
      line(x + std::cos(u) * r, y + std::sin(u) * r, x + std::cos(v) * r, y + std::sin(v) * r, w, col);
    }
  }
  // Takes the list by value because it rewrites the coordinates in place before passing them on.
  // The list must hold x, y pairs: the loop touches xy[i + 1] for each even i.
  void poly(std::vector<float> xy, Rgba col) const {
    for (size_t i = 0; i < xy.size(); i += 2) {
      xy[i] = X(xy[i]);
      xy[i + 1] = Y(xy[i + 1]);
    }
    c.polygon(xy, col);
  }
};

// Paints one motif in the pen's 32 x 32 square. Shapes are laid down back to front, so reordering
// the calls within a case changes what covers what. kNone leaves the canvas untouched.
void DrawMotif(const Pen& p, Motif m) {
  switch (m) {
    case kFeet:
      for (int k = 0; k < 2; ++k) {
        // The two soles sit at (10, 20) and (21, 11), one a step ahead of the other; the three
        // toes follow 7.5 units above each centre.
        const float x = 10 + 11 * k, y = 20 - 9 * k;
        p.ellipse(x, y, 3.6f, 5.5f, kPaper);
        for (int t = 0; t < 3; ++t) p.disc(x - 2.5f + 2.5f * t, y - 7.5f, 1.2f, kPaper);
      }
      break;
    case kDice:
      p.round(6, 6, 26, 26, 4, kPaper);
      // The first element spells out std::pair, which fixes the type for the plain braces after
      // it. The pip with x equal to 16 is the centre one and turns red; the comparison is exact
      // because 16 has an exact float value.
      for (auto [x, y] : {std::pair{11.f, 11.f}, {21.f, 11.f}, {16.f, 16.f}, {11.f, 21.f}, {21.f, 21.f}})
        p.disc(x, y, 2, x == 16 ? kRed : kInk);
      break;
    case kPouch:
      p.poly({10, 9, 22, 9, 27, 24, 23, 28, 9, 28, 5, 24}, Hex(0xC84A8A));
      p.line(9, 10, 23, 10, 2.5f, kGold);
      p.poly({12, 9, 16, 4, 20, 9}, Hex(0xC84A8A));
      break;
    case kBanner:
      p.line(8, 4, 8, 29, 2.2f, kWood);
      p.poly({9, 5, 27, 8, 23, 13, 27, 18, 9, 18}, kRed);
      p.disc(15, 11, 2.5f, kGold);
      break;
    case kBell:
      p.poly({16, 4, 23, 9, 25, 22, 28, 25, 4, 25, 7, 22, 9, 9}, kCoin);
      p.line(6, 25, 26, 25, 2, Hex(0xB88A20));
      p.disc(16, 27.5f, 2.5f, Hex(0xB88A20));
      p.line(12, 12, 12, 21, 1.2f, Hex(0xFFF0B0));
      break;
    case kCoins:
      // Stacks from the bottom up, at y = 24, 19 and 14, so a higher coin overlaps the one below.
      // The bright face sits 1.2 above its dark ellipse, which leaves a dark rim showing
      // underneath.
      for (int k = 0; k < 3; ++k) {
        const float y = 24 - 5 * k;
        p.ellipse(16, y, 10, 4, Hex(0xB88A20));
        p.ellipse(16, y - 1.2f, 10, 4, kCoin);
      }
      p.rect(14.5f, 12.5f, 17.5f, 14.5f, Hex(0xB88A20));
      break;
    case kStar: {
      std::vector<float> xy;
      for (int k = 0; k < 10; ++k) {
        // Ten corners 36 degrees apart, starting straight up at -pi/2, with the radius alternating
        // between 12 for the tips and 5 for the notches. The first corner is (16, 5).
        const float a = -1.5708f + k * 0.6283f, r = k % 2 ? 5 : 12;
        xy.push_back(16 + std::cos(a) * r);
        xy.push_back(17 + std::sin(a) * r);
      }
      // The pen has no glow of its own, so the call goes to the canvas directly and must convert
      // position and radius itself. It comes before the polygon to stay behind it.
      p.c.glow(p.X(16), p.Y(17), 14 * p.s, Hex(0xFFE070, 0.5f));
      p.poly(xy, Hex(0xFFE45A));
      break;
    }
    case kBroom:
      p.line(25, 4, 13, 19, 2.4f, kWood);
      p.poly({13, 16, 17, 21, 10, 29, 3, 27}, Hex(0xD8B060));
      for (int k = 0; k < 3; ++k) p.line(11 - k * 2, 20 + k, 5 + k, 27, 0.8f, Hex(0x8A6A2A));
      break;
    case kGourd:
      p.disc(16, 22, 8, Hex(0xE0A040));
      p.disc(16, 11, 5.5f, Hex(0xE0A040));
      p.line(11, 16, 21, 16, 2, kRed);
      p.line(16, 6, 16, 3, 2, kLeaf);
      p.ellipse(19, 4, 3, 1.5f, kLeaf);
      break;
    case kHammer:
      p.line(9, 27, 20, 12, 2.6f, kWood);
      p.poly({14, 7, 22, 3, 28, 12, 20, 16}, kSteel);
      break;
    case kSpear:
      p.line(7, 28, 23, 9, 2, kWood);
      p.poly({21, 8, 28, 3, 26, 12}, kSteel);
      p.line(19, 13, 23, 15, 2, kRed);
      break;
    case kLock:
      // The ring is drawn before the body, whose top edge at y = 13 runs through the ring's centre
      // and hides its lower half, leaving a shackle.
      p.ring(16, 13, 6, 2.4f, kSteel);
      p.rect(7, 13, 25, 28, kCoin);
      p.disc(16, 19, 2, kInk);
      p.line(16, 20, 16, 24, 1.6f, kInk);
      break;
    case kFlameM:
      p.c.glow(p.X(16), p.Y(18), 13 * p.s, Hex(0xFF8A2A, 0.5f));
      p.poly({8, 28, 7, 17, 12, 20, 14, 6, 19, 15, 21, 10, 25, 19, 24, 28}, kFire);
      p.poly({12, 28, 14, 20, 16, 23, 18, 16, 21, 28}, kFlame);
      break;
    case kMountain:
      p.poly({2, 28, 12, 8, 19, 19, 22, 14, 30, 28}, Hex(0x8AA06A));
      // The cap shares the peak (12, 8), and its left corner lies exactly on the mountain's left
      // slope: from (2, 28) to (12, 8) the edge passes x = 9 at y = 14.
      p.poly({9, 14, 12, 8, 15, 14}, kPaper);
      break;
    case kHand:
      p.round(9, 14, 23, 28, 4, Hex(0xF0C8A0));
      // Fingers are 3 wide on a 3.5 step, leaving gaps of 0.5. The outer two start at y = 8, the
      // middle two at 5, and they reach down to 17, past the palm's top at 14, so no seam shows.
      for (int k = 0; k < 4; ++k) p.round(9.5f + 3.5f * k, 5 + (k == 0 || k == 3 ? 3 : 0), 12.5f + 3.5f * k, 17, 1.5f, Hex(0xF0C8A0));
      p.poly({22, 18, 28, 13, 29, 16, 23, 23}, Hex(0xF0C8A0));
      break;
    case kCard:
      p.round(5, 8, 19, 28, 2, Hex(0x5A7AC0));
      p.round(12, 4, 26, 24, 2, kPaper);
      p.disc(19, 14, 3.5f, kRed);
      break;
    case kSun:
      p.c.glow(p.X(16), p.Y(16), 14 * p.s, Hex(0xFFB040, 0.5f));
      // Eight rays 45 degrees apart, running from radius 8 to 13. The disc has radius 6.5, so a
      // gap remains between it and the rays.
      for (int k = 0; k < 8; ++k) {
        const float a = k * 0.7854f;
        p.line(16 + std::cos(a) * 8, 16 + std::sin(a) * 8, 16 + std::cos(a) * 13, 16 + std::sin(a) * 13, 1.8f, Hex(0xFFB040));
      }
      p.disc(16, 16, 6.5f, Hex(0xFF7A2A));
      break;
    case kScroll:
      p.rect(8, 6, 24, 26, kPaper);
      p.round(5, 4, 27, 8, 2, kWood);
      p.round(5, 24, 27, 28, 2, kWood);
      for (int k = 0; k < 3; ++k) p.line(11, 12 + 4 * k, 21, 12 + 4 * k, 1.2f, Hex(0x6A5A4A));
      break;
    case kBubble:
      p.ellipse(16, 13, 12, 8.5f, kPaper);
      p.poly({9, 18, 14, 20, 6, 27}, kPaper);
      for (int k = 0; k < 3; ++k) p.disc(11 + 5 * k, 13, 1.5f, kInk);
      break;
    case kSnow:
      // Three strokes through the centre, 60 degrees apart, make six arms.
      for (int k = 0; k < 3; ++k) {
        const float a = k * 1.0472f;
        const float dx = std::cos(a) * 12, dy = std::sin(a) * 12;
        p.line(16 - dx, 16 - dy, 16 + dx, 16 + dy, 2, Hex(0xE8F6FF));
        for (int e : {-1, 1}) {
          // Twigs branch off at 0.6 of the arm, 7.2 units from the centre. The sign e picks the
          // end of the stroke and also flips the twig's direction, so at both ends the twigs point
          // outward.
          const float ex = 16 + e * dx * 0.6f, ey = 16 + e * dy * 0.6f;
          p.line(ex, ey, ex + std::cos(a + 0.9f) * 4 * e, ey + std::sin(a + 0.9f) * 4 * e, 1.4f, Hex(0xE8F6FF));
          p.line(ex, ey, ex + std::cos(a - 0.9f) * 4 * e, ey + std::sin(a - 0.9f) * 4 * e, 1.4f, Hex(0xE8F6FF));
        }
      }
      break;
    case kVial:
      p.rect(13, 4, 19, 11, Hex(0xD8E8E0));
      p.disc(16, 20, 9, Hex(0x8AD85A));
      p.ring(16, 20, 9, 1.2f, Hex(0xE8FFF0));
      p.rect(12, 3, 20, 5, kWood);
      p.disc(13, 18, 1.8f, Hex(0xE8FFE0));
      break;
    case kArrow:
      p.line(5, 27, 22, 10, 2.2f, kWood);
      p.poly({18, 7, 28, 4, 25, 14}, kSteel);
      p.poly({5, 27, 4, 21, 8, 24}, kPaper);
      p.poly({5, 27, 11, 28, 8, 24}, kPaper);
      break;
    case kSword:
      p.poly({24, 4, 28, 4, 28, 8, 12, 22, 10, 20}, kSteel);
      p.line(8, 18, 14, 24, 2.4f, kGold);
      p.line(5, 27, 10, 22, 2.6f, Hex(0x6A3A1A));
      break;
    case kHouse:
      p.poly({3, 15, 16, 5, 29, 15}, kRed);
      p.rect(7, 15, 25, 28, kPaper);
      p.rect(14, 20, 18, 28, kWood);
      break;
    case kBolt:
      p.c.glow(p.X(16), p.Y(16), 13 * p.s, Hex(0xFFF080, 0.45f));
      p.poly({19, 2, 8, 18, 15, 18, 11, 30, 25, 12, 18, 12}, Hex(0xFFF07A));
      break;
    case kMoon:
    {
      // A crescent: the outer arc of one circle and the inner arc of a smaller one, back.
      std::vector<float> xy;
      for (int k = 0; k <= 20; ++k) {
        const float a = 0.35f + 4.3f * k / 20;
        xy.push_back(16 + std::cos(a) * 12);
        xy.push_back(16 + std::sin(a) * 12);
      }
      // Counts down so that the inner arc begins beside the end of the outer one: the outer stops
      // near (15.3, 4.0) and the inner starts near (14.6, 5.2). Running it forwards would make the
      // outline cross itself and spoil the even-odd fill.
      for (int k = 20; k >= 0; --k) {
        const float a = 0.6f + 3.6f * k / 20;
        xy.push_back(19 + std::cos(a) * 9);
        xy.push_back(13 + std::sin(a) * 9);
      }
      p.c.glow(p.X(14), p.Y(18), 12 * p.s, Hex(0xFFF0C0, 0.25f));
      p.poly(xy, Hex(0xFFE8A0));
      break;
    }
    case kCastle:
      p.rect(5, 12, 27, 28, kStone);
      for (int k = 0; k < 4; ++k) p.rect(5 + 6 * k, 8, 8.5f + 6 * k, 12, kStone);
      p.round(13, 18, 19, 28, 3, Hex(0x3A2A1A));
      break;
    case kPerson:
      p.disc(16, 9, 5, Hex(0xF0C8A0));
      p.poly({7, 28, 9, 17, 16, 14, 23, 17, 25, 28}, Hex(0x5A8AD0));
      p.poly({10, 6, 16, 2, 22, 6}, kInk);
      break;
    case kWall:
      p.rect(3, 9, 29, 28, Hex(0xA89078));
      for (int r = 0; r < 4; ++r) {
        p.line(3, 9 + 5 * r, 29, 9 + 5 * r, 0.9f, Hex(0x5A4A3A));
        for (int k = 0; k < 4; ++k) {
          // Odd rows shift by 3.5, half of the 7-unit brick, so the upright joints of neighbouring
          // rows do not line up.
          const float x = 5 + 7 * k + (r % 2 ? 3.5f : 0);
          p.line(x, 9 + 5 * r, x, 14 + 5 * r, 0.9f, Hex(0x5A4A3A));
        }
      }
      for (int k = 0; k < 5; ++k) p.rect(3 + 6 * k, 5, 6 + 6 * k, 9, Hex(0xA89078));
      break;
    case kTablet:
      p.round(9, 3, 23, 29, 3, kGold);
      p.round(11, 5, 21, 27, 2, Hex(0xB8862E));
      // Text also bypasses the pen, so the font size is scaled by hand; (10.5, 21) is the left end
      // of the baseline, not a corner of the character.
      p.c.text("令", p.X(10.5f), p.Y(21), "ukai", 11 * p.s, kInk);
      break;
    case kCharm:
      p.rect(9, 3, 23, 29, Hex(0xF0D86A));
      p.line(16, 6, 16, 26, 1.8f, kRed);
      p.line(11, 10, 21, 10, 1.6f, kRed);
      p.ring(16, 18, 4, 1.4f, kRed);
      p.line(12, 24, 20, 24, 1.4f, kRed);
      break;
    case kWaves:
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 8; ++k) {
          // Eight short strokes form one zigzag: even ones climb from y + 2.5 to y - 2.5 and odd
          // ones come back down, so each stroke starts where the one before it ended.
          const float x0 = 3 + 3.5f * k, x1 = x0 + 3.5f, y = 10 + 7 * r;
          p.line(x0, y + (k % 2 ? -2.5f : 2.5f), x1, y + (k % 2 ? 2.5f : -2.5f), 2, kWater);
        }
      break;
    case kScales:
      p.line(16, 5, 16, 27, 2, kGold);
      p.line(5, 9, 27, 9, 2, kGold);
      p.rect(10, 27, 22, 29, kGold);
      // One pass per pan, at x = 7 and x = 25: two cords spread by 4 units to either side, then
      // the tray they hang from the beam.
      for (float x : {7.f, 25.f}) {
        p.line(x, 9, x - 4, 19, 0.8f, kPaper);
        p.line(x, 9, x + 4, 19, 0.8f, kPaper);
        p.poly({x - 5, 19, x + 5, 19, x + 3, 22, x - 3, 22}, kGold);
      }
      break;
    case kFist:
      p.round(7, 10, 25, 27, 5, Hex(0xF0C8A0));
      for (int k = 0; k < 3; ++k) p.line(12 + 4.5f * k, 11, 12 + 4.5f * k, 18, 1, Hex(0xA07050));
      p.line(8, 19, 20, 19, 1.2f, Hex(0xA07050));
      p.rect(10, 26, 22, 30, Hex(0xB83A2E));
      break;
    case kEye:
      p.poly({2, 16, 9, 9, 16, 7, 23, 9, 30, 16, 23, 23, 16, 25, 9, 23}, kPaper);
      p.disc(16, 16, 6, kRed);
      p.disc(16, 16, 2.8f, kInk);
      for (int k = 0; k < 3; ++k) p.line(9 + 7 * k, 6, 7 + 8 * k, 2, 1.5f, kRed);
      break;
    case kDagger:
      p.c.glow(p.X(16), p.Y(16), 13 * p.s, Hex(0xC080FF, 0.35f));
      p.poly({16, 2, 19, 8, 18, 20, 14, 20, 13, 8}, kSteel);
      p.line(10, 20, 22, 20, 2.4f, kGold);
      p.line(16, 21, 16, 29, 3, Hex(0x5A2A6A));
      break;
    case kShield:
      p.poly({16, 3, 27, 7, 26, 18, 16, 29, 6, 18, 5, 7}, Hex(0x6A8AB0));
      p.poly({16, 6, 24, 9, 23, 17, 16, 26, 9, 17, 8, 9}, Hex(0x9AB8D8));
      p.line(16, 7, 16, 25, 1.5f, kGold);
      break;
    case kBow:
      p.arc(10, 16, 12, -1.4f, 1.4f, 2.4f, kWood);
      // The string joins the tips of the arc: at 1.4 radians, 12 * cos is about 2.0 and 12 * sin
      // about 11.8, giving x = 12 and y = 16 -/+ 11.8. Changing the arc's radius or angles means
      // moving these ends too.
      p.line(12, 4.2f, 12, 27.8f, 0.9f, kPaper);
      p.line(6, 16, 28, 16, 1.4f, kSteel);
      p.poly({28, 16, 24, 13.5f, 24, 18.5f}, kSteel);
      break;
    case kHorseshoe:
      // From pi to 2 pi with y downward is the upper half circle, from (7, 15) over (16, 6) to
      // (25, 15). The two straight legs carry on from those end points.
      p.arc(16, 15, 9, 3.1416f, 6.2832f, 3.5f, kSteel);
      p.line(7, 15, 7, 26, 3.5f, kSteel);
      p.line(25, 15, 25, 26, 3.5f, kSteel);
      for (auto [x, y] : {std::pair{7.f, 20.f}, {25.f, 20.f}, {10.f, 9.f}, {22.f, 9.f}}) p.disc(x, y, 0.9f, kInk);
      break;
    case kMine:
      p.disc(16, 19, 8, Hex(0x3A3A3A));
      p.ring(16, 19, 8, 1, Hex(0x8A8A8A));
      p.line(20, 12, 25, 6, 1.5f, kWood);
      p.disc(26, 5, 2.5f, kFlame);
      break;
    case kTree:
      p.rect(14.5f, 18, 17.5f, 29, kWood);
      p.poly({16, 2, 26, 20, 6, 20}, Hex(0x3A8A3A));
      p.poly({16, 6, 23, 15, 9, 15}, Hex(0x5AB04A));
      break;
    case kGear:
      // Teeth are thick strokes from radius 6 to 12; the disc of radius 9 drawn next covers their
      // inner ends, so 3 units stick out.
      for (int k = 0; k < 8; ++k) {
        const float a = k * 0.7854f;
        p.line(16 + std::cos(a) * 6, 16 + std::sin(a) * 6, 16 + std::cos(a) * 12, 16 + std::sin(a) * 12, 4, kStone);
      }
      p.disc(16, 16, 9, kStone);
      p.disc(16, 16, 3.5f, Hex(0x3A2A1A));
      break;
    case kDrum:
      p.rect(6, 11, 26, 25, kRed);
      // The two ellipses have the rectangle's half width of 10 and are centred on its top and
      // bottom edges, which turns the flat box into a cylinder.
      p.ellipse(16, 11, 10, 4, Hex(0xF0DEB0));
      p.ellipse(16, 25, 10, 3, Hex(0x8A2A1A));
      for (int k = 0; k < 4; ++k) p.disc(8 + 5.3f * k, 14, 0.9f, kGold);
      p.line(20, 9, 29, 2, 1.6f, kWood);
      break;
    case kRam:
      p.line(3, 22, 27, 12, 5, kWood);
      p.poly({25, 8, 31, 9, 30, 17, 27, 17}, kSteel);
      for (float x : {8.f, 19.f}) p.ring(x, 25, 3.5f, 1.5f, Hex(0x6A4A2A));
      break;
    case kNotes:
      for (int k = 0; k < 2; ++k) {
        const float x = 9 + 10 * k, y = 24 - 4 * k;
        p.ellipse(x, y, 3.5f, 2.6f, kPaper);
        p.line(x + 3, y, x + 3, y - 15, 1.5f, kPaper);
      }
      // The beam joins the tops of the stems: heads at (9, 24) and (19, 20) put their stems at x =
      // 12 and 22, ending 15 units higher at y = 9 and 5.
      p.line(12, 9, 22, 5, 3, kPaper);
      break;
    case kArrows:
      for (int k = 0; k < 3; ++k) {
        // Shifts the arrows by -6, 0 and 6. It has to be a float: an int variable inside the
        // braces of poly's float list would be a narrowing conversion and not compile.
        const float d = 6 * k - 6;
        p.line(5 + d, 27, 23 + d, 9, 1.5f, kWood);
        p.poly({23 + d, 6, 27 + d, 5, 26 + d, 10}, kSteel);
      }
      break;
    case kNone:
      break;
  }
}

// Unlike the motifs, the badge takes its centre and radius in canvas pixels and builds its own pen
// from them.
void DrawBadge(Canvas& c, float x, float y, float r, Badge b) {
  // Must come before the disc and ring below, which would otherwise leave an empty badge on the
  // card.
  if (b == kNoBadge) return;
  // With centre (28, 26) and r = 6 the scale is 1 and the origin (22, 20), so design point (6, 6)
  // falls back on the centre.
  const Pen p{c, r / 6.0f, x - r, y - r};  // a 12 x 12 square around (x, y)
  const bool bright = b == kUp || b == kPlus || b == kRound;
  // The ground colour groups the signs: green for up, plus and round, red for down and barred,
  // dark blue-grey for the rest.
  p.disc(6, 6, 6, bright ? Hex(0x2A7A3A) : b == kDown || b == kBarred ? Hex(0x8A1A12) : Hex(0x2A2A3A));
  p.ring(6, 6, 5.5f, 0.9f, kGold);
  const Rgba ink = Hex(0xFFFFFF);
  switch (b) {
    case kUp: p.poly({6, 2, 10, 7, 7.3f, 7, 7.3f, 10, 4.7f, 10, 4.7f, 7, 2, 7}, ink); break;
    // The up arrow mirrored about the middle: each y becomes 12 - y, so the tip moves from 2 to
    // 10.
    case kDown: p.poly({6, 10, 10, 5, 7.3f, 5, 7.3f, 2, 4.7f, 2, 4.7f, 5, 2, 5}, ink); break;
    case kPlus:
      p.rect(5, 2.5f, 7, 9.5f, ink);
      p.rect(2.5f, 5, 9.5f, 7, ink);
      break;
    case kBarred:
      p.line(3, 3, 9, 9, 1.8f, ink);
      p.line(9, 3, 3, 9, 1.8f, ink);
      break;
    case kSwap:
      p.line(3, 4.5f, 8, 4.5f, 1.2f, ink);
      p.poly({8, 2.5f, 10.5f, 4.5f, 8, 6.5f}, ink);
      // The lower arrow is the upper one turned half round the centre, (x, y) becoming (12 - x, 12
      // - y).
      p.line(4, 7.5f, 9, 7.5f, 1.2f, ink);
      p.poly({4, 5.5f, 1.5f, 7.5f, 4, 9.5f}, ink);
      break;
    case kRound: p.ring(6, 6, 3, 1.3f, ink); p.poly({7.5f, 1.5f, 10, 3.5f, 7, 4.5f}, ink); break;
    case kFireBadge: p.poly({3, 10, 3.5f, 5, 5.5f, 6.5f, 6, 2, 8.5f, 6, 9, 10}, kFlame); break;
    case kLockBadge:
      p.ring(6, 5, 2.2f, 1, ink);
      p.rect(3, 5.5f, 9, 10, kCoin);
      break;
    case kHandBadge:
      p.round(3.5f, 5, 8.5f, 10, 1.2f, Hex(0xF0C8A0));
      for (int k = 0; k < 3; ++k) p.rect(3.7f + 1.7f * k, 2, 5 + 1.7f * k, 6, Hex(0xF0C8A0));
      break;
    case kBoltBadge: p.poly({7, 1.5f, 3, 7, 5.5f, 7, 4.5f, 10.5f, 9, 5, 6.5f, 5}, Hex(0xFFF07A)); break;
    case kShieldBadge: p.poly({6, 2, 9.5f, 3.5f, 9, 7, 6, 10, 3, 7, 2.5f, 3.5f}, Hex(0x9AB8D8)); break;
    case kNoBadge: break;
  }
}

// Looks a card up without failing: a number outside the table yields the blank emblem, and the
// card then shows just its ground and frame. A group other than 0 reads the war table. The bounds
// 40 and 39 must follow the table sizes.
const Emblem& EmblemOf(int group, int card) {
  // Static because the function returns a reference, which has to stay valid after the call.
  static const Emblem kBlank{kNone, kNoBadge, kNone};
  if (group == 0) return card >= 0 && card < 40 ? kBoardCards[card] : kBlank;
  return card >= 0 && card < 39 ? kWarCards[card] : kBlank;
}

// The card's ground: board cards on deep blue, war cards on lacquer red, each a little lighter or
// darker by its number so neighbours in a hand differ; war cards' grounds shade by battle (duel,
// field war, siege).
Rgba Ground(int group, int card) {
  // The remainder runs from 0 to 4, so the mix goes in steps of 0.2 up to 0.8; card 7 gives 2 / 5
  // = 0.4. Dividing by a float keeps the fraction.
  if (group == 0) return Mix(Hex(0x1E3A6A), Hex(0x2A5A6A), (card % 5) / 5.0f);
  // The limits 16 and 31 repeat the ranges of kWarCards, so regrouping that table means changing
  // them here as well.
  if (card < 16) return Mix(Hex(0x6A1E1E), Hex(0x7A2A3A), (card % 4) / 4.0f);
  if (card < 31) return Mix(Hex(0x5A3A14), Hex(0x6A4A1A), (card % 4) / 4.0f);
  return Mix(Hex(0x3A2A3A), Hex(0x4A3048), (card % 4) / 4.0f);
}

}  // namespace

// Builds the face from back to front: ground, glow, one or two motifs, badge, frame. Measurements
// are for a 35 x 33 card and multiplied by s.
Canvas CardFace(int group, int card, float s) {
  const float w = 35 * s, h = 33 * s;
  // Adding 0.5 before the cast rounds to the nearest pixel: at s = 1.5 the card is 52.5 x 49.5 and
  // the canvas 53 x 50. The shapes go on using the unrounded w and h.
  Canvas c(static_cast<int>(w + 0.5f), static_cast<int>(h + 0.5f));
  const Rgba ground = Ground(group, card);
  // The canvas starts fully transparent, so the area outside the rounded corners stays
  // see-through.
  c.round_rect(0, 0, w, h, 4 * s, ground);
  c.glow(w / 2, h / 2, 16 * s, Mix(ground, Hex(0xFFFFFF), 0.25f));
  const Emblem& e = EmblemOf(group, card);
  if (e.second == kNone) {
    // A lone motif covers 32 * 0.84 = 26.9 units, from 4 to 30.9 across and 3 to 29.9 down, which
    // centres it on the card.
    DrawMotif(Pen{c, 0.84f * s, 4 * s, 3 * s}, e.motif);
  } else {
    // Two pictures: the main one large at the upper left, the second smaller at the lower right.
    DrawMotif(Pen{c, 0.66f * s, 2 * s, 2 * s}, e.motif);
    // Covers 17 to 33 across and 15 to 31 down, while the main picture reaches about 23 both ways.
    // They overlap, and being drawn later puts this one on top.
    DrawMotif(Pen{c, 0.5f * s, 17 * s, 15 * s}, e.second);
  }
  // Spans 22 to 34 across and 20 to 32 down, so on cards with both a badge and a second picture it
  // covers part of that picture.
  DrawBadge(c, 28 * s, 26 * s, 6 * s, e.badge);
  // Last, so that the border lies over whatever reaches the card's edge.
  c.round_frame(0, 0, w, h, 4 * s, 1.5f * s, group == 0 ? Hex(0xA8C8F0) : kGold);
  return c;
}

// Takes the finished face, darkens it inside the border, then writes the name and draws a brighter
// frame.
Canvas NamedCardFace(int group, int card, const std::string& name, float s) {
  Canvas c = CardFace(group, card, s);
  const float w = 35 * s, h = 33 * s;
  // The picture is dimmed behind the name so the name reads on any emblem.
  c.round_rect(1.5f * s, 1.5f * s, w - 1.5f * s, h - 1.5f * s, 3 * s, Hex(0x000000, 0.45f));
  // Decoded first because the layout depends on the number of characters, not bytes; a Chinese
  // character takes several bytes in UTF-8.
  const std::vector<uint32_t> cps = Utf8Codepoints(name);
  // Turns up to n characters, starting at `from`, back into UTF-8; it stops at the end of the name
  // when fewer are left.
  auto sub = [&](size_t from, size_t n) {
    std::string out;
    for (size_t i = from; i < from + n && i < cps.size(); ++i) {
      const uint32_t cp = cps[i];
      if (cp < 0x80) out += static_cast<char>(cp);
      else if (cp < 0x800) out += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
      else
        out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                static_cast<char>(0x80 | (cp & 0x3F))};
    }
    return out;
  };
  const Rgba fill = Hex(0xFFF4C8);
  // Measures with the same font and size it draws with, then starts half that width left of the
  // middle; a mismatch between the two calls would push the name off centre.
  auto centred = [&](const std::string& t, float baseline, float size) {
    c.outlined_text(t, w / 2 - c.text_width(t, "zenhei", size) / 2, baseline, "zenhei", size, fill, kInk, 1.2f * s);
  };
  if (cps.size() >= 4) {
    centred(sub(0, 2), 15 * s, 13 * s);
    // The second line takes whatever follows the first two characters, so a five-character name
    // splits into two and three.
    centred(sub(2, cps.size() - 2), 29 * s, 13 * s);
  } else if (cps.size() == 3) {
    // Smaller than the other cases so that one line fits: three full-width characters at size 11
    // take about 33 of the 35 units.
    centred(sub(0, 3), 21 * s, 11 * s);
  } else {
    // One or two characters, at most about 28 units wide at size 14. An empty name also ends up
    // here, and the dimming and bright frame still apply.
    centred(name, 22 * s, 14 * s);
  }
  // Same outline and width as the frame from CardFace, so it covers that one, for both groups
  // alike.
  c.round_frame(0, 0, w, h, 4 * s, 1.5f * s, Hex(0xFFF0B0));
  return c;
}

}  // namespace art
