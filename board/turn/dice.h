// The dice roll: the steps are chosen first (a landing cell must be free of other masters; in a
// network game some counts weigh more), then dice faces that show them; the walk is planned at once
// so the walk and every machine of a network game apply the same effects. Then the rolling head
// and the dice are shown.
#pragma once

#include <cstdint>

constexpr int32_t kDiceMessage = 102;

// The payload of message 102.
struct DiceRollMessage {
  int32_t face1;
  int32_t face2;
  int32_t steps;
};
static_assert(sizeof(DiceRollMessage) == 12);

int RunDiceRoll();
void RollDice();
void AnimateRollingHead();
void ShowDiceRoll();
int SeatMasterAtCell(int32_t cell);
void ReplayDiceRoll();
// Plans a walk of k steps for the current master as a roll of k would (the quiet walk, the steps,
// the event flag and the cities passed); the replay of a received roll uses it.
void PlanWalkForSteps(int k);

// The rule of one step count, for the roll and its tests: whether the count is allowed and its
// network weight (0 when not allowed).
struct DiceCandidate {
  int32_t allowed;
  int32_t weight;
  int32_t eventSquare;
  int32_t passed[64];
};
// Evaluates the count k for the current master (one PredictWalk).
void EvaluateDiceCandidate(int k, DiceCandidate* out);
// Draws a step count from the candidates 1..n (index 0 unused); a plain draw when none is allowed.
int DrawStepCount(const DiceCandidate* candidates, int n, int network);
