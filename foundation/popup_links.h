// Services of the board and the network layer that the popups, cards and animations call, and the
// sound effect call (the global sound manager unless replaced). The board and the network layer
// install theirs at start-up; until then (and in tests) the defaults describe a game on one
// machine: no network game and no board to redraw.
#pragma once

#include <cstdint>

class SoundManagerType;
struct PictureSet;

struct PopupLinkTable {
  void (*redrawBoardScreen)();                 // the board under a popup
  void (*updateNetChat)();
  int32_t (*netGame)();                        // NetGameFlag
  int32_t (*checkNetLink)();                   // nonzero: the network game ended
  void (*drawDecisionTimer)(int32_t own);      // the decision countdown, own = this machine decides
  int32_t (*isDecisionTimeUp)();
  int32_t (*currentIsOwnMaster)();             // CurrentMaster is this machine's master
  int32_t (*currentIsLocalHuman)();            // CurrentMaster's controller is 0
  void (*syncBarrier)(int32_t point, int32_t line);
  int32_t (*methodUseGeneral)();               // the general of the stratagem in use, -1 none
  // Up to three exclusive users of a card (group 0 first list, 1 second), -1 for none.
  void (*exclusiveUsers)(int32_t group, int32_t card, int32_t out[3]);
  // PlaySoundEffect (n, no-overlap) on the given manager (null: the global one).
  int32_t (*playSoundEffect)(SoundManagerType* manager, int32_t effect, int32_t noOverlap);
  // The cursor pictures ("interface\cursor") that popups present with; null draws no cursor.
  const PictureSet* cursorPictures;
};

extern PopupLinkTable PopupLinks;

// Puts every entry back to its default.
void ResetPopupLinks();
