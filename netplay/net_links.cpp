// Hands the layer's services to the foundation (popups and the input poll) and puts the layer's
// message types in the table.
#include "board/turn/board_loop.h"
#include "board/game_state.h"
#include "board/events/normal_events.h"
#include "foundation/input_poll.h"
#include "foundation/popup_links.h"
#include "netplay/net_game.h"
#include "netplay/net_messages.h"

void NetPollHook() {
  SendKeepAlive();
  PumpNetMessages();
}

void InstallNetLinks() {
  RegisterLayerMessages();
  RegisterEventMessages();
  SetKeepAliveHook(NetPollHook);
  InstallGamePopupLinks();
  PopupLinks.syncBarrier = [](int32_t point, int32_t line) { SyncBarrier(point, line); };
}
