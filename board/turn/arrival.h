// Arrival at a cell: what stopping there means, in a fixed order (building events, a road gate, the
// cell's name, a normal event, an own or unowned city, the walk-by at a rival's city, a venue),
// with the sync points that keep the machines of a network game together.
#pragma once

#include <cstdint>

constexpr int32_t kCityVisitMessage = 104;
// Battle entries at one walk-by that may ask for the walk-by again before the passer simply pays.
constexpr int kWalkByRounds = 8;

void ArriveAtCell();
void ArriveAtOwnCity(int master, int city);
