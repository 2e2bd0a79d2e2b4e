// What every information page shares: its tab buttons, the page start, the network checks of a
// frame and the hover tip's drawing state.
#pragma once

#include <cstdint>

#include "foundation/input_poll.h"
#include "foundation/ui_utility.h"

struct InfoTabs {
  ButtonRecord tabs[4];
};
// Tabs k = 0..3 at (447 + 76k, 53), first frames 4, 7, 10, 13 of the page's set.
InfoTabs MakeInfoTabs();
// A press on a tab other than the page's own (sound); 1 when one started.
int PressInfoTab(const PictureSet* set, InfoTabs* t, int page);
// The page clicked (another than this one), else -1.
int ClickedInfoTab(const PictureSet* set, InfoTabs* t, int page);
// Drawn in order until one reports a change of its hover state.
void DrawInfoTabs(const PictureSet* set, InfoTabs* t, int page);
// Full redraw, cursor shown, input reset.
void StartInfoPage();
// A frame's input poll; 1 when, in a network game, the link check then ended the game.
int InfoPollEnds();
// In a network game: 1 when the decision time ran out (the page leaves).
int InfoNetworkEnds();
void DrawInfoCountdown();
// A picture frame onto a surface.
void DrawFrameOn(A_SURFACE* surface, const PictureSet* set, int32_t frame, int32_t x, int32_t y);
// The hover card shows.
inline bool HoverShows(const HoverTip& tip) { return tip.state == 2 && tip.item >= 0; }
