// A prepared start for headless test games (LR_START_SETUP names a text file): every machine of a
// game reads the same file when its board opens, after the start items were dealt, and applies it
// alike, so a test meets a walk-by, a city or a card hand on the first turn instead of by chance.
//
// One command a line ('#' starts a comment):
//   walkby ATTACKER OWNER GENERALS SOLDIERS
//       the city ATTACKER reaches in the fewest steps becomes OWNER's, garrisoned with GENERALS of
//       OWNER's reserve generals (at least one) and SOLDIERS soldiers, and ATTACKER's first move is a
//       forced walk onto it
//   party MASTER COUNT    MASTER's party takes up to COUNT of his reserve generals
//   cards MASTER CARD...  MASTER's battle cards are these war-card numbers (at most ten)
//   methods MASTER CARD...  MASTER's board cards are these (none: an empty hand)
//   soldiers MASTER N     MASTER's soldiers
//   first MASTER          MASTER moves first (a game on one machine; a network game's first mover
//                         is its first member's)
// A line that does not parse or names what does not exist is logged and skipped.
#pragma once

#include <cstdint>
#include <string>

// Applies the file LR_START_SETUP names (nothing when unset); returns the lines applied.
int ApplyStartSetup();
// Applies set-up text; `source` names it in the log. Returns the lines applied.
int ApplyStartSetupText(const std::string& text, const char* source);
