// The system menu: five sliders, two battle switches and five buttons over the start menu or the
// board, and what its choice does (save, load, restart the stage, resume, quit).
#include "board/screens/system_menu.h"

#include "board/board_text.h"
#include "a_lib/a_pic.h"
#include "board/board_globals.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/saved_game.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "board/turn/board_chat.h"
#include "board/turn/board_loop.h"
#include "netplay/net_end.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {

constexpr int kSoundPress = 0;
constexpr int kPanelX = 237, kPanelY = 15;
constexpr int kButtonX = 356, kButtonTop = 403, kButtonStep = 34;
// The knob's leftmost place is 7 pixels left of the bar, which is where it rests at level 0.
constexpr int kSliderLeft = 411, kKnobLeft = 404, kSliderStep = 45;
// A level is added to kFrameBars: levels 1 to 5 use frames 18 to 22, and a level of 6 would draw
// the switch box at 23.
constexpr int kFrameKnob = 1, kFrameSpeedMark = 2, kFrameBars = 17, kFrameSwitchBox = 23, kFrameSwitchOn = 24;
constexpr int kSwitchX[2] = {289, 426};
constexpr int kSwitchY = 355;
constexpr int kDecisionSpeedRow = 4;
// Message lines of "msg\hx6v.msg".
constexpr int kAskRestart = 29, kAskQuit = 30, kSaveFailed = 36;

// The five rows start at y 125, 170, 215, 260 and 305.
int32_t SliderTop(int k) { return 125 + kSliderStep * k; }

// A missing frame counts as width 0, which leaves the knob at the left end.
int32_t FrameWidth(const PictureSet* set, int32_t frame) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  return f ? f->width : 0;
}

// Must hold before OwnSeat is used as an index into NetSeats.
bool NetSeatValid() { return OwnSeat >= 0 && OwnSeat < 4; }

// Changes the choice on this machine only. The other players are told once, in
// ApplySystemMenuValues, and not at every step of a drag.
void SetSpeedChoice(int32_t choice) {
  if (!NetSeatValid()) return;
  NetSeats[OwnSeat].speedChoice = choice;
  ComputeDecisionSpeed();
}

// A slider follows the cursor; the music and the decision speed change while it moves.
void SetSliderLevel(SystemMenuValues& v, int k, int32_t x) {
  v.levels[k] = SliderLevelAt(x);
  AddDirtyRect(kKnobLeft, SliderTop(k), 544, SliderTop(k) + 30);
  // Level 3 sets the volume to 75. The effects volume and the message and walk speeds wait until
  // the menu closes.
  if (k == 0) SoundManager.SetMusicVolume(v.levels[0] * 25);
  if (k == kDecisionSpeedRow && NetGameFlag) SetSpeedChoice(v.levels[k]);
}

void DrawSlider(const PictureSet* set, int k, int32_t level) {
  const int32_t y = SliderTop(k);
  if (level > 0) {
    RedrawFrame(set, kFrameBars + level, kSliderLeft, y + 1);
    // The width of the bar's picture places the knob, so it sits at the end of the bar at each
    // level.
    RedrawFrame(set, kFrameKnob, kKnobLeft + FrameWidth(set, kFrameBars + level), y + 12);
  } else {
    RedrawFrame(set, kFrameKnob, kKnobLeft, y + 12);
  }
}

// The popup's question from a line of "msg\hx6v.msg", in the message style.
int Ask(int line, int timer) {
  // The message has to be built first, since the popup call takes no text of its own.
  BuildMessageFromLine("msg\\hx6v.msg", line);
  return AskYesNo(0, timer);
}

// Shows a message line that needs no answer.
void Tell(int line) {
  BuildMessageFromLine("msg\\hx6v.msg", line);
  ShowMessagePopup(0, 0);
}

void LoadSlot(int slot) {
  // When this fails with a stage still set, neither branch runs and the player goes back to the
  // current game.
  if (StartGame(1, slot)) {
    // A load goes on in the running board loop with the loaded game.
    BoardLoopInit();
    PlayMusicTrack(BoardMusicTrack, 1);
  } else if (GameState.stage < 0) {
    GameOverFlag = 1;  // the slot passed its checks but the game could not be set up: nothing is left to play
  }
}

void RestartStage() {
  if (!Ask(kAskRestart, 0)) return;
  // Frees the running game before the stage is set up again. After this there is no game to return
  // to, which is why a failed start ends it.
  FreeGameResources();
  if (StartCurrentStage()) PlayMusicTrack(BoardMusicTrack, 1);
  else GameOverFlag = 1;
  // Clears what the old run of the stage had decided, so that the board loop does not act on it.
  StageEndFlag = StageWon = StageLost = 0;
}

void Quit(int fromStartMenu) {
  // No game is running behind the start menu, so there is nothing to ask about.
  if (fromStartMenu) {
    GameOverFlag = 1;
    return;
  }
  // In a network game the question gets a nonzero timer argument, in a local one 0.
  if (!Ask(kAskQuit, NetGameFlag)) return;
  GameOverFlag = 1;
  if (NetGameFlag) {
    if (NetSeatValid()) NetSeats[OwnSeat].state = 1;
    // The end screen shows once per game, when the board loop ends it.
    ReportNetGameResult();
  }
}

}  // namespace

// Works from its arguments alone. Saving and loading need a local game on the board, and a restart
// needs a story game as well.
SystemMenuEnables SystemMenuEnabling(int fromStartMenu, int netGame, int storyGame) {
  SystemMenuEnables e{};
  const bool inGame = !fromStartMenu && !netGame;
  e.buttons[SYSTEM_SAVE] = e.buttons[SYSTEM_LOAD] = inGame;
  e.buttons[SYSTEM_RESTART] = inGame && storyGame;
  e.buttons[SYSTEM_RESUME] = e.buttons[SYSTEM_QUIT] = true;
  e.switches = fromStartMenu || !netGame;
  for (int k = 0; k < 4; ++k) e.sliders[k] = true;
  // The decision speed is a network setting, so its slider is shown just for a network game seen
  // from the board.
  e.sliders[kDecisionSpeedRow] = !fromStartMenu && netGame;
  return e;
}

int32_t SliderLevelAt(int32_t x) {
  if (x <= kSliderLeft) return 0;
  // Each level is 28 pixels wide: x 412 to 438 gives 1, 439 gives 2, and 523 or more gives 5. At
  // 411 and to its left the level is 0.
  const int32_t level = (x - kSliderLeft) / 28 + 1;
  return level > 5 ? 5 : level;
}

SystemMenuValues ReadSystemMenuValues() {
  SystemMenuValues v{};
  v.levels[0] = GameState.musicLevel;
  v.levels[1] = GameState.effectsLevel;
  // The game stores these two as delays, so they are turned round for the sliders: a stored 1
  // shows as level 4. ApplySystemMenuValues turns them back the same way.
  v.levels[2] = 5 - GameState.messageSpeed;
  v.levels[3] = 5 - GameState.walkSpeed;
  v.levels[4] = NetGameFlag && NetSeatValid() ? NetSeats[OwnSeat].speedChoice : 0;
  v.humanBattles = GameState.humanBattles;
  v.computerBattles = GameState.computerBattles;
  return v;
}

void ApplySystemMenuValues(const SystemMenuValues& v, int32_t speedChoiceAtEntry) {
  GameState.musicLevel = v.levels[0];
  GameState.effectsLevel = v.levels[1];
  GameState.messageSpeed = 5 - v.levels[2];
  GameState.walkSpeed = 5 - v.levels[3];
  // The seat already holds the new choice from the drag, so a change can be seen only against the
  // value taken when the menu opened.
  if (NetGameFlag && NetSeatValid() && v.levels[kDecisionSpeedRow] != speedChoiceAtEntry) {
    const int32_t choice = v.levels[kDecisionSpeedRow];
    NetSeats[OwnSeat].speedChoice = choice;
    SendNetMessage2(107, &OwnSeat, 4, &choice, 4);
    ComputeDecisionSpeed();
  }
  SoundManager.SetMusicVolume(GameState.musicLevel * 25);
  SoundManager.SetEffectsVolume(GameState.effectsLevel * 25);
  // Slider level 5 gives 300, level 3 gives 1300 and level 0 gives 2800.
  PopupDelay = 300 + 500 * GameState.messageSpeed;
  GameState.humanBattles = v.humanBattles;
  GameState.computerBattles = v.computerBattles;
}

// Returns the button chosen. Changes are gathered in values and written back at the end, whichever
// way the menu closes; there is no exit that drops them.
int SystemMenuScreen(int fromStartMenu) {
  const SystemMenuEnables enabled = SystemMenuEnabling(fromStartMenu, NetGameFlag, GameState.storyGame);
  SystemMenuValues values = ReadSystemMenuValues();
  const int32_t speedAtEntry = values.levels[kDecisionSpeedRow];
  // These point into values, so flipping a switch changes the copy and not the game state.
  int32_t* switches[2] = {&values.humanBattles, &values.computerBattles};
  ButtonRecord buttons[SYSTEM_CHOICES];
  for (int k = 0; k < SYSTEM_CHOICES; ++k)
    buttons[k] = MakeButton(kButtonX, kButtonTop + kButtonStep * k, 3 + 3 * k, 0, 2, 100);
  PictureSet set, backdrop;
  LoadPictureSet(&set, "interface\\systemmenu", -1, 0);
  if (fromStartMenu) LoadPictureSet(&backdrop, "interface\\startmenu", 0, 1);
  const bool fromBoardInNetGame = !fromStartMenu && NetGameFlag;
  int dragging = -1;
  int result = -1;
  ResetInput();
  FullRedraw = 1;
  CursorFrame = 0;
  CursorVisible = 1;
  while (result < 0) {
    PollInput();
    if (InputState.LeftButton == 1) {
      // Once a slider is held it follows the cursor's x wherever the cursor goes, and buttons and
      // switches are not tested until release.
      if (dragging >= 0) {
        SetSliderLevel(values, dragging, InputState.CursorX);
      } else {
        for (int k = 0; k < SYSTEM_CHOICES; ++k)
          if (ButtonPressed(&set, &buttons[k], enabled.buttons[k])) {
            SoundManager.PlaySoundEffect(kSoundPress, 1);
            break;
          }
        for (int s = 0; s < 2; ++s)
          if (PressRect(kSwitchX[s], 353, kSwitchX[s] + 130, 369, enabled.switches)) {
            *switches[s] = !*switches[s];
            MarkFrameDirty(&set, kFrameSwitchBox, kSwitchX[s], kSwitchY);
          }
        for (int k = 0; k < kSystemSliders; ++k)
          if (PressRect(387, SliderTop(k), 546, SliderTop(k) + 23, enabled.sliders[k])) {
            dragging = k;
            SetSliderLevel(values, k, InputState.CursorX);
          }
      }
    } else if (InputState.LeftButton == 2) {
      for (int k = 0; k < SYSTEM_CHOICES && result < 0; ++k)
        if (enabled.buttons[k] && ButtonClicked(&set, &buttons[k])) result = k;
      dragging = -1;
      EndPress();
    }
    if (fromStartMenu) {
      RedrawFrame(&backdrop, 0, 0, 0);
    } else {
      RedrawBoardScreen();
      // Chat goes on while the menu is open over the board.
      UpdateNetChat();
    }
    RedrawFrame(&set, 0, kPanelX, kPanelY);
    for (int k = 0; k < kSystemSliders; ++k)
      if (enabled.sliders[k]) DrawSlider(&set, k, values.levels[k]);
    // Marks the speed now in force, which can differ from this player's own choice at the knob.
    // With a speed of 0 there is no bar frame to measure, so no mark is drawn.
    if (fromBoardInNetGame && DecisionSpeed > 0)
      RedrawFrame(&set, kFrameSpeedMark, kSliderLeft + FrameWidth(&set, kFrameBars + DecisionSpeed), 337);
    for (int s = 0; s < 2; ++s)
      if (*switches[s]) RedrawFrame(&set, kFrameSwitchOn, kSwitchX[s], kSwitchY);
    for (int k = 0; k < SYSTEM_CHOICES; ++k) DrawButton(&set, &buttons[k], enabled.buttons[k]);
    if (fromBoardInNetGame) DrawDecisionTimer(CurrentMaster == OwnMaster);
    PresentFrame(&CursorPictures, CursorFrame);
    // A network player who lets the decision time run out goes back to the board.
    if (fromBoardInNetGame && result < 0 && IsDecisionTimeUp()) result = SYSTEM_RESUME;
  }
  EndPress();
  FreePictureSet(&set);
  if (fromStartMenu) FreePictureSet(&backdrop);
  // Runs before the choice is carried out, so the new settings are in place when a game is saved,
  // loaded or restarted.
  ApplySystemMenuValues(values, speedAtEntry);
  return result;
}

void RunSystemMenu(int fromStartMenu) {
  switch (SystemMenuScreen(fromStartMenu)) {
    case SYSTEM_SAVE:
      // -1 means the menu was cancelled, and then nothing is written and no message appears.
      if (const int slot = SaveMenu(); slot != -1 && !WriteSaveFile(slot)) Tell(kSaveFailed);
      break;
    case SYSTEM_LOAD:
      if (const int slot = LoadMenu(fromStartMenu); slot != -1) LoadSlot(slot);
      break;
    case SYSTEM_RESTART:
      RestartStage();
      break;
    case SYSTEM_QUIT:
      Quit(fromStartMenu);
      break;
    // Resume has nothing to carry out: the settings were applied when the screen closed.
    default:
      break;
  }
  // The menus and popups have drawn over the screen below, so all of it must be drawn again.
  FullRedraw = 1;
}
