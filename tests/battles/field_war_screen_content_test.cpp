// The shown field war with the built game's pictures, fonts and texts over a free game: a battle
// the human plays with the mouse (a tactic card given to a pool general, frames kept in the test's
// scratch folder), and the same battle shown at several clock steps and resolved at once, which
// must all end alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "a_lib/a_pic.h"
#include "battles/battle_records.h"
#include "battles/field/field_war_choice.h"
#include "battles/field/field_war_entry.h"
#include "battles/field/field_war_screen.h"
#include "battle_board_fixture.h"
#include "battles/screens/battle_screen_kit.h"
#include "board/rules/rules.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/textfile.h"
#include "platform/platform.h"

namespace {

class FieldWarScreenTest : public battletest::BattleBoardTest {
 protected:
  void SetUp() override {
    SetUpBoard("interface/fieldselect");
    InstallFieldWarScreen();
  }
  // The human attacks the rival's city: his first party general leads on the field with three
  // cards; the rival's stays behind and lays mines.
  void Prepare() {
    CityRecords[city_].owner = kRival;
    for (int s = 0; s < 2; ++s) {
      const int32_t m = s == 0 ? kHuman : kRival;
      FieldWarSide& f = FieldWarSetup.sides[s];
      f = FieldWarSide{};
      f.master = m;
      f.controller = MasterRecords[m].controller;
      f.leader = MasterRecords[m].party[0];
      f.onField = s == 0 ? 1 : 0;
      f.soldiers = 1000;
      for (int32_t& c : f.warCards) c = -1;
      for (int k = 0; k < PARTY_SLOTS; ++k) f.pool[k] = MasterRecords[m].party[k];
    }
    const int32_t cards[2][4] = {{16, 21, 28, 23}, {25, 19, 30, 22}};
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < 4; ++i) FieldWarSetup.sides[s].warCards[i] = cards[s][i];
  }
  std::string Outcome(int result) const {
    std::string o = std::to_string(result);
    for (const FieldWarSide& s : FieldWarSetup.sides) {
      o += " " + std::to_string(s.soldiers);
      for (int32_t c : s.warCards) o += "," + std::to_string(c);
    }
    return o;
  }
};

TEST_F(FieldWarScreenTest, APlayerGivesATacticWithTheMouse) {
  Prepare();
  // A card of the panel (the second: 21, field HP), then the pool general beside the leader, tried
  // a few times (a press while the battle holds for a talk is not an order).
  std::string script = "+200 shot fw_deploy.tga\n";
  script += "+4500 shot fw_lines.tga\n";
  for (int i = 0; i < 4; ++i) {
    script += "+300 move 466 578\n+200 down left\n+100 up left\n+150 shot fw_card_chosen.tga\n";
    script += "+200 move 488 490\n+100 down left\n+100 up left\n";
  }
  for (int i = 0; i < 40; ++i) script += "+400 shot fw_" + std::to_string(10 + i) + ".tga\n";
  Script(script);
  SeedRandom(17);
  const int result = RunFieldWar(city_, 0, 1);
  EXPECT_GE(result, 0);
  EXPECT_LE(result, 2);
  // The card the player gave left his list; the one before it stays.
  const int32_t* cards = FieldWarSetup.sides[0].warCards;
  EXPECT_EQ(cards[0], 16);
  EXPECT_EQ(std::count(cards, cards + METHOD_SLOTS, 21), 0);
  EXPECT_TRUE(Varied(Frame("fw_deploy.tga")));
}

// The attacker's choice with the mouse: the first pool row into the leader panel, then his on-field
// buttons, which decide on the release over the button pressed (a press taken off it decides
// nothing), then OK.
TEST_F(FieldWarScreenTest, TheOnFieldButtonsDecideOnTheReleaseOverTheButtonPressed) {
  CityRecords[city_].owner = kRival;
  const std::string pick = "+300 click 500 160\n+300 click 150 160\n";
  const std::string ok = "+300 click 490 548\n";
  // The first button (he stays behind) is at x 240-262, the second at 270-292, both y 114-199.
  const struct {
    const char* what;
    std::string buttons;
    int32_t onField;
  } cases[] = {
      {"none pressed: he takes the field", "", 1},
      {"the first pressed and released off it", "+300 move 250 150\n+100 down left\n+100 move 150 300\n+100 up left\n", 1},
      {"the first clicked", "+300 click 250 150\n", 0},
      {"the first clicked, the second pressed and released on the first",
       "+300 click 250 150\n+300 move 280 150\n+100 down left\n+100 move 250 150\n+100 up left\n", 0},
      {"the first clicked, then the second", "+300 click 250 150\n+300 click 280 150\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FieldWarSide& a = FieldWarSetup.sides[0];
    a = FieldWarSide{};
    a.master = kHuman;
    a.controller = CONTROL_LOCAL;
    a.soldiers = 1000;
    FieldWarChoiceResources res;
    int32_t pool[7];
    ASSERT_GT(FieldWarChoicePool(kHuman, city_, 0, pool), 0);
    Script(pick + c.buttons + ok);
    ASSERT_EQ(SelectFieldWarAttackers(res, kHuman, city_), 1);
    EXPECT_EQ(a.leader, pool[0]);
    EXPECT_EQ(a.onField, c.onField);
  }
}

// The numbers drawn on a surface, read back from its pixels: `clean` is the surface's backdrop
// before anything was drawn on it. A digit is read wherever drawing its sprite on the backdrop
// gives the surface's pixels (over the sprite's columns no neighbour eight pixels away reaches);
// digits on one line eight pixels apart make a number.
std::vector<int32_t> NumbersOn(const A_SURFACE& s, const A_SURFACE& clean, const PictureSet* digits) {
  constexpr int kPad = 12, kBox = 40;
  const auto px = [](const A_SURFACE& f, int x, int y) { return reinterpret_cast<const uint16_t*>(f.row(y))[x]; };
  // Each sprite's columns (from its draw point) that a neighbour cannot cover.
  int lo[10], hi[10];
  for (int d = 0; d < 10; ++d) {
    lo[d] = 1000, hi[d] = -1000;
    const A_PIC_FRAME* f = SetFrame(digits, DIGITS_TABLE + d);
    if (!f) continue;
    A_SURFACE a;
    a.create(kBox, kBox, 16);
    a.fill_rect(0, 0, kBox, kBox, 0x0000);
    f->draw_frame(&a, kPad, kPad);
    for (int y = 0; y < kBox; ++y)
      for (int x = 0; x < kBox; ++x)
        if (px(a, x, y) != 0) lo[d] = std::min(lo[d], x - kPad), hi[d] = std::max(hi[d], x - kPad);
    a.free();
  }
  A_SURFACE box;
  box.create(kBox, kBox, 16);
  std::map<std::pair<int, int>, int> found;  // (y, x) -> digit
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int d = 0; d < 10; ++d) {
        const A_PIC_FRAME* f = SetFrame(digits, DIGITS_TABLE + d);
        if (!f || hi[d] < lo[d]) continue;
        for (int by = 0; by < kBox; ++by)
          for (int bx = 0; bx < kBox; ++bx) {
            const int cx = x + bx - kPad, cy = y + by - kPad;
            reinterpret_cast<uint16_t*>(box.row(by))[bx] =
                cx >= 0 && cy >= 0 && cx < s.width && cy < s.height ? px(clean, cx, cy) : 0;
          }
        f->draw_frame(&box, kPad, kPad);
        int compared = 0;
        bool all = true;
        for (int by = 0; by < kBox && all; ++by)
          for (int bx = std::max(0, kPad + hi[d] - 7); bx <= std::min(kBox - 1, kPad + lo[d] + 7) && all; ++bx) {
            const int cx = x + bx - kPad, cy = y + by - kPad;
            if (cx < 0 || cy < 0 || cx >= s.width || cy >= s.height) continue;
            const uint16_t drawn = reinterpret_cast<const uint16_t*>(box.row(by))[bx];
            if (drawn == px(clean, cx, cy)) continue;
            ++compared;
            all = drawn == px(s, cx, cy);
          }
        if (all && compared >= 6) found[{y, x}] = d;
      }
  box.free();
  std::vector<int32_t> numbers;
  for (auto it = found.begin(); it != found.end();) {
    int32_t n = it->second;
    auto [y, x] = it->first;
    auto next = std::next(it);
    while (next != found.end() && next->first == std::make_pair(y, x + 8)) {
      n = 10 * n + next->second;
      x += 8;
      next = std::next(next);
    }
    numbers.push_back(n);
    it = next;
  }
  return numbers;
}

// The leader panel of the choice screen shows a leader of force 125 and troop skill 115 readably:
// the digits read back from the panel's pixels make 125 and 115 (not 521 and 511).
TEST_F(FieldWarScreenTest, TheLeaderPanelsNumbersReadBack) {
  CityRecords[city_].owner = kRival;
  const int type = std::clamp(CitySiteRecords[city_].cityType, 0, 2);
  FieldWarSide& a = FieldWarSetup.sides[0];
  a = FieldWarSide{};
  a.master = kHuman;
  a.controller = CONTROL_LOCAL;
  a.soldiers = 1000;
  int32_t pool[7];
  ASSERT_GT(FieldWarChoicePool(kHuman, city_, 0, pool), 0);
  const int32_t g = pool[0];
  Generals.AddForce(g, 125 - Generals.GetForce(g, 1));
  Generals.AddTroopSkill(g, 115 - Generals.GetTroopSkill(g, type, 1), type);
  ASSERT_EQ(Generals.GetForce(g, 1), 125);
  ASSERT_EQ(Generals.GetTroopSkill(g, type, 1), 115);
  const int n = FieldWarChoicePool(kHuman, city_, 0, pool);
  const int row = static_cast<int>(std::find(pool, pool + n, g) - pool);
  ASSERT_LT(row, n);
  FieldWarChoiceResources res;
  Script(Click(500, 132 + 57 * row + 28) + Click(150, 160) + "+300 shot fw_choice.tga\n" + Click(490, 548));
  ASSERT_EQ(SelectFieldWarAttackers(res, kHuman, city_), 1);
  ASSERT_EQ(a.leader, g);
  BattleDigits digits;
  // The panel's backdrop: the screen's background under the attacker's panel.
  A_SURFACE clean;
  CreateSurface(&clean, res.panels[0].width, res.panels[0].height);
  ChoiceBackdrop(&clean, &res.screen, 36, 88);
  const std::vector<int32_t> numbers = NumbersOn(res.panels[0], clean, digits.set());
  FreeSurface(&clean);
  std::string read;
  for (int32_t v : numbers) read += std::to_string(v) + " ";
  SCOPED_TRACE(read);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 125), 1);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 115), 1);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 521), 0);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 511), 0);
  EXPECT_TRUE(Varied(Frame("fw_choice.tga")));
}

// Every general has a field-war attack line of his own, not one of his siege charge lines.
TEST_F(FieldWarScreenTest, EveryGeneralHasHisOwnAttackLine) {
  for (int32_t g = 0; g < GENERAL_COUNT; ++g) {
    if (!GeneralRecords[g].name[0]) continue;
    SCOPED_TRACE(g);
    char line[256];
    FieldWarAttackLine(g, line, sizeof line);
    ASSERT_NE(line[0], '\0');
    EXPECT_TRUE(line[0] >= '0' && line[0] <= '3') << line;  // the face digit
    for (int k = 0; k < 2; ++k) {
      char key[8], siege[256] = {};
      std::snprintf(key, sizeof key, "%.3d", 2 * g + k);
      TextReader.GetTalkLine(siege, sizeof siege, "talk\\angertalk.txt", 0, key, -1);
      EXPECT_STRNE(line, siege);
    }
  }
}

TEST_F(FieldWarScreenTest, TheSameBattleEndsAlikeShownAtAnyClockStepAndResolvedAtOnce) {
  std::string first;
  for (uint32_t step : {1u, 3u, 7u, 0u}) {
    SCOPED_TRACE(step);
    Prepare();
    Script("");
    SeedRandom(23);
    plat::set_virtual_step(step ? step : 1);
    const int result = RunFieldWar(city_, 0, step ? 1 : 0);
    plat::set_virtual_step(1);
    const std::string o = Outcome(result);
    if (first.empty()) first = o;
    EXPECT_EQ(o, first);
  }
}

}  // namespace
