// Stand-in for the horse race until it is in the program: nobody wins or loses.
#include "venues/race_standin.h"

#include "board/standins.h"

void RunHorseRace(int32_t visitor, int32_t*, int32_t*, int32_t*) { NoteStandinCall("RunHorseRace", visitor); }
