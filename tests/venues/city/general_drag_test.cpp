// The garrison and party screens' drag rules: who is listed, and for each (origin, target, occupied)
// where the generals end up, their place words, who stays in hand and with which origin; time-up
// and right-button returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/rules_fixture.h"
#include "venues/city/general_drag.h"

namespace {

// Checks the moving of generals between party, garrison and reserve through presses on a
// GeneralDrag. The drag holds the list, the general in hand and his origin, while the party slots,
// garrison slots and place words live in global tables that the presses change. A test fills the
// tables, lists the candidates under the garrison or the party rules, then presses: the first
// press picks up and a later one drops, swaps or returns. The table-driven tests fill the tables
// anew for each row, as the presses leave lasting changes.
constexpr int kMaster = 2, kCity = 9;
// Generals: 20 the master's own (a lord, party slot 0); 21, 22 followers in party slots 2 and 4;
// 23, 24 in the reserve; 25 stationed in garrison slot 1; 26 another master's; 27 a lord of his
// stationed in garrison slot 3; 28 stationed in another city.
class GeneralDragTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    Fill();
  }
  // Separate from SetUp so that a test can start over between rows. Clearing comes first, or
  // generals moved by the previous row would still stand in their new slots.
  void Fill() {
    ClearTables();
    Seat(0, kMaster);
    City(kCity, kMaster);
    City(kCity + 1, kMaster);
    InParty(kMaster, 0, 20);
    GeneralRecords[20].lord = 1;
    InParty(kMaster, 2, 21);
    InParty(kMaster, 4, 22);
    General(23, kMaster);
    General(24, kMaster);
    General(25, kMaster, kCity);
    CityRecords[kCity].garrison[1] = 25;
    General(26, 3);
    General(27, kMaster, kCity);
    GeneralRecords[27].lord = 1;
    CityRecords[kCity].garrison[3] = 27;
    General(28, kMaster, kCity + 1);
  }
  // The list is built from the tables at the time of the call, so Fill and other changes to who is
  // where must come before it.
  GeneralDrag Garrison() {
    GeneralDrag d;
    ListDragCandidates(d, GarrisonRules(kCity), kMaster, 1);
    return d;
  }
  GeneralDrag Party() {
    GeneralDrag d;
    ListDragCandidates(d, PartyRules(), kMaster, 0);
    return d;
  }
  // Only the first count entries of the fixed list are in use, so the rest are left out.
  static std::vector<int32_t> List(const GeneralDrag& d) { return std::vector<int32_t>(d.list, d.list + d.count); }
  static int32_t PartyAt(int slot) { return MasterRecords[kMaster].party[slot]; }
  static int32_t GarrisonAt(int slot) { return CityRecords[kCity].garrison[slot]; }
  static int32_t Place(int g) { return GeneralRecords[g].place; }
};

TEST_F(GeneralDragTest, LordsAndOtherMastersGeneralsAreNeverListed) {
  // These checks are about who is listed, and sorting keeps them independent of the order the
  // screen shows.
  auto sorted = [](std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // General 25 is listed on the garrison screen but not on the party screen, since he is stationed
  // in this city. General 28, stationed in the next city, appears on neither.
  EXPECT_EQ(sorted(List(Garrison())), (std::vector<int32_t>{21, 22, 23, 24, 25}));
  EXPECT_EQ(sorted(List(Party())), (std::vector<int32_t>{21, 22, 23, 24}));
  GeneralDrag d = Garrison();
  EXPECT_EQ(PressListGeneral(d, 20), 0);
  EXPECT_EQ(PressListGeneral(d, 26), 0);
  EXPECT_EQ(PressGarrisonSlot(d, 3), 0);  // a lord in a garrison slot stays
  EXPECT_EQ(d.held, -1);
  EXPECT_EQ(GarrisonAt(3), 27);
}

TEST_F(GeneralDragTest, SortingByTheCurrentButtonDoesNothing) {
  GeneralRecords[23].level = 5;
  GeneralRecords[24].level = 3;
  GeneralDrag d = Party();
  EXPECT_EQ(d.list[0], 23);
  EXPECT_EQ(d.list[1], 24);
  EXPECT_EQ(SortDragList(d, 0), 0);
  // Changing the record does not move anyone in a list already built. General 24 stays second
  // behind the higher level of 23 until the second button sorts the list anew and puts him first.
  NegatedSet(GeneralRecords[24].hp, 150, 200);
  NegatedSet(GeneralRecords[24].maxHp, 150, 200);
  EXPECT_EQ(SortDragList(d, 1), 1);
  EXPECT_EQ(d.list[0], 24);
}

// Each row: a pick-up, then a drop, on the garrison screen.
struct DropCase {
  const char* name;
  std::function<int(GeneralDrag&)> pick;
  std::function<int(GeneralDrag&)> drop;
  std::vector<int32_t> party;     // slots 1-6 afterwards
  std::vector<int32_t> garrison;  // slots 0-4 afterwards
  std::vector<std::pair<int, int32_t>> places;
  // The general left in hand after the drop, or -1. A swap fills the hand with the one who was
  // displaced.
  int32_t held;
  // With an empty hand at the end, origin and index are compared with those noted after the
  // pick-up; with a displaced general in hand, with the drag's values after the drop.
  DragOrigin origin;
  int32_t originIndex;
};

TEST_F(GeneralDragTest, DropsFollowTheirOriginRules) {
  // In a swap the displaced general gets the origin Reserve, -1, wherever he stood, but his place
  // word is not touched while he is in hand: 22 still reads PLACE_PARTY and 25 still reads the
  // city. The last row subtracts each press from 1, so a refusal, 0, passes the checks for 1.
  const std::vector<DropCase> cases = {
      {"party slot 2 onto empty party slot 5: back to 2", [](GeneralDrag& d) { return PressPartySlot(d, 2); },
       [](GeneralDrag& d) { return PressPartySlot(d, 5); }, {-1, 21, -1, 22, -1, -1}, {-1, 25, -1, 27, -1},
       {{21, PLACE_PARTY}}, -1, DragOrigin::Party, 2},
      {"reserve onto empty party slot 6", [](GeneralDrag& d) { return PressListGeneral(d, 23); },
       [](GeneralDrag& d) { return PressPartySlot(d, 6); }, {-1, 21, -1, 22, -1, 23}, {-1, 25, -1, 27, -1},
       {{23, PLACE_PARTY}}, -1, DragOrigin::Reserve, -1},
      {"reserve onto occupied party slot 4: swap", [](GeneralDrag& d) { return PressListGeneral(d, 23); },
       [](GeneralDrag& d) { return PressPartySlot(d, 4); }, {-1, 21, -1, 23, -1, -1}, {-1, 25, -1, 27, -1},
       {{23, PLACE_PARTY}, {22, PLACE_PARTY}}, 22, DragOrigin::Reserve, -1},
      {"reserve onto occupied garrison slot 1: swap", [](GeneralDrag& d) { return PressListGeneral(d, 24); },
       [](GeneralDrag& d) { return PressGarrisonSlot(d, 1); }, {-1, 21, -1, 22, -1, -1}, {-1, 24, -1, 27, -1},
       {{24, kCity}, {25, kCity}}, 25, DragOrigin::Reserve, -1},
      {"party onto empty garrison slot 4", [](GeneralDrag& d) { return PressListGeneral(d, 22); },
       [](GeneralDrag& d) { return PressGarrisonSlot(d, 4); }, {-1, 21, -1, -1, -1, -1}, {-1, 25, -1, 27, 22},
       {{22, kCity}}, -1, DragOrigin::Party, 4},
      {"garrison onto the reserve button", [](GeneralDrag& d) { return PressGarrisonSlot(d, 1); },
       [](GeneralDrag& d) { return PressReserve(d); }, {-1, 21, -1, 22, -1, -1}, {-1, -1, -1, 27, -1},
       {{25, PLACE_RESERVE}}, -1, DragOrigin::Garrison, 1},
      {"garrison onto empty party slot 1", [](GeneralDrag& d) { return PressListGeneral(d, 25); },
       [](GeneralDrag& d) { return PressPartySlot(d, 1); }, {25, 21, -1, 22, -1, -1}, {-1, -1, -1, 27, -1},
       {{25, PLACE_PARTY}}, -1, DragOrigin::Garrison, 1},
      {"nothing in hand on an empty slot", [](GeneralDrag& d) { return 1 - PressPartySlot(d, 3); },
       [](GeneralDrag& d) { return 1 - PressGarrisonSlot(d, 0); }, {-1, 21, -1, 22, -1, -1}, {-1, 25, -1, 27, -1},
       {}, -1, DragOrigin::Reserve, -1},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fill();
    GeneralDrag d = Garrison();
    ASSERT_EQ(c.pick(d), 1);
    // Noted before the drop, because a swap replaces the drag's origin with that of the displaced
    // general.
    const DragOrigin origin = d.origin;
    const int32_t index = d.originIndex;
    ASSERT_EQ(c.drop(d), 1);
    // Slot 0 holds the master's own general and is not part of the table, so party slot s is found
    // at index s - 1.
    for (int s = 1; s < PARTY_SLOTS; ++s) EXPECT_EQ(PartyAt(s), c.party[s - 1]) << "party slot " << s;
    for (int s = 0; s < GARRISON_SLOTS; ++s) EXPECT_EQ(GarrisonAt(s), c.garrison[s]) << "garrison slot " << s;
    for (auto [g, place] : c.places) EXPECT_EQ(Place(g), place) << "general " << g;
    EXPECT_EQ(d.held, c.held);
    if (c.held == -1) {
      EXPECT_EQ(origin, c.origin);
      EXPECT_EQ(index, c.originIndex);
    } else {
      EXPECT_EQ(d.origin, c.origin);
      EXPECT_EQ(d.originIndex, c.originIndex);
    }
  }
}

TEST_F(GeneralDragTest, ReturnsGoBackToTheOriginOrTheReserve) {
  struct Case {
    const char* name;
    std::function<void(GeneralDrag&)> steps;
    int general;
    int32_t place;
    int partySlot;     // where he ends in the party, -1 none
    int garrisonSlot;  // where he ends in the garrison, -1 none
  };
  // A general picked from the list still remembers his slot: 25 goes back to garrison slot 1. In
  // the last row 23 has taken slot 2 from 21, so 21 cannot return there and ends in the reserve.
  const std::vector<Case> cases = {
      {"from party slot 4", [](GeneralDrag& d) { PressPartySlot(d, 4); }, 22, PLACE_PARTY, 4, -1},
      {"from garrison slot 1", [](GeneralDrag& d) { PressListGeneral(d, 25); }, 25, kCity, -1, 1},
      {"from the reserve", [](GeneralDrag& d) { PressListGeneral(d, 24); }, 24, PLACE_RESERVE, -1, -1},
      {"displaced in a swap", [](GeneralDrag& d) {
         PressListGeneral(d, 23);
         PressPartySlot(d, 2);
       }, 21, PLACE_RESERVE, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill();
    GeneralDrag d = Garrison();
    c.steps(d);
    ASSERT_EQ(d.held, c.general);
    EXPECT_EQ(ReturnHeldGeneral(d), 1);
    EXPECT_EQ(d.held, -1);
    EXPECT_EQ(Place(c.general), c.place);
    // Comparing the two conditions checks both sides at once: he must stand in the expected slot
    // and in no other. With -1 no slot matches, so he may not appear at all.
    for (int s = 1; s < PARTY_SLOTS; ++s) EXPECT_EQ(PartyAt(s) == c.general, s == c.partySlot);
    for (int s = 0; s < GARRISON_SLOTS; ++s) EXPECT_EQ(GarrisonAt(s) == c.general, s == c.garrisonSlot);
  }
  GeneralDrag d = Party();
  // With nobody in hand there is nothing to return, and the call answers 0.
  EXPECT_EQ(ReturnHeldGeneral(d), 0);
}

TEST_F(GeneralDragTest, ThePartyScreenHasNoGarrison) {
  GeneralDrag d = Party();
  // Slot 1 of the city does hold general 25 in the tables, but the party rules name no city, so
  // the press is refused.
  EXPECT_EQ(PressGarrisonSlot(d, 1), 0);
  EXPECT_EQ(PressListGeneral(d, 25), 0);  // stationed elsewhere: not his to move here
  ASSERT_EQ(PressPartySlot(d, 2), 1);
  ASSERT_EQ(PressPartySlot(d, 6), 1);  // a follower goes back to his own slot
  EXPECT_EQ(PartyAt(2), 21);
  EXPECT_EQ(PartyAt(6), -1);
}

}  // namespace
