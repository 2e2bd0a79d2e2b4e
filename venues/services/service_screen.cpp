// The pieces the service screens share.
#include "venues/services/service_screen.h"

#include "board/map/board_pictures.h"
#include "board/program.h"
#include "board/rules/day_step.h"
#include "board/turn/board_screen.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "foundation/ui_utility.h"

namespace {

// Loads, draws and frees what the service screens have in common. A screen fills its ServiceScreen
// with the two loaders, starts the music and input, redraws the corner and any slider with each
// frame, and closes last. The loaded flags in that struct tell the closing step what there is to
// free.
constexpr int32_t kDigit = 22;

}  // namespace

void LoadServicePictures(ServiceScreen& s, const char* pictures, bool talkBubble) {
  LoadPictureSet(&s.set, pictures, -1, 0);
  if (talkBubble) LoadPictureSet(&s.bubble, "interface\\talkbubble", -1, 0);
  s.bubbleLoaded = talkBubble;
}

void LoadVisitorPortrait(ServiceScreen& s, int32_t visitor) {
  const int32_t own = MasterRecords[visitor].ownGeneral;
  const int32_t portrait = IsGeneralIndex(own) ? GeneralRecords[own].portrait : 0;
  // The picture index is four times the portrait number, so portrait 3 uses picture 12.
  s.portraitLoaded = LoadPicture(&s.portrait, "interface\\general", 4 * portrait);
}

void StartServiceMusicAndClock(int32_t music, int32_t timerRow) {
  PlayMusicTrack(music, 1);
  if (NetGameFlag) StartDecisionTimer(timerRow, 5, 5);
}

void BeginServiceInput() {
  FullRedraw = 1;
  CursorVisible = 1;
  ResetInput();
}

void CloseServiceScreen(ServiceScreen& s) {
  FreePictureSet(&s.set);
  if (s.bubbleLoaded) FreePictureSet(&s.bubble);
  if (s.portraitLoaded) FreePicture(&s.portrait);
  // Both flags are cleared because a screen may use the same struct again on its next visit.
  s.bubbleLoaded = false;
  s.portraitLoaded = 0;
  PlayMusicTrack(BoardMusicTrack, 1);
  CursorVisible = 1;
}

void RedrawVisitorCorner(const ServiceScreen& s, int32_t visitor, int32_t cash) {
  if (s.portraitLoaded) RedrawFrameObject(&s.portrait, 668, 15);
  RedrawFrame(&BoardPictures[PIC_MAINFRAME], MasterFrame(visitor, kSeatPlate), 671, 136);
  RedrawSpriteNumber(&BoardDigital, cash, 746, 170, kDigit, -8, 0);
}

int32_t SliderValueAtPointer(const ServiceSlider& slider, int32_t max) {
  return UiUtility.ScaleClamped(InputState.CursorX - slider.x, slider.width, max);
}

void RedrawSlider(const ServiceSlider& slider, int32_t value, int32_t full) {
  const int32_t filled = RedrawValueBar(slider.set, slider.barFrame, slider.x, slider.y, value, full);
  // With the bar at x 90, 85 pixels filled and knobDx 6, the knob is drawn at x 181.
  RedrawFrame(slider.set, slider.knobFrame, slider.x + filled + slider.knobDx, slider.y + 14);
}
