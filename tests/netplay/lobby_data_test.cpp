// The lobby's own files (text table and its source, phrase file), the item lookups and slots, the
// market value of a general and the thing held for a trade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "a_lib/a_file.h"
#include "board/turn/board_chat.h"
#include "foundation/records.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_state.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Runs the lobby's file loading, item lookups, price formula and trade handling against scratch
// files and hand-filled global records. The file tests write into a csnet folder, call
// LoadLobbyTexts and compare both the memory and what is then on disk. The item tests preset
// OwnAccount, PriceList and the record tables, which the lookups read directly, so the fixture has
// to bring these globals to a known state first. SelectLobbyItem moves a thing from OwnAccount
// into DragState and StoreSelectedItem puts it back, so those calls depend on their order.
constexpr int kTableBytes = LOBBY_TEXT_ROWS * LOBBY_TEXT_WIDTH;

class LobbyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the running test's name, so files written by one test cannot be found by
    // another.
    dir_ = lrtest::scratch_dir(std::string("lobby_data_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    // QuickPhrases is a global that outlives a test; phrases left by an earlier one could hide a
    // load that did nothing.
    std::memset(QuickPhrases, 0, sizeof QuickPhrases);
  }
  // Runs after each file test, so a load or save that forgets to close a file fails the test that
  // caused it, also on the paths for damaged or absent files.
  void TearDown() override { EXPECT_EQ(a_open_file_count(), 0); }
  void Write(const std::string& name, const std::string& bytes) { lrtest::write_file(dir_ + "/csnet/" + name, bytes); }
  std::string Read(const std::string& name) { return lrtest::read_file(dir_ + "/csnet/" + name); }
  bool Exists(const std::string& name) { return lrtest::file_exists(dir_ + "/csnet/" + name); }
  std::string dir_;
};

TEST_F(LobbyFiles, TextSourceRowsAreCutAtTheCommaAndTheRowWidth) {
  std::string ini = "Lobby,comment\r\n,starts with a comma\r\nno comma\n\nsixth?";
  // The 70 x's and their line end go in front of "sixth?", which moves that text from row 4 to row
  // 5.
  ini.insert(ini.rfind("sixth"), std::string(70, 'x') + "\r\n");  // row 4: longer than a row
  // Row 6: a two-byte character across the 63-byte cut.
  ini += "\n" + std::string(62, 'y') + "\xA4\x40" + "tail\n";
  // Rows 7 to 159 run ten lines beyond the last table row, 149, so the source is longer than the
  // table can hold.
  for (int i = 7; i < 160; ++i) ini += "row" + std::to_string(i) + "\n";
  Write("jstr.ini", ini);
  ASSERT_EQ(LoadLobbyTexts(), LobbyTextSource::kText);

  struct Row { int n; std::string text; };
  // Row 6 has 62 y's and then a two-byte character at bytes 62 and 63. A plain cut after 63 bytes
  // would keep its first half, so the whole character has to go and 62 bytes remain.
  const Row rows[] = {{0, "Lobby"},      {1, ""},          {2, "no comma"},
                      {3, ""},           {4, std::string(63, 'x')}, {5, "sixth?"},
                      {6, std::string(62, 'y')},  {7, "row7"}, {149, "row149"}};
  for (const Row& r : rows) EXPECT_EQ(std::string(LobbyText(r.n)), r.text) << "row " << r.n;
  EXPECT_STREQ(LobbyText(150), "");  // lines past 150 are not read
  // The table is written from what was read, and read back as it stands next time.
  ASSERT_EQ(Read("jstr.dat").size(), size_t(kTableBytes));
  // Rows lie 64 bytes apart, so row 7 starts at byte 448. The explicit length of 5 brings the
  // terminator into the comparison.
  EXPECT_EQ(Read("jstr.dat").substr(7 * 64, 5), std::string("row7\0", 5));
  // The table written by the first load has the right size, so the changed source must be ignored
  // and row 0 stays "Lobby".
  Write("jstr.ini", "changed\n");
  EXPECT_EQ(LoadLobbyTexts(), LobbyTextSource::kTable);
  EXPECT_STREQ(LobbyText(0), "Lobby");
}

TEST_F(LobbyFiles, AnExistingTableWinsAndADamagedOneIsReadAgainFromItsSource) {
  Write("jstr.ini", "from the source\n");
  // A table whose rows lack terminators is used, each row cut to 63 bytes.
  Write("jstr.dat", std::string(kTableBytes, 'A'));
  EXPECT_EQ(LoadLobbyTexts(), LobbyTextSource::kTable);
  EXPECT_EQ(std::string(LobbyText(0)), std::string(63, 'A'));
  EXPECT_EQ(Read("jstr.dat"), std::string(kTableBytes, 'A'));  // not rewritten

  // Size is what marks a table as damaged here: one byte short, one byte over, and empty. Each
  // pass overwrites the good table that the pass before it had rebuilt.
  for (const std::string& damaged : {std::string(kTableBytes - 1, 'B'), std::string(kTableBytes + 1, 'B'), std::string()}) {
    Write("jstr.dat", damaged);
    EXPECT_EQ(LoadLobbyTexts(), LobbyTextSource::kText) << damaged.size();
    EXPECT_STREQ(LobbyText(0), "from the source");
    EXPECT_EQ(Read("jstr.dat").size(), size_t(kTableBytes));
  }
}

TEST_F(LobbyFiles, NoTextFilesLeaveEveryTextEmptyAndWriteNothing) {
  EXPECT_EQ(LoadLobbyTexts(), LobbyTextSource::kNone);
  EXPECT_STREQ(LobbyText(0), "");
  EXPECT_STREQ(LobbyText(149), "");
  EXPECT_FALSE(Exists("jstr.dat"));
}

TEST_F(LobbyFiles, ThePhraseFileRoundTripsByteForByteAndFeedsTheQuickPhrases) {
  std::string bytes(342, '\0');
  // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a field loaded or
  // saved a few bytes off would show.
  for (int i = 0; i < 342; ++i) bytes[size_t(i)] = char(i * 7 + 1);  // no terminators anywhere
  Write("jmsg.dat", bytes);
  LoadLobbyTexts();
  // The quick phrases are the part of the file that starts at byte 120, 16 bytes to a phrase.
  EXPECT_EQ(std::memcmp(QuickPhrases, bytes.data() + 120, sizeof QuickPhrases), 0);
  ASSERT_TRUE(SaveLobbyPhraseFile());
  // Equality over all 342 bytes means that the parts outside QuickPhrases must be kept from the
  // load and written back too.
  EXPECT_EQ(Read("jmsg.dat"), bytes);
  EXPECT_FALSE(Exists("jmsg.dat.tmp"));

  // A phrase changed on the board's chat is what the next save keeps.
  std::memcpy(QuickPhrases[11], "bye", 4);
  ASSERT_TRUE(SaveLobbyPhraseFile());
  std::string expect = bytes;
  // Phrase 11 starts at byte 120 + 176 = 296. Only four bytes change; the old bytes behind the new
  // terminator are saved as they stand.
  expect.replace(120 + 11 * 16, 4, std::string("bye\0", 4));
  EXPECT_EQ(Read("jmsg.dat"), expect);
}

TEST_F(LobbyFiles, APhraseFileOfAnotherSizeGivesEmptyPhrases) {
  for (const std::string& damaged : {std::string(341, 'x'), std::string(343, 'x'), std::string()}) {
    // An old phrase is put in before each load, so a loader that merely skipped the bad file would
    // leave it behind and fail.
    std::memcpy(QuickPhrases[0], "old", 4);
    Write("jmsg.dat", damaged);
    LoadLobbyTexts();
    EXPECT_EQ(LobbyPhrases.userTexts[0][0], 0) << damaged.size();
    EXPECT_EQ(QuickPhrases[0][0], 0) << damaged.size();
  }
}

// ---- Lookups --------------------------------------------------------------------------------------

class LobbyItems : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(WeaponRecords, 0, sizeof WeaponRecords);
    std::memset(MethodRecords, 0, sizeof MethodRecords);
    std::memset(WarMethodRecords, 0, sizeof WarMethodRecords);
    std::memcpy(WeaponRecords[41].name, "Spear", 6);
    std::memcpy(WeaponRecords[41].text, "long", 5);
    std::memcpy(MethodRecords[39].name, "Last1", 6);
    std::memcpy(WarMethodRecords[0].name, "First2", 7);
    std::memcpy(WarMethodRecords[38].name, "Last2", 6);
    std::memcpy(TrapRecords[23].name, "Pit", 4);
    std::memcpy(BuildingRecords[46].name, "Tower", 6);
    std::memset(&OwnAccount, 0, sizeof OwnAccount);
    // Bytes of 0xff read as -1, the mark of an empty slot. These fills must follow the zeroing of
    // the whole account, which would wipe the marks out.
    std::memset(OwnAccount.weapons, 0xff, sizeof OwnAccount.weapons);
    std::memset(OwnAccount.methods, 0xff, sizeof OwnAccount.methods);
    std::memset(OwnAccount.traps, 0xff, sizeof OwnAccount.traps);
    std::memset(OwnAccount.blueprints, 0xff, sizeof OwnAccount.blueprints);
    for (auto& g : OwnAccount.generals) g.portrait = -1, g.weapon = -1;
    for (auto& s : OwnAccount.stall) s = {-1, -1};
    PriceList = PriceListData{};
    DragState = DragStateData{};
  }
};

TEST_F(LobbyItems, NamesComeFromTheKindsTableOrNone) {
  struct Case { int kind, id; const char* name; };
  // Kinds 0 and 5 share the weapon table. Kind 2 spans two tables: ids 0 to 39 are in
  // MethodRecords and 40 to 78 in WarMethodRecords at id - 40, so 78 is its entry 38. An id or
  // kind without a record gives an empty string, not null.
  const Case cases[] = {{0, 41, "Spear"}, {5, 41, "Spear"}, {0, 42, ""},   {2, 39, "Last1"}, {2, 40, "First2"},
                        {2, 78, "Last2"}, {2, 79, ""},      {1, 23, "Pit"}, {1, 24, ""},      {3, 46, "Tower"},
                        {3, 47, ""},      {4, 0, ""},       {0, -1, ""},   {6, 0, ""}};
  for (const Case& c : cases) EXPECT_STREQ(GetItemName(c.kind, c.id), c.name) << c.kind << "," << c.id;
  EXPECT_STREQ(GetItemDescription(5, 41), "long");
}

TEST_F(LobbyItems, PricesComeFromTheKindsListAsFarAsItArrived) {
  PriceList.count[0] = 2;
  PriceList.entries[0][0] = {7, 500};
  PriceList.entries[0][1] = {41, 900};
  PriceList.entries[0][2] = {9, 300};  // past the count: not part of the list
  PriceList.count[2] = 1;
  PriceList.entries[2][0] = {40, 120};
  struct Case { int kind, id; uint32_t price; };
  // Id 40 is priced under kind 2 only, so asking for it as kind 1 gives 0, the answer for anything
  // without a price.
  const Case cases[] = {{0, 41, 900}, {5, 41, 900}, {0, 9, 0}, {2, 40, 120}, {1, 40, 0}, {4, 7, 0}, {0, -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetItemPrice(c.kind, c.id), c.price) << c.kind << "," << c.id;
  // Id 12345 is not in the list, so the search runs to its end, where the false count must not
  // carry it further.
  PriceList.count[0] = 5000;  // a count past the list's size reads no further than the list
  EXPECT_EQ(GetItemPrice(0, 12345), 0u);
}

TEST_F(LobbyItems, FreeSlotsAreLookedForInTheListThatWouldTakeTheItem) {
  // Method ids below 40 go into the first ten slots and ids from 40 to 78 into those after them.
  // With the first ten full, 39 finds no room while 40 still does.
  std::fill(std::begin(OwnAccount.methods), std::begin(OwnAccount.methods) + 10, int16_t(3));  // first group full
  std::fill(std::begin(OwnAccount.traps), std::end(OwnAccount.traps), int16_t(2));               // traps full
  OwnAccount.weapons[0] = 4;
  struct Case { int kind, id, free; };
  const Case cases[] = {{2, 39, 0}, {2, 40, 1}, {2, 78, 1}, {2, 79, 0}, {1, 0, 0},
                        {0, 1, 1},  {5, 1, 1},  {3, 5, 1},  {4, 0, 1},  {7, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(HasFreeItemSlot(c.kind, c.id), c.free) << c.kind << "," << c.id;
  // Weapon slot 0 is taken, so the first free one for a general's weapon is 1. Kind 0 gets -1
  // although it would use the same list.
  EXPECT_EQ(FindFreeItemSlot(5), 1);
  EXPECT_EQ(FindFreeItemSlot(0), -1);
  // The portrait alone decides whether a general's slot is taken; the weapons stay at -1 here.
  for (auto& g : OwnAccount.generals) g.portrait = 12;
  EXPECT_EQ(HasFreeItemSlot(4, 0), 0);
  std::fill(std::begin(OwnAccount.weapons), std::end(OwnAccount.weapons), int16_t(1));
  EXPECT_EQ(FindFreeItemSlot(5), -1);
}

TEST_F(LobbyItems, PicturesOfOwnSlotsAndStallEntries) {
  OwnAccount.methods[3] = 45;
  OwnAccount.traps[9] = 6;
  OwnAccount.generals[2].portrait = 120;
  OwnAccount.generals[2].weapon = 8;
  struct Case { int kind, index; LobbyIcon icon; };
  // For kinds 4 and 5 the index picks a general, not a weapon slot: general 2 shows portrait 120
  // or weapon 8, and general 3, who has no weapon, shows nothing.
  const Case cases[] = {{2, 3, {LobbyIconSet::kMethod, 45}},  {1, 9, {LobbyIconSet::kTrap, 6}},
                        {1, 10, {}},                          {4, 2, {LobbyIconSet::kPortrait, 120}},
                        {5, 2, {LobbyIconSet::kWeapon, 8}},    {5, 3, {}},
                        {4, 24, {}},                          {0, 0, {}}};
  for (const Case& c : cases) EXPECT_EQ(GetOwnItemPicture(c.kind, c.index), c.icon) << c.kind << "," << c.index;
  StallEntry e{};
  // For kinds 4 and 5 the picture comes from the general carried in the entry and itemId is
  // ignored; kind 3 goes by itemId.
  e.kind = 4, e.itemId = 3, e.general.portrait = 77, e.general.weapon = 5;
  EXPECT_EQ(GetSlotPicture(e), (LobbyIcon{LobbyIconSet::kPortrait, 77}));
  e.kind = 5;
  EXPECT_EQ(GetSlotPicture(e), (LobbyIcon{LobbyIconSet::kWeapon, 5}));
  e.kind = 3;
  EXPECT_EQ(GetSlotPicture(e), (LobbyIcon{LobbyIconSet::kBlueprint, 3}));
  // A stall entry is a kind with an index, and both must match: general 2 is on the stall, his
  // weapon is not.
  OwnAccount.stall[1] = {4, 2};
  EXPECT_EQ(IsOnStall(4, 2), 1);
  EXPECT_EQ(IsOnStall(5, 2), 0);
}

TEST(LobbyMarketValue, FromTheSixAttributesWeighedPastSixty) {
  // An attribute a weighs a * (a - 60), so 100 gives 4,000. The weighted sum is then 188,000, and
  // its fourth power over 3.6e15 is about 346,999.5. At 61 the result is below 1, and at 200 it
  // would pass the limit of 9,000,000.
  struct Case { int32_t all; double integerPart; };
  // Game records keep the attributes negated; a lobby record may hold them plain: both weigh the same.
  const Case cases[] = {{100, 346999}, {60, 0}, {200, 9000000}, {61, 0}, {0, 0}};
  for (const Case& c : cases) {
    for (int sign : {1, -1}) {
      GeneralRecord g{};
      g.maxHp = g.force = g.intelligence = sign * c.all;
      for (auto& t : g.troopSkill) t = sign * c.all;
      EXPECT_EQ(std::floor(GeneralMarketValue(g)), c.integerPart) << c.all << " sign " << sign;
    }
  }
  GeneralRecord lopsided{};
  // 150 * 90 = 13,500, and force counts twelvefold, which gives 162,000. The other attributes are
  // 0 and must add nothing.
  lopsided.force = -150;  // w = 13,500, S = 162,000
  EXPECT_EQ(std::floor(GeneralMarketValue(lopsided)), std::floor(162000.0 * 162000 * 162000 * 162000 / 1.2e15 / 3));
  GeneralRecord damaged{};
  // INT32_MIN has no positive counterpart in 32 bits, so its sign has to be dropped in a wider
  // type. The result is then exactly the upper limit.
  damaged.maxHp = INT32_MIN;
  EXPECT_EQ(GeneralMarketValue(damaged), 9000000.0);
}

TEST_F(LobbyItems, ATakenThingEmptiesItsSlotUntilItIsStoredBack) {
  OwnAccount.weapons[4] = 41;
  PriceList.count[0] = 1;
  PriceList.entries[0][0] = {41, 900};
  // The third argument tells whether the thing is taken out of its slot (1) or only looked at (0).
  // Item and price are filled in either way from the slot and the price list.
  SelectLobbyItem(0, 4, 1);
  EXPECT_EQ(OwnAccount.weapons[4], -1);
  EXPECT_EQ(DragState.itemId, 41);
  EXPECT_EQ(DragState.price, 900u);
  EXPECT_EQ(DragState.icon, (LobbyIcon{LobbyIconSet::kWeapon, 41}));
  StoreSelectedItem();
  EXPECT_EQ(OwnAccount.weapons[4], 41);
  EXPECT_EQ(DragState.icon, LobbyIcon{});

  // A general's portrait and his weapon go back to the general; a general has no shop price.
  OwnAccount.generals[1].portrait = 33;
  OwnAccount.generals[1].weapon = 41;
  // A stale price is planted so that the 0 expected below must have been written by the selection
  // itself.
  DragState.price = 5;
  SelectLobbyItem(4, 1, 1);
  EXPECT_EQ(OwnAccount.generals[1].portrait, -1);
  EXPECT_EQ(DragState.price, 0u);
  StoreSelectedItem();
  EXPECT_EQ(OwnAccount.generals[1].portrait, 33);
  // Kind 5 takes the weapon off general 1 and prices it from the weapon list, hence 900 again.
  SelectLobbyItem(5, 1, 1);
  EXPECT_EQ(OwnAccount.generals[1].weapon, -1);
  EXPECT_EQ(DragState.price, 900u);
  StoreSelectedItem();
  EXPECT_EQ(OwnAccount.generals[1].weapon, 41);

  // Chosen without taking, and chosen from an empty slot or outside the list: nothing held.
  SelectLobbyItem(0, 4, 0);
  EXPECT_EQ(OwnAccount.weapons[4], 41);
  EXPECT_EQ(DragState.itemId, 41);
  // Slot 5 is empty, 10 and -1 lie outside their lists, and 9 is no kind. The first pass also has
  // to clear item 41, still held from the selection before.
  for (auto [kind, index] : {std::pair{0, 5}, {1, 10}, {3, -1}, {9, 0}}) {
    SelectLobbyItem(kind, index, 1);
    EXPECT_EQ(DragState.itemId, -1) << kind << "," << index;
    EXPECT_EQ(DragState.icon, LobbyIcon{});
    // Storing with nothing held must write nowhere; the check after the loop looks at the trap
    // slot next to index 10.
    StoreSelectedItem();
  }
  EXPECT_EQ(OwnAccount.traps[9], -1);
}

}  // namespace
