// The horse race of the race-field square: the horse and item tables and their files, the cards
// (items and chips) with their effects and undo, the twenty betting turns with the computer's two
// personalities, the race itself (positions, step intervals, 1,600 ms ticks, speed states), the
// places, the payout and the ratings, and message group 3 of a network game.
//
// The race is a model over HorseRaceState; the screens (horse_race_screens.h) draw it and ask the
// local human for his plays. Every rule here runs without a screen, so a race between computers is
// resolved at once and the tests drive the same code.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Sizes and fixed numbers --------------------------------------------------------------------

constexpr int HORSE_COUNT = 4;
constexpr int RACE_SEATS = 4;
constexpr int RACE_HAND_SLOTS = 8;
constexpr int HORSE_ITEM_COUNT = 20;   // records 0-14 items, 15-19 chip cards
constexpr int RACE_ITEM_CARDS = 15;
constexpr int HORSE_ACTION_SLOTS = 10;  // cards one horse can take in a race
constexpr int32_t RACE_BET_TURNS = 20;  // five cycles of four seats
constexpr int32_t RACE_FEE = 5000;      // every seat's stake when the race starts
constexpr int32_t RACE_START_POSITION = 680;
constexpr int32_t RACE_FINISH_SHOWN = 125;
constexpr int32_t RACE_FINISH_SILENT = 630;
constexpr uint32_t RACE_TICK_MS = 1600;
constexpr int32_t RACE_LAST_TICK = 10;    // speeds move on at ticks 0-10
constexpr int32_t RACE_HOUSE_FIRST = 7;   // house characters 7, 8, 9 are never masters

// Race seat kinds (a gathered seat's controller 3, a human on automatic play, races as a computer).
constexpr int32_t RACE_LOCAL = 0, RACE_REMOTE = 1, RACE_COMPUTER = 2;

// Phases of a race.
constexpr int32_t RACE_PHASE_BETTING = 1, RACE_PHASE_RUN = 2, RACE_PHASE_PRIZE = 3, RACE_PHASE_SETTLEMENT = 4,
                  RACE_PHASE_END = 5;

// Speed states of a horse in the race.
constexpr int32_t SPEED_NORMAL = 0, SPEED_FAST_LAST = 1, SPEED_FAST = 2, SPEED_SLOW_LAST = 3, SPEED_SLOW = 4;

// ---- Files ------------------------------------------------------------------------------------

// "horseData\horseData.dat": the raw table of four records, little-endian.
struct HorseRecord {
  int32_t unused;      // 0
  int32_t rating;      // ten times the payout factor; items change it during a race
  int32_t places[3];   // last race, the race before, the race before that (1-4; 0 none)
  int32_t bets[RACE_SEATS];  // bets of race seats 0-3 on this horse in the current race
  uint8_t betsAllowed;       // 1; item 10 sets 0
  uint8_t padding[3];        // zero when written
};
static_assert(sizeof(HorseRecord) == 40);
static_assert(offsetof(HorseRecord, rating) == 4);
static_assert(offsetof(HorseRecord, places) == 8);
static_assert(offsetof(HorseRecord, bets) == 20);
static_assert(offsetof(HorseRecord, betsAllowed) == 36);

// "horseData\horseItem.dat": twenty records, 0-14 the items, 15-19 the chip cards.
struct HorseItemRecord {
  char name[24];
  int32_t price;   // the stake a seat must hold to pick the card up; an item's price is paid
  int32_t value1;  // carried; the rules do not read them
  int32_t value2;
  char description[68];
};
static_assert(sizeof(HorseItemRecord) == 104);
static_assert(offsetof(HorseItemRecord, price) == 24);
static_assert(offsetof(HorseItemRecord, description) == 36);

// The ranges a horse record is read in (file, text source or the server's message 303): a rating
// of 0-1,000 (the places give 11-49), places 0-4, bets not below 0, the bet flag 0 or 1. The cards
// of a race move a rating by at most a few hundred, so nothing it is added to can overflow.
constexpr int32_t HORSE_RATING_MAX = 1000;
bool IsHorseRecordSound(const HorseRecord& h);

extern HorseRecord HorseTable[HORSE_COUNT];
extern HorseItemRecord HorseItems[HORSE_ITEM_COUNT];

// The horse table from "horseData\horseData.dat" when it has the table's size and sound records,
// else parsed from "horseData\horseData.txt" (every row sound; then the .dat written). Neither
// file: the table keeps what it holds. 1 when a file was read.
int LoadHorseData();
// The item table from "horseData\horseItem.dat", else parsed from "horseData\horseItem.txt" (and
// then the .dat written). A table whose chip cards are not priced at their values (the stake a chip
// needs is its value) or whose items cost below 0 or above HORSE_ITEM_PRICE_MAX is not used. 1 when
// a file was read.
constexpr int32_t HORSE_ITEM_PRICE_MAX = 99999;
int LoadHorseItems();
// Each horse's rating from its last three places, then the whole table written to
// "horseData\horseData.dat" through a temporary file. 1 when written.
int SaveHorseRatings();
// The rating the last three places give: (points + points + points) / 3 with 21, 38, 44, 49 for
// places 1-4 and 11 for any other value.
int32_t RatingFromPlaces(const int32_t places[3]);

// ---- Cards ------------------------------------------------------------------------------------

inline bool IsRaceItem(int32_t card) { return card >= 0 && card < RACE_ITEM_CARDS; }
inline bool IsRaceChip(int32_t card) { return card >= RACE_ITEM_CARDS && card < HORSE_ITEM_COUNT; }
inline bool IsRaceCard(int32_t card) { return card >= 0 && card < HORSE_ITEM_COUNT; }
bool IsRaceSeatIndex(int32_t seat);
// The money of a chip card (100, 200, 500, 1000, 2000), 0 for any other card.
int32_t RaceChipValue(int32_t card);
// Cards 0, 1, 2, 8, 9, 10, 11, 12, 13 are bad, 3, 4, 5, 6, 7, 14 good (the speech key follows).
bool IsBadRaceItem(int32_t card);
// The price in the item table (0 for a number outside it).
int32_t RaceCardPrice(int32_t card);
// Eight draws of RandomBelow(74); the last one picks the card.
int32_t DealRaceCard();
// The card of draw value v (0-73) of DealRaceCard's table.
int32_t RaceCardOfDraw(int32_t v);

// ---- Race state -------------------------------------------------------------------------------

struct RaceSeat {
  int32_t kind;         // RACE_LOCAL, RACE_REMOTE, RACE_COMPUTER
  int32_t participant;  // master 0-6 or house character 7-9
  int32_t stake;
};

struct RaceAction {
  int32_t card;    // 0-19
  int32_t seat;    // race seat that played it
  int32_t active;  // 0 once cancelled (cards 11 and 12)
};

// One turn's play. horse -1 is a pass.
struct RacePlay {
  int32_t horse = -1;
  int32_t card = -1;
  int32_t slot = -1;  // hand slot the card leaves; -1 the first slot holding it (a play made elsewhere)
};

struct HorseRaceState {
  RaceSeat seats[RACE_SEATS];
  int32_t rotation;             // gathered seat of race seat 0
  int32_t startStake[RACE_SEATS];
  int32_t personality[RACE_SEATS];
  int32_t favourite[RACE_SEATS];  // -1
  int32_t hand[RACE_SEATS][RACE_HAND_SLOTS];  // card numbers, -1 empty
  RaceAction actions[HORSE_COUNT][HORSE_ACTION_SLOTS];
  int32_t actionCount[HORSE_COUNT];
  int32_t turn;                    // 0-20
  int32_t moneyShown[RACE_SEATS];  // what the seat has put on the table this race
  int32_t highest, lowest;         // horses by rating at set-up (the first on a tie)
  int32_t silent;                  // 1: resolved without a screen
  int32_t phase;
  int32_t lastPlaySeat;            // seat of the last play (-1 none) and the play, for the screens
  RacePlay lastPlay;

  // The race.
  int32_t position[HORSE_COUNT];
  uint32_t seed[HORSE_COUNT];
  int32_t speed[HORSE_COUNT];
  int32_t finishOrder[HORSE_COUNT];  // horses first to fourth, -1 unset
  int32_t winnings[RACE_SEATS];
  int32_t finishLine;
  uint32_t raceMs;          // race time simulated so far (the step grid is 1 ms)
  int32_t stepped;          // 0 until the first frame's steps
  uint32_t lastStep[HORSE_COUNT];
  uint32_t firstTickMs;     // race time of tick 0
  int32_t ticks;            // ticks done: tick k revealed action k of each horse (k < 10)
  int32_t over;             // a horse crossed the line (or the server's positions came)
  int32_t linkLost;         // the link check ended the game, or message 300 came
};

extern HorseRaceState HorseRace;
// The rotation the last race with a local human used (kept for a race without one).
extern int32_t RaceRotation;

// The race seat whose turn t is: (t + 4 - rotation) mod 4.
int32_t RaceTurnSeat(const HorseRaceState& r, int32_t turn);
// The gathered seat of a race seat: (seat + rotation) mod 4.
int32_t RaceGatheredSeat(const HorseRaceState& r, int32_t seat);

// Step 2 of the set-up: the seats, rotated so that seat 0 is the first local human (kinds here are
// race kinds); the rest of the state cleared.
void SeatHorseRace(HorseRaceState& r, const int32_t participants[RACE_SEATS], const int32_t stakes[RACE_SEATS],
                   const int32_t kinds[RACE_SEATS]);
// Steps 5 and 6, over the horse table of this race: personalities, empty actions, speeds, bets,
// the highest and lowest horses, and the dealt hands.
void DealHorseRace(HorseRaceState& r);
// Both, for a race on one machine.
void SetUpHorseRace(HorseRaceState& r, const int32_t participants[RACE_SEATS], const int32_t stakes[RACE_SEATS],
                    const int32_t kinds[RACE_SEATS]);
// Deals one seat's eight cards (slots 0-3 and 6-7 DealRaceCard, slot 4 one of 3, 7, 9 or empty,
// slot 5 card 17).
void DealRaceHand(int32_t hand[RACE_HAND_SLOTS]);

// ---- Betting ----------------------------------------------------------------------------------

// Whether a seat may pick the card up: its stake is at least the card's price, and for a chip at
// least the chip's value (the money the bet takes).
bool CanPickUpRaceCard(const HorseRaceState& r, int32_t seat, int32_t card);
// Whether card `card` may be played on horse h now (fewer than 10 actions, a chip only while bets
// are allowed, card 11 after an item, card 14 after a chip).
bool CanPlayRaceCard(const HorseRaceState& r, int32_t card, int32_t horse);
// Betting a chip: the action, stake -= value, moneyShown += value, the seat's bet += value.
void PlaceRaceBet(HorseRaceState& r, int32_t seat, int32_t horse, int32_t card);
// Playing an item: the action, stake -= price, the effect applied.
void UseRaceItem(HorseRaceState& r, int32_t seat, int32_t horse, int32_t card);
// The whole turn: the card leaves the seat's hand, bet or item (a pass plays nothing), turn + 1.
// A play the rules refuse (CanPlayRaceCard, CanPickUpRaceCard) counts as a pass. Returns 1 when a
// card was played.
int ApplyRacePlay(HorseRaceState& r, int32_t seat, const RacePlay& play);
// The computer's play for a seat (a pass when nothing is allowed).
RacePlay ChooseRacePlayAi(const HorseRaceState& r, int32_t seat);

// ---- The race ---------------------------------------------------------------------------------

// Intervals of the step table, in ms, by seed mod 30.
extern const int32_t RaceStepIntervals[30];
// Positions 680, speeds 0, the finish line (630 silent, else 125) and tick 0's time (1,600 ms in a
// silent race, 0 when the shown countdown is over). Seeds are set before.
void StartRaceRun(HorseRaceState& r);
// Moves the race on, ms by ms, to race time `ms` (ms since the race began); stops at the moment a
// horse reaches the line. The race is the same whatever the frame rate. Returns 1 when over.
int AdvanceRace(HorseRaceState& r, uint32_t ms);
// Places from the positions (history moved on), finishOrder, then the winnings and the stakes.
void PlaceHorses(HorseRaceState& r);
void PayRaceWinnings(HorseRaceState& r);
// Seeds outside a network game: RandomBelow(20) + RandomBelow(10) per horse.
void DrawRaceSeeds(uint32_t seeds[HORSE_COUNT]);

// ---- The whole race ----------------------------------------------------------------------------

// The gathering's call: the four gathered seats (participant, stake, controller kind as in the
// gathering: 0 local, 1 remote, 2 computer, 3 automatic play). On return stakes[] holds the final
// stake of each gathered seat. ShowBattles decides between the shown and the silent race.
void RunHorseRace(int32_t visitor, int32_t participants[RACE_SEATS], int32_t stakes[RACE_SEATS],
                  const int32_t kinds[RACE_SEATS]);
// The betting phase (twenty turns) and the race phase of RunHorseRace, for the screens' tests.
void RunRaceBetting(HorseRaceState& r);
void RunHorseRaceRun(HorseRaceState& r);
// Races run since start-up (self-play counts them).
extern int32_t HorseRacesRun;

// ---- Network (message group 3) ------------------------------------------------------------------

constexpr int32_t kHorseGroup = 3;
// Puts group 3's types in the network layer's table (at start-up, with the venues' groups).
void RegisterHorseMessages();
// Ready marks of masters 0-6 on the server (message 310).
extern int32_t HorseReady[7];
