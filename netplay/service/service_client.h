// The game-service client: the program's link to the login, lobby and chat servers. It logs a
// player in (with the UDP reachability check), carries the four account requests on the login
// connection, sends the lobby requests, hands every lobby and chat reply to the lobby's handler
// table, posts chat lines and polls the chat server from a keep-alive thread.
//
// Safe forms kept throughout: passwords are never logged, printed or shown; every buffer that held
// one is wiped after its send; a refused login wipes the caller's password so it cannot be sent
// again by itself; every reply is size-checked before use; a reply that arrives after its request
// gave up is dropped by the request's generation; all sends go through one send mutex, each from
// a buffer of its own request.
#pragma once

#include <cstdint>
#include <vector>

#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_wire.h"

// Where the service is and how long the client waits. Read by ClientInit from "client.ini":
// login_server (required, dotted IPv4), and optional keys that tests use to run side by side:
// login_port, checkip_port, lobby_port, chat_port, checkip_wait_ms, reply_timeout_ms, chat_poll_ms,
// lobby_keepalive_ms (request 25 once the lobby link has been quiet this long).
struct ServiceConfig {
  uint32_t loginServer = 0;  // network byte order
  uint16_t loginPort = 3790;
  uint16_t checkIpPort = 3791;
  uint16_t lobbyPort = 3792;
  uint16_t chatPort = 3793;
  int32_t checkIpWaitMs = 2000;
  int32_t replyTimeoutMs = 10000;
  int32_t chatPollMs = 3000;
  int32_t lobbyKeepAliveMs = 30000;
};
// The configuration read by the last ClientInit.
const ServiceConfig& ClientConfig();
// Reads the keys of one file into config: 0 when the file or login_server is missing or a value is
// not a number in range.
int ReadServiceConfig(const char* fileName, ServiceConfig* config);

constexpr int32_t CLIENT_VERSION = 1100;
constexpr int32_t LOGIN_OK = 2;

int ClientInit(const LobbyHandler* table);
// Waits for the client's threads: never call it (nor LobbyLogout) holding LobbyLock, which the
// handlers on those threads take.
void ClientShutdown();

// The login sequence: 2 logged in; 0 no connection, no answer or no lobby connection; any other
// value is the login server's refusal code (then the record's password has been wiped).
int ClientLogin(LoginRecord* login, AccountRecord* account);
int CreateAccount(const AccountFormRecord* form);
// On a reply, copies the returned form into the caller's, keeping the caller's own password.
int FetchAccountRecord(AccountFormRecord* form);
int CheckAccountName(const AccountFormRecord* form);
int ModifyAccount(const LoginRecord* login, const AccountFormRecord* form);

// ---- Lobby requests ------------------------------------------------------------------------------

int LobbySend(int32_t type, int32_t value, const void* payload, int32_t length);
int RequestOwnAccount(int32_t userId);
int RequestUserProfile(const char* nickname);
int RequestUserList(int32_t start);
int RequestFriendList(int32_t userId);
int RequestRankingPage(int32_t kind);
int RequestCreateGame(const RoomSettings& settings);
int RequestRoomList();
int RequestIgnoreList(int32_t userId);
int SendRoomFlag(int32_t userId, uint8_t flag);
int RequestPriceList(int32_t userId, int32_t kind);
int RequestEquipItem(int32_t userId, StallSlot source, StallSlot destination);
// Request 25 (header only). The keep-alive thread sends it whenever the lobby link has been quiet
// for the keep-alive time while logged in, so an idle player keeps his link and his room.
int SendLobbyKeepAlive();
int RequestAddFriend(int32_t userId, const char* nickname);
int RequestRemoveFriend(int32_t userId, const char* nickname);
int RequestSetIgnore(int32_t userId, int32_t on, const char* nickname);
int SendProfile(const AccountRecord& account);
int SendHostGameResult(const GameResultRecord& result);
int SendClientGameResult(const GameResultRecord& result);
int RequestShopList(int32_t userId, int32_t kind);
int RequestBuyItem(int32_t userId, int32_t kind, int32_t index);
int RequestSellItem(int32_t userId, int32_t kind, int32_t index);
int RequestBuyUserItem(int32_t userId, int32_t slot, const char* seller);
int RequestJoinGame(int32_t userId, int16_t room, const uint8_t marks[MARK_TABLE_SIZE]);
int LobbyLogout(int32_t userId);

// ---- Chat ------------------------------------------------------------------------------------------

int JoinChat(const ChatPost& post);
void SendChatStatus(const ChatStatus& status);

// ---- The login-connection and chat messages, byte for byte ------------------------------------------

std::vector<uint8_t> BuildLoginMessage(const LoginRecord& login);
std::vector<uint8_t> BuildCreateAccountMessage(const AccountFormRecord& form);
// 2012 fetch and 2013 check: the header and the form.
std::vector<uint8_t> BuildAccountFormMessage(int32_t type, const AccountFormRecord& form);
std::vector<uint8_t> BuildModifyAccountMessage(const LoginRecord& login, const AccountFormRecord& form);
// The kind is sent as class + 10 for kind 2 when chatClass is not 0.
std::vector<uint8_t> BuildChatPostMessage(const ChatPost& post, uint8_t chatClass);
std::vector<uint8_t> BuildChatStatusMessage(const ChatStatus& status);

// ---- Receive procedures, as the connections' threads call them ---------------------------------------

// Sizes of 0 and below are events: -1 the link was lost; others are ignored.
void LoginReceiveBytes(int32_t size, const char* data);
void LobbyReceiveBytes(int32_t size, const char* data);
void ChatReceiveBytes(int32_t size, const char* data);

// ---- Seams for tests ---------------------------------------------------------------------------------

// When set, lobby requests are handed here as the bytes that would be sent, instead of the lobby
// connection.
using LobbySendHook = int (*)(const uint8_t* bytes, int32_t size);
void SetLobbySendHook(LobbySendHook hook);
// Uses `table` for replies without starting anything (the receive procedures alone).
void SetClientHandlerTable(const LobbyHandler* table);
// Stores an identity as a login would (tests of the requests without a service).
void SetClientIdentity(int32_t userId, const char* nickname, uint8_t chatClass);
// Makes the receive procedure take login-connection replies as a waiting request would, into
// `account` (tests and fuzzing without a service); EndLoginWait gives the wait up.
void BeginLoginWait(AccountRecord* account);
void EndLoginWait();
int32_t ClientLoginResult();
int32_t ClientAccountResult();
// The stored own identity and chat state.
int32_t ClientOwnUserId();
int16_t ClientChatSequence();
// Login-connection replies dropped as late, short or otherwise unusable.
int32_t ClientDroppedReplies();
// Wipes a password field so that the compiler cannot leave it out.
void WipeSecret(void* p, size_t n);
