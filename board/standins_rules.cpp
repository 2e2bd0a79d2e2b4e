#include "board/standins_rules.h"

#include "board/game_state.h"
#include "foundation/record_tables.h"

void LevelUpScreen(int32_t general) {
  if (!IsGeneralIndex(general)) return;
  const int32_t* gain = LevelGainTable[general];
  Generals.AddMaxHp(general, gain[0]);
  Generals.AddForce(general, gain[1]);
  Generals.AddIntelligence(general, gain[2]);
  for (int k = 0; k < 3; ++k) Generals.AddTroopSkill(general, gain[3 + k], k);
}

