// The program's spine outside a game: start-up in its fixed order, the start-menu loop, one game
// from set-up to its end, shut-down, and the window procedure with its typed-text fields.
#pragma once

#include <cstdint>

#include "board/board_globals.h"  // BoardMusicTrack and MainWindow
#include "board/text_fields.h"  // the fields the window procedure types into
#include "platform/window.h"


intptr_t MainWindowProc(plat::Window* window, uint32_t kind, uintptr_t wparam, intptr_t lparam);

void RegisterTextFiles();
void InitTextStyles();
void ClearNetBuffers();
void PlayOneGame(int network);
// The start-menu loop; returns when the player leaves.
void RunStartMenuLoop();

// The services the game's parts hand each other, and every message group in the network layer's
// table, as the program installs them at start-up (the game-message fuzz target takes the same).
void InstallGameServices();

// The whole program: start-up, the start-menu loop and shut-down. The exit code.
int LanternRoadMain();

