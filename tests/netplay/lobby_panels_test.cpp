// The account and top panels' rules over the lobby's records: the mark rules, the own profile and
// the stall window's working copy, the items tab's cells, a click on a user, the users' next page,
// the profile window's marks and buying from a stall, and text cut into lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netplay/lobby/account_panel.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_kit.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/stall_window.h"
#include "netplay/lobby/top_panel.h"
#include "netplay/service/service_client.h"

namespace {

// Drives the lobby's panel functions directly on the global records, then checks what they leave
// there and what they send. The fixture gives each test a known, empty account and puts Capture at
// the client's send hook, so a request ends up in Requests as a type and a payload. Mark rules and
// clicks are judged by MarkTable and the chat fields; the profile, stall and purchase paths also
// by the captured requests. The records are shared globals, so the mark and profile tables call
// SetUp again before each row.
struct Sent {
  int32_t type;
  std::vector<uint8_t> payload;  // after the type and value words
};
std::vector<Sent> Requests;
int Capture(const uint8_t* bytes, int32_t size) {
  Sent s{};
  // The type and value words take eight bytes; a shorter message is still recorded, with type 0
  // and no payload, so counting the requests stays right.
  if (size >= 8) {
    std::memcpy(&s.type, bytes, 4);
    s.payload.assign(bytes + 8, bytes + size);
  }
  Requests.push_back(s);
  return 1;
}
// Reads by memcpy because fields lie at odd offsets such as 61. With fewer than four bytes left at
// the offset it gives 0 instead of reading past the end.
int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  int32_t v = 0;
  if (b.size() >= at + 4) std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Portrait -1 with an empty name makes an empty slot. The weapon has to be set to -1 because a
// zeroed record would hold weapon 0, a valid id. The name is copied unchecked, so it must fit the
// record's field with its terminator.
GeneralRecord General(int32_t portrait, const char* name) {
  GeneralRecord g{};
  g.portrait = portrait;
  g.weapon = -1;
  std::strcpy(g.name, name);
  return g;
}

class LobbyPanels : public ::testing::Test {
 protected:
  // Empties each list by hand after the reset, since 0 is a valid id and only -1 means an empty
  // slot. The mark tests also rely on the marks standing at 1 afterwards: their rows clear just
  // the entries that have to start unmarked.
  void SetUp() override {
    ResetLobbyRecords();
    OwnAccount = AccountRecord{};
    OwnAccount.userId = 7;
    std::strcpy(OwnAccount.nickname, "me");
    OwnAccount.money = 500;
    for (GeneralRecord& g : OwnAccount.generals) g = General(-1, "");
    // These three lists have twenty slots each; the traps are filled apart because their list is
    // shorter, with 9 as its last slot.
    for (auto* list : {OwnAccount.weapons, OwnAccount.methods, OwnAccount.blueprints})
      for (int i = 0; i < 20; ++i) list[i] = -1;
    for (int16_t& t : OwnAccount.traps) t = -1;
    for (StallSlot& s : OwnAccount.stall) s = {-1, -1};
    std::memset(LobbyChatAddressee, 0, sizeof LobbyChatAddressee);
    NextAddresseeSlot = 0;
    LobbyChatKind = 0;
    SetClientIdentity(7, "me", 0);
    SetLobbySendHook(Capture);
    Requests.clear();
  }
  // The hook is global and outlives the fixture, so it is taken off again before another test can
  // send through it.
  void TearDown() override { SetLobbySendHook(nullptr); }
};

// ---- Marks ----------------------------------------------------------------------------------------------

TEST_F(LobbyPanels, MarkRules) {
  // One case: arrange changes the fresh records, act calls the function under test, and expected
  // lists the mark entries to look at afterwards. Both steps are plain function pointers, so their
  // lambdas cannot capture anything.
  struct Row {
    const char* name;
    void (*arrange)();
    void (*act)();
    std::vector<std::pair<int, int>> expected;  // MarkTable entry, value
  };
  const std::vector<Row> rows = {
      {"marking the second of two equal generals unmarks the first",
       [] {
         // The portraits differ (3 and 9) and only the names agree, so equality of generals goes
         // by name. Slot 5 starts unmarked: the toggle takes it from 0 to 1, and slot 0 falls from
         // 1 to 0.
         OwnAccount.generals[0] = General(3, "Guan");
         OwnAccount.generals[5] = General(9, "Guan");
         MarkTable[MARK_GENERALS + 5] = 0;
       },
       [] { ToggleMark(4, 5); }, {{MARK_GENERALS + 0, 0}, {MARK_GENERALS + 5, 1}}},
      {"a general on the stall cannot be marked",
       [] {
         // A stall slot holds a kind and a place in that kind's list. Kinds 0 to 4 are weapons,
         // traps, methods, blueprints and generals, so {4, 2} is the general in slot 2.
         OwnAccount.generals[2] = General(3, "Zhao");
         OwnAccount.stall[1] = {4, 2};
         MarkTable[MARK_GENERALS + 2] = 0;
       },
       [] { ToggleMark(4, 2); }, {{MARK_GENERALS + 2, 0}}},
      {"weapons may be marked twice",
       [] {
         OwnAccount.weapons[0] = OwnAccount.weapons[4] = 11;
         MarkTable[MARK_WEAPONS + 4] = 0;
       },
       [] { ToggleMark(0, 4); }, {{MARK_WEAPONS + 0, 1}, {MARK_WEAPONS + 4, 1}}},
      {"cards are one list of twenty slots",
       [] {
         // Slot 2 shows on the items tab's first page and slot 9 on its second, yet marking one
         // unmarks the other: the rule searches the whole list, not the page.
         OwnAccount.methods[2] = OwnAccount.methods[9] = 5;
         MarkTable[MARK_METHODS + 9] = 0;
       },
       [] { ToggleMark(2, 9); }, {{MARK_METHODS + 2, 0}, {MARK_METHODS + 9, 1}}},
      {"a right click on a marked trap unmarks only it",
       [] { OwnAccount.traps[0] = OwnAccount.traps[3] = 4; },
       [] { ToggleMark(1, 3); }, {{MARK_TRAPS + 0, 1}, {MARK_TRAPS + 3, 0}}},
      {"the duplicate rule keeps the earliest of equal blueprints and generals",
       [] {
         // Slot 1 is unmarked beforehand, so it neither counts as the one to keep nor gets its
         // mark back. Slot 6 is then the earliest marked copy and stays, and slot 19 loses its
         // mark.
         OwnAccount.blueprints[1] = OwnAccount.blueprints[6] = OwnAccount.blueprints[19] = 30;
         OwnAccount.generals[3] = General(1, "Ma");
         OwnAccount.generals[4] = General(2, "Ma");
         MarkTable[MARK_BLUEPRINTS + 1] = 0;
       },
       [] { UnmarkDuplicates(); },
       {{MARK_BLUEPRINTS + 1, 0}, {MARK_BLUEPRINTS + 6, 1}, {MARK_BLUEPRINTS + 19, 0}, {MARK_GENERALS + 3, 1},
        {MARK_GENERALS + 4, 0}}},
      {"an empty slot starts no scan",
       [] { OwnAccount.generals[8] = General(2, ""); },
       [] { UnmarkDuplicates(); }, {{MARK_GENERALS + 0, 1}, {MARK_GENERALS + 8, 1}}},
      {"everything on the stall loses its mark",
       [] {
         // Trap 9 and method 19 are the last slots of their lists, which checks the upper bounds.
         // Weapon 4 is not on the stall and must keep its mark.
         OwnAccount.stall[0] = {0, 3};
         OwnAccount.stall[1] = {1, 9};
         OwnAccount.stall[2] = {2, 19};
         OwnAccount.stall[3] = {3, 0};
       },
       [] { UnmarkStallItems(); },
       {{MARK_WEAPONS + 3, 0}, {MARK_TRAPS + 9, 0}, {MARK_METHODS + 19, 0}, {MARK_BLUEPRINTS + 0, 0},
        {MARK_WEAPONS + 4, 1}}},
      {"a stall slot out of its list changes nothing",
       [] { OwnAccount.stall[0] = {1, 10}; }, [] { UnmarkStallItems(); }, {{MARK_BLUEPRINTS + 0, 1}}},
  };
  for (const Row& row : rows) {
    // Without a new SetUp a row would see the marks, equal names and stall slots of the row before
    // it.
    SetUp();
    row.arrange();
    row.act();
    for (auto [entry, value] : row.expected) EXPECT_EQ(MarkTable[entry], value) << row.name << ", entry " << entry;
  }
  // Kind 5 has no marks of its own and trap slot 10 is one past the end, so both give -1. General
  // 23 is the last valid one.
  EXPECT_EQ(MarkIndex(5, 0), -1);
  EXPECT_EQ(MarkIndex(1, 10), -1);
  EXPECT_EQ(MarkIndex(4, 23), MARK_GENERALS + 23);
}

// ---- The own profile and the stall ---------------------------------------------------------------------

TEST_F(LobbyPanels, AThingOnTheStallAtPriceZeroIsSentAtOne) {
  OwnAccount.weapons[2] = 8;
  OwnAccount.stall[0] = {0, 2};
  // Price 0 is allowed while the thing lies on the stall in the account; the rise to 1 happens on
  // sending.
  OwnAccount.stallPrices[0] = 0;
  OwnAccount.stall[1] = {-1, -1};
  SendOwnProfile();
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].type, 2020);
  // user id, 40 bytes of introduction, the chat class, four slots, four prices.
  ASSERT_EQ(Requests[0].payload.size(), 77u);
  // The prices start at 4 + 40 + 1 + 16 = 61, as each of the four slots takes four bytes. The
  // second price follows at 65.
  EXPECT_EQ(I32(Requests[0].payload, 61), 1);
  EXPECT_EQ(I32(Requests[0].payload, 65), 0) << "an empty slot keeps its 0";
  // Sending the profile also clears the marks of what lies on the stall; this one stood at 1
  // before.
  EXPECT_EQ(MarkTable[MARK_WEAPONS + 2], 0);
}

TEST_F(LobbyPanels, StallWindowWorkingCopy) {
  OwnAccount.generals[0] = General(3, "Guan");
  OwnAccount.weapons[1] = 4;
  OwnAccount.stall[0] = {0, 1};
  OwnAccount.stallPrices[0] = 70;
  // The window edits this copy; the account's own stall changes only when CommitStall writes it
  // back.
  StallWork w = StallWorkFromAccount();
  // Weapon 1 already lies in stall slot 0. One thing may stand on the stall only once, so the drop
  // is refused and slot 2 stays empty.
  EXPECT_FALSE(DropOnStallSlot(w, 2, 0, 1)) << "already on slot 0: the stall stays";
  EXPECT_EQ(w.slots[2].kind, -1);
  EXPECT_TRUE(DropOnStallSlot(w, 2, 4, 0));
  EXPECT_EQ(w.prices[2], 0);
  struct PriceRow {
    const char* text;
    int64_t expected;
  };
  // Leading digits count and the rest is ignored, so "77x" gives 77, while text without a leading
  // digit gives 0. The last row matters later: its 77 is the price committed for slot 2.
  for (const PriceRow& p : {PriceRow{"", 0}, PriceRow{"250", 250}, PriceRow{"abc", 0}, PriceRow{"", 0},
                            PriceRow{"999999999", 999999999}, PriceRow{"77x", 77}}) {
    SetStallPriceText(w, 2, p.text);
    EXPECT_EQ(w.prices[2], p.expected) << '"' << p.text << '"';
  }
  // A lifted slot holds nothing at -1; committing gives it price 0, never -1.
  w.slots[0] = {-1, -1};
  w.prices[0] = -1;
  EXPECT_TRUE(CommitStall(w));
  EXPECT_EQ(OwnAccount.stall[0].kind, -1);
  EXPECT_EQ(OwnAccount.stallPrices[0], 0u);
  EXPECT_EQ(OwnAccount.stall[2].kind, 4);
  EXPECT_EQ(OwnAccount.stallPrices[2], 77u);
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].type, 2020);
  EXPECT_EQ(MarkTable[MARK_GENERALS + 0], 0) << "a general on the stall is not marked";
  Requests.clear();
  // A fresh copy equals the account, so the commit has nothing to write and reports false. That
  // keeps closing an untouched window from sending the profile again.
  EXPECT_FALSE(CommitStall(StallWorkFromAccount())) << "unchanged: nothing sent";
  EXPECT_TRUE(Requests.empty());
}

// ---- The items tab, users and the profile window -------------------------------------------------------

TEST_F(LobbyPanels, ItemsTabCells) {
  // Selection is the cell's number on the page and slot its place in the account's list; both are
  // -1 where there is no cell or the slot lies beyond the list.
  struct Row {
    int32_t kind, page, x, y, selection, slot;
  };
  // Cell (c, r) is hit strictly inside x 299 + 50c to 327 + 50c, y 71 + 57r to 99 + 57r.
  for (const Row& r : {Row{0, 0, 300, 72, 0, 0}, Row{0, 1, 300 + 50 * 5, 72, 5, 19},
                       Row{0, 1, 300 + 50 * 5, 72 + 57, -1, -1}, Row{3, 1, 300 + 50 * 6, 72, -1, -1},
                       Row{1, 0, 300 + 50 * 3, 72 + 57, -1, -1}, Row{1, 0, 300 + 50 * 2, 72 + 57, 9, 9},
                       Row{2, 0, 300 + 50 * 6, 72 + 57, 16, 16}, Row{2, 1, 300 + 50 * 3, 72, -1, -1},
                       Row{2, 1, 300 + 50 * 2, 72 + 57, 12, 19}, Row{0, 0, 299, 72, -1, -1}}) {
    // Rows hold seven cells. Kinds 0, 1 and 3 number them on from row to row, and a page adds 14:
    // selection 5 on page 1 is slot 19. Kind 2 counts its second row from 10 and a page adds only
    // 7, so selection 12 on page 1 is slot 19, and column 3 there is already past the upper ten.
    const int32_t sel = ItemsSelectionAt(r.kind, r.page, r.x, r.y);
    EXPECT_EQ(sel, r.selection) << r.kind << "/" << r.page << " at " << r.x << "," << r.y;
    EXPECT_EQ(ItemsSelectionSlot(r.kind, r.page, sel), r.slot);
  }
  // A bought card in slot 17 shows on the second page, row 1, column 0 (selection 10).
  ShowItemsKindSlot(2, 17);
  EXPECT_EQ(ItemsTabPage, 1);
  EXPECT_EQ(ItemsTabSelection, 10);
  EXPECT_EQ(ItemsSelectionSlot(2, ItemsTabPage, ItemsTabSelection), 17);
  // Slot 15 of the weapons is 14 + 1, so it is selection 1 on the second page.
  ShowItemsKindSlot(0, 15);
  EXPECT_EQ(ItemsTabPage, 1);
  EXPECT_EQ(ItemsTabSelection, 1);
}

TEST_F(LobbyPanels, AFirstClickPicksTheAddresseeASecondAsksForTheProfile) {
  ClickUserRow("me");
  EXPECT_TRUE(Requests.empty());
  EXPECT_EQ(LobbyChatAddressee[0], 0) << "the own row does nothing";
  ClickUserRow("Bob");
  EXPECT_STREQ(LobbyChatAddressee, "Bob");
  EXPECT_EQ(LobbyChatKind, 3);
  // Compares three bytes only, so the check does not depend on how the rest of the field is
  // filled.
  EXPECT_EQ(std::string(LobbyPhrases.addressees[0], 3), "Bob");
  EXPECT_EQ(NextAddresseeSlot, 1);
  EXPECT_TRUE(Requests.empty());
  // The name is the addressee already, so this click sends the request for the profile.
  ClickUserRow("Bob");
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].type, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Requests[0].payload.data()), 3), "Bob");
  ClickUserRow("ABCDEFGHIJ");  // a full ten-byte nickname
  EXPECT_STREQ(LobbyChatAddressee, "ABCDEFGHIJ");
  // The slot went from 1 to 2, so only the two new names took one; the repeated click on Bob did
  // not.
  EXPECT_EQ(NextAddresseeSlot, 2);
}

TEST_F(LobbyPanels, TheNextPageGoesOnByAHundredAndBackToTheStart) {
  // Arguments are the current start and the number of users. From 0 of 150 the next start is 100;
  // from 100 it would be 200, past the end, so it returns to 0. Exactly 100 users fill one page,
  // and 100 is no valid start.
  EXPECT_EQ(NextUserPage(0, 150), 100);
  EXPECT_EQ(NextUserPage(100, 150), 0);
  EXPECT_EQ(NextUserPage(0, 100), 0);
  EXPECT_EQ(NextUserPage(0, 0), 0);
}

TEST_F(LobbyPanels, ProfileMarksAreSentOnlyWhenChanged) {
  // The last field lists the request types in order. 2000 makes a friend and 2001 ends it, while
  // 2005 is sent for a change of the ignore mark in either direction.
  struct Row {
    const char* name;
    bool friendBefore, ignoredBefore;
    int friendClicks, ignoreClicks;
    std::vector<int32_t> sent;
  };
  const std::vector<Row> rows = {
      {"no change", false, false, 0, 0, {}},
      {"clicked twice", false, false, 2, 0, {}},
      {"made a friend", false, false, 1, 0, {2000}},
      {"friend no longer", true, false, 1, 0, {2001}},
      {"ignoring a friend ends the friendship", true, false, 0, 1, {2001, 2005}},
      {"befriending an ignored user ends the ignoring", false, true, 1, 0, {2000, 2005}},
  };
  for (const Row& r : rows) {
    SetUp();
    // Both pairs start out equal, one as the state to compare with and one for the clicks to
    // change. Two clicks on the same mark bring the pairs together again, so nothing is sent.
    ProfileMarks m{r.friendBefore, r.ignoredBefore, r.friendBefore, r.ignoredBefore};
    for (int i = 0; i < r.friendClicks; ++i) ToggleProfileFriend(m);
    for (int i = 0; i < r.ignoreClicks; ++i) ToggleProfileIgnore(m);
    // A user cannot be both friend and ignored, so one click may change both marks. Ignoring a
    // friend sends 2001 first and then 2005.
    SendProfileMarkChanges(m, "Bob");
    std::vector<int32_t> types;
    for (const Sent& s : Requests) types.push_back(s.type);
    EXPECT_EQ(types, r.sent) << r.name;
  }
}

TEST_F(LobbyPanels, BuyingFromAStall) {
  // Marks the profile as present, which the purchase works from; it is put back to 0 at the end
  // because SetUp does not set it.
  ProfileKept = 1;
  std::strcpy(UserProfile.nickname, "Bob");
  for (StallEntry& e : UserProfile.stall) e.kind = -1;
  UserProfile.stall[0] = StallEntry{0, 3, 12, General(-1, "")};
  // The account holds 500, so this price just passes, and 501 in the next slot fails by one.
  UserProfile.stallPrices[0] = 500;  // exactly the money
  UserProfile.stall[1] = StallEntry{4, 1, -1, General(9, "Zhou")};
  UserProfile.stallPrices[1] = 501;
  // A refusal returns the number of the text it shows, so 80 appears both here and in the message
  // box. 0 means the request was sent, and -1 that the slot is empty.
  EXPECT_EQ(BuyFromStall(1), 80) << "too little money";
  EXPECT_EQ(LobbyMessageBox.open, 1);
  EXPECT_EQ(LobbyMessageBox.texts[0], 80);
  EXPECT_EQ(BuyFromStall(0), 0);
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].type, 2073);
  EXPECT_EQ(I32(Requests[0].payload, 4), 0) << "the stall slot";
  EXPECT_EQ(UserProfile.stall[0].kind, -1) << "emptied here";
  EXPECT_EQ(BuyFromStall(0), -1);
  // Fills the weapon list so that the weapon carried by the general has nowhere to go; the
  // purchase is refused for that, although generals' slots are free.
  for (int16_t& w : OwnAccount.weapons) w = 1;
  UserProfile.stall[2] = StallEntry{5, 2, -1, General(4, "Li")};
  UserProfile.stall[2].general.weapon = 6;
  EXPECT_EQ(BuyFromStall(2), 82) << "a general's weapon needs a free weapon slot";
  ProfileKept = 0;
}

TEST_F(LobbyPanels, TextLinesAreCutAtCharacterBoundaries) {
  // Each line takes 14 bytes and a terminator, so the 30 characters below fall into lines of 14,
  // 14 and 2.
  char lines[4][15];
  ASSERT_EQ(CutTextLines("abcdefghijklmnopqrstuvwxyz0123", lines, 4), 3);
  EXPECT_STREQ(lines[0], "abcdefghijklmn");
  EXPECT_STREQ(lines[2], "23");
  // Thirteen one-byte characters and then a two-byte one: the line ends before it.
  const std::string big5 = std::string("abcdefghijklm") + "\xA4\x40" + "\xA4\x41";
  // The second byte 0x40 is a plain ASCII character when it stands alone, so the cutter must walk
  // from lead byte to lead byte. The first pair would need bytes 14 and 15, so it moves whole to
  // the second line.
  ASSERT_EQ(CutTextLines(big5.c_str(), lines, 4), 2);
  EXPECT_EQ(std::strlen(lines[0]), 13u);
  EXPECT_EQ(std::string(lines[1]), "\xA4\x40\xA4\x41");
  // At most four lines; a lone lead byte at the end is dropped.
  EXPECT_EQ(CutTextLines(std::string(100, 'x').c_str(), lines, 4), 4);
  ASSERT_EQ(CutTextLines("ab\xA4", lines, 4), 1);
  EXPECT_STREQ(lines[0], "ab");
  EXPECT_EQ(CutTextLines(nullptr, lines, 4), 0);
}

TEST_F(LobbyPanels, ListRows) {
  // Arguments are the number of rows, the top of the first row, then x and y. Row edges belong to
  // no row: y 77 is twenty below the top at 57 and gives -1.
  EXPECT_EQ(ListRowAtPoint(6, 57, 300, 58), 0);
  EXPECT_EQ(ListRowAtPoint(6, 57, 300, 77), -1) << "between rows";
  EXPECT_EQ(ListRowAtPoint(6, 57, 300, 176), 5);
  EXPECT_EQ(ListRowAtPoint(6, 57, 652, 60), -1);
  EXPECT_EQ(ListRowAtPoint(5, 77, 400, 170), 4);
}

}  // namespace
