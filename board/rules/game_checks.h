// Checks of a running game's records that must hold between turns, and a one-line digest of each
// master's standing. Self-play runs call them once per game day; tests call them on built states.
#pragma once

#include <string>

// Empty when every rule holds, else the first broken rule in words (which record, which value).
std::string CheckGameInvariants();

// "day D: m cash soldiers cities fame; ..." over the seated masters, in seat order.
std::string GameDigestLine();
