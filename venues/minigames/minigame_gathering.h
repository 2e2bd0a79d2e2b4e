// The gathering for the two mini-games (the gamble house's dice gamble and the race field's horse
// race): the visitor and then every other master in seat order are asked to play for a fee of
// 5000, free seats take house characters, the game runs, and each player's money moves by what he
// won or lost. Every machine of a network game walks the same seats over the same data; a human's
// answer reaches the others as message 105.
#pragma once

#include <cstdint>

constexpr int32_t kMiniGameFee = 5000;
constexpr int32_t kMiniGameSeats = 4;

struct GatheredSeats {
  int32_t participant[kMiniGameSeats] = {-1, -1, -1, -1};  // master, or house character 7-9
  int32_t stake[kMiniGameSeats] = {};
  int32_t kind[kMiniGameSeats] = {};  // controller: 0 local, 1 remote, 2 computer, 3 automatic
  // The seat holds a house character. Kept apart from the number because story stages seat
  // masters 7 and above, who must still pay and be paid.
  uint8_t house[kMiniGameSeats] = {};
};

// Asks one master whether he plays (`visitor` 1 for the visitor). 1 joins, 0 not, -1 the visitor's
// player dropped while his answer was awaited (the visit ends).
int AskMiniGamePlayer(int32_t master, int visitor);
// Asks the visitor, then the others in seat order, and fills the free seats with house
// characters. 0 when the visitor does not play (nothing else happens).
int GatherMiniGameSeats(GatheredSeats& g);
// 1 when any gathered master is played by a human (local, remote or on automatic play).
int MiniGameShown(const GatheredSeats& g);
// Each gathered master's cash moves by his final stake minus the fee.
void SettleMiniGame(const GatheredSeats& g);
// Whose result is told: the dice gamble's local master when he played, else the visitor; the
// horse race's first local human in seat order, else the visitor.
int32_t DiceReportedMaster(const GatheredSeats& g);
int32_t RaceReportedMaster(const GatheredSeats& g);
// The result popup (won, lost, even lines of "msg\ai.msg") with the win or loss sound.
void ReportMiniGame(const GatheredSeats& g, int32_t master, const int32_t lines[3]);

void GatherDiceGamblePlayers();
void GatherHorseRacePlayers();

// Gatherings run since the program started in which the visitor played (self-play counts).
int32_t MiniGameGatherings(int dice);
