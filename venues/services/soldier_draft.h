// The soldier draft: each party general recruits his own share at a price per soldier that grows
// with the visitor's share of all soldiers and with every further general who recruits; recruiting
// costs the general 10 HP. The computer's thresholds and budget, and result message 3803.
#pragma once

#include <cstdint>

#include "foundation/records.h"

constexpr int32_t kDraftGroup = 38;
constexpr int32_t kDraftResult = 3803;
constexpr int32_t kDraftResultBytes = 8 + 4 * GENERAL_COUNT;

struct DraftVisit {
  int32_t visitor = -1;
  int32_t list[PARTY_SLOTS] = {};
  int32_t count = 0;
  int32_t entryCash = 0;
  int32_t entrySoldiers = 0;
  int32_t cashLeft = 0;
  int32_t base = 10;
  int32_t recruits[PARTY_SLOTS] = {};
  int32_t price[PARTY_SLOTS] = {};
  int32_t cap[PARTY_SLOTS] = {};
  int32_t limit[PARTY_SLOTS] = {};
  int32_t totalCost = 0;
  int32_t totalRecruits = 0;
  int32_t selected = -1;
  int32_t busy = 0;
  int32_t leave = 0;
};
extern DraftVisit Draft;

// Entry: the party sorted by force, the base price, every general's price, cap and limit.
void BeginDraftVisit(DraftVisit& d, int32_t master);
// The base price: 10 with no soldiers in play, else the visitor's share x 6, 1 to 10.
int32_t DraftBasePrice(int32_t master);
void RecomputeDraftLimits(DraftVisit& d);
// The general's recruits from a slider value (clamped to his limit), then the totals.
void SetDraftRecruits(DraftVisit& d, int i, int32_t value);
// 1 when the general may be selected (HP above 10).
bool DraftSelectable(const DraftVisit& d, int i);
// The purchase: soldiers, cash and 10 HP of each recruiting general.
void ApplyDraftPurchase(const DraftVisit& d);
// The computer's rule: 1 when he drafts with these soldiers and cash, and his budget.
bool DraftAiWants(int32_t soldiers, int32_t cash);
int32_t DraftAiBudget(int32_t cash);
// Fills the recruits as the computer does (no records changed but through the totals).
void ChooseDraftAi(DraftVisit& d);

void BuildDraftResult(int32_t master, uint8_t out[kDraftResultBytes]);

void RunSoldierDraft();
// The same visit with the visitor's own part given (the screen in the game, a scripted player in
// the network tests): it fills the recruits and returns 1 to buy them.
void RunSoldierDraftVisit(int (*ownPart)(DraftVisit&));
void RegisterDraftMessages();
