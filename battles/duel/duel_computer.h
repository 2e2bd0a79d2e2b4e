// The computer's duel cards: one card when the opening talk ends and at most one more during the
// fight, by fixed rules over both fighters' force and HP. Only a side under computer control
// (DuelFight::computerControlled) plays them, and none while card 4 seals it.
#pragma once

#include <cstdint>

#include "battles/duel/duel_rules.h"

// The pool general who plays the side's card: the cleverest (intelligence 60 or more, a later one
// winning a tie) with more than 50 HP who is not fighting; cardUser -1 when none.
void PickCardUser(DuelFight& f, int s);
// 1 when the side holds the card and, for an exclusive card, its user's own war card is it.
int DuelCardAllowed(const DuelFight& f, int s, int32_t card);
// The card the rules choose at the end of the opening talk, or during the fight; -1 none.
int32_t ChooseOpeningCard(const DuelFight& f, int s);
int32_t ChooseFightCard(const DuelFight& f, int s);
// Asks side s for a card. Not animated (end of the opening talk): a chosen card is applied at once
// and -1 returned. Animated (during the fight): the chosen card is returned with its value in
// cardValue, for the caller to present and then apply; -1 when none.
int32_t ComputerDuelCard(DuelFight& f, int s, bool animated);
