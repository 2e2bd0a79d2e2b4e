// The table of game message types: per type its payload size, its index checks and its applier.
// No applier sees a message that has not passed its checks. Each group's owner registers its types
// (the board's and the venues' groups register theirs the same way); a type nobody registered is
// dropped.
#pragma once

#include <cstdint>

#include "foundation/records.h"

// Who may send a message now: the layer's one rule, asked of every message before its applier runs.
// A message another seat decides, a moment that is not open, or a second copy is dropped (logged).
enum NetDecision : uint8_t {
  kAnyMoment = 0,   // acknowledgements, chat, speed choices: checked by their own seat words
  kTurnAction = 1,  // the moving master's cards, city visit and events: from the seat that decides for him, in his turn
  kTurnRoll = 2,    // his roll: the same, and once a turn
  kAnswer = 3,      // an answer a wait asks for by type (and by the master it waits on)
  kVisitResult = 4, // a venue's result: from the seat that decides the visitor, while the visit is open, once
  kFromServer = 5,  // the game start's and the turn start's data: only the server sends them
  kMasterNamed = 6, // speaks for the master its first word names: from the seat that decides him
  kMiniGamePlay = 7, // a mini game's play: while that game runs, from a seat its table lets play
};

struct NetMessageEntry {
  int32_t type;
  int32_t minSize;  // payload bytes; minSize == maxSize for a fixed layout
  int32_t maxSize;
  // Static checks on the payload (ranges that do not depend on the running game); 1 accepts.
  int (*check)(const char* payload, int32_t size);
  // Runs on the UI thread with the sender's seat; re-checks what depends on the running game.
  void (*apply)(int32_t seat, const char* payload, int32_t size);
  uint8_t relay;       // the server passes it on to every client
  uint8_t quietRelay;  // relayed without the log line, and nothing else (the keep-alive)
  uint8_t serverOnly;  // only the server takes it (the checksum report)
  // Offset of a payload word that must name the sender's own seat (-1 none): a machine speaks only
  // for itself in acknowledgements, speed choices and checksum reports.
  int32_t senderSeatAt = -1;
  // The applier leaves a remote action for the board loop to act out (RemoteActionKind): the
  // layer applies no further action before that one has been acted out.
  uint8_t remoteAction = 0;
  uint8_t decision = kAnyMoment;
};

// Adds or replaces the entry of a type.
void RegisterNetMessage(const NetMessageEntry& entry);
const NetMessageEntry* FindNetMessage(int32_t type);
// Puts the layer's own entries (groups 1, 9, 40 and the x00 drop states) in the table.
void RegisterLayerMessages();

// Range checks shared by the entries (X1 of the design notes).
inline bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
inline bool IsSeatIndex(int32_t s) { return InRange(s, 0, 3); }
inline bool IsGeneralOrNone(int32_t g) { return InRange(g, -1, GENERAL_COUNT - 1); }
inline bool IsCityOrNone(int32_t c) { return InRange(c, -1, CITY_COUNT - 1); }
inline bool IsMasterOrNone(int32_t m) { return InRange(m, -1, MASTER_COUNT - 1); }
inline bool IsPlaceWord(int32_t p) { return InRange(p, -3, CITY_COUNT - 1); }
bool IsCellOrNone(int32_t cell);  // -1 or inside the running map
bool CheckMasterRecord(const MasterRecord& m);
bool CheckCityRecord(const CityRecord& c);
// Whether the text ends inside its field.
bool IsTerminated(const char* text, int32_t size);
// A payload word at a byte offset (payloads are not aligned).
int32_t PayloadWord(const char* payload, int32_t offset);
// Takes the moving master's city visit when one has come (1) and writes it over the tables then.
int TakeCityVisit();
