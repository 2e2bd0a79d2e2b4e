// The item stores' screen frame.
#include "venues/stores/store_frame.h"

#include <cstring>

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
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {
// The board messages' line for a sale the purse has no room for, and the warning sound the
// screens play with a refusal.
constexpr int32_t kCashFullLine = 37;
constexpr int32_t kSoundRefused = 48;
}  // namespace

void ShadeRow(A_SURFACE* offers, const A_SURFACE* shade, int32_t y) {
  offers->blit_half(0, y, shade, 0, 0, shade->width, shade->height);
}

const PictureSet* StoreScreen::BubbleSet() const { return layout_.bubbleOwnFrame >= 0 ? &set_ : &bubbleSet_; }

void StoreScreen::PlayPick() const { SoundManager.PlaySoundEffect(spec_.pickEffect, 0); }

void StoreScreen::Say(int32_t kind) {
  if (kind < 0) return;
  state_.talk.Say(kind);
  MarkTalkBubble(BubbleSet(), layout_.bubbleOwnFrame >= 0 ? layout_.bubbleOwnFrame : layout_.bubbleFrame,
                 layout_.bubbleX, layout_.bubbleY);
}

// Rebuilds the whole surface from the hand, so it must run again after a buy, a return or a sale:
// each can change the cash, and with it which rows are shaded.
void StoreScreen::RedrawOffers() {
  offers_.fill_rect(0, 0, offers_.width, offers_.height, SURFACE_COLOUR_KEY);
  const StoreHand& hand = state_.hand;
  for (int32_t i = 0; i < hand.offerCount; ++i) {
    const int32_t y = layout_.rowPitch * i;
    if (hand.offers[i] == -1) continue;  // an empty row is left blank
    if (A_PIC_FRAME* f = SetFrame(&set_, layout_.rowFrame)) f->draw_frame(&offers_, 0, y);
    DrawOfferRow(i, y);
    // A price equal to the cash stays unshaded, matching the test in StoreHand::Buy: with 500 in
    // cash, a row at 500 is clear and one at 501 is shaded.
    if (hand.prices[i] > hand.cash) ShadeRow(&offers_, &shade_, y);
  }
  MarkSurfaceDirty(&offers_, layout_.offerX, layout_.offerY);
}

void StoreScreen::PlacesChanged() {
  DrawLists();
  MarkSurfaceDirty(&offers_, layout_.offerX, layout_.offerY);
  AddDirtyRect(InputState.CursorX - 40, InputState.CursorY - 40, InputState.CursorX + 48, InputState.CursorY + 48);
}

void StoreScreen::MarkCash() {
  const A_RECT& b = layout_.cashBox;
  AddDirtyRect(b.left, b.top, b.right + 1, b.bottom + 1);
}

int StoreScreen::PressOffers() {
  StoreHand& hand = state_.hand;
  for (int32_t i = 0; i < hand.offerCount; ++i) {
    const int enabled = hand.held == -1 && hand.offers[i] != -1;
    // Rows are drawn at pitch * i inside the offer surface but tested in screen coordinates, hence
    // the added offerX and offerY. With a pitch of 40, row 2 lies 80 pixels below offerY.
    if (!PressFrame(&set_, layout_.rowFrame, layout_.offerX, layout_.offerY + layout_.rowPitch * i, enabled)) continue;
    switch (hand.Buy(i)) {
      case BuyResult::Full: Say(spec_.talkFull); break;
      case BuyResult::NoMoney: Say(spec_.talkNoMoney); break;
      case BuyResult::Taken:
        RedrawOffers();
        MarkCash();
        Say(spec_.talkBuy);
        PlayPick();
        break;
      case BuyResult::Nothing: break;
    }
    return 1;
  }
  return 0;
}

// Runs on release over the sell area. The value is tested before the question is put, so a
// confirmed sale cannot fail in SellHeld; answering no leaves the item in hand with its origin
// intact.
void StoreScreen::Sale() {
  StoreHand& hand = state_.hand;
  ClerkTalk& talk = state_.talk;
  talk.Fetch(spec_.talkSell);  // the question's format; no bubble
  talk.talking = 0;
  const int32_t value = SaleValue();
  if (!hand.CanSell(value)) {
    // The purse is full: say so, and the item stays in hand.
    char text[TEXT_LINE_MAX];
    TextReader.FetchMessage(text, sizeof text, "msg\\hx6v.msg", kCashFullLine);
    BuildMessageLine(&PopupMessage, text);
    PopupStyle = MessageStyle;
    SoundManager.PlaySoundEffect(kSoundRefused, 1);
    ShowMessagePopupOver();
    FullRedraw = 1;
    return;
  }
  char valueText[32];
  TextFileReader::FormatEvenNumber(value, valueText, sizeof valueText);
  char name[32];
  SaleArguments(name, sizeof name);
  PopupStyle = MessageStyle;
  if (name[0])
    BuildMessageLine(&PopupMessage, talk.text, name, valueText);
  else
    BuildMessageLine(&PopupMessage, talk.text, valueText);
  if (AskYesNoAt(layout_.questionX, layout_.questionY, 1, 0)) {
    SoundManager.PlaySoundEffect(43, 0);
    hand.SellHeld(value);
    MarkCash();
  }
  FullRedraw = 1;
  RedrawOffers();
}

// Paints back to front: background, offers, places, portrait, banner, cash, then bubble or leave
// button, hover, countdown, and last the held item, so that it lies over all of them.
void StoreScreen::Draw() {
  const StoreHand& hand = state_.hand;
  RedrawFrame(&set_, 0, 0, 0);
  RedrawSurface(&offers_, layout_.offerX, layout_.offerY);
  DrawPlaces();
  if (portrait_.width > 0) RedrawFrameObject(&portrait_, layout_.portraitX, layout_.portraitY);
  if (layout_.bannerX >= 0 && IsMasterIndex(state_.visitor))
    RedrawFrame(&BoardPictures[PIC_MAINFRAME], MasterFrame(state_.visitor, kSeatPlate), layout_.bannerX,
                layout_.bannerY);
  // shownCash_ starts at -1, so the first frame marks the cash box even if nothing was bought;
  // later frames mark it here only when the amount has moved.
  if (hand.cash != shownCash_) {
    MarkCash();
    shownCash_ = hand.cash;
  }
  RedrawSpriteNumber(&BoardPictures[PIC_DIGITAL], hand.cash, layout_.cashX - 9, layout_.cashY, 10, -9, 0);
  const int32_t bubbleFrame = layout_.bubbleOwnFrame >= 0 ? layout_.bubbleOwnFrame : layout_.bubbleFrame;
  // The leave button gives way to the bubble: it is drawn only when the clerk is silent and the
  // hand is empty, the same hand test Run applies before it accepts a click.
  if (state_.talk.talking) DrawTalkBubble(state_.talk, BubbleSet(), bubbleFrame, layout_.bubbleX, layout_.bubbleY);
  else if (hand.held == -1) DrawButton(&set_, &leave_, 1);
  if (tip_.state == 2 && tip_.item >= 0) DrawHover(tip_);
  if (NetGameFlag) DrawDecisionTimer(state_.visitor == OwnMaster);
  int32_t frame = 0;
  const PictureSet* held = hand.held != -1 ? HeldPictures(&frame) : nullptr;
  if (held) {
    CursorVisible = 0;
    DrawFrameMarked(held, frame, InputState.CursorX - 12, InputState.CursorY - 12);
    // heldShown_ remembers that the cursor was hidden here, so it is brought back once, on the
    // first frame without a held picture, and stays hidden if the visitor is already leaving.
    heldShown_ = 1;
  } else if (heldShown_) {
    heldShown_ = 0;
    CursorVisible = state_.leaveFlag ? 0 : 1;
  }
  PresentFrame(&CursorPictures, CursorFrame);
}

void StoreScreen::Run() {
  StoreHand& hand = state_.hand;
  Init();
  LoadPictureSet(&set_, layout_.pictures, -1, 0);
  if (layout_.bubbleOwnFrame < 0) LoadPictureSet(&bubbleSet_, "interface\\talkbubble", -1, 0);
  const int32_t own = MasterRecords[state_.visitor].ownGeneral;
  if (IsGeneralIndex(own)) LoadPicture(&portrait_, "interface\\general", 4 * GeneralRecords[own].portrait);
  CreateSurface(&offers_, layout_.offerW, layout_.offerH);
  const A_PIC_FRAME* row = SetFrame(&set_, layout_.rowFrame);
  CreateSurface(&shade_, row ? row->width : 1, row ? row->height : 1);
  shade_.fill_rect(0, 0, shade_.width, shade_.height, 0);
  shade_.set_color_key(-1);
  LoadPictures();
  // Needs the offers chosen by Init and the item pictures from LoadPictures, so both come earlier.
  RedrawOffers();
  DrawLists();
  leave_ = MakeButton(layout_.leaveX, layout_.leaveY, 1, 1, 2, 100);
  hand.held = -1;
  UiUtility.ResetHoverTip(&tip_, 100);
  const HoverCallback below = UiUtility.hoverCallback;
  UiUtility.hoverCallback = Hover();
  Say(spec_.talkWelcome);
  PlayMusicTrack(110, 1);
  if (NetGameFlag) StartDecisionTimer(spec_.timerRow, 5, 5);
  FullRedraw = 1;
  ClearDirtyRects();
  CursorFrame = 0;
  CursorVisible = 1;
  ResetInput();
  int inputEnabled = 1;
  int chanceTaken = 0;
  for (;;) {
    PollInputOrPump(inputEnabled);
    if (NetGameFlag && CheckNetLink()) break;
    BeforePresses();
    if (inputEnabled && InputState.LeftButton == 1) {
      int tracked = 0;
      if (hand.held == -1 && ButtonPressed(&set_, &leave_)) {
        SoundManager.PlaySoundEffect(spec_.leaveEffect, 0);
        tracked = 1;
      }
      if (!tracked) tracked = PressOffers();
      if (!tracked && PressPlaces()) {
        tracked = 1;
      }
      const A_RECT& s = layout_.sellArea;
      if (!tracked && hand.held != -1 && PressRect(s.left, s.top, s.right, s.bottom)) tracked = 1;
      // chanceTaken lets one press roll for the clerk's line once, on its first frame; the release
      // branch clears it for the next press.
      if (!tracked && !InputState.Pressing && !chanceTaken) {
        if (RandomBelow(5) == 0) Say(spec_.talkOther);
      }
      chanceTaken = 1;
    } else if (inputEnabled && InputState.LeftButton == 2) {
      const A_RECT& s = layout_.sellArea;
      if (hand.held == -1 && ButtonClicked(&set_, &leave_)) {
        // Leaving does not end the loop at once: input is turned off and frames go on until the
        // farewell has expired, where leaveFlag is tested.
        state_.leaveFlag = 1;
        Say(spec_.talkGo);
        CursorVisible = 0;
        inputEnabled = 0;
      } else if (hand.held != -1 && RectClicked(s.left, s.top, s.right, s.bottom)) {
        Sale();
        PlacesChanged();
      }
      EndPress();
      chanceTaken = 0;
    }
    if (inputEnabled && InputState.RightButton == 2 && hand.held != -1) {
      // ReturnHeld gives 0 when the origin is unknown, as after a swap with a bought item; then
      // nothing changes and the item stays in hand.
      if (hand.ReturnHeld()) {
        RedrawOffers();
        PlacesChanged();
        MarkCash();
      }
    }
    if (OffersWanted()) RedrawOffers();
    const bool talking = state_.talk.talking != 0;
    if ((hand.held == -1 || KeepHoverWhileHolding()) && !(talking && HideHoverWhileTalking())) {
      UiUtility.UpdateHoverTip(&tip_);
    } else if (tip_.item != -1) {
      // Forgets the tip once, and a full redraw wipes what it had painted; with item at -1 this
      // branch is not entered again.
      tip_.item = -1;
      tip_.state = 0;
      FullRedraw = 1;
    }
    Draw();
    if (state_.talk.Expired()) {
      MarkTalkBubble(BubbleSet(), layout_.bubbleOwnFrame >= 0 ? layout_.bubbleOwnFrame : layout_.bubbleFrame,
                     layout_.bubbleX, layout_.bubbleY);
      if (state_.leaveFlag) break;
    }
    if (NetGameFlag && IsDecisionTimeUp()) break;
  }
  // A lost link or time up can leave the loop in the middle of a press, so tracking is ended here
  // as well.
  EndPress();
  UiUtility.hoverCallback = below;
  FreePictures();
  FreeSurface(&shade_);
  FreeSurface(&offers_);
  portrait_.free();
  if (bubbleSet_.frames) FreePictureSet(&bubbleSet_);
  FreePictureSet(&set_);
  PlayMusicTrack(BoardMusicTrack, 1);
  CursorVisible = 1;
  FullRedraw = 1;
  // Reached from every way out of the loop, so the result is written after a farewell, on time up
  // and on a lost link alike.
  Finish();
}
