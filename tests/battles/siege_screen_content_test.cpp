// The shown siege over a free game's board with the built game's pictures, fonts and texts, played
// with the mouse under the headless backend: the local attacker picks a war card and its user, the
// computer defends with its own picks, generals charge, the wall falls. Where the game's files do
// not hold a siege picture set yet, the test writes a plain stand-in into its scratch folder (flat
// shapes in the sizes the sets use), so the frames kept show where everything is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "a_lib/a_pic.h"
#include "battles/battle_records.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_run.h"
#include "battles/siege/siege_screen.h"
#include "battle_board_fixture.h"
#include "foundation/presenter.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "tools/picset_writer.h"

namespace {

using siege::SiegeScreen;

constexpr uint32_t kKey = 0x00FF00;

uint32_t Argb(uint32_t rgb) { return 0xFF000000u | rgb; }

// A set of `count` frames, each drawn by `draw` on a w x h canvas filled with the key colour and
// placed with its top-left corner at (dx, dy) from the drawing position.
void WriteSet(const std::string& dir, const char* name, int count, int w, int h, int dx, int dy,
              const std::function<void(int, A_SURFACE&)>& draw) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::string real = plat::resolve_read((std::string(name) + ".pic1").c_str());
  if (!real.empty()) {
    return;  // the real one
  }
  picset::PicsetWriter writer(0, 16, kKey);
  for (int i = 0; i < count; ++i) {
    A_SURFACE s;
    s.create(w, h, 32);
    s.fill_rect(0, 0, w, h, Argb(kKey));
    draw(i, s);
    writer.add(s, dx, dy);
  }
  ASSERT_TRUE(writer.write(dir + "/" + path)) << writer.error();
}

void Ring(A_SURFACE& s, int cx, int cy, int r, uint32_t colour) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      const int d = x * x + y * y;
      if (d <= r * r && d >= (r - 3) * (r - 3)) s.fill_rect(cx + x, cy + y, 1, 1, Argb(colour));
    }
}

void WriteStandIns(const std::string& dir) {
  auto ground = [](bool fallen) {
    return [fallen](int, A_SURFACE& s) {
      s.fill_rect(0, 0, 800, 600, Argb(0x5A7A3A));
      for (int i = 0; i < 40; ++i) s.fill_rect((i * 97) % 800, (i * 53) % 600, 30, 6, Argb(0x4E6C32));
      // The city behind its wall: left of column 8.
      for (int r = 0; r < 12; ++r) {
        const int x = 20 * (8 - r) + 300, y = 10 * (8 + r) + 90;
        s.fill_rect(x - 24, y - (fallen ? 10 : 34), 28, fallen ? 14 : 40, Argb(fallen ? 0x6A6A60 : 0x9A9A90));
        if (fallen && r % 3 == 0) s.fill_rect(x - 30, y, 12, 6, Argb(0x5A5A50));
      }
      for (int r = 0; r < 12; ++r) s.fill_rect(20 * (0 - r) + 300 - 40, 10 * r + 60, 36, 24, Argb(0x8A6A4A));
    };
  };
  WriteSet(dir, "citywarpics\\ground", 1, 800, 600, 0, 0, ground(false));
  WriteSet(dir, "citywarpics\\ground2", 1, 800, 600, 0, 0, ground(true));
  WriteSet(dir, "citywarpics\\back", 1, 800, 75, 0, 0, [](int, A_SURFACE& s) {
    s.fill_rect(0, 0, 800, 75, Argb(0x302418));
    s.fill_rect(0, 72, 800, 3, Argb(0xC0A060));
    s.fill_rect(300, 22, 234, 21, Argb(0x181008));
    s.fill_rect(300, 44, 234, 21, Argb(0x181008));
  });
  for (int k = 0; k < 3; ++k) {
    static const uint32_t kColours[3] = {0xC03020, 0x2040C0, 0xD08020};
    const uint32_t c = kColours[k];
    char name[40];
    std::snprintf(name, sizeof name, "citywarpics\\soldier%d", k);
    WriteSet(dir, name, 90, 28, 18, -14, -16, [c](int i, A_SURFACE& s) {
      const int inFacing = i % 45;
      const int level = inFacing < 9 ? inFacing : (inFacing - 9) / 4;
      const int phase = inFacing < 9 ? 0 : (inFacing - 9) % 4;
      for (int m = 0; m <= level + 1; ++m) {
        const int x = 2 + (m % 5) * 5 + (phase == 1 ? 1 : 0), y = 2 + (m / 5) * 6 + (phase == 2 ? 1 : 0);
        s.fill_rect(x, y, 3, 5, Argb(c));
        s.fill_rect(x, y, 3, 1, Argb(0xF0D0B0));
      }
    });
  }
  WriteSet(dir, "citywarpics\\trapitems", 14, 8, 8, -4, -4, [](int i, A_SURFACE& s) {
    if (i < 3) s.fill_rect(1, 1, 5, 4, Argb(0x705030));
    else if (i < 9) s.fill_rect(0, 0, 8, 8, Argb(0xFF6010));
    else if (i < 12) s.fill_rect(1, 1, 6, 6, Argb(0x808080));
    else s.fill_rect(0, 3, 8, 2, Argb(0xE0E0C0));
  });
  WriteSet(dir, "citywarpics\\rocksmoke", 31, 40, 40, -20, -20, [](int i, A_SURFACE& s) {
    Ring(s, 20, 20, 4 + i / 2, 0xB0B0B0);
  });
  WriteSet(dir, "citywarpics\\citydigits", 12, 230, 16, 0, 0, [](int i, A_SURFACE& s) {
    if (i == 10) return s.fill_rect(0, 0, 230, 15, Argb(0xE0C040));
    if (i == 11) return s.fill_rect(0, 0, 230, 16, Argb(0x6080C0));
    // A digit as seven segments in a 14 x 16 box.
    static const int kSeg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int b = kSeg[i];
    const uint32_t c = Argb(0xF0E060);
    if (b & 1) s.fill_rect(2, 0, 10, 2, c);
    if (b & 2) s.fill_rect(12, 1, 2, 7, c);
    if (b & 4) s.fill_rect(12, 8, 2, 7, c);
    if (b & 8) s.fill_rect(2, 14, 10, 2, c);
    if (b & 16) s.fill_rect(0, 8, 2, 7, c);
    if (b & 32) s.fill_rect(0, 1, 2, 7, c);
    if (b & 64) s.fill_rect(2, 7, 10, 2, c);
  });
  WriteSet(dir, "citywarpics\\smallinter", 18, 126, 66, 0, 0, [](int i, A_SURFACE& s) {
    if (i == 13 || i == 14) {
      s.fill_rect(0, 0, 126, 66, Argb(0x403020));
      s.fill_rect(2, 2, 122, 62, Argb(0x201810));
    } else if (i >= 15) {
      s.fill_rect(0, 0, 12, 12, Argb(i == 15 ? 0xC0C040 : i == 16 ? 0x40C0C0 : 0xC040C0));
    }
  });
  WriteSet(dir, "citywarpics\\talkframe", 2, 270, 90, 0, 0, [](int, A_SURFACE& s) {
    s.fill_rect(0, 0, 270, 90, Argb(0x202020));
    s.fill_rect(2, 2, 266, 86, Argb(0xF8F0E0));
  });
  WriteSet(dir, "citywarpics\\wallflame", 8, 800, 600, 0, 0, [](int i, A_SURFACE& s) {
    for (int r = 0; r < 12; r += 2) {
      const int x = 20 * (8 - r) + 300, y = 10 * (8 + r) + 90;
      s.fill_rect(x - 20 + (i % 3) * 2, y - 30 - (i % 4) * 3, 10, 12 + (i % 4) * 3, Argb(0xFF8020));
    }
  });
  for (int k = 2; k <= 4; ++k) {
    char name[40];
    std::snprintf(name, sizeof name, "citywarpics\\fieldwareffect%d", k);
    WriteSet(dir, name, 50, 90, 90, -45, -55, [](int i, A_SURFACE& s) { Ring(s, 45, 45, 6 + i % 40, 0xFFE040); });
  }
  WriteSet(dir, "citywarpics\\masterleft", 28, 110, 60, 0, 0, [](int i, A_SURFACE& s) {
    s.fill_rect(0, 0, 110, 60, Argb(0x3050A0 + 0x080808 * (i % 8)));
  });
  WriteSet(dir, "citywarpics\\masterright", 28, 110, 60, 0, 0, [](int i, A_SURFACE& s) {
    s.fill_rect(0, 0, 110, 60, Argb(0xA04030 + 0x080808 * (i % 8)));
  });
  for (int t = 0; t < 24; ++t) {
    char name[40];
    std::snprintf(name, sizeof name, "citywarpics\\trap%.2d", t);
    WriteSet(dir, name, 34, 30, 24, -15, -20, [t](int i, A_SURFACE& s) {
      s.fill_rect(2, 6 + (i % 2), 26, 12, Argb(0x6A4A2A + 0x040404 * (t / 3)));
      s.fill_rect(4 + (i % 8) * 2, 2, 4, 6, Argb(0x3A2A1A));
    });
  }
}

void WriteGeneralStandIn(const std::string& dir, int portrait) {
  char name[40];
  std::snprintf(name, sizeof name, "warman\\man%.3d", portrait);
  const uint32_t coat = 0x808080 + 0x101010 * (portrait % 7);
  WriteSet(dir, name, 48, 24, 36, -12, -32, [coat](int i, A_SURFACE& s) {
    const int inFacing = i % 24;
    const int step = inFacing % 8;
    s.fill_rect(8, 2, 8, 8, Argb(0xF0C8A0));               // head
    s.fill_rect(6, 10, 12, 14, Argb(coat));                // body
    s.fill_rect(7 + (step % 2), 24, 3, 10, Argb(0x303030));  // legs
    s.fill_rect(14 - (step % 2), 24, 3, 10, Argb(0x303030));
    if (inFacing >= 16) s.fill_rect(i < 24 ? 0 : 16, 4 + step, 8, 2, Argb(0xF0F0F0));  // the blade
  });
}

class SiegeScreenTest : public battletest::BattleBoardTest {
 protected:
  void SetUp() override {
    SetUpBoard("interface/method");
    if (IsSkipped()) return;
    WriteStandIns(dir_);
    ShowBattles = 1;
  }
  void TearDown() override {
    siege::SiegeScreenOpened = nullptr;
    ShowBattles = 0;
    BattleBoardTest::TearDown();
  }
  // Side 0 the human here, side 1 the computer; generals by index, traps and cards as given.
  void Side(int s, int master, int controller, std::initializer_list<int> lanes, std::initializer_list<int> traps,
            std::initializer_list<int> cards, std::initializer_list<int> pool, int soldiers) {
    SiegeSide& side = SiegeSetup.sides[s];
    side = SiegeSide{};
    side.master = master;
    side.controller = controller;
    int k = 0;
    for (int g : lanes) side.lanes[k++] = g;
    k = 0;
    for (int t : traps) side.laneTraps[k++] = t;
    for (int& c : side.warCards) c = -1;
    k = 0;
    for (int c : cards) side.warCards[k++] = c;
    for (int& g : side.pool) g = -1;
    k = 0;
    for (int g : pool) side.pool[k++] = g;
    for (int& g : side.gains) g = 0;
    side.soldiers = soldiers;
  }
  // A kept frame (16-bit) that is not one flat colour.
  bool Varied16(const std::string& name) const {
    const std::string tga = Frame(name);
    if (tga.size() < 18 + 2 * 800 * 600) return false;
    for (size_t i = 18 + 2; i < tga.size(); i += 2)
      if (std::memcmp(&tga[18], &tga[i], 2) != 0) return true;
    return false;
  }
  void Save(const std::string& name) { ASSERT_EQ(BackSurface.save_tga((dir_ + "/" + name).c_str()), 1); }
};

TEST_F(SiegeScreenTest, PlayedWithTheMouseAgainstTheComputer) {
  // Cards 31-38 as siege cards with small costs; every general able enough to use them.
  for (int c = 31; c <= 38; ++c) {
    WarMethodRecords[c].cardType = 2;
    WarMethodRecords[c].hpCost = 10;
    WarMethodRecords[c].minIntelligence = 20;
    WarMethodRecords[c].exclusive = 0;
  }
  for (int g = 0; g < 20; ++g) {
    GeneralRecords[g].weapon = -1;
    GeneralRecords[g].maxHp = -150;
    GeneralRecords[g].hp = -150;
    GeneralRecords[g].intelligence = -(60 + g);
    GeneralRecords[g].troopValue[0] = GeneralRecords[g].troopValue[1] = GeneralRecords[g].troopValue[2] = 3;
  }
  for (int g = 0; g < 20; ++g) WriteGeneralStandIn(dir_, GeneralRecords[g].portrait);
  Side(0, 0, 0, {0, 1, 2}, {21, 15, 18}, {36, 33, 38}, {3, 4, 5, 6}, 9000);
  Side(1, 1, 2, {10, 11, 12}, {9, 7, 16}, {31, 34, 32}, {13, 14, 15, 16}, 2400);
  const int32_t hpBefore = Generals.GetHp(3, 1);
  // The player's mouse, step by step on the battle's own frames once round 2 has begun: the card
  // button of slot 0, then the first pool general; later the pointer rests on the next card (its tip).
  Script("");
  const std::pair<int, int> kSteps[] = {{433, 578}, {-1, 1}, {-1, 0}, {430, 500}, {-1, 1}, {-1, 0}, {468, 578}};
  size_t step = 0;
  int32_t kept[3] = {0, 0, 0};
  int32_t battleFrames = 0;
  bool talked = false;
  siege::SiegeScreenOpened = [&](SiegeScreen& screen) {
    screen.SetFrameWatcher([&](int32_t scene) {
      if (scene == 0 && ++kept[0] == 60 && !talked) {
        Save("siege_opening.tga");
        talked = true;
      }
      if (scene == 1 && ++kept[1] == 40) Save("siege_card.tga");
      if (scene == 2 && ++kept[2] == 30) Save("siege_charge.tga");
      if (scene != -1) return;
      ++battleFrames;
      if (siege::SiegeTick >= 24 && step < std::size(kSteps) && battleFrames % 3 == 0) {
        const auto [x, y] = kSteps[step++];
        if (x >= 0) plat::input_mouse_move(x, y);
        if (x < 0) plat::input_mouse_button(0, y == 1);
      }
      if (siege::SiegeTick == 60) Save("siege_battle.tga");
    });
  };
  int32_t defence = 300;
  const int32_t result = siege::RunSiegeBattle(0, city_, &defence, 400, 0);
  Save("siege_end.tga");
  // The defender was wiped out (the attackers' numbers and the charges), so the attacker took the city.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(SiegeSetup.sides[1].soldiers, 0);
  EXPECT_GT(SiegeSetup.sides[0].soldiers, 0);
  EXPECT_GT(kept[0], 0);  // talk lines, card plays and charges were all shown
  EXPECT_GT(kept[1], 40);
  EXPECT_GT(kept[2], 30);
  // The player's card 36 was played by the pool general of slot 0: slot cleared, HP paid, gain kept.
  EXPECT_EQ(SiegeSetup.sides[0].warCards[0], -1);
  EXPECT_EQ(Generals.GetHp(3, 1), hpBefore - 10);
  EXPECT_EQ(SiegeSetup.sides[0].gains[0], 1);
  // The computer boosted its traps at round 1 (card 31 used).
  EXPECT_EQ(SiegeSetup.sides[1].warCards[0], -1);
  EXPECT_TRUE(Varied16("siege_battle.tga"));
  EXPECT_TRUE(Varied16("siege_card.tga"));
  EXPECT_TRUE(Varied16("siege_charge.tga"));
}

}  // namespace
