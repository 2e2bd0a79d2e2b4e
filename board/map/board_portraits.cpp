// The board's general portraits and city building pictures, loaded while the game needs them.
#include "board/map/board_portraits.h"

#include "board/game_state.h"
#include "foundation/record_tables.h"

PictureSet GeneralPortraits[GENERAL_COUNT];
int32_t GeneralPortraitLoaded[GENERAL_COUNT] = {};

namespace {

// Static storage keeps the addresses handed out by LoadBuildingPictureSet valid; freeing a set
// releases its frames, not the record.
PictureSet BuildingPictureSets[BUILDING_COUNT][CITY_KINDS];

// A portrait is wanted while its general is in the party of a defined master who is still in play.
bool PortraitNeeded(int g) {
  for (const MasterRecord& m : MasterRecords) {
    if (!m.defined || !m.inPlay) continue;
    for (int32_t p : m.party)
      if (p == g) return true;
  }
  return false;
}

void FreePortrait(int g) {
  if (GeneralPortraits[g].frames) FreePictureSet(&GeneralPortraits[g]);
  GeneralPortraitLoaded[g] = 0;
}

bool BuildingNeeded(int kind, int cityKind) {
  for (int c = 0; c < CITY_COUNT; ++c) {
    const CityRecord& r = CityRecords[c];
    const CitySiteRecord& s = CitySiteRecords[c];
    if (!r.exists || s.cityKind != cityKind) continue;
    // The second bound keeps a slotCount larger than the array from reading past it.
    for (int k = 0; k < s.slotCount && k < BUILDING_SLOTS; ++k)
      if (r.buildings[k] == kind) return true;
  }
  return false;
}

void FreeBuildingPicture(BuildingPictureRecord& b, int cityKind) {
  auto* set = static_cast<PictureSet*>(b.pictures[cityKind]);
  if (set && set->frames) FreePictureSet(set);
  b.pictures[cityKind] = nullptr;
  b.loaded[cityKind] = 0;
}

}  // namespace

// The mark is set whatever the load yields, so a picture that fails to load is not tried again at
// each refresh.
void LoadGeneralPortrait(int g) {
  if (g < 0 || g >= GENERAL_COUNT || GeneralPortraitLoaded[g]) return;
  const int32_t portrait = GeneralRecords[g].portrait;
  // Two frames a portrait: a number from a damaged record past half the range has no first frame.
  if (portrait < 0 || portrait > (INT32_MAX - 1) / 2) return;
  LoadPictureSet(&GeneralPortraits[g], "man\\general", portrait * 2, 2);
  GeneralPortraitLoaded[g] = 1;
}

void RefreshGeneralPortraits() {
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    const bool needed = PortraitNeeded(g);
    if (GeneralPortraitLoaded[g] && !needed) FreePortrait(g);
    else if (!GeneralPortraitLoaded[g] && needed) LoadGeneralPortrait(g);
  }
}

void FreeGeneralPortraits() {
  // Testing the frames as well catches a set whose mark was cleared while it still held pictures.
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (GeneralPortraitLoaded[g] || GeneralPortraits[g].frames) FreePortrait(g);
}

// Returns null only for a pair out of range, so a result does not prove that frames were loaded.
// The loaded mark is not touched here.
void* LoadBuildingPictureSet(int32_t kind, int32_t cityKind, int32_t first, int32_t count) {
  if (kind < 0 || kind >= BUILDING_COUNT || cityKind < 0 || cityKind >= CITY_KINDS) return nullptr;
  PictureSet* set = &BuildingPictureSets[kind][cityKind];
  if (set->frames) FreePictureSet(set);
  LoadPictureSet(set, "map\\citybuilding", first, count);
  return set;
}

void FreeBuildingPictures() {
  for (BuildingPictureRecord& b : BuildingPictureRecords)
    for (int k = 0; k < CITY_KINDS; ++k)
      if (b.loaded[k]) FreeBuildingPicture(b, k);
}

// Brings each pair of building and city kind in line with the existing cities, touching just those
// whose need and mark disagree.
void RefreshBuildingPictures() {
  for (int kind = 0; kind < BUILDING_COUNT; ++kind) {
    BuildingPictureRecord& b = BuildingPictureRecords[kind];
    for (int ck = 0; ck < CITY_KINDS; ++ck) {
      const bool needed = BuildingNeeded(kind, ck);
      if (needed && !b.loaded[ck]) LoadBuildingPicture(kind, ck);
      else if (!needed && b.loaded[ck]) FreeBuildingPicture(b, ck);
    }
  }
}
