// The board picture under the map: ground, water, hills and trees, roads and the paved areas of
// cities and venues, drawn per pixel over the isometric cells.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tools/mapbuild/map_build.h"

namespace mapbuild {

namespace {

// Channels run nominally from 0 to 1, but shading may push them past 1; nothing clamps them until
// To555 packs the pixel.
struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// Rounds each channel to the nearest of 32 levels and clamps it, so overbright colours saturate
// instead of spilling into the next field. kGrass gives 11, 19 and 9, packed as 11 << 10 | 19 << 5
// | 9 = 11881.
uint16_t To555(Rgb c) {
  auto q = [](float v) {
    const int i = static_cast<int>(v * 31.0f + 0.5f);
    return i < 0 ? 0 : i > 31 ? 31 : i;
  };
  return static_cast<uint16_t>(q(c.r) << 10 | q(c.g) << 5 | q(c.b));
}

// A repeatable value from 0 to 1 for a lattice point. The arithmetic is unsigned, so negative
// coordinates wrap in a defined way, and the same map gives the same picture on every run.
float Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smooth value noise, 0..1.
float Noise(float x, float y) {
  // floor, not a plain cast, keeps the fractions within 0..1 left of and above zero, where a cast
  // would round toward zero.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - ix, fy = y - iy;
  // The smoothed weights have zero slope at both ends, so no creases show along the lattice lines.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

const Rgb kGrass{0.36f, 0.62f, 0.30f}, kGrassDark{0.24f, 0.47f, 0.22f}, kSand{0.86f, 0.76f, 0.52f},
    kRoadEdge{0.55f, 0.42f, 0.25f}, kWater{0.20f, 0.45f, 0.78f}, kDeepWater{0.12f, 0.30f, 0.62f},
    kStone{0.74f, 0.72f, 0.68f}, kTile{0.78f, 0.55f, 0.40f}, kBridge{0.62f, 0.45f, 0.30f},
    kCobble{0.70f, 0.50f, 0.42f}, kHill{0.50f, 0.55f, 0.30f}, kLeaf{0.13f, 0.38f, 0.16f}, kTrunk{0.38f, 0.25f, 0.14f};

struct Painter {
  const BoardMapBuild& m;
  const MapHeader& h;
  int width, height;
  std::vector<uint16_t> pixels;

  // Takes any coordinates. The row stride is h.width, which may be larger than h.columns, so the
  // two must not be swapped in the index.
  Terrain TerrainAt(int c, int r) const {
    if (c < 0 || r < 0 || c >= h.columns || r >= h.rows) {
      // Beyond the board, water runs on from the edge and woods grow here and there.
      const int ec = c < 0 ? 0 : c >= h.columns ? h.columns - 1 : c, er = r < 0 ? 0 : r >= h.rows ? h.rows - 1 : r;
      if (m.terrain[er * h.width + ec] == Terrain::Water) return Terrain::Water;
      const float wood = Noise(c / 4.0f + 17.0f, r / 4.0f + 5.0f);
      // Where the slow noise is high a cell holds a tree with a chance of about 55%, elsewhere 6%,
      // which gives clumps instead of an even scatter.
      if (Hash(c, r) < (wood > 0.6f ? 0.55f : 0.06f)) return Terrain::Tree;
      return Hash(r + 7, c + 3) < 0.02f ? Terrain::Hill : Terrain::Grass;
    }
    return m.terrain[r * h.width + c];
  }
  // False for any cell beyond the board, because TerrainAt returns only water, tree, hill or grass
  // there.
  bool RoadAt(int c, int r) const {
    const Terrain t = TerrainAt(c, r);
    return t == Terrain::Road || t == Terrain::Free1 || t == Terrain::Free2;
  }
  int AreaAt(int c, int r) const {
    if (c < 0 || r < 0 || c >= h.columns || r >= h.rows) return -1;
    return m.area[r * h.width + c];
  }

  Rgb Ground(float px, float py) const {
    const float n = Noise(px / 37.0f, py / 23.0f) * 0.6f + Noise(px / 9.0f, py / 6.0f) * 0.4f;
    return Mix(kGrassDark, kGrass, 0.35f + 0.65f * n);
  }

  // Inverts the isometric projection to find the cell under a pixel. With X = 32 and Y = 48, hx is
  // 16, so fc = 64 / 32 = 2 and fr = 32 / 32 = 1; forward again, (2 - 1) * 32 = 32 and (2 + 1) *
  // 16 = 48.
  Rgb Cell(int px, int py) const {
    const float X = static_cast<float>(px - h.originPictureX - 32), Y = static_cast<float>(py - h.originPictureY);
    const float hx = X / 2.0f;
    const float fc = (hx + Y) / 32.0f, fr = (Y - hx) / 32.0f;
    const int c = static_cast<int>(std::floor(fc)), r = static_cast<int>(std::floor(fr));
    const float u = fc - c, v = fr - r;  // position inside the cell along its column and row axes
    const Rgb ground = Ground(static_cast<float>(px), static_cast<float>(py));
    const bool inside = c >= 0 && r >= 0 && c < h.columns && r < h.rows;
    const Terrain t = TerrainAt(c, r);
    // Land beyond the board is slightly darker, so the playable area stands out. Water is let
    // through to get the same waves and shore as inside.
    if (!inside && t != Terrain::Water) return Scale(ground, 0.94f);
    if (RoadAt(c, r)) {
      const Rgb base = t == Terrain::Free1 ? kBridge : t == Terrain::Free2 ? kCobble : kSand;
      Rgb col = Mix(base, Scale(base, 0.9f), Noise(px / 5.0f, py / 5.0f));
      // Dark rims where the road meets no road; faint seams between road cells so steps count.
      const float edge = 0.09f;
      // Low u faces column c - 1 and high u column c + 1; v does the same for rows. Returning here
      // keeps seams, planks and symbols off the rim.
      if ((u < edge && !RoadAt(c - 1, r)) || (u > 1 - edge && !RoadAt(c + 1, r)) || (v < edge && !RoadAt(c, r - 1)) ||
          (v > 1 - edge && !RoadAt(c, r + 1)))
        return kRoadEdge;
      if (u < 0.025f || v < 0.025f) col = Scale(col, 0.9f);
      if (t == Terrain::Free1 && (static_cast<int>(u * 6) % 2 == 0)) col = Scale(col, 0.88f);  // planks
      // The code digits are written by Builder::finish, so the map must be finished before it is
      // drawn. A cell with both a link and a warp shows the pier.
      const int32_t code = m.cells[r * h.width + c].roadCode;
      if (RoadLinkId(code)) {  // a landing: a wooden pier
        col = static_cast<int>(v * 5) % 2 ? kBridge : Scale(kBridge, 0.85f);
      } else if (RoadWarpId(code)) {  // a shrine's stone circle
        const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
        if (d < 0.42f) col = d > 0.34f ? Rgb{0.45f, 0.62f, 0.78f} : Mix(col, Rgb{0.80f, 0.88f, 0.95f}, 0.5f);
      }
      return col;
    }
    const int area = AreaAt(c, r);
    if (area >= 0) {
      // The area value is an index into m.objects, so the object order must not change after areas
      // are claimed.
      const bool city = m.objects[area].kind == kObjCity;
      Rgb col = city ? kStone : kTile;
      // Lines at the cell borders and at the halves split each cell into four slabs.
      if (u < 0.04f || v < 0.04f || std::fmod(u * 2, 1.0f) < 0.04f || std::fmod(v * 2, 1.0f) < 0.04f) col = Scale(col, 0.82f);
      return Mix(col, Scale(col, 0.92f), Noise(px / 4.0f, py / 4.0f));
    }
    if (t == Terrain::Water) {
      const float wave = 0.5f + 0.5f * std::sin(px / 7.0f + std::sin(py / 11.0f) * 2.0f + py / 3.0f);
      Rgb col = Mix(kDeepWater, kWater, 0.4f + 0.3f * Noise(px / 30.0f, py / 20.0f));
      if (wave > 0.93f) col = Mix(col, Rgb{0.85f, 0.92f, 1.0f}, 0.5f);
      // A sandy shore toward land.
      const float shore = 0.08f;
      // The strip is drawn on the water cell's own side, so land cells keep their full ground.
      if ((u < shore && TerrainAt(c - 1, r) != Terrain::Water) || (u > 1 - shore && TerrainAt(c + 1, r) != Terrain::Water) ||
          (v < shore && TerrainAt(c, r - 1) != Terrain::Water) || (v > 1 - shore && TerrainAt(c, r + 1) != Terrain::Water))
        return Mix(kSand, kWater, 0.3f);
      return col;
    }
    // Tree and hill cells get bare ground here; their shapes are painted over it in a later pass.
    return ground;
  }

  void Put(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = To555(c);
  }

  // Unlike Put, this does not check bounds, so the caller must do so first, as the shadow loop in
  // Tree does.
  Rgb Get(int x, int y) const {
    const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
    return {((p >> 10) & 31) / 31.0f, ((p >> 5) & 31) / 31.0f, (p & 31) / 31.0f};
  }

  // A disc of leaves, lit from the upper left, with a dark rim and a soft shadow.
  void Crown(int cx, int cy, int rad, Rgb leaf) {
    for (int y = -rad; y <= rad; ++y) {
      for (int x = -rad; x <= rad; ++x) {
        const float d = std::sqrt(static_cast<float>(x * x + y * y)) / rad;
        if (d > 1.0f) continue;
        // The middle term grows toward negative x and y, which is the upper left.
        const float light = 0.8f + 0.45f * (-(x + y) / static_cast<float>(2 * rad)) + 0.2f * Noise((cx + x) / 3.0f, (cy + y) / 3.0f);
        Put(cx + x, cy + y, d > 0.9f ? Scale(leaf, 0.55f) : Scale(leaf, light));
      }
    }
  }

  void Tree(int c, int r) {
    // The hash moves the trunk by -5 to +5 pixels, so rows of trees do not look ruled.
    const int cx = h.originPictureX + (c - r) * 32 + 32 + static_cast<int>(Hash(c, r + 9) * 10) - 5;
    const int cy = h.originPictureY + (c + r) * 16 + 18;
    // The test is the ellipse (x/16)² + (y/6)² <= 1 in whole numbers. It darkens what is already
    // in the picture, so the ground has to be painted before any tree.
    for (int y = -6; y <= 6; ++y)  // shadow on the ground
      for (int x = -16; x <= 16; ++x)
        if (x * x * 36 + y * y * 256 <= 36 * 256 && cx + x < width && cy + y < height && cx + x >= 0 && cy + y >= 0)
          Put(cx + x, cy + y, Scale(Get(cx + x, cy + y), 0.7f));
    for (int y = -8; y <= 2; ++y)
      for (int x = -2; x <= 2; ++x) Put(cx + x, cy + y, Scale(kTrunk, x < 0 ? 1.15f : 0.85f));
    // The radius is 12 to 17 pixels.
    const int rad = 12 + static_cast<int>(Hash(c, r) * 5);
    const Rgb leaf = Mix(kLeaf, Rgb{0.22f, 0.45f, 0.15f}, Hash(r, c));
    Crown(cx, cy - 10 - rad / 2, rad, leaf);
    // A smaller, lighter crown up and to the left, painted second so that it overlaps the first.
    Crown(cx - rad / 3, cy - 14 - rad, rad * 2 / 3, Scale(leaf, 1.1f));
  }

  // A grassy mound rising over its cell.
  void Hill(int c, int r) {
    const int cx = h.originPictureX + (c - r) * 32 + 32, cy = h.originPictureY + (c + r) * 16 + 20;
    const int rw = 34, rh = 26;
    // Only the upper half of the ellipse is drawn, so the mound stands on a flat base line.
    for (int y = -rh; y <= 0; ++y) {
      for (int x = -rw; x <= rw; ++x) {
        const float d = std::sqrt(static_cast<float>(x * x) / (rw * rw) + static_cast<float>(y * y) / (rh * rh));
        if (d > 1.0f) continue;
        const float light = 0.75f + 0.5f * (-static_cast<float>(x) / rw) * 0.6f + 0.25f * (1.0f - d);
        Rgb col = Mix(kHill, Rgb{0.62f, 0.50f, 0.32f}, 0.3f + 0.4f * Noise((cx + x) / 6.0f, (cy + y) / 6.0f));
        Put(cx + x, cy + y, d > 0.94f ? Scale(col, 0.6f) : Scale(col, light));
      }
    }
  }
};

}  // namespace

// Needs the picture size and origin that Builder::header computes. Returns the bytes of a whole
// TGA file.
std::string RenderBoardPicture(const BoardMapBuild& map) {
  const MapHeader& h = map.header;
  Painter p{map, h, h.pictureWidth, h.pictureHeight, {}};
  p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.Put(x, y, p.Cell(x, y));
  // Trees and hills last, back to front, so each covers the ground behind it; cells beyond the
  // board are included as far as the picture reaches.
  const int reach = (p.width + p.height) / 16 + 4;
  // Cells with equal c + r lie on one picture row, and a larger sum is lower down, hence nearer
  // the viewer. A picture of 1824 x 972 gives a reach of 2796 / 16 + 4 = 178.
  for (int sum = -reach; sum <= reach; ++sum) {
    for (int c = -reach; c <= reach; ++c) {
      const int r = sum - c;
      const int bx = h.originPictureX + (c - r) * 32, by = h.originPictureY + (c + r) * 16;
      // The extra 48 below keeps cells just under the bottom edge, whose crowns still rise into
      // the picture.
      if (bx < -64 || by < -64 || bx > p.width || by > p.height + 48) continue;
      const Terrain t = p.TerrainAt(c, r);
      if (t == Terrain::Tree) p.Tree(c, r);
      else if (t == Terrain::Hill) p.Hill(c, r);
    }
  }
  // The fields left at zero mean no image ID and no colour map.
  std::string out(18, '\0');
  out[2] = 2;  // uncompressed true colour
  out[12] = static_cast<char>(p.width & 0xFF);
  out[13] = static_cast<char>(p.width >> 8);
  out[14] = static_cast<char>(p.height & 0xFF);
  out[15] = static_cast<char>(p.height >> 8);
  out[16] = 16;
  out[17] = 0x20;  // top-left origin
  // The words go out in memory order, which matches TGA's low byte first on a little-endian host.
  out.append(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size() * 2);
  return out;
}

}  // namespace mapbuild
