// The shown duel's model: see duel_match.h.
#include "battles/duel/duel_match.h"

#include <algorithm>
#include <cstdio>

#include "battles/duel/duel_computer.h"
#include "battles/duel/duel_net.h"
#include "battles/duel/special_attacks.h"
#include "foundation/record_tables.h"

namespace {

// Kinds 0-9: effect file, frames, hit frame and the defender's flash.
const SpecialAttackLook kLooks[kSpecialAttackKinds] = {
    {"dragon", false, 83, 54, 1000}, {"tiger", true, 90, 76, 500}, {"star", true, 79, 46, 1000},
    {"thunder", false, 70, 56, 1000}, {"explo", false, 99, 81, 1000}, {"fire", true, 58, 24, 500},
    {"wind", true, 55, 36, 500},     {"air", true, 27, 17, 400},    {"wolf", true, 51, 28, 400},
    {"crow", true, 91, 50, 50},
};

// Defeated and fled both take a fighter out of the duel; the ending's length and the fall cues
// depend on this test.
bool Out(int32_t state) { return state == DUEL_DEFEATED || state == DUEL_FLED; }

}  // namespace

// A kind outside the table falls back to entry 0, so callers can use the reference without
// checking the kind first.
const SpecialAttackLook& SpecialLook(int32_t kind) {
  return kLooks[kind >= 0 && kind < kSpecialAttackKinds ? kind : 0];
}

// Only the members named here are set. The hold, strikes, card choice, queue, trace and `finished`
// keep what they had, so Start expects a newly constructed match. The right side is the local
// player's whenever he fights: playing side 1 swaps the default of side 1 left, side 0 right.
void DuelMatch::Start(DuelSideRecord (&sides)[2], DuelDraw draw, int local, bool net, DuelLink* l) {
  SetUpDuelFight(f, sides, std::move(draw));
  f.shown = 1;
  localSide = local;
  link = l;
  netDuel = net && link && localSide >= 0;
  leftSide = 1;
  rightSide = 0;
  swapped = false;
  if (localSide == 1) {
    std::swap(leftSide, rightSide);
    swapped = true;
  }
  // Both machines of a network duel start the deciding seat's strike first; otherwise the right side.
  firstSide = netDuel ? (link->Deciding() ? localSide : 1 - localSide) : rightSide;
  phaseStart = f.now;
}

// The test for -1 must come first: without a local side the index would be 1 - (-1) = 2, past the
// array.
bool DuelMatch::OtherSideByComputer() const { return localSide < 0 || f.computerControlled[1 - localSide]; }

void DuelMatch::Cue(DuelCue::Kind k, int side, int32_t value, std::string name) {
  cues_.push_back({k, side, value, std::move(name)});
}

std::vector<DuelCue> DuelMatch::TakeCues() {
  std::vector<DuelCue> out;
  out.swap(cues_);
  return out;
}

// A negative ms counts as 0. With 5 ms steps, a call with 12 runs two steps and leaves 2 in
// `carry_` for the next call. The loop stops as soon as a step sets `finished`, even with time
// left over.
void DuelMatch::Advance(int64_t ms) {
  carry_ += std::max<int64_t>(ms, 0);
  while (carry_ >= kDuelStepMs && !finished) {
    carry_ -= kDuelStepMs;
    Step();
  }
}

// The clock moves before the phase handler runs, so each handler compares its deadlines with the
// time at the end of this step.
void DuelMatch::Step() {
  f.now += kDuelStepMs;
  switch (f.phase) {
    case DUEL_INTRO: StepIntro(); break;
    case DUEL_TALK: StepTalk(); break;
    case DUEL_FIGHTING: StepFighting(); break;
    default: StepEnding(); break;
  }
}

void DuelMatch::StepIntro() {
  if (f.now - phaseStart < kDuelIntroMs) return;
  if (netDuel) {
    // This line is reached again in every step while the other machine is awaited; `readySent`
    // keeps the message to one, since the receiver refuses a second.
    if (!readySent) link->SendReady();
    readySent = true;
    // The opening talk starts when both machines have ended their intro.
    if (!OtherSideByComputer() && !link->AllReady()) return;
  }
  f.phase = DUEL_TALK;
  // The talk is timed from here and not from the intro's nominal end, so waiting for the other
  // machine does not shorten it.
  phaseStart = f.now;
  for (DuelFighter& x : f.side) {
    x.state = DUEL_READY;
    x.computerCardsLeft = 1;
  }
}

void DuelMatch::StepTalk() {
  if (f.now - phaseStart < kDuelTalkMs) return;
  ApplyOpeningSkills(f, leftSide);
  ApplyOpeningSkills(f, rightSide);
  ComputerDuelCard(f, 0, false);
  ComputerDuelCard(f, 1, false);
  // The opening skills or cards can already end the duel. Going on would overwrite DUEL_OVER with
  // DUEL_FIGHTING.
  if (f.phase == DUEL_OVER) {
    EnterOver();
    return;
  }
  f.phase = DUEL_FIGHTING;
  phaseStart = f.now;
  // Both strike timers are already due and `roundReady` is set, so the first round is prepared in
  // the next step without a pause.
  nextStrike[0] = nextStrike[1] = f.now;
  roundReady = true;
  roundPrepared = false;
}

void DuelMatch::BeginHold(DuelHold h) {
  h.start = f.now;
  hold = h;
  if (h.kind == DuelHold::Card) Cue(DuelCue::Sound, h.side, h.card, "card");
}

// Runs once a step while a presentation is up. A special attack does its damage at its hit frame,
// not at its end: kind 0 hits at 54 * 40 = 2,160 ms and ends at 83 * 40 = 3,320 ms. The `hit` flag
// keeps the damage to one step. A card has no effect until its full length has passed.
void DuelMatch::StepHold() {
  const int64_t t = f.now - hold.start;
  if (hold.kind == DuelHold::Special && !hold.hit && t >= SpecialLook(hold.specialKind).hitFrame * kEffectFrameMs) {
    hold.hit = true;
    HitDefender(f, hold.side, hold.damage);
    hitFlashUntil[1 - hold.side] = f.now + SpecialLook(hold.specialKind).flashMs;
    Cue(DuelCue::Damage, 1 - hold.side, hold.damage);
  }
  if (t < hold.length) return;
  const DuelHold h = hold;
  // The hold is cleared before its consequences are applied, so they work from the copy, and
  // StepFighting can tell by the empty hold that a pending strike may start.
  hold = DuelHold{};
  if (h.kind == DuelHold::Special) {
    FinishStrike(f, h.side, true);
  } else {
    ApplyDuelCard(f, h.side, h.card, h.user, h.value, h.slot);
    char line[128];
    std::snprintf(line, sizeof line, "round %d: side %d plays card %d (user %d, value %d): hp %d %d", f.round + 1, h.side,
                  h.card, h.user, h.value, f.side[0].hp, f.side[1].hp);
    trace.emplace_back(line);
    if (h.local) {
      cardUiState = 0;
      cardSlot = cardNumber = cardUserIndex = -1;
    }
  }
  // A card 4 on the local side cancels the card he is choosing a user for.
  if (localSide >= 0 && f.side[localSide].effect[4] && cardUiState == 1) CancelCard();
  // The presentation held the fight: its time is added to the strike and effect timers, and a
  // strike under way goes on where it stood.
  nextStrike[0] += h.length;
  nextStrike[1] += h.length;
  for (DuelStrikeAnim& a : strike)
    if (a.active) a.start += h.length;
  // Effects are timed on the same clock, so without this shift they would run out during a
  // presentation in which nobody could act.
  ShiftDuelEffectTimers(f, h.length);
  if (f.phase == DUEL_OVER) EnterOver();
}

// Computes the numbers of one round, once. StepFighting guards the call with `prepared_`, because
// a second call for the same round would draw again and send a second record.
void DuelMatch::PrepareRound() {
  ComputeRoundStrikes(f);
  // The local player's card value is drawn here, so both machines of a network duel draw alike.
  // A card whose user is chosen later (while this round waits for the other machine) goes with the
  // next round: the other machine learns of it only through a round's record.
  localCardGoes_ = localSide >= 0 && cardUiState == 2;
  if (localCardGoes_) {
    const int32_t user = f.sides[localSide].pool[cardUserIndex];
    const int w = f.side[localSide].effect[7] ? 0 : 1;
    // With a draw of 0 to 29 and an intelligence of 80 the value lies between 0 + 20 + 1 = 21 and
    // 29 + 20 + 1 = 50. CardValueMost in duel_net.cpp holds the same formula as the receiver's
    // limit, so the two must change together.
    cardValue = f.draw(30) + Generals.GetIntelligence(user, w) / 4 + 1;
  }
  // -1 means no animation has been agreed; StartStrike then draws one itself.
  roundAnim[0] = roundAnim[1] = -1;
  if (link) {
    // The watchers' HP come from the machine of the first side a person plays.
    for (int s = 0; s < 2; ++s) {
      // Skips sides the computer plays. The break below stops at the first remaining side even if
      // it is played elsewhere, so two fighting machines do not both send.
      if (f.sides[s].controller == CONTROL_COMPUTER || sideLeft[s]) continue;
      if (DuelSidePlayedHere(f.sides[s].controller)) link->SendWatch(f.side[0].hp, f.side[1].hp);
      break;
    }
  }
  if (!netDuel) return;
  DuelRoundState r = {};
  for (int s = 0; s < 2; ++s) r.specialId[s] = -1;
  if (link->Deciding()) {
    for (int s = 0; s < 2; ++s) {
      roundAnim[s] = f.draw(2);
      r.normalDamage[s] = f.side[s].normalDamage;
      r.strikeAnim[s] = roundAnim[s];
      r.specialId[s] = f.side[s].specialId;
      r.specialDamage[s] = f.side[s].specialDamage;
    }
  }
  // The round as this machine prepares it (both machines count alike).
  r.round = f.round;
  // Card and user are set together or are both -1; CheckDuelRound rejects a record with only one
  // of them.
  r.card = cardUiState == 2 ? cardNumber : -1;
  r.cardUser = cardUiState == 2 ? cardUserIndex : -1;
  r.cardValue = cardUiState == 2 ? cardValue : 0;
  if (!OtherSideByComputer()) {
    link->SendRound(r);
    awaitingRound = true;
  }
}

// Polled once a step. While the record is missing, `awaitingRound` stays set and StepFighting goes
// no further. The machine that does not decide replaces its own computed strikes with the received
// ones; the deciding machine takes only the card play.
void DuelMatch::AwaitRound() {
  DuelRoundState r;
  if (OtherSideByComputer()) {
    // The other side's master passed to the computer: this machine goes on alone.
    awaitingRound = false;
    return;
  }
  if (!link->TakeRound(f.round, &r)) return;
  awaitingRound = false;
  if (!link->Deciding()) {
    for (int s = 0; s < 2; ++s) {
      f.side[s].normalDamage = r.normalDamage[s];
      f.side[s].specialId = r.specialId[s];
      f.side[s].specialDamage = r.specialDamage[s];
      roundAnim[s] = r.strikeAnim[s];
    }
  }
  const int other = 1 - localSide;
  // A card sent by a player whose side has since passed to the computer is dropped.
  if (r.card >= 0 && !f.computerControlled[other]) {
    DuelHold h;
    h.kind = DuelHold::Card;
    h.side = other;
    h.card = r.card;
    h.user = r.cardUser;
    h.value = r.cardValue;
    h.length = kCardShowMs;
    remoteCard_ = h;
  }
}

// Each call starts at most one card. StepFighting calls again once that presentation has ended,
// and the round begins when a call leaves no hold. With a card from each side that makes two
// presentations of 1,500 ms, one after the other.
void DuelMatch::PlayQueuedCards() {
  // Side 0's card first, then side 1's.
  if (cardQueue.empty() && !queued_) {
    queued_ = true;
    for (int s = 0; s < 2; ++s) {
      if (s == localSide && localCardGoes_ && cardUiState == 2 && !f.computerControlled[s]) {
        DuelHold h;
        h.kind = DuelHold::Card;
        h.side = s;
        h.card = cardNumber;
        h.user = cardUserIndex;
        h.value = cardValue;
        h.slot = cardSlot;
        h.local = true;
        h.length = kCardShowMs;
        cardQueue.push_back(h);
      } else if (remoteCard_.kind == DuelHold::Card && remoteCard_.side == s) {
        cardQueue.push_back(remoteCard_);
      }
    }
    // Cleared once queued, or the same card would be played again in the next round.
    remoteCard_ = DuelHold{};
  }
  if (cardQueue.empty()) return;
  const DuelHold h = cardQueue.front();
  cardQueue.erase(cardQueue.begin());
  BeginHold(h);
}

// Returns true only when a special attack's presentation has begun, which tells StartStrikes to
// hold back the other side. A sleeping fighter loses his strike but still gets a new timer, so the
// round keeps its normal length.
bool DuelMatch::StartStrike(int s) {
  DuelFighter& x = f.side[s];
  if (x.state == DUEL_ASLEEP) {
    nextStrike[s] = f.now + kStrikeIntervalMs;
    return false;
  }
  if (x.state != DUEL_READY) return false;
  nextStrike[s] = f.now + kStrikeIntervalMs;
  if (StrikeIsSpecial(f, s)) {
    DuelHold h;
    h.kind = DuelHold::Special;
    h.side = s;
    h.specialKind = SpecialAttackTable[x.specialId].kind;
    h.damage = x.specialDamage;
    h.length = SpecialLook(h.specialKind).frames * kEffectFrameMs;
    BeginHold(h);
    Cue(DuelCue::Voice, s, 0, "shout");
    return true;
  }
  x.state = DUEL_STRIKING;
  const int32_t anim = roundAnim[s] >= 0 ? roundAnim[s] : f.draw(2);
  // The damage is fixed at the start of the swing; SettleStrikes lands this number and does not
  // look at `normalDamage` again.
  strike[s] = DuelStrikeAnim{true, false, anim, x.normalDamage, f.now};
  return false;
}

void DuelMatch::StartStrikes() {
  const int order[2] = {firstSide, 1 - firstSide};
  for (int k = 0; k < 2; ++k) {
    if (StartStrike(order[k])) {
      // If the first side opens with a special attack, the second waits in `pendingStrike`. If the
      // second does, the first side's normal strike is already under way: it stands still during
      // the hold, and StepHold moves its start time on.
      pendingStrike = k == 0 ? order[1] : -1;
      return;
    }
  }
}

void DuelMatch::SettleStrikes() {
  const int order[2] = {firstSide, 1 - firstSide};
  // Blows land first, then strikes settle, each in a fixed order: two blows that fell together count
  // together (both fighters at 0 is a draw).
  for (int s : order) {
    DuelStrikeAnim& a = strike[s];
    // The blow lands 7 * 60 = 420 ms into the swing and the strike ends at 12 * 60 = 720 ms; `hit`
    // stops it from landing again in the steps between.
    if (!a.active || a.hit || f.now - a.start < kStrikeHitFrame * kStrikeFrameMs) continue;
    a.hit = true;
    HitDefender(f, s, a.damage);
    hitFlashUntil[1 - s] = f.now + 180;
    Cue(DuelCue::Sound, s, 0, "02");
    Cue(DuelCue::Damage, 1 - s, a.damage);
  }
  for (int s : order) {
    DuelStrikeAnim& a = strike[s];
    if (!a.active || f.now - a.start < kStrikeFrames * kStrikeFrameMs) continue;
    a.active = false;
    FinishStrike(f, s, false);
  }
}

// The order matters: a running presentation blocks everything else, then the round is prepared,
// the other machine's record awaited and the chosen cards played, and only then does the round
// begin and the blows fall. Each early return resumes at the same stage in the next step, guided
// by `prepared_`, `queued_`, `awaitingRound` and `roundPrepared`.
void DuelMatch::StepFighting() {
  if (hold.kind != DuelHold::None) {
    StepHold();
    if (hold.kind == DuelHold::None && pendingStrike >= 0 && f.phase == DUEL_FIGHTING) {
      const int s = pendingStrike;
      pendingStrike = -1;
      StartStrike(s);
    }
    return;
  }
  ExpireDuelEffects(f);
  if (!roundPrepared) {
    if (!prepared_) {
      // With a limit of 100, round index 98 is the last one prepared; index 99 ends the duel here.
      if (netDuel && f.round + 1 >= kNetRoundLimit) {
        // The round table ends here: a network duel that lasts this long is a draw on both machines.
        f.phase = DUEL_OVER;
        EnterOver();
        return;
      }
      PrepareRound();
      prepared_ = true;
      queued_ = false;
    }
    if (awaitingRound) {
      AwaitRound();
      if (awaitingRound) return;
    }
    PlayQueuedCards();
    if (hold.kind != DuelHold::None) return;
    char line[160];
    std::snprintf(line, sizeof line, "round %d: hp %d %d gauge %d %d normal %d %d special %d/%d %d/%d", f.round + 1,
                  f.side[0].hp, f.side[1].hp, f.side[0].gauge, f.side[1].gauge, f.side[0].normalDamage,
                  f.side[1].normalDamage, f.side[0].specialId, f.side[0].specialDamage, f.side[1].specialId,
                  f.side[1].specialDamage);
    trace.emplace_back(line);
    BeginDuelRound(f);
    roundPrepared = true;
    prepared_ = false;
  }
  // The computer's cards during the round are shown one at a time, side 0 first. The return lets
  // the presentation run, and the other side is asked when the fight resumes.
  for (int s = 0; s < 2; ++s) {
    DuelFighter& x = f.side[s];
    if (x.computerCardsLeft < 1 || x.state != DUEL_READY || !f.computerControlled[s]) continue;
    const int32_t card = ComputerDuelCard(f, s, true);
    if (card < 0) continue;
    DuelHold h;
    h.kind = DuelHold::Card;
    h.side = s;
    h.card = card;
    h.user = x.cardUser;
    h.value = x.cardValue;
    h.length = kCardShowMs;
    BeginHold(h);
    return;
  }
  if (roundPrepared && roundReady) {
    roundReady = false;
    StartStrikes();
    if (hold.kind != DuelHold::None) return;
  }
  SettleStrikes();
  if (f.phase == DUEL_OVER) {
    EnterOver();
    return;
  }
  const bool striking = strike[0].active || strike[1].active;
  // A round ends only when no swing is running and both timers are due. A fighter who could not
  // strike keeps his old timer and so does not delay it.
  if (!striking && f.now >= nextStrike[0] && f.now >= nextStrike[1]) {
    roundReady = true;
    roundPrepared = false;
  }
}

// Swings still running are dropped without landing, and their fighters go back to DUEL_READY so
// that none stays in a strike through the ending.
void DuelMatch::EnterOver() {
  f.phase = DUEL_OVER;
  phaseStart = f.now;
  strike[0].active = strike[1].active = false;
  for (int s = 0; s < 2; ++s)
    if (f.side[s].state == DUEL_STRIKING) f.side[s].state = DUEL_READY;
  const bool bothOut = Out(f.side[0].state) && Out(f.side[1].state);
  endingLength = static_cast<int32_t>(bothOut ? kEndingBothOutMs : kEndingMs);
  for (int s = 0; s < 2; ++s)
    if (Out(f.side[s].state)) Cue(DuelCue::Voice, s, f.side[s].state, "fall");
  Cue(DuelCue::Talk, -1, 0, "ending");
}

void DuelMatch::StepEnding() {
  if (f.now - phaseStart >= endingLength) finished = true;
}

// The test of `localSide` must stay first, as it guards the indexing with -1. Effect 4 on the
// local side blocks card play.
bool DuelMatch::CardUsable() const {
  return localSide >= 0 && f.phase == DUEL_FIGHTING && !f.side[localSide].effect[4] &&
         !f.computerControlled[localSide];
}

bool DuelMatch::PickCard(int32_t slot) {
  if (!CardUsable() || cardUiState != 0 || slot < 0 || slot >= METHOD_SLOTS) return false;
  const int32_t card = f.sides[localSide].warCards[slot];
  if (card < 0 || card >= kDuelCards || !f.side[localSide].heldCard[card]) return false;
  cardUiState = 1;
  cardSlot = slot;
  cardNumber = card;
  return true;
}

// The user must have more HP than the card costs, not just as much: a cost of 20 needs at least
// 21. The fighter himself cannot be the user, and an exclusive card is open only to the general
// whose `ownWarMethod` it is.
bool DuelMatch::UserEligible(int32_t i) const {
  if (localSide < 0 || cardNumber < 0 || i < 0 || i >= PARTY_SLOTS) return false;
  const int32_t g = f.sides[localSide].pool[i];
  if (!IsGeneralIndex(g) || g == f.side[localSide].general) return false;
  const MethodRecord& card = WarMethodRecords[cardNumber];
  if (Generals.GetHp(g, 1) <= card.hpCost || Generals.GetIntelligence(g, 1) < card.minIntelligence) return false;
  return !card.exclusive || GeneralRecords[g].ownWarMethod == cardNumber;
}

// Once the user is picked the choice is final, since CancelCard acts only in state 1. The card
// goes out with the next round that is prepared.
bool DuelMatch::PickUser(int32_t i) {
  if (cardUiState != 1 || !CardUsable() || !UserEligible(i)) return false;
  cardUiState = 2;
  cardUserIndex = i;
  return true;
}

void DuelMatch::CancelCard() {
  if (cardUiState != 1) return;
  cardUiState = 0;
  cardSlot = cardNumber = -1;
}
