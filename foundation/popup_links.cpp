#include "foundation/popup_links.h"

#include "foundation/sound.h"

namespace {

void Nothing() {}
int32_t Zero() { return 0; }
int32_t None() { return -1; }
void NoTimer(int32_t) {}
void NoBarrier(int32_t, int32_t) {}
void NoUsers(int32_t, int32_t, int32_t out[3]) { out[0] = out[1] = out[2] = -1; }
// The global sound manager unless the caller names one.
int32_t PlayEffect(SoundManagerType* manager, int32_t effect, int32_t no_overlap) {
  return (manager ? manager : &SoundManager)->PlaySoundEffect(effect, no_overlap);
}
// On one machine the local player is the one who decides.
int32_t One() { return 1; }

}  // namespace

// Constant-initialised, so the defaults are in place before any code runs.
PopupLinkTable PopupLinks = {Nothing, Nothing, Zero, Zero, NoTimer, Zero, One, One, NoBarrier, None, NoUsers, PlayEffect, nullptr};

void ResetPopupLinks() {
  PopupLinks.redrawBoardScreen = Nothing;
  PopupLinks.updateNetChat = Nothing;
  PopupLinks.netGame = Zero;
  PopupLinks.checkNetLink = Zero;
  PopupLinks.drawDecisionTimer = NoTimer;
  PopupLinks.isDecisionTimeUp = Zero;
  PopupLinks.currentIsOwnMaster = One;
  PopupLinks.currentIsLocalHuman = One;
  PopupLinks.syncBarrier = NoBarrier;
  PopupLinks.methodUseGeneral = None;
  PopupLinks.exclusiveUsers = NoUsers;
  PopupLinks.playSoundEffect = PlayEffect;
  PopupLinks.cursorPictures = nullptr;
}

