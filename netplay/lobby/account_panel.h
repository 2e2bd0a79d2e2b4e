// The lobby's left panel: the server line, the own account, the 24 owned generals with their marks
// and the selected general's detail; the rules of the marks (which owned things go into the next
// online game); sending the own profile; and the sale stall window, where the user sets the four
// things offered to other users and their prices.
#pragma once

#include <cstdint>

#include "netplay/lobby/lobby_wire.h"

class A_SURFACE;
struct LobbyIcon;

// ---- Marks (caller holds LobbyLock) -----------------------------------------------------------------

// The MarkTable entry of own slot `slot` of a kind (0 weapons, 1 traps, 2 cards, 3 blueprints,
// 4 generals); -1 for any other kind or a slot outside its list.
int32_t MarkIndex(int32_t kind, int32_t slot);
// After slot `slot` of a kind was marked: the other slots holding the same thing lose their mark
// (generals by equal name, cards over all 20 slots, traps and blueprints by equal id; weapons and
// other kinds nothing).
void MarkExclusive(int32_t kind, int32_t slot);
// Of equal marked things the earliest stays marked (weapons excepted).
void UnmarkDuplicates();
// Nothing on the sale stall is marked.
void UnmarkStallItems();
// A right click on an own thing: its mark flips, then MarkExclusive and UnmarkStallItems.
void ToggleMark(int32_t kind, int32_t slot);

// ---- The profile and the stall (caller holds LobbyLock) ---------------------------------------------

// A stall slot holding a thing at price 0 is offered at 1; the profile goes out; nothing on the
// stall stays marked; the account and top panels redraw.
void SendOwnProfile();

// The stall window's working copy: a slot lifted off holds nothing at price -1 until something is
// dropped on it; such a price is never committed.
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

// ---- The panel (UI thread) ----------------------------------------------------------------------------

// Copies the panel to the screen; with input it first redraws the server line and the account part
// when flagged, then handles the generals grid.
void DrawLobbyLeftPanel(int withInput);
// The panel's account and generals drawn again into its surface.
void DrawLobbyAccount();
void DrawOwnedGenerals();
void HandleGeneralsGrid(int withInput);
// The modal sale stall window (opened from the items tab).
void RunStallWindow(int withInput);

// A frame of one of the lobby's icon sets at (x, y), or nothing for a bad id.
void DrawLobbyIcon(A_SURFACE* surface, const LobbyIcon& icon, int32_t x, int32_t y);
// The held thing's picture under the cursor.
void DrawHeldPicture();

// The trade dialog that follows a press on an own thing (the middle panel's; mode 1 an own thing
// held). Until one is set the held thing goes back to its slot.
using LobbyTradeDialog = void (*)(int32_t mode);
void SetLobbyTradeDialog(LobbyTradeDialog dialog);
void RunLobbyTrade(int32_t mode);
