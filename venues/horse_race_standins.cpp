// One-machine stand-ins for the horse race's screens until they exist: nothing is drawn, and the
// local human's turn is played by the computer's rule so that a race always goes on.
#include "venues/horse_race_screens.h"

void OpenHorseRaceScreens(HorseRaceState&) {}
void FreeHorseRaceScreens() {}
RacePlay HumanBetTurn(HorseRaceState& r, int32_t seat) { return ChooseRacePlayAi(r, seat); }
void DrawBettingFrame(HorseRaceState&) {}
void ShowRacePlay(HorseRaceState&, int32_t, const RacePlay&) {}
void ShowRaceCountdown(HorseRaceState&) {}
void RaceFieldFrame(HorseRaceState&) {}
void ShowRacePrize(HorseRaceState&) {}
void ShowRaceSettlement(HorseRaceState&) {}
