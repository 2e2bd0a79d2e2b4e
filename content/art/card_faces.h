// The stratagem and war cards' faces: each card its own emblem, so a hand of cards reads at a glance
// on every screen that shows one (the board's card bar, the battles, the card store, the lobby).
#pragma once

#include <string>

#include "content/art/canvas.h"

namespace art {

// Card `card` of group 0 (board cards, blue ground) or 1 (war cards, red ground): a picture of what
// it does, 35 x 33 at scale 1.
Canvas CardFace(int group, int card, float scale = 1.0f);
// The same face with the card's name written over it (one line, or two for four characters), for
// the card under the cursor or the one chosen.
Canvas NamedCardFace(int group, int card, const std::string& name, float scale = 1.0f);

}  // namespace art
