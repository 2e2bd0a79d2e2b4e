// The board redraw services that the rooms drawing over the board call (cards, events, the day
// step, the screens and the venues): the board as the turn shows it. The turn's board screen and
// chat provide them (board/turn/board_screen.cpp, board_chat.cpp); the callers need only this.
#pragma once

// The side panel (cards, party, cash) into its surface; the board redraws it when PanelRedrawFlag is set.
void DrawBoardPanel();
// The map (with the stratagem targets while one is picked) and the board's frame, panel and heads,
// as the active rectangles ask.
void RedrawBoardScreen();
// The board shown whole for the popup time (a quarter of it in a network game) with the stratagem
// targets, then the target mode ends.
void RedrawBoardFor();
