// The online session's packets, fed straight to its receive procedures without a network: each
// length with its checks (member index, known map, the member's own connection, once), what the
// server answers and passes on, and that a refused packet leaves the session gathering as before;
// a nickname that fills its ten bytes is taken. The joined record's members as the session sets
// them up: players, the computer's side and unused entries for each layout a service may write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netplay/lobby/lobby_state.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/online_session.h"

namespace {

struct Sent {
  int32_t target;
  std::vector<char> bytes;
};
std::vector<Sent> Outgoing;
void Tap(int32_t target, const void* data, int32_t size) {
  const char* p = static_cast<const char*>(data);
  Outgoing.push_back({target, std::vector<char>(p, p + size)});
}

constexpr int32_t kRoom = 7;  // bridge numbers 28 (member 0), 29, 30
int32_t Number(int32_t member) { return member + 4 * kRoom; }

SeatRecord Record(int16_t member, int16_t master, const char* nick = "guest") {
  SeatRecord r{};
  r.member = member;
  r.master = master;
  std::strncpy(r.nickname, nick, sizeof r.nickname - 1);
  r.experience = 1200;
  return r;
}

std::vector<char> Bytes(const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  return std::vector<char>(c, c + n);
}

class OnlineSession : public ::testing::Test {
 protected:
  void Open(int own) {
    HostedGameRecord = new HostedGame{};
    HostedGameRecord->room = kRoom;
    HostedGameRecord->ownMember = static_cast<uint8_t>(own);
    HostedGameRecord->memberCount = 3;
    for (int i = 0; i < 4; ++i) {
      HostedGameRecord->members[i].address = 0;  // through the bridge: the connection number decides
      HostedGameRecord->members[i].role = i == 0 ? 0 : 1;
      HostedGameRecord->members[i].master = static_cast<int16_t>(4 + i);
    }
    std::strcpy(OwnAccount.nickname, "me");
    SessionSendTap = Tap;
    Outgoing.clear();
    ASSERT_EQ(OpenSessionRecords(), 1);
  }
  void TearDown() override {
    CloseSessionRecords();
    SessionSendTap = nullptr;
    delete HostedGameRecord;
    HostedGameRecord = nullptr;
    delete JoinedGameRecord;
    JoinedGameRecord = nullptr;
    std::memset(&OwnAccount, 0, sizeof OwnAccount);
  }
  static void Server(int32_t connection, std::vector<char> b) {
    SessionServerReceive(connection, static_cast<int32_t>(b.size()), b.data());
  }
  static void Client(std::vector<char> b) { SessionClientReceive(static_cast<int32_t>(b.size()), b.data()); }
};

TEST_F(OnlineSession, OpenedRecordsKnowTheOwnMemberAndTheServersMap) {
  Open(0);
  const SessionView v = SessionSnapshot();
  EXPECT_EQ(v.state, SESSION_GATHERING);
  EXPECT_EQ(v.memberCount, 3);
  EXPECT_EQ(v.seats[0].member, 0);
  EXPECT_EQ(v.seats[0].master, 4);
  EXPECT_STREQ(v.seats[0].nickname, "me");
  EXPECT_EQ(v.seats[1].member, -1);
  // Three members and no game mode: the maps of the pair {2, 3}.
  EXPECT_TRUE(v.map.map == 2 || v.map.map == 3) << v.map.map;
}

// An account game's computer side (entry 3 of the joined record, with the room's host) plays under
// the host's nickname; a host name that fills its 10 bytes is cut at a character boundary.
TEST(OnlineSessionJoined, TheComputerSeatCarriesTheHostsNickname) {
  JoinedGameRecord = new JoinedGame{};
  JoinedGameRecord->room = kRoom;
  JoinedGameRecord->ownMember = 0;
  JoinedGameRecord->memberCount = 4;  // three people and the computer
  std::memcpy(JoinedGameRecord->host, "\xA5\xBB\xBE\xF7\xB4\xFA\xB8\xD5\xAD\xFB", 10);  // five Big5 characters
  for (int i = 0; i < 4; ++i) {
    JoinedGameRecord->members[i].role = static_cast<uint8_t>(i == 0 ? 0 : i == 3 ? 2 : 1);
    JoinedGameRecord->members[i].master = static_cast<int16_t>(i);
  }
  JoinedGameRecord->stage = -1;
  JoinedGameRecord->map = -1;
  std::strcpy(OwnAccount.nickname, "me");
  ASSERT_EQ(OpenSessionRecords(), 1);
  const SessionView v = SessionSnapshot();
  EXPECT_EQ(v.seats[3].member, 3);
  // A full field is taken whole (no terminator inside it).
  EXPECT_EQ(std::string(v.seats[3].nickname, strnlen(v.seats[3].nickname, sizeof v.seats[3].nickname)),
            "\xA5\xBB\xBE\xF7\xB4\xFA\xB8\xD5\xAD\xFB")
      << "five whole characters";
  EXPECT_STREQ(v.seats[0].nickname, "me");
  CloseSessionRecords();
  delete JoinedGameRecord;
  JoinedGameRecord = nullptr;
  std::memset(&OwnAccount, 0, sizeof OwnAccount);
}

// Every packet the server refuses, then the one it takes; the session goes on gathering.
TEST_F(OnlineSession, ServerDropsEachBadPacketAndGoesOn) {
  Open(0);
  const SessionReadyPacket readyOther{2, 1};
  struct Case {
    const char* what;
    int32_t connection;
    std::vector<char> bytes;
  };
  const std::vector<Case> bad = {
      {"two bytes", Number(1), std::vector<char>(2, 1)},
      {"seven bytes", Number(1), std::vector<char>(7, 1)},
      {"25 bytes", Number(1), std::vector<char>(25, 1)},
      {"27 bytes", Number(1), std::vector<char>(27, 1)},
      {"51 bytes", Number(1), std::vector<char>(51, 1)},
      {"member index past the room", Number(1), {}},
      {"member index -1", Number(1), {}},
      {"member 9", Number(1), {}},
      {"another master than the room's", Number(1), {}},
      {"the server's own member", Number(1), {}},
      {"another member's connection", Number(1), {}},
      {"ready for a member not behind the connection", Number(1), Bytes(&readyOther, sizeof readyOther)},
  };
  std::vector<Case> cases = bad;
  SeatRecord r = Record(3, 7);
  cases[5].bytes = Bytes(&r, sizeof r);
  r = Record(-1, 5);
  cases[6].bytes = Bytes(&r, sizeof r);
  r = Record(9, 5);
  cases[7].bytes = Bytes(&r, sizeof r);
  r = Record(1, 6);
  cases[8].bytes = Bytes(&r, sizeof r);
  r = Record(0, 4);
  cases[9].bytes = Bytes(&r, sizeof r);
  r = Record(2, 6);
  cases[10].bytes = Bytes(&r, sizeof r);  // member 2's record on member 1's connection
  int32_t dropped = SessionSnapshot().dropped;
  for (const Case& c : cases) {
    Outgoing.clear();
    Server(c.connection, c.bytes);
    const SessionView v = SessionSnapshot();
    EXPECT_EQ(v.dropped, dropped + 1) << c.what;
    dropped = v.dropped;
    EXPECT_TRUE(Outgoing.empty()) << c.what << ": nothing answered";
    EXPECT_EQ(v.state, SESSION_GATHERING) << c.what;
    EXPECT_EQ(v.seats[1].member, -1) << c.what;
    EXPECT_EQ(v.seats[2].member, -1) << c.what;
  }
  // A keep-alive is taken without a word.
  Server(Number(1), std::vector<char>(1, 0));
  EXPECT_EQ(SessionSnapshot().dropped, dropped);

  // The session goes on: member 1's own record on its own connection is taken (his nickname fills
  // all ten bytes), answered with the server's record and passed on to the others.
  Outgoing.clear();
  SeatRecord good = Record(1, 5);
  std::memcpy(good.nickname, "bob4567890", sizeof good.nickname);
  Server(Number(1), Bytes(&good, sizeof good));
  SessionView v = SessionSnapshot();
  EXPECT_EQ(v.seats[1].member, 1);
  EXPECT_EQ(std::string(v.seats[1].nickname, 10), "bob4567890");
  EXPECT_EQ(v.memberConnection[1], Number(1));
  ASSERT_EQ(Outgoing.size(), 2u);
  EXPECT_EQ(Outgoing[0].target, Number(1));
  ASSERT_EQ(Outgoing[0].bytes.size(), sizeof(SeatRecord));
  SeatRecord answered;
  std::memcpy(&answered, Outgoing[0].bytes.data(), sizeof answered);
  EXPECT_EQ(answered.member, 0);
  EXPECT_EQ(Outgoing[1].target, -2) << "passed on to every other client";

  // Once: the same record again on the same connection, and on member 2's connection, is refused.
  Server(Number(1), Bytes(&good, sizeof good));
  EXPECT_EQ(SessionSnapshot().dropped, dropped + 1);
  Server(Number(2), Bytes(&good, sizeof good));
  EXPECT_EQ(SessionSnapshot().dropped, dropped + 2);

  // Ready from member 1's connection for member 1: taken and passed on to all.
  Outgoing.clear();
  const SessionReadyPacket ready{1, 1};
  Server(Number(1), Bytes(&ready, sizeof ready));
  EXPECT_EQ(SessionSnapshot().ready[1], 1);
  ASSERT_EQ(Outgoing.size(), 1u);
  EXPECT_EQ(Outgoing[0].target, -2);

  // A client's map block asks for the server's.
  Outgoing.clear();
  const SessionMapBlock ask{-1, -1, 0, -1};
  Server(Number(1), Bytes(&ask, sizeof ask));
  ASSERT_EQ(Outgoing.size(), 1u);
  SessionMapBlock answer;
  std::memcpy(&answer, Outgoing[0].bytes.data(), sizeof answer);
  EXPECT_EQ(answer.map, SessionSnapshot().map.map);

  // Member 1's connection closes: his record and ready mark are gone; member 2 still joins.
  SessionServerReceive(Number(1), -1, nullptr);
  v = SessionSnapshot();
  EXPECT_EQ(v.seats[1].member, -1);
  EXPECT_EQ(v.ready[1], 0);
  const SeatRecord second = Record(2, 6, "carol");
  Server(Number(2), Bytes(&second, sizeof second));
  EXPECT_EQ(SessionSnapshot().seats[2].member, 2);
}

TEST_F(OnlineSession, ClientDropsEachBadPacketAndGoesOn) {
  Open(1);
  SetSessionServer(0);
  const SeatRecord own = Record(1, 5), wrongMaster = Record(0, 9), farMember = Record(3, 7);
  const SessionReadyPacket readyFar{7, 1};
  const SessionMapBlock unknownMap{60, 99, 0, -1}, noMap{39, -1, 0, -1}, badVariant{42, 3, 16, -1};
  const std::vector<std::pair<const char*, std::vector<char>>> bad = {
      {"three bytes", std::vector<char>(3, 0)},
      {"this machine's own member", Bytes(&own, sizeof own)},
      {"another master than the room's", Bytes(&wrongMaster, sizeof wrongMaster)},
      {"member index past the room", Bytes(&farMember, sizeof farMember)},
      {"ready for member 7", Bytes(&readyFar, sizeof readyFar)},
      {"unknown map number", Bytes(&unknownMap, sizeof unknownMap)},
      {"map -1", Bytes(&noMap, sizeof noMap)},
      {"variant 16", Bytes(&badVariant, sizeof badVariant)},
  };
  int32_t dropped = SessionSnapshot().dropped;
  for (const auto& [what, bytes] : bad) {
    Client(bytes);
    const SessionView v = SessionSnapshot();
    EXPECT_EQ(v.dropped, dropped + 1) << what;
    dropped = v.dropped;
    EXPECT_EQ(v.seats[0].member, -1) << what;
    EXPECT_EQ(v.map.map, -1) << what;
    EXPECT_EQ(v.ready[1], 0) << what;
  }
  SeatRecord server = Record(0, 4);
  std::memcpy(server.nickname, "host567890", sizeof server.nickname);
  Client(Bytes(&server, sizeof server));
  const SessionMapBlock map{42, 3, 0, -1}, other{43, 4, 0, -1};
  Client(Bytes(&map, sizeof map));
  Client(Bytes(&other, sizeof other));  // the map is chosen once
  const SessionReadyPacket ready{0, 1};
  Client(Bytes(&ready, sizeof ready));
  const SessionView v = SessionSnapshot();
  EXPECT_EQ(v.dropped, dropped + 1);
  EXPECT_EQ(v.seats[0].member, 0);
  EXPECT_EQ(std::string(v.seats[0].nickname, 10), "host567890");
  EXPECT_EQ(v.map.map, 3);
  EXPECT_EQ(v.ready[0], 1);
  EXPECT_EQ(v.state, SESSION_GATHERING);
  // The server went off line: the match screen reconnects.
  SessionClientReceive(-1, nullptr);
  EXPECT_EQ(SessionSnapshot().reconnect, 1);
}

// A joined record's members as the session sets them up, per layout: the record counts its players
// plus one; the computer's side stands on the entry whose state byte is 2 (entry 3, or wherever a
// service put it). Each row: the state bytes of entries 0-3 ('0' server, '1' client, '2' computer,
// '-' unused), the count, this machine's entry; then what the session makes of them: P player,
// C computer, U unused, and the seats of the entries (packed).
TEST_F(OnlineSession, JoinedRecordMembersPerLayout) {
  struct Row {
    const char* what;
    const char* states;
    uint8_t count;
    uint8_t own;
    const char* kinds;
    int32_t seats[4];
  };
  const Row rows[] = {
      {"two players, the computer on entry 3", "01-2", 3, 0, "PPUC", {0, 1, -1, -1}},
      {"two players, the computer right after them", "012-", 3, 1, "PPCU", {0, 1, -1, -1}},
      {"two players, the computer first", "201-", 3, 1, "CPPU", {-1, 0, 1, -1}},
      {"three players, the computer on entry 3", "0112", 4, 2, "PPPC", {0, 1, 2, -1}},
      {"three players, no computer", "011-", 4, 1, "PPPU", {0, 1, 2, -1}},
      {"four players", "0111", 5, 3, "PPPP", {0, 1, 2, 3}},
  };
  for (const Row& row : rows) {
    JoinedGameRecord = new JoinedGame{};
    JoinedGame& j = *JoinedGameRecord;
    j.room = kRoom;
    j.memberCount = row.count;
    j.ownMember = row.own;
    std::memcpy(j.host, "host567890", sizeof j.host);
    j.map = 2;
    j.stage = 41;
    for (int i = 0; i < 4; ++i) {
      j.members[i].address = 0;
      j.members[i].role = static_cast<uint8_t>(row.states[i] == '-' ? 0 : row.states[i] - '0');
      j.members[i].master = static_cast<int16_t>(4 + i);
    }
    uint8_t kinds[4];
    ASSERT_TRUE(JoinedMemberKinds(j, kinds)) << row.what;
    std::strcpy(OwnAccount.nickname, "me");
    SessionSendTap = Tap;
    ASSERT_EQ(OpenSessionRecords(), 1) << row.what;
    SetSessionServer(1);
    SessionView v = SessionSnapshot();
    for (int i = 0; i < 4; ++i) {
      const char kind = "UPC"[kinds[i]];
      EXPECT_EQ(kind, row.kinds[i]) << row.what << ", entry " << i;
      EXPECT_EQ(MemberSeat[i], row.seats[i]) << row.what << ", entry " << i;
      if (kind == 'C') {
        // Known from the start, ready, with the host's nickname.
        EXPECT_EQ(v.seats[i].member, i) << row.what;
        EXPECT_EQ(v.ready[i], 1) << row.what;
        EXPECT_EQ(std::string(v.seats[i].nickname, 10), "host567890") << row.what;
      }
    }
    // The records of the other players are taken; one for an unused entry or the computer is not.
    for (int i = 0; i < 4; ++i) {
      if (i == row.own) continue;
      const SeatRecord r = Record(static_cast<int16_t>(i), static_cast<int16_t>(4 + i));
      const int32_t dropped = SessionSnapshot().dropped;
      Server(Number(i), Bytes(&r, sizeof r));
      v = SessionSnapshot();
      if (row.kinds[i] == 'P') EXPECT_EQ(v.seats[i].member, i) << row.what << ", entry " << i;
      else EXPECT_EQ(v.dropped, dropped + 1) << row.what << ", entry " << i;
    }
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(v.seats[i].member, row.kinds[i] == 'U' ? -1 : i) << row.what << ": every record there, entry " << i;
    CloseSessionRecords();
    delete JoinedGameRecord;
    JoinedGameRecord = nullptr;
  }
}

}  // namespace
