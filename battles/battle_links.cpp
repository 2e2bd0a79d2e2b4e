#include "battles/battle_links.h"

#include "battles/duel/duel_front.h"
#include "battles/field/field_war_screen.h"
#include "battles/screens/level_up.h"
#include "board/turn/battle_standins.h"

void InstallBattles() {
  BattleEntry.levelUp = LevelUpScreen;
  BattleEntry.duel = RunDuel;
  InstallFieldWarScreen();
}
