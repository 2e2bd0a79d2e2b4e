// The modal popups: timed messages, questions, the general's death and the wounded generals.
#include "foundation/popup.h"

#include <cstring>

#include "a_lib/a_pic.h"
#include "foundation/popup_links.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "foundation/ui_deps.h"

// The game sets it from the message speed at every stage start; until then, speed 3.
int32_t PopupDelay = 3 * 500 + 300;
// These two hold the corner of the box placed last. ShowGeneralDeath and ShowMethodGenerals draw
// at fixed places and leave them as they were.
int32_t PopupX = 0;
int32_t PopupY = 0;
// The timed messages index this set by file frame number. The questions load five frames of the
// same picture file into a set of their own, so their frame 0 is file frame 3 or 16.
PictureSet BoardPopwin;
PictureSet BoardDigital;
PictureSet BoardHintBuilding;

namespace {

const char* const kPopwin = "interface\\popwin";
// Default corners of the wide and the small question box, used when a caller passes x == -1.
constexpr int32_t kWideX = 224, kWideY = 179;
constexpr int32_t kSmallX = 267, kSmallY = 174;

// Length in bytes, never above MESSAGE_TEXT_SIZE - 1, so a text that fills its field without a
// terminator is not read past the end.
int32_t MessageLength() { return static_cast<int32_t>(strnlen(PopupMessage.text, MESSAGE_TEXT_SIZE - 1)); }

// The frame every popup loop opens with.
void EnterPopup(int32_t cursor_visible) {
  // This overwrites CursorVisible, so a popup that wants to restore the old value has to save it
  // before calling here.
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorFrame = 0;
  CursorVisible = cursor_visible;
}

// Polls; in a network game also checks the link. True when the network game ended.
bool NetChecks() {
  // The poll runs in local games too, since the question loop reads InputState right after this
  // call. The link is asked only in a network game.
  PollInput();
  return PopupLinks.netGame() && PopupLinks.checkNetLink() != 0;
}

void Present() { PresentFrame(PopupLinks.cursorPictures, CursorFrame); }

// The elapsed time is a difference, so with a 32-bit clock a wrap during the popup does no harm:
// start 0xFFFFFFF0 and now 0x00000010 give 32.
bool TimeUp(uint32_t start, uint32_t delay) { return GameClock() - start > delay; }

// A negative delay becomes 0; cast directly to unsigned it would keep the popup up for weeks.
uint32_t Delay() { return PopupDelay > 0 ? static_cast<uint32_t>(PopupDelay) : 0u; }

// Copies every pixel, the colour key of the source included.
void CopyPixels(A_SURFACE* dst, int32_t x, int32_t y, A_SURFACE* src) {
  // With the key at -1 no colour is skipped, so green pixels overwrite what the target held
  // before. The old key is put back because later blits of the same source rely on it.
  const int32_t key = src->color_key;
  src->set_color_key(-1);
  dst->blit(x, y, src, 0, 0, src->width, src->height);
  src->set_color_key(key);
}

// The popup's own copy of the screen, redrawn under it every frame.
void CopyScreen() {
  // A clip rectangle left by earlier drawing would cut the copy and leave old pixels in the
  // background.
  ScreenCopy.set_clip(nullptr);
  CopyPixels(&ScreenCopy, 0, 0, &BackSurface);
}

void DrawMessageText(const PopupBox& box) {
  Writer.RedrawMessageLineWrapped(&PopupMessage, box.x + box.text_x, box.y + box.text_y, &PopupStyle, 36, 18);
}

// A failed load leaves a set empty, and FreePictureSet reports an error for an empty set, so only
// filled sets are passed on.
void ReleaseSet(PictureSet* set) {
  if (set->frames) FreePictureSet(set);
}

}  // namespace

// Picks one of three boxes by byte length. One-line texts are centred by 4 pixels, half a
// character cell, for each byte missing from a full line: 10 bytes in the 24-byte box start at (24
// - 10) * 4 + 35 = 91. Above 36 bytes the text wraps and starts at the fixed left margin.
PopupBox MessageBoxFor(int32_t length) {
  if (length <= 24) return {0, 284, 227, (24 - length) * 4 + 35, 27};
  if (length <= 36) return {14, 233, 225, (36 - length) * 4 + 36, 27};
  return {15, 226, 219, 35, 23};
}

void WideQuestionTextOffset(int32_t length, int32_t* x, int32_t* y) {
  // More than 36 bytes need a second line, so the text starts at the margin and 6 pixels higher. A
  // text of 20 bytes is centred at (36 - 20) * 4 + 34 = 98.
  if (length > 36) {
    *x = 34;
    *y = 24;
  } else {
    *x = (36 - length) * 4 + 34;
    *y = 30;
  }
}

void SmallQuestionTextOffset(int32_t length, int32_t* x, int32_t* y) {
  // Each further line lifts the start by 9 pixels, half the line height of 18, which keeps the
  // block centred: 45 for one line, 36 for two (up to 48 bytes), 27 beyond that.
  if (length <= 24) {
    *x = (24 - length) * 4 + 35;
    *y = 45;
  } else {
    *x = 35;
    *y = length <= 48 ? 36 : 27;
  }
}

// ---- Timed messages -----------------------------------------------------------------------------

void ShowMessagePopup(int32_t fast, int32_t timer) {
  // Saved before EnterPopup hides the cursor, and restored after the loop.
  const int32_t cursor_before = CursorVisible;
  EnterPopup(0);
  PopupBox box = MessageBoxFor(MessageLength());
  PopupX = box.x;
  PopupY = box.y;
  // A quarter of the time for fast messages: the initial 1800 ms become 450 ms.
  const uint32_t delay = fast ? Delay() / 4 : Delay();
  const uint32_t start = GameClock();
  // Every pass rebuilds the picture from the back: board, chat, box, text, timer, then Present.
  // Anything drawn before the board would be covered. The end of a network game closes the message
  // early.
  while (!TimeUp(start, delay)) {
    if (NetChecks()) break;
    PopupLinks.redrawBoardScreen();
    PopupLinks.updateNetChat();
    RedrawFrame(&BoardPopwin, box.frame, box.x, box.y);
    DrawMessageText(box);
    if (PopupLinks.netGame() && timer) PopupLinks.drawDecisionTimer(PopupLinks.currentIsOwnMaster());
    Present();
  }
  CursorVisible = cursor_before;
  FullRedraw = 1;
}

void ShowMessagePopupOver() {
  EnterPopup(0);
  // The background is a still copy of the back buffer, so this variant also works over screens
  // other than the board. It has to be taken before the first box is drawn, or the box would be
  // part of the background.
  CopyScreen();
  PopupBox box = MessageBoxFor(MessageLength());
  PopupX = box.x;
  PopupY = box.y;
  const uint32_t start = GameClock();
  while (!TimeUp(start, Delay())) {
    if (NetChecks()) break;
    RedrawSurface(&ScreenCopy, 0, 0);
    RedrawFrame(&BoardPopwin, box.frame, box.x, box.y);
    DrawMessageText(box);
    Present();
  }
  // Unlike ShowMessagePopup, this turns the cursor on whatever its state was before.
  CursorVisible = 1;
  FullRedraw = 1;
}

void DrawMessageBox() {
  // Draws the box once into the back buffer and returns. Input, cursor and FullRedraw stay
  // untouched, and the caller has to present the frame.
  PopupBox box = MessageBoxFor(MessageLength());
  PopupX = box.x;
  PopupY = box.y;
  DrawFrameMarked(&BoardPopwin, box.frame, box.x, box.y);
  DrawMessageText(box);
}

int ShowBoardPopup(int32_t flag) {
  EnterPopup(0);
  PictureSet set;
  // File frames 16 to 20 become frames 0 to 4 of this set: 0 is the box, 2 and 4 are the answers
  // drawn below.
  LoadPictureSet(&set, kPopwin, 16, 5);
  PopupX = kWideX;
  PopupY = kWideY;
  int32_t tx, ty;
  WideQuestionTextOffset(MessageLength(), &tx, &ty);
  const uint32_t start = GameClock();
  // Only the time ends this loop; there is no answer to click and no link check. The cursor is
  // still hidden on return.
  while (!TimeUp(start, Delay())) {
    PollInputOrPump(0);
    PopupLinks.redrawBoardScreen();
    RedrawFrame(&set, 0, kWideX, kWideY);
    Writer.RedrawMessageLineWrapped(&PopupMessage, kWideX + tx, kWideY + ty, &PopupStyle, 36, 18);
    // Shows a single answer at the place where AskYesNo has its button: yes at 100, 78 or no at
    // 187, 78 from the box corner.
    if (flag)
      RedrawFrame(&set, 2, kWideX + 100, kWideY + 78);
    else
      RedrawFrame(&set, 4, kWideX + 187, kWideY + 78);
    PopupLinks.updateNetChat();
    Present();
  }
  ReleaseSet(&set);
  FullRedraw = 1;
  return 0;
}

int ShowPopupAt(int32_t flag, int32_t x, int32_t y) {
  EnterPopup(0);
  // Only x is tested: -1 replaces both coordinates, and the y passed in is then ignored.
  if (x == -1) x = kSmallX, y = kSmallY;
  CopyScreen();
  PictureSet set;
  LoadPictureSet(&set, kPopwin, 3, 5);
  PopupX = x;
  PopupY = y;
  int32_t tx, ty;
  SmallQuestionTextOffset(MessageLength(), &tx, &ty);
  const uint32_t start = GameClock();
  while (!TimeUp(start, Delay())) {
    PollInputOrPump(0);
    RedrawSurface(&ScreenCopy, 0, 0);
    RedrawFrame(&set, 0, x, y);
    Writer.RedrawMessageLineWrapped(&PopupMessage, x + tx, y + ty, &PopupStyle, 24, 18);
    // The same offsets as the yes and no buttons of AskYesNoSmallAt, so the box looks like that
    // question with one answer shown.
    if (flag)
      RedrawFrame(&set, 2, x + 45, y + 91);
    else
      RedrawFrame(&set, 4, x + 132, y + 91);
    Present();
  }
  ReleaseSet(&set);
  FullRedraw = 1;
  return 0;
}

// ---- Questions ----------------------------------------------------------------------------------

namespace {

// Describes one question for RunQuestion. The Ask functions fill it by position, so a field added
// or moved here must be changed in all three initialisers.
struct Question {
  bool over_board;      // the board redrawn under it (else ScreenCopy)
  bool positioned;      // the variants with a position reset input on leaving
  bool timer_always;    // the decision timer in every network frame (else only with timer_flag)
  // Read only when timer_always is false.
  int32_t timer_flag;
  int32_t first_frame;  // 16 (wide) or 3 (small)
  int32_t x, y;
  // Button offsets from the box corner; both buttons share the same height.
  int32_t yes_dx, no_dx, buttons_dy;
  int32_t per_line, line_height, text_x, text_y;
  // Used only when the decision time of a network game runs out.
  int32_t default_answer;
};

// Shared loop of the three questions. It polls, handles press and release, redraws and presents
// until answer leaves -1, then frees its pictures and returns 0 or 1.
int RunQuestion(const Question& q) {
  PictureSet set;
  LoadPictureSet(&set, kPopwin, q.first_frame, 5);
  ButtonRecord yes = MakeButton(q.x + q.yes_dx, q.y + q.buttons_dy, 1, 1, 2, 100);
  ButtonRecord no = MakeButton(q.x + q.no_dx, q.y + q.buttons_dy, 3, 1, 2, 100);
  PopupX = q.x;
  PopupY = q.y;
  int answer = -1;
  while (answer < 0) {
    // A network game that ended counts as no, and the loop stops without drawing another frame.
    if (NetChecks()) {
      answer = 0;
      break;
    }
    // State 1 is the press: it only gives button feedback and sound. Pressing is set after both
    // tests, so the press that starts on a button is still accepted by them.
    if (InputState.LeftButton == 1) {
      if (ButtonPressed(&set, &yes, 1))
        PopupLinks.playSoundEffect(nullptr, 0, 1);
      else if (ButtonPressed(&set, &no, 1))
        PopupLinks.playSoundEffect(nullptr, 1, 1);
      // A press begun beside the buttons blocks them until it ends.
      InputState.Pressing = 1;
    }
    // State 2 is the release, and only here is an answer chosen.
    if (InputState.LeftButton == 2) {
      if (ButtonClicked(&set, &yes))
        answer = 1;
      else if (ButtonClicked(&set, &no))
        answer = 0;
      // Ends the press whether or not a button was hit, so a release beside the buttons does not
      // block the next click. It comes after both click tests.
      EndPress();
      if (answer >= 0) break;
    }
    if (q.over_board) {
      PopupLinks.redrawBoardScreen();
      PopupLinks.updateNetChat();
    } else {
      RedrawSurface(&ScreenCopy, 0, 0);
    }
    RedrawFrame(&set, 0, q.x, q.y);
    Writer.RedrawMessageLineWrapped(&PopupMessage, q.x + q.text_x, q.y + q.text_y, &PopupStyle, q.per_line,
                                    q.line_height);
    if (PopupLinks.netGame()) {
      if (q.timer_always)
        PopupLinks.drawDecisionTimer(PopupLinks.currentIsOwnMaster());
      else if (q.timer_flag)
        PopupLinks.drawDecisionTimer(1);
    }
    // Drawn after the box frame, which would otherwise cover the buttons.
    DrawButton(&set, &yes, 1);
    DrawButton(&set, &no, 1);
    Present();
    // Checked after Present, so a click handled in the same pass wins over the timeout. Any
    // nonzero default is turned into 1, which keeps the result at 0 or 1.
    if (PopupLinks.netGame() && PopupLinks.isDecisionTimeUp()) {
      answer = q.default_answer ? 1 : 0;
      break;
    }
  }
  ReleaseSet(&set);
  if (q.positioned) ResetInput();
  FullRedraw = 1;
  return answer;
}

// Copies the screen under a positioned question, without the cursor drawn into it.
void CopyScreenForQuestion(int32_t cursor_flag) {
  CopyScreen();
  // The flag tells that the cursor is drawn into the back buffer. Without the repair below, a
  // still cursor would remain in the background while the live one moves.
  if (!cursor_flag) return;
  int32_t fx = 0, fy = 0;
  if (const A_PIC_FRAME* f = SetFrame(PopupLinks.cursorPictures, CursorFrame)) fx = f->x_offset, fy = f->y_offset;
  // The saved pixels go back where the cursor picture was drawn: cursor position plus frame
  // offset, for example 400 - 3 = 397 for an offset of -3.
  CopyPixels(&ScreenCopy, InputState.CursorX + fx, InputState.CursorY + fy, &CursorBackup);
}

}  // namespace

int AskYesNo(int32_t default_answer, int32_t timer) {
  EnterPopup(1);
  // The two zeros are the text offset, which the next call fills in from the message length. This
  // variant uses a line height of 20, the positioned ones 18.
  Question q{true, false, false, timer, 16, kWideX, kWideY, 100, 187, 78, 36, 20, 0, 0, default_answer};
  WideQuestionTextOffset(MessageLength(), &q.text_x, &q.text_y);
  return RunQuestion(q);
}

int AskYesNoAt(int32_t x, int32_t y, int32_t cursor_flag, int32_t default_answer) {
  EnterPopup(1);
  if (x == -1) x = kWideX, y = kWideY;
  // Comes after EnterPopup and before RunQuestion, whose loop repaints ScreenCopy in every pass.
  CopyScreenForQuestion(cursor_flag);
  Question q{false, true, true, 0, 16, x, y, 100, 187, 78, 36, 18, 0, 0, default_answer};
  WideQuestionTextOffset(MessageLength(), &q.text_x, &q.text_y);
  return RunQuestion(q);
}

int AskYesNoSmallAt(int32_t x, int32_t y, int32_t cursor_flag, int32_t default_answer) {
  EnterPopup(1);
  if (x == -1) x = kSmallX, y = kSmallY;
  CopyScreenForQuestion(cursor_flag);
  Question q{false, true, true, 0, 3, x, y, 45, 132, 91, 24, 18, 0, 0, default_answer};
  SmallQuestionTextOffset(MessageLength(), &q.text_x, &q.text_y);
  return RunQuestion(q);
}

// ---- The general's death ------------------------------------------------------------------------

void ShowGeneralDeath(int32_t general, int32_t message) {
  if (general < 0 || general >= GENERAL_COUNT) return;
  const GeneralRecord& g = GeneralRecords[general];
  // One byte longer than the field, because a name may fill the field without a terminator.
  char name[sizeof g.name + 1];
  std::memcpy(name, g.name, sizeof g.name);
  name[sizeof g.name] = '\0';
  char line[TEXT_LINE_MAX];
  TextReader.FetchMessage(line, sizeof line, "msg\\hx6v.msg", message);
  // This popup builds its own PopupMessage and PopupStyle and overwrites what the caller had
  // there.
  BuildMessageLine(&PopupMessage, line, name);
  PopupStyle = MessageStyle;

  EnterPopup(0);
  PictureSet dead, portrait;
  LoadPictureSet(&dead, "interface\\gendead", -1, 0);
  // Portraits take four frames each and the last one is used: portrait 10 is frame 43. With a
  // negative portrait the set stays empty.
  if (g.portrait >= 0) LoadPictureSet(&portrait, "interface\\general", g.portrait * 4 + 3, 1);
  PopupLinks.playSoundEffect(nullptr, 80, 1);
  const uint32_t start = GameClock();
  // Stays 200 ms longer than other popups: 2000 ms with the initial delay.
  while (!TimeUp(start, Delay() + 200)) {
    if (NetChecks()) break;
    PopupLinks.redrawBoardScreen();
    PopupLinks.updateNetChat();
    // The order makes the layers: background frame, portrait, then frame 1 over the portrait.
    RedrawFrame(&dead, 0, 276, 105);
    RedrawFrame(&portrait, 0, 356, 173);
    RedrawFrame(&dead, 1, 353, 150);
    // The font is shared state of Writer, so it is set in every pass and does not depend on what
    // the board or chat drew with.
    Writer.SetFont(&GameFont(FONT_YKAI13));
    Writer.RedrawText(name, 377, 302, 0x7FFF);
    Writer.RedrawMessageLineWrapped(&PopupMessage, 322, 336, &PopupStyle, 24, 18);
    Present();
  }
  ReleaseSet(&dead);
  ReleaseSet(&portrait);
  FullRedraw = 1;
  // Reached after a timeout and after a broken link alike.
  PopupLinks.syncBarrier(20, -1);
  // For any other player the cursor stays hidden, as EnterPopup left it.
  if (PopupLinks.currentIsLocalHuman()) CursorVisible = 1;
}

// ---- The wounded generals after a stratagem -----------------------------------------------------

void DrawGeneralStatusRows(A_SURFACE* table, const PictureSet* set, const int32_t* rows, int32_t count,
                           int32_t highlighted) {
  table->set_clip(nullptr);
  // Filling with the colour key makes everything not drawn later transparent when the table is put
  // on the screen.
  table->fill_rect(0, 0, table->width, table->height, SURFACE_COLOUR_KEY);
  Writer.SetFont(&GameFont(FONT_YKAI13));
  for (int32_t j = 0; j < count; ++j) {
    const int32_t g = rows[j];
    // A skipped entry leaves its row empty; the rows after it keep their places.
    if (g < 0 || g >= GENERAL_COUNT) continue;
    // Rows are 28 pixels high with text 8 below the top: row 2 starts at 56 and writes at 64.
    const int32_t top = 28 * j, y = top + 8;
    if (const A_PIC_FRAME* f = SetFrame(set, g == highlighted ? 6 : 5)) f->draw_frame(table, 0, top);
    char name[sizeof GeneralRecords[g].name + 1];
    std::memcpy(name, GeneralRecords[g].name, sizeof GeneralRecords[g].name);
    name[sizeof GeneralRecords[g].name] = '\0';
    Writer.DrawShadowTextOn(name, 23, y, 0x7FFF, 0, table);
    // The x is that of the last digit and the step of -8 grows the number leftwards: level 25 has
    // its 5 at 112 and its 2 at 104.
    DrawSpriteNumber(table, &BoardDigital, GeneralRecords[g].level, 112, y, 22, -8, 0);
    DrawSpriteNumber(table, &BoardDigital, Generals.GetHp(g, 1), 154, y, 35, -8, 0);
    // Maximum HP grows rightwards from 175 while HP ends at 154, so the gap between them stays
    // fixed for any number of digits.
    DrawSpriteNumberFromLeft(table, &BoardDigital, Generals.GetMaxHp(g, 1), 175, y, 35, 8, 0);
    DrawSpriteNumber(table, &BoardDigital, Generals.GetForce(g, 1), 233, y, 22, -8, 0);
    DrawSpriteNumber(table, &BoardDigital, Generals.GetIntelligence(g, 1), 275, y, 22, -8, 0);
    DrawSpriteNumber(table, &BoardDigital, Generals.GetTroopSkill(g, 0, 1), 317, y, 22, -8, 0);
    DrawSpriteNumber(table, &BoardDigital, Generals.GetTroopSkill(g, 1, 1), 358, y, 22, -8, 0);
    DrawSpriteNumber(table, &BoardDigital, Generals.GetTroopSkill(g, 2, 1), 400, y, 22, -8, 0);
  }
}

int ShowMethodGenerals(int32_t master) {
  int32_t rows[PARTY_SLOTS];
  int32_t count = 0;
  if (master >= 0 && master < MASTER_COUNT) {
    // The party is packed before it is read. An invalid master skips this block and shows an empty
    // list.
    Masters.PackParty(master);
    for (int32_t g : MasterRecords[master].party) {
      if (g < 0 || g >= GENERAL_COUNT || count >= PARTY_SLOTS) continue;
      // Wounded means that HP differs from the maximum, both taken with the weapon's bonus.
      if (Generals.GetHp(g, 1) != Generals.GetMaxHp(g, 1)) rows[count++] = g;
    }
  }
  PictureSet set;
  LoadPictureSet(&set, "interface\\methodgen", -1, 0);
  A_SURFACE table;
  // An empty list has no surface to draw (a height of 0 makes none).
  if (count > 0) {
    CreateSurface(&table, 420, 28 * count);
    // Drawn once before the loop, so the list shows the values from the moment it opened.
    DrawGeneralStatusRows(&table, &set, rows, count, PopupLinks.methodUseGeneral());
  }
  EnterPopup(0);
  const uint32_t start = GameClock();
  while (!TimeUp(start, Delay())) {
    PollInputOrPump(0);
    PopupLinks.redrawBoardScreen();
    RedrawFrame(&set, 0, 188, 95);
    if (count > 0) RedrawSurface(&table, 208, 179);
    // Frame 7 goes directly below the last row, at 179 + 84 = 263 for three rows, and is left out
    // from seven rows on.
    if (count < 7) RedrawFrame(&set, 7, 208, 179 + 28 * count);
    PopupLinks.updateNetChat();
    Present();
  }
  // The same condition as at creation, so only a surface that was made is freed.
  if (count > 0) FreeSurface(&table);
  ReleaseSet(&set);
  FullRedraw = 1;
  return 1;
}
