// The item icons the stores and the lobby share, drawn in code.
#include "content/art/item_icons.h"

#include "content/art/card_faces.h"

#include <cstdio>
#include <string>

namespace art {

namespace {

// Paints item pictures as vector shapes on a new canvas and returns it, so nothing carries over
// between calls and they may come in any order. Weapons and traps are laid out on a 40-unit grid
// and blueprints on a 24-unit one; a factor s turns grid units into pixels. Ground and frame go
// down first and the motif over them, with remainders of the item's index choosing shape and
// colour. Stratagem cards skip all this and are passed on to the card face code.
const Rgba kGold = Hex(0xF2CF6B), kInk = Hex(0x1B1412), kPaper = Hex(0xF3E6C4);

// An item's number in the top left corner of its large picture.
void NumberTag(Canvas& c, int n) {
  // Twelve bytes hold the longest 32-bit int, "-2147483648", with its terminating zero.
  char tag[12];
  std::snprintf(tag, sizeof tag, "%d", n);
  // Position and type size are plain pixels, not scaled, so the callers leave the tag off small
  // icons.
  c.outlined_text(tag, 3, 12, "zenhei", 10, Hex(0xFFFFFF), kInk, 1.5f);
}

// Eight tints against six shapes: a pairing of shape and tint comes back only after 24 indices, so
// weapons 1 and 25 share both. Indices must not be negative, or the remainder would reach before
// the table.
const uint32_t kTints[8] = {0xB8442E, 0x3A78B0, 0x5E9A3A, 0xC08A2E, 0x7A4AA8, 0x2E9A8A, 0xA83A6A, 0x8A8A8A};

}  // namespace

// Weapon w drawn into a square of `size`: blades, polearms, bows and so on by w mod 6.
Canvas WeaponIcon(int w, int size) {
  Canvas c(size, size);
  const float s = size / 40.0f;
  const Rgba tint = Hex(kTints[w % 8]);
  // The lobby draws weapons 0 to 41, so this marks the last six, one of each shape.
  const bool rare = w >= 36;
  c.round_rect(0, 0, size, size, 5 * s, Mix(tint, Hex(0x000000), 0.55f));
  c.round_frame(0, 0, size, size, 5 * s, 1.2f, rare ? kGold : Mix(tint, Hex(0xFFFFFF), 0.3f));
  // Drawn before the switch so that the glow lies behind the weapon.
  if (rare) c.glow(20 * s, 20 * s, 18 * s, Hex(0xFFE070, 0.45f));
  const Rgba steel = Hex(0xE6EEF4), wood = Hex(0x9A6A3A);
  switch (w % 6) {
    case 0:  // sword
      c.line(10 * s, 31 * s, 30 * s, 8 * s, 3.2f * s, steel);
      c.line(8 * s, 25 * s, 16 * s, 33 * s, 2.2f * s, kGold);
      c.line(6 * s, 35 * s, 11 * s, 30 * s, 2.6f * s, wood);
      break;
    case 1:  // spear
      c.line(8 * s, 34 * s, 28 * s, 10 * s, 2 * s, wood);
      c.polygon({26 * s, 6 * s, 34 * s, 5 * s, 32 * s, 14 * s}, steel);
      break;
    case 2:  // bow
      c.ring(14 * s, 20 * s, 14 * s, 2.4f * s, wood);
      c.fill_rect(0, 0, 12 * s, 40 * s, Hex(0, 0));
      // The string is the ring's upright diameter: centre 20 and radius 14 give 6 to 34.
      c.line(14 * s, 6 * s, 14 * s, 34 * s, 1 * s, steel);
      c.line(10 * s, 20 * s, 34 * s, 20 * s, 1.4f * s, steel);
      break;
    case 3:  // axe
      c.line(12 * s, 34 * s, 24 * s, 8 * s, 2.4f * s, wood);
      c.polygon({20 * s, 6 * s, 34 * s, 10 * s, 30 * s, 22 * s, 21 * s, 16 * s}, steel);
      break;
    case 4:  // halberd
      c.line(20 * s, 36 * s, 20 * s, 6 * s, 2.2f * s, wood);
      c.polygon({20 * s, 3 * s, 24 * s, 10 * s, 16 * s, 10 * s}, steel);
      c.ellipse(26 * s, 14 * s, 6 * s, 5 * s, steel);
      break;
    default:  // fan
      c.polygon({20 * s, 34 * s, 6 * s, 12 * s, 20 * s, 6 * s, 34 * s, 12 * s}, kPaper);
      // Five ribs spread from the handle at (20, 34) to x = 8, 14, 20, 26 and 32.
      for (int k = 0; k < 5; ++k) c.line(20 * s, 34 * s, (8 + 6 * k) * s, 10 * s, 0.8f * s, Hex(0x8A6A3A));
      break;
  }
  // The lobby's 28-pixel list icons stay unnumbered and its 38-pixel pictures get the tag. Indices
  // start at 0, the printed numbers at 1.
  if (size >= 32) NumberTag(c, w + 1);
  return c;
}

// A stratagem card icon (35 x 33 at scale 1): the card's own face.
Canvas CardIcon(int group, int card, float s) { return CardFace(group, card, s); }

// A blueprint (24 x 24): blue paper with a building outline whose shape follows the kind.
Canvas BlueprintIcon(int b, int size) {
  Canvas c(size, size);
  const float s = size / 24.0f;
  c.round_rect(0, 0, 24 * s, 24 * s, 3 * s, Hex(0x1E4E8C));
  c.round_frame(0, 0, 24 * s, 24 * s, 3 * s, 1 * s, Hex(0xCFE4FF));
  const Rgba ink = Hex(0xE8F2FF);
  // Wall height by b mod 4: 6, 8.5, 11 or 13.5 units above the ground line at y = 19. Blueprint 5
  // gets 8.5, so its walls end at 10.5 and its roof, 5 + 5 mod 3 = 7 higher, peaks at 3.5.
  const float h = 6 + (b % 4) * 2.5f;
  c.line(4 * s, 19 * s, 20 * s, 19 * s, 1.2f * s, ink);
  c.line(6 * s, 19 * s, 6 * s, (19 - h) * s, 1.2f * s, ink);
  c.line(18 * s, 19 * s, 18 * s, (19 - h) * s, 1.2f * s, ink);
  c.polygon({3 * s, (19 - h) * s, 21 * s, (19 - h) * s, 12 * s, (19 - h - 5 - (b % 3)) * s}, Hex(0xE8F2FF, 0.9f));
  if (b % 2) c.fill_rect(10 * s, 14 * s, 14 * s, 19 * s, Hex(0x1E4E8C));
  // None to four dots along the top edge. Together with the wall and roof remainders they tell any
  // 60 consecutive blueprints apart.
  for (int k = 0; k < b % 5; ++k) c.disc((3 + 4.5f * k) * s, 3 * s, 1.1f * s, Hex(0xFFE070));
  return c;
}

Canvas TrapIcon(int t, int size) {
  Canvas c(size, size);
  const float s = size / 40.0f;
  // With 24 traps, as the lobby draws, no two share both shape and tint.
  const Rgba tint = Hex(kTints[(t + 3) % 8]);
  c.round_rect(0, 0, size, size, 5 * s, Mix(Hex(0x2A2018), tint, 0.25f));
  c.round_frame(0, 0, size, size, 5 * s, 1.2f * s, t >= 18 ? kGold : Mix(tint, Hex(0xFFFFFF), 0.3f));
  const Rgba earth = Hex(0x6A4A2A), steel = Hex(0xD8E0E8), rope = Hex(0xC8A870);
  switch (t % 6) {
    case 0:  // pit
      c.ellipse(20 * s, 26 * s, 14 * s, 6 * s, Hex(0x0A0604));
      c.ring(20 * s, 26 * s, 14 * s, 1.5f * s, earth);
      // Slats start at x = 11, 17, 23 and 29 and lean 2 units right, ending at y = 25 inside the
      // pit's mouth, so they must follow the ellipse.
      for (int k = 0; k < 4; ++k) c.line((11 + 6 * k) * s, 13 * s, (13 + 6 * k) * s, 25 * s, 1.4f * s, Hex(0x9A7A4A));
      break;
    case 1:  // spikes
      c.fill_rect(5 * s, 28 * s, 35 * s, 33 * s, earth);
      for (int k = 0; k < 5; ++k) c.polygon({(6 + 6 * k) * s, 28 * s, (9 + 6 * k) * s, 12 * s, (12 + 6 * k) * s, 28 * s}, steel);
      break;
    case 2:  // net
      // One upright and one level rope per pass, at 6, 13, 20, 27 and 34.
      for (int k = 0; k < 5; ++k) {
        c.line((6 + 7 * k) * s, 6 * s, (6 + 7 * k) * s, 34 * s, 1 * s, rope);
        c.line(6 * s, (6 + 7 * k) * s, 34 * s, (6 + 7 * k) * s, 1 * s, rope);
      }
      break;
    case 3:  // fire
      c.glow(20 * s, 24 * s, 16 * s, Hex(0xFF8A2A, 0.6f));
      c.polygon({12 * s, 32 * s, 14 * s, 18 * s, 19 * s, 24 * s, 21 * s, 8 * s, 26 * s, 20 * s, 28 * s, 32 * s}, Hex(0xFF5A1E));
      c.polygon({16 * s, 32 * s, 20 * s, 20 * s, 24 * s, 32 * s}, Hex(0xFFD05A));
      break;
    case 4:  // rolling stones
      c.disc(14 * s, 24 * s, 8 * s, Hex(0x8A8478));
      c.disc(26 * s, 18 * s, 7 * s, Hex(0x9A9488));
      c.disc(27 * s, 30 * s, 5 * s, Hex(0x7A7468));
      break;
    default:  // caltrops and a tripwire
      c.line(4 * s, 20 * s, 36 * s, 20 * s, 1 * s, rope);
      for (int k = 0; k < 3; ++k) {
        // Caltrops stand at x = 10, 20 and 30, the middle one 4 units higher; two crossed strokes
        // make each.
        const float x = (10 + 10 * k) * s, y = (28 - 4 * (k % 2)) * s;
        c.line(x - 4 * s, y + 3 * s, x + 4 * s, y - 3 * s, 1.6f * s, steel);
        c.line(x - 4 * s, y - 3 * s, x + 4 * s, y + 3 * s, 1.6f * s, steel);
      }
      break;
  }
  if (size >= 32) NumberTag(c, t + 1);
  return c;
}

}  // namespace art
