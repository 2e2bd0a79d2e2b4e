// The network game's end: see net_end_standin.h.
#include "netplay/net_end_standin.h"

void ShowNetGameEnd() {}
void ReportNetGameResult() {}
