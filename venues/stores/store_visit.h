// What the four item stores (weapons, traps, stratagem cards, blueprints) share outside the screen:
// the visit state every store keeps one global instance of, the store's fixed values, and the
// visit entry that meets the other machines and hands the visit to the screen, the computer's rule
// or the waiting view.
#pragma once

#include <cstdint>

#include "venues/stores/store_hand.h"
#include "venues/talk_bubble.h"
#include "venues/venue_visit.h"

// The fixed values of one item store.
struct StoreSpec {
  int32_t group;          // message group: types group x 100 + 0..3
  int32_t syncPoint;
  int32_t timerRow;       // decision countdown row
  VenueWaitSpec wait;
  int32_t pickEffect;     // pick-up, drop and swap
  int32_t leaveEffect;
  const char* talkFile;
  const char* talkKeys[7];
  int32_t talkWelcome, talkBuy, talkSell, talkGo, talkNoMoney, talkOther, talkFull;  // kinds, -1 none
};

struct StoreVisitState {
  int32_t visitor = -1;
  int32_t cashAtEntry = 0;  // the visitor's cash when the visit began
  StoreHand hand;           // working cash, offers and prices, the item in hand
  ClerkTalk talk;
  int32_t leaveFlag = 0;
  // The visit's first steps on every machine: visitor, cash, leave flag.
  void Begin();
};

// The visit on this machine: meets the others at the store's sync point, then runs the waiting
// view, the computer's rule or the screen.
void RunStoreVisit(const StoreSpec& spec, StoreVisitState& state, void (*screen)(), void (*computer)(),
                   void (*waiting)());

// Visits made to the store of a message group (30-39) since the program started, for the self-play
// digest.
int32_t StoreVisitCount(int32_t group);
// Counts a visit to the venue of a message group (the venues without the item stores' frame).
void NoteVenueVisit(int32_t group);
// Counts a computer's visit whose rule did something there (moved money, served, recruited, hired),
// and the count since the program started, for the self-play digest.
void NoteComputerVenueUse(int32_t group);
int32_t ComputerVenueUseCount(int32_t group);

// The countdown of the deciding screen stops once its result is sent.
void StopStoreCountdown();

// Puts the item stores' message groups in the network layer's table.
void RegisterStoreMessages();

// The visit state of the item store on a board cell kind (2-5), null for other kinds.
StoreVisitState* VisitStateOfCellKind(int32_t kind);
