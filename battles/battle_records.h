// The three battle records that carry a battle from its set-up screens to its engine and back, and
// the wire forms they travel in between machines.
//
// One instance of each record lives for the whole run; every battle of its kind overwrites it. Each
// holds the attacker's side (the master who stopped at a rival's city) and then the owner's side.
// All words are little-endian int32 laid out exactly as they travel; -1 means none in every index
// field, and lists are packed towards their first slot.
//
// The controller word of a side says who plays that master as seen from this machine (0 the human
// here, 1 a human elsewhere, 2 the computer, 3 a human on automatic play); a record received from
// another machine replaces everything else and keeps these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/records.h"

// Battle results, returned by every engine and carried in the result messages.
constexpr int32_t BATTLE_ATTACKER_WON = 0;
constexpr int32_t BATTLE_DEFENDER_WON = 1;
constexpr int32_t BATTLE_DRAW = 2;

// The battle kind a war card belongs to (its record's type word).
constexpr int32_t WAR_CARD_DUEL = 0;
constexpr int32_t WAR_CARD_FIELD_WAR = 1;
constexpr int32_t WAR_CARD_SIEGE = 2;

constexpr int BATTLE_LANES = 3;

struct SiegeSide {
  int32_t master;
  int32_t controller;
  int32_t lanes[BATTLE_LANES];      // the general on each lane
  int32_t laneTraps[BATTLE_LANES];  // the trap on each lane, travelling with its general
  int32_t warCards[METHOD_SLOTS];   // siege cards taken into the battle
  int32_t pool[PARTY_SLOTS];        // the generals the side draws on
  int32_t gains[PARTY_SLOTS];       // one counter per pool entry, written by the engine
  int32_t soldiers;                 // committed; after the battle, the survivors
};
static_assert(sizeof(SiegeSide) == 132);
static_assert(offsetof(SiegeSide, lanes) == 8 && offsetof(SiegeSide, laneTraps) == 20);
static_assert(offsetof(SiegeSide, warCards) == 32 && offsetof(SiegeSide, pool) == 72);
static_assert(offsetof(SiegeSide, gains) == 100 && offsetof(SiegeSide, soldiers) == 128);

struct SiegeSetupRecord {
  SiegeSide sides[2];
};
static_assert(sizeof(SiegeSetupRecord) == 264);

struct FieldWarSide {
  int32_t master;
  int32_t controller;
  int32_t leader;   // -1: the attacker cancelled, the owner gives up
  int32_t onField;  // 1 the leader takes the field himself, 0 he stays behind and lays mines
  int32_t warCards[METHOD_SLOTS];
  int32_t pool[PARTY_SLOTS];
  int32_t gains[PARTY_SLOTS];
  int32_t soldiers;  // committed; after the battle the survivors, finally the losses
};
static_assert(sizeof(FieldWarSide) == 116);
static_assert(offsetof(FieldWarSide, leader) == 8 && offsetof(FieldWarSide, onField) == 12);
static_assert(offsetof(FieldWarSide, warCards) == 16 && offsetof(FieldWarSide, pool) == 56);
static_assert(offsetof(FieldWarSide, gains) == 84 && offsetof(FieldWarSide, soldiers) == 112);

struct FieldWarSetupRecord {
  FieldWarSide sides[2];
};
static_assert(sizeof(FieldWarSetupRecord) == 232);

// One side of a duel. Its first two words come in the opposite order from the other two records.
struct DuelSideRecord {
  int32_t controller;
  int32_t master;
  int32_t fighter;  // -1: the attacker cancelled, the owner gives up
  int32_t city;     // the contested city
  int32_t warCards[METHOD_SLOTS];
  int32_t pool[PARTY_SLOTS];
  int32_t gains[PARTY_SLOTS];  // experience earned by each pool general in the duel
};
static_assert(sizeof(DuelSideRecord) == 112);
static_assert(offsetof(DuelSideRecord, master) == 4 && offsetof(DuelSideRecord, fighter) == 8);
static_assert(offsetof(DuelSideRecord, city) == 12 && offsetof(DuelSideRecord, warCards) == 16);
static_assert(offsetof(DuelSideRecord, pool) == 56 && offsetof(DuelSideRecord, gains) == 84);

// The records themselves.
extern SiegeSetupRecord SiegeSetup;
extern FieldWarSetupRecord FieldWarSetup;
extern DuelSideRecord DuelSide[2];

// ---- Messages ------------------------------------------------------------------------------------

// Types of the battle messages of group 1.
constexpr int32_t MSG_BATTLE_ANSWER = 105;        // a yes/no answer
constexpr int32_t MSG_BATTLE_PICK = 106;          // a chosen general or -1
constexpr int32_t MSG_DUEL_RESULT = 120;          // result, both duel sides, every general's HP and weapon
constexpr int32_t MSG_FIELD_WAR_RESULT = 130;     // result and the field-war record
constexpr int32_t MSG_FIELD_WAR_SETUP = 131;      // the field-war record
constexpr int32_t MSG_SIEGE_RESULT = 140;         // result, the city's defence and the siege record
constexpr int32_t MSG_SIEGE_SETUP = 141;          // the siege record

constexpr int32_t DUEL_RESULT_SIZE = 4 + 2 * 112 + 4 * GENERAL_COUNT + 4 * GENERAL_COUNT;  // 1,628
constexpr int32_t FIELD_WAR_RESULT_SIZE = 4 + 232;
constexpr int32_t FIELD_WAR_SETUP_SIZE = 232;
constexpr int32_t SIEGE_RESULT_SIZE = 8 + 264;
constexpr int32_t SIEGE_SETUP_SIZE = 264;
static_assert(DUEL_RESULT_SIZE == 1628);

// A duel result as it travels: the result word, both sides, and the HP word (as stored, negated)
// and the weapon of every general.
struct DuelResultMessage {
  int32_t result = 0;
  DuelSideRecord sides[2] = {};
  int32_t hp[GENERAL_COUNT] = {};
  int32_t weapon[GENERAL_COUNT] = {};
};

// Payloads, byte for byte.
std::vector<char> EncodeDuelResult(const DuelResultMessage& m);
std::vector<char> EncodeFieldWarResult(int32_t result, const FieldWarSetupRecord& r);
std::vector<char> EncodeFieldWarSetup(const FieldWarSetupRecord& r);
std::vector<char> EncodeSiegeResult(int32_t result, int32_t defence, const SiegeSetupRecord& r);
std::vector<char> EncodeSiegeSetup(const SiegeSetupRecord& r);

// Reads a payload into a staging copy and checks its size and every index against the tables'
// ranges; false (and the output untouched) when anything is out of range.
bool DecodeDuelResult(const char* p, int32_t size, DuelResultMessage* out);
bool DecodeFieldWarResult(const char* p, int32_t size, int32_t* result, FieldWarSetupRecord* out);
bool DecodeFieldWarSetup(const char* p, int32_t size, FieldWarSetupRecord* out);
bool DecodeSiegeResult(const char* p, int32_t size, int32_t* result, int32_t* defence, SiegeSetupRecord* out);
bool DecodeSiegeSetup(const char* p, int32_t size, SiegeSetupRecord* out);

// Checks against the running game: every general a side names (lanes, leader, fighter, pool)
// belongs to that side's master. A record that names another master's general is refused.
bool SidesBelongToMasters(const SiegeSetupRecord& r);
bool SidesBelongToMasters(const FieldWarSetupRecord& r);
bool SidesBelongToMasters(const DuelSideRecord (&r)[2]);

// Whether a result's record speaks of the battle ours holds: the same masters with the same generals
// in the same places, and nothing that battle could not leave (a card or trap it did not hold, more
// soldiers than were committed). A result that touches anything else is refused.
bool SameBattle(const SiegeSetupRecord& got, const SiegeSetupRecord& own);
bool SameBattle(const FieldWarSetupRecord& got, const FieldWarSetupRecord& own);
bool SameBattle(const DuelSideRecord (&got)[2], const DuelSideRecord (&own)[2]);

// The meeting the machine that runs a battle passes just before it runs it: a result from that
// machine's seat is in its moment only once the seat has reached the meeting (noted before this
// machine meets there itself).
struct BattleMeeting {
  int32_t point = -1;
  int32_t pass = 0;
};
BattleMeeting NoteBattleMeeting(int32_t point);
bool SeatReachedMeeting(const BattleMeeting& m, int32_t seat);

// The result of a battle another machine runs, as a machine that awaits it holds it: the master whose
// machine runs the battle and, in a lock step, the owner, whose machine tells it once the runner's
// player left; the meeting the runner passes before it runs the battle; whether it was taken, and
// whether this machine fought the battle too (then the result is only compared).
struct BattleResultWindow {
  bool open = false, taken = false, foughtHere = false;
  int32_t runner = -1, standIn = -1;
  BattleMeeting meeting;
};
// Why a result of that battle from `seat` may not be taken now; nullptr when it may.
const char* BattleResultRefusal(const BattleResultWindow& w, int32_t seat, const char* battle);

// A machine that fought a lock-step battle keeps its own result; the other fighter's result is
// compared with it, and a difference (both computed the same battle) is logged as a desync.
void LogBattleDesync(const char* battle, const char* what, int32_t own, int32_t got);

// Commits a checked record over ours, keeping this machine's controller words.
void TakeSiegeSetup(const SiegeSetupRecord& r);
void TakeFieldWarSetup(const FieldWarSetupRecord& r);
void TakeDuelSides(const DuelSideRecord (&r)[2]);
// A set-up screen's record: only the side that screen decides (its controller word kept).
void TakeSiegeSide(const SiegeSetupRecord& r, int32_t side);
void TakeFieldWarSide(const FieldWarSetupRecord& r, int32_t side);

// Sends a record or a result through the message layer (nothing outside a network game).
void SendSiegeSetup();
void SendFieldWarSetup();
void SendDuelPick(int32_t fighter);
void SendSiegeResult(int32_t result, int32_t defence);
void SendFieldWarResult(int32_t result);
void SendDuelResult(int32_t result);

// A battle message's entry in the layer's table: a fixed size, its checks and its applier, relayed.
struct NetMessageEntry;
NetMessageEntry BattleMessageEntry(int32_t type, int32_t size, int (*check)(const char*, int32_t),
                                   void (*apply)(int32_t, const char*, int32_t));

// Puts the battle messages in the message layer's table.
void RegisterBattleMessages();
