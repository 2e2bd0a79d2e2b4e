#pragma once
// The siege as a model: set-up, the per-tick schedule of a round, the losses at the round's end,
// the end and its result, and the resolution without display. It runs on its own tick counter and
// the draw function it is given (the game's seeded RandomBelow in a game); nothing here draws, so a
// shown siege ends the same at any frame rate. Cards and skills act through siege_cards; talk,
// sounds, card plays and charges are shown by the siege screen and the network exchange plugs in,
// both through the model's hooks.
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battles/siege/siege_cards.h"
#include "battles/siege/siege_formulas.h"
#include "battles/siege/siege_missiles.h"
#include "battles/siege/siege_units.h"

namespace siege {

constexpr int32_t kTicksPerRound = 20;
constexpr int32_t kLastRound = 12;     // the battle ends at this round's start
constexpr int32_t kTickMs = 70;
constexpr int32_t kFieldColumnsOfAttackers = 18;  // columns 22-39
constexpr int32_t kAutoDistance = 10;

// One lane: its general (if any) and his numbers for this city kind, and its trap.
struct SiegeLaneInput {
  bool hasGeneral = false;
  int32_t portrait = 0;
  int32_t troopSkill = 0;      // troop skill for the city kind, with weapon
  int32_t storedThreshold = 0; // the general's charge threshold for the city kind
  bool laneSkill = false;      // his special skill is the city kind's lane skill
  int32_t general = -1;        // the general's index (talk lines, voice, names), -1 none
  int32_t personality = 0;
  int32_t specialSkill = -1;
};

struct SiegeSideInput {
  int32_t soldiers = 0;
  SiegeLaneInput lanes[kLanes];
  SiegeTrapSide traps;
  SiegeCardSide cards;  // war cards and pool (played only in a shown siege)
};

struct SiegeInput {
  SiegeSideInput sides[2];
  int32_t wall = 0;
  int32_t maxWall = 0;
  int32_t localSide = -1;         // the side played at this machine, -1 none
  bool computer[2] = {false, false};  // the computer chooses this side's cards
};

// The moments at which the siege's speakers talk (the lines are drawn by the caller, through the
// game's generator, at exactly these points so both machines draw alike).
enum class SiegeTalk : int32_t { kOpening = 0, kWallDown = 1, kEnd = 2 };

// The numbers that jump up from the field (the screen shows them; the model says what and where).
enum class SiegeNumber : int32_t { kWallBonus = 0, kReinforcement = 1, kCardLoss = 2, kFireLoss = 3 };

class SiegeModel {
 public:
  explicit SiegeModel(SiegeDraw draw);
  SiegeModel(const SiegeModel&) = delete;
  SiegeModel& operator=(const SiegeModel&) = delete;

  // The set-up; shown places the units on the grid.
  void SetUp(const SiegeInput& input, bool shown);
  // One tick of a shown siege (the schedule of a round by SiegeTick mod 20).
  void Tick();
  // The whole siege without display.
  void AutoResolve();
  bool Over() const { return phase == 0; }
  bool Shown() const { return shown_; }

  // Pieces of the round, public for the screen and for tests.
  void PlaceUnits();
  void StartRound();
  int32_t DealSiegeLosses(int32_t s);
  void DealRoundEndLosses();
  void RemoveDeadUnits();
  // Side-0 reserve blocks into the free set-up cells (see the source for the rule).
  void AdvanceReserves();
  void CountSoldiers();
  // The blocks of the 3 x 3 cells around (column, row), in the order they take losses.
  std::vector<SiegeSoldierUnit*> ExplosionArea(int32_t column, int32_t row) const;
  int32_t Explode(int32_t column, int32_t row, int32_t damage);
  // A charge's blow: K / 3 to the target and to the blocks directly above and below it.
  int32_t ChargeBlow(const SiegeSoldierUnit* target, int32_t k);
  void CheckGeneralCharges(bool silent);
  void LaunchSoldierArrows(int32_t s);
  void LaunchTrapMissiles();
  void EndSiege(bool silent);
  SiegeRoundInput RoundInput() const;
  // A hash of the state the rules read (round, tick, phase, soldiers, wall, gauges, round values and
  // every unit's cell and men), for comparing two runs or two machines round by round.
  uint64_t StateHash() const;

  // Hooks for what this model does not do itself (both may be empty): the talk lines at set-up, at the
  // wall's fall and at a shown end; and the round's card choices, right after the round's values.
  std::function<void(SiegeTalk, const SiegeModel&)> talk;
  std::function<void(SiegeModel&)> roundChoices;
  // A card play at a round start (the card scene): it must call ApplySiegeCard once, when the scene
  // reaches the card. Empty: the card applies at once.
  std::function<void(SiegeModel&, int32_t side, int32_t card)> playCard;
  // A shown charge (the charge scene): it must call ChargeBlow (target, chargeKills) once, at the
  // effect's trigger frame. Empty: the blow falls at once.
  std::function<void(SiegeModel&, int32_t side, int32_t lane, const SiegeSoldierUnit* target)> charge;
  // A number to show at a screen point, and a sound file to play (both may be empty).
  std::function<void(SiegeNumber, int32_t value, int32_t x, int32_t y)> number;
  std::function<void(const char* file)> sound;

  // The opening march of a shown siege (every unit on the grid two columns on, before round 1).
  void OpeningMarch();
  // The card plays of a round start, side 0 then side 1.
  void PlayChosenCards();
  // The wall bonus of the defender's family-3 traps (round 1, tick 8).
  void ApplyWallTrapBonus();
  // A shown charge's kills and target, right after they are drawn (the lock-step exchange).
  std::function<void(SiegeModel&)> chargeChoice;

  // The state (public: this is a model the screen reads).
  SiegeDraw draw;
  uint32_t clockMs = 0;  // the screen's clock, for flashes and smoke only
  int32_t unitSize = 100;
  int32_t phase = 2;
  int32_t tick = 0;
  int32_t round = 0;
  int32_t result = 0;
  int32_t wall = 0, maxWall = 0;
  bool wallDown = false;
  bool roundFlag = false;  // a siege engine fired this round
  bool trapsStilled = false;
  int32_t soldiers[2] = {0, 0};
  int32_t strength[2] = {0, 0};
  SiegeTrapSide traps[2];
  int32_t level[2][kTrapFamilies] = {};
  SiegeLaneInput lanes[2][kLanes];
  int32_t gauge[2][kLanes] = {};
  int32_t threshold[2][kLanes] = {};
  // Round values.
  int32_t marchSpeed = 2, breachWall = 0, engineDamage = 0, breachDamage = 0, wallBonus = 0;
  int32_t pool[2] = {0, 0};
  int32_t fire[2] = {0, 0};
  int32_t fireTargetIndex[2] = {0, 0};
  const SiegeSoldierUnit* fireTarget[2] = {nullptr, nullptr};
  int32_t chargeKills = 0, chargeTargetIndex = 0;

  SiegeGrid grid;
  std::array<SiegeGeneralUnit, 6> generals;
  std::array<SiegeTrapUnit, 6> trapUnits;
  std::array<bool, 6> generalPlaced{}, trapPlaced{};
  std::vector<std::unique_ptr<SiegeSoldierUnit>> blocks;  // owns every block
  std::vector<SiegeSoldierUnit*> field[2];
  std::vector<SiegeSoldierUnit*> reserve;
  std::vector<SiegeMissile> missiles;
  std::vector<SiegeDebris> debris;
  DecorativeRandom decor;
  // Cards and skills (a shown siege only).
  SiegeCardSide cardSide[2];
  SiegeGeneralsView* view = nullptr;  // null: no card is played
  int32_t localSide = -1;
  bool computer[2] = {false, false};
  int32_t choiceState = 0;  // the local player: 0 nothing chosen, 1 a card, 2 a card and its user
  bool hasTraps[2] = {false, false};
  int32_t cardsPlayed = 0;
  int32_t charges = 0;      // charges run (shown or silent)
  int32_t breachRound = 0;  // the round in which the attackers reached the wall, 0 not yet

 private:
  void MarchAll(int32_t speedOutside, int32_t speedAtWall);
  void Sound(const char* file) const;
  bool shown_ = false;
};

// The grid as text, one line per row, for tests and logs: '.' empty, 'G'/'g' an attacking/defending
// general, 'T'/'t' a trap, 'A'/'D' an attacking/defending soldier block.
std::string SiegeGridText(const SiegeGrid& grid);

// Runs a shown siege on a virtual clock advancing frameMs per frame: a tick when the clock has passed
// the next tick time (then the next is now + 70; a late tick is not made up). Returns frames run.
// onTick (may be empty) sees the model after every tick.
int32_t RunSiegeOnVirtualClock(SiegeModel& model, uint32_t frameMs, int32_t maxFrames,
                               const std::function<void(const SiegeModel&)>& onTick = {});

}  // namespace siege
