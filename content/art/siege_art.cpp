// Draws the pictures of the siege: the field before and after the wall falls ("citywarpics\ground",
// "ground2"), the panel ("back"), the masters' banners ("masterleft", "masterright"), the lane boxes
// ("smallinter"), the counters ("citydigits"), the talk bubbles ("talkframe"), missiles ("trapitems"),
// smoke ("rocksmoke"), the wall's flames ("wallflame"), the charge effects ("fieldwareffect2"-"4"),
// the soldier blocks ("soldier0"-"2"), the lane traps ("trap00"-"trap23") and every general's
// figure ("warman\man000"-"man174").
// Usage: siege_art GAME_DIR TEXT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "content/art/battle_pieces.h"
#include "content/art/canvas.h"
#include "content/art/war_figures.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Mix;
using art::Rgba;

namespace {

// main passes the addresses of both strings to art::RunBattleArt. Save reads GameDir for each set
// it writes, and Generals reads TextDir to find the generals' table, so both must be filled in
// before a part runs.
std::string GameDir, TextDir;
constexpr float kPi = 3.14159265f;
// One figure set is written for each portrait, man000 to man174, and the same number is handed to
// art::StatsByPortrait, so the table and the loop in Generals have to agree on it.
constexpr int kPortraits = 175;


// A point on the screen in pixels, with y growing downward. Iso returns it for a point on the
// field's ground, so height above the ground is taken off y afterwards, as in a.y - h.
struct P {
  float x, y;
};
// The siege grid's projection: cell (column, row) to the screen.
P Iso(float col, float row) { return {20 * (col - row) + 300, 10 * (col + row) + 90}; }

// Mixes toward black of the same alpha, so a translucent colour stays as translucent as it was
// while it darkens. With t = 0 the colour is unchanged.
Rgba Shade(Rgba c, float t) { return Mix(c, Hex(0x000000, c.a), t); }

void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }

// ---- the field -------------------------------------------------------------------------------

constexpr float kWallCol = 7.5f;  // the attackers stop at column 8, right in front of it
// Measured in columns, not pixels. The wall stands on columns 6.9 to 7.5, and Field lays the
// city's flagstones wherever the column is below 6.9.
constexpr float kWallDepth = 0.6f;

// A face of a box standing on the field along a constant column (front faces, looking at the
// attackers) from row r0 to r1, `height(row)` pixels tall, coloured per pixel from (run, height).
void ColumnFace(Canvas& c, float col, float r0, float r1, const std::function<float(float)>& height,
                const std::function<Rgba(float, float)>& colour) {
  // A larger row lies further left on the screen, so r1 gives the smaller x when r0 < r1. The min
  // and max put the two ends in order before the scan from left to right.
  const P a = Iso(col, r0), b = Iso(col, r1);
  const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))), x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
  for (int x = std::max(0, x0); x <= std::min(c.width() - 1, x1); ++x) {
    // Iso solved for the row, taken at the pixel's centre. With col = 7.5 and x = 300 this gives
    // 7.5 - 0.025 = 7.475.
    const float row = col - (x + 0.5f - 300) / 20.0f;
    // The pixel range was rounded outward, so the outermost columns of pixels may fall just
    // outside the face and have to be dropped here.
    if (row < r0 || row > r1) continue;
    // The ground line under this pixel column, the y of Iso. Height is asked for per pixel column,
    // which is what lets a broken wall have a ragged top.
    const float base = 10 * (col + row) + 90, h = height(row);
    // Both loops are clipped to the canvas because the wall runs over rows -8 to 24 and leaves the
    // picture at both ends.
    for (int y = std::max(0, static_cast<int>(base - h)); y <= std::min(c.height() - 1, static_cast<int>(base)); ++y) {
      const float up = base - (y + 0.5f);
      if (up < 0 || up > h) continue;
      // One cell's edge is 20 pixels across and 10 down, so its length is sqrt(500) = 22.36.
      // Multiplying the row by that gives the run in pixels, and stones keep their size along the
      // wall. The alpha falls below 1 in the last half pixel at the foot and the top: up = 0.1
      // gives 0.6, which softens the edges.
      c.blend(x, y, colour(row * 22.36f, up), std::min(1.0f, std::min(up + 0.5f, h - up + 0.5f)));
    }
  }
}
// The same along a constant row (the faces turned toward the lower left).
void RowFace(Canvas& c, float row, float c0, float c1, float height, const std::function<Rgba(float, float)>& colour) {
  // Along a constant row x grows with the column, so c0 is the left end and no sorting is needed.
  // The caller must pass c0 <= c1, or nothing is drawn.
  const P a = Iso(c0, row), b = Iso(c1, row);
  for (int x = std::max(0, static_cast<int>(std::floor(a.x))); x <= std::min(c.width() - 1, static_cast<int>(b.x)); ++x) {
    // Iso solved for the column this time, again at the pixel's centre.
    const float col = (x + 0.5f - 300) / 20.0f + row;
    if (col < c0 || col > c1) continue;
    const float base = 10 * (col + row) + 90;
    for (int y = std::max(0, static_cast<int>(base - height)); y <= std::min(c.height() - 1, static_cast<int>(base)); ++y) {
      const float up = base - (y + 0.5f);
      if (up < 0 || up > height) continue;
      // Drawn at full strength, without the softened edge of ColumnFace, so where two faces meet
      // at a corner the background does not show through.
      c.blend(x, y, colour(col * 22.36f, up), 1.0f);
    }
  }
}

// Colours one point of masonry from its run u and height h in pixels. Stones are 14 wide in
// courses 6 high. The tone darkens a whole face, which is how Tower sets its side (0.35) apart
// from its front (0.05).
Rgba Stone(float u, float h, float tone, bool broken) {
  const int course = static_cast<int>(std::floor(h / 6));
  // Odd courses are shifted by half a stone, so the upright joints do not line up from one course
  // to the next.
  const float off = (course % 2) ? 7.0f : 0.0f;
  // The 1000 keeps the operand of fmod positive, since rows below 0 give a negative run down to
  // about -179. A negative remainder would pass the bu < 1 test below and turn whole stretches
  // into mortar. For u = -20 in course 1 the sum is 987 and the remainder 7.
  const float bu = std::fmod(u + off + 1000, 14.0f), bh = std::fmod(h, 6.0f);
  const float n = art::Noise(u * 0.15f, h * 0.3f, 7) * 0.12f + art::Hash(static_cast<int>((u + off) / 14), course, 3) * 0.1f;
  Rgba base = Mix(Hex(0x8E8474), Hex(0xB4A890), n * 3);
  base = Shade(base, tone);
  // The first pixel of each stone and of each course is darkened as the joint.
  if (bu < 1.0f || bh < 1.0f) base = Shade(base, 0.35f);
  // Soot goes on last, over stones and joints alike, in broad patches because the noise is sampled
  // at a low frequency.
  if (broken) base = Mix(base, Hex(0x2A2220), art::Noise(u * 0.08f, h * 0.1f, 11) * 0.55f);
  return base;
}

// The wall's height along its run: whole, or broken into breaches after the fall.
float WallHeight(float row, bool broken) {
  // This 40 is repeated in Field, where the battlements are lifted by the same amount and their
  // stone pattern starts at height 40. Change them together.
  if (!broken) return 40;
  // Rows of the breach centres. They belong to the picture of the fallen wall and to the flames,
  // since WallFlame asks this function where the broken edge lies.
  const float dips[] = {-1.1f, 3.2f, 7.6f, 11.5f, 15.6f};
  float h = 40;
  for (float d : dips) {
    const float k = std::fabs(row - d);
    // A breach reaches 1.4 rows to either side of its centre and rises as a parabola. Without the
    // noise it is 2 pixels high at the centre, 20 at one row away and about 37 at the rim, close
    // to the whole wall. The min keeps the noise from lifting the rim above 40.
    if (k < 1.4f) h = std::min(h, 2 + k * k * 18 + art::Noise(row * 6, d, 5) * 6);
  }
  return h;
}

// Draws a tower or, with gate set, the gatehouse, over rows r0 to r1. Its parts go from back to
// front by painting over one another: side, front, flat top, then roof and plaque. It must come
// after the wall, which it covers.
void Tower(Canvas& c, float r0, float r1, float height, bool gate, bool broken) {
  // The tower spans columns 6.55 to 7.75, so it sticks out 0.25 in front of the wall and 0.35
  // behind it.
  const float cf = kWallCol + 0.25f, cb = kWallCol - kWallDepth - 0.35f;
  // A fallen tower keeps 55 percent of its height: 62 becomes about 34 and the gatehouse's 70
  // becomes 38.5.
  const float h = broken ? height * 0.55f : height;
  // Side face (toward the lower left), front face, then the top.
  RowFace(c, r1, cb, cf, h, [&](float u, float up) { return Stone(u, up, 0.35f, broken); });
  ColumnFace(c, cf, r0, r1, [&](float) { return h; }, [&](float u, float up) {
    Rgba s = Stone(u, up, 0.05f, broken);
    if (gate) {
      // The middle of the gate as a run in pixels, in the same unit as u. For rows 4.6 to 6.9 it
      // is 5.75 * 22.36, about 128.6.
      const float mid = (r0 + r1) / 2 * 22.36f, du = std::fabs(u - mid);
      // A round arch on straight posts: 35 pixels high at the middle and 26 at 10 pixels to the
      // side. The max holds the root at zero beyond that, so the door frame tested further down
      // still gets a height.
      const float arch = 26 + std::sqrt(std::max(0.0f, 100 - du * du)) * 0.9f;
      if (du < 10 && up < arch) {
        // After the fall the gateway is a dark hole, and returning here skips the planks and bands
        // of the door.
        if (broken) return Mix(Hex(0x120C0A), Hex(0x3A2A20), art::Noise(u * 0.3f, up * 0.3f, 4) * 0.5f);
        const float plank = std::fmod(u + 100, 5.0f);
        Rgba door = Mix(Hex(0x5A3418), Hex(0x7A4A22), art::Noise(u * 0.5f, up * 0.05f, 8));
        // Besides the joint in each 5 pixel plank, a dark line down the middle parts the two
        // leaves of the door.
        if (plank < 0.8f || std::fabs(u - mid) < 0.6f) door = Shade(door, 0.5f);
        // Bands across the door every 8 pixels. They replace the plank colour, so they run
        // unbroken over the joints.
        if (std::fmod(up, 8.0f) < 1.2f) door = Hex(0x3A3A40);
        return door;
      }
      // Two more pixels around the opening form the frame. The door has already returned, so this
      // colours just the rim.
      if (du < 12 && up < arch + 2) return Hex(0x3A3028);
    }
    return s;
  });
  // The corners of the top on ground level, in order round the outline: back and front at r0, then
  // front and back at r1. Each use subtracts the height.
  const P a = Iso(cb, r0), b = Iso(cf, r0), d = Iso(cf, r1), e = Iso(cb, r1);
  if (broken) {
    c.polygon({a.x, a.y - h, b.x, b.y - h, d.x, d.y - h, e.x, e.y - h}, Hex(0x4A4038));
    for (int k = 0; k < 6; ++k) {
      // Seeding with r0 gives each tower its own spread of rubble. The same value also sets a
      // lump's size, so the lumps nearer the front are larger.
      const float t = art::Hash(k, static_cast<int>(r0 * 10), 9);
      const P p = Iso(cb + t * (cf - cb), r0 + art::Hash(k, 3, 9) * (r1 - r0));
      c.ellipse(p.x, p.y - h - 2, 3 + t * 3, 2 + t * 2, Hex(0x6A6056));
    }
    // Leaves before the roof, the gold knobs and the plaque, none of which survive the fall.
    return;
  }
  c.polygon({a.x, a.y - h, b.x, b.y - h, d.x, d.y - h, e.x, e.y - h}, Hex(0xA89C88));
  // A tiled roof over the tower.
  const float eave = 4, top = h + (gate ? 30 : 24);
  // The eaves stand 0.2 of a cell beyond the walls on all four sides.
  const P ra = Iso(cb - 0.2f, r0 - 0.2f), rb = Iso(cf + 0.2f, r0 - 0.2f), rd = Iso(cf + 0.2f, r1 + 0.2f),
          re = Iso(cb - 0.2f, r1 + 0.2f);
  // The ridge is 0.3 of a row shorter than the tower at both ends, so the end of the roof slopes
  // back as well.
  const P ridge0 = Iso((cb + cf) / 2, r0 + 0.3f), ridge1 = Iso((cb + cf) / 2, r1 - 0.3f);
  const Rgba roof = Hex(0x4A2A22), roofLit = Hex(0x6A3A2A);
  // The slope facing away goes first, then the lit front slope, then the end slope toward the
  // lower left. In another order the far slope would cover the near ones.
  c.polygon({ra.x, ra.y - h - eave, ridge0.x, ridge0.y - top, ridge1.x, ridge1.y - top, re.x, re.y - h - eave}, Shade(roof, 0.2f));
  c.polygon({rb.x, rb.y - h - eave, ridge0.x, ridge0.y - top, ridge1.x, ridge1.y - top, rd.x, rd.y - h - eave}, roofLit);
  c.polygon({re.x, re.y - h - eave, ridge1.x, ridge1.y - top, rd.x, rd.y - h - eave}, roof);
  // Five tile lines at sixths of the roof's length, each from the front eave up to the matching
  // point of the ridge.
  for (int k = 1; k < 6; ++k) {
    const float t = k / 6.0f;
    c.line(rb.x + (rd.x - rb.x) * t, rb.y + (rd.y - rb.y) * t - h - eave, ridge0.x + (ridge1.x - ridge0.x) * t,
           ridge0.y + (ridge1.y - ridge0.y) * t - top, 1.0f, Hex(0x3A1E18, 0.7f));
  }
  c.line(ridge0.x, ridge0.y - top, ridge1.x, ridge1.y - top, 2.4f, Hex(0x2A1612));
  c.disc(ridge0.x, ridge0.y - top - 1, 2, art::kBattleGold);
  c.disc(ridge1.x, ridge1.y - top - 1, 2, art::kBattleGold);
  if (gate) {
    // A plaque over the gate.
    const P m = Iso(cf, (r0 + r1) / 2);
    // The plaque rises 9 pixels over its width of 18, the same one-in-two slope as the wall's run
    // on the screen, so it seems to lie flat on the front face.
    c.polygon({m.x - 9, m.y - h + 8, m.x + 9, m.y - h + 8 - 9, m.x + 9, m.y - h + 17 - 9, m.x - 9, m.y - h + 17}, art::kBattleLacquer);
  }
}

// Paints the whole 800 x 600 scene from back to front: ground, houses, trees, rubble, wall,
// towers, then the light. Later parts cover earlier ones, so the order of the blocks matters. The
// layout does not depend on broken, and the two pictures can replace each other without the
// scenery jumping.
Canvas Field(bool broken) {
  Canvas c(800, 600, Hex(0x5E6E36));
  // Grass and earth: the road of the battle between rows -1 and 12, grass to the sides.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      // Iso run backwards to find the cell under the pixel. At (300, 240) the terms are 0 and 15,
      // so column and row are both 7.5.
      const float col = ((x - 300) / 20.0f + (y - 90) / 10.0f) / 2, row = ((y - 90) / 10.0f - (x - 300) / 20.0f) / 2;
      const float n = art::Noise(x * 0.03f, y * 0.05f, 1) * 0.6f + art::Noise(x * 0.12f, y * 0.2f, 2) * 0.4f;
      Rgba grass = Mix(Hex(0x4E6230), Hex(0x7A8A44), n);
      // How many rows the pixel lies inside the nearer side of the road. It is negative out on the
      // grass.
      const float edge = std::min(row + 1.2f, 12.2f - row);
      // Turns that distance into a blend from grass (0) to earth (1). Without the noise, the road
      // is solid from 1.25 rows inward, and the noise frays the border.
      const float road = std::clamp(edge * 0.8f + (art::Noise(x * 0.05f, y * 0.08f, 3) - 0.5f) * 0.8f, 0.0f, 1.0f);
      Rgba dirt = Mix(Hex(0x7A6242), Hex(0x9A8058), art::Noise(x * 0.08f, y * 0.14f, 4));
      if (broken) dirt = Mix(dirt, Hex(0x4A3A2A), art::Noise(x * 0.02f, y * 0.04f, 6) * 0.6f);
      Rgba p = Mix(grass, dirt, road);
      // The city replaces grass and road alike, so the road stops at the back of the wall.
      if (col < kWallCol - kWallDepth) {
        // Inside the city: flagstones.
        const float u = col * 2, v = row * 2;
        const float fu = u - std::floor(u), fv = v - std::floor(v);
        // The slab's whole-number position picks its tone, so a slab has one colour. Floor is
        // needed because a plain cast rounds negative coordinates toward zero and would merge the
        // slabs on either side of 0.
        Rgba flag = Mix(Hex(0x9A9082), Hex(0xB2A894), art::Hash(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)), 5));
        if (fu < 0.06f || fv < 0.06f) flag = Shade(flag, 0.3f);
        p = flag;
      }
      // Faint cell lines on the battlefield.
      if (col > kWallCol && row > -0.5f && row < 11.5f) {
        // Whole coordinates are the cells' centres, so the lines run halfway between them. The
        // remainders lie from -0.5 up to 0.5: column 9.49 gives 0.49 and 9.51 gives -0.49. That is
        // why the test looks near both ends, or a line would be drawn on one side alone.
        const float fc = col - std::floor(col + 0.5f), fr = row - std::floor(row + 0.5f);
        if (std::fabs(fc - 0.5f) < 0.02f || std::fabs(fr - 0.5f) < 0.025f || std::fabs(fc + 0.5f) < 0.02f ||
            std::fabs(fr + 0.5f) < 0.025f)
          p = Shade(p, 0.1f);
      }
      // Writes the pixel outright instead of blending, as this is the bottom layer.
      c.at(x, y) = p;
    }
  // Houses inside the city, in the upper left corner.
  for (int k = 0; k < 21; ++k) {
    // Seven groups of three houses. The columns are -5.2, -3.9 and -2.6, the groups are 4.2 rows
    // apart, and each house is set 1.1 rows further on than the one before it. The whole-number
    // division k / 3 picks the group.
    const float hc = -5.2f + (k % 3) * 1.3f, hr = -8 + (k / 3) * 4.2f + (k % 3) * 1.1f;
    if (hc > -2.2f) continue;
    const float h = 16 + art::Hash(k, 1, 12) * 10;
    // Windows take 5 pixels of every 9 along the side, in a band from 4 to 10 pixels above the
    // ground.
    RowFace(c, hr + 1.0f, hc, hc + 1.0f, h, [&](float u, float up) {
      return std::fmod(u, 9.0f) < 5 && up > 4 && up < 10 ? Hex(0x3A2A20) : Hex(0xC8B898);
    });
    // The front is lighter than the side, matching the way the towers are lit.
    ColumnFace(c, hc + 1.0f, hr, hr + 1.0f, [&](float) { return h; }, [&](float, float) { return Hex(0xE0D2B0); });
    const P a = Iso(hc - 0.15f, hr - 0.15f), b = Iso(hc + 1.15f, hr - 0.15f), d = Iso(hc + 1.15f, hr + 1.15f),
            e = Iso(hc - 0.15f, hr + 1.15f), m0 = Iso(hc + 0.5f, hr), m1 = Iso(hc + 0.5f, hr + 1.0f);
    // Far slope, near slope, then the gable toward the viewer. The ridge is 12 pixels above the
    // walls and the eaves stand out by 0.15 of a cell.
    c.polygon({a.x, a.y - h, m0.x, m0.y - h - 12, m1.x, m1.y - h - 12, e.x, e.y - h}, Hex(0x3A2A2A));
    c.polygon({b.x, b.y - h, m0.x, m0.y - h - 12, m1.x, m1.y - h - 12, d.x, d.y - h}, Hex(0x5A3A32));
    c.polygon({e.x, e.y - h, m1.x, m1.y - h - 12, d.x, d.y - h}, Hex(0x4A302A));
  }
  // Trees and rocks on the grass beside the road.
  for (int k = 0; k < 26; ++k) {
    // Odd numbers go above the road, from row -2.5 to -8.5, and even ones below it, from 12.8 to
    // 20.8, so the battlefield stays clear. Columns start at 9, on the attackers' side of the
    // wall.
    const float tc = 9 + art::Hash(k, 2, 13) * 30, tr = (k % 2) ? -2.5f - art::Hash(k, 3, 13) * 6 : 12.8f + art::Hash(k, 4, 13) * 8;
    const P p = Iso(tc, tr);
    // The margin of 20 pixels keeps trees whose trunk is just outside but whose crown still shows.
    if (p.x < -20 || p.x > 820 || p.y < -20 || p.y > 620) continue;
    // One in three is a rock, and the continue below keeps a tree from being drawn on it.
    if (k % 3 == 0) {
      c.ellipse(p.x + 3, p.y + 2, 9, 4, Hex(0x000000, 0.3f));
      c.ellipse(p.x, p.y - 3, 8, 5, Hex(0x7A7468));
      c.ellipse(p.x - 2, p.y - 5, 5, 3, Hex(0x9A9488));
      continue;
    }
    c.ellipse(p.x + 6, p.y + 2, 16, 6, Hex(0x000000, 0.3f));
    c.line(p.x, p.y, p.x, p.y - 18, 4, Hex(0x4A3020));
    c.disc(p.x, p.y - 28, 14, Hex(0x2E4A22));
    c.disc(p.x - 6, p.y - 24, 10, Hex(0x3A5A2A));
    c.disc(p.x + 5, p.y - 32, 9, Hex(0x4E6E34));
  }
  // Scorch marks and rubble in front of a fallen wall.
  if (broken) {
    // Rubble stays close to the wall's foot, in columns 7.7 to 9.3, and is drawn before the wall
    // so that the wall overlaps it.
    for (int k = 0; k < 60; ++k) {
      const float row = -3 + art::Hash(k, 5, 21) * 17, col = kWallCol + 0.2f + art::Hash(k, 6, 21) * 1.6f;
      const P p = Iso(col, row);
      c.ellipse(p.x, p.y, 3 + art::Hash(k, 7, 21) * 5, 2 + art::Hash(k, 8, 21) * 3, Mix(Hex(0x6A6056), Hex(0x8A8070), art::Hash(k, 9, 21)));
    }
    // Scorch marks reach further out, columns 9.5 to 15.5, and keep to the battlefield's rows.
    for (int k = 0; k < 8; ++k) {
      const P p = Iso(kWallCol + 2 + art::Hash(k, 1, 22) * 6, art::Hash(k, 2, 22) * 11);
      c.glow(p.x, p.y, 26, Hex(0x1A1410, 0.55f));
    }
  }
  // The wall: top, battlements, front face, with towers and the gatehouse.
  const float r0 = -8, r1 = 24;
  // The top is laid in strips a quarter of a row long. Each takes the height at both of its ends,
  // so neighbouring strips join and the top follows the slopes of a breach. The front face comes
  // after and covers their lower edge.
  for (float r = r0; r < r1; r += 0.25f) {
    const float h0 = WallHeight(r, broken), h1 = WallHeight(r + 0.25f, broken);
    const P a = Iso(kWallCol - kWallDepth, r), b = Iso(kWallCol, r), d = Iso(kWallCol, r + 0.25f),
            e = Iso(kWallCol - kWallDepth, r + 0.25f);
    c.polygon({a.x, a.y - h0, b.x, b.y - h0, d.x, d.y - h1, e.x, e.y - h1}, broken ? Hex(0x6A6052) : Hex(0xA09480));
  }
  ColumnFace(c, kWallCol, r0, r1, [&](float r) { return WallHeight(r, broken); },
             [&](float u, float up) { return Stone(u, up, 0.12f, broken); });
  if (!broken) {
    for (float r = r0; r < r1; r += 0.5f) {
      ColumnFace(c, kWallCol, r, r + 0.28f, [](float) { return 7.0f; }, [&](float u, float up) {
        return Stone(u, up + 40, up > 6 ? -0.1f : 0.05f, false);
      });
    }
    // Lift the battlements onto the wall top: redraw them shifted up.
    Canvas merlons(800, 600);
    // ColumnFace can only build up from the ground, so the battlements are drawn on an empty layer
    // first. Each is 0.28 of a row long with a gap after it, and up + 40 carries the wall's stone
    // courses on upward.
    for (float r = r0; r < r1; r += 0.5f)
      ColumnFace(merlons, kWallCol, r, r + 0.28f, [](float) { return 7.0f; },
                 [&](float u, float up) { return Stone(u, up + 40, up > 6 ? -0.15f : 0.0f, false); });
    // The shift equals the height WallHeight gives for a whole wall. If one changes without the
    // other, the battlements float or sink.
    c.draw(merlons, 0, -40);
  }
  // Centre rows of the four towers, each 1.8 rows long. They leave rows 2.1 to 8.4 free, where the
  // gatehouse stands at 4.6 to 6.9.
  const float towers[] = {-3.2f, 1.2f, 9.3f, 13.6f};
  for (float t : towers) Tower(c, t - 0.9f, t + 0.9f, 62, false, broken);
  Tower(c, 4.6f, 6.9f, 70, true, broken);
  // Soft light: brighter in the middle, darker edges.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      // Darkening grows with the square of the distance from (420, 260) and is capped at 0.35. The
      // upper left corner would reach about 0.47 and is held at the cap, so the far corners do not
      // go black.
      const float dx = (x - 420) / 520.0f, dy = (y - 260) / 420.0f;
      const float v = std::min(0.35f, (dx * dx + dy * dy) * 0.45f);
      Rgba& p = c.at(x, y);
      p = Shade(p, v);
      // The ground is the backdrop for the rest, so it is made fully opaque whatever was blended
      // into it.
      p.a = 1;
    }
  c.dither_gradients();
  return c;
}

void Ground() {
  for (int broken = 0; broken < 2; ++broken) {
    picset::PicsetWriter w(0, 16);
    art::AddFrame(w, Field(broken != 0));
    Save(broken ? "citywarpics/ground2" : "citywarpics/ground", w);
  }
}

// Flames along the broken wall, 8 frames looped.
void WallFlame() {
  // The frames have the size of the whole field and no offset, so the flames can use Field's
  // coordinates directly and line up with ground2.
  picset::PicsetWriter w(1, 24);
  // Rows where a fire burns. The loop below counts nine of them by hand, so a change here needs
  // one there.
  const float spots[] = {-2.6f, -0.4f, 1.4f, 3.0f, 5.7f, 7.8f, 9.6f, 11.4f, 13.2f};
  for (int f = 0; f < 8; ++f) {
    Canvas c(800, 600);
    for (int k = 0; k < 9; ++k) {
      const float row = spots[k];
      const P base = Iso(kWallCol - 0.2f, row);
      // The same height as in the picture of the fallen wall, so the fire stands on the broken
      // edge, low in a breach and high on a part still standing.
      const float h = WallHeight(row, true);
      // One full turn over the eight frames, with a shift for each fire so they do not flicker in
      // step.
      const float ph = f / 8.0f * 2 * kPi + k * 1.7f;
      const float size = 0.8f + 0.3f * std::sin(ph) + art::Hash(k, 1, 30) * 0.4f;
      const float bx = base.x, by = base.y - h;
      // Smoke rising above.
      for (int s = 0; s < 3; ++s) {
        // Three puffs a third of the loop apart. In frame 4 the third is at 0.5 + 0.667, wrapped
        // to 0.167, so it has just started again. A puff is fully faded as t nears 1, which hides
        // the jump back to the flame.
        const float t = std::fmod(f / 8.0f + s / 3.0f, 1.0f);
        c.disc(bx + std::sin(ph + s) * 4 - t * 10, by - 30 * size - t * 40, 7 + t * 10, Hex(0x2A2420, 0.35f * (1 - t)));
      }
      c.glow(bx, by - 8, 30 * size, Hex(0xFF8A20, 0.35f));
      for (int tongue = 0; tongue < 4; ++tongue) {
        const float tx = bx + (tongue - 1.5f) * 5 * size, sway = std::sin(ph * 1.3f + tongue * 2.1f) * 3;
        const float th = (16 + 10 * std::sin(ph + tongue * 1.3f) + art::Hash(k, tongue, 31) * 8) * size;
        // An orange tongue whose tip leans with the sway, then a yellow core up to 65 percent of
        // its height. The foot stays put so that the fire does not slide along the wall.
        c.polygon({tx - 4 * size, by, tx + sway * 0.5f - 2 * size, by - th * 0.5f, tx + sway, by - th, tx + sway * 0.4f + 3 * size,
                   by - th * 0.45f, tx + 4 * size, by},
                  Hex(0xE8501A, 0.9f));
        c.polygon({tx - 2 * size, by, tx + sway * 0.6f, by - th * 0.65f, tx + 2 * size, by}, Hex(0xFFD040, 0.95f));
      }
    }
    art::AddFrame(w, c);
  }
  Save("citywarpics/wallflame", w);
}

// ---- the panel --------------------------------------------------------------------------------

void Label(Canvas& c, const std::string& t, float x, float baseline, float size, Rgba col = art::kBattleGold) {
  c.outlined_text(t, x, baseline, "ukai", size, col, art::kBattleInk, 1.5f);
}

void Back() {
  Canvas c(800, 600);
  // Top band: the defender's count on the left, the attacker's on the right, round and wall bars between.
  art::WoodBand(c, 0, 0, 800, 76, 3);
  // The counts' wells hold five digits (the numbers grow leftwards from 170 and 710).
  art::Well(c, 50, 18, 180, 58);
  art::Well(c, 588, 18, 720, 58);
  Label(c, "守城", 8, 45, 18);
  Label(c, "攻城", 738, 46, 22);
  Label(c, "兵力", 554, 46, 14, Hex(0xD8C8A0));
  Label(c, "兵力", 188, 46, 14, Hex(0xD8C8A0));
  // The two wells are 231 x 21, a little larger than the 226 x 16 bars drawn by CityDigits, which
  // leaves a rim around a full bar.
  art::Well(c, 301, 22, 532, 43);
  art::Well(c, 301, 44, 532, 65);
  Label(c, "回合", 258, 38, 17);
  Label(c, "城防", 258, 61, 17);
  // Ten ticks 20.4 pixels apart, from 324.4 to 508, split the upper bar into eleven parts.
  for (int k = 1; k < 11; ++k) c.line(304 + k * 20.4f, 23, 304 + k * 20.4f, 27, 1, Hex(0x8A6A3A));
  // Bottom band: banners and the city's name on the left, the generals and cards on the right.
  art::BottomPanel(c, "對");
  Label(c, "戰策", 406, 576, 13, Hex(0xD8C8A0));
  picset::PicsetWriter pw(1, 24);
  art::AddFrame(pw, c);
  Save("citywarpics/back", pw);
}

void Banners() {
  picset::PicsetWriter left(1, 24);
  for (int m = 0; m < 16; ++m) art::AddFrame(left, art::MasterWarBanner(m, "守", 0x2A4A7A), 2, 68);
  Save("citywarpics/masterleft", left);
  picset::PicsetWriter right(1, 24);
  // Twelve blank frames come first, so the attacker's banner of master m is frame 12 + m, while in
  // masterleft it is frame m.
  for (int m = 0; m < 12; ++m) art::AddBlankFrame(right);
  for (int m = 0; m < 16; ++m) art::AddFrame(right, art::MasterWarBanner(m, "攻", 0xA8200E), 31, 68);
  Save("citywarpics/masterright", right);
}

// Lane boxes and troop-kind marks.
void SmallInter() {
  picset::PicsetWriter w(1, 24);
  // Placeholders for frames 0 to 12. The lane boxes are then 13 and 14 and the troop marks 15 to
  // 17, so adding or dropping one here shifts them all.
  for (int k = 0; k < 13; ++k) art::AddBlankFrame(w);
  // Counts down so that the commander's box, with the gold frame and red seal, takes the lower
  // frame number.
  for (int lead = 1; lead >= 0; --lead) {
    Canvas c(124, 72);
    // The box itself is 121 x 69. The rest of the canvas holds its shadow, which is set off to the
    // lower right.
    c.round_rect(2, 3, 124, 72, 6, Hex(0x000000, 0.35f));
    c.round_rect(0, 0, 121, 69, 6, Hex(0x1E140E, 0.82f));
    c.round_frame(1, 1, 120, 68, 6, lead ? 2.5f : 1.5f, lead ? art::kBattleGold : Hex(0x9A7A4A));
    c.line(36, 24, 116, 24, 1, Hex(0x9A7A4A, 0.6f));
    c.line(36, 48, 116, 48, 1, Hex(0x9A7A4A, 0.6f));
    c.disc(18, 22, 13, lead ? art::kBattleLacquer : Hex(0x3A4A5A));
    c.ring(18, 22, 13, 1.5f, art::kBattleGold);
    const char* seal = lead ? "帥" : "將";
    const float sw = c.text_width(seal, "ukai", 16);
    c.text(seal, 18 - sw / 2, 28, "ukai", 16, art::kBattlePaper);
    const float tw = c.text_width("器", "ukai", 12);
    c.round_rect(8, 51, 30, 66, 3, Hex(0x4A3A2A));
    c.text("器", 19 - tw / 2, 63, "ukai", 12, Hex(0xD8C8A0));
    art::AddFrame(w, c);
  }
  const char* kinds[] = {"步", "弓", "騎"};
  // Runs parallel to kinds, one background colour per troop mark.
  const uint32_t tones[] = {0x8C3A22, 0x3A6A2A, 0x2A4A8C};
  for (int k = 0; k < 3; ++k) {
    Canvas c(22, 20);
    c.round_rect(0, 0, 22, 20, 4, Hex(tones[k]));
    c.round_frame(0.5f, 0.5f, 21.5f, 19.5f, 4, 1, art::kBattleGold);
    const float kw = c.text_width(kinds[k], "ukai", 14);
    c.text(kinds[k], 11 - kw / 2, 15, "ukai", 14, art::kBattlePaper);
    art::AddFrame(w, c);
  }
  Save("citywarpics/smallinter", w);
}

// Takes one digit from 0 to 9. It is centred by its measured width in a cell 22 pixels wide, so
// narrow and wide digits line up in a number.
Canvas BigDigit(int d) {
  Canvas c(22, 32);
  const std::string s(1, static_cast<char>('0' + d));
  const float w = c.text_width(s, "zenhei", 28);
  c.outlined_text(s, 11 - w / 2, 27, "zenhei", 28, Hex(0xFFE9A8), Hex(0x3A1A08), 2);
  return c;
}

void CityDigits() {
  picset::PicsetWriter w(1, 24);
  // The offset of -22 is the cell's full width, so a digit's right edge lands on the position it
  // is drawn at.
  for (int d = 0; d < 10; ++d) art::AddFrame(w, BigDigit(d), -22, -4);
  // Frame 10, after the ten digits, is the full bar for the rounds. The wall's bar follows as
  // frame 11.
  Canvas round(226, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 226; ++x) {
      const float t = y / 15.0f;
      Rgba p = Mix(Hex(0xFFE08A), Hex(0xC87A1E), t);
      if ((x / 6 + y / 6) % 2 == 0) p = art::Mix(p, Hex(0xFFFFFF), 0.08f);
      round.at(x, y) = p;
    }
  round.round_frame(0, 0, 226, 16, 2, 1, Hex(0x6A3A10));
  art::AddFrame(w, round);
  Canvas wall(226, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 226; ++x) {
      Rgba p = Mix(Hex(0x8AC0E8), Hex(0x2A5A8C), y / 15.0f);
      // A darker upright line every 14 pixels and one across the middle give the bar a look of
      // masonry.
      if (x % 14 == 0 || (y == 8 && true)) p = Shade(p, 0.25f);
      wall.at(x, y) = p;
    }
  wall.round_frame(0, 0, 226, 16, 2, 1, Hex(0x1A2A4A));
  art::AddFrame(w, wall);
  Save("citywarpics/citydigits", w);
}

Canvas Bubble(bool tailRight) {
  Canvas c(240, 140);
  // The body leaves 18 pixels free on the side of its tail. The tail's tip is 14 pixels beyond the
  // body, at x = 236 on the right or x = 4 on the left, inside the canvas of 240.
  const float x0 = tailRight ? 4 : 18, x1 = tailRight ? 222 : 236;
  c.round_rect(x0 + 3, 7, x1 + 3, 130, 16, Hex(0x000000, 0.3f));
  // The tail goes down before the body, which then covers its root, and the frame lines run over
  // the join.
  if (tailRight) c.polygon({x1 - 30, 110, x1 + 14, 134, x1 - 8, 96}, art::kBattlePaper);
  else c.polygon({x0 + 30, 24, x0 - 14, 12, x0 + 8, 42}, art::kBattlePaper);
  c.round_rect(x0, 4, x1, 126, 16, art::kBattlePaper);
  c.round_frame(x0 + 1, 5, x1 - 1, 125, 15, 2.5f, art::kBattleDeepGold);
  c.round_frame(x0 + 6, 10, x1 - 6, 120, 11, 1, Hex(0xC8A060, 0.6f));
  for (int y = 10; y < 122; ++y)
    for (int x = static_cast<int>(x0) + 4; x < static_cast<int>(x1) - 4; ++x) {
      Rgba& p = c.at(x, y);
      // The paper grain is for solid pixels. Skipping the others leaves the shadow and the
      // softened edges as they are.
      if (p.a < 0.99f) continue;
      const float n = art::Noise(x * 0.03f, y * 0.03f, 17) * 0.025f;
      p = Shade(p, n);
    }
  return c;
}

void TalkFrame() {
  picset::PicsetWriter w(1, 24);
  art::AddFrame(w, Bubble(false), 0, 0);   // side 1 at (160, 55): text from (200, 88)
  art::AddFrame(w, Bubble(true), -6, -6);  // side 0 at (440, 260): text from (470, 290)
  Save("citywarpics/talkframe", w);
}

// ---- missiles, smoke, effects -----------------------------------------------------------------

void TrapItems() {
  // The order of the blocks fixes the frame numbers: debris 0 to 2, fire pots 3 to 8 as 3 + 2 * lv
  // + side, stones 9 to 11, a blank 12 and the bolt 13.
  picset::PicsetWriter w(1, 24);
  for (int k = 0; k < 3; ++k) {  // debris
    Canvas c(20, 20);
    // Bigger debris has more chips, three to five, and larger ones. The hashes depend on chip and
    // size alone, so a rebuild gives the same shapes.
    for (int s = 0; s < 3 + k; ++s) {
      const float x = 4 + art::Hash(s, k, 40) * 12, y = 4 + art::Hash(s, k, 41) * 12, r = 2 + art::Hash(s, k, 42) * (1.5f + k);
      c.polygon({x - r, y, x, y - r * 0.8f, x + r, y - r * 0.2f, x + r * 0.5f, y + r}, Mix(Hex(0x6A5A48), Hex(0x9A8A70), art::Hash(s, k, 43)));
    }
    art::Outline(c, Hex(0x1A120E, 0.7f));
    art::AddFrame(w, c, -10, -10);
  }
  for (int lv = 0; lv < 3; ++lv)
    for (int side = 0; side < 2; ++side) {  // fire pots flying left (side 0) or right (side 1)
      Canvas c(44, 28);
      // This is the way the trail points, opposite to the flight: a pot flying left trails to the
      // right.
      const float dir = side == 0 ? 1.0f : -1.0f, cx = 22, cy = 14, r = 4 + lv * 1.5f;
      for (int t = 0; t < 8; ++t) {
        const float k = t / 8.0f;
        // The trail's discs shrink and pass from yellow to a thin red with distance. The pot is
        // drawn after them and stays bright on top.
        c.disc(cx + dir * (4 + t * 2.5f), cy - t * 0.3f, r * (1 - k * 0.7f), Mix(Hex(0xFFD040, 0.9f), Hex(0xC83010, 0.2f), k));
      }
      c.glow(cx, cy, r * 3, Hex(0xFF9A30, 0.6f));
      c.disc(cx, cy, r, Hex(0xFFE8A0));
      c.disc(cx, cy, r * 0.55f, Hex(0xFFFFFF));
      art::AddFrame(w, c, -22, -14);
    }
  for (int lv = 0; lv < 3; ++lv) {  // stones
    Canvas c(24, 24);
    const float r = 4 + lv * 2;
    c.disc(12, 12, r, Hex(0x7A7060));
    c.disc(10.5f, 10.5f, r * 0.6f, Hex(0x9A9080));
    c.disc(13, 14, r * 0.3f, Hex(0x5A5044));
    art::Outline(c, Hex(0x1A120E, 0.8f));
    art::AddFrame(w, c, -12, -12);
  }
  art::AddBlankFrame(w);  // 12: never drawn
  Canvas arrow(28, 12);   // 13: a bolt in flight
  arrow.line(3, 6, 22, 6, 1.4f, Hex(0x5A3A1E));
  arrow.polygon({22, 3.5f, 27, 6, 22, 8.5f}, Hex(0xC8CCD4));
  arrow.polygon({3, 6, 7, 2.5f, 9, 6}, Hex(0xE8E0D0));
  arrow.polygon({3, 6, 7, 9.5f, 9, 6}, Hex(0xE8E0D0));
  arrow.line(0, 6, 3, 6, 1, Hex(0xFFFFFF, 0.4f));
  art::AddFrame(w, arrow, -14, -6);
  Save("citywarpics/trapitems", w);
}

void RockSmoke() {
  picset::PicsetWriter w(1, 24);
  for (int f = 0; f < 32; ++f) {
    // Runs from 0 in the first frame to exactly 1 in the last, as 31 steps lie between 32 frames.
    const float t = f / 31.0f;
    Canvas c(96, 80);
    for (int k = 0; k < 9; ++k) {
      const float a = k * 0.7f + 0.3f, spread = 10 + t * 30;
      const float x = 48 + std::cos(a) * spread * (0.6f + art::Hash(k, 1, 50) * 0.5f);
      const float y = 58 - t * 18 + std::sin(a) * spread * 0.35f - art::Hash(k, 2, 50) * t * 16;
      const float r = 6 + t * 14 + art::Hash(k, 3, 50) * 4;
      // The smoke thickens over the first tenth, where 0.3 + 7t climbs to 1, then thins out
      // evenly. The alpha starts near 0.25 and ends at about 0.03, so the last frame is almost
      // empty.
      const float alpha = (t < 0.1f ? 0.3f + t * 7 : 1.0f) * (1.04f - t) * 0.8f;
      c.disc(x, y, r, Mix(Hex(0x9A8E7A, alpha), Hex(0x5A5046, alpha), art::Hash(k, 4, 50)));
      c.disc(x - r * 0.3f, y - r * 0.3f, r * 0.55f, Hex(0xC8BCA6, alpha * 0.6f));
    }
    // A flash at the point of impact for the first six frames, shrinking from radius 24 to 9.
    if (f < 6) c.glow(48, 60, 24 - f * 3, Hex(0xFFC060, 0.7f * (1 - f / 6.0f)));
    art::AddFrame(w, c, -48, -66);
  }
  Save("citywarpics/rocksmoke", w);
}

// Charge effect of a foot general: a whirl of blades gathers, then a shock ring bursts (trigger 12).
Canvas BladeStorm(int f) {
  Canvas c(220, 190);
  const float cx = 110, cy = 140;
  // Frames 0 to 11 gather and 12 to 37 burst. The split has to stay on the trigger frame, and the
  // count of 38 in ChargeEffects sets how far the burst gets.
  if (f < 12) {
    const float t = f / 12.0f;
    for (int k = 0; k < 10; ++k) {
      // Ten blades 0.628 apart fill the circle. They turn with t while the radius closes from 100
      // to about 17, and y is halved so the whirl lies flat on the field.
      const float a = k * 0.628f + t * 6, r = 90 * (1 - t) + 10;
      const float x = cx + std::cos(a) * r, y = cy - 20 + std::sin(a) * r * 0.5f;
      c.line(x, y, x + std::cos(a + 1.6f) * 18, y + std::sin(a + 1.6f) * 9, 4, Hex(0xFFF0C0, 0.6f + 0.4f * t));
      c.disc(x, y, 2.5f, Hex(0xFFFFFF, 0.8f));
    }
    c.glow(cx, cy - 20, 30 + 40 * t, Hex(0xFFD060, 0.35f + 0.5f * t));
    c.ellipse(cx, cy, 50 + 20 * t, 16 + 6 * t, Hex(0xFFE8A0, 0.15f + 0.25f * t));
  } else {
    const float t = (f - 12) / 26.0f;
    const float r = 20 + t * 90, fade = 1 - t;
    c.glow(cx, cy - 10, 70 * (1 - t * 0.5f), Hex(0xFFF4C0, fade * (f < 16 ? 1.0f : 0.6f)));
    for (int ring = 0; ring < 2; ++ring) {
      const float rr = r * (1 - ring * 0.25f);
      // The shock ring is squashed to 0.45 of its height to lie on the ground, so it is built from
      // 48 short lines whose ends meet.
      for (int k = 0; k < 48; ++k) {
        const float a = k / 48.0f * 2 * kPi, b = (k + 1) / 48.0f * 2 * kPi;
        c.line(cx + std::cos(a) * rr, cy + std::sin(a) * rr * 0.45f, cx + std::cos(b) * rr, cy + std::sin(b) * rr * 0.45f,
               5 * fade + 1, Hex(ring ? 0xFFFFFF : 0xF0B040, fade * 0.9f));
      }
    }
    for (int k = 0; k < 14; ++k) {  // flying stones
      const float a = k * 0.45f, d = t * (60 + art::Hash(k, 1, 60) * 50);
      // The last term is a parabola in t: 0 at the start, 40 pixels up at t = 0.5 and 0 again at t
      // = 1. It throws the stones up and brings them down as they fly outward.
      const float x = cx + std::cos(a) * d, y = cy - 10 + std::sin(a) * d * 0.4f - (1 - (2 * t - 1) * (2 * t - 1)) * 40;
      c.disc(x, y, 2.5f + art::Hash(k, 2, 60) * 2, Hex(0x7A6A54, fade));
    }
    // The upward rays last eight frames and shorten as t grows, so they mark the blow itself.
    if (f < 20) {
      for (int k = 0; k < 6; ++k) {
        const float a = -kPi / 2 + (k - 2.5f) * 0.35f;
        c.line(cx, cy - 10, cx + std::cos(a) * 90 * (1 - t), cy - 10 + std::sin(a) * 90 * (1 - t), 3, Hex(0xFFFFFF, 0.7f * fade));
      }
    }
  }
  return c;
}

// Charge effect of an archer: a volley falls and strikes (trigger 9).
Canvas ArrowRain(int f) {
  Canvas c(220, 190);
  const float cx = 110, cy = 140;
  for (int k = 0; k < 22; ++k) {
    // One arrow in four has no delay and strikes exactly at frame 9, so the trigger frame has hits
    // to show. The others follow up to six frames later.
    const float delay = k % 4 == 0 ? 0.0f : art::Hash(k, 1, 70) * 6;
    const float t = (f - delay) / 9.0f;
    const float x = cx - 70 + art::Hash(k, 2, 70) * 140, gy = cy - 20 + art::Hash(k, 3, 70) * 40;
    // A negative value means the arrow is not yet in the air.
    if (t < 0) continue;
    if (t < 1) {
      // The arrow falls 100 pixels to its own ground point gy and drifts right as it comes,
      // matching the slant of its shaft.
      const float y = gy - (1 - t) * 100;
      c.line(x - 10 * (1 - t) - 6, y - 12, x, y, 1.6f, Hex(0x5A3A1E));
      c.line(x - 14 - 10 * (1 - t), y - 20, x - 6, y - 10, 1.0f, Hex(0xFFFFFF, 0.45f));
      c.polygon({x - 1.5f, y - 3, x + 1.5f, y + 2, x - 3, y}, Hex(0xC8CCD4));
    } else {
      // Time since landing, over 28 frames. An arrow without delay lands at 9 and would be gone
      // after frame 37.
      const float age = (f - delay - 9) / 28.0f;
      if (age > 1) continue;
      c.line(x - 5, gy - 10, x, gy, 1.6f, Hex(0x5A3A1E, 1 - age * 0.6f));
      c.polygon({x - 8, gy - 14, x - 4, gy - 12, x - 6, gy - 9}, Hex(0xE8E0D0, 1 - age));
      if (age < 0.3f) {
        c.glow(x, gy, 12, Hex(0xFFE8A0, (0.3f - age) * 2.5f));
        // Four specks of dust spread and rise. Their alpha 1 - 3 * age stays above 0.1 because
        // this block stops at age 0.3.
        for (int s = 0; s < 4; ++s)
          c.disc(x + (s - 1.5f) * 4 * (1 + age * 6), gy - age * 20 - s % 2 * 4, 1.5f, Hex(0x9A8060, 1 - age * 3));
      }
    }
  }
  // A flash over the whole target from the trigger on, falling from 0.4 to nearly nothing by frame
  // 17.
  if (f >= 9 && f < 18) c.glow(cx, cy, 60, Hex(0xFFF0C0, 0.4f * (18 - f) / 9.0f));
  return c;
}

// Charge effect of a rider: a phantom cavalry wave sweeps in from the right (trigger 22).
Canvas CavalryWave(int f) {
  Canvas c(260, 190);
  const float cx = 130, cy = 140;
  if (f < 22) {
    const float t = f / 22.0f;
    // The leading rider moves from x = 250 to about 126, so he reaches the effect's centre at 130
    // just before the trigger.
    const float x = 250 - t * 130;
    for (int k = 0; k < 5; ++k) {  // a wedge of ghostly riders
      // Rider 2 leads. Those beside him are 26 and 52 pixels further right, which is behind, since
      // the wave runs left.
      const float hx = x + std::abs(k - 2) * 26, hy = cy - 36 + (k - 2) * 14;
      const float gal = std::sin(f * 1.2f + k) * 3;
      c.glow(hx - 4, hy - 6, 34, Hex(0x7AB8FF, 0.35f));
      c.ellipse(hx, hy, 18, 8, Hex(0xD8F0FF, 0.8f));
      c.polygon({hx - 13, hy - 3, hx - 24, hy - 18 + gal, hx - 17, hy - 20 + gal, hx - 6, hy - 6}, Hex(0xD8F0FF, 0.8f));
      c.line(hx - 9, hy + 4, hx - 14 - gal, hy + 18, 3, Hex(0xD8F0FF, 0.75f));
      c.line(hx + 9, hy + 4, hx + 14 + gal, hy + 18, 3, Hex(0xD8F0FF, 0.75f));
      c.disc(hx + 2, hy - 15, 4.5f, Hex(0xF0F8FF, 0.85f));
      c.line(hx + 4, hy - 17, hx - 30, hy - 28, 2.4f, Hex(0xFFFFFF, 0.85f));
      for (int d = 0; d < 3; ++d) c.disc(hx + 20 + d * 10, hy + 14 - d * 2, 6 + d * 2, Hex(0xA89478, 0.35f - d * 0.1f));
    }
  } else {
    const float t = (f - 22) / 28.0f, fade = 1 - t;
    c.glow(cx, cy - 20, 90 * (1 - 0.4f * t), Hex(0xD8F0FF, fade * 0.8f));
    for (int k = 0; k < 12; ++k) {
      // The streaks fan out around the angle pi, which is to the left, and so carry on the
      // direction of the charge.
      const float a = kPi + (k - 5.5f) * 0.22f, d = 20 + t * 110;
      c.line(cx + std::cos(a) * d * 0.4f, cy - 20 + std::sin(a) * d * 0.2f, cx + std::cos(a) * d, cy - 20 + std::sin(a) * d * 0.45f,
             3 * fade + 0.5f, Hex(0xFFFFFF, fade * 0.8f));
    }
    for (int k = 0; k < 10; ++k) {
      const float d = t * 80, x = cx - 40 + k * 12 - d * 0.3f, y = cy - 4 - art::Hash(k, 1, 80) * 20 - t * 20;
      c.disc(x, y, 8 + t * 14, Hex(0xA89478, 0.5f * fade));
    }
  }
  return c;
}

void ChargeEffects() {
  // One row for each effect set. The frame count must fit the timing inside the draw function, and
  // ax, ay must equal its cx, cy, since their negatives become the frame's offset and put the
  // centre on the target.
  struct Set {
    const char* name;
    int frames;
    Canvas (*draw)(int);
    int ax, ay;
  };
  const Set sets[] = {{"citywarpics/fieldwareffect2", 38, BladeStorm, 110, 140},
                      {"citywarpics/fieldwareffect3", 40, ArrowRain, 110, 140},
                      {"citywarpics/fieldwareffect4", 50, CavalryWave, 130, 140}};
  for (const Set& s : sets) {
    picset::PicsetWriter w(1, 24);
    for (int f = 0; f < s.frames; ++f) art::AddFrame(w, s.draw(f), -s.ax, -s.ay);
    Save(s.name, w);
  }
}

// ---- units ------------------------------------------------------------------------------------

// Soldier blocks: standing 45f + L, walking 45f + 9 + 4L + step, with L + 1 men (up to nine).
void Soldiers() {
  const uint32_t tunics[3] = {0x9A4A2A, 0x4A6A34, 0x3A5A8C};
  for (int kind = 0; kind < 3; ++kind) {
    picset::PicsetWriter w(1, 24);
    for (int facing = 0; facing < 2; ++facing) {
      // Draws one block of level + 1 men, where a step of -1 means standing. The men are drawn and
      // outlined facing right, then turned around for facing 0.
      auto block = [&](int level, int step) {
        Canvas c(64, 48);
        // Formation slots in the 40 x 20 diamond, drawn back to front.
        static const int order[9][2] = {{1, 1}, {0, 1}, {1, 0}, {2, 1}, {1, 2}, {0, 0}, {2, 2}, {0, 2}, {2, 0}};
        // Each man's depth paired with the place where he stands.
        std::vector<std::pair<float, P>> men;
        for (int i = 0; i <= level; ++i) {
          const float a = static_cast<float>(order[i][0] - 1), b = static_cast<float>(order[i][1] - 1);
          // A small version of the field's slanted projection around (32, 36). Slot {2, 1} gives a
          // = 1 and b = 0, so the man stands at (40.5, 40.2) with depth 1.
          men.push_back({a + b, {32 + (a - b) * 8.5f, 36 + (a + b) * 4.2f}});
        }
        // The slot order says who joins first, not who stands in front. Sorting by depth lets the
        // nearer men cover those behind.
        std::sort(men.begin(), men.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (size_t i = 0; i < men.size(); ++i) {
          // Adding the man's place in the row sets neighbours one step apart, so the block does
          // not march as one figure.
          const int st = step < 0 ? -1 : (step + static_cast<int>(i)) % 4;
          art::DrawSoldier(c, men[i].second.x, men[i].second.y, kind, st, 0, Hex(tunics[kind]), kind == 2 ? 0.9f : 1.0f);
        }
        art::Outline(c, Hex(0x140C08, 0.6f));
        // The canvas is 64 wide and its offset is -32, so the anchor is on the middle line and
        // mirroring leaves it in place.
        return facing == 0 ? art::Mirror(c) : c;
      };
      // Nine standing frames and then 36 walking ones make 45 per facing. Facing 1, level 2, step
      // 3 is frame 45 + 9 + 8 + 3 = 65.
      for (int level = 0; level < 9; ++level) art::AddFrame(w, block(level, -1), -32, -38);
      for (int level = 0; level < 9; ++level)
        for (int step = 0; step < 4; ++step) art::AddFrame(w, block(level, step), -32, -38);
    }
    Save("citywarpics/soldier" + std::to_string(kind), w);
  }
}

// ---- traps ------------------------------------------------------------------------------------

void Wheel(Canvas& c, float x, float y, float r, float turn) {
  c.disc(x, y, r, Hex(0x4A2E18));
  c.disc(x, y, r - 1.8f, Hex(0x7A5230));
  // Four full spokes 45 degrees apart, so a wheel looks the same again after an eighth of a turn.
  // TrapFrame relies on this for its loop.
  for (int k = 0; k < 4; ++k) {
    const float a = turn + k * kPi / 4;
    c.line(x - std::cos(a) * (r - 1), y - std::sin(a) * (r - 1), x + std::cos(a) * (r - 1), y + std::sin(a) * (r - 1), 1.2f,
           Hex(0x4A2E18));
  }
  c.disc(x, y, 1.6f, Hex(0x3A3A40));
}

// Here y is the ground line. The bed is 5 to 12 pixels above it, and callers stack their load from
// y - 12 upward. A higher level gets an iron edge and, at level 2, gold studs.
void Cart(Canvas& c, float x, float y, float len, float turn, int level) {
  c.round_rect(x - len / 2, y - 12, x + len / 2, y - 5, 2, Hex(0x7A4E2A));
  c.line(x - len / 2, y - 12, x + len / 2, y - 12, 1.4f, level >= 1 ? Hex(0x5A5E68) : Hex(0x5A3418));
  if (level == 2) for (float k = x - len / 2 + 3; k < x + len / 2; k += 6) c.disc(k, y - 8.5f, 1, art::kBattleGold);
  Wheel(c, x - len / 2 + 6, y - 4, 5.5f, turn);
  Wheel(c, x + len / 2 - 6, y - 4, 5.5f, turn + 0.4f);
}

// One frame of trap id, facing right; motion 0 moving, 1 in place; t 0-7.
Canvas TrapFrame(int id, int motion, int t) {
  Canvas c(72, 64);
  // Three levels to a family: id 17 is family 5, level 2, the scaling tower.
  const int fam = id / 3, lv = id % 3;
  // Eight frames of pi / 32 add up to pi / 4, exactly the wheel's repeat, so rolling loops without
  // a jerk. In place the wheels stand still.
  const float x = 36, y = 54, ph = t / 8.0f * 2 * kPi, turn = motion == 0 ? t * kPi / 32 : 0;
  // The absolute sine gives two small hops per loop. It is subtracted from y, so the load must use
  // it as well or it parts from the cart.
  const float bounce = motion == 0 ? std::fabs(std::sin(ph)) * 1.0f : 0;
  c.ellipse(x, y, 22, 5, Hex(0x000000, 0.3f));
  switch (fam) {
    case 0: {  // ropes, caltrops, hook polearms on a sled cart
      Cart(c, x, y - bounce, 34, turn, lv);
      if (lv == 0) {
        for (int k = 0; k < 3; ++k) c.ring(x - 6 + k * 6, y - 17 - bounce, 5, 2, Hex(0xC8A868));
      } else if (lv == 1) {
        c.round_rect(x - 12, y - 24 - bounce, x + 12, y - 12 - bounce, 3, Hex(0x8A6A3A));
        for (int k = 0; k < 7; ++k) c.polygon({x - 10 + k * 3.4f, y - 24 - bounce, x - 8 + k * 3.4f, y - 30 - bounce, x - 6 + k * 3.4f, y - 24 - bounce}, Hex(0x6A6E78));
      } else {
        for (int k = 0; k < 3; ++k) {
          const float px = x - 10 + k * 10;
          c.line(px, y - 12 - bounce, px + 2, y - 44 - bounce, 1.8f, Hex(0x6A4424));
          c.line(px + 2, y - 44 - bounce, px + 8, y - 40 - bounce, 2, Hex(0xC8CCD4));
        }
      }
      break;
    }
    case 1: {  // pits, with a digger throwing earth
      const float r = 16 + lv * 3;
      c.ellipse(x, y - 6, r, r * 0.45f, Hex(0x5A4630));
      c.ellipse(x, y - 5, r - 3, (r - 3) * 0.42f, Hex(0x1A120C));
      // The divisor is one less than the number of stakes, so the first and last stand at the two
      // ends of the row. Level 1 has seven stakes across 22.8 pixels, 3.8 apart.
      if (lv >= 1) for (int k = 0; k < 5 + lv * 2; ++k) {
        const float sx = x - r * 0.6f + k * (r * 1.2f / (4 + lv * 2));
        c.line(sx, y - 4, sx + 1, y - 12 - (k % 2) * 3, 1.6f, lv == 2 ? Hex(0xC8CCD4) : Hex(0xC8B070));
      }
      if (lv == 2) c.glow(x, y - 5, r, Hex(0x8A2A10, 0.5f));
      const float dig = std::sin(ph);
      // The digger has no walking step (-1). His action value swings between 0 and 1 once per
      // loop.
      art::DrawSoldier(c, x + r + 2, y - 2, 0, -1, 0.5f + dig * 0.5f, Hex(0x7A5A3A), 1.1f);
      for (int k = 0; k < 3; ++k) {
        const float tt = std::fmod(t / 8.0f + k / 3.0f, 1.0f);
        c.disc(x + r - 4 - tt * 18, y - 10 - std::sin(tt * kPi) * 16, 1.8f, Hex(0x6A5238));
      }
      break;
    }
    case 2: {  // logs, stones, a throwing engine
      Cart(c, x, y - bounce, 38, turn, lv);
      // Goes from 0 to 1 over the eight frames. It moves the thrown log or boulder and is also its
      // alpha, so the missile fades in as it leaves the cart.
      const float throwT = motion == 1 ? t / 7.0f : 0;
      if (lv == 0) {
        for (int k = 0; k < 3; ++k) {
          const float ly = y - 16 - k * 5 - bounce;
          c.line(x - 15, ly, x + 15, ly, 5, Hex(0x8A5A30));
          c.disc(x + 15, ly, 2.6f, Hex(0xC89A6A));
        }
        if (motion == 1) { c.line(x + 14 + throwT * 10, y - 8, x + 36, y - 6 + throwT * 2, 5, Hex(0x8A5A30, throwT)); }
      } else if (lv == 1) {
        for (int k = 0; k < 4; ++k) {  // boulders, each with its own dark side and rim
          const float bx = x - 9 + (k % 2) * 10 + (k / 2) * 5, by = y - 17 - (k / 2) * 6 - bounce;
          c.disc(bx, by, 5.2f, Hex(0x3A342C));
          c.disc(bx, by, 4.4f, Hex(0x7A7264));
          c.disc(bx - 1.2f, by - 1.4f, 2.4f, Hex(0xA49C8C));
        }
        if (motion == 1) c.disc(x + 18 + throwT * 12, y - 28 + throwT * 10, 5, Hex(0x8A8272, throwT));
      } else {
        // Angles are in radians with y downward, so -pi / 2 is straight up. At rest the arm leans
        // back to the left at -2.3, and in use it swings 1.3 to either side of upright.
        const float arm = motion == 1 ? -kPi / 2 + std::sin(ph) * 1.3f : -2.3f;
        c.line(x - 12, y - 12 - bounce, x, y - 30 - bounce, 3, Hex(0x6A4424));
        c.line(x + 12, y - 12 - bounce, x, y - 30 - bounce, 3, Hex(0x6A4424));
        const P tip{x + std::cos(arm) * 26, y - 30 - bounce + std::sin(arm) * 26};
        // The arm passes through its pivot: 8 pixels on the short end and 26 on the end with the
        // stone.
        c.line(x - std::cos(arm) * 8, y - 30 - bounce - std::sin(arm) * 8, tip.x, tip.y, 2.6f, Hex(0x8A5A30));
        c.disc(tip.x, tip.y, 4, Hex(0x8A8272));
        c.disc(x, y - 30 - bounce, 2, art::kBattleGold);
      }
      break;
    }
    case 3: {  // fire: pots, fire arrows, a burning ox
      // Two flickers per loop. A whole number of them is needed for frame 7 to run on into frame
      // 0.
      const float flick = std::sin(ph * 2) * 2;
      if (lv == 0) {
        for (int k = 0; k < 3; ++k) {
          const float px = x - 12 + k * 12;
          c.ellipse(px, y - 8, 6, 7, Hex(0x6A3A22));
          c.ellipse(px, y - 14, 3, 1.5f, Hex(0x2A1A10));
          c.polygon({px - 3, y - 14, px + std::sin(ph + k) * 2, y - 24 - flick - k, px + 3, y - 14}, Hex(0xFF9A30));
        }
      } else if (lv == 1) {
        c.round_rect(x - 16, y - 22, x + 16, y - 4, 2, Hex(0x5A3A22));
        for (int k = 0; k < 6; ++k) {
          const float px = x - 13 + k * 5;
          c.line(px, y - 22, px + 4, y - 38, 1.2f, Hex(0x6A4424));
          c.glow(px + 4, y - 39, 5, Hex(0xFF8A20, 0.9f));
          c.disc(px + 4 + std::sin(ph + k) * 0.8f, y - 40 - flick * 0.5f, 1.8f, Hex(0xFFE060));
        }
      } else {
        const float sway = motion == 1 ? std::sin(ph) * 1.5f : 0;
        c.ellipse(x, y - 16, 17, 9, Hex(0x5A3A2A));
        c.polygon({x + 12, y - 22, x + 24, y - 24 + sway, x + 27, y - 14 + sway, x + 16, y - 12}, Hex(0x5A3A2A));
        c.line(x + 20, y - 24 + sway, x + 26, y - 31 + sway, 2, Hex(0xE8E0D0));
        c.line(x + 20, y - 24 + sway, x + 14, y - 31 + sway, 2, Hex(0xE8E0D0));
        for (int k = 0; k < 4; ++k) c.line(x - 10 + k * 7, y - 10, x - 10 + k * 7 + std::sin(ph + k) * 2, y, 3, Hex(0x4A2E20));
        c.glow(x - 20, y - 20, 12, Hex(0xFF8A20, 0.9f));
        c.polygon({x - 17, y - 18, x - 24 + flick, y - 34 - flick, x - 21, y - 18}, Hex(0xFFD040));
      }
      break;
    }
    case 4: {  // smoke, poison and miasma jars on a cart, puffing clouds
      Cart(c, x, y - bounce, 32, turn, lv);
      const Rgba cloud = lv == 0 ? Hex(0xB8B4AC) : lv == 1 ? Hex(0x8AC070) : Hex(0x9A6AB8);
      for (int k = 0; k < 3; ++k) c.ellipse(x - 9 + k * 9, y - 18 - bounce, 4.5f, 6, Hex(0x8A6A4A));
      const int puffs = motion == 1 ? 5 : 2;
      for (int k = 0; k < puffs; ++k) {
        // The puffs are spaced evenly over the loop, so one starts as another fades out: five when
        // the jars are in use, two while the cart rolls.
        const float tt = std::fmod(t / 8.0f + k / static_cast<float>(puffs), 1.0f);
        Rgba cc = cloud;
        cc.a = 0.7f * (1 - tt);
        c.disc(x - 4 + std::sin(k * 2.1f) * 8 + tt * 6, y - 26 - tt * 24, 4 + tt * 8, cc);
      }
      break;
    }
    case 5: {  // rams and a scaling tower
      if (lv < 2) {
        const float swing = motion == 1 ? std::sin(ph) * 6 : 0;
        Cart(c, x, y - bounce, 40, turn, lv);
        c.polygon({x - 18, y - 12 - bounce, x, y - 30 - bounce, x + 18, y - 12 - bounce}, lv ? Hex(0x5A5E68) : Hex(0x6A4424));
        c.line(x - 14 + swing, y - 16 - bounce, x + 24 + swing, y - 16 - bounce, 6, Hex(0x8A5A30));
        c.disc(x + 25 + swing, y - 16 - bounce, 4, lv ? Hex(0xC8CCD4) : Hex(0x8A5A30));
      } else {
        // The climber rises 0, 3, 6 and 9 pixels and starts over, twice in eight frames, in time
        // with his four walking steps.
        const float climb = motion == 1 ? (t % 4) * 3.0f : 0;
        Cart(c, x, y - bounce, 36, turn, lv);
        c.round_rect(x - 14, y - 58 - bounce, x + 10, y - 11 - bounce, 2, Hex(0x7A4E2A));
        for (float ly = y - 54; ly < y - 14; ly += 5) c.line(x - 12, ly - bounce, x + 8, ly - bounce, 1, Hex(0x4A2E18));
        c.line(x + 10, y - 56 - bounce, x + 26, y - 46 - bounce, 2.4f, Hex(0x8A5A30));
        art::DrawSoldier(c, x, y - 16 - climb - bounce, 0, static_cast<int>(t % 4), 0, Hex(0x9A4A2A), 0.9f);
      }
      break;
    }
    case 6: {  // a spiked frame, an iron fence, a drop gate
      // Moving frames slide the whole barrier sideways and frames in place shake it. The unused
      // one of the two is 0, so the drawing below can add both.
      const float shake = motion == 1 ? std::sin(ph) * 1.2f : 0, drag = motion == 0 ? std::sin(ph) * 1.5f : 0;
      if (motion == 1) c.glow(x - 18 + t * 5.0f, y - 26, 5, Hex(0xFFF0C0, 0.8f));  // a glint runs along the points
      if (lv == 0) {
        for (int k = 0; k < 4; ++k) {
          const float px = x - 15 + k * 10 + drag;
          c.line(px - 6, y - 2, px + 6, y - 22 + shake, 2.4f, Hex(0x7A5230));
          c.line(px + 6, y - 2, px - 6, y - 22 - shake, 2.4f, Hex(0x7A5230));
          c.polygon({px + 5, y - 21, px + 8, y - 27, px + 7, y - 20}, Hex(0xC8CCD4));
        }
        c.line(x - 20 + drag, y - 12, x + 20 + drag, y - 12, 3, Hex(0x5A3418));
      } else if (lv == 1) {
        for (int k = 0; k < 7; ++k) {
          const float px = x - 18 + k * 6 + drag;
          c.line(px, y - 2, px, y - 30 + shake * (k % 2), 2.2f, Hex(0x4A4E58));
          c.polygon({px - 2, y - 30, px, y - 35, px + 2, y - 30}, Hex(0x8A8E98));
        }
        c.line(x - 19 + drag, y - 10, x + 19 + drag, y - 10, 2.4f, Hex(0x3A3E48));
        c.line(x - 19 + drag, y - 24, x + 19 + drag, y - 24, 2.4f, Hex(0x3A3E48));
      } else {
        c.round_rect(x - 22 + drag, y - 44, x - 16 + drag, y - 2, 1, Hex(0x5A3A22));
        c.round_rect(x + 16 + drag, y - 44, x + 22 + drag, y - 2, 1, Hex(0x5A3A22));
        c.line(x - 22 + drag, y - 44, x + 22 + drag, y - 44, 4, Hex(0x5A3A22));
        // The gate's bars move between 0 and 12 pixels down. Bars and points take the full drop
        // and the cross rails 0.3 of it.
        const float drop = motion == 1 ? (1 + std::sin(ph)) * 6 : 0;
        for (int k = 0; k < 5; ++k) c.line(x - 13 + k * 6.5f + drag, y - 42, x - 13 + k * 6.5f + drag, y - 20 + drop, 2, Hex(0x4A4E58));
        for (int k = 0; k < 3; ++k) c.line(x - 15 + drag, y - 36 + k * 8 + drop * 0.3f, x + 15 + drag, y - 36 + k * 8 + drop * 0.3f, 2, Hex(0x4A4E58));
        for (int k = 0; k < 5; ++k) c.polygon({x - 15 + k * 6.5f + drag, y - 20 + drop, x - 13 + k * 6.5f + drag, y - 15 + drop, x - 11 + k * 6.5f + drag, y - 20 + drop}, Hex(0x8A8E98));
      }
      break;
    }
    default: {  // crossbows, a repeating crossbow, a fire cannon, on wheels
      // The kick after a shot is 3 pixels in frame 0, 1.5 in frame 1 and then none.
      const float recoil = motion == 1 && t < 2 ? 3.0f - t * 1.5f : 0;
      Wheel(c, x - 10, y - 6, 6, turn);
      Wheel(c, x + 8, y - 6, 6, turn + 0.5f);
      c.polygon({x - 16, y - 10, x + 14, y - 10, x + 10, y - 18, x - 12, y - 18}, Hex(0x6A4424));
      if (lv < 2) {
        c.line(x - 14 - recoil, y - 22, x + 18 - recoil, y - 26, 4, Hex(0x7A5230));
        // The limbs are slack at 2 after the shot and are drawn again by 0.8 a frame. Frame 7
        // reaches 6, the value at rest, so the cycle ends in the loaded pose.
        const float bend = motion == 1 ? (t < 2 ? 2.0f : 2.0f + (t - 2) * 0.8f) : 6.0f;
        c.line(x + 12 - recoil, y - 36, x + 16 - recoil + bend * 0.3f, y - 25, 2.2f, Hex(0x4A2E18));
        c.line(x + 16 - recoil + bend * 0.3f, y - 25, x + 12 - recoil, y - 14, 2.2f, Hex(0x4A2E18));
        if (lv == 1) c.round_rect(x - 6 - recoil, y - 32, x + 6 - recoil, y - 24, 1.5f, Hex(0x5A3418));
        // The bolt on the stock is missing in firing frames 0 to 4. In frames 2 to 4 the next line
        // slides a new one up from the lower left by 18, 12 and 6 pixels, and from frame 5 it lies
        // in place.
        if (!(motion == 1 && t < 5)) c.line(x - 8 - recoil, y - 23, x + 20 - recoil, y - 27, 1.2f, Hex(0xC8CCD4));
        if (motion == 1 && t >= 2 && t < 5) c.line(x - 8 - (5 - t) * 6, y - 12 - (5 - t) * 3, x + 8 - (5 - t) * 6, y - 14 - (5 - t) * 3, 1.2f, Hex(0xC8CCD4));
        if (motion == 1 && t < 3) for (int k = 0; k < 3; ++k) c.line(x + 22 + t * 8, y - 27 - k * 2, x + 30 + t * 8, y - 28 - k * 2, 1, Hex(0xFFFFFF, 0.6f));
      } else {
        c.round_rect(x - 14 - recoil, y - 30, x + 18 - recoil, y - 20, 5, Hex(0x3A3A40));
        for (int k = 0; k < 3; ++k) c.line(x - 8 + k * 9 - recoil, y - 31, x - 8 + k * 9 - recoil, y - 19, 1.6f, art::kBattleGold);
        c.disc(x + 18 - recoil, y - 25, 4, Hex(0x1A1A1A));
        if (motion == 1 && t >= 3) c.disc(x + 20 - (t - 3) * 2, y - 30 - (t - 3) * 5, 3 + (t - 3) * 1.5f, Hex(0x8A8070, 0.5f - (t - 3) * 0.08f));
        // The muzzle flash fills frames 0 to 2 and shrinks from 16 to 8. From frame 3 the drifting
        // smoke above takes over.
        if (motion == 1 && t < 3) {
          c.glow(x + 26, y - 26, 16 - t * 4, Hex(0xFFB040, 0.9f));
          c.disc(x + 24 + t * 4, y - 27, 4 + t * 2, Hex(0x8A8070, 0.5f));
        }
      }
      break;
    }
  }
  // Level 2 gets a faint gold shimmer in every family.
  if (lv == 2) c.glow(x, y - 4, 10, Hex(0xFFD060, 0.15f));
  art::Outline(c, Hex(0x140C08, 0.75f));
  return c;
}

void Traps() {
  for (int id = 0; id < 24; ++id) {
    const int fam = id / 3;
    picset::PicsetWriter w(1, 24);
    // Figures are drawn facing right and mirrored for facing 0. The offset of -36 is half the
    // canvas width, so both facings stand on the same spot.
    auto frame = [&](int motion, int facing, int t) {
      const Canvas c = TrapFrame(id, motion, t);
      art::AddFrame(w, facing == 0 ? art::Mirror(c) : c, -36, -56);
    };
    // Adds 16 frames, facing 0 and then facing 1. The branches below put these runs together, and
    // their order is the frame numbering.
    auto anim = [&](int motion) {
      for (int facing = 0; facing < 2; ++facing)
        for (int t = 0; t < 8; ++t) frame(motion, facing, t);
    };
    if (fam == 0) {  // A 0-15, static 16-17
      anim(0);
      // The resting pose is frame 0 of the motion stored once more for each facing, at 16 and 17.
      for (int facing = 0; facing < 2; ++facing) frame(0, facing, 0);
    } else if (fam == 1 || fam == 3) {  // C 0-15, static 16-17
      anim(1);
      for (int facing = 0; facing < 2; ++facing) frame(1, facing, 0);
    } else if (fam == 2 || fam == 4 || fam == 5) {  // A 0-15, C 16-31 (static: frames 0 and 8)
      anim(0);
      anim(1);
    } else {  // B 0-15, C 16-31, static 32-33
      anim(0);
      anim(1);
      for (int facing = 0; facing < 2; ++facing) frame(0, facing, 0);
    }
    char name[64];
    std::snprintf(name, sizeof name, "citywarpics/trap%02d", id);
    Save(name, w);
  }
}

// Every general's 48 frames: per facing (0 left, 1 right) standing, walking, attacking, 8 each.
void Generals() {
  // Read once, before the loop, which then uses one entry for each portrait.
  const auto stats = art::StatsByPortrait(TextDir + "/data/general.txt", kPortraits);
  for (int p = 0; p < kPortraits; ++p) {
    const art::GeneralLook look = art::LookOf(p, stats[p]);
    picset::PicsetWriter w(1, 24);
    // The nesting of the loops gives the frame number 24 * facing + 8 * state + f. Facing 1, state
    // 2, frame 3 is 43.
    for (int facing = 0; facing < 2; ++facing)
      for (int state = 0; state < 3; ++state)
        for (int f = 0; f < 8; ++f) {
          const Canvas c = art::GeneralFrame(look, state, f);
          art::AddFrame(w, facing == 0 ? art::Mirror(c) : c, -art::kFigureAnchorX, -art::kFigureAnchorY);
        }
    char name[64];
    std::snprintf(name, sizeof name, "warman/man%03d", p);
    Save(name, w);
  }
}

}  // namespace

// Each part is a name with the functions it runs, one after another. The parts share no state
// beyond the two directory strings and write different sets, so they can run in separate processes
// at the same time.
int main(int argc, char** argv) {
  // The build runs the parts as separate steps, so they draw side by side.
  return art::RunBattleArt(argc, argv, "siege_art",
                           {{"field", [] { Ground(), WallFlame(); }},
                            {"panel",
                             [] { Back(), Banners(), SmallInter(), CityDigits(), TalkFrame(), TrapItems(), RockSmoke(), ChargeEffects(); }},
                            {"units", [] { Soldiers(), Traps(); }},
                            {"generals", [] { Generals(); }}},
                           &GameDir, &TextDir);
}
