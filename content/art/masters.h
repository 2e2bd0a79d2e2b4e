// The masters as the pictures show them: name, emblem character, story blurb and colour. Master n
// of the tables is entry n; the board's flags, seat plates, pieces and heads all take their colour
// and emblem from here.
#pragma once

#include <cstdint>

namespace art {

struct MasterLook {
  const char* name;
  const char* emblem;
  const char* text;
  uint32_t colour;
};

inline constexpr MasterLook kMasters[12] = {
    {"燈遠行", "燈", "提燈走遍北境的旅人，仁厚重義，麾下將士多是路上結識的同伴。", 0xE08A1E},
    {"硯秋霜", "硯", "書院出身的女城主，精於計謀與理財，以一方硯台治理三座城。", 0x2E8C7E},
    {"棠鐵衣", "棠", "鐵甲商隊的首領，兵強馬壯，最愛以兵力壓服對手。", 0xB23A2E},
    {"岑照夜", "岑", "", 0x5460B8},
    {"檀千帆", "檀", "", 0x8A5A2E},
    {"璃青崖", "璃", "", 0x3C8C3C},
    {"鐸赤原", "鐸", "", 0xC8502A},
    {"綾曉月", "綾", "", 0xB05A9A},
    {"霓紫嵐", "霓", "", 0x7A4CB0},
    {"瀾滄舟", "瀾", "", 0x2A6AA8},
    {"蘅碧湖", "蘅", "", 0x4CA890},
    {"巽長風", "巽", "", 0x8C8C3C},
};

// The one colour of the cities of masters 7 and up on the map overview and in its legend.
inline constexpr uint32_t kOtherMastersColour = 0xB05A9A;

}  // namespace art
