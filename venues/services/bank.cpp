// The bank's rules, the computer's rule, its screen, its waiting view and message group 30.
#include "venues/services/bank.h"

#include <algorithm>

#include "a_lib/a_pic.h"
#include "board/turn/board_chat.h"
#include "board/turn/board_screen.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/services/service_screen.h"
#include "venues/talk_bubble.h"
#include "venues/stores/store_visit.h"
#include "venues/venue_visit.h"

// Lets a master shift money between cash and deposit. RunBankVisit fills this shared record, opens
// the network visit, then takes one of three paths: waiting, the computer's rule, or the screen.
// The screen edits only the record, which is committed to Masters afterwards; the computer's path
// writes Masters directly. Both then send the two final amounts, and a receiving machine checks
// them against the record's total, so the record must be filled before a result is applied.
BankVisit Bank;

namespace {

constexpr int32_t kSyncPoint = 110;
constexpr int32_t kTimerRow = 2;
constexpr int32_t kMusic = 110;
constexpr int kSoundPress = 0;
// Frames of "interface\bank".
constexpr int kFrameBack = 0, kFrameOk = 1, kFrameBar = 3, kFrameKnob = 4;
constexpr int32_t kBarX = 287, kBarY = 392;
constexpr int32_t kDigit = 22;

int32_t MostCitiesOfOthers(int32_t master) {
  int32_t best = 0;
  for (int32_t m : SeatTable)
    if (IsMasterIndex(m) && m != master && !MasterRecords[m].eliminated) best = std::max(best, Masters.CountCities(m));
  return best;
}

int CheckBankResult(const char* p, int32_t) {
  return InRange(PayloadWord(p, 0), 0, CASH_MAX) && InRange(PayloadWord(p, 4), 0, DEPOSIT_MAX);
}
// The sum is taken in 64 bits so that it cannot overflow. A refused result returns before the
// visit is closed or any money changes.
void ApplyBankResult(int32_t seat, const char* p, int32_t size) {
  const int32_t m = Bank.visitor;
  if (!IsMasterIndex(m)) return;
  // The bank moves money between cash and deposit; it makes none.
  if (static_cast<int64_t>(PayloadWord(p, 0)) + PayloadWord(p, 4) > static_cast<int64_t>(Bank.total)) {
    DropNetMessage("more money than the visitor brought", kBankResult, seat, size);
    return;
  }
  CloseNetVisit(kBankGroup);
  Masters.SetCash(m, PayloadWord(p, 0));
  Masters.SetDeposit(m, PayloadWord(p, 4));
  PanelRedrawFlag = 1;
  // Posted last, so that whoever takes the result finds both amounts already stored.
  PostNetResult(kBankResult);
}

int CheckBankChat(const char* p, int32_t size) { return IsTerminated(p, size); }
void ApplyBankChat(int32_t seat, const char* p, int32_t) { AddChatLine(seat, p, 1); }

// Reads the amounts from Masters, not from the visit record, so callers must store them first.
// Cash goes at offset 0 and deposit at 4, as the handlers read them.
void SendBankResult(int32_t master) {
  if (!NetGameFlag) return;
  const int32_t values[2] = {Masters.GetCash(master), Masters.GetDeposit(master)};
  SendNetMessage(kBankResult, values, sizeof values);
}

ClerkTalk BankTalk() {
  ClerkTalk t;
  t.file = "talk\\banktalk.txt";
  // Positions matter: BankScreen greets with index 0 and picks the farewell by the number
  // BankTalkKey returns.
  const char* keys[5] = {"welcome", "leave", "deposit", "withdraw", "takeall"};
  for (int k = 0; k < 5; ++k) t.keys[k] = keys[k];
  return t;
}

void BankAi(int32_t master) {
  const int32_t before = Masters.GetCash(master);
  const int32_t delta = BankAiMove(master);
  const int32_t p = Masters.GetDeposit(master);
  Masters.AddCash(master, -delta);
  Masters.SetDeposit(master, p + delta);
  // Sent before the early return below, so the other machines get a result even when no money
  // moved.
  SendBankResult(master);
  const int32_t after = Masters.GetCash(master);
  if (after == before) return;
  NoteComputerVenueUse(kBankGroup);
  BuildVenueCashLine(after > before ? 13 : 14, master, after > before ? after - before : before - after);
  ShowVenueAnnouncement();
}

void BankScreen(BankVisit& b) {
  ServiceScreen s;
  LoadServicePictures(s, "interface\\bank", true);
  ButtonRecord ok = MakeButton(353, 560, kFrameOk, 1, 2, 100);
  ClerkTalk talk = BankTalk();
  SayTalkFileLine(talk, talk.keys[0], 0);
  StartServiceMusicAndClock(kMusic, kTimerRow);
  const A_PIC_FRAME* bar = SetFrame(&s.set, kFrameBar);
  const ServiceSlider slider{&s.set, kFrameBar, kFrameKnob, kBarX, kBarY, -8, bar ? bar->width : 233};
  int dragging = 0, input = 1;
  BeginServiceInput();
  auto act = [&] {
    if (input && InputState.LeftButton == 1) {
      // A drag can start only with a new press inside the rectangle. Once started, the deposit
      // follows the pointer even outside it, until the button is released.
      if (!dragging && !InputState.Pressing) {
        if (ButtonPressed(&s.set, &ok)) SoundManager.PlaySoundEffect(kSoundPress, 1);
        else if (PressRect(277, 391, 520, 416)) dragging = 1;
      }
      if (dragging) {
        SetBankDeposit(b, SliderValueAtPointer(slider, BankSliderMax(b)));
        AddDirtyRect(258, 391, 537, 453);
      }
    } else if (input && InputState.LeftButton == 2) {
      // The drag flag is cleared only after this test, so letting go of the knob over OK does not
      // count as a click.
      if (!dragging && ButtonClicked(&s.set, &ok)) {
        SayTalkFileLine(talk, talk.keys[BankTalkKey(b.entryDeposit, b.deposit)], 0);
        MarkTalkBubble(&s.bubble, 1, 333, 138);
        CursorVisible = 0;
        input = 0;
      }
      dragging = 0;
      EndPress();
    }
    return ServiceStep::Stay;
  };
  auto draw = [&] {
    RedrawFrame(&s.set, kFrameBack, 0, 0);
    RedrawSpriteNumber(&BoardDigital, GameState.interestRate, 454, 352, kDigit, -8, 0);
    RedrawSlider(slider, b.deposit, b.cash + b.deposit);
    RedrawSpriteNumber(&BoardDigital, b.cash, 312, 441, kDigit, -8, 0);
    RedrawSpriteNumber(&BoardDigital, b.deposit, 527, 441, kDigit, -8, 0);
    if (talk.talking) DrawTalkBubble(talk, &s.bubble, 1, 333, 138);
    if (input) DrawButton(&s.set, &ok, 1);
    if (NetGameFlag) DrawDecisionTimer(1);
  };
  auto after = [&] {
    // The greeting expires too, but only the farewell ends the visit, because input is 0 only
    // after OK.
    if (talk.Expired()) {
      MarkTalkBubble(&s.bubble, 1, 333, 138);
      if (!input) return ServiceStep::Leave;
    }
    // Once OK was clicked the farewell line is shown whatever the clock says.
    if (input && IsDecisionTimeUp()) {
      // Running out of time cancels the choice: the entry amounts go back, and RunBankVisit then
      // commits and sends them unchanged.
      b.cash = b.entryCash;
      b.deposit = b.entryDeposit;
      return ServiceStep::Leave;
    }
    return ServiceStep::Stay;
  };
  // Without its pictures the screen could not be left: the visit ends as it began.
  if (SetFrame(&s.set, kFrameBack)) RunServiceLoop(input, act, draw, after);
  CloseServiceScreen(s);
}

}  // namespace

void BeginBankVisit(BankVisit& b, int32_t master) {
  b = BankVisit{};
  b.visitor = master;
  if (!IsMasterIndex(master)) return;
  b.entryCash = b.cash = Masters.GetCash(master);
  b.entryDeposit = b.deposit = Masters.GetDeposit(master);
  b.total = b.cash + b.deposit;
}

int32_t BankSliderMax(const BankVisit& b) { return std::min(b.total, DEPOSIT_MAX); }

void SetBankDeposit(BankVisit& b, int32_t deposit) {
  // The cash keeps what the deposit cannot hold, and the deposit what the cash cannot hold.
  const int32_t least = std::max(0, b.total - CASH_MAX);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. Where neither limit binds, a total of 50,000 and a request for 60,000 give deposit
  // 50,000 and cash 0.
  b.deposit = std::clamp(deposit, least, std::max(least, BankSliderMax(b)));
  b.cash = b.total - b.deposit;
}

int BankTalkKey(int32_t entryDeposit, int32_t deposit) {
  // Tested first because an emptied deposit is also smaller than the entry deposit and would
  // otherwise get key 2.
  if (entryDeposit > 0 && deposit == 0) return 4;
  if (deposit < entryDeposit) return 2;
  if (deposit > entryDeposit) return 3;
  return 1;
}

// A positive result moves cash into the deposit, a negative one withdraws. The limits on cash and
// deposit are applied by BankAiMove, not here.
int32_t BankAiDelta(int32_t master) {
  const int32_t c = Masters.GetCash(master), p = Masters.GetDeposit(master);
  const int32_t n = Masters.CountCities(master), b = MostCitiesOfOthers(master);
  // A master far behind in cities after day 120 withdraws everything, or half if he has cash and
  // two cities. With 2 cities against 6, cash 25,000 and deposit 9,001, he takes 9,001 - 4,500 =
  // 4,501.
  if (n < b / 2 && GameState.DayCounter > 120) return -(c >= 20000 && n >= 2 ? p - p / 2 : p);
  // Rich masters save only when little is deposited: cash 45,000 with deposit 1,500 puts in 3,000.
  // Deposits from 2,000 to 10,000 stay untouched.
  if (c > 30000) {
    if (p < 2000) return c / 15;
    if (p > 10000) return -(p / 5);
    return 0;
  }
  if (c > 20000) {
    if (p > 10000) return -(p / 3);
    if (p < 1000) return c / 20;
    return 0;
  }
  // Short of cash, he empties the deposit unless it exceeds 30,000: of 40,000 he takes 36,000 and
  // leaves 4,000.
  if (c <= 10000) {
    if (p > 30000) return -(9 * p / 10);
    return -p;
  }
  if (p > 10000) return -(4 * p / 5);
  if (p > 2000) return -(p / 2);
  return 0;
}

int32_t BankAiMove(int32_t master) {
  const int32_t c = Masters.GetCash(master), p = Masters.GetDeposit(master);
  // A withdrawal stops where the cash is full, a deposit where the deposit is: the rest stays.
  const int32_t out = std::min(p, CASH_MAX - c), in = std::min(c, DEPOSIT_MAX - p);
  // Raising both limits to at least 0 keeps the clamp range valid and containing 0, even if an
  // amount already exceeds its maximum.
  return std::clamp(BankAiDelta(master), -std::max(out, 0), std::max(in, 0));
}

void CommitBankVisit(const BankVisit& b) {
  if (!IsMasterIndex(b.visitor)) return;
  Masters.SetCash(b.visitor, b.cash);
  Masters.SetDeposit(b.visitor, b.deposit);
}

void RunBank(int master) { RunBankVisit(master, BankScreen); }

void RunBankVisit(int master, void (*ownPart)(BankVisit&)) {
  BeginBankVisit(Bank, master);
  if (!IsMasterIndex(master)) return;
  NoteVenueVisit(kBankGroup);
  OpenNetVisit(kBankGroup, master);
  SyncBarrier(kSyncPoint, -1);
  switch (DecideVisitRole(master)) {
    case VisitRole::Wait:
      // Returns without committing: this machine's record still holds the entry amounts and would
      // overwrite what ApplyBankResult stored.
      RunVenueWaitingView(master, Bank.entryCash, VenueWaitSpec{kBankResult, 12, 13, 14, {43, 42}});
      return;
    case VisitRole::Computer:
      BankAi(master);
      return;
    case VisitRole::Screen:
      break;
  }
  ownPart(Bank);
  // Must come before the send, which reads the new amounts back from Masters.
  CommitBankVisit(Bank);
  SendBankResult(master);
  if (NetGameFlag) DecisionTimerActive = 0;
  FullRedraw = 1;
}

void RegisterBankMessages() {
  // The bank's result is its x02 (it has no no-change message): its own entries, not the stores'.
  RegisterNetMessage({kBankGroup * 100 + 1, 1, 64, CheckBankChat, ApplyBankChat, 1, 0, 0});
  // Both sizes are 8, matching the two 32-bit words SendBankResult writes.
  NetMessageEntry result{kBankResult, 8, 8, CheckBankResult, ApplyBankResult, 1, 0, 0};
  result.decision = kVisitResult;
  RegisterNetMessage(result);
}
