// The network game's end: see net_end_standin.h.
#include "netplay/net_end_standin.h"

#include <atomic>

namespace {
std::atomic<int32_t> Reports{0};
}  // namespace

void ShowNetGameEnd() {}
void ReportNetGameResult() { Reports.fetch_add(1); }
int32_t NetGameResultReports() { return Reports.load(); }
