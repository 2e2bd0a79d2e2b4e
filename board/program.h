// The program's spine outside a game: start-up in its fixed order, the start-menu loop, one game
// from set-up to its end, shut-down, and the window procedure with its typed-text fields.
#pragma once

#include <cstdint>

#include "platform/window.h"

// A field that receives typed characters (the board chat, the cheat console, the lobby).
constexpr int kTextFieldMax = 64;
struct TextEntryField {
  int32_t enabled;
  int32_t maxLength;  // bytes, at most kTextFieldMax
  int32_t box[4];
  char text[kTextFieldMax + 4];  // room for a character one byte past the maximum, a CR and the NUL
  int32_t settings[4];
};
extern TextEntryField TextEntryFields[2];
extern int32_t ActiveTextField;

// One typed character for the active field; a lead byte takes its trail byte from next_char
// (-1: none queued, and the lead byte is dropped).
void TypeIntoActiveField(unsigned char c, int (*next_char)());
int TextEntryActive();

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

extern int32_t BoardMusicTrack;
// The game's one window (movies play in it).
extern plat::Window* MainWindow;
