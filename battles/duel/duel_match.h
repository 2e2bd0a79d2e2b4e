// The shown duel as a model: the phases (intro, opening talk, fighting, ending), the rounds with
// their strikes, the presentations that hold the fight (a special attack, a card), the local
// player's card choice and the computer's cards, on the fight's own clock in fixed steps of
// kDuelStepMs. The screen (duel_screen.*) draws it and feeds it the local clicks; nothing here draws,
// so a shown duel ends the same at any frame step, and with the screen switched off it still runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battles/duel/duel_rules.h"

constexpr int64_t kDuelStepMs = 5;
constexpr int64_t kDuelIntroMs = 32 * 55;     // "fight\background" frames 0-31 at 55 ms
constexpr int64_t kDuelTalkMs = 2000;         // two bubbles of 1,000 ms
constexpr int64_t kStrikeFrameMs = 60;        // a strike animation: frames 0-11, the blow at frame 7
constexpr int32_t kStrikeFrames = 12, kStrikeHitFrame = 7;
constexpr int64_t kEffectFrameMs = 40;        // special attack effects
constexpr int64_t kCardShowMs = 1500;         // a card's presentation
constexpr int64_t kEndingMs = 2600, kEndingBothOutMs = 2300;
constexpr int32_t kNetRoundLimit = 100;       // the round table's size: a network duel ends there

// One presentation kind of a special attack: effect frames, the hit frame and the defender's flash.
struct SpecialAttackLook {
  const char* file;  // under "fight\effects\"; a two-sided effect adds "left" or "right"
  bool sided;
  int32_t frames, hitFrame;
  int32_t flashMs;
};
const SpecialAttackLook& SpecialLook(int32_t kind);

// Something the screen shows or plays once (a sound, a damage number, a voice).
struct DuelCue {
  enum Kind { Sound, Damage, Voice, Talk } kind;
  int side;        // the side it concerns (the struck side for Damage)
  int32_t value;   // sound number or damage
  std::string name;  // a sound file under "fight\snd\" (Sound)
};

struct DuelStrikeAnim {
  bool active = false;
  bool hit = false;
  int32_t anim = 0;     // 0 or 1: which of the two strike animations
  int32_t damage = 0;
  int64_t start = 0;
};

struct DuelHold {
  enum Kind { None, Special, Card } kind = None;
  int side = -1;
  int32_t card = -1, user = -1, value = 0, slot = -1;
  int32_t specialKind = 0, damage = 0;
  bool hit = false;
  bool local = false;   // a card the local player played
  int64_t start = 0, length = 0;
};

struct DuelRoundState;

// The other machine of a network duel, as the model sees it (duel_net.* in a game, a direct link
// between two models in tests).
class DuelLink {
 public:
  virtual ~DuelLink() = default;
  virtual void SendReady() = 0;
  virtual bool AllReady() = 0;
  virtual void SendRound(const DuelRoundState& r) = 0;
  // The other machine's record of the round once it arrived.
  virtual bool TakeRound(int32_t round, DuelRoundState* out) = 0;
  // This machine computes the strikes (its numbers are used by both).
  virtual bool Deciding() = 0;
  // The HP for the watchers, once a round, from one fighting machine.
  virtual void SendWatch(int32_t hp0, int32_t hp1) = 0;
};

class DuelMatch {
 public:
  // localSide: the side played on this machine (-1 none).
  void Start(DuelSideRecord (&sides)[2], DuelDraw draw, int localSide, bool netDuel, DuelLink* link = nullptr);
  // Advances the fight's clock by ms (in whole steps; the remainder waits for the next call).
  void Advance(int64_t ms);
  void Step();

  // The local player's card play: a card slot, then a user among the side's pool.
  bool CardUsable() const;  // the local side may choose a card now
  bool PickCard(int32_t slot);
  bool UserEligible(int32_t poolIndex) const;
  bool PickUser(int32_t poolIndex);
  void CancelCard();

  std::vector<DuelCue> TakeCues();

  DuelFight f;
  int localSide = -1;
  int leftSide = 1, rightSide = 0;
  bool swapped = false;
  bool netDuel = false;
  bool finished = false;
  int64_t phaseStart = 0;
  int64_t nextStrike[2] = {};
  int64_t hitFlashUntil[2] = {};
  DuelStrikeAnim strike[2];
  DuelHold hold;
  bool roundPrepared = false, roundReady = true;
  int pendingStrike = -1;  // a side whose strike waits for a special attack's presentation to end
  DuelLink* link = nullptr;
  bool sideLeft[2] = {};  // the side's player left during the fight (the computer plays it now)
  bool readySent = false;
  bool awaitingRound = false;        // this round's record from the other machine has not come
  int32_t roundAnim[2] = {-1, -1};   // the deciding machine's strike choices (network duel)
  int firstSide = 0;                 // whose strike starts first
  std::vector<DuelHold> cardQueue;   // the round's card plays, side 0 first
  // Local card play: 0 none, 1 a card chosen and waiting for its user, 2 both chosen.
  int32_t cardUiState = 0, cardSlot = -1, cardNumber = -1, cardUserIndex = -1, cardValue = 0;
  int32_t endingLength = 0;
  std::vector<std::string> trace;  // one line a round (the fight's numbers), for comparing runs

 private:
  void StepIntro();
  void StepTalk();
  void StepFighting();
  void StepEnding();
  void PrepareRound();
  void AwaitRound();
  void PlayQueuedCards();
  bool OtherSideByComputer() const;
  void StartStrikes();
  bool StartStrike(int s);
  void SettleStrikes();
  void BeginHold(DuelHold h);
  void StepHold();
  void EnterOver();
  void Cue(DuelCue::Kind k, int side, int32_t value, std::string name = {});
  int64_t carry_ = 0;
  bool prepared_ = false;  // this round's numbers are computed (cards and the round start may wait)
  bool queued_ = false;    // this round's card plays are queued
  bool localCardGoes_ = false;  // the local card was chosen whole when this round was prepared (and sent)
  DuelHold remoteCard_;
  std::vector<DuelCue> cues_;
};
