/*
 * Draws item icons, sends the own profile after stall changes, and passes a window request from a
 * panel to the frame loop. The request is a single slot: a later ask replaces an earlier one, and
 * taking it empties the slot, so a window opens once per ask.
 */
#include "netplay/lobby/lobby_kit.h"

#include <mutex>

#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/service/service_client.h"

namespace {

constexpr int32_t kPortraits = 175;  // portraits of "csnet\CFellow": p, p + 175 greyed, p + 350 large

// Written and taken on the UI thread only.
LobbyWindowAsk WindowAsk;

}  // namespace

void DrawLobbyIcon(A_SURFACE* surface, const LobbyIcon& icon, int32_t x, int32_t y) {
  switch (icon.set) {
    case LobbyIconSet::kPortrait:
      // The same set holds the greyed and large portraits from 175 on, so without this bound a bad
      // id such as 180 would draw the greyed portrait 5.
      if (icon.frame >= 0 && icon.frame < kPortraits) DrawPanelFrame(LobbyRes.fellow, icon.frame, surface, x, y);
      break;
    case LobbyIconSet::kWeapon:
      if (icon.frame >= 0 && icon.frame < WEAPON_COUNT) DrawPanelFrame(LobbyRes.weapon, icon.frame, surface, x, y);
      break;
    case LobbyIconSet::kTrap:
      if (icon.frame >= 0 && icon.frame < TRAP_COUNT) DrawPanelFrame(LobbyRes.trap, icon.frame, surface, x, y);
      break;
    case LobbyIconSet::kMethod:
      if (icon.frame >= 0 && icon.frame < METHOD_COUNT + WAR_METHOD_COUNT)
        DrawPanelFrame(LobbyRes.method, icon.frame, surface, x, y);
      break;
    case LobbyIconSet::kBlueprint:
      if (icon.frame >= 0 && icon.frame < BUILDING_COUNT) DrawPanelFrame(LobbyRes.blueprint, icon.frame, surface, x, y);
      break;
    default:
      break;
  }
}

void DrawHeldPicture() {
  LobbyIcon icon;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    // Copied under the lock so that drawing runs without it.
    icon = DragState.icon;
  }
  DrawLobbyIcon(&BackSurface, icon, InputState.CursorX - 14, InputState.CursorY - 14);
}

void SendOwnProfile() {
  // Prices are raised before the send so the service gets them. LobbyLock is not taken here: the
  // caller already holds it, and a std::mutex must not be locked twice by one thread.
  for (int32_t i = 0; i < 4; ++i)
    if (OwnAccount.stall[i].kind != -1 && OwnAccount.stall[i].index != -1 && OwnAccount.stallPrices[i] == 0)
      OwnAccount.stallPrices[i] = 1;
  SendProfile(OwnAccount);
  UnmarkStallItems();
  TopPanelDirty.store(1);
  AccountPanelDirty.store(1);
}

void AskLobbyWindow(LobbyWindow window, int32_t mode) { WindowAsk = {window, mode}; }

LobbyWindowAsk TakeLobbyWindowAsk() {
  const LobbyWindowAsk ask = WindowAsk;
  WindowAsk = {};
  return ask;
}
