// What the horse race asks of its screens when it is shown (ShowBattles = 1). The race model
// (horse_race.h) calls these at fixed points; each reads HorseRaceState and draws, and only
// HumanBetTurn decides anything. None of them is called in a silent race.
#pragma once

#include <cstdint>

#include "venues/minigames/horse_race.h"

// Loads the race's pictures and talk (after the set-up, before the first turn); FreeHorseRaceScreens
// releases them at the end of the race.
void OpenHorseRaceScreens(HorseRaceState& r);
void FreeHorseRaceScreens();
// The local human's turn on the betting table: a card dropped on a horse row (a play the rules allow,
// CanPlayRaceCard and CanPickUpRaceCard), the pass button, or the network countdown running out
// (a pass). The hand may be reordered on screen; the model takes the card out of the returned slot.
RacePlay HumanBetTurn(HorseRaceState& r, int32_t seat);
// One frame of the betting table while another machine's play is awaited (draw and present).
void DrawBettingFrame(HorseRaceState& r);
// After every play (the model has applied it; r.lastPlaySeat and r.lastPlay name it): the seat's
// bubble and sound for PopupDelay ms while the table is redrawn; the turn marker moves on.
void ShowRacePlay(HorseRaceState& r, int32_t seat, const RacePlay& play);
// The race field: the six-second countdown (the horses stand), then one frame per call while the
// race runs. RaceFieldFrame draws the positions and the actions revealed up to r.ticks.
void ShowRaceCountdown(HorseRaceState& r);
void RaceFieldFrame(HorseRaceState& r);
// The prize page (3,000 ms) and the settlement page (3,000 ms and the seats' bubbles).
void ShowRacePrize(HorseRaceState& r);
void ShowRaceSettlement(HorseRaceState& r);
