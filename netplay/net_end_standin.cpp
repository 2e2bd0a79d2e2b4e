// The network game's end: see net_end_standin.h.
#include "netplay/net_end_standin.h"

#include "board/turn/battle_standins.h"

// Each notes its call, so tests see that a game's end reached it, and how often.
void ShowNetGameEnd() { NoteStandinCall("ShowNetGameEnd"); }
void ReportNetGameResult() { NoteStandinCall("ReportNetGameResult"); }
