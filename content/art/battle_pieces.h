// Pieces the battles' screens share: the wooden bands and wells of their panels and the masters'
// war banners.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/art/canvas.h"

namespace art {

inline const Rgba kBattleGold = Hex(0xF2CF6B), kBattleDeepGold = Hex(0xB8862E), kBattleLacquer = Hex(0x7A1D1D),
                  kBattleInk = Hex(0x1B1412), kBattlePaper = Hex(0xF3E6C4), kBattleWood = Hex(0x3A2418);

uint32_t BattleMasterColour(int master);
const char* BattleMasterName(int master);
const char* BattleMasterEmblem(int master);

// A grained wooden band with a gold rim.
void WoodBand(Canvas& c, float x0, float y0, float x1, float y1, int seed);
// A dark recessed box.
void Well(Canvas& c, float x0, float y0, float x1, float y1);
// The bottom band of a battle's panel: the banners' and city name's place on the left (a tab behind
// the name at (118-310, 404-470)), the pool slots and card row on the right, crossed blades with a
// seal between the banners.
void BottomPanel(Canvas& c, const char* seal);
// A master's war banner, 118 x 128: a swallow-tailed flag on a pole with the emblem and the name,
// and a small tag (one character) in the corner.
Canvas MasterWarBanner(int master, const char* tag, uint32_t tagColour);

// The entry of a battle art generator: GAME_DIR TEXT_DIR [PART]. Sets the two folders, draws the
// named part (every part when none is named) and returns the exit code (2 with a usage line).
using BattleArtParts = std::vector<std::pair<std::string, std::function<void()>>>;
int RunBattleArt(int argc, char** argv, const char* name, const BattleArtParts& parts, std::string* gameDir,
                 std::string* textDir);

}  // namespace art
