// The decision countdown of a network game: its length by decision row and the agreed speed, the
// ticking clock drawn by the deciding screen, and the time-up flag those screens poll.
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "foundation/game_clock.h"
#include "foundation/presenter.h"
#include "netplay/net_game.h"

// Runs one decision countdown shared by the screens. StartDecisionTimer takes the seconds from the
// table by row and DecisionSpeed, and DrawDecisionTimer both paints the clock and advances it, so
// time passes only while a screen keeps calling it. When the seconds run out it raises
// DecisionTimeUp, which IsDecisionTimeUp reports in a network game.
const int32_t DecisionTimeTable[10][5] = {
    {30, 40, 60, 80, 90}, {30, 35, 45, 50, 60}, {10, 12, 15, 18, 20}, {40, 50, 70, 80, 90}, {20, 25, 30, 35, 40},
    {5, 7, 8, 9, 10},     {10, 15, 20, 30, 40}, {40, 50, 70, 80, 90}, {30, 35, 45, 50, 60}, {20, 30, 40, 50, 60},
};

int32_t DecisionSpeed = 4;
int32_t DecisionTimeUp = 0;
int32_t DecisionTimerActive = 0;

namespace {

int32_t SecondsLeft = 0;
uint32_t SecondStart = 0;
int32_t TimerX = 0, TimerY = 0;
int32_t ClockFrame = 0;
uint32_t ClockFrameTime = 0;

void MarkClock() { AddDirtyRect(TimerX, TimerY, TimerX + 64, TimerY + 40); }

}  // namespace

// Averages the choices of the seats in use, each held to 0 to 5 and rounded down: 1, 2 and 4 give
// 7 / 3 = 2. With no seat in use the old speed stays.
int32_t ComputeDecisionSpeed() {
  int32_t sum = 0, count = 0;
  for (const NetSeat& s : NetSeats) {
    if (!s.inUse) continue;
    sum += s.speedChoice < 0 ? 0 : s.speedChoice > 5 ? 5 : s.speedChoice;
    ++count;
  }
  if (count > 0) DecisionSpeed = sum / count;
  return DecisionSpeed;
}

// Needs every seat in use to choose 5, since one 4 pulls the rounded average down to 4.
int IsDecisionTimerOff() { return DecisionSpeed == 5; }

void StartDecisionTimer(int32_t row, int32_t x, int32_t y) {
  if (NetRecorder) NetRecorder("StartDecisionTimer", row, -1);
  DecisionTimeUp = 0;
  if (!IsDecisionTimerOff() && row >= 0 && row < 10 && DecisionSpeed >= 0 && DecisionSpeed < 5)
    SecondsLeft = DecisionTimeTable[row][DecisionSpeed];
  SecondStart = GameClock();
  TimerX = x;
  TimerY = y;
  DecisionTimerActive = 1;
}

void DrawDecisionTimer(int32_t show) {
  if (!NetGameFlag || !show || IsDecisionTimerOff() || DecisionTimeUp || !DecisionTimerActive) return;
  const PictureSet* clock = &BoardPictures[PIC_CLOCK];
  if (clock->frames) RedrawFrame(clock, ClockFrame, TimerX, TimerY);
  if (BoardPictures[PIC_DIGITAL].frames)
    RedrawSpriteNumberFromLeft(&BoardPictures[PIC_DIGITAL], SecondsLeft, TimerX + 49, TimerY + 12, 22, 8, 0);
  const uint32_t now = GameClock();
  if (now - ClockFrameTime > 100) {
    MarkClock();
    ClockFrame = (ClockFrame + 1) & 3;
    ClockFrameTime = now;
  }
  // At most one second is taken per call: after a gap of 3000 ms the count still drops by one. The
  // unsigned difference stays right when the clock wraps.
  if (now - SecondStart > 1000) {
    MarkClock();
    SecondStart = now;
    if (--SecondsLeft <= 0) {
      SecondsLeft = 0;
      DecisionTimeUp = 1;
      MarkClock();
    }
  }
}

int IsDecisionTimeUp() {
  if (!NetGameFlag || IsDecisionTimerOff()) return 0;
  return DecisionTimeUp;
}

int32_t DecisionSecondsLeft() { return SecondsLeft; }
