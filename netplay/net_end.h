// The end of a network game: the result every machine keeps for the lobby's report, and the short
// end screen with the final ranking.
#pragma once

#include <cstdint>

// Fills the online game's result (the lobby sends it after the game): the number of cities that
// still exist and a score per seat. A game arranged through a hosted record scores each seat in use
// by the network ranking; an account game gives 1,111,111,111 to every seat in use whose master is
// ranked once the computer's master is out, else 0. Called whenever the game ends or a player
// leaves, so that a result exists whatever way the game ends.
void ReportNetGameResult();
// How often the result was filled since the program started (tests).
int32_t NetGameResultReports();
// The end screen with the four ranking columns, shown for twice the popup time; clicks do not
// close it. Shown once per game on every machine (a second call does nothing).
void ShowNetGameEnd();
// A new game may show its end screen again (the session's start).
void ResetNetGameEnd();
// Whether this game's end screen was shown (tests).
int NetGameEndShown();
