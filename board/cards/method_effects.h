// What each board stratagem card does: the effect routines that compute a card's outcome from
// the playing general's intelligence and the target, the result steps that apply it, tell the
// players and charge the card's cost, and the rescue money paid out at a turn's start.
#pragma once

#include <cstdint>

// The effect routines keep no state; they write MethodUseState and the records. Each returns 1
// for success and 0 for failure; a "none" outcome (value1 = -1) still succeeds.
class MethodEffects {
 public:
  virtual ~MethodEffects() = default;

  int PrepareMethod0(int master, int general);
  int PrepareMethod1(int master, int general);
  int PrepareMethod2(int master, int general);
  int PrepareMethod3(int master, int general);
  int PrepareMethod4(int master, int general);
  int PrepareMethod5(int master, int general, int cell);
  int PrepareMethod7(int master, int general);
  int PrepareMethod8(int master, int general);
  int PrepareMethod10(int general, int city);
  int PrepareMethod11(int general, int city);
  int PrepareMethod12(int master, int general);
  int PrepareMethod13(int master, int general);
  int PrepareMethod14(int master, int general);
  int PrepareMethod15(int master, int general, int target);
  int PrepareMethod16(int master, int general, int target);
  int PrepareMethod17(int general, int target);
  int PrepareMethod18(int general, int target);
  int PrepareMethod19(int general, int target);
  int PrepareMethod20(int master, int general);
  int PrepareMethod21(int master, int general);
  int PrepareMethod22(int master, int general);
  int PrepareMethod23(int general, int target);
  int PrepareMethod24(int master, int general, int target);
  int PrepareMethod25(int general, int city);
  int PrepareMethod26(int general, int city);
  int PrepareMethod27(int general, int city);
  int PrepareMethod28(int general, int city);
  int PrepareMethod29(int general, int city);
  int PrepareMethod30(int general, int city);
  int PrepareMethod31(int general, int target);
  int PrepareMethod38(int general);
  int PrepareMethod39(int general);

  // The routine of MethodUseState.card for the current master, user general and targets;
  // card 9 always succeeds; a card with no routine fails.
  int RunEffect();
};
extern MethodEffects MethodEffectRoutines;

// Every routine's first step; no card fails here.
int MethodSuccessCheck(int32_t card, int32_t general);

// The cost of a used card: HP (halved for special skill 2) unless noHpCost, experience, and a
// cooler relation toward targetMaster (-1 none).
void PayMethodCost(int32_t card, int32_t general, int32_t targetMaster, int32_t noHpCost);
// The cost of a card that had no effect, then the targets are forgotten.
void PayMethodCostAndReset(int32_t card, int32_t general, int32_t targetMaster);
// Card 6: a master left without cash is paid 5,000 from the card at his turn's start.
void UseRescueMoneyCard(int32_t master);

// Apply a successful card of MethodUseState, show its message, pay its cost, meet the others.
void MethodResultNoTarget();
void MethodResultAnyMaster();
void MethodResultRivalMaster();
void MethodResultGeneral();
void MethodResultOwnCity();
void MethodResultRivalCity();
