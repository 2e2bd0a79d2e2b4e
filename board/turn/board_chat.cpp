// The board chat of a network game and the board redraw services other screens call.
#include "board/turn/board_chat.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "board/text_fields.h"
#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/map_draw.h"
#include "board/map/map_pick.h"
#include "board/map/map_view.h"
#include "board/turn/board_screen.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

// Runs the chat of a network game, from typed line to drawn log, and redraws the board for other
// screens. InitChatInput must set up the field first; PollChatInput then turns a finished line or
// a function key into a message, which SendLine adds to the log here and sends out.
// AddReceivedChatLine brings the other players' lines into the same log, and DrawChatLines paints
// a copy of it and then ages it. The lock covers the log alone, not the field, the phrase panel or
// the key latch.
char QuickPhrases[12][16] = {};

namespace {

// Receive threads add lines while the UI thread draws and ages the log: one lock around all.
std::mutex ChatMutex;
ChatLogRecord Log;

uint32_t ChatClock = 0;       // when the input cursor last blinked
int32_t CursorShown = 0;
int32_t PhrasePanelOpen = 0;
// Taken from plat::ticks, while ChatClock is in GameClock time, so the two must not be compared.
uint32_t PhrasePanelShown = 0;
// Set once Escape, Tab or a function key has acted and cleared when none of them is held, so a key
// held over many polls acts once.
int32_t KeyLatch = 0;

constexpr int32_t kTextColour = 0x7FE0;
constexpr uint32_t kPhrasePanelMs = 3000;
constexpr uint32_t kCursorBlinkMs = 300;

int32_t Now() { return static_cast<int32_t>(GameClock()); }

// The name may fill its 16 bytes without a NUL, hence the bounded length. A seat outside 0 to 3
// gives an empty name, and the line then starts with "<>".
void FormatLine(char* out, int seat, const char* text, int withName) {
  char joined[256];
  if (withName) {
    const char* name = seat >= 0 && seat < 4 ? NetSeats[seat].name : "";
    std::snprintf(joined, sizeof joined, "<%.*s> %s", static_cast<int>(strnlen(name, 16)), name, text);
  } else {
    std::snprintf(joined, sizeof joined, "%s", text);
  }
  a_copy_cut(out, kChatTextSize, joined);
}

// Text in 0x7FE0 with a black outline one pixel around.
void OutlinedText(const char* text, int32_t x, int32_t y) {
  // The outline goes down first and the coloured text over it. The text itself lands at x + 1, so
  // a caller passing 19 gets it at 20.
  Writer.DrawText(text, x, y, 0, 1);
  Writer.DrawText(text, x + 2, y, 0, 1);
  Writer.DrawText(text, x + 1, y - 1, 0, 1);
  Writer.DrawText(text, x + 1, y + 1, 0, 1);
  Writer.DrawText(text, x + 1, y, kTextColour, 1);
}

// The first of F1..F12 held, or -1.
int HeldFunctionKey() {
  for (int i = 0; i < 12; ++i)
    if (plat::key_down(plat::key::F1 + i)) return i;
  return -1;
}

// The length is the number of bytes sent, not the length of the text: both callers pass the full
// size of a zero-filled buffer, and text must have that many bytes.
void SendLine(const char* text, int32_t length, int32_t type) {
  AddChatLine(OwnSeat, text, 1);
  SendNetMessage(type, text, length);
}

}  // namespace

void AddChatLine(int seat, const char* text, int withName) {
  if (!text || !*text) return;
  char line[kChatTextSize];
  FormatLine(line, seat, text, withName);
  int n = 0;
  {
    std::lock_guard<std::mutex> hold(ChatMutex);
    // Lines fill the slots from 0 without gaps, so the first unused slot is the end of the log.
    int slot = 0;
    while (slot < kChatLineCount && Log.lines[slot].used) ++slot;
    if (slot == kChatLineCount) {
      // The log is full, so the oldest line drops out. The line that becomes first starts its stay
      // anew, because AgeChatLog times only that one.
      std::memmove(&Log.lines[0], &Log.lines[1], sizeof(ChatLine) * (kChatLineCount - 1));
      Log.lines[0].time = Now();
      slot = kChatLineCount - 1;
    }
    ChatLine& l = Log.lines[slot];
    l.used = 1;
    std::memcpy(l.text, line, sizeof l.text);
    l.time = Now();
    n = slot + 1;
  }
  // Rows are 18 pixels high from y 36, so three lines mark the area down to 90.
  AddDirtyRect(20, 36, 400, 36 + 18 * n);
}

void AddReceivedChatLine(int seat, const void* payload, size_t size) {
  char text[kChatTextSize + 1] = {};
  // At most kChatTextSize bytes are taken into a zeroed buffer one byte longer, so the text ends
  // in a NUL even if the payload has none. A null payload leaves it empty, and AddChatLine then
  // drops it.
  const size_t n = size < static_cast<size_t>(kChatTextSize) ? size : static_cast<size_t>(kChatTextSize);
  if (payload) std::memcpy(text, payload, n);
  char cut[kChatTextSize];
  a_copy_cut(cut, sizeof cut, text);  // never a lone lead byte at the end
  AddChatLine(seat, cut, 1);
}

void ClearChatLog() {
  std::lock_guard<std::mutex> hold(ChatMutex);
  std::memset(&Log, 0, sizeof Log);
}

// Returns a copy made under the lock, so the caller can draw at leisure without holding up the
// receive threads.
ChatLogRecord CopyChatLog() {
  std::lock_guard<std::mutex> hold(ChatMutex);
  return Log;
}

// Removes at most one line a call. Because the next line's time is restarted as it moves up, old
// lines go one after another: three of them take three full stays to clear.
void AgeChatLog() {
  std::lock_guard<std::mutex> hold(ChatMutex);
  if (!Log.lines[0].used || static_cast<uint32_t>(Now() - Log.lines[0].time) <= kChatLineStayMs) return;
  std::memmove(&Log.lines[0], &Log.lines[1], sizeof(ChatLine) * (kChatLineCount - 1));
  std::memset(&Log.lines[kChatLineCount - 1], 0, sizeof(ChatLine));
  if (Log.lines[0].used) Log.lines[0].time = Now();
}

// ---- Input ----------------------------------------------------------------------------------------

void InitChatInput() {
  // Field 0 is the chat's. It is the active field but starts disabled, so typed characters are
  // ignored until PollChatInput sees Enter.
  TextEntryField& f = TextEntryFields[0];
  f.enabled = 0;
  f.text[0] = 0;
  f.maxLength = kChatFieldMax;
  for (int i = 0; i < 4; ++i) f.box[i] = kChatFieldBox[i];
  f.settings[0] = kTextColour;
  f.settings[1] = 0;
  f.settings[2] = 300;
  f.settings[3] = 1;
  // With field 1 disabled, a typed Tab cannot move the active field away from the chat.
  TextEntryFields[1].enabled = 0;
  ActiveTextField = 0;
  ChatClock = GameClock();
  CursorShown = 0;
  PhrasePanelOpen = 0;
  KeyLatch = 0;
  ClearChatLog();
}

void PollChatInput(int drawField, int32_t messageType) {
  TextEntryField& f = TextEntryFields[0];
  if (!f.enabled) {
    if (plat::key_down(plat::key::Return)) f.enabled = 1;
    return;
  }
  // The field and its blinking cursor.
  if (GameClock() - ChatClock > kCursorBlinkMs) {
    CursorShown = !CursorShown;
    ChatClock = GameClock();
  }
  Writer.SetFont(&GameFont(FONT_FIX16));
  const int32_t x = f.box[0], y = f.box[1];
  // The cursor advances 8 pixels a byte, so five bytes put it at x + 40.
  const int32_t len = static_cast<int32_t>(strnlen(f.text, kChatFieldMax + 2));
  char shown[kTextFieldMax + 4];
  a_copy_cut(shown, sizeof shown, f.text);
  // The CR is cut from the shown copy only; f.text keeps it for the sending step at the end.
  if (char* cr = std::strchr(shown, '\r')) *cr = 0;
  if (drawField) {
    Writer.DrawText(shown, x, y, kTextColour, 0);
    if (CursorShown) Writer.DrawText("_", x + 8 * len, y, kTextColour, 0);
  } else {
    Writer.RedrawText(shown, x, y, kTextColour);
    if (CursorShown) Writer.RedrawText("_", x + 8 * len, y, kTextColour);
    AddDirtyRect(f.box[0], f.box[1], f.box[2], f.box[3]);
  }

  // Escape closes the field but keeps its text. Polling then returns at the top, so the latch is
  // released only after Enter has opened the field again.
  if (plat::key_down(plat::key::Escape) && !KeyLatch) {
    f.enabled = 0;
    KeyLatch = 1;
  } else if (plat::key_down(plat::key::Tab) && !KeyLatch) {
    PhrasePanelOpen = !PhrasePanelOpen;
    AddDirtyRect(620, 46, 800, 262);
    PhrasePanelShown = plat::ticks();
    KeyLatch = 1;
  } else {
    const int k = HeldFunctionKey();
    if (k >= 0 && !KeyLatch) {
      char phrase[24] = {};
      // A phrase may fill all 16 bytes without a NUL, so it goes through a larger zeroed buffer.
      // Sending one discards the half-typed line; an empty phrase sends nothing and leaves that
      // line alone.
      std::memcpy(phrase, QuickPhrases[k], 16);
      phrase[16] = 0;
      if (phrase[0]) {
        SendLine(phrase, sizeof phrase, messageType);
        f.text[0] = 0;
      }
      KeyLatch = 1;
    } else if (k < 0 && !plat::key_down(plat::key::Escape) && !plat::key_down(plat::key::Tab)) {
      KeyLatch = 0;
    }
  }
  // Enter appends a CR; a line of at least one character before it is sent.
  const int32_t n = static_cast<int32_t>(strnlen(f.text, sizeof f.text - 1));
  if (n >= 2 && f.text[n - 1] == '\r') {
    f.text[n - 1] = 0;
    char buffer[kChatTextSize] = {};
    a_copy_cut(buffer, sizeof buffer, f.text);
    SendLine(buffer, sizeof buffer, messageType);
    f.text[0] = 0;
  } else if (n == 1 && f.text[0] == '\r') {
    f.text[0] = 0;
  }
}

void DrawChatLines() {
  Writer.SetFont(&GameFont(FONT_FIX16));
  if (PhrasePanelOpen) {
    for (int i = 0; i < 12; ++i) {
      char phrase[17] = {};
      std::memcpy(phrase, QuickPhrases[i], 16);
      char line[40];
      std::snprintf(line, sizeof line, "F%d :%s", i + 1, phrase);
      OutlinedText(line, 619, 46 + 18 * i);
    }
    AddDirtyRect(618, 44, 800, 46 + 18 * 12 + 2);
    // Checked after drawing, so the panel still appears in the frame in which its time runs out.
    if (plat::ticks() - PhrasePanelShown > kPhrasePanelMs) {
      PhrasePanelOpen = 0;
      AddDirtyRect(618, 44, 800, 46 + 18 * 12 + 2);
    }
  }
  const ChatLogRecord log = CopyChatLog();
  int lines = 0;
  for (int k = 0; k < kChatLineCount; ++k) {
    if (!log.lines[k].used) continue;
    char text[kChatTextSize];
    a_copy_cut(text, sizeof text, log.lines[k].text);
    OutlinedText(text, 19, 36 + 18 * k);
    lines = k + 1;
  }
  if (lines) AddDirtyRect(18, 34, 400, 36 + 18 * lines + 2);
  AgeChatLog();
}

// ---- Board redraw -------------------------------------------------------------------------------

void RedrawBoardScreen() {
  if (PanelRedrawFlag) {
    DrawBoardPanel();
    PanelRedrawFlag = 0;
  }
  // Targets are drawn only while a pick is under way, which takes both phase 4 and a mode other
  // than -1.
  if (TurnPhase == 4 && MethodPickMode != -1)
    DrawBoardMapTargets(BoardMap.cameraCell);
  else
    DrawBoardMap(BoardMap.cameraCell);
  DrawBoardChrome(0);
}

// Holds the caller while the board stays live for PopupDelay, or a quarter of it in a network
// game: 2000 becomes 500, and a negative delay counts as 0. TurnPhase stays 4 and CursorVisible 0
// afterwards, so a caller needing other values must set them. MethodPickMode is reset only after
// the loop, so that the targets show during it.
void RedrawBoardFor() {
  TurnPhase = 4;
  FullRedraw = 1;
  CursorVisible = 0;
  const uint32_t delay = PopupDelay > 0 ? static_cast<uint32_t>(PopupDelay) : 0u;
  const uint32_t limit = NetGameFlag ? delay / 4 : delay;
  const uint32_t start = GameClock();
  while (GameClock() - start <= limit) {
    PollInput();
    RedrawBoardScreen();
    UpdateNetChat();
    PresentFrame(&CursorPictures, CursorFrame);
  }
  FullRedraw = 1;
  MethodPickMode = -1;
}

void ShowTileObjectName(int32_t cell) {
  if (!CellStates || !BoardCellInMap(cell)) return;
  const int32_t kind = CellStates[cell].kind;
  if (kind == kCellPlain) return;
  // Names are fixed fields that need not be terminated: copy within the field first.
  char field[STR_INI_SIZE + 1] = {};
  if (kind >= kCellCityBase && kind < kCellCityBase + CITY_COUNT) {
    const char* name = CityRecords[kind - kCellCityBase].name;
    std::memcpy(field, name, strnlen(name, sizeof CityRecords[0].name));
  } else if (kind >= 0 && kind + 2 < STR_INI_COUNT) {
    // Names of the non-city kinds start at row 2 of the table, so kind 0 reads row 2 and kind 9
    // row 11.
    std::memcpy(field, StrIniTable[kind + 2], strnlen(StrIniTable[kind + 2], STR_INI_SIZE));
  } else {
    return;
  }
  char text[STR_INI_SIZE + 1];
  a_copy_cut(text, sizeof text, field);
  if (!text[0]) return;  // nothing to name
  BuildMessageLine(&PopupMessage, text);
  PopupStyle = MessageStyle;
  ShowMessagePopup(0, 0);
}
