// The system menu: volumes, speeds and battle options, and the ways to save, load, restart the
// stage, go back and leave; and the save and load menus it opens.
#pragma once

#include <cstdint>

class A_SURFACE;
struct HoverTip;
struct PictureSet;

enum SystemMenuChoice { SYSTEM_SAVE = 0, SYSTEM_LOAD, SYSTEM_RESTART, SYSTEM_RESUME, SYSTEM_QUIT, SYSTEM_CHOICES };

constexpr int kSystemSliders = 5;

// What the menu lets the player use where it was opened.
struct SystemMenuEnables {
  bool buttons[SYSTEM_CHOICES];
  bool switches;
  bool sliders[kSystemSliders];
};
SystemMenuEnables SystemMenuEnabling(int fromStartMenu, int netGame, int storyGame);

// The level 0-5 a slider shows with the cursor at x.
int32_t SliderLevelAt(int32_t x);

// The menu's values while it is open: slider levels as shown (rows 2 and 3 show 5 - speed) and
// the two battle switches.
struct SystemMenuValues {
  int32_t levels[kSystemSliders];
  int32_t humanBattles;
  int32_t computerBattles;
};
// The values the menu opens with, from the game state block (row 4 from this machine's seat in a
// network game, else 0).
SystemMenuValues ReadSystemMenuValues();
// Writes the values back into the game state block and applies the volumes and the popup delay;
// in a network game a changed decision speed choice goes to the other machines (message 107).
void ApplySystemMenuValues(const SystemMenuValues& v, int32_t speedChoiceAtEntry);

int SystemMenuScreen(int fromStartMenu);
void RunSystemMenu(int fromStartMenu);

// The save and load menus: the chosen slot, or -1.
int LoadMenu(int fromStartMenu);
int SaveMenu();
// The slot rows (10 for loading, 9 for saving) on the menu's list surface.
void DrawLoadSlotList(A_SURFACE* surface, const PictureSet* set, int32_t selected);
void DrawSaveSlotList(A_SURFACE* surface, const PictureSet* set, int32_t selected);
// The save menu's hover test (the row under the cursor).
int32_t SaveSlotHoverCallback(HoverTip* tip);
