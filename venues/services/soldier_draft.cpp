// The soldier draft's rules, the computer's rule, its screen, its waiting view and message group 38.
#include "venues/services/soldier_draft.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "a_lib/a_pic.h"
#include "board/board_text.h"
#include "board/turn/board_chat.h"
#include "board/map/board_pictures.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/services/service_screen.h"
#include "venues/stores/store_visit.h"
#include "venues/venue_visit.h"

// Runs one draft visit from entry to booking, with its state in Draft, which the network handlers
// also read and write. After the entry values are recorded, the visit goes to the player's screen,
// to the computer's rule or to waiting for another machine. Screen and computer both fill the
// recruits, and Totals must run before limits are recomputed, since the room left depends on the
// sum. Records change first; the result message is then built from them.
DraftVisit Draft;

namespace {

constexpr int32_t kSyncPoint = 113;
constexpr int32_t kTimerRow = 9;
constexpr int32_t kHpCost = 10;
constexpr int32_t kRowPitch = 38;
constexpr int32_t kDigit = 22;
constexpr int32_t kSliderX = 77, kSliderY = 396;
constexpr int kFrameBack = 0, kFrameConfirm = 1, kFrameCancel = 3, kFrameRow = 5, kFrameBar = 6, kFrameKnob = 7,
              kFrameHighlight = 9;

int32_t Force(int32_t g) { return Generals.GetForce(g, 1); }

// Soldiers the visitor's record can still take beyond the other generals' recruits.
int32_t RoomFor(const DraftVisit& d, int i) {
  // The total includes his own share, so that is taken out again: of 1,000 recruits, 400 of them
  // his, only 600 count against him.
  return std::max(0, SOLDIERS_MAX - d.entrySoldiers - (d.totalRecruits - d.recruits[i]));
}

void Totals(DraftVisit& d) {
  d.totalRecruits = d.totalCost = 0;
  for (int i = 0; i < d.count; ++i) {
    d.totalRecruits += d.recruits[i];
    d.totalCost += d.recruits[i] * d.price[i];
  }
}

void SendDraftResult(int32_t master) {
  if (!NetGameFlag) return;
  uint8_t payload[kDraftResultBytes];
  BuildDraftResult(master, payload);
  SendNetMessage(kDraftResult, payload, kDraftResultBytes);
}

void SendDraftBusy() {
  if (!NetGameFlag) return;
  Draft.busy = 1;
  SendVenueNoChange(kDraftGroup);
}

int CheckDraftResult(const char* p, int32_t) {
  // One word out of range rejects the whole message, since ApplyDraftResult stores the words as
  // they come.
  if (!InRange(PayloadWord(p, 0), 0, CASH_MAX) || !InRange(PayloadWord(p, 4), 0, SOLDIERS_MAX)) return 0;
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (!InRange(PayloadWord(p, 8 + 4 * g), -2 * STAT_MAX, 2 * STAT_MAX)) return 0;
  return 1;
}
void ApplyDraftResult(const char* p, int32_t) {
  const int32_t m = Draft.visitor;
  if (!IsMasterIndex(m)) return;
  Masters.SetCash(m, PayloadWord(p, 0));
  Masters.SetSoldiers(m, PayloadWord(p, 4));
  for (int g = 0; g < GENERAL_COUNT; ++g) GeneralRecords[g].hp = PayloadWord(p, 8 + 4 * g);
  Draft.busy = 0;
}

// Only the visitor's listed generals lead new soldiers (their HP words change); the draft costs
// money, it never brings any.
int FitsDraftResult(const char* p, int32_t) {
  if (PayloadWord(p, 0) > Draft.entryCash) return 0;
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    bool listed = false;
    // A general outside the list must keep exactly the HP this machine has for him.
    for (int i = 0; i < Draft.count && i < PARTY_SLOTS; ++i) listed = listed || Draft.list[i] == g;
    if (!listed && PayloadWord(p, 8 + 4 * g) != GeneralRecords[g].hp) return 0;
  }
  return 1;
}

void AnnounceDraft(int32_t master, int32_t spent, int32_t gained) {
  char format[TEXT_LINE_MAX], money[32], soldiers[32];
  TextReader.FetchMessage(format, sizeof format, "msg\\ai.msg", 12);
  TextFileReader::FormatEvenNumber(spent, money, sizeof money);
  TextFileReader::FormatEvenNumber(gained, soldiers, sizeof soldiers);
  BuildMessageLine(&PopupMessage, format, MasterNameText(master).text, money, soldiers);
  ShowVenueAnnouncement();
}

void SoldierDraftAi(DraftVisit& d) {
  const int32_t m = d.visitor;
  if (!DraftAiWants(Masters.GetSoldiers(m), d.cashLeft)) {
    SendDraftBusy();
    return;
  }
  ChooseDraftAi(d);
  if (d.totalRecruits <= 0) {
    SendDraftBusy();
    return;
  }
  // ChooseDraftAi has already taken the HP from each recruiting general, so only cash and soldiers
  // are booked here; ApplyDraftPurchase would charge the HP a second time.
  Masters.AddCash(m, -d.totalCost);
  Masters.AddSoldiers(m, d.totalRecruits);
  SendDraftResult(m);
  d.busy = 0;
  NoteComputerVenueUse(kDraftGroup);
  AnnounceDraft(m, d.totalCost, d.totalRecruits);
}

void DraftRemote(DraftVisit& d) {
  const int32_t m = d.visitor;
  BuildVenueWaitingText(m, 15);
  WaitForRemoteAction(1, 1, kDraftResult);
  // A price is at least 1, so a purchase lowers the cash; equal cash means there is nothing to
  // announce.
  if (Masters.GetCash(m) == d.entryCash) return;
  AnnounceDraft(m, d.entryCash - Masters.GetCash(m), Masters.GetSoldiers(m) - d.entrySoldiers);
}

// ---- Screen ------------------------------------------------------------------------------------------

struct DraftScreenState {
  ServiceScreen screen;
  A_SURFACE list;
  int32_t barWidth = 170;
};
DraftScreenState Ui;

// Drawn once per visit onto its own surface, because HP is charged only after the screen closes
// and the caps do not change. The recruits do change, so they are drawn over the list with each
// frame.
void DrawDraftList(const DraftVisit& d) {
  A_SURFACE& s = Ui.list;
  s.fill_rect(0, 0, s.width, s.height, SURFACE_COLOUR_KEY);
  Writer.SetFont(&GameFont(FONT_MING12));
  for (int i = 0; i < d.count; ++i) {
    const int32_t g = d.list[i], y = kRowPitch * i;
    if (const A_PIC_FRAME* f = SetFrame(&Ui.screen.set, kFrameRow)) {
      if (DraftSelectable(d, i)) f->draw_frame(&s, 0, y);
      else f->draw_frame_half(&s, 0, y);
    }
    Writer.DrawShadowTextOn(GeneralNameText(g).text, 15, y + 12, DraftSelectable(d, i) ? 0x7FFF : 0x4210, 0x0842, &s);
    DrawSpriteNumber(&s, &BoardDigital, Generals.GetHp(g, 1), 110, y + 14, kDigit, -8, 0);
    DrawSpriteNumber(&s, &BoardDigital, Force(g), 167, y + 14, kDigit, -8, 0);
    DrawSpriteNumber(&s, &BoardDigital, d.cap[i], 240, y + 14, kDigit, -8, 0);
  }
}

// 1 when the purchase was confirmed.
int DraftScreen(DraftVisit& d) {
  ServiceScreen& s = Ui.screen;
  LoadServicePictures(s, "interface\\draft", false);
  LoadVisitorPortrait(s, d.visitor);
  CreateSurface(&Ui.list, 350, 265);
  // The width is read before the slider is built, because the slider keeps its own copy.
  if (const A_PIC_FRAME* bar = SetFrame(&s.set, kFrameBar)) Ui.barWidth = bar->width;
  const ServiceSlider slider{&s.set, kFrameBar, kFrameKnob, kSliderX + 13, kSliderY + 4, 6, Ui.barWidth};
  ButtonRecord confirm = MakeButton(295, 548, kFrameConfirm, 1, 2, 100);
  ButtonRecord cancel = MakeButton(406, 548, kFrameCancel, 1, 2, 100);
  DrawDraftList(d);
  StartServiceMusicAndClock(110, kTimerRow);
  const int input = 1;
  int dragging = 0, result = -1;
  BeginServiceInput();
  auto act = [&] {
    const int sel = d.selected;
    if (InputState.LeftButton == 1) {
      if (!dragging && !InputState.Pressing) {
        if (ButtonPressed(&s.set, &confirm)) SoundManager.PlaySoundEffect(0, 1);
        else if (ButtonPressed(&s.set, &cancel)) SoundManager.PlaySoundEffect(1, 1);
        else if (sel >= 0 && PressRect(kSliderX, kSliderY, kSliderX + 248, kSliderY + 28)) dragging = 1;
        else
          for (int i = 0; i < d.count; ++i)
            if (DraftSelectable(d, i) && PressRect(420, 240 + kRowPitch * i, 769, 240 + kRowPitch * i + 36))
              SoundManager.PlaySoundEffect(73, 1);
      }
      if (dragging && sel >= 0) {
        // Dragging changes only this general's recruits, the totals and the cash; the others'
        // prices and limits wait for the release.
        SetDraftRecruits(d, sel, SliderValueAtPointer(slider, d.limit[sel]));
        FullRedraw = 1;
      }
    } else if (InputState.LeftButton == 2) {
      // A release that ends a drag is used up by it, so letting go over a button or a row clicks
      // nothing.
      if (dragging) {
        RecomputeDraftLimits(d);
        FullRedraw = 1;
      } else if (ButtonClicked(&s.set, &confirm)) {
        result = 1;
      } else if (ButtonClicked(&s.set, &cancel)) {
        result = 0;
      } else {
        for (int i = 0; i < d.count; ++i)
          if (DraftSelectable(d, i) && RectClicked(420, 240 + kRowPitch * i, 769, 240 + kRowPitch * i + 36)) {
            d.selected = i;
            FullRedraw = 1;
          }
      }
      dragging = 0;
      EndPress();
    }
    // Running out of time counts as cancelling, unless a button was clicked in this same pass.
    if (result < 0 && IsDecisionTimeUp()) result = 0;
    return ServiceStep::Stay;  // a choice still shows its frame
  };
  auto draw = [&] {
    RedrawFrame(&s.set, kFrameBack, 0, 0);
    RedrawSurface(&Ui.list, 420, 240);
    RedrawVisitorCorner(s, d.visitor, d.cashLeft);
    RedrawSpriteNumber(&BoardDigital, d.cashLeft, 104, 370, kDigit, -8, 0);
    RedrawSpriteNumber(&BoardDigital, d.selected >= 0 ? d.recruits[d.selected] : 0, 329, 370, kDigit, -8, 0);
    if (d.selected >= 0) RedrawSpriteNumber(&BoardDigital, d.price[d.selected], 245, 217, kDigit, -8, 0);
    RedrawSpriteNumber(&BoardDigital, d.totalCost, 104, 454, kDigit, -8, 0);
    RedrawSpriteNumber(&BoardDigital, d.totalRecruits, 336, 454, kDigit, -8, 0);
    for (int i = 0; i < d.count; ++i)
      if (DraftSelectable(d, i)) RedrawSpriteNumber(&BoardDigital, d.recruits[i], 737, 254 + kRowPitch * i, kDigit, -8, 0);
    if (d.selected >= 0) {
      RedrawSlider(slider, d.recruits[d.selected], d.limit[d.selected]);
      RedrawFrame(&s.set, kFrameHighlight, 416, 236 + kRowPitch * d.selected);
    }
    if (NetGameFlag) DrawDecisionTimer(1);
    DrawButton(&s.set, &confirm, 1);
    DrawButton(&s.set, &cancel, 1);
  };
  auto after = [&] { return result < 0 ? ServiceStep::Stay : ServiceStep::Leave; };
  // Without pictures nothing can be chosen.
  if (!SetFrame(&s.set, kFrameBack) || !RunServiceLoop(input, act, draw, after)) result = 0;
  // A broken link also arrives here with result 0, so nothing is bought and the surfaces are still
  // freed.
  FreeSurface(&Ui.list);
  CloseServiceScreen(s);
  return result;
}

}  // namespace

int32_t DraftBasePrice(int32_t master) {
  int64_t total = 0;
  for (int32_t m : SeatTable)
    if (IsMasterIndex(m) && !MasterRecords[m].eliminated) total += Masters.GetSoldiers(m);
  if (total <= 0) return 10;
  // The division rounds down: 20,000 of 60,000 soldiers give 120,000 / 60,000 = 2, while 5,000
  // give 0, which is raised to 1.
  const int64_t r = static_cast<int64_t>(Masters.GetSoldiers(master)) * 6 / total;
  return static_cast<int32_t>(std::clamp<int64_t>(r, 1, 10));
}

void BeginDraftVisit(DraftVisit& d, int32_t master) {
  d = DraftVisit{};
  d.visitor = master;
  if (!IsMasterIndex(master)) return;
  d.entryCash = d.cashLeft = Masters.GetCash(master);
  d.entrySoldiers = Masters.GetSoldiers(master);
  d.count = Masters.GetParty(master, d.list, 1);
  // The sort comes before price, cap and limit are filled, because those arrays run parallel to
  // the list.
  Generals.SortGeneralsByKey(d.list, d.count, 5, 1);
  d.base = DraftBasePrice(master);
  for (int i = 0; i < d.count; ++i) {
    const int32_t f = Force(d.list[i]);
    d.price[i] = d.base;
    // Force 80 gives a cap of 80 * 80 / 10 = 640. With 1,500 cash at price 3 the money reaches for
    // 500, so the limit starts at 500 if there is room.
    d.cap[i] = std::max(1, f * f / 10);
    d.limit[i] = std::min({d.cap[i], d.cashLeft / d.base, RoomFor(d, i)});
  }
}

void RecomputeDraftLimits(DraftVisit& d) {
  int32_t n = 0;
  for (int i = 0; i < d.count; ++i)
    if (d.recruits[i] != 0) ++n;
  for (int i = 0; i < d.count; ++i) {
    if (d.recruits[i] != 0) {
      // A recruiting general keeps his price, and his own spending counts as available: 100 cash
      // left and 20 recruits at 5 give (100 + 100) / 5 = 40.
      d.limit[i] = (d.cashLeft + d.recruits[i] * d.price[i]) / d.price[i];
    } else {
      // Each general already recruiting adds 1, up to 10: base 3 with two recruiting makes 5 for
      // the next. One set back to 0 is priced anew and no longer counts himself.
      d.price[i] = std::min(n + d.base, 10);
      d.limit[i] = d.cashLeft / d.price[i];
    }
    d.limit[i] = std::min({d.limit[i], d.cap[i], RoomFor(d, i)});
  }
}

void SetDraftRecruits(DraftVisit& d, int i, int32_t value) {
  if (i < 0 || i >= d.count) return;
  d.recruits[i] = std::clamp(value, 0, std::max(0, d.limit[i]));
  Totals(d);
  // Counted from the record's cash, which the screen leaves alone until the purchase is booked, so
  // repeated calls do not add up.
  d.cashLeft = Masters.GetCash(d.visitor) - d.totalCost;
}

bool DraftSelectable(const DraftVisit& d, int i) {
  // The range check comes first, so an unselected -1 is not used as an index. HP 11 passes and
  // leaves 1 after the cost.
  return i >= 0 && i < d.count && Generals.GetHp(d.list[i], 1) > kHpCost;
}

void ApplyDraftPurchase(const DraftVisit& d) {
  const int32_t m = d.visitor;
  Masters.AddSoldiers(m, d.totalRecruits);
  Masters.AddCash(m, -d.totalCost);
  for (int i = 0; i < d.count; ++i)
    if (d.recruits[i] > 0) Generals.AddHp(d.list[i], -kHpCost, 0);
}

// One matching row is enough, with soldiers below its first number and cash above its second:
// 3,000 soldiers and 9,000 cash match the first row, 15,000 and 60,000 match none.
bool DraftAiWants(int32_t s, int32_t c) {
  static const int32_t kRows[8][2] = {{4000, 8000},     {7000, 20000},    {9000, 50000},    {10000, 10000},
                                      {20000, 70000},   {40000, 100000},  {80000, 200000},  {200000, 400000}};
  for (const auto& row : kRows)
    if (s < row[0] && c > row[1]) return true;
  return s > 500000 && s < c / 3;
}

// For example, 120,000 cash gives 35,000, 50,000 gives 8,500 and 10,000 gives 2,000.
int32_t DraftAiBudget(int32_t c) {
  if (c > 100000) return c / 4 + 5000;
  if (c >= 20000) return c / 10 + 3500;
  return c / 10 + 1000;
}

// Goes down the list, giving each general what the remaining budget and his limit allow. From
// 5,000 at price 3, a first general limited to 640 costs 1,920; the next, now at price 4, can get
// at most 3,080 / 4 = 770.
void ChooseDraftAi(DraftVisit& d) {
  int32_t budget = DraftAiBudget(d.cashLeft);
  for (int i = 0; i < d.count && budget > 0; ++i) {
    if (!DraftSelectable(d, i)) continue;
    d.recruits[i] = std::max(0, std::min(budget / d.price[i], d.limit[i]));
    if (d.recruits[i] <= 0) continue;
    Totals(d);
    // Raises the price for those not yet recruiting; his own stays, so the subtraction below uses
    // what he paid.
    RecomputeDraftLimits(d);
    // Written to the records at once, unlike on the screen's path, so this may run only once per
    // visit.
    Generals.AddHp(d.list[i], -kHpCost, 0);
    budget -= d.recruits[i] * d.price[i];
  }
  Totals(d);
}

void BuildDraftResult(int32_t master, uint8_t out[kDraftResultBytes]) {
  std::memset(out, 0, kDraftResultBytes);
  if (!IsMasterIndex(master)) return;
  const int32_t cash = Masters.GetCash(master), soldiers = Masters.GetSoldiers(master);
  // The check, fit and apply handlers read these same offsets: cash at 0, soldiers at 4, then one
  // HP word per general.
  std::memcpy(out, &cash, 4);
  std::memcpy(out + 4, &soldiers, 4);
  for (int g = 0; g < GENERAL_COUNT; ++g) std::memcpy(out + 8 + 4 * g, &GeneralRecords[g].hp, 4);
}

void RunSoldierDraft() { RunSoldierDraftVisit(DraftScreen); }

void RunSoldierDraftVisit(int (*ownPart)(DraftVisit&)) {
  DraftVisit& d = Draft;
  // The entry values are taken before the network visit opens, because FitsDraftResult and
  // DraftRemote compare against them.
  BeginDraftVisit(d, CurrentMaster);
  if (!IsMasterIndex(d.visitor)) return;
  NoteVenueVisit(kDraftGroup);
  OpenNetVisit(kDraftGroup, d.visitor);
  SyncBarrier(kSyncPoint, -1);
  switch (DecideVisitRole(d.visitor)) {
    case VisitRole::Wait:
      DraftRemote(d);
      return;
    case VisitRole::Computer:
      SoldierDraftAi(d);
      return;
    case VisitRole::Screen:
      break;
  }
  if (ownPart(d)) {
    ApplyDraftPurchase(d);
    SendDraftResult(d.visitor);
  } else {
    SendDraftBusy();
  }
  if (NetGameFlag) DecisionTimerActive = 0;
  FullRedraw = 1;
}

void RegisterDraftMessages() {
  // BeginDraftVisit resets Draft in place, so the address of its leave field stays valid from
  // visit to visit.
  RegisterVenueGroup(
      VenueGroup{kDraftGroup, kDraftResultBytes, CheckDraftResult, ApplyDraftResult, &Draft.leave, FitsDraftResult});
}
