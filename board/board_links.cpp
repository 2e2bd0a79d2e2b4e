#include "board/board_links.h"

#include "board/map/board_map.h"
#include "board/board_globals.h"
#include "board/rules/rules.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/turn/walk.h"
#include "foundation/game_links.h"
#include "foundation/popup_links.h"
#include "board/turn/board_chat.h"
#include "board/map/board_portraits.h"

void InstallBoardLinks() {
  GameLinks.netGame = [] { return NetGameFlag; };
  GameLinks.hostFlag = [] { return HostFlag; };
  GameLinks.dayCounter = [] { return GameState.DayCounter; };
  GameLinks.mapNumber = [] { return GameState.map; };
  GameLinks.mapWidth = [] { return BoardMap.width; };
  GameLinks.loadBuildingPictures = LoadBuildingPictureSet;
  GameLinks.cellHasInfluence = CellHasInfluence;
  GameLinks.moveGeneralToOtherCityAi = [](int32_t general, int32_t city) {
    return Computer.MoveGeneralToOtherCityAi(general, city);
  };
  // Popups over the board show the board under them.
  PopupLinks.redrawBoardScreen = RedrawBoardScreen;
  // The general list of a card in use marks the card's general; a card's popup names the generals
  // whose own card an exclusive card is.
  PopupLinks.methodUseGeneral = [] { return MethodUseState.value1; };
  PopupLinks.exclusiveUsers = [](int32_t group, int32_t card, int32_t out[3]) {
    const bool war = group != 0;
    const bool listed = card >= 0 && card < (war ? WAR_METHOD_COUNT : METHOD_COUNT) &&
                        (war ? WarMethodRecords[card] : MethodRecords[card]).exclusive != 0;
    for (int k = 0; k < 3; ++k)
      out[k] = !listed ? -1 : war ? ExclusiveWarMethodUsers[card][k] : ExclusiveMethodUsers[card][k];
  };
}
