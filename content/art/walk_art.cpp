// Draws the pictures of the dice roll and of the buildings standing in the board's cities:
// "interface\dice" (two dice tumbling, then their faces) and "map\citybuilding" (per building kind
// and city kind a still picture, and for buildings that act on road cells a run of hit frames).
// Usage: walk_art GAME_DIR TEXT_DIR (TEXT_DIR: content/text, for the building names and frame runs)
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

std::string GameDir;

const Rgba kIvory = Hex(0xFBF4E2), kIvoryShade = Hex(0xD9CDB0), kPip = Hex(0x1B1412), kRedPip = Hex(0xC0282A),
           kGold = Hex(0xF2CF6B), kInk = Hex(0x1B1412), kWall = Hex(0xE8DCC0), kWood = Hex(0x6A4426);

// ---- interface\dice ------------------------------------------------------------------------------

// Where the dice stand on the screen (the frames are drawn at (0, 0) with these offsets): the middle
// of the board view, the second die to the right of the first.
constexpr int kDieSize = 72;
constexpr int kFirstX = 318, kSecondX = 410, kDiceY = 170;

// Pip positions on a face of side s (1 to 6 pips), in units of a third of the face.
const std::vector<std::pair<float, float>>& Pips(int face) {
  static const std::vector<std::pair<float, float>> kPips[6] = {
      {{1.5f, 1.5f}},
      {{0.75f, 0.75f}, {2.25f, 2.25f}},
      {{0.75f, 0.75f}, {1.5f, 1.5f}, {2.25f, 2.25f}},
      {{0.75f, 0.75f}, {2.25f, 0.75f}, {0.75f, 2.25f}, {2.25f, 2.25f}},
      {{0.75f, 0.75f}, {2.25f, 0.75f}, {1.5f, 1.5f}, {0.75f, 2.25f}, {2.25f, 2.25f}},
      {{0.75f, 0.6f}, {2.25f, 0.6f}, {0.75f, 1.5f}, {2.25f, 1.5f}, {0.75f, 2.4f}, {2.25f, 2.4f}},
  };
  return kPips[face - 1];
}

// A die showing `face` (1-6) seen from above, its face turned by `angle` radians, lifted by `lift`.
Canvas Die(int face, float angle, float lift) {
  Canvas c(kDieSize + 16, kDieSize + 24);
  const float cx = c.width() / 2.0f, cy = kDieSize / 2.0f + 4, half = kDieSize / 2.0f - 6;
  c.ellipse(cx + 4, cy + half + 10 + lift * 0.3f, half * (1.0f - lift / 60.0f), 6, Hex(0, 0.35f));
  const float ca = std::cos(angle), sa = std::sin(angle);
  auto corner = [&](float u, float v, float dy) {
    return std::pair<float, float>{cx + (u * ca - v * sa), cy - lift + (u * sa + v * ca) + dy};
  };
  // The side below the face, then the face with rounded look, then the pips.
  std::vector<float> side, top;
  for (auto [u, v] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}}) {
    auto [x, y] = corner(u, v, 0);
    top.push_back(x);
    top.push_back(y);
    auto [sx, sy] = corner(u, v, 8);
    side.push_back(sx);
    side.push_back(sy);
  }
  c.polygon(side, kIvoryShade);
  c.polygon(top, kIvory);
  c.line(top[0], top[1], top[2], top[3], 1.5f, Hex(0xFFFFFF, 0.7f));
  const float unit = 2 * half / 3;
  for (auto [px, py] : Pips(face)) {
    auto [x, y] = corner(-half + px * unit, -half + py * unit, 0);
    const bool red = face == 1 || face == 4;
    c.disc(x, y, face == 1 ? unit * 0.42f : unit * 0.26f, red ? kRedPip : kPip);
  }
  return c;
}

void Dice() {
  picset::PicsetWriter w(1, 24);
  auto add = [&](const Canvas& c, int x, int y) { art::AddFrame(w, c, x - 8, y - 4); };
  // 0-6: the first die tumbling; 7-12: its faces 1-6.
  for (int f = 0; f < 7; ++f)
    add(Die(1 + (f * 5 + 2) % 6, 0.45f * f, 18 * std::fabs(std::sin(f * 0.9f))), kFirstX, kDiceY);
  for (int face = 1; face <= 6; ++face) add(Die(face, 0, 0), kFirstX, kDiceY);
  // 13-19: the second die tumbling the other way; 20-25: its faces.
  for (int f = 0; f < 7; ++f)
    add(Die(1 + (f * 3 + 4) % 6, -0.5f * f, 18 * std::fabs(std::cos(f * 0.8f))), kSecondX, kDiceY);
  for (int face = 1; face <= 6; ++face) add(Die(face, 0, 0), kSecondX, kDiceY);
  art::SaveSet(GameDir, "interface/dice", w);
}

// ---- map\citybuilding ------------------------------------------------------------------------------

struct BuildingLook {
  std::string sign;  // first character of the building's name
  int frames;        // 1: a hit animation follows the still picture
  int group;
};

// A building on one city slot: a block with a roof in the colour of its group and a sign with its
// character. City kinds 1 and 2 (river and mountain towns) get darker walls. hit: 0 still, 1..8 the
// frames of the hit, a ring of light growing and fading.
Canvas CityBuilding(const BuildingLook& b, int cityKind, int hit) {
  Canvas c(64, 72);
  static const uint32_t kRoofs[8] = {0x7A1D1D, 0x2E5A8C, 0x2E7A5A, 0x8C6A22, 0x5A3A6A, 0x3A3C58, 0x8C3A2E, 0x4A6A7A};
  const Rgba roof = Hex(kRoofs[b.group & 7]);
  const Rgba wall = cityKind == 1 || cityKind == 2 ? art::Mix(kWall, Hex(0x6A5A4A), 0.35f) : kWall;
  const float cx = 32, cy = 58, hw = 20, hh = 10, h = 18;
  c.ellipse(cx, cy + 4, 24, 8, Hex(0, 0.25f));
  if (hit > 0) {
    const float t = hit / 8.0f;
    c.glow(cx, cy - 18, 14 + 20 * t, Hex(0xFFD060, 0.7f * (1 - t) + 0.2f));
    c.ring(cx, cy - 4, 8 + 20 * t, 2.5f, Hex(0xFFE890, 0.9f * (1 - t)));
  }
  c.polygon({cx - hw, cy, cx, cy + hh, cx, cy + hh - h, cx - hw, cy - h}, art::Mix(wall, Hex(0), 0.12f));
  c.polygon({cx, cy + hh, cx + hw, cy, cx + hw, cy - h, cx, cy + hh - h}, art::Mix(wall, Hex(0), 0.32f));
  c.polygon({cx - hw - 3, cy - h, cx, cy - h + hh + 2, cx + hw + 3, cy - h, cx, cy - h - 22}, roof);
  c.polygon({cx, cy - h + hh + 2, cx + hw + 3, cy - h, cx, cy - h - 22}, art::Mix(roof, Hex(0), 0.3f));
  c.line(cx - 9, cy + 4, cx - 9, cy - 6, 3, kWood);
  // The sign board with the building's character.
  c.round_rect(cx - 9, cy - h - 18, cx + 9, cy - h + 0, 3, Hex(0x2A1A10, 0.9f));
  c.round_frame(cx - 9, cy - h - 18, cx + 9, cy - h + 0, 3, 1.2f, kGold);
  const float tw = c.text_width(b.sign, "ukai", 14);
  c.text(b.sign, cx - tw / 2, cy - h - 4, "ukai", 14, kGold);
  return c;
}

void CityBuildings(const std::string& textDir) {
  const auto names = art::TableRows(textDir + "/data/buildingdata.txt");
  const auto runs = art::TableRows(textDir + "/map/data/citybuilding.txt");
  if (names.size() < 47 || runs.size() < 47) {
    std::fprintf(stderr, "walk_art: building tables not found in %s\n", textDir.c_str());
    std::exit(1);
  }
  picset::PicsetWriter w(1, 24);
  for (int k = 0; k < 47; ++k) {
    const BuildingLook b{art::FirstCharacter(names[k][1]), std::atoi(runs[k][1].c_str()), std::atoi(runs[k][2].c_str())};
    for (int cityKind = 0; cityKind < 4; ++cityKind) {
      // The still picture, then (for a run) the eight hit frames: n x 8 + 1 frames.
      art::AddFrame(w, CityBuilding(b, cityKind, 0), 0, -42);
      for (int f = 0; f < 8 * b.frames; ++f) art::AddFrame(w, CityBuilding(b, cityKind, f + 1), 0, -42);
    }
  }
  art::SaveSet(GameDir, "map/citybuilding", w);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: walk_art GAME_DIR TEXT_DIR\n");
    return 2;
  }
  GameDir = argv[1];
  Dice();
  CityBuildings(argv[2]);
  return 0;
}
