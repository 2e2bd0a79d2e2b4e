// Personal events: stopping on a personal-event square draws a line of "event\pevent.txt" that
// moves fame, cash, soldiers or relations between the seated masters, chosen by who leads in
// cities, fame, generals, soldiers, deposit or cash; passing such a square pays a bonus. The rules
// are plain functions over the event in progress, so they are tested without the window.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kPersonalEventTypes = 11;
// Draws before a board where no line fits gives up: no event rather than an endless draw.
constexpr int kPersonalEventDraws = 100;

// The event in progress; also the payload of game message 801 (160 bytes, little-endian).
struct PersonalEventRecord {
  char text[128];  // the unformatted message, NUL-terminated
  int32_t rule;
  int32_t value1;  // num1, then the chosen master
  int32_t value2;  // num2, then an amount or a second master
  int32_t value3;  // num3, then the amount of a transfer
  int32_t value4;
  int32_t type;
  int32_t picture;
  int32_t sound;
};
static_assert(sizeof(PersonalEventRecord) == 160);
static_assert(offsetof(PersonalEventRecord, rule) == 128);
static_assert(offsetof(PersonalEventRecord, type) == 148);
static_assert(offsetof(PersonalEventRecord, sound) == 156);

extern PersonalEventRecord PersonalEvent;
extern int32_t PersonalEventMaster;  // who stopped on the square
extern int32_t PersonalEventCounts[kPersonalEventTypes];

// One meaningful line: "[" + 11 comma-separated fields + "]"; 0 for a line with fewer fields or a
// number out of range (EventNumbersInRange).
struct PersonalEventLine {
  int32_t type, picture, rule, num[4], sound;
  char text[128];
};
int ParsePersonalEventLine(const char* line, PersonalEventLine* out);

int32_t CountPersonalEventLines();  // fills PersonalEventCounts, returns the sum
void ReadPersonalEventLine(int32_t type);
int PersonalEventTypeFits(int32_t type);
int PersonalEventRuleFits(int32_t type);
// One draw of a type and, when it fits, of a line of it; 1 when the line fits its rule.
int ChoosePersonalEvent();
// 1 when the event can happen (values set; sent as message 801 by the deciding machine), 0 when
// another line must be drawn. On a machine that does not decide, only the message is built.
int ComputePersonalEvent();
// Draws and computes until an event can happen, at most kPersonalEventDraws draws; 0: no event.
int DrawPersonalEvent();
void ApplyPersonalEvent();
// Game message group 8: only 801 (the event, type -1 for none), checked for size and indices; raises
// PersonalEventArrived.
extern volatile int32_t PersonalEventArrived;
void HandlePersonalEventMessage(int32_t type, const void* payload, int32_t length);

void RunPersonalEvent();
void CollectPassBonus();
