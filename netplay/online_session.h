// The online session: turns the room record the lobby left into live connections between the room's
// machines and shows the match screen until every member is known and ready; its connections then
// carry the game. StartOnlineSession and EndOnlineSession are declared in net_game.h; this header
// is for the session's own files and the tests.
//
// Before the game starts the machines exchange raw session packets told apart by their length
// (game messages are never shorter than their 52-byte header):
//   1 byte   keep-alive, every 12 seconds
//   5 bytes  {uint8 member, int32 ready}: a member pressed ready (the server passes it on)
//   8 bytes  the map block {int16 stage, int16 map, int16 variant, int16 target}: server to client;
//            a client's copy asks the server for it
//   26 bytes a SeatRecord: a member's record (the server answers with its own and passes it on)
// A packet that fails its checks (member index, terminated nickname, known map, the connection
// that may speak for the member) is dropped with a log line and the session goes on.
#pragma once

#include <cstdint>

#include "netplay/b_net.h"
#include "netplay/net_game.h"

constexpr int16_t SESSION_FAILED = -1;
constexpr int16_t SESSION_GATHERING = 0;
constexpr int16_t SESSION_WAITING = 1;
constexpr int16_t SESSION_STARTED = 2;

#pragma pack(push, 1)
struct SessionMapBlock {
  int16_t stage;
  int16_t map;  // -1 until chosen
  int16_t variant;
  int16_t target;
};
static_assert(sizeof(SessionMapBlock) == 8);
struct SessionReadyPacket {
  uint8_t member;
  int32_t ready;
};
static_assert(sizeof(SessionReadyPacket) == 5);
#pragma pack(pop)

// What the session knows, copied under its mutex (tests and the match screen).
struct SessionView {
  int16_t state;
  int16_t ownMember, memberCount, serverMember;
  SeatRecord seats[4];  // member -1: not known yet
  int32_t ready[4];
  SessionMapBlock map;
  int32_t reconnect;
  int32_t memberConnection[4];  // the server's connection of each member, -1 none
  int32_t dropped;              // packets refused since the session opened
};
SessionView SessionSnapshot();

// The receive procedures the transport calls (server side: the connection; client side: the server).
void SessionServerReceive(int32_t connection, int32_t size, char* data);
void SessionClientReceive(int32_t size, char* data);

// The session's records opened from the room record, without connecting: the own record, the
// member table, the map (the server's choice). 0 when no room record exists. The set-up calls it;
// the tests call it to drive the receive procedures without a network.
int OpenSessionRecords();
// Marks this machine the server or a client of the session opened by OpenSessionRecords (tests).
void SetSessionServer(int isServer);
// Every session packet sent goes here instead of the transport when set (tests): target -1 is the
// server (a client's send).
using SessionSendHook = void (*)(int32_t target, const void* data, int32_t size);
extern SessionSendHook SessionSendTap;
// Test programs without a window (the network test nodes): the session runs its states without the
// match screen's pictures and drawing, and this machine's player is ready at once.
extern bool SessionWithoutScreen;
// Ends the records of OpenSessionRecords without a transport (tests).
void CloseSessionRecords();

// The session file of the record's kind: "stnet_game.tmp" (hosted) or "comnet_game.tmp" (joined).
const char* SessionFileName();

// The room record's members (net_session.cpp).
struct SessionRoomData {
  int32_t memberCount = 0;
  int32_t ownMember = 0;
  int32_t room = 0;
  int32_t configuredMap = -1;  // a room named by settings names its map
  MemberEntry members[4] = {};
  // JOINED_PLAYER, JOINED_COMPUTER or JOINED_UNUSED per entry (a hosted record's members all play);
  // memberCount spans the entries up to the last one in play.
  uint8_t kinds[4] = {};
};
extern SessionRoomData SessionRoomInfo;
// Takes the present room record's members, with their seats: one per player; a joined record's
// computer side and unused entries get none (the seats are packed).
void TakeRoomMembers();
// The nickname this machine's record carries: the lobby account's whole field (it may fill all
// ten bytes), or "P<member + 1>" for a room named by settings.
void OwnNickname(char out[10]);
// The computer side's seat name in an account game: the room host's nickname, a full field whole,
// never a split character.
void ComputerSideNickname(char out[10]);
// The connection numbers of the members (pairs for the transport).
void FillBridgePairs(BridgePair pairs[4]);
