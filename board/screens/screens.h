// The three screens between start-up and a game: the start menu, the loading screen and the
// choice of a story master.
#pragma once

#include <cstdint>

#include "board/board_globals.h"  // CursorPictures, which every screen presents with
#include "foundation/picture_helpers.h"

constexpr int32_t kGameVersion = 1100;

enum StartMenuChoice {
  MENU_STORY = 0,
  MENU_FREE_GAME,
  MENU_LOBBY,
  MENU_LOAD,
  MENU_SYSTEM,
  MENU_SCORE_BOARD,
  MENU_LEAVE,
  MENU_CHOICES
};


int RunStartMenu();
void ShowLoadingScreen();
int SelectMaster();
