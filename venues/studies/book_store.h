// The bookstore (board cell kind 8) and the skill store (cell kind 7): two stores of one design.
// Five items are offered per visit, drawn by weight from the book or skill table and priced by the
// best matching stat among the visitor's generals; the player drags items onto generals (one each,
// at most five) and starts the study, whose gains the study reels decide. Every machine loads and
// prices the table at the visit's start, so the result message (the reel columns: general, item,
// gain) is applied everywhere from the same prices.
#pragma once

#include <cstdint>

#include "foundation/records.h"
#include "venues/studies/book_tables.h"
#include "venues/talk_bubble.h"

constexpr int32_t STUDY_OFFERS = 5;
constexpr int32_t STUDY_COLUMNS = 5;
constexpr int32_t BOOKSTORE_GROUP = 32;
constexpr int32_t KONGFU_GROUP = 33;
// The result message: 5 column generals, 5 column items, 5 gains (int32 each).
constexpr int32_t STUDY_RESULT_SIZE = 60;
// A general this tired (HP with weapon bonus) cannot study.
constexpr int32_t STUDY_MIN_HP = 20;
constexpr int32_t STUDY_HP_COST = 20;

// Talk keys of "talk\booktalk.txt" and "talk\kongfutalk.txt".
enum StudyTalk { kStudyWelcome, kStudyPrompt1, kStudyPrompt2, kStudyNoMoney, kStudyFunction, kStudyLeave, kStudyNoHp };

// What differs between the twins.
struct StudyStoreSpec {
  int32_t group;             // message types group x 100 + 0..3
  int32_t syncPoint;
  int32_t timerRow;          // decision countdown row of the store screen
  int32_t sortKey;           // general list order (descending)
  StudyItemRecord* table;
  const StudyTableFiles* files;
  const char* pictures;      // the store's set (screen and reels)
  const char* resultPictures;  // the same set as the result display names it
  const char* namePictures;  // item name pictures, frame = item id
  const char* talkFile;
  int32_t promptChance;      // "1prompt" 1 in N per frame while pressing on nothing
  int32_t statString;        // "msg\str.ini" string of kind 0
  int32_t venueName;         // string of the waiting view
  int32_t resultEffect;      // effect of the result display
  int32_t reelTimerRestart;  // the reel screen restarts the decision countdown (row 2)
  // General row columns: name, place, then the stats right-aligned.
  int32_t nameX, placeX, statCount, statX[4];
  // The stat an item of a kind raises (without weapon bonus), and the raise (clamped at 200).
  int32_t (*stat)(int32_t general, int32_t kind);
  void (*raise)(int32_t general, int32_t kind, int32_t gain);
  // The computer's test of that stat (the skill store reads current HP for max-HP training).
  int32_t (*aiStat)(int32_t general, int32_t kind);
};
extern const StudyStoreSpec BookstoreSpec;
extern const StudyStoreSpec KongfuStoreSpec;

// The reel columns: the general studying in each, his item, and the gain (-1, -1, 0 when empty).
struct StudyColumns {
  int32_t general[STUDY_COLUMNS];
  int32_t item[STUDY_COLUMNS];
  int32_t gain[STUDY_COLUMNS];
  void Clear();
  int32_t Used() const;
};

// One store's visit state, reset at each visit.
struct StudyStore {
  int32_t visitor = -1;
  int32_t cashShown = 0;  // his cash minus the prices of the items taken out of the offers
  int32_t offers[STUDY_OFFERS] = {-1, -1, -1, -1, -1};
  int32_t held = -1;        // item in hand
  int32_t heldOrigin = -1;  // offer slot it came from
  int32_t generals[GENERAL_COUNT] = {};
  int32_t listCount = 0;
  int32_t assigned[GENERAL_COUNT] = {};
  int32_t assignedOrigin[GENERAL_COUNT] = {};
  int32_t offersLeft = STUDY_OFFERS;  // offer slots still holding their item
  int32_t leaveFlag = 0;
  ClerkTalk talk;
  StudyColumns columns;
};
extern StudyStore Bookstore;
extern StudyStore KongfuStore;

// ---- Rules (no screen) -------------------------------------------------------------------------

// The stat an item of `kind` raises, without weapon bonus.
int32_t StudyStat(const StudyStoreSpec& spec, int32_t general, int32_t kind);
// The visit's start on every machine: visitor, cash, an empty hand, the visitor's generals (lords
// included) sorted by the store's key, the table loaded for the game's stage and priced.
void BeginStudyVisit(const StudyStoreSpec& spec, StudyStore& s);
// Prices by the best stat of each kind among the listed generals:
// price := max(best - 80, 20) x price / 20.
void ScaleStudyPrices(const StudyStoreSpec& spec, const int32_t* generals, int32_t count);
void ScaleBookPrices(const int32_t* generals, int32_t count);
void ScaleKongfuPrices(const int32_t* generals, int32_t count);
// The offer draw: usually two first-group and three second-group items (one visit in five one to
// three first-group items); a group whose weight runs out leaves its slots empty (-1).
void ChooseStudyOffer(const StudyStoreSpec& spec, int32_t offers[STUDY_OFFERS]);
void ChooseBookOffer(int32_t offers[STUDY_OFFERS]);
void ChooseKongfuOffer(int32_t offers[STUDY_OFFERS]);

// The player's presses. Each returns what happened, for the clerk and the sounds.
enum class StudyPress { Nothing, NoMoney, Taken, NoHp, Given, Swapped, PickedUp };
// A press on offer slot i with nothing held.
StudyPress TakeStudyOffer(const StudyStoreSpec& spec, StudyStore& s, int32_t slot);
// A press on the general at list index i.
StudyPress PressStudyGeneral(StudyStore& s, int32_t index);
// Right click: the held item back to its offer slot, its price back to the cash shown.
int ReturnStudyItem(const StudyStoreSpec& spec, StudyStore& s);
// HP with weapon bonus above STUDY_MIN_HP.
bool CanStudy(int32_t general);

// Columns from n (general, item) pairs: one in column 2; two in 1 and 3; three in 0, 2, 4; four or
// five from column 0. Returns the pairs placed.
int32_t PlaceStudyColumns(const int32_t* generals, const int32_t* items, int32_t n, StudyColumns& c);
// The pairs of the store's assignments, in list order.
int32_t BuildStudyColumns(const StudyStore& s, StudyColumns& c);
// Each used column's stat += gain (clamped at 200), the general loses 20 HP, and the visitor pays the
// sum of the items' current prices.
void ApplyStudy(const StudyStoreSpec& spec, int32_t visitor, const StudyColumns& c);
void ApplyBookStudy();
void ApplyKongfuTraining();

// The computer visitor's rule (on the deciding machine): with 5,000 or more cash, a fifth of it
// buys studies for generals with more than 50 HP whose stat is below 200, each only while its
// price fits what is left. 1 when a study was made (columns filled, gains drawn, not yet applied).
int StudyStoreAi(const StudyStoreSpec& spec, StudyStore& s);

// ---- Result message ----------------------------------------------------------------------------

void EncodeStudyResult(const StudyColumns& c, char out[STUDY_RESULT_SIZE]);
void DecodeStudyResult(const char* p, StudyColumns& c);
// Exact size; every general -1/0-174 and not repeated, every item -1 or a row of the table, a
// general with an item and a gain of 1-5, an empty column all -1, -1, 0.
int CheckStudyResult(const char* p, int32_t size, int32_t itemCount);
void SendStudyResult(const StudyStoreSpec& spec, const StudyColumns& c);

// ---- Screens ----------------------------------------------------------------------------------

// The store screen on the visitor's machine (offers chosen); 1 when he chose to study.
int RunStudyStoreScreen(const StudyStoreSpec& spec, StudyStore& s);

// ---- Visits ------------------------------------------------------------------------------------

void RunBookstore();
void RunKongfuStore();
// The visit with the given screen and reels (the two-machine test plays scripted visits through the
// rules): every machine begins the visit, meets at the store's barrier and then waits, runs the
// computer's rule, or runs the screen and, when it chose to study, the reels.
using StudyScreenFn = int (*)(const StudyStoreSpec& spec, StudyStore& s);
using StudyReelsFn = void (*)(const StudyStoreSpec& spec, StudyStore& s);
void RunStudyStoreVisit(const StudyStoreSpec& spec, StudyStore& s, StudyScreenFn screen, StudyReelsFn reels);
// Puts groups 32 and 33 in the network layer's table.
void RegisterStudyStoreMessages();
// Studies applied at each store (self-play counts).
int32_t BookStudyCount();
int32_t KongfuStudyCount();
