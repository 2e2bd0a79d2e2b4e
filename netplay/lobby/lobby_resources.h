// What the lobby holds while it runs: its four panel surfaces, picture sets, font and music. Loaded
// at each entry into the lobby, before the service is contacted, and released at each exit.
#pragma once

#include <cstdint>

#include "a_lib/a_font.h"
#include "a_lib/a_graph.h"
#include "a_lib/a_pic.h"

enum LobbyPanel : int32_t { kLeftPanel, kTopPanel, kMiddlePanel, kChatPanel, kLobbyPanels };

struct LobbyPanelPlace {
  int32_t x, y, width, height;
};
// Where each panel surface lies on the screen.
extern const LobbyPanelPlace kLobbyPanelPlaces[kLobbyPanels];

struct LobbyResourceSet {
  A_SURFACE panels[kLobbyPanels];
  A_PIC server;    // "csnet\CServer": panel backgrounds, tabs, boxes, arrows, exit button
  A_PIC button;    // "csnet\CButton": buttons, marks, selection frames
  A_PIC_CACHE fellow;   // general portraits (frame = portrait id, +175 greyed, +350 large face)
  A_PIC_CACHE general;  // general pictures (frame = 4 x portrait id)
  A_PIC_CACHE trap, weapon, blueprint, method;  // item icons (frame = item id) and large pictures
  A_PIC digits;    // "interface\digital"
  A_FONT font;     // "csnet\fter12_1"
  A_FONT* fontBefore = nullptr;
  int32_t loaded = 0;
};
extern LobbyResourceSet LobbyRes;

// Sets the lobby's view state, creates and clears the panels, loads the picture sets in order, the
// digits and the font (made current), loads the skill table and starts the music. A missing picture
// set shows its message in a box titled "Warnning", releases what was loaded, asks the program to
// end and returns 0.
int LoadLobbyResources();
// Releases all of it, saves the phrase file, gives the text writer its font back, stops the music.
// Safe to call after a failed or no load.
void FreeLobbyResources();

// A frame of a set, or null when the set lacks it (a bad id draws nothing).
A_PIC_FRAME* LobbyFrame(A_PIC& set, int32_t frame);
A_PIC_FRAME* LobbyFrame(A_PIC_CACHE& set, int32_t frame);
// The frame of an item's icon or a general's portrait; with `large` the item's large picture or the
// general's large face. Null for no icon or an id outside its set.
struct LobbyIcon;
A_PIC_FRAME* LobbyIconFrame(const LobbyIcon& icon, int large);
