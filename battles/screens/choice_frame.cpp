#include "battles/screens/choice_frame.h"

#include "a_lib/a_util.h"
#include "battles/screens/battle_screen_kit.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "board/screens/screens.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {

constexpr int32_t kMarkerCycle[4] = {0, 1, 2, 1};
constexpr int32_t kSkillLit = 0x7FE0;

// The screen whose hover test the hover record calls.
ChoiceMember* Hovered = nullptr;
int32_t HoverTest(HoverTip* tip) { return Hovered ? Hovered->Hover(tip) : 0; }

}  // namespace

ChoiceDecider ChoiceDeciderOf(int32_t master) {
  switch (DeciderOf(master)) {
    case Decider::Human:
      // A player who let a countdown of this arrival run out has his later choices made for him.
      return NetGameFlag && WalkByTimedOut ? ChoiceDecider::LocalComputer : ChoiceDecider::LocalHuman;
    case Decider::Computer: return ChoiceDecider::LocalComputer;
    default: return ChoiceDecider::Remote;
  }
}

ChoiceFrame::ChoiceFrame(ChoiceMember& member) : m_(member), decider_(ChoiceDeciderOf(member.Decider())) {}

void ChoiceFrame::Decide(uint32_t now) {
  outcome_.decided = true;
  decidedAt_ = now;
  interactive_ = false;
}

int32_t ChoiceFrame::Run() {
  const int32_t master = m_.Decider();
  computerAtEntry_ = Masters.IsComputer(master) != 0;
  // The starting choices; a choice this machine makes without a player is final from entry.
  m_.Begin(decider_ == ChoiceDecider::LocalComputer);
  if (NetGameFlag) {
    SyncBarrier(m_.EntrySync(), -1);
    if (decider_ == ChoiceDecider::LocalComputer) outcome_.decided = true;
  }
  const PictureSet* set = m_.Pictures();
  ok_ = MakeButton(CHOICE_OK_X, CHOICE_OK_Y, CHOICE_OK_FRAME, 1, 2, 100);
  cancel_ = MakeButton(CHOICE_CANCEL_X, CHOICE_CANCEL_Y, CHOICE_CANCEL_FRAME, 1, 2, 100);
  interactive_ = decider_ == ChoiceDecider::LocalHuman;
  const int32_t cursorWas = CursorVisible;
  CursorVisible = interactive_ ? 1 : 0;
  FullRedraw = 1;
  ClearDirtyRects();
  ResetInput();
  UiUtility.ResetHoverTip(&tip_, CHOICE_HOVER_MS);
  HoverCallback hoverWas = UiUtility.hoverCallback;
  Hovered = &m_;
  UiUtility.hoverCallback = HoverTest;
  opened_ = decidedAt_ = markerStep_ = GameClock();
  // From here the screen reads its player's clicks (scripted players wait for this line).
  if (interactive_) a_log("[choice] master %d: his player sets up his side", master);
  int32_t result = -1;
  while (result < 0) {
    PollInputOrPump(interactive_ ? 1 : 0);
    const uint32_t now = GameClock();
    if (NetGameFlag) {
      if (CheckNetLink()) {
        outcome_.gameEnded = true;
        result = 0;
        break;
      }
      // The deciding player left: his side stands as it is.
      if (!computerAtEntry_ && Masters.IsComputer(master) && !outcome_.decided) {
        m_.Settle();
        outcome_.dropped = true;
        Decide(now);
        CursorVisible = 0;
      }
    }
    if (interactive_) {
      if (InputState.LeftButton == 1 && !InputState.Pressing && held_.kind == HeldItem::None) {
        if (ButtonPressed(set, &ok_, m_.Ready() ? 1 : 0)) SoundManager.PlaySoundEffect(0, 0);
        else if (ButtonPressed(set, &cancel_)) SoundManager.PlaySoundEffect(1, 0);
      }
      if (InputState.LeftButton == 1 && !InputState.Pressing) m_.Press(*this);
      if (InputState.LeftButton == 2) {
        if (ButtonClicked(set, &ok_) && m_.Ready()) {
          result = 1;
        } else if (ButtonClicked(set, &cancel_)) {
          m_.Cancel();
          result = 0;
        } else {
          m_.Release(*this);
        }
        EndPress();
        if (result >= 0) {
          outcome_.decided = true;
          break;
        }
      }
      if (InputState.RightButton == 2 && held_.kind != HeldItem::None) m_.PutBack(*this);
      if (held_.kind == HeldItem::None || m_.HoverWhileHolding()) {
        const int32_t shown = tip_.state;
        UiUtility.UpdateHoverTip(&tip_);
        if (shown == 2 && tip_.state != 2) FullRedraw = 1;  // the card's place is drawn again
      } else if (tip_.state == 2) {
        UiUtility.ResetHoverTip(&tip_, CHOICE_HOVER_MS);
        FullRedraw = 1;
      }
    }
    if (now - markerStep_ > CHOICE_MARKER_MS) {
      marker_ = (marker_ + 1) % 4;
      markerStep_ = now;
    }
    Draw();
    // A held trap is the pointer itself, over everything.
    if (held_.kind == HeldItem::Trap && traps_ && interactive_)
      PresentFrame(traps_, 5 + 2 * held_.id);
    else
      PresentFrame(&CursorPictures, CursorFrame);
    if (!interactive_) {
      if (!NetGameFlag) {
        // The computer's choice is shown this long; a side that cannot fight gives up.
        if (now - opened_ > PopupDelayMs()) result = m_.Valid() ? 1 : 0;
      } else if (!outcome_.decided) {
        if (TakeNetResult(m_.Message())) {
          m_.TakeRemote();
          Decide(now);
          FullRedraw = 1;
        }
      } else if (now - decidedAt_ > PopupDelayMs() / 2) {
        result = m_.Valid() ? 1 : 0;
      }
    } else if (NetGameFlag && IsDecisionTimeUp()) {
      m_.Settle();
      outcome_.timedOut = true;
      Decide(now);
      CursorVisible = 0;
      WalkByTimedOut = 1;
    }
  }
  outcome_.result = result;
  UiUtility.hoverCallback = hoverWas;
  Hovered = nullptr;
  // Every other machine leaves its wait with the same result, also after Cancel or a time-out.
  if (NetGameFlag && decider_ != ChoiceDecider::Remote) {
    m_.Send();
    outcome_.sent = true;
  }
  if (NetGameFlag && m_.ExitSync() >= 0 && !outcome_.gameEnded) SyncBarrier(m_.ExitSync(), -1);
  CursorVisible = cursorWas;
  FullRedraw = 1;
  ResetInput();
  return result;
}

void ChoiceFrame::Draw() {
  const PictureSet* set = m_.Pictures();
  m_.Draw(*this);
  DrawFrameMarked(set, m_.MarkerFrame() + kMarkerCycle[marker_], m_.MarkerX(), m_.MarkerY());
  const int32_t x = InputState.CursorX, y = InputState.CursorY;
  if (held_.kind == HeldItem::General && genList_) {
    DrawFrameMarked(genList_, cardFrame_, x, y);
    Writer.DrawTextMarked(GeneralNameText(held_.id).text, x + 12, y + 8, COLOUR_NAME);
  } else if (held_.kind == HeldItem::Trap && traps_) {
    // Drawn as the pointer when the frame is presented.
  } else if (interactive_) {
    // The buttons come back whole after an item was held: its moves painted the background over
    // them, beyond the box the last move leaves to be redrawn.
    if (buttonsHidden_) {
      DrawFrameMarked(set, CHOICE_OK_FRAME, CHOICE_OK_X, CHOICE_OK_Y);
      DrawFrameMarked(set, CHOICE_CANCEL_FRAME, CHOICE_CANCEL_X, CHOICE_CANCEL_Y);
    } else {
      RedrawFrame(set, CHOICE_OK_FRAME, CHOICE_OK_X, CHOICE_OK_Y);
      RedrawFrame(set, CHOICE_CANCEL_FRAME, CHOICE_CANCEL_X, CHOICE_CANCEL_Y);
    }
    DrawButton(set, &ok_, m_.Ready() ? 1 : 0);
    DrawButton(set, &cancel_, 1);
  }
  buttonsHidden_ = held_.kind != HeldItem::None || !interactive_;
  if (interactive_ && tip_.state == 2 && tip_.item >= 0) {
    if (tip_.item >= CHOICE_HOVER_TRAP) {
      if (traps_) DrawTrapCard(tip_.item - CHOICE_HOVER_TRAP, tip_.cardX, tip_.cardY, traps_);
    } else {
      // The hovered skill's name lights up in its field; its card opens beside it.
      Writer.DrawTextMarked(SkillName(tip_.item).text, tip_.anchorX, tip_.anchorY, kSkillLit);
      DrawSkillCard(tip_.item, tip_.cardX, tip_.cardY);
    }
  }
  if (NetGameFlag && m_.Decider() == OwnMaster) DrawDecisionTimer(1);
}
