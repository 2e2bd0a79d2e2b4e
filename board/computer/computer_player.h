// The computer player: its choices at a rival's city, the cities it heads for, its battle set-ups on
// either side, its weapons, generals and road gates, its stratagem cards, its answers to the yes/no
// questions the game asks of masters, and its visit to a city of its own. Every choice is a fixed
// test over the records plus draws from RandomBelow, so a seeded game repeats exactly.
#pragma once

#include <cstdint>

// Set when a stratagem check chose a rival's city as the target: the next walk-by answer is siege.
extern int32_t AiSiegeIntent;

// The battle set-up sides the computer fills (one side each; battles/battle_records.h).
struct FieldWarSide;
struct SiegeSide;

class ComputerPlayer {
 public:
  virtual ~ComputerPlayer() = default;

  // 0 duel, 1 field war, 2 siege, 3 pay.
  int32_t ChooseWalkByAction(int32_t master, int32_t city);
  int32_t ChooseCityTargetAi(int32_t master);  // -1 none
  int32_t MaxPartyHp(int32_t master);
  int32_t BestPartyDuelPower(int32_t master);
  int32_t BestGarrisonDuelPower(int32_t city);
  int32_t BestPartyTroopPower(int32_t master, int32_t city);
  int32_t BestGarrisonTroopPower(int32_t city);

  // Battle set-ups. *out -1 (or a leader / lane-0 general of -1) means the side gives up.
  void ChooseDuelGeneralAi(int32_t master, int32_t spare, int32_t* out);
  void ChooseDuelDefenderAi(int32_t city, int32_t attackerGeneral, int32_t* out);
  void ChooseFieldWarLeaderAi(int32_t master, int32_t city, FieldWarSide* side);
  void FillFieldWarDefenceAi(int32_t city, const FieldWarSide* attacker, FieldWarSide* defender);
  int32_t FillSiegeAttackAi(int32_t master, int32_t city, SiegeSide* side);
  void FillSiegeDefenceAi(int32_t city, const SiegeSide* attacker, SiegeSide* defender);

  void DistributeWeaponsAi(int32_t master);
  void PlaceBoughtWeaponsAi(int32_t master, const int32_t* weapons, int32_t count);
  int32_t MoveGeneralToOtherCityAi(int32_t general, int32_t city);  // 1 moved, 0 no other city
  int32_t WantsOpenGateAi(int32_t master, int32_t cost);
  void ReassignFollowersAi(int32_t master);

  // At a city of his own or without owner.
  void AiVisitOwnCity(int32_t master, int32_t city);
  void ArrangeCityGeneralsAi(int32_t master, int32_t city);
  void AdjustGarrisonSoldiersAi(int32_t master, int32_t city);
  int32_t StrongestRivalSoldiers(int32_t master);
  void AiBuildInCity(int32_t master, int32_t city);
  int32_t WantsBuildingAi(int32_t master, int32_t city, int32_t kind);
  int32_t ChooseBuildingToReplaceAi(int32_t city, int32_t kind);
  int32_t CityHasBuildingGroup(int32_t city, int32_t kind);
};

class ComputerChoices {
 public:
  virtual ~ComputerChoices() = default;

  // Yes/no questions: 1 yes.
  int32_t AiPlayForcePayCard(int32_t passer, int32_t city);
  int32_t AiPlaySiegeBlockCard(int32_t attackingStrength, int32_t city);
  int32_t AiPlayFreePassCard(int32_t passer, int32_t city);
  int32_t AiProtectAgainstMasterMethod(int32_t spare, int32_t card);
  int32_t AiProtectAgainstCityMethod(int32_t spare, int32_t card);
  int32_t AiPlayEventBlockCard(int32_t master);

  // Board cards: the want check (cards 0-4, 38, 39; 1 wants) or the target check (cards 5, 7-29,
  // 31; the target or -1). Other cards have no check and answer -1.
  int32_t HasMethodCheck(int32_t card);
  int32_t IsWantCheck(int32_t card);
  int32_t RunMethodCheck(int32_t card, int32_t master);

  int32_t WantsWeaponStoreAi(int32_t master);
  int32_t WantsSoldierDraftAi(int32_t master);
};

extern ComputerPlayer Computer;
extern ComputerChoices ComputerChoice;

// What the computer masters did since the counts were last cleared: buildings put up, generals
// stationed in city garrisons, weapons bought, stratagem cards played. Self-play writes them out.
struct ComputerPlayCounts {
  int64_t builds = 0;
  int64_t stations = 0;
  int64_t weaponsBought = 0;
  int64_t cardsPlayed = 0;
};
extern ComputerPlayCounts ComputerCounts;

// The computer master's visit to a city of his own or without owner (arrival calls it).
void AiVisitOwnCity(int32_t master, int32_t city);

// The computer's board stratagem use at the start of its turn: at most one card.
void AiUseMethod(int32_t master);
// The timed popup naming the current master and the chosen card.
void AnnounceAiMethod();
