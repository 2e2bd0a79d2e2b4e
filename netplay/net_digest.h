// The network game's record for headless runs (LR_NET_DIGEST): one line per turn start and one at
// the game's end, the same on every machine of one game. LR_NET_DIGEST_SLOTS=1 adds each master's
// card, trap, blueprint, weapon and party slots.
#pragma once

#include <cstdint>

// Before the turn start's checksum exchange: the sums and the masters' state.
void WriteNetDigestTurn();
// The raw tables now (LR_NET_DIGEST_TABLES), at a turn start (point -1), the game's end
// (kRawTablesAtEnd) or a sync point.
constexpr int32_t kRawTablesAtEnd = -2;
void WriteRawTables(int32_t point, int32_t pass);
// After it: the verdict every machine applied (1 = that table was repaired from the server's packs).
void WriteNetDigestVerdict(const int32_t verdict[3]);
// When the board loop of a network game has ended.
void WriteNetDigestEnd();
