// The lobby's chat panel (560 x 220 at (270, 380)): the last chat lines coloured by their kind, the
// chat line (the game's text entry 0), the addressee and kind lists, the phrase list, and the
// twelve quick phrases on F1-F12. Lines sent go out as chat posts; a line to friends goes once to
// each friend, posted from a worker thread so the screen never waits on the chat server.
#pragma once

#include <cstdint>

#include "netplay/lobby/lobby_wire.h"

// The chat kind of the next line sent (LobbyChatKind, lobby_state.h): 0, 1 (friends), 2 public kinds,
// 3 private to the addressee. Under LobbyLock, with LobbyChatAddressee.
constexpr uint8_t CHAT_KIND_FRIENDS = 1, CHAT_KIND_PRIVATE = 3;

// Redraws the lines when they are dirty (with input), copies the panel and its arrows to the
// screen and, with input, takes the frame's mouse and keys and the chat line.
void PresentLobbyChatPanel(int withInput);
void DrawLobbyChatFrame();
// The colour of a line of a kind.
int32_t ChatLineColour(uint8_t kind);
// Shows the line and posts it (nothing for an empty text): kinds 0 and 2 once, kind 1 once to each
// friend (from the worker), kind 3 to the addressee. The text is cut to 40 bytes at a character
// boundary.
void SendChatLine(const char* text);
// F1-F12 down while the key flag is up: the quick phrases sent, once per press.
void SendQuickPhrases();
// Waits for the friends' posts under way and drops the ones not yet started (leaving the lobby).
void StopChatPoster();
// Tests: posts go to `hook` instead of the chat server (null restores the server).
using ChatPostProc = int (*)(const ChatPost& post);
void SetChatPostHook(ChatPostProc hook);
// Tests: waits until the worker has posted everything queued (at most timeoutMs); 1 when done.
int WaitChatPoster(int32_t timeoutMs);
