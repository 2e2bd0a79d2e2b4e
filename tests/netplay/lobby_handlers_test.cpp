// The lobby's reply handlers through the client's dispatch: what each honest reply changes, and a
// hostile table per handler whose rows are all dropped, logged and leave every record as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lobby_bytes.h"
#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/net_game.h"
#include "netplay/service/service_client.h"

using namespace lobbytest;

namespace {

// Requests the handlers send (a sale sends the profile again, entry 18 asks for the account).
std::vector<Bytes> SentRequests;
// Installed as the send hook in SetUp. Each call adds one element to SentRequests, so the vector's
// size is the number of requests sent since it was last cleared.
int Capture(const uint8_t* bytes, int32_t size) {
  SentRequests.emplace_back(bytes, bytes + size);
  return 1;
}

// Fields not given here stay zero through the brace initialisation. A portrait of -1 marks an
// empty general slot and a weapon of -1 an unarmed general. strcpy needs a name that fits its
// field together with the terminator.
GeneralRecord General(int32_t portrait, const char* name, int32_t weapon = -1) {
  GeneralRecord g{};
  g.portrait = portrait;
  std::strcpy(g.name, name);
  g.weapon = weapon;
  return g;
}

// The account the tests start from, and their expected numbers are worked out from it: user 500,
// money 1000, weapon 10 in slot 0, general 0 armed with weapon 5 and general 1 unarmed. A change
// here shifts results in the trade, mark and identity checks.
AccountRecord StartAccount() {
  AccountRecord a{};
  a.userId = 500;
  std::strcpy(a.nickname, "me");
  a.money = 1000;
  // Empty is -1 throughout these records, so the zeroes left by the initialisation have to be
  // overwritten before the few used slots are filled.
  for (GeneralRecord& g : a.generals) g = General(-1, "");
  a.generals[0] = General(3, "Guan", 5);
  a.generals[1] = General(4, "Zhang");
  // The arrays decay to pointers in this list, so their length is lost and the 20 is spelled out.
  // The traps have a different length and get their own loop.
  for (auto* list : {a.weapons, a.methods, a.blueprints})
    for (int i = 0; i < 20; ++i) list[i] = -1;
  for (int16_t& t : a.traps) t = -1;
  a.weapons[0] = 10;
  // Card slots 0-9 take the first group of cards and slots 10-19 the second, so 3 sits in slot 0
  // and 50 in slot 10. A card in the wrong half makes the account reply invalid.
  a.methods[0] = 3;
  a.methods[10] = 50;
  // A stall slot is a pair of item kind and list slot. Kind -1 means nothing is offered there.
  for (StallSlot& s : a.stall) s = {-1, -1};
  return a;
}

// The nickname field is 10 bytes and strcpy adds a terminator, so at most nine characters may be
// passed. Tests that need a full field overwrite it afterwards.
UserEntry User(const char* nickname, uint8_t status = 0) {
  UserEntry u{};
  std::strcpy(u.nickname, nickname);
  u.status = status;
  return u;
}

// The host name "host" and level 3 set here are what the room test later expects to read as
// "host(3)" in a message. All member ids start at -1, so the own user is in no room until a test
// writes id 500 into one.
RoomEntry Room(int16_t number, uint8_t players = 2) {
  RoomEntry r;
  std::memset(&r, 0, sizeof r);
  r.room = number;
  r.players = players;
  std::strcpy(r.host, "host");
  r.hostLevel = 3;
  for (int32_t& id : r.memberIds) id = -1;
  return r;
}

// T is deduced from both the record and the writer, so pairing a record with the writer of another
// type does not compile.
template <typename T>
Bytes Enc(const T& v, void (*write)(WireWriter&, const T&)) {
  WireWriter w;
  write(w, v);
  return w.data();
}
// Records written one after another.
template <typename T>
Bytes Concat(const std::vector<T>& records, void (*write)(WireWriter&, const T&)) {
  // One writer takes all records, so they follow each other with no count or separator. The count
  // travels in the message header, which lets the hostile rows state a false one.
  WireWriter w;
  for (const T& r : records) write(w, r);
  return w.data();
}
Bytes Users(const std::vector<UserEntry>& users) { return Concat(users, WriteUserEntry); }
// A room list has a fixed length of ROOM_ENTRIES entries. Rooms(2) gives rooms 1 and 2 followed by
// blank entries up to that length.
Bytes Rooms(int n) {
  Bytes b;
  for (int i = 0; i < ROOM_ENTRIES; ++i) {
    RoomEntry r = Room(i < n ? static_cast<int16_t>(i + 1) : -1);
    // A blank entry is 0xFF in all its bytes, not merely a room number of -1, so the fields set by
    // Room() are wiped as well.
    if (i >= n) std::memset(&r, 0xFF, sizeof r);
    Bytes e = Enc(r, WriteRoomEntry);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}
Bytes Chat(const std::vector<ChatEntry>& entries) { return Concat(entries, WriteChatEntry); }
// A sender of ten bytes or more, or a text of forty or more, fills its field without a terminator;
// shorter ones are padded with the zeroes from c{}. The text may also be a raw value, as in the
// status line whose text is the single byte 2.
ChatEntry Line(const char* sender, const char* text, uint8_t kind) {
  ChatEntry c{};
  std::memcpy(c.sender, sender, strnlen(sender, 10));
  std::memcpy(c.text, text, strnlen(text, 40));
  c.kind = kind;
  return c;
}
// The casts keep the bit pattern, so -1 goes out as 0xFFFF. In reply 21 the pair is item kind and
// item id; in reply 23 it is source kind and source slot.
Bytes I16Pair(int16_t a, int16_t b) {
  Bytes m(4);
  Put16(m, 0, static_cast<uint16_t>(a));
  Put16(m, 2, static_cast<uint16_t>(b));
  return m;
}

// Hands a whole lobby message to the client's receive procedure.
void Deliver(const Bytes& m) { LobbyReceiveBytes(static_cast<int32_t>(m.size()), reinterpret_cast<const char*>(m.data())); }
// Lists 2 and 3 carry their numbers in a 12-byte header.
Bytes ListReply(int32_t type, int32_t a, int32_t b, const Bytes& payload) {
  // Bytes 4-7 of the header stay zero in both layouts.
  Bytes m(12);
  Put32(m, 0, static_cast<uint32_t>(type));
  // List 2 packs two 16-bit numbers, the entry count at byte 8 and the users online at byte 10.
  // Otherwise the count is one 32-bit number at byte 8 and b is ignored. ListReply(2, 2, 321, ...)
  // means two entries and 321 users online.
  if (type == 2) {
    Put16(m, 8, static_cast<uint16_t>(a));
    Put16(m, 10, static_cast<uint16_t>(b));
  } else {
    Put32(m, 8, static_cast<uint32_t>(a));
  }
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

// Every record the handlers may write, as bytes.
Bytes Snapshot() {
  // Raw object bytes are compared, so a change in any field shows without a comparison operator
  // for each type. A record that a handler newly writes has to be added here, or ExpectAllDropped
  // cannot notice the write.
  Bytes s;
  auto add = [&s](const void* p, size_t n) {
    const auto* q = static_cast<const uint8_t*>(p);
    s.insert(s.end(), q, q + n);
  };
  add(&OwnAccount, sizeof OwnAccount);
  add(&UserList, sizeof UserList);
  add(&FriendList, sizeof FriendList);
  add(&IgnoreList, sizeof IgnoreList);
  add(&RoomList, sizeof RoomList);
  add(&RankingTable, sizeof RankingTable);
  add(&ShopLists, sizeof ShopLists);
  add(&GeneralsOnSale, sizeof GeneralsOnSale);
  add(&PriceList, sizeof PriceList);
  add(&Notice, sizeof Notice);
  add(&ServerInfo, sizeof ServerInfo);
  add(&LobbyChatList, sizeof LobbyChatList);
  add(&LobbyMessageBox, sizeof LobbyMessageBox);
  add(MarkTable, sizeof MarkTable);
  add(&UserProfile, sizeof UserProfile);
  // The single values are widened to 32 bits so one loop can add them. The two game records count
  // merely as present or absent, which is enough for the hostile tests because both start out null
  // there.
  for (int32_t v : {ProfileKept, ReplyWaitTicks, OwnRoomOpen, InRoom, ItemsTabPage, ItemsTabSelection, SelectedGeneral,
                    int32_t(LobbyLinkState), int32_t(InRoomNumber), int32_t(HostedGameRecord != nullptr),
                    int32_t(JoinedGameRecord != nullptr)})
    add(&v, sizeof v);
  return s;
}

// The lobby keeps its state in globals, so every test needs the same starting point set up here
// and the hooks taken out again afterwards.
class LobbyHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The account goes in after the reset, so that it is what the test finds in OwnAccount.
    ResetLobbyRecords();
    OwnAccount = StartAccount();
    SetClientHandlerTable(LobbyHandlerTable);
    SetLobbySendHook(Capture);
    // The id and nickname have to agree with StartAccount: the room test finds the user by id 500
    // among a room's members, and the account request sent after reply 18 carries the same id.
    SetClientIdentity(500, "me", 0);
    SentRequests.clear();
    // The handlers allocate these records and keep them in global pointers, so a record from an
    // earlier test may still be there. Deleting null is harmless, and the null assignment keeps
    // the pointer from being deleted twice.
    delete HostedGameRecord;
    HostedGameRecord = nullptr;
    delete JoinedGameRecord;
    JoinedGameRecord = nullptr;
  }
  void TearDown() override {
    // The hook and the table are global as well. Leaving them set would route the requests of
    // later tests in this process into Capture.
    SetLobbySendHook(nullptr);
    SetClientHandlerTable(nullptr);
    delete HostedGameRecord;
    HostedGameRecord = nullptr;
    delete JoinedGameRecord;
    JoinedGameRecord = nullptr;
  }
};

// The name starts with the reply type it exercises and is printed when a check fails. The message
// is complete, header included.
struct Hostile {
  const char* name;
  Bytes message;
};

// Each row is dropped: counted, nothing written, no request sent.
void ExpectAllDropped(const std::vector<Hostile>& rows) {
  for (const Hostile& h : rows) {
    // The snapshot is taken afresh for each row, so a row that does change something fails alone
    // and does not drag the rows after it along.
    const Bytes before = Snapshot();
    // A bad message may be turned away by the client's dispatch or by the lobby handler, each with
    // its own running counter. Their sum has to grow by exactly one, so a message counted in both
    // places fails too.
    const int32_t dropped = LobbyDroppedReplies() + ClientDroppedReplies();
    SentRequests.clear();
    Deliver(h.message);
    EXPECT_EQ(Snapshot(), before) << h.name;
    EXPECT_EQ(LobbyDroppedReplies() + ClientDroppedReplies(), dropped + 1) << h.name;
    EXPECT_TRUE(SentRequests.empty()) << h.name;
  }
}

// Takes its argument by value, so the caller's buffer stays whole for other rows. n must not
// exceed the size, because the unsigned subtraction would wrap.
Bytes Cut(Bytes b, size_t n) {
  b.resize(b.size() - n);
  return b;
}
// One surplus byte is enough to show that the handler insists on the exact length.
Bytes Grow(Bytes b) {
  b.push_back(0);
  return b;
}

}  // namespace

// ---- Honest replies -----------------------------------------------------------------------------------

TEST_F(LobbyHandlers, OwnAccountAndListsReplaceTheirRecords) {
  AccountRecord a = StartAccount();
  a.money = 77;
  Deliver(Reply(0, 0, 0, Enc(a, WriteAccountRecord)));
  EXPECT_EQ(OwnAccount.money, 77u);
  EXPECT_EQ(TopPanelDirty.load(), 1);

  // Set to a nonzero value first so that the list reply's reset to 0 can be observed.
  ReplyWaitTicks = 5;
  Deliver(ListReply(2, 2, 321, Users({User("ann"), User("bob")})));
  EXPECT_EQ(UserList.count, 2);
  EXPECT_STREQ(UserList.entries[1].nickname, "bob");
  EXPECT_EQ(ServerInfo.usersOnline, 321);
  EXPECT_EQ(ReplyWaitTicks, 0);

  Deliver(ListReply(3, 1, 0, Users({User("bob")})));
  EXPECT_EQ(FriendList.count, 1);
  // The bytes spell "cat", zero-padded to the ten bytes of one nickname. The first number, 1, is
  // how many nicknames follow.
  Deliver(Reply(15, 1, 0, Hex("63 61 74 00 00 00 00 00 00 00")));
  EXPECT_EQ(IgnoreList.count, 1);
  EXPECT_STREQ(IgnoreList.nicknames[0], "cat");

  // A user entering pushes the 100th out of a full page, and the count of a short page stays.
  Deliver(Reply(14, 0, 0, Enc(User("new"), WriteUserEntry)));
  // The newcomer goes in at the front: the page ann, bob becomes new, ann within the same count of
  // 2, which leaves bob outside the counted entries.
  EXPECT_STREQ(UserList.entries[0].nickname, "new");
  EXPECT_STREQ(UserList.entries[1].nickname, "ann");
  EXPECT_EQ(UserList.count, 2);
}

TEST_F(LobbyHandlers, ChatBatchFollowsKindsIgnoreAndFriendsTab) {
  // bob is put in both the user list and the friend list, so that one status line can be seen to
  // update both.
  Deliver(ListReply(2, 1, 1, Users({User("bob")})));
  Deliver(ListReply(3, 1, 0, Users({User("bob")})));
  IgnoreList = IgnoreListData{};
  IgnoreList.count = 2;
  std::strcpy(IgnoreList.nicknames[0], "eve");
  // Copies the whole ten-byte field instead of relying on a terminator. With the administrator on
  // the ignore list, the test shows that his line gets through even so.
  std::memcpy(IgnoreList.nicknames[1], LOBBY_ADMIN_NICKNAME, 10);
  ChatPanelTab = CHAT_TAB_FRIENDS;
  const Bytes batch = Chat({
      Line("bob", "\x02", 4),                // status of bob
      Line("carl", "private", 3),           // private from a non-friend: shown on the friends tab
      Line("carl", "public", 0),            // not a friend: not shown on the friends tab
      Line("eve", "ignored", 3),            // ignored: not shown
      Line(LOBBY_ADMIN_NICKNAME, "admin", 0),  // the administrator: always shown, kind 7
      Line("bob", "friend", 0),
  });
  // Layout of a chat reply: a 12-byte header with type 1002, the line count at byte 8 and the chat
  // sequence at byte 10, then the lines, then a 24-byte tail holding users online, games running
  // and a 16-byte server name.
  Bytes m(12);
  Put32(m, 0, 1002);
  Put16(m, 8, 6);
  Put16(m, 10, 33);
  m.insert(m.end(), batch.begin(), batch.end());
  Bytes tail(24);
  Put32(tail, 0, 12);
  Put32(tail, 4, 3);
  PutText(tail, 8, "Server", 16);
  m.insert(m.end(), tail.begin(), tail.end());
  // Chat replies come in through their own receive procedure, not through the one Deliver uses.
  ChatReceiveBytes(static_cast<int32_t>(m.size()), reinterpret_cast<const char*>(m.data()));
  EXPECT_EQ(UserList.entries[0].status, 2);
  EXPECT_EQ(FriendList.entries[0].status, 2);
  // Of the six lines the status line is consumed, and carl's public line and eve's are filtered
  // out. That leaves carl's private line, the administrator's and bob's, in the order sent.
  ASSERT_EQ(LobbyChatList.count, 3);
  // A shown line starts with the sender padded with spaces to ten columns, and the text begins at
  // column 13.
  EXPECT_EQ(std::string(LobbyChatList.lines[0] + 13), "private");
  EXPECT_EQ(std::string(LobbyChatList.lines[1] + 13), "admin");
  // The line was sent with kind 0; the handler stores 7 because of its sender.
  EXPECT_EQ(LobbyChatList.kinds[1], 7);
  EXPECT_EQ(std::string(LobbyChatList.lines[2], 10), "bob       ");
  EXPECT_EQ(ClientChatSequence(), 33);
  EXPECT_STREQ(ServerInfo.name, "Server");
  EXPECT_EQ(ServerInfo.usersOnline, 12);
  EXPECT_EQ(ServerInfo.gamesRunning, 3);

  // A restock empties the trap shop's first ten entries only and every general on sale.
  for (auto& kind : ShopLists.entries)
    for (ShopEntry& e : kind) e = {1, 5};
  // Every shop entry was just set to item 1 at price 5, so a later -1 can only come from the
  // restock, which is line kind 6.
  const Bytes restock = Chat({Line("sys", "", 6)});
  Deliver(Reply(4, 1, 0, restock));
  // Shop kind 1 is the traps: index 9 is the last one emptied and index 10 keeps its item. Kind 0
  // is emptied as far as index 27.
  EXPECT_EQ(ShopLists.entries[1][9].itemId, -1);
  EXPECT_EQ(ShopLists.entries[1][10].itemId, 1);
  EXPECT_EQ(ShopLists.entries[0][27].itemId, -1);
  EXPECT_EQ(GeneralsOnSale.entries[5].general.portrait, -1);
  // A notice line becomes the notice.
  Deliver(Reply(4, 1, 0, Chat({Line("sys", "Welcome", 5)})));
  EXPECT_EQ(Notice.lineCount, 1);
  EXPECT_STREQ(Notice.lines[0], "Welcome");
}

TEST_F(LobbyHandlers, ChatLinesKeepTheNewestHundred) {
  for (int i = 0; i < 105; ++i) {
    const std::string text = "line " + std::to_string(i);
    Deliver(Reply(4, 1, 0, Chat({Line("bob", text.c_str(), 0)})));
  }
  EXPECT_EQ(LobbyChatList.count, 100);
  EXPECT_EQ(LobbyChatList.firstShown, 95);
  EXPECT_EQ(std::string(LobbyChatList.lines[0] + 13), "line 5");
  EXPECT_EQ(std::string(LobbyChatList.lines[99] + 13), "line 104");
}

TEST_F(LobbyHandlers, GameRecordsAreKeptAndCounted) {
  // The hosted game's numbers are shifted on the wire. A member count of 3 is kept as 4, and
  // masters 1 to 4 are kept as 0 to 3.
  HostedGame h{};
  h.room = 4;
  h.memberCount = 3;
  for (int i = 0; i < 4; ++i) {
    MemberEntry m{};
    m.master = static_cast<int16_t>(i + 1);
    m.role = i == 0 ? 0 : 1;
    h.members[i] = m;
  }
  Deliver(Reply(7, 0, 0, Enc(h, WriteHostedGame)));
  ASSERT_NE(HostedGameRecord, nullptr);
  // The unary plus hands EXPECT_EQ a promoted copy instead of a reference to the field, and a
  // byte-sized field then prints as a number.
  EXPECT_EQ(+HostedGameRecord->memberCount, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+HostedGameRecord->members[i].master, i);

  auto j = std::make_unique<JoinedGame>();
  std::memset(j.get(), 0, sizeof *j);
  // Here the count is one more than the number of players, unlike in the hosted game: 3 means
  // players on entries 0 and 1, so ownMember 1 is a valid player.
  j->memberCount = 3;  // two players
  j->ownMember = 1;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 24; ++k) j->accounts[i].generals[k] = General(-1, "");
  // Fills 70 16-bit ids with -1, starting at the weapons. That matches three item lists of 20
  // slots and 10 trap slots, and it relies on those lists lying one after another with the weapons
  // first.
  std::memset(j->accounts[0].weapons, 0xFF, 2 * 70);
  for (int i = 1; i < 4; ++i) std::memcpy(&j->accounts[i].weapons[0], &j->accounts[0].weapons[0], 2 * 70);
  j->stage = 3;
  Deliver(Reply(8, 0, 0, Enc(*j, WriteJoinedGame)));
  ASSERT_NE(JoinedGameRecord, nullptr);
  EXPECT_EQ(+JoinedGameRecord->stage, 3);
}

TEST_F(LobbyHandlers, RoomsAddedRemovedUpdatedAndJoined) {
  Deliver(Reply(9, 0, 0, Rooms(2)));
  // The count is the full list length although two rooms are in use: blank entries belong to the
  // list and are recognised by room number -1.
  EXPECT_EQ(RoomList.count, ROOM_ENTRIES);
  // A room added goes into the first free entry.
  Deliver(Reply(24, 0, 9, Enc(Room(9), WriteRoomEntry)));
  // The list now reads 1, 2, 9 and then blanks.
  EXPECT_EQ(RoomList.entries[2].room, 9);
  // Removed: later entries move up, the last becomes free.
  Deliver(Reply(24, 1, 1, {}));
  EXPECT_EQ(RoomList.entries[0].room, 2);
  EXPECT_EQ(RoomList.entries[1].room, 9);
  EXPECT_EQ(RoomList.entries[ROOM_ENTRIES - 1].room, -1);
  // Members changed: the user is now in room 9.
  RoomEntry r = Room(9, 3);
  // The handler finds out that the user is in a room by looking for the own id among the members,
  // so placing 500 here is what makes the next reply a join.
  r.memberIds[2] = 500;
  Deliver(Reply(24, 3, 9, Enc(r, WriteRoomEntry)));
  EXPECT_EQ(InRoom, 1);
  EXPECT_EQ(InRoomNumber, 9);
  // Updated: moves to the front, and ends the membership with a message naming the host.
  Deliver(Reply(24, 2, 9, Enc(Room(9), WriteRoomEntry)));
  // The list was 2, 9 and becomes 9, 2. The new entry has no member with id 500, so InRoom falls
  // back to 0.
  EXPECT_EQ(RoomList.entries[0].room, 9);
  EXPECT_EQ(RoomList.entries[1].room, 2);
  EXPECT_EQ(InRoom, 0);
  EXPECT_EQ(LobbyMessageBox.open, 1);
  EXPECT_EQ(LobbyMessageBox.texts[0], 94);
  EXPECT_STREQ(LobbyMessageBox.lines[1], "host(3)");
  // A refused room action.
  LobbyMessageBox = {};
  // A negative first number marks a refusal. The box then gets two texts, 87 and 93.
  Deliver(Reply(24, -1, -2, {}));
  EXPECT_EQ(LobbyMessageBox.texts[0], 87);
  EXPECT_EQ(LobbyMessageBox.texts[1], 93);
  Deliver(Reply(26, 1, 0, {}));
  EXPECT_EQ(OwnRoomOpen, 1);
  Deliver(Reply(19, 1, 0, {}));
  EXPECT_EQ(OwnRoomOpen, 0);
}

TEST_F(LobbyHandlers, TradesAndEquipment) {
  // A weapon sold at price 0 is a sale: the slot empties, its stall slot too, the profile goes out.
  OwnAccount.stall[2] = {0, 0};
  // Stall slot 2 offers kind 0, slot 0, which is the weapon about to be sold. Its price has to be
  // cleared with it, or the stall would keep a price for an item that is gone.
  OwnAccount.stallPrices[2] = 40;
  // Reply 21 carries the slot, the change in money, and the kind with the item id: here weapon 10
  // leaves slot 0 and the money does not change.
  Deliver(Reply(21, 0, 0, I16Pair(0, 10)));
  EXPECT_EQ(OwnAccount.weapons[0], -1);
  EXPECT_EQ(OwnAccount.stall[2].kind, -1);
  EXPECT_EQ(OwnAccount.stallPrices[2], 0u);
  ASSERT_EQ(SentRequests.size(), 1u);
  EXPECT_EQ(Get32(SentRequests[0], 0), 2020u);
  EXPECT_EQ(OwnAccount.money, 1000u);
  // A card bought into slot 17: money down, the second page selected.
  Deliver(Reply(21, 17, -300, I16Pair(2, 60)));
  // Kind 2 is the cards. The change of -300 takes the money from 1000 to 700.
  EXPECT_EQ(OwnAccount.methods[17], 60);
  EXPECT_EQ(OwnAccount.money, 700u);
  EXPECT_EQ(ItemsTabPage, 1);
  EXPECT_EQ(ItemsTabSelection, 10);
  // A purchase dearer than the money leaves 0, a sale past the top stops there.
  Deliver(Reply(21, 3, -5000, I16Pair(1, 2)));
  // The money is unsigned, so 700 - 5000 would wrap to a huge sum without the floor at 0.
  EXPECT_EQ(OwnAccount.money, 0u);
  // 0xFFFFFF00 + 0x7FFFFFFF does not fit in 32 bits, so the sum has to stop at 0xFFFFFFFF instead
  // of wrapping to a small one.
  OwnAccount.money = 0xFFFFFF00u;
  Deliver(Reply(21, 3, 0x7FFFFFFF, I16Pair(1, 2)));
  EXPECT_EQ(OwnAccount.money, 0xFFFFFFFFu);
  // Refused: the item goes back.
  Deliver(Reply(21, 5, TRADE_REFUSED, I16Pair(3, 46)));
  // TRADE_REFUSED stands in the place of the money change, and the slot and item of the reply say
  // what to put back: blueprint 46 into slot 5.
  EXPECT_EQ(OwnAccount.blueprints[5], 46);
  EXPECT_EQ(LobbyMessageBox.texts[1], 96);
  // A general traded at 0 is a purchase.
  OwnAccount.money = 100;
  // A change of 0 is read the other way round than for items in reply 21: there it empties the
  // slot, here it fills it.
  Deliver(Reply(22, 5, 0, Enc(General(9, "Ma"), WriteGeneral)));
  EXPECT_EQ(OwnAccount.generals[5].portrait, 9);
  EXPECT_EQ(SelectedGeneral, 5);
  // A positive change is a sale: the slot is emptied and 100 + 50 gives 150.
  Deliver(Reply(22, 5, 50, Enc(General(9, "Ma"), WriteGeneral)));
  EXPECT_EQ(OwnAccount.generals[5].portrait, -1);
  EXPECT_EQ(OwnAccount.money, 150u);
  // Equip: the weapon of list slot 0 onto general 1, and general 0's weapon back into slot 3.
  OwnAccount.weapons[0] = 12;
  // Reply 23 names the destination first, slot then kind, and the payload names the source, kind
  // then slot. Kind 5 stands for a general, so this moves weapon slot 0 to general 1.
  Deliver(Reply(23, 1, 5, I16Pair(0, 0)));
  EXPECT_EQ(OwnAccount.generals[1].weapon, 12);
  EXPECT_EQ(OwnAccount.weapons[0], -1);
  // The same message in the other direction: weapon 5, which general 0 has carried since
  // StartAccount, goes into list slot 3. The item is moved, so the source becomes -1.
  Deliver(Reply(23, 3, 0, I16Pair(5, 0)));
  EXPECT_EQ(OwnAccount.weapons[3], 5);
  EXPECT_EQ(OwnAccount.generals[0].weapon, -1);
}

TEST_F(LobbyHandlers, MarksKeepOneOfEqualThingsAndNothingOnTheStall) {
  OwnAccount.methods[1] = 3;  // the same card as slot 0
  // The portrait differs from general 0's, yet the two count as equal because they share the name
  // "Guan"; the one in the lower slot keeps its mark.
  OwnAccount.generals[2] = General(7, "Guan");
  OwnAccount.stall[0] = {1, 4};
  // Buys weapon 1 into slot 6 for 10. No handler is asked for the marks directly; they are worked
  // out as part of the trade.
  Deliver(Reply(21, 6, -10, I16Pair(0, 1)));  // any trade applies the rule
  // MarkTable is one flat array in which each kind of item has its own base offset, to which the
  // slot is added.
  EXPECT_EQ(MarkTable[MARK_METHODS + 0], 1);
  EXPECT_EQ(MarkTable[MARK_METHODS + 1], 0);
  EXPECT_EQ(MarkTable[MARK_GENERALS + 0], 1);
  EXPECT_EQ(MarkTable[MARK_GENERALS + 2], 0);
  EXPECT_EQ(MarkTable[MARK_TRAPS + 4], 0);
  EXPECT_EQ(MarkTable[MARK_WEAPONS + 0], 1);
}

TEST_F(LobbyHandlers, FriendAndIgnoreChanges) {
  Deliver(Reply(16, 1, 0, Enc(User("ann"), WriteUserEntry)));
  Deliver(Reply(16, 1, 0, Enc(User("bob"), WriteUserEntry)));
  EXPECT_EQ(FriendList.count, 2);
  Deliver(Reply(16, 2, 0, Enc(User("ann"), WriteUserEntry)));
  // The first number of reply 16 is 1 for an added friend and 2 for a removed one. Removal leaves
  // no gap: bob has to be at index 0 and the entry freed behind him is blanked.
  EXPECT_EQ(FriendList.count, 1);
  EXPECT_STREQ(FriendList.entries[0].nickname, "bob");
  EXPECT_EQ(FriendList.entries[1].nickname[0], 0);
  // Setting the count alone is enough to make the list full; the next addition then opens the
  // message box with text 43.
  FriendList.count = USER_LIST_CAPACITY;
  Deliver(Reply(16, 1, 0, Enc(User("cid"), WriteUserEntry)));
  EXPECT_EQ(LobbyMessageBox.texts[0], 43);
  // The payload spells "eve" in a ten-byte field. 1 adds the nickname, 2 removes it, and the -2
  // further down is a refusal that shows text 41.
  Deliver(Reply(17, 1, 0, Hex("65 76 65 00 00 00 00 00 00 00")));
  EXPECT_EQ(IgnoreList.count, 1);
  Deliver(Reply(17, 2, 0, Hex("65 76 65 00 00 00 00 00 00 00")));
  EXPECT_EQ(IgnoreList.count, 0);
  Deliver(Reply(17, -2, 0, Hex("65 76 65 00 00 00 00 00 00 00")));
  EXPECT_EQ(LobbyMessageBox.texts[0], 41);
  // Entry 18 with 0 asks for the own account again.
  SentRequests.clear();
  Deliver(Reply(18, 0, 0, {}));
  ASSERT_EQ(SentRequests.size(), 1u);
  // The last four bytes are the own user id, lowest byte first: 0x01F4 is 500.
  EXPECT_EQ(SentRequests[0], Hex("00 00 00 00 00 00 00 00 f4 01 00 00"));
  // A lost link.
  LobbyReceiveBytes(-1, nullptr);
  EXPECT_EQ(LobbyLinkState, -1);
}

// ---- Hostile replies ------------------------------------------------------------------------------------

TEST_F(LobbyHandlers, HostileRepliesAreDroppedAndChangeNothing) {
  // With no blank entry left, adding a room has nowhere to put it, which the row for a full list
  // needs.
  Deliver(Reply(9, 0, 0, Rooms(ROOM_ENTRIES)));  // a full room list
  Deliver(ListReply(2, 1, 1, Users({User("bob")})));
  // The records below start from a valid one and differ from it in one value, so a drop can be put
  // down to that value.
  const Bytes account = Enc(StartAccount(), WriteAccountRecord);
  AccountRecord badWeapon = StartAccount();
  badWeapon.weapons[3] = 42;
  AccountRecord badCard = StartAccount();
  badCard.methods[2] = 45;  // a second-group card in a first-group slot
  AccountRecord badStall = StartAccount();
  // Kind 1 is the traps, which have slots 0-9, so slot 10 is the first one outside.
  badStall.stall[0] = {1, 10};
  ProfileRecord profile{};
  for (StallEntry& s : profile.stall) s.kind = -1;
  ProfileRecord badProfile = profile;
  badProfile.stall[1].kind = 6;
  HostedGame hosted{};
  // A wire count of 1 means two members, so valid own-member numbers are 0 and 1, and the 2 used
  // below is the first one past them.
  hosted.memberCount = 1;
  for (int i = 0; i < 4; ++i) {
    MemberEntry m{};
    m.master = 1;
    hosted.members[i] = m;
  }
  HostedGame hostedMany = hosted;
  hostedMany.memberCount = 4;  // five members
  HostedGame hostedOwn = hosted;
  hostedOwn.ownMember = 2;
  HostedGame hostedMaster = hosted;
  MemberEntry m17{};
  // Masters are sent one higher than they are kept, so 17 would be stored as 16, the value the
  // joined game's row rejects as well.
  m17.master = 17;
  hostedMaster.members[1] = m17;
  const Bytes room = Enc(Room(30), WriteRoomEntry);
  const Bytes roomMembers = Enc(Room(30, 5), WriteRoomEntry);
  const Bytes users3 = Users({User("a"), User("b"), User("c")});
  // Each entry is six bytes and starts with its item id. Setting the ids to 0xFFFF makes every
  // entry empty, which is a valid shop.
  Bytes shop(SHOP_ENTRIES * SHOP_ENTRY_SIZE);
  for (int i = 0; i < SHOP_ENTRIES; ++i) Put16(shop, i * 6, 0xFFFF);
  Bytes badShop = shop;
  // Byte 6 is the item id of the second entry.
  Put16(badShop, 6, 42);

  // One player (entry 0) and the computer's side (entry 3); then lying counts, indices and bytes.
  auto joined = std::make_unique<JoinedGame>();
  std::memset(joined.get(), 0, sizeof *joined);
  // A count of 2 means one player. The computer's side sits on entry 3 whatever the count is, so
  // entries 1 and 2 are unused and neither they nor entry 3 can be the own member.
  joined->memberCount = 2;
  joined->members[3].role = 2;
  for (int i = 0; i < 4; ++i) std::memset(&joined->accounts[i].weapons[0], 0xFF, 2 * 70);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 24; ++k) joined->accounts[i].generals[k] = General(-1, "");
  const Bytes joinedOk = Enc(*joined, WriteJoinedGame);
  // Works on a fresh copy of the valid record for each row, so changes do not pile up from one row
  // to the next.
  auto joinedWith = [&](const std::function<void(JoinedGame&)>& change) {
    auto j = std::make_unique<JoinedGame>(*joined);
    change(*j);
    return Reply(8, 0, 0, Enc(*j, WriteJoinedGame));
  };

  // Where the length depends on a count, several rows keep the two in agreement so that the limit
  // alone can cause the drop: 51 nicknames of 10 bytes are 510 bytes, and 29 shop entries of 6
  // bytes are 29 * 6. Fixed-size replies are tried one byte short or long instead.
  const std::vector<Hostile> rows = {
      {"header only short", Hex("00 00 00 00 00 00 00 00 00 00")},
      {"0 short", Cut(Reply(0, 0, 0, account), 1)},
      {"0 long", Grow(Reply(0, 0, 0, account))},
      {"0 weapon id out of range", Reply(0, 0, 0, Enc(badWeapon, WriteAccountRecord))},
      {"0 card in the wrong group", Reply(0, 0, 0, Enc(badCard, WriteAccountRecord))},
      {"0 stall slot out of range", Reply(0, 0, 0, Enc(badStall, WriteAccountRecord))},
      {"1 short", Cut(Reply(1, 0, 0, Enc(profile, WriteProfileRecord)), 1)},
      {"1 stall kind out of range", Reply(1, 0, 0, Enc(badProfile, WriteProfileRecord))},
      {"2 count above capacity", ListReply(2, 101, 0, users3)},
      {"2 count lies (more than sent)", ListReply(2, 4, 0, users3)},
      {"2 count lies (fewer than sent)", ListReply(2, 2, 0, users3)},
      {"2 negative count", ListReply(2, -1, 0, {})},
      {"3 count lies", ListReply(3, 3, 0, Users({User("a")}))},
      {"4 count lies", Reply(4, 2, 0, Chat({Line("a", "b", 0)}))},
      {"4 negative count", Reply(4, -1, 0, {})},
      {"5 short", Reply(5, 1, 1, Bytes(15))},
      {"5 users out of range", Reply(5, 70000, 1, Bytes(16))},
      {"6 short", Reply(6, 0, 0, Bytes(519))},
      {"7 long", Reply(7, 0, 0, Grow(Enc(hosted, WriteHostedGame)))},
      {"7 member count past four", Reply(7, 0, 0, Enc(hostedMany, WriteHostedGame))},
      {"7 own member outside the count", Reply(7, 0, 0, Enc(hostedOwn, WriteHostedGame))},
      {"7 master out of range", Reply(7, 0, 0, Enc(hostedMaster, WriteHostedGame))},
      {"8 short", Reply(8, 0, 0, Cut(joinedOk, 1))},
      {"8 four players counted, the computer's side on entry 3", joinedWith([](JoinedGame& j) { j.memberCount = 5; })},
      {"8 member count past five", joinedWith([](JoinedGame& j) { j.memberCount = 6; })},
      {"8 no player counted", joinedWith([](JoinedGame& j) { j.memberCount = 1; })},
      {"8 member count zero", joinedWith([](JoinedGame& j) { j.memberCount = 0; })},
      {"8 own member on the computer's side", joinedWith([](JoinedGame& j) { j.ownMember = 3; })},
      {"8 own member on an unused entry", joinedWith([](JoinedGame& j) { j.ownMember = 2; })},
      {"8 own member past the entries", joinedWith([](JoinedGame& j) { j.ownMember = 4; })},
      {"8 a player's state byte out of range", joinedWith([](JoinedGame& j) { j.members[0].role = 3; })},
      {"8 a player's master out of range", joinedWith([](JoinedGame& j) { j.members[0].master = 16; })},
      {"8 the computer's trap id out of range", joinedWith([](JoinedGame& j) { j.accounts[3].traps[9] = 24; })},
      {"9 long", Reply(9, 0, 0, Grow(Rooms(1)))},
      {"9 member count out of range", [&] {
         Bytes b = Rooms(1);
         b[2] = 7;
         return Reply(9, 0, 0, b);
       }()},
      {"10 short", Reply(10, 0, 0, Bytes(SHOP_ENTRIES * GENERAL_ON_SALE_SIZE - 1))},
      {"11 kind out of range", Reply(11, 4, 0, shop)},
      {"11 negative kind", Reply(11, -1, 0, shop)},
      {"11 item id out of range", Reply(11, 0, 0, badShop)},
      {"12 not used", Reply(12, 0, 0, {})},
      {"13 from the wire (only a lost link is 13)", Reply(13, 0, 0, {})},
      {"14 short", Reply(14, 0, 0, Bytes(63))},
      {"15 count above capacity", Reply(15, 51, 0, Bytes(510))},
      {"15 count lies", Reply(15, 2, 0, Bytes(10))},
      {"16 result unknown", Reply(16, 3, 0, Enc(User("a"), WriteUserEntry))},
      {"16 short", Reply(16, 1, 0, Bytes(20))},
      {"17 long", Reply(17, 1, 0, Bytes(11))},
      {"20 kind out of range", Reply(20, 1, 4, Bytes(6))},
      {"20 count lies", Reply(20, 3, 0, Bytes(12))},
      {"20 count above capacity", Reply(20, 29, 0, Bytes(29 * 6))},
      {"21 kind out of range", Reply(21, 0, 5, I16Pair(6, 1))},
      {"21 general kind", Reply(21, 0, 5, I16Pair(4, 1))},
      {"21 slot out of range", Reply(21, 20, -5, I16Pair(0, 1))},
      {"21 trap slot out of range", Reply(21, 10, 5, I16Pair(1, 1))},
      {"21 negative slot", Reply(21, -2, 5, I16Pair(0, 1))},
      {"21 item id out of range", Reply(21, 0, -5, I16Pair(0, 42))},
      {"21 card of the wrong group", Reply(21, 12, -5, I16Pair(2, 3))},
      {"21 refused with a bad item", Reply(21, 0, TRADE_REFUSED, I16Pair(3, 47))},
      {"21 long", Reply(21, 0, 5, Bytes(5))},
      {"22 slot out of range", Reply(22, 24, -5, Enc(General(1, "x"), WriteGeneral))},
      {"22 short", Reply(22, 0, -5, Bytes(167))},
      {"22 general's weapon out of range", Reply(22, 0, -5, Enc(General(1, "x", 42), WriteGeneral))},
      {"23 destination slot out of range", Reply(23, 24, 5, I16Pair(0, 0))},
      {"23 source slot out of range", Reply(23, 0, 5, I16Pair(0, 20))},
      {"23 weapon slot out of range", Reply(23, 20, 0, I16Pair(5, 0))},
      {"23 kind out of range", Reply(23, 0, 3, I16Pair(0, 0))},
      {"24 room added past a full list", Reply(24, 0, 30, room)},
      {"24 change kind out of range", Reply(24, 4, 30, room)},
      {"24 member count out of range", Reply(24, 3, 30, roomMembers)},
      {"24 short", Reply(24, 2, 30, Cut(room, 1))},
      {"25 line count out of range", [] {
         Bytes b(NOTICE_RECORD_SIZE);
         Put16(b, 0, 6);
         return Reply(25, 0, 0, b);
       }()},
      {"25 short", Reply(25, 0, 0, Bytes(201))},
  };
  // The rows share one state. Since no row may alter it, the full room list prepared at the top
  // still holds when the rows for reply 24 are reached.
  ExpectAllDropped(rows);
}

// Text fields a service fills to their last byte are taken whole (nothing reserves a terminator
// there) and shown cut at a character boundary: a field ending in half a character loses that half.
TEST_F(LobbyHandlers, FullTextFieldsAreTakenAndShownCut) {
  // "a", then Big5 characters, then a lead byte whose trail the field had no room for.
  auto fill = [](char* field, size_t size) {
    // The size has to be even for the pattern to come out. In a 10-byte field 'a' is byte 0, four
    // two-byte characters fill bytes 1-8, and byte 9 is the lone lead byte.
    field[0] = 'a';
    for (size_t i = 1; i + 1 < size; i += 2) {
      field[i] = '\xA4';
      field[i + 1] = '\x40';
    }
    field[size - 1] = '\xA4';
  };
  auto shown = [](const char* field, size_t size) {
    char out[64];
    // The capacity passed is one more than the field, so the whole text and a terminator would
    // fit. What gets cut is therefore due to the half character, not to a small buffer. The
    // largest field used is 40 bytes, which fits in out.
    CopyFieldText(out, static_cast<int32_t>(size + 1), field, size);
    return std::string(out);
  };
  auto expectCut = [&](const char* what, const char* field, size_t size) {
    const std::string text = shown(field, size);
    EXPECT_EQ(text.size(), size - 1) << what;  // whole characters only
    EXPECT_EQ(text, std::string(field, size - 1)) << what;
  };

  AccountRecord full = StartAccount();
  fill(full.intro, sizeof full.intro);
  fill(full.nickname, sizeof full.nickname);
  fill(full.generals[1].name, sizeof full.generals[1].name);
  Deliver(Reply(0, 0, 0, Enc(full, WriteAccountRecord)));
  // The stored record keeps all the bytes, including the trailing half character; the cut is made
  // when the text is copied out for display.
  EXPECT_EQ(std::memcmp(OwnAccount.intro, full.intro, 40), 0);
  EXPECT_EQ(std::memcmp(OwnAccount.nickname, full.nickname, 10), 0);
  EXPECT_EQ(std::memcmp(OwnAccount.generals[1].name, full.generals[1].name, 12), 0);
  expectCut("own introduction", OwnAccount.intro, 40);
  expectCut("own nickname", OwnAccount.nickname, 10);

  UserEntry u = User("u");
  fill(u.intro, sizeof u.intro);
  fill(u.nickname, sizeof u.nickname);
  Deliver(ListReply(2, 1, 1, Users({u})));
  ASSERT_EQ(UserList.count, 1);
  expectCut("user list introduction", UserList.entries[0].intro, 40);
  expectCut("user list nickname", UserList.entries[0].nickname, 10);
  Deliver(Reply(14, 0, 0, Enc(u, WriteUserEntry)));
  EXPECT_EQ(std::memcmp(UserList.entries[0].intro, u.intro, 40), 0) << "user entered";
  Deliver(Reply(16, 1, 0, Enc(u, WriteUserEntry)));
  ASSERT_EQ(FriendList.count, 1);
  EXPECT_EQ(std::memcmp(FriendList.entries[0].intro, u.intro, 40), 0) << "friend added";

  ProfileRecord p{};
  for (StallEntry& e : p.stall) e.kind = -1;
  fill(p.intro, sizeof p.intro);
  fill(p.nickname, sizeof p.nickname);
  Deliver(Reply(1, 0, 0, Enc(p, WriteProfileRecord)));
  ASSERT_EQ(ProfileKept, 1);
  expectCut("profile introduction", UserProfile.intro, 40);

  // The chat reply's 16-byte server name.
  Bytes tail(16);
  // Reply 5 carries the users online and the games running in its header numbers and the server
  // name as its payload.
  fill(reinterpret_cast<char*>(tail.data()), 16);
  Deliver(Reply(5, 3, 1, tail));
  // Unlike the account and user records, the server name is already cut when it is stored: 15 of
  // the 16 bytes remain and a terminator follows, so it can be read as a plain string.
  EXPECT_EQ(std::string(ServerInfo.name), std::string(reinterpret_cast<const char*>(tail.data()), 15));
  EXPECT_EQ(ServerInfo.usersOnline, 3);
}

TEST_F(LobbyHandlers, RoomAddedBeforeAnyListIsDropped) {
  // The message is well formed, and room additions are accepted once a list has arrived. It is
  // dropped here because SetUp has just reset the records and no room list was delivered since.
  ExpectAllDropped({{"no list yet", Reply(24, 0, 30, Enc(Room(30), WriteRoomEntry))}});
}

TEST_F(LobbyHandlers, HostileChatRepliesAreDropped) {
  const Bytes one = Chat({Line("a", "b", 0)});
  // Builds a chat reply whose count, lines and tail length can disagree. The bytes added by resize
  // are zero, and a correct tail has 24 of them.
  auto chat = [](int16_t count, const Bytes& entries, size_t tail) {
    Bytes m(12);
    Put32(m, 0, 1002);
    Put16(m, 8, static_cast<uint16_t>(count));
    m.insert(m.end(), entries.begin(), entries.end());
    m.resize(m.size() + tail);
    return m;
  };
  struct Row {
    const char* name;
    Bytes m;
  };
  // The shortest valid reply has no lines: 12 bytes of header and 24 of tail make 36. The first
  // row has 12 + 20 = 32.
  for (const Row& r : std::vector<Row>{{"below 36 bytes", chat(0, {}, 20)},
                                       {"count lies", chat(2, one, 24)},
                                       {"negative count", chat(-1, one, 24)},
                                       {"tail short", chat(1, one, 23)},
                                       {"long", chat(1, one, 25)}}) {
    const Bytes before = Snapshot();
    const int16_t sequence = ClientChatSequence();
    // The client's counter is enough here, without the lobby's, because these messages are turned
    // away in the chat receive procedure.
    const int32_t dropped = ClientDroppedReplies();
    ChatReceiveBytes(static_cast<int32_t>(r.m.size()), reinterpret_cast<const char*>(r.m.data()));
    EXPECT_EQ(Snapshot(), before) << r.name;
    EXPECT_EQ(ClientChatSequence(), sequence) << r.name;
    EXPECT_EQ(ClientDroppedReplies(), dropped + 1) << r.name;
  }
}

// Login-connection replies: a 4,281-byte message needs both addresses; short ones are dropped; a
// reply after its request gave up changes nothing.
TEST_F(LobbyHandlers, HostileLoginRepliesAreDropped) {
  auto account = std::make_unique<AccountRecord>(StartAccount());
  const AccountRecord before = *account;
  // The login reply starts with two 4-byte addresses, chat first and lobby second, and the account
  // record follows at byte 8. Both are zero here, meaning absent.
  Bytes reply(8);
  // Its introduction and nickname fill their fields: no reason to drop it.
  AccountRecord sent = StartAccount();
  for (size_t i = 0; i < sizeof sent.intro; i += 2) {
    sent.intro[i] = '\xA4';
    sent.intro[i + 1] = '\x40';
  }
  std::memcpy(sent.nickname, "0123456789", 10);
  const Bytes a = Enc(sent, WriteAccountRecord);
  reply.insert(reply.end(), a.begin(), a.end());
  ASSERT_EQ(reply.size(), static_cast<size_t>(LOGIN_REPLY_SIZE));
  Bytes chatOnly = reply;
  // Fills in the chat address alone, so this copy lacks the lobby address; the next one is the
  // reverse.
  Put32(chatOnly, 0, 0x0100007F);
  Bytes lobbyOnly = reply;
  Put32(lobbyOnly, 4, 0x0100007F);
  struct Row {
    const char* name;
    Bytes m;
  };
  for (const Row& r : std::vector<Row>{{"4,281 bytes without addresses", reply},
                                       {"4,281 bytes without the lobby address", chatOnly},
                                       {"4,281 bytes without the chat address", lobbyOnly},
                                       {"10000 short", Hex("10 27 00 00 02 00")},
                                       {"2012 short", Hex("dc 07 00 00 00 00 00 00 01 00 00 00 41 42")},
                                       {"2013 short", Hex("dd 07 00 00 00 00 00 00 01 00")},
                                       {"unknown type", Hex("01 00 00 00 00 00 00 00 01 00 00 00")}}) {
    // Registers the buffer that a good reply would be written to. Each row gets its own wait, so
    // the results are checked from a fresh start.
    BeginLoginWait(account.get());
    const int32_t dropped = ClientDroppedReplies();
    LoginReceiveBytes(static_cast<int32_t>(r.m.size()), reinterpret_cast<const char*>(r.m.data()));
    // Results of 0 and -1 mean that nothing has been decided: a dropped message must neither
    // complete the login nor fail it.
    EXPECT_EQ(ClientLoginResult(), 0) << r.name;
    EXPECT_EQ(ClientAccountResult(), -1) << r.name;
    EXPECT_EQ(std::memcmp(account.get(), &before, sizeof before), 0) << r.name;
    EXPECT_EQ(ClientDroppedReplies(), dropped + 1) << r.name;
    EndLoginWait();
  }
  // The good reply is taken while its request waits, and dropped once it gave up.
  Bytes good = reply;
  Put32(good, 0, 0x0100007F);
  Put32(good, 4, 0x0100007F);
  // Byte 8 is the account's user id. 4242 differs from the 500 already in the buffer, which shows
  // whether the record was copied.
  Put32(good, 8, 4242);
  // Ending the wait before the message arrives models a request that gave up. The buffer belongs
  // to the caller and must not be written after that.
  BeginLoginWait(account.get());
  EndLoginWait();
  LoginReceiveBytes(static_cast<int32_t>(good.size()), reinterpret_cast<const char*>(good.data()));
  EXPECT_EQ(ClientLoginResult(), 0);
  EXPECT_EQ(account->userId, before.userId);
  // The same bytes are accepted once a wait is open, so the drop before was due to timing and not
  // to the content.
  BeginLoginWait(account.get());
  LoginReceiveBytes(static_cast<int32_t>(good.size()), reinterpret_cast<const char*>(good.data()));
  EXPECT_EQ(ClientLoginResult(), LOGIN_OK);
  EXPECT_EQ(account->userId, 4242);
  EXPECT_EQ(std::memcmp(account->intro, sent.intro, 40), 0);
  EXPECT_EQ(std::memcmp(account->nickname, "0123456789", 10), 0);
  EndLoginWait();
}
