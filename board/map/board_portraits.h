// Generals' portraits and the cities' building pictures, loaded while they are needed.
#pragma once

#include <cstdint>

#include "foundation/picture_helpers.h"
#include "foundation/records.h"

// "man\general" frames 2p and 2p + 1 of each general's portrait p, loaded while he is needed.
extern PictureSet GeneralPortraits[GENERAL_COUNT];
extern int32_t GeneralPortraitLoaded[GENERAL_COUNT];
void LoadGeneralPortrait(int general);
void RefreshGeneralPortraits();
void FreeGeneralPortraits();
void RefreshBuildingPictures();
// "map\citybuilding" frames of one building kind for one city kind (the game links' loader). Each
// pair has one set record of its own, and a load over a set still held frees it first: a game's
// set-up clears the loaded marks (the building frame table), and nothing may be lost then.
void* LoadBuildingPictureSet(int32_t kind, int32_t cityKind, int32_t first, int32_t count);
// Frees every loaded building picture set and clears its mark (the end of a game).
void FreeBuildingPictures();
