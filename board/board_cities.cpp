// The city sites the map reads, from the stage's city tables.
#include "board/board_map.h"

// Stand-in until the city tables are linked in: no stage defines cities.
int GetBoardCitySite(int city, BoardCitySite* out) {
  (void)city;
  (void)out;
  return 0;
}
