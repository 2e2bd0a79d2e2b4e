// The field war's two choice screens on the shared choice frame: the attacker picks the general who
// leads his 1,000 soldiers and whether he takes the field or stays behind to lay mines; the city
// owner does the same from the city's garrison. The choices are the sides' leader and on-field
// words of the field-war record (FieldWarSetup).
#pragma once

#include <cstdint>

#include "battles/screens/choice_kit.h"

// The pictures and surfaces of both screens, held for the set-up: "interface\fieldselect" and the
// two leader panels (the pool rows are shaded in place: black the side's leader, red 50 HP or less).
struct FieldWarChoiceResources : ChoiceResources {
  FieldWarChoiceResources();
};

// The pool a side chooses from, packed and sorted by the troop skill of the city's type.
int32_t FieldWarChoicePool(int32_t master, int32_t city, int side, int32_t out[7]);

// 1 when the side is committed, 0 when the attacker cancelled or the owner asks again.
int32_t SelectFieldWarAttackers(FieldWarChoiceResources& res, int32_t attacker, int32_t city);
int32_t SelectFieldWarDefenders(FieldWarChoiceResources& res, int32_t attacker, int32_t city);
