// The day step and the settlement every fifteenth day: countdowns, luck, healing, city growth,
// the automatic save, garrison experience, revenue, interest, the ranking of the seated masters and
// its full-screen panel; also the music track player, the venue screens' portrait list and the
// master-table messages of a network game.
#pragma once

#include <cstdint>

#include "board/game_state.h"
#include "foundation/picture_helpers.h"

// The ranking of the four seats (indexed by seat), rewritten by every ranking.
extern int32_t SeatRevenue[kSeatCount];
extern int32_t RankScore[kSeatCount];
extern int32_t RankedMaster[kSeatCount];  // network ranking only: the master counted, -1 none
extern int32_t RankCount;
extern int32_t RankOrder[kSeatCount];     // seats by score, best first; counted seats before the rest
extern int32_t RankPlace[kSeatCount];     // 0 first, 1 middle, 2 last
extern int32_t SeatReadyFlags[kSeatCount];

// Portraits of the venue screens, one set per general ("man\general" frames 2p and 2p + 1).
extern PictureSet ScreenPortraits[GENERAL_COUNT];
extern int32_t ScreenPortraitLoaded[GENERAL_COUNT];

// One day passes: countdowns, luck, healing, city growth, the settlement every fifteenth day and
// the automatic save outside a network game.
void AdvanceDay();
void ShowMonthRanking();
// The settlement's rules without its screen: garrison experience (with level-up screens), revenue,
// interest and the ranking with the leader's fame. The ranking screen follows in ShowMonthRanking.
void SettleMonth();
// Fills the ranking and returns the master of the best seat, -1 when no seat is counted. network:
// the network scores; noFame: no fame for the leader.
int32_t ComputeRanking(int32_t network, int32_t noFame);
void ComputeNetRanking();
// The four ranking columns into ScreenCopy ("interface\month" loaded in MonthPictures).
void DrawRankingPanel(int32_t network, int32_t showNames);
void ShowRankingTalk(int32_t k);
extern PictureSet MonthPictures;

void PlayMusicTrack(int32_t n, int32_t loop);
void LoadPortraitList(const int32_t list[GENERAL_COUNT]);
void FreePortraitList();

// Group 10 of the game messages, applied on the UI thread after the network layer checked the
// header: 1 when applied, 0 when refused (wrong size, a value out of range, or this machine's own).
int32_t HandleMasterTableMessage(const unsigned char* packet, int32_t size);
