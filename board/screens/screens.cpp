/*
 * Runs blocking screens that load their own pictures, poll input, draw and present, then free the
 * pictures. The start menu and the master choice loop until a button is released over its press
 * and hand the choice back as a number, while the loading screen presents a single frame and
 * returns. They share BeginScreen, which clears old input and forces a full redraw, and the global
 * cursor and redraw state. Parts that change between frames must be marked dirty before they are
 * presented.
 */
#include "board/screens/screens.h"

#include <cstdio>

#include "a_lib/a_font.h"
#include "board/game_state.h"
#include "board/rules/day_step.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"


namespace {

// Sound effects of the screens.
constexpr int kSoundPress = 0;
constexpr int kSoundCancel = 1;

// Called after the pictures are loaded and before the first poll, so that a click left from the
// screen before does not act on this one.
void BeginScreen(int cursorShown) {
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorFrame = 0;
  CursorVisible = cursorShown;
}

}  // namespace

int RunStartMenu() {
  uint32_t lastStep = GameClock();
  PictureSet set;
  LoadPictureSet(&set, "interface\\startmenu", -1, 0);
  ButtonRecord buttons[MENU_CHOICES];
  // The buttons run from right to left, 51 pixels apart: choice 0 stands at x 641 and choice 2 at
  // 539. Choice k uses picture frame k + 1.
  for (int k = 0; k < MENU_CHOICES; ++k) buttons[k] = MakeButton(641 - 51 * k, 208, k + 1, 2, 2, 100);
  PlayMusicTrack(30, 1);
  // A negative stage means that no game is set up; the system menu's loading code tests for it.
  GameState.stage = -1;
  GameOverFlag = 0;
  BeginScreen(1);
  int animation = 8;
  int result = -1;
  while (result < 0) {
    PollInput();
    if (InputState.LeftButton == 1) {
      for (int k = 0; k < MENU_CHOICES; ++k) {
        if (ButtonPressed(&set, &buttons[k])) {
          SoundManager.PlaySoundEffect(kSoundPress, 1);
          break;
        }
      }
    } else if (InputState.LeftButton == 2) {
      // The loop index is the StartMenuChoice value, so the button order must follow that enum.
      for (int k = 0; k < MENU_CHOICES && result < 0; ++k)
        if (ButtonClicked(&set, &buttons[k])) result = k;
      EndPress();
    }
    RedrawFrame(&set, 0, 0, 0);
    for (ButtonRecord& b : buttons) DrawButton(&set, &b, 1);
    if (GameClock() - lastStep > 800) {
      lastStep = GameClock();
      // Frames 8, 9 and 10 take turns, each shown for a little over 800 ms.
      animation = animation == 10 ? 8 : animation + 1;
      MarkFrameDirty(&set, animation, 0, 68);
    }
    RedrawFrame(&set, animation, 0, 68);
    PresentFrame(&CursorPictures, CursorFrame);
  }
  FreePictureSet(&set);
  return result;
}

void ShowLoadingScreen() {
  SoundManager.StopMusic();
  PictureSet set;
  LoadPictureSet(&set, "interface\\loading", -1, 0);
  // The cursor is hidden, as nothing here can be clicked.
  BeginScreen(0);
  PollInput();
  Writer.SetFont(&GameFont(FONT_FIX16));
  RedrawFrame(&set, 0, 0, 0);
  char version[16];
  // 1100 is shown as 1.100; the padding keeps three digits after the point, so 1005 would read
  // 1.005.
  std::snprintf(version, sizeof version, "%d.%03d", kGameVersion / 1000, kGameVersion % 1000);
  Writer.DrawText(version, 10, 580, 0x7FFF, 0);
  PresentFrame(&CursorPictures, CursorFrame);
  if (set.frames) FreePictureSet(&set);
}

// Returns the index of the chosen master, or -1 for cancel; -2 keeps the loop going.
int SelectMaster() {
  constexpr int32_t kFrameOkDisabled = 9;
  ButtonRecord ok = MakeButton(297, 555, 1, 1, 2, 100);
  ButtonRecord cancel = MakeButton(408, 555, 3, 1, 2, 100);
  PictureSet set;
  LoadPictureSet(&set, "interface\\selectmaster", -1, 0);
  BeginScreen(1);
  int choice = -1;
  int result = -2;
  while (result == -2) {
    PollInput();
    if (InputState.LeftButton == 1) {
      // OK takes no press until a master is chosen.
      if (choice >= 0 && ButtonPressed(&set, &ok)) SoundManager.PlaySoundEffect(kSoundPress, 1);
      else if (ButtonPressed(&set, &cancel)) SoundManager.PlaySoundEffect(kSoundCancel, 1);
      for (int i = 0; i < kStoryMasters; ++i) {
        // The boxes are 162 pixels apart: master 1 takes presses from y 205 to 355.
        if (!PressRect(203, 43 + 162 * i, 748, 193 + 162 * i)) continue;
        // The old choice is marked before choice is overwritten, as its place on the screen is
        // worked out from it.
        if (choice >= 0) {
          MarkFrameDirty(&set, choice + 5, 307, 162 * choice + 40);
          MarkFrameDirty(&set, 8, 197, 162 * choice + 37);
        }
        if (choice < 0) MarkFrameDirty(&set, kFrameOkDisabled, 295, 553);  // OK takes clicks from now on
        choice = i;
        MarkFrameDirty(&set, choice + 5, 307, 162 * choice + 40);
        MarkFrameDirty(&set, 8, 197, 162 * choice + 37);
        SoundManager.PlaySoundEffect(kSoundPress, 1);
        break;
      }
    } else if (InputState.LeftButton == 2) {
      // Without a choice OK is skipped, so -1 can come only from cancel.
      if (choice >= 0 && ButtonClicked(&set, &ok)) result = choice;
      else if (ButtonClicked(&set, &cancel)) result = -1;
      EndPress();
    }
    RedrawFrame(&set, 0, 0, 0);
    if (choice >= 0) {
      RedrawFrame(&set, choice + 5, 307, 162 * choice + 40);
      RedrawFrame(&set, 8, 197, 162 * choice + 37);
    }
    // Until a master is chosen OK is drawn disabled, so a click on it plainly does nothing.
    if (choice < 0) RedrawFrame(&set, kFrameOkDisabled, 297, 555);
    DrawButton(&set, &ok, choice >= 0);
    DrawButton(&set, &cancel, 1);
    PresentFrame(&CursorPictures, CursorFrame);
  }
  EndPress();
  FreePictureSet(&set);
  return result;
}
