// The board engine's small shared rules: weighted random picks by remaining stock, random generals
// and cities of a master, rankings of the seated masters, counts, stratagem-card use, the toll,
// whether two masters' battle is shown, troop-kind shares and the quiet walk prediction. Events,
// stratagem effects, building events, the computer player, the walk-by and the battles call them.
#pragma once

#include <cstdint>

#include "foundation/records.h"

// Generals whose own card each exclusive card is (up to three per card, -1 in the rest); rebuilt
// at every stage start, read by the hover cards.
extern int32_t ExclusiveMethodUsers[METHOD_COUNT][3];
extern int32_t ExclusiveWarMethodUsers[WAR_METHOD_COUNT][3];
// Some cell of the board is a bank square: only then do the normal events offer their bank event.
extern int32_t BankEventAvailable;

// ---- Weighted picks by remaining stock (one RandomBelow draw each) -------------------------------
// A kind's weight is its stock minus one per copy held by any defined master (never below 0);
// when every weight is 0 the pick is kind 0. tierLimit -1 takes every tier.
int32_t RandomMethod();
int32_t RandomWarMethod();
int32_t RandomTrap();
int32_t RandomWeapon(int32_t tierLimit);    // also minus one per general holding the weapon
int32_t RandomBuilding(int32_t tierLimit);  // copies among the blueprints
// Uniform among the owner's active generals (lords only with withLords); -1 when he has none.
int32_t RandomGeneralOf(int32_t owner, int32_t withLords);
// Uniform among the existing cities the master owns; -1 when he owns none.
int32_t RandomCityOf(int32_t master);

// ---- Rankings among the seated masters, in seat order --------------------------------------------
// "Most": ties go to the earlier seat, and nobody above 0 gives CurrentMaster. "Least": starts from
// CurrentMaster's own value and takes a strictly smaller one.
int32_t MostCitiesMaster();
int32_t MostFameMaster();
int32_t MostGeneralsMaster();
int32_t MostSoldiersMaster();
int32_t MostDepositMaster();
int32_t MostCashMaster();
int32_t LeastCashMaster();
int32_t LeastSoldiersMaster();
int32_t LeastFameMaster();

// ---- Counts and tests ----------------------------------------------------------------------------
int32_t CountFreeCities();
int32_t CountExistingCities();
int32_t AnyTrapAvailable();
int32_t AnyWeaponAvailable();
int32_t AnyBuildingAvailable();
// The first seated master (seat order) standing on the cell, else -1.
int32_t MasterOnCell(int32_t cell);
// Not a computer master and, in a network game, the human at this machine.
int32_t IsLocalHuman(int32_t master);
// Whether a battle between the two masters is shown on screen (the system menu's options); 0 never
// cancels a battle, it is only played out without its screens.
int32_t MayFight(int32_t a, int32_t b);
int32_t CanUseMethod(int32_t general, int32_t card);
int32_t CanUseWarMethod(int32_t general, int32_t card);
void MarkMethodUsers(int32_t master, int32_t card, int32_t flags[PARTY_SLOTS]);
void MarkWarMethodUsers(int32_t card, const int32_t generals[PARTY_SLOTS], int32_t flags[PARTY_SLOTS]);
void ListExclusiveMethodUsers();
int32_t ComputeToll(int32_t master, int32_t city);
// The follower (party slots 1-6) with the highest affinity toward the master, ties to the lower
// slot; -1 when he has none.
int32_t BestAffinityFollower(int32_t master);
// Shares an army's ten troop blocks over troop kinds 0-2 by the general's skills and the city's
// type; the second argument is not read. The three always sum to 10.
void SplitTroopKinds(int32_t general, int32_t spare, int32_t city, int32_t blocks[3]);
void CheckCellKind10();
// Predicts a move without drawing it (the passed cities and the event-square flag as the walk would
// set them), then writes the junction turns the prediction recorded and turns their signs.
void WalkQuietly(int32_t cell, int32_t facing, int32_t steps);
