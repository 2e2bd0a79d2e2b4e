// Draws the board's picture sets that game set-up loads: map objects (cities, venues, signs,
// gates, flags), the effects over pieces and cells, and the board frame with its panel.
// Usage: board_art GAME_DIR TEXT_DIR (the text sources: the cards' names)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "content/art/card_faces.h"
#include "content/art/masters.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir, TextDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kRoof = Hex(0x3A3C58), kWall = Hex(0xE8DCC0), kWood = Hex(0x6A4426);
const uint32_t kOwnerColours[8] = {0xE08A1E, 0x2E8C7E, 0xB23A2E, 0x5460B8, 0x8A5A2E, 0x3C8C3C, 0xC8502A,
                                   art::kOtherMastersColour};
// Masters 7-11's own colours, for their position pins on the overview.
const uint32_t kMasterPinColours[5] = {0xB05A9A, 0x7A4CB0, 0x2A6AA8, 0x4CA890, 0x8C8C3C};

void Save(const std::string& name, picset::PicsetWriter& w) { art::SaveSet(GameDir, name, w); }

void Add(picset::PicsetWriter& w, const Canvas& c, int dx, int dy) { art::AddFrame(w, c, dx, dy); }

// Canvases for objects on a cell: 128 x 128, the cell's box (64 x 32) with its top-left at (32, 80),
// so the diamond's centre is (64, 96). Added with the offset that puts the box on the drawing point.
constexpr int kCellX = 32, kCellY = 80;
Canvas CellCanvas() { return Canvas(128, 128); }
void AddCell(picset::PicsetWriter& w, const Canvas& c) { Add(w, c, -kCellX, -kCellY); }

// An isometric block: a footprint diamond of half-width hw and half-height hh at (cx, cy), raised h.
void Block(Canvas& c, float cx, float cy, float hw, float hh, float h, Rgba side, Rgba top) {
  c.polygon({cx - hw, cy, cx, cy + hh, cx, cy + hh - h, cx - hw, cy - h}, art::Mix(side, Hex(0), 0.15f));
  c.polygon({cx, cy + hh, cx + hw, cy, cx + hw, cy - h, cx, cy + hh - h}, art::Mix(side, Hex(0), 0.35f));
  c.polygon({cx - hw, cy - h, cx, cy - hh - h, cx + hw, cy - h, cx, cy + hh - h}, top);
}

// A hip roof over a block's top.
void Roof(Canvas& c, float cx, float cy, float hw, float hh, float rise, Rgba colour) {
  const float over = 4;
  c.polygon({cx - hw - over, cy, cx, cy + hh + over / 2, cx, cy - rise}, art::Mix(colour, Hex(0xFFFFFF), 0.1f));
  c.polygon({cx, cy + hh + over / 2, cx + hw + over, cy, cx, cy - rise}, art::Mix(colour, Hex(0), 0.3f));
  c.polygon({cx - hw - over, cy, cx, cy - hh - over / 2, cx, cy - rise}, colour);
  c.polygon({cx, cy - hh - over / 2, cx + hw + over, cy, cx, cy - rise}, art::Mix(colour, Hex(0), 0.15f));
}

void Building(Canvas& c, float cx, float cy, float size, float height, Rgba roof) {
  Block(c, cx, cy, size, size / 2, height, kWall, art::Mix(kWall, Hex(0), 0.1f));
  // Doors and windows on the two visible sides.
  c.polygon({cx - size * 0.55f, cy + size * 0.22f, cx - size * 0.35f, cy + size * 0.32f, cx - size * 0.35f,
             cy + size * 0.32f - height * 0.55f, cx - size * 0.55f, cy + size * 0.22f - height * 0.55f},
            kWood);
  c.polygon({cx + size * 0.3f, cy + size * 0.35f, cx + size * 0.6f, cy + size * 0.2f, cx + size * 0.6f,
             cy + size * 0.2f - height * 0.35f, cx + size * 0.3f, cy + size * 0.35f - height * 0.35f},
            Hex(0xFFD890, 0.85f));
  Roof(c, cx, cy - height, size, size / 2, size * 0.8f, roof);
}

// ---- map\public: the venue buildings, 4 x kind + variant ------------------------------------------

void Venues() {
  static const char* kSigns[14] = {"賭", "馬", "兵", "計", "陷", "建", "醫", "武", "書", "客", "錢", "事", "運", "徵"};
  static const uint32_t kRoofs[14] = {0x7A1D1D, 0x8A5A2E, 0x4A4A5A, 0x2E5A8C, 0x5A3A6A, 0x6A6A2E, 0x2E7A5A,
                                      0x8C3A2E, 0x2E4A7A, 0x9A5A2A, 0xB8862E, 0x6A2E6A, 0x2E6A6A, 0x5A5A2E};
  picset::PicsetWriter w(1, 24);
  for (int kind = 0; kind < 14; ++kind) {
    for (int variant = 0; variant < 4; ++variant) {
      // The venue's area is 2 x 2 cells ending at the drawn cell: its centre is half a cell up.
      Canvas c(160, 160);
      const float cx = 80, cy = 128 - 16;
      c.ellipse(cx, cy + 10, 56, 20, Hex(0, 0.25f));
      Building(c, cx, cy, 40 - variant * 2, 34 + variant * 3, Hex(kRoofs[kind]));
      // The hanging sign with the venue's character.
      c.round_rect(cx - 15, cy - 40, cx + 15, cy - 6, 4, kLacquer);
      c.round_frame(cx - 15, cy - 40, cx + 15, cy - 6, 4, 2, kGold);
      const float tw = c.text_width(kSigns[kind], "ukai", 24);
      c.text(kSigns[kind], cx - tw / 2, cy - 14, "ukai", 24, kGold);
      c.glow(cx - 44, cy - 30, 10, Hex(0xFFB040, 0.6f));
      c.ellipse(cx - 44, cy - 30, 3.5f, 4.5f, Hex(0xFF9A2E));
      // Drawn at the bottom-right cell's box: its diamond centre (32, 16) sits at canvas (80, 128).
      Add(w, c, 32 - 80, 16 - 128);
    }
  }
  Save("map/public", w);
}

// ---- map\ground: a walled town on the city's footprint; frame + 24 x level, back and front parts ---
//
// Pair p (frames 2p, 2p + 1) is the town for city kind (p < 6: kind 0, else kind 3), width in
// columns (1 + (p / 3) % 2) and building slots (1 + p % 3): the map builder's descriptions give
// each city the pair of its footprint. The back part paves the footprint and raises the far walls;
// the front part is the near walls with the gate on the side of the city's road.

struct TownShape {
  int kind, cols, rows;
};
TownShape TownOfPair(int pair) {
  const int kind = pair < 6 ? 0 : 3, cols = 1 + (pair / 3) % 2, slots = 1 + pair % 3;
  return {kind, cols, kind == 0 ? slots + 1 : 2};
}

void Towns() {
  picset::PicsetWriter w(1, 24);
  // Canvas origin: the site cell's box top-left sits at (kOx, kOy).
  constexpr float kOx = 110, kOy = 190;
  for (int level = 0; level < 4; ++level) {
    for (int pair = 0; pair < 12; ++pair) {
      const TownShape t = TownOfPair(pair);
      Canvas back(300, 240), front(300, 240);
      // Footprint corners (cells run up-left by column and up-right by row from the site cell).
      const float bx = kOx + 32, by = kOy + 32;                                          // bottom
      const float rx = kOx + 64 + (t.rows - 1) * 32, ry = kOy + 16 - (t.rows - 1) * 16;  // right
      const float lx = kOx - (t.cols - 1) * 32, ly = kOy + 16 - (t.cols - 1) * 16;        // left
      const float tx = lx + (rx - bx), ty = ly + (ry - by);                              // top
      const float wall = 10 + 3 * level;
      const Rgba stone = Hex(level >= 2 ? 0xA8A090 : 0x9A9488), dark = art::Mix(stone, Hex(0), 0.3f);
      // Back: paving, the shadow, the two far walls.
      back.polygon({lx, ly + 4, bx, by + 6, rx + 4, ry + 4, tx, ty}, Hex(0, 0.18f));
      back.polygon({lx, ly, bx, by, rx, ry, tx, ty}, Hex(0xC8BCA0));
      for (int k = 1; k < 4; ++k) {  // paving lines
        const float f = k / 4.0f;
        back.line(lx + (bx - lx) * f, ly + (by - ly) * f, tx + (rx - tx) * f, ty + (ry - ty) * f, 1, Hex(0x9A8E74, 0.6f));
      }
      back.polygon({lx, ly, tx, ty, tx, ty - wall, lx, ly - wall}, stone);
      back.polygon({tx, ty, rx, ry, rx, ry - wall, tx, ty - wall}, dark);
      for (float f = 0; f <= 1.0f; f += 0.125f) {  // crenels
        back.fill_rect(lx + (tx - lx) * f - 2, ly + (ty - ly) * f - wall - 4, lx + (tx - lx) * f + 2,
                       ly + (ty - ly) * f - wall, stone);
        back.fill_rect(tx + (rx - tx) * f - 2, ty + (ry - ty) * f - wall - 4, tx + (rx - tx) * f + 2,
                       ty + (ry - ty) * f - wall, dark);
      }
      if (level >= 1) Block(back, tx, ty, 6, 3, wall + 12, stone, Hex(0x7A1D1D));  // the far corner tower
      // Front: the two near walls, towers at the corners from level 1, the gate toward the road.
      front.polygon({lx, ly, bx, by, bx, by - wall, lx, ly - wall}, art::Mix(stone, Hex(0xFFFFFF), 0.08f));
      front.polygon({bx, by, rx, ry, rx, ry - wall, bx, by - wall}, dark);
      for (float f = 0; f <= 1.0f; f += 0.125f) {
        front.fill_rect(lx + (bx - lx) * f - 2, ly + (by - ly) * f - wall - 4, lx + (bx - lx) * f + 2,
                        ly + (by - ly) * f - wall, stone);
        front.fill_rect(bx + (rx - bx) * f - 2, by + (ry - by) * f - wall - 4, bx + (rx - bx) * f + 2,
                        by + (ry - by) * f - wall, dark);
      }
      // The gate: in the middle of the site cell's edge that faces the road.
      const float gx = t.kind == 0 ? (lx + bx) / 2 + (bx - lx) * 0.25f : bx + 16, gy = t.kind == 0 ? by - 8 : by - 8;
      front.polygon({gx - 6, gy + 3, gx + 6, gy - 3, gx + 6, gy - 3 - wall - 6, gx - 6, gy + 3 - wall - 6}, kWood);
      front.polygon({gx - 8, gy - wall - 4, gx, gy - wall - 14, gx + 8, gy - wall - 8, gx, gy - wall + 2}, Hex(0x7A1D1D));
      if (level >= 1) {
        Block(front, lx, ly, 6, 3, wall + 12, stone, Hex(0x7A1D1D));
        Block(front, rx, ry, 6, 3, wall + 12, dark, Hex(0x7A1D1D));
      }
      if (level >= 2) Block(front, bx, by, 7, 3.5f, wall + 16, stone, Hex(0x7A1D1D));
      if (level >= 3) {
        front.line(bx, by - wall - 16, bx, by - wall - 34, 2, kWood);
        front.polygon({bx + 1, by - wall - 34, bx + 14, by - wall - 30, bx + 1, by - wall - 26}, kGold);
      }
      Add(w, back, -static_cast<int>(kOx), -static_cast<int>(kOy));
      Add(w, front, -static_cast<int>(kOx), -static_cast<int>(kOy));
    }
  }
  Save("map/ground", w);
}

// ---- map\flag: 8 waving frames for each of 8 owners ------------------------------------------------

void Flags() {
  picset::PicsetWriter w(1, 24);
  for (int owner = 0; owner < 8; ++owner) {
    for (int f = 0; f < 8; ++f) {
      Canvas c(40, 48);
      c.line(6, 46, 6, 4, 2, kWood);
      std::vector<float> cloth;
      for (int i = 0; i <= 10; ++i) {
        const float x = 7 + i * 2.6f;
        cloth.push_back(x);
        cloth.push_back(6 + 3 * std::sin(i * 0.6f + f * 0.785f));
      }
      for (int i = 10; i >= 0; --i) {
        const float x = 7 + i * 2.6f;
        cloth.push_back(x);
        cloth.push_back(22 + 3 * std::sin(i * 0.6f + f * 0.785f));
      }
      c.polygon(cloth, Hex(kOwnerColours[owner]));
      c.disc(6, 4, 2.5f, kGold);
      Add(w, c, 0, -40);
    }
  }
  Save("map/flag", w);
}

// ---- map\mapobj: gates 0-7, the warp glow 8-15, signs 16-47 ------------------------------------------

void MapObjects() {
  picset::PicsetWriter w(1, 24);
  for (int f = 0; f < 8; ++f) {  // a toll gate: two posts and a striped bar
    Canvas c = CellCanvas();
    Block(c, 48, 96, 5, 3, 30, kLacquer, kGold);
    Block(c, 80, 96, 5, 3, 30, kLacquer, kGold);
    c.line(48, 72, 80, 72, 5, kPaper);
    for (int k = 0; k < 4; ++k) c.line(50 + k * 8, 72, 54 + k * 8, 72, 5, kLacquer);
    c.glow(64, 60, 10 + (f % 4), Hex(0xFFB040, 0.5f));
    c.ellipse(64, 60, 4, 5, Hex(0xFF9A2E));
    AddCell(w, c);
  }
  for (int f = 0; f < 8; ++f) {  // the warp: rising rings of light
    Canvas c = CellCanvas();
    for (int k = 0; k < 3; ++k) {
      const float t = std::fmod(f / 8.0f + k / 3.0f, 1.0f);
      c.ring(64, 96 - t * 40, 22 * (1 - t * 0.5f), 3, Hex(0x8AD8FF, 0.8f * (1 - t)));
    }
    c.glow(64, 90, 30, Hex(0xA0E8FF, 0.4f));
    AddCell(w, c);
  }
  static const float kArrowDx[4] = {-1, -1, 1, 1}, kArrowDy[4] = {1, -1, -1, 1};  // screen directions
  for (int d = 0; d < 4; ++d) {
    for (int f = 0; f < 8; ++f) {  // a signpost whose arrow points the junction's way, bobbing gently
      Canvas c = CellCanvas();
      c.line(64, 96, 64, 58, 3, kWood);
      const float bob = std::sin(f * 0.785f) * 2;
      const float ax = 64 + kArrowDx[d] * 14, ay = 62 + kArrowDy[d] * 7 + bob;
      c.line(64 - kArrowDx[d] * 12, 62 - kArrowDy[d] * 6 + bob, ax, ay, 6, kPaper);
      c.polygon({ax + kArrowDx[d] * 9, ay + kArrowDy[d] * 4.5f, ax - kArrowDy[d] * 6, ay + kArrowDx[d] * 3,
                 ax + kArrowDy[d] * 6, ay - kArrowDx[d] * 3},
                kLacquer);
      c.disc(64, 57, 3, kGold);
      AddCell(w, c);
    }
  }
  Save("map/mapobj", w);
}

// ---- Effects over pieces: 16 frames each (effect48: 32) ----------------------------------------------

void Effects() {
  struct Look {
    const char* name;
    uint32_t colour;
    int frames;
  };
  const Look looks[5] = {{"map/effect45", 0x7AE07A, 16}, {"map/effect46", 0xE05A4A, 16}, {"map/effect47", 0x8AC8FF, 16},
                         {"map/effect48", 0xFFD050, 32}, {"map/effect49", 0xA08AC8, 16}};
  for (const Look& l : looks) {
    picset::PicsetWriter w(1, 24);
    for (int f = 0; f < l.frames; ++f) {
      Canvas c = CellCanvas();
      const float t = (f % 16) / 16.0f;
      const Rgba col = Hex(l.colour, 0.75f);
      if (f < 16) {
        c.ring(64, 96, 24 + 4 * std::sin(t * 6.283f), 3, col);
        for (int k = 0; k < 4; ++k) {
          const float a = t * 6.283f + k * 1.5708f;
          c.disc(64 + std::cos(a) * 24, 96 + std::sin(a) * 12 - 20 * t, 3, Hex(l.colour));
        }
      } else {
        c.glow(64, 60, 26, Hex(l.colour, 0.35f + 0.2f * std::sin(t * 6.283f)));
      }
      AddCell(w, c);
    }
    Save(l.name, w);
  }
}

// ---- Cell overlays ------------------------------------------------------------------------------------

void Diamond(Canvas& c, Rgba fill, Rgba edge) {
  c.polygon({32, 96, 64, 80, 96, 96, 64, 112}, fill);
  c.line(32, 96, 64, 80, 1.2f, edge);
  c.line(64, 80, 96, 96, 1.2f, edge);
  c.line(96, 96, 64, 112, 1.2f, edge);
  c.line(64, 112, 32, 96, 1.2f, edge);
}

// What each "interface\groundeffect" frame shows: bit-1 overlays 1-3 (healing) and 4-7 (good and
// bad luck), marker icons 8-20, bit-2 overlays 22-24 (wounds), 25-27 (wounds over soldier losses),
// bit-4 overlays 28-30 (soldier losses), bit-8 overlays 34-36 (cards barred), 47 (two different
// bit-1 overlays) and 57-65 (a bit-1 overlay under a wound).
struct GroundLook {
  uint32_t colour = 0, second = 0;
  int strength = 0;
  bool icon = false, cross = false;
  const char* sign = "";
};
GroundLook GroundEffectLook(int f) {
  static const uint32_t kBlue[7] = {0x58C878, 0x40B060, 0x289848, 0xE8C040, 0xF0D860, 0x9A5AC8, 0x7A3AA8};
  static const char* kIcons[13] = {"名", "辱", "奪", "圖", "陷", "計", "卡", "阱", "械", "稅", "稅", "稅", "停"};
  static const uint32_t kIconColours[13] = {0x3C8C3C, 0x8A3A2E, 0xB23A2E, 0x5A3A6A, 0x6A2E6A, 0x2E5A8C, 0x2E7A5A,
                                            0x3A6A8A, 0x8A6A2E, 0xB8862E, 0xC8702E, 0xD8502E, 0x5A5A5A};
  GroundLook g;
  if (f >= 1 && f <= 7) {
    g.colour = kBlue[f - 1];
    g.strength = f <= 3 ? f : 1 + (f - 4) % 2;
  } else if (f >= 8 && f <= 20) {
    g.icon = true;
    g.colour = kIconColours[f - 8];
    g.sign = kIcons[f - 8];
  } else if (f >= 22 && f <= 24) {
    g.colour = 0xD83A2E;
    g.strength = f - 21;
  } else if (f >= 25 && f <= 27) {
    g.colour = 0xD83A2E;
    g.second = 0xE8902E;
    g.strength = f - 24;
  } else if (f >= 28 && f <= 30) {
    g.colour = 0xE8902E;
    g.strength = f - 27;
  } else if (f >= 34 && f <= 36) {
    g.colour = 0x6A7A9A;
    g.strength = f - 33;
    g.cross = true;
  } else if (f == 47) {
    g.colour = 0x58C878;
    g.second = 0xE8C040;
    g.strength = 2;
  } else if (f >= 57 && f <= 65) {
    g.colour = 0xD83A2E;
    g.second = kBlue[std::min(6, f - 57 - 2 + 1 < 0 ? 0 : (f - 57) % 7)];
    g.strength = 1 + (f - 57) % 3;
  }
  return g;
}

void CellOverlays() {
  {
    picset::PicsetWriter w(1, 24);
    Canvas c = CellCanvas();
    Diamond(c, Hex(0xFFFFFF, 0.10f), Hex(0x3A2A18, 0.35f));
    AddCell(w, c);
    Save("map/grid", w);
  }
  {
    picset::PicsetWriter w(1, 24);
    Canvas c = CellCanvas();
    Diamond(c, Hex(0xE8D8A8, 0.35f), Hex(0xB8862E, 0.6f));
    AddCell(w, c);
    Save("interface/ground", w);
  }
  {
    // Overlays tinting an influenced cell (frames named by data\building.txt and the combined ones
    // the influence rules derive), and the icons stacked above a city's road markers.
    picset::PicsetWriter w(1, 24);
    for (int f = 0; f < 66; ++f) {
      Canvas c = CellCanvas();
      const GroundLook g = GroundEffectLook(f);
      if (g.icon) {
        c.ellipse(64, 96, 10, 5, Hex(0, 0.3f));
        c.line(64, 96, 64, 84, 2, kInk);
        c.disc(64, 76, 10, Hex(g.colour));
        c.ring(64, 76, 10, 2, kGold);
        const float tw = c.text_width(g.sign, "ukai", 13);
        c.text(g.sign, 64 - tw / 2, 81, "ukai", 13, kPaper);
      } else if (g.colour != 0) {
        Diamond(c, Hex(g.colour, 0.22f + 0.08f * g.strength), Hex(g.colour, 0.85f));
        if (g.second != 0) {  // a stripe of the second influence across the diamond
          c.polygon({48, 104, 80, 88, 88, 92, 56, 108}, Hex(g.second, 0.55f));
          c.polygon({40, 100, 72, 84, 76, 86, 44, 102}, Hex(g.second, 0.4f));
        }
        for (int k = 0; k < g.strength; ++k) c.disc(54 + 10 * k, 96, 2, Hex(g.colour, 0.9f));
        if (g.cross) {
          c.line(54, 91, 74, 101, 2, Hex(0xE0E0F0, 0.8f));
          c.line(54, 101, 74, 91, 2, Hex(0xE0E0F0, 0.8f));
        }
      }
      AddCell(w, c);
    }
    Save("interface/groundeffect", w);
  }
  {
    picset::PicsetWriter w(1, 24);
    for (int f = 0; f < 16; ++f) {  // sparks over a city
      Canvas c = CellCanvas();
      for (int k = 0; k < 6; ++k) {
        const float a = k * 1.047f + f * 0.2f, r = 10 + f * 2.0f;
        c.disc(64 + std::cos(a) * r, 70 + std::sin(a) * r * 0.5f - f, 2.5f, Hex(0xFFE080, 1 - f / 16.0f));
      }
      AddCell(w, c);
    }
    Save("interface/cityeffect", w);
  }
}

// ---- The map overview: "interface\mapview00" and "01" (the two overview styles) and the window
// of the overview screen "interface\onemapview" ----------------------------------------------------

// The overview surface (frame 0) and the cell step the layout files "map\data\mapview%.3d.txt" use.
constexpr int kOverviewWidth = 570, kOverviewHeight = 420, kOverviewStepX = 18, kOverviewStepY = 9;

void CloseButton(Canvas& c, float x, float y, bool hover, bool pressed) {
  c.round_rect(x, y, x + 120, y + 34, 8, pressed ? Hex(0x5A1212) : (hover ? Hex(0x9A2A22) : kLacquer));
  c.round_frame(x + 1, y + 1, x + 119, y + 33, 8, 2, hover ? kGold : kDeepGold);
  const float bw = c.text_width("關閉", "ukai", 18);
  c.text("關閉", x + 60 - bw / 2 + (pressed ? 1 : 0), y + 24 + (pressed ? 1 : 0), "ukai", 18, kPaper);
}

void MapViewSets() {
  for (int style = 0; style < 2; ++style) {
    picset::PicsetWriter w(1, 24);
    {  // 0: the background, parchment (style 0) or a night-blue lacquer board (style 1)
      Canvas c(kOverviewWidth, kOverviewHeight);
      for (int y = 0; y < kOverviewHeight; ++y)
        for (int x = 0; x < kOverviewWidth; ++x) {
          const float n = art::Noise(x / 60.0f, y / 60.0f, 3 + style);
          c.blend(x, y, style == 0 ? art::Mix(Hex(0xE8D8B0), Hex(0xD0B888), n) : art::Mix(Hex(0x1E2A3A), Hex(0x2A3A4E), n));
        }
      c.round_frame(3, 3, kOverviewWidth - 3, kOverviewHeight - 3, 6, 2, style == 0 ? kDeepGold : kGold);
      Add(w, c, 0, 0);
    }
    const Rgba road = style == 0 ? Hex(0x8A6A3A) : Hex(0xD8C8A0);
    auto roadMark = [&](Rgba fill, Rgba dot) {  // a cell diamond one step wide, drawn at (X + 2, Y + 1)
      Canvas c(kOverviewStepX - 2, kOverviewStepY);
      c.polygon({0, 3.5f, 7, 0, 14, 3.5f, 7, 7}, fill);
      if (dot.a > 0) c.disc(7, 3.5f, 2.2f, dot);
      Add(w, c, 0, 0);
    };
    // 37 + master: where a master stands, on the information screens' map page.
    auto masterPin = [&](uint32_t colour) {
      Canvas c(14, 20);
      c.polygon({7, 19, 1, 8, 13, 8}, Hex(colour));
      c.disc(7, 7, 6, Hex(colour));
      c.ring(7, 7, 6, 1.2f, kInk);
      c.disc(7, 7, 2.2f, Hex(0xFFF4D0));
      Add(w, c, 0, -12);
    };
    for (int f = 1; f < 44; ++f) {
      if (f >= 37 && f <= 43) masterPin(kOwnerColours[f - 37]);
      else if (f == 19) roadMark(road, Hex(0x2E9AE8));             // a link cell
      else if (f == 21) roadMark(road, Hex(0xA050D0));        // a warp cell
      else if (f == 23) roadMark(road, Rgba{});               // a plain road cell
      else if (f == 25) roadMark(Hex(0xC83A2E), Hex(0xF2CF6B));  // a road beside a gate
      else if (f == 29) roadMark(Hex(0x3A8AC8), Rgba{});     // a cell that costs no step
      else Add(w, Canvas(1, 1), 0, 0);  // unused: an empty picture, so the whole set loads
    }
    // 44-152: city marks by owner (12 frames each from 44 for owners 0-6, then 128 no owner and 140
    // owners from 7 on): + 3 for city kinds 2 and 3, + slots - 1.
    auto cityMark = [&](uint32_t colour, int kindRow, int slots) {
      Canvas c(22, 18);
      const float w0 = 6 + 3 * slots;
      c.polygon({11 - w0 / 2, 14, 11 + w0 / 2, 14, 11 + w0 / 2, 6, 11 - w0 / 2, 6}, Hex(colour));
      c.polygon({11 - w0 / 2 - 2, 6, 11, kindRow ? 0.5f : 1.5f, 11 + w0 / 2 + 2, 6}, art::Mix(Hex(colour), Hex(0), 0.35f));
      c.line(11 - w0 / 2, 14, 11 + w0 / 2, 14, 1.5f, kInk);
      if (kindRow) c.fill_rect(10, 9, 12, 14, kInk);
      Add(w, c, -2, -8);
    };
    for (int f = 44; f < 152; ++f) {
      const int owner = f < 128 ? (f - 44) / 12 : (f < 140 ? -1 : 7);
      const int within = (f - 44) % 12;
      if (within >= 6) {
        // The hovered city's mark on the map page (a button: its look, then pressed).
        Canvas c(26, 22);
        c.round_frame(1, 1, 25, 21, 5, 2, within % 2 ? Hex(0xFFFFFF) : Hex(0xFFE08A));
        c.glow(13, 11, 12, Hex(0xFFD080, 0.35f));
        Add(w, c, -4, -10);
        continue;
      }
      cityMark(owner < 0 ? 0x9A9A9A : kOwnerColours[owner], within / 3, within % 3 + 1);
    }
    {  // 152: a venue
      Canvas c(16, 14);
      c.polygon({8, 0, 16, 6, 8, 12, 0, 6}, kGold);
      c.polygon({8, 3, 12, 6, 8, 9, 4, 6}, kLacquer);
      Add(w, c, -1, -5);
    }
    for (int f = 153; f < 158; ++f) Add(w, Canvas(1, 1), 0, 0);
    {  // 158: the hovered venue's mark on the map page
      Canvas c(22, 18);
      c.round_frame(1, 1, 21, 17, 5, 2, Hex(0xFFE08A));
      Add(w, c, -4, -7);
    }
    for (int m = 7; m < 12; ++m) masterPin(kMasterPinColours[m - 7]);  // 159-163: masters 7-11
    Save(style == 0 ? "interface/mapview00" : "interface/mapview01", w);
  }
  {
    picset::PicsetWriter w(1, 24);
    // 0: the window, 612 x 520 at (94, 42); the overview goes to (115, 68) and the close button
    // to (345, 506).
    Canvas c(612, 520);
    c.round_rect(0, 0, 612, 520, 12, Hex(0x3A2216));
    c.round_frame(2, 2, 610, 518, 12, 3, kGold);
    c.round_frame(19, 24, 593, 450, 6, 2, kDeepGold);
    const float tw = c.text_width("地圖總覽", "ukai", 18);
    c.text("地圖總覽", 306 - tw / 2, 19, "ukai", 18, kGold);
    // The close button at rest (frames 1 and 2 are its hover and pressed looks).
    CloseButton(c, 251, 464, false, false);
    // A legend along the bottom.
    static const char* kLegend[4] = {"城市", "設施", "連結", "傳送"};
    static const uint32_t kLegendColours[4] = {0xB23A2E, 0xF2CF6B, 0x2E9AE8, 0xA050D0};
    for (int i = 0; i < 4; ++i) {
      const float x = 40 + 50 * i;
      c.disc(x, 472, 5, Hex(kLegendColours[i]));
      c.text(kLegend[i], x + 9, 478, "ukai", 14, kPaper);
    }
    Add(w, c, 0, 0);
    for (int pressed = 0; pressed < 2; ++pressed) {  // 1-2: the close button, hover and pressed
      Canvas b(120, 34);
      CloseButton(b, 0, 0, true, pressed != 0);
      Add(w, b, 0, 0);
    }
    Save("interface/onemapview", w);
  }
}

// ---- The decision clock and the stratagem card faces -----------------------------------------------------

void ClockAndCards() {
  {
    picset::PicsetWriter w(1, 24);
    for (int f = 0; f < 12; ++f) {
      Canvas c(40, 40);
      c.disc(20, 20, 17, kPaper);
      c.ring(20, 20, 17, 3, kLacquer);
      const float a = f * 0.5236f - 1.5708f;
      c.line(20, 20, 20 + std::cos(a) * 12, 20 + std::sin(a) * 12, 2.5f, kInk);
      c.disc(20, 20, 2.5f, kLacquer);
      Add(w, c, 0, 0);
    }
    Save("interface/clock", w);
  }
  {
    // Card faces: 2c large (the card under the cursor, or the one chosen: the face with the card's
    // name) and 2c + 1 small (the face in a 35 x 33 slot) for the 40 board cards, then 80 + 2c and
    // 81 + 2c for the 39 battle cards.
    const auto board = art::TableRows(TextDir + "/data/trickdata1.txt");
    const auto war = art::TableRows(TextDir + "/data/trickdata2.txt");
    picset::PicsetWriter w(1, 24);
    for (int f = 0; f < 158; ++f) {
      const int group = f >= 80 ? 1 : 0;
      const int card = (f - 80 * group) / 2;
      const auto& rows = group ? war : board;
      if (static_cast<size_t>(card) >= rows.size() || rows[card].size() < 2) {
        std::fprintf(stderr, "board_art: card %d of group %d has no name in the tables\n", card, group);
        std::exit(1);
      }
      Add(w, f % 2 == 0 ? art::NamedCardFace(group, card, rows[card][1]) : art::CardFace(group, card), 0, 0);
    }
    Save("interface/method", w);
  }
}

// ---- interface\mainframe: the board's frame and panel --------------------------------------------------

// Panel geometry (the panel is drawn at (0, 458); its coordinates are the screen's x and y - 458):
// seat s is the column x = 7 + 99 s .. 95 + 99 s; the numbers are right-aligned in it (fame and
// cities on the row at 27, party at 47, soldiers at 67, cash at 87); the head medallion sits in
// its lower left; the local master's party slots are at x = 404 + 56 k, y = 2 (52 x 70); the card
// bar at x = 415 + 35 k, y = 104 (35 x 33); the card-group buttons at (773, 104) and (773, 121).
constexpr int kPanelW = 800, kPanelH = 142;
constexpr int kSeatRight = 98;  // a seat column's right edge from its left x

void Wood(Canvas& c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      c.blend(x, y, art::Mix(Hex(0x4A2A18), Hex(0x6A4028), art::Noise(x / 40.0f, y / 3.0f, 7)));
}

// A unit glyph beside a number where the row leaves less room than a square glyph takes: drawn at
// the label's height, then pressed to `width` pixels wide (each column the mean of the columns it
// covers).
void NarrowLabel(Canvas& c, const char* text, int x, int y, int width = 8) {
  constexpr int kSize = 12;
  Canvas glyph(kSize, kSize + 4);
  glyph.text(text, 0, kSize, "uming", kSize, Hex(0xE8D8A8));
  const float scale = static_cast<float>(glyph.width()) / width;
  for (int gy = 0; gy < glyph.height(); ++gy)
    for (int nx = 0; nx < width; ++nx) {
      const float x0 = nx * scale, x1 = x0 + scale;
      art::Rgba sum{};
      float cover = 0;
      for (int gx = static_cast<int>(x0); gx < static_cast<int>(std::ceil(x1)) && gx < glyph.width(); ++gx) {
        const float part = std::min(x1, gx + 1.0f) - std::max(x0, static_cast<float>(gx));
        const art::Rgba& p = glyph.at(gx, gy);
        sum.r += p.r * p.a * part;
        sum.g += p.g * p.a * part;
        sum.b += p.b * p.a * part;
        sum.a += p.a * part;
        cover += part;
      }
      if (sum.a <= 0) continue;
      const art::Rgba out{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, 1.0f};
      const int px = x + nx, py = y + gy;
      if (px >= 0 && px < c.width() && py >= 0 && py < c.height()) c.blend(px, py, out, std::min(1.0f, sum.a / cover * 1.15f));
    }
}

Canvas PanelBackground() {
  Canvas panel(kPanelW, kPanelH);
  Wood(panel, 0, 0, kPanelW, kPanelH);
  panel.round_frame(1, 1, kPanelW - 1, kPanelH - 1, 6, 2, kDeepGold);
  // Each seat column reaches to the next one's edge on the right (the units right of the numbers
  // need every pixel there) and starts clear of its flag's pole on the left.
  for (int s = 0; s < 4; ++s) {
    const float L = 7 + 99 * s;
    panel.round_rect(L - 1, 8, L + kSeatRight, 138, 6, Hex(0x1A0E0A, 0.55f));
    panel.round_frame(L - 1, 8, L + kSeatRight, 138, 6, 1, Hex(0xB8862E, 0.7f));
  }
  // The party row and the card bar of the local master.
  panel.round_rect(403, 0, 796, 74, 5, Hex(0x1A0E0A, 0.45f));  // clear of the last seat column's line
  panel.round_rect(411, 101, 770, 139, 5, Hex(0x0E0806, 0.7f));
  panel.round_frame(411, 101, 770, 139, 5, 1, Hex(0xB8862E, 0.8f));
  panel.text("計策", 680, 95, "uming", 12, Hex(0xE8D8A8, 0.6f));
  // The card-group switches: first group above, second below.
  for (int k = 0; k < 2; ++k) {
    const float y = 104 + 17 * k;
    panel.round_rect(773, y, 797, y + 16, 3, k == 0 ? Hex(0x2E4A7A) : kLacquer);
    panel.round_frame(773, y, 797, y + 16, 3, 1, kDeepGold);
    panel.text(k == 0 ? "計" : "戰", 779, y + 13, "uming", 12, kPaper);
  }
  return panel;
}

// A round top-bar button, 44 x 40: normal, two hover glows, pressed.
Canvas TopButton(const char* text, int look) {
  Canvas c(44, 40);
  const Rgba face = look == 3 ? Hex(0x4A100D) : art::Mix(kLacquer, Hex(0xC04030), 0.25f * look);
  c.round_rect(2, 2, 42, 38, 8, face);
  c.round_frame(2, 2, 42, 38, 8, 2, look == 0 ? kDeepGold : kGold);
  if (look == 1 || look == 2) c.glow(22, 20, 22, Hex(0xFFE080, 0.15f * look));
  const float tw = c.text_width(text, "uming", 14);
  c.text(text, 22 - tw / 2 + (look == 3 ? 1 : 0), 26 + (look == 3 ? 1 : 0), "uming", 14, kPaper);
  return c;
}

// A card-group switch, lit (hover) or pressed, 24 x 16.
Canvas GroupButton(int group, bool pressed) {
  Canvas c(24, 16);
  c.round_rect(0, 0, 24, 16, 3, pressed ? Hex(0x101010) : art::Mix(group == 0 ? Hex(0x2E4A7A) : kLacquer, Hex(0xFFFFFF), 0.3f));
  c.round_frame(0, 0, 24, 16, 3, 1, kGold);
  c.text(group == 0 ? "計" : "戰", 6 + (pressed ? 1 : 0), 13, "uming", 12, kPaper);
  return c;
}

// The seat's name plate, 80 x 24: the master's emblem and name (k 0 plain, 1 lit, 2 out).
Canvas SeatPlate(int m, int k) {
  Canvas c(80, 24);
  const art::MasterLook& look = art::kMasters[m];
  const Rgba col = k == 2 ? Hex(0x4A4A4A) : Hex(look.colour);
  c.round_rect(0, 0, 80, 24, 5, art::Mix(col, Hex(0), 0.25f));
  c.round_frame(1, 1, 79, 23, 5, 2, k == 1 ? kGold : kDeepGold);
  c.disc(12, 12, 9, art::Mix(Hex(0x1A1010), col, 0.8f));
  c.ring(12, 12, 8, 1.5f, kGold);
  const float ew = c.text_width(look.emblem, "ukai", 13);
  c.text(look.emblem, 12 - ew / 2, 17, "ukai", 13, kPaper);
  c.text(look.name, 24, 18, "uming", 15, k == 2 ? Hex(0xA0A0A0) : kPaper);
  if (k == 2) c.line(22, 12, 76, 12, 1.5f, Hex(0xE04030));
  return c;
}

// A seat flag, 30 x 36 (k 0 the current master's, 1 waiting, 2 out: lowered and grey).
Canvas SeatFlag(int m, int k) {
  Canvas c(30, 36);
  const Rgba col = k == 2 ? Hex(0x5A5A5A) : Hex(art::kMasters[m].colour);
  c.line(3, 35, 3, 2, 2, kWood);
  const float top = k == 2 ? 18 : 3;
  c.polygon({4, top, 28, top + 5, 4, top + 12}, k == 0 ? col : art::Mix(col, Hex(0), 0.35f));
  if (k == 0) c.glow(14, 9, 14, Hex(0xFFE080, 0.4f));
  return c;
}

void MainFrame() {
  picset::PicsetWriter w(1, 24);
  {  // 0: top edge, 1: left edge, 2: right edge, 3: bottom edge of the board view
    Canvas top(800, 7), left(3, 450), right(7, 450), bottom(800, 9);
    Wood(top, 0, 0, 800, 7);
    top.line(0, 6, 800, 6, 1, kGold);
    Wood(left, 0, 0, 3, 450);
    Wood(right, 0, 0, 7, 450);
    Wood(bottom, 0, 0, 800, 9);
    bottom.line(0, 1, 800, 1, 1, kGold);
    Add(w, top, 0, 0);
    Add(w, left, 0, 0);
    Add(w, right, 0, 0);
    Add(w, bottom, 0, 0);
  }
  Add(w, PanelBackground(), 0, 0);  // 4
  // 5-25: seat flags of masters 0..6 (current, waiting, out); 7 is also the seat button's look.
  for (int k = 0; k < 3; ++k)
    for (int m = 0; m < 7; ++m) Add(w, SeatFlag(m, k), 0, 0);
  for (int m = 0; m < 7; ++m)  // 26-46: seat plate, lit plate and the plate of an eliminated master
    for (int k = 0; k < 3; ++k) Add(w, SeatPlate(m, k), 0, 0);
  {  // 47: the date plate; the digits end at 561, 602 and 643 (+12), each followed by its unit
    Canvas c(170, 30);
    c.round_rect(0, 0, 170, 30, 6, Hex(0x1A0E0A, 0.85f));
    c.round_frame(0, 0, 170, 30, 6, 2, kGold);
    c.text("年", 56, 22, "uming", 14, kPaper);
    c.text("月", 97, 22, "uming", 14, kPaper);
    c.text("日", 138, 22, "uming", 14, kPaper);
    Add(w, c, 0, 0);
  }
  for (int look = 0; look < 4; ++look) Add(w, TopButton("系統", look), 0, 0);  // 48-51
  {  // 52: the end of the card bar
    Canvas c(8, 33);
    c.round_rect(1, 1, 7, 32, 2, kDeepGold);
    c.line(4, 4, 4, 29, 1, kGold);
    Add(w, c, 0, 0);
  }
  for (int group = 0; group < 2; ++group)  // 53-56: card-group switches, lit and pressed
    for (int pressed = 0; pressed < 2; ++pressed) Add(w, GroupButton(group, pressed == 1), 0, 0);
  {  // 57: an empty party slot, the size of a party portrait ("man\general")
    Canvas c(48, 60);
    c.round_rect(0, 0, 48, 60, 4, Hex(0x1A0E0A, 0.6f));
    c.round_frame(0, 0, 48, 60, 4, 1, Hex(0xB8862E, 0.6f));
    Add(w, c, 0, 0);
  }
  {  // 58: the hovered slot of the user choice; 59-61: the max HP, HP and intelligence bars
    Canvas c(48, 40);
    c.round_frame(0, 0, 48, 40, 4, 2, kGold);
    Add(w, c, 0, 0);
    for (uint32_t col : {0x8A2A22u, 0xE04030u, 0x4A8AE0u}) {
      Canvas bar(44, 3);
      bar.fill_rect(0, 0, 44, 3, Hex(col));
      Add(w, bar, 0, 0);
    }
  }
  for (int look = 0; look < 2; ++look) Add(w, TopButton("任務", look), 0, 0);  // 62-63
  Add(w, TopButton("任務", 3), 0, 0);                                         // 64
  {  // 65: the labels of a seated master's numbers, drawn over his seat column at (0, 0). The
     // numbers end at x 49 (fame, party), 87 (cities) and 83 (soldiers, cash) and the column's
     // frame runs at x 98, so the unit glyphs are drawn narrow enough to fit the room between with
     // a pixel or two to spare.
    Canvas c(kSeatRight - 2, 110);
    NarrowLabel(c, "名", 51, 27);
    NarrowLabel(c, "城", 88, 27, 7);
    NarrowLabel(c, "將", 51, 47);
    NarrowLabel(c, "兵", 85, 67);
    NarrowLabel(c, "金", 85, 87);
    Add(w, c, 0, 0);
  }
  // 66-110: masters 7-15, whom the runs above leave out: for each, the flag as current, waiting
  // and out, the seat plate and the plate when out.
  for (int m = 7; m < 16; ++m) {
    const int look = m < 12 ? m : m - 12;
    Add(w, SeatFlag(look, 0), 0, 0);
    Add(w, SeatFlag(look, 1), 0, 0);
    Add(w, SeatFlag(look, 2), 0, 0);
    Add(w, SeatPlate(look, 0), 0, 0);
    Add(w, SeatPlate(look, 2), 0, 0);
  }
  Save("interface/mainframe", w);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: board_art GAME_DIR TEXT_DIR\n");
    return 2;
  }
  GameDir = argv[1];
  TextDir = argv[2];
  Venues();
  Towns();
  Flags();
  MapObjects();
  Effects();
  CellOverlays();
  ClockAndCards();
  MainFrame();
  MapViewSets();
  return 0;
}
