/*
 * Stands in for duels, field wars and sieges without fighting any. Each entry adds its name and
 * arguments to a shared log, then returns the front of a shared queue of answers, or 1 when the
 * queue is empty. Since the three draw on the same queue, answers must be queued in the order the
 * calls will come, whichever entry makes them.
 */
#include "board/standins.h"
#include "board/computer/computer_player.h"
#include "board/turn/walk_by.h"

#include <cstdio>
#include <cstdlib>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_draw.h"
#include "board/map/map_objects.h"
#include "board/map/map_view.h"
#include "board/screens/screens.h"
#include "board/standins_rules.h"
#include "board/screens/system_menu.h"
#include "board/turn/walk.h"
#include "board/rules/walk_rules.h"
#include "foundation/record_tables.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "platform/input.h"

std::vector<std::string> StandinCallLog;
std::vector<int> StandinAnswers;

void NoteStandinCall(const char* name, int a, int b) {
  std::string line = name;
  // -1 marks an argument as left out, but a first argument of -1 is still written when the second
  // is given, so the second keeps its position: (-1, 5) logs "-1 5", (3, -1) logs "3".
  if (a != -1 || b != -1) line += " " + std::to_string(a);
  if (b != -1) line += " " + std::to_string(b);
  StandinCallLog.push_back(line);
}


// ---- Not in the program yet: nothing to do -----------------------------------------------------

void ShowNetGameEnd() {}

// ---- The turn, the dice, the walk and the arrival: parts not yet in the program ----------------



namespace {

int NextAnswer(int otherwise) {
  // An answer is used up by the call that takes it; the fallback leaves the queue alone.
  if (StandinAnswers.empty()) return otherwise;
  const int a = StandinAnswers.front();
  StandinAnswers.erase(StandinAnswers.begin());
  return a;
}

}  // namespace

int RunDuel(int master, int city) {
  NoteStandinCall("RunDuel", master, city);
  return NextAnswer(1);
}
int FieldWarEntry(int master, int city) {
  NoteStandinCall("FieldWarEntry", master, city);
  return NextAnswer(1);
}
int EnterSiege(int master, int city) {
  NoteStandinCall("EnterSiege", master, city);
  return NextAnswer(1);
}


// The battle records, until the battles are in the program.
