// What the lobby's panels and windows share, below all of them: a frame of a lobby picture set
// drawn when the set has it, a fixed text field made a terminated text cut at a character
// boundary, the own item lists by kind, the icons and the held thing's picture, sending the own
// profile, and a panel's ask for one of the windows over the panels (the frame loop opens it). No
// panel calls another; the frame loop calls each in its order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "a_lib/a_util.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"

struct LobbyIcon;

template <typename Set>
void DrawPanelFrame(Set& set, int32_t frame, A_SURFACE* surface, int32_t x, int32_t y) {
  if (A_PIC_FRAME* f = LobbyFrame(set, frame)) f->draw_frame(surface, x, y);
}

// The field's bytes up to its first zero (at most `size`), cut whole into out.
template <size_t N>
void FieldText(char (&out)[N], const char* field, size_t size) {
  char raw[N] = {};
  std::memcpy(raw, field, std::min(size, N - 1));
  a_copy_cut(out, N, raw);
}

// The own list of a kind (0 weapons, 1 traps, 2 cards, 3 blueprints), null for another; caller
// holds LobbyLock.
inline const int16_t* OwnItemList(int32_t kind) {
  switch (kind) {
    case 0: return OwnAccount.weapons;
    case 1: return OwnAccount.traps;
    case 2: return OwnAccount.methods;
    case 3: return OwnAccount.blueprints;
    default: return nullptr;
  }
}

// A frame of one of the lobby's icon sets at (x, y), or nothing for a bad id.
void DrawLobbyIcon(A_SURFACE* surface, const LobbyIcon& icon, int32_t x, int32_t y);
// The held thing's picture under the cursor.
void DrawHeldPicture();

// A stall slot holding a thing at price 0 is offered at 1; the profile goes out; nothing on the
// stall stays marked; the account and top panels redraw. Caller holds LobbyLock.
void SendOwnProfile();

// ---- Windows over the panels ----------------------------------------------------------------------

// What is held: a shop item, an own thing (DragState's kind and source slot), a general on sale.
enum TradeMode : int32_t { TRADE_SHOP_ITEM = 0, TRADE_OWN_THING = 1, TRADE_GENERAL_ON_SALE = 2 };
// The trade dialog (mode: TradeMode) and the sale stall window. A panel asks; the
// frame loop opens the window once every panel has had the frame's input. The last ask of a frame
// counts.
enum class LobbyWindow : int32_t { kNone, kTrade, kStall };
struct LobbyWindowAsk {
  LobbyWindow window = LobbyWindow::kNone;
  int32_t mode = 0;
};
void AskLobbyWindow(LobbyWindow window, int32_t mode = 0);
// The ask of this frame, cleared.
LobbyWindowAsk TakeLobbyWindowAsk();
