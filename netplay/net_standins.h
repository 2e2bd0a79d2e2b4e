// Services of the board engine that the network layer calls and that the program does not have
// yet. Each does what the layer's tests and a game on these machines need of it and no more; the
// board's own versions replace them as they arrive.
#pragma once

#include <cstdint>
#include <mutex>

#include "board/dice.h"
#include "board/standins.h"

// The board's chat log: 16 lines of {in use, text, time the line was added or became the first}.
struct ChatLine {
  int32_t inUse;
  char text[64];
  int32_t time;
};
static_assert(sizeof(ChatLine) == 72);
constexpr int CHAT_LINES = 16;
extern ChatLine ChatLog[CHAT_LINES];
// One lock around every add, scroll and the copy taken for drawing.
extern std::mutex ChatLogLock;
// Appends "<name> text" (withName 1) or the text alone; ignores an empty text; scrolls when full.
void AddChatLine(int32_t seat, const char* text, int32_t withName);
// The quick-phrase list: open flag and the tick count when it opened; the 12 phrases.
extern int32_t QuickPhraseListOpen;
extern uint32_t QuickPhraseListTime;
extern char QuickPhrases[12][16];

// Steps of a stratagem's use.
void PlayMethodSound(int32_t card);
void FinishMethodUse(int32_t targetMaster);
void ShowMethodFailure();
void PayMethodCost(int32_t card, int32_t userGeneral, int32_t target, int32_t flag);
void MethodResultNoTarget();
void MethodResultAnyMaster();
void MethodResultRivalMaster();
void MethodResultOwnCity();
void MethodResultRivalCity();
void MethodResultGeneral();
void RedrawBoardFor(int32_t cell);

// The result report of a network game (its end screen's part): fills the result record.
void ReportNetGameResult();

// Level of an account's experience: (floor(sqrt(200 x experience + 2500)) + 50) div 100.
int32_t LevelFromExperience(int32_t experience);
