// Small battle figures drawn in code: the generals of the siege and the field war (one look per
// portrait, taken from the general's record and the portrait's own colours) and the soldiers of
// the three troop kinds. Shared by the battle content generators.
#pragma once

#include <string>
#include <vector>

#include "content/art/canvas.h"

namespace art {

// How a general looks on the battlefield. The colours, hair and headwear follow the portrait
// number exactly as the portraits pick them, so a figure matches its face; weapon, mount and
// build follow the record.
enum class Weapon { Sword, Glaive, Spear, Bow, Fan, TwinBlades };

struct GeneralLook {
  int portrait = 0;
  Rgba robe, robe_light, skin, hair, trim;
  int headwear = 0;  // 0 topknot, 1 crested helmet, 2 scholar's cap, 3 headband
  int beard = 0;     // 0 long beard, 1 moustache, 2 none
  Weapon weapon = Weapon::Sword;
  bool mounted = false;
  bool armoured = true;
  float build = 1.0f;  // 0.85 slight .. 1.2 heavy
};

// A general's record fields the looks use (from a "data\general.txt" row).
struct GeneralStats {
  int hp = 120, force = 100, intel = 100, foot = 100, bow = 100, horse = 100;
};

GeneralLook LookOf(int portrait, const GeneralStats& s);
// The general rows of a table source by portrait number (the first row naming each portrait).
std::vector<GeneralStats> StatsByPortrait(const std::string& generalTable, int portraits);

// One frame of a general, facing right, feet at (kFigureAnchorX, kFigureAnchorY) of a
// kFigureW x kFigureH canvas, everything times scale. state: 0 standing, 1 walking, 2 attacking;
// frame 0-7.
constexpr int kFigureW = 96, kFigureH = 96, kFigureAnchorX = 48, kFigureAnchorY = 84;
Canvas GeneralFrame(const GeneralLook& look, int state, int frame, bool shadow = true, float scale = 1.0f);

// A soldier of troop kind 0 (spear), 1 (bow), 2 (horse), facing right, feet at (x, y); step
// 0-3 walks (-1 stands), attack 0..1 thrusts or draws. Tint colours the tunic.
void DrawSoldier(Canvas& c, float x, float y, int kind, int step, float attack, Rgba tunic, float scale = 1.0f);

// The mirror image (left and right swapped).
Canvas Mirror(const Canvas& c);
// A dark rim one pixel wide around everything drawn, so small figures read on any ground.
void Outline(Canvas& c, Rgba ink);
// Everything scaled by f (box filter down, nearest up).
Canvas Scaled(const Canvas& c, float f);
// The canvas turned by angleDeg (clockwise on screen) about (px, py), into a canvas of the same size.
Canvas Rotated(const Canvas& c, float angleDeg, float px, float py);

}  // namespace art
