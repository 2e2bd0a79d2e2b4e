// One-machine stand-ins for what the board loop, screen and chat call and the program does not
// have yet (see loop_standins.h). Each is replaced by its real version as that arrives.
#include "board/loop_standins.h"

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/standins.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

char QuickPhrases[12][16] = {};
int32_t NetResultCityTotal = 0;

// ---- Network game: none on one machine -------------------------------------------------------------

void ReportNetGameResult() {}

// ---- Computer player, stratagems and the board's screens ---------------------------------------

