// Until the internet lobby and its match screen exist, a network game is named by settings: the
// lobby leaves the room record they describe, and the session connects the room's machines over
// the bridge transport (direct, or through a bridge server) and binds each connection to its seat.
// Settings: LR_NET_MEMBER (this machine's member index; its presence asks for a network game),
// LR_NET_PLAYERS (2-4), LR_NET_SERVER (the server member's address, 127.0.0.1), LR_NET_PORT (3794),
// LR_NET_MASTERS (master of each member, "0,1,2,3"), LR_NET_MAP (0), LR_NET_KIND ("hosted" or
// "joined"), LR_NET_ROOM (0), LR_NET_BRIDGE (1: no member has a direct address) with
// LR_BRIDGE_IP overriding "bridge.ini".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "a_lib/a_util.h"
#include "board/game_state.h"
#include "netplay/b_net.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "platform/platform.h"

HostedGame* HostedGameRecord = nullptr;
JoinedGame* JoinedGameRecord = nullptr;
SeatRecord SessionSeats[4];
int32_t SessionServerMember = 0;
int32_t SessionTarget = -1;
int32_t NetGameScores[4];
int32_t NetResultCityTotal = 0;

namespace {

bool LobbyUsed = false;
int32_t MemberCount = 0;
int32_t OwnMember = 0;
int32_t Room = 0;
uint16_t Port = GAME_PORT;
MemberEntry Members[4];
constexpr uint64_t kGatherLimitMs = 60000;

const char* Setting(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

int SettingInt(const char* name, int fallback) {
  const char* v = Setting(name);
  return v ? std::atoi(v) : fallback;
}

void WaitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The session's gather limit: 60 s, or LR_NET_GATHER_LIMIT milliseconds (tests).
uint64_t GatherLimitMs() {
  const int ms = SettingInt("LR_NET_GATHER_LIMIT", 0);
  return ms > 0 ? static_cast<uint64_t>(ms) : kGatherLimitMs;
}

void FreeRoomRecords() {
  delete HostedGameRecord;
  delete JoinedGameRecord;
  HostedGameRecord = nullptr;
  JoinedGameRecord = nullptr;
}

// The members of the present record, with their seats: one seat per member, except that the
// computer's members of a joined record get none and the seats are packed.
void TakeRoomMembers() {
  const MemberEntry* members;
  if (HostedGameRecord) {
    MemberCount = HostedGameRecord->memberCount;
    OwnMember = HostedGameRecord->ownMember;
    Room = HostedGameRecord->room;
    members = HostedGameRecord->members;
  } else {
    MemberCount = JoinedGameRecord->memberCount;
    OwnMember = JoinedGameRecord->ownMember;
    Room = JoinedGameRecord->room;
    members = JoinedGameRecord->members;
  }
  MemberCount = MemberCount < 0 ? 0 : MemberCount > 4 ? 4 : MemberCount;
  OwnMember &= 3;
  std::memcpy(Members, members, sizeof Members);
  int32_t seat = 0;
  for (int i = 0; i < 4; ++i) {
    MemberSeat[i] = -1;
    SeatMember[i] = -1;
  }
  SessionServerMember = 0;
  for (int i = 0; i < MemberCount; ++i) {
    if (Members[i].role == 0) SessionServerMember = i;
    if (JoinedGameRecord && Members[i].role == 2) continue;
    MemberSeat[i] = seat;
    SeatMember[seat] = i;
    ++seat;
  }
  for (int i = 0; i < 4; ++i) {
    SeatRecord& r = SessionSeats[i];
    r.member = static_cast<int16_t>(i < MemberCount ? i : -1);
    r.master = Members[i].master;
    std::snprintf(r.nickname, sizeof r.nickname, "P%d", i + 1);
    r.experience = Members[i].experience;
    r.money = Members[i].money;
    r.games = Members[i].games;
    r.wins = Members[i].wins;
  }
}

bool EveryMemberBound() {
  for (int i = 0; i < MemberCount; ++i) {
    if (i == OwnMember || MemberSeat[i] < 0) continue;
    if (SeatConnectionOf(MemberSeat[i]) == -1) return false;
  }
  return true;
}

}  // namespace

int32_t SessionRoom() { return Room; }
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
uint32_t SessionMemberAddress(int32_t member) { return static_cast<uint32_t>(Members[member & 3].address); }

int NetGameConfigured() { return Setting("LR_NET_MEMBER") != nullptr; }

void EnterConfiguredRoom() {
  FreeRoomRecords();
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
    JoinedGameRecord->memberCount = static_cast<uint8_t>(count);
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
}

int StartOnlineSession() {
  if (!HostedGameRecord && !JoinedGameRecord) return 0;
  TakeRoomMembers();
  Port = static_cast<uint16_t>(SettingInt("LR_NET_PORT", GAME_PORT));
  UnbindAllSeats();
  ClearNetQueue();
  BridgePair pairs[4];
  for (int i = 0; i < 4; ++i) pairs[i] = {Members[i].address, BridgeConnectionNumber(i, Room)};
  BNet.ReadBridgeConfig(pairs, OwnMember, SessionServerMember);
  InitNetBuffers();
  OwnSeat = MemberSeat[OwnMember];
  IsNetServer.store(OwnMember == SessionServerMember ? 1 : 0);
  RefreshSeatCopies();
  const int32_t own = BridgeConnectionNumber(OwnMember, Room);
  const uint64_t start = plat::real_ms();
  if (IsNetServer.load()) {
    int ok = 0;
    for (int t = 0; t < 9 && !ok; ++t) {
      ok = BNet.BridgeConnect(own, NetBindAddress(), Port, NetServerReceive, 1000000, 1024000);
      if (!ok) WaitMs(300);
    }
    if (!ok) {
      a_log("[net] the game server could not be opened on port %d", Port);
      EndOnlineSession();
      return -1;
    }
    while (!EveryMemberBound()) {
      if (plat::real_ms() - start > GatherLimitMs()) {
        a_log("[net] not every member joined the game");
        EndOnlineSession();
        return -1;
      }
      WaitMs(5);
    }
  } else {
    int ok = 0;
    while (!ok && plat::real_ms() - start < GatherLimitMs()) {
      ok = BNet.BridgeJoin(own, static_cast<uint32_t>(Members[SessionServerMember].address), Port, NetClientReceive,
                           1000000, 1024000);
      if (!ok) WaitMs(300);
    }
    if (!ok) {
      a_log("[net] the game server could not be reached");
      EndOnlineSession();
      return -1;
    }
    const int16_t member = static_cast<int16_t>(OwnMember);
    SendToServer(4001, &member, 2);
    // The server announces the first meeting point once every member is connected.
    while (!QueuedTypeWaiting(103)) {
      if (plat::real_ms() - start > GatherLimitMs() || !BNet.IsRunning()) {
        a_log("[net] the game did not start");
        EndOnlineSession();
        return -1;
      }
      WaitMs(5);
    }
  }
  std::memset(NetGameScores, 0, sizeof NetGameScores);
  return 1;
}

void EndOnlineSession() {
  BNet.Shutdown();
  ClearNetQueue();
  FreeNetBuffers();
  IsNetServer.store(0);
}

int32_t SessionBindMember(int32_t member, int32_t connection) {
  if (member < 0 || member >= MemberCount || member == OwnMember) return -1;
  const int32_t seat = MemberSeat[member];
  if (seat < 0) return -1;
  // In direct mode the connection must come from the member's own address.
  if (IsDirectAddress(static_cast<uint32_t>(Members[member].address))) {
    BridgeClientEntry clients[16];
    const int32_t n = BNet.Clients(clients);
    bool match = false;
    for (int32_t i = 0; i < n; ++i)
      match = match || (clients[i].number == connection && clients[i].address == Members[member].address);
    if (!match) return -1;
  } else if (connection != BridgeConnectionNumber(member, Room)) {
    return -1;
  }
  // Once per member while its connection lives.
  const int32_t bound = SeatConnectionOf(seat);
  if (bound != -1 && bound != connection) return -1;
  return seat;
}
