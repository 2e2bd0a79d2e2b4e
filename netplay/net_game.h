// The network game services the board, the venues and the battles call: sync barriers and remote
// waits, the chat overlay, the link check with player drop and server hand-over, the checksum
// exchange, the decision timer, the stratagem messages and the start of a network game.
// Outside a network game (NetGameFlag clear) each does nothing, as the game on one machine needs.
#pragma once

#include <cstdint>

#include "netplay/net_layer.h"

// ---- A seam for the tests of screens that call these services without other machines ----------

// When set, the services that would meet or wait for other machines report the call and return at
// once (a barrier as passed, a wait with the recorder's answer), and every message is reported with
// its type and payload length instead of being sent. Arguments of -1 are not part of the call.
using NetCallRecorder = int32_t (*)(const char* service, int32_t a, int32_t b);
extern NetCallRecorder NetRecorder;

// ---- Sync barriers and remote waits ----------------------------------------------------------------

constexpr int SYNC_POINTS = 128;
extern int32_t SyncAck[SYNC_POINTS][NET_SEATS];
extern int32_t PassCounter[SYNC_POINTS];
extern int32_t RemoteAckArrived[SYNC_POINTS];

// Meets the other machines at a point, with line `line` of "msg\net.msg" in a popup (-1 none).
// 1 when the point passed, 0 when it was abandoned after 30 s or the game ended (and outside a
// network game).
int SyncBarrier(int32_t point, int32_t line);
// The same without popup and with a 10-second limit (start of a lobby game).
int SyncBarrierQuiet(int32_t point);
// A game that ended by its own course (a victory, an elimination, the turn limit) ends on every
// machine at the same point, but not at the same moment: a machine that left at once would close
// its links under the others while they still finish the last turn (a server gone that way looks
// lost, and its clients would look for a new one). So the machines meet once more after the end;
// the link going down meanwhile only means the others have ended too. 1 when every machine met,
// 0 when the link went down, the seats that never came were given up after 30 s, or outside a
// network game.
int MeetAtGameEnd();
int IsSyncPointPassed(int32_t point);
// A seat's announcement of a meeting at the point (its pass counter there). One for a later meeting
// than this machine's counts now, as before, and is kept for that meeting too: it may arrive while this
// machine still waits at the earlier one, whose pass would otherwise wipe it, and the seat that sent it
// has passed on and never announces that meeting again.
void NoteSyncAnnouncement(int32_t seat, int32_t point, int32_t counter);
// Zeroes every point's acknowledgements and counters (before each network game).
void ClearSyncPoints();
// Waits with the PopupMessage box until a result of message `type` has been applied (0), until the
// current master passed to the computer and allowTakeover is set (1), or the game ended (0).
// Past RemoteWaitLimitMs without the result, the machine waited on counts as gone (GiveUpRemoteWait).
// With `fromMaster` (>= 0) the wait takes the answer only from the seat that decides for him.
int WaitForRemoteAction(int32_t redrawBoard, int32_t allowTakeover, int32_t type, int32_t fromMaster = -1);
// The longest wait for another machine's result: 180 s, or LR_NET_WAIT_LIMIT milliseconds (tests).
uint32_t RemoteWaitLimitMs();
// A wait for message `type` ran out. A client takes the server for lost (the link check then
// elects a new one); the server drops the player whose master decides now, as if his link had
// broken (his master passes to the computer). 1 when the wait may go on, 0 when it must end.
int GiveUpRemoteWait(int32_t type);
// The watchers of a remote master's own-city visit (message 104). 1 when the visiting master's
// machine left before its visit came and this machine now decides the visit by computer (the
// caller makes it and sends it); 0 when the visit was taken, or the wait ended without it.
int WaitForRemoteCityVisit(int32_t city);
// Acts out the remote action left in RemoteActionKind and sets it back to -1.
void ReplayRemoteAction();

// ---- Chat overlay ----------------------------------------------------------------------------------

void UpdateNetChat();
void DrawNetChat();

// ---- Link check, player drop, hand-over, keep-alive ---------------------------------------------

void NetConnectionLost(int32_t connection);
void HandlePlayerLeft(int32_t connection);
// 1 when the network game is over for this machine, else 0 (a lost server is replaced here).
int CheckNetLink();
void SendKeepAlive();

// ---- Checksums and packs ---------------------------------------------------------------------------

struct ChecksumReport {
  int32_t seat, masterSum, citySum, generalSum;
};
struct ChecksumVerdict {
  int32_t masters, cities, generals, zero;
};
void ComputeDataChecksums(int32_t sums[3]);
void ExchangeDataChecksums();
void WaitForAllChecksums();
// The packs' layouts, for the appliers and the tests.
constexpr int32_t MASTER_PACK_SIZE = 288;
constexpr int32_t CITY_PACK_SIZE = 56;
constexpr int32_t GENERAL_PACK_SIZE = 40;
void BuildMasterPacks(char* out);
void BuildCityPacks(char* out);
void BuildGeneralPacks(char* out);

// ---- Decision timer --------------------------------------------------------------------------------

extern int32_t DecisionSpeed;
extern int32_t DecisionTimeUp;
extern int32_t DecisionTimerActive;
extern const int32_t DecisionTimeTable[10][5];
int32_t ComputeDecisionSpeed();
int IsDecisionTimerOff();
void StartDecisionTimer(int32_t row, int32_t x, int32_t y);
void DrawDecisionTimer(int32_t show);
int IsDecisionTimeUp();
int32_t DecisionSecondsLeft();

// ---- Stratagem-card messages -----------------------------------------------------------------------

void SendMethodSucceeded();
void SendMethodFailed();
void AskMethodProtection();
void SendMethodBlocked();

// ---- Start of a network game -----------------------------------------------------------------------

#pragma pack(push, 1)
struct MemberEntry {
  int32_t address;
  uint8_t role;  // 0 runs the game server, 1 a client, 2 (joined record) played by the computer
  int16_t master;
  uint32_t experience;
  uint32_t money;
  int16_t games;
  int16_t wins;
};
static_assert(sizeof(MemberEntry) == 19);

struct HostedGame {
  int16_t room;
  uint8_t mode;
  uint8_t ownMember;
  uint8_t memberCount;
  MemberEntry members[4];
};
static_assert(sizeof(HostedGame) == 81);

// An account block: AccountRecord bytes 22-4,193.
struct AccountBlock {
  GeneralRecord generals[24];
  int16_t weapons[20];
  int16_t methods[20];  // 10 first-group cards, 10 second-group cards (40-78)
  int16_t traps[10];
  int16_t blueprints[20];
};
static_assert(sizeof(AccountBlock) == 4172);

struct JoinedGame {
  int16_t room;
  uint32_t lowestExperience;
  uint32_t highestExperience;
  uint8_t mode;
  uint8_t mostGenerals;
  char host[10];
  int16_t unread1;
  uint8_t ownMember;
  uint8_t memberCount;
  int16_t wagerKind;
  int16_t wagerWeapon;
  uint32_t wagerMoney;
  char wagerText[10];
  char unread2[158];
  MemberEntry members[4];
  AccountBlock accounts[4];
  int16_t stage;
  int16_t map;
};
static_assert(sizeof(JoinedGame) == 16970);

// The session's record of a member (26 bytes).
struct SeatRecord {
  int16_t member;
  int16_t master;
  char nickname[10];
  uint32_t experience;
  uint32_t money;
  int16_t games;
  int16_t wins;
};
static_assert(sizeof(SeatRecord) == 26);
#pragma pack(pop)

// What each entry of a joined record stands for. The record counts its players plus one; the
// players are the first entries that are not the computer's, the computer's side is the entry whose
// state byte is 2 (entry 3 by preference, whichever number of players), the rest is unused.
constexpr uint8_t JOINED_UNUSED = 0, JOINED_PLAYER = 1, JOINED_COMPUTER = 2;
// Fills kinds[4]; false when the count, the own index or a player's state byte lies.
bool JoinedMemberKinds(const JoinedGame& g, uint8_t kinds[4]);

extern HostedGame* HostedGameRecord;
extern JoinedGame* JoinedGameRecord;
extern SeatRecord SessionSeats[4];
extern int32_t SessionServerMember;
extern int32_t SessionTarget;
// The score of each seat for the result report.
extern int32_t NetGameScores[4];
// The result report's city total (set at the board's start).
extern int32_t NetResultCityTotal;

// Steps 1 and 2 of the game start: the network game flag, the buffers, the seats from the room's
// members and this machine's identity.
void SeatNetPlayers();
// Every machine sees the same cyclic order of seats with its own master last (board seat 3).
void ArrangeNetSeats(const int32_t masters[NET_SEATS]);
// The four board seats in an order every machine of the game shares, for the rules that break a tie
// by seat order: each machine numbers its board seats from its own, so in a network game they go by
// the network seat of their master (seats no network seat holds last); otherwise 0, 1, 2, 3.
void SharedSeatOrder(int32_t order[4]);
void PrepareNetGameData();
// Fame, base luck, cash and soldiers of the masters of a stage game from "data\stage%d.txt"; every
// master's stratagem cards are cleared (they are dealt later).
void ApplyStageMasterValues(int32_t stage);
void StartLanGame(int32_t stage);
void StartAccountGame();
void DistributeStartItems();
void DealStartItems();
// The map variant drawn by the server among the variants that exist (sent as 170); a client
// waits for it. Used by the game start and by LoadStageMap.
int32_t AgreeMapVariant(int32_t map);

// ---- Session ---------------------------------------------------------------------------------------

// A test room without the lobby: settings name the room record (LR_NET_MEMBER, LR_NET_PLAYERS,
// LR_NET_SERVER, LR_NET_PORT, LR_NET_MASTERS, LR_NET_MAP, LR_NET_KIND, LR_NET_BRIDGE, LR_NET_ROOM,
// LR_NET_SERVER_MEMBER). EnterConfiguredRoom leaves the record they describe once, where the lobby
// would leave the one the game service sent; the online session then runs as for any room.
// LR_NET_BIND names the address the game server listens on (every interface by default).
int NetGameConfigured();
void EnterConfiguredRoom();
// The online session (online_session.h): connects the room's machines and shows the match screen
// until the game can start. 1: the game starts; 0: no room record; -1: it failed (already ended).
int StartOnlineSession();
// Closes the session's connections after the game and frees what the session holds.
void EndOnlineSession();
