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

// Group 11, handed over by the network layer (which has relayed it): checks and queues; the UI thread applies the queue in
// ApplyBoardMessages (the board loop calls it every frame). Packets that fail a check are dropped
// with a log line. Returns 1 when queued.
int HandleBoardMessage(const void* packet, size_t size);
void ApplyBoardMessages();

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
