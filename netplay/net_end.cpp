/*
 * Stores a score for each seat and the city total when a network game ends, and shows the closing
 * ranking. The two halves run separately: a report can be made repeatedly, each one overwriting
 * the last, while EndShown lets the screen through once until ResetNetGameEnd clears it. The
 * screen blocks its caller in its own drawing loop until its time is up.
 */
#include "netplay/net_end.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "board/board_globals.h"
#include "board/rules/day_step.h"
#include "board/rules/rules.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/net_game.h"
#include "platform/window.h"

namespace {

constexpr int32_t kAccountWinScore = 1111111111;
std::atomic<int32_t> Reports{0};
bool EndShown = false;
// Not cleared by ResetNetGameEnd, so a second game in the same run writes netend2.tga instead of
// replacing netend1.tga.
int32_t EndScreensShown = 0;

// Headless runs: LR_NET_END_FRAMES names a folder that keeps the first frame of each end screen
// shown ("netend<N>.tga"), so a run of network games shows what its end screens looked like.
void KeepEndFrame() {
  static const char* folder = std::getenv("LR_NET_END_FRAMES");
  if (!folder || !*folder) return;
  plat::save_window_image(std::string(folder) + "/netend" + std::to_string(EndScreensShown) + ".tga");
}

}  // namespace

void ReportNetGameResult() {
  Reports.fetch_add(1);
  GameResult.cities = static_cast<int16_t>(CountExistingCities());
  NetResultCityTotal = GameResult.cities;
  ComputeNetRanking();
  for (int32_t s = 0; s < NET_SEATS; ++s) {
    const bool counted = NetSeats[s].inUse && IsMasterIndex(NetSeats[s].master) && [&] {
      for (int32_t b = 0; b < kSeatCount; ++b)
        if (RankedMaster[b] == NetSeats[s].master) return true;
      return false;
    }();
    int32_t score = 0;
    if (counted) {
      if (HostFlag) {
        for (int32_t b = 0; b < kSeatCount; ++b)
          if (RankedMaster[b] == NetSeats[s].master) score = RankScore[b];
      } else if (NetEndScreenFlag) {
        score = kAccountWinScore;
      }
    }
    // Written for uncounted seats too, as 0, so a repeated report leaves no score from an earlier
    // one.
    GameResult.score[s] = score;
    NetGameScores[s] = score;
  }
}

int32_t NetGameResultReports() { return Reports.load(); }

void ResetNetGameEnd() { EndShown = false; }
int NetGameEndShown() { return EndShown ? 1 : 0; }

void ShowNetGameEnd() {
  if (EndShown) return;
  EndShown = true;
  const uint32_t start = GameClock();
  ComputeRanking(1, 1);
  LoadPictureSet(&MonthPictures, "interface\\netend", -1, 0);
  DrawRankingPanel(1, 1);
  FullRedraw = 1;
  ClearDirtyRects();
  CursorVisible = 0;
  ResetInput();
  // A PopupDelay of 1500 gives 3000; a negative one gives 0 instead of wrapping to a huge unsigned
  // time.
  const uint32_t shown = 2u * static_cast<uint32_t>(PopupDelay > 0 ? PopupDelay : 0);
  ++EndScreensShown;
  bool first = true;
  // The test comes last, so even a zero time presents one frame. The unsigned difference stays
  // right when the clock wraps.
  do {
    PollInput();
    RedrawSurface(&ScreenCopy, 0, 0);
    PresentFrame(nullptr, 0);
    if (first) KeepEndFrame();
    first = false;
  } while (GameClock() - start <= shown);
  FreePictureSet(&MonthPictures);
  FullRedraw = 1;
}
