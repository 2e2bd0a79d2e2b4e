// What every venue visit shares: who plays the visit on this machine, the store discount, the
// weighted stock draw, the computer's announcement, the other machines' waiting view and the
// venue message groups (x01 chat, x02 no change, x03 the visit's result).
//
// A visit is decided on one machine (the visitor's player's, the server's for a computer master),
// which sends one result message of the venue's group; every other machine waits until that
// message has been applied on its UI thread.
#pragma once

#include <cstdint>

// ---- Who plays the visit -------------------------------------------------------------------------

enum class VisitRole { Screen, Computer, Wait };
// Screen: the local human's screen; Computer: the computer master's rule (one machine, or the
// server); Wait: another machine decides.
VisitRole DecideVisitRole(int32_t visitor);

// ---- Prices and stock ----------------------------------------------------------------------------

// 100 - 10 x n, at least 10.
int32_t DiscountPercentFor(int32_t n);
// The percent for the party generals whose usable special skill is `skill`.
int32_t VenueDiscountPercent(int32_t visitor, int32_t skill);
// The item stores' discount (skill 10).
int32_t StoreDiscountPercent(int32_t visitor);
// percent x price / 100 on signed 32-bit values, truncated.
int32_t DiscountedPrice(int32_t price, int32_t percent);

// One weighted draw: r := RandomBelow(total); the first item whose running sum exceeds r. Its
// weight and the total drop by 1. -1 when the total is 0.
int32_t DrawWeightedItem(int32_t* weights, int32_t count, int32_t* total);
// Fills rows[0..rowCount) by draws without replacement when the weights' total reaches `minimum`
// (a total below it leaves every row -1). Weights are held to 0-ITEM_STOCK_MAX first. Returns the
// rows filled.
int32_t DrawWeightedOffers(int32_t* weights, int32_t count, int32_t minimum, int32_t* rows, int32_t rowCount);
// Lowers weight[item] by one per copy in the slots, not below 0; ids outside the table are ignored.
void LowerWeightsBy(int32_t* weights, int32_t count, const int32_t* slots, int32_t slotCount);

// ---- Messages to the player ------------------------------------------------------------------------

// Line `line` of "msg\ai.msg" with the visitor's name and the amount text into PopupMessage.
void BuildVenueCashLine(int32_t line, int32_t visitor, int32_t amount);
// Effect 42, then the timed popup of PopupMessage.
void ShowVenueAnnouncement();

// The waiting view of a store's other machines.
struct VenueWaitSpec {
  int32_t resultType;     // the group's x03: a no-change x02 ends the wait the same way
  int32_t venueName;      // string of "msg\str.ini" in the waiting text
  int32_t gainedLine;     // "msg\ai.msg" lines when the visitor's cash rose / fell
  int32_t spentLine;
  int32_t effects[2];     // played when the cash changed, -1 none
};
// The waiting popup's text into PopupMessage: line 1 of "msg\\net.msg" with the visitor's name and
// the venue's name (string `venueName` of "msg\\str.ini"); empty for a computer visitor.
void BuildVenueWaitingText(int32_t visitor, int32_t venueName);
void RunVenueWaitingView(int32_t visitor, int32_t cashAtEntry, const VenueWaitSpec& spec);

// ---- Venue message groups --------------------------------------------------------------------------

// One venue group g: g01 a chat line, g02 no change (int32 1), g03 the result of `resultSize`
// bytes, checked by `check` (every id and count) and applied by `apply` on the UI thread to the
// visitor the venue's state names. `leaveFlag` is the venue state's leave flag.
struct VenueGroup {
  int32_t group;
  int32_t resultSize;
  int (*check)(const char* payload, int32_t size);
  void (*apply)(const char* payload, int32_t size);
  int32_t* leaveFlag;
  // Whether the result keeps to the visit every machine set up (its generals, items and values are
  // the visit's own); run on the UI thread before `apply`. A result that does not is dropped.
  int (*fits)(const char* payload, int32_t size) = nullptr;
};
void RegisterVenueGroup(const VenueGroup& g);
// The group's g02 with the value 1 (network games only).
void SendVenueNoChange(int32_t group);
// Puts every venue's message group in the network layer's table (at start-up).
void RegisterVenueMessages();
