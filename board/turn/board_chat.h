// The board chat of a network game (the log, the input field and the quick phrases) and three
// services other screens use on the board: the full board redraw, the timed redraw with the
// stratagem-target overlay and the name box of a stopped-on cell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board_redraw.h"

constexpr int kChatLineCount = 16;
constexpr int kChatTextSize = 64;
constexpr uint32_t kChatLineStayMs = 5000;

struct ChatLine {
  int32_t used;
  char text[kChatTextSize];
  int32_t time;  // GameClock when the line reached its slot
};
struct ChatLogRecord {
  ChatLine lines[kChatLineCount];  // line 0 is the oldest
};

// Adds a line ("<name> text" with withName, else the text), cut to the line's 64 bytes between
// characters; an empty text adds nothing. Safe from the network receive threads.
void AddChatLine(int seat, const char* text, int withName);
// A line as it arrived in a chat message: the text is taken only up to the end of the received
// bytes (a missing terminator is supplied there).
void AddReceivedChatLine(int seat, const void* payload, size_t size);
// Empties every line.
void ClearChatLog();
// A consistent copy of the log (for drawing and for tests).
ChatLogRecord CopyChatLog();
// Scrolls the top line away once it has stayed kChatLineStayMs.
void AgeChatLog();

// The chat input field's box and limits.
constexpr int32_t kChatFieldBox[4] = {24, 376, 300, 393};
constexpr int32_t kChatFieldMax = 32;
// Makes text field 0 the board chat's input (disabled, empty) and resets the chat clock.
void InitChatInput();
// The chat keys of one frame; drawField 1 draws the field straight into the back buffer, 0 into
// the active dirty rectangles with its box marked for presenting. A line is sent as a message of
// `messageType`: the board's chat, or a screen's own (the field war's battle chat).
void PollChatInput(int drawField, int32_t messageType = 101);
// The twelve quick phrases the panel offers (empty ones are skipped).
extern char QuickPhrases[12][16];
// The quick-phrase panel and the log's lines, and the log's ageing.
void DrawChatLines();

void ShowTileObjectName(int32_t cell);
