// The hotel: up to four free generals stay, one may be hired per visit for a fee that grows steeply
// with his strength and depends on his affinity toward the visitor; the party screen rearranges the
// visitor's followers. The computer's rule and result message 3903.
#pragma once

#include <cstdint>

#include "foundation/records.h"

constexpr int32_t kHotelGroup = 39;
constexpr int32_t kHotelResult = 3903;
constexpr int32_t kHotelResultBytes = 4 + 28 + 4 * GENERAL_COUNT + 4;
constexpr int32_t kHotelGuests = 4;

struct HotelVisit {
  int32_t visitor = -1;
  int32_t guests[kHotelGuests] = {-1, -1, -1, -1};
  int32_t fees[kHotelGuests] = {};
  int32_t entryCash = 0;
  int32_t hired = -1;
  int32_t hiredFlag = 0;
  int32_t leave = 0;
};
extern HotelVisit Hotel;

void BeginHotelVisit(HotelVisit& h, int32_t master);
// Free generals who are not dead and whose affinity toward the visitor is below 4, in id order.
int ListHotelCandidates(int32_t visitor, int32_t* out);
// Up to four guests. On one machine drawn by the game's random source and healed; in a network game
// taken in an order every machine computes alike and not healed (the hired one is, by the result).
void ChooseHotelGuests(HotelVisit& h);
// The fee of one general for the visitor, with the discount percent; 64-bit, 0 to 9,999,999.
int32_t HireFee(int32_t general, int32_t visitor, int32_t percent);
void ComputeHireFees(HotelVisit& h);
// Hires guest slot i when the entry cash pays his fee and nobody was hired yet; 1 when hired.
int HireGuest(HotelVisit& h, int slot);
// The computer's rule: up to five draws, a guest whose fee is below a fifth of the cash; then his
// followers reassigned. Returns the slot hired, -1 none.
int HotelAiHire(HotelVisit& h);

void BuildHotelResult(const HotelVisit& h, uint8_t out[kHotelResultBytes]);

void RunHotel();
// The same visit with the visitor's own part given (the menu, hire and party screens in the game, a
// scripted player in the network tests): it hires and rearranges on the records; the result is
// then sent.
void RunHotelVisit(void (*ownPart)(HotelVisit&));
void RegisterHotelMessages();
