#pragma once
// The siege model's input from the battle records: each side's soldiers, lane generals (troop skill
// for the city's kind with weapon, charge threshold as stored, lane skill) and lane traps with their
// power. Out-of-range generals and traps count as empty lanes; no record is read for them.
#include <cstdint>

#include "battles/battle_records.h"
#include "battles/siege/siege_engine.h"

namespace siege {

// The city's kind (0-2) for the siege's troop skill; 0 for a city or kind out of range.
int32_t SiegeCityKind(int32_t city);
// The side played at this machine: the later side of its player, else the later side of its player
// on automatic play; -1 none.
int32_t SiegeLocalSide(const SiegeSetupRecord& setup);
SiegeInput SiegeInputFromSetup(const SiegeSetupRecord& setup, int32_t city, int32_t defence, int32_t maxDefence);

}  // namespace siege
