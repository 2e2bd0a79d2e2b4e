#include "board/board_links.h"

#include "board/map/board_map.h"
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
}
