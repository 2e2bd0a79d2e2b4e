/*
 * Runs the account screens that come before the lobby: login, name check, contract, new account,
 * confirmation and account change. RunLoginScreens polls input, calls the page function chosen by
 * LoginState.page and presents the frame, until the login page reports success or leaving. A page
 * composes itself on Page, has that copied to BackSurface and then handles input, which may switch
 * LoginState.page for the next frame. Text entry and messages run loops of their own inside a page
 * call and redraw the page behind them with active 0. CreateLoginPage has to succeed before a page
 * is drawn, and FreeLoginPage releases what it made.
 */
#include "netplay/lobby/login_screens.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/text_fields.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/service/service_client.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"

// step has two uses: on the form pages it is the number of the field being edited, on the contract
// page a request to redraw. focus asks a page to open a field without a click. lastResult holds
// the outcome of the last create or modify call, with different codes for the two.
LoginScreenState LoginState;
AccountFormRecord LoginForm;
char LoginConfirmation[16];
// Owned here; it exists from a passed name check until the contract is accepted or declined or the
// screens end, and is null otherwise.
ContractTextData* Contract = nullptr;

namespace {

constexpr const char* kAccountFile = "csnet\\acc.dat";
constexpr const char* kContractTable = "csnet\\jcon.dat";
constexpr const char* kContractText = "csnet\\jcon.ini";
constexpr int32_t kFieldColour = 0x7FFF;
constexpr int32_t kSelectionColour = 0x2D6B;  // behind a selected field text
constexpr int32_t kHintColour = 0x6F7B;
constexpr int32_t kContractLines = 150, kContractShown = 10;

// Frames of "csnet\CLogin".
enum : int32_t {
  kLoginBack = 0, kLoginButton = 1, kModifyButton = 2, kNewAccountButton = 3, kLeaveButton = 5,
  kNameBack = 9, kCheckButton = 10, kNameBackButton = 11,
  kContractBack = 12, kAcceptButton = 13, kDeclineButton = 14, kTick = 33,
  kNewBack = 15, kSendButton = 16, kNewBackButton = 17,
  kCreatedBack = 18, kCreatedOk = 19,
  kModifyBack = 20, kModifySend = 21, kModifyBackButton = 22,
  kMessageBack = 28, kMessageOk = 29, kMessageOkHeld = 30,
};
// Frames of "csnet\CServer".
constexpr int32_t kArrowUp = 51, kArrowDown = 49, kThumb = 52;
// Lobby texts.
enum : int32_t {
  kTextPressOk = 37, kTextRefused = 47, kTextNoAnswer = 48, kTextNameHelp1 = 53, kTextNameHelp2 = 54, kTextNameTaken1 = 56,
  kTextNameTaken2 = 57, kTextMismatch = 58, kTextCreatedFail = 59, kTextLoggingIn = 74, kTextNotAscii = 107,
  kTextRefusedCode = 110,
};

A_SURFACE Page;
A_PIC Pictures;

// The login name box {281, 327, 374, 348} is hit for x 282 to 373 and y 328 to 347. ModalTextEntry
// uses the same boxes but counts the border as inside.
struct Box {
  int32_t x1, y1, x2, y2;
  // Open: a point on the border is outside.
  bool Holds(int32_t x, int32_t y) const { return x > x1 && x < x2 && y > y1 && y < y2; }
  bool HoldsCursor() const { return Holds(InputState.CursorX, InputState.CursorY); }
};

A_PIC_FRAME* Frame(int32_t n) { return LobbyFrame(Pictures, n); }

void DrawOnPage(int32_t frame, int32_t x = 0, int32_t y = 0) {
  if (A_PIC_FRAME* f = Frame(frame)) f->draw_frame(&Page, x, y);
}

void TextOnPage(const char* text, int32_t x, int32_t y) { Writer.DrawTextOn(text, x, y, kFieldColour, &Page); }

void FieldOnPage(const char* field, int32_t size, int32_t x, int32_t y, bool masked) {
  // Room for the longest field, the 64 bytes of freeText, and a terminator, which the fields
  // themselves may lack.
  char text[80];
  if (masked) MaskPassword(text, sizeof text, field, size);
  else CopyFixedField(text, sizeof text, field, size);
  TextOnPage(text, x, y);
}

// A form's background and its five fields at x 308: name, password, confirmation, nickname, text.
void DrawFormPage(int32_t background, std::initializer_list<int32_t> rows) {
  DrawOnPage(background);
  // rows must have five entries, as they are indexed without a check. The x of 308 is the boxes'
  // left edge 303 plus the 5 pixels that ModalTextEntry adds, so the text does not jump when its
  // entry begins.
  const int32_t* y = rows.begin();
  FieldOnPage(LoginForm.account, sizeof LoginForm.account, 308, y[0], false);
  FieldOnPage(LoginForm.password, sizeof LoginForm.password, 308, y[1], true);
  FieldOnPage(LoginConfirmation, sizeof LoginConfirmation, 308, y[2], true);
  FieldOnPage(LoginForm.nickname, sizeof LoginForm.nickname, 308, y[3], false);
  FieldOnPage(LoginForm.freeText, sizeof LoginForm.freeText, 308, y[4], false);
}

bool OverButton(int32_t frame) {
  A_PIC_FRAME* f = Frame(frame);
  if (!f || f->width <= 0) return false;
  const A_RECT box = *f->get_rect(0, 0);
  return MouseInRect(box.left, box.top, box.right - 1, box.bottom - 1);
}

// While held: the button under the cursor drawn straight onto the back buffer, with its sound.
void HighlightButtons(std::initializer_list<int32_t> buttons, int32_t backButton) {
  // Has to follow PageToBack, which would paint over it; the next frame's copy removes the
  // highlight again. Sound 2 marks the back button and 0 the others; pages without one pass -1,
  // which no button's frame number equals.
  for (int32_t b : buttons) {
    if (!OverButton(b)) continue;
    if (A_PIC_FRAME* f = Frame(b)) f->draw_frame(&BackSurface, 0, 0);
    PlayLobbySound(b == backButton ? 2 : 0, 0);
  }
}

// The frame's button released over this frame.
bool Released(int32_t frame) { return InputState.LeftButton == 2 && OverButton(frame); }

void Present() {
  FullRedraw = 1;
  PresentFrame(nullptr, 0);
}

void PageToBack() {
  BackSurface.set_clip(nullptr);
  BackSurface.blit(0, 0, &Page, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

// The current page drawn without input (behind a modal entry or message).
void DrawPageInactive() {
  // With 0 the pages stop after drawing, so the entry or message that is running can't be started
  // again from inside itself. The contract and created pages open neither and are not listed here.
  switch (LoginState.page) {
    case LoginPage::kLogin: LoginFormPage(0); break;
    case LoginPage::kAccountName: AccountNameFormPage(0); break;
    case LoginPage::kNewAccount: NewAccountFormPage(0); break;
    case LoginPage::kModify: ModifyAccountFormPage(0); break;
    default: break;
  }
}

void WaitMs(uint32_t ms) {
  const uint32_t start = GameClock();
  while (GameClock() - start < ms) plat::sleep_ms(1);
}

// A message over the page: until a click, or for one frame with `once`.
void ModalLobbyMessage(const char* text, int once) {
  for (;;) {
    PollLobbyInput();
    DrawPageInactive();
    DrawOnPage(kMessageBack);
    DrawTextCentered(text, 405, 285, kFieldColour, &Page);
    if (!once) {
      // A box that waits says so: the hint line and the OK button (a click anywhere also closes it).
      DrawTextCentered(LobbyText(kTextPressOk), 405, 303, kHintColour, &Page);
      DrawOnPage(InputState.LeftButton == 1 && OverButton(kMessageOk) ? kMessageOkHeld : kMessageOk);
    }
    PageToBack();
    // Tested before Present, so the closing frame is not shown. InputState still says released
    // when the caller goes on.
    if (!once && InputState.LeftButton == 2) return;
    Present();
    if (once) break;
  }
  // Reached with `once` only: the same picture is presented a second time, after which the caller
  // can block in the login call with the text on screen.
  PageToBack();
  Present();
}

void Message(int32_t text) {
  a_log("[login] message %d shown", int(text));
  ModalLobbyMessage(LobbyText(text), 0);
}

// The highlight behind a field's text while it is selected (nothing typed over it yet); the entry
// draws the text (or its stars) over it, one half-width glyph per byte.
void DrawSelection(const char* text, int32_t x, const Box& r) {
  // A text of 6 bytes at glyph size 16 gives 6 * 8 = 48, so the bar is 50 wide, from one pixel
  // left of the text; the min keeps it from passing the box. Stars take the same width as letters,
  // so the clear text serves for both.
  const int32_t width = int32_t(std::strlen(text)) * std::max(1, Writer.GlyphSize() / 2);
  BackSurface.fill_rect(x - 1, r.y1 + 2, std::min(width + 2, r.x2 - x), r.y2 - r.y1 - 3, kSelectionColour);
}

// Edits one line of at most `maximum` bytes in place; 1 when ended with Enter or Tab, 0 when the
// left button went down outside the rectangle. `buffer` holds maximum + 3 bytes.
int ModalTextEntry(char* buffer, int32_t maximum, const Box& r, bool visible) {
  TextEntryField& f = TextEntryFields[0];
  f.enabled = 1;
  f.maxLength = std::clamp(maximum, 0, kTextFieldMax);
  f.box[0] = r.x1 + 5, f.box[1] = r.y1 + 2, f.box[2] = r.x2, f.box[3] = r.y2;
  std::memset(f.text, 0, sizeof f.text);
  a_copy_cut(f.text, maximum + 1, buffer);
  f.settings[0] = kFieldColour;
  ActiveTextField = 0;
  // A field entered with text in it starts with that text selected: the first key typed replaces
  // it (a remembered account name is not typed onto), Backspace clears it, Enter or Tab keeps it.
  // While selected the field takes a key past its maximum, so a full field still sees it.
  char before[sizeof f.text];
  std::memcpy(before, f.text, sizeof before);
  const size_t kept = std::strlen(before);
  bool selected = kept != 0;
  if (selected) f.maxLength = kTextFieldMax;
  int result = -1;
  while (result < 0) {
    PollLobbyInput();
    DrawPageInactive();
    const int32_t x = InputState.CursorX, y = InputState.CursorY;
    if (InputState.LeftButton == 1 && (x < r.x1 || x > r.x2 || y < r.y1 || y > r.y2)) {
      result = 0;
      break;
    }
    // kept + 1 bytes include the terminator, so an appended character differs at once. From "abc",
    // typing x gives "abcx": the first three match and the rest, "x", becomes the text. Backspace
    // gives "ab", which is shorter, so the field is emptied. A '\r' right behind "abc" is left for
    // DrawTextEntry, whose result ends the entry.
    if (selected && std::strncmp(f.text, before, kept + 1) != 0) {
      const bool confirmed = std::strncmp(f.text, before, kept) == 0 && f.text[kept] == '\r';
      if (!confirmed) {
        // Typed after the old text: the typed part alone; shorter (Backspace): nothing.
        char typed[sizeof f.text] = {};
        if (std::strlen(f.text) > kept && std::strncmp(f.text, before, kept) == 0)
          a_copy_cut(typed, std::min<int32_t>(maximum + 1, sizeof typed), f.text + kept);
        std::memcpy(f.text, typed, sizeof f.text);
        f.maxLength = std::clamp(maximum, 0, kTextFieldMax);
        selected = false;
      }
    }
    if (selected) DrawSelection(before, f.box[0], r);
    if (DrawTextEntry(buffer, maximum + 3, visible ? 1 : 0)) result = 1;
    Present();
  }
  // Needed when the loop ends with the text still selected, as the limit is then still
  // kTextFieldMax.
  f.maxLength = std::clamp(maximum, 0, kTextFieldMax);
  ResetTextEntry();
  return result;
}

// One field of a page: entered with a working buffer, put back cut to the field.
int EnterField(char* field, int32_t fieldSize, int32_t maximum, const Box& r, bool visible, bool asciiOnly) {
  std::vector<char> buffer(size_t(maximum + 3), 0);
  CopyFixedField(buffer.data(), maximum + 3, field, fieldSize);
  const int ended = ModalTextEntry(buffer.data(), maximum, r, visible);
  PutFixedField(field, fieldSize, buffer.data());
  std::fill(buffer.begin(), buffer.end(), 0);
  // One byte from 0x80 up empties the whole field. The entry's result is returned unchanged, so a
  // chain still goes on to its next field.
  if (asciiOnly && RejectNonAscii(field, fieldSize)) Message(kTextNotAscii);
  return ended;
}

// Compares all 16 bytes, also those behind the end of the text. That works because PutFixedField
// and ClearAccountForm leave zeros there; a field filled by other means needs the same padding.
bool SameConfirmation() { return std::memcmp(LoginForm.password, LoginConfirmation, sizeof LoginConfirmation) == 0; }

void OpenLoginPage() {
  ClearAccountForm();
  LoginState.page = LoginPage::kLogin;
  // Lets the login page open a field at once, without a click.
  LoginState.focus = 1;
}

// The chain of fields of the new-account and modify forms.
struct ChainField {
  int32_t step;
  char* field;
  int32_t size, maximum;
  Box box;
  bool visible, asciiOnly;
};

// Enters the field under the cursor, or the first one when focus is set, and goes on down the list
// while entries end with Enter or Tab. A press on the third of five boxes thus runs 3, 4 and 5 and
// does not return to 1.
void RunChain(const ChainField* fields, int32_t n) {
  bool continued = false;
  for (int32_t i = 0; i < n; ++i) {
    const ChainField& c = fields[i];
    const bool start = c.box.HoldsCursor() || continued || (i == 0 && LoginState.focus);
    if (!start) continue;
    if (i == 0) LoginState.focus = 0;
    LoginState.step = c.step;
    const int ended = EnterField(c.field, c.size, c.maximum, c.box, c.visible, c.asciiOnly);
    if (!ended) {
      LoginState.step = 0;
      return;
    }
    continued = i + 1 < n;
    if (continued) WaitMs(300);
  }
  LoginState.step = 0;
}

void SideTexts(std::initializer_list<int32_t> texts) {
  int32_t y = 240;
  for (int32_t t : texts) {
    TextOnPage(LobbyText(t), 470, y);
    y += 20;
  }
}

}  // namespace

// ---- Fields ------------------------------------------------------------------------------------------

void CopyFixedField(char* out, int32_t outSize, const char* field, int32_t fieldSize) {
  if (outSize <= 0) return;
  char text[256];
  // strnlen stops at the field's end when it finds no zero; at most 255 bytes are taken, which
  // leaves room for the terminator added before the text goes to a_copy_cut.
  const int32_t n = int32_t(strnlen(field, size_t(std::min<int32_t>(fieldSize, sizeof text - 1))));
  std::memcpy(text, field, size_t(n));
  text[n] = 0;
  a_copy_cut(out, outSize, text);
}

void PutFixedField(char* field, int32_t fieldSize, const char* text) {
  // Cleared first, so that a shorter text leaves no tail of the old one and SameConfirmation can
  // compare whole fields. text must not point into field. A text of full length leaves no
  // terminator.
  std::memset(field, 0, size_t(fieldSize));
  const int32_t n = a_cut_length(text, fieldSize);
  std::memcpy(field, text, size_t(n));
}

void MaskPassword(char* out, int32_t outSize, const char* field, int32_t fieldSize) {
  const int32_t n = std::min<int32_t>(int32_t(strnlen(field, size_t(fieldSize))), outSize - 1);
  std::memset(out, '*', size_t(std::max(0, n)));
  out[std::max(0, n)] = 0;
}

int RejectNonAscii(char* field, int32_t fieldSize) {
  for (int32_t i = 0; i < fieldSize; ++i) {
    // char may be signed, and 0x80 would then be negative; the cast makes the test work either
    // way. Bytes behind the end of the text are tested too.
    if (static_cast<unsigned char>(field[i]) >= 0x80) {
      std::memset(field, 0, size_t(fieldSize));
      return 1;
    }
  }
  return 0;
}

// ---- Files ---------------------------------------------------------------------------------------

void LoadAccountName() {
  A_FILE f;
  if (!f.open_read(kAccountFile)) return;
  char name[8];
  // Read into a local first, so a file of the wrong size or a short read leaves OwnLogin.account
  // as it was.
  if (f.size() == int32_t(sizeof name) && f.read(name, sizeof name) == int32_t(sizeof name))
    std::memcpy(OwnLogin.account, name, sizeof name);
  else
    a_log("[lobby] %s is not an account name of 8 bytes", kAccountFile);
  f.close();
}

void SaveAccountName() { WriteFileAtomically(kAccountFile, OwnLogin.account, sizeof OwnLogin.account); }

void LoadContract() {
  FreeContract();
  Contract = new ContractTextData{};
  A_FILE f;
  if (f.open_read(kContractTable)) {
    // The table is the struct's own bytes, and its size is what is checked of its layout; a change
    // to the size of ContractTextData makes existing tables fail here and be rebuilt from the
    // text.
    const bool whole = f.size() == int32_t(sizeof *Contract) && f.read(Contract, sizeof *Contract) == int32_t(sizeof *Contract);
    f.close();
    if (whole) {
      // Both counts are used to index lines, so they are forced into range: with 43 lines topLine
      // may be at most 33, and with fewer than ten it is 0.
      Contract->lineCount = std::clamp<int16_t>(Contract->lineCount, 0, kContractLines);
      Contract->topLine = std::clamp<int16_t>(Contract->topLine, 0, std::max(0, Contract->lineCount - kContractShown));
      for (auto& line : Contract->lines) line[63] = 0;
      return;
    }
    a_log("[lobby] %s is not a contract of %d bytes: its text is read again", kContractTable, int(sizeof *Contract));
    *Contract = ContractTextData{};
  }
  if (!f.open_read(kContractText)) {
    plat::message_box("Warnning", "Cannot found contract.");
    return;
  }
  // A line count one past the lines read: the text's own rule, kept for its thumb.
  std::string text(size_t(std::clamp<int32_t>(f.size(), 0, 1 << 20)), '\0');
  if (!text.empty()) text.resize(size_t(std::max<int32_t>(0, f.read(text.data(), int32_t(text.size())))));
  f.close();
  int32_t slot = 0;
  // "a\r\nb" fills slot 0 with "a" and slot 1 with "b"; at then lies past the end, slot is 2 and
  // lineCount becomes 3. Lines are cut to their 64-byte slots, and text behind 150 lines is
  // dropped.
  for (size_t at = 0; slot < kContractLines && at < text.size(); ++slot) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    a_copy_cut(Contract->lines[slot], 64, line.c_str());
    at = end + 1;
  }
  Contract->lineCount = int16_t(std::min(slot + 1, kContractLines));
  // From now on the table is read in place of the text, so an edit of the text shows up only after
  // the table is removed or found invalid.
  WriteFileAtomically(kContractTable, Contract, sizeof *Contract);
}

void FreeContract() {
  delete Contract;
  Contract = nullptr;
}

void ClearAccountForm() {
  WipeSecret(&LoginForm, sizeof LoginForm);
  WipeSecret(LoginConfirmation, sizeof LoginConfirmation);
}

int CreateLoginPage() {
  CreateSurface(&Page, SCREEN_WIDTH, SCREEN_HEIGHT);
  Page.set_color_key(-1);  // the page is copied whole
  if (!Pictures.load_pic("csnet\\CLogin")) {
    plat::message_box("Warnning", "Cannot found CLogin.");
    FreeSurface(&Page);
    plat::post_quit_message(0);
    return 0;
  }
  ClearAccountForm();
  return 1;
}

void FreeLoginPage() {
  FreeSurface(&Page);
  Pictures.free();
  ClearAccountForm();
  FreeContract();
  LoginState.step = 0;
}

// ---- Pages ---------------------------------------------------------------------------------------------

int LoginFormPage(int active) {
  // Returns 3 to stay, 0 when logged in and 2 to leave; RunLoginScreens ends on 0 and 2.
  static const Box kName{281, 327, 374, 348}, kPassword{281, 368, 435, 389};
  DrawOnPage(kLoginBack);
  FieldOnPage(OwnLogin.account, sizeof OwnLogin.account, 286, 329, false);
  FieldOnPage(OwnLogin.password, sizeof OwnLogin.password, 286, 370, true);
  PageToBack();
  if (!active) return 3;
  if (InputState.LeftButton == 1 || LoginState.focus) {
    if (InputState.LeftButton == 1) HighlightButtons({kLoginButton, kModifyButton, kNewAccountButton, kLeaveButton}, -1);
    // With focus set and the cursor on neither box, a remembered name leads straight to the
    // password; an empty name opens the name field.
    if (kName.HoldsCursor() || (LoginState.focus && OwnLogin.account[0] == 0)) {
      LoginState.focus = 0;
      if (EnterField(OwnLogin.account, sizeof OwnLogin.account, 8, kName, true, true)) {
        WaitMs(300);
        EnterField(OwnLogin.password, sizeof OwnLogin.password, 16, kPassword, false, false);
      }
    } else if (kPassword.HoldsCursor() || LoginState.focus) {
      LoginState.focus = 0;
      EnterField(OwnLogin.password, sizeof OwnLogin.password, 16, kPassword, false, false);
    }
  }
  if (InputState.LeftButton != 2) return 3;
  if (Released(kNewAccountButton)) {
    ClearAccountForm();
    LoginState.page = LoginPage::kAccountName;
    LoginState.focus = 1;
  } else if (Released(kLoginButton)) {
    OwnLogin.version = CLIENT_VERSION;
    ModalLobbyMessage(LobbyText(kTextLoggingIn), 1);
    int r = ClientLogin(&OwnLogin, &OwnAccount);
    if (r == 0) r = ClientLogin(&OwnLogin, &OwnAccount);  // no connection: once more; a refusal stands
    if (r == LOGIN_OK) {
      SaveAccountName();
      return 0;
    }
    if (r == 0) Message(kTextNoAnswer);
    else if (r == 1) Message(kTextRefused);
    else if (r >= 1000) Message(kTextRefusedCode);
  } else if (Released(kLeaveButton)) {
    return 2;
  } else if (Released(kModifyButton)) {
    std::memcpy(LoginForm.account, OwnLogin.account, sizeof LoginForm.account);
    std::memcpy(LoginForm.password, OwnLogin.password, sizeof LoginForm.password);
    const int r = FetchAccountRecord(&LoginForm);
    LoginState.step = 0;
    if (r == 0) {
      std::memset(&OwnAccount, 0, sizeof OwnAccount);
      WipeSecret(OwnLogin.password, sizeof OwnLogin.password);
      ClearAccountForm();
      Message(kTextRefused);
    } else {
      // The form's password now means a new one and has to be typed twice; the current one stays
      // in OwnLogin for ModifyAccount.
      WipeSecret(LoginForm.password, sizeof LoginForm.password);
      WipeSecret(LoginConfirmation, sizeof LoginConfirmation);
      LoginState.lastResult = 1;
      LoginState.focus = 1;
      LoginState.page = LoginPage::kModify;
    }
  }
  return 3;
}

void AccountNameFormPage(int active) {
  static const Box kName{281, 413, 374, 434}, kPassword{281, 454, 435, 475};
  DrawOnPage(kNameBack);
  FieldOnPage(LoginForm.account, sizeof LoginForm.account, 286, 414, false);
  FieldOnPage(LoginForm.password, sizeof LoginForm.password, 286, 456, true);
  TextOnPage(LobbyText(kTextNameHelp1), 190, 280);
  TextOnPage(LobbyText(kTextNameHelp2), 190, 310);
  PageToBack();
  if (!active) return;
  if (InputState.LeftButton == 1 || LoginState.focus) {
    if (InputState.LeftButton == 1) HighlightButtons({kCheckButton, kNameBackButton}, kNameBackButton);
    if (kName.HoldsCursor() || LoginState.focus) {
      LoginState.focus = 0;
      EnterField(LoginForm.account, sizeof LoginForm.account, 8, kName, true, true);
      WaitMs(300);
      EnterField(LoginForm.password, sizeof LoginForm.password, 16, kPassword, false, false);
    } else if (kPassword.HoldsCursor()) {
      EnterField(LoginForm.password, sizeof LoginForm.password, 16, kPassword, false, false);
    }
  }
  if (Released(kCheckButton)) {
    const int r = CheckAccountName(&LoginForm);
    if (r == 1) {
      LoadContract();
      LoginState.accepted = 0;
      // Asks the contract page for its first drawing; without it Page would still hold the name
      // form.
      LoginState.step = 1;
      LoginState.page = LoginPage::kContract;
    } else if (r == 0) {
      Message(kTextRefused);
    } else if (r == -1) {
      Message(kTextNoAnswer);
    }
  } else if (Released(kNameBackButton)) {
    OpenLoginPage();
  }
}

void ContractPageDraw() {
  ContractTextData empty{};
  // With no contract loaded the page works on an empty local, so the code below needs no null
  // tests.
  ContractTextData& c = Contract ? *Contract : empty;
  if (LoginState.step) {
    DrawOnPage(kContractBack);
    if (LoginState.accepted) DrawOnPage(kTick, 178, 478);
    for (int32_t i = 0; i < kContractShown; ++i) {
      const int32_t line = c.topLine + i;
      if (line >= 0 && line < c.lineCount && line < kContractLines) TextOnPage(c.lines[line], 186, 186 + 28 * i);
    }
    // The thumb moves down in proportion: topLine 10 of 43 lines gives 191 + 2600 / 43 = 251. The
    // tests before it also keep a line count of 0 out of the division.
    const int32_t y = c.topLine == 0 || c.lineCount <= 0 ? 191 : 191 + c.topLine * 260 / c.lineCount;
    if (A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, kThumb)) f->draw_frame(&Page, 612, y);
    LoginState.step = 0;
  }
  PageToBack();
  auto scrollTo = [&](int32_t top) {
    // A redraw is asked for only when the line changes; the new position appears on the next
    // frame, since Page has been copied already.
    if (top != c.topLine) LoginState.step = 1;
    c.topLine = int16_t(top);
  };
  const int32_t keys = ScrollLobbyListByKeys(c.lineCount, kContractShown) + LobbyInput.scroll;
  if (keys) scrollTo(ScrollPosition(c.topLine, c.lineCount, kContractShown, keys));
  if (InputState.LeftButton == 1) {
    HighlightButtons({kAcceptButton, kDeclineButton}, kDeclineButton);
    const int32_t x = InputState.CursorX, y = InputState.CursorY;
    // While the button is held on an arrow the text moves one line per frame. The pressed arrow
    // goes onto BackSurface alone, so the next copy of the page removes it.
    if (x >= 612 && x <= 626 && y >= 178 && y <= 191) {
      if (A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, kArrowUp)) f->draw_frame(&BackSurface, 612, 178);
      scrollTo(ScrollPosition(c.topLine, c.lineCount, kContractShown, -1));
    } else if (x >= 612 && x <= 626 && y >= 448 && y <= 461) {
      if (A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, kArrowDown)) f->draw_frame(&BackSurface, 612, 448);
      scrollTo(ScrollPosition(c.topLine, c.lineCount, kContractShown, 1));
    } else {
      int32_t top = c.topLine;
      if (ScrollBarHit(613, 191, 626, 448, &top, c.lineCount, kContractShown)) scrollTo(top);
    }
  }
  if (InputState.LeftButton != 2) return;
  if (Released(kAcceptButton)) {
    if (!LoginState.accepted) return;
    // The form is entered afresh, but with the name just checked (it need not be typed twice).
    char checked[sizeof LoginForm.account];
    std::memcpy(checked, LoginForm.account, sizeof checked);
    ClearAccountForm();
    std::memcpy(LoginForm.account, checked, sizeof checked);
    LoginState.lastResult = 0;
    // c refers to this object, so nothing below may use c any more.
    FreeContract();
    LoginState.page = LoginPage::kNewAccount;
  } else if (Released(kDeclineButton)) {
    ClearAccountForm();
    LoginState.focus = 1;
    FreeContract();
    LoginState.page = LoginPage::kLogin;
  } else if (InputState.CursorX >= 180 && InputState.CursorX <= 197 && InputState.CursorY >= 480 &&
             InputState.CursorY <= 497) {
    LoginState.accepted = !LoginState.accepted;
    LoginState.step = 1;
  }
}

void NewAccountFormPage(int active) {
  DrawFormPage(kNewBack, {214, 264, 314, 360, 410});
  if (LoginState.lastResult == -1) {
    // Reset before the message, because Message draws this page again with active 0, which would
    // find -1 once more and nest without end.
    LoginState.lastResult = 0;
    Message(kTextNoAnswer);
  } else if (LoginState.lastResult == 1) {
    SideTexts({kTextNameTaken1, kTextNameTaken2});
  } else if (LoginState.lastResult == 2) {
    SideTexts({kTextCreatedFail});
  } else {
    // RunChain sets step while a field is edited, so this help appears when the running entry
    // redraws the page.
    switch (LoginState.step) {
      case 1: SideTexts({60, 61, 62}); break;
      case 2:
      case 3: SideTexts({63, 64, 65}); break;
      case 4: SideTexts({66, 67, 68, 69, 70}); break;
      case 5: SideTexts({71, 72}); break;
      default: break;
    }
  }
  PageToBack();
  if (!active) return;
  if (InputState.LeftButton == 1 || LoginState.focus) {
    if (InputState.LeftButton == 1) HighlightButtons({kSendButton, kNewBackButton}, kNewBackButton);
    const ChainField chain[] = {
        {1, LoginForm.account, 8, 8, {303, 215, 396, 236}, true, true},
        {2, LoginForm.password, 16, 16, {303, 263, 457, 284}, false, false},
        {3, LoginConfirmation, 16, 16, {303, 311, 457, 332}, false, false},
        {4, LoginForm.nickname, 10, 10, {303, 359, 457, 380}, true, false},
        {5, LoginForm.freeText, 64, 64, {303, 407, 591, 428}, true, false},
    };
    RunChain(chain, 5);
  }
  if (Released(kSendButton)) {
    if (!SameConfirmation()) {
      Message(kTextMismatch);
      return;
    }
    LoginState.lastResult = CreateAccount(&LoginForm);
    // Here 0 is success, 1 a taken name, 2 another failure and -1 no answer.
    if (LoginState.lastResult == 0) LoginState.page = LoginPage::kCreated;
  } else if (Released(kNewBackButton)) {
    OpenLoginPage();
  }
}

void AccountCreatedNoticePage() {
  DrawOnPage(kCreatedBack);
  PageToBack();
  if (InputState.LeftButton == 1) HighlightButtons({kCreatedOk}, -1);
  if (Released(kCreatedOk)) OpenLoginPage();
}

void ModifyAccountFormPage(int active) {
  // Name and nickname are shown, but the chain below holds only password, confirmation and free
  // text, so those two can't be edited here.
  DrawFormPage(kModifyBack, {218, 265, 314, 363, 410});
  if (LoginState.lastResult == -1) {
    LoginState.lastResult = 1;
    Message(kTextNoAnswer);
  }
  PageToBack();
  if (!active) return;
  if (InputState.LeftButton == 1 || LoginState.focus) {
    if (InputState.LeftButton == 1) HighlightButtons({kModifySend, kModifyBackButton}, kModifyBackButton);
    const ChainField chain[] = {
        {2, LoginForm.password, 16, 16, {303, 263, 457, 284}, false, false},
        {3, LoginConfirmation, 16, 16, {303, 311, 457, 332}, false, false},
        {5, LoginForm.freeText, 64, 64, {303, 407, 591, 428}, true, false},
    };
    RunChain(chain, 3);
  }
  if (Released(kModifySend)) {
    if (!SameConfirmation()) {
      Message(kTextMismatch);
      return;
    }
    LoginState.lastResult = ModifyAccount(&OwnLogin, &LoginForm);
    // Unlike with CreateAccount, 1 is success here. It is tested right after the call, since 1 is
    // also the value this page idles with.
    if (LoginState.lastResult == 1) LoginState.page = LoginPage::kCreated;
  } else if (Released(kModifyBackButton)) {
    OpenLoginPage();
  }
}

int RunLoginScreens() {
  if (!CreateLoginPage()) return 0;
  LoginState = LoginScreenState{};
  // Input and dirty rectangles left from the screen before are dropped, so an old click can't
  // press a button here.
  ResetInput();
  ClearDirtyRects();
  FullRedraw = 1;
  CursorFrame = 0;
  CursorVisible = 1;
  if (LobbyRes.loaded) Writer.SetFont(&LobbyRes.font);
  LoadAccountName();
  for (;;) {
    PollLobbyInput();
    // 3 keeps the loop going; only the login page can change it.
    int result = 3;
    switch (LoginState.page) {
      case LoginPage::kLogin: result = LoginFormPage(1); break;
      case LoginPage::kAccountName: AccountNameFormPage(1); break;
      case LoginPage::kContract: ContractPageDraw(); break;
      case LoginPage::kNewAccount: NewAccountFormPage(1); break;
      case LoginPage::kCreated: AccountCreatedNoticePage(); break;
      case LoginPage::kModify: ModifyAccountFormPage(1); break;
    }
    Present();
    if (result == 0 || result == 2) {
      FreeLoginPage();
      return result == 0 ? 1 : 0;
    }
  }
}
