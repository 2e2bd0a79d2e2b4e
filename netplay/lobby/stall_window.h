// The sale stall window, opened from the items tab: the user sets the four things offered to other
// users and their prices. It stands over the panels and drives the generals grid and the items tab
// without their input (a click there only picks a thing up). UI thread; the frame loop opens it.
#pragma once

#include <cstdint>

#include "netplay/lobby/lobby_wire.h"

// The window's working copy: a slot lifted off holds nothing at price -1 until something is
// dropped on it; such a price is never committed. Caller holds LobbyLock for the account.
struct StallWork {
  StallSlot slots[4];
  int64_t prices[4];
};
StallWork StallWorkFromAccount();
// The held {kind, index} dropped on slot j: false (nothing changes) when another slot holds it.
bool DropOnStallSlot(StallWork& work, int32_t j, int16_t kind, int16_t index);
// The price field of slot j edited to `text`: an empty text keeps the price, a text that is not a
// number gives 0; at most 999,999,999.
void SetStallPriceText(StallWork& work, int32_t j, const char* text);
// OK: when the working copy differs from the account's stall, it becomes the stall (empty slots
// and lifted ones at price 0) and the profile is sent. True when it was sent.
bool CommitStall(const StallWork& work);

// The modal window; while the user is in a room only the message that it cannot change.
void RunStallWindow();
