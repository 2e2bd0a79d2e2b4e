// The lobby's left panel: the server line, the own account, the 24 owned generals with their marks
// and the selected general's detail. A press on a general (or on the detail view's weapon) while
// the shop is shown asks for the trade dialog (lobby_kit.h).
#pragma once

#include <cstdint>

// ---- The panel (UI thread) ----------------------------------------------------------------------------

// Copies the panel to the screen; with input it first redraws the server line and the account part
// when flagged, then handles the generals grid.
void DrawLobbyLeftPanel(int withInput);
// The panel's server line, account and generals drawn again into its surface (caller holds
// LobbyLock).
void DrawLobbyServerLine();
void DrawLobbyAccount();
void DrawOwnedGenerals();
void HandleGeneralsGrid(int withInput);
