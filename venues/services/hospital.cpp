// The hospital's rules, the computer's rule, its screen, its waiting view and message group 37.
#include "venues/services/hospital.h"

#include <algorithm>
#include <cstdio>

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
#include "foundation/ui_utility.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/services/service_screen.h"
#include "venues/talk_bubble.h"
#include "venues/stores/store_visit.h"
#include "venues/venue_visit.h"

// Carries one hospital visit from the patient list to the charged and sent result.
// RunHospitalVisit resets the shared Hospital object, takes the cash, builds the list and then
// hands over to the screen, the computer rule or the wait for another machine. The screen only
// leaves its choice in the visit, and ApplyHospitalService changes the records afterwards; the
// computer path applies its own choice. Both then send the result, which the message handlers test
// against the receiver's own Hospital object before it goes into the records. That is why cash and
// list must be filled before a result can arrive.
HospitalVisit Hospital;

namespace {

constexpr int32_t kSyncPoint = 106;
constexpr int32_t kTimerRow = 9;
constexpr int32_t kDigit = 22;
constexpr int32_t kRows = 10, kRowPitch = 30;
// Indexed by the service number, 0 heal and 1 redeem; the two screen buttons stand in the same
// order.
constexpr int32_t kPrices[2] = {kHealPrice, kRedeemPrice};
constexpr int kFrameBack = 0, kFrameLeave = 1, kFrameHeal = 4, kFrameArea = 6, kFrameRedeem = 7, kFrameOwnRow = 9,
              kFrameRedeemRow = 10, kFrameThumb = 15, kFrameSelected = 17;
// The values index the key table in HospitalTalk, so both orders must change together.
enum Talk { kWelcome, kPrompt1, kPrompt2, kNoMoney, kLeave, kHealed, kRedeemed };

// The payload is three words: cash, general, service. The service is tested only when a general is
// named, because a visit without treatment sends -1 there.
int CheckHospitalResult(const char* p, int32_t) {
  return InRange(PayloadWord(p, 0), 0, CASH_MAX) && IsGeneralOrNone(PayloadWord(p, 4)) &&
         (PayloadWord(p, 4) == -1 || InRange(PayloadWord(p, 8), 0, 1));
}
void ApplyHospitalResult(const char* p, int32_t) {
  const int32_t m = Hospital.visitor, g = PayloadWord(p, 4);
  if (!IsMasterIndex(m)) return;
  // The cash arrives as the final amount with the price already taken off, so it is set and
  // nothing is charged here.
  Masters.SetCash(m, PayloadWord(p, 0));
  // Stored before the index test, so that a visit without treatment leaves -1 for HospitalRemote
  // to read.
  Hospital.treated = g;
  Hospital.service = PayloadWord(p, 8);
  if (!IsGeneralIndex(g)) return;
  Generals.AddHp(g, 200, 1);
  // Only a redeemed general changes hands; a healed one already belongs to the visitor.
  if (Hospital.service != 0) Masters.AddGeneral(m, g);
}

// The patient is one of the visit's list, and the visit costs money: it never brings any.
int FitsHospitalResult(const char* p, int32_t) {
  const int32_t g = PayloadWord(p, 4);
  // Hospital.cash is still the amount from the start of the visit, so an equal sum passes and a
  // larger one is refused.
  if (PayloadWord(p, 0) > Hospital.cash) return 0;
  if (g == -1) return 1;
  // The list is this machine's own, built in RunHospitalVisit before the roles part, so records
  // that differ between machines make the result fail here.
  for (int i = 0; i < Hospital.count; ++i)
    if (Hospital.list[i] == g) return 1;
  return 0;
}

// Reads the cash from the records, so it must run after ApplyHospitalService. With nobody treated,
// general and service both go out as -1, which CheckHospitalResult accepts.
void SendHospitalResult(const HospitalVisit& h) {
  if (!NetGameFlag) return;
  const int32_t words[3] = {Masters.GetCash(h.visitor), h.treated, h.treated >= 0 ? h.service : -1};
  SendNetMessage(kHospitalResult, words, sizeof words);
}

void AnnounceService(int32_t general, int32_t service) {
  char format[TEXT_LINE_MAX];
  TextReader.FetchMessage(format, sizeof format, "msg\\ai.msg", service == 0 ? 9 : 10);
  BuildMessageLine(&PopupMessage, format, GeneralNameText(general).text);
  SoundManager.PlaySoundEffect(209, 0);
  ShowMessagePopup(0, 1);
}

void HospitalRemote(HospitalVisit& h) {
  const int32_t m = h.visitor;
  BuildVenueWaitingText(m, 8);
  // Cleared before the wait: ApplyHospitalResult writes into this same object, and if no treatment
  // comes in, the -1 suppresses the announcement.
  h.treated = -1;
  WaitForRemoteAction(1, 1, kHospitalResult);
  if (IsGeneralIndex(h.treated)) AnnounceService(h.treated, h.service);
}

void HospitalAi(HospitalVisit& h) {
  int32_t service = -1;
  const int32_t g = ChooseHospitalServiceAi(h, &service);
  h.treated = g;
  h.service = service;
  // Applied before sending, because the message carries the cash after payment.
  if (g >= 0) ApplyHospitalService(h.visitor, g, service);
  // Sent even when nobody is treated, since the other machines wait for this message to end their
  // view.
  SendHospitalResult(h);
  if (g < 0) return;
  NoteComputerVenueUse(kHospitalGroup);
  AnnounceService(g, service);
}

// ---- Screen ------------------------------------------------------------------------------------------

ClerkTalk HospitalTalk() {
  ClerkTalk t;
  t.file = "talk\\hospitaltalk.txt";
  const char* keys[7] = {"welcome", "1prompt", "2prompt", "nomoney", "leave", "1function", "3function"};
  for (int k = 0; k < 7; ++k) t.keys[k] = keys[k];
  return t;
}

void DrawHospitalList(const HospitalVisit& h, A_SURFACE& s, const PictureSet* set, int32_t first) {
  s.fill_rect(0, 0, s.width, s.height, SURFACE_COLOUR_KEY);
  Writer.SetFont(&GameFont(FONT_MING12));
  // Stops after ten rows or at the end of the list; the rest of the surface keeps the key colour
  // from the fill above.
  for (int i = 0; i < kRows && first + i < h.count; ++i) {
    const int32_t g = h.list[first + i], y = kRowPitch * i, place = GeneralRecords[g].place;
    if (const A_PIC_FRAME* f = SetFrame(set, place == PLACE_DEAD ? kFrameRedeemRow : kFrameOwnRow)) f->draw_frame(&s, 0, y);
    Writer.DrawShadowTextOn(GeneralNameText(g).text, 8, y + 8, 0x7FDA, 0x0842, &s);
    // Stays empty for a general who is in neither party, reserve nor city, which includes the dead
    // ones.
    char text[32] = {};
    if (place == PLACE_PARTY) std::snprintf(text, sizeof text, "%s", StrIni(38));
    else if (place == PLACE_RESERVE) std::snprintf(text, sizeof text, "%s", StrIni(39));
    else if (IsCityIndex(place)) std::snprintf(text, sizeof text, "%s", CityNameText(place).text);
    Writer.DrawShadowTextOn(text, 68, y + 8, 0x7FFF, 0x0842, &s);
    DrawSpriteNumber(&s, &BoardDigital, Generals.GetHp(g, 1), 132, y + 10, kDigit, -8, 0);
    DrawSpriteNumberFromLeft(&s, &BoardDigital, Generals.GetMaxHp(g, 1), 152, y + 10, kDigit, 8, 0);
    DrawSpriteNumber(&s, &BoardDigital, Generals.GetForce(g, 1), 201, y + 10, kDigit, -8, 0);
    DrawSpriteNumber(&s, &BoardDigital, Generals.GetIntelligence(g, 1), 234, y + 10, kDigit, -8, 0);
    // The third column sits one pixel further right: x is 267, 299 and 332.
    for (int k = 0; k < 3; ++k)
      DrawSpriteNumber(&s, &BoardDigital, Generals.GetTroopSkill(g, k, 1), 267 + 32 * k + (k == 2 ? 1 : 0), y + 10, kDigit, -8, 0);
  }
}

void HospitalScreen(HospitalVisit& h) {
  ServiceScreen s;
  A_SURFACE list;
  LoadServicePictures(s, "interface\\hospital", true);
  LoadVisitorPortrait(s, h.visitor);
  CreateSurface(&list, 349, 299);
  ScrollBarState bar = MakeListScrollBar({762, 243, 515, -100, -100, kFrameThumb}, h.count, kRows, 1);  // no arrows
  DrawHospitalList(h, list, &s.set, 0);
  ButtonRecord leave = MakeButton(353, 562, kFrameLeave, 1, 2, 100);
  ButtonRecord buttons[2] = {MakeButton(66, 386, kFrameHeal, 1, 2, 100), MakeButton(204, 386, kFrameRedeem, 1, 2, 100)};
  ClerkTalk talk = HospitalTalk();
  // Captures talk by reference, so each line replaces the text of the one bubble that draw shows.
  auto say = [&talk](int kind) { SayTalkFileLine(talk, talk.keys[kind], 0); };
  say(kWelcome);
  StartServiceMusicAndClock(120, kTimerRow);
  int input = 1, dragging = 0, keyHeld = 0;
  BeginServiceInput();
  auto act = [&] {
    if (input && !talk.talking) {
      // The single | evaluates both calls on each pass, so the key state is updated even when the
      // mouse has already scrolled. With || the keys would be skipped then.
      if (UiUtility.ScrollByMouse(&s.set, &dragging, kFrameThumb, &bar) | UiUtility.ScrollByKeys(&keyHeld, &bar)) {
        DrawHospitalList(h, list, &s.set, bar.firstVisible);
        FullRedraw = 1;
      }
    }
    if (input && InputState.LeftButton == 1 && !InputState.Pressing && !dragging) {
      bool hit = false;
      if (ButtonPressed(&s.set, &leave)) {
        SoundManager.PlaySoundEffect(0, 1);
        hit = true;
      } else if (h.service >= 0 && ButtonPressed(&s.set, &buttons[h.service])) {
        SoundManager.PlaySoundEffect(ServiceAffordable(h) ? 0 : 48, 1);
        hit = true;
      } else {
        for (int i = 0; i < kRows && bar.firstVisible + i < h.count; ++i)
          if (PressRect(410, 230 + kRowPitch * i, 758, 230 + kRowPitch * i + 28)) {
            SoundManager.PlaySoundEffect(73, 1);
            hit = true;
          }
      }
      // A press on nothing useful brings the first prompt about one time in five, and only while
      // no patient is chosen and no bubble is open.
      if (!hit && h.selected < 0 && !talk.talking && RandomBelow(5) == 0) say(kPrompt1);
    } else if (input && InputState.LeftButton == 2) {
      if (ButtonClicked(&s.set, &leave)) {
        h.leave = 1;
        say(kLeave);
        CursorVisible = 0;
        // With input off, act ignores further clicks and the clock, and the loop goes on only
        // until the farewell bubble has expired in after.
        input = 0;
      } else if (h.service >= 0 && ButtonClicked(&s.set, &buttons[h.service])) {
        if (!ServiceAffordable(h)) {
          say(kNoMoney);
        } else {
          const int32_t g = h.list[h.selected];
          FetchTalkFileLine(talk, talk.keys[h.service == 0 ? kHealed : kRedeemed], 0);
          char line[TEXT_LINE_MAX];
          // The fetched line serves as the format for the patient's name. The result lands in
          // PopupMessage and is copied back into the bubble's text, which is then started by hand
          // because SayTalkFileLine is not used here.
          BuildMessageLine(&PopupMessage, talk.text, GeneralNameText(g).text);
          std::snprintf(line, sizeof line, "%s", PopupMessage.full);
          std::snprintf(talk.text, sizeof talk.text, "%s", line);
          talk.talking = 1;
          talk.start = GameClock();
          // Only notes the purchase; the records are charged and healed in RunHospitalVisit once
          // the screen has closed.
          h.bought = 1;
          h.treated = g;
          h.leave = 1;
          CursorVisible = 0;
          input = 0;
        }
      } else {
        for (int i = 0; i < kRows && bar.firstVisible + i < h.count; ++i)
          if (RectClicked(410, 230 + kRowPitch * i, 758, 230 + kRowPitch * i + 28)) {
            SelectPatient(h, bar.firstVisible + i);
            if (!talk.talking) say(kPrompt2);
            FullRedraw = 1;
          }
      }
      EndPress();
    }
    if (input && IsDecisionTimeUp()) {
      // Running out of time drops the selection and leaves at once without a farewell. A purchase
      // already made is not lost, since input is off by then and this branch is not reached.
      h.selected = -1;
      h.bought = 0;
      h.treated = -1;
      return ServiceStep::Leave;
    }
    return ServiceStep::Stay;
  };
  auto draw = [&] {
    RedrawFrame(&s.set, kFrameBack, 0, 0);
    RedrawSurface(&list, 410, 230);
    RedrawVisitorCorner(s, h.visitor, h.cash);
    RedrawSpriteNumberFromLeft(&BoardDigital, kHealPrice, 163, 508, kDigit, 8, 0);
    RedrawSpriteNumberFromLeft(&BoardDigital, kRedeemPrice, 298, 508, kDigit, 8, 0);
    if (h.count > kRows) RedrawFrame(&s.set, kFrameThumb, 762, bar.thumbY);
    // The selection is a list row while the marker needs a screen row. With row 12 selected and 5
    // the first visible, the marker goes to row 7; scrolled out of view, it is not drawn.
    const int row = h.selected - bar.firstVisible;
    if (h.selected >= 0 && row >= 0 && row < kRows) RedrawFrame(&s.set, kFrameSelected, 406, 226 + kRowPitch * row);
    if (h.service >= 0) {
      const int32_t x = h.service == 0 ? 66 : 204;
      RedrawFrame(&s.set, kFrameArea, x, 386);
      if (input) DrawButton(&s.set, &buttons[h.service], 1);
    }
    if (talk.talking) DrawTalkBubble(talk, &s.bubble, 0, 305, 53);
    if (NetGameFlag) DrawDecisionTimer(1);
    if (input) DrawButton(&s.set, &leave, 1);
  };
  auto after = [&] {
    if (!talk.Expired()) return ServiceStep::Stay;
    FullRedraw = 1;
    return h.leave ? ServiceStep::Leave : ServiceStep::Stay;
  };
  // Without the background picture the loop is skipped and the visit ends with nothing bought.
  if (SetFrame(&s.set, kFrameBack)) RunServiceLoop(input, act, draw, after);
  FreeSurface(&list);
  CloseServiceScreen(s);
}

}  // namespace

// Has a side effect on the records: the HP of each redeemable general is set to 0. The two passes
// exclude each other by place, so no general is listed twice and the array of GENERAL_COUNT
// entries cannot overflow.
int BuildHospitalList(HospitalVisit& h) {
  h.count = 0;
  const int32_t v = h.visitor;
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecord& r = GeneralRecords[g];
    // A visitor without a relation slot counts as affinity 2, which passes the test below.
    const uint8_t affinity = IsMasterIndex(v) && v < RELATION_SLOTS ? r.affinity[v] : 2;
    // Any owner will do, not just the visitor, so another master's lost general can be redeemed as
    // well.
    if (r.owner != OWNER_NONE && r.place == PLACE_DEAD && affinity < 3) {
      r.hp = 0;
      h.list[h.count++] = g;
    }
  }
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (GeneralRecords[g].owner == v && GeneralRecords[g].place != PLACE_DEAD && Generals.IsActiveGeneral(g) &&
        Generals.GetHp(g, 1) != Generals.GetMaxHp(g, 1))
      h.list[h.count++] = g;
  Generals.SortGeneralsByKey(h.list, h.count, 4, 0);
  return h.count;
}

int32_t PatientScore(int32_t g) {
  return Generals.GetMaxHp(g, 1) + Generals.GetForce(g, 1) + Generals.GetIntelligence(g, 1);
}

void SelectPatient(HospitalVisit& h, int row) {
  if (row < 0 || row >= h.count) return;
  h.selected = row;
  // Keeps service in step with the selection; buttons, price test and payment all rely on it.
  h.service = GeneralRecords[h.list[row]].place == PLACE_DEAD ? 1 : 0;
}

// The exact price is enough: 3000 in cash pays for a redemption, 2999 does not.
bool ServiceAffordable(const HospitalVisit& h) { return h.service >= 0 && h.cash >= kPrices[h.service]; }

// Does not test the purse, so callers must have done so: the screen through ServiceAffordable, the
// computer through its cash limits.
void ApplyHospitalService(int32_t visitor, int32_t g, int32_t service) {
  if (!IsGeneralIndex(g) || service < 0 || service > 1) return;
  SoundManager.PlaySoundEffect(service == 1 ? 21 : 69, 0);
  if (service == 1) Masters.AddGeneral(visitor, g);
  Generals.AddHp(g, 200, 1);
  Masters.AddCash(visitor, -kPrices[service]);
}

int32_t ChooseHospitalServiceAi(HospitalVisit& h, int32_t* service) {
  *service = -1;
  const int32_t c = h.cash;
  BuildHospitalList(h);
  // At 1000 or less the computer buys nothing, not even a heal for 100.
  if (h.count == 0 || c <= 1000) return -1;
  int32_t r = -1, wounded = -1;
  for (int i = 0; i < h.count && r < 0; ++i)
    if (GeneralRecords[h.list[i]].place == PLACE_DEAD) r = h.list[i];
  const int32_t score = r >= 0 ? PatientScore(r) : 0;
  // The limit is drawn once per call and lies between 40 and 49 percent, so a general at 39
  // percent is below it every time and one at 49 never is.
  const int32_t threshold = RandomBelow(10) + 40;
  for (int i = 0; i < h.count && wounded < 0; ++i) {
    const int32_t g = h.list[i];
    if (GeneralRecords[g].place != PLACE_DEAD && Generals.GetHpPercent(g, 1) < threshold) wounded = g;
  }
  // A strong general is redeemed before the wounded are looked after. The cash must exceed 8 *
  // 3000 = 24000 and the score 200, so a score of exactly 200 fails.
  if (r >= 0 && c > 8 * kRedeemPrice && score > 200) {
    *service = 1;
    return r;
  }
  if (wounded >= 0) {
    *service = 0;
    return wounded;
  }
  // The same cash limit without the score. With 30000 in cash and a dead general scoring 180, a
  // wounded one is healed first, and the redemption follows only if there is no one to heal.
  if (r >= 0 && c > 24000) {
    *service = 1;
    return r;
  }
  return -1;
}

void RunHospital() { RunHospitalVisit(HospitalScreen); }

void RunHospitalVisit(void (*ownPart)(HospitalVisit&)) {
  HospitalVisit& h = Hospital;
  h = HospitalVisit{};
  h.visitor = CurrentMaster;
  if (!IsMasterIndex(h.visitor)) return;
  h.cash = Masters.GetCash(h.visitor);
  NoteVenueVisit(kHospitalGroup);
  OpenNetVisit(kHospitalGroup, h.visitor);
  // Built before the roles part, because a waiting machine needs the list to judge the incoming
  // result.
  BuildHospitalList(h);
  SyncBarrier(kSyncPoint, -1);
  switch (DecideVisitRole(h.visitor)) {
    case VisitRole::Wait:
      HospitalRemote(h);
      return;
    case VisitRole::Computer:
      HospitalAi(h);
      return;
    case VisitRole::Screen:
      break;
  }
  ownPart(h);
  // A screen that leaves without a purchase has treated reset to -1, so the message still goes out
  // and reports no treatment.
  if (h.bought && h.treated >= 0) ApplyHospitalService(h.visitor, h.treated, h.service);
  else h.treated = -1;
  SendHospitalResult(h);
  if (NetGameFlag) DecisionTimerActive = 0;
  FullRedraw = 1;
}

void RegisterHospitalMessages() {
  // The 12 bytes are the three words SendHospitalResult writes. The address of Hospital.leave is
  // kept in the group, so visits must go on using this one global object.
  RegisterVenueGroup(
      VenueGroup{kHospitalGroup, 12, CheckHospitalResult, ApplyHospitalResult, &Hospital.leave, FitsHospitalResult});
}
