// The login screens of the internet lobby: the login page, a new account's name check, contract and
// form, the created notice, and the modify-account form, on one 800 x 600 page surface. They call
// the game-service client and return to the lobby logged in or left. UI thread, modal loops.
#pragma once

#include <cstdint>

#include "netplay/lobby/lobby_wire.h"

enum class LoginPage : int32_t { kLogin, kAccountName, kContract, kNewAccount, kCreated, kModify };

// The contract as it lies in "csnet\jcon.dat": a line count, the top line shown, 150 lines.
struct ContractTextData {
  int16_t lineCount;
  int16_t topLine;
  char lines[150][64];
};
static_assert(sizeof(ContractTextData) == 9604);

struct LoginScreenState {
  LoginPage page = LoginPage::kLogin;
  int32_t focus = 1;       // start the page's first entry without a click
  int32_t step = 0;        // the field of a chain being entered; on the contract page, redraw
  int32_t lastResult = 0;  // of the new-account and modify requests
  int32_t accepted = 0;    // the contract's tick
};
extern LoginScreenState LoginState;
extern AccountFormRecord LoginForm;
extern char LoginConfirmation[16];
extern ContractTextData* Contract;

// 1 logged in (the lobby's account record holds the account), 0 left.
int RunLoginScreens();

// ---- Pieces (tests drive them) ------------------------------------------------------------------------

int CreateLoginPage();
void FreeLoginPage();
void ClearAccountForm();
// Reads "csnet\jcon.dat" (exactly 9,604 bytes, its numbers brought into range), else the text
// "csnet\jcon.ini" (and writes the table); a box when neither is there. Always leaves a record.
void LoadContract();
void FreeContract();
// "csnet\acc.dat": exactly the 8 bytes of the last account name that logged in.
void LoadAccountName();
void SaveAccountName();

// Fixed-length fields (not terminated when full). Copies are cut at a character boundary.
void CopyFixedField(char* out, int32_t outSize, const char* field, int32_t fieldSize);
void PutFixedField(char* field, int32_t fieldSize, const char* text);
// One '*' per byte of the field's text.
void MaskPassword(char* out, int32_t outSize, const char* field, int32_t fieldSize);
// 1 (and the field zeroed) when the field holds a byte of 0x80 or more.
int RejectNonAscii(char* field, int32_t fieldSize);

// The page's own loop pieces.
int LoginFormPage(int active);  // 0 logged in, 2 leave, 3 stay
void AccountNameFormPage(int active);
void ContractPageDraw();
void NewAccountFormPage(int active);
void AccountCreatedNoticePage();
void ModifyAccountFormPage(int active);
