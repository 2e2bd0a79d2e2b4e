// A headless run's prepared start: LR_START_SETUP names a text file whose lines change the game
// just set up as its board opens, after the start items a network game deals (every machine of a
// network game reads the same file at the same moment, so they stay alike). A system test uses it to bring a walk-by or a battle about at
// once. One command a line, numbers separated by blanks, `#` starts a comment:
//   soldiers M N    master M's soldiers
//   cash M N        master M's cash
//   hp M N          HP of every general of master M's party (weapon included)
//   clearcards M    master M holds no stratagem or war cards
//   warcard M K     master M is given war card K
//   city C M G S    city C becomes master M's, with G of his followers stationed there and S soldiers
//   walkto M C      master M walks to city C's cell before anything else in his first turn
//   first M         master M moves first
// A file that cannot be read, or has a line that does not parse or names what the game does not
// have, is refused whole (nothing applied, the reason logged and printed); a command that cannot be
// carried out (no room for a card, a city out of reach) stops the file there.
#pragma once

#include <string>

// Applies the file once per run (the first game whose board opens); 1 applied, 0 not set, -1 refused.
int ApplyStartSetup();
// The same on a text (for the tests): empty when applied, else the reason nothing was.
std::string ApplyStartSetupText(const std::string& text);
