// The three screens between start-up and a game: the start menu, the loading screen and the
// choice of a story master.
#pragma once

#include <cstdint>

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

// The cursor picture set, loaded at start-up; every screen presents with it.
extern PictureSet CursorPictures;

int RunStartMenu();
void ShowLoadingScreen();
int SelectMaster();
