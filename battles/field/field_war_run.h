// The battle engine's link to the game: the model's input read from the field-war record and the
// record tables, the battle run with or without its screen, and the survivors and unused cards
// written back.
#pragma once

#include <cstdint>

#include "battles/field/field_war_model.h"

// 1 when a network field war between two humans runs in lock-step on both machines; 0: the
// attacker's machine fights it and the defender's watches.
extern int FieldWarLockStep;

// The model's input for the record FieldWarSetup at the city.
FieldWarInput FieldWarInputFromRecords(int32_t city, int network);
// The model's questions to the record tables (a pool general's intelligence, his card use).
void ConnectFieldWarRecords(FieldWarModel& m);
// Writes each side's survivors and its unused cards into FieldWarSetup.
void WriteFieldWarBack(const FieldWarModel& m);

// The shown battle (battles/field/field_war_screen.*): deployment to result on the screen.
using ShownFieldWarFn = int (*)(FieldWarModel& m, int32_t city);
extern ShownFieldWarFn ShownFieldWar;
