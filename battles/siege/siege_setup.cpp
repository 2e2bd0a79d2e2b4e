/*
 * Turns a siege's setup record and the city, general and trap tables into the plain input the
 * model starts from. The city's kind comes first, since it picks both the troop skill and the
 * stored threshold of each lane general. Indexes are checked before a record is read, so a bad
 * lane leaves its input at the defaults and a bad card or pool slot becomes -1.
 */
#include "battles/siege/siege_setup.h"

#include "foundation/record_tables.h"
#include "foundation/records.h"

namespace siege {

int32_t SiegeCityKind(int32_t city) {
  if (!IsCityIndex(city)) return 0;
  const int32_t kind = CitySiteRecords[city].cityType;
  // The result indexes troopValue, so a stored kind of 3 must fall back to 0 here.
  return (kind >= 0 && kind <= 2) ? kind : 0;
}

int32_t SiegeLocalSide(const SiegeSetupRecord& setup) {
  int32_t local = -1;
  // There is no break, so with both sides local the result is 1.
  for (int32_t s = 0; s < 2; ++s)
    if (setup.sides[s].controller == CONTROL_LOCAL) local = s;
  if (local >= 0) return local;
  for (int32_t s = 0; s < 2; ++s)
    if (setup.sides[s].controller == CONTROL_AUTO) local = s;
  return local;
}

SiegeInput SiegeInputFromSetup(const SiegeSetupRecord& setup, int32_t city, int32_t defence, int32_t maxDefence) {
  SiegeInput in;
  const int32_t kind = SiegeCityKind(city);
  for (int32_t s = 0; s < 2; ++s) {
    const SiegeSide& side = setup.sides[s];
    SiegeSideInput& out = in.sides[s];
    out.soldiers = side.soldiers < 0 ? 0 : side.soldiers;
    for (int32_t l = 0; l < kLanes; ++l) {
      const int32_t g = side.lanes[l];
      if (IsGeneralIndex(g)) {
        SiegeLaneInput& lane = out.lanes[l];
        lane.hasGeneral = true;
        lane.portrait = GeneralRecords[g].portrait;
        lane.troopSkill = Generals.GetTroopSkill(g, kind, 1);
        lane.storedThreshold = GeneralRecords[g].troopValue[kind];
        // Each city kind has its own matching skill: 23 for kind 0, 24 for kind 1, 25 for kind 2.
        lane.laneSkill = Generals.GetSpecialSkill(g) == kind + 23;
        lane.general = g;
        lane.personality = GeneralRecords[g].personality;
        lane.specialSkill = Generals.GetSpecialSkill(g);
      }
      const int32_t t = side.laneTraps[l];
      if (IsTrapIndex(t)) {
        out.traps.traps[l] = t;
        out.traps.power[l] = TrapRecords[t].siegePower;
      }
    }
    SiegeCardSide& cards = out.cards;
    // The second bound keeps the read inside the record if its slot count differs from the
    // model's.
    for (int32_t k = 0; k < kCardSlots && k < METHOD_SLOTS; ++k) {
      const int32_t c = side.warCards[k];
      cards.cards[k] = (c >= 0 && c < WAR_METHOD_COUNT) ? c : -1;
    }
    for (int32_t k = 0; k < kPoolSlots && k < PARTY_SLOTS; ++k) {
      cards.pool[k] = IsGeneralIndex(side.pool[k]) ? side.pool[k] : -1;
      cards.gains[k] = side.gains[k];
    }
    // A player on automatic play: his side is this machine's, and the computer plays its cards.
    in.computer[s] = side.controller == CONTROL_COMPUTER || side.controller == CONTROL_AUTO;
  }
  in.localSide = SiegeLocalSide(setup);
  in.wall = defence;
  in.maxWall = maxDefence;
  return in;
}

}  // namespace siege
