// Hands the layer's services to the foundation (popups and the input poll) and puts the layer's
// message types in the table.
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/popup_links.h"
#include "netplay/net_game.h"
#include "netplay/net_messages.h"
#include "netplay/net_standins.h"

void NetPollHook() {
  SendKeepAlive();
  PumpNetMessages();
}

void InstallNetLinks() {
  RegisterLayerMessages();
  SetKeepAliveHook(NetPollHook);
  PopupLinks.redrawBoardScreen = RedrawBoardScreen;
  PopupLinks.updateNetChat = UpdateNetChat;
  PopupLinks.netGame = [] { return NetGameFlag; };
  PopupLinks.checkNetLink = [] { return static_cast<int32_t>(CheckNetLink()); };
  PopupLinks.drawDecisionTimer = DrawDecisionTimer;
  PopupLinks.isDecisionTimeUp = [] { return static_cast<int32_t>(IsDecisionTimeUp()); };
  PopupLinks.currentIsOwnMaster = [] { return static_cast<int32_t>(!NetGameFlag || CurrentMaster == OwnMaster); };
  PopupLinks.syncBarrier = [](int32_t point, int32_t line) { SyncBarrier(point, line); };
}
