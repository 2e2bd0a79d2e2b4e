// The room the online session connects: its members and seats, taken from the room record the lobby
// left (or a test room named by settings, LR_NET_MEMBER and its companions: LR_NET_PLAYERS (2-4),
// LR_NET_SERVER (the server member's address, 127.0.0.1), LR_NET_PORT (3794), LR_NET_MASTERS
// ("0,1,2,3"), LR_NET_MAP (0), LR_NET_KIND ("hosted" or "joined"), LR_NET_ROOM (0), LR_NET_BRIDGE
// (1: no member has a direct address) with LR_BRIDGE_IP overriding "bridge.ini"), and which
// connection may speak for a member.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "a_lib/a_util.h"
#include "board/game_state.h"
#include "netplay/b_net.h"
#include "netplay/net_game.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/net_internal.h"
#include "netplay/online_session.h"
#include "platform/platform.h"

HostedGame* HostedGameRecord = nullptr;
JoinedGame* JoinedGameRecord = nullptr;
SeatRecord SessionSeats[4];
int32_t SessionServerMember = 0;
int32_t SessionTarget = -1;
int32_t NetGameScores[4];
int32_t NetResultCityTotal = 0;

SessionRoomData SessionRoomInfo;

namespace {

bool LobbyUsed = false;
uint16_t Port = GAME_PORT;

const char* Setting(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

int SettingInt(const char* name, int fallback) {
  const char* v = Setting(name);
  return v ? std::atoi(v) : fallback;
}

void FreeRoomRecords() {
  delete HostedGameRecord;
  delete JoinedGameRecord;
  HostedGameRecord = nullptr;
  JoinedGameRecord = nullptr;
}

}  // namespace

bool JoinedMemberKinds(const JoinedGame& g, uint8_t kinds[4]) {
  std::fill(kinds, kinds + 4, JOINED_UNUSED);
  const int32_t players = g.memberCount - 1;
  if (players < 1 || players > 4 || g.ownMember >= 4) return false;
  int32_t computer = g.members[3].role == 2 ? 3 : -1;
  for (int i = 0; i < 4 && computer < 0; ++i)
    if (g.members[i].role == 2) computer = i;
  int32_t taken = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == computer) {
      kinds[i] = JOINED_COMPUTER;
    } else if (taken < players) {
      if (g.members[i].role > 1) return false;  // a player's place with a state byte of no player
      kinds[i] = JOINED_PLAYER;
      ++taken;
    }
  }
  return taken == players && kinds[g.ownMember] == JOINED_PLAYER;
}

void TakeRoomMembers() {
  SessionRoomData& r = SessionRoomInfo;
  const MemberEntry* members;
  if (HostedGameRecord) {
    r.memberCount = HostedGameRecord->memberCount;
    r.ownMember = HostedGameRecord->ownMember;
    r.room = HostedGameRecord->room;
    members = HostedGameRecord->members;
    r.memberCount = r.memberCount < 0 ? 0 : r.memberCount > 4 ? 4 : r.memberCount;
    for (int i = 0; i < 4; ++i) r.kinds[i] = i < r.memberCount ? JOINED_PLAYER : JOINED_UNUSED;
  } else {
    r.ownMember = JoinedGameRecord->ownMember;
    r.room = JoinedGameRecord->room;
    members = JoinedGameRecord->members;
    // The handler took only records whose entries add up; the entries past the last one in play
    // are left out of the session's span.
    JoinedMemberKinds(*JoinedGameRecord, r.kinds);
    r.memberCount = 0;
    for (int i = 0; i < 4; ++i)
      if (r.kinds[i] != JOINED_UNUSED) r.memberCount = i + 1;
  }
  r.ownMember &= 3;
  std::memcpy(r.members, members, sizeof r.members);
  // A member without a direct address is reached through the bridge by its own number.
  for (int i = 0; i < 4; ++i)
    if (r.members[i].address == 0) r.members[i].address = i;
  Port = static_cast<uint16_t>(SettingInt("LR_NET_PORT", GAME_PORT));
  int32_t seat = 0;
  for (int i = 0; i < 4; ++i) {
    MemberSeat[i] = -1;
    SeatMember[i] = -1;
  }
  SessionServerMember = 0;
  for (int i = r.memberCount - 1; i >= 0; --i)
    if (r.kinds[i] == JOINED_PLAYER && r.members[i].role == 0) SessionServerMember = i;
  for (int i = 0; i < r.memberCount; ++i) {
    if (r.kinds[i] != JOINED_PLAYER) continue;
    MemberSeat[i] = seat;
    SeatMember[seat] = i;
    ++seat;
  }
}

void OwnNickname(char out[10]) {
  std::memset(out, 0, 10);
  if (OwnAccount.nickname[0]) {
    // The account's whole field: a nickname may fill all ten bytes.
    std::memcpy(out, OwnAccount.nickname, sizeof OwnAccount.nickname);
    return;
  }
  char name[16];
  std::snprintf(name, sizeof name, "P%d", SessionRoomInfo.ownMember + 1);
  std::memcpy(out, name, std::strlen(name));
}

void ComputerSideNickname(char out[10]) {
  std::memset(out, 0, 10);
  if (!JoinedGameRecord) return;
  // The account game's computer side plays under the room's host's name: a full field is taken
  // whole, a name longer than the field is cut at a character boundary.
  char name[sizeof JoinedGameRecord->host + 1] = {};
  std::memcpy(name, JoinedGameRecord->host, sizeof JoinedGameRecord->host);
  std::memcpy(out, name, static_cast<size_t>(a_cut_length(name, 10)));
}

void FillBridgePairs(BridgePair pairs[4]) {
  for (int i = 0; i < 4; ++i)
    pairs[i] = {SessionRoomInfo.members[i].address, BridgeConnectionNumber(i, SessionRoomInfo.room)};
}

int32_t SessionRoom() { return SessionRoomInfo.room; }
uint32_t NetBindAddress() {
  const char* v = Setting("LR_NET_BIND");
  return v ? a_inet_addr(v) : 0;
}

uint64_t NetWaitMs(const char* name, uint64_t fallback) {
  const int ms = SettingInt(name, 0);
  return ms > 0 ? static_cast<uint64_t>(ms) : fallback;
}

int32_t SessionDecisionSpeed() {
  const int speed = SettingInt("LR_NET_DECISION_SPEED", 4);
  return speed >= 0 && speed <= 5 ? speed : 4;
}

uint16_t SessionPort() { return Port; }
uint32_t SessionMemberAddress(int32_t member) { return static_cast<uint32_t>(SessionRoomInfo.members[member & 3].address); }

int NetGameConfigured() { return Setting("LR_NET_MEMBER") != nullptr; }

void EnterConfiguredRoom() {
  FreeRoomRecords();
  SessionRoomInfo.configuredMap = -1;
  if (!NetGameConfigured() || LobbyUsed) return;
  LobbyUsed = true;
  const int count = SettingInt("LR_NET_PLAYERS", 2);
  const int own = SettingInt("LR_NET_MEMBER", 0);
  const bool bridge = SettingInt("LR_NET_BRIDGE", 0) != 0;
  const uint32_t server = a_inet_addr(Setting("LR_NET_SERVER") ? Setting("LR_NET_SERVER") : "127.0.0.1");
  // The member that starts as the session's server (the room's host): member 0 unless set.
  const int host = SettingInt("LR_NET_SERVER_MEMBER", 0);
  int32_t masters[4] = {0, 1, 2, 3};
  if (const char* list = Setting("LR_NET_MASTERS"))
    std::sscanf(list, "%d,%d,%d,%d", &masters[0], &masters[1], &masters[2], &masters[3]);
  MemberEntry members[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Every copy on one machine shares the server's address; a bridge game has none.
    members[i].address = bridge ? i : static_cast<int32_t>(server);
    members[i].role = i == (host >= 0 && host < count ? host : 0) ? 0 : 1;
    members[i].master = static_cast<int16_t>(masters[i]);
  }
  const char* kind = Setting("LR_NET_KIND");
  if (kind && std::strcmp(kind, "joined") == 0) {
    JoinedGameRecord = new JoinedGame{};
    JoinedGameRecord->room = static_cast<int16_t>(SettingInt("LR_NET_ROOM", 0));
    JoinedGameRecord->ownMember = static_cast<uint8_t>(own);
    JoinedGameRecord->memberCount = static_cast<uint8_t>(count + 1);  // the players plus one
    std::memcpy(JoinedGameRecord->members, members, sizeof members);
    std::memset(JoinedGameRecord->accounts, 0xFF, sizeof JoinedGameRecord->accounts);
    JoinedGameRecord->map = static_cast<int16_t>(SettingInt("LR_NET_MAP", 0));
    JoinedGameRecord->stage = static_cast<int16_t>(JoinedGameRecord->map + kFreeStageBase);
  } else {
    HostedGameRecord = new HostedGame{};
    HostedGameRecord->room = static_cast<int16_t>(SettingInt("LR_NET_ROOM", 0));
    HostedGameRecord->ownMember = static_cast<uint8_t>(own);
    HostedGameRecord->memberCount = static_cast<uint8_t>(count);
    std::memcpy(HostedGameRecord->members, members, sizeof members);
  }
  GameState.map = SettingInt("LR_NET_MAP", 0);
  SessionRoomInfo.configuredMap = GameState.map;
}

int32_t SessionBindMember(int32_t member, int32_t connection) {
  const SessionRoomData& r = SessionRoomInfo;
  if (member < 0 || member >= r.memberCount || member == r.ownMember) return -1;
  const int32_t seat = MemberSeat[member];
  if (seat < 0) return -1;
  // In direct mode the connection must come from the member's own address.
  if (IsDirectAddress(static_cast<uint32_t>(r.members[member].address))) {
    BridgeClientEntry clients[16];
    const int32_t n = BNet.Clients(clients);
    bool match = false;
    for (int32_t i = 0; i < n; ++i)
      match = match || (clients[i].number == connection && clients[i].address == r.members[member].address);
    if (!match) return -1;
  } else if (connection != BridgeConnectionNumber(member, r.room)) {
    return -1;
  }
  // Once per member while its connection lives.
  const int32_t bound = SeatConnectionOf(seat);
  if (bound != -1 && bound != connection) return -1;
  return seat;
}
