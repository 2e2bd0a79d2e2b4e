// The 27 handlers of the game service's lobby and chat replies. The client calls entry t with the
// reply's payload, its size in bytes and the two numbers of its header. Every handler checks the
// payload (exact size, counts within capacity and size, kinds and slots in range, texts
// terminated) before it changes anything; a reply that fails is dropped with a log line. Each runs
// holding LobbyLock for its whole update.
#pragma once

#include <cstdint>

using LobbyHandler = void (*)(const uint8_t* data, int32_t size, int32_t a, int32_t b);
constexpr int32_t LOBBY_HANDLER_COUNT = 27;
extern const LobbyHandler LobbyHandlerTable[LOBBY_HANDLER_COUNT];

struct AccountRecord;
// The checks an own account passes before it is taken (item ids, stall slots, texts).
bool AccountRecordOk(const AccountRecord& a);
// Replies dropped by the checks since the start (for tests and the curious).
int32_t LobbyDroppedReplies();
// The administrator's nickname (Big5), whose chat lines are always shown.
extern const char LOBBY_ADMIN_NICKNAME[10];
// Trade result codes.
constexpr int32_t TRADE_REFUSED = 2000000000;
constexpr int32_t TRADE_FAILED = 2000000001;
