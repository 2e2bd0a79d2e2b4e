// The bookstore's and the skill store's screen: the five offer rows, the scrolled list of the
// visitor's generals, items taken from the offers and dropped on generals, the clerk's lines, and
// the study and leave buttons.
#include <cstdio>

#include "a_lib/a_pic.h"
#include "board/map/board_pictures.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/screens/screens.h"
#include "board/turn/board_screen.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"
#include "netplay/net_game.h"
#include "venues/studies/book_store.h"
#include "venues/stores/store_frame.h"

namespace {

// The offer area is 5 rows of 28 pixels (140) and the list area 10 rows (280). Drawing and hit
// tests both use kPitch, so a change to the row height must keep kOfferH and kListH in step.
constexpr int32_t kOfferX = 26, kOfferY = 367, kOfferW = 367, kOfferH = 140;
constexpr int32_t kListX = 413, kListY = 248, kListW = 351, kListH = 280;
constexpr int32_t kPitch = 28, kRows = 10;
constexpr int32_t kTextColour = 0x7FDA, kShadow = 0x0842;
constexpr int32_t kDigit = 22;
constexpr int kFrameBack = 0, kFrameStudy = 1, kFrameLeave = 3, kFrameOfferRow = 5, kFrameGeneralRow = 6,
              kFrameUp = 12, kFrameDown = 14, kFrameThumb = 16, kFrameRange = 25, kFrameBubble = 27;
constexpr int32_t kBubbleX = 187, kBubbleY = 82;
// Indexed by StudyTalk, so the keys must stay in the order of that enum.
const char* const kTalkKeys[7] = {"welcome", "1prompt", "2prompt", "nomoney", "function", "leave", "nohp"};

// Run loads the pictures and loops: Presses turns input into calls on the store rules, and Draw
// then shows the resulting state. The offers and the list are kept on their own surfaces and
// rebuilt only when their content or scroll position changes; each frame just copies them. The
// visit state lives in s_, a reference, so assignments outlast the screen, while the members here
// are freed or dropped when it closes.
class StudyStoreScreen {
 public:
  StudyStoreScreen(const StudyStoreSpec& spec, StudyStore& s) : spec_(spec), s_(s) {}
  // 1 when the visitor chose to study.
  int Run();

 private:
  void Say(int kind);
  void SayNoHp(int32_t general);
  void DrawOffers();
  void DrawGenerals();
  void Presses();
  void Draw();

  const StudyStoreSpec& spec_;
  StudyStore& s_;
  PictureSet set_, names_;
  A_PIC_FRAME portrait_;
  int portraitLoaded_ = 0;
  A_SURFACE offers_, list_, offerShade_, rowShade_;
  ScrollBarState bar_;
  ButtonRecord leave_, study_, up_, down_;
  // input_ goes to 0 once the visitor has pressed leave, which stops presses and the countdown
  // check while the parting line plays. shownCash_ starts at -1 so that the first Draw finds the
  // cash changed.
  int32_t input_ = 1, dragging_ = 0, keyHeld_ = 0, studyChosen_ = 0, done_ = 0, shownCash_ = -1;
};

void StudyStoreScreen::Say(int kind) {
  if (s_.talk.talking) MarkTalkBubble(&set_, kFrameBubble, kBubbleX, kBubbleY);
  SayTalkFileLine(s_.talk, kTalkKeys[kind], 0);
  MarkTalkBubble(&set_, kFrameBubble, kBubbleX, kBubbleY);
}

// The "nohp" line is a format whose one placeholder takes the general's name.
void StudyStoreScreen::SayNoHp(int32_t general) {
  // Say must come first: it puts the unfilled format into s_.talk.text, which the lines below read
  // and replace with the finished sentence.
  Say(kStudyNoHp);
  char name[sizeof GeneralRecords[0].name + 1], format[TEXT_LINE_MAX];
  // The precision limits the copy to the size of the name field, so a name that fills it without a
  // closing zero is still read correctly.
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof GeneralRecords[0].name), GeneralRecords[general].name);
  // The format is copied out because the finished line is written back into the same talk buffer.
  std::snprintf(format, sizeof format, "%s", s_.talk.text);
  BuildMessageLine(&PopupMessage, format, name);
  std::snprintf(s_.talk.text, sizeof s_.talk.text, "%s", PopupMessage.full);
}

// Rebuilds the whole offer surface from s_.offers. It depends on cashShown as well as on the
// slots, so it has to run again after either changes.
void StudyStoreScreen::DrawOffers() {
  offers_.fill_rect(0, 0, offers_.width, offers_.height, SURFACE_COLOUR_KEY);
  Writer.SetFont(&GameFont(FONT_MING12));
  for (int i = 0; i < STUDY_OFFERS; ++i) {
    const int32_t item = s_.offers[i], y = kPitch * i;
    if (item < 0) continue;  // an emptied slot stays blank
    const StudyItemRecord& rec = spec_.table[item];
    if (const A_PIC_FRAME* f = SetFrame(&set_, kFrameOfferRow)) f->draw_frame(&offers_, 0, y);
    if (const A_PIC_FRAME* f = SetFrame(&names_, item)) f->draw_frame(&offers_, 4, y + 4);
    Writer.DrawShadowNumberRightOn(rec.price, 128, y + 9, 0x7FFF, kShadow, &offers_, 0);
    Writer.DrawShadowTextOn(StrIni(spec_.statString + rec.kind), 164, y + 8, kTextColour, kShadow, &offers_);
    char gain[16];
    std::snprintf(gain, sizeof gain, "+%d", rec.minGain);
    Writer.DrawShadowTextOn(gain, 202, y + 8, 0x7FE0, kShadow, &offers_);
    if (const A_PIC_FRAME* f = SetFrame(&set_, kFrameRange)) f->draw_frame(&offers_, 220, y + 8);
    std::snprintf(gain, sizeof gain, "+%d", rec.maxGain);
    Writer.DrawShadowTextOn(gain, 235, y + 8, 0x7FE0, kShadow, &offers_);
    // The comparison is strict: with 500 cash shown, an item at 500 stays bright and one at 501 is
    // darkened.
    if (rec.price > s_.cashShown) ShadeRow(&offers_, &offerShade_, y);
  }
  MarkSurfaceDirty(&offers_, kOfferX, kOfferY);
}

void StudyStoreScreen::DrawGenerals() {
  list_.fill_rect(0, 0, list_.width, list_.height, SURFACE_COLOUR_KEY);
  Writer.SetFont(&GameFont(FONT_MING12));
  for (int r = 0; r < kRows && bar_.firstVisible + r < s_.listCount; ++r) {
    // Two indexes are in play: `at` is the position in the visitor's list and g the general's
    // record number. s_.assigned goes by list position, the stats and CanStudy by record number.
    const int32_t at = bar_.firstVisible + r, g = s_.generals[at], y = kPitch * r;
    const GeneralRecord& rec = GeneralRecords[g];
    if (const A_PIC_FRAME* f = SetFrame(&set_, kFrameGeneralRow)) f->draw_frame(&list_, 0, y);
    char text[32];
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof rec.name), rec.name);
    Writer.DrawShadowTextOn(text, spec_.nameX, y + 8, kTextColour, kShadow, &list_);
    // Cleared first, so a general whose place matches none of the three cases gets an empty column
    // and not his name again.
    text[0] = 0;
    if (rec.place == PLACE_PARTY) std::snprintf(text, sizeof text, "%s", StrIni(38));
    else if (rec.place == PLACE_RESERVE) std::snprintf(text, sizeof text, "%s", StrIni(39));
    else if (IsCityIndex(rec.place)) std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof CityRecords[0].name), CityRecords[rec.place].name);
    Writer.DrawShadowTextOn(text, spec_.placeX, y + 8, kTextColour, kShadow, &list_);
    for (int k = 0; k < spec_.statCount; ++k)
      Writer.DrawShadowNumberRightOn(spec_.stat(g, k), spec_.statX[k], y + 9, 0x7FFF, kShadow, &list_, 0);
    if (s_.assigned[at] >= 0)
      if (const A_PIC_FRAME* f = SetFrame(&names_, s_.assigned[at])) f->draw_frame(&list_, 258, y + 4);
    if (!CanStudy(g)) ShadeRow(&list_, &rowShade_, y);
  }
  MarkSurfaceDirty(&list_, kListX, kListY);
}

void StudyStoreScreen::Presses() {
  if (!input_) return;
  const bool line = s_.talk.talking != 0;
  if (s_.held < 0 && !line) {
    // The single | evaluates both sides, so the key scroller still runs in a frame where the mouse
    // has already scrolled. Scrolling as a whole is off while an item is held or the clerk is
    // speaking.
    const int scrolled = UiUtility.ScrollByMouse(&set_, &dragging_, kFrameThumb, &bar_) |
                         (!InputState.Pressing && UiUtility.ScrollByKeys(&keyHeld_, &bar_));
    if (scrolled) {
      DrawGenerals();
      AddDirtyRect(766, 249, 782, 530);
    }
  }
  if (InputState.LeftButton == 1 && !InputState.Pressing && !dragging_) {
    bool hit = false;
    if (s_.held < 0) {
      // The condition for the study button, an empty hand and offersLeft below STUDY_OFFERS, is
      // tested here, again on release and once more in Draw. The three must agree, or a button
      // could show without working.
      if (ButtonPressed(&set_, &leave_) || (s_.offersLeft < STUDY_OFFERS && ButtonPressed(&set_, &study_))) {
        SoundManager.PlaySoundEffect(0, 1);
        hit = true;
      }
      for (int i = 0; i < STUDY_OFFERS && !hit; ++i) {
        // Rows end one pixel before the next begins: slot 0 covers y 367 to 394 and slot 1 starts
        // at 395. An emptied slot does not count as a hit.
        if (s_.offers[i] < 0 || !PressRect(kOfferX, kOfferY + kPitch * i, kOfferX + kOfferW - 1, kOfferY + kPitch * i + kPitch - 1))
          continue;
        // Set even when the purchase is refused, so the random prompt further down cannot replace
        // the clerk's "nomoney" line.
        hit = true;
        const StudyPress r = TakeStudyOffer(spec_, s_, i);
        if (r == StudyPress::NoMoney) {
          Say(kStudyNoMoney);
        } else if (r == StudyPress::Taken) {
          // Needed although Draw rebuilds the offers when the cash changes: an item priced 0
          // leaves cashShown as it was, and its row would stay on screen.
          DrawOffers();
          CursorVisible = 0;  // the item in hand stands for the pointer
          Say(kStudyPrompt2);
          SoundManager.PlaySoundEffect(73, 0);
        }
      }
    }
    for (int r = 0; r < kRows && !hit && bar_.firstVisible + r < s_.listCount; ++r) {
      if (!PressRect(kListX, kListY + kPitch * r, kListX + kListW - 1, kListY + kPitch * r + kPitch - 1)) continue;
      hit = true;
      // The row on screen becomes a list position: with firstVisible 4, a press on row 2 addresses
      // entry 6.
      const int32_t at = bar_.firstVisible + r;
      switch (PressStudyGeneral(s_, at)) {
        case StudyPress::NoHp: SayNoHp(s_.generals[at]); break;
        // Giving brings the pointer back, then falls into the shared code, which hides it again
        // whenever an item is still in hand.
        case StudyPress::Given: CursorVisible = 1; [[fallthrough]];
        case StudyPress::Swapped:
        case StudyPress::PickedUp:
          if (s_.held >= 0) CursorVisible = 0;
          SoundManager.PlaySoundEffect(73, 0);
          DrawGenerals();
          break;
        default: break;
      }
    }
    if (!hit && !line && s_.held < 0 && RandomBelow(static_cast<uint32_t>(spec_.promptChance)) == 0) Say(kStudyPrompt1);
  } else if (InputState.LeftButton == 2) {
    // Leaving does not close the screen at once. leaveFlag is set and input stops, then Run ends
    // the loop when the parting line has expired.
    if (s_.held < 0 && ButtonClicked(&set_, &leave_)) {
      s_.leaveFlag = 1;
      Say(kStudyLeave);
      CursorVisible = 0;
      input_ = 0;
    } else if (s_.held < 0 && s_.offersLeft < STUDY_OFFERS && ButtonClicked(&set_, &study_)) {
      // Studying ends the loop in this same frame, with no parting line. The assignments stay in
      // s_ for the caller.
      studyChosen_ = 1;
      done_ = 1;
    }
    EndPress();
  }
  if (InputState.RightButton == 2 && ReturnStudyItem(spec_, s_)) {
    DrawOffers();
    CursorVisible = 1;
  }
}

// Paints from back to front: background, surfaces, portrait and cash, then the bubble or the
// buttons, and last the item in hand, which must lie over everything else.
void StudyStoreScreen::Draw() {
  RedrawFrame(&set_, kFrameBack, 0, 0);
  if (shownCash_ != s_.cashShown) {
    shownCash_ = s_.cashShown;
    AddDirtyRect(660, 182, 760, 206);
    DrawOffers();  // rows the cash no longer pays are darkened
  }
  RedrawSurface(&offers_, kOfferX, kOfferY);
  RedrawSurface(&list_, kListX, kListY);
  if (portraitLoaded_) RedrawFrameObject(&portrait_, 669, 35);
  RedrawFrame(&BoardPictures[PIC_MAINFRAME], MasterFrame(s_.visitor, kSeatPlate), 671, 155);
  RedrawSpriteNumber(&BoardDigital, s_.cashShown, 749, 189, kDigit, -8, 0);
  if (s_.listCount > kRows) DrawFrameMarked(&set_, kFrameThumb, 766, bar_.thumbY);
  if (s_.talk.talking) {
    // Buttons and arrows give way to the clerk's bubble, and are also left out while an item is
    // held or after leave was pressed.
    DrawTalkBubble(s_.talk, &set_, kFrameBubble, kBubbleX, kBubbleY);
  } else if (s_.held < 0 && input_) {
    DrawButton(&set_, &leave_, 1);
    if (s_.offersLeft < STUDY_OFFERS) DrawButton(&set_, &study_, 1);
    const int32_t can[2] = {UiUtility.CanScrollUp(&bar_), UiUtility.CanScrollDown(&bar_)};
    ButtonRecord* arrows[2] = {&up_, &down_};
    for (int a = 0; a < 2; ++a) {
      if (can[a]) DrawButton(&set_, arrows[a], 1);
      else DrawFrameHalfMarked(&set_, arrows[a]->frame, arrows[a]->x, arrows[a]->y);
    }
  }
  if (NetGameFlag) DrawDecisionTimer(1);
  if (s_.held >= 0) DrawFrameMarked(&names_, s_.held, InputState.CursorX - 39, InputState.CursorY - 10);
  PresentFrame(&CursorPictures, CursorFrame);
}

int StudyStoreScreen::Run() {
  LoadPictureSet(&set_, spec_.pictures, -1, 0);
  LoadPictureSet(&names_, spec_.namePictures, -1, 0);
  const int32_t own = MasterRecords[s_.visitor].ownGeneral;
  // Picture numbers go in steps of four per portrait, so portrait 7 loads picture 28. A visitor
  // without a valid own general gets picture 0.
  portraitLoaded_ = LoadPicture(&portrait_, "interface\\general", 4 * (IsGeneralIndex(own) ? GeneralRecords[own].portrait : 0));
  CreateSurface(&offers_, kOfferW, kOfferH);
  CreateSurface(&list_, kListW, kListH);
  // Black surfaces the size of the rows, blended at half over a row to darken it.
  const A_PIC_FRAME* offerRow = SetFrame(&set_, kFrameOfferRow);
  const A_PIC_FRAME* generalRow = SetFrame(&set_, kFrameGeneralRow);
  // If the row frame is missing, a 1 by 1 surface is made so that the fill, shading and freeing
  // below still have one to work on.
  CreateSurface(&offerShade_, offerRow ? offerRow->width : 1, offerRow ? offerRow->height : 1);
  CreateSurface(&rowShade_, generalRow ? generalRow->width : 1, generalRow ? generalRow->height : 1);
  for (A_SURFACE* shade : {&offerShade_, &rowShade_}) {
    shade->fill_rect(0, 0, shade->width, shade->height, 0);
    shade->set_color_key(-1);
  }
  bar_.barX = bar_.arrowX = 766;
  bar_.trackTop = 263;
  bar_.trackBottom = 500;
  bar_.thumbY = 263;
  bar_.itemCount = s_.listCount;
  bar_.visibleCount = kRows;
  bar_.step = 1;
  bar_.repeatDelay = 300;
  bar_.repeatInterval = 50;
  bar_.arrowKeysEnabled = 1;
  bar_.trackBox[0] = 766, bar_.trackBox[1] = 263, bar_.trackBox[2] = 780, bar_.trackBox[3] = 514;
  bar_.upArrowY = 249;
  bar_.downArrowY = 514;
  bar_.arrowFrame = kFrameUp;
  // Comes after the bar's fields are filled in, since the thumb's place is worked out from them.
  UiUtility.ScrollThumbFromFirst(&bar_);
  leave_ = MakeButton(353, 562, kFrameLeave, 3, 2, 100);
  study_ = MakeButton(162, 515, kFrameStudy, 3, 2, 100);
  up_ = MakeButton(766, 249, kFrameUp, 3, 2, 100);
  down_ = MakeButton(766, 514, kFrameDown, 3, 2, 100);
  DrawOffers();
  DrawGenerals();
  Say(kStudyWelcome);
  // Started after the pictures are loaded, so loading does not use up the visitor's time.
  if (NetGameFlag) StartDecisionTimer(spec_.timerRow, 5, 5);
  PlayMusicTrack(120, 1);
  FullRedraw = 1;
  CursorVisible = 1;
  ResetInput();
  done_ = !SetFrame(&set_, kFrameBack);  // without its pictures the store cannot be shown
  while (!done_) {
    PollInputOrPump(input_);
    // A lost link leaves the loop with studyChosen_ still 0, so the caller is told that no study
    // was chosen.
    if (NetGameFlag && CheckNetLink()) break;
    // Ignored once input_ is 0, so a visitor who has already pressed leave hears the line to its
    // end. When time runs out, items already given to generals are not studied, because the result
    // is 0.
    if (input_ && NetGameFlag && IsDecisionTimeUp()) {
      s_.leaveFlag = 1;  // time up leaves without buying
      break;
    }
    Presses();
    if (done_) break;
    Draw();
    // The bubble's area is marked again so that the next frame paints over the expired line.
    if (s_.talk.Expired()) {
      MarkTalkBubble(&set_, kFrameBubble, kBubbleX, kBubbleY);
      if (s_.leaveFlag) done_ = 1;
    }
  }
  if (studyChosen_) {
    // The reels start from the store screen as it stands, without the pointer.
    FullRedraw = 1;
    CursorVisible = 0;
    Draw();
  }
  FreeSurface(&rowShade_);
  FreeSurface(&offerShade_);
  FreeSurface(&list_);
  FreeSurface(&offers_);
  if (portraitLoaded_) FreePicture(&portrait_);
  FreePictureSet(&names_);
  FreePictureSet(&set_);
  // The board's music returns only when the visit ends here; after a choice to study, the store's
  // track plays on into the reels.
  if (!studyChosen_) PlayMusicTrack(BoardMusicTrack, 1);
  CursorVisible = 1;
  FullRedraw = 1;
  return studyChosen_;
}

}  // namespace

// The screen object lasts for this call only; what the caller needs afterwards is in s and the
// return value.
int RunStudyStoreScreen(const StudyStoreSpec& spec, StudyStore& s) {
  StudyStoreScreen screen(spec, s);
  return screen.Run();
}
