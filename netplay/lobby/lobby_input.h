// The lobby's input and its shared modal pieces: the per-frame poll with its one-press key flag, the
// one- and two-button boxes, the drop-down choice list, the in-place text edit and the drawing of
// the active text entry. All on the UI thread.
#pragma once

#include <cstdint>

// What the lobby's poll adds to the game's input record.
struct LobbyInputRecord {
  int16_t scroll = 0;          // -1 wheel forward, +1 backward, this frame only
  int32_t keyFlag = 0;         // 1 for the one frame after a key went down
  int32_t releaseSeen = 1;     // a key release was seen since the last key flag
  int32_t pressLatch = 0;      // the left button is held since an earlier frame
  int32_t confirmLatch = 0;    // DrawTextEntry reported a confirmed line while the CR is still seen
};
extern LobbyInputRecord LobbyInput;

// Once per frame of every lobby loop: buttons (0 up, 1 held, 2 released this frame) into InputState,
// the cursor, the key flag, one window message (wheel, keys, typed characters).
void PollLobbyInput();
// The chat line becomes the active text entry again: 40 bytes, empty, in its place.
void ResetTextEntry();

// How the loops draw the lobby behind a modal piece: the panels without their input (set by the
// frame loop and by the windows that stand over the panels; unset, the panel surfaces are copied as
// they are).
using LobbyBackdrop = void (*)();
void SetLobbyBackdrop(LobbyBackdrop draw);
LobbyBackdrop CurrentLobbyBackdrop();
void DrawLobbyBackdrop();
// The four panel surfaces to their places on the back buffer.
void CopyPanelsToScreen();

// A box with one line and no button, for a wait the player cannot end (the re-login after a game);
// drawn onto the back buffer.
void DrawLobbyWaitBox(const char* text);
// The open one-button box of LobbyMessageBox, until OK; then it is closed.
void ShowLobbyMessageBox();
// A two-button box of lobby text lines; 1 for OK, 0 for cancel.
int RunLobbyMessageBox(const int32_t* lines, int32_t count);
// The same with lines already written (texts and formatted lines alike).
int RunLobbyMessageBoxLines(const char (*lines)[32], int32_t count);
// Tests: the two-button boxes are answered by `hook` (given their lines) instead of the player.
using LobbyConfirmProc = int (*)(const char (*lines)[32], int32_t count);
void SetLobbyConfirmHook(LobbyConfirmProc hook);
// texts: count strings of 40 bytes, the first the current value shown in the rectangle. Returns
// the index of the last row the cursor was over (0 when none).
int RunLobbyChoiceList(char (*texts)[40], int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int downwards);
// Edits `text` (a field of `size` bytes holding at most `maximum`) in place; 1 when confirmed with
// Enter or Tab, 0 when a press outside the rectangle abandoned it.
int RunLobbyTextEdit(char* text, int32_t size, int32_t maximum, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t colour);
// Draws the active entry (one '*' per character unless plain) and copies its text into out (out
// cleared to outSize bytes first). 1 once for a line confirmed with Enter (or Tab).
int DrawTextEntry(char* out, int32_t outSize, int plain);
