// The program lanternroad: the battles join the board's table before the game starts.
#include "battles/battle_links.h"
#include "board/program.h"

int main() {
  InstallBattles();
  return LanternRoadMain();
}
