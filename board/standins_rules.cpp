#include "board/standins_rules.h"

#include "board/game_state.h"
#include "foundation/record_tables.h"


