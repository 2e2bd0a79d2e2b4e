// The chat overlay every waiting loop and the board draw: the quick-phrase list and the chat lines,
// outlined so they read over any part of the board, with the top line aging out every 5 seconds.
#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "a_lib/a_font.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_standins.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kTextColour = 0x7FE0;
constexpr uint32_t kLineLifeMs = 5000;
constexpr uint32_t kPhraseListMs = 3000;

void OutlinedText(const char* text, int32_t x, int32_t y) {
  Writer.RedrawText(text, x - 1, y, 0);
  Writer.RedrawText(text, x + 1, y, 0);
  Writer.RedrawText(text, x, y - 1, 0);
  Writer.RedrawText(text, x, y + 1, 0);
  Writer.RedrawText(text, x, y, kTextColour);
}

}  // namespace

void UpdateNetChat() {
  if (!NetGameFlag) return;
  PollChatInput(0);
  DrawNetChat();
}

void DrawNetChat() {
  const uint32_t now = GameClock();
  const bool canDraw = BackSurface.width > 0 && GameFont(FONT_MING12).loaded;
  if (canDraw) Writer.SetFont(&GameFont(FONT_MING12));
  if (QuickPhraseListOpen) {
    for (int i = 0; i < 12 && canDraw; ++i) {
      char line[40], phrase[17];
      std::memcpy(phrase, QuickPhrases[i], 16);
      phrase[16] = 0;
      std::snprintf(line, sizeof line, "F%d :%s", i + 1, phrase);
      OutlinedText(line, 620, 46 + 18 * i);
    }
    if (plat::ticks() - QuickPhraseListTime > kPhraseListMs) {
      QuickPhraseListOpen = 0;
      AddDirtyRect(620, 46, 800, 262);
    }
  }
  ChatLine lines[CHAT_LINES];
  {
    std::lock_guard<std::mutex> g(ChatLogLock);
    int drawn = 0;
    for (const ChatLine& l : ChatLog) drawn += l.inUse ? 1 : 0;
    if (ChatLog[0].inUse && now - static_cast<uint32_t>(ChatLog[0].time) > kLineLifeMs) {
      std::memmove(&ChatLog[0], &ChatLog[1], sizeof(ChatLine) * (CHAT_LINES - 1));
      ChatLog[CHAT_LINES - 1].inUse = 0;
      if (ChatLog[0].inUse) ChatLog[0].time = static_cast<int32_t>(now);
      AddDirtyRect(20, 36, 400, 36 + 18 * drawn);
    }
    std::memcpy(lines, ChatLog, sizeof lines);
  }
  int k = 0;
  for (const ChatLine& l : lines) {
    if (!l.inUse) continue;
    char text[65];
    std::memcpy(text, l.text, 64);
    text[64] = 0;
    if (canDraw) OutlinedText(text, 20, 36 + 18 * k);
    ++k;
  }
}
