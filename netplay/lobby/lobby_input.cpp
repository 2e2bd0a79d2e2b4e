/*
 * Turns buttons, cursor, wheel and keys into per-frame state, and runs the lobby's modal pieces on
 * it. Every modal loop repeats one frame: PollLobbyInput, the backdrop, its own drawing and hit
 * tests, then PresentFrame; without the poll it would keep acting on old button states. The text
 * edit borrows the chat line's entry field, and both it and the choice list finish with
 * ResetTextEntry, which empties that field and gives it back to the chat. LobbyLock guards only
 * the short accesses to the shared message box and is not held while a box waits for the player.
 */
#include "netplay/lobby/lobby_input.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "a_lib/a_util.h"
#include "board/text_fields.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_utils.h"
#include "platform/input.h"
#include "platform/window.h"

LobbyInputRecord LobbyInput;

namespace {

constexpr int32_t kChatLineBox[4] = {411, 535, 686, 548};
constexpr int32_t kChatLineMax = 40;
constexpr int32_t kEntryColour = 0x4210;
constexpr uint32_t kBlinkMs = 300;
constexpr int32_t kWhite = 0x7FFF;

// Frames of "csnet\CServer".
constexpr int32_t kOneButtonBox = 55, kOneButtonOk = 56, kWaitBox = 69;
constexpr int32_t kTwoButtonBox = 59, kTwoButtonOk = 60, kTwoButtonCancel = 63;

LobbyBackdrop Backdrop = nullptr;
LobbyConfirmProc ConfirmHook = nullptr;
uint32_t CaretClock = 0;
int32_t CaretShown = 1;

// 0 up, 1 held, 2 released this frame; `latch` (the left button's) is kept for the sound rule.
void StepButton(int key, int32_t& state, int32_t* latch) {
  if (plat::async_key_state(key)) {
    if (latch) {
      // The latch is still 0 on the first held frame, so that frame's sound plays; sounds go off
      // from the second. BoxButton relies on this, as it asks for its sound on every held frame.
      if (*latch) SetLobbySoundsEnabled(0);  // a held button sounds once
      *latch = 1;
    }
    state = 1;
    return;
  }
  // State 2 is reached only from 1 and lasts a single poll: with the button still up, the next
  // poll falls through to 0, so one click acts once.
  if (state == 1) {
    state = 2;
    if (latch) {
      *latch = 0;
      EndPress();
      SetLobbySoundsEnabled(1);
    }
    return;
  }
  state = 0;
}

void TakeOneMessage() {
  plat::Message m;
  // One message at most is taken per poll, so queued keys spread over later frames.
  if (!plat::peek_message(m, true) || m.kind == plat::MSG_QUIT) return;
  LobbyInputRecord& in = LobbyInput;
  switch (m.kind) {
    case plat::MSG_MOUSEWHEEL:
      // The wheel's turn is the high word of wparam: forward 120 gives -1, while backward -120
      // reads as 0xFF88 (65416) and gives 1.
      in.scroll = ((m.wparam >> 16) & 0xFFFF) == 120 ? -1 : 1;
      break;
    case plat::MSG_KEYUP:
      if (!in.keyFlag && !in.releaseSeen) in.releaseSeen = 1;
      break;
    case plat::MSG_KEYDOWN:
    case plat::MSG_SYSKEYDOWN:
      // Auto-repeat sends more key-downs with no key-up between them; asking for a release first
      // makes a held key count once.
      if (!in.keyFlag && in.releaseSeen) {
        in.keyFlag = 1;
        in.releaseSeen = 0;
      }
      break;
    default:
      break;
  }
  // Translation is what makes typed characters out of key-downs, so it also runs for keys that
  // raised no flag.
  plat::translate_message(m);
  plat::dispatch_message(m);
}

// The box's button under the cursor: its idle frame, hover + 1, held + 2 (with its sound). True when
// it was released over it this frame.
bool BoxButton(int32_t frame, int32_t heldSound) {
  A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, frame);
  if (!f) return false;
  const A_RECT box = *f->get_rect(0, 0);
  const bool over = MouseInRect(box.left, box.top, box.right - 1, box.bottom - 1);
  int32_t shown = frame;
  if (over && InputState.LeftButton == 1) {
    shown = frame + 2;
    PlayLobbySound(heldSound, 0);
  } else if (over) {
    shown = frame + 1;
  }
  if (A_PIC_FRAME* s = LobbyFrame(LobbyRes.server, shown)) s->draw_frame(&BackSurface, 0, 0);
  // Only the cursor's place at the release counts; the press may have begun elsewhere.
  return over && InputState.LeftButton == 2;
}

void DrawBoxLines(const char lines[][32], int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    char line[33];
    a_copy_cut(line, sizeof line, lines[i]);
    // Rows are 20 pixels apart, so the five lines the callers allow run from y 255 to y 335.
    DrawTextCentered(line, 415, 255 + 20 * i, kWhite, &BackSurface);
  }
}

// The box loop shared by both boxes: 1 OK, 0 cancel.
int RunBox(int32_t boxFrame, const char lines[][32], int32_t count, bool withCancel) {
  PlayLobbySound(48, 1);
  // The writer is shared, so the font in use before the box is put back once the loop ends.
  A_FONT* before = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_POP16));
  int result = -1;
  // Ends with the player's click, as every modal box of the game.
  while (result < 0) {
    PollLobbyInput();
    DrawLobbyBackdrop();
    if (A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, boxFrame)) f->draw_frame(&BackSurface, 0, 0);
    DrawBoxLines(lines, count);
    if (BoxButton(withCancel ? kTwoButtonOk : kOneButtonOk, 0)) result = 1;
    if (withCancel && BoxButton(kTwoButtonCancel, 2)) result = 0;
    FullRedraw = 1;
    PresentFrame(nullptr, 0);
  }
  Writer.SetFont(before);
  return result;
}

}  // namespace

void PollLobbyInput() {
  StepButton(plat::key::LButton, InputState.LeftButton, &LobbyInput.pressLatch);
  StepButton(plat::key::RButton, InputState.RightButton, nullptr);
  InputState.PrevCursorX = InputState.CursorX;
  InputState.PrevCursorY = InputState.CursorY;
  plat::cursor_pos(InputState.CursorX, InputState.CursorY);
  // Cleared before the next message is taken, so the flag lives from one poll to the next.
  // releaseSeen stays 0 until a key-up arrives.
  if (LobbyInput.keyFlag && !LobbyInput.releaseSeen) LobbyInput.keyFlag = LobbyInput.releaseSeen = 0;
  LobbyInput.scroll = 0;
  TakeOneMessage();
  LobbyKeysActive = LobbyInput.keyFlag;  // the lists' key scroll acts once per press
}

void DrawLobbyWaitBox(const char* text) {
  if (A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, kWaitBox)) f->draw_frame(&BackSurface, 0, 0);
  char line[64] = {};
  a_copy_cut(line, sizeof line, text);
  DrawTextCentered(line, 415, 274, kWhite, &BackSurface);
}

void ResetTextEntry() {
  TextEntryField& f = TextEntryFields[0];
  f.enabled = 1;
  f.maxLength = kChatLineMax;
  std::copy(std::begin(kChatLineBox), std::end(kChatLineBox), f.box);
  std::memset(f.text, 0, sizeof f.text);
  f.settings[0] = kEntryColour;
  f.settings[1] = 0;
  f.settings[2] = int32_t(kBlinkMs);
  f.settings[3] = 1;
  TextEntryFields[1].enabled = 0;
  ActiveTextField = 0;
  // The caret restarts in its shown phase, so it is visible as soon as the entry is active.
  CaretShown = 1;
  CaretClock = GameClock();
}

void SetLobbyBackdrop(LobbyBackdrop draw) { Backdrop = draw; }
LobbyBackdrop CurrentLobbyBackdrop() { return Backdrop; }

void DrawLobbyBackdrop() {
  if (Backdrop) Backdrop();
  else CopyPanelsToScreen();
}

void CopyPanelsToScreen() {
  for (int p = 0; p < kLobbyPanels; ++p) {
    const LobbyPanelPlace& at = kLobbyPanelPlaces[p];
    if (!LobbyRes.panels[p].pixels) continue;
    BackSurface.blit(at.x, at.y, &LobbyRes.panels[p], 0, 0, at.width, at.height);
  }
}

void ShowLobbyMessageBox() {
  LobbyMessageBoxData box;
  {
    // Working on a copy leaves the lock free while the player decides; reply handlers need it for
    // their whole update and would otherwise wait for the click.
    std::lock_guard<std::mutex> hold(LobbyLock);
    box = LobbyMessageBox;
  }
  RunBox(kOneButtonBox, box.lines, std::clamp(box.lineCount, 0, 5), false);
  std::lock_guard<std::mutex> hold(LobbyLock);
  LobbyMessageBox.open = 0;
}

int RunLobbyMessageBox(const int32_t* lines, int32_t count) {
  char texts[5][32] = {};
  count = std::clamp(count, 0, 5);
  for (int32_t i = 0; i < count; ++i) a_copy_cut(texts[i], sizeof texts[i], LobbyText(lines[i]));
  return RunLobbyMessageBoxLines(texts, count);
}

int RunLobbyMessageBoxLines(const char (*lines)[32], int32_t count) {
  // Hook and real box both get this zeroed copy, holding at most five lines; further lines are
  // dropped.
  char texts[5][32] = {};
  count = std::clamp(count, 0, 5);
  for (int32_t i = 0; i < count; ++i) a_copy_cut(texts[i], sizeof texts[i], lines[i]);
  if (ConfirmHook) return ConfirmHook(texts, count);
  return RunBox(kTwoButtonBox, texts, count, true);
}

void SetLobbyConfirmHook(LobbyConfirmProc hook) { ConfirmHook = hook; }

int RunLobbyChoiceList(char (*texts)[40], int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int downwards) {
  if (count < 1) return 0;
  // At least 1, because the row under the cursor is found by dividing by it.
  const int32_t rowH = std::max(1, y2 - y1);
  const int32_t rows = count - 1;
  // With y1 100, y2 116 and 4 texts there are 3 rows of 16 pixels: the list starts at 116
  // downwards, or at 100 - 48 = 52 upwards.
  const int32_t listTop = downwards ? y2 : y1 - rows * rowH;
  int32_t result = 0;
  bool releaseSeen = false;
  char current[40];
  std::memcpy(current, texts[0], sizeof current);
  current[39] = 0;
  for (;;) {
    PollLobbyInput();
    // The press that opened the list may still be held, so a press ends the loop only after a
    // frame without one.
    if (InputState.LeftButton != 1) releaseSeen = true;
    else if (releaseSeen) break;
    DrawLobbyBackdrop();
    BackSurface.fill_rect(x1, y1, x2 - x1, y2 - y1, kWhite);
    BackSurface.fill_rect(x1, listTop, x2 - x1, rows * rowH, kWhite);
    const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
    if (cx >= x1 && cx < x2 && cy >= listTop && cy < listTop + rows * rowH) {
      const int32_t row = (cy - listTop) / rowH;
      BackSurface.fill_rect(x1, listTop + row * rowH, x2 - x1, rowH, 31);
      // The choice follows the cursor and stays when it leaves the list, so a closing press
      // outside still returns the last row touched.
      std::memcpy(current, texts[row + 1], sizeof current);
      current[39] = 0;
      result = row + 1;
    }
    Writer.DrawTextOn(current, x1 + 2, y1 + 1, 0, &BackSurface);
    for (int32_t r = 0; r < rows; ++r) {
      char line[40];
      std::memcpy(line, texts[r + 1], sizeof line);
      line[39] = 0;
      Writer.DrawTextOn(line, x1 + 2, listTop + r * rowH + 1, 0, &BackSurface);
    }
    FullRedraw = 1;
    PresentFrame(nullptr, 0);
  }
  ResetTextEntry();
  return result;
}

int RunLobbyTextEdit(char* text, int32_t size, int32_t maximum, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t colour) {
  TextEntryField& f = TextEntryFields[0];
  f.enabled = 1;
  f.maxLength = std::clamp(maximum, 0, kTextFieldMax);
  f.box[0] = x1, f.box[1] = y1, f.box[2] = x2, f.box[3] = y2;
  std::memset(f.text, 0, sizeof f.text);
  // The extra byte is for the terminator: a maximum of 10 in a 32-byte field copies at most 11
  // bytes.
  a_copy_cut(f.text, std::min<int32_t>(size, f.maxLength + 1), text);
  f.settings[0] = kEntryColour;
  ActiveTextField = 0;
  int result = -1;
  while (result < 0) {
    PollLobbyInput();
    const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
    // Abandoning does not restore the old text: DrawTextEntry writes the entry into `text` on
    // every frame, this one included. A caller that needs the former value must keep its own copy.
    if (InputState.LeftButton == 1 && (cx < x1 || cx > x2 || cy < y1 || cy > y2)) result = 0;
    DrawLobbyBackdrop();
    BackSurface.fill_rect(x1, y1, x2 - x1, y2 - y1, uint32_t(colour));
    // Only the field's own bytes are cleared and written.
    if (DrawTextEntry(text, size, 1) && result < 0) result = 1;
    FullRedraw = 1;
    PresentFrame(nullptr, 0);
  }
  ResetTextEntry();
  return result;
}

int DrawTextEntry(char* out, int32_t outSize, int plain) {
  if (!TextEntryActive()) return 0;
  TextEntryField& f = TextEntryFields[ActiveTextField];
  if (GameClock() - CaretClock > kBlinkMs) {
    CaretShown = !CaretShown;
    CaretClock = GameClock();
  }
  char text[kTextFieldMax + 4];
  a_copy_cut(text, sizeof text, f.text);
  const int32_t keyedTab = LobbyInput.keyFlag && plat::key_down(plat::key::Tab);
  // Enter arrives as a CR inside the typed text; cutting there keeps it out of both the drawing
  // and the result.
  char* cr = std::strchr(text, '\r');
  if (cr) *cr = 0;
  char shown[kTextFieldMax + 4];
  if (plain) {
    std::memcpy(shown, text, sizeof shown);
  } else {
    const size_t n = std::strlen(text);
    std::memset(shown, '*', n);
    shown[n] = 0;
  }
  Writer.DrawText(shown, f.box[0], f.box[1], f.settings[0], 0);
  if (CaretShown) {
    // Each byte advances half a glyph, so a two-byte character takes a full one: with 16-pixel
    // glyphs, 5 bytes put the caret 40 pixels in.
    const int32_t half = std::max(1, Writer.GlyphSize() / 2);
    Writer.DrawText("_", f.box[0] + int32_t(std::strlen(shown)) * half, f.box[1], f.settings[0], 0);
  }
  AddDirtyRect(f.box[0], f.box[1], f.box[2], f.box[3]);
  // Copied out before a confirmed entry is emptied below. The caller must use `out` on the call
  // that returns 1, as the next call overwrites it.
  if (out && outSize > 0) {
    std::memset(out, 0, size_t(outSize));
    a_copy_cut(out, outSize, text);
  }
  // Pointing at the terminator keeps the whole text and sends Tab down the same path as a CR.
  if (!cr && keyedTab) cr = text + std::strlen(text);  // Tab confirms like Enter
  if (cr) {
    if (char* mark = std::strchr(f.text, '\r')) *mark = 0;
    // The latch lets one confirmation through; it is released by a call that finds neither CR nor
    // Tab.
    if (!LobbyInput.confirmLatch) {
      LobbyInput.confirmLatch = 1;
      f.text[0] = 0;
      return 1;
    }
    return 0;
  }
  LobbyInput.confirmLatch = 0;
  return 0;
}
