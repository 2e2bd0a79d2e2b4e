// The board screen: the frame around the map view, the panel with the four seats' standings, the
// local master's party and cards, the date and the seat heads, the buttons, and what the local
// player's mouse and keys do while his turn waits for the roll.
#pragma once

#include "board/board_redraw.h"

#include <cstdint>

#include "foundation/input_poll.h"

// The board's buttons (set up when the board opens).
struct BoardButtons {
  ButtonRecord seats[4];
  ButtonRecord systemMenu;
  ButtonRecord mission;
  ButtonRecord cardGroups[2];
};
extern BoardButtons BoardButtonSet;

// What the board input found under the cursor this frame (-1 none) and the card group shown.
extern int32_t HoveredCardSlot;
extern int32_t HoveredPartySlot;
extern int32_t HoveredSeat;
extern int32_t CardGroupShown;  // 0 the first group (board cards), 1 the second
// The road cell whose nearby cities and venues are highlighted (-1 none) and the hover timer
// (0 idle, 1 timing, 2 shown) with its start.
extern int32_t HighlightedCell;
extern int32_t HoverTimerState;
extern uint32_t HoverTimerStart;
// A name box prepared by the input for the hover step: 0 none, 1 a city's, 2 a venue's.
extern int32_t NameBoxKind;

// Sets up the board's buttons and forgets every hover.
void InitBoardScreen();
void ResetBoardHover();

void DrawBoardScreen();
// The frame, panel surface, date, the two top buttons (as buttons when asButtons, else plain
// frames) and the seat heads; the map is drawn before by the caller. Without headFrame each seat
// shows SeatHeadFrame's head, redrawn in the active rectangles; with it (while the dice roll or a
// piece walks) the head headFrame(seat) gives (-1: none), drawn whole and marked for presenting.
void DrawBoardChrome(int asButtons, int32_t (*headFrame)(int seat) = nullptr);
void BoardInput();
void HoverBoardCell();
// The phase-0 hover step of the board loop while the local human is to move.
void DrawBoardHover();

// A master's pictures in "interface\mainframe": kind 0 his flag as the current master, 1 waiting,
// 2 out, 3 his seat plate, 4 the plate when out. Masters 0-6 have the runs m + 5, m + 12, m + 19,
// 3m + 26 and 3m + 28; the runs would reach other pictures for masters 7-15 (the seventh master's
// current flag would be the first master's waiting one), so the set carries theirs from 66 on.
enum MasterFrameKind { kFlagCurrent, kFlagWaiting, kFlagOut, kSeatPlate, kSeatPlateOut };
int32_t MasterFrame(int master, int kind);

// The head frame a seat shows on the board: the current seat 24 (8 with two dice), a seat after
// the current one 19, a seat before it 23; -1 for an empty seat or an eliminated master.
int32_t SeatHeadFrame(int seat);
