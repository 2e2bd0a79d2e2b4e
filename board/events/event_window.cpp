// The event window shared by the normal and the personal events.
#include "board/events/event_window.h"

#include <cstdio>

#include "board/board_globals.h"
#include "board/board_redraw.h"
#include "a_lib/a_pic.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"

// Puts an event's pictures and message over the board, either until a click or time limit or for a
// single frame. Both entry points build an EventWindow, whose constructor renders PopupMessage
// once onto a surface of its own. The message must therefore be complete before the call, and
// later changes to PopupMessage don't reach an open window.
int32_t EventWindowsShown = 0;
EventTally EventsSeen = {};

std::string EventTallyLine() {
  char line[96];
  std::snprintf(line, sizeof line, "events normal %d personal %d pass %d gates %d\n", EventsSeen.normal,
                EventsSeen.personal, EventsSeen.passBonus, EventsSeen.gatesOpened);
  return line;
}

namespace {

constexpr const char* kEventPictures = "event\\eventpic";
constexpr int32_t kTextPerLine = 40, kTextLineHeight = 20, kTextLeft = 12, kTextTop = 11;

// The pictures and the text panel of one window; freed when it closes.
struct EventWindow {
  PictureSet window;
  PictureSet picture;
  A_SURFACE text;

  EventWindow(const char* windowSet, int32_t pictureFrame) {
    LoadPictureSet(&window, windowSet, -1, 0);
    // A negative frame means no event picture; the destructor frees only the sets that hold
    // frames.
    if (pictureFrame >= 0) LoadPictureSet(&picture, kEventPictures, pictureFrame, 1);
    // The panel is frame 1 with the message on it, wrapped every 40 bytes.
    const A_PIC_FRAME* panel = SetFrame(&window, 1);
    // Without a panel frame the text gets a plain 352 by 96 surface, so the message can still be
    // drawn.
    CreateSurface(&text, panel ? panel->width : 352, panel ? panel->height : 96);
    if (panel) panel->draw_frame(&text, 0, 0);
    Writer.DrawMessageLineWrappedOn(&PopupMessage, kTextLeft, kTextTop, &EventStyle, kTextPerLine, kTextLineHeight,
                                    &text);
  }
  ~EventWindow() {
    FreeSurface(&text);
    if (picture.frames) FreePictureSet(&picture);
    if (window.frames) FreePictureSet(&window);
  }
  void Draw() {
    RedrawBoardScreen();
    UpdateNetChat();
    RedrawFrame(&picture, 0, kEventPictureX, kEventPictureY);
    RedrawFrame(&window, 0, kEventWindowX, kEventWindowY);
    RedrawSurface(&text, kEventTextX, kEventTextY);
  }
};

}  // namespace

void ShowEventWindow(const char* windowSet, int32_t picture, uint32_t t0) {
  EventWindow w(windowSet, picture);
  ++EventWindowsShown;
  ResetInput();
  FullRedraw = 1;
  CursorVisible = 0;
  // A delay of 1500 gives 3000 ms; a zero or negative delay gives 0 instead of a huge unsigned
  // limit.
  const uint32_t limit = 2u * static_cast<uint32_t>(PopupDelay > 0 ? PopupDelay : 0);
  for (;;) {
    PollInput();
    if (InputState.LeftButton == 2) break;
    w.Draw();
    PresentFrame(&CursorPictures, CursorFrame);
    // Counted from the caller's t0, so time already spent before the window opened shortens it.
    // The test follows the drawing, so without a click at least one frame is presented.
    if (GameClock() - t0 > limit) break;
  }
  CursorVisible = 1;
  ResetInput();
  FullRedraw = 1;
}

void DrawEventWindowOnce(const char* windowSet, int32_t picture) {
  EventWindow w(windowSet, picture);
  FullRedraw = 1;
  w.Draw();
  PresentFrame(&CursorPictures, CursorFrame);
}
