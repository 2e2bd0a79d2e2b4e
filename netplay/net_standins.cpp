#include "netplay/net_standins.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "foundation/game_clock.h"
#include "netplay/net_game.h"

ChatLine ChatLog[CHAT_LINES];
std::mutex ChatLogLock;
int32_t QuickPhraseListOpen = 0;
uint32_t QuickPhraseListTime = 0;
char QuickPhrases[12][16];

void AddChatLine(int32_t seat, const char* text, int32_t withName) {
  if (!text || !*text) return;
  char line[64];
  if (withName && seat >= 0 && seat < NET_SEATS) {
    char name[16];
    a_copy_cut(name, sizeof name, NetSeats[seat].name);
    char joined[160];
    std::snprintf(joined, sizeof joined, "<%s> %s", name, text);
    a_copy_cut(line, sizeof line, joined);
  } else {
    a_copy_cut(line, sizeof line, text);
  }
  std::lock_guard<std::mutex> g(ChatLogLock);
  int free = -1;
  for (int i = 0; i < CHAT_LINES && free < 0; ++i)
    if (!ChatLog[i].inUse) free = i;
  if (free < 0) {
    std::memmove(&ChatLog[0], &ChatLog[1], sizeof(ChatLine) * (CHAT_LINES - 1));
    free = CHAT_LINES - 1;
  }
  ChatLog[free].inUse = 1;
  std::memcpy(ChatLog[free].text, line, sizeof line);
  ChatLog[free].time = static_cast<int32_t>(GameClock());
  a_log("[chat] %s", line);
}

void PlayMethodSound(int32_t) {}
void FinishMethodUse(int32_t) {}
void ShowMethodFailure() {}
void PayMethodCost(int32_t, int32_t, int32_t, int32_t) {}
void MethodResultNoTarget() {}
void MethodResultAnyMaster() {}
void MethodResultRivalMaster() {}
void MethodResultOwnCity() {}
void MethodResultRivalCity() {}
void MethodResultGeneral() {}
void RedrawBoardFor(int32_t) {}

void ReportNetGameResult() {
  a_log("[net] game result: %d %d %d %d", NetGameScores[0], NetGameScores[1], NetGameScores[2], NetGameScores[3]);
}

int32_t LevelFromExperience(int32_t experience) {
  const int64_t e = experience < 0 ? 0 : experience;
  const int64_t root = static_cast<int64_t>(std::sqrt(static_cast<double>(200 * e + 2500)));
  return static_cast<int32_t>((root + 50) / 100);
}
