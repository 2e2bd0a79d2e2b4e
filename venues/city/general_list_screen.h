// The list-and-drag screens: the garrison screen of the city screen and the hotel's party screen.
// One screen component draws the list and carries a general in hand; general_drag.h has the rules.
#pragma once

#include <cstdint>

// The hotel's party screen: returns the next hotel state (-1 leave the hotel, 0 the menu, 1 the hire
// screen). hired: a general was hired this visit (the hire button then does not respond). Sets
// *leave on time up.
int RunPartyScreen(int hired, int* leave);
