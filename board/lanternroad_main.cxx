// The program lanternroad.
#include "board/program.h"

int main() { return LanternRoadMain(); }
