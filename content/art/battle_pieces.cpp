/*
 * Paints the wooden panel and banner pieces and runs the generators that draw with them. Shapes
 * land on a canvas in call order, later ones over earlier ones, so the order of calls is part of
 * the picture. BottomPanel builds on WoodBand and Well, while MasterWarBanner makes its own canvas
 * and takes colour, emblem and name from the master lookups. RunBattleArt paints nothing itself:
 * it sets the two folders, then calls the chosen part functions.
 */
#include "content/art/battle_pieces.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "content/art/masters.h"
#include "content/art/war_figures.h"

namespace art {

// Masters 0 to 11 index the table; any other number gets a neutral grey, so callers need no range
// check.
uint32_t BattleMasterColour(int m) { return m >= 0 && m < 12 ? kMasters[m].colour : 0x707070; }
const char* BattleMasterName(int m) { return m >= 0 && m < 12 ? kMasters[m].name : "無名"; }
const char* BattleMasterEmblem(int m) { return m >= 0 && m < 12 ? kMasters[m].emblem : "無"; }

void WoodBand(Canvas& c, float x0, float y0, float x1, float y1, int seed) {
  c.round_rect(x0, y0, x1, y1, 6, kBattleWood);
  // The bounds are clamped to the canvas, so a band may hang over its edge.
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(c.height(), static_cast<int>(y1)); ++y)
    for (int x = std::max(0, static_cast<int>(x0)); x < std::min(c.width(), static_cast<int>(x1)); ++x) {
      Rgba& p = c.at(x, y);
      if (p.a <= 0) continue;
      // The noise changes far faster down than across, which stretches it into streaks along the
      // band. Red gains most and blue least, so the grain is warm.
      const float n = Noise(x * 0.02f, y * 0.35f, seed) * 0.12f;
      p.r = std::min(1.0f, p.r + n);
      p.g = std::min(1.0f, p.g + n * 0.7f);
      p.b = std::min(1.0f, p.b + n * 0.4f);
    }
  // The rim comes after the grain so that its gold is not tinted.
  c.round_frame(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 5, 2.5f, kBattleDeepGold);
}

void Well(Canvas& c, float x0, float y0, float x1, float y1) {
  c.round_rect(x0, y0, x1, y1, 4, Hex(0x140C08, 0.85f));
  c.round_frame(x0, y0, x1, y1, 4, 1.5f, Hex(0x8A6A3A, 0.9f));
}

void BottomPanel(Canvas& c, const char* seal) {
  WoodBand(c, 0, 456, 800, 600, 5);
  // Overlaps the first band from y 456 to 470, so it has to be drawn second.
  WoodBand(c, 118, 404, 310, 470, 6);
  c.round_rect(124, 410, 304, 466, 4, Hex(0x140C08, 0.5f));
  Well(c, 400, 458, 796, 598);
  // Seven slots 52 wide, 55 apart: the last spans x 733 to 785, within the well's edge at 796.
  for (int k = 0; k < 7; ++k) c.round_frame(403 + 55 * k, 459, 455 + 55 * k, 545, 3, 1, Hex(0x8A6A3A, 0.7f));
  c.round_rect(402, 558, 794, 597, 3, Hex(0x2A1A10, 0.9f));
  c.line(176, 484, 228, 584, 4, Hex(0xC8CCD4));
  c.line(228, 484, 176, 584, 4, Hex(0xC8CCD4));
  c.line(178, 576, 190, 570, 5, Hex(0x5A3418));
  c.line(226, 576, 214, 570, 5, Hex(0x5A3418));
  c.disc(202, 534, 15, kBattleLacquer);
  c.ring(202, 534, 15, 2, kBattleGold);
  const float w = c.text_width(seal, "ukai", 20);
  c.outlined_text(seal, 202 - w / 2, 541, "ukai", 20, kBattlePaper, kBattleInk, 1.5f);
}

Canvas MasterWarBanner(int m, const char* tag, uint32_t tagColour) {
  Canvas c(118, 128);
  const Rgba col = Hex(BattleMasterColour(m));
  const Rgba dark = Mix(col, Hex(0x000000), 0.3f), deep = Mix(col, Hex(0x000000), 0.55f);
  c.line(8, 2, 8, 126, 4, Hex(0x4A2E18));
  c.disc(8, 3, 3.5f, kBattleGold);
  c.polygon({13, 12, 115, 12, 115, 108, 13, 108}, Hex(0x000000, 0.35f));
  // The lower edge has notches at x 86 and 36 and a middle point at 61.
  c.polygon({10, 8, 112, 8, 112, 104, 86, 92, 61, 112, 36, 92, 10, 104}, col);
  c.polygon({10, 8, 112, 8, 112, 20, 10, 20}, dark);
  for (int x = 14; x < 110; x += 8) c.disc(x, 14, 1.5f, kBattleGold);
  c.disc(61, 52, 24, Hex(0xF3E6C4, 0.92f));
  c.ring(61, 52, 24, 2.5f, Mix(col, Hex(0x000000), 0.4f));
  const std::string em = BattleMasterEmblem(m);
  const float ew = c.text_width(em, "ukai", 32);
  c.text(em, 61 - ew / 2, 64, "ukai", 32, deep);
  const std::string name = BattleMasterName(m);
  const float nw = c.text_width(name, "ukai", 15);
  c.outlined_text(name, 61 - nw / 2, 94, "ukai", 15, kBattlePaper, kBattleInk, 1.5f);
  c.round_rect(74, 110, 114, 127, 3, Hex(tagColour));
  const float lw = c.text_width(tag, "ukai", 13);
  c.text(tag, 94 - lw / 2, 124, "ukai", 13, kBattlePaper);
  Outline(c, Hex(0x140C08, 0.7f));
  return c;
}

int RunBattleArt(int argc, char** argv, const char* name, const BattleArtParts& parts, std::string* gameDir,
                 std::string* textDir) {
  std::string names;
  for (const auto& [part, draw] : parts) names += " " + part;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s GAME_DIR TEXT_DIR [PART:%s]\n", name, names.c_str());
    return 2;
  }
  *gameDir = argv[1];
  *textDir = argv[2];
  // A missing or empty PART selects every part.
  const std::string wanted = argc > 3 ? argv[3] : "";
  bool drawn = false;
  for (const auto& [part, draw] : parts) {
    if (!wanted.empty() && part != wanted) continue;
    draw();
    drawn = true;
  }
  // An unknown name or an empty part list draws nothing and ends in the error below.
  if (drawn) return 0;
  std::fprintf(stderr, "%s: no part %s (parts:%s)\n", name, wanted.c_str(), names.c_str());
  return 2;
}

}  // namespace art
