// The walk-by at a rival's city: the passer's choice between a duel, a field war, a siege and the
// toll, the card offers around it (free pass, force payment, siege stop, taking an empty city) and
// the owner's answer to an attack. Every decision is taken once, on the machine of the master
// concerned (or by the computer player), and shown on every other machine.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "board/board_text.h"
#include "foundation/picture_helpers.h"

struct HoverTip;

// Walk-by state, valid while a walk-by runs.
extern int32_t WalkByMaster;
extern int32_t WalkByCity;
extern int32_t WalkByToll;
extern int32_t WalkByOptions[4];  // 1 open: duel, field war, siege, pay
extern int32_t WalkByShownGeneral;
extern int32_t WalkBySelectedRow;
extern char WalkByTalkText[256];

enum WalkByChoice { WALKBY_DUEL = 0, WALKBY_FIELD_WAR = 1, WALKBY_SIEGE = 2, WALKBY_PAY = 3 };

// The screen's picture position and the panel surface's.
constexpr int32_t kWalkByX = 99, kWalkByY = 98;
constexpr int32_t kWalkByPanelX = 107, kWalkByPanelY = 106;

// The whole walk-by up to the passer's decision: -1 passed free (or the game ended), else a
// WalkByChoice.
int RunWalkBy(int master, int city);
// Walk-bys started since the program began (the self-play report counts them).
extern int32_t WalkByRuns;
void ComputeWalkByOptions(int master, int city);
int WalkByChoiceScreen(int master, int city);
void DrawWalkByPanel(int master, int city);
// kind 0, 1, 2: the owner's view of a duel, field war, siege; any other: the passer's view
// without a new talk line.
void DrawCityInfoPanel(int city, int kind);
int PickWalkByTalkLine(char* text, int general);
int32_t WalkByHoverTip(HoverTip* tip);

// Offers and the owner's answer.
int OfferTakeEmptyCity(int master, int city);
int OfferFreePass(int master, int city);
int OfferForcePay(int master, int city, int choice);
int OfferSiegeBlockCard(int master, int city);
int DefenderChoiceDuel(int master, int city);
int DefenderChoiceFieldWar(int master, int city);
int DefenderChoiceSiege(int master, int city);
int DefenderMeetOrGiveUp(int city, int kind);

// A stratagem card's name (first group) as terminated text.
NameText MethodNameText(int card);
// The walk-by's hover card for a tip WalkByHoverTip filled.
void DrawWalkByHoverCard(const HoverTip& tip);

// ---- Shared by the walk-by's screens ----------------------------------------------------------

// Who takes a decision of a master on this machine, and what this machine does with it: the
// local human answers on screen, the computer player answers here, or this machine waits for the
// answer another machine sends. sends: this machine sends the answer to the others.
enum DecisionPath { DECIDE_HUMAN = 0, DECIDE_COMPUTER = 1, DECIDE_WAIT = 2 };
struct DecisionRole {
  DecisionPath path;
  bool sends;
};
DecisionRole WhoDecides(int master);

// The walk-by's pictures and panel while one of its screens is open.
struct WalkByResources {
  PictureSet set;
  A_PIC_FRAME* cityName = nullptr;
  A_SURFACE panel;
};
extern WalkByResources* WalkByOpen;
void OpenWalkByResources(WalkByResources* r, int city);
void CloseWalkByResources(WalkByResources* r);
// One frame of the walk-by screen without buttons: board, picture, panel and row marker.
void DrawWalkByBackdrop();
// The garrison row under the cursor (0-4, filled rows only), else -1.
int WalkByRowAt(int city);
// A click on another filled garrison row shows its general (the panel is redrawn by redraw).
void SelectWalkByRow(int city, int row, void (*redraw)(int city));
