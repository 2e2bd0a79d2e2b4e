// The item icons the stores and the lobby share: weapons, stratagem cards, blueprints and traps,
// drawn at any size so a list icon and a large picture of one item look alike.
#pragma once

#include "content/art/canvas.h"

namespace art {

// Weapon w in a square of `size`: blades, polearms, bows and so on by w mod 6; from 32 pixels up
// with its number in the corner.
Canvas WeaponIcon(int w, int size);
// Stratagem card `card` of group 0 (board cards, blue) or 1 (war cards, red): 35 x 33 at scale 1, its
// own face (card_faces.h).
Canvas CardIcon(int group, int card, float scale = 1.0f);
// Blueprint b: blue paper with a building outline whose shape follows the kind; 24 x 24 at size 24.
Canvas BlueprintIcon(int b, int size = 24);
// Trap t in a square of `size`: pits, spikes, nets, fire and so on by t mod 6 on a dark ground.
Canvas TrapIcon(int t, int size);

}  // namespace art
