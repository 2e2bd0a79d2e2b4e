// The lobby's wire records and the game-service client's requests, byte for byte: every record read
// from fields placed at their offsets by hand, every record and request sent compared with a fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lobby_bytes.h"
#include "netplay/lobby/lobby_wire.h"
#include "netplay/service/service_client.h"

using namespace lobbytest;

namespace {

// Checks the lobby's byte layouts in both directions. Received records are laid out by hand in a
// buffer, decoded, encoded again and compared with the input; sent records and messages are built
// from structs and compared with expected bytes. Integers are little-endian, and apart from the
// bare login record a message is an 8-byte header, a 32-bit type and a 32-bit value, followed by
// its payload. The request table installs a send hook that keeps the last message in a global, and
// sets the client identity first because requests carry the stored id.
template <typename T>
Bytes Encode(const T& v, void (*write)(WireWriter&, const T&)) {
  WireWriter w;
  write(w, v);
  return w.data();
}

// Reads the bytes whole with the codec and writes them back: the same bytes, nothing left over.
template <typename T>
T RoundTrip(const Bytes& b, bool (*read)(WireReader&, T&), void (*write)(WireWriter&, const T&)) {
  T v{};
  WireReader r(b.data(), b.size());
  EXPECT_TRUE(read(r, v));
  // Together with the successful read, this pins the record's size: a reader that skipped trailing
  // bytes would leave some over.
  EXPECT_EQ(r.left(), 0u);
  // Covers the bytes no test names: a field that is read but dropped, or written at another
  // offset, changes the output.
  EXPECT_EQ(Encode(v, write), b);
  // One byte short fails.
  T w{};
  // Needs a non-empty b, since size() - 1 would wrap round for an empty one.
  WireReader shortReader(b.data(), b.size() - 1);
  EXPECT_FALSE(read(shortReader, w));
  return v;
}

// Bytes with a pattern, so that every field not set by a test still round-trips distinctly.
Bytes Pattern(size_t n) {
  Bytes b(n);
  // Since 7 is odd, 256 consecutive bytes all differ before the pattern repeats: 3, 10, 17 and so
  // on, with byte 37 wrapping to 6. Swapped or shifted neighbours therefore show up.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  return b;
}

}  // namespace

TEST(LobbyWire, ReaderIsBoundedAndSticky) {
  const Bytes b = Hex("01 02 03 04 05");
  WireReader r(b.data(), b.size());
  // The lowest byte comes first: 01 02 03 04 reads as 0x04030201.
  EXPECT_EQ(r.u32(), 0x04030201u);
  EXPECT_EQ(r.u16(), 0);  // only one byte left: fails
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);   // and stays failed
  // The failed read gives up the unread 05 too, so left() being 0 doesn't by itself mean success;
  // RoundTrip checks the reader's result as well.
  EXPECT_EQ(r.left(), 0u);
}

TEST(LobbyWire, AccountRecordFieldsAtTheirOffsets) {
  Bytes b = Pattern(ACCOUNT_RECORD_SIZE);
  Put32(b, 0, 0x11223344);
  PutText(b, 4, "Tester", 10);
  Put32(b, 14, 123456789);
  Put32(b, 18, 0xFEDCBA98);
  // Generals start at 22 and take 168 bytes each, with the portrait at 16 within one. All bits set
  // must come back as -1, so the field is signed.
  Put32(b, 22 + 16, 0xFFFFFFFF);          // general 0: no portrait
  Put32(b, 22 + 168 + 40, 7);             // general 1's weapon
  // The lists begin after 24 generals: 22 + 24 x 168 = 4054. Four lists of 16-bit slots follow,
  // 20, 20, 10 and 20 long, which end at 4194.
  Put16(b, 4054, 41);                     // weapon list slot 0
  // This list is the field named methods in the struct.
  Put16(b, 4094 + 2 * 10, 45);            // card slot 10
  Put16(b, 4134 + 2 * 9, 23);             // trap slot 9
  Put16(b, 4154 + 2 * 19, 46);            // blueprint slot 19
  Put16(b, 4194, 30);
  Put16(b, 4196, 12);
  b[4199] = 3;
  PutText(b, 4200, "intro", 40);
  // Stall entries here are 4 bytes, a 16-bit kind and a 16-bit index, so entry 3 is at 4240 + 12.
  // Its price is in a separate array of 32-bit values at 4256.
  Put16(b, 4240 + 12, 4);
  Put16(b, 4240 + 14, 5);
  Put32(b, 4256 + 12, 900);
  const AccountRecord a = RoundTrip<AccountRecord>(b, ReadAccountRecord, WriteAccountRecord);
  EXPECT_EQ(a.userId, 0x11223344);
  EXPECT_STREQ(a.nickname, "Tester");
  EXPECT_EQ(a.experience, 123456789u);
  EXPECT_EQ(a.money, 0xFEDCBA98u);
  EXPECT_EQ(a.generals[0].portrait, -1);
  EXPECT_EQ(a.generals[1].weapon, 7);
  EXPECT_EQ(a.weapons[0], 41);
  EXPECT_EQ(a.methods[10], 45);
  EXPECT_EQ(a.traps[9], 23);
  EXPECT_EQ(a.blueprints[19], 46);
  EXPECT_EQ(a.gamesPlayed, 30);
  EXPECT_EQ(a.gamesWon, 12);
  EXPECT_EQ(a.chatClass, 3);
  EXPECT_STREQ(a.intro, "intro");
  EXPECT_EQ(a.stall[3].kind, 4);
  EXPECT_EQ(a.stall[3].index, 5);
  EXPECT_EQ(a.stallPrices[3], 900u);
}

TEST(LobbyWire, ReceivedRecordsFieldsAtTheirOffsets) {
  {
    // Bytes 0 to 7 keep the pattern, and just the round trip checks them.
    Bytes b = Pattern(USER_ENTRY_SIZE);
    PutText(b, 8, "Friend", 10);
    Put32(b, 18, 5000);
    b[22] = 2;
    PutText(b, 23, "hello", 40);
    b[63] = 9;
    const UserEntry u = RoundTrip<UserEntry>(b, ReadUserEntry, WriteUserEntry);
    EXPECT_STREQ(u.nickname, "Friend");
    EXPECT_EQ(u.experience, 5000u);
    EXPECT_EQ(u.status, 2);
    EXPECT_STREQ(u.intro, "hello");
    EXPECT_EQ(u.number, 9);
  }
  {
    Bytes b = Pattern(PROFILE_RECORD_SIZE);
    PutText(b, 4, "Other", 10);
    Put32(b, 14, 77);
    Put32(b, 18, 88);
    Put16(b, 24, 5);
    Put16(b, 26, 4);
    PutText(b, 30, "about me", 40);
    // A profile's stall entry is larger than an account's: 6 bytes, then a whole 168-byte general,
    // 174 in all. Four entries from 70 end at 766, where the prices start.
    Put16(b, 70 + 174, 4);                 // stall entry 1: a general
    Put32(b, 70 + 174 + 6 + 16, 12);       // its portrait
    Put32(b, 766 + 12, 4321);
    const ProfileRecord p = RoundTrip<ProfileRecord>(b, ReadProfileRecord, WriteProfileRecord);
    EXPECT_STREQ(p.nickname, "Other");
    EXPECT_EQ(p.experience, 77u);
    EXPECT_EQ(p.money, 88u);
    EXPECT_EQ(p.gamesPlayed, 5);
    EXPECT_EQ(p.gamesWon, 4);
    EXPECT_STREQ(p.intro, "about me");
    EXPECT_EQ(p.stall[1].kind, 4);
    EXPECT_EQ(p.stall[1].general.portrait, 12);
    EXPECT_EQ(p.stallPrices[3], 4321u);
  }
  {
    Bytes b = Pattern(ROOM_ENTRY_SIZE);
    Put16(b, 0, 17);
    b[2] = 3;
    // Fields follow one another without padding, so this 32-bit value sits at the odd offset 3.
    Put32(b, 3, 100);
    Put32(b, 7, 90000);
    b[11] = 2;
    b[12] = 6;
    PutText(b, 13, "Host", 10);
    Put16(b, 23, 9);
    Put16(b, 25, 1);
    Put16(b, 27, 40);
    Put32(b, 29, 5555);
    PutText(b, 33, "stake", 10);
    Put32(b, 81, 66);
    // The member data is three parallel arrays of four, not four structs: ids at 201, 10-byte
    // names at 217 and experience at 257. One index must mean the same member in all three.
    Put32(b, 201 + 4, 0xABCD);
    PutText(b, 217 + 10, "Member", 10);
    Put32(b, 257 + 12, 31337);
    const RoomEntry r = RoundTrip<RoomEntry>(b, ReadRoomEntry, WriteRoomEntry);
    EXPECT_EQ(r.room, 17);
    EXPECT_EQ(r.players, 3);
    EXPECT_EQ(r.lowestExperience, 100u);
    EXPECT_EQ(r.highestExperience, 90000u);
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.mostGenerals, 6);
    EXPECT_STREQ(r.host, "Host");
    EXPECT_EQ(r.hostLevel, 9);
    EXPECT_EQ(r.wagerKind, 1);
    EXPECT_EQ(r.wagerWeapon, 40);
    EXPECT_EQ(r.wagerMoney, 5555u);
    EXPECT_STREQ(r.wagerText, "stake");
    EXPECT_EQ(r.wagerNumber, 66);
    EXPECT_EQ(r.memberIds[1], 0xABCD);
    EXPECT_STREQ(r.memberNames[1], "Member");
    EXPECT_EQ(r.memberExperience[3], 31337u);
  }
  {
    // 26 bytes: a 10-byte name, 10000 as 10 27 00 00, 20000 as 20 4e 00 00, two 16-bit counts and
    // a signed 32-bit -1.
    Bytes b = Hex("4e 61 6d 65 00 00 00 00 00 00  10 27 00 00  20 4e 00 00  07 00  03 00  ff ff ff ff");
    const RankingRow r = RoundTrip<RankingRow>(b, ReadRankingRow, WriteRankingRow);
    EXPECT_STREQ(r.nickname, "Name");
    EXPECT_EQ(r.experience, 10000u);
    EXPECT_EQ(r.money, 20000u);
    EXPECT_EQ(r.games, 7);
    EXPECT_EQ(r.wins, 3);
    EXPECT_EQ(r.further, -1);
  }
  {
    const ShopEntry s = RoundTrip<ShopEntry>(Hex("29 00 e8 03 00 00"), ReadShopEntry, WriteShopEntry);
    EXPECT_EQ(s.itemId, 41);
    EXPECT_EQ(s.price, 1000u);
    Bytes g = Pattern(GENERAL_ON_SALE_SIZE);
    Put32(g, 16, 3);
    // The price follows directly after the 168-byte general, whose portrait is at 16 as in the
    // account record.
    Put32(g, 168, 250);
    const GeneralOnSale o = RoundTrip<GeneralOnSale>(g, ReadGeneralOnSale, WriteGeneralOnSale);
    EXPECT_EQ(o.general.portrait, 3);
    EXPECT_EQ(o.price, 250u);
  }
  {
    // This buffer starts as zeros instead of the pattern, so the round trip wouldn't notice
    // swapped lines beyond the two set here.
    Bytes b(NOTICE_RECORD_SIZE);
    Put16(b, 0, 2);
    PutText(b, 2, "line one", 40);
    PutText(b, 42, "line two", 40);
    const NoticeRecord n = RoundTrip<NoticeRecord>(b, ReadNoticeRecord, WriteNoticeRecord);
    EXPECT_EQ(n.lineCount, 2);
    EXPECT_STREQ(n.lines[1], "line two");
  }
  {
    Bytes b(CHAT_ENTRY_SIZE);
    PutText(b, 0, "Sender", 10);
    PutText(b, 10, "hi there", 40);
    b[50] = 3;
    const ChatEntry c = RoundTrip<ChatEntry>(b, ReadChatEntry, WriteChatEntry);
    EXPECT_STREQ(c.sender, "Sender");
    EXPECT_STREQ(c.text, "hi there");
    EXPECT_EQ(c.kind, 3);
  }
}

TEST(LobbyWire, GameRecordsFieldsAtTheirOffsets) {
  {
    Bytes b = Pattern(HOSTED_GAME_SIZE);
    Put16(b, 0, 12);
    b[2] = 1;
    b[3] = 2;
    b[4] = 3;
    Put32(b, 5 + 19 * 2, 0x0100007F);
    b[5 + 19 * 2 + 4] = 1;
    Put16(b, 5 + 19 * 2 + 5, 4);
    Put32(b, 5 + 19 * 2 + 7, 600);
    Put32(b, 5 + 19 * 2 + 11, 700);
    Put16(b, 5 + 19 * 2 + 15, 8);
    Put16(b, 5 + 19 * 2 + 17, 2);
    const HostedGame h = RoundTrip<HostedGame>(b, ReadHostedGame, WriteHostedGame);
    // The unary plus hands EXPECT_EQ a promoted copy instead of a reference to the field. That
    // matters for packed structs, whose misaligned members can't be bound to references; the
    // member is copied whole below to the same effect.
    EXPECT_EQ(+h.room, 12);
    EXPECT_EQ(+h.mode, 1);
    EXPECT_EQ(+h.ownMember, 2);
    EXPECT_EQ(+h.memberCount, 3);
    const MemberEntry m = h.members[2];
    EXPECT_EQ(+m.address, 0x0100007F);
    EXPECT_EQ(+m.role, 1);
    EXPECT_EQ(+m.master, 4);
    EXPECT_EQ(+m.experience, 600u);
    EXPECT_EQ(+m.money, 700u);
    EXPECT_EQ(+m.games, 8);
    EXPECT_EQ(+m.wins, 2);
  }
  {
    Bytes b = Pattern(JOINED_GAME_SIZE);
    Put16(b, 0, 5);
    Put32(b, 2, 10);
    Put32(b, 6, 20);
    b[10] = 1;
    b[11] = 8;
    PutText(b, 12, "Host", 10);
    b[24] = 1;
    b[25] = 2;
    Put16(b, 26, 2);
    Put16(b, 28, 11);
    Put32(b, 30, 999);
    PutText(b, 34, "wager", 10);
    // Four 19-byte members from 202 end at 278, where the accounts begin. The master is at 5
    // within a member, as in the hosted game.
    Put16(b, 202 + 19 + 5, 6);                      // member 1's master
    // An account here is cut down to 4172 bytes: 24 generals, 4032 bytes, and 140 bytes of item
    // lists. This portrait is therefore at 278 + 12516 + 336 + 16 = 13146.
    Put32(b, 278 + 4172 * 3 + 168 * 2 + 16, 44);    // member 3, general 2's portrait
    Put16(b, 278 + 4172 * 2 + 4032, 9);             // member 2's weapon slot 0
    Put16(b, 278 + 4172 * 2 + 4032 + 40 + 40 + 20 + 38, 46);  // member 2's last blueprint
    // Four accounts of 4172 bytes from 278 end exactly here.
    Put16(b, 16966, 13);
    Put16(b, 16968, 2);
    // Kept on the heap, as the record is nearly 17000 bytes on the wire and RoundTrip would put
    // two on the stack. Its steps are repeated by hand, without the read that is one byte short.
    auto j = std::make_unique<JoinedGame>();
    WireReader r(b.data(), b.size());
    // Stops the test on failure, so the checks below don't run on a half-filled record.
    ASSERT_TRUE(ReadJoinedGame(r, *j));
    EXPECT_EQ(r.left(), 0u);
    WireWriter w;
    WriteJoinedGame(w, *j);
    EXPECT_EQ(w.data(), b);
    EXPECT_EQ(+j->room, 5);
    EXPECT_EQ(+j->lowestExperience, 10u);
    EXPECT_EQ(+j->highestExperience, 20u);
    EXPECT_EQ(+j->mode, 1);
    EXPECT_EQ(+j->mostGenerals, 8);
    EXPECT_EQ(std::string(j->host, 4), "Host");
    EXPECT_EQ(+j->ownMember, 1);
    EXPECT_EQ(+j->memberCount, 2);
    EXPECT_EQ(+j->wagerKind, 2);
    EXPECT_EQ(+j->wagerWeapon, 11);
    EXPECT_EQ(+j->wagerMoney, 999u);
    const MemberEntry m1 = j->members[1];
    EXPECT_EQ(+m1.master, 6);
    const GeneralRecord g = j->accounts[3].generals[2];
    EXPECT_EQ(g.portrait, 44);
    EXPECT_EQ(+j->accounts[2].weapons[0], 9);
    EXPECT_EQ(+j->accounts[2].blueprints[19], 46);
    EXPECT_EQ(+j->stage, 13);
    EXPECT_EQ(+j->map, 2);
  }
}

TEST(LobbyWire, SentRecordsMatchTheirFixtures) {
  LoginRecord login{};
  // strcpy would add a ninth byte, and the account has just eight on the wire. The password
  // follows at once, so a reader must stop at eight and not look for a zero.
  std::memcpy(login.account, "player01", 8);  // eight long: no terminator
  std::strcpy(login.password, "pw");
  login.checkIp = 1;
  login.version = 1100;
  EXPECT_EQ(Encode(login, WriteLoginRecord),
            Hex("70 6c 61 79 65 72 30 31  70 77 00 00 00 00 00 00 00 00 00 00 00 00 00 00  01 00 00 00  4c 04 00 00"));

  // 26 bytes: the id, two single-byte settings, four more bytes and a 16-byte text. The -1 is sent
  // as ff, and 21 and 28 as 15 and 1c.
  RoomSettings rs{};
  rs.userId = 0x0A0B0C0D;
  rs.settingA = 2;
  rs.settingB = -1;
  rs.settingsC[0] = 21;
  rs.settingsC[3] = 28;
  std::strcpy(rs.text, "room");
  EXPECT_EQ(Encode(rs, WriteRoomSettings),
            Hex("0d 0c 0b 0a  02  ff  15 00 00 1c  72 6f 6f 6d 00 00 00 00 00 00 00 00 00 00 00 00"));

  ChatPost post{};
  std::strcpy(post.sender, "me");
  std::strcpy(post.addressee, "you");
  std::strcpy(post.text, "hey");
  post.kind = 3;
  Bytes expected(CHAT_POST_SIZE);
  PutText(expected, 0, "me", 10);
  PutText(expected, 10, "you", 10);
  PutText(expected, 20, "hey", 40);
  expected[60] = 3;
  EXPECT_EQ(Encode(post, WriteChatPost), expected);

  ChatStatus st{};
  // Sent as 16 bits, so -1 becomes ff ff; the record is 2 + 10 + 1 = 13 bytes.
  st.sequence = -1;
  std::strcpy(st.nickname, "me");
  st.chatClass = 13;
  EXPECT_EQ(Encode(st, WriteChatStatus), Hex("ff ff  6d 65 00 00 00 00 00 00 00 00  0d"));

  GameResultRecord gr{};
  gr.userId = 7;
  gr.room = 3;
  gr.score[0] = 100;
  // Scores are signed 32-bit values: -5 goes out as fb ff ff ff. The whole record is 4 + 2 + 16 +
  // 1 + 2 = 25 bytes.
  gr.score[3] = -5;
  gr.ownMember = 2;
  gr.cities = 40;
  EXPECT_EQ(Encode(gr, WriteGameResult),
            Hex("07 00 00 00  03 00  64 00 00 00 00 00 00 00 00 00 00 00 fb ff ff ff  02  28 00"));

  AccountFormRecord form{};
  std::strcpy(form.account, "acc");
  std::strcpy(form.password, "secret");
  std::strcpy(form.nickname, "nick");
  std::strcpy(form.freeText, "free");
  // The four texts fill the form: 8 + 16 + 10 + 64 = 98 bytes, each padded with zeros.
  Bytes f(ACCOUNT_FORM_SIZE);
  PutText(f, 0, "acc", 8);
  PutText(f, 8, "secret", 16);
  PutText(f, 24, "nick", 10);
  PutText(f, 34, "free", 64);
  EXPECT_EQ(Encode(form, WriteAccountForm), f);
}

TEST(LobbyWire, LoginConnectionAndChatMessagesMatchTheirFixtures) {
  AccountFormRecord form{};
  std::strcpy(form.account, "acc");
  std::strcpy(form.password, "secret");
  std::strcpy(form.nickname, "nick");
  Bytes f(ACCOUNT_FORM_SIZE);
  PutText(f, 0, "acc", 8);
  PutText(f, 8, "secret", 16);
  PutText(f, 24, "nick", 10);

  // Type 2010 is 0x7da, and the header's value is 0. The total is 8 + 20 + 98 = 126 bytes.
  Bytes create = Hex("da 07 00 00 00 00 00 00");
  create.resize(8 + 20);  // payload bytes 0-19 are zero, the form follows
  create.insert(create.end(), f.begin(), f.end());
  EXPECT_EQ(BuildCreateAccountMessage(form), create);
  EXPECT_EQ(create.size(), 126u);

  // These two types differ in the number alone, and the form follows the header directly, without
  // the 20 zero bytes of the create message.
  for (int32_t type : {2012, 2013}) {
    Bytes m(8);
    Put32(m, 0, static_cast<uint32_t>(type));
    m.insert(m.end(), f.begin(), f.end());
    EXPECT_EQ(BuildAccountFormMessage(type, form), m);
  }

  LoginRecord login{};
  std::strcpy(login.account, "acc");
  std::strcpy(login.password, "secret");
  login.version = 1100;
  // Type 2014, with the login record before the form: 8 + 32 + 98 = 138 bytes. The order matters,
  // as both parts begin with an account and a password.
  Bytes modify = Hex("de 07 00 00 00 00 00 00");
  Bytes l(LOGIN_RECORD_SIZE);
  PutText(l, 0, "acc", 8);
  PutText(l, 8, "secret", 16);
  Put32(l, 28, 1100);
  modify.insert(modify.end(), l.begin(), l.end());
  modify.insert(modify.end(), f.begin(), f.end());
  EXPECT_EQ(BuildModifyAccountMessage(login, form), modify);
  EXPECT_EQ(modify.size(), 138u);
  // The login goes out as the bare 32-byte record with no header in front, so it can't be told
  // apart by a type.
  EXPECT_EQ(BuildLoginMessage(login), l);

  ChatPost post{};
  std::strcpy(post.sender, "me");
  std::strcpy(post.text, "hi");
  post.kind = 2;
  Bytes chat = Hex("e8 03 00 00 00 00 00 00");
  Bytes p(CHAT_POST_SIZE);
  PutText(p, 0, "me", 10);
  PutText(p, 20, "hi", 40);
  p[60] = 2;
  chat.insert(chat.end(), p.begin(), p.end());
  // With chat class 0, kind 2 is sent unchanged.
  EXPECT_EQ(BuildChatPostMessage(post, 0), chat);
  // The kind is the message's last byte, so back() changes just that. Class 3 turns 2 into 13,
  // which fits 10 plus the class.
  chat.back() = 13;  // kind 2 of a user of chat class 3
  EXPECT_EQ(BuildChatPostMessage(post, 3), chat);
  post.kind = 1;
  chat.back() = 1;  // other kinds unchanged
  EXPECT_EQ(BuildChatPostMessage(post, 3), chat);

  ChatStatus st{};
  st.sequence = 42;
  std::strcpy(st.nickname, "me");
  // Type 1001 is 0x3e9. The sequence 42 is sent as 2a 00, and the class left at 0 is the final
  // byte.
  EXPECT_EQ(BuildChatStatusMessage(st), Hex("e9 03 00 00 00 00 00 00  2a 00  6d 65 00 00 00 00 00 00 00 00  00"));
}

namespace {

Bytes Sent;
int Capture(const uint8_t* bytes, int32_t size) {
  // Replaces the earlier contents, so Sent holds one message and outlives the sender's buffer.
  Sent.assign(bytes, bytes + size);
  // Stands for a successful send; the table expects 1 from each request.
  return 1;
}

}  // namespace

// Every lobby request, with the stored user id 0x01020304 whatever the caller passes.
TEST(LobbyWire, RequestTableEncodedByteForByte) {
  // The hook and the identity are global state, so they must be set before the first row runs and
  // are reset at the end.
  SetLobbySendHook(Capture);
  SetClientIdentity(0x01020304, "me", 0);
  const std::string id = "04 03 02 01";
  struct Row {
    const char* name;
    // A plain function pointer accepts just lambdas that capture nothing. That is why the records
    // they send are static locals: a lambda can use those without capturing them.
    int (*send)();
    std::string hex;
  };
  static AccountRecord account{};
  std::strcpy(account.intro, "Hi");
  account.chatClass = 2;
  // Entry 1 alone is in use, with kind 4 and index 3; the others are -1 in both fields, sent as ff
  // ff ff ff. Its price, 500, appears as f4 01 00 00.
  for (int i = 0; i < 4; ++i) account.stall[i] = {static_cast<int16_t>(i == 1 ? 4 : -1), static_cast<int16_t>(i == 1 ? 3 : -1)};
  account.stallPrices[1] = 500;
  static GameResultRecord result{};
  result.userId = 99;  // overwritten with the stored id
  result.room = 6;
  result.score[1] = 10;
  result.ownMember = 1;
  result.cities = 30;
  static RoomSettings settings{};
  settings.userId = 5;  // overwritten
  settings.settingA = 1;
  std::strcpy(settings.text, "go");
  static uint8_t marks[MARK_TABLE_SIZE];
  std::memset(marks, 1, sizeof marks);
  // The last of the 94 marks differs from the rest, so a table that is cut short or shifted
  // doesn't match.
  marks[93] = 0;
  const std::string nick = "6e 61 6d 65 00 00 00 00 00 00";  // "name"
  const std::string zero40 = std::string(40 * 3, ' ');
  std::string intro = "48 69";
  // Pads the two letters to the intro's full 40 bytes; the request sends the whole field, not just
  // the text.
  for (int i = 2; i < 40; ++i) intro += " 00";
  std::string markHex;
  for (int i = 0; i < MARK_TABLE_SIZE; ++i) markHex += i == 93 ? " 00" : " 01";
  const std::vector<Row> rows = {
      {"own account", [] { return RequestOwnAccount(77); }, "00 00 00 00 00 00 00 00 " + id},
      {"profile", [] { return RequestUserProfile("name"); }, "01 00 00 00 00 00 00 00 " + nick},
      {"user list", [] { return RequestUserList(200); }, "02 00 00 00 00 00 00 00 c8 00 00 00"},
      {"friend list", [] { return RequestFriendList(77); }, "03 00 00 00 00 00 00 00 " + id},
      {"ranking", [] { return RequestRankingPage(7); }, "06 00 00 00 00 00 00 00 07 00 00 00"},
      {"create game", [] { return RequestCreateGame(settings); },
       "07 00 00 00 00 00 00 00 " + id + " 01 00 00 00 00 00 67 6f 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"room list", [] { return RequestRoomList(); }, "09 00 00 00 00 00 00 00"},
      {"ignore list", [] { return RequestIgnoreList(77); }, "0f 00 00 00 00 00 00 00 " + id},
      {"room flag", [] { return SendRoomFlag(77, 1); }, "13 00 00 00 00 00 00 00 " + id + " 01"},
      {"price list", [] { return RequestPriceList(77, 3); }, "14 00 00 00 00 00 00 00 " + id + " 03 00 00 00"},
      {"equip", [] { return RequestEquipItem(77, {0, 4}, {5, 2}); },
       "17 00 00 00 00 00 00 00 " + id + " 00 00 04 00 05 00 02 00"},
      {"keep-alive", [] { return SendLobbyKeepAlive(); }, "19 00 00 00 00 00 00 00"},
      {"add friend", [] { return RequestAddFriend(77, "name"); }, "d0 07 00 00 00 00 00 00 " + id + " " + nick},
      {"remove friend", [] { return RequestRemoveFriend(77, "name"); }, "d1 07 00 00 00 00 00 00 " + id + " " + nick},
      {"ignore", [] { return RequestSetIgnore(77, 1, "name"); },
       "d5 07 00 00 00 00 00 00 " + id + " 01 00 00 00 " + nick},
      {"profile sent", [] { return SendProfile(account); },
       "e4 07 00 00 00 00 00 00 " + id + " " + intro +
           " 02  ff ff ff ff 04 00 03 00 ff ff ff ff ff ff ff ff  00 00 00 00 f4 01 00 00 00 00 00 00 00 00 00 00"},
      {"host result", [] { return SendHostGameResult(result); },
       "ee 07 00 00 00 00 00 00 " + id + " 06 00 00 00 00 00 0a 00 00 00 00 00 00 00 00 00 00 00 01 1e 00"},
      {"client result", [] { return SendClientGameResult(result); },
       "ef 07 00 00 00 00 00 00 " + id + " 06 00 00 00 00 00 0a 00 00 00 00 00 00 00 00 00 00 00 01 1e 00"},
      {"shop list", [] { return RequestShopList(77, 4); }, "16 08 00 00 00 00 00 00 " + id + " 04 00 00 00"},
      {"buy", [] { return RequestBuyItem(77, 2, 45); }, "17 08 00 00 00 00 00 00 " + id + " 02 00 00 00 2d 00 00 00"},
      {"sell", [] { return RequestSellItem(77, 0, 19); }, "18 08 00 00 00 00 00 00 " + id + " 00 00 00 00 13 00 00 00"},
      {"buy from user", [] { return RequestBuyUserItem(77, 3, "name"); },
       "19 08 00 00 00 00 00 00 " + id + " 03 00 00 00 " + nick},
      {"join", [] { return RequestJoinGame(77, 9, marks); }, "20 08 00 00 00 00 00 00 " + id + " 09 00" + markHex},
  };
  // Payload sizes by row, without the 8-byte header; a new row needs its size at the same index.
  // The profile, for instance, is 4 + 40 + 1 + 16 + 16 = 77, and the join is 4 + 2 + 94 = 100.
  const int sizes[] = {4, 10, 4, 4, 4, 26, 0, 4, 5, 8, 12, 0, 14, 14, 18, 77, 25, 25, 8, 12, 12, 18, 100};
  for (size_t i = 0; i < rows.size(); ++i) {
    // Without this, a request that never reached the hook could be compared with the message
    // before it.
    Sent.clear();
    EXPECT_EQ(rows[i].send(), 1) << rows[i].name;
    EXPECT_EQ(Sent, Hex(rows[i].hex)) << rows[i].name;
    EXPECT_EQ(Sent.size(), 8u + sizes[i]) << rows[i].name;
  }
  // The logout carries the stored id as the header's value and no payload.
  Sent.clear();
  LobbySend(10001, 0x01020304, nullptr, 0);
  EXPECT_EQ(Sent, Hex("11 27 00 00 04 03 02 01"));
  // A type is taken as 16 bits and widened.
  LobbySend(0x18001, 0, nullptr, 0);
  // 0x18001 keeps its low 16 bits, 0x8001. That is negative as a signed value, so it widens to
  // 0xffff8001.
  EXPECT_EQ(Sent, Hex("01 80 ff ff 00 00 00 00"));
  // Removes the hook so that later tests in the same program don't send into Sent.
  SetLobbySendHook(nullptr);
  SetClientIdentity(0, "", 0);
  (void)zero40;
}
