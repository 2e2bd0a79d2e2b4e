/*
 * Fills the board's BattleEntry table with the siege, level-up and duel functions, and leaves the
 * field war to its own installer.
 */
#include "battles/battle_links.h"

#include "battles/duel/duel_front.h"
#include "battles/field/field_war_screen.h"
#include "battles/screens/level_up.h"
#include "battles/siege/siege_entry.h"
#include "board/turn/battle_entries.h"

void InstallBattles() {
  BattleEntry.siege = siege::EnterSiege;
  BattleEntry.levelUp = LevelUpScreen;
  BattleEntry.duel = RunDuel;
  InstallFieldWarScreen();
}
