// The hotel's rules, the computer's rule, its menu and hire screen, its waiting view and message
// group 39. The party screen is the shared list screen (general_list_screen.h).
#include "venues/services/hotel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "a_lib/a_pic.h"
#include "board/board_text.h"
#include "board/turn/board_chat.h"
#include "board/turn/board_screen.h"
#include "board/computer/computer_player.h"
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
#include "venues/city/general_list_screen.h"
#include "venues/services/service_screen.h"
#include "venues/talk_bubble.h"
#include "venues/stores/store_visit.h"
#include "venues/venue_visit.h"

// Offers a visitor up to four free generals for hire and lets him rearrange his party, then shares
// the outcome with the other machines. RunHotelVisit resets the shared Hotel object, picks the
// guests and hands over to the screens, the computer rule or the waiting view. HireGuest changes
// the records at once, so the result is read back from the records after the visitor's part is
// over. A receiving machine tests that result against its own guests, starting cash and places
// before taking it over. Fees must be computed before HireGuest is called, because it trusts the
// fees stored in the visit.
HotelVisit Hotel;

namespace {

constexpr int32_t kSyncPoint = 109;
constexpr int32_t kTimerRow = 8;
constexpr int32_t kHireSkill = 11;
constexpr int32_t kDigit = 22;
constexpr int32_t kFrameHireOff = 13;  // the hire button of a guest the purse cannot pay for
constexpr int32_t kSoundRefused = 48;  // the warning the screens play with a refusal
// Panel corners by guest slot; the tables below give each slot's bubble picture and position in
// the same order.
constexpr int32_t kPanelX[kHotelGuests] = {398, 12, 399, 13}, kPanelY[kHotelGuests] = {38, 78, 295, 335};
constexpr int32_t kBubbleFrame[kHotelGuests] = {1, 0, 1, 0};
constexpr int32_t kBubbleX[kHotelGuests] = {246, 146, 262, 153}, kBubbleY[kHotelGuests] = {31, 16, 240, 269};

int32_t Affinity(int32_t g, int32_t visitor) { return Generals.GetAffinity(g, visitor); }

// The excess of a value over 60, but at least 1: 100 gives 40, 62 gives 2, and 61 or anything
// lower gives 1. HireFee uses it as a weight, so values above 60 raise the fee steeply.
int32_t E(int64_t s) { return static_cast<int32_t>(s - 60 >= 1 ? s - 60 : 1); }

// ---- Messages --------------------------------------------------------------------------------------

int CheckHotelResult(const char* p, int32_t) {
  // Layout of the payload: cash at 0, seven party words from 4, one place word per general from 32
  // and the hired general at 732. BuildHotelResult writes the same offsets, so both must change
  // together.
  if (!InRange(PayloadWord(p, 0), 0, CASH_MAX)) return 0;
  // FitsHotelResult uses these words as indexes into GeneralRecords and excludes only -1, so it
  // depends on this range test.
  for (int i = 0; i < PARTY_SLOTS; ++i)
    if (!IsGeneralOrNone(PayloadWord(p, 4 + 4 * i))) return 0;
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (!IsPlaceWord(PayloadWord(p, 32 + 4 * g))) return 0;
  return IsGeneralOrNone(PayloadWord(p, 732));
}
void ApplyHotelResult(const char* p, int32_t) {
  const int32_t m = Hotel.visitor;
  if (!IsMasterIndex(m)) return;
  // Cash, places and party are final values from the sender's records, so no fee is charged and
  // the hired general is not added again.
  Masters.SetCash(m, PayloadWord(p, 0));
  for (int g = 0; g < GENERAL_COUNT; ++g) GeneralRecords[g].place = PayloadWord(p, 32 + 4 * g);
  for (int i = 0; i < PARTY_SLOTS; ++i) MasterRecords[m].party[i] = PayloadWord(p, 4 + 4 * i);
  const int32_t hired = PayloadWord(p, 732);
  Hotel.hired = hired;
  if (IsGeneralIndex(hired)) {
    // The owner is the one change the payload does not hold as a record word; it follows from the
    // hired general.
    GeneralRecords[hired].owner = m;
    Generals.AddHp(hired, 200, 1);  // the hired guest is healed on every machine alike
  }
}

// The hired general is one of the visit's guests; the party holds the visitor's own generals and the
// hired one; no other general moves; the visit costs money, it never brings any.
int FitsHotelResult(const char* p, int32_t) {
  const int32_t m = Hotel.visitor, hired = PayloadWord(p, 732);
  if (!IsMasterIndex(m) || PayloadWord(p, 0) > Hotel.entryCash) return 0;
  // A result without a hire is valid too, since the visitor may only have rearranged his party.
  bool guest = hired == -1;
  for (int32_t g : Hotel.guests) guest = guest || (g == hired);
  if (!guest) return 0;
  // Asks this machine's records for the owner, where the hired general is not yet the visitor's;
  // hence the separate test for him.
  auto visitors = [&](int32_t g) { return g == hired || GeneralRecords[g].owner == m; };
  for (int i = 0; i < PARTY_SLOTS; ++i) {
    const int32_t g = PayloadWord(p, 4 + 4 * i);
    if (g != -1 && !visitors(g)) return 0;
  }
  // Compares with the places before the visit, so it only makes sense before ApplyHotelResult has
  // overwritten them.
  for (int g = 0; g < GENERAL_COUNT; ++g)
    if (!visitors(g) && PayloadWord(p, 32 + 4 * g) != GeneralRecords[g].place) return 0;
  return 1;
}

// Takes cash, party and places as they stand at the call, so hiring and party changes must be
// finished.
void SendHotelResult(const HotelVisit& h) {
  if (!NetGameFlag) return;
  uint8_t payload[kHotelResultBytes];
  BuildHotelResult(h, payload);
  SendNetMessage(kHotelResult, payload, kHotelResultBytes);
}

void AnnounceHire(int32_t general, int32_t master) {
  char format[TEXT_LINE_MAX];
  TextReader.FetchMessage(format, sizeof format, "msg\\ai.msg", 11);
  BuildMessageLine(&PopupMessage, format, GeneralNameText(general).text, MasterNameText(master).text);
  SoundManager.PlaySoundEffect(47, 0);
  ShowMessagePopup(0, 1);
}

void HotelAi(HotelVisit& h) {
  // HotelAiHire compares stored fees, so they have to be filled in first.
  ComputeHireFees(h);
  const int slot = HotelAiHire(h);
  // Goes out even without a hire: the other machines wait for it, and the computer's followers may
  // have been reassigned in the call above.
  SendHotelResult(h);
  if (slot < 0) return;
  NoteComputerVenueUse(kHotelGroup);
  AnnounceHire(h.hired, h.visitor);
}

void HotelRemote(HotelVisit& h) {
  const int32_t m = h.visitor;
  BuildVenueWaitingText(m, 11);
  // Cleared first so that only a hire reported by ApplyHotelResult, which writes to this same
  // object, is announced.
  h.hired = -1;
  WaitForRemoteAction(1, 1, kHotelResult);
  if (IsGeneralIndex(h.hired)) AnnounceHire(h.hired, m);
}

// ---- Screens -----------------------------------------------------------------------------------------

ClerkTalk GuestTalk() {
  ClerkTalk t;
  t.file = "talk\\hoteltalk.txt";
  return t;
}

// A random line of one of the twelve keys, its first byte (the speaker's look) dropped.
void GuestSay(ClerkTalk& talk, int32_t key) {
  // Callers pick by position: 0 to 3 greet by affinity, 4 and 5 complain of the purse, 6 to 8
  // follow a hire and 9 to 11 a departure.
  static const char* kKeys[12] = {"1friendship", "2friendship", "3friendship", "4friendship", "1nomoney", "2nomoney",
                                  "1employ",     "2employ",     "3employ",     "1miss",      "2miss",    "3miss"};
  SayTalkFileLine(talk, kKeys[key], 1);
}

// Affinities 1 and 2, and any other value besides 0 and 3, share the middle key.
int32_t ByAffinity(int32_t affinity, int32_t zero, int32_t other, int32_t three) {
  return affinity == 0 ? zero : affinity == 3 ? three : other;
}

// The decision clock ran out: the visitor leaves the hotel.
ServiceStep LeaveWhenTimeUp(HotelVisit& h, int32_t& result) {
  if (!IsDecisionTimeUp()) return ServiceStep::Stay;
  h.leave = 1;
  result = -1;
  return ServiceStep::Leave;
}

int RunHotelMenu(HotelVisit& h, const PictureSet* hotel) {
  ButtonRecord leave = MakeButton(353, 554, 3, 1, 2, 100);
  FullRedraw = 1;
  ResetInput();
  const int input = 1;
  // A result of -2 means undecided. The others are the states of HotelScreens: -1 leave, 1 hire, 2
  // party. Starting look at -1 makes the first pass of act choose a picture.
  int32_t look = -1, result = -2;
  auto act = [&] {
    // After a hire this side of the menu no longer lights up or reacts, since one visit allows one
    // hire.
    const bool hireOffered = !h.hiredFlag;
    const bool overHire = hireOffered && MouseInRect(74, 32, 272, 518);
    const bool overParty = MouseInRect(540, 32, 724, 518);
    // The value is also the frame number of the menu picture that draw shows.
    const int32_t nowLook = overHire ? 1 : overParty ? 2 : 0;
    if (nowLook != look) {
      look = nowLook;
      FullRedraw = 1;
    }
    if (InputState.LeftButton == 1 && !InputState.Pressing) {
      if (ButtonPressed(hotel, &leave) || PressRect(74, 32, 272, 518, hireOffered) || PressRect(540, 32, 724, 518))
        SoundManager.PlaySoundEffect(0, 1);
    } else if (InputState.LeftButton == 2) {
      if (ButtonClicked(hotel, &leave)) result = -1;
      else if (hireOffered && RectClicked(74, 32, 272, 518)) result = 1;
      else if (RectClicked(540, 32, 724, 518)) result = 2;
      EndPress();
      if (result != -2) return ServiceStep::Leave;
    }
    return LeaveWhenTimeUp(h, result);
  };
  auto draw = [&] {
    DrawBoardChrome(0);
    RedrawFrame(hotel, look, 0, 0);
    DrawButton(hotel, &leave, 1);
    if (NetGameFlag) DrawDecisionTimer(CurrentMaster == OwnMaster);
  };
  auto after = [] { return ServiceStep::Stay; };
  // If the loop itself ends early, the visit ends too, whatever was clicked.
  return RunServiceLoop(input, act, draw, after) ? result : -1;
}

struct HireScreen {
  ServiceScreen screen;
  A_SURFACE scratch;
  A_PIC_FRAME portraits[kHotelGuests];
  // Marks which portraits were really loaded; only those are drawn and later freed.
  int portraitLoaded[kHotelGuests] = {};
};

// Paints the whole screen once into the scratch surface, which draw then copies on each redraw.
// The fees are part of it, so ComputeHireFees has to come before.
void DrawGuestPanels(HireScreen& s, const HotelVisit& h) {
  A_SURFACE& out = s.scratch;
  out.fill_rect(0, 0, out.width, out.height, 0);
  if (const A_PIC_FRAME* f = SetFrame(&s.screen.set, 0)) f->draw_frame(&out, 0, 0);
  Writer.SetFont(&GameFont(FONT_MING12));
  for (int i = 0; i < kHotelGuests; ++i) {
    const int32_t g = h.guests[i];
    if (!IsGeneralIndex(g)) continue;
    const int32_t x = kPanelX[i], y = kPanelY[i];
    if (const A_PIC_FRAME* f = SetFrame(&s.screen.set, 11)) f->draw_frame(&out, x, y);
    if (s.portraitLoaded[i]) s.portraits[i].draw_frame(&out, x + 58, y + 40);
    const GeneralRecord& r = GeneralRecords[g];
    Writer.DrawShadowTextOn(GeneralNameText(g).text, x + 78, y + 171, 0x7FFF, 0x0842, &out);
    if (IsSkillIndex(r.specialSkill)) {
      char text[16];
      std::snprintf(text, sizeof text, "%.8s", SkillRecords[r.specialSkill].name);
      // A skill whose required level is not yet reached is written in a dull colour without a
      // shadow.
      if (r.level < r.skillLevel) Writer.DrawTextOn(text, x + 311, y + 101, 0x4210, &out);
      else Writer.DrawShadowTextOn(text, x + 311, y + 101, 0x7FFF, 0x0842, &out);
    }
    DrawSpriteNumberFromLeft(&out, &BoardDigital, r.level, x + 260, y + 46, kDigit, 8, 0);
    DrawValueBar(&out, &s.screen.set, 9, x + 202, y + 61, std::abs(Generals.GetExperience(g)),
                 GeneralTable::ExperienceToLevel(r.level));
    DrawValueBar(&out, &s.screen.set, 10, x + 202, y + 87, Generals.GetHp(g, 1), Generals.GetMaxHp(g, 1));
    DrawSpriteNumberFromLeft(&out, &BoardDigital, Generals.GetMaxHp(g, 1), x + 270, y + 73, kDigit, 8, 0);
    DrawSpriteNumber(&out, &BoardDigital, Generals.GetHp(g, 1), x + 249, y + 73, kDigit, -8, 0);
    DrawSpriteNumber(&out, &BoardDigital, Generals.GetForce(g, 1), x + 214, y + 103, kDigit, -8, 0);
    DrawSpriteNumber(&out, &BoardDigital, Generals.GetIntelligence(g, 1), x + 271, y + 103, kDigit, -8, 0);
    for (int k = 0; k < 3; ++k)
      DrawSpriteNumber(&out, &BoardDigital, Generals.GetTroopSkill(g, k, 1), x + 214 + 57 * k, y + 129, kDigit, -8, 0);
    DrawSpriteNumberFromLeft(&out, &BoardDigital, h.fees[i], x + 273, y + 166, kDigit, 8, 0);
  }
}

int RunHireScreen(HotelVisit& h) {
  // Computed afresh on each entry, because the visitor can go to the party screen and come back in
  // between.
  ComputeHireFees(h);
  HireScreen s;
  LoadServicePictures(s.screen, "interface\\hotelleft", true);
  PictureSet& set = s.screen.set;
  for (int i = 0; i < kHotelGuests; ++i)
    if (IsGeneralIndex(h.guests[i]))
      s.portraitLoaded[i] = LoadPicture(&s.portraits[i], "interface\\general", 4 * GeneralRecords[h.guests[i]].portrait);
  CreateSurface(&s.scratch, SCREEN_WIDTH, SCREEN_HEIGHT);
  DrawGuestPanels(s, h);
  ButtonRecord toParty = MakeButton(420, 552, 3, 1, 2, 100);
  ButtonRecord toMenu = MakeButton(521, 552, 5, 1, 2, 100);
  ButtonRecord leave = MakeButton(671, 552, 1, 1, 2, 100);
  ButtonRecord hire[kHotelGuests];
  for (int i = 0; i < kHotelGuests; ++i) hire[i] = MakeButton(kPanelX[i] + 147, kPanelY[i] + 210, 7, 1, 2, 100);
  ClerkTalk talk = GuestTalk();
  // Here a result of 0 leads to the menu, 2 to the party screen and -1 out of the hotel; -2 keeps
  // the screen open.
  int32_t speaker = -1, pointed = -1, input = 1, result = -2;
  BeginServiceInput();
  auto act = [&] {
    if (input) {
      // Pointing at a guest's panel makes him speak once.
      int32_t over = -1;
      for (int i = 0; i < kHotelGuests; ++i)
        if (IsGeneralIndex(h.guests[i]) && MouseInFrame(&set, 11, kPanelX[i], kPanelY[i])) over = i;
      if (over != pointed && over >= 0) {
        const int32_t a = Affinity(h.guests[over], h.visitor);
        // The clamp keeps the greeting within keys 0 to 3; a larger affinity would run into the
        // lines about money.
        GuestSay(talk, h.entryCash < h.fees[over] ? (a == 0 ? 4 : 5) : std::clamp(a, 0, 3));
        speaker = over;
        FullRedraw = 1;
      }
      // Also stored when the mouse is over no panel, so a guest speaks again when it returns to
      // him.
      pointed = over;
      if (InputState.LeftButton == 1 && !InputState.Pressing) {
        if (ButtonPressed(&set, &toParty) || ButtonPressed(&set, &toMenu) || ButtonPressed(&set, &leave))
          SoundManager.PlaySoundEffect(0, 1);
        for (int i = 0; i < kHotelGuests; ++i) {
          if (!IsGeneralIndex(h.guests[i])) continue;
          // The same conditions as in HireGuest, so the click sound is not played for a hire that
          // would be refused. A purse equal to the fee is enough.
          if (ButtonPressed(&set, &hire[i], h.entryCash >= h.fees[i] && !h.hiredFlag)) {
            SoundManager.PlaySoundEffect(73, 1);
          } else if (!h.hiredFlag && h.entryCash < h.fees[i] && MouseInFrame(&set, kFrameHireOff, hire[i].x, hire[i].y)) {
            // A guest the purse cannot pay for: he says so, with the warning sound.
            const int32_t a = Affinity(h.guests[i], h.visitor);
            GuestSay(talk, a == 0 ? 4 : 5);
            speaker = i;
            SoundManager.PlaySoundEffect(kSoundRefused, 1);
            FullRedraw = 1;
          }
        }
      } else if (InputState.LeftButton == 2) {
        for (int i = 0; i < kHotelGuests && result == -2; ++i) {
          if (!IsGeneralIndex(h.guests[i]) || !ButtonClicked(&set, &hire[i])) continue;
          const int32_t g = h.guests[i], a = Affinity(g, h.visitor);
          // HireGuest has the last word; on a refusal the loop goes on and the screen stays open.
          if (!HireGuest(h, i)) continue;
          GuestSay(talk, ByAffinity(a, 6, 7, 8));
          speaker = i;
          DrawBoardPanel();
          // Back to the menu after a hire, where the party screen can still be chosen.
          result = 0;
        }
        int chosen = -2;
        if (result == -2) {
          if (ButtonClicked(&set, &toParty)) chosen = 2;
          else if (ButtonClicked(&set, &toMenu)) chosen = 0;
          else if (ButtonClicked(&set, &leave)) chosen = -1;
        }
        if (chosen != -2) {
          result = chosen;
          // Guests fill the slots from the front, so an empty slot 0 means there are none at all.
          // Without this test the search below would never end.
          if (IsGeneralIndex(h.guests[0])) {
            int slot = RandomBelow(4);
            while (!IsGeneralIndex(h.guests[slot])) slot = RandomBelow(4);
            GuestSay(talk, ByAffinity(Affinity(h.guests[slot], h.visitor), 9, 10, 11));
            speaker = slot;
          }
        }
        EndPress();
        if (result != -2) {
          // Buttons disappear and clicks are ignored, but the screen remains until the last bubble
          // is over; after does the closing.
          input = 0;
          FullRedraw = 1;
        }
      }
    }
    // Stands outside the input test, so the clock also cuts short a farewell. A hire already made
    // remains, as it is in the records.
    return LeaveWhenTimeUp(h, result);
  };
  auto draw = [&] {
    DrawBoardChrome(0);
    RedrawSurface(&s.scratch, 0, 0);
    RedrawFrame(&set, 12, 563, 13);
    RedrawSpriteNumber(&BoardDigital, h.entryCash, 760, 20, kDigit, -8, 0);
    if (input) {
      DrawButton(&set, &toParty, 1);
      DrawButton(&set, &toMenu, 1);
      DrawButton(&set, &leave, 1);
      for (int i = 0; i < kHotelGuests; ++i) {
        if (!IsGeneralIndex(h.guests[i])) continue;
        const bool affordable = h.entryCash >= h.fees[i];
        // A guest too dear for the purse has his hire button drawn disabled.
        if (!affordable && !h.hiredFlag) RedrawFrame(&set, kFrameHireOff, hire[i].x, hire[i].y);
        DrawButton(&set, &hire[i], affordable && !h.hiredFlag);
      }
    }
    if (talk.talking && speaker >= 0)
      DrawTalkBubble(talk, &s.screen.bubble, kBubbleFrame[speaker], kBubbleX[speaker], kBubbleY[speaker]);
    if (NetGameFlag) DrawDecisionTimer(CurrentMaster == OwnMaster);
  };
  auto after = [&] {
    if (talk.Expired()) FullRedraw = 1;
    // With no guests there is no farewell bubble, so the screen closes as soon as a button has set
    // the result.
    return result == -2 || talk.talking ? ServiceStep::Stay : ServiceStep::Leave;
  };
  // Without its background the screen falls back to the menu; a loop that ends early leaves the
  // hotel.
  if (!SetFrame(&set, 0)) result = 0;
  else if (!RunServiceLoop(input, act, draw, after)) result = -1;
  FreeSurface(&s.scratch);
  FreePictureSet(&set);
  FreePictureSet(&s.screen.bubble);
  for (int i = 0; i < kHotelGuests; ++i)
    if (s.portraitLoaded[i]) FreePicture(&s.portraits[i]);
  FullRedraw = 1;
  return result;
}

// The menu, hire and party screens in turn until the visitor leaves.
void HotelScreens(HotelVisit& h) {
  PictureSet hotel;
  LoadPictureSet(&hotel, "interface\\hotel", -1, 0);
  StartServiceMusicAndClock(120, kTimerRow);
  // Each screen returns the number of the next one, 0 menu, 1 hire, 2 party, and anything else
  // ends the visit. A missing menu picture starts at -1, so no screen opens.
  int state = SetFrame(&hotel, 0) ? 0 : -1;
  while (!h.leave && state >= 0 && state <= 2) {
    if (state == 0) state = RunHotelMenu(h, &hotel);
    else if (state == 1) state = RunHireScreen(h);
    else state = RunPartyScreen(h.hiredFlag, &h.leave);
  }
  FreePictureSet(&hotel);
  PlayMusicTrack(BoardMusicTrack, 1);
}

}  // namespace

void BeginHotelVisit(HotelVisit& h, int32_t master) {
  h = HotelVisit{};
  h.visitor = master;
  // entryCash stays at this amount through the visit; it is the purse for hiring and the upper
  // limit for an incoming result.
  if (IsMasterIndex(master)) h.entryCash = Masters.GetCash(master);
}

// The caller's array must have room for GENERAL_COUNT entries. Candidates come out in ascending
// index order, which the network game needs, as each machine turns the same list.
int ListHotelCandidates(int32_t visitor, int32_t* out) {
  int n = 0;
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    const GeneralRecord& r = GeneralRecords[g];
    // A visitor without a relation slot is treated as affinity 2 and so is offered every free
    // living general.
    const uint8_t affinity = IsMasterIndex(visitor) && visitor < RELATION_SLOTS ? r.affinity[visitor] : 2;
    if (r.owner == OWNER_FREE && r.place != PLACE_DEAD && affinity < 4) out[n++] = g;
  }
  return n;
}

void ChooseHotelGuests(HotelVisit& h) {
  // Unused slots must hold -1, because the rest of the code recognises an empty slot by that.
  for (int32_t& g : h.guests) g = -1;
  int32_t list[GENERAL_COUNT];
  const int n = ListHotelCandidates(h.visitor, list);
  if (n == 0) return;
  if (NetGameFlag) {
    // Every machine takes the same guests without drawing: the list turned by the day.
    const int start = static_cast<int>((static_cast<uint32_t>(GameState.DayCounter) + h.visitor) % n);
    // On day 10 with visitor 2 and five candidates, start is 12 % 5 = 2, so the guests are entries
    // 2, 3, 4 and 0 of the list.
    std::rotate(list, list + start, list + n);
  } else {
    for (int j = 0; j < n; ++j) std::swap(list[j], list[RandomBelow(static_cast<uint32_t>(n))]);
  }
  for (int i = 0; i < std::min(n, kHotelGuests); ++i) {
    h.guests[i] = list[i];
    // In a local game the guests are healed as soon as they are offered. In a network game only
    // the hired one is, by HireGuest on the visitor's machine and ApplyHotelResult on the others.
    if (!NetGameFlag) Generals.AddHp(list[i], 200, 1);
  }
}

int32_t HireFee(int32_t g, int32_t visitor, int32_t percent) {
  if (!IsGeneralIndex(g)) return 0;
  const int64_t hp = Generals.GetMaxHp(g, 1), force = Generals.GetForce(g, 1), intel = Generals.GetIntelligence(g, 1);
  int64_t troops = 0;
  for (int k = 0; k < 3; ++k) {
    const int64_t t = Generals.GetTroopSkill(g, k, 1);
    troops += t * E(t);
  }
  // For HP 100, force 80, intelligence 70 and three troop skills of 60, this is 40000 + 19200 +
  // 7000 + 900 = 67100.
  const int64_t s = 10 * hp * E(hp) + 12 * force * E(force) + 10 * intel * E(intel) + 5 * troops;
  const int64_t a = s / 1000;
  // The 67100 above gives a = 67 and c = 300763 / 150 = 2005, fractions dropped. The cube leaves
  // the 32-bit range once a passes 1290, hence the 64-bit values.
  int64_t c = a * a * a / 150;
  // A base of 2005 becomes 250 at affinity 0, 501 at 1 and 4010 at 3; affinity 2 keeps it.
  switch (Generals.GetAffinity(g, visitor)) {
    case 0: c /= 8; break;
    case 1: c /= 4; break;
    case 3: c *= 2; break;
    default: break;
  }
  // The first two releases cost nothing extra and each further one adds 500. With freedCount 4,
  // affinity 2 and 90 percent, the example comes to 90 * (2005 + 1000) / 100 = 2704.
  const int64_t r = std::max<int64_t>(0, GeneralRecords[g].freedCount - 2);
  const int64_t fee = percent * (c + 500 * r) / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(fee, 0, CASH_MAX));
}

void ComputeHireFees(HotelVisit& h) {
  const int32_t percent = VenueDiscountPercent(h.visitor, kHireSkill);
  // An empty slot gets fee 0, so a low fee does not prove that there is a guest; test the slot
  // itself.
  for (int i = 0; i < kHotelGuests; ++i) h.fees[i] = HireFee(h.guests[i], h.visitor, percent);
}

// Returns 0 and changes nothing if the slot is empty or out of range, the fee exceeds the purse or
// a hire was already made in this visit.
int HireGuest(HotelVisit& h, int slot) {
  if (slot < 0 || slot >= kHotelGuests || h.hiredFlag || !IsGeneralIndex(h.guests[slot])) return 0;
  if (h.entryCash < h.fees[slot]) return 0;
  const int32_t g = h.guests[slot];
  Masters.AddGeneral(h.visitor, g);
  Masters.AddCash(h.visitor, -h.fees[slot]);
  if (NetGameFlag) Generals.AddHp(g, 200, 1);
  h.hired = g;
  h.hiredFlag = 1;
  return 1;
}

int HotelAiHire(HotelVisit& h) {
  int hired = -1;
  for (int k = 0; k < 5 && hired < 0; ++k) {
    const int slot = RandomBelow(kHotelGuests);
    // The fee must be below a fifth of the purse: with 10000 in cash, 1999 is accepted and 2000 is
    // not. The five draws may hit the same slot again, so an affordable guest can be missed.
    if (IsGeneralIndex(h.guests[slot]) && h.fees[slot] < h.entryCash / 5 && HireGuest(h, slot)) hired = slot;
  }
  // Runs with or without a hire and before HotelAi sends the result, so that changed places travel
  // with it.
  Computer.ReassignFollowersAi(h.visitor);
  return hired;
}

void BuildHotelResult(const HotelVisit& h, uint8_t out[kHotelResultBytes]) {
  // Clears the buffer so that no byte goes out unset; for an invalid visitor the payload stays all
  // zero.
  std::memset(out, 0, kHotelResultBytes);
  if (!IsMasterIndex(h.visitor)) return;
  const int32_t cash = Masters.GetCash(h.visitor);
  std::memcpy(out, &cash, 4);
  // 28 bytes are the seven party slots of four bytes each.
  std::memcpy(out + 4, MasterRecords[h.visitor].party, 28);
  // The places run from 32 up to the hired word at 732, which leaves room for 175 generals; a
  // larger GENERAL_COUNT would need a new layout.
  for (int g = 0; g < GENERAL_COUNT; ++g) std::memcpy(out + 32 + 4 * g, &GeneralRecords[g].place, 4);
  std::memcpy(out + 732, &h.hired, 4);
}

void RunHotel() { RunHotelVisit(HotelScreens); }

void RunHotelVisit(void (*ownPart)(HotelVisit&)) {
  HotelVisit& h = Hotel;
  BeginHotelVisit(h, CurrentMaster);
  if (!IsMasterIndex(h.visitor)) return;
  // Done on each machine before the roles part, since a waiting one checks the hired general
  // against its own guests.
  ChooseHotelGuests(h);
  NoteVenueVisit(kHotelGroup);
  OpenNetVisit(kHotelGroup, h.visitor);
  SyncBarrier(kSyncPoint, -1);
  switch (DecideVisitRole(h.visitor)) {
    case VisitRole::Wait:
      HotelRemote(h);
      return;
    case VisitRole::Computer:
      HotelAi(h);
      return;
    case VisitRole::Screen:
      break;
  }
  ownPart(h);
  // Nothing needs applying here, unlike in the hospital, because the screens have already changed
  // the records. It is sent without a hire too, to release the waiting machines.
  SendHotelResult(h);
  if (NetGameFlag) DecisionTimerActive = 0;
  FullRedraw = 1;
}

void RegisterHotelMessages() {
  RegisterVenueGroup(
      VenueGroup{kHotelGroup, kHotelResultBytes, CheckHotelResult, ApplyHotelResult, &Hotel.leave, FitsHotelResult});
}
