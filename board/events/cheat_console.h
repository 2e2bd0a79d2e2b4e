// The typed-command console over the board (Ctrl+Alt+Shift+F1, never in a network game): gives the
// current master money, soldiers, experience and items, or strips his rivals.
#pragma once

#include <cstdint>

constexpr int kConsoleLines = 10;
constexpr int kConsoleLineSize = 64;
constexpr int kConsoleInputMax = 32;

// The history, line 0 the newest; it starts anew at every opening.
struct ConsoleHistory {
  char text[kConsoleLines][kConsoleLineSize];
  int32_t shown[kConsoleLines];
};
extern ConsoleHistory ConsoleLines;

// The console screen; returns when Esc is pressed.
void RunCheatConsole();
// 0 for an empty text; else every line moves one place older and the text becomes line 0.
int AddConsoleLine(const char* text);
// Runs the command in the console's input field (text compared byte for byte).
void RunCheatCommand();
// Empties the history and shows line 0 of "msg\cheat.txt" (the console's opening).
void ResetConsoleHistory();
