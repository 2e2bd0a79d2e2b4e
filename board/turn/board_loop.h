// The board loop: one game from its first turn to its end on this machine, the turn start, the
// computer's turn entry, the stage end, and the network handler of the board's message group.
#pragma once

#include <cstddef>
#include <cstdint>

void BoardLoop();
void BoardLoopInit();
void BoardTurnStart();
void AiTurn();
void CheckStageEnd();
void StageEnd();
void ClearObjectHighlights();
// The stage after a won story stage (its "NextSNo" key); -1 when the story ends there, also when
// the key is missing or unreadable.
int32_t NextStoryStage(int32_t stage);

// The whole board state of group 11 (1100), taken through the network layer's one entry: the layer
// checks its shape (seats, record indices), BoardStateFits the board's own rules for the masters it
// carries (facings, names, cells on this board; 1 when they hold), and the layer's queue hands it
// to ApplyBoardState on the UI thread.
int BoardStateFits(const char* payload, int32_t size);
void ApplyBoardState(int32_t seat, const char* payload, int32_t size);

// Counters and settings for headless runs: the turns started in this loop run, and (when above 0)
// the number of turns after which the game ends by itself (LR_TURN_LIMIT; LR_COMPUTER_SEATS=1
// puts every seated master under computer control when the board opens, the local player's on
// automatic play; in a network game each copy puts only its own player on automatic play).
extern int32_t BoardTurnsPlayed;
extern int32_t BoardTurnLimit;
// Every seated master plays by himself: a local player's master on automatic play, so the game
// keeps its human side (a game of computers only is lost at once), the rest as computers (in a
// network game a remote player stays a remote human: his own machine decides for him).
void PutSeatsOnComputer();

// The popup services a game gives: the board under a popup, the network chat, link and decision
// timer. The board loop adds its own while it runs; the network layer installs these at start-up.
void InstallGamePopupLinks();
