// The city sites the map reads, from the stage's city tables.
#include "board/map/board_map.h"
#include "foundation/records.h"

static_assert(kMaxCities == CITY_COUNT);

int GetBoardCitySite(int city, BoardCitySite* out) {
  if (city < 0 || city >= CITY_COUNT || !CityRecords[city].exists) return 0;
  const CitySiteRecord& s = CitySiteRecords[city];
  out->cell = s.cell;
  out->cityKind = s.cityKind;
  out->slotCount = s.slotCount;
  return 1;
}
