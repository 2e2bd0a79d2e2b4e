// The end of a network game as the board reaches it, until the lobby's end screen and result
// report are in the program: on these machines neither shows nor sends anything yet.
#pragma once

#include <cstdint>

// The network game's end screen.
void ShowNetGameEnd();
// Reports the game's result (the seats' scores and the city total) to the game service.
void ReportNetGameResult();
// How often the result was reported since the program started (tests).
int32_t NetGameResultReports();
