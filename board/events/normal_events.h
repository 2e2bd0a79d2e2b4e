// Normal events: a master who stops on a plain road cell meets a good or a bad event, or a change
// of the bank's interest rate, read from "event\nevent.txt" and applied to him. The rules are
// plain functions over the event in progress so that they can be tested without the window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/textfile.h"

constexpr int kNormalEventKinds = 22;
constexpr int kEventBad = 0;
constexpr int kEventGood = 1;
constexpr int kEventBank = 2;

// The event in progress; also the payload of game message 701 (168 bytes, little-endian).
struct NormalEventRecord {
  char text[128];  // the unformatted message, NUL-terminated
  int32_t sub;
  int32_t value1;
  int32_t value2;
  int32_t value3;
  int32_t value4;
  int32_t eventClass;
  int32_t kind;  // -1: no event
  int32_t picture;
  int32_t sound;
  int32_t picPerMaster;
};
static_assert(sizeof(NormalEventRecord) == 168);
static_assert(offsetof(NormalEventRecord, sub) == 128);
static_assert(offsetof(NormalEventRecord, eventClass) == 148);
static_assert(offsetof(NormalEventRecord, picPerMaster) == 164);

extern NormalEventRecord NormalEvent;
extern int32_t NormalEventTarget;  // who gains or suffers the event
extern int32_t NormalEventLander;  // who stopped on the cell
extern int32_t NormalEventCounts[kNormalEventKinds];

// The numbers of an event line (amounts, draw ranges, percents) lie within +-EVENT_NUMBER_MAX; a
// line holding one beyond is refused where it is read, so no sum or draw over them leaves 32 bits.
constexpr int32_t EVENT_NUMBER_MAX = 1000000;
// Whether each of the count numbers lies within +-EVENT_NUMBER_MAX; logs the line when not.
bool EventNumbersInRange(const char* file, const int32_t* numbers, int count);

// The fields of an event or gate line: the brackets dropped, `count` comma-separated numbers and,
// when text is given, the rest of the line as text (commas kept), cut to textSize at a character
// boundary. 0 for a line with fewer fields.
int ParseEventFields(const char* line, int32_t* values, int count, char* text, int textSize);

// Calls fn (line) for each line of an event file that parses; fn returns false to stop.
template <typename Line, typename Parse, typename Fn>
void ForEachEventLine(const char* file, Parse parse, Fn&& fn) {
  TextFileHandle h;
  if (!TextReader.OpenTextFile(file, h, TWIN_EXTENSION)) return;
  for (int32_t i = 0; i < h.lineCount; ++i) {
    char text[TEXT_LINE_MAX];
    TextReader.ReadTextLine(text, sizeof text, h, -1);
    Line line;
    if (parse(text, &line) && !fn(line)) break;
  }
  TextReader.CloseTextFile(h);
}

// One meaningful line of "event\nevent.txt": "[" + 12 comma-separated fields + "]". Returns 0 for
// a line with fewer fields or a number out of range; the text is cut to the record's field at a
// character boundary.
struct NormalEventLine {
  int32_t eventClass, kind, picPerMaster, picture, sub, num[4], sound;
  char text[128];
};
int ParseNormalEventLine(const char* line, NormalEventLine* out);

int32_t CountNormalEventLines(int32_t eventClass);  // fills NormalEventCounts, returns the sum
int32_t NormalEventCellClass();                      // 1 good, 0 bad, 2 undecided
int FitsGoodEvent(int32_t kind);
int FitsBadEvent(int32_t kind);
// Chooses class and kind for NormalEventTarget and reads the line; kind -1 when nothing fits.
void ChooseNormalEvent();
void GetNormalEventData(int32_t eventClass, int32_t kind);
// The amounts of the chosen line (the deciding machine's part of GetNormalEventValue).
void ComputeNormalEventValues();
// The popup message from the record's text and values; plays the event's sound.
void GetNormalEventValue();
void BuildNormalEventMessage();
void ApplyNormalEvent();
// 1 when another machine of a network game decides this master's events.
int IsEventDecidedElsewhere(int32_t master);
// Waits for the record of an event another machine decides (701 or 801); `arrived` is its arrival
// flag, cleared once taken. 1: this machine decides it after all (the deciding machine dropped during
// the wait and this one is the server now, deciding for the computer in its place); 0: the record
// came; -1: it did not. A client whose deciding machine dropped waits again, for the server's record.
int AwaitEventRecord(int32_t type, volatile int32_t& arrived);
// Game message group 7 (700 the tables, 701 the event); checks sizes and indices, queues nothing
// larger than a record, raises NormalEventArrived.
extern volatile int32_t NormalEventArrived;
void HandleNormalEventMessage(int32_t type, const void* payload, int32_t length);

// The card-37 offer over the event window: 1 when the target passes his bad event on.
int OfferEventRedirect();
void RunNormalEvent();
// Puts the event messages (701, 801) in the game-message table.
void RegisterEventMessages();
