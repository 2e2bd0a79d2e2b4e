// The frame every battle choice screen shares (the attacker's and the city owner's set-up of the
// siege, the field war and the duel): who decides on this machine, how a computer's choice is shown,
// how another machine's choice arrives, the decision countdown of a network game, OK and Cancel, the
// held item with its way back, the blinking side marker and the message that publishes a local
// decision. Each screen plugs its own choices, drawing and rules in as a ChoiceMember.
#pragma once

#include <cstdint>

#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/ui_utility.h"

// Who decides a screen as seen from this machine.
enum class ChoiceDecider {
  LocalHuman,     // this machine's player, with the mouse
  LocalComputer,  // the computer's rules (on every machine: they draw no random numbers)
  Remote,         // a human on another machine, whose message this machine waits for
};

// What the player holds at the pointer: a general or a trap, and where it came from (-1 unknown:
// after a swap the held item has no home).
struct HeldItem {
  enum Kind { None, General, Trap } kind = None;
  int32_t id = -1;
  enum From { Nowhere, List, Slot } from = Nowhere;
  int32_t slot = -1;
};

class ChoiceFrame;

// One screen's own part.
class ChoiceMember {
 public:
  virtual ~ChoiceMember() = default;
  virtual int32_t Decider() const = 0;      // the master who decides (attacker or city owner)
  virtual int32_t Message() const = 0;      // the message a local human's decision goes out as
  virtual int32_t EntrySync() const = 0;    // sync point passed on entry
  virtual int32_t ExitSync() const { return -1; }  // passed after the send (defender screens)
  virtual const PictureSet* Pictures() const = 0;  // the screen's set: 0 background, 1-2 OK, 3-4 Cancel
  virtual int32_t MarkerFrame() const = 0;  // the first of the side marker's three frames
  virtual int32_t MarkerX() const = 0;
  virtual int32_t MarkerY() const = 0;

  // The starting choices; for a computer decider also the computer's choice.
  virtual void Begin(bool computerChooses) = 0;
  // OK may be clicked.
  virtual bool Ready() const = 0;
  // Cancel, give-up: the member's cancel value.
  virtual void Cancel() = 0;
  // A time-out or a drop: the choices as they stand, made final by the member's rule.
  virtual void Settle() = 0;
  // The side's final value can start a battle.
  virtual bool Valid() const = 0;
  // The remote decider's message was applied (the record's copy is already in place).
  virtual void TakeRemote() {}
  // Publishes this machine's decision.
  virtual void Send() = 0;
  // A left press with nothing of the frame's buttons under it: pick-ups and placements.
  virtual void Press(ChoiceFrame&) {}
  // A left release that was neither OK nor Cancel, while the press it ends is still tracked.
  virtual void Release(ChoiceFrame&) {}
  // A right release while holding: the held item goes back where it came from.
  virtual void PutBack(ChoiceFrame&) {}
  // Draws the background, banners, panels and the pool list.
  virtual void Draw(ChoiceFrame&) = 0;
  // The hover card under the cursor: a special-skill field (item = the skill, anchor = the field's
  // text position) or a trap (item = CHOICE_HOVER_TRAP + the trap), with the card's position; 0
  // over nothing.
  virtual int32_t Hover(HoverTip*) { return 0; }
  // Whether hover cards show while an item is held (the duel's screens keep them).
  virtual bool HoverWhileHolding() const { return false; }
};

constexpr int32_t CHOICE_HOVER_TRAP = 1000;
constexpr int32_t CHOICE_HOVER_MS = 50;

// The frame's positions.
constexpr int32_t CHOICE_OK_X = 466, CHOICE_OK_Y = 538, CHOICE_CANCEL_X = 577, CHOICE_CANCEL_Y = 538;
constexpr int32_t CHOICE_OK_FRAME = 1, CHOICE_CANCEL_FRAME = 3;
constexpr uint32_t CHOICE_MARKER_MS = 300;

// How a run ended, for tests and the log.
struct ChoiceOutcome {
  int32_t result = 0;     // 1 the side is committed, 0 cancelled or given up
  bool decided = false;   // final on this machine by OK, Cancel, time-out, drop or the remote message
  bool timedOut = false;
  bool dropped = false;
  bool gameEnded = false;
  bool sent = false;
};

class ChoiceFrame {
 public:
  explicit ChoiceFrame(ChoiceMember& member);
  // Modal; returns 1 when the side is committed, 0 otherwise.
  int32_t Run();
  const ChoiceOutcome& Outcome() const { return outcome_; }

  ChoiceDecider decider() const { return decider_; }
  bool interactive() const { return interactive_; }
  HeldItem& held() { return held_; }
  // The general card at the pointer ("interface\citygenlist" frame 35, which a screen may load
  // alone: then it is the set's frame 0) and the traps' small pictures.
  void SetHeldCardPictures(const PictureSet* genList, int32_t cardFrame, const PictureSet* traps) {
    genList_ = genList;
    cardFrame_ = cardFrame;
    traps_ = traps;
  }

 private:
  void Draw();
  void Decide(uint32_t now);
  ChoiceMember& m_;
  ChoiceDecider decider_;
  ChoiceOutcome outcome_;
  HeldItem held_;
  bool interactive_ = false, computerAtEntry_ = false;
  bool buttonsHidden_ = false;  // the last frame drew no buttons (an item was held)
  uint32_t opened_ = 0, decidedAt_ = 0, markerStep_ = 0;
  int32_t marker_ = 0;
  ButtonRecord ok_, cancel_;
  HoverTip tip_;
  const PictureSet* genList_ = nullptr;
  int32_t cardFrame_ = 35;
  const PictureSet* traps_ = nullptr;
};

// The decider kind of a master as this machine sees it.
ChoiceDecider ChoiceDeciderOf(int32_t master);
