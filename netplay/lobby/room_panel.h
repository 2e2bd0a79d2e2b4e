// The lobby's middle-right panel (560 x 190 at (270, 190)) with its three tabs: the new-game page,
// where the user sets up and opens a room of his own; the room list, where he joins another room;
// and the shop, which sells items and generals. All on the UI thread.
#pragma once

#include <cstdint>

#include "netplay/lobby/lobby_wire.h"

// The new-game page's settings (LobbyRoomSettings) and the shop's kind (ShopKind) are lobby state
// (lobby_state.h). A press on a shop item asks for the trade dialog (lobby_kit.h).
// The middle panel's tabs.
constexpr int32_t MIDDLE_TAB_NEW_GAME = 0, MIDDLE_TAB_SHOP = 2;
// The shop's view: kind (ShopKind) 0-3 items, 4 generals; page 0 or 1 (14 cells
// each); the cell under the cursor, -1 none. Under LobbyLock.
extern int32_t ShopPage, ShopSelection;

// Redraws the panel when it is dirty (with input), copies it to the screen and, with input, takes
// the frame's mouse and keys.
void PresentLobbyMiddlePanel(int withInput);
void DrawLobbyMiddlePanel();
// To the shop, unless the user is in a room.
void ShowShopTab();

// ---- Rooms ---------------------------------------------------------------------------------------

// Where a room row's join button lies on the screen: after the host and the N - 2 member slots of a
// room of N players, row `row` of the six shown.
int32_t JoinButtonX(int32_t players);
int32_t RoomRowY(int32_t row);
// The checks before a join request, in their order. 0 when every check passes; else the refusal's
// lobby text lines (up to 3) in `texts` and their number.
int32_t CheckRoomJoin(const AccountRecord& own, const uint8_t* marks, const RoomEntry& room, int inRoom,
                      int32_t texts[3]);
// A press released on row `row`'s join button: the own room asks to leave it, another room runs the
// join checks and asks to join.
void PressJoinButton(int32_t row);
// The create button released: closes the own open room, else opens one with LobbyRoomSettings.
void PressCreateButton();
// Setting C of slot `slot` chosen: the value, cleared from any other slot holding it.
void ChooseSettingC(int32_t slot, int8_t value);
