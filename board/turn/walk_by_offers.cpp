// The yes/no offers around the walk-by's choice and the owner's answer to an attack.
#include <cstring>
#include <functional>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "board/turn/walk_by.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/sound.h"
#include "foundation/ui_utility.h"
#include "battles/battle_records.h"
#include "board/turn/battle_entries.h"

namespace {

constexpr const char* kMethodMessages = "msg\\method.msg";
constexpr const char* kFightMessages = "msg\\fight.msg";
constexpr const char* kNetMessages = "msg\\net.msg";
constexpr int kCardForcePay = 32, kCardSiegeBlock = 33, kCardFreePass = 34;
constexpr int kQuestionX = 463, kQuestionY = 303;
// It differs from -1, which OfferForcePay passes on to DrawCityInfoPanel as a real kind, so -1
// cannot serve as the "leave it" mark.
constexpr int kPanelAsIs = -100;  // the offer keeps the panel that is drawn

// One yes/no question with the texts for both sides of it: a1 and a2 fill the question, w1 and w2
// fill the line a waiting machine shows. The strings are held by value because the question is
// built a second time after the wait.
struct Offer {
  int holder;
  int panelKind;              // kPanelAsIs, or the DrawCityInfoPanel kind
  const char* file;           // the question
  int line;
  NameText a1, a2;
  int waitLine;               // net.msg line shown while another machine answers
  NameText w1, w2;
  int humanDefault;           // the answer the yes/no box starts on without a network game
  std::function<int()> computer;
};

// The range check lets callers pass a city's owner directly, even when that is no valid master
// index.
bool IsComputer(int m) { return m >= 0 && m < MASTER_COUNT && MasterRecords[m].controller == CONTROL_COMPUTER; }

// The one frame every offer draws under its question.
void DrawOfferFrame(const Offer& o) {
  ResetInput();
  if (o.panelKind != kPanelAsIs) DrawCityInfoPanel(WalkByCity, o.panelKind);
  FullRedraw = 1;
  PollInputOrPump(IsLocalHuman(o.holder));
  DrawWalkByBackdrop();
  PresentFrame(&CursorPictures, CursorFrame);
}

// Returns 1 for yes and 0 for no. In a network game the deciding machine sends its answer as
// message 105 and the others wait for that same message, so the machines leave with one answer and
// callers can branch on it. A holder decided elsewhere is shown the question's popup with the
// answer already given.
int RunOffer(const Offer& o) {
  DrawOfferFrame(o);
  BuildMessageFromLine(o.file, o.line, o.a1.text, o.a2.text);
  const DecisionRole role = WhoDecides(o.holder);
  int answer = 0;
  if (!NetGameFlag) {
    // The human has just picked the answer himself, so no popup follows; the computer's answer
    // below needs one to be seen.
    if (role.path == DECIDE_HUMAN) return AskYesNoSmallAt(kQuestionX, kQuestionY, 0, o.humanDefault);
    answer = o.computer();
    ShowPopupAt(answer, kQuestionX, kQuestionY);
    return answer;
  }
  // NetAnswer is not cleared here: the holder's answer may have arrived already, while this machine
  // was still drawing the walk-by (the wait below then takes it at once).
  switch (role.path) {
    case DECIDE_COMPUTER:
      answer = o.computer();
      // Sent before the popup, so the other machines do not have to wait until this one has
      // finished showing it.
      SendNetMessage(105, &answer, 4);
      ShowPopupAt(answer, kQuestionX, kQuestionY);
      return answer;
    case DECIDE_HUMAN:
      StartDecisionTimer(2, 5, 5);
      // A network question starts on answer 1 whatever humanDefault says.
      answer = AskYesNoSmallAt(kQuestionX, kQuestionY, 0, 1);
      SendNetMessage(105, &answer, 4);
      DecisionTimerActive = 0;
      return answer;
    case DECIDE_WAIT:
      break;
  }
  BuildMessageFromLine(kNetMessages, o.waitLine, o.w1.text, o.w2.text);
  // A holder who passed to the computer meanwhile counts as answering no.
  answer = WaitForRemoteAction(0, 1, 105, o.holder) ? 0 : NetAnswer;
  // The waiting line has replaced the question in the message, so the question is built again
  // before the popup shows the answer under it.
  BuildMessageFromLine(o.file, o.line, o.a1.text, o.a2.text);
  ShowPopupAt(answer, kQuestionX, kQuestionY);
  return answer;
}

// The range check comes first because the holder may be the owner of a city nobody holds.
// FindMethod gives the card's slot, negative when the master does not have it.
bool MayOfferCard(int holder, int card) {
  if (holder < 0 || holder >= MASTER_COUNT) return false;
  return !MasterRecords[holder].cardsBarred && Masters.FindMethod(holder, card) >= 0;
}

Offer CardOffer(int holder, int card, int panelKind, int line, std::function<int()> computer) {
  const NameText cardName = MethodNameText(card), holderName = MasterNameText(holder);
  return Offer{holder, panelKind, kMethodMessages, line, cardName, holderName, 10, holderName, cardName, 1,
               std::move(computer)};
}

// The attacking strength the siege-stopping card is weighed against: the soldiers the attacker
// brings to the siege.
int32_t SiegeAttackStrength(int master) {
  // Side 0 is the attacker. A siege record with 500 soldiers gives 500; with 0 or less the
  // strength comes from the master's own soldiers instead.
  const int32_t stored = SiegeSetup.sides[0].soldiers;
  return stored > 0 ? stored : Masters.GetSoldiers(master);
}

}  // namespace

// No card is needed, so the question is put without a MayOfferCard check, and the computer answers
// yes every time. The barrier is passed after a no as well, so machines stay in step whatever the
// answer.
int OfferTakeEmptyCity(int master, int city) {
  Offer o{master, kPanelAsIs, kFightMessages, 19, CityNameText(city), MasterNameText(master), 3,
          MasterNameText(master), NameText{}, 0, [] { return 1; }};
  const int answer = RunOffer(o);
  SyncBarrier(76, -1);
  return answer;
}

// The passer himself holds this card. Without it the result is 0 and nothing is drawn, sent or
// awaited, so all machines must agree on his cards: one that asks while another skips would break
// the message exchange.
int OfferFreePass(int master, int city) {
  if (!MayOfferCard(master, kCardFreePass)) return 0;
  return RunOffer(CardOffer(master, kCardFreePass, kPanelAsIs, 45,
                            [=] { return ComputerChoice.AiPlayFreePassCard(master, city); }));
}

// Here the city's owner holds the card and decides, while master is the one who has to pay. Kind
// -1 redraws the passer's panel without a new talk line.
int OfferForcePay(int master, int city, int) {
  const int owner = CityRecords[city].owner;
  if (!MayOfferCard(owner, kCardForcePay)) return 0;
  return RunOffer(CardOffer(owner, kCardForcePay, -1, 43,
                            [=] { return ComputerChoice.AiPlayForcePayCard(master, city); }));
}

// This gives the answer alone; DefenderChoiceSiege takes the card away after a yes.
int OfferSiegeBlockCard(int master, int city) {
  const int owner = CityRecords[city].owner;
  if (!MayOfferCard(owner, kCardSiegeBlock)) return 0;
  return RunOffer(CardOffer(owner, kCardSiegeBlock, 2, 44, [=] {
    return ComputerChoice.AiPlaySiegeBlockCard(SiegeAttackStrength(master), city);
  }));
}

// ---- The owner's screens -------------------------------------------------------------------------

namespace {

constexpr int kMeetFrame = 28, kGiveUpFrame = 32;

// The owner's side of the battle record cleared: he gives up.
void ClearOwnersSide(int kind) {
  // The mark for giving up depends on the kind: fighter -1, leader -1 or 0 soldiers.
  // ComputerDefence and ReceivedGiveUp test for these same values, so the three must change
  // together.
  if (kind == 0) DuelSide[1].fighter = -1;
  else if (kind == 1) FieldWarSetup.sides[1].leader = -1;
  else SiegeSetup.sides[1].soldiers = 0;
}

// The computer owner's set-up; 1 when it gives up.
int ComputerDefence(int city, int kind) {
  // Side 0 must already hold the attacker, because the computer player gets it as input and writes
  // its reply into side 1.
  if (kind == 0) {
    Computer.ChooseDuelDefenderAi(city, DuelSide[0].fighter, &DuelSide[1].fighter);
    return DuelSide[1].fighter == -1;
  }
  if (kind == 1) {
    Computer.FillFieldWarDefenceAi(city, &FieldWarSetup.sides[0], &FieldWarSetup.sides[1]);
    return FieldWarSetup.sides[1].leader == -1;
  }
  Computer.FillSiegeDefenceAi(city, &SiegeSetup.sides[0], &SiegeSetup.sides[1]);
  return SiegeSetup.sides[1].soldiers == 0;
}

// The owner's answer as the others receive it: the side's record for a battle, the chosen general
// (or 1 for a human who picks his general later) for a duel.
constexpr int32_t kDefenceMessages[3] = {106, 131, 141};

// The caller must store the answer first: a duel sends NetChoice and not DuelSide, the other kinds
// send the whole set-up record.
void SendDefence(int kind) {
  if (kind == 0) SendNetMessage(kDefenceMessages[0], &NetChoice, 4);
  else if (kind == 1) SendNetMessage(kDefenceMessages[1], &FieldWarSetup, static_cast<int32_t>(sizeof FieldWarSetup));
  else SendNetMessage(kDefenceMessages[2], &SiegeSetup, static_cast<int32_t>(sizeof SiegeSetup));
}

// The answer received from the owner's machine; 1 when he gives up.
int ReceivedGiveUp(int kind, int ownerIsComputer) {
  if (kind == 1) return FieldWarSetup.sides[1].leader == -1;
  if (kind == 2) return SiegeSetup.sides[1].soldiers == 0;
  if (NetChoice == -1) {
    DuelSide[1].fighter = -1;
    return 1;
  }
  // A computer owner's 37 is general 37, but a human's 1 only means that he meets the duel, so his
  // fighter stays -1 until he picks. The number alone cannot tell the two apart, hence
  // ownerIsComputer.
  DuelSide[1].fighter = ownerIsComputer ? NetChoice : -1;
  return 0;
}

void RedrawOwnersPanel(int city);
// SelectWalkByRow takes a plain function that gets just the city, so the kind reaches the redraw
// through this variable.
int OpenKind = 0;
void RedrawOwnersPanel(int city) { DrawCityInfoPanel(city, OpenKind); }

}  // namespace

// Returns 1 to meet the attack, 0 to give up and -1 when the network link is lost. The walk-by's
// resources must be open, since the loop draws from WalkByOpen. An answer may come from a local
// human, the computer player, another machine or a timeout; giveUp holds the reverse of result.
int DefenderMeetOrGiveUp(int city, int kind) {
  const int owner = CityRecords[city].owner;
  int result = -1;
  int humanDecides = IsLocalHuman(owner);
  int decided = 0, giveUp = 0;
  // Kept because the owner can pass to the computer during the loop, while his answer is still
  // read in the form that fits how he began.
  const bool computerAtStart = IsComputer(owner);
  ButtonRecord buttons[2];
  InitButton(&buttons[0], kWalkByX + 399, kWalkByY + 192, kMeetFrame, 6, 2, 100);
  InitButton(&buttons[1], kWalkByX + 399, kWalkByY + 261, kGiveUpFrame, 6, 2, 100);
  WalkByCity = city;
  WalkByShownGeneral = CityRecords[city].garrison[0];
  WalkBySelectedRow = 0;
  if (NetGameFlag && WalkByTimedOut) {
    a_log("[walkby] city %d: an earlier choice ran out of time, the owner gives up", city);
    giveUp = decided = 1;
    ClearOwnersSide(kind);
  } else if (WhoDecides(owner).path == DECIDE_COMPUTER) {
    giveUp = ComputerDefence(city, kind);
    if (NetGameFlag) {
      if (kind == 0 && !computerAtStart) {
        // A human on automatic play answers in a human's form, as the other machines read it: he
        // meets the duel and picks his general in it.
        DuelSide[1].fighter = -1;
        NetChoice = giveUp ? -1 : 1;
      } else if (kind == 0) {
        NetChoice = DuelSide[1].fighter;
      }
      SendDefence(kind);
    }
    decided = 1;
  }
  // The moment the shown decision starts to count. It is set again when a decision comes later, so
  // that one also stays visible for the full PopupDelay.
  uint32_t noted = GameClock();
  if (NetGameFlag && WalkByTimedOut) {
    CursorVisible = 0;
    humanDecides = 0;
  } else {
    CursorVisible = humanDecides ? 1 : 0;
  }
  OpenKind = kind;
  DrawCityInfoPanel(city, kind);
  HoverTip tip;
  UiUtility.ResetHoverTip(&tip, 100);
  // The callback of the screen underneath is put back after the loop; leave by break, not by
  // return, or that screen keeps this one's tips.
  const HoverCallback screenBelow = UiUtility.hoverCallback;
  UiUtility.hoverCallback = WalkByHoverTip;
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorFrame = 0;
  int lastTipState = 0;
  if (humanDecides) a_log("[walkby] city %d: the owner's player answers", city);
  for (;;) {
    PollInputOrPump(humanDecides);
    if (NetGameFlag && CheckNetLink()) break;
    // An owner who passes to the computer before answering is taken as giving up, so the loop no
    // longer waits for his message.
    if (NetGameFlag && !computerAtStart && IsComputer(owner) && !decided) {
      giveUp = decided = 1;
      humanDecides = 0;
      noted = GameClock();
    }
    if (humanDecides) {
      // State 1 just plays the press sounds; the choice falls in state 2, when a button counts as
      // clicked.
      if (InputState.LeftButton == 1) {
        for (auto& b : buttons)
          if (ButtonPressed(&WalkByOpen->set, &b)) SoundManager.PlaySoundEffect(0, 1);
        const int row = WalkByRowAt(city);
        // Rows are 27 pixels apart and 21 high: row 2 spans y 392 to 413, and x 131 to 220.
        if (row >= 0 && PressRect(kWalkByX + 32, kWalkByY + 240 + 27 * row, kWalkByX + 121, kWalkByY + 261 + 27 * row))
          SoundManager.PlaySoundEffect(73, 1);
      } else if (InputState.LeftButton == 2) {
        if (ButtonClicked(&WalkByOpen->set, &buttons[0])) result = 1;
        else if (ButtonClicked(&WalkByOpen->set, &buttons[1])) result = 0;
        else SelectWalkByRow(city, WalkByRowAt(city), RedrawOwnersPanel);
        EndPress();
        if (result >= 0) break;
      }
      UiUtility.UpdateHoverTip(&tip);
    }
    if (tip.state != lastTipState) {
      FullRedraw = 1;
      lastTipState = tip.state;
    }
    DrawWalkByBackdrop();
    // True where the answer was not clicked here, so the chosen button has to be shown pressed for
    // the viewer.
    const bool notOwn = !NetGameFlag ? !humanDecides
                                     : (computerAtStart || MasterRecords[owner].controller != CONTROL_LOCAL ||
                                        WalkByTimedOut);
    for (int i = 0; i < 2; ++i) {
      // The button order matters: giveUp 0 matches the meet button at index 0, giveUp 1 the
      // give-up button at index 1. The next frame is the pressed look, 29 for 28.
      const bool pending = decided && notOwn && giveUp == i;
      if (pending) RedrawFrame(&WalkByOpen->set, buttons[i].frame + 1, buttons[i].x, buttons[i].y);
      else if (!humanDecides) RedrawFrame(&WalkByOpen->set, buttons[i].frame, buttons[i].x, buttons[i].y);
    }
    if (humanDecides)
      for (auto& b : buttons)
        if (DrawButton(&WalkByOpen->set, &b, 1)) break;
    DrawWalkByHoverCard(tip);
    if (NetGameFlag) DrawDecisionTimer(owner == OwnMaster);
    PresentFrame(&CursorPictures, CursorFrame);
    const uint32_t elapsed = GameClock() - noted;
    if (!humanDecides) {
      if (!NetGameFlag || decided) {
        if (elapsed > static_cast<uint32_t>(PopupDelay)) {
          result = 1 - giveUp;
          break;
        }
      } else if (TakeNetResult(kDefenceMessages[kind])) {
        noted = GameClock();
        decided = 1;
        giveUp = ReceivedGiveUp(kind, computerAtStart);
        FullRedraw = 1;
      }
    } else if (NetGameFlag && IsDecisionTimeUp()) {
      a_log("[walkby] city %d: the owner's time ran out, he gives up", city);
      giveUp = decided = 1;
      // Further owner's screens see this flag on entry and give up at once instead of giving the
      // player fresh time.
      WalkByTimedOut = 1;
      CursorVisible = 0;
      humanDecides = 0;
      noted = GameClock();
    }
  }
  UiUtility.hoverCallback = screenBelow;
  // The computer's answer was sent before the loop; this sends the local player's. A lost link
  // leaves result at -1 and sends nothing.
  if (NetGameFlag && owner >= 0 && MasterRecords[owner].controller == CONTROL_LOCAL && result >= 0) {
    if (kind == 0) NetChoice = result == 1 ? 1 : -1;
    else if (kind == 1) {
      // Meeting the attack is told by a leader the record may name (one of the city's garrison,
      // who are the owner's); he picks the real one on his screen. Without one he cannot meet it.
      int32_t first = -1;
      for (int32_t g : CityRecords[city].garrison)
        if (first < 0 && IsGeneralIndex(g)) first = g;
      // The result changes along with the record, so this machine returns the same giving up that
      // the others read from leader -1.
      if (first < 0) result = 0;
      FieldWarSetup.sides[1].leader = result == 1 ? first : -1;
    }
    else SiegeSetup.sides[1].soldiers = result == 1 ? Cities.GetCitySoldiers(city) : 0;
    SendDefence(kind);
  }
  FullRedraw = 1;
  return result;
}

namespace {

// The pictures stay open for all of decide, which may run an offer and then the meet-or-give-up
// screen. The barrier comes after closing, and each kind of attack has its own sync point.
int OwnersScreen(int city, int kind, int syncPoint, const std::function<int()>& decide) {
  WalkByResources res;
  OpenWalkByResources(&res, city);
  const int result = decide();
  CloseWalkByResources(&res);
  SyncBarrier(syncPoint, -1);
  (void)kind;
  return result;
}

}  // namespace

int DefenderChoiceDuel(int, int city) {
  return OwnersScreen(city, 0, 51, [=] { return DefenderMeetOrGiveUp(city, 0); });
}

int DefenderChoiceFieldWar(int, int city) {
  return OwnersScreen(city, 1, 61, [=] { return DefenderMeetOrGiveUp(city, 1); });
}

// The codes differ from the duel's and field war's: 3 means the card stopped the siege, 2 that the
// owner meets it, 1 that he gives up. The card is offered first, and a yes skips the other
// question.
int DefenderChoiceSiege(int master, int city) {
  return OwnersScreen(city, 2, 71, [=] {
    if (OfferSiegeBlockCard(master, city) == 1) {
      SyncBarrier(38, -1);
      const int owner = CityRecords[city].owner;
      // The offer reports just yes or no, so the slot is looked up again here. This runs on the
      // waiting machines too, which keeps their copy of the owner's cards the same.
      const int slot = Masters.FindMethod(owner, kCardSiegeBlock);
      if (slot >= 0) Masters.RemoveMethodAt(owner, slot);
      PanelRedrawFlag = 1;
      BuildMessageFromLine(kMethodMessages, 47, MasterNameText(master).text);
      SoundManager.PlaySoundEffect(master == 6 ? 71 : 70, 1);
      ShowMessagePopup(0, 1);
      return 3;
    }
    return DefenderMeetOrGiveUp(city, 2) != 0 ? 2 : 1;
  });
}
